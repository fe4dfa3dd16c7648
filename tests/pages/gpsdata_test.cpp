/*
 * Sends NMEA sentences through a real CNMEAParser into a CGPSData page and checks the page at
 * three levels: the row texts, the regions it repaints and the pixels it draws. Rows exist once
 * BuildRows or Update has given the page a parser; after that, a change of units, coordinate
 * format or live state rebuilds them from that parser. Update only marks the page dirty, and the
 * repaint timer turns the mark into a paint event. Tests of this timing use a CFakeTimeSource or
 * call OnRepaintTimer themselves, and pixel tests use Render, which needs no window.
 */
#include "pages/gpsdata.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QPaintEvent>
#include <QRegion>

#include "base/numtext.h"
#include "nmea/parser.h"
#include "platform/registrykey.h"
#include "support/faketime.h"
#include "support/nmeatext.h"

// Readable failures: texts as text.
static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
// Stands at global scope, not in the unnamed namespace below, because gtest finds a PrintTo
// through the namespace of the argument's type. It uses the QString overload above for both texts.
static void PrintTo(const CGPSData::CRow& row, std::ostream* os)
{
    *os << '{';
    PrintTo(row.label, os);
    *os << ", ";
    PrintTo(row.value, os);
    *os << '}';
}

using namespace std::chrono_literals;

namespace {

using Rows = std::vector<std::pair<QString, QString>>;

void Feed(CNMEAParser& parser, const std::string& body)
{
    // Sentence() adds the frame and a matching checksum, so a negative result means that the
    // parser refused the body itself. ASSERT leaves only this helper; the calling test goes on
    // with the failure recorded.
    ASSERT_GE(parser.ParseLine(nmeatest::Sentence(body)), 0) << body;
}

// A GGA with the given position fields, quality, satellites, altitude and geoid separation.
std::string GGA(const std::string& position, const std::string& quality = "1", const std::string& sats = "08",
                const std::string& altitude = "545.4", const std::string& geoid = "46.9")
{
    // The position argument fills four fields at once: latitude, N or S, longitude, E or W. An
    // empty argument leaves its field empty but keeps the commas, so the later fields stay in
    // place.
    return "GPGGA,123519," + position + "," + quality + "," + sats + ",0.9," + altitude + ",M," + geoid + ",M,,";
}

std::string GSA(const std::string& fixType, const std::string& pdop, const std::string& hdop, const std::string& vdop)
{
    // The twelve satellite slots are fixed, five of them filled; only the fix type and the three
    // dilutions vary.
    return "GPGSA,A," + fixType + ",04,05,,09,12,,,24,,,,," + pdop + "," + hdop + "," + vdop;
}

std::string RMC(const std::string& knots, const std::string& course)
{
    // Speed is in knots, as the sentence carries it, so the km/h and mph texts in the tests are
    // conversions by the page.
    return "GPRMC,123519,A,4807.038,N,01131.000,E," + knots + "," + course + ",230394,003.1,W";
}

Rows AllRows(const CGPSData& page)
{
    const QStringList labels = page.Labels();
    const QStringList values = page.ValueTexts();
    EXPECT_EQ(labels.size(), values.size());
    Rows rows;
    // Both lengths bound the loop: if they differ, the check above reports it and no list is read
    // past its end.
    for (qsizetype i = 0; i < labels.size() && i < values.size(); ++i) rows.emplace_back(labels[i], values[i]);
    return rows;
}

// Delivers the paint events that update() has queued. The 50 ms are an upper bound; the call
// returns sooner when nothing is pending.
void ProcessEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

// Records the region of every paint event the page receives.
class CPaintSpy : public QObject {
public:
    // The filter sees events from this moment on, so a spy set up after the first show does not
    // record the initial full paint.
    explicit CPaintSpy(QWidget& widget) { widget.installEventFilter(this); }
    std::vector<QRegion> regions;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(event)->region());
        // False passes the event on, so the page still paints as usual.
        return false;
    }
};

// The colour at the centre of a logical pixel.
QColor At(const QImage& image, int x, int y)
{
    // Adding a half before scaling hits the middle of the pixel and not its edge: x = 1 at scale 3
    // covers device columns 3 to 5, and 1.5 * 3 = 4.5 gives column 4.
    const qreal dpr = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>((x + 0.5) * dpr), static_cast<int>((y + 0.5) * dpr));
}

} // namespace

TEST(GPSData, EmptyStateBeforeAnySentence)
{
    CNMEAParser parser;
    CGPSData page;
    EXPECT_EQ(page.size(), QSize(240, 268));
    EXPECT_TRUE(page.Labels().isEmpty()) << "no rows before the main frame builds them";

    page.BuildRows(parser);
    EXPECT_FALSE(page.IsDirty()) << "the first build asks for no repaint";
    page.SetCoordFormat(CF_DD_DDDDDD);

    // Each DOP row has the current value first and the average second. A coordinate of zero counts
    // as S and W, because only values above zero get N or E.
    const Rows expected{
        {"Satellites in use:", "0 of 0 sats"},
        {"Quality of fix:", "no fix"},
        {"Position DOP:", "00.00 00.00"},
        {"Horizontal DOP:", "00.00 00.00"},
        {"Vertical DOP:", "00.00 00.00"},
        {"Latitude:", "00.000000 S"},
        {"Longitude:", "00.000000 W"},
        {"Altitude (geoid):", "0 m"},
        {"Speed:", "0.0 km/h"},
        {"Heading:", "0.0 \u00B0"},
    };
    EXPECT_EQ(AllRows(page), expected);
    EXPECT_FALSE(page.IsDirty());
}

