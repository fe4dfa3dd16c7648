#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "nmea/checksum.h"
#include "nmea/tokenizer.h"
#include "sentencetext.h"

using nmeatest::Hex2;
using nmeatest::Sentence;

namespace {

std::vector<std::string> Fields(const CNMEATokenizer& t)
{
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(t.GetCount()));
    for (int i = 0; i < t.GetCount(); ++i) out.emplace_back(t.GetField(i));
    return out;
}

// A body whose checksum has letter digits, so that the case of the hex digits matters.
const std::string kVTG = "GPVTG,254.7,T,034.4,M,005.5,N,010.2,K";

} // namespace

// The helper everything else relies on must agree with checksums real receivers send.
TEST(Checksum, MatchesPublishedSentences)
{
    EXPECT_EQ(Sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", ""),
              "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47");
    EXPECT_EQ(Sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", ""),
              "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A");
    EXPECT_EQ(Sentence("GPVTG,054.7,T,034.4,M,005.5,N,010.2,K", ""), "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48");
    ASSERT_EQ(NMEAChecksum(kVTG), 0x4A);

    // Upper-case digits; a body inside the line being built (as the receiver commands build
    // theirs) is summed before the line grows and moves.
    std::string line = "$" + kVTG;
    line.shrink_to_fit();
    AppendNMEAChecksum(line, std::string_view(line).substr(1));
    EXPECT_EQ(line, "$" + kVTG + "*4A");
}

TEST(Tokenizer, SplitsFieldsOfACheckedLine)
{
    CNMEATokenizer t;
    ASSERT_EQ(t.Tokenize(Sentence("GPGGA,123519,4807.038,N,,E,1")), 7);
    EXPECT_EQ(Fields(t), (std::vector<std::string>{"$GPGGA", "123519", "4807.038", "N", "", "E", "1"}));
    // The checksum covers exactly what lies between '$' and '*'.
    EXPECT_EQ(t.GetChecksum(), NMEAChecksum("GPGGA,123519,4807.038,N,,E,1"));
    EXPECT_EQ(t.GetField(7), "");
    EXPECT_EQ(t.GetField(-1), "");
    EXPECT_EQ(t.GetField(1000), "");
}

TEST(Tokenizer, FramingCases)
{
    struct Case {
        std::string line;
        std::vector<std::string> fields; // empty: rejected
    };
    const Case cases[] = {
        {"", {}},
        {"\r\n", {}},
        {"no dollar, at all\r\n", {}},
        {"$", {}},
        {"junk$", {}},
        {"$GPGGA", {}}, // no field terminated
        {"$GPGGA,1,2", {"$GPGGA", "1"}},
        {"$GPGGA,1,2\r\n", {"$GPGGA", "1", "2"}},
        {"$\r\n", {"$"}},
        {"$,,\r\n", {"$", "", ""}},
        {"xy$GPRMC,1\r\n", {"$GPRMC", "1"}},
        {"$GPA,$GPB,1\r\n", {"$GPA", "$GPB", "1"}},
        // The first '$' starts the line; a later one is data.
        {"a$b$c,\r\n", {"$b$c", ""}},
    };
    CNMEATokenizer t;
    for (const Case& c : cases) {
        int n = t.Tokenize(c.line);
        EXPECT_EQ(n, static_cast<int>(c.fields.size())) << c.line;
        EXPECT_EQ(Fields(t), c.fields) << c.line;
    }
}

