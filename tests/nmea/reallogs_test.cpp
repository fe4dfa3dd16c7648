// Logs of real receivers through the same path the reader thread takes: bytes cut into lines,
// each line into the parser.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nmea/linesplitter.h"
#include "nmea/parser.h"
#include "sentencetext.h"
#include "support/testdata.h"

using nmeatest::Describe;

namespace {

struct LogRun {
    std::vector<std::string> lines;
    std::vector<int> types;
    int Count(int type) const
    {
        int n = 0;
        for (int t : types) n += t == type;
        return n;
    }
};

LogRun Replay(const std::string& bytes, CNMEAParser& parser)
{
    LogRun run;
    CLineSplitter splitter;
    auto feed = [&](std::string line) {
        run.types.push_back(parser.ParseLine(line));
        run.lines.push_back(std::move(line));
    };
    for (char b : bytes)
        if (splitter.Push(b)) feed(std::string(splitter.Line()));
    if (std::string rest = splitter.TakeRest(); !rest.empty()) feed(rest);
    return run;
}

std::string WithLF(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) out += bytes[i];
    return out;
}

// Every LF that ends a line gets a CR before it (lines already ending in CR LF stay as they are).
std::string WithCRLF(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 32);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out += '\r';
        out += bytes[i];
    }
    return out;
}

std::string ReadLog(const std::string& name)
{
    std::filesystem::path path = testdata::SharedDir() / "nmea" / name;
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    return testdata::ReadFile(path);
}

const char* const kTags[] = {"$GPGGA", "$GPGSA", "$GPGSV", "$GPRMC", "$GPVTG"};

} // namespace

TEST(RealLogs, EveryLogRunsThroughWithoutFault)
{
    REQUIRE_SHARED_DATA();
    const auto logs = testdata::NMEALogs();
    ASSERT_FALSE(logs.empty());
    for (const auto& path : logs) {
        SCOPED_TRACE(path.filename().string());
        const std::string bytes = testdata::ReadFile(path);
        CNMEAParser parser;
        LogRun run = Replay(bytes, parser);
        ASSERT_FALSE(run.lines.empty());
        std::size_t total = 0;
        for (std::size_t i = 0; i < run.lines.size(); ++i) {
            const std::string& line = run.lines[i];
            total += line.size();
            EXPECT_LE(line.size(), CLineSplitter::kMaxLine);
            const int type = run.types[i];
            ASSERT_GE(type, ST_INVALID) << line;
            ASSERT_LE(type, ST_VTG) << line;
            // An accepted line is the sentence its tag says.
            if (type != ST_INVALID) {
                const std::size_t dollar = line.find('$');
                ASSERT_NE(dollar, std::string::npos) << line;
                EXPECT_EQ(line.compare(dollar, 6, kTags[type]), 0) << line;
                const char after = line.size() > dollar + 6 ? line[dollar + 6] : ',';
                EXPECT_TRUE(after == ',' || after == '*' || after == '\r') << line;
            }
        }
        // No byte but NUL is lost on the way.
        std::size_t nonNul = 0;
        for (char b : bytes) nonNul += b != '\0';
        EXPECT_EQ(total, nonNul);
        EXPECT_LE(parser.m_gsv.UsableCount(), CGSVSentence::kMaxSats);
        EXPECT_LE(parser.m_gsa.m_pdopWindow.Count(), CDOPWindow::kSize);
    }
}

