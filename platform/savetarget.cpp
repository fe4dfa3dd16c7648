#include "platform/savetarget.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Qt reports a write that got some bytes out before the disk filled as a short write without an
// error, and its text then says "Unknown error": the errno of the failed call is the reason.
QString Reason(const QFileDevice& file, int error)
{
    if (error != 0) return SystemReason(error);
    return file.errorString();
}

SaveStatus WriteInPlace(const QString& path, const QByteArray& data, QString* why)
{
    // Not blocking: a FIFO that nobody reads would otherwise hold the save (and a window) for ever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (why) *why = error == ENXIO ? QStringLiteral("Nothing is reading from it.") : SystemReason(error);
        return SaveStatus::CannotOpen;
    }
    // Once open, a slow reader is waited for, as any writer into a pipe waits.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const char* bytes = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, bytes, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            if (why) *why = SystemReason(error);
            return SaveStatus::NotWritten;
        }
        bytes += n;
        left -= n;
    }
    if (::close(fd) != 0 && errno != EINTR) {
        if (why) *why = SystemReason(errno);
        return SaveStatus::NotWritten;
    }
    return SaveStatus::Saved;
}

SaveStatus Replace(const QString& path, const QByteArray& data, QString* why)
{
    QSaveFile file(path);
    // Unbuffered: a short write shows at once, instead of being lost in the buffer's final flush
    // and the cut file renamed over the old one.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (why) *why = Reason(file, errno);
        return SaveStatus::CannotOpen;
    }
    const char* bytes = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        errno = 0;
        const qint64 n = file.write(bytes, left);
        if (n <= 0) {
            if (why) *why = Reason(file, errno);
            file.cancelWriting();
            return SaveStatus::NotWritten;
        }
        // A short write is followed by one for the rest, which then fails with the reason.
        bytes += n;
        left -= n;
    }
    errno = 0;
    if (!file.commit()) {
        if (why) *why = Reason(file, errno);
        return SaveStatus::NotWritten;
    }
    return SaveStatus::Saved;
}

} // namespace

CSaveTarget InspectSaveTarget(const QString& path)
{
    CSaveTarget target;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return target; // absent: a new file
    if (S_ISREG(info.st_mode)) return target;
    if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode) || S_ISSOCK(info.st_mode)) {
        target.mode = SaveMode::InPlace;
        return target;
    }
    target.mode = SaveMode::Refuse;
    target.reason = S_ISDIR(info.st_mode) ? QStringLiteral("It is a folder.")
                                          : QStringLiteral("It is not a file.");
    return target;
}

SaveStatus SaveFileBytes(const QString& path, const QByteArray& data, QString* why)
{
    const CSaveTarget target = InspectSaveTarget(path);
    switch (target.mode) {
    case SaveMode::Refuse:
        if (why) *why = target.reason;
        return SaveStatus::Refused;
    case SaveMode::InPlace: return WriteInPlace(path, data, why);
    case SaveMode::Replace: break;
    }
    return Replace(path, data, why);
}

bool SameFile(const QString& a, const QString& b)
{
    struct stat first {
    }, second{};
    if (::stat(QFile::encodeName(a).constData(), &first) != 0) return false;
    if (::stat(QFile::encodeName(b).constData(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace platform
