/*
 * Checks a position from both ends: numbers and text going in through the constructors and
 * ParseText, and text coming out through the Format functions, mostly against tables of expected
 * results. The read-back test joins the two halves by feeding printed text into ParseText again.
 * Throughout, the sign is kept apart from the digits: degrees print without a minus, and a
 * hemisphere letter or argument carries it. The tests build their positions as locals and share
 * only constants, so they can run in any order.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "geo/position.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A number no format has: stored settings and typed input can hold one.
constexpr CoordFormat Unknown(int number) { return static_cast<CoordFormat>(number); }

constexpr CoordFormat kDegreeFormats[] = {CF_DD_DDDDDD, CF_DDMM_MMMM, CF_DDMMSS_SS};

// The word untouched survives when FormatDegrees does not accept the format, which tells a refusal
// apart from any printed number.
std::string Degrees(double value, CoordFormat format)
{
    std::string out = "untouched";
    CPosition::FormatDegrees(value, out, format);
    return out;
}

} // namespace

TEST(Position, ConstructorsTakeLongitudeFirst)
{
    CPosition zero;
    EXPECT_EQ(zero.m_dLatitude, 0.0);
    EXPECT_EQ(zero.m_dLongitude, 0.0);
    EXPECT_EQ(zero.m_dAltitude, 0.0);

    CPosition p(11.5, 48.25, 545.4);
    EXPECT_EQ(p.m_dLongitude, 11.5);
    EXPECT_EQ(p.m_dLatitude, 48.25);
    EXPECT_EQ(p.m_dAltitude, 545.4);

    CPosition copy(p);
    EXPECT_EQ(copy.m_dLongitude, 11.5);
    EXPECT_EQ(copy.m_dLatitude, 48.25);
    EXPECT_EQ(copy.m_dAltitude, 545.4);
}

TEST(Position, NMEAConstructorConvertsAndAppliesExactHemisphereTexts)
{
    struct Case {
        double lonNumber;
        const char* eastWest;
        double latNumber;
        const char* northSouth;
        double longitude, latitude;
    };
    const double lon11 = 11.0 + 31.0 / 60.0, lat48 = 48.0 + 7.038 / 60.0;
    // Numbers pack degrees and minutes together: 1131.000 is 11 degrees 31 minutes, about
    // 11.516667, and 17930.0 is 179 + 30/60 = 179.5. 59.4 has no degrees, giving 59.4/60 = 0.99.
    // With W, -1131.000 first becomes -11.516667 and is then negated to a positive longitude.
    const Case cases[] = {
        {1131.000, "E", 4807.038, "N", lon11, lat48},
        {1131.000, "W", 4807.038, "S", -lon11, -lat48},
        // Only the exact upper-case letters negate.
        {1131.000, "w", 4807.038, "s", lon11, lat48},
        {1131.000, "", 4807.038, "", lon11, lat48},
        {1131.000, " W", 4807.038, "S ", lon11, lat48},
        {1131.000, "WW", 4807.038, "SS", lon11, lat48},
        // Three-digit degrees, and minutes only.
        {17930.0, "E", 59.4, "N", 179.5, 0.99},
        {0.0, "W", 0.0, "S", 0.0, 0.0},
        // A negative number converts symmetrically, and the hemisphere flips it back.
        {-1131.000, "W", -4807.038, "N", lon11, -lat48},
    };
    for (const Case& c : cases) {
        CPosition p(c.lonNumber, c.eastWest, c.latNumber, c.northSouth);
        EXPECT_NEAR(p.m_dLongitude, c.longitude, 1e-12) << c.lonNumber << c.eastWest;
        EXPECT_NEAR(p.m_dLatitude, c.latitude, 1e-12) << c.latNumber << c.northSouth;
        EXPECT_EQ(p.m_dAltitude, 0.0);
    }
}

TEST(Position, NMEAConstructorIsDefinedForAnyNumber)
{
    // 2147483648.0 * 100 holds 2^31 degrees, one more than a 32-bit int can take, so a plain
    // conversion of the degree part would overflow.
    const double wild[] = {1e300, -1e300, 2147483648.0 * 100, kNaN, kInf, -kInf, 4.9e-324};
    for (double v : wild) {
        CPosition p(v, "W", v, "S");
        if (std::isfinite(v)) {
            EXPECT_TRUE(std::isfinite(p.m_dLongitude)) << v;
            EXPECT_TRUE(std::isfinite(p.m_dLatitude)) << v;
        }
    }
    EXPECT_TRUE(CPosition::IsNMEANumber(4807.038));
    EXPECT_TRUE(CPosition::IsNMEANumber(-17959.9999));
    // The accepted range reaches the largest 32-bit int: 2147483647 passes and the next whole
    // number does not.
    EXPECT_TRUE(CPosition::IsNMEANumber(2147483647.0));
    EXPECT_FALSE(CPosition::IsNMEANumber(2147483648.0));
    EXPECT_FALSE(CPosition::IsNMEANumber(1e300));
    EXPECT_FALSE(CPosition::IsNMEANumber(kNaN));
    EXPECT_FALSE(CPosition::IsNMEANumber(-kInf));
}

TEST(Position, FormatDegreesTable)
{
    struct Case {
        double value;
        CoordFormat format;
        const char* text;
    };
    // 48.137154 leaves 0.137154 * 60 = 8.22924 minutes, printed 4808.2292, and 0.22924 * 60 =
    // 13.7544 seconds, printed 480813.75. Carrying follows the rounded text: 10.9999999 has
    // 59.99964 seconds, which round to 60.00 and carry up to 11 degrees, while 47.9999986 has
    // 59.99496, which round to 59.99 and stay.
    const Case cases[] = {
        {7.5, CF_DD_DDDDDD, "07.500000"},
        {123.25, CF_DD_DDDDDD, "123.250000"},
        {-7.5, CF_DD_DDDDDD, "07.500000"}, // no minus sign: the hemisphere letter carries it
        {0.0, CF_DD_DDDDDD, "00.000000"},
        {0.0000004, CF_DD_DDDDDD, "00.000000"},
        {48.137154, CF_DDMM_MMMM, "4808.2292"},
        {11.575382, CF_DDMM_MMMM, "1134.5229"},
        {123.25, CF_DDMM_MMMM, "12315.0000"},
        {8.0, CF_DDMM_MMMM, "0800.0000"},
        {-48.5, CF_DDMM_MMMM, "4830.0000"},
        {0.0, CF_DDMM_MMMM, "0000.0000"},
        {48.137154, CF_DDMMSS_SS, "480813.75"},
        {48.5125, CF_DDMMSS_SS, "483045.00"},
        {0.5, CF_DDMMSS_SS, "003000.00"},
        {-179.99, CF_DDMMSS_SS, "1795924.00"},
        {0.0, CF_DDMMSS_SS, "000000.00"},
        // Minutes or seconds that would print as 60 carry into the next unit.
        {0.999999999, CF_DDMM_MMMM, "0100.0000"},
        {-0.999999999, CF_DDMM_MMMM, "0100.0000"},
        {179.9999999999, CF_DDMM_MMMM, "18000.0000"},
        {0.999999999, CF_DDMMSS_SS, "010000.00"},
        {10.9999999, CF_DDMMSS_SS, "110000.00"},
        {0.4999999999, CF_DDMMSS_SS, "003000.00"}, // seconds carry into minutes only
        {47.99999, CF_DDMM_MMMM, "4759.9994"},     // close to 60 but printed below it: no carry
        {47.9999986, CF_DDMMSS_SS, "475959.99"},
        // Any other format leaves the text alone.
        {48.5, Unknown(0), "untouched"},
        {48.5, CF_UTM, "untouched"},
        {48.5, Unknown(5), "untouched"},
        {48.5, Unknown(-1), "untouched"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Degrees(c.value, c.format), c.text) << c.value << " format " << c.format;
}

// Whatever the value, the printed minutes and seconds are below 60 and the text reads back as the
// value to the printed precision. Values just below a whole minute or degree are where a carry
// goes wrong.
TEST(Position, FormatDegreesReadsBackWithinPrintedPrecision)
{
    // Indexed by the format's number, so the first entry is a filler for 0. The others are half of
    // the last printed digit, in degrees: 0.5e-4 minutes over 60 is about 8.3e-7, and 0.5e-2
    // seconds over 3600 about 1.39e-6.
    const double halfUnit[] = {0, 0.5e-6, 0.5e-4 / 60.0, 0.5e-2 / 3600.0};
    for (int degrees : {0, 1, 9, 47, 89, 99, 100, 179}) {
        for (int minute = 0; minute <= 60; ++minute) {
            // The offsets fall on both sides of a carry: 1.3e-6 degrees is 0.00468 seconds, so the
            // text still rounds up to the whole minute, while 1e-5 is 0.036 seconds and prints
            // 59.96.
            for (double eps : {0.0, 1e-12, 1e-9, 4e-8, 1e-6, 1.3e-6, 1e-5}) {
                double value = degrees + minute / 60.0 - eps;
                // Only 0 degrees 0 minutes less an offset is negative; it would print without its
                // sign and could not read back as itself.
                if (value < 0) continue;
                for (CoordFormat format : kDegreeFormats) {
                    std::string text = Degrees(value, format);
                    CPosition p;
                    // One text serves as longitude and latitude, and hemisphere 0 leaves the sign
                    // alone. ASSERT stops the test, since after a refusal p would still be at zero
                    // and the comparison would mean nothing.
                    ASSERT_TRUE(p.ParseText(text, 0, text, 0, format));
                    // The factor leaves room for floating-point error when a value lies halfway
                    // between two printed ones.
                    EXPECT_NEAR(p.m_dLatitude, value, halfUnit[format] * 1.0001)
                        << value << " format " << format << " printed " << text;
                    std::size_t dot = text.find('.');
                    ASSERT_NE(dot, std::string::npos) << text;
                    if (format == CF_DDMM_MMMM) {
                        // Two whole digits stand before the point, so dot - 2 starts the minutes:
                        // 08.2292 in 4808.2292.
                        EXPECT_LT(std::stod(text.substr(dot - 2)), 60.0) << text;
                    }
                    if (format == CF_DDMMSS_SS) {
                        EXPECT_LT(std::stod(text.substr(dot - 2)), 60.0) << text;
                        // With seconds in the text, dot - 4 finds the minutes: 08 in 480813.75.
                        EXPECT_LT(std::stoi(text.substr(dot - 4, 2)), 60) << text;
                    }
                }
            }
        }
    }
}

TEST(Position, FormatDegreesCopesWithWildValues)
{
    const double wild[] = {1e300, -1e300, kInf, -kInf, kNaN, 4.9e-324, 2147483648.0};
    for (double v : wild)
        for (CoordFormat format : kDegreeFormats)
            EXPECT_NE(Degrees(v, format), "untouched") << v << " format " << format;
    // The degree part is past a 32-bit int and still prints in full, followed by 0.5 * 60 = 30
    // minutes.
    EXPECT_EQ(Degrees(2147483648.5, CF_DDMM_MMMM), "214748364830.0000");
}

TEST(Position, MinutesAndSecondsOf)
{
    EXPECT_DOUBLE_EQ(CPosition::MinutesOf(48.5), 30.0);
    EXPECT_DOUBLE_EQ(CPosition::MinutesOf(-48.5), -30.0);
    // 0.5125 * 60 = 30.75 minutes, and 0.75 * 60 = 45 seconds.
    EXPECT_NEAR(CPosition::SecondsOf(48.5125), 45.0, 1e-9);
    EXPECT_EQ(CPosition::MinutesOf(12.0), 0.0);
}

TEST(Position, HemisphereLetterNeedsAValueAboveZero)
{
    struct Case {
        double latitude, longitude;
        const char* lat;
        const char* lon;
    };
    // The letter comes from the stored value, not the printed text: 1e-300 prints as zero and
    // still gets N and E, while zero itself gets S and W.
    const Case cases[] = {
        {48.5, 11.25, "48.500000 N", "11.250000 E"},
        {-7.5, -123.25, "07.500000 S", "123.250000 W"},
        {0.0, 0.0, "00.000000 S", "00.000000 W"},
        {1e-300, 1e-300, "00.000000 N", "00.000000 E"},
    };
    for (const Case& c : cases) {
        CPosition p(c.longitude, c.latitude, 0.0);
        std::string lat, lon;
        p.FormatLatitude(lat, CF_DD_DDDDDD, true);
        p.FormatLongitude(lon, CF_DD_DDDDDD, true);
        EXPECT_EQ(lat, c.lat);
        EXPECT_EQ(lon, c.lon);
    }
    CPosition p(-11.25, -48.5, 0.0);
    std::string lat, lon;
    // Without the letter the sign is gone from the text: -48.5 prints as 4830.0000, just as 48.5
    // would.
    p.FormatLatitude(lat, CF_DDMM_MMMM, false);
    p.FormatLongitude(lon, CF_DDMMSS_SS, false);
    EXPECT_EQ(lat, "4830.0000");
    EXPECT_EQ(lon, "111500.00");
}

// A zero typed with the west or south hemisphere, or sent as "00000.000,W", is a negative zero;
// it must print like any other negative coordinate, without a minus sign.
TEST(Position, NegativeZeroPrintsWithoutSign)
{
    CPosition typed(5.0, 5.0, 0.0);
    ASSERT_TRUE(typed.ParseText("0", 1, "0", 1, CF_DD_DDDDDD));
    // Negative zero does not compare as below zero, so a test for negative values misses it, while
    // printf would still show its sign.
    CPosition received(0.0, "W", 0.0, "S");
    for (const CPosition& p : {typed, received}) {
        std::string out;
        p.Format(out, " : ", CF_DD_DDDDDD);
        EXPECT_EQ(out, "00.000000 S : 00.000000 W");
        p.Format(out, " : ", CF_DDMM_MMMM);
        EXPECT_EQ(out, "0000.0000 S : 0000.0000 W");
        p.Format(out, " : ", CF_DDMMSS_SS);
        EXPECT_EQ(out, "000000.00 S : 000000.00 W");
    }
}

TEST(Position, FormatWholePosition)
{
    struct Case {
        double latitude, longitude;
        const char* separator;
        CoordFormat format;
        const char* text;
    };
    // Degree formats put latitude first; UTM gives easting, northing and zone without hemisphere
    // letters. Longitude 0 lies west of zone 31's central meridian at 3 degrees east, so its
    // easting is below the 500000 that the meridian itself has.
    const Case cases[] = {
        {48.137154, 11.575382, " : ", CF_DDMM_MMMM, "4808.2292 N : 1134.5229 E"},
        {48.137154, 11.575382, ", ", CF_DD_DDDDDD, "48.137154 N, 11.575382 E"},
        {48.137154, 11.575382, "\n", CF_DDMMSS_SS, "480813.75 N\n113431.38 E"},
        {-33.9, -70.65, " : ", CF_DDMM_MMMM, "3354.0000 S : 7039.0000 W"},
        {48.137154, 11.575382, " : ", CF_UTM, "691595.17 : 5334752.40 : 32U"},
        {-37.8, 175.3, ", ", CF_UTM, "350334.59, 5815013.93, 60H"},
        {0.0, 0.0, "|", CF_UTM, "166021.44|0.00|31N"},
    };
    for (const Case& c : cases) {
        std::string out = "old text";
        CPosition(c.longitude, c.latitude, 0.0).Format(out, c.separator, c.format);
        EXPECT_EQ(out, c.text) << c.latitude << " " << c.longitude << " format " << c.format;
    }
}

TEST(Position, ParseTextTable)
{
    struct Case {
        const char* lonText;
        int lonHemisphere;
        const char* latText;
        int latHemisphere;
        CoordFormat format;
        double longitude, latitude;
    };
    // Hemisphere 1 negates what was read, while 0, 2 and -1 leave it: 12330.0 with 1 is 123 +
    // 30/60, then -123.5. With seconds, 113431.38 is 11 + 34/60 + 31.38/3600, about 11.575383.
    const Case cases[] = {
        {"11.575382", 0, "48.137154", 0, CF_DD_DDDDDD, 11.575382, 48.137154},
        {"11.575382", 1, "48.137154", 1, CF_DD_DDDDDD, -11.575382, -48.137154},
        {"  -7.25xyz", 0, "+3e1", 0, CF_DD_DDDDDD, -7.25, 30.0}, // leading number only
        {"12330.0", 1, "4830", 0, CF_DDMM_MMMM, -123.5, 48.5},
        // truncation toward zero, then the hemisphere
        {"-4830", 0, "-4830", 1, CF_DDMM_MMMM, -48.5, 48.5},
        {"1134.5229", 2, "4808.2292", -1, CF_DDMM_MMMM, 11.575381666666667, 48.13715333333333},
        {"113431.38", 0, "480813.75", 0, CF_DDMMSS_SS, 11.575383333333333, 48.137152777777778},
        {"1795924", 1, "003000", 1, CF_DDMMSS_SS, -179.99, -0.5},
        {"0", 0, "0.0", 0, CF_DDMMSS_SS, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        CPosition p(1.0, 2.0, 3.0);
        EXPECT_TRUE(p.ParseText(c.lonText, c.lonHemisphere, c.latText, c.latHemisphere, c.format))
            << c.lonText << " / " << c.latText;
        EXPECT_NEAR(p.m_dLongitude, c.longitude, 1e-12) << c.lonText << " format " << c.format;
        EXPECT_NEAR(p.m_dLatitude, c.latitude, 1e-12) << c.latText << " format " << c.format;
        EXPECT_EQ(p.m_dAltitude, 3.0);
    }
}

TEST(Position, ParseTextRefusesAndKeepsThePosition)
{
    struct Case {
        const char* lonText;
        const char* latText;
        CoordFormat format;
    };
    // One bad text refuses both, even when the other is a good number. nan and inf are words
    // strtod would accept, and 1e999 is beyond a double, so reading a number is not enough: it
    // also has to be finite.
    const Case cases[] = {
        {"11.5", "48.5", CF_UTM},      {"11.5", "48.5", Unknown(0)},   {"11.5", "48.5", Unknown(5)},
        {"11.5", "48.5", Unknown(-1)}, {"", "48.5", CF_DD_DDDDDD},     {"11.5", "", CF_DDMM_MMMM},
        {"abc", "48.5", CF_DDMMSS_SS}, {"11.5", "N 48", CF_DD_DDDDDD}, {"nan", "48.5", CF_DD_DDDDDD},
        {"11.5", "inf", CF_DDMM_MMMM}, {"-", ".", CF_DD_DDDDDD},       {"1e999", "48.5", CF_DD_DDDDDD},
    };
    for (const Case& c : cases) {
        CPosition p(1.0, 2.0, 3.0);
        EXPECT_FALSE(p.ParseText(c.lonText, 0, c.latText, 0, c.format))
            << "'" << c.lonText << "' '" << c.latText << "' format " << c.format;
        EXPECT_EQ(p.m_dLongitude, 1.0);
        EXPECT_EQ(p.m_dLatitude, 2.0);
        EXPECT_EQ(p.m_dAltitude, 3.0);
    }
}
