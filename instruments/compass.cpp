#include "instruments/compass.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/numtext.h"
#include "platform/canvas.h"

namespace {

constexpr double kPi = std::numbers::pi;

double Nearest(double x) { return std::floor(x + 0.5); }
int NearestInt(double x) { return static_cast<int>(Nearest(x)); }

const CPen kBlackPen{Qt::black, 0, false};
const CBrush kNullBrush{Qt::white, true};
const QColor kTextBlue(0x00, 0x66, 0xCC);
// The needle's south half at night: pale, so that the night ink makes it a dim red.
const QColor kNightSouth(0xB0, 0xB0, 0xB0);

QPoint Opposite(int r, QPoint p) { return QPoint(2 * r - p.x(), 2 * r - p.y()); }

// Single-line text in a font of the given size; sizes below 1 draw nothing.
void Text(CCanvas& canvas, const QString& text, int points, int left, int top, int right, int bottom)
{
    if (points <= 0) return;
    const QFont old = canvas.SelectFont(CCanvas::GaugeFont(points, 400));
    canvas.DrawText(text, left, top, right, bottom);
    canvas.SelectFont(old);
}

} // namespace

namespace compass {

int CardHeading(double course)
{
    if (!std::isfinite(course)) return 0;
    // fmod keeps the sign like the integer remainder, and never overflows an int.
    return static_cast<int>(std::fmod(std::trunc(course), 360.0));
}

double RelativeBearing(double bearing, double course)
{
    // A single fold is enough for angles in 0..360; fmod keeps absurd ones in range as well.
    double d = std::fmod(bearing - course, 360.0);
    if (d > 180.0)
        d -= 360.0;
    else if (d < -180.0)
        d += 360.0;
    return d;
}

bool HasTarget(double bearing, double course)
{
    return bearing >= 0.0 && std::isfinite(bearing) && std::isfinite(course);
}

QColor DartColour(double relativeBearing)
{
    static const int kRamp[5][3] = {
        {0xFF, 0x00, 0x00}, {0xFF, 0x66, 0x00}, {0xFF, 0xFF, 0x00}, {0x66, 0xFF, 0x00}, {0x00, 0xFF, 0x00}};
    double t = (90.0 - std::fabs(relativeBearing)) * (1.0 / 90.0);
    if (!(t >= 0.0)) t = 0.0; // NaN too
    t = std::min(t, 0.999);   // keeps k + 1 inside the ramp
    const double x = 4.0 * t;
    const int k = static_cast<int>(std::trunc(x));
    const double f = x - k;
    int c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = static_cast<int>(std::trunc(kRamp[k][i] + (kRamp[k + 1][i] - kRamp[k][i]) * f));
    return QColor(c[0], c[1], c[2]);
}

QString DistanceText(double distance, UnitSystem units)
{
    const char* unit = "m";
    switch (units) {
    case US_METRIC: unit = "km"; break;
    case US_IMPERIAL: unit = "mi"; break;
    case US_NAUTIC: unit = "nm"; break;
    }
    // Beyond 10000 whole units are plenty, and an absurd distance keeps to a few digits.
    const char* format = distance < 1.0 ? "%.3f %s" : distance < 10000.0 ? "%.1f %s" : "%.5g %s";
    return QString::fromStdString(tervion::Format(format, distance, unit));
}

QString DigitalText(double course)
{
    return QString::fromStdString(tervion::Format("%.0f", course)) + QChar(0x00B0);
}

QPoint CardPoint(int r, double a, double s)
{
    return QPoint(r + NearestInt(s * std::sin(a)), r + NearestInt(s * std::cos(a)));
}

QPoint DartPoint(int r, double s, double deg)
{
    const double a = -deg * kPi / 180.0;
    return QPoint(r - NearestInt(s * std::sin(a)), r - NearestInt(s * std::cos(a)));
}

int NeedleLength(int r) { return r - NearestInt((r - 1) / 9.0); }

int NeedleHalfWidth(int r) { return NearestInt(NeedleLength(r) / 8.0); }

} // namespace compass

CCompass::CCompass(QWidget* parent) : CGauge(QStringLiteral("Heading"), parent)
{
    m_nDivisions = 18;
    m_bOffersDigital = true;
    m_bDigital = false;
    m_nMode = 0;
}

