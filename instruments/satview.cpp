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
    return Text(tervion::Format("%d of %d sats in use", m_pParser->m_gga.m_nSatsUsed, m_pParser->m_gsv.m_nInView));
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
    const int R = m_nRadius;
    if (!m_pParser || R <= 0) return;

    const int m = satview::DiscRadius(R);
    const int fs = satview::DiscFontSize(R);
    const bool numbers = fs > 6;
    const CPen oldPen = canvas.SelectPen(kBlackPen);
    const CBrush oldBrush = canvas.SelectBrush(kWhiteBrush);
    QFont oldFont;
    if (numbers) oldFont = canvas.SelectFont(CCanvas::GaugeFont(fs, 400));
    canvas.SetBkMode(CCanvas::BkMode::Transparent);

    const CGSVSentence& gsv = m_pParser->m_gsv;
    const CGSASentence& gsa = m_pParser->m_gsa;
    // m_nInView is as received and may exceed the table.
    const int count = gsv.UsableCount();
    for (int i = 0; i < count; ++i) {
        const CSatellite& sat = gsv.m_sats[i];
        const QPoint off = satview::DiscOffset(sat.m_nElevation, sat.m_nAzimuth, R);
        canvas.SelectBrush(CBrush{satview::SnrColour(sat.m_nSNR), false});
        canvas.SelectPen(gsa.IsUsed(sat.m_nPRN) ? kBlackPen : kNullPen);
        const int left = R - m + off.x();
        const int top = R - m + off.y();
        const int right = R + m + off.x() + 1;
        const int bottom = R + m + off.y() + 1;
        canvas.Ellipse(left, top, right, bottom);
        if (numbers) {
            const int shown = ShownNumber() == ModeSNR ? sat.m_nSNR : sat.m_nPRN;
            canvas.DrawText(Text(tervion::Format("%d", shown)), left, top, right + 1, bottom);
        }
    }

    canvas.SetBkMode(CCanvas::BkMode::Opaque);
    if (numbers) canvas.SelectFont(oldFont);
    canvas.SelectPen(oldPen);
    canvas.SelectBrush(oldBrush);
}
