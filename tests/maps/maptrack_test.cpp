// Reading a recorded log as a track, and the reception colour.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <limits>

#include "maps/maptrack.h"
#include "support/mappage.h"
#include "support/nmeatext.h"
#include "support/seams.h"
#include "support/testdata.h"

namespace {

TEST(QualityColour, RampsFromRedToGreen)
{
    // The steps are not even across the first half: green is 0x33 at 0.125 and 0x66 at 0.25, but
    // already 0xFF at 0.5, where that slope would give 0xCC. From 0.5 on red falls instead.
    // Negative and NaN shares must both end at plain red.
    const std::pair<double, std::uint32_t> cases[] = {{0.0, 0xFF0000},  {0.25, 0xFF6600},
                                                      {0.5, 0xFFFF00},  {0.75, 0x66FF00},
                                                      {-3.0, 0xFF0000}, {std::nan(""), 0xFF0000},
                                                      {0.125, 0xFF3300}};
    for (auto [q, colour] : cases) EXPECT_EQ(QualityColour(q), colour) << q;
    // 1 and above, an infinite share too, are 0.999: almost green.
    for (double q : {1.0, 7.0, std::numeric_limits<double>::infinity()}) {
        const std::uint32_t c = QualityColour(q);
        // Colours are 0xRRGGBB: the mask demands full green, and the shift leaves red, which may
        // be 0 or 1 because 0.999 stops just short of the end.
        EXPECT_EQ(c & 0x00FF00u, 0x00FF00u) << q;
        EXPECT_LE(c >> 16, 1u) << q;
    }
}

// Each call overwrites the same trip.nmea, so a test has one log at a time. The local QFile closes
// on return, which puts the bytes on disk before ReadTrack opens the path.
QString WriteLog(const QByteArray& bytes)
{
    // QFile creates a file but not its folder.
    QDir().mkpath(platform::DataDir());
    QString path = platform::DataFile("trip.nmea");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

QByteArray Line(const char* body, const char* end = "\r\n")
{
    return QByteArray::fromStdString(nmeatest::Sentence(body, end));
}

// Positions east and north, to the ten-thousandth of a minute.
QByteArray Gga(double lat, double lon, int quality, const char* end = "\r\n")
{
    // NMEA writes degrees and minutes in one number: 47.5 becomes 47 * 100 + 0.5 * 60 = 4730,
    // printed as 4730.0000, and longitude 11.25 becomes 01115.0000. The hemispheres are fixed to N
    // and E, so neither value may be negative.
    const double la = std::floor(lat) * 100 + (lat - std::floor(lat)) * 60;
    const double lo = std::floor(lon) * 100 + (lon - std::floor(lon)) * 60;
    const QByteArray body =
        QString::asprintf("GPGGA,120000.00,%09.4f,N,%010.4f,E,%d,08,1.0,500.0,M,47.0,M,,", la, lo, quality).toLatin1();
    return Line(body.constData(), end);
}

TEST(MapTrack, ReadsEveryLineEndAndBreaksAtALostFix)
{
    const QString image = mappage::WriteImage(QSize(1000, 1000));
    const CMapInfo map = mappage::Calibrated(image, QSize(1000, 1000));
    // The expected pixels hold only while these positions survive Gga's rounding to 0.0001 minute.
    const CPosition a = mappage::At(100, 100), b = mappage::At(200, 100), c = mappage::At(300, 300);
    QByteArray log;
    log += Gga(a.m_dLatitude, a.m_dLongitude, 1);       // CR LF
    log += Gga(a.m_dLatitude, a.m_dLongitude, 1, "\n"); // the same pixel: not added twice
    log += "$GPRMC,this line is far longer than any receiver sends and is cut where the link cuts it,x\n";
    log += Gga(b.m_dLatitude, b.m_dLongitude, 1, "\n");      // LF alone
    log += Gga(b.m_dLatitude, b.m_dLongitude, 0);            // the fix is lost
    log += "$GPGGA,garbage*00\r\n";                          // rejected
    log += Gga(c.m_dLatitude, c.m_dLongitude, 2).chopped(2); // the last line has no end
    CTrackPointList points;
    const CTrackReadResult result = ReadTrack(WriteLog(log), map, false, 0x00FF00, points);
    ASSERT_TRUE(result.opened);
    ASSERT_EQ(points.size(), 3u);
    // The flag is true where a stretch of track begins: at the first point, and at the third
    // because the fix was lost before it. It is false for the second, so the overlong line between
    // them did not break the track.
    EXPECT_EQ(points[0], (CTrackPoint{QPoint(100, 100), 0x00FF00, true}));
    EXPECT_EQ(points[1], (CTrackPoint{QPoint(200, 100), 0x00FF00, false}));
    EXPECT_EQ(points[2], (CTrackPoint{QPoint(300, 300), 0x00FF00, true}));

    // Uncalibrated: nothing; a missing file: not opened.
    CTrackPointList none;
    // opened speaks for the file alone; a readable log on a map without calibration still counts
    // as opened.
    EXPECT_TRUE(ReadTrack(WriteLog(log), CMapInfo::ForImage(image, 1000, 1000), false, 0, none).opened);
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(ReadTrack(platform::DataFile("nothing.nmea"), map, false, 0, none).opened);
}

TEST(MapTrack, TheReceptionRecordedColoursTheTrack)
{
    const CMapInfo map = mappage::Calibrated(mappage::WriteImage(QSize(1000, 1000)), QSize(1000, 1000));
    const CPosition a = mappage::At(100, 100), b = mappage::At(200, 100);
    QByteArray log;
    // Two of eight satellites used: a quarter, orange.
    log += Line("GPGSA,A,3,01,02,,,,,,,,,,,2.0,1.0,1.5");
    // The two GSV parts list four satellites each, eight in view, and GSA names 01 and 02 as used:
    // 2 / 8 = 0.25, which QualityColour turns into 0xFF6600. They stand before the fixes, so the
    // share is known when the points are made.
    log += Line("GPGSV,2,1,08,01,40,083,46,02,17,308,41,03,07,344,39,04,22,228,45");
    log += Line("GPGSV,2,2,08,05,40,083,46,06,17,308,41,07,07,344,39,08,22,228,45");
    log += Gga(a.m_dLatitude, a.m_dLongitude, 1);
    log += Gga(b.m_dLatitude, b.m_dLongitude, 1);
    CTrackPointList points;
    const CTrackReadResult result = ReadTrack(WriteLog(log), map, true, 0xFFFFFF, points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].colour, 0xFF6600u);
    // The result carries the reception colour too, not the white passed in.
    EXPECT_EQ(result.colour, 0xFF6600u);
    // Without reception colouring the satellite lines are not even read.
    points.clear();
    ReadTrack(WriteLog(log), map, false, 0xFFFFFF, points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].colour, 0xFFFFFFu);
}

