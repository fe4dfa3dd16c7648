#include "link/connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "link/readerthread.h"

namespace {

// Where QSerialPort looks for a port given by name: a bare name lives in /dev.
QString SystemLocation(const QString& device)
{
    if (device.startsWith(QLatin1Char('/')) || device.startsWith(QLatin1String("./")) ||
        device.startsWith(QLatin1String("../")))
        return device;
    return QStringLiteral("/dev/") + device;
}

QString GroupOf(const QByteArray& path)
{
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) return {};
    std::vector<char> buffer(16384);
    struct group entry {};
    struct group* found = nullptr;
    if (::getgrgid_r(info.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
    return QString::fromLocal8Bit(found->gr_name);
}

} // namespace

QString OpenFailureReason(const QString& device, QSerialPort::SerialPortError error, int accessErrno,
                          const QString& group, const QString& detail)
{
    const QString path = SystemLocation(device);
    if (error == QSerialPort::DeviceNotFoundError || accessErrno == ENOENT)
        return QStringLiteral("No such device: %1.").arg(path);
    if (error == QSerialPort::PermissionError) {
        if (accessErrno == EACCES || accessErrno == EPERM) {
            if (!group.isEmpty())
                return QStringLiteral("Permission denied on %1: your user must be in the group \"%2\" "
                                      "that owns it (log in again after joining).")
                    .arg(path, group);
            return QStringLiteral("Permission denied on %1: your user must be in the group that owns it "
                                  "(on Debian \"dialout\"; log in again after joining).")
                .arg(path);
        }
        // Allowed to read and write, yet refused: another program holds the port (lock file or
        // exclusive mode).
        return QStringLiteral("%1 is in use by another program.").arg(path);
    }
    if (detail.isEmpty()) return QStringLiteral("%1 cannot be opened.").arg(path);
    return QStringLiteral("%1: %2.").arg(path, detail);
}

QString OpenFailureReason(const QString& device, QSerialPort::SerialPortError error, const QString& detail)
{
    const QByteArray path = QFile::encodeName(SystemLocation(device));
    const int accessErrno = ::access(path.constData(), R_OK | W_OK) == 0 ? 0 : errno;
    QString reason = OpenFailureReason(device, error, accessErrno, GroupOf(path), detail);
    if (error == QSerialPort::DeviceNotFoundError || accessErrno == ENOENT) return reason;
    GpsdHold hold = HeldByGpsd(device);
    // A gpsd that merely runs is the likely holder only of a device this user may open.
    if (hold == GpsdHold::Running && accessErrno != 0) hold = GpsdHold::None;
    return WithGpsdHint(reason, hold);
}

GpsdHold HeldByGpsd(const QString& device, const QString& procRoot)
{
    const QString path = SystemLocation(device);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    bool running = false;
    const QDir proc(procRoot);
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid.isEmpty() || !pid[0].isDigit()) continue;
        QFile comm(proc.filePath(pid + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.read(64).trimmed() != "gpsd") continue;
        const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
        // Only a gpsd whose descriptors cannot be read may be holding it unseen.
        if (!fds.isReadable()) running = true;
        for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
            const QString target = fd.symLinkTarget();
            if (!target.isEmpty() && (target == path || target == canonical)) return GpsdHold::Holds;
        }
    }
    return running ? GpsdHold::Running : GpsdHold::None;
}

QString WithGpsdHint(const QString& reason, GpsdHold hold)
{
    switch (hold) {
    case GpsdHold::Holds:
        return reason + QStringLiteral("\ngpsd has it open. Choose the source \"gpsd\" under GPS > Configure... "
                                       "to read the receiver through gpsd.");
    case GpsdHold::Running:
        return reason + QStringLiteral("\ngpsd is running and probably has it open. Choose the source "
                                       "\"gpsd\" under GPS > Configure... to read the receiver through gpsd.");
    case GpsdHold::None: break;
    }
    return reason;
}

CConnection::CConnection(CConnectionState& state, Delivery deliver, QObject* parent)
    : QObject(parent), m_state(state), m_deliver(std::move(deliver))
{
}

CConnection::~CConnection() { Close(); }

bool CConnection::IsOpen() const { return m_state.m_bOpen; }

bool CConnection::IsReplaying() const { return m_state.m_bReplaying; }

