// GPX import and export, checked against the GPX 1.0 schema (xmllint) and gpsbabel.
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "exchangefiles.h"
#include "support/filesizelimit.h"
#include "support/testdata.h"
#include "waypoints/xmlguard.h"

using namespace exchangetest;

namespace {

// Checks the export of waypoints to GPX and the import back, by comparing bytes and fields and by
// running xmllint and gpsbabel where they are installed. Tests write their files into the
// fixture's scratch folder, call ExportWaypoints or ImportWaypoints, and look at the result's
// count and error as well as the list. An import adds each waypoint at the head, so expected lists
// are in reverse order of the file. A failed import must leave the given list as it was, which
// Untouchable and ExpectUntouched check. The header text below stops short of its closing bracket,
// which the comparison adds.
const QByteArray kHeader = "<?xml version='1.0' encoding='UTF-8'?>\n"
                           "<gpx version=\"1.0\" creator=\"Tervion 1.x - https://tervion.org/\" "
                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                           "xmlns=\"http://www.topografix.com/GPX/1/0\" "
                           "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/0 "
                           "http://www.topografix.com/GPX/1/0/gpx.xsd\"";

// Names and descriptions that an XML writer must escape, or that are easy to mangle.
CWaypointList Awkward()
{
    // Beside the characters that need escaping, these cover an empty name, a character beyond the
    // first plane, the sequence ]]>, a Windows line end, outer spaces, coordinates close to their
    // limits, and the name "unnamed", which an import also gives to a waypoint without a name
    // element.
    return {
        Waypoint("Café & <Bar>", 48.137154, 11.575382, "\"quoted\" 'single'\nsecond line"),
        Waypoint("", -33.5, -70.65),
        Waypoint("Ærø → 北京 🚲", 0.000001, -179.999999, "tab\there ]]> end\r\nwindows line"),
        Waypoint("unnamed", -89.5, 180.0, "  spaced  "),
    };
}

// A document in UTF-16LE or UTF-32LE with its byte order mark, each UTF-16 unit of text as it
// is, a lone surrogate too (so UTF-32 texts here stay within the first plane).
QByteArray Encoded(const QString& text, int unitSize)
{
    // The byte order marks are FF FE and FF FE 00 00. The lengths are given because a zero byte
    // would otherwise end the text early.
    QByteArray bytes = unitSize == 2 ? QByteArray("\xff\xfe", 2) : QByteArray("\xff\xfe\0\0", 4);
    // The low byte goes first, then the high one, and UTF-32 adds two zero bytes: the letter A
    // becomes 41 00 or 41 00 00 00.
    for (QChar c : text) {
        bytes += static_cast<char>(c.unicode() & 0xff);
        bytes += static_cast<char>(c.unicode() >> 8);
        if (unitSize == 4) bytes += QByteArray(2, '\0');
    }
    return bytes;
}
QByteArray Utf16(const QString& text) { return Encoded(text, 2); }
QByteArray Utf32(const QString& text) { return Encoded(text, 4); }

// Gives the tests their suite name. GoogleTest builds a new fixture for each test, so each has its
// own scratch folder, which QTemporaryDir removes at the end.
class Gpx : public ExchangeTest {};

} // namespace

TEST_F(Gpx, ExportWritesTheDocumentHeadFirst)
{
    // The second longitude rounds to zero at six decimals but keeps its sign, so the file has
    // -0.000000. This waypoint has no description, and no desc element is written for it.
    CWaypointList list = {Waypoint("first", 47.5, 8.25, "with <desc>"), Waypoint("second", -33.5, -0.0000004)};
    list.front().m_dRadius = 30.0; // neither radius nor altitude is written
    list.front().m_position.m_dAltitude = 812.0;
    QString path = PathOf("out.gpx");
    CExportResult result = ExportWaypoints(list, path);
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.CountMessage(), "2 waypoints successfully exported.");
    // Compares the whole file byte by byte, so any change of indentation, attribute order or line
    // end shows up here.
    EXPECT_EQ(ReadAll(path), kHeader + ">\n"
                                       "    <wpt lat=\"47.500000\" lon=\"8.250000\">\n"
                                       "        <name>first</name>\n"
                                       "        <desc>with &lt;desc&gt;</desc>\n"
                                       "    </wpt>\n"
                                       "    <wpt lat=\"-33.500000\" lon=\"-0.000000\">\n"
                                       "        <name>second</name>\n"
                                       "    </wpt>\n"
                                       "</gpx>\n");

    // An empty list is no error: a document without waypoints is written. The third argument takes
    // the place of the default link in the creator attribute.
    CWaypointList none;
    result = ExportWaypoints(none, path, "http://example.org/x");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.CountMessage(), "0 waypoints successfully exported.");
    QByteArray empty = ReadAll(path);
    EXPECT_TRUE(empty.contains("creator=\"Tervion 1.x - http://example.org/x\"")) << empty.toStdString();
    EXPECT_FALSE(empty.contains("<wpt")) << empty.toStdString();
}

