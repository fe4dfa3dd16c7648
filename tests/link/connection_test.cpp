// The serial connection against a socat pseudo-terminal pair: we open one end, the test plays the
// receiver on the other.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "link/connection.h"
#include "link/readerthread.h"
#include "support/faketime.h"
#include "support/ptypair.h"

using namespace std::chrono_literals;

namespace {

// Held as a std::string so it compares directly with the received lines.
const std::string kTimeout(kReceptionTimeoutLine);

// Collects the delivered lines. The sink keeps a pointer to this object, so the object must stay
// in place and outlive the connection; the tests declare it first, which destroys it last.
struct CReceived {
    std::vector<std::string> lines;
    CConnection::Delivery Sink()
    {
        // Copies the bytes out of the view, so the list does not depend on the connection's
        // buffer.
        return [this](std::string_view line) { lines.emplace_back(line); };
    }
};

TEST(Connection, LinesArriveByteExactCutAfter82Bytes)
{
    REQUIRE_SOCAT();
    CConnectionState state;
    CReceived got;
    CConnection connection(state, got.Sink());
    const COpenResult result = connection.OpenPort(pty.Near(), 4800);
    ASSERT_TRUE(result.ok) << result.reason.toStdString();
    EXPECT_TRUE(connection.IsOpen());
    EXPECT_TRUE(state.m_bOpen);
    EXPECT_FALSE(connection.IsReplaying());

    // 8-bit bytes pass unchanged, NUL bytes are dropped, CR stays.
    pty.Send(std::string("$GPTXT,\xB0\xFF\x01", 10) + std::string(1, '\0') + "x*00\r\n");
    // 81 letters and the line feed make exactly 82 bytes, the longest line that still arrives
    // whole.
    pty.Send(std::string(81, 'B') + "\n");
    // 91 bytes with the line feed: the first 82 arrive as one line without an ending, the other 9
    // as the next.
    pty.Send(std::string(90, 'A') + "\n");
    // Three sends give four lines, because the last one is cut in two.
    ASSERT_TRUE(WaitUntil([&] { return got.lines.size() >= 4; }, 3000));
    const std::vector<std::string> expected = {
        std::string("$GPTXT,\xB0\xFF\x01", 10) + "x*00\r\n",
        std::string(81, 'B') + "\n",
        std::string(82, 'A'),
        std::string(8, 'A') + "\n",
    };
    EXPECT_EQ(got.lines, expected);
}

TEST(Connection, SilentReceiverGivesTimeoutLineOnceASecondAndDropsThePartialLine)
{
    REQUIRE_SOCAT();
    CFakeTimeSource time;
    CConnectionState state;
    CReceived got;
    CConnection connection(state, got.Sink());
    // Set before the port is opened, so the reader counts its silence on the fake clock from the
    // start.
    connection.SetTimeSource(time);
    ASSERT_TRUE(connection.OpenPort(pty.Near(), 9600).ok);
    const std::string before = "$GPRMC,before*00\r\n";
    const std::string silence = std::to_string(CReaderThread::kSilenceMs) + " ms of silence";
    // One second of silence gives one time-out line, and not a moment earlier.
    auto silent = [&] {
        const std::size_t count = got.lines.size();
        // Stops one millisecond short of the limit. The reader then gets its turn to look at the
        // new time before the count is checked; otherwise a time-out that came too early could be
        // missed.
        time.Advance(std::chrono::milliseconds(CReaderThread::kSilenceMs) - 1ms);
        EXPECT_TRUE(time.AwaitPolls());
        EXPECT_EQ(got.lines.size(), count) << "a time-out before " << silence;
        time.Advance(1ms);
        // The 5000 ms are real time and only a limit for the delivery; the silence itself passes
        // on the fake clock.
        EXPECT_TRUE(WaitUntil([&] { return got.lines.size() > count; }, 5000)) << silence;
        EXPECT_TRUE(time.AwaitPolls());
        // Checked after another round of the reader, so a second time-out for the same silence
        // would show. A failure here leaves only the lambda, not the test.
        ASSERT_EQ(got.lines.size(), count + 1);
        EXPECT_EQ(got.lines.back(), kTimeout);
    };

    // The whole line tells that the reader has the bytes after it, too.
    pty.Send(before + "$GPGGA,unfinished");
    ASSERT_TRUE(WaitUntil([&] { return !got.lines.empty(); }, 5000));
    EXPECT_EQ(got.lines, std::vector<std::string>{before});
    ASSERT_TRUE(time.AwaitPolls());
    silent();
    silent();
    EXPECT_TRUE(connection.IsOpen());

    // Silence counts from the last byte, and the partial line went with the first time-out.
    time.Advance(400ms);
    pty.Send("$GPRMC,after*00\r\n");
    // The fourth line follows the first one and two time-outs. Had the partial line been kept,
    // this one would begin with "$GPGGA,unfinished".
    ASSERT_TRUE(WaitUntil([&] { return got.lines.size() == 4; }, 5000));
    EXPECT_EQ(got.lines.back(), "$GPRMC,after*00\r\n");
    ASSERT_TRUE(time.AwaitPolls());
    silent();

    // The reader is in the middle of waiting for bytes: closing does not wait for the silence.
    {
        CHangGuard guard("Close");
        connection.Close();
    }
    EXPECT_FALSE(connection.IsOpen());
    // Long enough for ten time-outs if a reader were still running. The events are processed so
    // that anything still queued would arrive before the count, which stays at the four lines and
    // the last time-out.
    time.Advance(10s);
    QCoreApplication::processEvents();
    EXPECT_EQ(got.lines.size(), 5u);
}

TEST(Connection, FarEndGoneEndsTheConnectionQuietly)
{
    REQUIRE_SOCAT();
    CFakeTimeSource time;
    CConnectionState state;
    CReceived got;
    CConnection connection(state, got.Sink());
    connection.SetTimeSource(time);
    // Watching starts before the port opens, so an early end cannot slip by unseen.
    QSignalSpy closed(&connection, &CConnection::Closed);
    ASSERT_TRUE(connection.OpenPort(pty.Near(), 4800).ok);
    pty.Send("$GPRMC,1*00\r\n");
    ASSERT_TRUE(WaitUntil([&] { return !got.lines.empty(); }, 2000));

    pty.Kill();
    // Waiting here runs the event loop, which the signal may need to arrive.
    ASSERT_TRUE(closed.wait(3000));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_FALSE(state.m_bOpen);
    EXPECT_FALSE(connection.Write("$PSRF103,00,01,00,01*25\r\n"));
    // Nothing comes after the end, not even time-outs: the reader is gone.
    time.Advance(10s);
    QCoreApplication::processEvents();
    EXPECT_EQ(got.lines, std::vector<std::string>{"$GPRMC,1*00\r\n"});
}

TEST(Connection, OpeningWhileConnectedReopensWithOneReader)
{
    REQUIRE_SOCAT();
    CConnectionState state;
    CReceived got;
    CConnection connection(state, got.Sink());
    // A replay that ran to its end leaves the replay flag set until a port opens.
    QTemporaryDir dir;
    QFile log(dir.filePath(QStringLiteral("short.nmea")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("$GPRMC,replayed*00\r\n");
    // Closed before the replay starts, so the line has left the buffer and is in the file.
    log.close();
    QSignalSpy closed(&connection, &CConnection::Closed);
    ASSERT_TRUE(connection.StartReplay(log.fileName(), nullptr));
    ASSERT_TRUE(closed.wait(2000));
    EXPECT_TRUE(connection.IsReplaying());
    // Drops the replayed line, so the counts below are those of the port alone.
    got.lines.clear();

    ASSERT_TRUE(connection.OpenPort(pty.Near(), 4800).ok);
    EXPECT_FALSE(connection.IsReplaying());
    pty.Send("$GPRMC,first*00\r\n");
    ASSERT_TRUE(WaitUntil([&] { return got.lines.size() == 1; }, 2000));

    // Opened again on purpose without Close() in between: the call itself has to end the first
    // reader, or the port would be busy or read twice.
    const COpenResult again = connection.OpenPort(pty.Near(), 4800);
    ASSERT_TRUE(again.ok) << again.reason.toStdString();
    EXPECT_TRUE(connection.IsOpen());
    pty.Send("$GPRMC,second*00\r\n");
    ASSERT_TRUE(WaitUntil([&] { return got.lines.size() >= 2; }, 2000));
    // The wait above ends with the second line. This pause gives a leftover reader time to deliver
    // something extra, which the exact comparison would then show.
    QTest::qWait(100);
    EXPECT_EQ(got.lines, (std::vector<std::string>{"$GPRMC,first*00\r\n", "$GPRMC,second*00\r\n"}));

    connection.Close();
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_EQ(closed.count(), 1); // only the replay's end; Close() is the caller's own doing
}

TEST(Connection, WriteReachesTheFarEndAlsoWhileALineIsBeingHandled)
{
    REQUIRE_SOCAT();
    CConnectionState state;
    std::vector<std::string> lines;
    // The handler is an argument of the connection's own constructor, so it reaches the connection
    // through this pointer, which must be set before a port opens and lines can arrive.
    CConnection* self = nullptr;
    const std::string reply = "$PSRF103,00,01,00,01*25\r\n";
    bool writeAccepted = false;
    std::string arrivedDuringBox;
    CConnection connection(state, [&](std::string_view line) {
        lines.emplace_back(line);
        // As a message box would: the reader waits for this line meanwhile.
        writeAccepted = self->Write(QByteArray::fromStdString(reply));
        // Keeps the handler from returning for 300 ms. The far end looks for the reply after 50 ms
        // and waits at most 200 ms, so it is done by 250 ms, while the line is still being
        // handled.
        QEventLoop modal;
        QTimer::singleShot(50, &modal, [&] { arrivedDuringBox = pty.Receive(reply.size(), 200); });
        QTimer::singleShot(300, &modal, &QEventLoop::quit);
        modal.exec();
    });
    self = &connection;
    EXPECT_FALSE(connection.Write("x")); // nothing open

    ASSERT_TRUE(connection.OpenPort(pty.Near(), 4800).ok);
    // The command holds a NUL byte, so its length comes from sizeof, less the closing NUL. Taken
    // as a plain C string it would end after the \xB0.
    const char raw[] = "$PSRF104,\xB0\x00,1*00\r\n";
    const std::string command(raw, sizeof raw - 1);
    ASSERT_TRUE(connection.Write(QByteArray(command.data(), static_cast<int>(command.size()))));
    EXPECT_EQ(pty.Receive(command.size(), 2000), command);

    pty.Send("$GPRMC,ask*00\r\n");
    ASSERT_TRUE(WaitUntil([&] { return !lines.empty(); }, 2000));
    EXPECT_TRUE(writeAccepted);
    EXPECT_EQ(arrivedDuringBox, reply);
}

TEST(Connection, OpenFailuresSayWhy)
{
    CConnectionState state;
    CReceived got;
    CConnection connection(state, got.Sink());

    const COpenResult missing = connection.OpenPort(QStringLiteral("/dev/ttyTervionMissing"), 4800);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.reason, QStringLiteral("No such device: /dev/ttyTervionMissing."));
    EXPECT_FALSE(connection.IsOpen());

    // Root may open a file whatever its permission bits say, so the refusal can only be provoked
    // as an ordinary user.
    if (::geteuid() != 0) {
        QTemporaryDir dir;
        const QString locked = dir.filePath(QStringLiteral("ttyLocked"));
        QFile file(locked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ::chmod(QFile::encodeName(locked).constData(), 0);
        const COpenResult denied = connection.OpenPort(locked, 4800);
        EXPECT_FALSE(denied.ok);
        // Only the start is compared, because the rest of the text depends on the group that owns
        // the temporary file.
        EXPECT_TRUE(denied.reason.startsWith(QStringLiteral("Permission denied on ") + locked))
            << denied.reason.toStdString();
    }

    // The checks above need no socat and have already run, so the test returns here instead of
    // counting as skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()) return;
    CPtyPair pty;
    ASSERT_TRUE(pty.Start());
    ASSERT_TRUE(connection.OpenPort(pty.Near(), 4800).ok);
    // A second connection with a state of its own stands in for the other program. Its failure
    // must leave the first one open.
    CConnectionState otherState;
    CConnection other(otherState, got.Sink());
    const COpenResult busy = other.OpenPort(pty.Near(), 4800);
    EXPECT_FALSE(busy.ok);
    EXPECT_EQ(busy.reason, pty.Near() + QStringLiteral(" is in use by another program."));
    EXPECT_FALSE(other.IsOpen());
    EXPECT_TRUE(connection.IsOpen());
}

TEST(Connection, FailureReasonTexts)
{
    // For a PermissionError the errno decides the text: EACCES means missing rights and leads to
    // the advice about the group, 0 means the device is taken. An empty group gives the general
    // wording with "dialout" as the example.
    struct Case {
        QSerialPort::SerialPortError error;
        int accessErrno;
        QString group;
        QString expected;
    };
    const QString dev = QStringLiteral("/dev/ttyUSB0");
    const std::vector<Case> cases = {
        {QSerialPort::DeviceNotFoundError, ENOENT, {}, "No such device: /dev/ttyUSB0."},
        {QSerialPort::PermissionError, EACCES, "uucp",
         "Permission denied on /dev/ttyUSB0: your user must be in the group \"uucp\" that owns it "
         "(log in again after joining)."},
        {QSerialPort::PermissionError,
         EACCES,
         {},
         "Permission denied on /dev/ttyUSB0: your user must be in the group that owns it "
         "(on Debian \"dialout\"; log in again after joining)."},
        {QSerialPort::PermissionError, 0, "dialout", "/dev/ttyUSB0 is in use by another program."},
        {QSerialPort::UnsupportedOperationError, 0, {}, "/dev/ttyUSB0: Unsupported operation."},
    };
    for (const Case& c : cases) {
        // Only the unsupported operation is given a system text, which is passed on after the
        // device name. The other errors get an empty one and must make their message without it.
        EXPECT_EQ(OpenFailureReason(dev, c.error, c.accessErrno, c.group,
                                    c.error == QSerialPort::UnsupportedOperationError
                                        ? QStringLiteral("Unsupported operation")
                                        : QString()),
                  c.expected);
    }
    // A bare name is a device in /dev, as QSerialPort takes it.
    EXPECT_EQ(OpenFailureReason(QStringLiteral("ttyS9"), QSerialPort::DeviceNotFoundError, ENOENT, {}, {}),
              QStringLiteral("No such device: /dev/ttyS9."));
}

} // namespace
