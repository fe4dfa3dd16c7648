#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "nmea/linesplitter.h"
#include "support/testdata.h"

namespace {

struct Split {
    std::vector<std::string> lines;
    std::string rest;
};

Split SplitAll(CLineSplitter& s, const std::string& bytes)
{
    Split out;
    for (char b : bytes)
        if (s.Push(b)) out.lines.emplace_back(s.Line());
    out.rest = s.TakeRest();
    return out;
}

// The same through Feed and Next, handed over in buffers of block bytes (the last one shorter).
Split SplitBlocks(CLineSplitter& s, const std::string& bytes, std::size_t block)
{
    Split out;
    for (std::size_t at = 0; at < bytes.size(); at += block) {
        s.Feed(bytes.data() + at, std::min(block, bytes.size() - at));
        std::string_view line;
        while (s.Next(line)) out.lines.emplace_back(line);
    }
    out.rest = s.TakeRest();
    return out;
}

std::string X(std::size_t n) { return std::string(n, 'x'); }

} // namespace

TEST(LineSplitter, Cases)
{
    using namespace std::string_literals;
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
        std::string rest;
    };
    const Case cases[] = {
        {"", {}, ""},
        {"abc", {}, "abc"},
        {"abc\n", {"abc\n"}, ""},
        {"a\r\nb\r\n", {"a\r\n", "b\r\n"}, ""},
        {"a\nb", {"a\n"}, "b"},
        {"\n\n", {"\n", "\n"}, ""},
        {"a\rb\r", {}, "a\rb\r"}, // CR alone ends nothing
        {"a\0b\0\n"s, {"ab\n"}, ""},
        {"\0\0\0"s, {}, ""},
        {X(81) + "\n", {X(81) + "\n"}, ""}, // 82 bytes with the LF
        {X(82), {X(82)}, ""},
        {X(82) + "\n", {X(82), "\n"}, ""},
        {X(80) + "\r\n", {X(80) + "\r\n"}, ""},
        {X(81) + "\r\n", {X(81) + "\r", "\n"}, ""},
        {X(200), {X(82), X(82)}, X(36)},
        {X(100) + "\nab", {X(82), X(18) + "\n"}, "ab"},
        // Dropped NUL bytes do not count toward the limit.
        {std::string(100, '\0') + X(81) + "\n", {X(81) + "\n"}, ""},
    };
    // Lines of every length up to the limit, one after the other: the line feed at every place
    // of the in-place search.
    Case everyLength;
    for (std::size_t n = 0; n < CLineSplitter::kMaxLine; ++n) {
        everyLength.lines.push_back(X(n) + "\n");
        everyLength.bytes += everyLength.lines.back();
    }
    everyLength.bytes += X(90);
    everyLength.lines.push_back(X(82));
    everyLength.rest = X(8);
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back(everyLength);
    for (const Case& c : all) {
        CLineSplitter s;
        Split got = SplitAll(s, c.bytes);
        EXPECT_EQ(got.lines, c.lines) << c.bytes.size() << " bytes";
        EXPECT_EQ(got.rest, c.rest) << c.bytes.size() << " bytes";
        // Buffers of every size cut lines, NUL runs and the 82-byte limit at every place.
        for (std::size_t block = 1; block <= c.bytes.size() + 1; ++block) {
            Split blocks = SplitBlocks(s, c.bytes, block);
            EXPECT_EQ(blocks.lines, c.lines) << c.bytes.size() << " bytes in blocks of " << block;
            EXPECT_EQ(blocks.rest, c.rest) << c.bytes.size() << " bytes in blocks of " << block;
        }
    }
}