TEST_F(Gpx, ExportThatCannotBeWrittenSaysSoAndLeavesTheOldFile)
{
    CWaypointList list = Awkward();
    QString existing = Write("old.gpx", "old contents");
    // Two ways to fail at opening: a folder that does not exist, and a path that is itself a
    // folder.
    const QString targets[] = {PathOf("missing-folder/out.gpx"), m_dir.path()};
    for (const QString& target : targets) {
        CExportResult result = ExportWaypoints(list, target);
        EXPECT_FALSE(result.ok) << target.toStdString();
        EXPECT_EQ(result.count, 0);
        // The message gives the target's path and then the reason, whose wording is left open
        // here.
        EXPECT_TRUE(result.error.startsWith("failed to save file!\n\n" + target + ": "))
            << result.error.toStdString();
    }
    EXPECT_EQ(ReadAll(existing), "old contents");
    // The same list can be written once the target allows it, so the failures above came from the
    // targets and not from the waypoints.
    EXPECT_TRUE(ExportWaypoints(list, existing).ok);
    EXPECT_NE(ReadAll(existing), "old contents");
}

TEST_F(Gpx, ExportOnAFullDiskSaysSoAndLeavesTheOldFile)
{
    // Writes past 1 KiB fail with EFBIG, as on a full disk. A small document is written only when
    // the file is committed; a large one fails while it is written.
    for (int copies : {2, 100}) {
        SCOPED_TRACE(copies);
        CWaypointList list;
        // splice moves the waypoints of a new Awkward() list to the end, so 2 copies make 8
        // waypoints and 100 make 400.
        for (int i = 0; i < copies; ++i) list.splice(list.end(), Awkward());
        const QString existing = Write("old.gpx", "old contents");
        CExportResult result;
        {
            // The limit object lives only for the export, so it is gone before the checks and
            // before the next round writes its files. The result is declared outside the block to
            // outlast it.
            CFileSizeLimit limit(1024);
            ASSERT_TRUE(limit.Ok());
            result = ExportWaypoints(list, existing);
        }
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.count, 0);
        EXPECT_TRUE(result.error.startsWith("failed to save file!\n\n" + existing + ": "))
            << result.error.toStdString();
        EXPECT_EQ(ReadAll(existing), "old contents");
        // The failed export must not leave a half-written temporary file next to the old one.
        EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"old.gpx"});
    }
}

