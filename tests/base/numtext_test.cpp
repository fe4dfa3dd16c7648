/*
 * Checks the conversions between numbers and text against fixed tables, against snprintf and, for
 * the fast double reader, against the full one. The random tests have fixed seeds, so a failure
 * comes back on the next run. Since snprintf follows the process locale, the test that switches
 * the locale puts the old one back before it ends, or the comparisons after it would expect
 * decimal commas.
 */
#include <bit>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "base/numtext.h"

using tervion::Format;

// The formatter must give printf's text for the formats the program uses.
TEST(NumText, FormatsLikePrintfInTheCLocale)
{
    struct Case {
        const char* format;
        double value;
    };
    // Several values sit where formatters tend to differ: -0.004 keeps its sign as "-0.00", 0.5
    // and 1.5 are ties that go to the even "0" and "2", and 100000.0 under %.5g turns to the
    // exponent form "1e+05".
    const Case cases[] = {
        {"%09.6lf", 7.5}, {"%09.6lf", 123.25},   {"%07.4lf", 8.2292}, {"%05.2lf", 3.75},
        {"%.5g", 523.4},  {"%.5g", 12.345678},   {"%.5g", 0.0},       {"%.5g", -12.5},
        {"%.2f", -0.004}, {"%.4f", 691607.6147}, {"%.9f", 48.137154}, {"%+.3e", 12345.678},
        {"%8.3f", -1.5},  {"%-8.1f|", 2.25},     {"%.0f", 0.5},       {"%.0f", 1.5},
        {"%g", 1e-5},     {"%G", 1e20},          {"%.2f", 1e300},     {"%.5g", 100000.0},
    };
    for (const Case& c : cases) {
        // 1e300 with two decimals takes 304 characters, so a small buffer would cut the expected
        // text.
        char expected[512];
        std::snprintf(expected, sizeof expected, c.format, c.value);
        EXPECT_EQ(Format(c.format, c.value), expected) << c.format << " " << c.value;
    }
}

TEST(NumText, MatchesPrintfOnRandomValues)
{
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> dist(-1000.0, 1000.0);
    const char* formats[] = {"%09.6lf", "%07.4lf", "%05.2lf", "%.5g", "%.2f", "%.4f", "%.9f", "%e"};
    for (int i = 0; i < 20000; ++i) {
        double v = dist(rng);
        const char* f = formats[i % 8];
        char expected[128];
        std::snprintf(expected, sizeof expected, f, v);
        // Stops at the first mismatch, which would otherwise be followed by thousands more.
        ASSERT_EQ(Format(f, v), expected) << f << " " << v;
    }
}

TEST(NumText, IntegersTextsAndCharacters)
{
    EXPECT_EQ(Format("%02d%c", 5, 'U'), "05U");
    // The smallest int is written as a difference because 2147483648 alone does not fit an int.
    EXPECT_EQ(Format("%d", -2147483647 - 1), "-2147483648");
    EXPECT_EQ(Format("%5d|%-5d|", 42, 42), "   42|42   |");
    EXPECT_EQ(Format("%02X", 0x4a), "4A");
    EXPECT_EQ(Format("%x", 255u), "ff");
    EXPECT_EQ(Format("%s and %s", "this", std::string("that")), "this and that");
    EXPECT_EQ(Format("100%%"), "100%");
    EXPECT_EQ(Format("%d"), ""); // missing argument prints nothing
}

TEST(NumText, IndependentOfTheProcessLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied at once: the next setlocale call may overwrite the text the pointer leads to.
    std::string saved = previous ? previous : "C";
    // Both locales write a decimal comma, so a formatter that followed them would give
    // "48,500000".
    bool switched = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "fr_FR.UTF-8");
    EXPECT_EQ(Format("%09.6lf", 48.5), "48.500000");
    double v = 0;
    EXPECT_TRUE(tervion::ScanDouble("48.5", v));
    EXPECT_EQ(v, 48.5);
    // Restored before the skip below, which returns from the test.
    std::setlocale(LC_ALL, saved.c_str());
    if (!switched) GTEST_SKIP() << "no German or French locale installed to switch to";
}

TEST(NumText, ScanIntReadsTheLeadingNumber)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    const Case cases[] = {
        {"42", true, 42},
        {"  -7xyz", true, -7},
        {"+3", true, 3},
        {"12.9", true, 12},
        {"", false, 0},
        {"-", false, 0},
        {"abc", false, 0},
        {"2147483647", true, 2147483647},
        {"2147483648", false, 0},
        {"-2147483648", true, -2147483647 - 1},
        {"99999999999999999999", false, 0},
        // Around the short plain-digit read: nine digits, ten, digits then other text.
        {"123456789", true, 123456789},
        {"999999999x", true, 999999999},
        {"0000000042", true, 42},
        {"7,", true, 7},
        {"08 ", true, 8},
    };
    for (const Case& c : cases) {
        // No case yields 12345, so finding it again proves that a failed read left the output
        // alone.
        int v = 12345;
        EXPECT_EQ(tervion::ScanInt(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 12345) << c.text;
    }
}

