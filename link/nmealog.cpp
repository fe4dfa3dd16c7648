#include "link/nmealog.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "link/logrates.h"

namespace {

// Why a write failed, in the system's own words ("No space left on device"). "File too large"
// alone reads as if the log were at fault: say it met a limit (the file system's, or ulimit -f).
QString WriteFailureReason(int error)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    if (error == EFBIG)
        return reason + QStringLiteral(": the log has reached the largest size a file may have here.");
    return reason + QLatin1Char('.');
}

} // namespace

CNMEALog::CNMEALog(CLogRates& rates) : m_rates(rates) {}

CNMEALog::~CNMEALog() { Stop(); }

bool CNMEALog::CreateNew(const std::optional<QString>& chosen, QString* error)
{
    if (chosen && !chosen->isEmpty() && !Create(*chosen, error)) return false;
    m_rates.ResetCounters();
    return IsLogging();
}

bool CNMEALog::Create(const QString& path, QString* error)
{
    Stop();
    m_file.setFileName(path);
    // Unbuffered: every line reaches the system at once, so a crash or a pulled card loses at
    // most the line being written, and a full disk shows on the write that hits it.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        if (error) *error = "Failed to create log file.";
        return false;
    }
    return true;
}

void CNMEALog::Stop()
{
    if (m_file.isOpen()) m_file.close();
}

bool CNMEALog::Decide(int sentenceType, bool gsvMore, double epoch)
{
    return m_rates.Decide(sentenceType, gsvMore, epoch);
}

void CNMEALog::Write(std::string_view bytes)
{
    if (!m_file.isOpen() || bytes.empty()) return;
    // Straight to the descriptor: a line that fits only in part (the disk fills up, the
    // file-size limit is reached) is taken as far as it goes, and the next write tells the
    // system's reason, where QFile would report a short write as "Unknown error".
    const int fd = m_file.handle();
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail(n < 0 ? WriteFailureReason(errno) : QStringLiteral("Nothing could be written."));
            return;
        }
        done += static_cast<std::size_t>(n);
    }
    // Writing into a file that was deleted succeeds but keeps nothing: stop rather than log the
    // rest of the trip into nowhere.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_nlink == 0) Fail("The file was removed.");
}

void CNMEALog::Fail(const QString& reason)
{
    const QString path = m_file.fileName();
    Stop();
    if (m_onFailure)
        m_onFailure(QString("Failed to write log file. Logging stopped.\n%1\n%2").arg(path, reason));
}