TEST_F(Gpx, ExportedFileImportsWithTheSameWaypoints)
{
    CWaypointList original = Awkward();
    original.front().m_dRadius = 25.0;
    QString path = PathOf("round.gpx");
    ASSERT_TRUE(ExportWaypoints(original, path).ok);

    // Starts with one waypoint in the list, to show that an import adds to it and does not replace
    // it.
    CWaypointList list = Untouchable();
    CImportResult result = ImportWaypoints(path, WaypointFileType::GPX, list);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.count, 4);
    EXPECT_EQ(result.CountMessage(), "4 waypoint(s) successfully imported.");
    // Each imported waypoint went to the head: the file's last one is first, and the old one last.
    std::vector<CWaypoint> got = Items(list);
    // Reversed, because each waypoint read is put before the ones already there.
    std::vector<CWaypoint> want(original.rbegin(), original.rend());
    ASSERT_EQ(got.size(), 5u);
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].m_strName, want[i].m_strName) << i;
        // XML readers turn a raw CR LF into a plain LF, so the third description comes back equal
        // only if its CR was written as a character reference.
        EXPECT_EQ(got[i].m_strDescription, want[i].m_strDescription) << i;
        // Six decimals are written, so rounding moves a value by at most half of the last one,
        // 0.0000005 degrees.
        EXPECT_NEAR(got[i].m_position.m_dLatitude, want[i].m_position.m_dLatitude, 5e-7) << i;
        EXPECT_NEAR(got[i].m_position.m_dLongitude, want[i].m_position.m_dLongitude, 5e-7) << i;
        EXPECT_EQ(got[i].m_position.m_dAltitude, 0.0);
        // The radius of 25 set above is not in the file, so an imported waypoint gets the default
        // of 1.
        EXPECT_EQ(got[i].m_dRadius, 1.0) << i;
    }
    EXPECT_EQ(got[4].m_strName, "home");

    // No duplicate test: a second import adds them again.
    EXPECT_EQ(ImportWaypoints(path, WaypointFileType::GPX, list).count, 4);
    // One old waypoint and twice the four from the file.
    EXPECT_EQ(list.size(), 9u);
}

TEST_F(Gpx, ExportValidatesAgainstTheGpx10Schema)
{
    // Skips or fails this test from inside the macro, so the lines below can rely on the shared
    // folder being there.
    REQUIRE_SHARED_DATA();
    if (!testdata::OnPath("xmllint")) GTEST_SKIP() << "xmllint not installed";
    QString schema = QString::fromStdString((testdata::SharedDir() / "gpx" / "gpx10.xsd").string());
    ASSERT_TRUE(QFileInfo::exists(schema));
    // Characters XML cannot carry are left out rather than making the file unreadable.
    CWaypointList unwritable = {
        Waypoint(QString("bell\x07") + QChar(0xD800) + "ring", 1, 2, QString(QChar(0xFFFF)) + "x\x1b")};
    // XML 1.0 allows neither most control characters nor lone surrogates nor U+FFFF. The list with
    // them stands last on purpose: the file it leaves behind is read back after the loop.
    CWaypointList lists[] = {Awkward(), {}, unwritable};
    for (const CWaypointList& list : lists) {
        QString path = PathOf("valid.gpx");
        ASSERT_TRUE(ExportWaypoints(list, path).ok);
        // xmllint returns 0 only if the file is well-formed and matches the schema. The nonet
        // option keeps it from loading anything over the network.
        ToolRun run = RunTool("xmllint", {"--noout", "--nonet", "--schema", schema, path});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString() << ReadAll(path).toStdString();
    }
    CWaypointList back;
    ASSERT_EQ(ImportWaypoints(PathOf("valid.gpx"), WaypointFileType::GPX, back).count, 1);
    // Only the forbidden characters are gone; the text on both sides of them has closed up.
    EXPECT_EQ(back.front().m_strName, "bellring");
    EXPECT_EQ(back.front().m_strDescription, "x");
}

