#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geo/position.h"
#include "support/testdata.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct UTM {
    double northing = 0, easting = 0;
    std::string zone;
};

UTM ToUTM(double latitude, double longitude)
{
    UTM u;
    CPosition(longitude, latitude, 0.0).ToUTM(u.northing, u.easting, u.zone);
    return u;
}

int ZoneNumber(const std::string& zone) { return std::atoi(zone.c_str()); }

// Metres between two nearby positions, good enough to judge millimetres.
double MetresApart(double lat1, double lon1, double lat2, double lon2)
{
    double dy = (lat2 - lat1) * 111320.0;
    double dx = (lon2 - lon1) * 111320.0 * std::cos(lat1 * 0.017453292519943295);
    return std::hypot(dx, dy);
}

using testdata::OnPath;

} // namespace

TEST(UTM, ZoneTextWithNorwayAndSvalbardExceptions)
{
    struct Case {
        double latitude, longitude;
        const char* zone;
    };
    const Case cases[] = {
        {48.137154, 11.575382, "32U"},
        {-37.8, 175.3, "60H"},
        {-33.9, 18.4, "34H"},
        {40.7, -74.0, "18T"},
        // Zone edges on the equator.
        {0.0, 0.0, "31N"},
        {0.0, -0.000001, "30N"},
        {0.0, 6.0, "32N"},
        {0.0, -174.0, "2N"},
        {0.0, -174.000001, "1N"},
        // South-west Norway belongs to zone 32 between 56 and 64 north, from 3 to 12 east.
        {60.0, 5.0, "32V"},
        {60.0, 2.0, "31V"},
        {60.0, 3.0, "32V"},
        {60.0, 11.999, "32V"},
        {60.0, 12.0, "33V"},
        {56.0, 4.0, "32V"},
        {55.999, 4.0, "31U"},
        {63.999, 4.0, "32V"},
        {64.0, 4.0, "31W"},
        // Svalbard: zones 31, 33, 35, 37 only, between 72 and 84 north.
        {78.0, 10.0, "33X"},
        {78.0, 25.0, "35X"},
        {78.0, 40.0, "37X"},
        {78.0, 45.0, "38X"},
        {78.0, -5.0, "30X"},
        {78.0, 0.0, "31X"},
        {78.0, 8.999, "31X"},
        {78.0, 9.0, "33X"},
        {78.0, 20.999, "33X"},
        {78.0, 21.0, "35X"},
        {78.0, 33.0, "37X"},
        {78.0, 41.999, "37X"},
        {78.0, 42.0, "38X"},
        {72.0, 10.0, "33X"},
        {71.999, 10.0, "32W"},
        {83.999, 10.0, "33X"},
        {84.0, 10.0, "32X"}, // band X includes 84, the Svalbard zones stop below it
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToUTM(c.latitude, c.longitude).zone, c.zone) << c.latitude << " " << c.longitude;
}

TEST(UTM, LatitudeBands)
{
    const char letters[] = "CDEFGHJKLMNPQRSTUVW"; // from -80 northward, 8 degrees each
    for (int i = 0; letters[i]; ++i) {
        double lower = -80.0 + 8.0 * i;
        EXPECT_EQ(CPosition(0, lower, 0).UTMBandLetter(), letters[i]) << lower;
        EXPECT_EQ(CPosition(0, lower + 7.999999, 0).UTMBandLetter(), letters[i]) << lower;
        EXPECT_EQ(CPosition(0, lower - 1e-9, 0).UTMBandLetter(), i == 0 ? 'Z' : letters[i - 1]) << lower;
    }
    const struct {
        double latitude;
        char band;
    } cases[] = {
        {72.0, 'X'},  {71.9999999, 'W'}, {84.0, 'X'},  {84.0000001, 'Z'}, {84.5, 'Z'}, {-80.0, 'C'},
        {-80.5, 'Z'}, {0.0, 'N'},        {-0.0, 'N'},  {-1e-12, 'M'},     {-8.0, 'M'}, {90.0, 'Z'},
        {-90.0, 'Z'}, {1e300, 'Z'},      {-kInf, 'Z'}, {kNaN, 'Z'},
    };
    for (const auto& c : cases) EXPECT_EQ(CPosition(0, c.latitude, 0).UTMBandLetter(), c.band) << c.latitude;
}

