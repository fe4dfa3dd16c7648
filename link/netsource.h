// Receivers on the network: gpsd, a plain NMEA stream over TCP, NMEA datagrams over UDP. What
// the program's reader thread and the companion's "watch" share: where a source is, how its
// socket is opened, read and closed, and gpsd's side of the talk. POSIX sockets rather than Qt's:
// they need no event loop in the reading thread and keep the companion on Qt Core alone.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

enum class SourceKind : int { Serial = 0, Gpsd = 1, Tcp = 2, Udp = 3 };

inline constexpr int kGpsdDefaultPort = 2947;
inline constexpr int kUdpDefaultPort = 10110;
// Asks gpsd for the NMEA lines of every receiver it serves, as the receivers sent them.
inline constexpr std::string_view kGpsdWatch = "?WATCH={\"enable\":true,\"nmea\":true}\n";

struct CSourceAddress {
    SourceKind kind = SourceKind::Serial;
    std::string host; // gpsd, TCP: the server; UDP: the address listened on (empty: every one)
    int port = 0;
};

// "gpsd://HOST[:PORT]", "tcp://HOST:PORT", "udp://[HOST]:PORT"; a host in brackets may hold
// colons ("tcp://[::1]:10110"). False, with the reason in *error, for anything else.
bool ParseSourceAddress(std::string_view text, CSourceAddress& address, std::string* error);

// "gpsd at localhost:2947", "TCP localhost:10110", "UDP port 10110", for the user.
std::string DescribeSource(const CSourceAddress& address);

// A connected TCP socket or a bound UDP socket. Every wait is a slice, so a stop request is seen
// within one; the host name is resolved beside the caller for the same reason.
class CNetStream {
public:
    using StopCheck = std::function<bool()>;
    static constexpr int kSliceMs = 20;
    static constexpr int kConnectSlices = 500; // ten seconds for a host that does not answer

    CNetStream() = default;
    ~CNetStream() { Close(); }
    CNetStream(const CNetStream&) = delete;
    CNetStream& operator=(const CNetStream&) = delete;

    // Resolves and connects (gpsd, TCP) or binds (UDP). False when it cannot, with the reason in
    // words for the user in *why, or when stopped() turned true (why then empty).
    bool Open(const CSourceAddress& address, const StopCheck& stopped, std::string* why);

    // Waits up to sliceMs for bytes. Returns their number (for UDP one whole datagram), 0 when
    // none came, -1 when the peer closed or the socket failed (the reason in *why).
    long Read(char* buffer, std::size_t size, int sliceMs, std::string* why);

    // Writes all of bytes (TCP, gpsd) within a few slices; false when that failed.
    bool Send(std::string_view bytes);

    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    bool IsDatagram() const { return m_bDatagram; }
    // The bound port of a UDP socket (the one asked for, or the one given for port 0).
    int LocalPort() const;

private:
    int m_fd = -1;
    bool m_bDatagram = false;
};

// gpsd sends its own objects as JSON lines ("{...}\r\n") between the NMEA lines it relays. The
// filter passes the NMEA bytes on exactly as they came and drops every JSON line whatever its
// length, before the lines are cut: a long JSON line must not come out in NMEA-sized pieces.
class CGpsdFilter {
public:
    // Appends the bytes of data that belong to NMEA lines to out.
    void Feed(const char* data, std::size_t size, std::string& out);
    // Something came from the peer; and whether the first line was one of gpsd's objects.
    bool Answered() const { return m_bAnswered; }
    bool SpeaksGpsd() const { return m_bGpsd; }
    void Reset() { *this = CGpsdFilter(); }

private:
    bool m_bLineStart = true;
    bool m_bJson = false;
    bool m_bAnswered = false;
    bool m_bGpsd = false;
};

// A UDP datagram is a whole message: its last line gets the line end a sender may leave off, so
// the monitor, the intake and the log see lines as a serial receiver sends them.
void CompleteDatagram(std::string& datagram);