TEST(GPSData, PositionInEveryFormat)
{
    // Each pair holds the two texts of one format, in the order of the rows; for UTM these are the
    // easting with its zone and the northing. For 4807.038 the minutes give 48 + 7.038 / 60 =
    // 48.117300 degrees, and 0.038 * 60 = 2.28 seconds gives 480702.28.
    struct Case {
        const char* position; // GGA fields latitude, N/S, longitude, E/W
        QString dd[2], ddmm[2], ddmmss[2], utm[2];
    };
    // UTM references from GeoConvert (exact WGS84) agree to the centimetre.
    const Case cases[] = {
        {"4807.038,N,01131.000,E",
         {"48.117300 N", "11.516667 E"},
         {"4807.0380 N", "1131.0000 E"},
         {"480702.28 N", "113100.00 E"},
         {"687299.58 32U", "5332401.25"}},
        {"2254.070,S,04310.500,W",
         {"22.901167 S", "43.175000 W"},
         {"2254.0700 S", "4310.5000 W"},
         {"225404.20 S", "431030.00 W"},
         {"687186.89 23K", "7466260.62"}},
        {"4000.000,N,12315.000,W",
         {"40.000000 N", "123.250000 W"},
         {"4000.0000 N", "12315.0000 W"},
         {"400000.00 N", "1231500.00 W"},
         {"478660.06 10T", "4427787.14"}},
        {"0000.000,N,00000.000,E",
         {"00.000000 S", "00.000000 W"},
         {"0000.0000 S", "0000.0000 W"},
         {"000000.00 S", "000000.00 W"},
         {"166021.44 31N", "0.00"}},
    };
    for (const Case& c : cases) {
        CNMEAParser parser;
        Feed(parser, GGA(c.position));
        CGPSData page;
        page.BuildRows(parser);
        for (UnitSystem units : {US_METRIC, US_IMPERIAL, US_NAUTIC}) {
            page.SetUnits(units);
            // 545.4 / 0.3048 = 1789.37, shown with five significant digits. The nautic system
            // takes its altitude in feet, as the imperial one does.
            const QString altitude = units == US_METRIC ? "545.4 m" : "1789.4 feet";
            for (CoordFormat format : {CF_DD_DDDDDD, CF_DDMM_MMMM, CF_DDMMSS_SS, CF_UTM}) {
                SCOPED_TRACE(testing::Message() << c.position << " format " << format << " units " << units);
                page.SetCoordFormat(format);
                const QString* values[] = {c.dd, c.ddmm, c.ddmmss, c.utm};
                // The formats count from 1 in the order of this array, hence the - 1. A new or
                // moved format has to be entered here at its place.
                const QString* v = values[format - 1];
                // UTM renames the first two rows as well as their values; altitude is the third
                // row in both layouts.
                const CGPSData::CRowList expected = format == CF_UTM
                                                        ? CGPSData::CRowList{{"Easting Zone:", v[0]},
                                                                             {"Northing:", v[1]},
                                                                             {"Altitude (geoid):", altitude}}
                                                        : CGPSData::CRowList{{"Latitude:", v[0]},
                                                                             {"Longitude:", v[1]},
                                                                             {"Altitude (geoid):", altitude}};
                EXPECT_EQ(page.Rows(CGPSData::Position), expected);
            }
        }
    }
}

