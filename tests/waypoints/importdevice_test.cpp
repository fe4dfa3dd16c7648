// Import from an open device (what the fuzz target drives) against import from a file.
#include <QBuffer>

#include <gtest/gtest.h>

#include "exchangefiles.h"

using namespace exchangetest;

namespace {

// Checks that importing waypoints from an open QIODevice leaves the same count, error text and
// list as importing the same bytes from a file. Sound and faulty documents go both ways into lists
// that start out alike, and the two outcomes are compared with each other, not with fixed values.
// A separate test settles that reading begins at the device's current position.
class ImportDevice : public ExchangeTest {};

void ExpectSameWaypoints(const CWaypointList& a, const CWaypointList& b)
{
    // The loop tests just the end of a, so unequal sizes have to stop here or j would run past the
    // end of b.
    ASSERT_EQ(a.size(), b.size());
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        EXPECT_EQ(i->m_strName, j->m_strName);
        EXPECT_EQ(i->m_strDescription, j->m_strDescription);
        EXPECT_EQ(i->m_position.m_dLatitude, j->m_position.m_dLatitude);
        EXPECT_EQ(i->m_position.m_dLongitude, j->m_position.m_dLongitude);
    }
}

} // namespace

TEST_F(ImportDevice, ReadsAsTheFileDoesWithTheSameMessages)
{
    const struct {
        const char* what;
        QByteArray doc;
        WaypointFileType type;
    } cases[] = {
        {"GPX", "<gpx><wpt lat='1' lon='2'><name>a</name></wpt><wpt lat='3' lon='4'/></gpx>", WaypointFileType::GPX},
        {"LOC", "<loc><waypoint><name>n</name><coord lat='1' lon='2'/></waypoint></loc>", WaypointFileType::LOC},
        {"wrong root", "<loc/>", WaypointFileType::GPX},
        {"broken", "<gpx>\n<wpt lat='1' lon='2'><name>x</nam></wpt></gpx>", WaypointFileType::GPX},
        {"entities", "<!DOCTYPE loc [<!ENTITY x 'y'>]><loc/>", WaypointFileType::LOC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CWaypointList fromFile = Untouchable();
        const CImportResult fileResult = ImportWaypoints(Write("case.xml", c.doc), c.type, fromFile);

        QBuffer buffer;
        // QBuffer ignores setData once it is open, so the bytes go in first.
        buffer.setData(c.doc);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        CWaypointList fromDevice = Untouchable();
        const CImportResult deviceResult = ImportWaypoints(buffer, c.type, fromDevice);

        EXPECT_EQ(deviceResult.count, fileResult.count);
        EXPECT_EQ(deviceResult.error, fileResult.error);
        ExpectSameWaypoints(fromDevice, fromFile);
    }
}

TEST_F(ImportDevice, ReadsFromWhereTheDeviceStands)
{
    QBuffer buffer;
    buffer.setData("skipped<gpx><wpt lat='1' lon='2'><name>a</name></wpt></gpx>");
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    // "skipped" is 7 bytes, which puts the device on the "<" of <gpx>. An import that rewound
    // would meet text before the root element and fail.
    ASSERT_TRUE(buffer.seek(7));
    CWaypointList list;
    const CImportResult result = ImportWaypoints(buffer, WaypointFileType::GPX, list);
    EXPECT_EQ(result.error, "");
    ASSERT_EQ(result.count, 1);
    EXPECT_EQ(list.front().m_strName, "a");
}
