// The connection to the receiver: a serial port, a network source (gpsd, TCP, UDP) or a replayed
// log file, read by one reader thread that hands every line to the user-interface thread and waits
// until it has been handled there.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "link/connectionstate.h"
#include "link/netsource.h"
#include "platform/timesource.h"

class CReaderThread;
struct CReaderControl;

struct COpenResult {
    bool ok = false;
    QString reason; // one line for the user when ok is false
};

// Why a serial device could not be opened, in words for the user. accessErrno is what access(2)
// said for reading and writing (0: allowed); group is the group owning the device file, or empty.
// QSerialPort reports a port locked by another program as PermissionError too; access(2) tells the
// two apart.
QString OpenFailureReason(const QString& device, QSerialPort::SerialPortError error, int accessErrno,
                          const QString& group, const QString& detail);

// The same, finding out access and group from the device file itself, and naming gpsd when it
// holds the device.
QString OpenFailureReason(const QString& device, QSerialPort::SerialPortError error, const QString& detail);

// What a network source is doing, for the user. A serial port or a replay has no such status.
struct CLinkStatus {
    enum State { Idle, Connecting, Connected, Retrying };
    State state = Idle;
    QString text;   // "gpsd at localhost:2947: connected", "...: <reason>; retrying in 4 s"
    QString reason; // why the last attempt failed or the connection was lost; empty if none
};

// Whether gpsd holds a serial device: a process called gpsd has it open (its descriptors under
// procRoot say so), or one runs whose descriptors this user may not read (gpsd runs as its own
// user) while the device is in use.
enum class GpsdHold { None, Holds, Running };
GpsdHold HeldByGpsd(const QString& device, const QString& procRoot = QStringLiteral("/proc"));
// The serial open-failure reason with gpsd named when it holds the device (it takes every
// receiver plugged in), and the gpsd source suggested, which reads the receiver through it.
QString WithGpsdHint(const QString& reason, GpsdHold hold);

class CConnection : public QObject {
    Q_OBJECT
public:
    // deliver is called on the user-interface thread with each line, 8-bit, exactly as read.
    using Delivery = std::function<void(std::string_view line)>;

    CConnection(CConnectionState& state, Delivery deliver, QObject* parent = nullptr);
    ~CConnection() override;

    // Closes whatever is open, then opens the device 8N1 at baudRate, no flow control, DTR on,
    // RTS off, both directions purged, and starts the reader.
    COpenResult OpenPort(const QString& device, int baudRate);

    // Closes whatever is open, then starts reading a network source. Returns at once: the
    // connection counts as open from here until Close, connected or retrying; Status() and
    // StatusChanged() tell which. Fails only when no thread could be started.
    COpenResult OpenNetwork(const CSourceAddress& address);

    // Closes whatever is open, then plays the file back. On failure *error holds the message for
    // the user ("failed to open file." or "failed to create thread."). Never waits for the file:
    // a FIFO plays what is written into it and ends when its writer has gone.
    bool StartReplay(const QString& file, QString* error);

    // Ends the port or the replay. Returns at once; no line is delivered after it returned.
    // Does nothing when nothing is open (m_bReplaying then stays as it is).
    void Close();

    bool IsOpen() const;      // a port, a network source or a replay file is open
    bool IsReplaying() const; // the replay flag: stays true after a replay reached its end

    // Queues bytes for the open serial port or TCP source; the reader thread writes them
    // (QSerialPort belongs to it). False when neither is open (gpsd, UDP, a replay).
    bool Write(const QByteArray& bytes);

    // The clock of the replay's pacing and of the reception time-out (RealTime() unless set);
    // taken by the next OpenPort or StartReplay. time must outlive its use.
    void SetTimeSource(platform::ITimeSource& time) { m_pTime = &time; }

    // The network source's status; Idle for a serial port, a replay, or nothing open.
    const CLinkStatus& Status() const { return m_status; }

signals:
    // The connection ended by itself: the device went away, or the replay reached its end.
    // Not emitted for Close(), OpenPort() or StartReplay().
    void Closed();
    // Status() changed.
    void StatusChanged();

private:
    bool Start(std::unique_ptr<CReaderThread> reader);
    void Deliver(unsigned generation, const std::shared_ptr<CReaderControl>& control, std::string_view line);
    // Lines one after another, as Deliver each; a Close while one is handled drops the rest.
    void DeliverAll(unsigned generation, const std::shared_ptr<CReaderControl>& control,
                    const std::vector<std::string>& lines);
    void Ended(unsigned generation);
    void SetStatus(unsigned generation, const CLinkStatus& status);
    void StopReader();

    CConnectionState& m_state;
    Delivery m_deliver;
    std::shared_ptr<CReaderControl> m_control;
    std::unique_ptr<CReaderThread> m_reader;
    CLinkStatus m_status;
    bool m_bWritable = false;   // the open source takes bytes (serial port, TCP)
    unsigned m_nGeneration = 0; // counts connections; a line of an earlier one is dropped
    platform::ITimeSource* m_pTime = &platform::RealTime();

    friend class CReaderThread;
};
