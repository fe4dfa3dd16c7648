// One size limit for the database, kept by the writer, the reader and every import: what is
// written can always be opened again. The limit is lowered here, so nothing near 256 MiB is made.
#include <QFile>

#include <gtest/gtest.h>

#include "exchangefiles.h"
#include "waypoints/waypointdb.h"

using namespace exchangetest;

namespace {

// Lowers the limit for one test and gives the default back.
class CLowerLimit {
public:
    explicit CLowerLimit(qint64 bytes) { SetLargestDatabase(bytes); }
    ~CLowerLimit() { SetLargestDatabase(0); }
    CLowerLimit(const CLowerLimit&) = delete;
    CLowerLimit& operator=(const CLowerLimit&) = delete;
};

QByteArray Gpx(int waypoints)
{
    QByteArray doc = "<gpx>";
    for (int i = 0; i < waypoints; ++i)
        doc += "<wpt lat='1' lon='2'><name>w" + QByteArray::number(i) + "</name></wpt>";
    return doc + "</gpx>";
}

class SizeLimit : public ExchangeTest {};

} // namespace

// The limit is checked from the counted size: the count must be the encoder's, at every length
// where the archive's prefixes grow.
TEST_F(SizeLimit, TheCountedSizeIsTheEncodedOne)
{
    for (qsizetype length : {0, 1, 254, 255, 256, 65533, 65534, 65535, 70000}) {
        CWaypointList list = {Waypoint(QString(length, u'n'), 1, 2, QString(length / 2, u'd'))};
        EXPECT_EQ(EncodedSize(list), EncodeWaypoints(list).size()) << length;
    }
    CWaypointList many;
    for (int i = 0; i < 65535; ++i) many.push_back(Waypoint("", 0, 0));
    EXPECT_EQ(EncodedSize(many), EncodeWaypoints(many).size());
    many.pop_back();
    EXPECT_EQ(EncodedSize(many), EncodeWaypoints(many).size());
    EXPECT_EQ(LargestDatabase(), kLargestDatabase);
    EXPECT_EQ(LargestDatabaseText(), "256 MiB");
}

TEST_F(SizeLimit, WriterAndReaderKeepTheSameLimit)
{
    const CWaypointList list = {Waypoint("a", 1, 2, "x"), Waypoint("b", 3, 4)};
    const qint64 size = EncodedSize(list);
    const QString path = PathOf("Waypoints.wdb");
    QString error;
    {
        CLowerLimit limit(size - 1);
        EXPECT_FALSE(WriteWaypointFile(list, path, &error));
        EXPECT_EQ(error,
                  QStringLiteral("Unable to save\nWaypoint-Database.\nThe waypoints would take more than %1 bytes.")
                      .arg(size - 1));
        EXPECT_FALSE(QFile::exists(path));
    }
    {
        CLowerLimit limit(size);
        ASSERT_TRUE(WriteWaypointFile(list, path, &error)) << error.toStdString();
        CWaypointList back;
        EXPECT_TRUE(ReadWaypointFile(path, back, &error));
        EXPECT_EQ(back.size(), 2u);
    }
    CLowerLimit limit(size - 1);
    CWaypointList back;
    EXPECT_FALSE(ReadWaypointFile(path, back, &error));
    EXPECT_EQ(error, "Unable to open\nWaypoint-Database.");
}

// An import that would take the database past the limit adds nothing, whatever made it large:
// many waypoints or long names; one that just fits goes in. GPX and LOC alike.
TEST_F(SizeLimit, AnImportPastTheLimitAddsNothing)
{
    const CWaypointList before = Untouchable();
    CWaypointList fits = before;
    ASSERT_EQ(ImportWaypoints(Write("ten.gpx", Gpx(10)), WaypointFileType::GPX, fits).count, 10);
    const qint64 exact = EncodedSize(fits);

    const QByteArray longName = "<gpx><wpt lat='1' lon='2'><name>" + QByteArray(4000, 'x') + "</name></wpt></gpx>";
    const QByteArray loc = "<loc>" +
                           QByteArray("<waypoint><name>n</name><coord lat='1' lon='2'/></waypoint>").repeated(40) +
                           "</loc>";
    struct Case {
        const char* what;
        QByteArray doc;
        WaypointFileType type;
        qint64 limit;
        int count; // imported, or 0 for refused
    };
    const Case cases[] = {
        {"ten waypoints, one byte too many", Gpx(10), WaypointFileType::GPX, exact - 1, 0},
        {"ten waypoints, just fitting", Gpx(10), WaypointFileType::GPX, exact, 10},
        {"a hundred thousand waypoints", Gpx(100000), WaypointFileType::GPX, 100000, 0},
        {"one long name", longName, WaypointFileType::GPX, 4000, 0},
        {"LOC", loc, WaypointFileType::LOC, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLowerLimit limit(c.limit);
        CWaypointList list = before;
        CImportResult result = ImportWaypoints(Write("big", c.doc), c.type, list);
        EXPECT_EQ(result.count, c.count);
        if (c.count == 0) {
            EXPECT_EQ(result.error, QStringLiteral("import attempt failed!\n\nWith this file the waypoint database would "
                                                   "be larger than %1 bytes; nothing was imported.")
                                        .arg(c.limit));
            ExpectUntouched(list);
        } else {
            EXPECT_EQ(result.error, "");
            EXPECT_EQ(EncodedSize(list), exact);
        }
    }
}
