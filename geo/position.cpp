/*
 * Converts between packed degree-minute numbers, user text and the signed decimal degrees a
 * position stores. The NMEA constructor and ParseText unpack a number and then apply the
 * hemisphere as a sign. On the way out, Format calls FormatLatitude and FormatLongitude, which
 * share FormatDegrees; that prints the magnitude only, so the hemisphere letter alone carries the
 * sign. UTM text branches off to ToUTM instead.
 */
#include "geo/position.h"

#include <cmath>

#include "base/numtext.h"

namespace {
// The factor 1/60 of every conversion, as a double constant.
constexpr double kOneSixtieth = 0.016666666666666666;

double NMEAToDegrees(double number)
{
    // Whole part divided by 100 in integer arithmetic; done in double so that any input is
    // defined (identical to the integer division wherever the whole part fits an int).
    double deg = std::trunc(std::trunc(number) / 100.0);
    // 4807.038 gives deg 48 and min 7.038, so 48.1173. Truncation is toward zero, so a negative
    // input keeps both parts negative.
    double min = number - deg * 100.0;
    return min * kOneSixtieth + deg;
}
} // namespace

CPosition::CPosition(double nmeaLongitude, std::string_view eastWest, double nmeaLatitude,
                     std::string_view northSouth)
{
    m_dLongitude = NMEAToDegrees(nmeaLongitude);
    m_dLatitude = NMEAToDegrees(nmeaLatitude);
    if (eastWest == "W") m_dLongitude = -m_dLongitude;
    if (northSouth == "S") m_dLatitude = -m_dLatitude;
}

bool CPosition::IsNMEANumber(double value) { return std::isfinite(value) && std::fabs(value) < 2147483648.0; }

double CPosition::MinutesOf(double degrees) { return (degrees - std::trunc(degrees)) * 60.0; }

// The fraction of the minutes times 60 is the seconds: 48.5125 gives 30.75 minutes, then 45. The
// sign is kept.
double CPosition::SecondsOf(double degrees) { return MinutesOf(MinutesOf(degrees)); }

void CPosition::FormatDegrees(double value, std::string& out, CoordFormat format)
{
    using tervion::Format;
    double a = std::fabs(value); // also drops the sign of -0.0
    switch (format) {
    case CF_DD_DDDDDD: out = Format("%09.6lf", a); break;
    case CF_DDMM_MMMM: {
        double d = std::trunc(a);
        std::string minutes = Format("%07.4lf", (a - d) * 60.0);
        // Compared as text because the rounding happens in printing: 7.9999999 has 59.999994
        // minutes, which prints as "60.0000" and becomes "0800.0000".
        if (minutes == "60.0000") {
            d += 1.0;
            minutes = "00.0000";
        }
        out = Format("%02.0f", d) + minutes;
        break;
    }
    case CF_DDMMSS_SS: {
        double d = std::trunc(a);
        double m = (a - d) * 60.0;
        double mi = std::trunc(m);
        std::string seconds = Format("%05.2lf", (m - mi) * 60.0);
        if (seconds == "60.00") {
            seconds = "00.00";
            mi += 1.0;
            // The carry can run on into the degrees: 7.9999999 reaches minute 60 here and ends as
            // "080000.00".
            if (mi >= 60.0) {
                mi = 0.0;
                d += 1.0;
            }
        }
        out = Format("%02.0f%02.0f", d, mi) + seconds;
        break;
    }
    default: break;
    }
}

void CPosition::FormatLatitude(std::string& out, CoordFormat format, bool withHemisphere) const
{
    FormatDegrees(m_dLatitude, out, format);
    if (withHemisphere) out += m_dLatitude > 0 ? " N" : " S";
}

void CPosition::FormatLongitude(std::string& out, CoordFormat format, bool withHemisphere) const
{
    FormatDegrees(m_dLongitude, out, format);
    if (withHemisphere) out += m_dLongitude > 0 ? " E" : " W";
}

void CPosition::Format(std::string& out, std::string_view separator, CoordFormat format) const
{
    // FormatDegrees has no UTM case, so UTM must leave before the latitude and longitude path.
    if (format == CF_UTM) {
        double northing = 0, easting = 0;
        std::string zone;
        ToUTM(northing, easting, zone);
        // Qualified, since the plain name would find this class's own Format.
        out = tervion::Format("%.2f%s%.2f%s%s", easting, separator, northing, separator, zone);
        return;
    }
    std::string latitude, longitude;
    FormatLatitude(latitude, format, true);
    FormatLongitude(longitude, format, true);
    out = latitude;
    out += separator;
    out += longitude;
}

namespace {
double TextToDegrees(double x, CoordFormat format)
{
    switch (format) {
    case CF_DDMM_MMMM: {
        double d = std::trunc(x * 0.01);
        return (x - d * 100.0) * kOneSixtieth + d;
    }
    case CF_DDMMSS_SS: {
        double d = std::trunc(x * 0.0001);
        double r = x - d * 10000.0;
        double mi = std::trunc(r * 0.01);
        // 480813.75 splits into 48, 8 and 13.75; folding seconds into minutes, then minutes into
        // degrees, gives about 48.13715.
        return ((r - mi * 100.0) * kOneSixtieth + mi) * kOneSixtieth + d;
    }
    default: return x;
    }
}
} // namespace

bool CPosition::ParseText(std::string_view longitudeText, int longitudeHemisphere,
                          std::string_view latitudeText, int latitudeHemisphere, CoordFormat format)
{
    // TextToDegrees would pass a number in any other format through as decimal degrees, so those
    // formats stop here.
    if (format != CF_DD_DDDDDD && format != CF_DDMM_MMMM && format != CF_DDMMSS_SS) return false;
    double lon = 0, lat = 0;
    // A text without a number would silently become 0 degrees; refuse it instead so that the
    // caller can say so.
    if (!tervion::ScanDouble(longitudeText, lon) || !tervion::ScanDouble(latitudeText, lat)) return false;
    // Both texts were read into locals first, so a failed parse leaves no half-changed position. A
    // minus in the text combines with the hemisphere: "-7.5" with 1 gives +7.5.
    m_dLongitude = TextToDegrees(lon, format) * (longitudeHemisphere == 1 ? -1.0 : 1.0);
    m_dLatitude = TextToDegrees(lat, format) * (latitudeHemisphere == 1 ? -1.0 : 1.0);
    return true;
}
