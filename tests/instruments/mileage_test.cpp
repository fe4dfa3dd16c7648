// The mileage counter: the odometer over sequences of fixes (absurd ones included), replay, units,
// commands, the stored total, and the needle on the rendered dial.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cmath>
#include <limits>
#include <vector>

#include "instruments/mileage.h"
#include "instruments/odometer.h"
#include "nmea/rmcsentence.h"
#include "platform/popupmenu.h"
#include "platform/registrykey.h"
#include "support/seams.h"

namespace {

struct Fix {
    double kmh;
    double seconds;
};

struct SumCase {
    const char* what;
    std::vector<Fix> fixes;
    double metres;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(OdometerTest, SumsOverSequencesOfFixes)
{
    const std::vector<SumCase> cases = {
        {"the first fix only remembers", {{36, 100}}, 0.0},
        {"one second at 36 km/h", {{36, 100}, {36, 101}}, 10.0},
        {"mean of the two speeds", {{0, 100}, {72, 101}}, 10.0},
        {"across midnight", {{36, 86399}, {36, 1}}, 20.0},
        {"a 20 s gap counts", {{36, 100}, {36, 120}}, 200.0},
        {"a 21 s gap adds nothing", {{36, 100}, {36, 121}}, 0.0},
        {"after a gap the chain goes on", {{36, 100}, {36, 200}, {36, 201}}, 10.0},
        {"speeds adding up to 0.9 km/h add nothing", {{0.4, 100}, {0.5, 101}}, 0.0},
        {"speeds adding up to 1.1 km/h count", {{0.6, 100}, {0.5, 101}}, 1.1 / 7.2},
        {"the same time twice adds nothing", {{36, 100}, {36, 100}}, 0.0},
        {"a spliced log going back in time", {{36, 500}, {36, 100}, {36, 101}}, 10.0},
        {"fractions of seconds", {{36, 100.25}, {36, 100.75}}, 5.0},
        {"a minute of fixes", {}, 600.0}, // filled below
        {"the fastest speed a receiver reports", {{1852, 10}, {1852, 11}}, 1852.0 * 2 / 7.2},
        // A garbled fix must not add thousands of kilometres for ever: it is dropped, with the
        // interval on either side of it.
        {"a garbled speed", {{36, 0}, {36, 1}, {1e300, 2}, {36, 3}, {36, 4}}, 20.0},
        {"faster than any receiver", {{36, 0}, {36, 1}, {20000, 2}, {36, 3}, {36, 4}}, 20.0},
        {"a negative speed", {{36, 0}, {36, 1}, {-500, 2}, {36, 3}, {36, 4}}, 20.0},
        {"a speed that is no number", {{36, 0}, {36, 1}, {kNaN, 2}, {kInf, 3}, {36, 4}, {36, 5}}, 20.0},
        {"a time far beyond the day", {{36, 0}, {36, 1}, {36, 1e300}, {36, 3}, {36, 4}}, 20.0},
        {"a negative time", {{36, 0}, {36, 1}, {36, -1e9}, {36, 3}, {36, 4}}, 20.0},
        {"a time that is no number", {{36, 0}, {36, 1}, {36, kNaN}, {36, 3}, {36, 4}}, 20.0},
    };
    for (SumCase c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fixes.empty())
            for (int i = 0; i <= 60; ++i)
                c.fixes.push_back({36, std::fmod(86370.0 + i, 86400.0)}); // over midnight too
        COdometer odometer;
        for (const Fix& f : c.fixes) odometer.AddFix(f.kmh, f.seconds, false);
        EXPECT_NEAR(odometer.Trip(), c.metres, 1e-9);
        EXPECT_EQ(odometer.Total(), odometer.Trip());
        EXPECT_TRUE(std::isfinite(odometer.Total()));
    }
}

TEST(OdometerTest, ReplayAddsToTheTripOnly)
{
    COdometer odometer;
    odometer.SetTotal(1000.0);
    odometer.AddFix(36, 0, false);
    EXPECT_TRUE(odometer.AddFix(36, 1, false));
    EXPECT_TRUE(odometer.AddFix(36, 2, true));
    EXPECT_TRUE(odometer.AddFix(36, 3, true));
    EXPECT_TRUE(odometer.AddFix(0, 4, true)); // stopping: the mean of 36 and 0 km/h
    EXPECT_NEAR(odometer.Trip(), 35.0, 1e-9);
    EXPECT_NEAR(odometer.Total(), 1010.0, 1e-9);
}

TEST(OdometerTest, ResetsAndStoredTotal)
{
    COdometer odometer;
    odometer.SetTotal(5000.0);
    odometer.AddFix(36, 0, false);
    odometer.AddFix(36, 1, false);
    odometer.ResetTrip();
    EXPECT_EQ(odometer.Trip(), 0.0);
    EXPECT_EQ(odometer.Total(), 5010.0);
    odometer.AddFix(36, 2, false); // the chain is kept across a reset
    EXPECT_NEAR(odometer.Trip(), 10.0, 1e-9);
    odometer.ResetTotal();
    EXPECT_EQ(odometer.Trip(), 0.0);
    EXPECT_EQ(odometer.Total(), 0.0);

    odometer.ForgetPreviousFix();
    EXPECT_FALSE(odometer.AddFix(36, 3, false));

    // A damaged setting starts the total at 0 rather than carrying a non-number for ever.
    for (double bad : {kNaN, kInf, -kInf, -1.0}) {
        odometer.SetTotal(bad);
        EXPECT_EQ(odometer.Total(), 0.0) << bad;
    }
    odometer.SetTotal(1e300);
    EXPECT_EQ(odometer.Total(), 1e300);
}

struct TextCase {
    double metres;
    UnitSystem mode;
    const char* info;
    const char* odometer;
};

TEST(MileageUnitsTest, InfoAndOdometerTexts)
{
    const std::vector<TextCase> cases = {
        {12345, US_METRIC, "12.345 km", "012.3"},
        {5000, US_METRIC, "5000 m", "005.0"},
        {10000, US_METRIC, "10000 m", "010.0"},
        {10001, US_METRIC, "10.001 km", "010.0"},
        {0, US_METRIC, "0 m", "000.0"},
        {1609.3, US_IMPERIAL, "1 miles", "001.0"},
        {16093, US_IMPERIAL, "10 miles", "010.0"},
        {1852, US_NAUTIC, "1 nm", "001.0"},
        {2778, US_NAUTIC, "1.5 nm", "001.5"},
        {123456789, US_METRIC, "123457 km", "123456.8"},
        {12345, static_cast<UnitSystem>(0), "", ""},
        {12345, static_cast<UnitSystem>(4), "", ""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(mileage::DistanceText(c.metres, c.mode), c.info) << c.metres << " mode " << c.mode;
        EXPECT_EQ(mileage::OdometerText(c.metres, c.mode), c.odometer) << c.metres << " mode " << c.mode;
    }
}

CRMCSentence Rmc(double kmh, double seconds)
{
    CRMCSentence rmc;
    rmc.m_dSpeedKmh = kmh;
    rmc.m_dSpeedKnots = kmh / 1.852;
    rmc.m_dSecondsOfDay = seconds;
    return rmc;
}

// Drives the given distance at about 36 km/h, one fix a second; the first fix is at the clock's
// time (joining a previous fix one second earlier, or none at the same time).
void Drive(CMileage& counter, double metres, double& clock, bool replaying = false)
{
    const int seconds = static_cast<int>(std::ceil(metres / 10.0));
    const double kmh = metres / seconds * 3.6;
    counter.AddFix(Rmc(kmh, clock), replaying);
    for (int i = 0; i < seconds; ++i) {
        clock += 1.0;
        counter.AddFix(Rmc(kmh, clock), replaying);
    }
}

TEST(MileageTest, ConstructedAsACounterOfKilometres)
{
    CMileage counter;
    EXPECT_EQ(counter.Caption(), "Mileage");
    EXPECT_EQ(counter.Units(), US_METRIC);
    EXPECT_EQ(counter.UnitLabel(), "km");
    EXPECT_FALSE(counter.IsDigital());
    EXPECT_EQ(counter.Scale().m_nUnitsPerDivision, 100);
    EXPECT_EQ(counter.Scale().m_nLabelStep, 10);
    EXPECT_EQ(counter.Scale().m_nDivisions, 10);
}

TEST(MileageTest, FixesMoveTheNeedleInThousandthsOfTheUnit)
{
    CMileage counter;
    double clock = 1000.0;
    Drive(counter, 12340.0, clock);
    // A position that jumps across the world between two fixes adds only what the speed says.
    CRMCSentence jump = Rmc(36, clock + 1.0);
    jump.m_position = CPosition(90.0, 45.0, 0.0);
    counter.AddFix(jump, false);
    EXPECT_NEAR(counter.Trip(), 12350.0, 1e-6);
    EXPECT_NEAR(counter.Value(), 12350.0, 1e-6);
    // No auto-ranging: a turn of the needle stays one unit, however far the trip.
    EXPECT_EQ(counter.Scale().m_nUnitsPerDivision, 100);

    counter.SetUnits(US_IMPERIAL);
    EXPECT_EQ(counter.UnitLabel(), "miles");
    EXPECT_NEAR(counter.Value(), 12350.0 * 0.6213881811967936, 1e-6);
    counter.SetUnits(US_NAUTIC);
    EXPECT_EQ(counter.UnitLabel(), "seamiles");
    EXPECT_NEAR(counter.Value(), 12350.0 * 0.5399568034557235, 1e-6);
    static_cast<CGauge&>(counter).SetMode(0); // a dismissed menu: ignored
    EXPECT_EQ(counter.Units(), US_NAUTIC);
    counter.SetUnits(US_METRIC);
    EXPECT_EQ(counter.UnitLabel(), "km");
    EXPECT_NEAR(counter.Value(), 12350.0, 1e-6);

    // Settings name the nautic unit differently.
    counter.SetModeRaw(US_NAUTIC);
    EXPECT_EQ(counter.Units(), US_NAUTIC);
    EXPECT_EQ(counter.UnitLabel(), "nmiles");
    counter.SetModeRaw(US_IMPERIAL);
    EXPECT_EQ(counter.UnitLabel(), "miles");
}

TEST(MileageTest, ReplayedFixesAddToTheTripOnly)
{
    CMileage counter;
    counter.SetTotal(100000.0);
    double clock = 0.0;
    Drive(counter, 100.0, clock);
    clock += 1.0;
    Drive(counter, 300.0, clock, true); // the first of these joins the last live fix
    EXPECT_NEAR(counter.Trip(), 410.0, 1e-6);
    EXPECT_NEAR(counter.Total(), 100100.0, 1e-6);
    EXPECT_NEAR(counter.Value(), 410.0, 1e-6);
}

TEST(MileageTest, TextsPerMode)
{
    CMileage counter;
    counter.SetTotal(20000.0);
    double clock = 0.0;
    Drive(counter, 12350.0, clock);
    QString digital;

    struct ModeCase {
        UnitSystem mode;
        const char* trip;
        const char* total;
        const char* digital;
    };
    const std::vector<ModeCase> cases = {
        {US_METRIC, "12.35 km", "32.35 km", "12.35"},
        {US_IMPERIAL, "7.67414 miles", "20.1019 miles", "7.674"},
        {US_NAUTIC, "6.66847 nm", "17.4676 nm", "6.668"},
    };
    for (const ModeCase& c : cases) {
        counter.SetUnits(c.mode);
        QStringList items;
        counter.AddInfoItems(items);
        EXPECT_EQ(items, (QStringList{QString("Trip: ") + c.trip, QString("Total: ") + c.total})) << c.mode;
        counter.FormatDigital(digital);
        EXPECT_EQ(digital, c.digital) << c.mode;
    }

    // A mode outside 1 to 3 (damaged settings) shows no number rather than a wrong unit.
    counter.SetModeRaw(static_cast<UnitSystem>(5));
    counter.FormatDigital(digital);
    EXPECT_EQ(digital, "");
    EXPECT_EQ(counter.GetValueText(), "");
    QStringList items;
    counter.AddInfoItems(items);
    EXPECT_EQ(items, (QStringList{"", ""}));
}

TEST(MileageTest, ResetCommands)
{
    CMileage counter;
    counter.SetTotal(1000.0);
    double clock = 0.0;
    Drive(counter, 50.0, clock);

    for (int nothing : {0, -1, 3, 127}) counter.OnMenuCommand(nothing);
    EXPECT_NEAR(counter.Trip(), 50.0, 1e-6);
    EXPECT_NEAR(counter.Total(), 1050.0, 1e-6);

    counter.OnMenuCommand(1); // "Reset Trip"
    EXPECT_EQ(counter.Trip(), 0.0);
    EXPECT_EQ(counter.Value(), 0.0);
    EXPECT_NEAR(counter.Total(), 1050.0, 1e-6);

    Drive(counter, 20.0, clock);
    counter.OnMenuCommand(2); // "Reset Total" clears the trip as well
    EXPECT_EQ(counter.Trip(), 0.0);
    EXPECT_EQ(counter.Total(), 0.0);
    EXPECT_EQ(counter.Value(), 0.0);

    // "Reset Gauges" leaves the distances alone; the next fix starts a new leg.
    Drive(counter, 30.0, clock);
    counter.Reset();
    EXPECT_NEAR(counter.Trip(), 30.0, 1e-6);
    clock += 1.0;
    counter.AddFix(Rmc(36, clock), false);
    EXPECT_NEAR(counter.Trip(), 30.0, 1e-6);
}

TEST(MileageTest, CommandsFromTheContextMenu)
{
    CMileage counter;
    counter.SetTotal(1000.0);
    double clock = 0.0;
    Drive(counter, 50.0, clock);

    QStringList menus;
    auto choose = [&](const QString& text) {
        platform::SetPopupHandler([&, text](const std::vector<platform::PopupItem>& items, QPoint) {
            QStringList texts;
            int id = 0;
            for (const auto& item : items) {
                texts << item.text;
                if (item.text == text) id = item.id;
            }
            menus << texts.join('|');
            return id;
        });
        counter.ShowContextMenu(QPoint(5, 5));
        platform::SetPopupHandler(nullptr);
    };
    choose("Reset Trip");
    EXPECT_EQ(counter.Trip(), 0.0);
    EXPECT_NEAR(counter.Total(), 1050.0, 1e-6);
    choose("Imperial");
    EXPECT_EQ(counter.Units(), US_IMPERIAL);
    choose("Reset Total");
    EXPECT_EQ(counter.Total(), 0.0);
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0], "Metric|Imperial|Nautic||Analog|Digital||Reset Trip|Reset Total||Trip: 50 m|Total: 1050 m");
    EXPECT_EQ(menus[2],
              "Metric|Imperial|Nautic||Analog|Digital||Reset Trip|Reset Total||Trip: 0 miles|Total: 0.652458 miles");
}