TEST_F(Gpx, GpsbabelReadsTheExportAlike)
{
    if (!testdata::OnPath("gpsbabel")) GTEST_SKIP() << "gpsbabel not installed";
    CWaypointList list = Awkward();
    list.erase(std::next(list.begin())); // gpsbabel invents a name for an empty one
    QString path = PathOf("babel.gpx");
    ASSERT_TRUE(ExportWaypoints(list, path).ok);
    // A dash as the output file sends the table to standard output, where RunTool collects it.
    ToolRun run = RunTool("gpsbabel", {"-i", "gpx", "-f", path, "-o", "unicsv", "-F", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    QStringList lines = QString::fromUtf8(run.out).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    // One header line and one line for each waypoint. SkipEmptyParts drops the empty piece after
    // the last line break.
    ASSERT_EQ(lines.size(), 1 + static_cast<qsizetype>(list.size())) << run.out.toStdString();
    QStringList header = CsvFields(lines[0]);
    // The columns are found by their titles, so the test does not depend on the order in which
    // gpsbabel writes them. indexOf gives -1 for a missing title, which the next check catches.
    qsizetype lat = header.indexOf("Latitude"), lon = header.indexOf("Longitude"), name = header.indexOf("Name");
    ASSERT_TRUE(lat >= 0 && lon >= 0 && name >= 0) << lines[0].toStdString();
    std::vector<CWaypoint> want = Items(list);
    for (std::size_t i = 0; i < want.size(); ++i) {
        QStringList f = CsvFields(lines[static_cast<qsizetype>(i) + 1]);
        // Ensures that the largest of the three indices exists before the fields are taken from
        // the line.
        ASSERT_GT(f.size(), std::max({lat, lon, name})) << lines[static_cast<qsizetype>(i) + 1].toStdString();
        EXPECT_EQ(f[name], want[i].m_strName);
        EXPECT_NEAR(f[lat].toDouble(), want[i].m_position.m_dLatitude, 5e-7);
        EXPECT_NEAR(f[lon].toDouble(), want[i].m_position.m_dLongitude, 5e-7);
    }
}

TEST_F(Gpx, FilesMadeByGpsbabelImport)
{
    if (!testdata::OnPath("gpsbabel")) GTEST_SKIP() << "gpsbabel not installed";
    // The second description is quoted because it has a comma inside, and the first one has an
    // ampersand, which gpsbabel must escape in the GPX file.
    const QByteArray csv = "Name,Latitude,Longitude,Description\n"
                           "CAFE1,48.137154,11.575382,Marienplatz & cafe\n"
                           "SOUTH,-33.500000,-70.650000,\"Santiago, Chile\"\n";
    // The second format asks for GPX 1.1, whose elements are in another namespace than those of
    // 1.0; both must be read alike.
    for (const char* format : {"gpx", "gpx,gpxver=1.1"}) {
        SCOPED_TRACE(format);
        QString path = MadeByGpsbabel(csv, format, "babel.gpx");
        CWaypointList list;
        CImportResult result = ImportWaypoints(path, WaypointFileType::GPX, list);
        EXPECT_EQ(result.error, "");
        ASSERT_EQ(result.count, 2) << ReadAll(path).toStdString();
        std::vector<CWaypoint> got = Items(list);
        // SOUTH is the last in the file, so it is at the head of the list.
        EXPECT_EQ(got[0].m_strName, "SOUTH");
        EXPECT_EQ(got[0].m_strDescription, "Santiago, Chile");
        EXPECT_DOUBLE_EQ(got[0].m_position.m_dLatitude, -33.5);
        EXPECT_DOUBLE_EQ(got[0].m_position.m_dLongitude, -70.65);
        EXPECT_EQ(got[1].m_strName, "CAFE1");
        EXPECT_EQ(got[1].m_strDescription, "Marienplatz & cafe");
        EXPECT_DOUBLE_EQ(got[1].m_position.m_dLatitude, 48.137154);
        EXPECT_DOUBLE_EQ(got[1].m_position.m_dLongitude, 11.575382);
    }
}

TEST_F(Gpx, WhatIsReadFromAWaypoint)
{
    struct Case {
        const char* what;
        QByteArray doc;
        std::vector<CWaypoint> want; // head of the list first
    };
    // The rules these cases fix: elements count in either GPX namespace or in none, with or
    // without a prefix. The first name and desc win, and the text of their child elements belongs
    // to them. No name element gives "unnamed", but an empty one stays empty. Numbers are read as
    // far as they go, so " 12.5abc" gives 12.5 and 1e1 gives 10, while north and nan give 0.
    const Case cases[] = {
        {"GPX 1.1",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><gpx version=\"1.1\" creator=\"x\" "
         "xmlns=\"http://www.topografix.com/GPX/1/1\"><metadata><name>file name</name></metadata>"
         "<wpt lat=\"1.25\" lon=\"2.5\"><ele>300</ele><name>A</name><cmt>c</cmt><desc>d</desc></wpt></gpx>",
         {Waypoint("A", 1.25, 2.5, "d")}},
        {"no namespace",
         "<gpx><wpt lat='-1' lon='-2'><name>N</name></wpt><wpt lat='3' lon='4'><desc>only desc</desc></wpt></gpx>",
         {Waypoint("unnamed", 3, 4, "only desc"), Waypoint("N", -1, -2)}},
        {"prefixed GPX namespace",
         "<g:gpx xmlns:g='http://www.topografix.com/GPX/1/0'><g:wpt lat='5' lon='6'><g:name>P</g:name></g:wpt></g:gpx>",
         {Waypoint("P", 5, 6)}},
        {"first name and desc only, text of children and CDATA included",
         "<gpx><wpt lat='1' lon='1'><name>a<b>b</b><![CDATA[<c>]]></name><name>2nd</name>"
         "<desc>x &amp; y&#x21;</desc><desc>2nd</desc></wpt></gpx>",
         {Waypoint("ab<c>", 1, 1, "x & y!")}},
        {"empty name stays empty", "<gpx><wpt lat='1' lon='2'><name/></wpt></gpx>", {Waypoint("", 1, 2)}},
        {"lat and lon read as %lf; missing or no number gives 0",
         "<gpx><wpt lat=' 12.5abc' lon='1e1'><name>a</name></wpt><wpt><name>b</name></wpt>"
         "<wpt lat='north' lon='nan'><name>c</name></wpt></gpx>",
         {Waypoint("c", 0, 0), Waypoint("b", 0, 0), Waypoint("a", 12.5, 10)}},
        {"only /gpx/wpt: route and track points, extensions and foreign namespaces are not waypoints",
         "<gpx xmlns='http://www.topografix.com/GPX/1/1' xmlns:x='urn:x'>"
         "<rte><rtept lat='1' lon='1'><name>r</name></rtept></rte>"
         "<trk><trkseg><trkpt lat='2' lon='2'><name>t</name></trkpt></trkseg></trk>"
         "<extensions><wpt lat='3' lon='3'><name>e</name></wpt></extensions>"
         "<x:wpt lat='4' lon='4'><name>f</name></x:wpt>"
         "<wpt lat='5' lon='5'><x:name>foreign</x:name><extensions><name>deep</name></extensions></wpt></gpx>",
         {Waypoint("unnamed", 5, 5)}},
        {"no waypoints at all", "<gpx version='1.0'><trk><name>just a track</name></trk></gpx>", {}},
        {"another encoding",
         QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?><gpx><wpt lat='1' lon='2'><name>M\xfcnchen</name></wpt></gpx>"),
         {Waypoint("München", 1, 2)}},
        {"UTF-16, a character beyond the first plane",
         Utf16("<gpx><wpt lat='1' lon='2'><name>北京 🚲</name><desc>🚲</desc></wpt></gpx>"),
         {Waypoint("北京 🚲", 1, 2, "🚲")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same file and is read into a new list, so no waypoint carries
        // over.
        QString path = Write("case.gpx", c.doc);
        CWaypointList list;
        CImportResult result = ImportWaypoints(path, WaypointFileType::GPX, list);
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.count, static_cast<int>(c.want.size()));
        std::vector<CWaypoint> got = Items(list);
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].m_strName, c.want[i].m_strName) << i;
            EXPECT_EQ(got[i].m_strDescription, c.want[i].m_strDescription) << i;
            // Compared exactly, since the file and the expected value are the same short decimals
            // and nothing is rounded in between.
            EXPECT_EQ(got[i].m_position.m_dLatitude, c.want[i].m_position.m_dLatitude) << i;
            EXPECT_EQ(got[i].m_position.m_dLongitude, c.want[i].m_position.m_dLongitude) << i;
            EXPECT_EQ(got[i].m_dRadius, 1.0);
        }
    }
}

