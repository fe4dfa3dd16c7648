// LOC import: the geocaching sites' files and gpsbabel's, what is read from them, and the files
// that must add nothing.
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "exchangefiles.h"
#include "support/testdata.h"

using namespace exchangetest;

namespace {

// Runs LOC documents through ImportWaypoints and compares the list, the count and the error text
// with what is expected. Accepted waypoints go in at the front one after another, so expected
// lists run in reverse file order with earlier entries last. Documents that are refused must leave
// a list that already has content as it was. The gpsbabel test makes its own input and is skipped
// where that tool is not installed.
class Loc : public ExchangeTest {};

// Order matters here: item i of the list is held against item i of want. Altitude and radius are
// held against fixed values, 0 and 1, whatever want says, because LOC supplies neither. The
// assertion on the size leaves just this helper, so the caller goes on after a failure.
void ExpectWaypoints(const CWaypointList& list, const std::vector<CWaypoint>& want)
{
    std::vector<CWaypoint> got = Items(list);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].m_strName, want[i].m_strName) << i;
        EXPECT_EQ(got[i].m_strDescription, want[i].m_strDescription) << i;
        EXPECT_DOUBLE_EQ(got[i].m_position.m_dLatitude, want[i].m_position.m_dLatitude) << i;
        EXPECT_DOUBLE_EQ(got[i].m_position.m_dLongitude, want[i].m_position.m_dLongitude) << i;
        EXPECT_EQ(got[i].m_position.m_dAltitude, 0.0) << i;
        EXPECT_EQ(got[i].m_dRadius, 1.0) << i;
    }
}

} // namespace

// As a geocaching site hands them out: the cache title in CDATA (its code only in the id, which is
// not read), the kind of waypoint in "type".
TEST_F(Loc, GeocachingFileImportsNameTypeAndPosition)
{
    QString path = Write("geocaching.loc",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                         "<loc version=\"1.0\" src=\"Groundspeak\">\r\n"
                         "<waypoint>\r\n"
                         "\t<name id=\"GC1A2B3\"><![CDATA[Old Mill & <Pond> by someone]]></name>\r\n"
                         "\t<coord lat=\"47.123450\" lon=\"-8.543210\"/>\r\n"
                         "\t<type>Geocache</type>\r\n"
                         "\t<link text=\"Cache Details\">https://example.org/GC1A2B3</link>\r\n"
                         "\t<difficulty>2</difficulty>\r\n"
                         "</waypoint><waypoint>\r\n"
                         "\t<name id=\"GC9Z\"><![CDATA[Second]]></name>\r\n"
                         "\t<coord lat=\"-12.5\" lon=\"130.25\"/>\r\n"
                         "\t<type>Geocache|Traditional Cache</type>\r\n"
                         "</waypoint></loc>\r\n");
    // Starting from a list with content shows that an import adds to it: the count is 2 for the
    // new waypoints while the list ends up with 3.
    CWaypointList list = Untouchable();
    CImportResult result = ImportWaypoints(path, WaypointFileType::LOC, list);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(result.CountMessage(), "2 waypoint(s) successfully imported.");
    // "Second" comes last in the file and first in the list. CDATA keeps "&" and "<Pond>" as plain
    // text, and a type with a bar in it is taken whole as the description.
    ExpectWaypoints(list, {Waypoint("Second", -12.5, 130.25, "Geocache|Traditional Cache"),
                           Waypoint("Old Mill & <Pond> by someone", 47.12345, -8.54321, "Geocache"),
                           Waypoint("home", 1.5, 2.5, "keep me")});
}

TEST_F(Loc, FileMadeByGpsbabelImports)
{
    if (!testdata::OnPath("gpsbabel")) GTEST_SKIP() << "gpsbabel not installed";
    // gpsbabel puts the short name in the id and the description in the CDATA of "name", with an
    // empty "type": the CDATA is what a LOC waypoint is called here.
    QString path = MadeByGpsbabel("Name,Latitude,Longitude,Description\n"
                                  "CAFE1,48.137154,11.575382,Marienplatz cafe\n"
                                  "SOUTH,-33.500000,-70.650000,\"Santiago, Chile\"\n",
                                  "geo", "babel.loc");
    CWaypointList list;
    CImportResult result = ImportWaypoints(path, WaypointFileType::LOC, list);
    EXPECT_EQ(result.error, "");
    // The input depends on the installed gpsbabel, so a wrong count prints the file it wrote.
    EXPECT_EQ(result.count, 2) << ReadAll(path).toStdString();
    // The short names CAFE1 and SOUTH do not turn up, and the empty type leaves the description
    // empty. The quotes in the CSV keep the comma of "Santiago, Chile" inside one field.
    ExpectWaypoints(list, {Waypoint("Santiago, Chile", -33.5, -70.65),
                           Waypoint("Marienplatz cafe", 48.137154, 11.575382)});
}