TEST(Tokenizer, ChecksumCases)
{
    const std::string hex = Hex2(NMEAChecksum(kVTG)); // "4A"
    const std::string wrong = Hex2(NMEAChecksum(kVTG) ^ 0x01);
    struct Case {
        std::string tail; // what follows the '*'
        bool accepted;
    };
    const Case cases[] = {
        {hex + "\r\n", true},
        {"4a\r\n", true},
        {"4A\n", true}, // a Linux log: the hex read stops at the LF
        {"4a\n", true},
        {"4A", true},      // digits that end the line are compared as they stand
        {"14A\r\n", true}, // only the low 8 bits count
        {"04A\r\n", true},
        {"4A,trailing text\r\n", true},
        {"4A*\r\n", true},
        {"4A\rgarbage after the terminator", true},
        {wrong + "\r\n", false},
        {"4B\n", false},
        {"\r\n", false}, // '*' followed directly by CR
        {"", false},
        {"\n", false},
        {"G1\r\n", false},
        {"A\r\n", false},         // one digit: 0x0A
        {"4\x1b[H4A\r\n", false}, // bytes spliced into the digits end the hex read
    };
    CNMEATokenizer t;
    for (const Case& c : cases) {
        std::string line = "$" + kVTG + "*" + c.tail;
        int n = t.Tokenize(line);
        if (c.accepted) {
            EXPECT_EQ(n, 9) << line;
            EXPECT_EQ(t.GetField(8), "K") << line;
        } else {
            EXPECT_EQ(n, 0) << line;
            EXPECT_EQ(t.GetCount(), 0) << line;
        }
    }
}

// The line is read sixteen and eight bytes at a time: a delimiter, a run of empty fields or the '*' at every
// place of a word, and lines of every length, split and sum as they would byte by byte.
TEST(Tokenizer, EveryPlaceInTheLineReadsAlike)
{
    CNMEATokenizer t;
    for (std::size_t length = 1; length <= 40; ++length) {
        for (std::size_t spacing = 1; spacing <= 9; ++spacing) {
            std::string body;
            std::vector<std::string> fields{"$"};
            for (std::size_t k = 0; k < length; ++k) {
                const bool comma = k % spacing == spacing - 1;
                body += comma ? ',' : static_cast<char>('A' + k % 26);
                if (comma)
                    fields.emplace_back();
                else
                    fields.back() += body.back();
            }
            for (const char* eol : {"\r\n", "\n", ""}) {
                const std::string line = Sentence(body, eol);
                ASSERT_EQ(t.Tokenize(line), static_cast<int>(fields.size())) << line;
                EXPECT_EQ(Fields(t), fields) << line;
                EXPECT_EQ(t.GetChecksum(), NMEAChecksum(body)) << line;
                std::string damaged = line;
                damaged[1 + length / 2] ^= 0x01;
                EXPECT_EQ(t.Tokenize(damaged), 0) << damaged;
            }
        }
    }
}

TEST(Tokenizer, ChangedDataCharacterIsRejected)
{
    std::string line = Sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    CNMEATokenizer t;
    ASSERT_GT(t.Tokenize(line), 0);
    for (std::size_t i = 1; i < line.find('*'); ++i) {
        std::string changed = line;
        changed[i] = changed[i] == '7' ? '8' : '7';
        EXPECT_EQ(t.Tokenize(changed), 0) << changed;
    }
}

// A log recorded with LF line ends must read exactly as the same log with CR LF.
TEST(Tokenizer, LineEndsDoNotChangeTheFieldsOfACheckedLine)
{
    const std::string bodies[] = {
        "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
        "GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1",
        "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W",
        "GPGSV,1,1,01,07,38,351,",
        kVTG,
    };
    CNMEATokenizer t;
    for (const std::string& body : bodies) {
        ASSERT_GT(t.Tokenize(Sentence(body, "\r\n")), 0) << body;
        const std::vector<std::string> crlf = Fields(t);
        for (const char* eol : {"\n", "", "\r"}) {
            EXPECT_GT(t.Tokenize(Sentence(body, eol)), 0) << body;
            EXPECT_EQ(Fields(t), crlf) << body;
        }
    }
}

// Without a checksum the LF that ends a Linux line must end the last field, as CR does.
TEST(Tokenizer, LoneLineFeedEndsTheLastFieldOfAnUncheckedLine)
{
    struct Case {
        const char* line;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"$GPGSV,3,3,09,32,16,070,00\n", {"$GPGSV", "3", "3", "09", "32", "16", "070", "00"}},
        {"$GPGSV,3,3,09,32,16,070,00\r\n", {"$GPGSV", "3", "3", "09", "32", "16", "070", "00"}},
        {"$GPGGA,1,2", {"$GPGGA", "1"}}, // no line end at all: the 2 is no field
        {"$\n", {"$"}},
    };
    CNMEATokenizer t;
    for (const Case& c : cases) {
        EXPECT_EQ(t.Tokenize(c.line), static_cast<int>(c.fields.size())) << c.line;
        EXPECT_EQ(Fields(t), c.fields) << c.line;
    }
}

