/*
 * Works out where the user's data and the shipped files are. A folder stored by SetDataDir wins
 * over the documents folder in DataDir, and DataFile builds on DataDir, so asking for a file name
 * may create the folder.
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

namespace platform {

namespace {

QMutex g_mutex;
QString g_dataDir;

} // namespace

QString DataDir()
{
    QString dir;
    {
        // Held just for the copy, so the file system work below runs without the lock.
        QMutexLocker lock(&g_mutex);
        dir = g_dataDir;
    }
    if (dir.isEmpty()) {
        QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (documents.isEmpty()) documents = QDir::homePath();
        dir = documents + QLatin1String("/Tervion");
    }
    if (!QFileInfo(dir).isDir()) QDir().mkpath(dir);
    return dir;
}

void SetDataDir(const QString& dir)
{
    QMutexLocker lock(&g_mutex);
    // "/data/" is kept as "/data", so DataFile gives "/data/x" with one slash.
    g_dataDir = QDir::cleanPath(dir);
}

QString DataFile(const QString& name) { return DataDir() + QLatin1Char('/') + name; }

QStringList ResourcePlaces(const QString& relative)
{
    QStringList places;
    if (QCoreApplication::instance()) {
        const QString program = QCoreApplication::applicationDirPath();
        places << program + QLatin1Char('/') + relative;
        places << QDir::cleanPath(program + QLatin1String("/" TERVION_SHARE_FROM_BIN "/") + relative);
    }
    places << QLatin1String(TERVION_RESOURCE_DIR "/") + relative;
    return places;
}

QString ResourceFile(const QString& relative)
{
    const QStringList places = ResourcePlaces(relative);
    for (const QString& place : places)
        if (QFileInfo::exists(place)) return place;
    // The list is not empty even without an application object, because the last place is added
    // unconditionally.
    return places.last();
}

} // namespace platform
