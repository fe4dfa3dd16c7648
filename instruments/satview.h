// The sky chart of the satellites in view: the circle is the horizon, the centre the zenith, north
// up and azimuth clockwise. Each satellite is a disc coloured by its signal-to-noise ratio (red
// weak, green strong); the ones used in the fix are outlined in black. Larger wells print the SNR
// or the PRN in the discs, as the context menu chooses. No digital presentation.
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>

#include "instruments/gauge.h"

class CNMEAParser;

// The chart's arithmetic, without a window.
namespace satview {

// Offset of a disc's centre from the zenith for a chart of the given radius, in pixels (x to the
// right, y down). Elevations outside 0..90 are not clamped (beyond the zenith or outside the
// horizon), but the distance is bounded far outside the window so that no value of the receiver
// can overflow the drawing coordinates.
QPoint DiscOffset(int elevation, int azimuth, int radius);
// The ramp parameter of an SNR in dB-Hz: 0 red, 50 and above green (negative counts as 0).
float SnrRampParameter(int snr);
QColor SnrColour(int snr);

int ChartFontSize(int radius); // chart labels are drawn only above 6
int DiscRadius(int radius);
int DiscFontSize(int radius); // numbers in the discs only above 6

} // namespace satview

class CSatView : public CGauge {
    Q_OBJECT
public:
    // The number printed in the discs: the modes, as the menu numbers them and the settings
    // store them.
    enum DiscNumber : int { ModeSNR = 1, ModePRN = 2 };

    explicit CSatView(QWidget* parent = nullptr);

    // 0 is ignored; any other value is stored (and shows the PRN).
    void SetMode(DiscNumber mode);
    DiscNumber ShownNumber() const { return static_cast<DiscNumber>(Mode()); }
    // When loading settings: stores the mode, nothing else.
    void SetModeRaw(DiscNumber mode);

    // Called after every GSV sentence; the chart follows once the group is complete. The parser
    // is not owned and must outlive the view (or be forgotten with Reset()).
    void SetSatellites(const CNMEAParser& parser);
    const CNMEAParser* Satellites() const { return m_pParser; }

    void Reset() override;
    QString GetValueText() override;
    void DrawFace(CCanvas& canvas) override;
    void DrawPointer(CCanvas& canvas) override;

private:
    // The context menu's choice, by number.
    void SetMode(int mode) override;

    const CNMEAParser* m_pParser = nullptr;
};
