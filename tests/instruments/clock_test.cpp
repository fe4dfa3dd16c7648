// The clock: the displayed time for any time-zone bias, the modes, and the hands and ticks as they
// land on the rendered face.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QImage>
#include <QTimeZone>
#include <QWidget>

#include <cmath>
#include <vector>

#include "instruments/clock.h"
#include "platform/popupmenu.h"
#include "support/seams.h"

namespace {

// Seconds since midnight, the form in which the clock takes its time: 23:30:00 is 84600. Seconds
// are a double so that cases can carry fractions.
double Hms(int h, int m, double s) { return (h * 60 + m) * 60 + s; }

// One conversion with its expected result. The bias is in minutes and is subtracted from UTC, so
// zones east of Greenwich have negative values: 84600 s with bias -60 becomes 88200, less one day
// 1800, which is 00:30:00.
struct BiasCase {
    const char* what;
    // Seconds since UTC midnight; some cases lie below zero or beyond one day on purpose.
    double utc;
    clockface::Mode mode;
    int bias;
    CClockTime shown;
};

TEST(ClockTimeTest, BiasCases)
{
    // Rounding has to come before the wrap at midnight: 86399.6 rounds to 86400 and then wraps to
    // 00:00:00, while the reverse order could show 24:00:00. With bias -60 the same value becomes
    // 90000 and wraps to 01:00:00. Negative times gain a day: -5 + 86400 = 86395, or 23:59:55.
    const std::vector<BiasCase> cases = {
        {"one hour east, past local midnight", Hms(23, 30, 0), clockface::LocalTime, -60, {0, 30, 0}},
        {"five hours west, before UTC midnight", Hms(2, 0, 0), clockface::LocalTime, 300, {21, 0, 0}},
        {"half hour east (UTC+5:30)", Hms(20, 0, 0), clockface::LocalTime, -330, {1, 30, 0}},
        {"half hour west (UTC-3:30)", Hms(1, 0, 0), clockface::LocalTime, 210, {21, 30, 0}},
        {"UTC+14", Hms(12, 0, 0), clockface::LocalTime, -840, {2, 0, 0}},
        {"UTC-12, last second of the day", Hms(11, 59, 59), clockface::LocalTime, 720, {23, 59, 59}},
        {"no fix yet, one hour east", 0.0, clockface::LocalTime, -60, {1, 0, 0}},
        {"no fix yet, west: the evening before", 0.0, clockface::LocalTime, 300, {19, 0, 0}},
        {"UTC mode ignores the bias", Hms(2, 0, 0), clockface::UtcTime, 300, {2, 0, 0}},
        {"an unknown mode shows UTC", Hms(2, 0, 0), static_cast<clockface::Mode>(3), 300, {2, 0, 0}},
        {"fraction rounds to the next second", Hms(10, 20, 45.6), clockface::UtcTime, 0, {10, 20, 46}},
        {"fraction below a half is dropped", Hms(10, 20, 45.4), clockface::UtcTime, 0, {10, 20, 45}},
        {"rounding past the end of the day wraps", 86399.6, clockface::UtcTime, 0, {0, 0, 0}},
        {"rounding past the end of the day, local", 86399.6, clockface::LocalTime, -60, {1, 0, 0}},
        {"a time beyond the day wraps", 86400.0 + Hms(1, 2, 3), clockface::UtcTime, 0, {1, 2, 3}},
        {"a negative time counts back from midnight", -5.0, clockface::UtcTime, 0, {23, 59, 55}},
    };
    for (const BiasCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CClockTime t = clockface::DisplayedTime(c.utc, c.mode, c.bias);
        EXPECT_EQ(t.hours, c.shown.hours);
        EXPECT_EQ(t.minutes, c.shown.minutes);
        EXPECT_EQ(t.seconds, c.shown.seconds);
    }
}

TEST(ClockTimeTest, AbsurdValuesStayATimeOfDay)
{
    // Converting a double that doesn't fit an integer type is undefined in C++, and 9.2e18 lies
    // just under the 64-bit limit. No particular time is expected of such input, only fields
    // within their ranges.
    for (double value : {1e300, -1e300, 1e18, -1e18, 9.2e18, HUGE_VAL, -HUGE_VAL, std::nan("")}) {
        // UTC+14, UTC and UTC-12, so the shift is tried in both directions and at zero.
        for (int bias : {-840, 0, 720}) {
            const CClockTime t = clockface::DisplayedTime(value, clockface::LocalTime, bias);
            EXPECT_TRUE(t.hours >= 0 && t.hours < 24 && t.minutes >= 0 && t.minutes < 60 && t.seconds >= 0 &&
                        t.seconds < 60)
                << value << " " << bias;
        }
    }
}

TEST(ClockTimeTest, BiasOfATimeZoneIncludesDaylightSaving)
{
    struct ZoneCase {
        const char* zone;
        QDate date;
        int bias;
    };
    // The bias is the zone's offset from UTC in minutes with the sign reversed. Berlin is 3600 s
    // ahead in January, giving -60, and 7200 s ahead in July, giving -120; New York in July is
    // four hours behind, giving 240.
    const std::vector<ZoneCase> cases = {
        {"UTC", QDate(2024, 1, 15), 0},
        {"Europe/Berlin", QDate(2024, 1, 15), -60},
        {"Europe/Berlin", QDate(2024, 7, 15), -120},
        {"Asia/Kolkata", QDate(2024, 7, 15), -330},
        {"America/St_Johns", QDate(2024, 1, 15), 210},
        {"America/New_York", QDate(2024, 7, 15), 240},
    };
    for (const ZoneCase& c : cases) {
        const QTimeZone zone(c.zone);
        // A system without this zone's data gets a failure that names the zone, and the remaining
        // zones are still tried.
        if (!zone.isValid()) {
            ADD_FAILURE() << "time zone data lacks " << c.zone;
            continue;
        }
        // The date matters as much as the zone, because daylight saving is looked up for that
        // instant.
        EXPECT_EQ(clockface::TimeZoneBias(zone, QDateTime(c.date, QTime(12, 0), Qt::UTC)), c.bias) << c.zone;
    }
    // The clock takes the system's zone as it is now.
    CClock clock;
    // Qt gives seconds east of UTC; dividing by 60 and negating turns them into a bias.
    EXPECT_EQ(clock.Bias(), -QDateTime::currentDateTime().offsetFromUtc() / 60);
}

TEST(ClockTest, TextsFollowModeAndBias)
{
    CClock clock;
    EXPECT_EQ(clock.Caption(), "Time");
    EXPECT_EQ(clock.TimeMode(), clockface::LocalTime);
    // A fixed bias makes the texts independent of the zone of the machine running the test.
    // 23:30:05 UTC is then 00:30:05 local.
    clock.SetBias(-60);
    clock.SetValue(Hms(23, 30, 5));
    EXPECT_EQ(clock.GetValueText(), "00:30:05");
    QString digital;
    clock.FormatDigital(digital);
    EXPECT_EQ(digital, "00:30");

    // The clock keeps the UTC value, so switching the mode changes the text without a new
    // SetValue.
    clock.SetMode(clockface::UtcTime);
    EXPECT_EQ(clock.GetValueText(), "23:30:05");
    static_cast<CGauge&>(clock).SetMode(0); // a dismissed menu: ignored
    EXPECT_EQ(clock.TimeMode(), clockface::UtcTime);
    EXPECT_EQ(clock.GetValueText(), "23:30:05");
    clock.SetMode(clockface::LocalTime);
    EXPECT_EQ(clock.GetValueText(), "00:30:05");

    // A mode loaded from the settings applies before the first fix as well.
    CClock loaded;
    loaded.SetBias(-60);
    // With the value still zero, local mode would show 01:00:00 under this bias; 00:00:00 proves
    // that the raw mode took effect.
    loaded.SetModeRaw(clockface::UtcTime);
    EXPECT_EQ(loaded.GetValueText(), "00:00:00");

    // Reset puts the time back to zero but keeps mode and bias, hence one o'clock local time.
    clock.Reset();
    EXPECT_EQ(clock.GetValueText(), "01:00:00");
}

TEST(ClockTest, ContextMenuOffersTheModesAndShowsTheTime)
{
    CClock clock;
    clock.SetBias(300);
    clock.SetValue(Hms(2, 0, 0));
    std::vector<platform::PopupItem> shown;
    // The handler runs while ShowContextMenu waits for its answer. It copies the items for the
    // checks below and finds the entry by its text, so the test doesn't depend on id numbers; zero
    // would mean nothing chosen.
    platform::SetPopupHandler([&](const std::vector<platform::PopupItem>& items, QPoint) {
        shown = items;
        for (const auto& item : items)
            if (item.text == "UTC Time") return item.id;
        return 0;
    });
    clock.ShowContextMenu(QPoint(10, 10));
    // The handler refers to the local vector, so it is removed before that goes away, and ahead of
    // the asserts, which may leave the test early.
    platform::SetPopupHandler(nullptr);

    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().text, "Local Time");
    EXPECT_TRUE(shown.front().checked);
    EXPECT_EQ(shown.back().text, "21:00:00"); // the info line, before the choice
    EXPECT_EQ(clock.TimeMode(), clockface::UtcTime);
    EXPECT_EQ(clock.GetValueText(), "02:00:00");
}

