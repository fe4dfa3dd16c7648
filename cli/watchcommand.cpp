/*
 * Turns the NMEA lines of one source into JSON fix lines on standard output. WatchCommand checks
 * the arguments, then gives a CFixPrinter to WatchFile or WatchNetwork, which cut the bytes into
 * lines with a CLineSplitter and pass them to the printer. The printer holds the parser, the
 * current epoch and the stop state, so these outlive a lost connection. Its GoOn ends the read
 * loops once the limit is reached or a write failed. The loops do not report a failed write
 * themselves; WatchCommand asks the printer afterwards.
 */
#include "cli/watchcommand.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "base/numtext.h"
#include "cli/jsonwriter.h"
#include "link/netsource.h"
#include "nmea/linesplitter.h"
#include "nmea/parser.h"

namespace {

// Collects the fix sentences of one epoch (one UTC time) and prints the fix once its GGA and RMC
// are both in, or when the next epoch begins: a receiver without RMC or GGA still gets its fixes.
class CFixPrinter {
public:
    CFixPrinter() { m_parser.m_bAllSystems = true; }

    // False once --count fixes are out or the output failed.
    bool Line(std::string_view line)
    {
        const int type = m_parser.ParseLine(line);
        // Other sentences still matter: the parser has taken them in, and the satellite counts of
        // a later Json come from that state.
        if (type != ST_GGA && type != ST_RMC) return m_bGoOn;
        const bool gga = type == ST_GGA;
        const std::string& time = gga ? m_parser.m_gga.m_strTime : m_parser.m_rmc.m_strTime;
        // The parser already holds the new epoch's sentence here, so the old fix can only be
        // printed because m_strPending was rendered earlier. Flush must also run before the flags
        // are reset, as it sets m_bPrinted.
        if (time != m_strEpoch) {
            Flush();
            m_strEpoch = time;
            m_bGGA = m_bRMC = m_bPrinted = false;
        }
        const bool fix = gga ? m_parser.m_gga.m_nQuality > 0 : m_parser.m_rmc.m_strStatus == "A";
        // Once an epoch is out, a repeated GGA or RMC with the same time prints nothing more.
        if (!fix || m_bPrinted) return m_bGoOn;
        (gga ? m_bGGA : m_bRMC) = true;
        // The second sentence replaces the text of the first. With GGA and then RMC of 120000, the
        // first text has a null speed, the second has both halves and is printed at once.
        m_strPending = Json();
        if (m_bGGA && m_bRMC) Flush();
        return m_bGoOn;
    }

    void Flush()
    {
        // Without pending text this does nothing, so callers may flush at any time; after the stop
        // nothing more is written.
        if (m_strPending.empty() || !m_bGoOn) return;
        // Cleared so that an old error is not taken for the reason of a failed write; 0 afterwards
        // means the reason is unknown.
        errno = 0;
        std::cout << m_strPending << std::flush;
        m_strPending.clear();
        m_bPrinted = true;
        if (!std::cout) {
            m_nOutputError = errno;
            m_bGoOn = false;
        }
        // A limit of 0 means no limit, and m_nPrinted is then not counted.
        if (m_nLimit > 0 && ++m_nPrinted >= m_nLimit) m_bGoOn = false;
    }