// Files that must not load: each says why (with the line where the reader stopped), adds nothing,
// does not crash, and never lets a byte of a file it points at through.
TEST_F(Gpx, HostileAndBrokenFilesAddNothing)
{
    // Well-formed XML, but 100000 levels deep. A reader that calls itself for each level could run
    // out of stack, so the depth has to be refused early.
    QByteArray deep = "<gpx><wpt lat='1' lon='2'><name>";
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    for (int i = 0; i < 100000; ++i) deep += "</a>";
    deep += "</name></wpt></gpx>";
    // Builds 300000 letters x and turns every three of them into an opening tag, which makes
    // 100000 levels that are not closed.
    QByteArray unclosed = "<gpx>" + QByteArray(qsizetype{100000} * 3, 'x').replace("xxx", "<a>");

    QByteArray laughs = "<?xml version='1.0'?>\n<!DOCTYPE gpx [\n<!ENTITY lol0 'lol'>\n";
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY lol" + QByteArray::number(i) + " '";
        for (int j = 0; j < 10; ++j) laughs += "&lol" + QByteArray::number(i - 1) + ";";
        laughs += "'>\n";
    }
    laughs += "]>\n<gpx><wpt lat='1' lon='2'><name>&lol9;</name></wpt></gpx>";

    // One element, many attributes: the reader's own work grows with their square.
    auto attributes = [](int n) {
        QByteArray doc = "<gpx>\n<wpt lat='1' lon='2' ";
        for (int i = 0; i < n; ++i) doc += "a" + QByteArray::number(i) + "='' ";
        return doc + "><name>n</name></wpt></gpx>";
    };
    // One character over the bound, in a single run of text.
    const QByteArray longText = "<gpx><wpt lat='1' lon='2'><name>" + QByteArray(CXmlGuard::kMaxPiece + 1, 'x') +
                                "</name></wpt></gpx>";
    const QByteArray longComment = "<gpx>\n\n<!--" + QByteArray(CXmlGuard::kMaxPiece, '-').replace("--", "- ") +
                                   "--></gpx>";
    // The value alone has as many characters as the bound allows, so the rest of the tag takes it
    // over.
    const QByteArray longValue = "<gpx><wpt lat='1' lon='" + QByteArray(CXmlGuard::kMaxPiece, '2') + "'/></gpx>";
    // Each run of text has only four characters, but there are 262145 of them, together 1048580,
    // four more than the bound of 1048576. So the sum over the whole name has to be limited, and
    // not just each piece.
    QByteArray pieces = "<gpx><wpt lat='1' lon='2'><name>";
    for (int i = 0; i < CXmlGuard::kMaxPiece / 4 + 1; ++i) pieces += "abcd<b/>";
    pieces += "</name></wpt></gpx>";

    CWaypointList exported = Awkward();
    QString full = PathOf("full.gpx");
    ASSERT_TRUE(ExportWaypoints(exported, full).ok);
    // A real export, which the truncated case below cuts after two thirds, so the document is
    // never closed.
    QByteArray whole = ReadAll(full);

    struct Case {
        const char* what;
        QByteArray doc;
        const char* start; // the message begins with this
        bool withLine;
    };
    // Two kinds of failure: a file that is refused or cannot be parsed says "failed to load file!"
    // with a line, while well-formed XML with another root element says "import attempt failed!"
    // without one. Where the rest of the message is the reader's own wording, only the beginning
    // is given.
    const Case cases[] = {
        {"100000 levels inside a name", deep, "failed to load file!\n\nLine 1: Elements are nested", true},
        {"100000 unclosed levels", unclosed, "failed to load file!\n\nLine 1: Elements are nested", true},
        {"billion laughs", laughs, "failed to load file!\n\nLine 13: The file declares entities", true},
        {"external entity",
         "<?xml version='1.0'?>\n<!DOCTYPE gpx [<!ENTITY xxe SYSTEM 'file:///etc/passwd'>]>\n"
         "<gpx><wpt lat='1' lon='2'><name>&xxe;</name><desc>&xxe;</desc></wpt></gpx>",
         "failed to load file!\n\nLine 2: The file declares entities", true},
        {"external parameter entity",
         "<?xml version='1.0'?>\n<!DOCTYPE gpx [<!ENTITY % xxe SYSTEM 'file:///etc/passwd'> %xxe;]>\n"
         "<gpx><wpt lat='1' lon='2'><name>n</name></wpt></gpx>",
         "failed to load file!\n\nLine ", true},
        {"undeclared entity", "<gpx>\n<wpt lat='1' lon='2'><name>&passwd;</name></wpt></gpx>",
         "failed to load file!\n\nLine 2: ", true},
        {"truncated", whole.left(whole.size() * 2 / 3), "failed to load file!\n\nLine ", true},
        {"second waypoint broken",
         "<gpx>\n<wpt lat='1' lon='2'><name>ok</name></wpt>\n<wpt lat='3'><name>x</nam></wpt></gpx>",
         "failed to load file!\n\nLine 3: ", true},
        {"not XML", "Name,Latitude,Longitude\nA,1,2\n", "failed to load file!\n\nLine 1: ", true},
        {"binary", QByteArray("\x00\x01\xff\xfe\x89PNG\r\n", 10), "failed to load file!\n\nLine ", true},
        // Qt's UTF-16 and UTF-32 decoders pass a lone surrogate on; a broken UTF-8 sequence they refuse.
        {"UTF-16, a lone surrogate in a name",
         Utf16("<gpx>\n<wpt lat='1' lon='2'><name>a" + QString(QChar(0xD800)) + "b</name></wpt></gpx>"),
         "failed to load file!\n\nLine 2: Encountered incorrectly encoded content.", true},
        {"UTF-32, a lone surrogate in a description",
         Utf32("<gpx><wpt lat='1' lon='2'><name>n</name><desc>" + QString(QChar(0xDC00)) + "</desc></wpt></gpx>"),
         "failed to load file!\n\nLine 1: Encountered incorrectly encoded content.", true},
        {"UTF-8, a surrogate encoded", "<gpx><wpt lat='1' lon='2'><name>a\xed\xa0\x80</name></wpt></gpx>",
         "failed to load file!\n\nLine 1: Encountered incorrectly encoded content.", true},
        {"empty", "", "failed to load file!\n\nLine ", true},
        {"1001 attributes", attributes(1001),
         "failed to load file!\n\nLine 2: An element has more than 1000 attributes.", true},
        {"50000 attributes", attributes(50000),
         "failed to load file!\n\nLine 2: An element has more than 1000 attributes.", true},
        {"50000 attributes in UTF-16", Utf16(QString::fromLatin1(attributes(50000))),
         "failed to load file!\n\nLine 2: An element has more than 1000 attributes.", true},
        {"attribute defaults declared", "<!DOCTYPE gpx [<!ATTLIST wpt a CDATA 'x' b CDATA 'y'>]><gpx><wpt/></gpx>",
         "failed to load file!\n\nLine 1: The file declares attribute lists", true},
        {"a text of more than a MiB", longText,
         "failed to load file!\n\nLine 1: A text is longer than 1048576 characters.", true},
        {"a comment of more than a MiB", longComment,
         "failed to load file!\n\nLine 3: A comment or declaration is longer than 1048576 characters.", true},
        {"an attribute of more than a MiB", longValue,
         "failed to load file!\n\nLine 1: A tag is longer than 1048576 characters.", true},
        {"a name of more than a MiB in small pieces", pieces,
         "failed to load file!\n\nLine 1: A name or description is longer than 1048576 characters.", true},
        {"wrong root", "<kml><wpt lat='1' lon='2'><name>k</name></wpt></kml>",
         "import attempt failed!\n\nThis is not a GPX file: its root element is <kml>, not <gpx>.", false},
        {"a LOC file", "<loc version='1.0'><waypoint><name>n</name><coord lat='1' lon='2'/></waypoint></loc>",
         "import attempt failed!\n\nThis is not a GPX file: its root element is <loc>, not <gpx>.", false},
    };
    // The first line of the file that the external entities point at. If it turned up in a
    // message, the entity would have been read. It is empty where the system has no such file, and
    // the check is then skipped.
    const QString passwd = QString::fromUtf8(ReadAll("/etc/passwd")).section(u'\n', 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString path = Write("bad.gpx", c.doc);
        // A new list for each case, so that one case cannot hide what another has changed.
        CWaypointList list = Untouchable();
        CImportResult result = ImportWaypoints(path, WaypointFileType::GPX, list);
        EXPECT_EQ(result.count, 0);
        EXPECT_TRUE(result.error.startsWith(QString::fromUtf8(c.start))) << result.error.toStdString();
        EXPECT_EQ(result.CountMessage(), "0 waypoint(s) successfully imported.");
        if (c.withLine) {
            // The line number has to be followed by some reason, not by an empty text.
            EXPECT_TRUE(result.error.contains(QRegularExpression("Line [0-9]+: \\S")))
                << result.error.toStdString();
        }
        // This matters most for a file whose first waypoint is good and whose second is broken:
        // not even the good one may be added.
        ExpectUntouched(list);
        if (!passwd.isEmpty()) {
            EXPECT_FALSE(result.error.contains(passwd));
        }
    }

    // A file that cannot be opened has no line to name, so the message gives its path and the
    // reason.
    CWaypointList list = Untouchable();
    QString missing = PathOf("no such file.gpx");
    CImportResult result = ImportWaypoints(missing, WaypointFileType::GPX, list);
    EXPECT_TRUE(result.error.startsWith("failed to load file!\n\n" + missing + ": "))
        << result.error.toStdString();
    ExpectUntouched(list);
}

