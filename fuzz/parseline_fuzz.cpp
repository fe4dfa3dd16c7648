// libFuzzer target for the NMEA intake: each input is a piece of a receiver's byte stream.
//
// Build and run (clang):
//   cmake --preset fuzz && cmake --build --preset fuzz --target fuzz-parseline
//   mkdir -p /tmp/nmea-corpus
//   build/fuzz/fuzz/fuzz-parseline -max_total_time=120 -dict=fuzz/nmea.dict /tmp/nmea-corpus fuzz/corpus/parseline
// The first directory collects what the fuzzer finds, so fuzz/corpus/parseline keeps only the hand-written
// seeds. A fault leaves crash-<sha1> in the current directory; `fuzz-parseline crash-<sha1>`
// replays it. The parser is shared by all inputs, as one receiver feeds one parser for hours, so
// a fault that needs earlier state may not replay from that file alone: files named on the command
// line run one after another in one process, so name the lines that lead up to it first.
//
// Each input goes through CLineSplitter into two shared parsers, one reading the GP talker alone
// and one reading every talker, and then once more as a single line of any length. After every
// line the invariants below are checked with __builtin_trap(), and the values the instruments and
// pages read are used as they use them.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "cli/statejson.h"
#include "geo/distance.h"
#include "geo/position.h"
#include "geo/units.h"
#include "nmea/checksum.h"
#include "nmea/fields.h"
#include "nmea/linesplitter.h"
#include "nmea/parser.h"

// A macro, not a function, so that the trap's stack frame names the line of the broken check.
#define FUZZ_REQUIRE(cond)             \
    do {                               \
        if (!(cond)) __builtin_trap(); \
    } while (0)

namespace {

// The values of one sentence object as bytes, every field of its description: cheap to take and
// compare after every line.
class Snapshot {
public:
    template <typename S>
    static Snapshot Of(const S& object)
    {
        Snapshot b;
        VisitFields(object, b);
        return b;
    }

    template <typename T>
    void operator()(std::string_view, const T& value)
    {
        Put(value);
    }
    bool operator==(const Snapshot&) const = default;

private:
    template <typename T>
    requires std::is_arithmetic_v<T>
    void Put(T value)
    {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        m_bytes.append(raw, sizeof(T));
    }
    // Doubles by their bits, so that -0.0 against 0.0 counts as a change too.
    void Put(double value) { Put(std::bit_cast<std::uint64_t>(value)); }
    // Lengths first, so that no two different values give the same bytes.
    void Put(const std::string& text)
    {
        Put(text.size());
        m_bytes += text;
    }
    void Put(const CPRNSet& set)
    {
        Put(set.size());
        for (int prn : set) Put(prn);
    }
    template <typename T, std::size_t N>
    void Put(const T (&items)[N])
    {
        for (const T& item : items) Put(item);
    }
    template <typename T>
    void Put(const std::vector<T>& items)
    {
        Put(items.size());
        for (const T& item : items) Put(item);
    }
    void Put(GnssSystem system) { Put(static_cast<int>(system)); }
    template <typename T>
    requires HasFields<T>
    void Put(const T& object) { VisitFields(object, *this); }