TEST(GPSData, AltitudeAndSpeedInEveryUnitSystem)
{
    struct Case {
        const char* altitude;
        const char* geoid;
        bool subtractGeoid; // the setting for receivers that send the ellipsoidal height
        const char* knots;
        QString label;
        QString altitudeText[3]; // Metric, Imperial, Nautic
        QString speedText[3];
    };
    // The label says "(corr.)" only where a separation other than zero was really subtracted: with
    // the setting on and a geoid of 0.0 it stays "(geoid)". Exactly 10000 m is still in metres,
    // 12000 m becomes 12 km. At 0.05 knots each speed rounds to 0.1: 0.0926 km/h, 0.0575 mph, and
    // 0.05 itself, whose double lies just above the half.
    const Case cases[] = {
        // The field is above mean sea level and shown as received; 22.4 knots = 41.4848 km/h =
        // 25.778 mph.
        {"545.4",
         "46.9",
         false,
         "022.4",
         "Altitude (geoid):",
         {"545.4 m", "1789.4 feet", "1789.4 feet"},
         {"41.5 km/h", "25.8 mph", "22.4 knots"}},
        // An ellipsoidal height: 545.4 - 46.9 m.
        {"545.4",
         "46.9",
         true,
         "022.4",
         "Altitude (corr.):",
         {"498.5 m", "1635.5 feet", "1635.5 feet"},
         {"41.5 km/h", "25.8 mph", "22.4 knots"}},
        // The switch to the long unit lies above 10000 m, for sailors as well.
        {"10000.0",
         "0.0",
         true,
         "0.0",
         "Altitude (geoid):",
         {"10000 m", "32808 feet", "32808 feet"},
         {"0.0 km/h", "0.0 mph", "0.0 knots"}},
        {"12000.0",
         "",
         false,
         "100.0",
         "Altitude (geoid):",
         {"12 km", "7.4567 miles", "7.4567 miles"},
         {"185.2 km/h", "115.1 mph", "100.0 knots"}},
        // Below the geoid: negative, in the short unit.
        {"-10.0",
         "10.0",
         false,
         "0.05",
         "Altitude (geoid):",
         {"-10 m", "-32.808 feet", "-32.808 feet"},
         {"0.1 km/h", "0.1 mph", "0.1 knots"}},
        {"-10.0",
         "10.0",
         true,
         "0.05",
         "Altitude (corr.):",
         {"-20 m", "-65.617 feet", "-65.617 feet"},
         {"0.1 km/h", "0.1 mph", "0.1 knots"}},
    };
    for (const Case& c : cases) {
        CNMEAParser parser;
        // Set before the GGA is fed, so that the setting is in force when the altitude is parsed.
        parser.m_bSubtractGeoid = c.subtractGeoid;
        Feed(parser, GGA("4807.038,N,01131.000,E", "1", "08", c.altitude, c.geoid));
        Feed(parser, RMC(c.knots, "084.4"));
        for (CoordFormat format : {CF_DD_DDDDDD, CF_DDMM_MMMM, CF_DDMMSS_SS, CF_UTM}) {
            CGPSData page;
            // The page has no rows yet, so this only stores the format; the first Update below
            // builds the rows with it.
            page.SetCoordFormat(format);
            for (UnitSystem units : {US_METRIC, US_IMPERIAL, US_NAUTIC}) {
                SCOPED_TRACE(testing::Message() << c.altitude << " format " << format << " units " << units);
                page.SetUnits(units);
                page.Update(parser);
                const CGPSData::CRowList& position = page.Rows(CGPSData::Position);
                // Guards the index below: altitude is read by its position, since its label
                // differs between the cases.
                ASSERT_EQ(position.size(), 3u);
                // The unit systems count from 1 and the texts stand in the same order, so units -
                // 1 picks the text.
                EXPECT_EQ(position[2], (CGPSData::CRow{c.label, c.altitudeText[units - 1]}));
                const CGPSData::CRowList expected{{"Speed:", c.speedText[units - 1]}, {"Heading:", "84.4 \u00B0"}};
                EXPECT_EQ(page.Rows(CGPSData::Heading), expected);
            }
        }
    }

    // Any other unit system has no speed and no altitude text.
    CNMEAParser parser;
    Feed(parser, GGA("4807.038,N,01131.000,E"));
    CGPSData page;
    page.BuildRows(parser);
    // 0 is none of the three unit systems. The two values that need a unit go empty, while the
    // heading, always in degrees, stays.
    page.SetUnits(static_cast<UnitSystem>(0));
    EXPECT_EQ(page.Value("Speed:"), "");
    EXPECT_EQ(page.Value("Altitude (geoid):"), "");
    EXPECT_EQ(page.Value("Heading:"), "0.0 \u00B0");
}

TEST(GPSData, ReceptionTexts)
{
    struct Case {
        const char* quality;
        const char* fixType;
        QString text;
    };
    // The quality gives the first part: 0, 1 and 2 have names, any other number tried here shows
    // "?". The fix type adds n.a., 2D or 3D for 1, 2 and 3, and adds nothing when it is 0, 4 or
    // empty. So 6 with 3 reads "? / 3D", and 3 with 4 reads just "?".
    const Case cases[] = {
        {"0", "1", "no fix / n.a."}, {"1", "3", "GPS fix / 3D"}, {"2", "2", "DGPS fix / 2D"},
        {"6", "3", "? / 3D"},        {"1", "0", "GPS fix"},      {"3", "4", "?"},
        {"1", "", "GPS fix"}, // a fix type never received
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quality << "/" << c.fixType);
        CNMEAParser parser;
        Feed(parser, GGA("4807.038,N,01131.000,E", c.quality, "07"));
        Feed(parser, GSA(c.fixType, "2.5", "1.3", "2.1"));
        // The first of three GSV sentences is enough: the 11 comes from its field for satellites
        // in view, not from the four satellites it lists.
        Feed(parser, "GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00");
        CGPSData page;
        page.Update(parser);
        const CGPSData::CRowList expected{{"Satellites in use:", "7 of 11 sats"}, {"Quality of fix:", c.text}};
        EXPECT_EQ(page.Rows(CGPSData::Reception), expected);
    }
}

