#include "platform/paths.h"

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

} // namespace platform