TEST(UTM, LongitudeIsNormalisedBeforeTheZone)
{
    struct Case {
        double longitude, same;
    };
    // 180 is -180 (zone 1); values below -180 or above 180 wrap the same way.
    const Case cases[] = {
        {180.0, -180.0}, {-181.0, 179.0}, {540.0, -180.0}, {-540.0, -180.0},
        {359.0, -1.0},   {-359.0, 1.0},   {720.5, 0.5},
    };
    for (const Case& c : cases) {
        UTM u = ToUTM(45.0, c.longitude), v = ToUTM(45.0, c.same);
        EXPECT_EQ(u.zone, v.zone) << c.longitude;
        EXPECT_NEAR(u.easting, v.easting, 1e-6) << c.longitude;
        EXPECT_NEAR(u.northing, v.northing, 1e-6) << c.longitude;
    }
    EXPECT_EQ(ToUTM(0.0, 180.0).zone, "1N");
    EXPECT_EQ(ToUTM(0.0, -181.0).zone, "60N");
    EXPECT_EQ(ToUTM(0.0, 179.999999).zone, "60N");
}

TEST(UTM, SouthernHemisphereAddsFalseNorthing)
{
    // The projection is symmetric about the equator, so a southern northing is 10000 km minus
    // the northern one at the same distance from the equator.
    // Longitudes outside the Norway and Svalbard zones, which exist in the north only.
    for (double lat : {0.5, 12.0, 33.9, 56.0, 79.9})
        for (double lon : {-177.0, -70.65, -1.5, 45.5, 175.3}) {
            UTM north = ToUTM(lat, lon), south = ToUTM(-lat, lon);
            EXPECT_NEAR(north.northing + south.northing, 10000000.0, 1e-6) << lat << " " << lon;
            EXPECT_NEAR(north.easting, south.easting, 1e-6) << lat << " " << lon;
            EXPECT_LT(south.zone.back(), 'N') << south.zone;
        }
    EXPECT_EQ(ToUTM(0.0, 3.0).northing, 0.0);
    UTM justSouth = ToUTM(-1e-7, 3.0);
    EXPECT_NEAR(justSouth.northing, 10000000.0 - 0.01106, 1e-4);
    EXPECT_EQ(justSouth.zone, "31M");
}

// A latitude below zero by less than the band arithmetic resolves (a receiver's "27121e-320"
// minutes south) lies in band N: its northing must be the equator's, not 10000 km that band N
// would read back as the pole.
TEST(UTM, ATinySouthernLatitudeIsTheEquator)
{
    for (double lat : {-1e-300, -2.7121e-316, -1e-15}) {
        const UTM u = ToUTM(lat, 153.05);
        EXPECT_EQ(u.zone, "56N") << lat;
        EXPECT_NEAR(u.northing, 0.0, 1e-6) << lat;
        CPosition back;
        ASSERT_TRUE(back.FromUTM(u.northing, u.easting, u.zone));
        EXPECT_NEAR(back.m_dLatitude, 0.0, 1e-9) << lat;
        EXPECT_NEAR(back.m_dLongitude, 153.05, 1e-9) << lat;
    }
}