// Every talker read: the satellites of every system, each once, and those the epoch's GSA sentences
// name, not GGA's count (which a receiver may cap at 12).
TEST(GPSData, SatellitesOfEverySystemAreCountedOnce)
{
    CNMEAParser parser;
    // Without this setting the page shows the plain counts of GGA and GSV, as the reception test
    // above expects.
    parser.m_bAllSystems = true;
    Feed(parser, "GNGGA,123519,4807.038,N,01131.000,E,1,12,0.9,545.4,M,46.9,M,,");
    CGPSData page;
    page.Update(parser);
    EXPECT_EQ(page.Value("Satellites in use:"), "12 of 0 sats"); // GGA's count until a GSA came
    Feed(parser, "GPGSV,1,1,04,05,40,083,46,12,55,200,40,20,13,312,33,29,60,090,44");
    Feed(parser, "GLGSV,1,1,03,65,30,150,35,71,70,010,42,72,20,250,");
    Feed(parser, "GAGSV,1,1,02,05,45,120,41,09,25,300,38"); // Galileo 5 is not GPS 5
    // The last field numbers the satellite system: 1 GPS, 2 GLONASS, 3 Galileo. In use are 3 + 2 +
    // 1 = 6 satellites, in view 4 + 3 + 2 = 9. If the system were ignored, the two satellites
    // numbered 5 would merge and the row would read 5 of 8.
    Feed(parser, "GNGSA,A,3,05,12,29,,,,,,,,,,1.8,0.9,1.5,1");
    Feed(parser, "GNGSA,A,3,65,71,,,,,,,,,,,1.8,0.9,1.5,2");
    Feed(parser, "GNGSA,A,3,05,,,,,,,,,,,,1.8,0.9,1.5,3");
    page.Update(parser);
    EXPECT_EQ(page.Value("Satellites in use:"), "6 of 9 sats");
}

TEST(GPSData, NoFixAndEmptyFields)
{
    CNMEAParser parser;
    // Empty fields must leave zeros, not failed reads. Only the quality text differs from the
    // state before any sentence, because quality 0 and fix type 1 really arrived.
    Feed(parser, "GPGGA,,,,,,0,,,,,,,,");
    Feed(parser, "GPGSA,A,1,,,,,,,,,,,,,,,");
    Feed(parser, "GPRMC,,V,,,,,,,,,,N");
    CGPSData page;
    page.SetCoordFormat(CF_DDMM_MMMM);
    page.Update(parser);
    const Rows expected{
        {"Satellites in use:", "0 of 0 sats"},
        {"Quality of fix:", "no fix / n.a."},
        {"Position DOP:", "00.00 00.00"},
        {"Horizontal DOP:", "00.00 00.00"},
        {"Vertical DOP:", "00.00 00.00"},
        {"Latitude:", "0000.0000 S"},
        {"Longitude:", "0000.0000 W"},
        {"Altitude (geoid):", "0 m"},
        {"Speed:", "0.0 km/h"},
        {"Heading:", "0.0 \u00B0"},
    };
    EXPECT_EQ(AllRows(page), expected);
}

TEST(GPSData, AveragesOnlyOnceThereAreSamples)
{
    CNMEAParser parser;
    CGPSData page;
    page.Update(parser);
    EXPECT_EQ(page.Value("Horizontal DOP:"), "00.00 00.00") << "an empty window is not NaN";

    struct Step {
        const char* pdop;
        const char* hdop;
        const char* vdop;
        QString p, h, v;
    };
    // The averages run over all samples so far: in the second step (2.5 + 3.5) / 2 = 3.00. The
    // zero step is left out of the count, so the last position average is (2.5 + 3.5 + 12) / 3 =
    // 6.00; dividing by four would give 4.50. The horizontal one is (1.3 + 1.7 + 10) / 3 = 4.33.
    const Step steps[] = {
        {"2.5", "1.3", "2.1", "02.50 02.50", "01.30 01.30", "02.10 02.10"},
        {"3.5", "1.7", "2.9", "03.50 03.00", "01.70 01.50", "02.90 02.50"},
        // A PDOP of 0 adds no sample: the averages stay.
        {"0.0", "0.0", "0.0", "00.00 03.00", "00.00 01.50", "00.00 02.50"},
        {"12.0", "10.0", "11.0", "12.00 06.00", "10.00 04.33", "11.00 05.33"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pdop);
        Feed(parser, GSA("3", s.pdop, s.hdop, s.vdop));
        page.Update(parser);
        EXPECT_EQ(page.Value("Position DOP:"), s.p);
        EXPECT_EQ(page.Value("Horizontal DOP:"), s.h);
        EXPECT_EQ(page.Value("Vertical DOP:"), s.v);
    }

    // Samples whose horizontal dilutions add up to 0 show no averages at all.
    CNMEAParser zero;
    Feed(zero, GSA("3", "2.0", "0.0", "1.0"));
    // The page changes over to the parser it is given. The samples belong to the parser, so
    // nothing of the averages above carries over.
    page.Update(zero);
    EXPECT_EQ(page.Value("Position DOP:"), "02.00 00.00");
    EXPECT_EQ(page.Value("Horizontal DOP:"), "00.00 00.00");
    EXPECT_EQ(page.Value("Vertical DOP:"), "01.00 00.00");
}