TEST(MileageTest, TotalSurvivesTheSettings)
{
    const double total = 123456.789012345;
    {
        CMileage counter;
        counter.SetTotal(total - 10.0);
        double clock = 0.0;
        Drive(counter, 10.0, clock);
        CRegistryKey key("Software\\Tervion\\Dashboard", true);
        key.Write("MileageTotal", counter.Total());
    }
    CMileage counter;
    double stored = 0.0;
    CRegistryKey key("Software\\Tervion\\Dashboard", true);
    ASSERT_TRUE(key.Read("MileageTotal", stored));
    counter.SetTotal(stored);
    EXPECT_NEAR(counter.Total(), total, 1e-6);
    EXPECT_EQ(counter.Trip(), 0.0); // the trip is never stored
}

// --- the rendered dial in the big well (radius 79): the needle, black, 0.85 r long ---

QColor PixelAt(const QImage& image, int x, int y)
{
    const qreal dpr = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(x * dpr), static_cast<int>(y * dpr));
}

// Black within one pixel of the point at distance s in the direction (degrees clockwise from
// straight down, where the dial's zero is).
bool BlackNear(const QImage& image, int r, double degrees, double s)
{
    const double a = degrees * std::acos(-1.0) / 180.0;
    const int x = static_cast<int>(std::lround(r - s * std::sin(a)));
    const int y = static_cast<int>(std::lround(r + s * std::cos(a)));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (PixelAt(image, x + dx, y + dy).rgb() == 0xFF000000u) return true;
    return false;
}

