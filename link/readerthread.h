// The one reader thread: reads the serial port, a network source or the replay file, cuts lines
// and hands each one to the user-interface thread, waiting until it has been handled there.
#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "link/connection.h"
#include "link/connectionstate.h"
#include "link/netsource.h"
#include "link/receptiontimeout.h"
#include "platform/timesource.h"

class QSerialPort;
class QThread;

// What the user-interface thread and one reader share. Every wait of the reader goes through it,
// so a stop request ends any wait at once.
struct CReaderControl {
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;    // the connection was closed: end without handing anything over
    bool handled = false; // the line handed over last has been dealt with on the UI thread
    QByteArray outbox;    // bytes for the serial port, written by the reader

    void RequestStop();
    bool Stopped();
    void MarkHandled();
    void Send(const QByteArray& bytes);
    // Sleeps for delay of time's clock, but returns false at once when a stop is requested.
    bool SleepFor(platform::ITimeSource& time, std::chrono::milliseconds delay);
};

class CReaderThread {
public:
    // The replay's pacing and the reception time-out are measured on time's clock.
    CReaderThread(CConnection& owner, unsigned generation, std::shared_ptr<CReaderControl> control,
                  CConnectionState& state, platform::ITimeSource& time);
    ~CReaderThread(); // waits for the thread; ask it to stop first
    CReaderThread(const CReaderThread&) = delete;
    CReaderThread& operator=(const CReaderThread&) = delete;

    // Opens the port inside the new thread and returns once that is known. On success the
    // thread reads on and the state says open, not replaying.
    COpenResult StartPort(const QString& device, int baudRate);

    // Reads the open file descriptor (taken over: the thread closes it), which may be
    // non-blocking. False when no thread could be started; the descriptor is closed then too.
    bool StartFile(int fd);

    // Connects to a network source inside the new thread and reads it; a lost or refused
    // connection is tried again (1 s, then twice as long each time up to 30 s) until the
    // connection is closed. False when no thread could be started.
    bool StartNet(const CSourceAddress& address);

    void Wait();

    // Longest a read waits before it looks at the stop flag and the outbox again (the port), or
    // at the stop flag (a replay source that is not a regular file).
    static constexpr int kSliceMs = 20;
    static constexpr int kSilenceMs = 1000;
    // How long a gpsd may take to greet a new client before it counts as not answering.
    static constexpr int kGpsdAnswerMs = 3000;
    static constexpr int kFirstRetryMs = 1000;
    static constexpr int kLastRetryMs = 30000;

private:
    void RunPort(const QString& device, int baudRate, COpenResult* result, bool* ready);
    void RunFile(int fd);
    void RunNet(const CSourceAddress& address);
    // Reads one connection until it ends (false) or the link is closed; *up tells whether the
    // source had been there (connected, or gpsd had greeted), *why why it ended.
    void ReadNet(CNetStream& stream, const CSourceAddress& address, bool* up, std::string* why);
    void Report(CLinkStatus::State state, const std::string& why, int retryMs);
    bool Launch(std::function<void()> body);

    // Hands one line over and waits until it was handled; false when the connection was closed.
    bool HandOver(std::string_view line, QSerialPort* port);
    // The same for lines that follow one another without a pause (a replay between its GGA
    // lines): one round trip to the user-interface thread for all of them. Empties lines.
    bool HandOverAll(std::vector<std::string>& lines);
    void FlushOutbox(QSerialPort& port, const QByteArray& bytes);
    // The connection ended on its own (read error, end of file).
    void EndByItself();

    CConnection& m_owner;
    const unsigned m_nGeneration;
    std::shared_ptr<CReaderControl> m_control;
    CConnectionState& m_state;
    platform::ITimeSource& m_time;
    QThread* m_pThread = nullptr;
    std::string m_strWhere; // the network source, for its status
};
