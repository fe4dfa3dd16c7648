// libFuzzer target for the GPX and LOC readers: each input is the whole content of a file the user
// imports, read once as GPX and once as LOC.
//
// Build and run (clang):
//   cmake --preset fuzz && cmake --build --preset fuzz --target fuzz-exchange
//   mkdir -p /tmp/xml-corpus
//   build/fuzz/fuzz/fuzz-exchange -max_total_time=120 -dict=fuzz/exchange.dict \
//     /tmp/xml-corpus fuzz/corpus/exchange
// A fault leaves crash-<sha1> in the current directory; `fuzz-exchange crash-<sha1>` replays it
// (each input stands alone).
//
// Qt's XML reader is not instrumented, so the fuzzer sees only the paths of our reader; the
// dictionary supplies the markup it cannot discover. After each input the invariants below are
// checked with __builtin_trap(). What is read is exported to a scratch file (in /dev/shm when
// there is one, else the temporary folder, removed at once) and imported again.
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "waypoints/exchange.h"
#include "waypoints/waypoint.h"

// A macro, not a function, so that the trap's stack frame names the line of the broken check.
#define FUZZ_REQUIRE(cond)             \
    do {                               \
        if (!(cond)) __builtin_trap(); \
    } while (0)

namespace {

bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool SameWaypoint(const CWaypoint& a, const CWaypoint& b)
{
    return a.m_strName == b.m_strName && a.m_strDescription == b.m_strDescription &&
           SameBits(a.m_position.m_dLongitude, b.m_position.m_dLongitude) &&
           SameBits(a.m_position.m_dLatitude, b.m_position.m_dLatitude) &&
           SameBits(a.m_position.m_dAltitude, b.m_position.m_dAltitude) && SameBits(a.m_dRadius, b.m_dRadius);
}

// The list already there before an import: it stays behind what is added, or whole on failure.
CWaypointList Sentinel()
{
    CWaypoint w;
    w.m_strName = QStringLiteral("home");
    w.m_position = CPosition(2.5, 1.5, 812.0);
    w.m_dRadius = 30.0;
    w.m_strDescription = QStringLiteral("keep me");
    return {w, CWaypoint()};
}

bool EndsWithSentinel(const CWaypointList& list)
{
    const CWaypointList sentinel = Sentinel();
    if (list.size() < sentinel.size()) return false;
    auto i = std::prev(list.end(), static_cast<std::ptrdiff_t>(sentinel.size()));
    for (const CWaypoint& w : sentinel)
        if (!SameWaypoint(*i++, w)) return false;
    return true;
}

// The harness's own reading of the prolog: a document type that declares entities is one the
// reader promises to refuse.
bool DeclaresEntities(const QByteArray& input)
{
    QXmlStreamReader reader(input);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD: return !reader.entityDeclarations().isEmpty();
        case QXmlStreamReader::StartElement: return false;
        default: break;
        }
    }
    return false;
}

// The text a waypoint carries that came from the file: its name (unless it is the default one
// given to a waypoint without a name element) and its description.
qsizetype TextFromFile(const CWaypoint& w)
{
    const qsizetype name = w.m_strName == QLatin1StringView("unnamed") ? 0 : w.m_strName.size();
    return name + w.m_strDescription.size();
}

const QString& ScratchFile()
{
    static const QString path = [] {
        const QString shm = QStringLiteral("/dev/shm");
        const QString dir = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
        return QDir(dir).filePath(
            QStringLiteral("tervion-exchange-fuzz-%1.gpx").arg(QCoreApplication::applicationPid()));
    }();
    return path;
}

// The exported document; the scratch file is gone again before any check can stop the process.
QByteArray Export(const CWaypointList& list)
{
    const CExportResult result = ExportWaypoints(list, ScratchFile());
    QFile file(ScratchFile());
    const bool opened = file.open(QIODevice::ReadOnly);
    const QByteArray document = file.readAll();
    file.remove();
    FUZZ_REQUIRE(result.ok && result.error.isEmpty() && opened);
    FUZZ_REQUIRE(result.count == static_cast<int>(list.size()));
    return document;
}

