/*
 * Turns a source address into an open socket and moves bytes through it without blocking the
 * calling thread for longer than a short slice. An address text is parsed into kind, host and
 * port; Open resolves the host on a helper thread and tries the addresses found in turn until one
 * connects or binds. Read and Send then work on that one non-blocking descriptor, which Close
 * releases. The gpsd filter and the datagram completion work on bytes already received and touch
 * no socket.
 */
#include "link/netsource.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "base/numtext.h"

namespace {

// "HOST[:PORT]" or "[HOST]:PORT"; false when the text is no such thing or the port is no number.
bool SplitHostPort(std::string_view text, std::string& host, int& port, bool portNeeded)
{
    // Holds the port part with its colon. "[::1]:10110" gives host "::1" and rest ":10110";
    // "localhost" has no colon, so the host is the whole text and rest stays empty.
    std::string_view rest;
    if (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return false;
        host = std::string(text.substr(1, close - 1));
        rest = text.substr(close + 1);
        if (!rest.empty() && rest[0] != ':') return false;
    } else {
        const std::size_t colon = text.rfind(':');
        host = std::string(text.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon);
    }
    // The port is left alone here, so a default set by the caller survives.
    if (rest.empty()) return !portNeeded;
    int number = 0;
    if (!tervion::ParseWholeInt(rest.substr(1), number) || number < 1 || number > 65535) return false;
    port = number;
    return true;
}

// Puts brackets around a host with colons so that the port stays recognisable: "::1" and 2947
// become "[::1]:2947".
std::string HostPort(const std::string& host, int port)
{
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// getaddrinfo cannot be interrupted and may take seconds on a bad network: it runs on a thread
// of its own, which the caller stops waiting for when asked to stop.
struct CResolution {
    // Guards all the fields below, which the resolving thread and the waiting caller both use.
    std::mutex mutex;
    bool done = false;
    int status = 0;
    addrinfo* result = nullptr;
    // Set by a caller that has given up; from then on the thread must free its own result, because
    // nobody will collect it.
    bool abandoned = false;
};

// Returns getaddrinfo's status; on success the list in *result belongs to the caller, who frees
// it.
int Resolve(const CSourceAddress& address, const CNetStream::StopCheck& stopped, addrinfo** result)
{
    // Shared ownership keeps the state alive for whichever side finishes last, as the detached
    // thread may outlive this call.
    auto state = std::make_shared<CResolution>();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = address.kind == SourceKind::Udp ? SOCK_DGRAM : SOCK_STREAM;
    // Together with the null host passed for an empty one, this yields the wildcard address, so
    // the socket listens on every interface.
    if (address.kind == SourceKind::Udp) hints.ai_flags = AI_PASSIVE;
    const std::string host = address.host;
    const std::string port = std::to_string(address.port);
    // Everything is captured by value, because the caller's address may be gone before the lookup
    // ends.
    std::thread([state, hints, host, port] {
        addrinfo* found = nullptr;
        const int status = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &found);
        std::lock_guard lock(state->mutex);
        if (state->abandoned) {
            if (status == 0) ::freeaddrinfo(found);
            return;
        }
        state->status = status;
        state->result = found;
        state->done = true;
    }).detach();
    for (;;) {
        {
            std::lock_guard lock(state->mutex);
            // Looked at before the stop request, so a finished list is handed over even when a
            // stop arrives at the same moment.
            if (state->done) {
                *result = state->result;
                return state->status;
            }
            if (stopped && stopped()) {
                state->abandoned = true;
                *result = nullptr;
                // Any non-zero status would do: Open checks for the stop before it reads the
                // status.
                return EAI_SYSTEM;
            }
        }
        // Sleeps outside the lock, or the thread could not store its result.
        std::this_thread::sleep_for(std::chrono::milliseconds(CNetStream::kSliceMs));
    }
}

} // namespace