    std::string m_bytes;
};

// Indexed by SentenceType; VTG holds nothing. The sky beside them.
struct State {
    std::array<Snapshot, 4> of;
    Snapshot sky;
    explicit State(const CNMEAParser& p)
        : of{{Snapshot::Of(p.m_gga), Snapshot::Of(p.m_gsa), Snapshot::Of(p.m_gsv), Snapshot::Of(p.m_rmc)}},
          sky(Snapshot::Of(p.Sky()))
    {
    }
};
constexpr int kSnapshotOf[] = {0, 1, 2, 3, -1}; // GGA GSA GSV RMC VTG

void CheckDegreesText(std::string_view text, CoordFormat format)
{
    // "<number> N": the number is of |value| and never carries a sign.
    FUZZ_REQUIRE(text.size() >= 2 + 7);
    FUZZ_REQUIRE(text[text.size() - 2] == ' ');
    std::string_view number = text.substr(0, text.size() - 2);
    FUZZ_REQUIRE(number.find('-') == std::string_view::npos);
    if (format == CF_DD_DDDDDD) {
        FUZZ_REQUIRE(number.size() >= 9 && number[number.size() - 7] == '.');
    } else if (format == CF_DDMM_MMMM) {
        // Minutes "mm.mmmm" below 60: a rounded 60 carries into the degrees.
        std::string_view minutes = number.substr(number.size() - 7);
        FUZZ_REQUIRE(minutes[2] == '.' && minutes < "60");
    } else if (format == CF_DDMMSS_SS) {
        FUZZ_REQUIRE(number.size() >= 9);
        std::string_view minutes = number.substr(number.size() - 7, 2);
        std::string_view seconds = number.substr(number.size() - 5);
        FUZZ_REQUIRE(seconds[2] == '.' && seconds < "60" && minutes < "60");
    }
}

// What the position readouts, the map and navigation do with a fix position.
void ExercisePosition(const CPosition& p, const CPosition& other)
{
    std::string text, part;
    for (CoordFormat f : {CF_DD_DDDDDD, CF_DDMM_MMMM, CF_DDMMSS_SS, CF_UTM}) {
        p.Format(text, ", ", f);
        FUZZ_REQUIRE(text.find(", ") != std::string::npos);
        if (f == CF_UTM) continue;
        p.FormatLatitude(part, f, true);
        CheckDegreesText(part, f);
        FUZZ_REQUIRE(part.back() == (p.m_dLatitude > 0 ? 'N' : 'S'));
        p.FormatLongitude(part, f, true);
        CheckDegreesText(part, f);
        FUZZ_REQUIRE(part.back() == (p.m_dLongitude > 0 ? 'E' : 'W'));
    }

    double northing = 0, easting = 0;
    std::string zone;
    p.ToUTM(northing, easting, zone);
    FUZZ_REQUIRE(zone.size() >= 2 && zone[0] >= '0' && zone[0] <= '9');
    CPosition back(p);
    back.m_dAltitude = 321.0;
    FUZZ_REQUIRE(back.FromUTM(northing, easting, zone));
    FUZZ_REQUIRE(back.m_dAltitude == 321.0);
    // Inside the UTM bands the round trip lands within centimetres; allow a metre.
    if (p.m_dLatitude >= -80.0 && p.m_dLatitude <= 84.0 && std::isfinite(p.m_dLongitude)) {
        double dLat = back.m_dLatitude - p.m_dLatitude;
        double dLon = std::remainder(back.m_dLongitude - p.m_dLongitude, 360.0) *
                      std::cos(p.m_dLatitude * 0.017453292519943295);
        FUZZ_REQUIRE(std::fabs(dLat) < 1e-5 && std::fabs(dLon) < 1e-5);
    }

    // Altitudes are 0 in parsed positions: the whole distance is on the sphere.
    constexpr double kHalfCircumference = 3.141592653589793 * 6378388.0;
    double d = p.DistanceTo(other);
    FUZZ_REQUIRE(d >= 0.0 && d <= kHalfCircumference + 1.0);
    FUZZ_REQUIRE(p.DistanceTo(p) == 0.0);

    for (UnitSystem u : {US_METRIC, US_IMPERIAL, US_NAUTIC}) {
        text.clear();
        CDistance(d).Format(text, u);
        FUZZ_REQUIRE(!text.empty());
    }
}

void CheckTokenizer(const CNMEATokenizer& t, std::string_view line)
{
    int count = t.GetCount();
    FUZZ_REQUIRE(count > 0);
    FUZZ_REQUIRE(t.GetField(count).empty() && t.GetField(-1).empty());
    FUZZ_REQUIRE(!t.GetField(0).empty() && t.GetField(0)[0] == '$');
    for (int i = 0; i < count; ++i) FUZZ_REQUIRE(t.GetField(i).find_first_of(",*\r") == std::string_view::npos);
    // A line with a '*' was accepted only with the exclusive-or of what lies between '$' and it.
    std::string_view text = line.substr(line.find('$'));
    std::size_t star = text.find('*');
    if (star != std::string_view::npos) FUZZ_REQUIRE(NMEAChecksum(text.substr(1, star - 1)) == t.GetChecksum());
}

// What the satellite view, the List page and the map read, in either mode.
void CheckSky(const CNMEAParser& parser, int type)
{
    const CSky& sky = parser.Sky();
    const std::vector<CSkySatellite>& sats = sky.Satellites();
    if (!parser.m_bAllSystems) {
        // The GSV table and the latest GSA, record for record; the counts as received.
        FUZZ_REQUIRE(sats.size() <= static_cast<std::size_t>(CGSVSentence::kMaxSats));
        if (type == ST_GSV) FUZZ_REQUIRE(sky.InView() == parser.m_gsv.m_nInView);
        if (type == ST_GGA) FUZZ_REQUIRE(sky.Used() == parser.m_gga.m_nSatsUsed);
        if (type == ST_GSV && !parser.m_gsv.m_bMore)
            FUZZ_REQUIRE(sats.size() == static_cast<std::size_t>(parser.m_gsv.UsableCount()));
        for (const CSkySatellite& s : sats) {
            FUZZ_REQUIRE(s.m_nSystem == GNSS_GPS);
            if (type == ST_GSA) FUZZ_REQUIRE(s.m_bUsed == parser.m_gsa.IsUsed(s.m_nPRN));
        }
    } else {
        // Each satellite once, ordered, of a known number; the count in view is theirs.
        FUZZ_REQUIRE(sky.InView() == static_cast<int>(sats.size()));
        int marked = 0;
        for (std::size_t i = 0; i < sats.size(); ++i) {
            const CSkySatellite& s = sats[i];
            FUZZ_REQUIRE(s.m_nSystem >= GNSS_UNKNOWN && s.m_nSystem <= GNSS_NAVIC && s.m_nPRN > 0);
            if (i > 0)
                FUZZ_REQUIRE(std::pair(sats[i - 1].m_nSystem, sats[i - 1].m_nPRN) <
                             std::pair(s.m_nSystem, s.m_nPRN));
            marked += s.m_bUsed;
        }
        FUZZ_REQUIRE(sky.Used() >= 0 && (marked == 0 || marked <= sky.Used()));
    }
    volatile double share = sky.UsedShare();
    FUZZ_REQUIRE(!std::isnan(share));
}

void CheckAfterLine(const CNMEAParser& parser, std::string_view line, const State& before, const State& after,
                    int type)
{
    FUZZ_REQUIRE(type >= ST_INVALID && type <= ST_VTG);
    CheckSky(parser, type);
    if (type == ST_INVALID) {
        FUZZ_REQUIRE(after.of == before.of);
        FUZZ_REQUIRE(after.sky == before.sky);
        return;
    }
    // Only the object of the line's type changes; a GSV record written past the table would land
    // in the RMC object behind it and show up here. The sky follows GGA, GSA and GSV alone.
    for (std::size_t i = 0; i < after.of.size(); ++i)
        if (static_cast<int>(i) != kSnapshotOf[type]) FUZZ_REQUIRE(after.of[i] == before.of[i]);
    if (type == ST_RMC || type == ST_VTG) FUZZ_REQUIRE(after.sky == before.sky);

    CheckTokenizer(parser.m_tokenizer, line);
    static constexpr std::string_view kTypes[] = {"GGA", "GSA", "GSV", "RMC", "VTG"};
    const std::string_view tag = parser.m_tokenizer.GetField(0);
    FUZZ_REQUIRE(tag.size() == 6 && tag.substr(3) == kTypes[type]);
    if (parser.m_bAllSystems) {
        static constexpr std::string_view kTalkers[] = {"GP", "GL", "GA", "GB", "BD", "GQ", "QZ", "GI", "GN"};
        FUZZ_REQUIRE(std::find(std::begin(kTalkers), std::end(kTalkers), tag.substr(1, 2)) != std::end(kTalkers));
    } else {
        FUZZ_REQUIRE(tag.substr(1, 2) == "GP");
    }

    switch (type) {
    case ST_GGA: {
        const CGGASentence& gga = parser.m_gga;
        FUZZ_REQUIRE(gga.m_dHDOP != 0.0);
        ExercisePosition(gga.m_position, parser.m_rmc.m_position);
        // The altimeter shows the altitude above the geoid.
        volatile double shown = gga.m_dAltitude - gga.m_dGeoidSep;
        (void)shown;
        break;
    }
    case ST_GSA: {
        const CGSASentence& gsa = parser.m_gsa;
        FUZZ_REQUIRE(gsa.m_usedPRNs.size() <= 12);
        for (const int* prn = gsa.m_usedPRNs.begin(); prn != gsa.m_usedPRNs.end(); ++prn) {
            FUZZ_REQUIRE(prn == gsa.m_usedPRNs.begin() || prn[-1] < *prn);
            bool inSlot = false;
            for (int slot : gsa.m_anPRN) inSlot = inSlot || slot == *prn;
            FUZZ_REQUIRE(inSlot && gsa.IsUsed(*prn));
        }
        for (const CDOPWindow* w : {&gsa.m_pdopWindow, &gsa.m_hdopWindow, &gsa.m_vdopWindow}) {
            FUZZ_REQUIRE(w->Count() <= CDOPWindow::kSize);
            FUZZ_REQUIRE((w->Count() == 0) == std::isnan(w->Average()));
        }
        FUZZ_REQUIRE(gsa.m_pdopWindow.Count() == gsa.m_hdopWindow.Count() &&
                     gsa.m_pdopWindow.Count() == gsa.m_vdopWindow.Count());
        volatile double avg = gsa.GetAvgPDOP() + gsa.GetAvgHDOP() + gsa.GetAvgVDOP();
        (void)avg;
        break;
    }
    case ST_GSV: {
        const CGSVSentence& gsv = parser.m_gsv;
        int usable = gsv.UsableCount();
        FUZZ_REQUIRE(usable >= 0 && usable <= CGSVSentence::kMaxSats);
        FUZZ_REQUIRE(gsv.m_nInView < 0 || usable <= gsv.m_nInView);
        FUZZ_REQUIRE(gsv.m_bMore == (gsv.m_nMsgCount != gsv.m_nMsgNumber));
        // The satellite view reads exactly these records.
        long long sum = 0;
        for (int i = 0; i < usable; ++i) {
            const CSatellite& s = gsv.m_sats[i];
            sum += static_cast<long long>(s.m_nPRN) + s.m_nElevation + s.m_nAzimuth + s.m_nSNR;
        }
        volatile long long sink = sum;
        (void)sink;
        break;
    }
    case ST_RMC: {
        const CRMCSentence& rmc = parser.m_rmc;
        FUZZ_REQUIRE(std::bit_cast<std::uint64_t>(rmc.m_dSpeedKmh) ==
                     std::bit_cast<std::uint64_t>(rmc.m_dSpeedKnots * units::kKnotsToKmh));
        FUZZ_REQUIRE(rmc.m_dSecondsOfDay >= 0.0 && rmc.m_dSecondsOfDay < 86401.0);
        const CDateTime& t = rmc.m_time;
        if (t.IsSet()) {
            FUZZ_REQUIRE(t.m_nYear >= 2000 && t.m_nYear <= 2099);
            FUZZ_REQUIRE(t.m_nMonth >= 1 && t.m_nMonth <= 12);
            FUZZ_REQUIRE(t.m_nDay >= 1 && t.m_nDay <= CDateTime::DaysInMonth(t.m_nYear, t.m_nMonth));
            FUZZ_REQUIRE(t.m_nHour >= 0 && t.m_nHour <= 23 && t.m_nMinute >= 0 && t.m_nMinute <= 59);
            FUZZ_REQUIRE(t.m_nSecond >= 0 && t.m_nSecond <= 60);
            FUZZ_REQUIRE(t.ToText().size() == 19);
            // 2000-01-01 .. 2100-01-01 (a leap second on the last day may pass it by one).
            std::int64_t since1970 = t.ToUnixSeconds();
            FUZZ_REQUIRE(since1970 >= 946684800 && since1970 <= 4102444800);
        }
        ExercisePosition(rmc.m_position, parser.m_gga.m_position);
        break;
    }
    default: break;
    }
}

// The harness's own copy of the samples a DOP window should hold.
class ShadowWindow {
public:
    void Add(double value)
    {
        m_samples.push_back(value);
        if (m_samples.size() > CDOPWindow::kSize) m_samples.pop_front();
    }

