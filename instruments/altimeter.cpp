/*
 * Turns altitudes in metres into a reading in metres or feet, adding the correction offset on the
 * way. No copy of the received altitude is kept here, so a change of unit or offset works it out
 * again from the shown value and sends it back through SetValue. That undoing has to use the old
 * unit and the old offset, which sets the order of steps in SetUnits and OnMenuCommand.
 */
#include "instruments/altimeter.h"

#include <cmath>

#include "base/numtext.h"
#include "geo/units.h"
#include "instruments/correctiondlg.h"

namespace altitudeunits {

double Displayed(UnitSystem system, double metres, double offset)
{
    // The offset is in metres, so it goes in before the conversion: 100 m with offset 10 reads
    // 360.8924 feet.
    const double corrected = metres + offset;
    return system == US_METRIC ? corrected : corrected * units::kMetresToFeet;
}

// Every system but metric shows feet (see Displayed), so every other one converts back from feet.
double ToMetres(UnitSystem system, double shown) { return system == US_METRIC ? shown : shown * kFeetToMetres; }

} // namespace altitudeunits

CAltimeter::CAltimeter(QWidget* parent) : CDialGauge(QStringLiteral("Altitude"), parent)
{
    // The page sets the scale again before showing it.
    SetScale(10, 10, 10);
    m_nMode = US_METRIC;
    m_strUnitLabel = QStringLiteral("mtr");
    m_bOffersDigital = true;
    m_bDigital = false;
    m_modeItems = QStringList{QStringLiteral("Metric Units"), QStringLiteral("Imperial Units")};
    m_commandItems = QStringList{QStringLiteral("Correction Offset")};
}

void CAltimeter::SetValue(double metres)
{
    CDialGauge::SetValue(altitudeunits::Displayed(Units(), metres, m_dOffset));
}

void CAltimeter::SetUnits(UnitSystem system)
{
    if (system == 0) return;
    const UnitSystem previous = Units();
    m_nMode = static_cast<std::int8_t>(system);
    if (system == US_METRIC || system == US_IMPERIAL) {
        m_strUnitLabel = system == US_METRIC ? QStringLiteral("mtr") : QStringLiteral("feet");
        // SetValue reads the mode, so the new one is already stored, while previous undoes the old
        // unit. The offset comes off here because SetValue adds it again.
        SetValue(altitudeunits::ToMetres(previous, m_dValue) - m_dOffset);
        InvalidateStatic();
    }
    // An unchanged zero does not repaint through SetValue.
    if (m_dValue == 0.0) update();
}

void CAltimeter::SetMode(int mode) { SetUnits(static_cast<UnitSystem>(mode)); }

void CAltimeter::SetModeRaw(UnitSystem system)
{
    CGauge::SetModeRaw(system);
    if (system == US_METRIC) m_strUnitLabel = QStringLiteral("mtr");
    if (system == US_IMPERIAL) m_strUnitLabel = QStringLiteral("feet");
}

void CAltimeter::OnMenuCommand(int index)
{
    if (index != 1) return;
    CCorrectionDlg dlg(this);
    dlg.SetOffset(Units() == US_METRIC ? m_dOffset : m_dOffset * units::kMetresToFeet);
    dlg.SetUnit(Units() == US_METRIC ? QStringLiteral("m") : QStringLiteral("feet"));
    if (dlg.exec() != QDialog::Accepted) return;

    // The old offset must come off before the new one is stored: a shown 110 m with offset 10
    // gives raw 100, and a new offset of 25 then shows 125.
    double raw = 0.0;
    if (Units() == US_METRIC) {
        raw = m_dValue - m_dOffset;
        m_dOffset = dlg.Offset();
    } else if (Units() == US_IMPERIAL) {
        raw = m_dValue * altitudeunits::kFeetToMetres - m_dOffset;
        m_dOffset = dlg.Offset() * altitudeunits::kFeetToMetres;
    }
    SetValue(raw);
}

QString CAltimeter::GetValueText()
{
    const char* format = Units() == US_METRIC ? "%.6g m" : "%.6g feet";
    return QString::fromStdString(tervion::Format(format, m_dValue));
}

void CAltimeter::FormatDigital(QString& out)
{
    const char* format = m_dValue < 10000.0 ? "%3.1f" : "%5.0f";
    out = QString::fromStdString(tervion::Format(format, m_dValue));
}

void CAltimeter::SetOffset(double metres)
{
    // A NaN stored here would turn each later reading into NaN. The shown value follows at the
    // next SetValue.
    if (std::isfinite(metres)) m_dOffset = metres;
}