bool ParseSourceAddress(std::string_view text, CSourceAddress& address, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    struct Scheme {
        std::string_view prefix;
        SourceKind kind;
    };
    static constexpr Scheme kSchemes[] = {{"gpsd://", SourceKind::Gpsd},
                                          {"tcp://", SourceKind::Tcp},
                                          {"udp://", SourceKind::Udp}};
    for (const Scheme& scheme : kSchemes) {
        if (text.substr(0, scheme.prefix.size()) != scheme.prefix) continue;
        std::string_view rest = text.substr(scheme.prefix.size());
        if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
        // Filled separately, because SplitHostPort may set the host and still fail; the caller's
        // address changes only on success.
        CSourceAddress parsed;
        parsed.kind = scheme.kind;
        parsed.port = scheme.kind == SourceKind::Gpsd ? kGpsdDefaultPort : 0;
        if (!SplitHostPort(rest, parsed.host, parsed.port, scheme.kind != SourceKind::Gpsd) ||
            (scheme.kind != SourceKind::Udp && parsed.host.empty()))
            return fail("not an address of the form " + std::string(scheme.prefix) +
                        (scheme.kind == SourceKind::Gpsd  ? "HOST[:PORT]"
                         : scheme.kind == SourceKind::Tcp ? "HOST:PORT"
                                                          : ":PORT"));
        address = parsed;
        return true;
    }
    return fail("not a network source (gpsd://, tcp:// or udp://)");
}

std::string DescribeSource(const CSourceAddress& address)
{
    switch (address.kind) {
    case SourceKind::Gpsd: return "gpsd at " + HostPort(address.host, address.port);
    case SourceKind::Tcp: return "TCP " + HostPort(address.host, address.port);
    case SourceKind::Udp:
        return "UDP port " + std::to_string(address.port) + (address.host.empty() ? "" : " on " + address.host);
    case SourceKind::Serial: break;
    }
    return "the serial port";
}

bool CNetStream::Open(const CSourceAddress& address, const StopCheck& stopped, std::string* why)
{
    // The previous socket is given up first, so a failed Open leaves the stream closed.
    Close();
    auto fail = [&](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    if (why) why->clear();
    const std::string where = address.kind == SourceKind::Udp ? "port " + std::to_string(address.port)
                                                              : HostPort(address.host, address.port);
    addrinfo* found = nullptr;
    const int status = Resolve(address, stopped, &found);
    // Comes before the status check so that a stop leaves *why empty instead of reporting a lookup
    // error. A list that arrived just in time still has to be freed.
    if (stopped && stopped()) {
        if (found) ::freeaddrinfo(found);
        return false;
    }
    if (status != 0) {
        if (status == EAI_NONAME || status == EAI_FAIL || status == EAI_NODATA)
            return fail("the host name \"" + address.host + "\" does not resolve");
        return fail("\"" + address.host + "\" cannot be resolved: " + ::gai_strerror(status));
    }
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);

    // Only the error of the last address tried reaches the user.
    int lastError = 0;
    for (addrinfo* a = found; a; a = a->ai_next) {
        // Non-blocking, so connect returns at once and the wait can be cut into slices;
        // close-on-exec keeps the descriptor out of programs started later.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        if (address.kind == SourceKind::Udp) {
            // Other listeners of a marine network's broadcasts may share the port.
            const int on = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0) {
                m_fd = fd;
                m_bDatagram = true;
                return true;
            }
            lastError = errno;
            ::close(fd);
            continue;
        }
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
            lastError = errno;
            ::close(fd);
            continue;
        }
        // Stays in force if every slice passes without an answer. 500 slices of 20 ms make ten
        // seconds, counted anew for each address.
        int error = ETIMEDOUT;
        for (int slice = 0; slice < kConnectSlices; ++slice) {
            if (stopped && stopped()) {
                ::close(fd);
                return false;
            }
            pollfd ready{fd, POLLOUT, 0};
            // The socket becomes writable when the attempt ends, whether it succeeded or failed;
            // SO_ERROR tells which, with 0 for connected.
            if (::poll(&ready, 1, kSliceMs) > 0) {
                socklen_t size = sizeof error;
                if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
                break;
            }
        }
        if (error == 0) {
            m_fd = fd;
            m_bDatagram = false;
            return true;
        }
        lastError = error;
        ::close(fd);
    }
    if (address.kind == SourceKind::Udp)
        return fail(where + " cannot be listened on: " + std::strerror(lastError));
    if (lastError == ECONNREFUSED) return fail("nothing listens at " + where + " (connection refused)");
    if (lastError == ETIMEDOUT) return fail(where + " does not answer");
    return fail(where + ": " + std::strerror(lastError));
}

