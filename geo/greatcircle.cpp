#include <algorithm>
#include <cmath>

#include "geo/position.h"

double CPosition::DistanceTo(const CPosition& other) const
{
    constexpr double kDegToRad = 0.017453292519943295;
    // Rounding can leave the cosine of a zero angle a step below 1, which reads as some 10 cm.
    if (m_dLatitude == other.m_dLatitude && m_dLongitude == other.m_dLongitude) return 0.0;
    double lat1 = m_dLatitude * kDegToRad, lat2 = other.m_dLatitude * kDegToRad;
    double dlon = (other.m_dLongitude - m_dLongitude) * kDegToRad;
    double q = std::sin(lat1) * std::sin(lat2) + std::cos(lat1) * std::cos(lat2) * std::cos(dlon);
    // Rounding can push q just outside [-1, 1]: near 1 (same place) that means 0, near -1
    // (antipodes) half the globe, not an undefined angle.
    q = std::clamp(q, -1.0, 1.0);
    double angle = std::acos(q);
    // International 1924 semi-major axis plus half the altitude difference.
    double radius = 6378388.0 + std::fabs(other.m_dAltitude - m_dAltitude) * 0.5;
    double distance = angle * radius;
    return distance > 0 ? distance : 0.0;
}
