// Navigation through the real intake: GGA and RMC lines in, arrival messages and compass feeds
// out.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "base/numtext.h"
#include "link/intake.h"
#include "nmea/parser.h"
#include "support/nmeatext.h"
#include "support/seams.h"
#include "support/testdata.h"
#include "waypoints/navigation.h"

namespace {

// "ddmm.mmmmmmm,N" or "dddmm.mmmmmmm,E" of signed degrees, precise enough for metre tests.
std::string NmeaCoordinate(double degrees, int degreeDigits, char positive, char negative)
{
    const double a = std::fabs(degrees);
    const double d = std::floor(a);
    const std::string format = degreeDigits == 2 ? "%02.0f%010.7f,%c" : "%03.0f%010.7f,%c";
    return tervion::Format(format.c_str(), d, (a - d) * 60.0, degrees < 0 ? negative : positive);
}

std::string Where(double lat, double lon)
{
    return NmeaCoordinate(lat, 2, 'N', 'S') + "," + NmeaCoordinate(lon, 3, 'E', 'W');
}

std::string GGA(double lat, double lon, int quality = 1)
{
    return nmeatest::Sentence("GPGGA,123519.00," + Where(lat, lon) + "," + std::to_string(quality) +
                              ",08,0.9,545.4,M,46.9,M,,");
}

std::string RMC(double lat, double lon, double knots = 10.0, double course = 84.4)
{
    return nmeatest::Sentence("GPRMC,123519,A," + Where(lat, lon) +
                              tervion::Format(",%.3f,%.1f,230394,003.1,W", knots, course));
}

CWaypoint Waypoint(const char* name, double lat, double lon, double radius, const char* description)
{
    CWaypoint w;
    w.m_strName = name;
    w.m_position = CPosition(lon, lat, 0.0);
    w.m_dRadius = radius;
    w.m_strDescription = description;
    return w;
}

struct Heading {
    double course, bearing, distance;
};

// Only the compass matters here; the other instruments take their values and forget them.
struct CompassRecorder : IInstrumentSink {
    std::vector<Heading> headings;
    void SetAltitude(double) override {}
    void SetTimeOfDay(double) override {}
    void SetSpeed(double) override {}
    void SetHeading(double c, double b, double d) override { headings.push_back({c, b, d}); }
    void SetSatellites(const CNMEAParser&) override {}
    void AddFix(const CRMCSentence&, bool) override {}
};

// The arrival messages as the window would show them.
struct ArrivalRecorder : IArrivalSink {
    const CNavigation* nav = nullptr;
    QStringList texts;
    std::vector<bool> reachedWhenTold;
    void OnArrival(const CWaypoint& target) override
    {
        texts << CNavigation::ArrivalText(target);
        reachedWhenTold.push_back(nav->Arrival().Reached());
    }
};

class NavigationTest : public ::testing::Test {
protected:
    NavigationTest() : store(QString()), nav(parser, store), intake(parser, connection)
    {
        arrivals.nav = &nav;
        nav.SetArrivalSink(&arrivals);
        intake.SetNavigation(&nav);
        intake.SetInstruments(&compass);
        intake.m_bPlaySound = false;
    }
    // Makes w the only waypoint of the store and its target.
    const CWaypoint* Aim(const CWaypoint& w)
    {
        store.Replace(CWaypointList{w});
        EXPECT_TRUE(store.SetTarget(&store.List().front()));
        return store.Target();
    }
    void Feed(const std::string& line) { ASSERT_GE(intake.HandleLine(line), 0) << line; }
    // One RMC at the position; the compass feed it caused.
    Heading HeadingAt(double lat, double lon)
    {
        Feed(GGA(lat, lon));
        compass.headings.clear();
        Feed(RMC(lat, lon));
        EXPECT_EQ(compass.headings.size(), 1u);
        return compass.headings.empty() ? Heading{-2, -2, -2} : compass.headings.back();
    }