// The counts follow from the logs' own lines: every line of a known GP sentence with a good
// checksum, or none, is accepted, and nothing else.
TEST(RealLogs, AcceptedSentencesPerLog)
{
    REQUIRE_SHARED_DATA();
    struct Case {
        const char* file;
        int gga, gsa, gsv, rmc, vtg;
    };
    const Case cases[] = {
        {"tn200.nmea", 19, 19, 6, 19, 0},
        {"tn200-all.nmea", 9, 9, 12, 9, 9}, // GLL and $GPMSS are not ours
        {"bu353s4.nmea", 25, 25, 15, 25, 0},
        {"haicom-305N.nmea", 73, 26, 79, 74, 73},
        {"garmin17n.nmea", 2, 2, 2, 2, 2},
        {"firefly-II.nmea", 0, 0, 0, 23, 0},     // every GGA has a bad checksum
        {"magellan-ec10.nmea", 0, 0, 0, 38, 0},  // lower-case hex digits
        {"com-1289.nmea", 14, 14, 41, 14, 0},    // one of 42 GSV garbled
        {"et-332.nmea", 19, 18, 12, 19, 19},     // escapes spliced into one GSA checksum
        {"hp58534a.nmea", 2, 0, 6, 0, 2},        // no checksum on any line
        {"holux-gm-210.nmea", 12, 11, 6, 11, 0}, // the cut last GGA has no checksum
        {"bu353-glonass.nmea", 18, 0, 9, 0, 0},  // RMC and GSA come as GN
        // GN and GL talkers only, apart from GPGSV (and GPGSA on the BeiDou unit).
        {"beidou-bd.nmea", 0, 10, 12, 0, 0},
        {"neo-m8n.nmea", 0, 0, 88, 0, 0},
        {"nl2008u.nmea", 0, 0, 29, 0, 0},
        {"ublox-8.nmea", 0, 0, 288, 0, 0},
        {"ublox-f9p-hpnmea.nmea", 0, 0, 54, 0, 0},
        {"ublox-neo-m9n-nmea.nmea", 0, 0, 244, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CNMEAParser parser;
        LogRun run = Replay(ReadLog(c.file), parser);
        EXPECT_EQ(run.Count(ST_GGA), c.gga);
        EXPECT_EQ(run.Count(ST_GSA), c.gsa);
        EXPECT_EQ(run.Count(ST_GSV), c.gsv);
        EXPECT_EQ(run.Count(ST_RMC), c.rmc);
        EXPECT_EQ(run.Count(ST_VTG), c.vtg);
        if (c.gga == 0) {
            EXPECT_EQ(Describe(parser.m_gga), Describe(CGGASentence()));
        }
        if (c.rmc == 0) {
            EXPECT_EQ(Describe(parser.m_rmc), Describe(CRMCSentence()));
        }
    }
}

TEST(RealLogs, LowerCaseChecksumsAreAccepted)
{
    REQUIRE_SHARED_DATA();
    CNMEAParser parser;
    LogRun run = Replay(ReadLog("magellan-ec10.nmea"), parser);
    int lowerCase = 0;
    for (std::size_t i = 0; i < run.lines.size(); ++i) {
        const std::string& line = run.lines[i];
        std::size_t star = line.find('*');
        if (star == std::string::npos || line.compare(0, 6, "$GPRMC") != 0) continue;
        bool lower = false;
        for (std::size_t k = star + 1; k < line.size(); ++k) lower |= line[k] >= 'a' && line[k] <= 'f';
        if (!lower) continue;
        ++lowerCase;
        EXPECT_EQ(run.types[i], ST_RMC) << line;
    }
    EXPECT_EQ(lowerCase, 22);
}

TEST(RealLogs, SouthernHemisphereFix)
{
    REQUIRE_SHARED_DATA();
    CNMEAParser p;
    Replay(ReadLog("bu353s4.nmea"), p);
    // Last lines: 3747.0877,S,17518.8941,E at 03:07:43 on 31 December 2014.
    const double lat = -(37 + 47.0877 / 60), lon = 175 + 18.8941 / 60;
    EXPECT_NEAR(p.m_gga.m_position.m_dLatitude, lat, 1e-9);
    EXPECT_NEAR(p.m_gga.m_position.m_dLongitude, lon, 1e-9);
    EXPECT_NEAR(p.m_gga.m_position.m_dLatitude, -37.78, 0.01);
    EXPECT_NEAR(p.m_gga.m_position.m_dLongitude, 175.31, 0.01);
    EXPECT_NEAR(p.m_rmc.m_position.m_dLatitude, lat, 1e-9);
    EXPECT_NEAR(p.m_rmc.m_position.m_dLongitude, lon, 1e-9);
    EXPECT_EQ(p.m_gga.m_nQuality, 1);
    EXPECT_EQ(p.m_gga.m_nSatsUsed, 7);
    EXPECT_EQ(p.m_gga.m_dHDOP, 1.1);
    EXPECT_NEAR(p.m_gga.m_dAltitude - p.m_gga.m_dGeoidSep, 60.2 - 23.7, 1e-9);
    EXPECT_EQ(p.m_rmc.m_strStatus, "A");
    EXPECT_EQ(p.m_rmc.m_time.ToText(), "2014-12-31 03:07:43");
    EXPECT_EQ(p.m_rmc.m_dCourse, 181.39);
    // $GPGSA,A,3,17,28,06,01,30,20,26,,,,,,1.9,1.1,1.6
    EXPECT_EQ(p.m_gsa.m_nFixType, 3);
    EXPECT_EQ(std::vector<int>(p.m_gsa.m_usedPRNs.begin(), p.m_gsa.m_usedPRNs.end()),
              (std::vector<int>{1, 6, 17, 20, 26, 28, 30}));
    // The last GSV group is complete; its last four satellites have no SNR.
    EXPECT_FALSE(p.m_gsv.m_bMore);
    EXPECT_EQ(p.m_gsv.UsableCount(), 12);
    const int lastPRNs[] = {8, 2, 3, 24};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.m_gsv.m_sats[8 + i].m_nPRN, lastPRNs[i]);
        EXPECT_EQ(p.m_gsv.m_sats[8 + i].m_nSNR, -1);
    }
    EXPECT_EQ(p.m_gsv.m_sats[0].m_nPRN, 17);
    EXPECT_EQ(p.m_gsv.m_sats[0].m_nSNR, 31);
}

