// The dial: auto-ranging and revolution arithmetic, and where the rendered needle, hub, marker
// and tick ring land (sampled pixels, never glyph shapes).
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <climits>
#include <cmath>
#include <limits>
#include <numbers>

#include "instruments/altimeter.h"
#include "instruments/dialgauge.h"
#include "instruments/speedo.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTurn = 2 * std::numbers::pi;

CDialScale MakeScale(int units, int step = 10, int divisions = 10)
{
    CDialScale scale;
    scale.Set(units, step, divisions);
    return scale;
}

TEST(DialScale, AutoRangingChoosesThePowerOfTheDivisionCount)
{
    struct Case {
        int startUnits;
        int divisions;
        double value;
        bool reset;
        int units;
    };
    const Case cases[] = {
        {10, 10, 57, true, 10},   // below the decade of U = 10: re-set each time
        {10, 10, 157, false, 10}, // within it: left alone
        {10, 10, 999, false, 10},
        {10, 10, 1000, false, 10}, // log ratio 2.9999999999999996 keeps the scale
        {100, 10, 1000, true, 10}, // not above 1000: back to 10
        {10, 10, 1001, true, 100},
        {10, 10, 5432, true, 100},
        {100, 10, 5432, false, 100},
        {100, 10, 50000, true, 1000},
        {10, 10, 2e9, true, 100000000},
        {10, 10, 3e10, true, 1000000000},
        {10, 10, 3e11, true, 1000000000}, // 10^10 would not fit an int
        {10, 10, 1e300, true, 1000000000},
        {1000000000, 10, 1e300, true, 1000000000}, // outside the decade: re-marked every time
        {10, 10, std::numeric_limits<double>::max(), true, 1000000000},
        {10, 10, kInf, true, 1000000000},
        {1000, 10, 0.0, true, 10},
        {1000, 10, -5, true, 10},
        {1000, 10, -1e300, true, 10},
        {1000, 10, -kInf, true, 10},
        {1000, 10, 1e-300, true, 10},
        {1000, 10, kNaN, true, 10},
        {10, 12, 5000, true, 144},        // 12^2: 5000 lies in 12^3 .. 12^4
        {10, 12, 1e300, true, 429981696}, // 12^8, the largest power of 12 in an int
    };
    for (const Case& c : cases) {
        CDialScale scale = MakeScale(c.startUnits, 1, c.divisions);
        EXPECT_EQ(scale.Range(c.value), c.reset) << c.value << " from U=" << c.startUnits;
        EXPECT_EQ(scale.m_nUnitsPerDivision, c.units) << c.value;
        EXPECT_EQ(scale.m_nLabelStep, c.reset ? 10 : 1) << c.value;
        EXPECT_DOUBLE_EQ(scale.m_dAnglePerUnit, (-kTurn / c.divisions) / c.units) << c.value;
    }
}

TEST(DialScale, DamagedScalesStayDefined)
{
    CDialScale scale = MakeScale(0, 0, 1);
    EXPECT_EQ(scale.m_nUnitsPerDivision, 1);
    EXPECT_EQ(scale.m_nDivisions, 2);
    EXPECT_EQ(scale.Multiplier(), 0); // label step 0: no division by zero
    EXPECT_TRUE(std::isfinite(scale.m_dAnglePerUnit));
    EXPECT_TRUE(scale.Range(1e300));
    EXPECT_EQ(scale.m_nUnitsPerDivision, 1 << 30);

    // A division count above 1000 would give a fractional power: U stays at least 1.
    CDialScale wide = MakeScale(10, 10, 5000);
    EXPECT_TRUE(wide.Range(1500));
    EXPECT_EQ(wide.m_nUnitsPerDivision, 1);
}

