// The altimeter: the altitude of the fix on the dial, in metres or feet, with a correction
// offset (stored in metres) added to every altitude received.
#pragma once

#include "instruments/dialgauge.h"

// The altitude arithmetic of the modes 1 (metres) and 2 (feet).
namespace altitudeunits {
inline constexpr double kFeetToMetres = 0.3047999902464003;
// The shown value of an altitude: (metres + offset) in mode 1, x 3.28084 in any other mode.
double Displayed(int mode, double metres, double offset);
// A shown value back into metres (offset still included): x 1 in mode 1, x kFeetToMetres else.
double ToMetres(int mode, double shown);
} // namespace altitudeunits

class CAltimeter : public CDialGauge {
    Q_OBJECT
public:
    explicit CAltimeter(QWidget* parent = nullptr);

    // Altitude above sea level in metres.
    void SetValue(double metres) override;
    // 1 metres, 2 feet: the shown altitude is converted; 0 is ignored, other modes only store
    // the mode.
    void SetMode(int mode) override;
    // When loading settings: the mode and its unit label, without conversion or repaint.
    void SetModeRaw(int mode);
    // 1 = "Correction Offset": asks for the offset in the current unit.
    void OnMenuCommand(int index) override;
    QString GetValueText() override;
    void FormatDigital(QString& out) override;

    // The correction offset in metres (persisted by the page). A stored value that is not a
    // finite number is not taken.
    double Offset() const { return m_dOffset; }
    void SetOffset(double metres);

private:
    double m_dOffset = 0.0;
};