// --- the rendered face in the big well of the page (radius 79, centre (79, 79)) ---

struct BigWell {
    // The page must be declared before the clock: members are destroyed in reverse order, so the
    // clock leaves its parent first. The other way round the page would delete a child that isn't
    // on the heap.
    QWidget page;
    CClock clock{&page};
    BigWell()
    {
        page.resize(240, 247);
        clock.setGeometry(0, 84, 160, 160);
    }
};

QColor PixelAt(const QImage& image, int x, int y)
{
    // Callers count in logical pixels, while a high-resolution image holds devicePixelRatio times
    // as many each way.
    const qreal dpr = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(x * dpr), static_cast<int>(y * dpr));
}

// Whether the colour lies within one pixel of the point at distance s from the centre in the
// direction of the angle (degrees from straight up, clockwise).
bool ColourNear(const QImage& image, int r, double degrees, double s, QRgb colour)
{
    // Sine goes to x and cosine to y because zero degrees is straight up, and y is subtracted as
    // image rows grow downwards. With r = 79, 90 degrees and s = 24 the point is (103, 79).
    const double a = degrees * std::acos(-1.0) / 180.0;
    const int x = static_cast<int>(std::lround(r + s * std::sin(a)));
    const int y = static_cast<int>(std::lround(r - s * std::cos(a)));
    // The one-pixel margin absorbs rounding of the position, but the colour must match exactly.
    // QColor::rgb() reports full opacity, so the alpha bits are added to the plain constant.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (PixelAt(image, x + dx, y + dy).rgb() == (colour | 0xFF000000u)) return true;
    return false;
}