TEST(DialScale, RevolutionsAndMarkerLabels)
{
    constexpr int kSomeLabel = INT_MIN; // huge: some completed count modulo 10, as a label
    struct Case {
        int units;
        double value;
        long long revolutions;
        int marker;
        int multiplier;
    };
    const Case cases[] = {
        {10, 57, 0, 0, 1},
        {10, 157, 1, 10, 1},
        {10, 999.9, 9, 90, 1},
        {10, 1057, 10, 0, 1}, // ten turns: the marker counts modulo the divisions
        {100, 5432, 5, 50, 10},
        {10, -57, 0, 0, 1},
        {10, -157, -1, -10, 1},
        {10, kNaN, 0, 0, 1},
        {10, kInf, LLONG_MAX, 0, 1},
        {10, -kInf, LLONG_MIN, 0, 1},
        {1000000000, 1e300, LLONG_MAX, kSomeLabel, 100000000},
    };
    for (const Case& c : cases) {
        const CDialScale scale = MakeScale(c.units);
        EXPECT_EQ(scale.Revolutions(c.value), c.revolutions) << c.value;
        EXPECT_EQ(scale.Multiplier(), c.multiplier) << c.value;
        const int marker = scale.MarkerLabel(c.value);
        if (c.marker == kSomeLabel)
            EXPECT_TRUE(marker >= 0 && marker <= 90 && marker % 10 == 0) << marker;
        else
            EXPECT_EQ(marker, c.marker) << c.value;
        // The marker points at the division of its label; the needle stays within a turn.
        const int division = marker / 10;
        EXPECT_NEAR(scale.MarkerAngle(c.value), division * (-kTurn / 10), 1e-12) << c.value;
        const double needle = scale.NeedleAngle(c.value);
        EXPECT_TRUE(std::isfinite(needle) && std::fabs(needle) <= kTurn) << c.value;
    }
    // Past one turn the needle stands where it stood one turn earlier.
    const CDialScale scale = MakeScale(10);
    EXPECT_NEAR(std::remainder(scale.NeedleAngle(157) - scale.NeedleAngle(57), kTurn), 0.0, 1e-12);
    EXPECT_NEAR(scale.NeedleAngle(57), 57 * (-kTurn / 100), 1e-12);
    EXPECT_NEAR(scale.NeedleAngle(-20), 20 * (kTurn / 100), 1e-12);
}

// --- rendering ---

// A dial mounted on a page at one of its wells, so its background is the white well.
template <typename Dial>
struct Mounted {
    QWidget page;
    Dial dial;
    explicit Mounted(QRect well, int picture = 147)
    {
        page.resize(240, 247);
        dial.setParent(&page);
        dial.setGeometry(well);
        if (picture != 147) dial.SetBackgroundId(picture);
    }
};

const QRect kBigWell(0, 84, 160, 160);
const QRect kSmallWell(0, 4, 80, 80);
const QRect kWholePage(0, 4, 240, 240);

QColor At(const QImage& image, int x, int y)
{
    const qreal dpr = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(x * dpr), static_cast<int>(y * dpr));
}

template <typename Test>
bool AnyNear(const QImage& image, double x, double y, int half, Test test)
{
    const int cx = static_cast<int>(std::floor(x + 0.5));
    const int cy = static_cast<int>(std::floor(y + 0.5));
    for (int dy = -half; dy <= half; ++dy)
        for (int dx = -half; dx <= half; ++dx)
            if (test(At(image, cx + dx, cy + dy))) return true;
    return false;
}

bool IsDark(const QColor& c) { return qGray(c.rgb()) < 96; }
bool IsLight(const QColor& c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; }
bool IsRed(const QColor& c) { return c.red() > 180 && c.green() < 120 && c.blue() < 120; }
bool IsBlue(const QColor& c) { return c.blue() > 180 && c.red() < 100 && c.green() < 100; }
bool IsYellow(const QColor& c) { return c.red() > 220 && c.green() > 220 && c.blue() < 60; }
bool IsNotLight(const QColor& c) { return !IsLight(c); }

// A point at `divisions` (of 10) clockwise from the bottom, at a fraction of the radius.
QPointF OnDial(int r, double divisions, double fraction)
{
    const double a = divisions * (-kTurn / 10);
    const double s = fraction * r;
    return {r + s * std::sin(a), r + s * std::cos(a)};
}

// Along the needle: 0.6 (and 0.3) of its length 0.85 r.
bool NeedleAt(const QImage& image, int r, double divisions)
{
    for (double f : {0.3, 0.6}) {
        const QPointF p = OnDial(r, divisions, f * 0.85);
        if (!AnyNear(image, p.x(), p.y(), 1, IsDark)) return false;
    }
    return true;
}

bool NoNeedleAt(const QImage& image, int r, double divisions)
{
    const QPointF p = OnDial(r, divisions, 0.6 * 0.85);
    return !AnyNear(image, p.x(), p.y(), 1, IsNotLight);
}

