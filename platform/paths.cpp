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
    g_dataDir = QDir::cleanPath(dir);
}

QString DataFile(const QString& name) { return DataDir() + QLatin1Char('/') + name; }

QString ResourceFile(const QString& relative)
{
    QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + relative;
    if (QFileInfo::exists(beside)) return beside;
    return QLatin1String(TERVION_RESOURCE_DIR "/") + relative;
}

} // namespace platform