// Does not close the socket on failure; that is left to the caller.
long CNetStream::Read(char* buffer, std::size_t size, int sliceMs, std::string* why)
{
    if (m_fd < 0) {
        if (why) *why = "not connected";
        return -1;
    }
    pollfd ready{m_fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, sliceMs);
    if (polled == 0 || (polled < 0 && errno == EINTR)) return 0;
    if (polled < 0) {
        if (why) *why = std::strerror(errno);
        return -1;
    }
    // A datagram longer than size loses its tail, so the buffer must hold the largest one
    // expected.
    const ssize_t n = ::recv(m_fd, buffer, size, 0);
    if (n > 0) return static_cast<long>(n);
    // poll may announce data that is no longer there; that counts as an empty slice, not as a
    // failure.
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    // A datagram of no bytes is a message too, only an empty one.
    if (n == 0 && m_bDatagram) return 0;
    if (why) *why = n == 0 ? std::string("the connection was closed by the other end") : std::strerror(errno);
    return -1;
}

// On false part of the bytes may already have gone out, so sending the same text again on this
// connection could garble it.
bool CNetStream::Send(std::string_view bytes)
{
    if (m_fd < 0 || m_bDatagram) return false;
    std::size_t sent = 0;
    // Each pass uses up a slice, a partial write included; at 20 ms per wait a stalled peer is
    // given up after about a second.
    for (int slice = 0; sent < bytes.size() && slice < 50; ++slice) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which by default ends the process.
        const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        pollfd ready{m_fd, POLLOUT, 0};
        ::poll(&ready, 1, kSliceMs);
    }
    return sent == bytes.size();
}

void CNetStream::Close()
{
    // May be called repeatedly: the descriptor is reset to -1, so it is never closed twice.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_bDatagram = false;
}

int CNetStream::LocalPort() const
{
    // Large enough for either address family; ss_family then tells which layout was filled in.
    sockaddr_storage local{};
    socklen_t size = sizeof local;
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
    if (local.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    if (local.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port);
    return 0;
}

// The state lives in the members, so a line may be split between calls at any byte.
void CGpsdFilter::Feed(const char* data, std::size_t size, std::string& out)
{
    for (std::size_t i = 0; i < size; ++i) {
        const char byte = data[i];
        if (m_bLineStart) {
            // Only the very first byte since the last reset decides whether the peer counts as
            // gpsd; later lines leave the answer alone.
            if (!m_bAnswered) m_bGpsd = byte == '{';
            m_bAnswered = true;
            m_bJson = byte == '{';
        }
        m_bLineStart = byte == '\n';
        if (!m_bJson) out.push_back(byte);
        // Cleared only after the byte was tested, so the line feed ending a JSON line is dropped
        // with it. In "{}\r\n$G" the first four bytes vanish and "$G" passes.
        if (m_bLineStart) m_bJson = false;
    }
}

void CompleteDatagram(std::string& datagram)
{
    // An empty datagram stays empty, so it does not turn into a blank line.
    if (!datagram.empty() && datagram.back() != '\n') datagram += "\r\n";
}
