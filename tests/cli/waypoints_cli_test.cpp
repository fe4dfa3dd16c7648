// tervion-cli waypoints: list, import and export run as a script would run them.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/process.h"
#include "support/testdata.h"

namespace {

namespace fs = std::filesystem;

// Puts the program's path in front of args, so a test names only what a user would type after it.
// args is taken by value: the insertion changes a copy, and the argument tables below stay as
// written for the failure messages.
testproc::Result Cli(std::vector<std::string> args)
{
    args.insert(args.begin(), TERVION_CLI);
    return testproc::Execute(args);
}

// Gives each test a new directory of its own, so fixed names such as db.wdb never meet between
// tests or parallel runs. The helpers take a bare name and hand back the full path, which is what
// the program is given.
class WaypointsCli : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tervion-wpt-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    std::string Link(const std::string& name, const std::string& target) const
    {
        fs::create_symlink(target, Path(name));
        return Path(name);
    }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        // The stream is a temporary destroyed at the end of this statement, so the file is flushed
        // and closed before its path is returned and another process opens it.
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    // A database holding the waypoints of a GPX text, made through the import.
    std::string Database(const std::string& name, const std::string& gpx) const
    {
        std::string db = Path(name);
        // The GPX stays beside the database, as db.wdb.gpx for db.wdb. EXPECT is used because
        // ASSERT needs a function returning void; after a failed import the path is still returned
        // and the test goes on.
        testproc::Result r = Cli({"waypoints", "import", Write(name + ".gpx", gpx), db});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return db;
    }
    fs::path m_dir;
};

const std::string kGpx = "<gpx><wpt lat='48.137154' lon='11.575382'><name>Marienplatz</name><desc>Munich</desc></wpt>"
                         "<wpt lat='-33.5' lon='-70.65'><name>Santiago</name></wpt></gpx>";
// Each waypoint read goes to the head of the list, so Santiago, second in the GPX, is listed
// first. Coordinates print with six decimals, and the missing description leaves a line that ends
// in a tab.
const std::string kListed = "Santiago\t-33.500000\t-70.650000\t1\t\n"
                            "Marienplatz\t48.137154\t11.575382\t1\tMunich\n";

} // namespace

TEST_F(WaypointsCli, ImportListExportAndBack)
{
    std::string db = Path("new.wdb");
    testproc::Result r = Cli({"waypoints", "import", Write("a.gpx", kGpx), db});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "2 waypoint(s) successfully imported.\n");
    EXPECT_EQ(r.err, "");

    r = Cli({"waypoints", "list", db});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kListed);

    // A LOC file goes in at the head of what is there.
    std::string loc = Write("b.loc", "<?xml version='1.0'?><loc version='1.0' src='x'><waypoint>"
                                     "<name id='GC1'><![CDATA[Mill\tpond \\ \"old\"\nnorth]]></name>"
                                     "<coord lat='47.000001' lon='-8.5'/><type>Geocache</type></waypoint></loc>");
    r = Cli({"waypoints", "import", loc, db});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1 waypoint(s) successfully imported.\n");
    r = Cli({"waypoints", "list", db});
    // Tab, newline and backslash inside a name come out as backslash escapes, so a waypoint stays
    // on one line and its columns can still be split at tabs; double quotes pass unchanged. The
    // LOC type lands in the last column.
    const std::string listed = "Mill\\tpond \\\\ \"old\"\\nnorth\t47.000001\t-8.500000\t1\tGeocache\n" + kListed;
    EXPECT_EQ(r.out, listed);

    std::string gpx = Path("out.gpx");
    r = Cli({"waypoints", "export", db, gpx});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "3 waypoints successfully exported.\n");
    std::string text = testdata::ReadFile(gpx);
    EXPECT_EQ(text.rfind("<?xml version='1.0' encoding='UTF-8'?>\n<gpx version=\"1.0\"", 0), 0u) << text;
    EXPECT_NE(text.find("<wpt lat=\"-33.500000\" lon=\"-70.650000\">"), std::string::npos) << text;

    // The export read back gives the same list, in reverse order as every import does.
    std::string again = Path("again.wdb");
    r = Cli({"waypoints", "import", gpx, again});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // One import leaves the list reversed, so a second export and import is needed before it can
    // equal the first listing. The exit codes of these three runs are not compared; a failure in
    // one shows as a wrong listing at the end.
    r = Cli({"waypoints", "export", again, Path("again.gpx")});
    r = Cli({"waypoints", "import", Path("again.gpx"), Path("third.wdb")});
    r = Cli({"waypoints", "list", Path("third.wdb")});
    EXPECT_EQ(r.out, listed);
}