void CCompass::SetHeading(double course, double bearing, double distance, UnitSystem units)
{
    // Bearing and distance show at the next repaint; only a new course asks for one.
    m_dBearing = bearing;
    m_strDistance = compass::DistanceText(distance, units);
    SetValue(course);
}

QString CCompass::GetValueText()
{
    return QString::fromStdString(tervion::Format("%.4g", m_dValue)) + QStringLiteral(" ") + QChar(0x00B0);
}

void CCompass::FormatDigital(QString& out) { out = compass::DigitalText(m_dValue); }

void CCompass::DrawFace(CCanvas& canvas)
{
    const int r = m_nRadius;
    if (r <= 0) return;

    // 72 ticks of 5 degrees: majors every 90, middles every 30.
    DrawTickRing(canvas, 36, 18);

    // The lubber line: two short black marks either side of a green line across the bezel.
    const int w = NearestInt(r / 15.0);
    const CPen oldPen = canvas.SelectPen(kBlackPen);
    canvas.Line(r - w, 0, r - w, 4 * w);
    canvas.Line(r + w, 0, r + w, 4 * w);
    canvas.SelectPen(CPen{QColor(0x00, 0xFF, 0x00), r / 30, false});
    canvas.Line(r, 0, r, 2 * r);
    canvas.SelectPen(oldPen);

    if (m_bDigital) {
        canvas.SetTextColor(kTextBlue);
        const float fr = static_cast<float>(r);
        const int bottom = static_cast<int>(std::trunc(fr - 0.125f * fr + 1.0f));
        Text(canvas, Caption(), r / 5, 0, 0, canvas.Size().width(), bottom);
        canvas.SetTextColor(Qt::black);
    }
}

void CCompass::DrawPointer(CCanvas& canvas)
{
    if (m_nRadius <= 0) return;
    // The distance goes over the needle but under the card's letters and the dart, so that
    // neither is ever hidden by its box.
    DrawCard(canvas);
    DrawDistance(canvas);
    DrawLabels(canvas);
    DrawTarget(canvas);
}

void CCompass::DrawDigital(CCanvas& canvas)
{
    if (m_nRadius <= 0) return;
    DrawTarget(canvas);
    DrawDistance(canvas);
    QString text;
    FormatDigital(text);
    canvas.SetTextColor(Qt::black);
    canvas.SetBkMode(CCanvas::BkMode::Transparent);
    Text(canvas, text, m_nRadius / 2, 0, 0, canvas.Size().width(), canvas.Size().height());
    canvas.SetBkMode(CCanvas::BkMode::Opaque);
}

void CCompass::DrawCard(CCanvas& canvas)
{
    const int r = m_nRadius;
    const int hd = compass::CardHeading(m_dValue);
    const int rho = compass::NeedleLength(r);
    const int q = compass::NeedleHalfWidth(r);
    const CPen greyPen{QColor(0x99, 0x99, 0x99), r / 30, false};
    auto angle = [hd](int i) { return kPi - (45 * i - hd) * kPi / 180.0; };

    canvas.SetBkMode(CCanvas::BkMode::Transparent);
    const CPen oldPen = canvas.SelectPen(kBlackPen);
    const CBrush oldBrush = canvas.SelectBrush(kNullBrush);

    // The needle: blue towards north, red towards south, across the side points at q.
    const QPoint north = compass::CardPoint(r, angle(0), rho);
    const QPoint south = Opposite(r, north);
    const QPoint left = compass::CardPoint(r, kPi / 2 + hd * kPi / 180.0, q);
    const QPoint right = Opposite(r, left);
    // At night both colours come out as the same red: the south half is drawn pale, so that it
    // shows dim beside the bright north half.
    canvas.SelectBrush(CBrush{m_bNightMode ? kNightSouth : QColor(0xFF, 0x00, 0x00), false});
    canvas.Polygon({QPointF(south), QPointF(left), QPointF(right)});
    canvas.SelectBrush(CBrush{QColor(0x00, 0x00, 0xFF), false});
    canvas.Polygon({QPointF(left), QPointF(right), QPointF(north)});
    canvas.SelectBrush(kNullBrush);

    // Rim marks at the intercardinal and east-west points.
    canvas.SelectPen(greyPen);
    for (int i = 1; i <= 3; ++i) {
        const QPoint outer = compass::CardPoint(r, angle(i), rho);
        const QPoint inner = compass::CardPoint(r, angle(i), rho - q);
        canvas.Line(outer.x(), outer.y(), inner.x(), inner.y());
        const QPoint outer2 = Opposite(r, outer), inner2 = Opposite(r, inner);
        canvas.Line(outer2.x(), outer2.y(), inner2.x(), inner2.y());
    }

    canvas.SelectPen(oldPen);
    canvas.SelectBrush(oldBrush);
    canvas.SetBkMode(CCanvas::BkMode::Opaque);
}

