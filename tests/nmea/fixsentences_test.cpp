/*
 * Feeds framed GGA and RMC sentences to CNMEAParser and checks what they leave in m_gga and m_rmc.
 * The parser keeps its state between lines, so several tests send a full sentence first and a
 * poorer one after it, to see which values survive. Texts follow the latest line even when it is
 * empty, while numbers read straight from a field stay when that field is empty or unreadable. The
 * table tests build a new parser for each case, because values left by the case before would
 * change the result.
 */
#include <string>

#include <gtest/gtest.h>

#include "nmea/parser.h"
#include "sentencetext.h"

using nmeatest::Describe;
using nmeatest::Sentence;

namespace {

// Bodies only: Sentence() adds the '$', the checksum and the line ending. The plain numbers are
// non-zero, so a kept value can be told from one reset to zero.
const char* const kFullGGA = "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,3.5,0120";
const char* const kFullRMC = "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W";

// The references point into parser, so parser must stay declared before them: members are
// initialised in declaration order.
class FixSentences : public ::testing::Test {
protected:
    int Feed(const std::string& body) { return parser.ParseLine(Sentence(body)); }
    CNMEAParser parser;
    CGGASentence& gga = parser.m_gga;
    CRMCSentence& rmc = parser.m_rmc;
};

// An RMC line with only its time and date fields filled in.
std::string RMCAt(const std::string& time, const std::string& date)
{
    // Six empty fields stand between the status and the date; one comma more or less would move
    // the date into another field.
    return Sentence("GPRMC," + time + ",A,,,,,,," + date + ",,");
}

} // namespace

TEST_F(FixSentences, GGAReadsEveryField)
{
    ASSERT_EQ(Feed(kFullGGA), ST_GGA);
    EXPECT_EQ(gga.m_strTime, "123519");
    EXPECT_EQ(gga.m_nQuality, 1);
    EXPECT_EQ(gga.m_nSatsUsed, 8);
    EXPECT_EQ(gga.m_dHDOP, 0.9);
    EXPECT_EQ(gga.m_dAltitude, 545.4);
    EXPECT_EQ(gga.m_dGeoidSep, 46.9);
    EXPECT_EQ(gga.m_dDGPSAge, 3.5);
    // Leading zeros do not make the number octal: "0120" is 120, not 80.
    EXPECT_EQ(gga.m_nDGPSStation, 120);
    // 4807.038 is 48 degrees and 7.038 minutes: 48 + 7.038 / 60 = 48.1173.
    EXPECT_NEAR(gga.m_position.m_dLatitude, 48.1173, 1e-12);
    EXPECT_NEAR(gga.m_position.m_dLongitude, 11.0 + 31.0 / 60.0, 1e-12);
    // The altitude goes to gga.m_dAltitude; the one inside the position stays at its starting
    // zero.
    EXPECT_EQ(gga.m_position.m_dAltitude, 0.0);
}

TEST_F(FixSentences, GGALosingTheFixKeepsWhatItLeavesEmpty)
{
    ASSERT_EQ(Feed(kFullGGA), ST_GGA);
    const CPosition before = gga.m_position;
    // Quality and satellite count arrive as 0 and 00 and are overwritten, while empty fields keep
    // their values. The old position outlives the fix, so it has to be read together with
    // m_nQuality.
    ASSERT_EQ(Feed("GPGGA,123520,,,,,0,00,,,M,,M,,"), ST_GGA);
    EXPECT_EQ(gga.m_strTime, "123520");
    EXPECT_EQ(gga.m_nQuality, 0);
    EXPECT_EQ(gga.m_nSatsUsed, 0);
    EXPECT_EQ(gga.m_dHDOP, 0.9);
    EXPECT_EQ(gga.m_dAltitude, 545.4);
    EXPECT_EQ(gga.m_dGeoidSep, 46.9);
    EXPECT_EQ(gga.m_dDGPSAge, 3.5);
    EXPECT_EQ(gga.m_nDGPSStation, 120);
    EXPECT_EQ(gga.m_position.m_dLatitude, before.m_dLatitude);
    EXPECT_EQ(gga.m_position.m_dLongitude, before.m_dLongitude);
}

