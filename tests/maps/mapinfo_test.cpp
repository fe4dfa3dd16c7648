// The calibration of a map from its reference points and the conversions it gives.
#include <gtest/gtest.h>

#include <limits>

#include "maps/mapinfo.h"

namespace {

CPositionPair Pair(const char* name, int x, int y, double latitude, double longitude)
{
    return CPositionPair(QString::fromLatin1(name), QPoint(x, y), CPosition(longitude, latitude, 0.0));
}

// P1 (0, 0) at 48.0 N 11.0 E, P2 (1000, 500) at 47.5 N 12.0 E: 1000 pixels per degree each way.
CMapInfo Alps(int width = 1000, int height = 500)
{
    CMapInfo map = CMapInfo::ForImage(QStringLiteral("/maps/alps.png"), width, height);
    map.SetReferencePoints({Pair("P1", 0, 0, 48.0, 11.0), Pair("P2", 1000, 500, 47.5, 12.0)});
    return map;
}

} // namespace

TEST(Calibration, TwoPointsGiveOneScalePerAxis)
{
    CMapInfo map = Alps();
    ASSERT_TRUE(map.IsCalibrated());
    EXPECT_DOUBLE_EQ(map.ScaleX(), 1000.0);
    EXPECT_DOUBLE_EQ(map.ScaleY(), -1000.0);
    EXPECT_DOUBLE_EQ(map.OriginLatitude(), 48.0);
    EXPECT_DOUBLE_EQ(map.OriginLongitude(), 11.0);

    QPoint pixel;
    ASSERT_TRUE(map.GeoToPixel(CPosition(11.5, 47.75, 0.0), pixel));
    EXPECT_EQ(pixel, QPoint(500, 250));

    CPosition position(0.0, 0.0, 812.0);
    ASSERT_TRUE(map.PixelToGeo(QPoint(250, 100), position));
    EXPECT_DOUBLE_EQ(position.m_dLatitude, 47.9);
    EXPECT_DOUBLE_EQ(position.m_dLongitude, 11.25);
    EXPECT_EQ(position.m_dAltitude, 812.0); // left as it was

    EXPECT_EQ(map.m_strName, QStringLiteral("alps.png"));
}