// The revolution marker's text box is centred on the marker radius 0.75 r - 1.
bool MarkerAt(const QImage& image, int r, int division)
{
    const double b = 0.75 * r - 1.0;
    const double a = division * (-kTurn / 10);
    const int x = CDialGauge::Nearest(b * std::cos(a));
    const int y = CDialGauge::Nearest(b * std::sin(a));
    return AnyNear(image, y + r + 1, x + r + 1, CDialGauge::LabelFontSize(r), IsRed);
}

bool HubAtCentre(const QImage& image, int r) { return IsYellow(At(image, r, r)); }

TEST(DialRendering, SpeedNeedleHubAndMarkerSitWhereTheGeometryPutsThem)
{
    struct Well {
        QRect rect;
        int picture;
        int radius;
    };
    for (const Well& well : {Well{kSmallWell, 147, 39}, Well{kBigWell, 147, 79}, Well{kWholePage, 179, 119}}) {
        SCOPED_TRACE(well.radius);
        Mounted<CSpeedo> m(well.rect, well.picture);
        m.dial.SetDigital(0);
        m.dial.SetValue(57);
        QImage image = m.dial.Render();
        ASSERT_EQ(m.dial.Radius(), well.radius);
        const int r = well.radius;
        EXPECT_TRUE(NeedleAt(image, r, 5.7));
        EXPECT_TRUE(NoNeedleAt(image, r, 2.0));
        EXPECT_TRUE(NoNeedleAt(image, r, 8.0));
        EXPECT_TRUE(HubAtCentre(image, r));
        EXPECT_TRUE(MarkerAt(image, r, 0));
        EXPECT_FALSE(MarkerAt(image, r, 1));

        // 157: one turn more, the needle in the same place and the marker on label 10.
        m.dial.SetValue(157);
        image = m.dial.Render();
        EXPECT_TRUE(NeedleAt(image, r, 5.7));
        EXPECT_TRUE(HubAtCentre(image, r));
        EXPECT_TRUE(MarkerAt(image, r, 1));
        EXPECT_FALSE(MarkerAt(image, r, 0));
    }
}

TEST(DialRendering, ZeroPointsDownAndNegativeTurnsCounterClockwise)
{
    Mounted<CSpeedo> m(kBigWell);
    m.dial.SetDigital(0);
    m.dial.SetValue(0.0);
    QImage image = m.dial.Render();
    EXPECT_TRUE(NeedleAt(image, 79, 0.0));
    EXPECT_TRUE(NoNeedleAt(image, 79, 3.0));

    m.dial.SetValue(-20);
    image = m.dial.Render();
    EXPECT_TRUE(NeedleAt(image, 79, -2.0));
    EXPECT_TRUE(NoNeedleAt(image, 79, 2.0));
    EXPECT_TRUE(HubAtCentre(image, 79));
}

TEST(DialRendering, AltitudeRangesToHundredsPerDivision)
{
    Mounted<CAltimeter> m(kBigWell);
    m.dial.SetScale(10, 10, 10); // as the page does
    m.dial.SetValue(5432);
    EXPECT_EQ(m.dial.Scale().m_nUnitsPerDivision, 100);
    EXPECT_EQ(m.dial.Scale().m_nLabelStep, 10);
    EXPECT_EQ(m.dial.Scale().Multiplier(), 10);
    EXPECT_TRUE(m.dial.IsStaticDirty());
    const QImage image = m.dial.Render();
    EXPECT_FALSE(m.dial.IsStaticDirty());
    EXPECT_TRUE(NeedleAt(image, 79, 4.32));
    EXPECT_TRUE(NoNeedleAt(image, 79, 7.0));
    EXPECT_TRUE(MarkerAt(image, 79, 5));
    EXPECT_FALSE(MarkerAt(image, 79, 0));

    // Within the decade of the new scale the labels are kept.
    m.dial.SetValue(6000);
    EXPECT_FALSE(m.dial.IsStaticDirty());
}