// A line that lies whole inside the buffer is handed out in place; one that began in the buffer
// before is the splitter's own copy, whole.
TEST(LineSplitter, NextHandsOutViewsIntoTheBuffer)
{
    CLineSplitter s;
    const std::string first = "$GPGGA,1\r\n$GPR", second = "MC,2\r\n$GPVTG,3\r\n";
    std::string_view line;
    s.Feed(first.data(), first.size());
    ASSERT_TRUE(s.Next(line));
    EXPECT_EQ(line, "$GPGGA,1\r\n");
    EXPECT_EQ(line.data(), first.data());
    EXPECT_FALSE(s.Next(line));
    EXPECT_FALSE(s.Next(line)); // used up stays used up

    s.Feed(second.data(), second.size());
    ASSERT_TRUE(s.Next(line));
    EXPECT_EQ(line, "$GPRMC,2\r\n");
    ASSERT_TRUE(s.Next(line));
    EXPECT_EQ(line, "$GPVTG,3\r\n");
    EXPECT_EQ(line.data(), second.data() + 6);
    EXPECT_FALSE(s.Next(line));
    EXPECT_EQ(s.TakeRest(), "");

    // Bytes pushed one by one and a buffer after them make one line.
    for (char b : std::string("$GP")) s.Push(b);
    const std::string tail = "GSA,4\n";
    s.Feed(tail.data(), tail.size());
    ASSERT_TRUE(s.Next(line));
    EXPECT_EQ(line, "$GPGSA,4\n");
    EXPECT_FALSE(s.Next(line));
}

// Every real log, with NUL bytes and overlong lines spliced in, cuts into the same lines whatever
// the buffers, as byte by byte.
TEST(LineSplitter, RealLogsCutAlikeInBuffersAndByteByByte)
{
    REQUIRE_SHARED_DATA();
    std::string all;
    for (const auto& path : testdata::NMEALogs()) all += testdata::ReadFile(path);
    ASSERT_FALSE(all.empty());
    std::string spliced = all.substr(0, all.size() / 2);
    for (std::size_t i = 0; i < spliced.size(); i += 997) spliced[i] = '\0';
    spliced += X(300) + "\r\n" + all.substr(all.size() / 2);

    for (const std::string* bytes : {&all, &spliced}) {
        CLineSplitter s;
        const Split expected = SplitAll(s, *bytes);
        for (std::size_t block : {std::size_t{1} << 16, std::size_t{4096}, std::size_t{1000}, std::size_t{61}}) {
            const Split got = SplitBlocks(s, *bytes, block);
            EXPECT_TRUE(got.lines == expected.lines) << "blocks of " << block;
            EXPECT_EQ(got.rest, expected.rest) << "blocks of " << block;
        }
    }
}

TEST(LineSplitter, PushReportsCompletionAndTheLineLastsUntilTheNextPush)
{
    CLineSplitter s;
    EXPECT_FALSE(s.Push('a'));
    EXPECT_FALSE(s.Push('\0'));
    EXPECT_TRUE(s.Push('\n'));
    EXPECT_EQ(s.Line(), "a\n");
    EXPECT_EQ(s.Line(), "a\n");
    EXPECT_FALSE(s.Push('b'));
    EXPECT_EQ(s.Line(), "b");
    EXPECT_TRUE(s.Push('\n'));
    EXPECT_EQ(s.Line(), "b\n");
}

TEST(LineSplitter, RestAndClear)
{
    CLineSplitter s;
    SplitAll(s, "abc\n");
    EXPECT_EQ(s.TakeRest(), ""); // a finished line is no rest
    for (char b : std::string("par")) s.Push(b);
    EXPECT_EQ(s.TakeRest(), "par");
    EXPECT_EQ(s.TakeRest(), "");
    for (char b : std::string("tial")) s.Push(b);
    s.Clear(); // after a time-out the half line is gone
    Split after = SplitAll(s, "new\n");
    EXPECT_EQ(after.lines, std::vector<std::string>{"new\n"});
    // A long line goes on in pieces after Clear as well.
    s.Clear();
    Split longer = SplitAll(s, X(83));
    EXPECT_EQ(longer.lines, std::vector<std::string>{X(82)});
    EXPECT_EQ(longer.rest, "x");
}
