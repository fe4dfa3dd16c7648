#include "waypoints/navigation.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "geo/position.h"
#include "nmea/parser.h"

namespace {

constexpr double kRadToDeg = 57.29577951308232;
constexpr double kSecondsToDegrees = 0.0002777777777777778;
// Metres per degree of a great circle on the sphere of CPosition::DistanceTo.
constexpr double kMetresPerDegree = 6378388.0 * 3.141592653589793 / 180.0;
constexpr double kLeaveMarginMetres = 10.0;
constexpr double kLeaveMarginShare = 0.2;

bool IsNumber(const CPosition& p)
{
    return std::isfinite(p.m_dLatitude) && std::isfinite(p.m_dLongitude) && std::isfinite(p.m_dAltitude);
}

} // namespace

double LongitudeDifference(double targetLongitude, double positionLongitude)
{
    double d = targetLongitude - positionLongitude;
    // Within half a turn the plain difference stands exactly as computed.
    if (std::fabs(d) > 180.0) d = std::remainder(d, 360.0);
    return d;
}

bool FlatBearing(const CPosition& position, const CPosition& target, double& bearing)
{
    const double dlon = LongitudeDifference(target.m_dLongitude, position.m_dLongitude);
    const double dlat = target.m_dLatitude - position.m_dLatitude;
    if (!std::isfinite(dlon) || !std::isfinite(dlat)) return false;
    if (dlon == 0.0) {
        if (dlat == 0.0) return false;
        // On the same meridian the arc tangent would see an infinite slope of either sign.
        bearing = dlat > 0.0 ? 0.0 : 180.0;
        return true;
    }
    const double a = std::atan(dlat / dlon) * kRadToDeg;
    double b = dlon > 0.0 ? 90.0 - a : 270.0 - a;
    // A slope so steep that the arc tangent rounds to a right angle lands on 360 exactly.
    if (b >= 360.0) b -= 360.0;
    bearing = b;
    return true;
}

bool CArrivalRule::Inside(const CPosition& position, const CPosition& target, double radiusSeconds)
{
    const double r = radiusSeconds * kSecondsToDegrees;
    if (!(r > 0.0)) return false;
    const double dlon = LongitudeDifference(target.m_dLongitude, position.m_dLongitude);
    const double dlat = target.m_dLatitude - position.m_dLatitude;
    return std::sqrt(dlon * dlon + dlat * dlat) <= r;
}

bool CArrivalRule::Left(const CPosition& position, const CPosition& target, double radiusSeconds)
{
    const double r = radiusSeconds * kSecondsToDegrees;
    if (!(r > 0.0)) return true;
    // The zone is a circle in degrees, so 10 m must be counted in degrees of longitude, the
    // shortest on the ground; near the poles that stops making sense, and 84 degrees bounds it.
    const double lonScale = std::max(std::cos(target.m_dLatitude * (3.141592653589793 / 180.0)), 0.1);
    const double margin = std::max(kLeaveMarginShare * r, kLeaveMarginMetres / (kMetresPerDegree * lonScale));
    const double dlon = LongitudeDifference(target.m_dLongitude, position.m_dLongitude);
    const double dlat = target.m_dLatitude - position.m_dLatitude;
    // A fix that is not a number is nowhere: it neither arrives nor leaves.
    const double d = std::sqrt(dlon * dlon + dlat * dlat);
    return d > r + margin;
}

bool CArrivalRule::Update(const CPosition& position, const CPosition& target, double radiusSeconds)
{
    if (!Inside(position, target, radiusSeconds)) {
        // Between the radius and the margin the stay goes on: no alert, and the mark stands.
        if (Left(position, target, radiusSeconds)) m_bReached = false;
        return false;
    }
    if (m_bReached) return false;
    m_bReached = true;
    return true;
}

CNavigation::CNavigation(const CNMEAParser& parser, CWaypointStore& store) : m_parser(parser), m_store(store)
{
    m_store.AddObserver(this);
}

CNavigation::~CNavigation() { m_store.RemoveObserver(this); }

bool CNavigation::HasTarget() const
{
    const CWaypoint* target = m_store.Target();
    return target && IsNumber(target->m_position);
}

void CNavigation::CheckArrival()
{
    const CWaypoint* target = m_store.Target();
    if (!target) return;
    if (!m_arrival.Update(m_parser.m_gga.m_position, target->m_position, target->m_dRadius)) return;
    if (m_pArrivalSink) m_pArrivalSink->OnArrival(*target);
}

double CNavigation::BearingToTarget() const
{
    if (!HasTarget()) return -1.0;
    double bearing = 0.0;
    if (FlatBearing(m_parser.m_rmc.m_position, m_store.Target()->m_position, bearing)) m_dLastBearing = bearing;
    return m_dLastBearing;
}

double CNavigation::DistanceToTarget() const
{
    if (!HasTarget()) return -1.0;
    return m_parser.m_rmc.m_position.DistanceTo(m_store.Target()->m_position);
}

QString CNavigation::ArrivalText(const CWaypoint& target)
{
    std::string position;
    target.m_position.Format(position, "\n", CF_DD_DDDDDD);
    return target.m_strName + QLatin1Char('\n') + QString::fromStdString(position) + QLatin1Char('\n') +
           target.m_strDescription;
}