// The guard reads markup lightly; what only looks like a tag, an attribute or an end to it must not
// count as one.
TEST_F(Gpx, MarkupThatOnlyLooksLikeMoreIsRead)
{
    // 2000 pieces that look like attributes, twice the number allowed in one element. They go into
    // CDATA and plain text, where they must count as text.
    QByteArray many;
    for (int i = 0; i < 2000; ++i) many += "a=b ";
    // Each part has characters that would mislead a simple search for tag ends: a bracket in
    // quotes inside a processing instruction, single quotes and a tag inside a comment, and
    // attribute values that hold a bracket, an equals sign and the other kind of quote.
    const QByteArray doc = "<?xml version='1.0'?>\n<?pi a='>' b=\"=\"?>\n<!-- = ' \" > <wpt -->\n"
                           "<gpx><wpt lat='1' lon='2' note='> = \"' other=\"' =\">"
                           "<name><![CDATA[" +
                           many + "<wpt x='1'>]]>" + many +
                           "</name>"
                           "<desc>&lt;a=1&gt;</desc></wpt></gpx>";
    CWaypointList list;
    CImportResult result = ImportWaypoints(Write("looks.gpx", doc), WaypointFileType::GPX, list);
    EXPECT_EQ(result.error, "");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front().m_strName, QString::fromLatin1(many + "<wpt x='1'>" + many));
    // Escaped brackets turn into plain ones only in the finished text, so they must not count as a
    // tag either.
    EXPECT_EQ(list.front().m_strDescription, "<a=1>");

    // Exactly at the bounds is still read.
    QByteArray attributes = "<gpx><wpt lat='1' lon='2' ";
    // Two fewer than the limit, since lat and lon are already there: together exactly the 1000
    // that are allowed.
    for (int i = 0; i < CXmlGuard::kMaxAttributes - 2; ++i) attributes += "a" + QByteArray::number(i) + "='' ";
    attributes += "><name>" + QByteArray(CXmlGuard::kMaxPiece - 8, 'x') + "</name></wpt></gpx>";
    // The list still holds the waypoint of the first document, which would make the size check
    // below wrong.
    list.clear();
    result = ImportWaypoints(Write("bounds.gpx", attributes), WaypointFileType::GPX, list);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(list.size(), 1u);
}

