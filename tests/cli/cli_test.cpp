// Runs the built tervion-cli as a user or a script would and checks what it prints.
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cli/statejson.h"
#include "nmea/parser.h"
#include "support/nmeatext.h"
#include "support/process.h"
#include "support/testdata.h"

namespace {

namespace fs = std::filesystem;

using testproc::Execute;
using testproc::Result;

// args is taken by value because the program's path goes in front of it. TERVION_CLI is a macro
// that must hold that path. Bytes for the program's standard input are passed by pointer, so that
// an empty input can be told from none.
Result Cli(std::vector<std::string> args, const std::string* input = nullptr)
{
    args.insert(args.begin(), TERVION_CLI);
    return Execute(args, input);
}

// For failure messages. The quotes make an empty argument visible: {"format", ""} gives 'format'
// ''.
std::string Joined(const std::vector<std::string>& args)
{
    std::string s;
    for (const std::string& a : args) s += "'" + a + "' ";
    return s;
}

using testdata::OnPath;

// "$" + body + "*" + checksum, without a line end.
std::string Sentence(std::string_view body) { return nmeatest::Sentence(body, ""); }

// A just-big-enough JSON reader: keeps number texts as written, so that a test can check that
// they read back as exactly the double that was printed.
struct Json {
    // Missing is the state of a value that was never read, and what both index operators answer
    // for something absent. A wrong key in a chain such as state["gga"]["m_position"] therefore
    // ends in a failed comparison, not in a crash.
    enum Kind { Missing, Null, Bool, Number, String, Array, Object } kind = Missing;
    bool boolean = false;
    std::string text; // the number as written, or the decoded string
    std::vector<Json> items;
    // An object's keys and values side by side: a vector of pairs would need Json complete here.
    std::vector<std::string> keys;
    // values[i] belongs to keys[i], so the two must grow together.
    std::vector<Json> values;

    // Returns a reference into this object, or to a static placeholder when the key is absent. The
    // root must therefore stay alive in a variable while its members are held by reference. Of
    // duplicate keys the first one wins.
    const Json& operator[](std::string_view key) const
    {
        static const Json missing;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key) return values[i];
        return missing;
    }
    const Json& operator[](std::size_t i) const
    {
        static const Json missing;
        return i < items.size() ? items[i] : missing;
    }
    // Anything but a number gives NaN, which equals nothing, so a comparison with an expected
    // value fails instead of passing on a default.
    double Double() const
    {
        double v = std::nan("");
        if (kind == Number) std::from_chars(text.data(), text.data() + text.size(), v);
        return v;
    }
    // The marker for a value that is no number lies outside what the tests expect. stoll stops at
    // a decimal point, so this suits whole numbers only.
    long long Int() const { return kind == Number ? std::stoll(text) : -999999; }
    // A member that is no number stays in the list as -999999 and keeps the positions right. A
    // value that is no array gives an empty list.
    std::vector<long long> Ints() const
    {
        std::vector<long long> v;
        for (const Json& j : items) v.push_back(j.Int());
        return v;
    }
};

// A recursive descent reader over a view, so the text must outlive it. Each step begins at m_i and
// leaves it behind what it consumed. A false from any step is passed straight up and ends the
// reading, with the value perhaps half filled.
class JsonReader {
public:
    explicit JsonReader(std::string_view s) : m_s(s) {}

