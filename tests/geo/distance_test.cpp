#include <cmath>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "geo/distance.h"
#include "geo/position.h"

namespace {

constexpr double kRadius = 6378388.0; // International 1924 semi-major axis
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kPi = 3.141592653589793;

double Distance(double lat1, double lon1, double alt1, double lat2, double lon2, double alt2)
{
    return CPosition(lon1, lat1, alt1).DistanceTo(CPosition(lon2, lat2, alt2));
}

} // namespace

TEST(Distance, GreatCircleTable)
{
    struct Case {
        double lat1, lon1, alt1, lat2, lon2, alt2;
        double metres;
    };
    const Case cases[] = {
        // One degree along a meridian: 111323.87 m.
        {48.0, 11.0, 0, 49.0, 11.0, 0, kRadius * kDegToRad},
        {-0.5, 0, 0, 0.5, 0, 0, kRadius * kDegToRad},
        // Half the altitude difference widens the sphere, whichever end is higher; equal
        // altitudes add nothing, however high.
        {48.0, 11.0, 0, 49.0, 11.0, 1000, (kRadius + 500.0) * kDegToRad},
        {48.0, 11.0, 1000, 49.0, 11.0, 0, (kRadius + 500.0) * kDegToRad},
        {48.0, 11.0, 3000, 49.0, 11.0, 3000, kRadius * kDegToRad},
        {48.0, 11.0, -200, 49.0, 11.0, 200, (kRadius + 200.0) * kDegToRad},
        // A quarter of the equator, and across the date line the short way.
        {0, 0, 0, 0, 90, 0, kRadius * kPi / 2},
        {0, 179.5, 0, 0, -179.5, 0, kRadius * kDegToRad},
        // Pole to pole, and from a pole along any meridian.
        {90, 0, 0, -90, 0, 0, kRadius * kPi},
        {90, 0, 0, 0, 123, 0, kRadius * kPi / 2},
    };
    for (const Case& c : cases) {
        double metres = Distance(c.lat1, c.lon1, c.alt1, c.lat2, c.lon2, c.alt2);
        EXPECT_NEAR(metres, c.metres, 1e-6) << c.lat1 << " " << c.lon1 << " -> " << c.lat2 << " " << c.lon2;
        EXPECT_NEAR(Distance(c.lat2, c.lon2, c.alt2, c.lat1, c.lon1, c.alt1), metres, 1e-6);
    }
}

TEST(Distance, SamePlaceIsZeroWhateverTheAltitude)
{
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> lat(-90, 90), lon(-180, 180);
    for (int i = 0; i < 2000; ++i) {
        double a = lat(rng), b = lon(rng);
        ASSERT_EQ(Distance(a, b, 0, a, b, 0), 0.0) << a << " " << b;
        ASSERT_EQ(Distance(a, b, 0, a, b, 100), 0.0) << a << " " << b;
    }
    EXPECT_EQ(Distance(48.137154, 11.575382, 0, 48.137154, 11.575382, 0), 0.0);
}

// Rounding can push the cosine just below -1 between antipodes; that is half the globe, never 0
// and never undefined.
TEST(Distance, AntipodesAreHalfTheGlobe)
{
    const double halfway = kRadius * kPi;
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> lat(-89.9, 89.9), lon(-180, 0);
    for (int i = 0; i < 2000; ++i) {
        double a = lat(rng), b = lon(rng);
        double d = Distance(a, b, 0, -a, b + 180.0, 0);
        ASSERT_NEAR(d, halfway, 0.5) << a << " " << b;
    }
    EXPECT_NEAR(Distance(0, 0, 0, 0, 180, 0), halfway, 1e-6);
    EXPECT_NEAR(Distance(45, 10, 0, -45, -170, 0), halfway, 0.5);
}

TEST(Distance, NeverNegativeNorUndefined)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double wild[] = {nan, inf, -inf, 1e300, -1e300, 4.9e-324};
    for (double w : wild) {
        const double results[] = {
            Distance(w, 0, 0, 10, 10, 0),
            Distance(10, w, 0, 10, 10, 0),
            Distance(10, 10, w, 10, 11, 0),
            Distance(w, w, w, w, w, w),
        };
        for (double d : results) {
            EXPECT_FALSE(std::isnan(d)) << w;
            EXPECT_GE(d, 0.0) << w;
        }
    }
}

TEST(Distance, FormatPicksTheUnitBySize)
{
    struct Case {
        double metres;
        UnitSystem system;
        const char* text;
    };
    const Case cases[] = {
        {523.4, US_METRIC, "523.4 m"},
        {12345.678, US_METRIC, "12.346 km"},
        {10000.0, US_METRIC, "10000 m"}, // the switch is above 10000 m, not at it
        {10000.5, US_METRIC, "10.001 km"},
        {0.0, US_METRIC, "0 m"},
        {-12.5, US_METRIC, "-12.5 m"},
        {-20000.0, US_METRIC, "-20000 m"}, // an altitude below the reference stays short
        {1e300, US_METRIC, "1e+297 km"},
        {10000.0, US_IMPERIAL, "32808 feet"},
        {10000.5, US_IMPERIAL, "6.2142 miles"},
        {16093.0, US_IMPERIAL, "10 miles"}, // the mile is 1609.3 m here
        {0.0, US_IMPERIAL, "0 feet"},
        {-12.5, US_IMPERIAL, "-41.011 feet"},
        {100000.0, US_NAUTIC, "53.996 nm"},
        {1852.0, US_NAUTIC, "1 nm"},
        {0.0, US_NAUTIC, "0 nm"},
        {5.0, US_NAUTIC, "0.0026998 nm"}, // nautic never switches to a short unit
        {523.4, static_cast<UnitSystem>(0), "untouched"},
        {523.4, static_cast<UnitSystem>(4), "untouched"},
        {523.4, static_cast<UnitSystem>(-1), "untouched"},
    };
    for (const Case& c : cases) {
        std::string out = "untouched";
        CDistance(c.metres).Format(out, c.system);
        EXPECT_EQ(out, c.text) << c.metres << " system " << c.system;
    }
}
