/*
 * Checks the compass on two levels: the free functions that turn course, bearing and distance into
 * angles, colours and texts, and the pictures a placed compass renders from the same input. The
 * picture tests feed it through SetHeading, call Render and then read single pixels or count
 * coloured ones at spots worked out from Radius and NeedleLength. A switch to digital or night
 * display has to precede the Render it is meant to affect. A bearing of -1 stands for no target.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "instruments/compass.h"
#include "instruments/nightink.h"
#include "instruments/pagepicture.h"
#include "support/seams.h"

namespace {

// The compass over its well of the page picture, as the dashboard places it.
struct CPlacedCompass {
    // The page owns the compass as its child widget and deletes it, so the raw pointer stays valid
    // as long as this struct does.
    QWidget page;
    CCompass* compass;

    explicit CPlacedCompass(int size)
    {
        // The page takes the picture's own size so that the well coordinates below fit it.
        page.resize(pagepicture::kWidth, pagepicture::kHeight);
        compass = new CCompass(&page);
        if (size == 240) {
            compass->SetBackgroundId(pagepicture::kOneWell);
            compass->setGeometry(0, 4, 240, 240);
        } else {
            compass->setGeometry(0, 4, 80, 80);
        }
    }
};

// Drops the alpha byte so that pixels compare directly with six-digit colour constants.
QRgb Px(const QImage& image, QPoint p) { return image.pixel(p) & 0xFFFFFFu; }
QRgb Rgb(const QColor& c) { return c.rgb() & 0xFFFFFFu; }

// The pixel at distance s from the centre in the screen direction deg (clockwise from the top).
QPoint Along(int r, double s, double deg)
{
    // The offset is rounded before it is applied to the centre. With r = 119, s = 35 and 45
    // degrees it is 25 each way, giving (144, 94).
    const double a = deg * std::numbers::pi / 180;
    return QPoint(r + static_cast<int>(std::lround(s * std::sin(a))),
                  r - static_cast<int>(std::lround(s * std::cos(a))));
}

template <typename Pred>
int Count(const QImage& image, QRect area, Pred pred)
{
    // Areas may reach beyond the picture; points outside it are skipped rather than read.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.rect().contains(x, y) && pred(image.pixel(x, y))) ++n;
    return n;
}

// qGray weighs green most, so pure red (87) and pure blue (39) count as dark as well as black.
// Areas searched with this must therefore stay clear of the needle.
bool Dark(QRgb c) { return qGray(c) < 100; }
// The distance text's colour, 0066CC, alone or blended into white by the font's smoothing.
// (Pure blue, as of the middle ticks, has no green and does not count.)
bool TextBlue(QRgb c) { return qGreen(c) - qRed(c) > 40 && qBlue(c) - qGreen(c) > 50; }

const QRgb kBlue = 0x0000FF, kRed = 0xFF0000, kGreen = 0x00FF00, kYellow = 0xFFFF00;

} // namespace

TEST(CompassArithmetic, CardHeadingTruncatesAndWraps)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Whole turns are removed first, then the fraction is cut towards zero: 725.9 leaves 5.9 and
    // gives 5. The sign is kept, so -725 gives -5 and not 355. For huge values the expectation
    // uses fmod too, as casting them straight to int would be undefined. NaN and infinity give 0.
    struct Case {
        double course;
        int heading;
    } cases[] = {{0.0, 0},
                 {359.7, 359},
                 {360.0, 0},
                 {725.9, 5},
                 {-10.5, -10},
                 {-725.0, -5},
                 {1e300, static_cast<int>(std::fmod(1e300, 360.0))},
                 {-1e308, static_cast<int>(std::fmod(-1e308, 360.0))},
                 {nan, 0},
                 {inf, 0},
                 {-inf, 0}};
    for (const Case& c : cases) {
        const int hd = compass::CardHeading(c.course);
        EXPECT_EQ(hd, c.heading) << c.course;
        EXPECT_LT(std::abs(hd), 360);
    }
}

TEST(CompassArithmetic, RelativeBearingFoldsIntoHalfTurns)
{
    // The difference bearing minus course is brought into -180 to 180: 20 - 350 = -330 becomes 30.
    // Both ends can occur, as 270 - 90 stays 180 and 90 - 270 stays -180.
    struct Case {
        double bearing, course, relative;
    } cases[] = {{30, 30, 0},     {100, 10, 90},  {20, 350, 30},   {350, 20, -30}, {270, 90, 180},
                 {90, 270, -180}, {60, 300, 120}, {155, 200, -45}, {0, 359.5, 0.5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(compass::RelativeBearing(c.bearing, c.course), c.relative) << c.bearing << " " << c.course;
    // So large a value has no meaningful direction left; only the bound is checked.
    const double far = compass::RelativeBearing(1e300, 5.0);
    EXPECT_LE(std::fabs(far), 180.0);

    // Zero as first argument is still a target, while -1, NaN and infinity there are not. NaN as
    // second argument rules one out as well.
    EXPECT_TRUE(compass::HasTarget(0.0, 10.0));
    EXPECT_FALSE(compass::HasTarget(-1.0, 10.0));
    EXPECT_FALSE(compass::HasTarget(std::numeric_limits<double>::quiet_NaN(), 10.0));
    EXPECT_FALSE(compass::HasTarget(std::numeric_limits<double>::infinity(), 10.0));
    EXPECT_FALSE(compass::HasTarget(10.0, std::numeric_limits<double>::quiet_NaN()));
}

TEST(CompassArithmetic, DartColourFromGreenAheadToRedAbeam)
{
    // The colours lie on straight segments between stops at 0, 22.5, 45, 67.5 and 90 degrees.
    // Sixty is two thirds of the way from 45 to 67.5, so green drops from 255 by two thirds of 153
    // to 153, or 0x99. Left and right look alike, and red holds beyond 90 degrees and for NaN.
    struct Case {
        double relative;
        QRgb colour;
    } cases[] = {{0, 0x00FF00},
                 {22.5, 0x66FF00},
                 {-22.5, 0x66FF00},
                 {30, 0x98FF00},
                 {45, 0xFFFF00},
                 {-45, 0xFFFF00},
                 {60, 0xFF9900},
                 {67.5, 0xFF6600},
                 {89, 0xFF0400},
                 {90, 0xFF0000},
                 {-120, 0xFF0000},
                 {180, 0xFF0000},
                 {std::numeric_limits<double>::quiet_NaN(), 0xFF0000}};
    for (const Case& c : cases) EXPECT_EQ(Rgb(compass::DartColour(c.relative)), c.colour) << c.relative;
}

TEST(CompassArithmetic, Texts)
{
    struct Case {
        double distance;
        UnitSystem units;
        const char* text;
    };
    // Below 1 the text has three decimals, from 1 on one, and from 10000 on none. A unit value
    // outside the three systems falls back to "m".
    const Case cases[] = {
        {404.512, US_METRIC, "404.5 km"},  {250.37, US_IMPERIAL, "250.4 mi"},
        {135.24, US_NAUTIC, "135.2 nm"},   {0.5, US_METRIC, "0.500 km"},
        {0.0, US_NAUTIC, "0.000 nm"},      {1.0, US_IMPERIAL, "1.0 mi"},
        {9999.94, US_METRIC, "9999.9 km"}, {12345.6, US_METRIC, "12346 km"},
        {1e300, US_NAUTIC, "1e+300 nm"},   {352.0, static_cast<UnitSystem>(0), "352.0 m"},
    };
    for (const Case& c : cases) EXPECT_EQ(compass::DistanceText(c.distance, c.units), c.text) << c.distance;
    // The number is rounded, while the card heading is truncated: 359.7 reads 360 here but turns
    // the card to 359.
    EXPECT_EQ(compass::DigitalText(359.7), QString::fromUtf8("360\u00B0"));
    EXPECT_EQ(compass::DigitalText(0.0), QString::fromUtf8("0\u00B0"));
    EXPECT_EQ(compass::DigitalText(12.4), QString::fromUtf8("12\u00B0"));
}

TEST(Compass, HeadingTextsAndMenu)
{
    CCompass compass;
    EXPECT_EQ(compass.Caption(), "Heading");
    EXPECT_FALSE(compass.IsDigital());
    EXPECT_DOUBLE_EQ(compass.Bearing(), -1.0);

    // The arguments are course, bearing to the target, distance and units. The value text keeps
    // one decimal of the course, the digital readout none.
    compass.SetHeading(123.456, 200.0, 12.3456789, US_METRIC);
    EXPECT_EQ(compass.GetValueText(), QString::fromUtf8("123.5 \u00B0"));
    EXPECT_EQ(compass.DistanceString(), "12.3 km");
    QString digital;
    compass.FormatDigital(digital);
    EXPECT_EQ(digital, QString::fromUtf8("123\u00B0"));
    compass.SetHeading(359.7, -1.0, -1.0, US_METRIC);
    compass.FormatDigital(digital);
    EXPECT_EQ(digital, QString::fromUtf8("360\u00B0"));

    // No modes, no commands: Analog, Digital, then the info line.
    Seams().popupAnswers.push_back(2);
    // Without modes ahead of them Analog is entry 1 and Digital entry 2, so the queued answer 2
    // switches the display, as IsDigital confirms below.
    compass.ShowContextMenu(QPoint(5, 5));
    ASSERT_EQ(Seams().popups.size(), 1u);
    std::vector<QString> texts;
    for (const auto& item : Seams().popups[0])
        if (!item.separator) texts.push_back(item.text);
    const std::vector<QString> expected = {"Analog", "Digital", QString::fromUtf8("359.7 \u00B0")};
    EXPECT_EQ(texts, expected);
    EXPECT_TRUE(compass.IsDigital());

    // Reset turns the card to north and keeps the target.
    compass.SetHeading(40.0, 80.0, 3.0, US_METRIC);
    compass.Reset();
    EXPECT_DOUBLE_EQ(compass.Value(), 0.0);
    EXPECT_DOUBLE_EQ(compass.Bearing(), 80.0);
    EXPECT_EQ(compass.DistanceString(), "3.0 km");
}

TEST(Compass, NeedlePointsNorthAgainstTheCourse)
{
    CPlacedCompass placed(240);
    const int r = placed.compass->Radius();
    ASSERT_EQ(r, 119);
    // Half the needle's length lies well inside either half, away from both hub and tip.
    const int s = compass::NeedleLength(r) / 2;
    // The card turns the other way round: the north tip sits at minus the heading.
    const double courses[] = {0.0, 45.0, 90.0, 180.0, 270.0, 359.7, -90.0, 3690.0};
    for (double course : courses) {
        placed.compass->SetHeading(course, -1.0, -1.0, US_METRIC);
        const QImage image = placed.compass->Render();
        // The expected angle uses the truncated heading, as the card does: 3690 becomes 90, and
        // the blue half then points to the left, at -90.
        const int hd = compass::CardHeading(course);
        EXPECT_EQ(Px(image, Along(r, s, -hd)), kBlue) << "north half at course " << course;
        EXPECT_EQ(Px(image, Along(r, s, 180 - hd)), kRed) << "south half at course " << course;
        // Near 0 and 180 degrees the mirrored point falls on or close to the true one, so a needle
        // turning the wrong way shows up only where the sine is large.
        if (std::abs(std::sin(hd * std::numbers::pi / 180)) > 0.5) {
            EXPECT_NE(Px(image, Along(r, s, hd)), kBlue) << "mirrored at course " << course;
        }
    }
    // The green lubber line stays at the top whatever the course.
    placed.compass->SetHeading(90.0, -1.0, -1.0, US_METRIC);
    // At course 90 the needle lies across and there is no dart, so nothing else covers this point
    // above the centre.
    EXPECT_EQ(Px(placed.compass->Render(), QPoint(r, r - 40)), kGreen);
}

TEST(Compass, DartPointsAtTheTargetInItsColour)
{
    CPlacedCompass placed(240);
    const int r = placed.compass->Radius();
    // The relative column is where the dart must appear on the screen: course 350 and bearing 20
    // put it 30 degrees right of the top.
    struct Case {
        double course, bearing, relative;
        QRgb colour;
    } cases[] = {
        {0, 45, 45, kYellow}, {350, 20, 30, 0x98FF00},  {10, 100, 90, kRed},        {90, 270, 180, kRed},
        {300, 60, 120, kRed}, {200, 155, -45, kYellow}, {45, 67.5, 22.5, 0x66FF00},
    };
    for (const Case& c : cases) {
        placed.compass->SetHeading(c.course, c.bearing, 12.5, US_METRIC);
        const QImage image = placed.compass->Render();
        // Close to the centre: the distance text below must not hide a downward dart.
        EXPECT_EQ(Px(image, Along(r, 35, c.relative)), c.colour) << c.course << " -> " << c.bearing;
    }

    // Straight ahead: green, over the lubber line, and wider than it.
    placed.compass->SetHeading(30.0, 30.0, 1.0, US_METRIC);
    // Two pixels off the axis, which the dart covers but the narrower line doesn't.
    const QPoint beside = Along(r, 70, 0) + QPoint(2, 0);
    EXPECT_EQ(Px(placed.compass->Render(), beside), kGreen);
    // Without a target the same point turns white again, proving that its green came from the
    // dart. The needle is 31 degrees away and doesn't reach it.
    placed.compass->SetHeading(31.0, -1.0, -1.0, US_METRIC);
    EXPECT_EQ(Px(placed.compass->Render(), beside), 0xFFFFFFu);
}

TEST(Compass, NoTargetMeansNoDartAndNoDistance)
{
    // The area below the centre where the distance is written: x runs from 79 to 159, evenly about
    // the centre at 119.
    const QRect textArea(119 - 40, 140, 81, 92);
    for (bool digital : {false, true}) {
        CPlacedCompass placed(240);
        const int r = placed.compass->Radius();
        placed.compass->SetDigital(digital ? 1 : 0);

        // 135 - 90 puts the dart at 45 degrees, where it is yellow.
        placed.compass->SetHeading(90.0, 135.0, 12.3456789, US_METRIC);
        QImage image = placed.compass->Render();
        // In digital mode the number fills the middle, so the dart is sampled farther out.
        const QPoint dart = Along(r, digital ? 70 : 35, 45);
        EXPECT_EQ(Px(image, dart), kYellow) << digital;
        // The number of text pixels depends on the font, so a low minimum is asked for instead of
        // an exact count.
        EXPECT_GT(Count(image, textArea, TextBlue), 20) << digital;

        placed.compass->SetHeading(91.0, -1.0, -1.0, US_METRIC);
        image = placed.compass->Render();
        EXPECT_NE(Px(image, dart), kYellow) << digital;
        EXPECT_EQ(Count(image, textArea, TextBlue), 0) << digital;
    }
}

TEST(Compass, TheDistanceBoxNeverCoversTheCardsLetters)
{
    // The letters turn with the card; whatever the course, each one is as black with the
    // distance shown as without it, and in the large well not even touched by the text.
    auto black = [](QRgb c) { return qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80; };
    for (int size : {80, 240}) {
        CPlacedCompass placed(size);
        const int r = placed.compass->Radius();
        // The letters sit on a circle of radius rho - t around the centre. For r = 119, t is 30
        // and fs, which sizes the search boxes, is 12.
        const int rho = compass::NeedleLength(r);
        const int t = static_cast<int>(std::floor(r / 4.0 + 0.5));
        const int fs = static_cast<int>(std::floor(std::sqrt(static_cast<double>(r)) + 1.5));
        for (double course : {0.0, 20.0, 45.0, 100.0, 160.0, 200.0, 315.0}) {
            // The reference picture uses the same course, so the letters stand in the same places
            // in both and any difference comes from the target.
            placed.compass->SetHeading(course, -1.0, -1.0, US_METRIC);
            const QImage bare = placed.compass->Render();
            // The dart halfway between two letters of the card; the longest usual text.
            placed.compass->SetHeading(course, 22.5, 9999.94, US_IMPERIAL);
            const QImage shown = placed.compass->Render();
            // Without visible distance text the comparisons below would pass while proving
            // nothing.
            ASSERT_GT(Count(shown, shown.rect(), TextBlue), 20) << size << " " << course;
            for (int i = 1; i <= 7; ++i) {
                if (i == 4 || (i % 2 && size == 80)) continue; // no S; no intercardinals in the small well
                // i counts steps of 45 degrees clockwise from north, and the card turns against
                // the course: at course 100 the E (i = 2) stands at -10, just left of the top.
                const double a = (45.0 * i - course) * std::numbers::pi / 180.0;
                const QPoint c(r + static_cast<int>(std::lround((rho - t) * std::sin(a))),
                               r - static_cast<int>(std::lround((rho - t) * std::cos(a))));
                // Wider than high, so that two-letter names fit in.
                const QRect glyphs(c - QPoint(fs + 2, fs), c + QPoint(fs + 2, fs));
                for (int y = glyphs.top(); y <= glyphs.bottom(); ++y)
                    for (int x = glyphs.left(); x <= glyphs.right(); ++x) {
                        if (!bare.rect().contains(x, y)) continue;
                        const QRgb before = bare.pixel(x, y), after = shown.pixel(x, y);
                        // Only pixels that were already black are compared; the dart may well
                        // change the background around a letter.
                        if (black(before)) {
                            ASSERT_TRUE(black(after)) << size << " " << course << " " << i << " " << x << "," << y;
                        }
                        // The large well has room enough that the text must keep out of the whole
                        // box, not just off the letters.
                        if (size == 240) {
                            ASSERT_FALSE(TextBlue(after)) << course << " " << i << " " << x << "," << y;
                        }
                    }
            }
        }
    }
}

TEST(Compass, DigitalShowsTheNumberInsteadOfTheCard)
{
    CPlacedCompass placed(240);
    const int r = placed.compass->Radius();
    const int s = compass::NeedleLength(r) / 2;
    // There is no target and hence no distance text, so text-blue pixels found below can come only
    // from the caption.
    placed.compass->SetHeading(0.0, -1.0, -1.0, US_METRIC);
    const QRect centre(r - 45, r - 30, 91, 61);
    QImage image = placed.compass->Render();
    EXPECT_EQ(Px(image, Along(r, s, 0)), kBlue);

    const int renders = placed.compass->StaticRenderCount();
    placed.compass->SetDigital(1);
    image = placed.compass->Render();
    EXPECT_GT(placed.compass->StaticRenderCount(), renders); // the caption belongs to the face
    // This strip above the centre held the needle's north half at course 0. The caption's blue
    // contains green and doesn't match the pure blue searched for.
    EXPECT_EQ(Count(image, QRect(r - 20, r - 100, 41, 90), [](QRgb c) { return c == kBlue; }), 0);
    EXPECT_GT(Count(image, centre, Dark), 20);
    // The caption in blue above the number.
    EXPECT_GT(Count(image, QRect(0, 0, 240, r - 30), TextBlue), 20);

    placed.compass->SetDigital(0);
    image = placed.compass->Render();
    EXPECT_EQ(Count(image, QRect(0, 0, 240, r - 30), TextBlue), 0);
}

TEST(Compass, NightModeShowsTheNeedleAndTheDartInRed)
{
    CPlacedCompass placed(240);
    const int r = placed.compass->Radius();
    // Course 0 sets the needle upright with its blue half on top, and the dart stands at 45
    // degrees, so the sampled points don't overlap.
    placed.compass->SetHeading(0.0, 45.0, 2.0, US_METRIC);
    const QImage day = placed.compass->Render();
    placed.compass->SetNightMode(true, true);
    const QImage night = placed.compass->Render();
    const int halfNeedle = compass::NeedleLength(r) / 2;
    const QPoint needle = Along(r, halfNeedle, 0);
    const QPoint south = Along(r, halfNeedle, 180);
    // The day picture in the night ink, but for the needle's south half: it stays dim beside
    // the north half, which would otherwise be the same red.
    const QImage mapped = nightink::Night(day);
    // The north half and the empty well must equal the day picture passed through the night
    // mapping, so the mapping itself isn't repeated here.
    EXPECT_EQ(Px(night, needle), Px(mapped, needle));
    EXPECT_EQ(Px(night, QPoint(r + 40, r + 40)), Px(mapped, QPoint(r + 40, r + 40)));
    // Together with the next check this brackets the south half: clearly darker than the north
    // half, yet still visible on black.
    EXPECT_GT(qRed(Px(night, needle)), qRed(Px(night, south)) + 0x40);
    EXPECT_GT(qRed(Px(night, south)), 0x18);
    const QPoint dart = Along(r, 35, 45);
    const QPoint wellPoint(r + 40, r + 40);
    EXPECT_EQ(Px(day, needle), kBlue);
    EXPECT_EQ(Px(night, wellPoint), 0x000000u);
    for (QPoint p : {needle, dart}) EXPECT_GT(qRed(Px(night, p)), 0x50) << p.x() << "," << p.y();
}

TEST(Compass, IntercardinalsOnlyInLargerWells)
{
    for (int size : {80, 240}) {
        CPlacedCompass placed(size);
        const int r = placed.compass->Radius();
        // An upright needle and no dart keep both boxes free of other dark colours, so a dark
        // pixel in them belongs to a letter.
        placed.compass->SetHeading(0.0, -1.0, -1.0, US_METRIC);
        const QImage image = placed.compass->Render();
        const int rho = compass::NeedleLength(r);
        const int t = static_cast<int>(std::floor(r / 4.0 + 0.5));
        // Half the side of the search box, smaller in the small well to match its smaller letters.
        const int half = size == 80 ? 3 : 5;
        const QPoint east = Along(r, rho - t, 90) + QPoint(1, 0);
        const QPoint ne(r + static_cast<int>(std::lround((rho - t) * std::sqrt(0.5))) + 1,
                        r - static_cast<int>(std::lround((rho - t) * std::sqrt(0.5))));
        EXPECT_GT(Count(image, QRect(east - QPoint(half, half), east + QPoint(half, half)), Dark), 0) << size;
        const int neDark = Count(image, QRect(ne - QPoint(half, half), ne + QPoint(half, half)), Dark);
        if (size == 80)
            EXPECT_EQ(neDark, 0);
        else
            EXPECT_GT(neDark, 0);
    }
}

TEST(Compass, AbsurdValuesStayDefined)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each row holds course, bearing and distance. Non-finite and huge numbers are mixed with
    // ordinary ones so that each argument is also bad beside a usable one.
    const double values[][3] = {{1e300, 1e300, 1e300}, {nan, nan, nan},      {inf, -inf, inf},
                                {-1e308, 5.0, -3.0},   {-inf, 10.0, 1e-300}, {5.0, 1e300, nan}};
    for (int size : {80, 240}) {
        CPlacedCompass placed(size);
        for (const auto& v : values) {
            placed.compass->SetHeading(v[0], v[1], v[2], US_METRIC);
            // Both displays are rendered for each row, since they draw different things from the
            // same values. No pixel is compared, only that a picture and texts come out.
            placed.compass->SetDigital(0);
            EXPECT_FALSE(placed.compass->Render().isNull());
            placed.compass->SetDigital(1);
            EXPECT_FALSE(placed.compass->Render().isNull());
            QString text;
            placed.compass->FormatDigital(text);
            // The degree sign must follow even when the course is NaN or infinite.
            EXPECT_TRUE(text.endsWith(QChar(0x00B0)));
            EXPECT_FALSE(placed.compass->GetValueText().isEmpty());
        }
    }
}
