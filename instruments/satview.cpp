#include "instruments/satview.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "base/numtext.h"
#include "nmea/parser.h"
#include "platform/canvas.h"

namespace {

constexpr double kPi = std::numbers::pi;

double Nearest(double x) { return std::floor(x + 0.5); }

const QColor kChartGrey(0x99, 0x99, 0x99);
const CPen kBlackPen{Qt::black, 0, false};
const CPen kNullPen{Qt::black, 0, true};
const CBrush kWhiteBrush{Qt::white, false};
const CBrush kNullBrush{Qt::white, true};

QString Text(const std::string& s) { return QString::fromStdString(s); }

// One mark, outlined in black when used; the number in it where the well is large enough.
void DrawMark(CCanvas& canvas, satview::Mark mark, QPoint c, int m, const QColor& fill, bool outlined)
{
    canvas.SelectBrush(CBrush{fill, false});
    if (mark == satview::Mark::Disc) {
        canvas.SelectPen(outlined ? kBlackPen : kNullPen);
        canvas.Ellipse(c.x() - m, c.y() - m, c.x() + m + 1, c.y() + m + 1);
        return;
    }
    // A pen of the fill colour gives an unused mark the outline's pixels too, so that a mark keeps
    // its size whether used or not.
    canvas.SelectPen(outlined ? kBlackPen : CPen{fill, 0, false});
    canvas.Polygon(satview::MarkOutline(mark, c, m));
}

// The legend: one entry for each system, a grey mark and the system's name, in the corners that
// the round chart leaves free: top left, top right, bottom left, bottom right, then a second row
// in each.
void DrawLegend(CCanvas& canvas, const std::vector<GnssSystem>& systems, int R, int m)
{
    const int fs = std::max(5, satview::ChartFontSize(R) - 1);
    const QFont oldFont = canvas.SelectFont(CCanvas::GaugeFont(fs, 400));
    const int size = 2 * R + 1;
    const int lm = std::max(2, m - 1); // the legend's marks: a little smaller than the satellites'
    const int rowHeight = std::max(2 * lm + 3, canvas.TextSize(QStringLiteral("G")).height());
    for (std::size_t i = 0; i < systems.size(); ++i) {
        const bool right = i % 2 == 1;
        const bool bottom = i % 4 >= 2;
        const int row = static_cast<int>(i / 4);
        const QString name = satview::SystemName(systems[i]);
        const int textWidth = canvas.TextSize(name).width();
        const int top = bottom ? size - (row + 1) * rowHeight : row * rowHeight;
        const int cy = top + rowHeight / 2;
        const int markX = right ? size - 1 - lm - 1 : lm + 1;
        DrawMark(canvas, satview::MarkOf(systems[i]), QPoint(markX, cy), lm, kChartGrey, false);
        const int textLeft = right ? markX - lm - 2 - textWidth : markX + lm + 2;
        canvas.DrawText(name, textLeft, top, textLeft + textWidth, top + rowHeight,
                        CCanvas::Left | CCanvas::VCenter);
    }
    canvas.SelectFont(oldFont);
}

} // namespace

