// The altimeter: the altitude of the fix on the dial, in metres or feet, with a correction
// offset (stored in metres) added to every altitude received.
#pragma once

#include "geo/units.h"
#include "instruments/dialgauge.h"

// The altitude arithmetic of the unit systems metric (metres) and imperial (feet).
namespace altitudeunits {
inline constexpr double kFeetToMetres = 0.3047999902464003;
// The shown value of an altitude: (metres + offset) when metric, x 3.28084 in any other system.
double Displayed(UnitSystem system, double metres, double offset);
// A shown value back into metres (offset still included): x 1 when metric, x kFeetToMetres else.
double ToMetres(UnitSystem system, double shown);
} // namespace altitudeunits

class CAltimeter : public CDialGauge {
    Q_OBJECT
public:
    explicit CAltimeter(QWidget* parent = nullptr);

    // Altitude above sea level in metres.
    void SetValue(double metres) override;
    // The gauge's mode is the unit system: metric shows metres, imperial feet, and the shown
    // altitude is converted. 0 is ignored; any other value (nautic too) only stores the mode.
    void SetUnits(UnitSystem system);
    UnitSystem Units() const { return static_cast<UnitSystem>(Mode()); }
    // When loading settings: the unit system and its label, without conversion or repaint.
    void SetModeRaw(UnitSystem system);
    // 1 = "Correction Offset": asks for the offset in the current unit.
    void OnMenuCommand(int index) override;
    QString GetValueText() override;
    void FormatDigital(QString& out) override;

    // The correction offset in metres (persisted by the page). A stored value that is not a
    // finite number is not taken.
    double Offset() const { return m_dOffset; }
    void SetOffset(double metres);

private:
    // The context menu's choice, by number: SetUnits.
    void SetMode(int mode) override;

    double m_dOffset = 0.0;
};