TEST(Tokenizer, RejectedLineLeavesNoFields)
{
    CNMEATokenizer t;
    ASSERT_EQ(t.Tokenize(Sentence("GPGGA,1,2")), 3);
    EXPECT_EQ(t.Tokenize("$GPGGA,1,2*00\r\n"), 0);
    EXPECT_EQ(t.GetCount(), 0);
    EXPECT_EQ(t.GetField(0), "");
}

TEST(Tokenizer, StoredChecksumIsThatOfTheLastLineWithAStar)
{
    CNMEATokenizer t;
    t.Tokenize(Sentence("GPGGA,1"));
    EXPECT_EQ(t.GetChecksum(), NMEAChecksum("GPGGA,1"));
    t.Tokenize("$GPVTG,1,2\r\n");
    EXPECT_EQ(t.GetChecksum(), NMEAChecksum("GPGGA,1"));
    t.Tokenize("$GPGSA,3*00\r\n"); // rejected, but it had a '*'
    EXPECT_EQ(t.GetChecksum(), NMEAChecksum("GPGSA,3"));
}

TEST(Tokenizer, FieldReads)
{
    CNMEATokenizer t;
    ASSERT_EQ(t.Tokenize("$X,,12,abc,-3, 7,08,12abc,2147483647,-2147483648,2147483648,"
                         "99999999999,1.5,.5,-0.25,1e3,1e300,1e400,nan,inf,x1\r\n"),
              21);
    struct IntCase {
        int field;
        bool read;
        int value;
    };
    const IntCase ints[] = {
        {1, false, 0},  {2, true, 12},         {3, false, 0},
        {4, true, -3},  {5, true, 7},          {6, true, 8},
        {7, true, 12},  {8, true, 2147483647}, {9, true, -2147483647 - 1},
        {10, false, 0}, {11, false, 0},        {12, true, 1},
        {20, false, 0}, {21, false, 0}, // absent
    };
    for (const IntCase& c : ints) {
        int out = 4711;
        EXPECT_EQ(t.GetInt(c.field, out), c.read ? 1 : 0) << t.GetField(c.field);
        EXPECT_EQ(out, c.read ? c.value : 4711) << t.GetField(c.field);
    }
    struct DoubleCase {
        int field;
        bool read;
        double value;
    };
    const DoubleCase doubles[] = {
        {1, false, 0},     {2, true, 12},    {3, false, 0},     {12, true, 1.5}, {13, true, 0.5},
        {14, true, -0.25}, {15, true, 1000}, {16, true, 1e300}, {17, false, 0},  {18, false, 0},
        {19, false, 0},    {20, false, 0},   {21, false, 0},
    };
    for (const DoubleCase& c : doubles) {
        double out = 47.11;
        EXPECT_EQ(t.GetDouble(c.field, out), c.read ? 1 : 0) << t.GetField(c.field);
        EXPECT_EQ(out, c.read ? c.value : 47.11) << t.GetField(c.field);
    }
    // A text read always assigns, empty for an empty or absent field.
    std::string s = "old";
    t.GetString(1, s);
    EXPECT_EQ(s, "");
    s = "old";
    t.GetString(40, s);
    EXPECT_EQ(s, "");
    t.GetString(3, s);
    EXPECT_EQ(s, "abc");
}

TEST(Tokenizer, FieldsOutliveTheCallersBuffer)
{
    CNMEATokenizer t;
    {
        std::string line = Sentence("GPRMC,123519,A");
        ASSERT_EQ(t.Tokenize(line), 3);
        line.assign(line.size(), 'x');
    }
    EXPECT_EQ(t.GetField(1), "123519");
}