namespace satview {

QPoint DiscOffset(int elevation, int azimuth, int radius)
{
    // In double throughout: the receiver's ints can be anything, and 90 - INT_MIN does not fit.
    double rr = Nearest((90.0 - elevation) * radius * (1.0 / 90.0));
    // Far enough that a bounded disc is still wholly outside the window.
    const double bound = 4.0 * std::max(radius, 0) + 16.0;
    rr = std::clamp(rr, -bound, bound);
    const double a = kPi - azimuth * (kPi / 180.0);
    return QPoint(static_cast<int>(Nearest(rr * std::sin(a))), static_cast<int>(Nearest(rr * std::cos(a))));
}

float SnrRampParameter(int snr) { return static_cast<float>(snr) * 0.02f; }

QColor SnrColour(int snr)
{
    std::uint8_t r = 0, g = 0, b = 0;
    CGauge::RampColour(SnrRampParameter(snr), r, g, b);
    return QColor(r, g, b);
}

int ChartFontSize(int radius)
{
    if (radius <= 0) return 0;
    return static_cast<int>(Nearest(std::sqrt(static_cast<double>(radius))));
}

int DiscRadius(int radius) { return radius > 0 ? radius / 11 : 0; }

int DiscFontSize(int radius)
{
    if (radius <= 0) return 0;
    return static_cast<int>(std::trunc(Nearest(std::sqrt(static_cast<double>(radius)) - 2.0)));
}

Mark MarkOf(GnssSystem system)
{
    switch (system) {
    case GNSS_GPS: return Mark::Disc;
    case GNSS_GLONASS: return Mark::Square;
    case GNSS_GALILEO: return Mark::Diamond;
    case GNSS_BEIDOU: return Mark::TriangleUp;
    case GNSS_QZSS: return Mark::TriangleDown;
    case GNSS_NAVIC: return Mark::Cross;
    case GNSS_UNKNOWN: break;
    }
    return Mark::Hexagon;
}

std::vector<QPointF> MarkOutline(Mark mark, QPoint centre, int m)
{
    const double x = centre.x(), y = centre.y();
    // The square sits a little inside the disc's box and the thinner shapes reach a pixel beyond
    // it, so that each covers about as much sky as the disc.
    const int shrink = m / 5, narrow = std::max(1, m / 2);
    // s: the disc's radius, l: a pixel beyond, q: the square's half side, a: half a narrow part.
    const double s = m, l = m + 1, q = m - shrink, a = narrow;
    switch (mark) {
    case Mark::Disc: return {};
    case Mark::Square: return {{x - q, y - q}, {x + q, y - q}, {x + q, y + q}, {x - q, y + q}};
    case Mark::Diamond: return {{x, y - l}, {x + l, y}, {x, y + l}, {x - l, y}};
    case Mark::TriangleUp: return {{x, y - l}, {x + l, y + s}, {x - l, y + s}};
    case Mark::TriangleDown: return {{x - l, y - s}, {x + l, y - s}, {x, y + l}};
    case Mark::Cross:
        return {{x - a, y - l}, {x + a, y - l}, {x + a, y - a}, {x + l, y - a}, {x + l, y + a}, {x + a, y + a},
                {x + a, y + l}, {x - a, y + l}, {x - a, y + a}, {x - l, y + a}, {x - l, y - a}, {x - a, y - a}};
    case Mark::Hexagon:
        return {{x - l, y}, {x - a, y - s}, {x + a, y - s}, {x + l, y}, {x + a, y + s}, {x - a, y + s}};
    }
    return {};
}

QString SystemName(GnssSystem system)
{
    switch (system) {
    case GNSS_GPS: return QStringLiteral("GPS");
    case GNSS_GLONASS: return QStringLiteral("GLO");
    case GNSS_GALILEO: return QStringLiteral("GAL");
    case GNSS_BEIDOU: return QStringLiteral("BDS");
    case GNSS_QZSS: return QStringLiteral("QZSS");
    case GNSS_NAVIC: return QStringLiteral("NavIC");
    case GNSS_UNKNOWN: break;
    }
    return QStringLiteral("?");
}

std::vector<GnssSystem> SystemsIn(const CSky& sky)
{
    bool present[GNSS_NAVIC + 1] = {};
    for (const CSkySatellite& sat : sky.Satellites()) {
        const int system = sat.m_nSystem >= GNSS_GPS && sat.m_nSystem <= GNSS_NAVIC ? sat.m_nSystem : GNSS_UNKNOWN;
        present[system] = true;
    }
    std::vector<GnssSystem> systems;
    for (int system = GNSS_GPS; system <= GNSS_NAVIC; ++system)
        if (present[system]) systems.push_back(static_cast<GnssSystem>(system));
    if (present[GNSS_UNKNOWN]) systems.push_back(GNSS_UNKNOWN);
    return systems;
}

CSky GpsSky(const CNMEAParser& parser)
{
    CSky sky;
    const CGSVSentence& gsv = parser.m_gsv;
    // m_nInView is as received and may exceed the table.
    const int count = gsv.UsableCount();
    sky.m_satellites.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const CSatellite& sat = gsv.m_sats[i];
        sky.m_satellites.push_back({GNSS_GPS, sat.m_nPRN, sat.m_nElevation, sat.m_nAzimuth, sat.m_nSNR,
                                    parser.m_gsa.IsUsed(sat.m_nPRN)});
    }
    sky.m_nInView = gsv.m_nInView;
    sky.m_nUsed = parser.m_gga.m_nSatsUsed;
    return sky;
}

CSky ShownSky(const CNMEAParser& parser)
{
    // With only the GPS talker the parser's sky holds the same, but made once a group is complete;
    // the tables are read live, as the chart always read them.
    return parser.m_bAllSystems ? parser.Sky() : GpsSky(parser);
}

void DrawSky(CCanvas& canvas, const CSky& sky, int R, bool showPRN, bool night)
{
    if (R <= 0) return;
    const int m = DiscRadius(R);
    const int fs = DiscFontSize(R);
    const bool numbers = fs > 6;
    const CPen oldPen = canvas.SelectPen(kBlackPen);
    const CBrush oldBrush = canvas.SelectBrush(kWhiteBrush);
    QFont oldFont;
    if (numbers) oldFont = canvas.SelectFont(CCanvas::GaugeFont(fs, 400));
    canvas.SetBkMode(CCanvas::BkMode::Transparent);
    // At night the discs turn bright red: black numbers would be red on red, white ones are cut
    // out of them.
    if (night) canvas.SetTextColor(Qt::white);

    // Discs alone need no legend: a sky of GPS is drawn as it always was.
    const std::vector<GnssSystem> systems = SystemsIn(sky);
    if (!systems.empty() && systems != std::vector<GnssSystem>{GNSS_GPS}) DrawLegend(canvas, systems, R, m);

    for (const CSkySatellite& sat : sky.Satellites()) {
        const QPoint c = QPoint(R, R) + DiscOffset(sat.m_nElevation, sat.m_nAzimuth, R);
        DrawMark(canvas, MarkOf(sat.m_nSystem), c, m, SnrColour(sat.m_nSNR), sat.m_bUsed);
        if (numbers) {
            const int shown = showPRN ? sat.m_nPRN : sat.m_nSNR;
            canvas.DrawText(Text(tervion::Format("%d", shown)), c.x() - m, c.y() - m, c.x() + m + 2, c.y() + m + 1);
        }
    }

    canvas.SetBkMode(CCanvas::BkMode::Opaque);
    if (night) canvas.SetTextColor(Qt::black);
    if (numbers) canvas.SelectFont(oldFont);
    canvas.SelectPen(oldPen);
    canvas.SelectBrush(oldBrush);
}

} // namespace satview

