#include "waypoints/importsource.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// How often a wait for bytes looks at the cancel flag.
constexpr int kPollMilliseconds = 100;

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

CImportSource::CImportSource(QString path, const std::atomic<bool>& cancel)
    : m_strPath(std::move(path)), m_bCancel(cancel)
{
}

CImportSource::~CImportSource() { close(); }

bool CImportSource::open(OpenMode mode)
{
    if ((mode & WriteOnly) || m_fd >= 0) return false;
    m_fd = ::open(QFile::encodeName(m_strPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        setErrorString(SystemReason(errno));
        return false;
    }
    return QIODevice::open(ReadOnly | Unbuffered);
}

void CImportSource::close()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    QIODevice::close();
}

qint64 CImportSource::readData(char* data, qint64 maxSize)
{
    for (;;) {
        if (m_bCancel.load()) {
            setErrorString(QStringLiteral("The import was cancelled."));
            return -1;
        }
        // Read first: a FIFO that never had a writer reads as its end, though poll would wait.
        const ssize_t n = ::read(m_fd, data, static_cast<size_t>(maxSize));
        if (n >= 0) return n; // 0: the end, a FIFO's writer gone or never there
        if (errno == EINTR) continue;
        if (errno != EAGAIN) {
            setErrorString(SystemReason(errno));
            return -1;
        }
        pollfd ready{m_fd, POLLIN, 0};
        ::poll(&ready, 1, kPollMilliseconds);
    }
}
