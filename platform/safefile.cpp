/*
 * Reads a file into memory under a size limit, and stores given bytes in a dated file beside the
 * original. The two functions share no state and report failure by return value alone. Neither
 * hands out a partial result: bytes read reach the caller after the error check, and a copy that
 * was not written in full is removed again.
 */
#include "platform/safefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace platform {

bool ReadWholeFile(const QString& path, qint64 maxSize, QByteArray& data)
{
    QFile file(path);
    // The type is checked before opening, because opening a FIFO for reading would wait for a
    // writer.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return false;
    if (file.size() > maxSize) return false;
    QByteArray read = file.readAll();
    // readAll() returns whatever it got before an error, so the error state decides whether data
    // is replaced.
    if (file.error() != QFileDevice::NoError) return false;
    data = std::move(read);
    return true;
}

QString KeepDamagedCopy(const QString& path, const QByteArray& data)
{
    const QFileInfo info(path);
    const QDir dir = info.absoluteDir();
    const QStringList copies = dir.entryList({info.fileName() + QStringLiteral(".damaged-*")},
                                             QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : copies) {
        QFile copy(dir.filePath(name));
        // Comparing sizes first avoids reading copies that cannot match.
        if (copy.size() != data.size() || !copy.open(QIODevice::ReadOnly)) continue;
        if (copy.readAll() == data) return copy.fileName();
    }

    const QString stem = info.absoluteFilePath() + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n < 1000; ++n) {
        QString name = n == 1 ? stem : stem + QLatin1Char('-') + QString::number(n);
        if (QFileInfo::exists(name)) continue;
        QFile copy(name);
        // NewOnly: even a copy that appeared a moment ago is not overwritten.
        if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // If the name exists now, another writer took it and the next number is tried. Any
            // other failure, such as a folder without write permission, would meet every number
            // alike.
            if (QFileInfo::exists(name)) continue;
            return QString();
        }
        const bool written = copy.write(data) == data.size() && copy.flush();
        copy.close();
        if (written && copy.error() == QFileDevice::NoError) return name;
        copy.remove();
        return QString();
    }
    return QString();
}

} // namespace platform
