/*
 * Speeds arrive in km/h and are converted once, on entry, so the stored value is already in the
 * unit of the current mode and both text methods print it without further arithmetic. A change of
 * unit runs that path backwards and forwards again: old unit to km/h, then through SetValue into
 * the new one.
 */
#include "instruments/speedo.h"

#include "base/numtext.h"
#include "geo/units.h"

namespace speedunits {

double FromKmh(UnitSystem system, double kmh)
{
    switch (system) {
    case US_IMPERIAL: return kmh * units::kKmhToMph;
    case US_NAUTIC: return kmh * units::kKmhToKnots;
    default: return kmh;
    }
}

double ToKmh(UnitSystem system, double value)
{
    switch (system) {
    case US_IMPERIAL: return value * units::kMphToKmh;
    case US_NAUTIC: return value * units::kKnotsToKmh;
    // A damaged stored mode shows km/h (FromKmh leaves it unchanged), so it converts back as such.
    default: return value;
    }
}

QString Label(UnitSystem system)
{
    switch (system) {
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

void CSpeedo::SetValue(double kmh) { CDialGauge::SetValue(speedunits::FromKmh(Units(), kmh)); }

void CSpeedo::SetUnits(UnitSystem system)
{
    if (system == 0) return;
    // Must be read before m_nMode is overwritten, since the stored value is still in this unit.
    const UnitSystem previous = Units();
    m_nMode = static_cast<std::int8_t>(system);
    if (system >= US_METRIC && system <= US_NAUTIC) {
        m_strUnitLabel = speedunits::Label(system);
        // SetValue converts by the mode just stored, so the order matters: 10 knots switched to
        // metric becomes 18.52 km/h here and is stored as 18.52.
        SetValue(speedunits::ToKmh(previous, m_dValue));
        InvalidateStatic();
    }
    // An unchanged zero does not repaint through SetValue.
    if (m_dValue == 0.0) update();
}

void CSpeedo::SetMode(int mode) { SetUnits(static_cast<UnitSystem>(mode)); }

void CSpeedo::SetModeRaw(UnitSystem system)
{
    CGauge::SetModeRaw(system);
    // A mode outside 1 to 3 leaves the earlier label in place.
    if (system >= US_METRIC && system <= US_NAUTIC) m_strUnitLabel = speedunits::Label(system);
}

QString CSpeedo::GetValueText()
{
    switch (Units()) {
    case US_IMPERIAL: return QString::fromStdString(tervion::Format("%.6g mph", m_dValue));
    case US_NAUTIC: return QString::fromStdString(tervion::Format("%.6g knots", m_dValue));
    default: return QString::fromStdString(tervion::Format("%0.6g km/h", m_dValue));
    }
}

// One decimal, so 12.34 gives "12.3"; the width of 3 adds no padding, as even "0.0" fills it.
void CSpeedo::FormatDigital(QString& out) { out = QString::fromStdString(tervion::Format("%3.1f", m_dValue)); }
