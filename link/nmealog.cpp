#include "link/nmealog.h"

#include <sys/stat.h>

#include "link/logrates.h"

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
    const qint64 size = static_cast<qint64>(bytes.size());
    if (m_file.write(bytes.data(), size) != size) {
        Fail(m_file.errorString());
        return;
    }
    // Writing into a file that was deleted succeeds but keeps nothing: stop rather than log the
    // rest of the trip into nowhere.
    struct stat info {};
    if (::fstat(m_file.handle(), &info) == 0 && info.st_nlink == 0) Fail("The file was removed.");
}

void CNMEALog::Fail(const QString& reason)
{
    const QString path = m_file.fileName();
    Stop();
    if (m_onFailure)
        m_onFailure(QString("Failed to write log file. Logging stopped.\n%1\n%2").arg(path, reason));
}