TEST_F(Loc, WhatIsReadFromAWaypoint)
{
    struct Case {
        const char* what;
        QByteArray doc;
        std::vector<CWaypoint> want;
        int count;
    };
    // Each document isolates one reading rule. Several put coord before name, so the order of the
    // children must not matter either. In the third, lat='3.5' without lon gives the position 3.5,
    // 0: a missing attribute does not drop the waypoint, while a missing coord element does.
    const Case cases[] = {
        {"without coord a waypoint is skipped and not counted",
         "<loc><waypoint><name>no place</name></waypoint><waypoint><name>x</name><coord lat='1' lon='2'/></waypoint></loc>",
         {Waypoint("x", 1, 2)},
         1},
        {"coord must be a child element, not an attribute or a deeper element",
         "<loc><waypoint coord='1 2'><name>a</name></waypoint>"
         "<waypoint><extra><coord lat='1' lon='1'/></extra><name>b</name></waypoint></loc>",
         {},
         0},
        {"no name is unnamed, no type an empty description, missing numbers 0",
         "<loc><waypoint><coord lat='3.5'/></waypoint></loc>",
         {Waypoint("unnamed", 3.5, 0)},
         1},
        {"the first name, type and coord count",
         "<loc><waypoint><coord lat='1' lon='2'/><coord lat='9' lon='9'/><type>t1</type><type>t2</type>"
         "<name>n1</name><name>n2</name></waypoint></loc>",
         {Waypoint("n1", 1, 2, "t1")},
         1},
        {"waypoints only under the root",
         "<loc><group><waypoint><name>deep</name><coord lat='1' lon='1'/></waypoint></group></loc>",
         {},
         0},
        {"a namespace on the root is its children's too",
         "<loc xmlns='urn:loc'><waypoint><name>ns</name><coord lat='1' lon='2'/></waypoint></loc>",
         {Waypoint("ns", 1, 2)},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString path = Write("case.loc", c.doc);
        // A fresh list for each case, so want holds nothing but what this document gave.
        CWaypointList list;
        CImportResult result = ImportWaypoints(path, WaypointFileType::LOC, list);
        // This holds for the cases with count 0 as well: a well-formed LOC file whose waypoints
        // are all passed over is an empty import, not a failed one.
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.count, c.count);
        ExpectWaypoints(list, c.want);
    }
}

TEST_F(Loc, BrokenAndHostileFilesAddNothing)
{
    const struct {
        const char* what;
        QByteArray doc;
        const char* start;
    } cases[] = {
        {"a GPX file", "<gpx><wpt lat='1' lon='2'><name>g</name></wpt></gpx>",
         "import attempt failed!\n\nThis is not a LOC file: its root element is <gpx>, not <loc>."},
        {"entities",
         "<!DOCTYPE loc [<!ENTITY x SYSTEM '/etc/passwd'>]><loc><waypoint><name>&x;</name><coord lat='1' lon='2'/></waypoint></loc>",
         "failed to load file!\n\nLine 1: The file declares entities"},
        {"cut short", "<loc><waypoint><name><![CDATA[half", "failed to load file!\n\nLine 1: "},
        {"mismatched", "<loc>\n<waypoint><name>a</name><coord lat='1' lon='2'/></waypoint>\n<waypoint></loc>",
         "failed to load file!\n\nLine 3: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CWaypointList list = Untouchable();
        CImportResult result = ImportWaypoints(Write("bad.loc", c.doc), WaypointFileType::LOC, list);
        EXPECT_EQ(result.count, 0);
        EXPECT_TRUE(result.error.startsWith(QString::fromUtf8(c.start))) << result.error.toStdString();
        // Lines of /etc/passwd commonly begin with "root:", so this would show the external
        // entity's content leaking into the message. The wrong-root message has "root element"
        // without the colon and does not trip it.
        EXPECT_FALSE(result.error.contains("root:")) << result.error.toStdString();
        ExpectUntouched(list);
    }
}