TEST(NumText, ScanDoubleNeverYieldsNaNOrInfinity)
{
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // Overflow is a failure, not infinity, and "0x1p3" reads as the 0 before the x.
    const Case cases[] = {
        {"4807.038", true, 4807.038},
        {" -0.5,", true, -0.5},
        {".25", true, 0.25},
        {"+1e3", true, 1000.0},
        {"1e300", true, 1e300},
        {"1e400", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
        {"-infinity", false, 0},
        {"0x1p3", true, 0.0},
        {".", false, 0},
        {"", false, 0},
        {"M", false, 0},
        {"12abc", true, 12.0},
    };
    for (const Case& c : cases) {
        double v = -99.0;
        EXPECT_EQ(tervion::ScanDouble(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -99.0) << c.text;
    }
}

// The short way for plain decimals must give the full read's double to the last bit, at every
// length and place of the point, and leave the rest to the full read.
TEST(NumText, ScanDoubleShortWayMatchesTheFullRead)
{
    std::mt19937_64 random(7);
    for (int n = 0; n < 200000; ++n) {
        const int digits = 1 + static_cast<int>(random() % 19);
        std::string text = random() % 4 == 0 ? "-" : "";
        // Runs from -1 to digits. With 3 digits, 0 gives ".123", 2 gives "12.3", and both -1 and 3
        // leave the point out, as the loop never reaches index 3.
        const int point = static_cast<int>(random() % static_cast<unsigned>(digits + 2)) - 1; // -1: none
        for (int d = 0; d < digits; ++d) {
            if (d == point) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        if (random() % 8 == 0) text += ",N";
        // The start values differ, so two readers that wrote nothing would not compare equal.
        double fast = -1.0, full = -2.0;
        ASSERT_TRUE(tervion::ScanDouble(text, fast)) << text;
        ASSERT_TRUE(tervion::detail::ScanDoubleInFull(text, full)) << text;
        // Compared as bits because == would take -0.0 and 0.0 for the same.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(fast), std::bit_cast<std::uint64_t>(full)) << text;
    }
}

TEST(NumText, ScanHexKeepsTheLowEightBits)
{
    struct Case {
        const char* text;
        bool ok;
        unsigned value;
    };
    // Longer numbers keep their last two digits: "147" gives 0x47. "-01" is minus one, whose low
    // eight bits are 0xFF.
    const Case cases[] = {
        {"4A", true, 0x4A},   {"4a", true, 0x4A},   {"147", true, 0x47},
        {"4A\n", true, 0x4A}, {"0x4A", true, 0x4A}, {"", false, 0},
        {"\r", false, 0},     {"G1", false, 0},     {"FFFFFFFFFFFF4A", true, 0x4A},
        {"4A5", true, 0xA5},  {"4Ag", true, 0x4A},  {"0A", true, 0x0A},
        {"00x", true, 0x00},  {"1", true, 0x01},    {"-01", true, 0xFF},
    };
    for (const Case& c : cases) {
        std::uint8_t v = 0;
        EXPECT_EQ(tervion::ScanHexLow8(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(NumText, WholeTextParsesAndShortestRoundTrip)
{
    double d = 0;
    EXPECT_TRUE(tervion::ParseWholeDouble("-33.5", d));
    EXPECT_EQ(d, -33.5);
    EXPECT_FALSE(tervion::ParseWholeDouble("33.5x", d));
    // Unlike the Scan functions, the whole-text ones refuse even a leading blank.
    EXPECT_FALSE(tervion::ParseWholeDouble(" 1", d));
    int i = 0;
    EXPECT_TRUE(tervion::ParseWholeInt("-3", i));
    EXPECT_FALSE(tervion::ParseWholeInt("3.0", i));
    for (double v : {0.1, 1.0 / 3.0, 1e300, -2.2250738585072014e-308, 48.1173}) {
        double back = 0;
        ASSERT_TRUE(tervion::ParseWholeDouble(tervion::ShortestDouble(v), back));
        EXPECT_EQ(back, v);
    }
    // Shortest means no digits beyond those needed to read the value back, so not
    // "0.10000000000000001".
    EXPECT_EQ(tervion::ShortestDouble(0.1), "0.1");
}
