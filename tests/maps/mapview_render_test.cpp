// The Map page as it is painted, sampled where the geometry puts each part, at scale 1 and 3.
#include <gtest/gtest.h>

#include <QImage>

#include "support/mappage.h"
#include "support/seams.h"

using mappage::At;
using mappage::CPage;

namespace {

class MapRender : public testing::TestWithParam<qreal> {
protected:
    // The colour of a logical pixel of the rendered page (the device pixel at its centre).
    QRgb Pixel(const QImage& image, int x, int y) const
    {
        const qreal dpr = GetParam();
        return image.pixel(static_cast<int>((x + 0.5) * dpr), static_cast<int>((y + 0.5) * dpr)) | 0xFF000000u;
    }
    static QRgb Inverted(QColor colour) { return (~colour.rgb() & 0x00FFFFFFu) | 0xFF000000u; }
};

TEST_P(MapRender, TheMarkerSitsOnTheCursorInsideItsInvertedDisc)
{
    CPage page;
    page.view.SetCursor(QPoint(500, 500)); // origin (380, 366): screen (120, 134)
    const QImage image = page.view.Render(GetParam());
    EXPECT_EQ(Pixel(image, 120, 134), 0xFFFFFF00u);     // red and green: yellow
    EXPECT_EQ(Pixel(image, 120, 134 - 3), 0xFF000000u); // its black outline
    EXPECT_EQ(Pixel(image, 120 + 9, 134), Inverted(mappage::kGround));
    EXPECT_EQ(Pixel(image, 120 + 20, 134), mappage::kGround.rgb());

    page.view.RunCommand(mapcmd::Outline);
    const QImage plain = page.view.Render(GetParam());
    EXPECT_EQ(Pixel(plain, 120 + 9, 134), mappage::kGround.rgb());
}

TEST_P(MapRender, ATrackSegmentLiesBetweenItsFixes)
{
    CPage page;
    page.view.SetFixValid(true);
    page.view.SetPosition(At(420, 400));
    page.view.SetPosition(At(520, 400));
    const QImage image = page.view.Render(GetParam());
    // Image (470, 400) is screen (90, 34); 20 pixels beyond the end the map shows.
    EXPECT_EQ(Pixel(image, 90, 34), 0xFFFFFF00u);
    EXPECT_EQ(Pixel(image, 90, 34 + 1), 0xFFFFFF00u); // four pixels wide
    EXPECT_EQ(Pixel(image, 160, 34), mappage::kGround.rgb());

    page.view.RunCommand(mapcmd::ShowTrack);
    EXPECT_EQ(Pixel(page.view.Render(GetParam()), 90, 34), mappage::kGround.rgb());
}

TEST_P(MapRender, AWaypointHasItsFlagAndItsArrivalCircle)
{
    CPage page;
    // 36 arc seconds are 10 pixels at 1000 pixels a degree. Image (450, 450) is screen (70, 84).
    page.AddWaypoint("Hut", At(450, 450), 36.0);
    const QImage image = page.view.Render(GetParam());
    EXPECT_EQ(Pixel(image, 70, 84 - 6), 0xFF000000u); // the pole
    EXPECT_EQ(Pixel(image, 72, 84 - 9), 0xFFFFFF00u); // the yellow flag
    // The circle of radius 10 round it: a black line in a marker-coloured ring, left and right.
    for (int side : {-1, 1}) {
        bool black = false;
        bool ring = false;
        for (int d = 8; d <= 12; ++d) {
            black = black || Pixel(image, 70 + side * d, 84) == 0xFF000000u;
            ring = ring || Pixel(image, 70 + side * d, 84) == 0xFFFFFF00u;
        }
        EXPECT_TRUE(black && ring) << side;
    }
    EXPECT_EQ(Pixel(image, 70 - 5, 84 + 2), mappage::kGround.rgb()); // the circle is hollow

    // Switched off the layer goes; on again it is drawn anew.
    page.view.RunCommand(mapcmd::ShowWaypoints);
    EXPECT_EQ(Pixel(page.view.Render(GetParam()), 72, 84 - 9), mappage::kGround.rgb());
    page.view.RunCommand(mapcmd::ShowWaypoints);
    EXPECT_EQ(Pixel(page.view.Render(GetParam()), 72, 84 - 9), 0xFFFFFF00u);
}

TEST_P(MapRender, TheMapNameStandsAtTheBottomRight)
{
    CPage page;
    const QImage image = page.view.Render(GetParam());
    // Dark text on white at the right end of the band 233..248, the map on its left.
    int black = 0;
    int white = 0;
    for (int y = 233; y < 248; ++y)
        for (int x = 180; x < 240; ++x) {
            black += qGray(Pixel(image, x, y)) < 96; // the glyphs' smoothed edges too
            white += Pixel(image, x, y) == 0xFFFFFFFFu;
        }
    EXPECT_GT(black, 10);
    EXPECT_GT(white, 100);
    EXPECT_EQ(Pixel(image, 5, 240), mappage::kGround.rgb());
    EXPECT_EQ(Pixel(image, 230, 250), mappage::kGround.rgb());
    EXPECT_EQ(page.view.MapNameText(), "map.png");
}

TEST_P(MapRender, TheBearingLineRunsFromTheCursorToTheTarget)
{
    CPage page;
    page.AddWaypoint("East", CPosition(11.6, 47.5, 0.0), 0.0);
    page.store.SetTarget(&page.store.List().back());
    page.view.RunCommand(mapcmd::ShowBearing);
    page.view.SetCursor(QPoint(500, 500)); // screen (120, 134); the target at (220, 134)
    const QImage image = page.view.Render(GetParam());
    EXPECT_EQ(Pixel(image, 170, 134), Inverted(mappage::kGround));
    EXPECT_EQ(Pixel(image, 170, 136), mappage::kGround.rgb());
    EXPECT_EQ(Pixel(image, 230, 134), mappage::kGround.rgb()); // it ends at the target
    // The top line: white behind black text.
    EXPECT_EQ(Pixel(image, 1, 1), 0xFFFFFFFFu);
    EXPECT_TRUE(page.view.TopLineText().startsWith(QString::fromUtf8("90.0° 180.0° ")));
}

INSTANTIATE_TEST_SUITE_P(Scales, MapRender, testing::Values(1.0, 3.0));

} // namespace
