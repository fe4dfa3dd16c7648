#include "link/readerthread.h"

#include <QMetaObject>
#include <QSerialPort>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "nmea/linesplitter.h"

void CReaderControl::RequestStop()
{
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    wake.notify_all();
}

bool CReaderControl::Stopped()
{
    std::lock_guard lock(mutex);
    return stop;
}

void CReaderControl::MarkHandled()
{
    {
        std::lock_guard lock(mutex);
        handled = true;
    }
    wake.notify_all();
}

void CReaderControl::Send(const QByteArray& bytes)
{
    {
        std::lock_guard lock(mutex);
        outbox.append(bytes);
    }
    wake.notify_all();
}

bool CReaderControl::SleepFor(platform::ITimeSource& time, std::chrono::milliseconds delay)
{
    std::unique_lock lock(mutex);
    return !time.WaitUntil(lock, wake, time.Now() + delay, [this] { return stop; });
}

CReaderThread::CReaderThread(CConnection& owner, unsigned generation, std::shared_ptr<CReaderControl> control,
                             CConnectionState& state, platform::ITimeSource& time)
    : m_owner(owner), m_nGeneration(generation), m_control(std::move(control)), m_state(state), m_time(time)
{
}

CReaderThread::~CReaderThread()
{
    Wait();
    delete m_pThread;
}

void CReaderThread::Wait()
{
    if (m_pThread) m_pThread->wait();
}

bool CReaderThread::Launch(std::function<void()> body)
{
    // QThread rather than std::thread: QSerialPort wants a thread with an event dispatcher for
    // its notifiers, even though this one never runs an event loop.
    auto entered = std::make_shared<std::atomic<bool>>(false);
    m_pThread = QThread::create([entered, body = std::move(body)] {
        *entered = true;
        body();
    });
    m_pThread->setObjectName(QStringLiteral("reader"));
    m_pThread->start();
    // A thread that could not be created is neither running nor has it run.
    return m_pThread->isRunning() || *entered;
}

COpenResult CReaderThread::StartPort(const QString& device, int baudRate)
{
    COpenResult result;
    bool ready = false;
    if (!Launch([this, device, baudRate, &result, &ready] { RunPort(device, baudRate, &result, &ready); })) {
        return {false, QStringLiteral("failed to create thread.")};
    }
    std::unique_lock lock(m_control->mutex);
    m_control->wake.wait(lock, [&] { return ready; });
    return result;
}

bool CReaderThread::StartFile(int fd)
{
    if (!Launch([this, fd] { RunFile(fd); })) {
        ::close(fd);
        return false;
    }
    return true;
}

void CReaderThread::RunPort(const QString& device, int baudRate, COpenResult* result, bool* ready)
{
    QSerialPort port;
    port.setPortName(device);
    port.setBaudRate(baudRate);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    const bool opened = port.open(QIODevice::ReadWrite);
    if (opened) {
        // Configured and purged before the opener returns: whatever the receiver sends after
        // "Plain Connect" has returned is kept. Failures are not fatal: a pty has no modem lines.
        port.setDataTerminalReady(true);
        port.setRequestToSend(false);
        port.clear(QSerialPort::AllDirections);
        port.clearError();
    }
    // Silence counts from the open, known before the opener returns.
    auto silentSince = m_time.Now();
    {
        std::lock_guard lock(m_control->mutex);
        if (opened) {
            *result = {true, QString()};
            // Before the opener learns of it, so that an end that comes at once is not undone.
            m_state.m_bReplaying = false;
            m_state.m_bOpen = true;
        } else {
            *result = {false, OpenFailureReason(device, port.error(), port.errorString())};
        }
        *ready = true;
    }
    m_control->wake.notify_all();
    if (!opened) return;

    CLineSplitter splitter;
    bool gone = false;
    while (!gone) {
        QByteArray outgoing;
        {
            std::lock_guard lock(m_control->mutex);
            if (m_control->stop) return;
            outgoing.swap(m_control->outbox);
        }
        if (!outgoing.isEmpty()) FlushOutbox(port, outgoing);

        if (port.bytesAvailable() == 0 && !port.waitForReadyRead(kSliceMs)) {
            const QSerialPort::SerialPortError error = port.error();
            if (!port.isOpen() || (error != QSerialPort::NoError && error != QSerialPort::TimeoutError)) {
                gone = true; // the far end went away or the device was removed
                break;
            }
            port.clearError();
            if (m_time.Now() - silentSince >= std::chrono::milliseconds(kSilenceMs)) {
                splitter.Clear();
                if (!HandOver(kReceptionTimeoutLine, &port)) return;
                silentSince = m_time.Now();
            }
            continue;
        }
        const QByteArray chunk = port.readAll();
        splitter.Feed(chunk.constData(), static_cast<std::size_t>(chunk.size()));
        for (std::string_view line; splitter.Next(line);)
            if (!HandOver(line, &port)) return;
        // Silence counts from the last byte, or from the end of a long hand-over.
        silentSince = m_time.Now();
        const QSerialPort::SerialPortError error = port.error();
        if (!port.isOpen() || (error != QSerialPort::NoError && error != QSerialPort::TimeoutError))
            gone = true;
    }
    port.close();
    EndByItself();
}