TEST_F(WaypointsCli, FailuresWriteNothing)
{
    std::string db = Database("db.wdb", kGpx);
    const std::string before = testdata::ReadFile(db);
    // The length is given because the second byte is zero: built from the pointer alone, the
    // string would end after one byte.
    std::string damaged = Write("damaged.wdb", std::string("\x05\x00\xff\xfe\xff\x09", 6));

    struct Case {
        std::vector<std::string> args;
        std::string message;   // in what is said on standard error
        std::string untouched; // a file that must not change (or not appear)
    };
    // Building the table already runs its Write and Link calls, so the sources exist before the
    // first command starts and need different names.
    const Case cases[] = {
        {{"waypoints", "import", Write("broken.gpx", "<gpx><wpt lat='1' lon='2'><name>x</wpt></gpx>"), db},
         "failed to load file! Line 1: ",
         db},
        {{"waypoints", "import",
          Write("laughs.gpx", "<!DOCTYPE gpx [<!ENTITY a 'aaaa'><!ENTITY b '&a;&a;&a;'>]><gpx/>"), db},
         "declares entities",
         db},
        {{"waypoints", "import", Write("wrong.loc", kGpx), db}, "import attempt failed!", db},
        {{"waypoints", "import", Path("missing.gpx"), db}, "failed to load file!", db},
        {{"waypoints", "import", Write("broken.loc", "not xml"), Path("fresh.wdb")},
         "failed to load file!",
         Path("fresh.wdb")},
        {{"waypoints", "import", Write("ok.gpx", kGpx), damaged}, "damaged.wdb: ", damaged},
        {{"waypoints", "list", damaged}, "damaged.wdb: ", damaged},
        {{"waypoints", "list", Path("missing.wdb")},
         "missing.wdb: Unable to open Waypoint-Database.",
         Path("missing.wdb")},
        {{"waypoints", "export", damaged, Path("none.gpx")}, "damaged.wdb: ", Path("none.gpx")},
        {{"waypoints", "export", db, Path("no/such/folder/x.gpx")}, "failed to save file! ", Path("no")},
        {{"waypoints", "export", db, m_dir.string()},
         "failed to save file! " + m_dir.string() + ": It is a folder.",
         db},
        // GPX written over the database being read would leave nothing to read.
        {{"waypoints", "export", db, db},
         "failed to save file! " + db + ": It is the waypoint database being exported.",
         db},
        {{"waypoints", "export", db, Link("link.gpx", db)}, "It is the waypoint database being exported.", db},
    };
    for (const Case& c : cases) {
        // A missing file is recorded as (none), so one comparison serves both for a file that must
        // keep its bytes and for one that must not appear.
        std::string was = fs::exists(c.untouched) ? testdata::ReadFile(c.untouched) : std::string("(none)");
        testproc::Result r = Cli(c.args);
        std::string what = c.args[1] + " " + c.args[2];
        EXPECT_EQ(r.exitCode, 1) << what << r.err;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << what << ": " << r.err;
        EXPECT_EQ(r.err.rfind("tervion-cli: ", 0), 0u) << r.err;
        // The first newline has to be the last character. Empty output would match here too, since
        // size() - 1 wraps round from zero to npos; the search for the message above is what
        // demands some text.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_EQ(fs::exists(c.untouched) ? testdata::ReadFile(c.untouched) : std::string("(none)"), was) << what;
    }
    EXPECT_EQ(testdata::ReadFile(db), before);

    // A file without waypoints is no failure, and leaves the database as it was.
    testproc::Result r = Cli({"waypoints", "import", Write("empty.gpx", "<gpx version='1.0'/>"), db});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "0 waypoint(s) successfully imported.\n");
    EXPECT_EQ(testdata::ReadFile(db), before);
}

TEST_F(WaypointsCli, WrongArgumentsGiveTheUsage)
{
    std::string db = Database("db.wdb", kGpx);
    // Covers a missing or unknown subcommand, too few and too many operands, an empty path and a
    // source with the wrong ending. a.txt holds valid GPX, so its name alone is the reason for
    // refusal.
    const std::vector<std::vector<std::string>> cases = {
        {"waypoints"},
        {"waypoints", "show", db},
        {"waypoints", "list"},
        {"waypoints", "list", db, db},
        {"waypoints", "list", ""},
        {"waypoints", "import", Path("a.gpx")},
        {"waypoints", "import", Write("a.txt", kGpx), db},
        {"waypoints", "import", Write("a.gpx", kGpx), db, db},
        {"waypoints", "export", db},
    };
    const std::string before = testdata::ReadFile(db);
    for (const auto& args : cases) {
        testproc::Result r = Cli(args);
        // Exit code 2 marks a command line that was not understood, against 1 for a command that
        // was understood and failed, so a script can tell them apart.
        EXPECT_EQ(r.exitCode, 2) << args.size() << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("usage: tervion-cli"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("tervion-cli waypoints import SOURCE.gpx|SOURCE.loc FILE.wdb"), std::string::npos);
    }
    EXPECT_EQ(testdata::ReadFile(db), before);
}