TEST(Calibration, NewestAndOldestPointCountTheOnesBetweenDoNot)
{
    // Added A, then B, then C: the list reads C, B, A and the calibration uses C and A.
    CMapInfo map = CMapInfo::ForImage(QStringLiteral("m.png"), 1000, 1000);
    map.AddReferencePoint(Pair("A", 0, 0, 48.0, 11.0));
    EXPECT_FALSE(map.IsCalibrated());
    map.AddReferencePoint(Pair("B", 7, 900, 10.0, -60.0)); // far off: would change everything
    ASSERT_TRUE(map.IsCalibrated());
    map.AddReferencePoint(Pair("C", 1000, 500, 47.5, 12.0));
    ASSERT_EQ(map.ReferencePoints().size(), 3u);
    EXPECT_EQ(map.ReferencePoints().front().m_strName, QStringLiteral("C"));
    EXPECT_EQ(map.ReferencePoints().back().m_strName, QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(map.ScaleX(), 1000.0);
    EXPECT_DOUBLE_EQ(map.ScaleY(), -1000.0);

    // Back to one point: uncalibrated at once, and the conversions say so and touch nothing.
    map.SetReferencePoints({Pair("A", 0, 0, 48.0, 11.0)});
    EXPECT_FALSE(map.IsCalibrated());
    QPoint pixel(-7, -7);
    CPosition position(1.0, 2.0, 3.0);
    EXPECT_FALSE(map.GeoToPixel(CPosition(11.5, 47.75, 0), pixel));
    EXPECT_FALSE(map.PixelToGeo(QPoint(1, 1), position));
    EXPECT_FALSE(map.ContainsPosition(CPosition(11.5, 47.75, 0)));
    EXPECT_EQ(pixel, QPoint(-7, -7));
    EXPECT_EQ(position.m_dLongitude, 1.0);
    EXPECT_EQ(position.m_dLatitude, 2.0);
}

TEST(Calibration, TruncationTowardZeroAndInclusiveEdges)
{
    const CMapInfo map = Alps(1000, 500);
    const double px = 1.0 / 1000.0; // one pixel in degrees
    const struct {
        const char* what;
        double latitude, longitude;
        QPoint pixel;
        bool inside;
    } cases[] = {
        {"a fraction left of the image", 47.75, 11.0 - 0.9 * px, {0, 250}, true},
        {"a fraction above the image", 48.0 + 0.9 * px, 11.5, {500, 0}, true},
        {"a whole pixel left", 47.75, 11.0 - 1.5 * px, {-1, 250}, false},
        {"x equal to the width", 47.75, 12.0, {1000, 250}, true},
        {"x one past the width", 47.75, 12.0 + 1.5 * px, {1001, 250}, false},
        {"y equal to the height", 47.5, 11.5, {500, 500}, true},
        {"y one past the height", 47.5 - 1.5 * px, 11.5, {500, 501}, false},
        {"inside, truncated down", 47.75 - 0.7 * px, 11.5 + 0.7 * px, {500, 250}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CPosition position(c.longitude, c.latitude, 0.0);
        QPoint pixel;
        ASSERT_TRUE(map.GeoToPixel(position, pixel));
        EXPECT_EQ(pixel, c.pixel);
        EXPECT_EQ(map.Contains(pixel), c.inside);
        EXPECT_EQ(map.ContainsPosition(position), c.inside);
    }
}

TEST(Calibration, EqualCoordinatesOfFirstAndLastPointAreRefused)
{
    const double tiny = std::numeric_limits<double>::denorm_min();
    const struct {
        const char* what;
        CPositionPair first, last;
        const char* fault; // empty when the pair calibrates
    } cases[] = {
        {"sound", Pair("a", 0, 0, 48, 11), Pair("b", 10, 10, 47, 12), ""},
        {"same longitude", Pair("a", 0, 0, 48, 11), Pair("b", 10, 10, 47, 11),
         "The first and the last reference point have the same longitude."},
        {"same latitude", Pair("a", 0, 0, 48, 11), Pair("b", 10, 10, 48, 12),
         "The first and the last reference point have the same latitude."},
        {"same x", Pair("a", 5, 0, 48, 11), Pair("b", 5, 10, 47, 12),
         "The first and the last reference point have the same x."},
        {"same y", Pair("a", 0, 5, 48, 11), Pair("b", 10, 5, 47, 12),
         "The first and the last reference point have the same y."},
        {"the same point twice", Pair("a", 3, 4, 48, 11), Pair("b", 3, 4, 48, 11),
         "The first and the last reference point have the same longitude."},
        {"degrees apart by the least double", Pair("a", 0, 0, 48, 0), Pair("b", 10, 10, 47, tiny),
         "The first and the last reference point give no usable scale."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CPositionPairList points{c.first, Pair("between", 1, 2, 3, 4), c.last};
        EXPECT_EQ(CMapInfo::CalibrationFault(points).toStdString(), c.fault);
        // A list with such a pair is kept but makes no calibration.
        CMapInfo map = Alps();
        map.SetReferencePoints(points);
        EXPECT_EQ(map.IsCalibrated(), *c.fault == '\0');
        EXPECT_EQ(map.ReferencePoints().size(), 3u);
    }
    // Fewer than two points are no fault: the map is simply not calibrated yet.
    EXPECT_TRUE(CMapInfo::CalibrationFault({}).isEmpty());
    EXPECT_TRUE(CMapInfo::CalibrationFault({Pair("a", 0, 0, 48, 11)}).isEmpty());
}

TEST(Calibration, APixelBeyondThirtyTwoBitsIsNoPixel)
{
    // A very detailed map and a position on the other side of the earth.
    CMapInfo map = CMapInfo::ForImage(QStringLiteral("m.png"), 1000, 1000);
    map.SetReferencePoints({Pair("a", 0, 0, 48.0, 11.0), Pair("b", 1000000, 1000000, 47.99, 11.01)});
    ASSERT_TRUE(map.IsCalibrated());
    QPoint pixel(3, 3);
    EXPECT_FALSE(map.GeoToPixel(CPosition(-169.0, -48.0, 0.0), pixel));
    EXPECT_EQ(pixel, QPoint(3, 3));
    EXPECT_FALSE(map.ContainsPosition(CPosition(-169.0, -48.0, 0.0)));
    EXPECT_TRUE(map.GeoToPixel(CPosition(11.005, 47.995, 0.0), pixel));
}
