// Replaying log files through the connection: every byte in order, paced by the GGA lines, and a
// close that takes effect at once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "link/connection.h"
#include "nmea/linesplitter.h"
#include "support/faketime.h"
#include "support/testdata.h"

using namespace std::chrono_literals;

namespace {

class CLogFile {
public:
    explicit CLogFile(const std::string& bytes)
    {
        QFile file(Path());
        if (file.open(QIODevice::WriteOnly)) file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    QString Path() const { return m_dir.filePath(QStringLiteral("trip.nmea")); }

private:
    QTemporaryDir m_dir;
};

struct CReplay {
    CReplay() = default;
    explicit CReplay(platform::ITimeSource& time) { connection.SetTimeSource(time); }

    CConnectionState state;
    std::vector<std::string> lines;
    std::function<void(std::string_view)> onLine; // optional extra work per line
    CConnection connection{state, [this](std::string_view line) {
                               lines.emplace_back(line);
                               if (onLine) onLine(line);
                           }};
    QSignalSpy closed{&connection, &CConnection::Closed};

    // Plays the file to its end (with no delay, on the real clock); false when it did not end.
    bool PlayToEnd(const QString& path, int timeoutMs)
    {
        QString error;
        return connection.StartReplay(path, &error) && closed.wait(timeoutMs);
    }
};

std::string Lines(const std::vector<std::string>& lines, const char* eol)
{
    std::string all;
    for (const std::string& line : lines) all += line + eol;
    return all;
}

std::string Trip(int ggaCount)
{
    std::vector<std::string> lines;
    for (int i = 0; i < ggaCount; ++i) {
        lines.push_back("$GPGGA,12351" + std::to_string(i) + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47");
        lines.push_back("$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39");
        lines.push_back("$GPRMC,12351" + std::to_string(i) +
                        ",A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A");
    }
    return Lines(lines, "\r\n");
}

TEST(Replay, DeliversEveryLineInOrderByteExactThenEnds)
{
    CReplay replay;
    replay.state.m_nReplayDelay = 0;
    const std::string longLine(90, 'L');
    const char head[] = "$GPGGA,1*00\r\n$GPTXT,\xB0\xFF\x00z*00\r\n";
    const std::string bytes = std::string(head, sizeof head - 1) + longLine +
                              "\r\nnot nmea\n$GPRMC,last-without-lf*00";
    CLogFile log(bytes);
    ASSERT_TRUE(replay.PlayToEnd(log.Path(), 5000));
    const std::vector<std::string> expected = {
        "$GPGGA,1*00\r\n",    std::string("$GPTXT,\xB0\xFFz*00\r\n", 15),
        std::string(82, 'L'), std::string(8, 'L') + "\r\n",
        "not nmea\n",         "$GPRMC,last-without-lf*00",
    };
    EXPECT_EQ(replay.lines, expected);
    EXPECT_EQ(replay.closed.count(), 1);
    EXPECT_FALSE(replay.connection.IsOpen());
    // The replay flag stays after the end; closing what is no longer open changes nothing.
    EXPECT_TRUE(replay.connection.IsReplaying());
    replay.connection.Close();
    EXPECT_TRUE(replay.connection.IsReplaying());
    EXPECT_FALSE(replay.connection.Write("x"));
}

TEST(Replay, CrLfAndLfLogsReadAlike)
{
    const std::vector<std::string> sentences = {
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
        "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
        "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48",
    };
    for (const char* eol : {"\r\n", "\n"}) {
        CReplay replay;
        replay.state.m_nReplayDelay = 0;
        CLogFile log(Lines(sentences, eol));
        ASSERT_TRUE(replay.PlayToEnd(log.Path(), 5000)) << "eol length " << std::string(eol).size();
        ASSERT_EQ(replay.lines.size(), sentences.size());
        for (std::size_t i = 0; i < sentences.size(); ++i) EXPECT_EQ(replay.lines[i], sentences[i] + eol);
    }
}

TEST(Replay, RealLogsArriveWhole)
{
    REQUIRE_SHARED_DATA();
    for (const auto& path : testdata::NMEALogs()) {
        CReplay replay;
        replay.state.m_nReplayDelay = 0;
        ASSERT_TRUE(replay.PlayToEnd(QString::fromStdString(path.string()), 10000)) << path;
        std::string joined;
        for (const std::string& line : replay.lines) {
            EXPECT_LE(line.size(), CLineSplitter::kMaxLine) << path;
            joined += line;
        }
        std::string bytes = testdata::ReadFile(path);
        bytes.erase(std::remove(bytes.begin(), bytes.end(), '\0'), bytes.end());
        EXPECT_EQ(joined, bytes) << path;
    }
}

TEST(Replay, PacedByOneGGALinePerDelay)
{
    struct Case {
        int ggaCount;
        std::chrono::milliseconds delay;
    };
    for (const Case c : {Case{10, 250ms}, Case{4, 1000ms}, Case{2, 1ms}}) {
        SCOPED_TRACE(c.delay.count());
        CFakeTimeSource time;
        CReplay replay(time);
        replay.state.m_nReplayDelay = static_cast<int>(c.delay.count());
        CLogFile log(Trip(c.ggaCount));
        ASSERT_TRUE(replay.connection.StartReplay(log.Path(), nullptr));
        for (int i = 0; i < c.ggaCount; ++i) {
            // Before each GGA the reader sleeps one delay, and nothing comes meanwhile.
            ASSERT_TRUE(time.AwaitSleepers(1)) << "GGA " << i;
            EXPECT_EQ(replay.lines.size(), 3u * i);
            EXPECT_EQ(time.NextWake(), c.delay);
            time.Advance(c.delay - 1ms);
            EXPECT_EQ(time.Sleepers(), 1);
            EXPECT_EQ(replay.lines.size(), 3u * i);
            time.Advance(1ms);
            // Then the GGA and the two lines after it, which are not paced.
            ASSERT_TRUE(ProcessEventsUntil(
                [&] { return replay.lines.size() >= std::size_t{3} * i + 3 || replay.closed.count(); }));
            EXPECT_EQ(replay.lines[3 * static_cast<std::size_t>(i)].substr(0, 6), "$GPGGA");
        }
        ASSERT_TRUE(ProcessEventsUntil([&] { return replay.closed.count() == 1; }));
        EXPECT_EQ(replay.lines.size(), 3u * c.ggaCount);
        EXPECT_EQ(time.Sleepers(), 0);
    }
}

TEST(Replay, ASpeedChangeTakesEffectAtTheNextGGA)
{
    CFakeTimeSource time;
    CReplay replay(time);
    replay.state.m_nReplayDelay = 1000;
    replay.onLine = [&](std::string_view line) {
        if (line.substr(0, 6) == "$GPGGA") replay.state.m_nReplayDelay = 100;
    };
    CLogFile log(Trip(4));
    ASSERT_TRUE(replay.connection.StartReplay(log.Path(), nullptr));
    // 1000 ms before the first GGA, 100 ms before each of the three others.
    ASSERT_TRUE(time.AwaitSleepers(1));
    EXPECT_EQ(time.NextWake(), 1000ms);
    // A change while the reader sleeps leaves the sleep as it began.
    replay.state.m_nReplayDelay = 300;
    time.Advance(999ms);
    EXPECT_EQ(replay.lines.size(), 0u);
    time.Advance(1ms);
    for (int i = 1; i < 4; ++i) {
        ASSERT_TRUE(time.AwaitSleepers(1)) << "GGA " << i;
        EXPECT_EQ(replay.lines.size(), 3u * i);
        EXPECT_EQ(time.NextWake(), 100ms);
        time.Advance(100ms);
    }
    ASSERT_TRUE(ProcessEventsUntil([&] { return replay.closed.count() == 1; }));
    EXPECT_EQ(replay.lines.size(), 12u);
}

TEST(Replay, CloseReturnsAtOnceAndNothingIsDeliveredAfterIt)
{
    // The reader may be sleeping before a GGA, or waiting for a line held by a message box, or
    // the close may come from inside the handling of a line.
    enum class Where { Sleeping, HeldByBox, InsideDelivery };
    for (const Where where : {Where::Sleeping, Where::HeldByBox, Where::InsideDelivery}) {
        SCOPED_TRACE(static_cast<int>(where));
        CFakeTimeSource time;
        CReplay replay(time);
        replay.state.m_nReplayDelay = where == Where::Sleeping ? 1000 : 0;
        bool closed = false;
        int depth = 0;
        int deepest = 0;
        // The clock stands still: a close that waited for the reader's sleep would never return.
        auto close = [&] {
            CHangGuard guard("Close");
            replay.connection.Close();
            closed = true;
        };
        replay.onLine = [&](std::string_view) {
            ++depth;
            deepest = std::max(deepest, depth);
            if (where == Where::HeldByBox && replay.lines.size() == 2) {
                QEventLoop box;
                QTimer::singleShot(0, &box, [&] {
                    close();
                    box.quit();
                });
                box.exec();
            }
            if (where == Where::InsideDelivery && replay.lines.size() == 2) close();
            --depth;
        };
        CLogFile log("$GPRMC,first*00\r\n" + Trip(20));
        QString error;
        ASSERT_TRUE(replay.connection.StartReplay(log.Path(), &error));
        EXPECT_TRUE(replay.connection.IsOpen());
        EXPECT_TRUE(replay.connection.IsReplaying());
        if (where == Where::Sleeping) {
            ASSERT_TRUE(time.AwaitSleepers(1)); // after the first line, before the first GGA
            EXPECT_EQ(replay.lines.size(), 1u);
            close();
        } else {
            ASSERT_TRUE(ProcessEventsUntil([&] { return closed; }));
        }
        EXPECT_FALSE(replay.connection.IsOpen());
        EXPECT_FALSE(replay.connection.IsReplaying());
        EXPECT_EQ(time.Sleepers(), 0);
        // The reader has ended: whatever it had sent on its way is dropped, and no time brings more.
        time.Advance(60s);
        QCoreApplication::processEvents();
        EXPECT_EQ(replay.lines.size(), where == Where::Sleeping ? 1u : 2u);
        EXPECT_EQ(deepest, 1) << "a line was handed over while another was being handled";
        EXPECT_EQ(replay.closed.count(), 0);
    }
}

// Sources that never hand over a line: a file of zeros (a log left by a power cut), a device, a
// FIFO nobody writes into. Neither the opening nor the close may wait for them.
TEST(Replay, AnEndlessSourceBlocksNeitherTheOpenNorTheClose)
{
    enum class Source { DevZero, ZeroFilledFile, FifoWithoutWriter, SilentFifo };
    for (const Source source :
         {Source::DevZero, Source::ZeroFilledFile, Source::FifoWithoutWriter, Source::SilentFifo}) {
        SCOPED_TRACE(static_cast<int>(source));
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("endless.nmea"));
        const QByteArray name = QFile::encodeName(path);
        int writer = -1;
        switch (source) {
        case Source::DevZero: path = QStringLiteral("/dev/zero"); break;
        case Source::ZeroFilledFile: {
            // Sparse: a terabyte of zeros that takes no room and far longer to read than any test.
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_GE(fd, 0);
            const bool sized = ::ftruncate(fd, off_t{1} << 40) == 0;
            ::close(fd);
            if (!sized) continue; // a file system without such files
            break;
        }
        case Source::FifoWithoutWriter: ASSERT_EQ(::mkfifo(name.constData(), 0600), 0); break;
        case Source::SilentFifo:
            // Read and write: a writer is there at once, and it never writes.
            ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
            writer = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(writer, 0);
            break;
        }
        CReplay replay;
        replay.state.m_nReplayDelay = 0;
        {
            CHangGuard guard("StartReplay");
            QString error;
            ASSERT_TRUE(replay.connection.StartReplay(path, &error)) << error.toStdString();
        }
        EXPECT_TRUE(replay.connection.IsOpen());
        EXPECT_TRUE(replay.connection.IsReplaying());
        {
            CHangGuard guard("Close");
            replay.connection.Close();
        }
        EXPECT_FALSE(replay.connection.IsOpen());
        EXPECT_FALSE(replay.connection.IsReplaying());
        QCoreApplication::processEvents();
        EXPECT_TRUE(replay.lines.empty());
        EXPECT_EQ(replay.closed.count(), 0);
        if (writer >= 0) ::close(writer);
    }
}

// A FIFO is played as it is written: its replay waits for a writer and for each line, and ends
// when the writer has gone.
TEST(Replay, AFifoPlaysWhatIsWrittenIntoItAndEndsWithItsWriter)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("live.nmea"));
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
    CReplay replay;
    replay.state.m_nReplayDelay = 0;
    {
        CHangGuard guard("StartReplay");
        ASSERT_TRUE(replay.connection.StartReplay(path, nullptr));
    }
    // The reader has the FIFO open, so a writer that does not wait finds it.
    const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    auto send = [writer](const std::string& bytes) {
        return ::write(writer, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    };
    ASSERT_TRUE(send("$GPRMC,one*00\r\n$GPGGA,two"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return replay.lines.size() == 1; }));
    ASSERT_TRUE(send("*00\r\n$GPVTG,three*00\r\n"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return replay.lines.size() == 3; }));
    EXPECT_EQ(replay.closed.count(), 0);
    EXPECT_TRUE(replay.connection.IsOpen());
    ::close(writer);
    ASSERT_TRUE(ProcessEventsUntil([&] { return replay.closed.count() == 1; }));
    EXPECT_EQ(replay.lines,
              (std::vector<std::string>{"$GPRMC,one*00\r\n", "$GPGGA,two*00\r\n", "$GPVTG,three*00\r\n"}));
    EXPECT_FALSE(replay.connection.IsOpen());
}

TEST(Replay, AMissingFileIsReportedAndNothingStarts)
{
    CReplay replay;
    QString error;
    EXPECT_FALSE(replay.connection.StartReplay(QStringLiteral("/nonexistent/trip.nmea"), &error));
    EXPECT_EQ(error, QStringLiteral("failed to open file."));
    EXPECT_FALSE(replay.connection.IsOpen());
    EXPECT_FALSE(replay.connection.IsReplaying());
}

} // namespace