TEST(MileageDialTest, NeedleTurnsOncePerUnit)
{
    struct NeedleCase {
        UnitSystem mode;
        double metres;
        double degrees;
    };
    const std::vector<NeedleCase> cases = {
        {US_METRIC, 250.0, 90.0},            // a quarter of a kilometre: left
        {US_METRIC, 1250.0, 90.0},           // and a whole turn more
        {US_IMPERIAL, 1609.3 * 0.75, 270.0}, // three quarters of a mile: right
        {US_NAUTIC, 1852.0 * 0.5, 180.0},    // half a nautical mile: up
    };
    for (const NeedleCase& c : cases) {
        SCOPED_TRACE(c.metres);
        QWidget page;
        page.resize(240, 247);
        CMileage counter(&page);
        counter.setGeometry(0, 84, 160, 160);
        counter.SetUnits(c.mode);
        double clock = 0.0;
        Drive(counter, c.metres, clock);
        ASSERT_NEAR(counter.Trip(), c.metres, 1e-6);
        const QImage image = counter.Render();
        const int r = counter.Radius();
        // Between the hub and the scale labels.
        for (double s = 12.0; s <= 42.0; s += 6.0) EXPECT_TRUE(BlackNear(image, r, c.degrees, s)) << "at " << s;
        // Opposite a level needle there is only its short tail (below the centre is the odometer).
        if (c.degrees != 180.0) {
            EXPECT_FALSE(BlackNear(image, r, c.degrees + 180.0, 30.0));
        }
    }
}

} // namespace