// What a person reads off the dial: the scale labels either side of the needle, interpolated, plus
// the revolution marker's count of turns (marker x U, the labels' value x U / D).
double ReadDial(const CDialScale& scale, bool negative, double value)
{
    const int n = scale.m_nDivisions;
    const double perDivision = scale.LabelAngle(1, negative) - scale.LabelAngle(0, negative);
    double divisions = std::fmod(scale.NeedleAngle(value) / perDivision, n);
    if (divisions < 0) divisions += n; // the needle is past label 0 the other way round
    const double labels = divisions * static_cast<double>(scale.LabelValue(1, negative));
    return static_cast<double>(scale.MarkerLabel(value)) * scale.m_nUnitsPerDivision +
           labels * scale.m_nUnitsPerDivision / scale.m_nLabelStep;
}

TEST(DialRendering, TheAltimeterReadsNegativeAltitudesOffItsLabels)
{
    Mounted<CAltimeter> m(kBigWell);
    m.dial.SetScale(10, 10, 10);
    m.dial.SetDigital(0);
    // -38.7 once read as 61.3 (labels 60 and 70 beside the needle).
    for (double v : {-38.7, -3.5, -157.0, -430.2, -999.0, 0.0, 3.5, 57.0, 157.0, 5432.0}) {
        SCOPED_TRACE(v);
        m.dial.SetValue(v);
        EXPECT_EQ(m.dial.NegativeScale(), v < 0);
        EXPECT_NEAR(ReadDial(m.dial.Scale(), m.dial.NegativeScale(), v), v, 1e-9);
    }

    // Crossing zero turns the labels round: the static layer is drawn again.
    m.dial.SetValue(57);
    m.dial.Render();
    m.dial.SetValue(-57);
    EXPECT_TRUE(m.dial.IsStaticDirty());
    QImage image = m.dial.Render();
    // One turn below zero: the needle at -5.7 divisions and the marker -10 on the label one
    // division counter-clockwise, where "-10" stands.
    m.dial.SetValue(-157);
    image = m.dial.Render();
    EXPECT_TRUE(NeedleAt(image, 79, -5.7));
    EXPECT_TRUE(MarkerAt(image, 79, -1));
    EXPECT_FALSE(MarkerAt(image, 79, 1));
    EXPECT_EQ(m.dial.Scale().MarkerLabel(-157), -10);
}

TEST(DialRendering, DigitalShowsNoNeedleButKeepsTheTickRing)
{
    Mounted<CSpeedo> m(kBigWell); // a fresh speedometer is digital
    ASSERT_TRUE(m.dial.IsDigital());
    m.dial.SetValue(57);
    const QImage image = m.dial.Render();
    const int r = 79;
    const int h = r / 11;
    EXPECT_FALSE(AnyNear(image, r, r, h, IsYellow));
    // No revolution marker anywhere.
    bool red = false;
    for (int y = 0; y < 160 && !red; ++y)
        for (int x = 0; x < 160 && !red; ++x) red = IsRed(At(image, x, y));
    EXPECT_FALSE(red);
    // Major ticks at the bottom and the top, a blue middle tick half a division clockwise.
    const double inner = (r - 1) - 3.0; // inside every tick's length
    EXPECT_TRUE(AnyNear(image, r, r + inner, 1, IsDark));
    EXPECT_TRUE(AnyNear(image, r, r - inner, 1, IsDark));
    const double a = -kTurn / 20;
    EXPECT_TRUE(AnyNear(image, r + inner * std::sin(a), r + inner * std::cos(a), 1, IsBlue));

    // Back to analog: the needle returns.
    m.dial.SetDigital(0);
    EXPECT_TRUE(NeedleAt(m.dial.Render(), r, 5.7));
}

TEST(DialRendering, AbsurdValuesStayDrawable)
{
    Mounted<CSpeedo> m(kBigWell);
    for (double v : {1e300, -1e300, std::numeric_limits<double>::max(), kInf, -kInf, kNaN, 1e-300,
                     -std::numeric_limits<double>::max(), 2147483648.0 * 100}) {
        SCOPED_TRACE(v);
        m.dial.SetDigital(0);
        m.dial.SetValue(v);
        const QImage analog = m.dial.Render();
        ASSERT_FALSE(analog.isNull());
        EXPECT_TRUE(HubAtCentre(analog, 79));
        EXPECT_GE(m.dial.Scale().m_nUnitsPerDivision, 1);
        m.dial.SetDigital(1);
        EXPECT_FALSE(m.dial.Render().isNull());
    }
}

} // namespace
