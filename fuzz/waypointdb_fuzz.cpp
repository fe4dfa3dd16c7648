// libFuzzer target for the waypoint database decoder: each input is the whole content of a
// Waypoints.wdb, as a user's damaged or hostile file would be.
//
// Build and run (clang):
//   cmake --preset fuzz && cmake --build --preset fuzz --target fuzz-waypointdb
//   mkdir -p /tmp/wdb-corpus
//   build/fuzz/fuzz/fuzz-waypointdb -max_total_time=120 -dict=fuzz/waypointdb.dict \
//     /tmp/wdb-corpus fuzz/corpus/waypointdb
// A fault leaves crash-<sha1> in the current directory; `fuzz-waypointdb crash-<sha1>` replays
// it (each input stands alone).
//
// The loader refuses files above 256 MiB before reading them; the inputs here (-max_len) are far
// below that, so every one reaches DecodeWaypoints. After each input the invariants below are
// checked with __builtin_trap().
#include <QByteArray>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "waypoints/waypoint.h"
#include "waypoints/waypointdb.h"

// A macro, not a function, so that the trap's stack frame names the line of the broken check.
#define FUZZ_REQUIRE(cond)             \
    do {                               \
        if (!(cond)) __builtin_trap(); \
    } while (0)

namespace {

// The fewest bytes one waypoint takes in the file: two empty 8-bit strings (one length byte
// each), three doubles, two 32-bit integers. A decoder that builds more waypoints than this
// allows has made them up, or let a count allocate what the file does not hold.
constexpr std::size_t kSmallestWaypoint = 1 + 3 * 8 + 1 + 2 * 4;

bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Everything a waypoint carries, doubles by their bits (so -0.0 against 0.0 is a difference too).
bool SameWaypoint(const CWaypoint& a, const CWaypoint& b)
{
    return a.m_strName == b.m_strName && a.m_strDescription == b.m_strDescription &&
           SameBits(a.m_position.m_dLongitude, b.m_position.m_dLongitude) &&
           SameBits(a.m_position.m_dLatitude, b.m_position.m_dLatitude) &&
           SameBits(a.m_position.m_dAltitude, b.m_position.m_dAltitude) && SameBits(a.m_dRadius, b.m_dRadius) &&
           a.m_nReserved1 == b.m_nReserved1 && a.m_nReserved2 == b.m_nReserved2;
}

bool SameList(const CWaypointList& a, const CWaypointList& b)
{
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (!SameWaypoint(*i, *j)) return false;
    return true;
}

// A list that a failed decode must leave exactly as it was.
CWaypointList Sentinel()
{
    CWaypoint w;
    w.m_strName = QStringLiteral("kept");
    w.m_position = CPosition(-0.0, 47.25, 812.0);
    w.m_dRadius = 30.0;
    w.m_strDescription = QStringLiteral("before");
    return {w, CWaypoint()};
}

// Decodes data into a fresh sentinel list: on failure that list must be untouched.
bool Decode(const QByteArray& data, CWaypointList& list)
{
    list = Sentinel();
    const bool ok = DecodeWaypoints(data, list);
    if (!ok) FUZZ_REQUIRE(SameList(list, Sentinel()));
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The fuzzer's own buffer, not a copy: a read past its end is one AddressSanitizer sees.
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                                     static_cast<qsizetype>(size));

    CWaypointList list;
    if (!Decode(input, list)) return 0;

    FUZZ_REQUIRE(list.size() <= size / kSmallestWaypoint);
    for (const CWaypoint& w : list) {
        FUZZ_REQUIRE(std::isfinite(w.m_position.m_dLongitude) && std::isfinite(w.m_position.m_dLatitude));
        FUZZ_REQUIRE(std::isfinite(w.m_dRadius));
        // No altitude in the file, and the reserved fields never reach a list element.
        FUZZ_REQUIRE(SameBits(w.m_position.m_dAltitude, 0.0));
        FUZZ_REQUIRE(w.m_nReserved1 == 0 && w.m_nReserved2 == 0);
    }

    // What is saved reads back as the same list, and saving that gives the same bytes.
    const QByteArray encoded = EncodeWaypoints(list);
    CWaypointList back;
    FUZZ_REQUIRE(Decode(encoded, back));
    FUZZ_REQUIRE(SameList(back, list));
    FUZZ_REQUIRE(EncodeWaypoints(back) == encoded);

    // Bytes after the last waypoint are ignored (the handheld left the tail of a longer list),
    // whatever they are.
    FUZZ_REQUIRE(Decode(encoded + input, back));
    FUZZ_REQUIRE(SameList(back, list));

    // A file cut by even one byte is damaged, never read as a shorter list.
    FUZZ_REQUIRE(!Decode(encoded.first(encoded.size() - 1), back));
    return 0;
}
