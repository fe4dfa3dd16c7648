#include "instruments/odometer.h"

#include <cmath>

#include "base/numtext.h"
#include "geo/units.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
// km/h summed over two fixes, times seconds, to metres of their mean speed: 1 / 7.2.
constexpr double kSumKmhSecondsToMetres = 0.1388888888888889;

bool UsableSpeed(double kmh)
{
    return std::isfinite(kmh) && kmh >= 0.0 && kmh <= COdometer::kMaxSpeedKmh;
}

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

void COdometer::SetTotal(double metres)
{
    m_dTotal = std::isfinite(metres) && metres >= 0.0 ? metres : 0.0;
}

namespace mileage {

bool IsKnownMode(int mode)
{
    return mode >= 1 && mode <= 3;
}

// Thousandths of a mile per metre is numerically the km/h-to-mph factor, and so for knots.
double ValueFactor(int mode)
{
    if (mode == 1) return 1.0;
    if (mode == 2) return units::kKmhToMph;
    return units::kKmhToKnots;
}

double UnitFactor(int mode)
{
    switch (mode) {
    case 1: return units::kMetresToKm;
    case 2: return units::kMetresToMiles;
    case 3: return units::kMetresToNauticalMiles;
    default: return 0.0;
    }
}

const char* UnitLabel(int mode)
{
    switch (mode) {
    case 1: return "km";
    case 2: return "miles";
    case 3: return "seamiles";
    default: return "";
    }
}

const char* StoredUnitLabel(int mode)
{
    switch (mode) {
    case 1: return "km";
    case 2: return "miles";
    case 3: return "nmiles";
    default: return "";
    }
}

std::string DistanceText(double metres, int mode)
{
    switch (mode) {
    case 1:
        if (metres > 10000.0) return tervion::Format("%.6g km", metres * units::kMetresToKm);
        return tervion::Format("%.6g m", metres);
    case 2: return tervion::Format("%.6g miles", metres * units::kMetresToMiles);
    case 3: return tervion::Format("%.6g nm", metres * units::kMetresToNauticalMiles);
    default: return {};
    }
}

std::string OdometerText(double metres, int mode)
{
    if (!IsKnownMode(mode)) return {};
    return tervion::Format("%05.1f", metres * UnitFactor(mode));
}

} // namespace mileage