// GeoConvert (GeographicLib) is exact to nanometres; our series with e2 rounded to eight decimals
// differ from it by at most 0.92 mm in northing (near 70 degrees north and south) and 0.6 mm in
// easting, measured over a grid of every band and zone interior. A lost or wrong series term costs
// centimetres, so 1.5 mm still catches one.
TEST(UTM, AgreesWithGeoConvert)
{
    if (!OnPath("GeoConvert")) GTEST_SKIP() << "GeoConvert (geographiclib-tools) not on PATH";
    const double positions[][2] = {
        {48.137154, 11.575382}, {-37.8, 175.3}, {60.0, 5.0},    {78.0, 10.0},    {0.0, 0.0},
        {-33.9, 18.4},          {51.5, -0.12},  {40.7, -74.0},  {-22.9, -43.2},  {35.68, 139.69},
        {-80.0, 100.0},         {80.0, -100.0}, {79.9, 170.9},  {-79.9, -177.1}, {1.0, 2.9},
        {-1.0, -2.9},           {64.1, -21.9},  {-54.8, -68.3}, {19.4, -99.1},   {-6.2, 106.8},
        {55.75, 37.62},         {70.0, 24.0},   {-70.0, -60.0}, {-45.0, 179.99}, {10.0, -179.99},
    };
    std::filesystem::path input = std::filesystem::temp_directory_path() /
                                  ("tervion-geoconvert-" + std::to_string(::getpid()) + ".txt");
    {
        std::ofstream out(input);
        out.precision(17);
        for (const auto& p : positions) out << p[0] << " " << p[1] << "\n";
    }
    std::string command = "GeoConvert -u -p 6 < '" + input.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    int status = ::pclose(pipe);
    std::filesystem::remove(input);
    ASSERT_EQ(status, 0) << output;

    std::istringstream lines(output);
    for (const auto& p : positions) {
        std::string zone;
        double easting = 0, northing = 0;
        ASSERT_TRUE(lines >> zone >> easting >> northing) << output;
        UTM ours = ToUTM(p[0], p[1]);
        SCOPED_TRACE(testing::Message() << p[0] << " " << p[1] << ": GeoConvert " << zone << " " << easting
                                        << " " << northing << ", ours " << ours.zone);
        ASSERT_EQ(ZoneNumber(ours.zone), std::atoi(zone.c_str()));
        EXPECT_EQ(ours.zone.back() >= 'N', zone.back() == 'n');
        EXPECT_NEAR(ours.easting, easting, 0.0015);
        EXPECT_NEAR(ours.northing, northing, 0.0015);
    }
}

