#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nmea/linesplitter.h"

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
    for (const Case& c : cases) {
        CLineSplitter s;
        Split got = SplitAll(s, c.bytes);
        EXPECT_EQ(got.lines, c.lines) << c.bytes.size() << " bytes";
        EXPECT_EQ(got.rest, c.rest) << c.bytes.size() << " bytes";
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
