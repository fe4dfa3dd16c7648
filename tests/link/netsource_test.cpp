// Network sources on loopback: a TCP server, a UDP sender and a gpsd the test plays itself, and a
// real gpsd run by gpsfake on a shared log.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "link/connection.h"
#include "link/netsource.h"
#include "link/readerthread.h"
#include "support/faketime.h"
#include "support/ptypair.h"
#include "support/testdata.h"

using namespace std::chrono_literals;

namespace {

const std::string kTimeout(kReceptionTimeoutLine);

struct CReceived {
    std::vector<std::string> lines;
    CConnection::Delivery Sink()
    {
        return [this](std::string_view line) { lines.emplace_back(line); };
    }
};

// A socket on 127.0.0.1: a listening TCP server (port 0 picks a free one, or the port given).
class CLoopback {
public:
    ~CLoopback()
    {
        Drop();
        if (m_listen >= 0) ::close(m_listen);
    }
    bool Listen(int port = 0)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address = Address(port);
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
        socklen_t size = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
        m_nPort = ntohs(address.sin_port);
        return ::listen(m_listen, 4) == 0;
    }
    void StopListening()
    {
        ::close(m_listen);
        m_listen = -1;
    }
    // Waits (pumping the event loop) for the connection's client to come.
    bool Accept()
    {
        return WaitUntil(
            [this] {
                pollfd ready{m_listen, POLLIN, 0};
                if (::poll(&ready, 1, 0) <= 0) return false;
                m_peer = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                return m_peer >= 0;
            },
            5000);
    }
    void Send(const std::string& bytes) const
    {
        ASSERT_EQ(::send(m_peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // What the client sent, once size bytes are in.
    std::string Receive(std::size_t size)
    {
        std::string got;
        WaitUntil(
            [&] {
                char buffer[256];
                pollfd ready{m_peer, POLLIN, 0};
                while (::poll(&ready, 1, 0) > 0) {
                    const ssize_t n = ::recv(m_peer, buffer, sizeof buffer, 0);
                    if (n <= 0) break;
                    got.append(buffer, static_cast<std::size_t>(n));
                }
                return got.size() >= size;
            },
            3000);
        return got;
    }
    void Drop()
    {
        if (m_peer >= 0) ::close(m_peer);
        m_peer = -1;
    }
    int Port() const { return m_nPort; }

    static sockaddr_in Address(int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

private:
    int m_listen = -1;
    int m_peer = -1;
    int m_nPort = 0;
};

int FreePort(int type)
{
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in address = CLoopback::Address(0);
    (void)::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

CSourceAddress At(SourceKind kind, int port) { return {kind, "127.0.0.1", port}; }

bool StatusIs(const CConnection& connection, CLinkStatus::State state)
{
    return WaitUntil([&] { return connection.Status().state == state; }, 5000);
}

TEST(NetSource, TcpLinesArriveByteExactAcrossPacketsAndCutAsFromASerialPort)
{
    CLoopback server;
    ASSERT_TRUE(server.Listen());
    CConnectionState state;
    CReceived got;
    CConnection connection(state, got.Sink());
    ASSERT_TRUE(connection.OpenNetwork(At(SourceKind::Tcp, server.Port())).ok);
    EXPECT_TRUE(connection.IsOpen());
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(StatusIs(connection, CLinkStatus::Connected));
    EXPECT_EQ(connection.Status().text, QString("TCP 127.0.0.1:%1: connected").arg(server.Port()));

    server.Send("$GPGGA,1*00\r\n$GPR");
    ASSERT_TRUE(WaitUntil([&] { return got.lines.size() == 1; }, 3000));
    // A NUL on the way is dropped, as the serial line drops it.
    server.Send(std::string("MC,\xB0\xFF*00\r\n\0", 11) + std::string(90, 'A') + "\n");
    ASSERT_TRUE(WaitUntil([&] { return got.lines.size() >= 4; }, 3000));
    const std::vector<std::string> expected = {"$GPGGA,1*00\r\n", std::string("$GPRMC,\xB0\xFF*00\r\n", 14),
                                               std::string(82, 'A'), std::string(8, 'A') + "\n"};
    EXPECT_EQ(got.lines, expected);

    // The SiRF commands go out over TCP as over the serial port.
    EXPECT_TRUE(connection.Write("$PSRF103,00,00,01,01*25\r\n"));
    EXPECT_EQ(server.Receive(25), "$PSRF103,00,00,01,01*25\r\n");

    connection.Close();
    const std::size_t count = got.lines.size();
    server.Send("$GPGGA,after*00\r\n");
    QTest::qWait(100);
    EXPECT_EQ(got.lines.size(), count);
    EXPECT_EQ(connection.Status().state, CLinkStatus::Idle);
    EXPECT_FALSE(state.m_bOpen);
}

TEST(NetSource, AServerThatClosesIsTriedAgainSoonerThenLaterUntilItIsBack)
{
    CFakeTimeSource time;
    CLoopback server;
    ASSERT_TRUE(server.Listen());
    const int port = server.Port();
    CConnectionState state;
    CReceived got;
    CConnection connection(state, got.Sink());
    connection.SetTimeSource(time);
    ASSERT_TRUE(connection.OpenNetwork(At(SourceKind::Tcp, port)).ok);
    ASSERT_TRUE(server.Accept());
    server.Send("$GPGGA,first*00\r\n");
    ASSERT_TRUE(WaitUntil([&] { return got.lines.size() == 1; }, 3000));

    // The server goes away altogether.
    server.Drop();
    server.StopListening();
    ASSERT_TRUE(StatusIs(connection, CLinkStatus::Retrying));
    EXPECT_TRUE(connection.Status().text.endsWith("retrying in 1 s")) << connection.Status().text.toStdString();
    EXPECT_TRUE(state.m_bOpen); // still open: Disconnect ends it
    for (const char* next : {"retrying in 2 s", "retrying in 4 s"}) {
        ASSERT_TRUE(time.AwaitSleepers(1));
        time.Advance(30s);
        ASSERT_TRUE(WaitUntil([&] { return connection.Status().text.endsWith(next); }, 5000))
            << connection.Status().text.toStdString();
        EXPECT_TRUE(connection.Status().reason.contains("connection refused"));
    }

    ASSERT_TRUE(server.Listen(port));
    ASSERT_TRUE(time.AwaitSleepers(1));
    time.Advance(30s);
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(StatusIs(connection, CLinkStatus::Connected));
    server.Send("$GPGGA,again*00\r\n");
    ASSERT_TRUE(WaitUntil([&] { return got.lines.size() == 2; }, 3000));
    EXPECT_EQ(got.lines.back(), "$GPGGA,again*00\r\n");
    // A connection that stood starts the count again.
    server.Drop();
    ASSERT_TRUE(WaitUntil([&] { return connection.Status().text.endsWith("retrying in 1 s"); }, 5000));
}

TEST(NetSource, DisconnectWhileRetryingOrWaitingForAnAnswerEndsAtOnce)
{
    // Nothing listens: the reader sleeps before the next try; a gpsd that greets nobody: it waits
    // for the greeting. Close wakes both (on the fake clock nothing else would).
    CFakeTimeSource time;
    CLoopback mute;
    ASSERT_TRUE(mute.Listen());
    for (const CSourceAddress& address :
         {At(SourceKind::Tcp, FreePort(SOCK_STREAM)), At(SourceKind::Gpsd, mute.Port())}) {
        CConnectionState state;
        CReceived got;
        CConnection connection(state, got.Sink());
        connection.SetTimeSource(time);
        ASSERT_TRUE(connection.OpenNetwork(address).ok);
        if (address.kind == SourceKind::Tcp) {
            ASSERT_TRUE(StatusIs(connection, CLinkStatus::Retrying));
            ASSERT_TRUE(time.AwaitSleepers(1));
        } else {
            ASSERT_TRUE(mute.Accept());
        }
        connection.Close();
        EXPECT_FALSE(connection.IsOpen());
        EXPECT_EQ(connection.Status().state, CLinkStatus::Idle);
        QTest::qWait(50);
        EXPECT_TRUE(got.lines.empty());
        EXPECT_EQ(connection.Status().state, CLinkStatus::Idle); // no late status either
        mute.Drop();
    }
}

TEST(NetSource, GpsdGetsTheWatchRequestAndOnlyItsNmeaLinesReachTheIntake)
{
    CFakeTimeSource time;
    CLoopback gpsd;
    ASSERT_TRUE(gpsd.Listen());
    CConnectionState state;
    CReceived got;
    CConnection connection(state, got.Sink());
    connection.SetTimeSource(time);
    ASSERT_TRUE(connection.OpenNetwork(At(SourceKind::Gpsd, gpsd.Port())).ok);
    ASSERT_TRUE(gpsd.Accept());
    EXPECT_EQ(gpsd.Receive(kGpsdWatch.size()), std::string(kGpsdWatch));
    EXPECT_FALSE(connection.Write("$PSRF103*00\r\n")); // gpsd owns the receiver
    gpsd.Send("{\"class\":\"VERSION\",\"release\":\"3.22\"}\r\n");
    ASSERT_TRUE(StatusIs(connection, CLinkStatus::Connected));

    // A JSON line far longer than a sentence, split across packets, and a line of NMEA in between.
    const std::string sky = "{\"class\":\"SKY\",\"satellites\":[" + std::string(300, 'x') + "]}\r\n";
    gpsd.Send(sky.substr(0, 100));
    gpsd.Send(sky.substr(100) + "$GPGGA,1*00\r\n{\"class\":\"TPV\"");
    gpsd.Send(",\"mode\":3}\r\n$GPRMC,2*00\r\n");
    ASSERT_TRUE(WaitUntil([&] { return got.lines.size() >= 2; }, 3000));
    QTest::qWait(50);
    EXPECT_EQ(got.lines, (std::vector<std::string>{"$GPGGA,1*00\r\n", "$GPRMC,2*00\r\n"}));

    // gpsd talking about itself is no sign of the receiver: its silence still gives time-out lines.
    ASSERT_TRUE(WaitUntil(
        [&] {
            gpsd.Send("{\"class\":\"DEVICES\"}\r\n");
            time.Advance(std::chrono::milliseconds(CReaderThread::kSilenceMs));
            return got.lines.size() == 3;
        },
        5000));
    EXPECT_EQ(got.lines.back(), kTimeout);
}

TEST(NetSource, APeerThatSaysNothingOrIsNoGpsdIsReportedAsNoGpsd)
{
    CFakeTimeSource time;
    CLoopback peer;
    ASSERT_TRUE(peer.Listen());
    CConnectionState state;
    CReceived got;
    CConnection connection(state, got.Sink());
    connection.SetTimeSource(time);

    ASSERT_TRUE(connection.OpenNetwork(At(SourceKind::Gpsd, peer.Port())).ok);
    ASSERT_TRUE(peer.Accept());
    EXPECT_EQ(peer.Receive(kGpsdWatch.size()), std::string(kGpsdWatch));
    ASSERT_TRUE(time.AwaitPolls()); // waiting for the greeting
    time.Advance(std::chrono::milliseconds(CReaderThread::kGpsdAnswerMs));
    ASSERT_TRUE(StatusIs(connection, CLinkStatus::Retrying));
    EXPECT_TRUE(connection.Status().reason.startsWith(QString("no gpsd answers at 127.0.0.1:%1").arg(peer.Port())))
        << connection.Status().reason.toStdString();
    peer.Drop();

    // An NMEA server configured as gpsd: told apart by its first line, none of which is delivered.
    ASSERT_TRUE(time.AwaitSleepers(1));
    time.Advance(1s);
    ASSERT_TRUE(peer.Accept());
    peer.Send("$GPGGA,1*00\r\n");
    ASSERT_TRUE(WaitUntil([&] { return connection.Status().reason.contains("not gpsd"); }, 5000));
    EXPECT_TRUE(got.lines.empty());
}

TEST(NetSource, UdpDatagramsAreSplitIntoLinesAndEachEndsALine)
{
    const int port = FreePort(SOCK_DGRAM);
    CConnectionState state;
    CReceived got;
    CConnection connection(state, got.Sink());
    ASSERT_TRUE(connection.OpenNetwork(At(SourceKind::Udp, port)).ok);
    ASSERT_TRUE(StatusIs(connection, CLinkStatus::Connected));
    EXPECT_FALSE(connection.Write("x")); // nobody to send to

    const int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in to = CLoopback::Address(port);
    // Two lines in one datagram, then a sentence sent without its line end, then a long one.
    for (const std::string& datagram :
         {std::string("$GPGGA,1*00\r\n$GPRMC,2*00\r\n"), std::string("$GPVTG,3*00"), std::string(90, 'B')})
        ::sendto(sender, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ::close(sender);
    ASSERT_TRUE(WaitUntil([&] { return got.lines.size() >= 5; }, 3000));
    EXPECT_EQ(got.lines, (std::vector<std::string>{"$GPGGA,1*00\r\n", "$GPRMC,2*00\r\n", "$GPVTG,3*00\r\n",
                                                   std::string(82, 'B'), std::string(8, 'B') + "\r\n"}));
}

TEST(NetSource, AHostThatDoesNotResolveIsSaid)
{
    CNetStream stream;
    std::string why;
    EXPECT_FALSE(stream.Open({SourceKind::Tcp, "no-such-host.invalid", 10110}, {}, &why));
    EXPECT_EQ(why, "the host name \"no-such-host.invalid\" does not resolve");
}

TEST(NetSource, SourceAddressesAreReadOrRefused)
{
    struct Case {
        const char* text;
        bool ok;
        SourceKind kind;
        const char* host;
        int port;
    } cases[] = {
        {"gpsd://localhost", true, SourceKind::Gpsd, "localhost", 2947},
        {"gpsd://10.0.0.2:3000", true, SourceKind::Gpsd, "10.0.0.2", 3000},
        {"tcp://boat.local:10110", true, SourceKind::Tcp, "boat.local", 10110},
        {"tcp://[::1]:10110", true, SourceKind::Tcp, "::1", 10110},
        {"udp://:10110", true, SourceKind::Udp, "", 10110},
        {"udp://127.0.0.1:2000", true, SourceKind::Udp, "127.0.0.1", 2000},
        {"tcp://host", false, {}, "", 0},   // a TCP server has no default port
        {"tcp://:10110", false, {}, "", 0}, // nor a default host
        {"udp://:0", false, {}, "", 0},
        {"udp://:65536", false, {}, "", 0},
        {"gpsd://host:x", false, {}, "", 0},
        {"http://host:80", false, {}, "", 0},
    };
    for (const Case& c : cases) {
        CSourceAddress address;
        std::string error;
        ASSERT_EQ(ParseSourceAddress(c.text, address, &error), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.text;
            continue;
        }
        EXPECT_EQ(address.kind, c.kind) << c.text;
        EXPECT_EQ(address.host, c.host) << c.text;
        EXPECT_EQ(address.port, c.port) << c.text;
    }
}

TEST(NetSource, TheSerialFailureNamesGpsdWhenItHoldsTheDevice)
{
    QTemporaryDir proc;
    const QString device = proc.filePath("ttyACM0");
    QFile(device).open(QIODevice::WriteOnly);
    auto process = [&](const QString& pid, const QByteArray& name, bool holds) {
        QDir(proc.path()).mkpath(pid + "/fd");
        QFile comm(proc.filePath(pid + "/comm"));
        comm.open(QIODevice::WriteOnly);
        comm.write(name + "\n");
        QFile::link(holds ? device : QString("/dev/null"), proc.filePath(pid + "/fd/5"));
    };
    EXPECT_EQ(HeldByGpsd(device, proc.path()), GpsdHold::None);
    process("40", "cat", true); // another program holding it is not gpsd
    EXPECT_EQ(HeldByGpsd(device, proc.path()), GpsdHold::None);
    process("41", "gpsd", false); // a gpsd serving another receiver
    EXPECT_EQ(HeldByGpsd(device, proc.path()), GpsdHold::None);
    process("43", "gpsd", false); // one of another user, whose descriptors are closed to us
    QFile::setPermissions(proc.filePath("43/fd"), QFileDevice::WriteOwner);
    if (::geteuid() != 0) {
        EXPECT_EQ(HeldByGpsd(device, proc.path()), GpsdHold::Running);
    }
    process("42", "gpsd", true);
    EXPECT_EQ(HeldByGpsd(device, proc.path()), GpsdHold::Holds);

    const QString held = WithGpsdHint("/dev/ttyACM0 is in use by another program.", GpsdHold::Holds);
    EXPECT_TRUE(held.startsWith("/dev/ttyACM0 is in use by another program.\ngpsd has it open."))
        << held.toStdString();
    EXPECT_TRUE(held.contains("\"gpsd\""));
    EXPECT_EQ(WithGpsdHint("No such device: /dev/x.", GpsdHold::None), "No such device: /dev/x.");
}

// gpsd itself, fed a shared log by gpsfake: what it relays is the log, line for line.
TEST(NetSource, ARealGpsdRelaysTheLogsLinesByteExactAndNoneOfItsJson)
{
    REQUIRE_SHARED_DATA();
    if (!testdata::OnPath("gpsfake")) GTEST_SKIP() << "gpsfake (Debian package gpsd-clients) is not installed";
    const std::filesystem::path log = testdata::SharedDir() / "nmea" / "neo-m8n.nmea";
    const std::string bytes = testdata::ReadFile(log);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find('\n', at);
        lines.push_back(bytes.substr(at, end - at + 1));
        at = end + 1;
    }

    const int port = FreePort(SOCK_STREAM);
    QProcess gpsfake;
    gpsfake.setProgram("gpsfake");
    // Once through, a sentence every 20 ms, on a port of our own.
    gpsfake.setArguments(
        {"-1", "-q", "-c", "0.02", "-P", QString::number(port), QString::fromStdString(log.string())});
    gpsfake.setStandardOutputFile(QProcess::nullDevice());
    gpsfake.setStandardErrorFile(QProcess::nullDevice());
    gpsfake.start();
    ASSERT_TRUE(gpsfake.waitForStarted(5000));

    CConnectionState state;
    CReceived got;
    CConnection connection(state, got.Sink());
    // gpsfake's gpsd listens a moment after it started: the link tries again meanwhile.
    ASSERT_TRUE(connection.OpenNetwork(At(SourceKind::Gpsd, port)).ok);
    const bool complete = WaitUntil([&] { return !got.lines.empty() && got.lines.back() == lines.back(); }, 60000);
    connection.Close();
    gpsfake.terminate(); // its own pid; it ends the gpsd it started
    if (!gpsfake.waitForFinished(5000)) gpsfake.kill();
    ASSERT_TRUE(complete) << got.lines.size() << " lines came";

    std::vector<std::string> nmea;
    for (const std::string& line : got.lines) {
        EXPECT_NE(line[0], '{') << line;
        if (line != kTimeout) nmea.push_back(line);
    }
    // gpsd joins a receiver only after it has found its speed: the lines before are not relayed.
    ASSERT_GE(nmea.size(), lines.size() / 2);
    const std::vector<std::string> tail(lines.end() - static_cast<std::ptrdiff_t>(nmea.size()), lines.end());
    EXPECT_EQ(nmea, tail);
}

} // namespace