    CNMEAParser parser;
    CConnectionState connection;
    CWaypointStore store;
    CNavigation nav;
    ArrivalRecorder arrivals;
    CSentenceIntake intake;
    CompassRecorder compass;
};

TEST_F(NavigationTest, ArrivalIsAnnouncedOncePerStayInTheZone)
{
    // 1.5 seconds of arc: about 46 m north and south.
    const CWaypoint home = Waypoint("Home", 48.0, 11.0, 1.5, "the house");
    Aim(home);

    struct Step {
        double lat;
        int quality;
        int messagesAfter;
    };
    const Step walk[] = {
        {47.999, 1, 0},                  // 111 m south
        {47.9997, 1, 1},                 // 33 m south: in
        {47.9999, 1, 1},                 // still in: no second message
        {48.0001, 1, 1}, {48.001, 1, 1}, // out again
        {48.0002, 0, 1},                 // without a fix the arrival is not checked
        {48.0002, 1, 2},                 // back in: announced again
        {48.0, 1, 2},
    };
    for (const Step& step : walk) {
        Feed(GGA(step.lat, 11.0, step.quality));
        EXPECT_EQ(arrivals.texts.size(), step.messagesAfter) << step.lat;
    }
    const QString text = "Home\n48.000000 N\n11.000000 E\nthe house";
    EXPECT_EQ(arrivals.texts, (QStringList{text, text}));
    // Navigation itself never shows anything; the window does.
    EXPECT_TRUE(Seams().messages.empty());
}

TEST_F(NavigationTest, TheMarkIsSetBeforeTheArrivalIsTold)
{
    // Whatever runs while the message is open already sees the stay as announced.
    const CWaypoint w = Waypoint("Hut", -33.5, -70.5, 10.0, "");
    Aim(w);
    Feed(GGA(-33.5, -70.5));
    EXPECT_EQ(arrivals.reachedWhenTold, std::vector<bool>{true});
    // The message text ends with the empty description, western and southern hemispheres.
    EXPECT_EQ(CNavigation::ArrivalText(w), "Hut\n33.500000 S\n70.500000 W\n");
}

TEST_F(NavigationTest, ZoneIsACircleInDegrees)
{
    // At 48 degrees a degree of longitude is only cos 48 = 0.669 of a degree of latitude, so the
    // 1.5" zone reaches about 46.4 m north and south but about 31.0 m east and west.
    const double metresPerDegree = 6378388.0 * 3.141592653589793 / 180.0;
    const double lonScale = std::cos(48.0 * 3.141592653589793 / 180.0);
    const CPosition target(11.0, 48.0, 0.0);
    struct Case {
        double north, east; // metres from the target
        double radius;
        bool inside;
    };
    const Case cases[] = {
        {46.0, 0, 1.5, true},
        {-46.0, 0, 1.5, true},
        {47.0, 0, 1.5, false},
        {0, 30.5, 1.5, true},
        {0, -30.5, 1.5, true},
        {0, 31.5, 1.5, false},
        {0, 0, 0.0, false},
        {0, 0, -3.0, false}, // no zone at all
        {0, 0, std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const Case& c : cases) {
        const CPosition p(11.0 + c.east / metresPerDegree / lonScale, 48.0 + c.north / metresPerDegree, 0.0);
        EXPECT_EQ(CArrivalRule::Inside(p, target, c.radius), c.inside)
            << c.north << " " << c.east << " " << c.radius;
    }
    // Across the date line the zone is the same circle.
    EXPECT_TRUE(CArrivalRule::Inside(CPosition(-179.99995, 0.0, 0.0), CPosition(180.0, 0.0, 0.0), 1.0));
    EXPECT_TRUE(CArrivalRule::Inside(CPosition(179.99995, 0.0, 0.0), CPosition(-180.0, 0.0, 0.0), 1.0));
}

TEST_F(NavigationTest, RadiusZeroNeverAnnouncesAndClearsTheMark)
{
    CArrivalRule rule;
    const CPosition here(11.0, 48.0, 0.0);
    EXPECT_TRUE(rule.Update(here, here, 5.0));
    EXPECT_TRUE(rule.Reached());
    EXPECT_FALSE(rule.Update(here, here, 0.0));
    EXPECT_FALSE(rule.Reached());

    const CWaypoint exact = Waypoint("Zero", 48.0, 11.0, 0.0, "");
    Aim(exact);
    for (int i = 0; i < 3; ++i) Feed(GGA(48.0, 11.0));
    EXPECT_TRUE(arrivals.texts.isEmpty());
    EXPECT_FALSE(nav.Arrival().Reached());
}

TEST_F(NavigationTest, AnotherTargetKeepsTheMarkUntilAFixOutside)
{
    const CWaypoint a = Waypoint("A", 48.0, 11.0, 60.0, "");
    const CWaypoint b = Waypoint("B", 48.0001, 11.0, 60.0, "");
    Aim(a);
    Feed(GGA(48.0, 11.0));
    ASSERT_EQ(arrivals.texts.size(), 1);
    Aim(b);
    Feed(GGA(48.0, 11.0));
    EXPECT_EQ(arrivals.texts.size(), 1);
    Feed(GGA(48.1, 11.0));
    Feed(GGA(48.0, 11.0));
    ASSERT_EQ(arrivals.texts.size(), 2);
    EXPECT_TRUE(arrivals.texts[1].startsWith("B\n"));

    // Without a target nothing is checked, and the mark stays as it was.
    store.SetTarget(nullptr);
    Feed(GGA(48.1, 11.0));
    EXPECT_TRUE(nav.Arrival().Reached());
    EXPECT_EQ(arrivals.texts.size(), 2);
}

TEST_F(NavigationTest, BearingsOnTheFlatPlaneOfDegrees)
{
    struct Case {
        double lat, lon, targetLat, targetLon;
        double bearing;
    };
    const Case cases[] = {
        {48, 11, 48, 12, 90},
        {48, 11, 48, 10, 270}, // due east and west
        {48, 11, 49, 11, 0},
        {48, 11, 47, 11, 180}, // same meridian
        {48, 11, 49, 12, 45},
        {48, 11, 47, 12, 135},
        {48, 11, 47, 10, 225},
        {48, 11, 49, 10, 315},
        {48, 11, 49, 13, 63.434948823}, // the longitude difference is not shortened by cos 48
        {48, 11, 47, 9, 243.434948823},
        {-33, 151, -34, 150.5, 206.565051177},
        // Near the poles the plane of degrees is far from the ground: straight "east" over the
        // pole, although the great circle would go north.
        {89.9, 0, 89.9, 180, 90},
        {-89.5, 10, -89, 20, 87.137594774},
        // Across the date line the short way round.
        {0, 179.5, 0, -179.5, 90},
        {10, -179.9, 11, 179.9, 348.690067526},
        {0, -179.5, 0, 179.5, 270},
    };
    for (const Case& c : cases) {
        const CWaypoint w = Waypoint("T", c.targetLat, c.targetLon, 1.0, "");
        Aim(w);
        const Heading h = HeadingAt(c.lat, c.lon);
        EXPECT_NEAR(h.bearing, c.bearing, 1e-6)
            << c.lat << "," << c.lon << " -> " << c.targetLat << "," << c.targetLon;
        EXPECT_NEAR(h.course, 84.4, 1e-9);
        store.SetTarget(nullptr);
    }
}

TEST_F(NavigationTest, AtTheTargetTheLastBearingStands)
{
    const CWaypoint w = Waypoint("Here", 48.0, 11.0, 1.0, "");
    const CWaypoint other = Waypoint("Other", 48.0, 11.0, 1.0, "");
    Aim(w);
    // Before any bearing: north.
    Heading h = HeadingAt(48.0, 11.0);
    EXPECT_EQ(h.bearing, 0.0);
    EXPECT_EQ(h.distance, 0.0);
    h = HeadingAt(48.0, 10.5);
    EXPECT_NEAR(h.bearing, 90.0, 1e-9);
    h = HeadingAt(48.0, 11.0);
    EXPECT_NEAR(h.bearing, 90.0, 1e-9);
    EXPECT_EQ(h.distance, 0.0);
    // A new target starts afresh.
    Aim(other);
    EXPECT_EQ(HeadingAt(48.0, 11.0).bearing, 0.0);
}

TEST_F(NavigationTest, NoNumberEverReachesTheCompass)
{
    // A waypoint read from a broken file may hold no number: it gives no direction at all.
    CWaypoint broken = Waypoint("Broken", 48.0, 11.0, 1.0, "");
    broken.m_position.m_dLatitude = std::numeric_limits<double>::quiet_NaN();
    Aim(broken);
    EXPECT_FALSE(nav.HasTarget());
    Heading h = HeadingAt(48.0, 11.0);
    EXPECT_EQ(h.bearing, -1.0);
    EXPECT_EQ(h.distance, -1.0);
    broken.m_position.m_dLatitude = 48.0;
    broken.m_position.m_dLongitude = std::numeric_limits<double>::infinity();
    Aim(broken);
    h = HeadingAt(48.0, 11.0);
    EXPECT_EQ(h.bearing, -1.0);
    Feed(GGA(48.0, 11.0));
    EXPECT_TRUE(arrivals.texts.isEmpty());
}

TEST_F(NavigationTest, DistanceIsInMetres)
{
    // One degree along a meridian on the 6378388 m sphere; the compass converts it.
    const CWaypoint w = Waypoint("North", 49.0, 11.0, 1.0, "");
    Aim(w);
    EXPECT_NEAR(HeadingAt(48.0, 11.0).distance, 111323.87156969607, 1e-6);
    EXPECT_NEAR(nav.DistanceToTarget(), 111323.87156969607, 1e-6);
}

TEST_F(NavigationTest, CompassIsFedOnlyAboveWalkingPaceAndWithoutTargetGetsNone)
{
    const CWaypoint w = Waypoint("East", 48.0, 12.0, 1.0, "");
    Feed(GGA(48.0, 11.0));
    // No target: the course only.
    Feed(RMC(48.0, 11.0, 10.0, 200.0));
    ASSERT_EQ(compass.headings.size(), 1u);
    EXPECT_EQ(compass.headings[0].bearing, -1.0);
    EXPECT_EQ(compass.headings[0].distance, -1.0);

    Aim(w);
    Feed(RMC(48.0, 11.0, 10.0, 200.0));
    ASSERT_EQ(compass.headings.size(), 2u);
    EXPECT_NEAR(compass.headings[1].course, 200.0, 1e-9);
    EXPECT_NEAR(compass.headings[1].bearing, 90.0, 1e-9);
    EXPECT_NEAR(compass.headings[1].distance, CPosition(11, 48, 0).DistanceTo(CPosition(12, 48, 0)), 1e-6);

    // 0.5 knots is 0.926 km/h: the compass keeps what it had.
    Feed(RMC(48.0, 11.5, 0.5, 10.0));
    EXPECT_EQ(compass.headings.size(), 2u);
    // Nor is anything computed without a fix.
    Feed(GGA(48.0, 11.0, 0));
    Feed(RMC(48.0, 11.5, 10.0, 10.0));
    EXPECT_EQ(compass.headings.size(), 2u);

    // Cleared before the list goes: back to no dart.
    Feed(GGA(48.0, 11.0));
    store.SetTarget(nullptr);
    Feed(RMC(48.0, 11.0, 10.0, 200.0));
    ASSERT_EQ(compass.headings.size(), 3u);
    EXPECT_EQ(compass.headings[2].bearing, -1.0);
    EXPECT_EQ(nav.Target(), nullptr);
    EXPECT_EQ(nav.BearingToTarget(), -1.0);
    EXPECT_EQ(nav.DistanceToTarget(), -1.0);
}

TEST_F(NavigationTest, ReplacingTheListEndsTheTargetAndItsBearing)
{
    Aim(Waypoint("East", 48.0, 12.0, 1.0, ""));
    Feed(GGA(48.0, 11.0));
    EXPECT_NEAR(HeadingAt(48.0, 11.0).bearing, 90.0, 1e-9);
    // The editor's OK: the old elements are gone, and so is the dart.
    store.Replace(CWaypointList{Waypoint("East", 48.0, 12.0, 1.0, "")});
    EXPECT_EQ(nav.Target(), nullptr);
    EXPECT_EQ(HeadingAt(48.0, 11.0).bearing, -1.0);
}

TEST_F(NavigationTest, LeavingCountsOnlyBeyondAMarginOfNoise)
{
    // Radius 1" at 48 degrees: the zone reaches 30.9 m north and 20.7 m east. Ten metres east is
    // 14.9 m of latitude's worth in degrees, more than 20 % of the radius, so the margin is 10 m
    // east and west, 14.9 m north and south; at a radius of 10" the 20 % (61.8 m north) rules.
    const double metresPerDegree = 6378388.0 * 3.141592653589793 / 180.0;
    const double lonScale = std::cos(48.0 * 3.141592653589793 / 180.0);
    const CPosition target(11.0, 48.0, 0.0);
    struct Case {
        double north, east, radius;
        bool inside, left;
    };
    const Case cases[] = {
        {30.0, 0, 1.0, true, false}, {33.0, 0, 1.0, false, false},   {45.0, 0, 1.0, false, false},
        {46.5, 0, 1.0, false, true}, {0, 20.0, 1.0, true, false},    {0, -30.0, 1.0, false, false},
        {0, 31.5, 1.0, false, true}, {360.0, 0, 10.0, false, false}, {372.0, 0, 10.0, false, true},
        {0, 0, 0.0, false, true}, // no zone: every fix has left it
    };
    for (const Case& c : cases) {
        const CPosition p(11.0 + c.east / metresPerDegree / lonScale, 48.0 + c.north / metresPerDegree, 0.0);
        EXPECT_EQ(CArrivalRule::Inside(p, target, c.radius), c.inside) << c.north << " " << c.east;
        EXPECT_EQ(CArrivalRule::Left(p, target, c.radius), c.left) << c.north << " " << c.east;
    }

    // A receiver standing at the edge, its fixes scattering across it: one alert, until it walks
    // away beyond the margin and comes back.
    Aim(Waypoint("Gate", 48.0, 11.0, 1.0, ""));
    struct Fix {
        double north, east;
        int messagesAfter;
    };
    const Fix jitter[] = {
        {29.0, 0, 1},   {34.0, 0, 1}, {28.0, 0, 1}, {40.0, 0, 1}, {30.5, 0, 1}, {44.0, 0, 1},
        {19.0, 4.0, 1}, {0, 25.0, 1}, {0, 20.0, 1}, {0, 29.0, 1}, {0, 19.5, 1}, {0, 35.0, 1}, // left
        {0, 20.0, 2},   {48.0, 0, 2}, {30.0, 0, 3},
    };
    for (const Fix& f : jitter) {
        Feed(GGA(48.0 + f.north / metresPerDegree, 11.0 + f.east / metresPerDegree / lonScale));
        EXPECT_EQ(arrivals.texts.size(), f.messagesAfter) << f.north << " " << f.east;
    }
}

TEST_F(NavigationTest, AReceiverStandingAtTheEdgeAlertsOnce)
{
    REQUIRE_SHARED_DATA();
    // This walk goes 10 m south and back; it lingers at its southern end, where this waypoint's
    // 1" zone ends. Without the margin the scatter there raised the alert six times.
    Aim(Waypoint("South end", -27.210945, 153.052030, 1.0, ""));
    std::istringstream log(testdata::ReadFile(testdata::SharedDir() / "nmea" / "haicom-305N.nmea"));
    for (std::string line; std::getline(log, line);) intake.HandleLine(line);
    EXPECT_EQ(arrivals.texts.size(), 1);
}

} // namespace
