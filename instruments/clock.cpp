/*
 * Shows a UTC time of day as hands or digits, in local time or UTC. The gauge's value stays in UTC
 * seconds; Displayed converts it afresh for the texts, the digital seconds and the hands, so a new
 * mode or bias needs no new value. DisplayedTime does the rounding, shifting and wrapping in one
 * place, which keeps the readouts in step. The drawing methods put back the fonts, pens and
 * brushes they select.
 */
#include "instruments/clock.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>

#include "base/numtext.h"
#include "platform/canvas.h"

namespace {

constexpr long long kSecondsPerDay = 86400;
const double kPi = std::acos(-1.0);
const QColor kCaptionBlue(0x00, 0x66, 0xCC);

int Nearest(double x) { return static_cast<int>(std::floor(x + 0.5)); }

int ArialSize(int radius) { return static_cast<int>(std::floor(std::sqrt(static_cast<double>(radius)) + 1.5)); }

long long PositiveMod(long long a, long long m)
{
    // The remainder takes the sign of a, so a time before midnight needs m added: -3600 becomes
    // 82800, which is 23:00. m must be positive.
    const long long r = a % m;
    return r < 0 ? r + m : r;
}

// A hand of length len at angle a (0 straight up, clockwise), from its tip to a short tail.
void DrawHand(CCanvas& canvas, int r, int len, double a)
{
    // Canvas y grows downwards, so an angle of pi points straight up, to (r, r - len), and pi / 2
    // points right. Callers therefore pass pi minus the clockwise angle from twelve.
    const double sx = std::sin(a);
    const double cy = std::cos(a);
    canvas.Line(r + Nearest(len * sx), r + Nearest(len * cy), r - Nearest(0.2 * len * sx),
                r - Nearest(0.2 * len * cy));
}

} // namespace

namespace clockface {

CClockTime DisplayedTime(double utcSeconds, Mode mode, int biasMinutes)
{
    // A receiver's time field can be anything; a huge double must not reach an integer cast.
    double value = std::isfinite(utcSeconds) ? utcSeconds : 0.0;
    // This bounds the value to less than a day either way, so the cast below fits. The sign
    // survives and is dealt with by PositiveMod.
    value = std::fmod(value, static_cast<double>(kSecondsPerDay));
    long long s = static_cast<long long>(std::floor(value + 0.5));
    // Local time is UTC minus the bias: 23:30 UTC (84600) with bias -60 becomes 88200, which wraps
    // to 1800, or 00:30.
    if (mode == LocalTime) s -= static_cast<long long>(biasMinutes) * 60;
    // 23:59:59.5 rounds into the next day in UTC mode as well.
    s = PositiveMod(s, kSecondsPerDay);
    CClockTime t;
    t.hours = static_cast<int>(s / 3600);
    t.minutes = static_cast<int>((s % 3600) / 60);
    t.seconds = static_cast<int>((s % 3600) % 60);
    return t;
}

int TimeZoneBias(const QTimeZone& zone, const QDateTime& when)
{
    // With a bias of 0, local time then reads the same as UTC.
    if (!zone.isValid()) return 0;
    // Daylight saving is included when it is in force at that moment.
    return -zone.offsetFromUtc(when) / 60;
}

int SystemTimeZoneBias() { return TimeZoneBias(QTimeZone::systemTimeZone(), QDateTime::currentDateTimeUtc()); }

} // namespace clockface

CClock::CClock(QWidget* parent)
    : CGauge(QStringLiteral("Time"), parent), m_nBias(clockface::SystemTimeZoneBias())
{
    m_nDivisions = 15;
    m_nMode = clockface::LocalTime;
    m_modeItems = {QStringLiteral("Local Time"), QStringLiteral("UTC Time")};
    m_bOffersDigital = true;
    m_bDigital = false;
}

// The qualified call avoids virtual dispatch, which would come back through SetMode(int) to this
// method without end.
void CClock::SetMode(clockface::Mode mode) { CGauge::SetMode(mode); }

// The cast selects the Mode overload; with a plain int this method would call itself.
void CClock::SetMode(int mode) { SetMode(static_cast<clockface::Mode>(mode)); }

void CClock::SetModeRaw(clockface::Mode mode) { CGauge::SetModeRaw(mode); }

void CClock::SetBias(int minutes)
{
    if (minutes == m_nBias) return;
    m_nBias = minutes;
    update();
}

CClockTime CClock::Displayed() const { return clockface::DisplayedTime(Value(), TimeMode(), m_nBias); }

QString CClock::GetValueText()
{
    const CClockTime t = Displayed();
    return QString::fromStdString(tervion::Format("%02d:%02d:%02d", t.hours, t.minutes, t.seconds));
}

