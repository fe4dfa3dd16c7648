// tervion-cli maps: list, add, refpoint and locate run as a script would run them.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/process.h"
#include "support/testdata.h"

namespace {

namespace fs = std::filesystem;

// Puts the program's path in front, so callers list just what follows the program name; args is
// taken by value because of that insert. Every call is a process of its own, so the steps of a
// test share state through files on disk alone.
testproc::Result Cli(std::vector<std::string> args)
{
    args.insert(args.begin(), TERVION_CLI);
    return testproc::Execute(args);
}

// The start of a PNG file of 640 x 480: all the companion reads of it.
const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x02\x80\0\0\x01\xe0\x08\x02\0\0\0", 29);

// Gives every test a directory of its own, so no database or image carries over from one test to
// the next.
class MapsCli : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X in place, so it needs a writable string. m_dir is set after
        // the check: if the directory cannot be made, it stays empty and the test body does not
        // run.
        std::string pattern = (fs::temp_directory_path() / "tervion-maps-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        // With an error_code remove_all does not throw out of TearDown; a directory that cannot be
        // removed does not fail the test.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    // Binary mode and the string's own length keep zero bytes in the content. The stream is a
    // temporary, closed at the end of its statement, so the file is complete before the program
    // under test opens it.
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    // A missing file reads as "(none)", so comparing before and after also notices a file that was
    // created or deleted.
    std::string Read(const std::string& path) const
    {
        return fs::exists(path) ? testdata::ReadFile(path) : std::string("(none)");
    }
    fs::path m_dir;
};

} // namespace