void CCompass::DrawLabels(CCanvas& canvas)
{
    const int r = m_nRadius;
    const int hd = compass::CardHeading(m_dValue);
    const int rho = compass::NeedleLength(r);
    const int fs = static_cast<int>(std::floor(std::sqrt(static_cast<double>(r)) + 1.5));
    auto angle = [hd](int i) { return kPi - (45 * i - hd) * kPi / 180.0; };

    // North is the needle; the intercardinals only where their font is big enough to read.
    static const char* const kLabels[4][2] = {{"", ""}, {"NE", "SW"}, {"E", "W"}, {"SE", "NW"}};
    const int t = NearestInt(r / 4.0);
    canvas.SetBkMode(CCanvas::BkMode::Transparent);
    canvas.SetTextColor(Qt::black);
    for (int i = 1; i <= 3; ++i) {
        const int size = i == 2 ? fs : fs - 1;
        if (i != 2 && size <= 6) continue;
        const int lx = NearestInt((rho - t) * std::cos(angle(i)));
        const int ly = NearestInt((rho - t) * std::sin(angle(i)));
        Text(canvas, QString::fromLatin1(kLabels[i][0]), size, r + ly - 2 * t + 1, r + lx - t,
             r + ly + 2 * t + 1, r + lx + t);
        Text(canvas, QString::fromLatin1(kLabels[i][1]), size, r - ly - 2 * t + 1, r - lx - t,
             r - ly + 2 * t + 1, r - lx + t);
    }
    canvas.SetBkMode(CCanvas::BkMode::Opaque);
}

void CCompass::DrawTarget(CCanvas& canvas)
{
    if (!compass::HasTarget(m_dBearing, m_dValue)) return;
    const int r = m_nRadius;
    const int rho = compass::NeedleLength(r);
    const int q = compass::NeedleHalfWidth(r);
    const double dn = compass::RelativeBearing(m_dBearing, m_dValue);

    // A dart 6 degrees wide at its base, from the centre to the needle's length.
    const CPen oldPen = canvas.SelectPen(kBlackPen);
    const CBrush oldBrush = canvas.SelectBrush(CBrush{compass::DartColour(dn), false});
    canvas.Polygon({QPointF(r, r), QPointF(compass::DartPoint(r, rho - q, dn + 3)),
                    QPointF(compass::DartPoint(r, rho, dn)), QPointF(compass::DartPoint(r, rho - q, dn - 3))});
    canvas.SelectPen(oldPen);
    canvas.SelectBrush(oldBrush);
}

void CCompass::DrawDistance(CCanvas& canvas)
{
    if (!compass::HasTarget(m_dBearing, m_dValue)) return;
    const int r = m_nRadius;
    canvas.SetTextColor(kTextBlue);
    canvas.SetBkMode(CCanvas::BkMode::Opaque);
    if (m_bDigital) {
        // No card: the lower part of the well below the number is free.
        const float fr = static_cast<float>(r);
        const int top = static_cast<int>(std::trunc(fr + 0.125f * fr));
        Text(canvas, m_strDistance, r / 5, 0, top, canvas.Size().width(), canvas.Size().height());
    } else {
        // Inside the ring of the card's letters, which turn with the course and can stand
        // anywhere on it: centred halfway between the hub and that ring, small enough to fit the
        // disc the letters leave free.
        const int ring = compass::NeedleLength(r) - NearestInt(r / 4.0);
        const int points = std::max(r / 8, 7);
        const int centre = r + ring / 2;
        const int half = points; // the line's height in pixels is about twice its size in points
        Text(canvas, m_strDistance, points, 0, centre - half, canvas.Size().width(), centre + half);
    }
    canvas.SetTextColor(Qt::black);
}
