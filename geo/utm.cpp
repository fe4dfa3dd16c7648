// WGS84 <-> UTM with the series of the transverse Mercator projection (Snyder, USGS
// Professional Paper 1395). e2 is the WGS84 value rounded to eight decimals, as the handheld
// always used, so that stored easting and northing texts keep meaning the same place.
#include <cmath>

#include "base/numtext.h"
#include "geo/position.h"

namespace {
constexpr double kA = 6378137.0;
constexpr double kE2 = 0.00669438;
constexpr double kOneMinusE2 = 0.99330562;
constexpr double kEp2 = 0.006739496752268451;
constexpr double kK0 = 0.9996;
constexpr double kFalseEasting = 500000.0;
constexpr double kFalseNorthing = 10000000.0;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

constexpr double kArc0 = 0.9983242984503243;
constexpr double kArc2 = 0.002514607064228144;
constexpr double kArc4 = 2.6390466021299826e-6;
constexpr double kArc6 = 3.418046101696858e-9;
constexpr double kFootpoint = 1.5704876114115867e-7;
constexpr double kInvK0 = 1.0004001600640255;
constexpr double k58Ep2 = 0.39089081163157013;
constexpr double k330Ep2 = 2.2240339282485886;
constexpr double k9Ep2 = 0.06065547077041606;
constexpr double k252Ep2 = 1.6983531815716497;
constexpr double k8Ep2 = 0.05391597401814761;

// Longitude into [-180, 180): 180 becomes -180. fmod is exact, so this also wraps values
// below -180 instead of leaving them in a zone 0 or below.
double NormalizeLongitude(double longitude)
{
    double t = std::fmod(longitude + 180.0, 360.0);
    if (t < 0) t += 360.0;
    if (t >= 360.0) t = 0.0;
    return t - 180.0;
}
} // namespace

char CPosition::UTMBandLetter() const
{
    double lat = m_dLatitude;
    if (lat <= 84 && lat >= 72) return 'X';
    static const char kBands[] = "CDEFGHJKLMNPQRSTUVW"; // -80 upward in steps of 8
    if (lat < 72 && lat >= -80) {
        int index = static_cast<int>(std::floor((lat + 80.0) / 8.0));
        if (index < 0) index = 0;
        if (index > 18) index = 18;
        return kBands[index];
    }
    return 'Z';
}

void CPosition::ToUTM(double& northing, double& easting, std::string& zone) const
{
    double lat = m_dLatitude;
    double lon = NormalizeLongitude(m_dLongitude);

    int zoneNumber = 0;
    if (std::isfinite(lon)) zoneNumber = 1 - static_cast<int>(std::trunc((lon + 180.0) * -0.16666666666666666));
    if (lat >= 56 && lat < 64 && lon >= 3 && lon < 12) zoneNumber = 32;
    if (lat >= 72 && lat < 84) {
        if (lon >= 0 && lon < 9)
            zoneNumber = 31;
        else if (lon >= 9 && lon < 21)
            zoneNumber = 33;
        else if (lon >= 21 && lon < 33)
            zoneNumber = 35;
        else if (lon >= 33 && lon < 42)
            zoneNumber = 37;
    }
    zone = tervion::Format("%d%c", zoneNumber, UTMBandLetter());

    double phi = lat * kDegToRad;
    double dlambda = lon * kDegToRad - (zoneNumber * 6 - 183) * kDegToRad;
    double sinPhi = std::sin(phi), cosPhi = std::cos(phi), tanPhi = std::tan(phi);
    double N = kA / std::sqrt(1.0 - kE2 * sinPhi * sinPhi);
    double T = tanPhi * tanPhi;
    double H = kEp2 * cosPhi * cosPhi;
    double A = cosPhi * dlambda;
    double M = kA *
               (kArc0 * phi - kArc2 * std::sin(2 * phi) + kArc4 * std::sin(4 * phi) - kArc6 * std::sin(6 * phi));
    double A2 = A * A, A3 = A2 * A, A4 = A3 * A, A5 = A4 * A, A6 = A5 * A;

    easting = kK0 * N * (A + (1 - T + H) * A3 / 6 + (5 - 18 * T + T * T + 72 * H - k58Ep2) * A5 / 120) +
              kFalseEasting;
    northing = kK0 * (M + N * tanPhi *
                              (A2 / 2 + (5 - T + 9 * H + 4 * H * H) * A4 / 24 +
                               (61 - 58 * T + T * T + 600 * H - k330Ep2) * A6 / 720));
    // The false northing goes with the band letter: a latitude below zero by less than the band
    // arithmetic can see (-1e-300) lies in band N, and 10000000 m north in band N would read back
    // as the pole.
    if (lat < 0 && UTMBandLetter() != 'N') northing += kFalseNorthing;
}

bool CPosition::FromUTM(double northing, double easting, std::string_view zone)
{
    unsigned zoneNumber = 0;
    std::size_t used = 0;
    if (!tervion::ScanUnsigned(zone, zoneNumber, &used)) return false;
    // The character right after the number tells the hemisphere; without one, northern.
    if (used < zone.size() && static_cast<unsigned char>(zone[used]) < 'N') northing -= kFalseNorthing;

    double x = easting - kFalseEasting;
    double lambda0 = static_cast<double>(zoneNumber) * 6.0 - 183.0;
    double sq = std::sqrt(1.0 - kE2);
    double e1 = (1 - sq) / (1 + sq);
    double e1_2 = e1 * e1, e1_3 = e1_2 * e1, e1_4 = e1_3 * e1;
    double mu = northing * kInvK0 * kFootpoint;
    double phi1 = mu + (1.5 * e1 - 27.0 / 32.0 * e1_3) * std::sin(2 * mu) +
                  (21.0 / 16.0 * e1_2 - 55.0 / 32.0 * e1_4) * std::sin(4 * mu) +
                  (151.0 / 96.0 * e1_3) * std::sin(6 * mu);
    double sinPhi1 = std::sin(phi1), cosPhi1 = std::cos(phi1), tanPhi1 = std::tan(phi1);
    double w = 1.0 - kE2 * sinPhi1 * sinPhi1;
    double N1 = kA / std::sqrt(w);
    double T1 = tanPhi1 * tanPhi1;
    double H1 = kEp2 * cosPhi1 * cosPhi1;
    double R1 = kA * kOneMinusE2 / std::pow(w, 1.5);
    double D = x / (N1 * kK0);
    double D2 = D * D, D3 = D2 * D, D4 = D3 * D, D5 = D4 * D, D6 = D5 * D;

    m_dLatitude = (phi1 - (N1 * tanPhi1 / R1) *
                              (D2 / 2 - (5 + 3 * T1 + 10 * H1 - 4 * H1 * H1 - k9Ep2) * D4 / 24 +
                               (61 + 90 * T1 + 298 * H1 + 45 * T1 * T1 - k252Ep2 - 3 * H1 * H1) * D6 / 720)) *
                  kRadToDeg;
    m_dLongitude = lambda0 + (D - (1 + 2 * T1 + H1) * D3 / 6 +
                              (5 - 2 * H1 + 28 * T1 - 3 * H1 * H1 + k8Ep2 + 24 * T1 * T1) * D5 / 120) /
                                 cosPhi1 * kRadToDeg;
    return true;
}