TEST_F(FixSentences, GGAEmptyOrShortLineKeepsNumbersAndEmptiesTheTime)
{
    ASSERT_EQ(Feed(kFullGGA), ST_GGA);
    const std::string full = Describe(gga);
    for (const char* body : {"GPGGA,,,,,,,,,,,,,,", "GPGGA,", "GPGGA,,x,x,x,x,x,x,x,x,x,x,x,x,x"}) {
        ASSERT_EQ(Feed(body), ST_GGA) << body;
        EXPECT_EQ(gga.m_strTime, "") << body;
        // The time is the one member expected to change. Putting it back lets the rest be compared
        // as a whole and gives the next body the same starting state.
        gga.m_strTime = "123519";
        EXPECT_EQ(Describe(gga), full) << body;
    }
}

// What counts is the value held once the field is read. A new parser holds 0.0, so even an empty
// field ends as 50.0; after 1.2, an empty or unreadable field keeps 1.2.
TEST(GGAHDOP, ZeroStandsForUnknown)
{
    struct Case {
        const char* earlier; // HDOP field of an earlier GGA, nullptr for none
        const char* field;
        double expected;
    };
    const Case cases[] = {
        {nullptr, "", 50.0}, {nullptr, "0.0", 50.0}, {nullptr, "0", 50.0}, {nullptr, "1.2", 1.2},
        {"1.2", "", 1.2},    {"1.2", "0.00", 50.0},  {"1.2", "abc", 1.2},  {"1.2", "-0.0", 50.0},
    };
    for (const Case& c : cases) {
        CNMEAParser p;
        auto line = [](const char* hdop) {
            return Sentence(std::string("GPGGA,123519,,,,,0,00,") + hdop + ",,M,,M,,");
        };
        if (c.earlier) {
            ASSERT_EQ(p.ParseLine(line(c.earlier)), ST_GGA);
        }
        ASSERT_EQ(p.ParseLine(line(c.field)), ST_GGA);
        EXPECT_EQ(p.m_gga.m_dHDOP, c.expected) << (c.earlier ? c.earlier : "(none)") << " then " << c.field;
    }
}