void CConnection::StopReader()
{
    if (m_control) m_control->RequestStop();
    // Every wait of the reader ends on the stop request; a read waits at most one slice. So this
    // returns within a few tens of milliseconds, whatever the reader was doing.
    m_reader.reset();
    m_control.reset();
}

void CConnection::Close()
{
    if (m_status.state != CLinkStatus::Idle) {
        m_status = CLinkStatus();
        emit StatusChanged();
    }
    m_bWritable = false;
    // Lines of this connection still on their way to the UI thread are dropped from here on.
    ++m_nGeneration;
    const bool wasOpen = m_state.m_bOpen.exchange(false);
    StopReader();
    // After a replay ran to its end nothing is open, and the replay flag stays until the next
    // open or replay.
    if (wasOpen) m_state.m_bReplaying = false;
}

COpenResult CConnection::OpenPort(const QString& device, int baudRate)
{
    Close();
    m_control = std::make_shared<CReaderControl>();
    m_reader = std::make_unique<CReaderThread>(*this, ++m_nGeneration, m_control, m_state, *m_pTime);
    COpenResult result = m_reader->StartPort(device, baudRate);
    if (!result.ok) StopReader(); // the thread has ended already
    m_bWritable = result.ok;
    return result;
}

COpenResult CConnection::OpenNetwork(const CSourceAddress& address)
{
    Close();
    m_control = std::make_shared<CReaderControl>();
    m_reader = std::make_unique<CReaderThread>(*this, ++m_nGeneration, m_control, m_state, *m_pTime);
    // Open from now on, whether or not the source is there: the reader keeps trying until Close.
    m_state.m_bReplaying = false;
    m_state.m_bOpen = true;
    if (!m_reader->StartNet(address)) {
        m_state.m_bOpen = false;
        StopReader();
        return {false, QStringLiteral("failed to create thread.")};
    }
    m_bWritable = address.kind == SourceKind::Tcp;
    m_status.state = CLinkStatus::Connecting;
    m_status.text = QString::fromStdString(DescribeSource(address)) + QStringLiteral(": connecting");
    m_status.reason.clear();
    emit StatusChanged();
    return {true, QString()};
}

bool CConnection::StartReplay(const QString& file, QString* error)
{
    Close();
    // Without waiting: a FIFO with no writer would hold the opener until one came. The reader
    // polls what is not a regular file, so the descriptor stays non-blocking.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (error) *error = QStringLiteral("failed to open file.");
        return false;
    }
    m_control = std::make_shared<CReaderControl>();
    m_reader = std::make_unique<CReaderThread>(*this, ++m_nGeneration, m_control, m_state, *m_pTime);
    // Set before the reader starts: it clears m_bOpen when it reaches the end.
    m_state.m_bReplaying = true;
    m_state.m_bOpen = true;
    if (!m_reader->StartFile(fd)) {
        // Without a reader nothing would ever end this replay: leave it not started.
        m_state.m_bOpen = false;
        m_state.m_bReplaying = false;
        StopReader();
        if (error) *error = QStringLiteral("failed to create thread.");
        return false;
    }
    return true;
}

bool CConnection::Write(const QByteArray& bytes)
{
    if (!m_control || !m_state.m_bOpen || m_state.m_bReplaying || !m_bWritable) return false;
    m_control->Send(bytes);
    return true;
}

void CConnection::Deliver(unsigned generation, const std::shared_ptr<CReaderControl>& control, std::string_view line)
{
    // Even a line of a closed connection is marked handled, or its reader would wait for ever.
    if (generation == m_nGeneration && !control->Stopped()) m_deliver(line);
    control->MarkHandled();
}

void CConnection::DeliverAll(unsigned generation, const std::shared_ptr<CReaderControl>& control,
                             const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        if (generation != m_nGeneration || control->Stopped()) break;
        m_deliver(line);
    }
    control->MarkHandled();
}

void CConnection::SetStatus(unsigned generation, const CLinkStatus& status)
{
    if (generation != m_nGeneration || !m_control || m_control->Stopped()) return;
    m_status = status;
    emit StatusChanged();
}

void CConnection::Ended(unsigned generation)
{
    if (generation != m_nGeneration) return;
    StopReader(); // the thread is at its end: this only reaps it
    emit Closed();
}