TEST(GPSData, UnitsAndFormatBeforeTheFirstUpdateOnlyStore)
{
    CGPSData page;
    page.SetUnits(US_NAUTIC);
    // No parser has been seen yet, so there is nothing to build: both calls must leave the rows
    // empty and the page not dirty.
    page.SetCoordFormat(CF_UTM);
    EXPECT_EQ(page.Units(), US_NAUTIC);
    EXPECT_EQ(page.CoordinateFormat(), CF_UTM);
    EXPECT_TRUE(page.Labels().isEmpty());
    EXPECT_FALSE(page.IsDirty());

    CNMEAParser parser;
    Feed(parser, GGA("4807.038,N,01131.000,E"));
    page.Update(parser);
    EXPECT_EQ(page.Labels(), (QStringList{"Satellites in use:", "Quality of fix:", "Position DOP:",
                                          "Horizontal DOP:", "Vertical DOP:", "Easting Zone:", "Northing:",
                                          "Altitude (geoid):", "Speed:", "Heading:"}));
    EXPECT_EQ(page.Value("Speed:"), "0.0 knots");

    // Later changes rebuild from the remembered state.
    Feed(parser, GGA("4807.038,S,01131.000,W"));
    // The last GGA was never passed to Update, yet its S and W show: the page keeps hold of the
    // parser and not a copy of its values. A parser given to a page must therefore still exist
    // when units or format change later.
    page.SetCoordFormat(CF_DD_DDDDDD);
    EXPECT_EQ(page.Value("Latitude:"), "48.117300 S");
    EXPECT_EQ(page.Value("Longitude:"), "11.516667 W");
}

TEST(GPSData, SettingsPersist)
{
    {
        // Each stage has its own block, so this page is gone before the stored values are read and
        // the next page starts up.
        CGPSData page;
        EXPECT_EQ(page.Units(), US_METRIC) << "default";
        EXPECT_FALSE(page.IsNightMode()) << "default";
        page.SetUnits(US_IMPERIAL);
        page.SetNightMode(true);
    }
    {
        CRegistryKey key("Software\\Tervion", false);
        int stored = 0;
        // In and out: the room in the buffer goes in, the number of bytes stored comes back.
        qsizetype size = 16;
        char bytes[16] = {};
        ASSERT_TRUE(key.ReadBinary("OperationMode", bytes, size));
        EXPECT_EQ(size, 4) << "a 4-byte integer";
        ASSERT_TRUE(key.Read("OperationMode", stored));
        EXPECT_EQ(stored, US_IMPERIAL);
        CRegistryKey dashboard("Software\\Tervion\\Dashboard", false);
        int night = -1;
        // SetNightMode(true) above must write nothing. For the same reason the next page starts in
        // day mode, though this one ended at night.
        EXPECT_FALSE(dashboard.Read("NightMode", night)) << "the dashboard owns the night mode setting";
    }
    {
        CGPSData page;
        EXPECT_EQ(page.Units(), US_IMPERIAL);
        EXPECT_FALSE(page.IsNightMode());
    }
    {
        CRegistryKey dashboard("Software\\Tervion\\Dashboard", true);
        // Night mode is read when a page is created, so the key has to be written before the page
        // below exists.
        dashboard.Write("NightMode", 1);
    }
    CGPSData page;
    EXPECT_TRUE(page.IsNightMode()) << "starts in the dashboard's night mode";
}

TEST(GPSData, RepaintsTheValueColumnOnceASecond)
{
    {
        // The program's own page: a precise timer, running from the start.
        CGPSData page;
        // RepaintTimer() returns the general timer type; the cast checks that a page made without
        // a time source gets the precise one.
        const auto* timer = dynamic_cast<const platform::CPreciseTimer*>(&page.RepaintTimer());
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->IsActive());
        EXPECT_EQ(timer->Interval(), 1000ms);
        EXPECT_TRUE(timer->IsRepeating());
        EXPECT_EQ(timer->Timer().timerType(), Qt::PreciseTimer);
    }

    CFakeTimeSource time;
    CGPSData page(nullptr, time);

    CNMEAParser parser;
    page.BuildRows(parser);
    page.SetCoordFormat(CF_DD_DDDDDD);
    page.show();
    // Lets the first full paint happen before the spy is installed; otherwise it would count as
    // the first region.
    ProcessEvents();
    CPaintSpy spy(page);

    // Called directly, so the fake clock stands still and the full second can be measured further
    // down.
    page.OnRepaintTimer();
    ProcessEvents();
    EXPECT_TRUE(spy.regions.empty()) << "nothing new, nothing painted";

    // A geoid separation of 0 keeps the altitude label at "(geoid)". No label changes, so the
    // value column is enough to repaint.
    Feed(parser, GGA("4807.038,N,01131.000,E", "1", "08", "545.4", "0.0"));
    page.Update(parser);
    ProcessEvents();
    EXPECT_TRUE(spy.regions.empty()) << "an update alone touches no pixel";
    EXPECT_TRUE(page.IsDirty());
    page.OnRepaintTimer();
    EXPECT_FALSE(page.IsDirty());
    ProcessEvents();
    ASSERT_EQ(spy.regions.size(), 1u);
    // The value column, x 142 up to the right edge of the value texts, down to the end of the picture.
    EXPECT_EQ(spy.regions[0], QRegion(QRect(QPoint(142, 0), QPoint(239, 246))));

    // The first tick has cleared the dirty mark, so this one asks for no paint.
    page.OnRepaintTimer();
    ProcessEvents();
    EXPECT_EQ(spy.regions.size(), 1u) << "repainted once per update at most";

    // A changed label lies outside the value column: the whole page is repainted then.
    spy.regions.clear();
    parser.m_bSubtractGeoid = true; // "(corr.)" from now on
    Feed(parser, GGA("4807.038,N,01131.000,E", "1", "08", "545.4", "46.9"));
    page.Update(parser);
    page.OnRepaintTimer();
    ProcessEvents();
    ASSERT_EQ(spy.regions.size(), 1u);
    EXPECT_EQ(spy.regions[0], QRegion(page.rect()));

    // And the timer does it by itself, once a second.
    spy.regions.clear();
    // The subtraction is still on and the separation is not zero, so the label stays "(corr.)" and
    // only values change: back to the value column alone.
    Feed(parser, GGA("4808.038,N,01131.000,E"));
    page.Update(parser);
    time.Advance(999ms);
    EXPECT_TRUE(page.IsDirty());
    time.Advance(1ms);
    EXPECT_FALSE(page.IsDirty());
    ProcessEvents();
    ASSERT_EQ(spy.regions.size(), 1u);
    EXPECT_EQ(spy.regions[0], QRegion(CGPSData::kValueColumn));
    // A second round of 999 + 1 ms shows that the timer repeats and that its period starts at the
    // last tick.
    Feed(parser, GGA("4809.038,N,01131.000,E"));
    page.Update(parser);
    time.Advance(999ms);
    EXPECT_TRUE(page.IsDirty());
    time.Advance(1ms);
    EXPECT_FALSE(page.IsDirty());
}