TEST(RealLogs, ReceiverWithoutFix)
{
    REQUIRE_SHARED_DATA();
    CNMEAParser p;
    Replay(ReadLog("tn200.nmea"), p);
    // The void RMC carries a bogus position and date; both are taken as sent.
    EXPECT_EQ(p.m_rmc.m_strStatus, "V");
    EXPECT_EQ(p.m_rmc.m_position.m_dLatitude, 360.0);
    EXPECT_EQ(p.m_rmc.m_position.m_dLongitude, 720.0);
    EXPECT_EQ(p.m_rmc.m_time.ToText(), "2020-01-29 20:41:39");
    EXPECT_EQ(p.m_gga.m_nQuality, 0);
    EXPECT_EQ(p.m_gga.m_dHDOP, 50.0);
    EXPECT_EQ(p.m_gsa.m_nFixType, 1);
    EXPECT_TRUE(p.m_gsa.m_usedPRNs.empty());
    EXPECT_EQ(p.m_gsa.m_pdopWindow.Count(), 19u);
    EXPECT_EQ(p.m_gsa.GetAvgPDOP(), 50.0);
}

TEST(RealLogs, BadChecksumGGAsLeaveTheGGAUntouched)
{
    REQUIRE_SHARED_DATA();
    CNMEAParser p;
    LogRun run = Replay(ReadLog("firefly-II.nmea"), p);
    int gga = 0;
    for (std::size_t i = 0; i < run.lines.size(); ++i)
        if (run.lines[i].compare(0, 6, "$GPGGA") == 0) {
            ++gga;
            EXPECT_EQ(run.types[i], ST_INVALID) << run.lines[i];
        }
    EXPECT_EQ(gga, 23);
    EXPECT_EQ(Describe(p.m_gga), Describe(CGGASentence()));
    // $GPRMC,010009.00,A,3715.6609,N,12157.6699,W,0.0,0.0,080710,,*2E
    EXPECT_NEAR(p.m_rmc.m_position.m_dLatitude, 37 + 15.6609 / 60, 1e-9);
    EXPECT_NEAR(p.m_rmc.m_position.m_dLongitude, -(121 + 57.6699 / 60), 1e-9);
    EXPECT_EQ(p.m_rmc.m_time.ToText(), "2010-07-08 01:00:09");
}