constexpr QRgb kRed = 0xFF0000, kBlue = 0x0000FF, kBlack = 0x000000, kGrey = 0xAAAAAA, kYellow = 0xFFFF00;

struct HandCase {
    double utc;
    double hourDeg, minuteDeg, secondDeg;
};

TEST(ClockFaceTest, HandsPointAtTheTime)
{
    // The hour hand stands at 30 degrees per hour plus half a degree per minute: 21:45 gives 270 +
    // 22.5 = 292.5. The other two move 6 degrees per unit, so 45 minutes are 270 and 15 seconds
    // 90.
    const std::vector<HandCase> cases = {
        {Hms(3, 0, 40), 90.0, 0.0, 240.0},
        {Hms(12, 30, 0), 15.0, 180.0, 0.0},    // hour hand halfway between 12 and 1
        {Hms(12, 30, 59), 15.0, 180.0, 354.0}, // the minute hand moves on whole minutes only
        {Hms(21, 45, 15), 292.5, 270.0, 90.0},
        {Hms(6, 10, 40), 185.0, 60.0, 240.0},
    };
    BigWell well;
    CClock& clock = well.clock;
    clock.SetMode(clockface::UtcTime);
    const int r = clock.Radius();
    // The sampling distances below are fixed pixel counts chosen for this radius, so another size
    // would make them meaningless.
    ASSERT_EQ(r, 79);
    for (const HandCase& c : cases) {
        clock.SetValue(c.utc);
        SCOPED_TRACE(clock.GetValueText().toStdString());
        const QImage image = clock.Render();
        EXPECT_EQ(PixelAt(image, r, r).rgb(), kYellow | 0xFF000000u) << "hub";
        // Outside the hub, inside the shortest (hour) hand and clear of the hour numbers.
        for (double s = 16.0; s <= 36.0; s += 4.0) { // beyond the tails of the other hands
            EXPECT_TRUE(ColourNear(image, r, c.hourDeg, s, kRed)) << "hour hand at " << s;
            EXPECT_TRUE(ColourNear(image, r, c.minuteDeg, s, kBlue)) << "minute hand at " << s;
            EXPECT_TRUE(ColourNear(image, r, c.secondDeg, s, kBlack)) << "second hand at " << s;
        }
        // The hour hand is short: nothing red where only the minute hand reaches.
        EXPECT_FALSE(ColourNear(image, r, c.hourDeg, 48.0, kRed));
    }
}