TEST(GPSData, BackgroundAndTitlesAtAnyScale)
{
    CNMEAParser parser;
    CGPSData page;
    page.BuildRows(parser);
    page.SetCoordFormat(CF_DD_DDDDDD);
    for (qreal dpr : {1.0, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(dpr);
        const QImage image = page.Render(dpr);
        // At scale 1.5 this is 360 by 402 device pixels; the logical size stays 240 by 268.
        EXPECT_EQ(image.size(), QSize(qRound(240 * dpr), qRound(268 * dpr)));
        EXPECT_EQ(image.devicePixelRatio(), dpr);
        // The picture is one row lower than its origin: bands at rows 11-26, 62-77, 127-142, 193-208.
        for (int top : {11, 62, 127, 193}) {
            // Column 200 lies to the right of the titles, so the colour is the band's and not a
            // letter's. First and last row, with the white rows next to them, fix the height at
            // 16.
            EXPECT_EQ(At(image, 200, top), QColor(0, 0, 255)) << top;
            EXPECT_EQ(At(image, 200, top + 15), QColor(0, 0, 255)) << top;
            EXPECT_EQ(At(image, 200, top - 1), QColor(Qt::white)) << top;
            EXPECT_EQ(At(image, 200, top + 16), QColor(Qt::white)) << top;
            EXPECT_EQ(At(image, 11, top + 8), QColor(255, 255, 0)) << "dot " << top;
            // Crisp edges: the last device pixel row above the band is untouched by blue.
            if (dpr != std::floor(dpr)) continue;
            // Only whole scales get here: at 1.5 row 11 would start at 16.5, inside a device
            // pixel. At scale 3 the band starts at device row 33, and row 32 must still be white.
            const int deviceTop = qRound(top * dpr);
            EXPECT_EQ(image.pixelColor(qRound(200 * dpr), deviceTop - 1), QColor(Qt::white));
            EXPECT_EQ(image.pixelColor(qRound(200 * dpr), deviceTop), QColor(0, 0, 255));
        }
        const QColor frame = At(image, 1, 100);
        EXPECT_EQ(frame.red(), frame.green());
        EXPECT_EQ(frame.green(), frame.blue());
        EXPECT_NE(frame, QColor(Qt::white));
        EXPECT_NE(frame, QColor(Qt::black));
        EXPECT_EQ(At(image, 2, 100), frame) << "the frame is three pixels wide";
        // Across the top the frame covers rows 1 to 3 and not 0 to 2, because the picture is one
        // row lower; row 4 is already white.
        EXPECT_EQ(At(image, 100, 3), frame);
        EXPECT_EQ(At(image, 3, 100), QColor(Qt::white));
        EXPECT_EQ(At(image, 100, 4), QColor(Qt::white));
        EXPECT_EQ(At(image, 120, 0), QColor(Qt::white)) << "above the picture";
        EXPECT_EQ(At(image, 120, 250), QColor(Qt::white)) << "below the picture";

        // Titles in white on the bands, rows in black on the panel.
        // Glyph edges are smoothed: count near-white and near-black pixels.
        auto count = [&](QRect area, bool light) {
            int n = 0;
            // bottom() is the last row inside the rectangle, so + 1 gives the open end before
            // scaling. Top 12 with height 14 ends at row 25 and covers device rows 24 to 51 at
            // scale 2.
            for (int y = qRound(area.top() * dpr); y < qRound((area.bottom() + 1) * dpr); ++y)
                for (int x = qRound(area.left() * dpr); x < qRound((area.right() + 1) * dpr); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    const int sum = c.red() + c.green() + c.blue();
                    // White sums to 765. The blue band has 255 and the yellow dot 510, so neither
                    // counts as light or as dark.
                    if (light ? sum > 600 : sum < 150) ++n;
                }
            return n;
        };
        // More than ten pixels prove that something is printed in the area, not which text; the
        // wording is checked through the rows.
        EXPECT_GT(count(QRect(22, 12, 80, 14), true), 10) << "title Reception";
        EXPECT_GT(count(QRect(22, 194, 80, 14), true), 10) << "title Heading";
        EXPECT_GT(count(QRect(26, 27, 90, 14), false), 10) << "first label";
        EXPECT_GT(count(QRect(142, 27, 90, 14), false), 10) << "first value";
        EXPECT_EQ(count(QRect(0, 248, 240, 20), false), 0) << "nothing below the picture";
    }
}

// At night the page is red on black like the rest of the window: no pixel has a bright green or
// blue, the paper is black, the bands are dark, and titles, labels and values are red print.
// TERVION_WINDOW_PNG=DIR keeps what was shown.
TEST(GPSData, NightModeIsRedOnBlack)
{
    CNMEAParser parser;
    Feed(parser, GGA("4807.038,N,01131.000,E"));
    Feed(parser, GSA("3", "1.5", "0.9", "1.2"));
    Feed(parser, RMC("010.0", "084.4"));
    CGPSData page;
    page.SetCoordFormat(CF_DDMMSS_SS);
    page.Update(parser);
    page.SetNightMode(true);
    for (qreal dpr : {1.0, 3.0}) {
        SCOPED_TRACE(dpr);
        // One fixed format without alpha, so that pixel() gives the plain colour channels compared
        // below.
        const QImage night = page.Render(dpr).convertToFormat(QImage::Format_RGB32);
        int notRed = 0;
        for (int y = 0; y < night.height(); ++y)
            for (int x = 0; x < night.width(); ++x) {
                const QRgb c = night.pixel(x, y);
                // Green and blue must stay below 0x50, and red >= green >= blue must hold. This
                // lets smoothed glyph edges and dim reds pass but no grey or blue of the day
                // picture that is brighter than that.
                if (qGreen(c) >= 0x50 || qBlue(c) >= 0x50 || qRed(c) < qGreen(c) || qGreen(c) < qBlue(c))
                    ++notRed;
            }
        EXPECT_EQ(notRed, 0);
        EXPECT_EQ(At(night, 120, 0), QColor(Qt::black)) << "above the picture";
        EXPECT_EQ(At(night, 200, 40), QColor(Qt::black)) << "the paper";
        EXPECT_LT(At(night, 200, 11).red(), 0x60) << "a dark band";
        // Bright red print where the title, the first label and the first value are.
        auto print = [&](const QRect& r) {
            int n = 0;
            // Counts logical pixels through At(), so the same threshold of ten serves both scales.
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) n += At(night, x, y).red() > 0xA0 ? 1 : 0;
            return n;
        };
        EXPECT_GT(print(QRect(22, 12, 80, 14)), 10) << "title Reception";
        EXPECT_GT(print(QRect(26, 27, 90, 14)), 10) << "first label";
        EXPECT_GT(print(QRect(142, 27, 90, 14)), 10) << "first value";
    }

    // What the widget itself shows follows the mode.
    page.show();
    ProcessEvents();
    EXPECT_EQ(At(page.grab().toImage(), 120, 0), QColor(Qt::black));
    const QString dir = qEnvironmentVariable("TERVION_WINDOW_PNG");
    // Pictures are saved only when the variable names a directory; a normal run writes no files.
    if (!dir.isEmpty()) {
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1");
        page.grab().save(QDir(dir).filePath("night2-list-scale" + scale + ".png"));
        // The page stays not live from here on. That does not disturb the last check, which looks
        // only at the paper above the picture.
        page.SetLive(false);
        page.OnRepaintTimer();
        page.grab().save(QDir(dir).filePath("night2-list-stale-scale" + scale + ".png"));
    }
    page.SetNightMode(false);
    EXPECT_EQ(At(page.grab().toImage(), 120, 0), QColor(Qt::white));
}

