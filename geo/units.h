// Unit systems and the conversion factors every consumer uses.
//
// Internally speeds are km/h and lengths metres; a factor multiplies the base value. The statute
// mile is taken as 1609.3 m throughout (not 1609.344 m), as the instruments always did.
#pragma once

enum UnitSystem : int {
    US_METRIC = 1,   // km/h, m, km
    US_IMPERIAL = 2, // mph, feet, miles
    US_NAUTIC = 3,   // knots, nautical miles
};

namespace units {
inline constexpr double kKnotsToKmh = 1.852;
inline constexpr double kKmhToMph = 0.6213881811967936;   // 1 / 1.6093
inline constexpr double kKmhToKnots = 0.5399568034557235; // 1 / 1.852
inline constexpr double kMphToKmh = 1.6093;
inline constexpr double kMetresToKm = 0.001;
inline constexpr double kMetresToMiles = 0.0006213881811967936;         // 1 / 1609.3
inline constexpr double kMetresToNauticalMiles = 0.0005399568034557236; // 1 / 1852
inline constexpr double kMetresToFeet = 3.28084;

// A distance in the long unit of a system: km, statute miles or nautical miles; a value outside
// 1..3 leaves metres.
inline constexpr double LongLength(double metres, UnitSystem system)
{
    switch (system) {
    case US_METRIC: return metres * kMetresToKm;
    case US_IMPERIAL: return metres * kMetresToMiles;
    case US_NAUTIC: return metres * kMetresToNauticalMiles;
    }
    return metres;
}
} // namespace units