// GGA and RMC share the position fields; both must apply the same rules.
TEST(FixPosition, GGAAndRMCReadTheSamePosition)
{
    struct Case {
        const char* lat;
        const char* ns;
        const char* lon;
        const char* ew;
        bool read;
        double latitude;
        double longitude;
    };
    // 5030.000 is 50 + 30 / 60 = 50.5 and 00815.000 is 8 + 15 / 60 = 8.25.
    const double kKeptLat = 50.5, kKeptLon = 8.25; // from "5030.000,N,00815.000,E"
    // The last two digits before the point begin the minutes, those above them are degrees. Only
    // an exact "S" or "W" negates; "s", "w" and "S " leave the value positive. The pair is taken
    // whole or not at all, so one unusable half keeps both old values. 2147483647 is still read,
    // as 21474836 degrees and 47 minutes, but 2147483648 is refused.
    const Case cases[] = {
        {"4807.038", "N", "01131.000", "E", true, 48.1173, 11.0 + 31.0 / 60.0},
        {"4807.038", "S", "01131.000", "E", true, -48.1173, 11.0 + 31.0 / 60.0},
        {"4807.038", "s", "01131.000", "w", true, 48.1173, 11.0 + 31.0 / 60.0},
        {"4807.038", "N", "01131.000", "W", true, 48.1173, -(11.0 + 31.0 / 60.0)},
        {"4807.038", "S ", "01131.000", "", true, 48.1173, 11.0 + 31.0 / 60.0},
        {"3747.0877", "S", "17518.8941", "E", true, -(37 + 47.0877 / 60), 175 + 18.8941 / 60},
        {"0000.0000", "N", "00000.0000", "E", true, 0.0, 0.0},      // a real value, not "no fix"
        {"36000.0000", "N", "72000.0000", "E", true, 360.0, 720.0}, // no range check
        {"2147483647", "N", "0", "E", true, 21474836.0 + 47.0 / 60.0, 0.0},
        {"", "", "", "", false, 0, 0},
        {"", "N", "01131.000", "E", false, 0, 0},
        {"4807.038", "N", "", "E", false, 0, 0},
        {"abc", "N", "01131.000", "E", false, 0, 0},
        {"4807.038", "N", "E", "E", false, 0, 0},
        {"1e300", "N", "01131.000", "E", false, 0, 0},
        {"4807.038", "N", "-1e300", "E", false, 0, 0},
        {"2147483648", "N", "01131.000", "E", false, 0, 0},
        {"4807.038", "N", "-2147483648", "E", false, 0, 0},
        {"1e400", "N", "01131.000", "E", false, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string fields = std::string(c.lat) + "," + c.ns + "," + c.lon + "," + c.ew;
        for (bool useRMC : {false, true}) {
            CNMEAParser p;
            const char* pre = useRMC ? "GPRMC,123519,A," : "GPGGA,123519,";
            const char* post = useRMC ? ",022.4,084.4,230394,003.1,W" : ",1,08,0.9,545.4,M,46.9,M,,";
            // Sets a known non-zero position first, so a refused pair shows as 50.5 and 8.25 and
            // not as the zeros of a new parser.
            ASSERT_GE(p.ParseLine(Sentence(std::string(pre) + "5030.000,N,00815.000,E" + post)), 0);
            ASSERT_GE(p.ParseLine(Sentence(pre + fields + post)), 0);
            const CPosition& pos = useRMC ? p.m_rmc.m_position : p.m_gga.m_position;
            const double lat = c.read ? c.latitude : kKeptLat;
            const double lon = c.read ? c.longitude : kKeptLon;
            // Near 21474836 neighbouring doubles lie about 3.7e-9 apart, so for that case the
            // tolerance demands the exact value.
            EXPECT_NEAR(pos.m_dLatitude, lat, 1e-9) << (useRMC ? "RMC " : "GGA ") << fields;
            EXPECT_NEAR(pos.m_dLongitude, lon, 1e-9) << (useRMC ? "RMC " : "GGA ") << fields;
            EXPECT_EQ(pos.m_dAltitude, 0.0);
        }
    }
}

TEST_F(FixSentences, RMCReadsEveryField)
{
    ASSERT_EQ(Feed(kFullRMC), ST_RMC);
    EXPECT_EQ(rmc.m_strTime, "123519");
    EXPECT_EQ(rmc.m_strStatus, "A");
    EXPECT_EQ(rmc.m_dSpeedKnots, 22.4);
    // The sentence has no km/h field: the value is worked out from the knots, 22.4 * 1.852 =
    // 41.4848.
    EXPECT_DOUBLE_EQ(rmc.m_dSpeedKmh, 22.4 * 1.852);
    EXPECT_EQ(rmc.m_dCourse, 84.4);
    EXPECT_EQ(rmc.m_strDate, "230394");
    // West does not negate the variation; the direction is kept apart as text.
    EXPECT_EQ(rmc.m_dMagVar, 3.1);
    EXPECT_EQ(rmc.m_strMagVarDir, "W");
    // 12 * 3600 + 35 * 60 + 19 = 45319.
    EXPECT_EQ(rmc.m_dSecondsOfDay, 45319.0);
    // Two-digit years count from 2000, so 94 becomes 2094.
    EXPECT_EQ(rmc.m_time.ToText(), "2094-03-23 12:35:19");
    EXPECT_NEAR(rmc.m_position.m_dLatitude, 48.1173, 1e-12);
}

TEST_F(FixSentences, RMCSpeedAndCourse)
{
    ASSERT_EQ(Feed("GPRMC,123519,A,,,,,10,084.4,230394,,"), ST_RMC);
    EXPECT_DOUBLE_EQ(rmc.m_dSpeedKmh, 18.52);
    // Standing still, receivers leave the course empty: the last one stays.
    ASSERT_EQ(Feed("GPRMC,123520,A,,,,,0.0,,230394,,"), ST_RMC);
    EXPECT_EQ(rmc.m_dCourse, 84.4);
    EXPECT_EQ(rmc.m_dSpeedKmh, 0.0);
    // An empty speed keeps the knots, and the km/h follow them.
    ASSERT_EQ(Feed("GPRMC,123521,A,,,,,5.5,,230394,,"), ST_RMC);
    ASSERT_EQ(Feed("GPRMC,123522,A,,,,,,,230394,,"), ST_RMC);
    EXPECT_EQ(rmc.m_dSpeedKnots, 5.5);
    EXPECT_DOUBLE_EQ(rmc.m_dSpeedKmh, 5.5 * 1.852);
}

TEST_F(FixSentences, RMCEmptyLineKeepsNumbersAndEmptiesTexts)
{
    ASSERT_EQ(Feed(kFullRMC), ST_RMC);
    ASSERT_EQ(Feed("GPRMC,,,,,,,,,,,"), ST_RMC);
    EXPECT_EQ(rmc.m_strTime, "");
    EXPECT_EQ(rmc.m_strStatus, "");
    EXPECT_EQ(rmc.m_strDate, "");
    EXPECT_EQ(rmc.m_strMagVarDir, "");
    EXPECT_EQ(rmc.m_dSpeedKnots, 22.4);
    EXPECT_DOUBLE_EQ(rmc.m_dSpeedKmh, 22.4 * 1.852);
    EXPECT_EQ(rmc.m_dCourse, 84.4);
    EXPECT_EQ(rmc.m_dMagVar, 3.1);
    // The exception among the numbers: without a usable time the seconds drop to 0.0, while m_time
    // keeps the last usable date and time. A 0.0 can therefore mean midnight or no time.
    EXPECT_EQ(rmc.m_dSecondsOfDay, 0.0);
    EXPECT_EQ(rmc.m_time.ToText(), "2094-03-23 12:35:19");
    EXPECT_NEAR(rmc.m_position.m_dLatitude, 48.1173, 1e-12);
}

TEST(RMCTime, UsableTimesAndDates)
{
    struct Case {
        const char* time;
        const char* date;
        // Keeps the fraction that the date and time text cuts off without rounding: 123519.999
        // gives 45319.999 but 12:35:19.
        double secondsOfDay;
        const char* dateTime;
    };
    // Dates are day, month, year. A second of 60 is accepted and not carried into the next day: 23
    // * 3600 + 59 * 60 + 60 = 86400, one more than 23:59:59 gives.
    const Case cases[] = {
        {"235959.5", "311204", 23 * 3600 + 59 * 60 + 59.5, "2004-12-31 23:59:59"},
        {"000000", "010100", 0.0, "2000-01-01 00:00:00"},
        {"000000.000", "311299", 0.0, "2099-12-31 00:00:00"},
        {"123519.999", "230394", 45319.999, "2094-03-23 12:35:19"},
        {"235960", "311216", 86400.0, "2016-12-31 23:59:60"}, // a leap second
        {"235960.75", "311216", 86400.75, "2016-12-31 23:59:60"},
        {"120000", "290224", 43200.0, "2024-02-29 12:00:00"},
        {"120000", "290200", 43200.0, "2000-02-29 12:00:00"},
        {"120000", "300424", 43200.0, "2024-04-30 12:00:00"},
        // A local clock would skip this hour; the fields must arrive as sent.
        {"023000", "260323", 9000.0, "2023-03-26 02:30:00"},
        {"123519xyz", "230394", 45319.0, "2094-03-23 12:35:19"}, // only six digits are required
    };
    for (const Case& c : cases) {
        CNMEAParser p;
        ASSERT_EQ(p.ParseLine(RMCAt(c.time, c.date)), ST_RMC);
        EXPECT_NEAR(p.m_rmc.m_dSecondsOfDay, c.secondsOfDay, 1e-9) << c.time << " " << c.date;
        EXPECT_EQ(p.m_rmc.m_time.ToText(), c.dateTime) << c.time << " " << c.date;
    }
    // The fields are UTC: 2004-12-31 23:59:59 UTC is this instant wherever the program runs.
    CNMEAParser p;
    p.ParseLine(Sentence("GPRMC,235959.5,A,,,,,,,311204,,"));
    // One second before 2005-01-01 00:00:00 UTC, which is 1104537600; the half second is dropped.
    EXPECT_EQ(p.m_rmc.m_time.ToUnixSeconds(), 1104537599);
}

TEST(RMCTime, UnusableTimeOrDateGivesZeroSecondsAndKeepsTheDateTime)
{
    struct Case {
        const char* time;
        const char* date;
    };
    // The time must begin with six digits and the date must be exactly six digits. Ranges count
    // too: hour 24, minute 60, second 61, day 0, month 0 or 13 and 29 February 2023 are all
    // refused.
    const Case cases[] = {
        {"23595", "311204"},     {"", "311204"},         {"235959", ""},
        {"235959", "31120"},     {"235959", "3112045"},  {"2359a9", "311204"},
        {"a35959", "311204"},    {" 35959", "311204"},   {"23:59:59", "311204"},
        {"+23595", "311204"},    {"235959", "3a1204"},   {"235959", "31120x"},
        {"235959", "-11204"},    {"240000", "311204"},   {"236000", "311204"},
        {"235961", "311204"},    {"235961.0", "311204"}, {"235959", "310404"},
        {"235959", "290223"},    {"235959", "290200x"},  {"235959", "001204"},
        {"235959", "011304"},    {"235959", "010004"},   {"235959", "320104"},
        {"2359.5", "311204"},    {"2359 9", "311204"},   {"23595.", "311204"},
        {"1235191e5", "230394"}, // the seconds read as 19e5
    };
    for (const Case& c : cases) {
        CNMEAParser p;
        // Leaves 10 * 3600 + 10 * 60 + 10.5 = 36610.5 seconds behind, so the 0.0 expected below
        // proves a reset.
        ASSERT_EQ(p.ParseLine(Sentence("GPRMC,101010.5,A,,,,,,,150607,,")), ST_RMC);
        ASSERT_EQ(p.m_rmc.m_time.ToText(), "2007-06-15 10:10:10");
        ASSERT_EQ(p.ParseLine(RMCAt(c.time, c.date)), ST_RMC);
        EXPECT_EQ(p.m_rmc.m_dSecondsOfDay, 0.0) << c.time << " " << c.date;
        EXPECT_EQ(p.m_rmc.m_time.ToText(), "2007-06-15 10:10:10") << c.time << " " << c.date;
        EXPECT_EQ(p.m_rmc.m_strTime, c.time);
        EXPECT_EQ(p.m_rmc.m_strDate, c.date);
    }
}

TEST(RMCTime, NeverSetBeforeAUsableLine)
{
    CNMEAParser p;
    // The time is usable but the date is empty: a time alone sets neither the seconds nor m_time.
    ASSERT_EQ(p.ParseLine(Sentence("GPRMC,123519,V,,,,,,,,,")), ST_RMC);
    EXPECT_FALSE(p.m_rmc.m_time.IsSet());
    EXPECT_EQ(p.m_rmc.m_dSecondsOfDay, 0.0);
}
