// The speedometer: speed over ground on the dial, in km/h, mph or knots. It is fed km/h and
// converts into the unit of its mode; the stored value is in the display unit.
#pragma once

#include "geo/units.h"
#include "instruments/dialgauge.h"

// The speed units of the unit systems Metric, Imperial, Nautic.
namespace speedunits {
// km/h into the unit of the system (any system but imperial and nautic shows km/h).
double FromKmh(UnitSystem system, double kmh);
// A value of the system back into km/h (1.6093 from mph, 1.852 from knots; any other: km/h).
double ToKmh(UnitSystem system, double value);
// "km/h", "mph", "knots"; empty outside 1 to 3.
QString Label(UnitSystem system);
} // namespace speedunits

class CSpeedo : public CDialGauge {
    Q_OBJECT
public:
    explicit CSpeedo(QWidget* parent = nullptr);

    // Speed in km/h.
    void SetValue(double kmh) override;
    // The gauge's mode is the unit system. The shown speed is converted into the new unit; 0 is
    // ignored, a value outside 1..3 only stores the mode.
    void SetUnits(UnitSystem system);
    UnitSystem Units() const { return static_cast<UnitSystem>(Mode()); }
    // When loading settings: the unit system and its label, without conversion or repaint.
    void SetModeRaw(UnitSystem system);
    QString GetValueText() override;
    void FormatDigital(QString& out) override;

private:
    // The context menu's choice, by number: SetUnits.
    void SetMode(int mode) override;
};