// What standard output and special files get: a pipe, a FIFO, a device node, a full disk.
TEST_F(WaypointsCli, SpecialTargetsAreWrittenIntoNeverReplaced)
{
    std::string db = Database("db.wdb", kGpx);

    // Standard output is the document, whole; the count goes to standard error.
    testproc::Result r = Cli({"waypoints", "export", db, "/dev/stdout"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("<?xml version='1.0' encoding='UTF-8'?>\n<gpx", 0), 0u) << r.out;
    // The closing tag and its newline are seven characters; matching the last seven shows that the
    // document is complete and that no count line follows it.
    EXPECT_EQ(r.out.substr(r.out.size() - 7), "</gpx>\n");
    EXPECT_EQ(r.err, "2 waypoints successfully exported.\n");

    // A FIFO nobody reads is refused at once instead of waited for; with a reader it is written into.
    std::string fifo = Path("fifo.gpx");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    r = Cli({"waypoints", "export", db, fifo});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("fifo.gpx: Nothing is reading from it."), std::string::npos) << r.err;
    // O_NONBLOCK lets the read end open with no writer there; without it open would wait for one,
    // and the writer starts only afterwards. The descriptor must stay open during the export,
    // since it is what gives the FIFO a reader.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    r = Cli({"waypoints", "export", db, fifo}); // the small document fits the pipe's buffer
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "2 waypoints successfully exported.\n");
    std::string read;
    char buffer[4096];
    // The exporter has ended by now, so read returns 0 once the pipe is empty and the loop stops.
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
        read.append(buffer, static_cast<std::size_t>(n));
    ::close(reader);
    EXPECT_EQ(read.rfind("<?xml", 0), 0u) << read;
    EXPECT_NE(read.find("<name>Marienplatz</name>"), std::string::npos) << read;
    EXPECT_TRUE(fs::is_fifo(fifo));

    // Device nodes made here where this user may (copies of /dev/full and /dev/null).
    const std::string full = Path("full"), null = Path("null");
    // Creating device nodes takes a privilege ordinary users lack, so failure leads to a notice
    // instead of a failed test. The nodes lie in the test directory: a program that replaced its
    // target would spoil only these copies, not the ones in /dev.
    if (::mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0 &&
        ::mknod(null.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
        r = Cli({"waypoints", "export", db, full});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("full: No space left on device"), std::string::npos) << r.err;
        r = Cli({"waypoints", "export", db, null});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "2 waypoints successfully exported.\n");
        EXPECT_TRUE(fs::is_character_file(full));
        EXPECT_TRUE(fs::is_character_file(null));
    } else {
        std::cout << "[ INFO ] no device nodes for this user; those cases not run\n";
    }
}

// Standard output on a full disk: the reason on standard error and exit 1, never silence.
TEST_F(WaypointsCli, AFullStandardOutputSaysWhy)
{
    std::string db = Database("db.wdb", kGpx);
    // These strings are pasted unquoted into a shell line, so the paths in them must hold no
    // blanks or shell characters.
    const std::vector<std::string> commands = {
        "waypoints list " + db,
        "waypoints export " + db + " /dev/stdout",
        "waypoints import " + Write("more.gpx", kGpx) + " " + db,
    };
    for (const std::string& command : commands) {
        // A shell is needed to point standard output at /dev/full, where writes fail with ENOSPC.
        // exec puts the program in the shell's place, so the exit code is its own.
        testproc::Result r = testproc::Execute(
            {"sh", "-c", "exec " + std::string(TERVION_CLI) + " " + command + " > /dev/full"});
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << command << ": " << r.err;
        EXPECT_EQ(r.err.find("Unknown error"), std::string::npos) << r.err;
    }
}

// What is written must read again: an import that would take the database past its limit (lowered
// here) is refused as a whole and the database is left as it was.
TEST_F(WaypointsCli, AnImportPastTheSizeLimitIsRefusedWhole)
{
    std::string db = Database("db.wdb", kGpx);
    const std::string before = testdata::ReadFile(db);
    std::string many = "<gpx>";
    // With the two points already held, these forty take the database past 1000 bytes but not past
    // 100000, so one source serves for both the refused and the accepted run.
    for (int i = 0; i < 40; ++i) many += "<wpt lat='1' lon='2'/>";
    many += "</gpx>";
    const std::string source = Write("many.gpx", many);
    // The variable is set for this one command only and gives the limit in bytes. Both runs use
    // the same source and database, so the refused one has to come first; after the accepted one
    // db no longer matches before.
    auto run = [&](const std::string& limit) {
        return testproc::Execute({"sh", "-c",
                                  "TERVION_LARGEST_DATABASE=" + limit + " exec " + std::string(TERVION_CLI) +
                                      " waypoints import " + source + " " + db});
    };
    testproc::Result r = run("1000");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("import attempt failed! With this file the waypoint database would be larger than 1000 bytes; "
                         "nothing was imported."),
              std::string::npos)
        << r.err;
    EXPECT_EQ(testdata::ReadFile(db), before);
    // Still readable and whole.
    r = Cli({"waypoints", "list", db});
    EXPECT_EQ(r.out, kListed);

    // Under a limit it fits, it goes in.
    r = run("100000");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The count covers the 40 points of this file, not the 42 the database then holds.
    EXPECT_EQ(r.out, "40 waypoint(s) successfully imported.\n");
}
