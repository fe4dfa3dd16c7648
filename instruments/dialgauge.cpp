#include "instruments/dialgauge.h"

#include <QColor>

#include <climits>
#include <cmath>

#include "base/numtext.h"
#include "platform/canvas.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const QColor kCaptionColour(0x00, 0x66, 0xCC);
const QColor kMarkerColour(0xFF, 0x00, 0x00);
const QColor kHubColour(0xFF, 0xFF, 0x00);

// trunc() of a double into an int without undefined behaviour: clamped, NaN gives 0.
int TruncInt(double x)
{
    if (std::isnan(x)) return 0;
    if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(x);
}

QString Text(const std::string& s) { return QString::fromStdString(s); }

} // namespace

// --- CDialScale -------------------------------------------------------------------------------

void CDialScale::Set(int unitsPerDivision, int labelStep, int divisions)
{
    m_nDivisions = divisions < 2 ? 2 : divisions;
    m_nUnitsPerDivision = unitsPerDivision < 1 ? 1 : unitsPerDivision;
    m_nLabelStep = labelStep;
    m_dAnglePerUnit = (-2.0 * kPi / m_nDivisions) / m_nUnitsPerDivision;
}

bool CDialScale::Range(double value)
{
    const double logN = std::log(static_cast<double>(m_nDivisions));
    const double a = std::log(static_cast<double>(m_nUnitsPerDivision)) / logN + 1.0;
    const double b = std::floor(std::log(value) / logN);
    // The comparison is of the computed logarithms: 1000 gives 2.9999999999999996 and keeps the
    // scale. Zero (-inf), negative values and NaN (NaN) never compare equal: they range to 10.
    if (a == b) return false;

    int units = 10;
    if (value > 1000.0) {
        double exponent = std::floor(std::log(value) / logN) - 1.0;
        // The largest power of N that still fits an int, without a loop; the check after pow
        // catches a logarithm that rounded up.
        double maxExponent = std::floor(std::log(static_cast<double>(INT_MAX)) / logN);
        if (std::pow(static_cast<double>(m_nDivisions), maxExponent) > INT_MAX) maxExponent -= 1.0;
        if (!(exponent <= maxExponent)) exponent = maxExponent; // also for +inf
        units = TruncInt(std::pow(static_cast<double>(m_nDivisions), exponent));
        if (units < 1) units = 1; // a division count above 1000 gives a negative exponent
    }
    m_nUnitsPerDivision = units;
    m_nLabelStep = 10;
    m_dAnglePerUnit = (-2.0 * kPi / m_nDivisions) / m_nUnitsPerDivision;
    return true;
}

long long CDialScale::Revolutions(double value) const
{
    const double n = std::trunc(value / m_nUnitsPerDivision / m_nDivisions);
    if (std::isnan(n)) return 0;
    if (n >= 9.2e18) return LLONG_MAX;
    if (n <= -9.2e18) return LLONG_MIN;
    return static_cast<long long>(n);
}

int CDialScale::MarkerLabel(double value) const
{
    if (!std::isfinite(value)) return 0;
    const double n = m_nDivisions;
    const double u = m_nUnitsPerDivision;
    // ((trunc(v) mod (N x N x U)) / U) / N x N with integer division, in doubles: fmod is exact,
    // and the quotients of whole numbers below 2^53 truncate exactly, so no product can overflow.
    const double rest = std::fmod(std::trunc(value), n * n * u);
    return TruncInt(std::trunc(std::trunc(rest / u) / n) * n);
}

double CDialScale::NeedleAngle(double value) const
{
    if (!std::isfinite(value)) return 0.0;
    const double revolution = static_cast<double>(m_nDivisions) * m_nUnitsPerDivision;
    return std::fmod(value, revolution) * m_dAnglePerUnit;
}

double CDialScale::MarkerAngle(double value) const
{
    const int division = MarkerLabel(value) / m_nDivisions;
    return division * (m_dAnglePerUnit * m_nUnitsPerDivision);
}

long long CDialScale::LabelValue(int i, bool negative) const
{
    const long long label = static_cast<long long>(m_nLabelStep) * i;
    return negative ? -label : label;
}

double CDialScale::LabelAngle(int i, bool negative) const
{
    // (U x i) x k, in double: U x i can exceed an int on a far-ranged scale.
    const double a = (static_cast<double>(m_nUnitsPerDivision) * i) * m_dAnglePerUnit;
    return negative ? -a : a;
}

int CDialScale::Multiplier() const { return m_nLabelStep == 0 ? 0 : m_nUnitsPerDivision / m_nLabelStep; }

// --- CDialGauge -------------------------------------------------------------------------------

CDialGauge::CDialGauge(const QString& caption, QWidget* parent) : CGauge(caption, parent)
{
    m_nDivisions = m_scale.m_nDivisions;
}

int CDialGauge::Nearest(double x) { return TruncInt(std::floor(x + 0.5)); }

int CDialGauge::LabelFontSize(int radius)
{
    return TruncInt(std::floor(std::sqrt(static_cast<double>(radius < 0 ? 0 : radius)) + 1.5));
}

void CDialGauge::SetScale(int unitsPerDivision, int labelStep, int divisions)
{
    m_scale.Set(unitsPerDivision, labelStep, divisions);
    m_nDivisions = m_scale.m_nDivisions;
    m_bStaticDirty = true;
}

