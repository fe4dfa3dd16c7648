#include "instruments/odometer.h"

#include <cmath>

#include "base/numtext.h"
#include "geo/units.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
// km/h summed over two fixes, times seconds, to metres of their mean speed: 1 / 7.2.
constexpr double kSumKmhSecondsToMetres = 0.1388888888888889;

bool UsableSpeed(double kmh) { return std::isfinite(kmh) && kmh >= 0.0 && kmh <= COdometer::kMaxSpeedKmh; }

// A leap second may read 23:59:60.x.
bool UsableTime(double seconds)
{
    return std::isfinite(seconds) && seconds >= 0.0 && seconds < kSecondsPerDay + 1.0;
}

} // namespace

bool COdometer::AddFix(double speedKmh, double secondsOfDay, bool replaying)
{
    if (!UsableSpeed(speedKmh) || !UsableTime(secondsOfDay)) {
        ForgetPreviousFix();
        return false;
    }
    bool added = false;
    if (HasPreviousFix()) {
        double dt = secondsOfDay - m_dPrevTime;
        // An earlier time is taken as the next day. A log spliced from two captures that goes
        // back in time thus gives a gap of nearly a day and adds nothing.
        if (secondsOfDay < m_dPrevTime) dt = secondsOfDay + kSecondsPerDay - m_dPrevTime;
        if (dt >= 0.0 && dt <= kMaxGapSeconds) {
            const double vs = speedKmh + m_dPrevSpeed;
            if (vs > 1.0) {
                const double d = vs * dt * kSumKmhSecondsToMetres;
                if (!replaying) m_dTotal += d;
                m_dTrip += d;
                added = true;
            }
        }
    }
    m_dPrevSpeed = speedKmh;
    m_dPrevTime = secondsOfDay;
    return added;
}

void COdometer::SetTotal(double metres) { m_dTotal = std::isfinite(metres) && metres >= 0.0 ? metres : 0.0; }

namespace mileage {

bool IsKnownMode(UnitSystem system) { return system >= US_METRIC && system <= US_NAUTIC; }

// Thousandths of a mile per metre is numerically the km/h-to-mph factor, and so for knots.
double ValueFactor(UnitSystem system)
{
    if (system == US_METRIC) return 1.0;
    if (system == US_IMPERIAL) return units::kKmhToMph;
    return units::kKmhToKnots;
}

double UnitFactor(UnitSystem system)
{
    switch (system) {
    case US_METRIC: return units::kMetresToKm;
    case US_IMPERIAL: return units::kMetresToMiles;
    case US_NAUTIC: return units::kMetresToNauticalMiles;
    default: return 0.0;
    }
}

const char* UnitLabel(UnitSystem system)
{
    switch (system) {
    case US_METRIC: return "km";
    case US_IMPERIAL: return "miles";
    case US_NAUTIC: return "seamiles";
    default: return "";
    }
}

const char* StoredUnitLabel(UnitSystem system)
{
    switch (system) {
    case US_METRIC: return "km";
    case US_IMPERIAL: return "miles";
    case US_NAUTIC: return "nmiles";
    default: return "";
    }
}

std::string DistanceText(double metres, UnitSystem system)
{
    switch (system) {
    case US_METRIC:
        if (metres > 10000.0) return tervion::Format("%.6g km", metres * units::kMetresToKm);
        return tervion::Format("%.6g m", metres);
    case US_IMPERIAL: return tervion::Format("%.6g miles", metres * units::kMetresToMiles);
    case US_NAUTIC: return tervion::Format("%.6g nm", metres * units::kMetresToNauticalMiles);
    default: return {};
    }
}

std::string OdometerText(double metres, UnitSystem system)
{
    if (!IsKnownMode(system)) return {};
    return tervion::Format("%05.1f", metres * UnitFactor(system));
}

} // namespace mileage