void CClock::FormatDigital(QString& out)
{
    // The seconds are left out because DrawDigital adds them in smaller type below.
    const CClockTime t = Displayed();
    out = QString::fromStdString(tervion::Format("%02d:%02d", t.hours, t.minutes));
}

void CClock::DrawFace(CCanvas& canvas) { DrawTickRing(canvas, 30, 15); }

void CClock::DrawStatic(CCanvas& canvas)
{
    CGauge::DrawStatic(canvas); // background cut-out and DrawFace
    const int r = Radius();
    if (IsDigital()) {
        const QFont previous = canvas.SelectFont(CCanvas::GaugeFont(r / 5, 400));
        canvas.SetTextColor(kCaptionBlue);
        canvas.SetBkMode(CCanvas::BkMode::Transparent);
        const float fr = static_cast<float>(r);
        canvas.DrawText(Caption(), 0, 0, m_clientRect.width(), static_cast<int>(fr - 0.125f * fr + 1.0f));
        canvas.SelectFont(previous);
        return;
    }
    canvas.SetBkMode(CCanvas::BkMode::Transparent);
    const QFont previous = canvas.SelectFont(CCanvas::GaugeFont(ArialSize(r), 400));
    canvas.SetTextColor(Qt::black);
    const int k = r / 4;
    // Each numeral is centred in a box of half-width k, and this radius keeps the box inside the
    // rim: for r = 80, k is 20, rho is 59 and the box of the 12 starts at y = 1.
    const int rho = (r - 1) - k;
    for (int n = 12; n >= 1; --n) {
        // Here x is the vertical offset and y the horizontal one, as the DrawText arguments show.
        // For n = 12 the cosine is -1, which is the top; for n = 3 the sine is 1, which is the
        // right.
        const double a = -n * kPi / 6.0 - kPi;
        const int x = Nearest(rho * std::cos(a));
        const int y = Nearest(rho * std::sin(a));
        canvas.DrawText(QString::fromStdString(tervion::Format("%d", n)), r - k + y + 1, r - k + x,
                        r + k + y + 1, r + k + x);
    }
    canvas.SetTextColor(kCaptionBlue);
    canvas.DrawText(Caption(), 1, r, 2 * r + 1, r + 2 * (r / 3));
    canvas.SelectFont(previous);
}

void CClock::DrawDigital(CCanvas& canvas)
{
    CGauge::DrawDigital(canvas); // hours and minutes, large, in the middle
    const int r = Radius();
    const QFont previous = canvas.SelectFont(CCanvas::GaugeFont(r / 4, 400));
    canvas.SetTextColor(kCaptionBlue);
    canvas.SetBkMode(CCanvas::BkMode::Transparent);
    const float fr = static_cast<float>(r);
    canvas.DrawText(QString::fromStdString(tervion::Format("%02d", Displayed().seconds)), 0,
                    static_cast<int>(fr + 0.125f * fr), m_clientRect.width(), m_clientRect.height());
    canvas.SetBkMode(CCanvas::BkMode::Opaque);
    canvas.SetTextColor(Qt::black);
    canvas.SelectFont(previous);
}

void CClock::DrawPointer(CCanvas& canvas)
{
    const int r = Radius();
    const CClockTime t = Displayed();
    const double as = kPi - t.seconds * kPi / 30.0;
    const double am = kPi - t.minutes * kPi / 30.0;
    // The hour hand creeps with the minutes: 15:30 gives 15.5, folded to 3.5, or 105 degrees
    // clockwise. Exactly 12.0 is not folded, but a full turn points up as well.
    double h = t.minutes * (1.0 / 60.0) + t.hours;
    if (h > 12.0) h -= 12.0;
    const double ah = kPi - h * kPi / 6.0;

    // The longest hand is drawn first and the hub last, so the shorter hands stay visible on top
    // and the hub covers the point where they cross.
    const CPen previousPen = canvas.SelectPen(CPen{Qt::black, 0});
    DrawHand(canvas, r, 9 * r / 10, as);
    canvas.SelectPen(CPen{QColor(0x00, 0x00, 0xFF), r / 30});
    DrawHand(canvas, r, 17 * r / 20, am);
    canvas.SelectPen(CPen{QColor(0xFF, 0x00, 0x00), r / 30});
    DrawHand(canvas, r, r / 2, ah);
    canvas.SelectPen(CPen{Qt::black, 0});
    const CBrush previousBrush = canvas.SelectBrush(CBrush{QColor(0xFF, 0xFF, 0x00)});
    const int hub = r / 11;
    canvas.Ellipse(r - hub, r - hub, r + hub, r + hub);
    canvas.SelectBrush(previousBrush);
    canvas.SelectPen(previousPen);
}
