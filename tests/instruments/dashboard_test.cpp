// The dashboard page: its pictures, the arrangement by taps, the stored settings (damaged ones
// included), the collective operations and what the intake feeds it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "geo/units.h"
#include "instruments/dashboard.h"
#include "instruments/nightink.h"
#include "instruments/pagepicture.h"
#include "nmea/parser.h"
#include "platform/registrykey.h"
#include "support/nmeatext.h"

namespace {

// Registry path the page keeps its settings under. The tests read and write it directly, so it has
// to stay the same path the page uses; otherwise stored bytes would never reach the page.
const char kKey[] = "Software\\Tervion\\Dashboard";

// A gauge with its position at the moment of the call. The pointer is not owned, and the position
// is a snapshot that goes out of date with the next tap.
struct Placed {
    CGauge* gauge;
    int position;
};

// Lists the six instruments by identity, not by well, so two gauges that claim the same well both
// stay in the list and the clash can be detected.
std::vector<Placed> Arrangement(CDashboard& page)
{
    return {{&page.Clock(), page.Clock().Position()},         {&page.Speedo(), page.Speedo().Position()},
            {&page.Altimeter(), page.Altimeter().Position()}, {&page.Compass(), page.Compass().Position()},
            {&page.SatView(), page.SatView().Position()},     {&page.Mileage(), page.Mileage().Position()}};
}

// Every well holds exactly one instrument, placed over it.
void ExpectValidPage(CDashboard& page)
{
    // A set drops duplicates, so six entries at the end mean six different positions; together
    // with the range check this rules out a shared well.
    std::set<int> positions;
    for (const Placed& placed : Arrangement(page)) {
        // The range is checked before the position is used to look up a rectangle or an
        // instrument. A failing ASSERT leaves this helper only, and the calling test carries on.
        ASSERT_GE(placed.position, 0) << placed.gauge->Caption().toStdString();
        ASSERT_LT(placed.position, CDashboard::kWells) << placed.gauge->Caption().toStdString();
        positions.insert(placed.position);
        // This fails while the full page is on, because the big instrument then covers WellRect(6)
        // although its position is still 0. Call the helper only with the full page off.
        EXPECT_EQ(placed.gauge->geometry(), CDashboard::WellRect(placed.position))
            << placed.gauge->Caption().toStdString();
        EXPECT_EQ(page.InstrumentAt(placed.position), placed.gauge);
    }
    EXPECT_EQ(positions.size(), 6u);
    EXPECT_EQ(&page.BigInstrument(), page.InstrumentAt(0));
}

// Plants one raw setting as a page would find it at its start, so it has to run before the page
// under test is constructed.
void StoreByte(const char* name, int value)
{
    CRegistryKey key(kKey, true);
    // The cast decides the stored size: a plain int would be written as four bytes, which the page
    // does not accept for these settings. Values must fit -128 to 127.
    key.Write(name, static_cast<std::int8_t>(value));
}

// The stored value with its exact size (-1 when missing or of another size).
template <typename T>
T Stored(const char* name, T missing)
{
    CRegistryKey key(kKey, false);
    T value{};
    // Carries the buffer size in and the size found out, which is why it is compared again after
    // the read: a shorter value could be read successfully and still be the wrong type. The caller
    // picks a fallback no test expects, such as -99 for the bytes.
    qsizetype size = sizeof(T);
    if (!key.ReadBinary(name, &value, size) || size != static_cast<qsizetype>(sizeof(T))) return missing;
    return value;
}

// The one-byte values as a first start would store them.
const std::pair<const char*, int> kDefaultBytes[] = {
    {"SpeedoMode", 1},       {"SpeedoDigital", 1},     {"SpeedoPosition", 4}, {"AltimeterMode", 1},
    {"AltimeterDigital", 0}, {"AltimeterPosition", 1}, {"MileageMode", 1},    {"MileageDigital", 0},
    {"MileagePosition", 3},  {"ClockMode", 1},         {"ClockDigital", 0},   {"ClockPosition", 5},
    {"SatViewMode", 1},      {"SatViewPosition", 0},   {"CompassDigital", 0}, {"CompassPosition", 2},
};

// The match is exact, so a blended pixel at the rim of a disc counts as not white. The probes
// below therefore keep one pixel away from the rim.
bool IsWhite(const QImage& image, int x, int y) { return image.pixelColor(x, y) == QColor(Qt::white); }

// The well discs: pure white inside, the panel outside, at every pixel ratio; cached.
TEST(PagePicture, WellsSitWhereTheInstrumentsAre)
{
    // A disc in logical pixels. The id chooses the picture to look at: 147 means the one with six
    // wells, any other value the one with a single well.
    struct Disc {
        int id, cx, cy, diameter;
    };
    // Each disc reaches half its diameter, rounded down, from its centre: 79 with 157 spans 1 to
    // 157, 39 with 77 spans 1 to 77, and 119 with 237 spans 1 to 237.
    const Disc discs[] = {{147, 79, 163, 157}, {147, 39, 43, 77},   {147, 119, 43, 77},  {147, 199, 43, 77},
                          {147, 199, 123, 77}, {147, 199, 203, 77}, {179, 119, 123, 237}};
    for (qreal dpr : {1.0, 3.0}) {
        // Both pictures are held by reference at once, so drawing the second must not move or drop
        // the first.
        const QImage& six = pagepicture::Picture(pagepicture::kSixWells, dpr);
        const QImage& one = pagepicture::Picture(pagepicture::kOneWell, dpr);
        // The image itself is in device pixels, 720 by 741 at a ratio of 3, while its logical size
        // stays 240 by 247.
        ASSERT_EQ(six.size(), QSize(qRound(240 * dpr), qRound(247 * dpr)));
        EXPECT_EQ(six.deviceIndependentSize(), QSizeF(240, 247));
        EXPECT_EQ(one.deviceIndependentSize(), QSizeF(240, 247));
        // Compares addresses, not contents: a second request with the same id and ratio has to
        // return the very same image.
        EXPECT_EQ(&six, &pagepicture::Picture(pagepicture::kSixWells, dpr)); // drawn once
        // Device pixel at the middle of a logical pixel.
        auto at = [dpr](int x, int y) {
            // The half pixel aims at the middle of the block of device pixels. At a ratio of 3, x
            // = 79 gives 238.5 and so 238, the middle one of 237 to 239; at 1 it gives 79 again.
            return QPoint(static_cast<int>((x + 0.5) * dpr), static_cast<int>((y + 0.5) * dpr));
        };
        for (const Disc& d : discs) {
            const QImage& image = d.id == 147 ? six : one;
            // For a diameter of 77 the half is 38, so inner is 37 and outer is 39. The pixel at 38
            // is the rim and is left unchecked.
            const int inner = d.diameter / 2 - 1; // pixels fully inside the disc
            const int outer = d.diameter / 2 + 1; // pixels just outside
            for (auto [dx, dy] : {std::pair{0, 0}, {inner, 0}, {-inner, 0}, {0, inner}, {0, -inner}}) {
                QPoint p = at(d.cx + dx, d.cy + dy);
                EXPECT_TRUE(IsWhite(image, p.x(), p.y())) << d.id << " " << d.cx << "," << d.cy << " dpr " << dpr;
            }
            for (auto [dx, dy] : {std::pair{outer, 0}, {0, -outer}, {0, outer}}) {
                QPoint p = at(d.cx + dx, d.cy + dy);
                // Keeps the read inside the image. The discs listed reach at most x = 238 and y =
                // 242, so this matters once a disc nearer the right or bottom edge is added.
                if (p.x() >= image.width() || p.y() >= image.height()) continue;
                EXPECT_FALSE(IsWhite(image, p.x(), p.y())) << d.id << " " << d.cx << "," << d.cy << " dpr " << dpr;
            }
        }
        // Between the wells and in the bands: the grey panel.
        for (QPoint p : {QPoint(120, 1), QPoint(120, 245), QPoint(2, 6), QPoint(158, 86)}) {
            QColor c = six.pixelColor(at(p.x(), p.y()));
            // The two bounds together mean a middle grey: white has a lightness of 255 and would
            // fail the upper one, a black or unpainted spot the lower one.
            EXPECT_LT(c.lightness(), 230);
            EXPECT_GT(c.lightness(), 120);
        }
    }
    // Unknown: the plain panel.
    const QImage& plain = pagepicture::Picture(4711, 1.0);
    // This is the centre of the big well in the six-well picture, so a white pixel here would mean
    // an unknown id still draws wells.
    EXPECT_FALSE(IsWhite(plain, 79, 163));
    EXPECT_EQ(plain.size(), QSize(240, 247));
}

// The expected positions and flags are the ones in kDefaultBytes. They hold only if no other
// arrangement is stored when the page is constructed.
TEST(Dashboard, FirstStartArrangement)
{
    CDashboard page;
    // The page is 21 logical pixels taller than the 247 of the well picture, which leaves a band
    // below it that the page has to paint itself.
    EXPECT_EQ(page.size(), QSize(240, 268));
    ExpectValidPage(page);
    EXPECT_EQ(&page.BigInstrument(), &page.SatView());
    EXPECT_EQ(page.Altimeter().Position(), 1);
    EXPECT_EQ(page.Compass().Position(), 2);
    EXPECT_EQ(page.Mileage().Position(), 3);
    EXPECT_EQ(page.Speedo().Position(), 4);
    EXPECT_EQ(page.Clock().Position(), 5);
    EXPECT_TRUE(page.Speedo().IsDigital());
    // The casts give the list one element type; the four gauges are of different classes and could
    // not be deduced together.
    for (CGauge* analog : {static_cast<CGauge*>(&page.Altimeter()), static_cast<CGauge*>(&page.Compass()),
                           static_cast<CGauge*>(&page.Mileage()), static_cast<CGauge*>(&page.Clock())})
        EXPECT_FALSE(analog->IsDigital()) << analog->Caption().toStdString();
    EXPECT_FALSE(page.IsExclusive());
    EXPECT_FALSE(page.IsNightMode());
    EXPECT_TRUE(page.IsAllMetric());
    // Captions, control ids and the radius each well gives.
    EXPECT_EQ(page.Clock().Caption(), "Time");
    EXPECT_EQ(page.Speedo().objectName(), "1234");
    EXPECT_EQ(page.SatView().objectName(), "1238");
    // The radius follows the well, not the instrument: it is half the disc's diameter rounded up,
    // so 157 gives 79, 77 gives 39, and the full page's 237 gives 119.
    EXPECT_EQ(page.SatView().Radius(), 79);
    EXPECT_EQ(page.Clock().Radius(), 39);
    EXPECT_EQ(page.Altimeter().Scale().m_nUnitsPerDivision, 10);
    EXPECT_EQ(page.Mileage().Scale().m_nUnitsPerDivision, 100);
}

// Runs taps in sequence on one page, each step starting from the arrangement the last one left.
// The inner scope ends that page, so the second one can learn the arrangement only from the store.
TEST(Dashboard, TapsSwapAndToggleTheFullPage)
{
    {
        CDashboard page;
        // A child counts as visible only when its window is shown, so without this the visibility
        // checks below would fail or prove nothing.
        page.show();
        // A small instrument swaps with the big one.
        emit page.Clock().Tapped(5, &page.Clock());
        // The clock moves from 5 to 0 and the satellite view takes the 5 it left. No other
        // instrument moves.
        EXPECT_EQ(&page.BigInstrument(), &page.Clock());
        EXPECT_EQ(page.Clock().Position(), 0);
        EXPECT_EQ(page.SatView().Position(), 5);
        ExpectValidPage(page);
        EXPECT_EQ(page.Clock().Radius(), 79);
        EXPECT_EQ(page.SatView().Radius(), 39);

        // A real click at the middle of the big well toggles the full page.
        QWidget* big = page.childAt(79, 163);
        ASSERT_EQ(big, &page.Clock());
        // The point is relative to the clicked gauge, not to the page: (79, 79) in the big well is
        // (79, 163) on the page.
        QTest::mouseClick(big, Qt::LeftButton, {}, QPoint(79, 79));
        EXPECT_TRUE(page.IsExclusive());
        // Index 6 is the rectangle of the full page. It is no position an instrument can hold; the
        // big one keeps position 0 while it is spread out.
        EXPECT_EQ(page.Clock().geometry(), CDashboard::WellRect(6));
        EXPECT_EQ(page.Clock().Radius(), 119);
        for (CGauge* other : {static_cast<CGauge*>(&page.SatView()), static_cast<CGauge*>(&page.Speedo())})
            EXPECT_FALSE(other->isVisible());
        // This point is the centre of a small well, now covered by the enlarged clock.
        EXPECT_EQ(page.childAt(199, 43), &page.Clock());

        // Hidden instruments cannot swap in under the full page.
        emit page.Speedo().Tapped(4, &page.Speedo());
        // The signal was sent directly because a hidden gauge cannot be clicked, so it is the
        // page's own handling that has to ignore it.
        EXPECT_EQ(&page.BigInstrument(), &page.Clock());
        EXPECT_EQ(page.Speedo().Position(), 4);

        QTest::mouseClick(&page.Clock(), Qt::LeftButton, {}, QPoint(119, 119));
        EXPECT_FALSE(page.IsExclusive());
        ExpectValidPage(page);
        EXPECT_TRUE(page.SatView().isVisible());
        EXPECT_EQ(page.Clock().Radius(), 79);

        // A tap on a small well with the mouse: the altimeter (well 1, centre (39, 43)).
        QWidget* small = page.childAt(39, 43);
        ASSERT_EQ(small, &page.Altimeter());
        QTest::mouseClick(small, Qt::LeftButton, {}, QPoint(39, 39));
        EXPECT_EQ(&page.BigInstrument(), &page.Altimeter());
        // The clock was in well 0, so it goes to well 1, where the altimeter came from, and not
        // back to its first well 5.
        EXPECT_EQ(page.Clock().Position(), 1);
        ExpectValidPage(page);

        // Leaves the full page on as the page ends, so that the next start has something other
        // than the default to restore.
        page.SetExclusive(true);
    }
    // The arrangement and the full page come back at the next start.
    CDashboard again;
    EXPECT_EQ(again.Altimeter().Position(), 0);
    EXPECT_EQ(again.Clock().Position(), 1);
    EXPECT_EQ(again.SatView().Position(), 5);
    EXPECT_TRUE(again.IsExclusive());
    // Position 0 and the full-page rectangle hold together here: the arrangement and the full page
    // are stored as separate values and both have to be applied at the start.
    EXPECT_EQ(again.Altimeter().geometry(), CDashboard::WellRect(6));
    // Positions are stored in one byte but the full-page flag in four, hence the different
    // template arguments; the wrong one would return the fallback.
    EXPECT_EQ(Stored<std::int8_t>("ClockPosition", -1), 1);
    EXPECT_EQ(Stored<int>("ExclusiveMode", -1), 1);
}

// Every value is written with its size and read back by the next page.
TEST(Dashboard, SettingsPersist)
{
    {
        CDashboard page;
        emit page.Compass().Tapped(2, &page.Compass()); // compass big, satellite view at 2
        emit page.Clock().Tapped(5, &page.Clock());     // clock big, compass at 5
        page.Speedo().SetUnits(US_NAUTIC);
        page.Speedo().SetDigital(0);
        page.Altimeter().SetUnits(US_IMPERIAL);
        page.Altimeter().SetDigital(1);
        page.Altimeter().SetOffset(12.5);
        page.Mileage().SetUnits(US_IMPERIAL);
        page.Mileage().SetDigital(1);
        page.Mileage().SetTotal(34567.25);
        page.Clock().SetMode(clockface::UtcTime);
        page.Clock().SetDigital(1);
        page.Compass().SetDigital(1);
        page.SatView().SetMode(CSatView::ModePRN);
        page.SetNightMode(true, true);
        page.SetExclusive(true);
    }
    // The unit system is what the mode byte holds for three of the instruments: nautic is 3 and
    // imperial is 2. The positions are the result of the two swaps: clock 0, satellite view 2,
    // compass 5.
    const std::pair<const char*, int> bytes[] = {
        {"SpeedoMode", 3},       {"SpeedoDigital", 0},     {"SpeedoPosition", 4}, {"AltimeterMode", 2},
        {"AltimeterDigital", 1}, {"AltimeterPosition", 1}, {"MileageMode", 2},    {"MileageDigital", 1},
        {"MileagePosition", 3},  {"ClockMode", 2},         {"ClockDigital", 1},   {"ClockPosition", 0},
        {"SatViewMode", 2},      {"SatViewPosition", 2},   {"CompassDigital", 1}, {"CompassPosition", 5},
    };
    // The store is read before the second page exists, so these bytes can only come from the first
    // one.
    for (auto [name, value] : bytes) EXPECT_EQ(Stored<std::int8_t>(name, -99), value) << name;
    EXPECT_EQ(Stored<double>("AltimeterOffset", -1.0), 12.5);
    EXPECT_EQ(Stored<double>("MileageTotal", -1.0), 34567.25);
    EXPECT_EQ(Stored<int>("NightMode", -1), 1);
    EXPECT_EQ(Stored<int>("ExclusiveMode", -1), 1);

    CDashboard page;
    EXPECT_EQ(page.Speedo().Units(), US_NAUTIC);
    EXPECT_FALSE(page.Speedo().IsDigital());
    EXPECT_EQ(page.Speedo().UnitLabel(), "knots");
    EXPECT_EQ(page.Altimeter().Units(), US_IMPERIAL);
    EXPECT_EQ(page.Altimeter().UnitLabel(), "feet");
    EXPECT_TRUE(page.Altimeter().IsDigital());
    EXPECT_EQ(page.Altimeter().Offset(), 12.5);
    EXPECT_EQ(page.Mileage().Units(), US_IMPERIAL);
    EXPECT_EQ(page.Mileage().UnitLabel(), "miles");
    EXPECT_TRUE(page.Mileage().IsDigital());
    EXPECT_EQ(page.Mileage().Total(), 34567.25);
    EXPECT_EQ(page.Clock().TimeMode(), clockface::UtcTime);
    EXPECT_TRUE(page.Clock().IsDigital());
    EXPECT_TRUE(page.Compass().IsDigital());
    EXPECT_EQ(page.SatView().ShownNumber(), CSatView::ModePRN);
    EXPECT_TRUE(page.IsNightMode());
    for (const Placed& placed : Arrangement(page)) EXPECT_TRUE(placed.gauge->IsNightMode());
    EXPECT_TRUE(page.IsExclusive());
    EXPECT_EQ(&page.BigInstrument(), &page.Clock());
    EXPECT_EQ(page.Compass().Position(), 5);
    EXPECT_EQ(page.SatView().Position(), 2);
}

// A store written by an earlier start is read and written back byte for byte, whichever mode each
// instrument was left in.
TEST(Dashboard, StoredSettingsComeBackUnchanged)
{
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        // The altimeter, the clock and the satellite view know two modes. In the round with mode 3
        // they get 2, since a 3 would count as damaged and be replaced instead of coming back
        // unchanged.
        const int upToTwo = std::min(mode, 2);
        // The six positions are all different and cover 0 to 5. A repeated one would make the page
        // fall back to its default arrangement, and the comparison below would fail.
        const std::pair<const char*, int> bytes[] = {
            {"SpeedoMode", mode},       {"SpeedoDigital", 0},    {"SpeedoPosition", 1},
            {"AltimeterMode", upToTwo}, {"AltimeterDigital", 1}, {"AltimeterPosition", 0},
            {"MileageMode", mode},      {"MileageDigital", 1},   {"MileagePosition", 5},
            {"ClockMode", upToTwo},     {"ClockDigital", 1},     {"ClockPosition", 4},
            {"SatViewMode", upToTwo},   {"SatViewPosition", 3},  {"CompassDigital", 1},
            {"CompassPosition", 2},
        };
        for (auto [name, value] : bytes) StoreByte(name, value);
        {
            CRegistryKey key(kKey, true);
            // The type of each argument sets the stored size: eight bytes for the two doubles,
            // four for the two flags.
            key.Write("AltimeterOffset", -3.25);
            key.Write("MileageTotal", 98765.4321);
            key.Write("NightMode", 1);
            key.Write("ExclusiveMode", 0);
        }
        {
            // Constructing and destroying the page is the whole test step. Without any input in
            // between, each value has to survive the way in and out.
            CDashboard page;
        }
        for (auto [name, value] : bytes) EXPECT_EQ(Stored<std::int8_t>(name, -99), value) << name;
        // Exact equality is right for these doubles, because a stored value that is only read and
        // written back goes through no arithmetic.
        EXPECT_EQ(Stored<double>("AltimeterOffset", 0.0), -3.25);
        EXPECT_EQ(Stored<double>("MileageTotal", 0.0), 98765.4321);
        EXPECT_EQ(Stored<int>("NightMode", -1), 1);
        EXPECT_EQ(Stored<int>("ExclusiveMode", -1), 0);
    }
}

