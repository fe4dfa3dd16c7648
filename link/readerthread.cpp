#include "link/readerthread.h"

#include <QMetaObject>
#include <QSerialPort>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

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
    auto pacedHandOver = [this](std::string_view line) {
        // One GGA line per delay period; the delay may change during the replay.
        if (line.size() >= 5 && line[4] == 'G') {
            if (!m_control->SleepFor(m_time, std::chrono::milliseconds(m_state.m_nReplayDelay.load())))
                return false;
        }
        return HandOver(line, nullptr);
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
        for (std::string_view line; splitter.Next(line);) {
            if (!pacedHandOver(line)) {
                ::close(fd);
                return;
            }
        }
    }
    ::close(fd);
    // An unfinished last line is still part of the recording.
    const std::string rest = splitter.TakeRest();
    if (!rest.empty() && !pacedHandOver(rest)) return;
    EndByItself();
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
