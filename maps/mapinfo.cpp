/*
 * Converts between degrees and image pixels with one straight-line scale per axis. Reference
 * points enter through SetReferencePoints or AddReferencePoint, and both recalibrate at once.
 * Calibrate lets FaultOf judge the front and back points, and only then stores the four numbers
 * that ScalesOf works out. GeoToPixel and PixelToGeo read those numbers only while m_bCalibrated
 * is set.
 */
#include "maps/mapinfo.h"

#include <QFileInfo>

#include <cmath>

namespace {

struct CScales {
    double originLongitude, originLatitude, scaleX, scaleY;
};

// Divides by the differences in degrees and then by the scales, so its result counts only after
// FaultOf has passed the pair. Longitude 10 at x 100 and 12 at x 500 give 400 / 2 = 200 pixels per
// degree and an origin of 10 - 100 / 200 = 9.5.
CScales ScalesOf(const CPositionPair& first, const CPositionPair& last)
{
    const double lon1 = first.m_position.m_dLongitude, lat1 = first.m_position.m_dLatitude;
    const double lon2 = last.m_position.m_dLongitude, lat2 = last.m_position.m_dLatitude;
    const double x1 = first.m_point.x(), y1 = first.m_point.y();
    const double x2 = last.m_point.x(), y2 = last.m_point.y();
    CScales s{};
    s.scaleX = (x2 - x1) / (lon2 - lon1);
    s.originLongitude = lon1 - x1 / s.scaleX;
    s.scaleY = (y2 - y1) / (lat2 - lat1);
    s.originLatitude = lat1 - y1 / s.scaleY;
    return s;
}

// The equality tests come first so that the message can name the coordinate. A NaN equals nothing,
// passes them and is caught by the finite test on the scales.
QString FaultOf(const CPositionPair& first, const CPositionPair& last)
{
    const CPosition& g1 = first.m_position;
    const CPosition& g2 = last.m_position;
    const QString same = QStringLiteral("The first and the last reference point have the same %1.");
    if (g1.m_dLongitude == g2.m_dLongitude) return same.arg(QStringLiteral("longitude"));
    if (g1.m_dLatitude == g2.m_dLatitude) return same.arg(QStringLiteral("latitude"));
    if (first.m_point.x() == last.m_point.x()) return same.arg(QStringLiteral("x"));
    if (first.m_point.y() == last.m_point.y()) return same.arg(QStringLiteral("y"));
    // Not a number, or so far apart or so close in degrees that a scale overflows or vanishes.
    const CScales s = ScalesOf(first, last);
    if (!std::isfinite(s.scaleX) || !std::isfinite(s.scaleY) || !std::isfinite(s.originLongitude) ||
        !std::isfinite(s.originLatitude) || s.scaleX == 0.0 || s.scaleY == 0.0)
        return QStringLiteral("The first and the last reference point give no usable scale.");
    return QString();
}

// A pixel coordinate of a double, truncated toward zero; false when it is no 32-bit number.
bool ToPixel(double value, int& out)
{
    const double t = std::trunc(value);
    // Tested before the cast, since converting an out-of-range double to int is undefined.
    if (!(t >= -2147483648.0 && t <= 2147483647.0)) return false; // NaN fails too
    out = static_cast<int>(t);
    return true;
}

} // namespace

CMapInfo CMapInfo::ForImage(const QString& path, std::int32_t width, std::int32_t height)
{
    CMapInfo map;
    map.m_strPath = path;
    map.m_strName = QFileInfo(path).fileName();
    map.m_nWidth = width;
    map.m_nHeight = height;
    return map;
}

QString CMapInfo::CalibrationFault(const CPositionPairList& points)
{
    // Also keeps front() and back() off an empty list.
    if (points.size() < 2) return QString();
    return FaultOf(points.front(), points.back());
}

void CMapInfo::SetReferencePoints(CPositionPairList points)
{
    m_referencePoints = std::move(points);
    Calibrate();
}

void CMapInfo::AddReferencePoint(const CPositionPair& point)
{
    // The new point becomes the first of the calibrating pair and the oldest stays the last:
    // adding C to B, A calibrates from C and A, and B drops out.
    m_referencePoints.push_front(point);
    Calibrate();
}

bool CMapInfo::Calibrate()
{
    m_bCalibrated = m_referencePoints.size() > 1 &&
                    FaultOf(m_referencePoints.front(), m_referencePoints.back()).isEmpty();
    if (!m_bCalibrated) return false;
    const CScales s = ScalesOf(m_referencePoints.front(), m_referencePoints.back());
    m_dScaleX = s.scaleX;
    m_dOriginLongitude = s.originLongitude;
    m_dScaleY = s.scaleY;
    m_dOriginLatitude = s.originLatitude;
    return true;
}

bool CMapInfo::GeoToPixel(const CPosition& position, QPoint& out) const
{
    if (!m_bCalibrated) return false;
    int x = 0, y = 0;
    // Both axes go into locals first, so out stays untouched when only y is out of range.
    if (!ToPixel((position.m_dLongitude - m_dOriginLongitude) * m_dScaleX, x) ||
        !ToPixel((position.m_dLatitude - m_dOriginLatitude) * m_dScaleY, y))
        return false;
    out = QPoint(x, y);
    return true;
}

bool CMapInfo::PixelToGeo(const QPoint& point, CPosition& out) const
{
    if (!m_bCalibrated) return false;
    // The inverse of GeoToPixel; FaultOf has ruled out a zero scale. With scale 200 and origin
    // 9.5, x 300 gives longitude 11.
    out.m_dLongitude = point.x() / m_dScaleX + m_dOriginLongitude;
    out.m_dLatitude = point.y() / m_dScaleY + m_dOriginLatitude;
    return true;
}

bool CMapInfo::Contains(const QPoint& point) const
{
    return point.x() >= 0 && point.x() <= m_nWidth && point.y() >= 0 && point.y() <= m_nHeight;
}

bool CMapInfo::ContainsPosition(const CPosition& position) const
{
    QPoint pixel;
    return GeoToPixel(position, pixel) && Contains(pixel);
}