CSatView::CSatView(QWidget* parent) : CGauge(QStringLiteral("Satellites"), parent)
{
    m_nMode = ModeSNR;
    m_modeItems << QStringLiteral("Signal To Noise Ratio") << QStringLiteral("Pseudo Random Noise ID");
}

void CSatView::SetMode(DiscNumber mode) { CGauge::SetMode(mode); }

void CSatView::SetMode(int mode) { SetMode(static_cast<DiscNumber>(mode)); }

void CSatView::SetModeRaw(DiscNumber mode) { CGauge::SetModeRaw(mode); }

void CSatView::SetSatellites(const CNMEAParser& parser)
{
    // Mid-group the table mixes two groups: wait for the group's last message.
    if (parser.m_gsv.m_bMore) return;
    m_pParser = &parser;
    update();
}

void CSatView::Reset()
{
    m_pParser = nullptr;
    update();
}

QString CSatView::GetValueText()
{
    if (!m_pParser) return QStringLiteral("No Satellites in view");
    const CSky sky = satview::ShownSky(*m_pParser);
    return Text(tervion::Format("%d of %d sats in use", sky.Used(), sky.InView()));
}

void CSatView::DrawFace(CCanvas& canvas)
{
    const int R = m_nRadius;
    if (R <= 0) return;

    const CPen greyPen{kChartGrey, 1, false};
    const CPen oldPen = canvas.SelectPen(greyPen);
    const CBrush oldBrush = canvas.SelectBrush(kNullBrush);
    const int fs = satview::ChartFontSize(R);
    const bool labels = fs > 6;
    QFont oldFont;
    if (labels) oldFont = canvas.SelectFont(CCanvas::GaugeFont(fs, 400));

    // The 60 and 30 degree elevation circles; the well's edge is the horizon.
    // Whole pixels, as the circles have always been drawn.
    const int third = R / 3;
    const double d = third;
    for (int k = 1; k <= 2; ++k) {
        const int lt = R - static_cast<int>(Nearest(k * d));
        const int rb = R + static_cast<int>(std::floor(k * d + 1.5));
        canvas.Ellipse(lt, lt, rb, rb);
    }

    // Six diameters (spokes every 30 degrees) with the azimuth labels in tens of degrees at five
    // sixths of the radius.
    static const char* const kAzimuths[6] = {"N", "6", "12", "S", "24", "30"};
    for (int j = 0; j < 6; ++j) {
        const double a = j * (-kPi / 6);
        const int X = static_cast<int>(Nearest(R * std::cos(a)));
        const int Y = static_cast<int>(Nearest(R * std::sin(a)));
        canvas.SelectPen(greyPen);
        canvas.Line(R + Y, R + X, R - Y, R - X);
        if (labels && j % 2 == 0) {
            const int lx = (5 * Y) / 6;
            const int ly = (5 * X) / 6;
            canvas.SelectPen(kBlackPen);
            canvas.DrawText(QString::fromLatin1(kAzimuths[j / 2 + 3]), lx, R + ly - fs, lx + 2 * R, R + ly + fs);
            canvas.DrawText(QString::fromLatin1(kAzimuths[j / 2]), -lx, R - ly - fs, 2 * R - lx, R - ly + fs);
        }
    }

    canvas.SelectPen(kBlackPen);
    if (labels) {
        // On the left crossing of each ring with the horizontal axis.
        for (int i = 1; i <= 2; ++i) {
            canvas.DrawText(i == 1 ? QStringLiteral("60") : QStringLiteral("30"),
                            static_cast<int>(Nearest(R - (i + 1) * d)), R - fs,
                            static_cast<int>(Nearest(R - (i - 1) * d)), R + fs);
        }
        canvas.SelectFont(oldFont);
    }
    canvas.SelectPen(oldPen);
    canvas.SelectBrush(oldBrush);
}

void CSatView::DrawPointer(CCanvas& canvas)
{
    if (!m_pParser || m_nRadius <= 0) return;
    satview::DrawSky(canvas, satview::ShownSky(*m_pParser), m_nRadius, ShownNumber() != ModeSNR, m_bNightMode);
}
