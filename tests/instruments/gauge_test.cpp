/*
 * Renders gauges into images and samples single pixels to check the geometry, static layer, tick
 * ring, night and stale looks, texts and colour ramp of CGauge, then drives its context menu and
 * press gestures. A probe subclass counts paints and records the mode and command calls it
 * receives. Menus go through Seams(): a test queues the chosen id in popupAnswers before the menu
 * opens and reads what was offered from popups. Gesture tests pass in a time source that they
 * advance by hand, while Qt's own tap-and-hold recogniser still runs on real time. Pixel positions
 * are logical and are scaled by the image's device pixel ratio before they are read.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGestureEvent>
#include <QSignalSpy>
#include <QTapAndHoldGesture>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "instruments/gauge.h"
#include "instruments/nightink.h"
#include "instruments/pagepicture.h"
#include "instruments/tickring.h"
#include "platform/canvas.h"
#include "support/faketime.h"
#include "support/seams.h"

using namespace std::chrono_literals;

namespace {

// A gauge that tells what the framework asked of it.
class CProbeGauge : public CGauge {
public:
    // The time source defaults to the real clock, which suits tests that never hold a press. The
    // gesture fixture passes its own source so that the half-second hold can be stepped exactly.
    explicit CProbeGauge(QWidget* parent = nullptr, platform::ITimeSource& time = platform::RealTime())
        : CGauge(QStringLiteral("Probe"), parent, time)
    {
    }

    // Sets the three inputs of the context menu. Ids are dealt out from 1 in a fixed order: modes,
    // then Analog and Digital if offered, then commands, then the info line, so the sizes given
    // here decide what each answered id means.
    void Configure(QStringList modes, bool offersDigital, QStringList commandItems)
    {
        m_modeItems = std::move(modes);
        m_bOffersDigital = offersDigital;
        m_commandItems = std::move(commandItems);
    }
    // Writes the count and nothing else. It does not mark the static layer dirty, so call it
    // before the first Render, or the ring already drawn stays.
    void SetDivisions(int divisions) { m_nDivisions = divisions; }

    // The call is recorded before it is forwarded, so a mode that the base class ignores, such as
    // 0, still shows up in modeCalls.
    void SetMode(int mode) override
    {
        modeCalls.push_back(mode);
        CGauge::SetMode(mode);
    }
    // Records the index and does not forward it. Zero and negative indexes are kept too, which
    // lets the menu tests check the arithmetic for ids that are not commands.
    void OnMenuCommand(int index) override { commands.push_back(index); }
    // This and DrawDigital raise the same counter, so a paint is counted whether the gauge is
    // analog or digital.
    void DrawPointer(CCanvas& canvas) override
    {
        ++pointerDraws;
        CGauge::DrawPointer(canvas);
    }
    void DrawDigital(CCanvas& canvas) override
    {
        ++pointerDraws;
        CGauge::DrawDigital(canvas);
    }
    using CGauge::InvalidateStatic;

    std::vector<int> modeCalls;
    std::vector<int> commands;
    int pointerDraws = 0; // one per paint
};

// The dashboard page's big well: 160 x 160 at (0, 84), the well's centre at the gauge's centre.
struct BigWell {
    QWidget page;
    // Owned by the page as its Qt child and deleted with it, so it must not be deleted here. At
    // 160 pixels wide its radius is 79 and its centre is (79, 79).
    CProbeGauge* gauge;
    BigWell()
    {
        page.resize(pagepicture::kWidth, pagepicture::kHeight);
        gauge = new CProbeGauge(&page);
        gauge->setGeometry(0, 84, 160, 160);
    }
};

void Settle()
{
    // Handling one event can post another, as an update request leads to a paint, so a single pass
    // could return with work still queued. The fixed count keeps the loop bounded.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

QRgb At(const QImage& image, int x, int y)
{
    // Callers give logical pixels: at a ratio of 2, x = 79 reads column 158. The alpha byte is
    // forced to opaque so that the result can be compared with qRgb values whatever the image
    // format stores there.
    const qreal dpr = image.devicePixelRatio();
    return image.pixel(static_cast<int>(x * dpr), static_cast<int>(y * dpr)) | 0xFF000000u;
}

// --- geometry ---

TEST(Gauge, RadiusComesFromTheWidthAlone)
{
    struct Case {
        int width;
        int radius;
    };
    // The rows all fit (width - 1) / 2 in integer division: 77 and 78 both give 38, 160 gives 79,
    // and a width of 1 gives radius 0, which must still render.
    for (const Case& c : {Case{77, 38}, Case{78, 38}, Case{80, 39}, Case{160, 79}, Case{240, 119}, Case{1, 0}}) {
        SCOPED_TRACE(c.width);
        CProbeGauge gauge;
        // The height is 3 more than the width so that a radius taken from the height would show:
        // for width 77 the height 80 would give 39 instead of 38.
        gauge.resize(c.width, c.width + 3);
        EXPECT_EQ(gauge.Radius(), c.radius);
        const QImage image = gauge.Render();
        EXPECT_EQ(image.size(), QSize(c.width, c.width + 3) * gauge.devicePixelRatioF());
    }
}

TEST(Gauge, StartsAsTheFrameworkDescribesIt)
{
    CProbeGauge gauge;
    EXPECT_EQ(gauge.Caption(), QStringLiteral("Probe"));
    EXPECT_EQ(gauge.windowTitle(), QStringLiteral("Probe"));
    // The position stays -1 until SetPosition is called; it is the first argument of the Tapped
    // signal.
    EXPECT_EQ(gauge.Position(), -1);
    EXPECT_EQ(gauge.Mode(), 0);
    EXPECT_FALSE(gauge.IsDigital());
    EXPECT_FALSE(gauge.IsNightMode());
    EXPECT_TRUE(gauge.IsStaticDirty());
    EXPECT_EQ(gauge.Value(), 0.0);
}

// --- repainting and the static layer ---

TEST(Gauge, SetValueRepaintsOnlyWhenTheValueChanges)
{
    BigWell well;
    well.page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&well.page));
    Settle();
    CProbeGauge& gauge = *well.gauge;
    const int statics = gauge.StaticRenderCount();
    EXPECT_GE(statics, 1);

    // Draining the queue before taking the count keeps paints still pending from an earlier step
    // out of the difference. The second Settle lets the paint caused by the change arrive before
    // the counter is read again.
    auto paintsAfter = [&](auto change) {
        Settle();
        const int before = gauge.pointerDraws;
        change();
        Settle();
        return gauge.pointerDraws - before;
    };
    EXPECT_EQ(paintsAfter([&] { gauge.SetValue(0.0); }), 0);
    EXPECT_EQ(paintsAfter([&] { gauge.SetValue(12.5); }), 1);
    EXPECT_EQ(paintsAfter([&] { gauge.SetValue(12.5); }), 0);
    // A difference of 0.0000001 already costs a paint, so values are compared without a tolerance.
    EXPECT_EQ(paintsAfter([&] { gauge.SetValue(12.5000001); }), 1);
    // Mode 0 is ignored and therefore costs nothing, while mode 2 is a real change and paints
    // once.
    EXPECT_EQ(paintsAfter([&] { gauge.SetMode(0); }), 0);
    EXPECT_EQ(paintsAfter([&] { gauge.SetMode(2); }), 1);
    // The second argument decides whether the switch repaints: turning night on with false causes
    // no paint, turning it off with true causes one.
    EXPECT_EQ(paintsAfter([&] { gauge.SetNightMode(true, false); }), 0);
    EXPECT_EQ(paintsAfter([&] { gauge.SetNightMode(false, true); }), 1);
    // Values and modes never touch the static layer.
    EXPECT_EQ(gauge.StaticRenderCount(), statics);
}

TEST(Gauge, StaticLayerIsRenderedOncePerDirtyingEvent)
{
    BigWell well;
    CProbeGauge& gauge = *well.gauge;
    gauge.Render();
    gauge.Render();
    EXPECT_EQ(gauge.StaticRenderCount(), 1);
    EXPECT_FALSE(gauge.IsStaticDirty());

    struct Step {
        const char* what;
        std::function<void()> act;
        int renders; // static renderings it costs
    };
    // The steps share one gauge and run in order, each starting from the state the last one left.
    // "digital again" relies on the gauge being digital already and shows that 5 counts as the
    // same setting as 1; "same size" relies on the resize before it. Inserting or reordering steps
    // can change the expected costs.
    const std::vector<Step> steps = {
        {"value", [&] { gauge.SetValue(3.0); }, 0},
        {"mode", [&] { gauge.SetMode(1); }, 0},
        {"raw mode", [&] { gauge.SetModeRaw(2); }, 0},
        {"night", [&] { gauge.SetNightMode(true, true); }, 0},
        {"digital", [&] { gauge.SetDigital(1); }, 1},
        {"digital again", [&] { gauge.SetDigital(5); }, 0},
        {"analog", [&] { gauge.SetDigital(0); }, 1},
        {"background", [&] { gauge.SetBackgroundId(pagepicture::kOneWell); }, 1},
        {"invalidate", [&] { gauge.InvalidateStatic(); }, 1},
        {"resize", [&] { gauge.resize(80, 80); }, 1},
        {"same size", [&] { gauge.resize(80, 80); }, 0},
        {"moved to another place on the page", [&] { gauge.move(160, 0); }, 1},
        {"two events before one paint",
         [&] {
             // Both calls dirty the layer before anything is rendered, and the cost is still one
             // rendering because they mark the same layer.
             gauge.SetDigital(1);
             gauge.InvalidateStatic();
         },
         1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The difference is taken over two renders, so it also proves that the first one clears
        // the dirty state; a layer redrawn each time would cost 2.
        const int before = gauge.StaticRenderCount();
        step.act();
        gauge.Render();
        gauge.Render();
        EXPECT_EQ(gauge.StaticRenderCount() - before, step.renders);
    }
}

TEST(Gauge, BackgroundIsTheCutOutOfThePagePictureUnderTheGauge)
{
    BigWell well;
    const QImage image = well.gauge->Render();
    // The picture is requested at the gauge's own pixel ratio, so that At scales both images alike
    // and the same logical point can be compared exactly.
    const QImage& page = pagepicture::Picture(pagepicture::kSixWells, well.gauge->devicePixelRatioF());
    // Corners (outside the well) and the well's centre, none of them on a tick.
    for (const QPoint& p :
         {QPoint(0, 0), QPoint(159, 0), QPoint(0, 159), QPoint(159, 159), QPoint(79, 79), QPoint(40, 60)}) {
        // Packs the point into one number for the failure message: (40, 60) is shown as 40060.
        SCOPED_TRACE(p.x() * 1000 + p.y());
        // The gauge stands at (0, 84) on the page, so its row 60 is row 144 of the page picture.
        EXPECT_EQ(At(image, p.x(), p.y()), At(page, p.x(), p.y() + 84));
    }
    EXPECT_EQ(At(image, 79, 79), qRgb(0xFF, 0xFF, 0xFF)); // inside the white well

    // Full page: the other picture.
    well.gauge->setGeometry(0, 0, 240, 240);
    well.gauge->SetBackgroundId(pagepicture::kOneWell);
    const QImage full = well.gauge->Render();
    const QImage& one = pagepicture::Picture(pagepicture::kOneWell, well.gauge->devicePixelRatioF());
    for (const QPoint& p : {QPoint(0, 0), QPoint(239, 0), QPoint(60, 40), QPoint(119, 119)})
        EXPECT_EQ(At(full, p.x(), p.y()), At(one, p.x(), p.y()));

    // Without a parent the gauge is cut from the picture's top-left corner.
    CProbeGauge alone;
    alone.resize(80, 80);
    const QImage corner = alone.Render();
    // With no parent there is no offset to add, so the same coordinates are read from both images.
    // The point (39, 39) is the centre of an 80-pixel gauge.
    for (const QPoint& p : {QPoint(0, 0), QPoint(39, 39), QPoint(79, 0)})
        EXPECT_EQ(At(corner, p.x(), p.y()), At(page, p.x(), p.y()));
}

TEST(Gauge, NightModeIsTheDayPictureInRed)
{
    for (bool digital : {false, true}) {
        SCOPED_TRACE(digital);
        BigWell well;
        CProbeGauge& gauge = *well.gauge;
        gauge.SetDigital(digital ? 1 : 0);
        gauge.SetValue(42.25);
        const QImage day = gauge.Render();
        // No repaint is requested because Render is called directly and must follow the new mode
        // anyway.
        gauge.SetNightMode(true, false);
        const QImage night = gauge.Render();
        // The ratio is checked separately because QImage equality compares the pixels, not the
        // device pixel ratio.
        EXPECT_EQ(night.devicePixelRatio(), day.devicePixelRatio());
        EXPECT_EQ(night, nightink::Night(day));
        EXPECT_EQ(At(night, 79, 5), nightink::kFullInk); // the black major tick at the top
        if (!digital) {
            // Masks off the alpha that At sets, leaving the colour to be compared with black.
            EXPECT_EQ(At(night, 40, 60) & 0xFFFFFFu, 0u); // the white well is black
        }
        gauge.SetNightMode(false, false);
        // Exact equality after switching back shows that the night colouring leaves nothing behind
        // in the layers the day image is built from.
        EXPECT_EQ(gauge.Render(), day);
    }
}

// A stale gauge keeps its reading but under a veil on the round face only, day and night,
// analog and digital; back to live it is the very image it was.
TEST(Gauge, StaleVeilGreysTheFaceOnly)
{
    for (bool digital : {false, true})
        for (bool night : {false, true}) {
            // All four combinations are run, since the expected brightness differs by day and
            // night while the digital setting must not matter.
            SCOPED_TRACE(testing::Message() << "digital " << digital << " night " << night);
            BigWell well;
            CProbeGauge& gauge = *well.gauge;
            gauge.SetDigital(digital ? 1 : 0);
            gauge.SetNightMode(night, false);
            gauge.SetValue(42.25);
            const QImage live = gauge.Render();
            gauge.SetStale(true);
            EXPECT_TRUE(gauge.IsStale());
            const QImage stale = gauge.Render();
            // The corner outside the face is the page picture, untouched.
            EXPECT_EQ(At(stale, 1, 1), At(live, 1, 1));
            // The well (white by day, black at night) and the major tick at the top.
            const QColor well0(At(stale, 40, 60)), tick(At(stale, 79, 5));
            if (!night) {
                EXPECT_EQ(At(live, 40, 60) & 0xFFFFFFu, 0xFFFFFFu);
                // The veil must be visible yet translucent: pure white has lightness 255, so a
                // result between 151 and 234 is neither untouched nor blotted out.
                EXPECT_GT(well0.lightness(), 150);
                EXPECT_LT(well0.lightness(), 235) << "the white well is greyed";
                EXPECT_GT(tick.lightness(), 60) << "the black tick is lightened";
            } else {
                // A dim red disc instead of the black face, and dimmer print.
                EXPECT_EQ(At(live, 40, 60) & 0xFFFFFFu, 0u);
                EXPECT_GT(well0.red(), 0x10) << "the black well shows the veil";
                EXPECT_LT(well0.red(), 0x40);
                EXPECT_LT(tick.red(), qRed(nightink::kFullInk) * 3 / 4) << "the red tick is dimmed";
                // The well's red lies between 17 and 63 here and the tick must exceed it by more
                // than 48, so the dimmed scale stays readable on the veil.
                EXPECT_GT(tick.red(), well0.red() + 0x30) << "but still stands out";
            }
            gauge.SetStale(false);
            // The whole image is compared, not samples, so the veil may not remain in any cached
            // layer once the gauge is live again.
            EXPECT_EQ(gauge.Render(), live);
        }
}

// --- tick ring ---

TEST(TickRing, ClassifiesMajorMiddleAndMinorTicks)
{
    using K = TickKind;
    struct Case {
        int divisions;
        int i;
        TickKind kind;
    };
    const Case cases[] = {
        // D = 10: majors every 10, middles at the fives.
        {10, 0, K::Major},
        {10, 10, K::Major},
        {10, 40, K::Major},
        {10, 5, K::Middle},
        {10, 45, K::Middle},
        {10, 1, K::Minor},
        {10, 4, K::Minor},
        {10, 6, K::Minor},
        {10, 49, K::Minor},
        // clock, D = 15 (divisible by 3): middles every 5 minutes.
        {15, 0, K::Major},
        {15, 15, K::Major},
        {15, 5, K::Middle},
        {15, 10, K::Middle},
        {15, 20, K::Middle},
        {15, 7, K::Minor},
        {15, 29, K::Minor},
        // compass, D = 18: middles every 30 degrees (6 ticks of 5 degrees).
        {18, 0, K::Major},
        {18, 18, K::Major},
        {18, 6, K::Middle},
        {18, 12, K::Middle},
        {18, 24, K::Middle},
        {18, 9, K::Minor},
        {18, 3, K::Minor},
        {18, 35, K::Minor},
        // Degenerate counts stay defined.
        {1, 7, K::Major},
        {2, 3, K::Middle},
        {0, 5, K::Minor},
        {-4, 8, K::Major},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "D=" << c.divisions << " i=" << c.i);
        EXPECT_EQ(ClassifyTick(c.i, c.divisions), c.kind);
    }
    // A count divisible by 3 is split in thirds, 15 / 3 = 5 and 18 / 3 = 6; 10 is not, and is
    // halved to 5. The degenerate rows above follow from remainders as well: 7 % 1 and 8 % -4 are
    // both 0, hence major.
    EXPECT_EQ(MiddleTickStep(10), 5);
    EXPECT_EQ(MiddleTickStep(15), 5);
    EXPECT_EQ(MiddleTickStep(18), 6);
}

TEST(TickRing, TicksCountAroundTheWholeCircle)
{
    struct Case {
        int half, divisions, majors, middles;
    };
    // 2T ticks in all; the reflected half repeats the classification of the first half.
    for (const Case& c : {Case{50, 10, 10, 10}, Case{30, 15, 4, 8}, Case{36, 18, 4, 8}}) {
        int majors = 0, middles = 0;
        // Only half the circle is walked and each hit counts twice. For 30 ticks with D = 15 the
        // majors are i = 0 and 15, giving 4, and the middles are 5, 10, 20 and 25, giving 8.
        for (int i = 0; i < c.half; ++i) {
            const TickKind kind = ClassifyTick(i, c.divisions);
            majors += kind == TickKind::Major ? 2 : 0;
            middles += kind == TickKind::Middle ? 2 : 0;
        }
        EXPECT_EQ(majors, c.majors) << c.half;
        EXPECT_EQ(middles, c.middles) << c.half;
    }
}

// The end point of tick i of T per half turn, as the ring computes it.
QPoint TickOuterEnd(int radius, int i, int half, bool reflected = false)
{
    // Tick 0 points straight down because y grows downwards, and the negative angle makes the
    // ticks advance clockwise from there. With radius 79 and 50 ticks per half turn, i = 25 is a
    // quarter turn: dx = -78 and dy = 0, which lands on (1, 79).
    const double a = i * (-std::numbers::pi / half);
    const int L = radius - 1;
    // floor(x + 0.5) rounds halves upwards for negative values too, so -74.5 becomes -74 where
    // std::round would give -75. The pixel comparisons need this exact rounding.
    const int dx = static_cast<int>(std::floor(L * std::sin(a) + 0.5));
    const int dy = static_cast<int>(std::floor(L * std::cos(a) + 0.5));
    // The reflected end negates the offsets already rounded instead of rounding again at the
    // opposite angle, so both halves are exact mirror points through the centre.
    return reflected ? QPoint(radius - dx, radius - dy) : QPoint(radius + dx, radius + dy);
}

TEST(TickRing, DrawsTheTicksInTheirColours)
{
    BigWell well; // radius 79, D = 10: 50 ticks per half turn, pens 2 pixels wide
    const QImage image = well.gauge->Render();
    const QRgb black = qRgb(0, 0, 0), blue = qRgb(0, 0, 0xFF), grey = qRgb(0xAA, 0xAA, 0xAA);
    // The major tick straight down runs from (79, 157) up to (79, 148) (length 9).
    for (int y = 148; y <= 157; ++y) EXPECT_EQ(At(image, 79, y), black) << y;
    // Two pixels beyond the inner end at 148 the well is white again, which bounds the tick's
    // length from above.
    EXPECT_EQ(At(image, 79, 146), qRgb(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(At(image, 79, 1), black);           // its reflection at the top
    const QPoint left = TickOuterEnd(79, 20, 50); // the fifth major tick, up and left
    EXPECT_EQ(At(image, left.x(), left.y()), black);
    EXPECT_EQ(At(image, 1, 79), qRgb(0, 0, 0xFF)); // i = 25 is a middle tick, pointing left
    // Middle and minor ticks at their outer end points, on both halves.
    for (bool reflected : {false, true}) {
        // For i = 5 the angle is 18 degrees and the offsets are (-24, 74), so the tick ends at
        // (55, 153) and its reflection at (103, 5).
        const QPoint middle = TickOuterEnd(79, 5, 50, reflected);
        const QPoint minor = TickOuterEnd(79, 3, 50, reflected);
        EXPECT_EQ(At(image, middle.x(), middle.y()), blue);
        EXPECT_EQ(At(image, minor.x(), minor.y()), grey);
    }
    // Between two ticks near the rim the well shows.
    EXPECT_EQ(At(image, 79, 79), qRgb(0xFF, 0xFF, 0xFF));
}

TEST(TickRing, SmallRadiusDrawsPensOfWidthZeroOnePixelWide)
{
    // A 40-pixel gauge (radius 19) over the first small well: radius / 30 = 0. Four divisions
    // keep the neighbouring ticks (every 22.5 degrees) well apart from the one measured.
    QWidget page;
    page.resize(pagepicture::kWidth, pagepicture::kHeight);
    CProbeGauge* gauge = new CProbeGauge(&page);
    gauge->SetDivisions(4);
    gauge->setGeometry(20, 24, 40, 40); // centre (19, 19) over the well centre (39, 43)
    ASSERT_EQ(gauge->Radius(), 19);
    const QImage image = gauge->Render();
    const QRgb black = qRgb(0, 0, 0), white = qRgb(0xFF, 0xFF, 0xFF);
    // Major tick straight down: L = 18, length floor(18 / 9 + 0.5) = 2, from (19, 37) to (19, 35).
    for (int y = 35; y <= 37; ++y) {
        // The columns on both sides must be white, which is what shows that the line is exactly
        // one pixel wide.
        EXPECT_EQ(At(image, 19, y), black) << y;
        EXPECT_EQ(At(image, 18, y), white) << y;
        EXPECT_EQ(At(image, 20, y), white) << y;
    }
    EXPECT_EQ(At(image, 19, 34), white);
}

TEST(TickRing, CustomRingKeepsThePreviousPen)
{
    CProbeGauge gauge;
    gauge.resize(80, 80);
    gauge.Render();
    CCanvas canvas(QSize(80, 80));
    const CPen red{QColor(0xFF, 0, 0), 3};
    canvas.SelectPen(red);
    gauge.DrawTickRing(canvas, 30, 15);
    // SelectPen returns the pen it replaces, so selecting a default pen is a way to read which pen
    // the ring left selected.
    const CPen after = canvas.SelectPen(CPen{});
    EXPECT_EQ(after.color, red.color);
    EXPECT_EQ(after.width, 3);
    gauge.DrawTickRing(canvas, 0, 15); // nothing, and no division by zero
    gauge.DrawTickRing(canvas, 30, 0);
}

// --- digital readout and value texts ---

int DarkPixels(const QImage& image, const QRect& area)
{
    int dark = 0;
    // QRect's bottom and right are the last row and column inside it, hence the inclusive bounds.
    // A rectangle of 60 by 40 gives 2400 samples.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(At(image, x, y)) < 100) ++dark;
    return dark;
}

TEST(Gauge, DigitalShowsTheReadoutInTheMiddle)
{
    BigWell well;
    well.gauge->SetValue(42.0);
    // Covers the gauge's centre (79, 79) and stays well inside the tick ring, so dark pixels here
    // can come only from the readout. The analog render first confirms that the area is otherwise
    // empty.
    const QRect middle(50, 60, 60, 40);
    EXPECT_EQ(DarkPixels(well.gauge->Render(), middle), 0);
    well.gauge->SetDigital(1);
    EXPECT_GT(DarkPixels(well.gauge->Render(), middle), 20);
}

TEST(Gauge, ValueTextsChooseTheFormatBeforeRounding)
{
    struct Case {
        double value;
        const char* digital;
        const char* info;
    };
    // The unrounded value picks the format. 9.9996 is below 10 and gets three decimals, so it
    // prints as 10.000, and 999.96 is below 1000 and prints as 1000.0. In the info text 9999.5 is
    // rounded to four significant digits and turns into 1e+04, while 12345.6 is printed as the
    // whole number 12346.
    for (const Case& c : {Case{9.9996, "10.000", "10"}, Case{99.5, "99.50", "99.5"}, Case{1000, "1000", "1000"},
                          Case{999.96, "1000.0", "1000"}, Case{0.5, "0.500", "0.50"}, Case{-5, "-5.000", "-5.00"},
                          Case{123.456, "123.5", "123.5"}, Case{9999.5, "10000", "1e+04"},
                          Case{12345.6, "12346", "12346"}, Case{0, "0.000", "0.00"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CGauge::BaseDigitalText(c.value), QString::fromLatin1(c.digital));
        EXPECT_EQ(CGauge::BaseValueText(c.value), QString::fromLatin1(c.info));
        // The same texts must come out of an instance, so the base gauge shows its value without
        // converting it.
        CProbeGauge gauge;
        gauge.SetValue(c.value);
        QString text;
        gauge.FormatDigital(text);
        EXPECT_EQ(text, QString::fromLatin1(c.digital));
        EXPECT_EQ(gauge.GetValueText(), QString::fromLatin1(c.info));
    }
}

TEST(Gauge, HugeValuesStayDefined)
{
    CProbeGauge gauge;
    gauge.resize(80, 80);
    for (double v :
         {1e300, -1e300, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        // No particular text is expected for infinities and NaN. The test asks that both texts are
        // non-empty and that the digital face still renders an image.
        gauge.SetValue(v);
        QString text;
        gauge.FormatDigital(text);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(gauge.GetValueText().isEmpty());
        gauge.SetDigital(1);
        EXPECT_FALSE(gauge.Render().isNull());
    }
}

TEST(Gauge, ResetAndModeSetters)
{
    CProbeGauge gauge;
    gauge.SetValue(7.0);
    gauge.Reset();
    EXPECT_EQ(gauge.Value(), 0.0);
    gauge.SetMode(3);
    // Mode 0 is ignored, so the 3 set before it must survive. SetModeRaw then shows that the mode
    // can still be changed afterwards.
    gauge.SetMode(0);
    EXPECT_EQ(gauge.Mode(), 3);
    gauge.SetModeRaw(1);
    EXPECT_EQ(gauge.Mode(), 1);
}

// --- colour ramp ---

TEST(Gauge, RampColourRunsFromRedToGreen)
{
    struct Case {
        float t;
        int r, g, b;
    };
    // Between the knots the moving channel is linear and truncated. At 0.125 green is half of 102,
    // which is 51; at 0.6 red is 255 - 0.4 * 153 = 193.8 and becomes 193. Inputs below 0 or above
    // 1 take the nearer end, and NaN takes the red end.
    for (const Case& c : {Case{0.0f, 0xFF, 0x00, 0}, Case{0.125f, 0xFF, 51, 0}, Case{0.25f, 0xFF, 0x66, 0},
                          Case{0.5f, 0xFF, 0xFF, 0}, Case{0.6f, 193, 0xFF, 0}, Case{0.75f, 0x66, 0xFF, 0},
                          Case{0.9f, 40, 0xFF, 0}, Case{1.0f, 0x00, 0xFF, 0}, Case{-1.0f, 0xFF, 0x00, 0},
                          Case{2.0f, 0x00, 0xFF, 0}, Case{std::numeric_limits<float>::quiet_NaN(), 0xFF, 0x00, 0}}) {
        SCOPED_TRACE(c.t);
        // The channels start at 1, a value no row expects, so a channel that RampColour failed to
        // write would be noticed, blue included.
        std::uint8_t r = 1, g = 1, b = 1;
        CGauge::RampColour(c.t, r, g, b);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.b);
    }
}

// --- context menu ---

struct MenuLine {
    int id;
    QString text;
    bool checked;
    bool separator;
};

std::vector<MenuLine> Lines(const std::vector<platform::PopupItem>& items)
{
    std::vector<MenuLine> lines;
    lines.reserve(items.size());
    for (const auto& item : items) lines.push_back({item.id, item.text, item.checked, item.separator});
    return lines;
}

void ExpectMenu(const std::vector<platform::PopupItem>& items, const std::vector<MenuLine>& expected)
{
    const auto lines = Lines(items);
    // The sizes must agree before the loop indexes both lists. A failed assertion leaves this
    // helper only; the calling test carries on.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].separator, expected[i].separator);
        // For separators nothing but the flag is compared, so their id and text play no part.
        if (expected[i].separator) continue;
        EXPECT_EQ(lines[i].id, expected[i].id);
        EXPECT_EQ(lines[i].text, expected[i].text);
        EXPECT_EQ(lines[i].checked, expected[i].checked);
    }
}

const MenuLine kSeparator{0, {}, false, true};

TEST(GaugeMenu, ListsModesPresentationCommandsAndInfo)
{
    CProbeGauge gauge;
    gauge.Configure({"km/h", "mph", "knots"}, true, {"Reset", "Correction"});
    gauge.SetModeRaw(2);
    gauge.SetValue(12.0);
    gauge.ShowContextMenu(QPoint(5, 5));
    ASSERT_EQ(Seams().popups.size(), 1u);
    ExpectMenu(Seams().popups[0], {{1, "km/h", false, false},
                                   {2, "mph", true, false},
                                   {3, "knots", false, false},
                                   kSeparator,
                                   {4, "Analog", true, false},
                                   {5, "Digital", false, false},
                                   kSeparator,
                                   {6, "Reset", false, false},
                                   {7, "Correction", false, false},
                                   kSeparator,
                                   {8, "12", false, false}});

    gauge.SetDigital(1);
    gauge.ShowContextMenu(QPoint(5, 5));
    ASSERT_EQ(Seams().popups.size(), 2u);
    // These are list positions, not ids, and the separator after the three modes counts as one:
    // entry 4 is Analog and entry 5 is Digital.
    EXPECT_FALSE(Seams().popups[1][4].checked); // Analog
    EXPECT_TRUE(Seams().popups[1][5].checked);  // Digital
}

TEST(GaugeMenu, WithoutModesAndDigitalStartsWithTheCommands)
{
    CProbeGauge gauge;
    gauge.Configure({}, false, {"Reset"});
    gauge.ShowContextMenu(QPoint());
    ASSERT_EQ(Seams().popups.size(), 1u);
    // With no modes and no presentation group the menu must not open with a separator, and the
    // commands are numbered from 1.
    ExpectMenu(Seams().popups[0], {{1, "Reset", false, false}, kSeparator, {2, "0.00", false, false}});

    CProbeGauge bare;
    bare.ShowContextMenu(QPoint());
    ASSERT_EQ(Seams().popups.size(), 2u);
    ExpectMenu(Seams().popups[1], {{1, "0.00", false, false}});

    gauge.commands.clear();
    // Answers are used up in order, one per menu. With nothing ahead of the commands an id equals
    // its command index, so the info line reports 2, one past the last command.
    Seams().popupAnswers = {1, 2};
    gauge.ShowContextMenu(QPoint());
    gauge.ShowContextMenu(QPoint());
    EXPECT_EQ(gauge.commands, (std::vector<int>{1, 2}));
    EXPECT_TRUE(gauge.modeCalls.empty());
}

TEST(GaugeMenu, AnswersFollowTheIdArithmetic)
{
    CProbeGauge gauge;
    gauge.resize(80, 80);
    gauge.Configure({"km/h", "mph", "knots"}, true, {"Reset", "Correction"});
    gauge.SetModeRaw(2);
    gauge.Render();

    // Clears both records first, so the checks after a choice see just the calls that this one
    // answer caused. The answer has to be queued before the menu opens.
    auto choose = [&](int id) {
        gauge.modeCalls.clear();
        gauge.commands.clear();
        Seams().popupAnswers.push_back(id);
        gauge.ShowContextMenu(QPoint(1, 1));
    };

    // The mode already checked: SetMode is not called.
    choose(2);
    EXPECT_TRUE(gauge.modeCalls.empty());
    EXPECT_EQ(gauge.Mode(), 2);

    choose(3);
    EXPECT_EQ(gauge.modeCalls, std::vector<int>{3});
    EXPECT_EQ(gauge.Mode(), 3);
    EXPECT_FALSE(gauge.IsDigital());

    // "Digital": switches and renders the static layer once; again: nothing.
    const int statics = gauge.StaticRenderCount();
    choose(5);
    EXPECT_TRUE(gauge.IsDigital());
    EXPECT_TRUE(gauge.modeCalls.empty());
    gauge.Render();
    gauge.Render();
    EXPECT_EQ(gauge.StaticRenderCount(), statics + 1);
    choose(5);
    EXPECT_TRUE(gauge.IsDigital());
    EXPECT_FALSE(gauge.IsStaticDirty());
    gauge.Render();
    EXPECT_EQ(gauge.StaticRenderCount(), statics + 1);
    choose(4);
    EXPECT_FALSE(gauge.IsDigital());

    // Commands are numbered from 1 among themselves; the info line names none.
    struct Case {
        int id;
        int command;
    };
    // Five entries stand before the commands, three modes and two presentations, so the index is
    // id - 5: id 6 gives 1, id 5 gives 0 and id 1 gives -4. The override is called for mode and
    // presentation answers too, so an implementation must ignore indexes outside its own commands.
    for (const Case& c : {Case{6, 1}, Case{7, 2}, Case{8, 3}, Case{1, -4}, Case{4, -1}, Case{5, 0}}) {
        SCOPED_TRACE(c.id);
        choose(c.id);
        EXPECT_EQ(gauge.commands, std::vector<int>{c.command});
    }
    choose(4); // back to analog after the last case
}

TEST(GaugeMenu, DismissedMenuChangesNothing)
{
    CProbeGauge gauge;
    gauge.resize(80, 80);
    gauge.Configure({"km/h", "mph"}, true, {"Reset"});
    gauge.SetModeRaw(1);
    gauge.SetValue(5.0);
    gauge.Render();
    const int statics = gauge.StaticRenderCount();
    gauge.ShowContextMenu(QPoint()); // no answer queued: dismissed
    EXPECT_EQ(Seams().popups.size(), 1u);
    EXPECT_EQ(gauge.Mode(), 1);
    EXPECT_FALSE(gauge.IsDigital());
    EXPECT_EQ(gauge.Value(), 5.0);
    EXPECT_FALSE(gauge.IsStaticDirty());
    gauge.Render();
    EXPECT_EQ(gauge.StaticRenderCount(), statics);
    // A dismissed menu may still reach SetMode and OnMenuCommand, provided the mode is 0, which
    // SetMode ignores, and the command index is not positive.
    for (int mode : gauge.modeCalls) EXPECT_EQ(mode, 0);
    for (int command : gauge.commands) EXPECT_LE(command, 0);
}

TEST(GaugeMenu, IdsBeyondASignedByteWrapAsTheyDid)
{
    CProbeGauge gauge;
    // Nothing stands before the commands in an unconfigured gauge, so the index is 130, which as a
    // signed byte is 130 - 256 = -126.
    Seams().popupAnswers.push_back(130); // no such item; the index still wraps to a negative byte
    gauge.ShowContextMenu(QPoint());
    EXPECT_EQ(gauge.commands, std::vector<int>{-126});
}

// --- tap and tap-and-hold ---

// Counts the touch recogniser's finished tap-and-hold gestures that reach a widget.
class CHoldGestureSpy : public QObject {
public:
    explicit CHoldGestureSpy(QWidget& widget) { widget.installEventFilter(this); }
    // Started and updated gestures are not counted, so a value above 0 means the recogniser has
    // completed a hold.
    int finished = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Gesture)
            if (QGesture* hold = static_cast<QGestureEvent*>(event)->gesture(Qt::TapAndHoldGesture))
                if (hold->state() == Qt::GestureFinished) ++finished;
        // Returning false lets the event go on to the widget, so the gauge reacts exactly as it
        // would without the spy.
        return false;
    }
};

// Sets the touch recogniser's hold time (global in Qt) for one test and puts it back.
class CRecogniserHold {
public:
    // The old timeout is read in the initialiser, before the body overwrites it. The destructor
    // restores it even when a failed assertion leaves the test early, so later tests are not
    // affected.
    explicit CRecogniserHold(int ms) : m_nPrevious(QTapAndHoldGesture::timeout())
    {
        QTapAndHoldGesture::setTimeout(ms);
    }
    ~CRecogniserHold() { QTapAndHoldGesture::setTimeout(m_nPrevious); }

private:
    int m_nPrevious;
};

class GaugeGesture : public ::testing::Test {
protected:
    void SetUp() override
    {
        page.resize(pagepicture::kWidth, pagepicture::kHeight);
        gauge = new CProbeGauge(&page, time);
        gauge->setGeometry(0, 84, 160, 160);
        gauge->SetPosition(3);
        page.show();
        // Waits for the window to be on screen before any press is sent, then Settle clears the
        // events that showing it produced.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        Settle();
    }
    CProbeGauge* Gauge() { return gauge; }

    // Declared before the page so that it is destroyed after it: the page deletes the gauge, which
    // was given a reference to this time source.
    CFakeTimeSource time;
    QWidget page;
    CProbeGauge* gauge = nullptr;
};

TEST_F(GaugeGesture, QuickReleaseIsATap)
{
    QSignalSpy taps(Gauge(), &CGauge::Tapped);
    QTest::mousePress(Gauge(), Qt::LeftButton, {}, QPoint(40, 40));
    // One millisecond short of the half second, so the press has not yet become a hold. The 50
    // passed to the release is a real delay in milliseconds and does not advance this time source.
    time.Advance(499ms);
    QTest::mouseRelease(Gauge(), Qt::LeftButton, {}, QPoint(40, 40), 50);
    ASSERT_EQ(taps.count(), 1);
    EXPECT_EQ(taps[0][0].toInt(), 3);
    EXPECT_EQ(taps[0][1].value<CGauge*>(), Gauge());
    // The release must also cancel the pending hold; if it did not, these ten seconds would open a
    // menu after the tap.
    time.Advance(10s);
    EXPECT_TRUE(Seams().popups.empty());
}

TEST_F(GaugeGesture, PressHeldStillOpensTheMenuOnceAndIsNoTap)
{
    // Our own half second decides; the touch recogniser stays out of it.
    const CRecogniserHold recogniser(3600 * 1000);
    QSignalSpy taps(Gauge(), &CGauge::Tapped);
    QTest::mousePress(Gauge(), Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseMove(Gauge(), QPoint(43, 43)); // within the slop
    time.Advance(499ms);
    EXPECT_TRUE(Seams().popups.empty());
    // Completes exactly 500 ms, the moment the menu opens. The ten seconds that follow, with the
    // button still down, must not open a second one.
    time.Advance(1ms);
    EXPECT_EQ(Seams().popups.size(), 1u);
    time.Advance(10s);
    QTest::mouseRelease(Gauge(), Qt::LeftButton, {}, QPoint(43, 43));
    EXPECT_EQ(taps.count(), 0);
    EXPECT_EQ(Seams().popups.size(), 1u);

    // The next quick press is a tap again.
    QTest::mouseClick(Gauge(), Qt::LeftButton, {}, QPoint(40, 40));
    // Shows that the state which suppressed the tap after the hold is cleared by the release and
    // does not swallow the next press.
    EXPECT_EQ(taps.count(), 1);
    EXPECT_EQ(Seams().popups.size(), 1u);
}

TEST_F(GaugeGesture, OurHoldAndTheTouchRecognisersOpenOneMenuBetweenThem)
{
    // The recogniser watches the same press and finishes on a real timer of its own, usually
    // after ours; whichever comes first, the menu opens once and the release is no tap.
    const CRecogniserHold recogniser(30);
    CHoldGestureSpy gestures(*Gauge());
    QSignalSpy taps(Gauge(), &CGauge::Tapped);
    QTest::mousePress(Gauge(), Qt::LeftButton, {}, QPoint(40, 40));
    time.Advance(500ms);
    // The recogniser needs real time, so this waits on the event loop for up to 5 seconds. Without
    // seeing its gesture finish, the single menu would prove nothing about the two sources
    // together.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gestures.finished > 0; }, 5000));
    EXPECT_EQ(Seams().popups.size(), 1u);
    QTest::mouseRelease(Gauge(), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(taps.count(), 0);
    EXPECT_EQ(Seams().popups.size(), 1u);
}

TEST_F(GaugeGesture, PressThatMovesAwayIsNoHoldButStillATap)
{
    // Beyond our slop; the near move stays within the touch recogniser's radius, so that it
    // still finishes its gesture, and that opens nothing either.
    struct Case {
        QPoint to;
        bool recogniserFinishes;
    };
    // The press is at (40, 40). The first target is 60 pixels away on both axes, too far for
    // either detector; the second is 15 pixels to the right, beyond the gauge's slop while the
    // recogniser still finishes.
    for (const Case& c : {Case{QPoint(100, 100), false}, Case{QPoint(55, 40), true}}) {
        SCOPED_TRACE(c.to.x());
        // The recorded popups outlive a loop round, so they are cleared to make the empty check
        // refer to this case alone.
        Seams().Reset();
        const CRecogniserHold recogniser(30);
        CHoldGestureSpy gestures(*Gauge());
        QSignalSpy taps(Gauge(), &CGauge::Tapped);
        QTest::mousePress(Gauge(), Qt::LeftButton, {}, QPoint(40, 40));
        QTest::mouseMove(Gauge(), c.to);
        time.Advance(10s);
        if (c.recogniserFinishes) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return gestures.finished > 0; }, 5000));
        }
        EXPECT_TRUE(Seams().popups.empty());
        QTest::mouseRelease(Gauge(), Qt::LeftButton, {}, c.to);
        // Moving away cancels the hold but not the tap: the release counts although it comes late
        // and at another place.
        EXPECT_EQ(taps.count(), 1);
    }
}

TEST_F(GaugeGesture, RightClickOpensTheMenuAtOnce)
{
    QSignalSpy taps(Gauge(), &CGauge::Tapped);
    // The gauge has no modes or commands configured, so its menu holds one entry and id 1 is the
    // info line.
    Seams().popupAnswers.push_back(1);
    QTest::mouseClick(Gauge(), Qt::RightButton, {}, QPoint(30, 30));
    ASSERT_EQ(Seams().popups.size(), 1u);
    EXPECT_EQ(Gauge()->commands.size(), 1u); // the info line was chosen: names no command
    EXPECT_EQ(taps.count(), 0);
}

} // namespace