TEST(ClockFaceTest, MinuteTicksWithQuartersAndHours)
{
    BigWell well;
    CClock& clock = well.clock;
    const QImage image = clock.Render();
    const int r = clock.Radius();
    // At this distance, 75 pixels, 3 degrees are about 4 pixels. The point tested last therefore
    // lies clear of the ticks at 0 and 6 degrees even with the one-pixel margin.
    const double s = r - 4.0; // inside every tick: majors and middles are 6 and more pixels long
    for (double deg : {0.0, 90.0, 180.0, 270.0}) EXPECT_TRUE(ColourNear(image, r, deg, s, kBlack)) << deg;
    for (double deg : {30.0, 60.0, 120.0, 330.0}) EXPECT_TRUE(ColourNear(image, r, deg, s, kBlue)) << deg;
    for (double deg : {6.0, 12.0, 84.0, 354.0}) EXPECT_TRUE(ColourNear(image, r, deg, s - 1.0, kGrey)) << deg;
    // 60 ticks, not the hundreds of a dial: nothing between two minute ticks.
    EXPECT_FALSE(ColourNear(image, r, 3.0, s, kGrey));
}

TEST(ClockFaceTest, ModeSwitchRepaintsHandsWithoutRenderingTheFace)
{
    BigWell well;
    CClock& clock = well.clock;
    clock.SetBias(-180);
    clock.SetValue(Hms(0, 0, 0)); // local 03:00, UTC 00:00
    const int r = clock.Radius();
    QImage image = clock.Render();
    EXPECT_TRUE(ColourNear(image, r, 90.0, 24.0, kRed));
    // Taken after the first Render, so the initial drawing of the face is already counted.
    const int renders = clock.StaticRenderCount();

    clock.SetMode(clockface::UtcTime);
    image = clock.Render();
    EXPECT_TRUE(ColourNear(image, r, 0.0, 24.0, kRed));
    // The old hand must be gone too, not just the new one drawn.
    EXPECT_FALSE(ColourNear(image, r, 90.0, 24.0, kRed));
    EXPECT_EQ(clock.StaticRenderCount(), renders);
}

TEST(ClockFaceTest, DigitalShowsNoHands)
{
    BigWell well;
    CClock& clock = well.clock;
    clock.SetMode(clockface::UtcTime);
    clock.SetValue(Hms(3, 0, 40));
    clock.SetDigital(1);
    const QImage image = clock.Render();
    const int r = clock.Radius();
    // With hands shown, 3:00 would put pure red to the right of the centre. The assert stops at
    // the first such pixel instead of reporting thousands.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_NE(image.pixel(x, y), kRed | 0xFF000000u) << x << "," << y;
    // The tick ring stays.
    EXPECT_TRUE(ColourNear(image, r, 30.0, r - 4.0, kBlue));
}

} // namespace