// Not live (receiver quiet, source closed, fix lost): "no fix", speed and course dashed with
// their unit, the last position and altitude kept in grey, day and night; back with the next fix.
TEST(GPSData, NotLiveSaysNoFixDashesTheHeadingAndGreysThePosition)
{
    CNMEAParser parser;
    Feed(parser, GGA("4807.038,N,01131.000,E"));
    Feed(parser, GSA("3", "1.5", "0.9", "1.2"));
    Feed(parser, RMC("010.0", "084.4"));
    CGPSData page;
    page.SetCoordFormat(CF_DD_DDDDDD);
    page.Update(parser);
    // Kept for two uses: the latitude must still match while the page is not live, and every row
    // must be back at the end.
    const Rows live = AllRows(page);
    ASSERT_EQ(page.Value("Quality of fix:"), QStringLiteral("GPS fix / 3D"));

    // The darkest and the lightest value pixel of the latitude row (at night the red of its
    // brightest pixel, the print's).
    auto latitudeInk = [&](bool night) {
        // The mode stays set after the call, so the order of the calls matters and day mode is
        // restored further down.
        page.SetNightMode(night);
        const QImage image = page.Render(1.0);
        int darkest = 255, lightest = 0;
        // The rows just below the Position band, which ends at 142, in the value column: the
        // latitude text and its paper.
        for (int y = 144; y < 156; ++y)
            for (int x = 142; x < 236; ++x) {
                const QColor c = At(image, x, y);
                const int l = night ? c.red() : c.lightness();
                darkest = std::min(darkest, l);
                lightest = std::max(lightest, l);
            }
        return std::pair{darkest, lightest};
    };
    EXPECT_GT(latitudeInk(true).second, 0xB0) << "bright red at night while live";
    // By day the darkest pixel is the ink, at night the brightest one is; the other end of the
    // range is the paper.
    EXPECT_LT(latitudeInk(false).first, 40) << "black by day while live";

    page.SetLive(false);
    EXPECT_FALSE(page.IsLive());
    EXPECT_TRUE(page.IsDirty()) << "the next timed repaint shows it";
    EXPECT_EQ(page.Value("Quality of fix:"), QStringLiteral("no fix"));
    EXPECT_EQ(page.Value("Speed:"), QStringLiteral("-- km/h"));
    EXPECT_EQ(page.Value("Heading:"), QStringLiteral("-- \u00B0"));
    // Index 5 is the latitude: two reception rows and three DOP rows come before it.
    EXPECT_EQ(page.Value("Latitude:"), live[5].second) << "the last position stays, greyed";
    EXPECT_EQ(page.Labels().size(), static_cast<qsizetype>(live.size()));
    const auto [dayDark, dayLight] = latitudeInk(false);
    // Bounded on both sides: below 100 the text would look live, above 160 it would hardly stand
    // out from the paper.
    EXPECT_GT(dayDark, 100) << "no black ink by day";
    EXPECT_LT(dayDark, 160) << "but the text is there";
    const auto [nightDark, nightLight] = latitudeInk(true);
    EXPECT_LT(nightLight, 0xA0) << "dimmer red at night";
    EXPECT_GT(nightLight, 0x60) << "but the text is there";
    (void)dayLight;
    (void)nightDark;
    page.SetNightMode(false);

    // A change of units rebuilds the rows, which must bring the new unit but not the old speed.
    page.SetUnits(US_NAUTIC);
    EXPECT_EQ(page.Value("Speed:"), QStringLiteral("-- knots"));
    page.SetUnits(US_METRIC);

    page.SetLive(true);
    // No Update is needed: the values come back from the parser the page still holds.
    EXPECT_EQ(AllRows(page), live);
    EXPECT_LT(latitudeInk(false).first, 40);
}