// Logs recorded on Linux end their lines in LF alone; they must read exactly as with CR LF.
TEST(RealLogs, LFLineEndsReadAsCRLF)
{
    REQUIRE_SHARED_DATA();
    for (const auto& path : testdata::NMEALogs()) {
        SCOPED_TRACE(path.filename().string());
        const std::string bytes = testdata::ReadFile(path);
        CNMEAParser original, lf;
        LogRun a = Replay(bytes, original);
        LogRun b = Replay(WithLF(bytes), lf);
        EXPECT_EQ(a.types, b.types);
        EXPECT_EQ(Describe(original), Describe(lf));
    }
}

// The other way round, which matters for logs whose lines carry no checksum (hp58534a): there
// the last field is ended by the LF alone. Logs with lines near the 82-byte cut are left out,
// since the added CR moves the cut.
TEST(RealLogs, CRLFLineEndsReadAsLF)
{
    REQUIRE_SHARED_DATA();
    int compared = 0;
    for (const auto& path : testdata::NMEALogs()) {
        const std::string lf = WithLF(testdata::ReadFile(path));
        std::size_t longest = 0, start = 0;
        for (std::size_t i = 0; i < lf.size(); ++i)
            if (lf[i] == '\n') {
                longest = std::max(longest, i + 1 - start);
                start = i + 1;
            }
        if (longest > 80) continue;
        SCOPED_TRACE(path.filename().string());
        CNMEAParser a, b;
        EXPECT_EQ(Replay(lf, a).types, Replay(WithCRLF(lf), b).types);
        EXPECT_EQ(Describe(a), Describe(b));
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

namespace {

// Whether a log holds a line of one of our types from a talker other than GP.
bool HasOtherTalkers(const std::string& bytes)
{
    static const char* const kOthers[] = {"GL", "GA", "GB", "BD", "GQ", "QZ", "GI", "GN"};
    static const char* const kTypes[] = {"GGA", "GSA", "GSV", "RMC", "VTG"};
    for (const char* talker : kOthers)
        for (const char* type : kTypes)
            if (bytes.find(std::string("$") + talker + type) != std::string::npos) return true;
    return false;
}

LogRun ReplayAllSystems(const std::string& bytes, CNMEAParser& parser)
{
    parser.m_bAllSystems = true;
    return Replay(bytes, parser);
}

} // namespace

// With every talker read the receivers of the last years give their sentences at all: each line
// of the five types from a known talker with a good checksum, or none.
TEST(RealLogs, AcceptedSentencesPerLogWithEveryTalker)
{
    REQUIRE_SHARED_DATA();
    struct Case {
        const char* file;
        int gga, gsa, gsv, rmc, vtg;
    };
    const Case cases[] = {
        {"beidou-bd.nmea", 10, 20, 17, 10, 0}, // one GNRMC behind a blank
        {"bu353-glonass.nmea", 18, 38, 18, 19, 0},
        {"sirfstarv-nmea.nmea", 118, 118, 72, 59, 0}, // a GPGGA and a GLGGA each second
        {"neo-m8n.nmea", 23, 44, 157, 23, 23},
        {"nl2008u.nmea", 9, 18, 56, 9, 9},
        {"ublox-8.nmea", 72, 144, 504, 73, 72}, // one GNRMC behind the binary junk of the start
        {"ublox-f9p-hpnmea.nmea", 9, 36, 73, 9, 9},
        {"ublox-neo-m9n-nmea.nmea", 61, 244, 732, 61, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CNMEAParser parser;
        LogRun run = ReplayAllSystems(ReadLog(c.file), parser);
        EXPECT_EQ(run.Count(ST_GGA), c.gga);
        EXPECT_EQ(run.Count(ST_GSA), c.gsa);
        EXPECT_EQ(run.Count(ST_GSV), c.gsv);
        EXPECT_EQ(run.Count(ST_RMC), c.rmc);
        EXPECT_EQ(run.Count(ST_VTG), c.vtg);
    }
}

// The last fix sentences of each log, read off its lines: the GN one where a receiver sends
// several for a time, else the last.
TEST(RealLogs, EveryTalkerGivesTheLastFix)
{
    REQUIRE_SHARED_DATA();
    struct Case {
        const char* file;
        const char* ggaTime;
        int quality, satsUsed;
        double lat, lon; // ddmm.mmmm as sent, signed
        double knots, course;
        const char* time; // of the RMC
    };
    auto deg = [](double ddmm) {
        const double a = std::fabs(ddmm);
        const double d = std::floor(a / 100) + std::fmod(a, 100) / 60;
        return ddmm < 0 ? -d : d;
    };
    const Case cases[] = {
        {"neo-m8n.nmea", "171948.00", 1, 12, 4404.13902, -12118.85371, 0.059, 0.0, "2015-03-18 17:19:48"},
        // The cut last GNRMC: its position and speed read, no date, so the time is the one before.
        {"ublox-8.nmea", "001052.00", 1, 12, 4404.14081, -12118.85894, 0.0, 0.0, "2017-01-10 00:10:52"},
        {"ublox-neo-m9n-nmea.nmea", "223845.00", 2, 12, 3806.63006, -12237.61538, 0.018, 0.0, "2020-07-11 22:38:45"},
        {"ublox-f9p-hpnmea.nmea", "014508.00", 2, 12, 4404.1306036, -12118.8447714, 0.013, 0.0,
         "2021-12-23 01:45:08"},
        {"nl2008u.nmea", "093453.000", 1, 12, 4813.2480, 825.3129, 0.0, 281.08, "2015-10-10 09:34:53"},
        {"beidou-bd.nmea", "074159.799", 1, 7, 3114.8943, 12135.2444, 0.23, 4.94, "2015-02-25 07:41:59"},
        // The fix lost at the end: the last position stays.
        {"bu353-glonass.nmea", "081429.000", 0, 0, 5541.1973, 3737.2934, 0.0, 8.60, "2014-05-26 08:14:29"},
        // A GPGGA and then a GLGGA for each second, no GN one: the GLONASS one, read last.
        {"sirfstarv-nmea.nmea", "021033.000", 1, 6, 4404.1356, -12118.8555, 0.0, 359.11, "2019-02-05 02:10:33"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CNMEAParser p;
        ReplayAllSystems(ReadLog(c.file), p);
        EXPECT_EQ(p.m_gga.m_strTime, c.ggaTime);
        EXPECT_EQ(p.m_gga.m_nQuality, c.quality);
        EXPECT_EQ(p.m_gga.m_nSatsUsed, c.satsUsed);
        EXPECT_NEAR(p.m_gga.m_position.m_dLatitude, deg(c.lat), 1e-9);
        EXPECT_NEAR(p.m_gga.m_position.m_dLongitude, deg(c.lon), 1e-9);
        EXPECT_EQ(p.m_rmc.m_dSpeedKnots, c.knots);
        EXPECT_EQ(p.m_rmc.m_dCourse, c.course);
        EXPECT_EQ(p.m_rmc.m_time.ToText(), c.time);
        if (std::string(c.file) != "ublox-8.nmea") {
            EXPECT_NEAR(p.m_rmc.m_position.m_dLatitude, deg(c.lat), 1e-9);
            EXPECT_NEAR(p.m_rmc.m_position.m_dLongitude, deg(c.lon), 1e-9);
        }
    }
}

// The satellites in view are those of the last complete group of each talker and signal, each
// once; those used the ones the GSA sentences of the last epoch name. Counted off the logs' lines
// per system (GPS with SBAS, GLONASS, Galileo, BeiDou).
TEST(RealLogs, EveryTalkerGivesTheSkyOfTheLastGroups)
{
    REQUIRE_SHARED_DATA();
    struct Case {
        const char* file;
        int inView[4];
        int used[4];
    };
    const Case cases[] = {
        {"neo-m8n.nmea", {13, 10, 0, 0}, {9, 4, 0, 0}},
        {"ublox-8.nmea", {16, 9, 0, 0}, {8, 5, 0, 0}},
        {"ublox-neo-m9n-nmea.nmea", {16, 10, 10, 7}, {8, 7, 5, 5}}, // four systems, signal ids
        // GSV of GPS (two signals) and GLONASS only, GSA of four systems.
        {"ublox-f9p-hpnmea.nmea", {13, 8, 0, 0}, {12, 7, 7, 5}},
        {"nl2008u.nmea", {13, 11, 0, 0}, {8, 8, 0, 0}},
        {"beidou-bd.nmea", {20, 0, 0, 12}, {4, 0, 0, 3}}, // a GPS group of five messages
        {"bu353-glonass.nmea", {12, 10, 0, 0}, {0, 0, 0, 0}},
        {"sirfstarv-nmea.nmea", {11, 11, 0, 0}, {10, 6, 0, 0}},
    };
    const GnssSystem systems[] = {GNSS_GPS, GNSS_GLONASS, GNSS_GALILEO, GNSS_BEIDOU};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CNMEAParser p;
        ReplayAllSystems(ReadLog(c.file), p);
        int inView = 0, used = 0;
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(GnssSystemName(systems[k]));
            int n = 0;
            for (const CSkySatellite& s : p.Sky().Satellites()) n += s.m_nSystem == systems[k];
            EXPECT_EQ(n, c.inView[k]);
            inView += c.inView[k];
            used += c.used[k];
        }
        EXPECT_EQ(p.Sky().InView(), inView);
        EXPECT_EQ(static_cast<int>(p.Sky().Satellites().size()), inView);
        EXPECT_EQ(p.Sky().Used(), used);
        // Where the GSV groups cover every system used, each satellite used is one in view.
        int marked = 0;
        for (const CSkySatellite& s : p.Sky().Satellites()) marked += s.m_bUsed;
        if (std::string(c.file) != "ublox-f9p-hpnmea.nmea") {
            EXPECT_EQ(marked, used);
        } else {
            EXPECT_EQ(marked, 12 + 7);
        }
    }
}

// A log of the GP talker alone reads alike in both modes: every line the same type, every sentence
// object the same. The sky may only hold more: groups past the table's twelve, counted once.
TEST(RealLogs, GPOnlyLogsReadAlikeInBothModes)
{
    REQUIRE_SHARED_DATA();
    int compared = 0;
    for (const auto& path : testdata::NMEALogs()) {
        const std::string bytes = testdata::ReadFile(path);
        if (HasOtherTalkers(bytes)) continue;
        SCOPED_TRACE(path.filename().string());
        ++compared;
        CNMEAParser gpsOnly, all;
        LogRun a = Replay(bytes, gpsOnly);
        LogRun b = ReplayAllSystems(bytes, all);
        EXPECT_EQ(a.types, b.types);
        EXPECT_EQ(nmeatest::DescribeSentences(gpsOnly), nmeatest::DescribeSentences(all));
        // Each satellite of the table is in the full sky, as it is.
        for (const CSkySatellite& s : gpsOnly.Sky().Satellites()) {
            if (s.m_nPRN <= 0) continue;
            bool found = false;
            for (const CSkySatellite& t : all.Sky().Satellites())
                found = found || (t.m_nSystem == s.m_nSystem && t.m_nPRN == s.m_nPRN && t.m_nSNR == s.m_nSNR &&
                                  t.m_nElevation == s.m_nElevation && t.m_nAzimuth == s.m_nAzimuth);
            EXPECT_TRUE(found) << "PRN " << s.m_nPRN;
        }
    }
    EXPECT_GT(compared, 15);
}
