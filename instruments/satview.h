// The sky chart of the satellites in view: the circle is the horizon, the centre the zenith, north
// up and azimuth clockwise. Each satellite is a mark coloured by its signal-to-noise ratio (red
// weak, green strong); the ones used in the fix are outlined in black. A GPS satellite is a disc;
// the other systems have marks of their own, named in a small legend in the corners of the well
// whenever a satellite of another system than GPS is in view. Larger wells print the SNR or the PRN in the
// marks, as the context menu chooses. No digital presentation.
#pragma once

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <vector>

#include "instruments/gauge.h"
#include "nmea/sky.h"

class CCanvas;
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

// The shape of each system's mark, all of about a disc's size so that none hides the others.
enum class Mark { Disc, Square, Diamond, TriangleUp, TriangleDown, Cross, Hexagon };
Mark MarkOf(GnssSystem system);
// The corners of a mark centred on a pixel, in pixel coordinates (a corner on a pixel covers it);
// m is the disc radius. Empty for the disc, which is an ellipse.
std::vector<QPointF> MarkOutline(Mark mark, QPoint centre, int m);
// The legend's short name of a system ("GPS", "GLO", "GAL", "BDS", "QZSS", "NavIC", "?").
QString SystemName(GnssSystem system);
// The systems of a sky, each once, in the order of GnssSystem.
std::vector<GnssSystem> SystemsIn(const CSky& sky);

// The sky the GPS talker alone gives: the GSV table in its order, each satellite used when the
// latest GSA names its PRN; the counts GGA's satellites used and GSV's in view, as received. This
// is what the chart has always shown.
CSky GpsSky(const CNMEAParser& parser);
// What the chart shows: the parser's sky of every system when it reads them all, else GpsSky.
CSky ShownSky(const CNMEAParser& parser);

// The marks of a sky over a chart of the given radius, and the legend unless it holds GPS
// satellites only; what DrawPointer draws over the chart. At night the numbers are cut out of the
// marks (the night red turns the marks bright).
void DrawSky(CCanvas& canvas, const CSky& sky, int radius, bool showPRN, bool night = false);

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
    // is not owned and must outlive the view (or be forgotten with Reset()). It draws the
    // parser's sky of every system when the parser reads them all, else the GPS tables.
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
