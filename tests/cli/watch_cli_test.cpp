// "tervion-cli watch": the fixes of a shared log, of a real gpsd run by gpsfake, and the sources
// that cannot be opened.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/testdata.h"

namespace {

// The line feed at the end of the output adds no empty entry, so the size is the number of lines
// printed; an empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(WatchCli, ALogGivesOneObjectPerFixWithEveryField)
{
    REQUIRE_SHARED_DATA();
    // A clean 3-D fix throughout: 25 epochs of GGA and RMC.
    const auto log = testdata::SharedDir() / "nmea" / "bu353s4.nmea";
    const testproc::Result r = testproc::Execute({TERVION_CLI, "watch", log.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 25u);
    // The whole line is compared, which pins field order, spacing and digits as well. 1.27788 km/h
    // is 0.69 knots times 1.852. sats_in_view stays 0 because that count travels in GSV sentences,
    // and the log has GGA and RMC.
    EXPECT_EQ(lines[0],
              "{\"time\": \"2014-12-31T03:07:19Z\", \"utc\": \"030719.000\", \"lat\": -37.78478833333334, "
              "\"lon\": 175.3148966666667, \"altitude_m\": 59.9, \"speed_kmh\": 1.27788, \"course\": 181.39, "
              "\"quality\": 1, \"sats_used\": 8, \"sats_in_view\": 0}");
    const testproc::Result two = testproc::Execute({TERVION_CLI, "watch", "--count", "2", log.string()});
    EXPECT_EQ(two.exitCode, 0);
    EXPECT_EQ(Lines(two.out).size(), 2u);
}

TEST(WatchCli, ASourceThatCannotBeOpenedIsExitOneWithTheReason)
{
    // A port nobody listens on: bound, never listening.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed port asks the kernel for a free one; getsockname then tells which it chose, in
    // network byte order. The socket stays open until the cases are done, so that no other program
    // can start listening there.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    (void)::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    const std::string port = std::to_string(ntohs(address.sin_port));
    // Exit 1 is a source that is named properly but does not open; exit 2 is an address that
    // cannot be used, such as one without a port.
    struct Case {
        std::string source;
        int exitCode;
        std::string said;
    } cases[] = {
        {"/nonexistent/receiver.nmea", 1, "cannot open /nonexistent/receiver.nmea"},
        {"tcp://127.0.0.1:" + port, 1, "connection refused"},
        {"gpsd://127.0.0.1:" + port, 1, "no gpsd answers"},
        {"tcp://127.0.0.1", 2, "HOST:PORT"},
        {"ftp://127.0.0.1:21", 2, "not a network source"},
    };
    for (const Case& c : cases) {
        const testproc::Result r = testproc::Execute({TERVION_CLI, "watch", c.source});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.source;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.source << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.source;
    }
    ::close(fd);
}

TEST(WatchCli, ARealGpsdGivesTheFixesOfItsLog)
{
    REQUIRE_SHARED_DATA();
    if (!testdata::OnPath("gpsfake")) GTEST_SKIP() << "gpsfake (Debian package gpsd-clients) is not installed";
    // Bound just to learn a free port, then closed before gpsfake starts, because its gpsd has to
    // bind the same one.
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    (void)::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    (void)::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(probe);
    const std::string port = std::to_string(ntohs(address.sin_port));

    const std::string log = (testdata::SharedDir() / "nmea" / "neo-m8n.nmea").string();
    // -1 plays the log once, -c sets the delay between sentences to 20 ms and -P the port gpsd
    // serves.
    std::vector<std::string> argv = {"gpsfake", "-1", "-q", "-c", "0.02", "-P", port, log};
    // posix_spawnp wants writable pointers with a null at the end. They point into argv's strings,
    // so argv must stay unchanged until the spawn.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the child's output and errors to /dev/null, which keeps them out of the test's own
    // output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t gpsfake = 0;
    ASSERT_EQ(::posix_spawnp(&gpsfake, "gpsfake", &actions, nullptr, args.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // gpsfake's gpsd listens a moment after the start; the first connection must come.
    testproc::Result r;
    // Up to 50 tries with 100 ms between them. r keeps the last result, so if none succeeds the
    // check below prints its error.
    for (int attempt = 0; attempt < 50; ++attempt) {
        r = testproc::Execute({TERVION_CLI, "watch", "--count", "3", "gpsd://127.0.0.1:" + port});
        if (r.exitCode == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(gpsfake, SIGTERM); // our own child; it ends the gpsd it started
    // waitpid gives 0 while the child still runs, so this allows it about five seconds to end
    // after SIGTERM.
    for (int i = 0; i < 50 && ::waitpid(gpsfake, nullptr, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // If the loop has already reaped the child, this call gives -1 and nothing is killed. 0 means
    // it is still running, and it is then ended by force and reaped.
    if (::waitpid(gpsfake, nullptr, WNOHANG) == 0) {
        ::kill(gpsfake, SIGKILL);
        ::waitpid(gpsfake, nullptr, 0);
    }
    // Checked after the child is gone: a failed ASSERT leaves the test at once and would otherwise
    // leave gpsfake running.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    for (const std::string& line : lines) {
        // Just the leading digits are compared, since which three fixes arrive depends on the
        // moment the connection is made.
        EXPECT_NE(line.find("\"lat\": 44.06"), std::string::npos) << line;
        EXPECT_NE(line.find("\"lon\": -121.31"), std::string::npos) << line;
    }
}

} // namespace