    bool GoOn() const { return m_bGoOn; }
    int OutputError() const { return m_nOutputError; }
    // -1 stands for no failure, so a failure with errno 0 still counts as one.
    bool OutputFailed() const { return m_nOutputError >= 0; }
    void SetLimit(long long limit) { m_nLimit = limit; }

private:
    // The parser keeps values from earlier epochs, so a field is taken from GGA or RMC only if
    // that sentence brought a fix in this epoch; otherwise it is null.
    std::string Json() const
    {
        const CGGASentence& gga = m_parser.m_gga;
        const CRMCSentence& rmc = m_parser.m_rmc;
        CJsonWriter json;
        json.BeginObject();
        json.Key("time");
        // GGA has a time of day but no date, so the full timestamp needs the RMC.
        if (m_bRMC && rmc.m_time.IsSet()) {
            const CDateTime& t = rmc.m_time;
            json.String(tervion::Format("%04d-%02d-%02dT%02d:%02d:%02dZ", t.m_nYear, t.m_nMonth, t.m_nDay,
                                        t.m_nHour, t.m_nMinute, t.m_nSecond));
        } else {
            json.Null();
        }
        json.Key("utc");
        json.String(m_strEpoch);
        // Line sets one of the two flags before calling Json, so without a GGA the RMC position
        // belongs to this epoch.
        const CPosition& position = m_bGGA ? gga.m_position : rmc.m_position;
        json.Key("lat");
        json.Double(position.m_dLatitude);
        json.Key("lon");
        json.Double(position.m_dLongitude);
        json.Key("altitude_m");
        if (m_bGGA)
            json.Double(gga.m_dAltitude);
        else
            json.Null();
        json.Key("speed_kmh");
        if (m_bRMC)
            json.Double(rmc.m_dSpeedKmh);
        else
            json.Null();
        json.Key("course");
        if (m_bRMC)
            json.Double(rmc.m_dCourse);
        else
            json.Null();
        json.Key("quality");
        if (m_bGGA)
            json.Int(gga.m_nQuality);
        else
            json.Null();
        json.Key("sats_used");
        json.Int(m_parser.Sky().Used());
        json.Key("sats_in_view");
        json.Int(m_parser.Sky().InView());
        json.EndObject();
        return json.Text() + "\n";
    }

    CNMEAParser m_parser;
    std::string m_strEpoch;
    std::string m_strPending;
    bool m_bGGA = false, m_bRMC = false, m_bPrinted = false;
    bool m_bGoOn = true;
    int m_nOutputError = -1;
    long long m_nLimit = 0, m_nPrinted = 0;
};

// B0 marks a rate that is not in the list. WatchCommand refuses such a rate, because setting B0 on
// a terminal means hang up.
speed_t SpeedOf(int baud)
{
    switch (baud) {
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B0;
    }
}

// A file, a FIFO or a serial device (raw 8N1 at baud) to its end.
int WatchFile(const std::string& path, int baud, CFixPrinter& printer)
{
    // O_NOCTTY keeps a serial device from becoming the controlling terminal of the program.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        std::cerr << "tervion-cli: cannot open " << path << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    termios tty{};
    // Files and FIFOs are not terminals and are read as they are, so baud has no effect on them.
    if (::isatty(fd) && ::tcgetattr(fd, &tty) == 0) {
        ::cfmakeraw(&tty);
        // CLOCAL ignores the modem control lines, which many receivers do not drive; CREAD enables
        // receiving.
        tty.c_cflag |= CLOCAL | CREAD;
        // A read waits for at least one byte and has no timeout, so a pause between sentences is
        // not taken for the end.
        tty.c_cc[VMIN] = 1;
        tty.c_cc[VTIME] = 0;
        ::cfsetispeed(&tty, SpeedOf(baud));
        ::cfsetospeed(&tty, SpeedOf(baud));
        ::tcsetattr(fd, TCSANOW, &tty);
    }
    CLineSplitter splitter;
    std::vector<char> buffer(1 << 16);
    while (printer.GoOn()) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        splitter.Feed(buffer.data(), static_cast<std::size_t>(n));
        for (std::string_view line; printer.GoOn() && splitter.Next(line);) printer.Line(line);
    }
    ::close(fd);
    // The last line may lack its line feed. If the limit was already reached, Flush still keeps it
    // from being printed.
    const std::string rest = splitter.TakeRest();
    if (!rest.empty()) printer.Line(rest);
    // The last epoch may have only one of its two sentences, and no later epoch will push it out.
    printer.Flush();
    return 0;
}