void CReaderThread::RunFile(int fd)
{
    CLineSplitter splitter;
    // Lines between two GGA lines are not paced: gathered and handed over together, so that a
    // log without GGA (or a fast replay) costs one round trip per read rather than one per line.
    std::vector<std::string> batch;
    auto pacedHandOver = [this, &batch](std::string_view line) {
        // One GGA line per delay period; the delay may change during the replay.
        if (line.size() >= 5 && line[4] == 'G') {
            if (!HandOverAll(batch)) return false;
            if (!m_control->SleepFor(m_time, std::chrono::milliseconds(m_state.m_nReplayDelay.load())))
                return false;
        }
        batch.emplace_back(line);
        return true;
    };
    // A FIFO, a device or a socket may keep the reader waiting for ever (or, opened without
    // waiting, say "no data" at once): it is polled one slice at a time. A regular file is always
    // ready, but may be endless in effect (gigabytes of zeros after a power cut) and hands over no
    // line for as long: the stop request is looked at after every read.
    struct stat info {};
    const bool waits = ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode);
    char buffer[4096];
    for (;;) {
        if (m_control->Stopped()) {
            ::close(fd);
            return;
        }
        if (waits) {
            pollfd ready{fd, POLLIN, 0};
            const int polled = ::poll(&ready, 1, kSliceMs);
            if (polled < 0 && errno != EINTR) break;
            // A FIFO that never had a writer reports nothing here, not even an end.
            if (polled <= 0) continue;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        splitter.Feed(buffer, static_cast<std::size_t>(n));
        bool handed = true;
        for (std::string_view line; handed && splitter.Next(line);) handed = pacedHandOver(line);
        if (!handed || !HandOverAll(batch)) {
            ::close(fd);
            return;
        }
    }
    ::close(fd);
    // An unfinished last line is still part of the recording.
    const std::string rest = splitter.TakeRest();
    if (!rest.empty() && !pacedHandOver(rest)) return;
    if (!HandOverAll(batch)) return;
    EndByItself();
}

bool CReaderThread::StartNet(const CSourceAddress& address)
{
    return Launch([this, address] { RunNet(address); });
}

void CReaderThread::Report(CLinkStatus::State state, const std::string& why, int retryMs)
{
    CLinkStatus status;
    status.state = state;
    status.reason = QString::fromStdString(why);
    QString text = QString::fromStdString(m_strWhere) + QStringLiteral(": ");
    switch (state) {
    case CLinkStatus::Connecting: text += QStringLiteral("connecting"); break;
    case CLinkStatus::Connected: text += QStringLiteral("connected"); break;
    case CLinkStatus::Retrying:
        text += status.reason + QStringLiteral("; retrying in %1 s").arg((retryMs + 999) / 1000);
        break;
    case CLinkStatus::Idle: break;
    }
    status.text = text;
    QMetaObject::invokeMethod(
        &m_owner,
        [owner = &m_owner, generation = m_nGeneration, status] { owner->SetStatus(generation, status); },
        Qt::QueuedConnection);
}

void CReaderThread::RunNet(const CSourceAddress& address)
{
    m_strWhere = DescribeSource(address);
    const auto stopped = [this] { return m_control->Stopped(); };
    int retryMs = kFirstRetryMs;
    for (;;) {
        Report(CLinkStatus::Connecting, {}, 0);
        CNetStream stream;
        std::string why;
        bool up = false;
        if (stream.Open(address, stopped, &why)) {
            if (address.kind == SourceKind::Gpsd && !stream.Send(kGpsdWatch))
                why = "the request could not be sent";
            else
                ReadNet(stream, address, &up, &why);
        }
        stream.Close();
        if (m_control->Stopped()) return;
        if (address.kind == SourceKind::Gpsd && !up)
            why = std::string("no gpsd answers at ")
                      .append(address.host)
                      .append(":")
                      .append(std::to_string(address.port))
                      .append(" (")
                      .append(why)
                      .append("); is gpsd running there?");
        // A connection that stood starts the count again; one that never came waits longer each time.
        if (up) retryMs = kFirstRetryMs;
        Report(CLinkStatus::Retrying, why, retryMs);
        if (!m_control->SleepFor(m_time, std::chrono::milliseconds(retryMs))) return;
        retryMs = std::min(retryMs * 2, kLastRetryMs);
    }
}