TEST(MapTrack, LoadTrackFileTwiceAddsThePointsTwiceAndMissingFilesAreSaid)
{
    mappage::CPage page;
    const CPosition a = mappage::At(100, 100), b = mappage::At(200, 100);
    const QString path = WriteLog(Gga(a.m_dLatitude, a.m_dLongitude, 1) + Gga(b.m_dLatitude, b.m_dLongitude, 1));
    ASSERT_TRUE(page.view.LoadTrackFile(path));
    EXPECT_EQ(page.view.PendingTrack().size(), 2u);
    page.view.Render(1.0);
    ASSERT_TRUE(page.view.LoadTrackFile(path));
    EXPECT_EQ(page.view.PendingTrack().size(), 2u); // replaced what was pending, drawn over the layer
    EXPECT_FALSE(page.view.LoadTrackFile(platform::DataFile("gone.nmea")));
    // One message in all: the two good loads said nothing.
    ASSERT_EQ(Seams().messages.size(), 1u);
    EXPECT_EQ(Seams().messages[0].text, "failed to open file.");
    // A failed load leaves the pending points in place.
    EXPECT_EQ(page.view.PendingTrack().size(), 2u);
}

// The shared logs on a world map of 10 pixels a degree: every fix of a moving receiver is a point.
TEST(MapTrack, TheSharedLogsReadAsTracks)
{
    REQUIRE_SHARED_DATA();
    const auto logs = testdata::NMEALogs();
    if (logs.empty()) GTEST_SKIP() << "no logs in the shared folder";
    CMapInfo world = CMapInfo::ForImage(QStringLiteral("world.png"), 3600, 1800);
    // Opposite corners of the earth give 3600 / 360 = 10 pixels a degree in x and -10 in y: 48 N
    // 11.5 E falls on (1915, 420). Image edges count as inside, so a valid position cannot miss
    // the map.
    world.SetReferencePoints({CPositionPair({}, QPoint(3600, 1800), CPosition(180.0, -90.0, 0.0)),
                              CPositionPair({}, QPoint(0, 0), CPosition(-180.0, 90.0, 0.0))});
    int withFixes = 0;
    for (const auto& log : logs) {
        CTrackPointList points;
        const CTrackReadResult result = ReadTrack(QString::fromStdString(log.string()), world, true, 0xFFFF00,
                                                  points);
        EXPECT_TRUE(result.opened) << log;
        // There may be fewer points than fixes, since a fix on the same pixel as the one before
        // adds none, and a pixel here is a tenth of a degree.
        EXPECT_LE(static_cast<std::int64_t>(points.size()), result.fixes) << log;
        for (const CTrackPoint& p : points) EXPECT_TRUE(world.Contains(p.pixel)) << log;
        if (result.fixes > 0) {
            ++withFixes;
            EXPECT_FALSE(points.empty()) << log;
        }
    }
    // Without this the test would pass even if no log had yielded a single fix.
    EXPECT_GT(withFixes, 0);
}

} // namespace