// Damaged settings never break the page: one instrument per well, known modes and flags.
TEST(Dashboard, DamagedSettingsGiveAValidPage)
{
    // Holds only the bytes that differ from the defaults. The flag tells which arrangement to
    // expect: the first-start one, or the single valid permutation with the clock big.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> bytes;
        bool defaultArrangement;
    };
    // One bad position discards the whole arrangement, not just that entry: in the negative case
    // the clock's 0 is valid by itself, yet it is expected at 5. A lone 4 for the clock is bad
    // because the speedometer already holds 4.
    const Case cases[] = {
        {"all in the big well",
         {{"SpeedoPosition", 0},
          {"AltimeterPosition", 0},
          {"MileagePosition", 0},
          {"ClockPosition", 0},
          {"CompassPosition", 0},
          {"SatViewPosition", 0}},
         true},
        {"two share a well", {{"ClockPosition", 4}}, true},
        {"beyond the wells", {{"ClockPosition", 6}, {"SatViewPosition", 5}}, true},
        {"negative", {{"SatViewPosition", -1}, {"ClockPosition", 0}}, true},
        {"a valid permutation", {{"SatViewPosition", 5}, {"ClockPosition", 0}}, false},
        {"modes and flags out of range",
         {{"SpeedoMode", 0},
          {"AltimeterMode", 3},
          {"MileageMode", -7},
          {"ClockMode", 99},
          {"SatViewMode", 0},
          {"SpeedoDigital", 7},
          {"AltimeterDigital", -1},
          {"CompassDigital", 2},
          {"ClockDigital", 127}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a sound store and damages part of it.
        for (auto [name, value] : kDefaultBytes) StoreByte(name, value);
        // Has to come after the defaults, which would otherwise overwrite the damage. Writing all
        // defaults in each round also removes what the previous case left.
        for (auto [name, value] : c.bytes) StoreByte(name, value);
        CDashboard page;
        ExpectValidPage(page);
        if (c.defaultArrangement) {
            EXPECT_EQ(&page.BigInstrument(), &page.SatView());
            EXPECT_EQ(page.Clock().Position(), 5);
        } else {
            EXPECT_EQ(&page.BigInstrument(), &page.Clock());
            EXPECT_EQ(page.SatView().Position(), 5);
        }
        // Highest mode each instrument accepts. The compass is absent because it has no stored
        // mode.
        const std::pair<CGauge*, int> highest[] = {{&page.Speedo(), 3},
                                                   {&page.Altimeter(), 2},
                                                   {&page.Mileage(), 3},
                                                   {&page.Clock(), 2},
                                                   {&page.SatView(), 2}};
        for (auto [gauge, top] : highest) {
            EXPECT_GE(gauge->Mode(), 1) << gauge->Caption().toStdString();
            EXPECT_LE(gauge->Mode(), top) << gauge->Caption().toStdString();
        }
        // The label depends on the unit system, so an empty one would show that an unknown mode
        // got through.
        EXPECT_FALSE(page.Speedo().UnitLabel().isEmpty());
        EXPECT_FALSE(page.Altimeter().UnitLabel().isEmpty());
        EXPECT_FALSE(page.Mileage().UnitLabel().isEmpty());
    }
    // Out-of-range modes and flags fall back to each instrument's default.
    StoreByte("SpeedoMode", 0);
    // A flag other than 0 or 1 is not read as true but dropped for the instrument's own default.
    // So 7 leaves the speedometer digital, while -1 leaves the altimeter analog.
    StoreByte("SpeedoDigital", 7);
    // The limit is set per instrument: 3 is a good mode for the speedometer but one too many for
    // the altimeter.
    StoreByte("AltimeterMode", 3);
    StoreByte("AltimeterDigital", -1);
    CDashboard page;
    EXPECT_EQ(page.Speedo().Units(), US_METRIC);
    EXPECT_EQ(page.Speedo().UnitLabel(), "km/h");
    EXPECT_TRUE(page.Speedo().IsDigital());
    EXPECT_EQ(page.Altimeter().Units(), US_METRIC);
    EXPECT_EQ(page.Altimeter().UnitLabel(), "mtr");
    EXPECT_FALSE(page.Altimeter().IsDigital());
}

// Values of the wrong size or not a number keep the defaults.
TEST(Dashboard, ValuesOfTheWrongSizeOrNotANumberKeepTheDefaults)
{
    {
        CRegistryKey key(kKey, true);
        key.Write("SpeedoMode", 2); // four bytes where one belongs
        // A sound value between the bad ones: each setting is judged by itself, so this one still
        // has to take effect.
        key.Write("SpeedoDigital", std::int8_t{0});
        // A total that is not a number would stay so through every later addition, so it has to be
        // refused when it is read.
        key.Write("MileageTotal", std::numeric_limits<double>::quiet_NaN());
        key.Write("AltimeterOffset", std::numeric_limits<double>::infinity());
        key.Write("NightMode", 1.0); // eight bytes where four belong
    }
    CDashboard page;
    EXPECT_EQ(page.Speedo().Units(), US_METRIC);
    EXPECT_FALSE(page.Speedo().IsDigital()); // a stored 0 makes it start analog
    EXPECT_EQ(page.Mileage().Total(), 0.0);
    EXPECT_EQ(page.Altimeter().Offset(), 0.0);
    EXPECT_FALSE(page.IsNightMode());
}

// Gives every instrument a value first, so that the zeros afterwards come from the reset and not
// from a fresh page.
TEST(Dashboard, ResetGaugesLeavesTheMileage)
{
    CDashboard page;
    CNMEAParser parser;
    page.SetSpeed(50.0);
    page.SetAltitude(300.0);
    page.SetTimeOfDay(3600.0);
    page.SetHeading(90.0, -1.0, -1.0);
    page.SetSatellites(parser);
    page.Mileage().SetTotal(1000.0);
    page.Mileage().SetValue(250.0);
    // Read back instead of assuming 250, so the test compares the counter with itself before and
    // after the reset.
    const double mileage = page.Mileage().Value();

    page.ResetGauges();
    EXPECT_EQ(page.Speedo().Value(), 0.0);
    EXPECT_EQ(page.Altimeter().Value(), 0.0);
    EXPECT_EQ(page.Clock().Value(), 0.0);
    EXPECT_EQ(page.Compass().Value(), 0.0);
    // The satellite view has no number to set to zero; its reset state is having no source at all.
    EXPECT_EQ(page.SatView().Satellites(), nullptr);
    EXPECT_EQ(page.Mileage().Value(), mileage);
    EXPECT_EQ(page.Mileage().Total(), 1000.0);
}

TEST(Dashboard, UnitCheckMarks)
{
    constexpr UnitSystem M = US_METRIC, I = US_IMPERIAL, N = US_NAUTIC;
    struct Case {
        UnitSystem speedo, altimeter, mileage;
        bool metric, imperial, nautic;
    };
    // Nautic looks at speed and mileage alone: the altimeter may be in feet or metres, as the rows
    // N, I, N and N, M, N show. Metric and imperial need all three to agree, and a mix such as N,
    // M, M sets no mark.
    const Case cases[] = {
        {M, M, M, true, false, false},  {I, I, I, false, true, false},  {N, I, N, false, false, true},
        {N, M, N, false, false, true},  {M, I, M, false, false, false}, {I, I, N, false, false, false},
        {N, M, M, false, false, false},
    };
    CDashboard page;
    for (const Case& c : cases) {
        page.Speedo().SetUnits(c.speedo);
        page.Altimeter().SetUnits(c.altimeter);
        page.Mileage().SetUnits(c.mileage);
        EXPECT_EQ(page.IsAllMetric(), c.metric) << c.speedo << c.altimeter << c.mileage;
        EXPECT_EQ(page.IsAllImperial(), c.imperial) << c.speedo << c.altimeter << c.mileage;
        EXPECT_EQ(page.IsAllNautic(), c.nautic) << c.speedo << c.altimeter << c.mileage;
    }
}

// Saves a picture for looking at when the environment variable names a folder, and does nothing
// otherwise. The scale is part of the name, so runs at different scales do not overwrite each
// other, for example night2-dashboard-digital-stale-scale1.png.
void Keep(QWidget& widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("TERVION_WINDOW_PNG");
    if (dir.isEmpty()) return;
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1");
    widget.grab().save(QDir(dir).filePath(name + "-scale" + scale + ".png"));
}

// Counts the paint events a widget receives.
class CPaintCounter : public QObject {
public:
    // Keeps a reference to the caller's counter, which must therefore outlive this object.
    CPaintCounter(QWidget& widget, int& paints) : m_paints(paints) { widget.installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++m_paints;
        // Returning false passes the event on, so the widget still paints as usual while being
        // counted.
        return false;
    }

private:
    int& m_paints;
};

// Red on black: no channel but red is bright, and red leads.
bool IsNightRed(QRgb c)
{
    // Equal channels are allowed, so black and greys below 0x50 pass as well; a grey of 0x60
    // fails, and so does any pixel where green or blue leads.
    return qGreen(c) < 0x50 && qBlue(c) < 0x50 && qRed(c) >= qGreen(c) && qGreen(c) >= qBlue(c);
}

// Night mode reaches all six and the page's own bands: every pixel of the page is red on black,
// analog and digital, live and stale, and the day comes back exactly. TERVION_WINDOW_PNG=DIR keeps
// what was shown.
TEST(Dashboard, NightModeIsRedOnBlackEverywhere)
{
    CDashboard page;
    CNMEAParser parser;
    // Two sentences of one group with six satellites in all. The last, number 30, has an empty
    // signal field, so a satellite without a signal is in the picture too.
    for (const char* line : {"GPGSV,2,1,06,04,62,285,45,05,32,076,38,09,14,318,22,12,48,198,41",
                             "GPGSV,2,2,06,24,71,102,47,30,05,020,"})
        parser.ParseLine(nmeatest::Sentence(line));
    page.SetSatellites(parser);
    page.SetSpeed(72.5);
    page.SetHeading(84.4, 120.0, 12345.0);
    page.SetAltitude(545.4);
    page.SetTimeOfDay(45319.0);
    page.show();
    for (bool digital : {false, true})
        for (bool live : {true, false}) {
            SCOPED_TRACE(testing::Message() << "digital " << digital << " live " << live);
            for (const Placed& placed : Arrangement(page))
                if (placed.gauge != &page.SatView())
                    placed.gauge->SetDigital(digital ? 1 : 0); // the one without
            // Set before either picture is taken, so that day and night show the same state and
            // differ in colour alone.
            page.SetLive(live);
            page.SetNightMode(false, true);
            // The conversion gives all pictures one format without transparency, so pixels can be
            // compared value by value.
            const QImage day = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
            page.SetNightMode(true, true);
            for (const Placed& placed : Arrangement(page)) EXPECT_TRUE(placed.gauge->IsNightMode());
            const QString name =
                QStringLiteral("night2-dashboard-%1%2").arg(digital ? "digital" : "analog", live ? "" : "-stale");
            Keep(page, name);
            const QImage night = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
            // Counted and checked once, so a broken picture gives one failure with a number
            // instead of one for each pixel.
            int notRed = 0;
            for (int y = 0; y < night.height(); ++y)
                for (int x = 0; x < night.width(); ++x) notRed += IsNightRed(night.pixel(x, y)) ? 0 : 1;
            EXPECT_EQ(notRed, 0);
            // The instruments, their veils and the page around them are the day picture in red,
            // pixel for pixel; only the satellites' numbers are cut out of their discs, and the
            // compass needle's south half is dimmer than its north half.
            const QImage red = nightink::Night(day);
            const qreal dpr = night.devicePixelRatio();
            // Widget geometry is in logical pixels but the grabbed image is in device pixels. At a
            // ratio of 2 the point (39, 43) becomes (78, 86).
            auto pixels = [dpr](const QRect& r) { return QRect(r.topLeft() * dpr, r.size() * dpr); };
            const QRect skyPixels = pixels(page.SatView().geometry());
            const QRect compassPixels = pixels(page.Compass().geometry());
            int differ = 0, cutOut = 0, dimmed = 0;
            for (int y = 0; y < night.height(); ++y)
                for (int x = 0; x < night.width(); ++x) {
                    if (night.pixel(x, y) == red.pixel(x, y)) continue;
                    // Only a dimmer pixel can be one of the two permitted differences. A brighter
                    // one counts as an error even inside the satellite view or the compass.
                    const bool dimmer = qRed(night.pixel(x, y)) < qRed(red.pixel(x, y));
                    if (skyPixels.contains(x, y) && dimmer)
                        ++cutOut;
                    else if (compassPixels.contains(x, y) && dimmer && !digital)
                        ++dimmed;
                    else
                        ++differ;
                }
            EXPECT_EQ(differ, 0);
            // A lower bound as well, so the exception cannot pass simply because the numbers were
            // not drawn.
            EXPECT_GT(cutOut, 20);
            if (!digital) {
                EXPECT_GT(dimmed, 20);
            }
            for (QPoint p : {QPoint(120, 1), QPoint(30, 245), QPoint(200, 262)})
                EXPECT_LT(qRed(night.pixel(p)), 0x50) << p.x() << "," << p.y();
            page.SetNightMode(false, true);
            for (const Placed& placed : Arrangement(page)) EXPECT_FALSE(placed.gauge->IsNightMode());
            // Taken in the same state as the first picture, so any trace of the night colours left
            // in a gauge or in the page would show as a difference.
            EXPECT_EQ(page.grab().toImage().convertToFormat(QImage::Format_RGB32), day);
        }
}

// What the intake feeds reaches the right instrument.
TEST(Dashboard, InputsReachTheirInstruments)
{
    CDashboard page;
    CNMEAParser parser;
    const std::string rmc = nmeatest::Sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
    parser.ParseLine(rmc);

    page.SetAltitude(498.5);
    EXPECT_EQ(page.Altimeter().Value(), 498.5);
    // This is 12:35:19 as seconds since midnight, 43200 + 2100 + 19, matching the time in the
    // sentence above.
    page.SetTimeOfDay(45319.0);
    EXPECT_EQ(page.Clock().Value(), 45319.0);
    // The sentence's 22.4 knots times 1.852 is about 41.5, so the value fed here is in km/h.
    page.SetSpeed(41.5);
    EXPECT_EQ(page.Speedo().Value(), 41.5);
    page.SetHeading(84.4, 120.0, 3.5);
    EXPECT_EQ(page.Compass().Value(), 84.4);
    EXPECT_EQ(page.Compass().Bearing(), 120.0);
    page.SetSatellites(parser);
    // Compares addresses: the view refers to the parser itself and not to a copy of its
    // satellites.
    EXPECT_EQ(page.SatView().Satellites(), &parser);
    page.AddFix(parser.m_rmc, false);
    page.AddFix(parser.m_rmc, false); // the same place again: no distance
    // The first fix has nothing to be measured from and the second lies at the same place, so
    // neither adds to the trip.
    EXPECT_EQ(page.Mileage().Trip(), 0.0);
}

// Not live: the instruments of the receiver's latest values are greyed; the satellite view and
// the mileage counter say their own state.
TEST(Dashboard, NotLiveGreysSpeedCourseAltitudeAndTime)
{
    CDashboard page;
    // Not live comes first and live second, so the test also shows that the grey is taken off
    // again.
    for (bool live : {false, true}) {
        page.SetLive(live);
        EXPECT_EQ(page.Speedo().IsStale(), !live);
        EXPECT_EQ(page.Compass().IsStale(), !live);
        EXPECT_EQ(page.Altimeter().IsStale(), !live);
        EXPECT_EQ(page.Clock().IsStale(), !live);
        EXPECT_FALSE(page.SatView().IsStale());
        EXPECT_FALSE(page.Mileage().IsStale());
    }
}

TEST(Dashboard, TheCompassShowsTheDistanceInTheMileageUnit)
{
    CDashboard page;
    const double metres = 111323.87156969607; // one degree of a meridian
    struct Case {
        UnitSystem units;
        double shown;
    };
    // The expected figures are worked out here from the metres, about 111.32 km, 69.18 miles and
    // 60.11 nautical miles, so they do not rely on the page's own conversion.
    const Case cases[] = {
        {US_METRIC, metres / 1000.0},
        {US_IMPERIAL, metres / 1609.3},
        {US_NAUTIC, metres / 1852.0},
    };
    page.show();
    // Paint events reach a window only once it is on screen, so the count below would mean nothing
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    int paints = 0;
    CPaintCounter counter(page.Compass(), paints);
    // Setting the unit that is already active might repaint nothing. The first case is metric, so
    // the page starts out nautic.
    page.Mileage().SetUnits(US_NAUTIC); // each case below is a change
    page.SetHeading(10.0, 20.0, metres);
    for (const Case& c : cases) {
        // A new unit shows at once, without waiting for the next fix, and is painted.
        QApplication::processEvents();
        // Cleared after the pending events have run, so paints caused by earlier calls are not
        // credited to the unit change.
        paints = 0;
        page.Mileage().SetUnits(c.units);
        // No heading was fed since the change, so the compass has to work from the metres it was
        // given before, not from a figure already converted.
        EXPECT_EQ(page.Compass().DistanceString(), compass::DistanceText(c.shown, c.units)) << c.units;
        QApplication::processEvents();
        // At least one, because how many paint events an update leads to is up to the toolkit and
        // the window system.
        EXPECT_GE(paints, 1) << c.units;
        EXPECT_DOUBLE_EQ(page.Compass().Value(), 10.0);
        EXPECT_DOUBLE_EQ(page.Compass().Bearing(), 20.0);
        page.SetHeading(10.0, 20.0, metres);
        EXPECT_EQ(page.Compass().DistanceString(), compass::DistanceText(c.shown, c.units)) << c.units;
        // Without a target there is no distance to convert, in any unit.
        page.SetHeading(10.0, -1.0, -1.0);
        // The -1 marks a missing distance and must not be converted: divided by 1609.3 it would
        // become about -0.0006 and no longer be the marker.
        EXPECT_EQ(page.Compass().DistanceString(), compass::DistanceText(-1.0, c.units)) << c.units;
        // Switches to a unit other than the current one, and leaves one that also differs from the
        // next case: nautic before imperial, metric before nautic.
        page.Mileage().SetUnits(c.units == US_METRIC ? US_NAUTIC : US_METRIC);
        EXPECT_EQ(page.Compass().DistanceString(), compass::DistanceText(-1.0, page.Mileage().Units()))
            << "no target is no distance";
        // Puts the target back, so the next round again has a distance to convert when its unit
        // changes.
        page.SetHeading(10.0, 20.0, metres);
    }
}

} // namespace