// A DOCTYPE that only names an outside DTD is harmless: it is never fetched, and an entity it
// might declare stays unexpanded.
TEST_F(Gpx, OutsideDtdIsNeverRead)
{
    // With an outside DTD named, an XML reader may take &ent; as declared there, so it is no error
    // here, unlike the undeclared entity without a DOCTYPE in the test of broken files. It adds no
    // text: n&ent; gives n, and the description stays empty.
    QString path = Write("dtd.gpx", "<?xml version='1.0'?>\n<!DOCTYPE gpx SYSTEM 'file:///etc/passwd'>\n"
                                    "<gpx><wpt lat='1' lon='2'><name>n&ent;</name><desc>&ent;</desc></wpt></gpx>");
    CWaypointList list;
    CImportResult result = ImportWaypoints(path, WaypointFileType::GPX, list);
    const QString passwd = QString::fromUtf8(ReadAll("/etc/passwd")).section(u'\n', 0, 0);
    EXPECT_EQ(result.error, "");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front().m_strName, "n");
    EXPECT_EQ(list.front().m_strDescription, "");
    // An empty text is contained in every string, so the check makes sense only if a first line
    // was read.
    if (!passwd.isEmpty()) {
        EXPECT_FALSE(result.error.contains(passwd));
    }
}
