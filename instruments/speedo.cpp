#include "instruments/speedo.h"

#include "base/numtext.h"
#include "geo/units.h"

namespace speedunits {

double FromKmh(int mode, double kmh)
{
    switch (mode) {
    case US_IMPERIAL: return kmh * units::kKmhToMph;
    case US_NAUTIC: return kmh * units::kKmhToKnots;
    default: return kmh;
    }
}

double ToKmh(int mode, double value)
{
    switch (mode) {
    case US_IMPERIAL: return value * units::kMphToKmh;
    case US_NAUTIC: return value * units::kKnotsToKmh;
    // A damaged stored mode shows km/h (FromKmh leaves it unchanged), so it converts back as such.
    default: return value;
    }
}

QString Label(int mode)
{
    switch (mode) {
    case US_METRIC: return QStringLiteral("km/h");
    case US_IMPERIAL: return QStringLiteral("mph");
    case US_NAUTIC: return QStringLiteral("knots");
    default: return QString();
    }
}

} // namespace speedunits

CSpeedo::CSpeedo(QWidget* parent) : CDialGauge(QStringLiteral("Speed"), parent)
{
    SetScale(10, 10, 10);
    m_nMode = US_METRIC;
    m_strUnitLabel = speedunits::Label(US_METRIC);
    m_bOffersDigital = true;
    m_bDigital = true;
    m_modeItems = QStringList{QStringLiteral("Metric"), QStringLiteral("Imperial"), QStringLiteral("Nautic")};
}

void CSpeedo::SetValue(double kmh) { CDialGauge::SetValue(speedunits::FromKmh(m_nMode, kmh)); }

void CSpeedo::SetMode(int mode)
{
    if (mode == 0) return;
    const int previous = m_nMode;
    m_nMode = static_cast<std::int8_t>(mode);
    if (mode >= US_METRIC && mode <= US_NAUTIC) {
        m_strUnitLabel = speedunits::Label(mode);
        SetValue(speedunits::ToKmh(previous, m_dValue));
        InvalidateStatic();
    }
    // An unchanged zero does not repaint through SetValue.
    if (m_dValue == 0.0) update();
}

void CSpeedo::SetModeRaw(int mode)
{
    CGauge::SetModeRaw(mode);
    if (mode >= US_METRIC && mode <= US_NAUTIC) m_strUnitLabel = speedunits::Label(mode);
}

QString CSpeedo::GetValueText()
{
    switch (m_nMode) {
    case US_IMPERIAL: return QString::fromStdString(tervion::Format("%.6g mph", m_dValue));
    case US_NAUTIC: return QString::fromStdString(tervion::Format("%.6g knots", m_dValue));
    default: return QString::fromStdString(tervion::Format("%0.6g km/h", m_dValue));
    }
}

void CSpeedo::FormatDigital(QString& out) { out = QString::fromStdString(tervion::Format("%3.1f", m_dValue)); }