    // Only blanks may follow the value, which admits the line feed the program prints but refuses
    // a second value or stray text after the first.
    bool Read(Json& value)
    {
        bool ok = ReadValue(value);
        Space();
        return ok && m_i == m_s.size();
    }

private:
    void Space()
    {
        while (m_i < m_s.size() && std::strchr(" \t\r\n", m_s[m_i])) ++m_i;
    }
    // Moves on only when the word matches, so callers can try one word after another from the same
    // place. At the end of the text substr gives an empty view, which matches no word.
    bool Literal(std::string_view word)
    {
        if (m_s.substr(m_i, word.size()) != word) return false;
        m_i += word.size();
        return true;
    }
    // Expects m_i on the opening quote and leaves it behind the closing one. The decoded text is
    // appended to out, which the callers hand over empty. Reaching the end of the text without a
    // closing quote is a failure.
    bool ReadString(std::string& out)
    {
        if (m_i >= m_s.size() || m_s[m_i] != '"') return false;
        for (++m_i; m_i < m_s.size(); ++m_i) {
            char c = m_s[m_i];
            if (c == '"') {
                ++m_i;
                return true;
            }
            // JSON forbids raw control characters inside strings. Without the cast, bytes from
            // 0x80 up would be negative where char is signed and be refused here too.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (++m_i >= m_s.size()) return false;
            switch (m_s[m_i]) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned code = 0;
                std::string_view hex = m_s.substr(m_i + 1, 4);
                auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), code, 16);
                if (ec != std::errc() || end != hex.data() + 4 || code > 0xFF) return false;
                out += static_cast<char>(code); // the writer escapes single bytes only
                // Leaves m_i on the last hex digit; the loop's own increment then steps past it.
                m_i += 4;
                break;
            }
            default: return false;
            }
        }
        return false;
    }
    // Chooses the kind by the first character after blanks and calls itself for members and items.
    // It appends to v, so v must be fresh, as member and item are on every round of their loops.
    bool ReadValue(Json& v)
    {
        Space();
        if (m_i >= m_s.size()) return false;
        char c = m_s[m_i];
        if (c == '{') {
            v.kind = Json::Object;
            ++m_i;
            Space();
            // An empty object is settled before the loop, which insists on a key. For the same
            // reason a comma before the closing brace is refused: after it the loop wants another
            // key.
            if (m_i < m_s.size() && m_s[m_i] == '}') return ++m_i, true;
            for (;;) {
                std::string key;
                Space();
                if (!ReadString(key)) return false;
                Space();
                if (!Literal(":")) return false;
                Json member;
                if (!ReadValue(member)) return false;
                // Key and value are stored only once both were read, so a failure between them
                // cannot shift the two lists against each other.
                v.keys.push_back(std::move(key));
                v.values.push_back(std::move(member));
                Space();
                if (Literal("}")) return true;
                if (!Literal(",")) return false;
            }
        }
        if (c == '[') {
            v.kind = Json::Array;
            ++m_i;
            Space();
            // As with objects, the empty array has to be caught here because the loop demands an
            // item first.
            if (m_i < m_s.size() && m_s[m_i] == ']') return ++m_i, true;
            for (;;) {
                Json item;
                if (!ReadValue(item)) return false;
                v.items.push_back(std::move(item));
                Space();
                if (Literal("]")) return true;
                if (!Literal(",")) return false;
            }
        }
        if (c == '"') {
            v.kind = Json::String;
            return ReadString(v.text);
        }
        // The comma operator sets the kind and then returns true. Literal compares only as many
        // characters as the word has, so in "nullx" the x is left over and the caller refuses it.
        if (Literal("null")) return v.kind = Json::Null, true;
        if (Literal("true")) return v.kind = Json::Bool, v.boolean = true, true;
        if (Literal("false")) return v.kind = Json::Bool, v.boolean = false, true;
        std::size_t start = m_i;
        while (m_i < m_s.size() && std::strchr("+-.0123456789eE", m_s[m_i])) ++m_i;
        if (m_i == start) return false;
        v.kind = Json::Number;
        v.text = std::string(m_s.substr(start, m_i - start));
        double check = 0;
        // The loop above gathers every character a number may hold in whatever order, so the text
        // still has to prove itself. "1-2" is gathered whole, but from_chars stops after the 1 and
        // the value is refused, as is one too large for a double.
        auto [end, ec] = std::from_chars(v.text.data(), v.text.data() + v.text.size(), check);
        return ec == std::errc() && end == v.text.data() + v.text.size();
    }

    std::string_view m_s;
    std::size_t m_i = 0;
};

// A failed read is reported without ending the test. The caller then gets what was read so far,
// and its lookups of the rest find Missing values.
Json ParseJson(const std::string& text)
{
    Json root;
    EXPECT_TRUE(JsonReader(text).Read(root)) << "not JSON: " << text;
    return root;
}

