// The speedometer: speed over ground on the dial, in km/h, mph or knots. It is fed km/h and
// converts into the unit of its mode; the stored value is in the display unit.
#pragma once

#include "instruments/dialgauge.h"

// The speed units of the modes 1 Metric, 2 Imperial, 3 Nautic.
namespace speedunits {
// km/h into the unit of the mode (any mode but 2 and 3 shows km/h).
double FromKmh(int mode, double kmh);
// A value of the mode back into km/h (1.6093 from mph, 1.852 from knots; any other mode: km/h).
double ToKmh(int mode, double value);
// "km/h", "mph", "knots"; empty outside 1 to 3.
QString Label(int mode);
} // namespace speedunits

class CSpeedo : public CDialGauge {
    Q_OBJECT
public:
    explicit CSpeedo(QWidget* parent = nullptr);

    // Speed in km/h.
    void SetValue(double kmh) override;
    // 1 Metric, 2 Imperial, 3 Nautic: the shown speed is converted into the new unit; 0 is
    // ignored, other modes only store the mode.
    void SetMode(int mode) override;
    // When loading settings: the mode and its unit label, without conversion or repaint.
    void SetModeRaw(int mode);
    QString GetValueText() override;
    void FormatDigital(QString& out) override;
};