TEST(GPSData, AbsurdValuesStayDefined)
{
    CNMEAParser parser;
    Feed(parser, GGA("9000.000,N,18000.000,E", "9", "99", "-1000000", "0"));
    // Even all 70 samples together make 7e301, far below the largest double of about 1.8e308, so
    // the averages stay finite.
    for (int i = 0; i < 70; ++i) Feed(parser, GSA("3", "1e300", "1e300", "1e300"));
    Feed(parser, RMC("1e300", "-1e300"));
    CGPSData page;
    for (CoordFormat format : {CF_DD_DDDDDD, CF_DDMM_MMMM, CF_DDMMSS_SS, CF_UTM}) {
        for (UnitSystem units : {US_METRIC, US_IMPERIAL, US_NAUTIC}) {
            SCOPED_TRACE(testing::Message() << "format " << format << " units " << units);
            page.SetCoordFormat(format);
            page.SetUnits(units);
            page.Update(parser);
            for (const QString& value : page.ValueTexts()) {
                EXPECT_FALSE(value.isEmpty());
                EXPECT_FALSE(value.contains("nan", Qt::CaseInsensitive)) << value.toStdString();
            }
            // Five significant digits turn -1000000 into -1e+06 and -3280839.9 feet into
            // -3.2808e+06. The switch to km or miles applies only above 10000 m, so a huge
            // negative height keeps the short unit.
            EXPECT_EQ(page.Value("Altitude (geoid):"), units == US_METRIC ? "-1e+06 m" : "-3.2808e+06 feet");
            EXPECT_EQ(page.Value("Quality of fix:"), "? / 3D");
            EXPECT_FALSE(page.Render(1.0).isNull());
        }
    }
    // Printed in full, as the format asks: long, but a number.
    const std::string huge = tervion::Format("%05.2lf ", 1e300);
    // The space at the end of the expected text makes sure that the whole first number is compared
    // and not just its beginning.
    EXPECT_TRUE(page.Value("Horizontal DOP:").startsWith(QString::fromStdString(huge)));
    // 1e300 has 301 digits before the point, so each number takes 304 characters; two of them and
    // a space make 609.
    EXPECT_GT(page.Value("Horizontal DOP:").size(), 600);
    page.SetCoordFormat(CF_UTM);
    // (180 + 180) / 6 + 1 would be zone 61, which wraps round to 1. The lettered bands end at 84
    // degrees north, so the pole gets Z.
    EXPECT_TRUE(page.Value("Easting Zone:").endsWith(" 1Z")) << "180 degrees east is zone 1, 90 north no band";
}