// The lines the reader thread would hand on: up to and including a line feed, or 82 bytes
// without one, NUL bytes dropped; an unterminated rest at the end is a line too.
std::vector<std::string> SplitLikeTheReader(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : bytes) {
        if (c == '\0') continue;
        line += c;
        // The byte is added before the check, so a line feed that is the 82nd byte still belongs
        // to its line. After 82 bytes without one the line is already closed, and the line feed
        // then becomes a line of its own.
        if (c == '\n' || line.size() == 82) {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Whether a log holds a line of one of the five types from a talker other than GP.
bool HasOtherTalkers(const std::string& bytes)
{
    // A plain text search that looks at neither checksum nor line start, so a damaged sentence
    // counts as well. A log it turns down holds no such sentence at all.
    for (const char* talker : {"GL", "GA", "GB", "BD", "GQ", "QZ", "GI", "GN"})
        for (const char* type : {"GGA", "GSA", "GSV", "RMC", "VTG"})
            if (bytes.find(std::string("$") + talker + type) != std::string::npos) return true;
    return false;
}

// The companion's reading done here: every talker by default, as the companion reads.
struct InProcess {
    // parser and counts are what StateToJson takes, while each collects what --each should print:
    // the type number of every line, or -1 for a line that is none of the five types. One pass
    // over the bytes therefore yields the expected output of both modes.
    CNMEAParser parser;
    CLineCounts counts;
    std::string each;
    explicit InProcess(const std::string& bytes, bool allSystems = true)
    {
        // Set before the first line is parsed, since it decides which talkers the parser accepts.
        parser.m_bAllSystems = allSystems;
        for (const std::string& line : SplitLikeTheReader(bytes)) {
            int type = parser.ParseLine(line);
            counts.Count(type);
            each += std::to_string(type) + "\n";
        }
    }
};

// Gives every test a directory of its own, made before it and removed after it, so tests may reuse
// file names and run side by side.
class CliTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, which is why the template is a modifiable string.
        // m_dir is set only after that has worked.
        std::string pattern = (fs::temp_directory_path() / "tervion-cli-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        // With an error code remove_all does not throw, so a failed cleanup does not turn into a
        // failed test.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        fs::path path = m_dir / name;
        // The stream is a temporary and closes at the end of this statement, so the bytes are in
        // the file before the program is started. Binary mode keeps CR LF as written. A second
        // call with the same name replaces the file.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    fs::path m_dir;
};

// One sentence of each of the five types, with a valid checksum and CR LF. The GSA has empty
// satellite fields among the filled ones, and the GSV is the first of three announced, so the
// state tests also see gaps and an unfinished group.
const std::string kGGA = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
const std::string kGSA = "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39\r\n";
const std::string kGSV = "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74\r\n";
const std::string kRMC = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";
const std::string kVTG = "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48\r\n";

} // namespace

TEST(Cli, FormatPrintsOneLine)
{
    struct Case {
        std::vector<std::string> args;
        const char* out;
    };
    // One position in every format. For format 2, 0.137154 degrees times 60 is 8.2292 minutes,
    // hence 4808.2292; for format 3, 0.22924 minutes times 60 is 13.75 seconds, hence 480813.75.
    // The fifth argument replaces " : " between the parts, and an empty one joins them directly.
    const Case cases[] = {
        {{"format", "48.137154", "11.575382", "1"}, "48.137154 N : 11.575382 E\n"},
        {{"format", "48.137154", "11.575382", "2"}, "4808.2292 N : 1134.5229 E\n"},
        {{"format", "48.137154", "11.575382", "3"}, "480813.75 N : 113431.38 E\n"},
        {{"format", "48.137154", "11.575382", "4"}, "691595.17 : 5334752.40 : 32U\n"},
        {{"format", "48.137154", "11.575382", "2", ", "}, "4808.2292 N, 1134.5229 E\n"},
        {{"format", "48.137154", "11.575382", "4", "/"}, "691595.17/5334752.40/32U\n"},
        {{"format", "48", "11", "1", ""}, "48.000000 N11.000000 E\n"},
        {{"format", "-33.9", "-70.65", "2"}, "3354.0000 S : 7039.0000 W\n"},
    };
    for (const Case& c : cases) {
        Result r = Cli(c.args);
        EXPECT_EQ(r.exitCode, 0) << Joined(c.args) << r.err;
        EXPECT_EQ(r.out, c.out) << Joined(c.args);
        EXPECT_EQ(r.err, "") << Joined(c.args);
    }
}

TEST(Cli, ConversionsAndMeasures)
{
    struct Case {
        std::vector<std::string> args;
        const char* out;
    };
    // At 60 N 5 E the zone is 32, not the 31 that six-degree strips would give, because UTM widens
    // zone 32 there. The way from 0/0 to 0/180 is half the circumference, so the radius is
    // 20038296.8825 / pi = 6378388 m. An altitude difference of 1000 m adds 500 m to it, and
    // 111323.87 * 500 / 6378388 = 8.73 m to the distance.
    const Case cases[] = {
        // Easting, northing, zone; four decimals.
        {{"utm", "48.137154", "11.575382"}, "691595.1699 5334752.3976 32U\n"},
        {{"utm", "-37.8", "175.3"}, "350334.5858 5815013.9345 60H\n"},
        {{"utm", "60", "5"}, "276979.9264 6658157.2031 32V\n"},
        // Latitude and longitude; nine decimals.
        {{"fromutm", "32U", "691595.1699", "5334752.3976"}, "48.137154001 11.575382002\n"},
        {{"fromutm", "60H", "350334.5858", "5815013.9345"}, "-37.800000001 175.300000000\n"},
        {{"fromutm", "32", "691595.1699", "5334752.3976"}, "48.137154001 11.575382002\n"},
        // Metres; four decimals; half the altitude difference widens the sphere.
        {{"distance", "48", "11", "49", "11"}, "111323.8716\n"},
        {{"distance", "48", "11", "49", "11", "0", "1000"}, "111332.5982\n"},
        {{"distance", "48", "11", "49", "11", "700", "700"}, "111323.8716\n"},
        {{"distance", "0", "0", "0", "180"}, "20038296.8825\n"},
        {{"distance", "1", "2", "1", "2", "0", "50"}, "0.0000\n"},
        {{"length", "10000", "1"}, "10000 m\n"},
        {{"length", "10000.5", "imperial"}, "6.2142 miles\n"},
        {{"length", "100000", "nautic"}, "53.996 nm\n"},
        {{"length", "-12.5", "metric"}, "-12.5 m\n"},
        {{"length", "12345.678", "1"}, "12.346 km\n"},
    };
    for (const Case& c : cases) {
        Result r = Cli(c.args);
        EXPECT_EQ(r.exitCode, 0) << Joined(c.args) << r.err;
        EXPECT_EQ(r.out, c.out) << Joined(c.args);
    }

    // A blank where the band letter belongs reads as southern.
    Result r = Cli({"fromutm", "32 U", "691595.1699", "5334752.3976"});
    // Only the sign is checked, since a northern reading of the same numbers would have none.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.substr(0, 1), "-") << r.out;
}

TEST(Cli, WrongArgumentsPrintUsageAndExit2)
{
    // Covers a missing and an unknown command, too few and too many arguments, formats just
    // outside 1 to 4, text after a number, values that are not finite, and a unit name in the
    // wrong case. A distance with five numbers is refused too: altitudes come in pairs or not at
    // all.
    const std::vector<std::string> cases[] = {
        {},
        {"bogus"},
        {"format", "48", "11"},
        {"format", "48", "11", "0"},
        {"format", "48", "11", "5"},
        {"format", "48", "11", "two"},
        {"format", "48N", "11", "1"},
        {"format", "48", "11", "1", ", ", "extra"},
        {"utm", "48"},
        {"utm", "48", "11x"},
        {"utm", "nan", "11"},
        {"utm", "48", "inf"},
        {"fromutm", "32U", "500000"},
        {"fromutm", "U", "500000", "0"},
        {"fromutm", "32U", "east", "0"},
        {"distance", "1", "2", "3"},
        {"distance", "1", "2", "3", "4", "5"},
        {"distance", "1", "2", "3", "4x"},
        {"length", "10"},
        {"length", "10", "4"},
        {"length", "10", "Metric"},
        {"length", "ten", "1"},
        {"state", "--bogus"},
        {"state", "a.nmea", "b.nmea"},
    };
    for (const auto& args : cases) {
        Result r = Cli(args);
        // Exit code 2 stands for a wrong call, 1 for a file or output that failed. Standard output
        // has to stay empty, so that a script does not take the usage text for a result.
        EXPECT_EQ(r.exitCode, 2) << Joined(args);
        EXPECT_EQ(r.out, "") << Joined(args);
        EXPECT_NE(r.err.find("usage: tervion-cli"), std::string::npos) << Joined(args) << r.err;
    }

    // Usage that was asked for is a success and goes to standard output instead.
    Result help = Cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: tervion-cli"), std::string::npos);
}

TEST_F(CliTest, StateOfAFixture)
{
    // Eight lines: one good sentence of each type, then three that must count as other. These are
    // plain text, a GGA whose checksum does not match, and a ZDA, which is valid but not among the
    // five types.
    const std::string bytes = kGGA + kGSA + kGSV + kRMC + kVTG + "garbage\n" + "$GPGGA,1,2,3*00\r\n" +
                              Sentence("GPZDA,123519,23,03,1994,00,00") + "\r\n";
    Result r = Cli({"state", WriteFile("fix.nmea", bytes)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');
    Json state = ParseJson(r.out);

    EXPECT_EQ(state["lines"].Int(), 8);
    const Json& types = state["types"];
    EXPECT_EQ(types["GGA"].Int(), 1);
    EXPECT_EQ(types["GSA"].Int(), 1);
    EXPECT_EQ(types["GSV"].Int(), 1);
    EXPECT_EQ(types["RMC"].Int(), 1);
    EXPECT_EQ(types["VTG"].Int(), 1);
    EXPECT_EQ(types["other"].Int(), 3);

    // The same lines parsed in this process give the values to compare with. The literal numbers
    // beside them guard against a mistake that both sides would share.
    InProcess expected(bytes);
    const CNMEAParser& p = expected.parser;
    // Doubles are printed so that they read back as exactly the same value.
    const Json& gga = state["gga"];
    EXPECT_EQ(gga["m_position"]["latitude"].Double(), p.m_gga.m_position.m_dLatitude);
    EXPECT_EQ(gga["m_position"]["longitude"].Double(), p.m_gga.m_position.m_dLongitude);
    EXPECT_NEAR(gga["m_position"]["latitude"].Double(), 48.1173, 1e-12);
    EXPECT_EQ(gga["m_strTime"].text, "123519");
    EXPECT_EQ(gga["m_nQuality"].Int(), 1);
    EXPECT_EQ(gga["m_nSatsUsed"].Int(), 8);
    EXPECT_EQ(gga["m_dHDOP"].Double(), 0.9);
    EXPECT_EQ(gga["m_dAltitude"].Double(), 545.4);
    EXPECT_EQ(gga["m_dGeoidSep"].Double(), 46.9);

    const Json& gsa = state["gsa"];
    EXPECT_EQ(gsa["m_strMode"].text, "A");
    EXPECT_EQ(gsa["m_nFixType"].Int(), 3);
    // An empty field keeps its place as 0 in m_anPRN, while m_usedPRNs lists only the numbers that
    // were given.
    EXPECT_EQ(gsa["m_anPRN"].Ints(), (std::vector<long long>{4, 5, 0, 9, 12, 0, 0, 24, 0, 0, 0, 0}));
    EXPECT_EQ(gsa["m_usedPRNs"].Ints(), (std::vector<long long>{4, 5, 9, 12, 24}));
    EXPECT_EQ(gsa["m_dPDOP"].Double(), 2.5);
    EXPECT_EQ(gsa["avgPDOP"].Double(), 2.5);
    EXPECT_EQ(gsa["avgHDOP"].Double(), 1.3);
    EXPECT_EQ(gsa["avgVDOP"].Double(), 2.1);

    const Json& gsv = state["gsv"];
    EXPECT_EQ(gsv["m_nMsgCount"].Int(), 3);
    EXPECT_EQ(gsv["m_nInView"].Int(), 11);
    // Only the kind is checked: it has to be printed as true or false, not as 0 or 1.
    EXPECT_EQ(gsv["m_bMore"].kind, Json::Bool);
    // The order within a record is number, elevation, azimuth and signal strength, as in the
    // sentence.
    EXPECT_EQ(gsv["m_sats"][0].Ints(), (std::vector<long long>{3, 3, 111, 0}));
    EXPECT_EQ(gsv["m_sats"][3].Ints(), (std::vector<long long>{13, 6, 292, 0}));

    const Json& rmc = state["rmc"];
    EXPECT_EQ(rmc["m_strStatus"].text, "A");
    EXPECT_EQ(rmc["m_strDate"].text, "230394");
    EXPECT_EQ(rmc["m_strMagVarDir"].text, "W");
    EXPECT_EQ(rmc["m_time"].text, "2094-03-23 12:35:19"); // two-digit years are 2000-2099
    EXPECT_EQ(rmc["m_dSpeedKmh"].Double(), p.m_rmc.m_dSpeedKmh);
    // 12 * 3600 + 35 * 60 + 19 = 45319.
    EXPECT_EQ(rmc["m_dSecondsOfDay"].Double(), 45319.0);
    EXPECT_EQ(rmc["m_position"]["latitude"].Double(), p.m_rmc.m_position.m_dLatitude);
    EXPECT_EQ(rmc["m_position"]["longitude"].Double(), p.m_rmc.m_position.m_dLongitude);

    // The whole object is what the companion's own writer makes of the same lines, in each mode.
    EXPECT_EQ(r.out, StateToJson(p, expected.counts) + "\n");
    InProcess gpsOnly(bytes, false);
    EXPECT_EQ(Cli({"state", "--gps-only", WriteFile("fix.nmea", bytes)}).out,
              StateToJson(gpsOnly.parser, gpsOnly.counts) + "\n");
}

// Every talker by default: a GN receiver gives its fix, and the satellites of every system with
// their system's name; --gps-only reads the GP talker alone.
TEST_F(CliTest, StateOfEveryTalker)
{
    // The last GSA field names the system, 1 for GPS and 3 for Galileo. Number 5 occurs in both
    // systems on purpose: the two satellites must stay apart, each marked as used by the GSA of
    // its own system.
    const std::string bytes = Sentence("GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") +
                              "\r\n" + Sentence("GNGSA,A,3,04,05,,,,,,,,,,,2.5,1.3,2.1,1") + "\r\n" +
                              Sentence("GNGSA,A,3,05,,,,,,,,,,,,2.5,1.3,2.1,3") + "\r\n" +
                              Sentence("GPGSV,1,1,03,04,15,270,41,05,40,083,,12,07,344,39,1") + "\r\n" +
                              Sentence("GAGSV,1,1,01,05,62,118,44,7") + "\r\n";
    const std::string file = WriteFile("gn.nmea", bytes);
    Json state = ParseJson(Cli({"state", file}).out);
    EXPECT_EQ(state["types"]["GGA"].Int(), 1);
    EXPECT_EQ(state["types"]["other"].Int(), 0);
    EXPECT_EQ(state["gga"]["m_nQuality"].Int(), 1);
    const Json& sats = state["satellites"];
    ASSERT_EQ(sats.items.size(), 4u) << Cli({"state", file}).out;
    struct Expected {
        const char* system;
        int prn, elevation, azimuth, snr;
        bool used;
    };
    // GPS comes first, then Galileo. The empty signal field of GPS 5 reads as -1, which differs
    // from a measured strength of 0, and GPS 12 is in view but named by no GSA.
    const Expected expected[] = {
        {"GPS", 4, 15, 270, 41, true},
        {"GPS", 5, 40, 83, -1, true},
        {"GPS", 12, 7, 344, 39, false},
        {"Galileo", 5, 62, 118, 44, true},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        const Json& s = sats[i];
        const Expected& e = expected[i];
        EXPECT_EQ(s["system"].text, e.system) << i;
        EXPECT_EQ(s["PRN"].Int(), e.prn) << i;
        EXPECT_EQ(s["elevation"].Int(), e.elevation) << i;
        EXPECT_EQ(s["azimuth"].Int(), e.azimuth) << i;
        EXPECT_EQ(s["SNR"].Int(), e.snr) << i;
        EXPECT_EQ(s["used"].boolean, e.used) << i;
    }
    EXPECT_EQ(state["satellitesInView"].Int(), 4);
    EXPECT_EQ(state["satellitesUsed"].Int(), 3);

    // Only the GPGSV is left. The GGA, both GSA and the Galileo GSV count as other, so there is no
    // fix, three satellites are in view and none of them is used.
    Json gpsOnly = ParseJson(Cli({"state", "--gps-only", file}).out);
    EXPECT_EQ(gpsOnly["types"]["GGA"].Int(), 0);
    EXPECT_EQ(gpsOnly["types"]["GSV"].Int(), 1);
    EXPECT_EQ(gpsOnly["types"]["other"].Int(), 4);
    EXPECT_EQ(gpsOnly["gga"]["m_nQuality"].Int(), 0);
    ASSERT_EQ(gpsOnly["satellites"].items.size(), 3u);
    EXPECT_FALSE(gpsOnly["satellites"][0]["used"].boolean);
    EXPECT_EQ(gpsOnly["satellitesInView"].Int(), 3);
    EXPECT_EQ(gpsOnly["satellitesUsed"].Int(), 0);
}

TEST_F(CliTest, StateBeforeAnyValueIsNull)
{
    // An empty file, a file with nothing but a fix, and one whose GSA has no PDOP. Each is a
    // success, not an error.
    for (const std::string& bytes :
         {std::string(), kGGA, kGGA + kVTG + Sentence("GPGSA,A,1,,,,,,,,,,,,,,,") + "\r\n"}) {
        Result r = Cli({"state", WriteFile("early.nmea", bytes)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        Json state = ParseJson(r.out);
        // No RMC with a usable time yet, no GSA with a PDOP yet.
        EXPECT_EQ(state["rmc"]["m_time"].kind, Json::Null) << r.out;
        // null lets a reader of the JSON tell an average that does not exist yet from one of zero.
        for (const char* key : {"avgPDOP", "avgHDOP", "avgVDOP"})
            EXPECT_EQ(state["gsa"][key].kind, Json::Null) << key << " " << r.out;
        EXPECT_EQ(state["rmc"]["m_dSecondsOfDay"].Double(), 0.0);
    }
}

TEST_F(CliTest, EachPrintsOneTypePerLine)
{
    // Three pieces: a line cut after 82 bytes goes on as a second line; the last line has no
    // line feed and still counts.
    std::string longGGA =
        Sentence("GPGGA,123520.00,4807.03800000,N,01131.00000000,E,1,08,0.90,545.40,M,46.90,M,0.0,0000") + "\r\n";
    ASSERT_GT(longGGA.size(), 82u);
    // Index 82 is the 83rd byte, so the star falls into the second piece. If it were in the first,
    // this test would no longer show that a cut sentence is read without its checksum.
    ASSERT_GE(longGGA.find('*'), 82u); // the first piece carries no checksum
    // Drops CR LF, so that the input ends in the middle of a line.
    const std::string lastVTG = kVTG.substr(0, kVTG.size() - 2);
    const std::string bytes = kRMC + "noise\n" + longGGA + kGSA + lastVTG;

    Result r = Cli({"state", "--each", WriteFile("each.nmea", bytes)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // In order: the RMC, the noise, the long GGA's first 82 bytes (still read as a GGA), its tail
    // (nothing known), the GSA and the unterminated VTG.
    EXPECT_EQ(r.out, "3\n-1\n0\n-1\n1\n4\n");
    EXPECT_EQ(r.out, InProcess(bytes).each);

    Result json = Cli({"state", WriteFile("each.nmea", bytes)});
    Json state = ParseJson(json.out);
    EXPECT_EQ(state["lines"].Int(), 6);
    EXPECT_EQ(state["types"]["other"].Int(), 2);
    EXPECT_EQ(state["types"]["VTG"].Int(), 1);

    // A line of exactly 82 bytes with its CR LF is one line; one byte more and the LF is a
    // line of its own.
    std::string body = "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
    // The other six bytes are the dollar sign, the star, two checksum digits, CR and LF. The body
    // is filled up with commas, which only add empty fields.
    body.resize(82 - 6, ',');
    const std::string exact = Sentence(body) + "\r\n";
    ASSERT_EQ(exact.size(), 82u);
    EXPECT_EQ(Cli({"state", "--each", WriteFile("82.nmea", exact)}).out, "0\n");
    // The blank in front pushes the line feed out of the first 82 bytes. The first piece is still
    // read as a GGA, and the line feed alone gives -1.
    EXPECT_EQ(Cli({"state", "--each", WriteFile("83.nmea", " " + exact)}).out, "0\n-1\n");
}

TEST_F(CliTest, EachKeepsEveryLineOfALongInput)
{
    // More output than the companion buffers at once.
    std::string bytes;
    // Every third line is a VTG: 10000 times "4" and 20000 times "-1", each with a line feed, make
    // 80000 bytes of output. The mixed pattern would also show lines that were swapped or lost.
    for (int i = 0; i < 30000; ++i) bytes += (i % 3 == 0) ? kVTG : "x\n";
    Result r = Cli({"state", "--each"}, &bytes);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, InProcess(bytes).each);
}

TEST_F(CliTest, StateReadsStandardInput)
{
    const std::string bytes = kGGA + kRMC + kGSA;
    std::string fromFile = Cli({"state", WriteFile("in.nmea", bytes)}).out;
    // Neither a file name nor a dash: standard input is the default, and both ways must print what
    // the file gives.
    Result stdinImplicit = Cli({"state"}, &bytes);
    Result stdinDash = Cli({"state", "-"}, &bytes);
    EXPECT_EQ(stdinImplicit.exitCode, 0) << stdinImplicit.err;
    EXPECT_EQ(stdinDash.exitCode, 0) << stdinDash.err;
    EXPECT_EQ(stdinImplicit.out, fromFile);
    EXPECT_EQ(stdinDash.out, fromFile);
    EXPECT_EQ(Cli({"state", "--each", "-"}, &bytes).out, "0\n3\n1\n");
}

TEST_F(CliTest, EightBitAndControlBytesStayValidJson)
{
    // No checksum, so the odd bytes reach the time text as they are.
    const std::string bytes = std::string("$GPGGA,12\xe9\x01\"\\\t,4807.038,N,01131.000,E,1\n");
    Result r = Cli({"state", WriteFile("odd.nmea", bytes)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Apart from the line feed at the end, the output must be printable ASCII. Comparing char
    // directly works whether it is signed or not: a high byte is either negative or above 0x7F,
    // and fails both ways.
    for (char c : r.out) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
    Json state = ParseJson(r.out);
    // The escapes must lead back to the very bytes that went in, quote, backslash and tab
    // included.
    EXPECT_EQ(state["gga"]["m_strTime"].text, "12\xe9\x01\"\\\t");
}

TEST_F(CliTest, UnreadableFileIsAnError)
{
    // On Linux a directory can be opened like a file and fails only when it is read, so the two
    // paths reach the error at different steps.
    for (const std::string& path : {(m_dir / "missing.nmea").string(), m_dir.string()}) {
        Result r = Cli({"state", path});
        EXPECT_EQ(r.exitCode, 1) << path;
        EXPECT_EQ(r.out, "") << path;
        EXPECT_NE(r.err.find("cannot read " + path), std::string::npos) << r.err;
    }
}

TEST_F(CliTest, OutputThatCannotBeWrittenIsAnErrorThatSaysWhy)
{
    // More than the companion buffers, so that a write fails before the last one.
    std::string many;
    for (int i = 0; i < 30000; ++i) many += kVTG;
    const std::string fix = WriteFile("fix.nmea", kGGA + kRMC);
    const std::string big = WriteFile("big.nmea", many);
    // The short outputs fit into a buffer and meet the error only when it is flushed at the end.
    // The big one meets it while lines are still being produced, and must report the same reason.
    const std::vector<std::vector<std::string>> cases = {
        {"state", fix},
        {"state", "--each", fix},
        {"state", "--each", big},
        {"format", "48.5", "11.25", "1"},
    };
    for (const auto& args : cases) {
        // A full disk, as /dev/full is one for every write.
        std::vector<std::string> shell = {"sh", "-c", "exec \"$@\" > /dev/full", "sh", TERVION_CLI};
        // The second "sh" is the script's $0, and what follows becomes "$@", so the arguments need
        // no quoting. Because of exec the exit code is that of the program itself, not of the
        // shell.
        shell.insert(shell.end(), args.begin(), args.end());
        Result r = Execute(shell);
        EXPECT_EQ(r.exitCode, 1) << Joined(args);
        EXPECT_EQ(r.err, std::string("tervion-cli: cannot write standard output: ") + std::strerror(ENOSPC) + "\n")
            << Joined(args);
    }
}

TEST(CliSharedLogs, StateIsValidJsonAndMatchesTheParser)
{
    REQUIRE_SHARED_DATA();
    const auto logs = testdata::NMEALogs();
    // Without logs the loop below would check nothing and still pass.
    ASSERT_FALSE(logs.empty());
    std::string allStates; // one JSON object per line, for one run of a real JSON parser
    int gpOnlyLogs = 0;
    for (const fs::path& log : logs) {
        const std::string bytes = testdata::ReadFile(log);
        // A log of the GP talker alone gives the same state in both modes; only the sky, which
        // the GP-only mode takes from the twelve records of the GSV table, may differ.
        if (!HasOtherTalkers(bytes)) {
            ++gpOnlyLogs;
            // Cuts the JSON where the satellites begin. This depends on the writer's exact spacing
            // and on the sky coming last; if the key were not found, the whole text would be
            // compared.
            auto withoutSky = [](const std::string& json) {
                return json.substr(0, json.find(", \"satellites\": ["));
            };
            EXPECT_EQ(withoutSky(Cli({"state", log.string()}).out),
                      withoutSky(Cli({"state", "--gps-only", log.string()}).out))
                << log.filename().string();
            EXPECT_EQ(Cli({"state", "--each", log.string()}).out,
                      Cli({"state", "--each", "--gps-only", log.string()}).out)
                << log.filename().string();
        }
        for (bool allSystems : {true, false}) {
            SCOPED_TRACE(log.filename().string() + (allSystems ? "" : " --gps-only"));
            InProcess expected(bytes, allSystems);
            std::vector<std::string> args = {"state", log.string()};
            // Options go right behind "state", before the file name. The same place is used for
            // --each further down, so that run has --each first and --gps-only after it.
            if (!allSystems) args.insert(args.begin() + 1, "--gps-only");

            Result r = Cli(args);
            ASSERT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.out, StateToJson(expected.parser, expected.counts) + "\n");
            EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "the state is one line";
            Json state = ParseJson(r.out);
            // The count covers every piece the reader hands on, so a line longer than 82 bytes
            // adds more than one.
            EXPECT_EQ(state["lines"].Int(), static_cast<long long>(SplitLikeTheReader(bytes).size()));
            EXPECT_EQ(state["gga"]["m_position"]["latitude"].Double(),
                      expected.parser.m_gga.m_position.m_dLatitude);
            EXPECT_EQ(state["rmc"]["m_position"]["longitude"].Double(),
                      expected.parser.m_rmc.m_position.m_dLongitude);
            EXPECT_EQ(state["satellites"].items.size(), expected.parser.Sky().Satellites().size());
            // Keeps the line feed, which is what separates the objects for the script at the end.
            allStates += r.out;

            args.insert(args.begin() + 1, "--each");
            Result each = Cli(args);
            ASSERT_EQ(each.exitCode, 0) << each.err;
            EXPECT_EQ(each.out, expected.each);
        }
    }

    // Makes sure the comparison of the two modes really ran on a fair number of logs and was not
    // passed over by the check for other talkers.
    EXPECT_GT(gpOnlyLogs, 15);

    // Comes last because the skip leaves the test. Failures found before it still count.
    if (!OnPath("python3")) GTEST_SKIP() << "python3 not on PATH: JSON checked by the test's own reader only";
    // Python's json takes NaN and Infinity by default, though JSON has neither; parse_constant is
    // called for them and raises. The number printed counts states from 0, two for each log: 5 is
    // the third log read with --gps-only.
    const char* script = "import json,sys\n"
                         "def constant(name): raise ValueError('not JSON: ' + name)\n"
                         "for n, line in enumerate(sys.stdin):\n"
                         "    try: json.loads(line, parse_constant=constant)\n"
                         "    except ValueError as e: print(n, e); sys.exit(1)\n";
    Result check = Execute({"python3", "-c", script}, &allStates);
    EXPECT_EQ(check.exitCode, 0) << "log number " << check.out << check.err;
}