void CReaderThread::ReadNet(CNetStream& stream, const CSourceAddress& address, bool* up, std::string* why)
{
    const bool gpsd = address.kind == SourceKind::Gpsd;
    CLineSplitter splitter;
    CGpsdFilter filter;
    std::string passed;
    // One datagram whole, or a good share of a fast stream; the hand-over paces the reads, so a
    // peer that sends without pause fills the socket, not this thread's memory.
    std::vector<char> buffer(65536);
    const auto connectedAt = m_time.Now();
    auto silentSince = connectedAt;
    *up = !gpsd;
    if (*up) Report(CLinkStatus::Connected, {}, 0);
    auto handOverAll = [&](const char* data, std::size_t size) {
        splitter.Feed(data, size);
        for (std::string_view line; splitter.Next(line);)
            if (!HandOver(line, nullptr)) return false;
        return true;
    };
    for (;;) {
        QByteArray outgoing;
        {
            std::lock_guard lock(m_control->mutex);
            if (m_control->stop) return;
            outgoing.swap(m_control->outbox);
        }
        if (!outgoing.isEmpty() && address.kind == SourceKind::Tcp)
            stream.Send(std::string_view(outgoing.constData(), static_cast<std::size_t>(outgoing.size())));

        const long n = stream.Read(buffer.data(), buffer.size(), kSliceMs, why);
        if (n < 0) return;
        const auto size = static_cast<std::size_t>(n);
        const char* nmea = buffer.data();
        std::size_t nmeaSize = size;
        std::string datagram;
        if (n > 0 && gpsd) {
            passed.clear();
            filter.Feed(buffer.data(), size, passed);
            if (!*up && filter.Answered()) {
                if (!filter.SpeaksGpsd()) {
                    *why = "what answers is not gpsd";
                    return;
                }
                *up = true;
                silentSince = m_time.Now();
                Report(CLinkStatus::Connected, {}, 0);
            }
            nmea = passed.data();
            nmeaSize = passed.size();
        } else if (n > 0 && stream.IsDatagram()) {
            datagram.assign(buffer.data(), size);
            CompleteDatagram(datagram);
            nmea = datagram.data();
            nmeaSize = datagram.size();
        }
        if (nmeaSize > 0) {
            if (!handOverAll(nmea, nmeaSize)) return;
            silentSince = m_time.Now();
            continue;
        }
        // Nothing from the receiver; gpsd talking about itself is no sign of it either.
        const auto now = m_time.Now();
        if (!*up) {
            if (now - connectedAt >= std::chrono::milliseconds(kGpsdAnswerMs)) {
                *why = "it says nothing";
                return;
            }
        } else if (now - silentSince >= std::chrono::milliseconds(kSilenceMs)) {
            splitter.Clear();
            if (!HandOver(kReceptionTimeoutLine, nullptr)) return;
            silentSince = m_time.Now();
        }
    }
}

bool CReaderThread::HandOver(std::string_view line, QSerialPort* port)
{
    std::unique_lock lock(m_control->mutex);
    if (m_control->stop) return false;
    m_control->handled = false;
    lock.unlock();

    QMetaObject::invokeMethod(
        &m_owner,
        [owner = &m_owner, generation = m_nGeneration, control = m_control, text = std::string(line)] {
            owner->Deliver(generation, control, text);
        },
        Qt::QueuedConnection);

    // Wait until the line was handled, writing what the user-interface thread sends meanwhile
    // (a command may be sent while a message box holds the line).
    lock.lock();
    for (;;) {
        m_control->wake.wait(lock, [&] {
            return m_control->stop || m_control->handled || (port && !m_control->outbox.isEmpty());
        });
        if (m_control->stop) return false;
        if (m_control->handled) return true;
        QByteArray outgoing;
        outgoing.swap(m_control->outbox);
        lock.unlock();
        FlushOutbox(*port, outgoing);
        lock.lock();
    }
}

bool CReaderThread::HandOverAll(std::vector<std::string>& lines)
{
    if (lines.empty()) return !m_control->Stopped();
    std::unique_lock lock(m_control->mutex);
    if (m_control->stop) return false;
    m_control->handled = false;
    lock.unlock();

    QMetaObject::invokeMethod(
        &m_owner,
        [owner = &m_owner, generation = m_nGeneration, control = m_control, texts = std::move(lines)] {
            owner->DeliverAll(generation, control, texts);
        },
        Qt::QueuedConnection);
    lines = {};

    lock.lock();
    m_control->wake.wait(lock, [&] { return m_control->stop || m_control->handled; });
    return !m_control->stop;
}

void CReaderThread::FlushOutbox(QSerialPort& port, const QByteArray& bytes)
{
    port.write(bytes);
    // The port's write time-outs: 100 ms plus 10 ms a byte.
    if (!port.waitForBytesWritten(100 + 10 * static_cast<int>(bytes.size())) &&
        port.error() == QSerialPort::TimeoutError) {
        port.clearError();
    }
}

void CReaderThread::EndByItself()
{
    {
        std::lock_guard lock(m_control->mutex);
        if (m_control->stop) return; // Close() is taking care of the state
        m_state.m_bOpen = false;
    }
    QMetaObject::invokeMethod(
        &m_owner, [owner = &m_owner, generation = m_nGeneration] { owner->Ended(generation); },
        Qt::QueuedConnection);
}