void CDialGauge::SetValue(double value)
{
    // A new scale only needs new labels; the base repaints when the value changed.
    if (m_scale.Range(value)) m_bStaticDirty = true;
    // Crossing zero turns the labels round.
    const bool negative = value < 0.0;
    if (negative != m_bNegativeScale) {
        m_bNegativeScale = negative;
        m_bStaticDirty = true;
    }
    CGauge::SetValue(value);
}

void CDialGauge::DrawStatic(CCanvas& canvas)
{
    CGauge::DrawStatic(canvas);
    if (m_bDigital)
        DrawDigitalFrame(canvas);
    else
        DrawScale(canvas);
}

void CDialGauge::DrawPointer(CCanvas& canvas) { DrawNeedle(canvas); }

void CDialGauge::DrawScale(CCanvas& canvas)
{
    const int r = m_nRadius;
    const int n = m_scale.m_nDivisions;
    canvas.SetBkMode(CCanvas::BkMode::Transparent);

    const int lr = (3 * r) / 4 - 1;
    const int fs = LabelFontSize(r);
    const QFont oldFont = canvas.SelectFont(CCanvas::GaugeFont(fs, 400));

    for (int i = 0; i < n; ++i) {
        const double a = m_scale.LabelAngle(i, m_bNegativeScale);
        const int cy = Nearest(lr * std::cos(a));
        const int sx = Nearest(lr * std::sin(a));
        const long long label = m_scale.LabelValue(i, m_bNegativeScale);
        canvas.DrawText(Text(tervion::Format("%d", label)), sx + 1, r - fs + cy + 1, sx + 2 * r + 1,
                        r + cy + fs + 1);
    }

    canvas.SetTextColor(kCaptionColour);
    const float f = static_cast<float>(r) * 0.25f;
    const int width = m_clientRect.width();
    canvas.DrawText(Caption(), 0, TruncInt(r - 2.5 * f), width, r);
    if (fs > 6) {
        canvas.DrawText(Text(tervion::Format("x%d", m_scale.Multiplier())), 0, r, width, TruncInt(2.4 * f + r));
    }

    canvas.SelectFont(oldFont);
    canvas.SetTextColor(Qt::black);
    canvas.SetBkMode(CCanvas::BkMode::Opaque);
}

void CDialGauge::DrawNeedle(CCanvas& canvas)
{
    const int r = m_nRadius;
    const double v = m_dValue;
    const double a = m_scale.NeedleAngle(v);
    const double needle = 0.85 * r;
    const double markerRadius = 0.75 * r - 1.0;
    const int h = r / 11;

    // Revolution marker: replaces the label of the division the count points at, red on white.
    const double a2 = m_scale.MarkerAngle(v);
    const int fs = LabelFontSize(r);
    const QFont oldFont = canvas.SelectFont(CCanvas::GaugeFont(fs, 600));
    canvas.SetTextColor(kMarkerColour);
    canvas.SetBkMode(CCanvas::BkMode::Opaque);
    canvas.SetBkColor(Qt::white);
    const int x = Nearest(markerRadius * std::cos(a2));
    const int y = Nearest(markerRadius * std::sin(a2));
    canvas.DrawText(Text(tervion::Format("%d", m_scale.MarkerLabel(v))), y + 1, x - fs + r + 1, y + 2 * r + 1,
                    x + r + fs + 1);
    canvas.SelectFont(oldFont);
    canvas.SetTextColor(Qt::black);

    // Needle, from the tip through the centre to a short tail.
    CPen needlePen;
    needlePen.color = Qt::black;
    needlePen.width = r / 30;
    const CPen oldPen = canvas.SelectPen(needlePen);
    canvas.Line(r + Nearest(needle * std::sin(a)), r + Nearest(needle * std::cos(a)),
                r - Nearest(0.2 * needle * std::sin(a)), r - Nearest(0.2 * needle * std::cos(a)));

    // Hub.
    CPen hubPen;
    hubPen.color = Qt::black;
    hubPen.width = 0;
    canvas.SelectPen(hubPen);
    CBrush hubBrush;
    hubBrush.color = kHubColour;
    const CBrush oldBrush = canvas.SelectBrush(hubBrush);
    canvas.Ellipse(r - h, r - h, r + h, r + h);
    canvas.SelectPen(oldPen);
    canvas.SelectBrush(oldBrush);
}

void CDialGauge::DrawDigitalFrame(CCanvas& canvas)
{
    const int r = m_nRadius;
    const QFont oldFont = canvas.SelectFont(CCanvas::GaugeFont(r / 5, 400));
    canvas.SetTextColor(kCaptionColour);
    canvas.SetBkMode(CCanvas::BkMode::Transparent);
    const float f = static_cast<float>(r) * 0.125f;
    const int width = m_clientRect.width();
    canvas.DrawText(Caption(), 0, 0, width, TruncInt(static_cast<float>(r) - f + 1.0));
    canvas.DrawText(m_strUnitLabel, 0, TruncInt(static_cast<float>(r) + f), width, m_clientRect.height());
    canvas.SelectFont(oldFont);
    canvas.SetTextColor(Qt::black);
    canvas.SetBkMode(CCanvas::BkMode::Opaque);
}