// Measured worst case over this grid: 0.89 mm, near 72 south, where the forward and inverse
// series disagree most.
TEST(UTM, RoundTripWithinAMillimetre)
{
    int checked = 0;
    for (double lat = -80.0; lat <= 84.0; lat += 0.75) {
        for (int zone = 1; zone <= 60; ++zone) {
            for (double offset : {-2.9, -1.3, 0.0, 0.4, 2.2, 2.9}) {
                double lon = zone * 6 - 183 + offset;
                UTM u = ToUTM(lat, lon);
                if (ZoneNumber(u.zone) != zone) continue; // inside a Norway or Svalbard zone
                CPosition back(0, 0, 123.0);
                ASSERT_TRUE(back.FromUTM(u.northing, u.easting, u.zone));
                ASSERT_LT(MetresApart(lat, lon, back.m_dLatitude, back.m_dLongitude), 0.001)
                    << lat << " " << lon << " " << u.zone;
                EXPECT_EQ(back.m_dAltitude, 123.0);
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 10000);
}

// The widened zones reach up to 6 degrees from their central meridian, where the series lose
// accuracy (measured worst 35 mm at 56 north, 3.25 east); a wrong central meridian would be
// kilometres off.
TEST(UTM, RoundTripInsideTheWidenedZones)
{
    const double positions[][2] = {
        {56.0, 3.25}, {60.0, 5.0},  {63.9, 11.9}, {72.0, 0.1},  {78.0, 8.9},
        {78.0, 9.1},  {80.0, 20.9}, {83.9, 21.1}, {75.0, 32.9}, {76.0, 41.9},
    };
    for (const auto& p : positions) {
        UTM u = ToUTM(p[0], p[1]);
        CPosition back;
        ASSERT_TRUE(back.FromUTM(u.northing, u.easting, u.zone));
        EXPECT_LT(MetresApart(p[0], p[1], back.m_dLatitude, back.m_dLongitude), 0.05)
            << p[0] << " " << p[1] << " " << u.zone;
    }
}

TEST(UTM, FromUTMHemisphereCharacter)
{
    // Munich in 32U, read with different zone texts.
    const double northing = 5334752.3973, easting = 691595.1699;
    CPosition north, south;
    ASSERT_TRUE(north.FromUTM(northing, easting, "32U"));
    ASSERT_TRUE(south.FromUTM(northing - 10000000.0, easting, "32U"));
    EXPECT_NEAR(north.m_dLatitude, 48.137154, 1e-8);
    EXPECT_NEAR(north.m_dLongitude, 11.575382, 1e-8);

    struct Case {
        const char* zone;
        bool southern;
    };
    const Case cases[] = {
        {"32U", false},  {"32N", false}, {"32X", false},
        {"32Z", false},  {"32n", false}, {"32c", false}, // lower case is never southern
        {"32", false},                                   // no letter: northern
        {" 32U", false}, {"32M", true},  {"32C", true},
        {"32A", true},   {"32 U", true}, // the blank is the hemisphere character
        {"32\tN", true},
    };
    for (const Case& c : cases) {
        CPosition p(0, 0, 7.0);
        ASSERT_TRUE(p.FromUTM(northing, easting, c.zone)) << "'" << c.zone << "'";
        const CPosition& expected = c.southern ? south : north;
        EXPECT_DOUBLE_EQ(p.m_dLatitude, expected.m_dLatitude) << "'" << c.zone << "'";
        EXPECT_DOUBLE_EQ(p.m_dLongitude, expected.m_dLongitude) << "'" << c.zone << "'";
        EXPECT_EQ(p.m_dAltitude, 7.0);
    }

    // The zone number alone sets the central meridian.
    CPosition next;
    ASSERT_TRUE(next.FromUTM(northing, easting, "33U"));
    EXPECT_NEAR(next.m_dLongitude - north.m_dLongitude, 6.0, 1e-9);
    EXPECT_DOUBLE_EQ(next.m_dLatitude, north.m_dLatitude);
}

TEST(UTM, FromUTMRefusesAZoneTextWithoutNumber)
{
    for (const char* zone : {"", "U", " ", "-32U", "x32U", "U32", "99999999999U"}) {
        CPosition p(11.5, 48.5, 3.0);
        EXPECT_FALSE(p.FromUTM(5334752.0, 691595.0, zone)) << "'" << zone << "'";
        EXPECT_EQ(p.m_dLongitude, 11.5);
        EXPECT_EQ(p.m_dLatitude, 48.5);
        EXPECT_EQ(p.m_dAltitude, 3.0);
    }
}

TEST(UTM, SouthernRoundTripThroughZoneText)
{
    UTM u = ToUTM(-37.8, 175.3);
    EXPECT_EQ(u.zone, "60H");
    EXPECT_GT(u.northing, 5000000.0);
    CPosition p;
    ASSERT_TRUE(p.FromUTM(u.northing, u.easting, u.zone));
    EXPECT_NEAR(p.m_dLatitude, -37.8, 1e-8);
    EXPECT_NEAR(p.m_dLongitude, 175.3, 1e-8);
}

TEST(UTM, FromUTMDoesNotNormaliseTheLongitude)
{
    CPosition p;
    ASSERT_TRUE(p.FromUTM(0.0, 100000.0, "1N"));
    EXPECT_LT(p.m_dLongitude, -180.0);
    ASSERT_TRUE(p.FromUTM(0.0, 900000.0, "60N"));
    EXPECT_GT(p.m_dLongitude, 180.0);
}

// Nothing a user can type or a broken file can hold may crash the conversions; the values they
// give back for such input are not pinned.
TEST(UTM, WildInputIsDefined)
{
    const double wild[] = {1e300, -1e300, kInf, -kInf, kNaN, 4.9e-324, 2147483648.0 * 6};
    for (double a : wild) {
        for (double b : {a, 0.0, 45.0}) {
            UTM u = ToUTM(a, b), v = ToUTM(b, a);
            EXPECT_FALSE(u.zone.empty());
            EXPECT_FALSE(v.zone.empty());
            if (std::isfinite(a)) {
                int zone = ZoneNumber(v.zone);
                EXPECT_GE(zone, 1) << a;
                EXPECT_LE(zone, 60) << a;
            }
            CPosition p;
            p.FromUTM(a, b, "32U");
            p.FromUTM(b, a, "4294967295M");
            p.FromUTM(a, a, "0 ");
        }
    }
}