// %lf keeps six decimals; reading them back rounds once more, by an ulp of the value.
bool CloseEnough(double back, double original)
{
    return std::fabs(back - original) <= 5.000001e-7 + std::fabs(original) * 0x1p-51;
}

// What was read, exported as GPX, imports again with the same names, descriptions and (to the
// exported decimals) positions; exporting that gives the same document.
void CheckRoundTrip(const CWaypointList& read)
{
    const QByteArray document = Export(read);
    QBuffer source;
    source.setData(document);
    FUZZ_REQUIRE(source.open(QIODevice::ReadOnly));
    CWaypointList back;
    const CImportResult again = ImportWaypoints(source, WaypointFileType::GPX, back);
    FUZZ_REQUIRE(again.error.isEmpty());
    FUZZ_REQUIRE(again.count == static_cast<int>(read.size()) && back.size() == read.size());
    // The import puts the document's last waypoint first: back is read reversed.
    back.reverse();
    auto b = back.cbegin();
    for (auto a = read.cbegin(); a != read.cend(); ++a, ++b) {
        FUZZ_REQUIRE(b->m_strName == a->m_strName);
        FUZZ_REQUIRE(b->m_strDescription == a->m_strDescription);
        FUZZ_REQUIRE(CloseEnough(b->m_position.m_dLatitude, a->m_position.m_dLatitude));
        FUZZ_REQUIRE(CloseEnough(b->m_position.m_dLongitude, a->m_position.m_dLongitude));
    }
    FUZZ_REQUIRE(Export(back) == document);
}

void Check(const QByteArray& input, WaypointFileType type, bool declaresEntities)
{
    QBuffer source;
    source.setData(input);
    FUZZ_REQUIRE(source.open(QIODevice::ReadOnly));
    CWaypointList list = Sentinel();
    const CImportResult result = ImportWaypoints(source, type, list);

    // All or nothing.
    FUZZ_REQUIRE(result.count >= 0);
    FUZZ_REQUIRE(EndsWithSentinel(list));
    if (!result.error.isEmpty()) {
        FUZZ_REQUIRE(result.count == 0 && list.size() == Sentinel().size());
        return;
    }
    FUZZ_REQUIRE(!declaresEntities);
    FUZZ_REQUIRE(list.size() == static_cast<std::size_t>(result.count) + Sentinel().size());

    CWaypointList added;
    qsizetype text = 0;
    auto end = std::next(list.begin(), result.count);
    for (auto it = list.begin(); it != end; ++it) {
        const CWaypoint& w = *it;
        // Coordinates are scanned as "%lf", which yields no NaN or infinity; radius and altitude
        // are the fixed ones of an import.
        FUZZ_REQUIRE(std::isfinite(w.m_position.m_dLatitude) && std::isfinite(w.m_position.m_dLongitude));
        FUZZ_REQUIRE(SameBits(w.m_position.m_dAltitude, 0.0) && w.m_dRadius == 1.0);
        FUZZ_REQUIRE(w.m_nReserved1 == 0 && w.m_nReserved2 == 0);
        text += TextFromFile(w);
        added.push_back(w);
    }
    // No entity is expanded: every character read stands in the file, one byte at least.
    FUZZ_REQUIRE(text <= input.size());

    if (!added.empty()) CheckRoundTrip(added);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The fuzzer's own buffer, not a copy: a read past its end is one AddressSanitizer sees.
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                                     static_cast<qsizetype>(size));
    const bool declaresEntities = DeclaresEntities(input);
    Check(input, WaypointFileType::GPX, declaresEntities);
    Check(input, WaypointFileType::LOC, declaresEntities);
    return 0;
}