TEST_F(MapsCli, AddCalibrateListAndLocate)
{
    const std::string db = Path("MapInfo.tdb");
    const std::string image = Write("alps.png", kPng);
    // The database does not exist yet, so add has to create it. Without a name argument the map is
    // named after its file, alps.png.
    testproc::Result r = Cli({"maps", "add", db, image});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Map 0 added.\n");
    // The same image may be entered twice. The tab in this name must come out of list as a
    // backslash and a t, because tabs separate the columns there.
    r = Cli({"maps", "add", db, image, "Alps\there"});
    EXPECT_EQ(r.out, "Map 1 added.\n");

    // P1 (0, 0) at 48 N 11 E, P2 (640, 480) at 47.52 N 11.64 E; by index, then by name, newest first.
    r = Cli({"maps", "refpoint", db, "0", "0", "0", "48", "11", "top left"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Map 0: 1 reference point(s), not calibrated yet.\n");
    // Map 1 shows the same image under another name, so "alps.png" fits map 0 alone. No label is
    // given here; list then shows "Reference".
    r = Cli({"maps", "refpoint", db, "alps.png", "640", "480", "47.52", "11.64"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Map 0: 2 reference point(s), calibrated.\n");

    r = Cli({"maps", "list", db});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The point added last stands first in the row. A map that is not calibrated ends its row at
    // "no".
    EXPECT_EQ(r.out, "alps.png\t" + image +
                         "\t640\t480\tyes\t640\t480\t47.52\t11.64\tReference\t0\t0\t48\t11\ttop left\n"
                         "Alps\\there\t" +
                         image + "\t640\t480\tno\n");

    // 47.76 N 11.32 E is the middle of the image.
    r = Cli({"maps", "locate", db, "47.76", "11.32"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The points span 0.48 degrees of latitude over 480 pixels and 0.64 of longitude over 640.
    // 0.24 south and 0.32 east of P1 is half of each, hence 320 and 240.
    EXPECT_EQ(r.out, "alps.png\t320\t240\n");
    // The leading minus signs must be read as coordinates, not as options. A position that no map
    // holds is exit 1 with an empty standard output.
    r = Cli({"maps", "locate", db, "-33.5", "-70.6"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tervion-cli: " + db + ": no calibrated map holds -33.5, -70.6\n");
}

TEST_F(MapsCli, TheShippedWorldMap)
{
    const std::string world = (testdata::SourceDir() / "resources/maps/Worldmap.tdb").string();
    testproc::Result r = Cli({"maps", "list", world});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "World\tearth.jpg\t2048\t1024\tyes\t2048\t1024\t-90\t180\tSouth-east corner\t0\t0\t90\t-180\t"
                     "North-west corner\n");
    r = Cli({"maps", "locate", world, "48.137", "11.575"});
    // Pixels are cut off, not rounded: (11.575 + 180) / 360 * 2048 = 1089.8 gives 1089, and (90 -
    // 48.137) / 180 * 1024 = 238.2 gives 238.
    EXPECT_EQ(r.out, "World\t1089\t238\n");
}

TEST_F(MapsCli, FailuresWriteNothing)
{
    const std::string db = Path("db.tdb");
    const std::string image = Write("a.png", kPng);
    // Three maps result: 0 is a.png, 1 and 2 are both "twin", which makes that name ambiguous in
    // the cases below.
    ASSERT_EQ(Cli({"maps", "add", db, image}).exitCode, 0);
    ASSERT_EQ(Cli({"maps", "add", db, image, "twin"}).exitCode, 0);
    ASSERT_EQ(Cli({"maps", "add", db, image, "twin"}).exitCode, 0);
    // Map 0 gets its one point, pixel (0, 0) at 48 N 11 E. The refused points below each repeat
    // exactly one of these four values.
    ASSERT_EQ(Cli({"maps", "refpoint", db, "0", "0", "0", "48", "11"}).exitCode, 0);
    // The length is given because the literal holds zero bytes; without it the string would end at
    // the first one.
    const std::string damaged = Write("damaged.tdb", std::string("\x01\x00\x02\x00\x00", 5));
    const std::string text = Write("notes.txt", "not an image");

    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message; // in what is said on standard error
    };
    // Exit 1 is a well-formed command that its files or the catalogue's content defeat, exit 2 a
    // command line that cannot be used. "nan" belongs to the second kind, although number parsers
    // commonly accept it.
    const Case cases[] = {
        {{"maps", "list", Path("missing.tdb")}, 1, "missing.tdb: Unable to open Map-Database."},
        {{"maps", "list", damaged}, 1, "damaged.tdb: The map database is damaged: "},
        {{"maps", "add", damaged, image}, 1, "damaged.tdb: The map database is damaged: "},
        {{"maps", "add", db, text}, 1, "notes.txt: Failed to load mapfile. It is not a PNG, JPEG, GIF or BMP image."},
        {{"maps", "add", db, Path("missing.png")}, 1, "missing.png: Failed to load mapfile. "},
        {{"maps", "add", m_dir.string(), image}, 1, "Unable to open Map-Database."},
        {{"maps", "refpoint", db, "0", "0", "10", "47", "12"},
         1,
         "a.png: the point is refused: The first and the last reference point have the same x."},
        {{"maps", "refpoint", db, "0", "5", "0", "47", "12"}, 1, "the same y."},
        {{"maps", "refpoint", db, "0", "5", "5", "48", "12"}, 1, "the same latitude."},
        {{"maps", "refpoint", db, "0", "5", "5", "47", "11"}, 1, "the same longitude."},
        {{"maps", "refpoint", db, "3", "5", "5", "47", "12"}, 1, "there is no map 3 (the catalogue holds 3)"},
        {{"maps", "refpoint", db, "nameless", "5", "5", "47", "12"}, 1, "no map is named 'nameless'"},
        {{"maps", "refpoint", db, "twin", "5", "5", "47", "12"}, 1, "2 maps are named 'twin'; give the index"},
        {{"maps", "refpoint", damaged, "0", "5", "5", "47", "12"}, 1, "damaged.tdb: The map database is damaged"},
        {{"maps", "refpoint", db, "0", "5.5", "5", "47", "12"}, 2, "X and Y are whole pixel numbers"},
        {{"maps", "refpoint", db, "0", "5", "5", "north", "12"}, 2, "LAT and LON are decimal degrees"},
        {{"maps", "refpoint", db, "0", "5", "5", "47"}, 2, "maps refpoint wants"},
        {{"maps", "locate", db, "47", "nan"}, 2, "LAT and LON are decimal degrees"},
        {{"maps", "locate", db, "47"}, 2, "maps locate wants"},
        {{"maps", "add", db}, 2, "maps add wants"},
        {{"maps", "list", ""}, 2, "empty file name"},
        {{"maps", "rename", db}, 2, "unknown maps command 'rename'"},
        {{"maps"}, 2, "maps wants list, add, refpoint or locate"},
    };
    // Taken once, after the setup, so the database must still hold these bytes after the last
    // case.
    const std::string before = Read(db);
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& a : c.args) what += a + " ";
        const std::string damagedBefore = Read(damaged);
        testproc::Result r = Cli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << what << r.err;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << what << ": " << r.err;
        // rfind from position 0 can match at the start only, so this is a prefix test.
        EXPECT_EQ(r.err.rfind("tervion-cli: ", 0), 0u) << r.err;
        if (c.exitCode == 1) {
            // The first line feed must also be the last character. An empty text would pass here,
            // as both sides wrap to npos, but the prefix test has failed by then.
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        }
        EXPECT_EQ(Read(db), before) << what;
        EXPECT_EQ(Read(damaged), damagedBefore) << what;
    }
    // Listing a database that does not exist must not create it.
    EXPECT_FALSE(fs::exists(Path("missing.tdb")));
}