    // The average follows the samples in the window, whatever went through it before them.
    void Check(const CDOPWindow& window) const
    {
        FUZZ_REQUIRE(window.Count() == m_samples.size());
        if (m_samples.empty()) return;
        double sum = 0.0, largest = 0.0;
        for (double v : m_samples) {
            sum += v;
            largest = std::max(largest, std::fabs(v));
        }
        if (!std::isfinite(sum)) return; // samples near 1e308 overflow any sum
        double expected = sum / static_cast<double>(m_samples.size());
        FUZZ_REQUIRE(std::fabs(window.Average() - expected) <= 1e-6 * (1.0 + largest));
    }

private:
    std::deque<double> m_samples;
};

// The shared parser with its state as of the last check: the "before" of the next line.
struct Checked {
    explicit Checked(bool allSystems) { parser.m_bAllSystems = allSystems; }
    CNMEAParser parser;
    State state{parser};
    ShadowWindow pdop, hdop, vdop;
    CLineCounts counts;
};

int Feed(Checked& c, std::string_view line)
{
    int type = c.parser.ParseLine(line);
    State after(c.parser);
    CheckAfterLine(c.parser, line, c.state, after, type);
    c.state = std::move(after);

    // With every talker the windows take an epoch's dilutions once, which the harness does not
    // follow; the checks above still hold them to their size and to each other.
    if (type == ST_GSA && !c.parser.m_bAllSystems) {
        const CGSASentence& gsa = c.parser.m_gsa;
        if (gsa.m_dPDOP != 0.0) {
            c.pdop.Add(gsa.m_dPDOP);
            c.hdop.Add(gsa.m_dHDOP);
            c.vdop.Add(gsa.m_dVDOP);
        }
        c.pdop.Check(gsa.m_pdopWindow);
        c.hdop.Check(gsa.m_hdopWindow);
        c.vdop.Check(gsa.m_vdopWindow);
    }
    c.counts.Count(type);
    return type;
}

void FeedInput(Checked& checked, std::string_view input)
{
    CLineSplitter splitter;
    for (char byte : input) {
        if (!splitter.Push(byte)) continue;
        std::string_view line = splitter.Line();
        FUZZ_REQUIRE(!line.empty() && line.size() <= CLineSplitter::kMaxLine);
        FUZZ_REQUIRE(line.back() == '\n' || line.size() == CLineSplitter::kMaxLine);
        FUZZ_REQUIRE(line.find('\0') == std::string_view::npos);
        Feed(checked, line);
    }
    std::string rest = splitter.TakeRest();
    FUZZ_REQUIRE(rest.size() < CLineSplitter::kMaxLine);
    if (!rest.empty()) Feed(checked, rest);

    // The whole input as one line, longer than the reader would ever hand on, NULs included.
    Feed(checked, input);

    // The companion's JSON is 7-bit text whatever bytes the lines carried.
    std::string json = StateToJson(checked.parser, checked.counts);
    FUZZ_REQUIRE(json.size() >= 2 && json.front() == '{' && json.back() == '}');
    for (char c : json) FUZZ_REQUIRE(c >= 0x20 && c < 0x7F);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Checked gpsOnly(false), allSystems(true);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    FeedInput(gpsOnly, input);
    FeedInput(allSystems, input);
    return 0;
}