// A network source: the first connection must come, a later loss is tried again as the program does.
int WatchNetwork(const CSourceAddress& address, CFixPrinter& printer)
{
    const std::string where = DescribeSource(address);
    int retryMs = 1000;
    bool first = true;
    std::vector<char> buffer(1 << 16);
    while (printer.GoOn()) {
        CNetStream stream;
        std::string why;
        bool up = false;
        if (stream.Open(address, {}, &why) && (address.kind != SourceKind::Gpsd || stream.Send(kGpsdWatch))) {
            // For other kinds an open stream is enough; gpsd counts as up only after it has
            // answered as gpsd.
            up = address.kind != SourceKind::Gpsd;
            // New for each connection, so that half a line from a lost one is not joined to the
            // first bytes of the next.
            CLineSplitter splitter;
            CGpsdFilter filter;
            std::string passed;
            int quietSlices = 0;
            while (printer.GoOn()) {
                const long n = stream.Read(buffer.data(), buffer.size(), 100, &why);
                if (n < 0) break;
                if (n == 0) {
                    // gpsd greets a client at once; silence means whatever listens is not it.
                    if (!up && ++quietSlices >= 30) {
                        why = "it says nothing";
                        break;
                    }
                    continue;
                }
                std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
                std::string datagram;
                if (address.kind == SourceKind::Gpsd) {
                    passed.clear();
                    filter.Feed(bytes.data(), bytes.size(), passed);
                    if (!up && filter.Answered()) {
                        if (!filter.SpeaksGpsd()) {
                            why = "what answers is not gpsd";
                            break;
                        }
                        up = true;
                    }
                    // bytes now points into passed, or into datagram below, so both must stay
                    // unchanged until the splitter has been fed.
                    bytes = passed;
                } else if (stream.IsDatagram()) {
                    datagram.assign(bytes);
                    CompleteDatagram(datagram);
                    bytes = datagram;
                }
                splitter.Feed(bytes.data(), bytes.size());
                for (std::string_view line; printer.GoOn() && splitter.Next(line);) printer.Line(line);
            }
        }
        // A stop by limit or failed output is not a lost connection, so it leaves without a
        // message or a retry.
        if (!printer.GoOn()) break;
        if (address.kind == SourceKind::Gpsd && !up)
            why = std::string("no gpsd answers (").append(why).append("); is gpsd running there?");
        if (first && !up) {
            std::cerr << "tervion-cli: cannot read " << where << ": " << why << "\n";
            return 1;
        }
        if (up) retryMs = 1000;
        first = false;
        std::cerr << "tervion-cli: " << where << ": " << why << "; retrying in " << retryMs / 1000 << " s\n";
        std::this_thread::sleep_for(std::chrono::milliseconds(retryMs));
        // The waits are 1, 2, 4, 8, 16 and then 30 s, since 32 is cut to 30; a connection that
        // came up starts again at 1 s.
        retryMs = std::min(retryMs * 2, 30000);
    }
    printer.Flush();
    return 0;
}

} // namespace

int WatchCommand(const std::vector<std::string_view>& args, const std::function<int(const std::string&)>& usage)
{
    std::string source;
    long long count = 0;
    int baud = 4800;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        int number = 0;
        // An option given as the last word has no value and falls through to the unexpected
        // argument message.
        if ((a == "--count" || a == "--baud") && i + 1 < args.size()) {
            if (!tervion::ParseWholeInt(args[++i], number) || number < 1)
                return usage("--count and --baud take a positive number");
            if (a == "--count")
                count = number;
            else if (SpeedOf(number) == B0)
                return usage("no such baud rate: " + std::string(args[i]));
            else
                baud = number;
        } else if (source.empty() && !a.empty() && a[0] != '-') {
            // Only one source is taken, and a word that starts with '-' is never one; such a file
            // can be named as ./-name.
            source = std::string(a);
        } else {
            return usage("unexpected argument '" + std::string(a) + "'");
        }
    }
    if (source.empty()) return usage("watch needs a SOURCE");

    // A peer that closes while a datagram or request is on its way must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    CFixPrinter printer;
    printer.SetLimit(count);
    int result = 0;
    // Only a source containing "://" is treated as a network address; anything else is opened as a
    // path.
    if (source.find("://") != std::string::npos) {
        CSourceAddress address;
        std::string error;
        if (!ParseSourceAddress(source, address, &error)) return usage(source + ": " + error);
        result = WatchNetwork(address, printer);
    } else {
        result = WatchFile(source, baud, printer);
    }
    // Checked after both kinds of source, since their result can be 0 although the output failed.
    if (printer.OutputFailed()) {
        std::cerr << "tervion-cli: cannot write standard output";
        if (printer.OutputError() > 0) std::cerr << ": " << std::strerror(printer.OutputError());
        std::cerr << "\n";
        return 1;
    }
    return result;
}
