#include "instruments/gauge.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTapAndHoldGesture>

#include <cmath>
#include <numbers>
#include <vector>

#include "base/numtext.h"
#include "instruments/nightink.h"
#include "instruments/pagepicture.h"
#include "instruments/tickring.h"
#include "platform/canvas.h"
#include "platform/popupmenu.h"

namespace {

// A press held this long without moving opens the context menu.
constexpr std::chrono::milliseconds kHold{500};
// How far a held press may wander (logical pixels) and still count as held.
constexpr int kHoldSlop = 6;
// The veil of a stale instrument.
const QColor kStaleVeil(160, 160, 160, 150);

int Nearest(double x) { return static_cast<int>(std::floor(x + 0.5)); }

QString FromFormat(const std::string& text) { return QString::fromStdString(text); }

} // namespace

CGauge::CGauge(const QString& caption, QWidget* parent, platform::ITimeSource& time)
    : QWidget(parent), m_strCaption(caption), m_pHoldTimer(time.CreateTimer([this] { OnHoldTimer(); }))
{
    setWindowTitle(caption);
    // Every pixel comes from the rendered image: nothing is erased before a paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    grabGesture(Qt::TapAndHoldGesture);
    SyncGeometry();
}

CGauge::~CGauge() = default;

// --- virtual operations ---

void CGauge::AddInfoItems(QStringList& items) { items << GetValueText(); }

void CGauge::OnMenuCommand(int) {}

void CGauge::Reset() { SetValue(0.0); }

QString CGauge::GetValueText() { return BaseValueText(m_dValue); }

void CGauge::SetValue(double value)
{
    if (value == m_dValue) return;
    m_dValue = value;
    update();
}

void CGauge::SetMode(int mode)
{
    if (mode == 0) return;
    m_nMode = static_cast<std::int8_t>(mode);
    update();
}

void CGauge::FormatDigital(QString& out) { out = BaseDigitalText(m_dValue); }

void CGauge::ShowContextMenu(QPoint globalPos)
{
    std::vector<platform::PopupItem> items;
    int id = 1;
    auto addItem = [&](const QString& text, bool checked) {
        platform::PopupItem item;
        item.id = id++;
        item.text = text;
        item.checked = checked;
        items.push_back(item);
    };
    auto addSeparator = [&] {
        platform::PopupItem item;
        item.separator = true;
        items.push_back(item);
    };

    for (int i = 0; i < m_modeItems.size(); ++i) addItem(m_modeItems[i], i + 1 == m_nMode);
    if (!m_modeItems.isEmpty()) addSeparator();
    if (m_bOffersDigital) {
        addItem(QStringLiteral("Analog"), !m_bDigital);
        addItem(QStringLiteral("Digital"), m_bDigital);
        addSeparator();
    }
    for (const QString& command : m_commandItems) addItem(command, false);
    if (!m_commandItems.isEmpty()) addSeparator();
    QStringList info;
    AddInfoItems(info);
    for (const QString& line : info) addItem(line, false);

    const int chosen = platform::TrackPopupMenu(this, items, globalPos);
    const int modes = static_cast<int>(m_modeItems.size());
    // A dismissed menu answers 0, which every branch below leaves alone (SetMode ignores 0 and no
    // command has an index of 0 or below).
    if (chosen != m_nMode && chosen <= modes) SetMode(chosen);
    if (m_bOffersDigital && chosen - modes > 0 && chosen - modes < 3) SetDigital(chosen - modes - 1);
    OnMenuCommand(static_cast<std::int8_t>(chosen - modes - (m_bOffersDigital ? 2 : 0)));
}

void CGauge::DrawFace(CCanvas& canvas) { DrawTickRing(canvas, m_nDivisions * m_nDivisions / 2, m_nDivisions); }

void CGauge::DrawDigital(CCanvas& canvas)
{
    const QFont previous = canvas.SelectFont(CCanvas::GaugeFont(m_nRadius / 2, 400));
    QString text;
    FormatDigital(text);
    canvas.DrawText(text, m_clientRect.left(), m_clientRect.top(), m_clientRect.left() + m_clientRect.width(),
                    m_clientRect.top() + m_clientRect.height(), CCanvas::Center | CCanvas::VCenter);
    canvas.SelectFont(previous);
}

void CGauge::DrawStatic(CCanvas& canvas)
{
    const QPoint origin = PictureOrigin();
    canvas.BlitFrom(pagepicture::Picture(m_nBackgroundId, canvas.DevicePixelRatio()), origin.x(), origin.y());
    DrawFace(canvas);
}

void CGauge::DrawPointer(CCanvas&) {}

// --- non-virtual ---

void CGauge::SetNightMode(bool on, bool redraw)
{
    m_bNightMode = on;
    if (redraw) update();
}

void CGauge::SetDigital(int digital)
{
    const bool on = digital != 0;
    if (on == m_bDigital) return;
    m_bDigital = on;
    InvalidateStatic();
}

void CGauge::SetModeRaw(int mode) { m_nMode = static_cast<std::int8_t>(mode); }

void CGauge::SetBackgroundId(int id)
{
    m_nBackgroundId = id;
    InvalidateStatic();
}

void CGauge::DrawTickRing(CCanvas& canvas, int ticksPerHalfTurn, int divisions) const
{
    if (ticksPerHalfTurn <= 0) return;
    const int ctr = m_nRadius;
    const int outer = m_nRadius - 1;
    const CPen majorPen{Qt::black, m_nRadius / 30};
    const CPen middlePen{QColor(0x00, 0x00, 0xFF), m_nRadius / 30};
    const CPen minorPen{QColor(0xAA, 0xAA, 0xAA), 1};
    const int majorLength = static_cast<int>(std::floor(outer / 9.0 + 0.5));
    const int minorLength = static_cast<int>(std::floor(outer / 14.0 + 0.5));

    const CPen previous = canvas.SelectPen(minorPen);
    for (int i = 0; i < ticksPerHalfTurn; ++i) {
        const double a = i * (-std::numbers::pi / ticksPerHalfTurn);
        int length = minorLength;
        switch (ClassifyTick(i, divisions)) {
        case TickKind::Major:
            canvas.SelectPen(majorPen);
            length = majorLength;
            break;
        case TickKind::Middle: canvas.SelectPen(middlePen); break;
        case TickKind::Minor: canvas.SelectPen(minorPen); break;
        }
        const double s = std::sin(a);
        const double c = std::cos(a);
        const int ox = Nearest(outer * s), oy = Nearest(outer * c);
        const int ix = Nearest((outer - length) * s), iy = Nearest((outer - length) * c);
        canvas.Line(ctr + ox, ctr + oy, ctr + ix, ctr + iy);
        canvas.Line(ctr - ox, ctr - oy, ctr - ix, ctr - iy);
    }
    canvas.SelectPen(previous);
}

QString CGauge::BaseValueText(double value)
{
    if (value < 1.0) return FromFormat(tervion::Format("%.2f", value));
    if (value < 10000.0) return FromFormat(tervion::Format("%.4g", value));
    return FromFormat(tervion::Format("%.0f", value));
}

QString CGauge::BaseDigitalText(double value)
{
    if (value < 10) return FromFormat(tervion::Format("%.3f", value));
    if (value < 100) return FromFormat(tervion::Format("%.2f", value));
    if (value < 1000) return FromFormat(tervion::Format("%.1f", value));
    return FromFormat(tervion::Format("%.0f", value));
}

void CGauge::RampColour(float t, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue)
{
    static constexpr std::uint8_t kColours[5][3] = {
        {0xFF, 0x00, 0x00}, {0xFF, 0x66, 0x00}, {0xFF, 0xFF, 0x00}, {0x66, 0xFF, 0x00}, {0x00, 0xFF, 0x00}};
    if (!(t > 0.0f)) t = 0.0f; // NaN counts as 0 too
    if (t > 1.0f) t = 1.0f;
    const float x = 4.0f * t;
    const int k = static_cast<int>(std::floor(x));
    if (k >= 4) {
        red = kColours[4][0];
        green = kColours[4][1];
        blue = kColours[4][2];
        return;
    }
    const float f = x - static_cast<float>(k);
    auto mix = [&](int channel) {
        const float from = kColours[k][channel];
        const float to = kColours[k + 1][channel];
        return static_cast<std::uint8_t>(static_cast<int>(from + (to - from) * f));
    };
    red = mix(0);
    green = mix(1);
    blue = mix(2);
}

// --- painting ---

void CGauge::SyncGeometry()
{
    m_clientRect = QRect(0, 0, width(), height());
    m_nRadius = (width() - 1) / 2;
}

QPoint CGauge::PictureOrigin() const
{
    // The parent is the page, whose origin is the picture's origin.
    return parentWidget() ? geometry().topLeft() : QPoint(0, 0);
}

bool CGauge::StaticIsCurrent(qreal dpr) const
{
    return m_pStatic && !m_bStaticDirty && m_pStatic->Size() == size() &&
           m_pStatic->DevicePixelRatio() == dpr && m_staticOrigin == PictureOrigin();
}

QImage CGauge::Render(qreal dpr)
{
    SyncGeometry();
    if (width() <= 0 || height() <= 0) return QImage();
    if (dpr <= 0.0) dpr = devicePixelRatioF();
    if (!StaticIsCurrent(dpr)) {
        m_pStatic.reset();
        m_pStatic = std::make_unique<CCanvas>(size(), dpr);
        m_staticOrigin = PictureOrigin();
        DrawStatic(*m_pStatic);
        m_bStaticDirty = false;
        ++m_nStaticRenders;
    }

    CCanvas work(size(), dpr);
    work.Blit(*m_pStatic);
    if (m_bDigital)
        DrawDigital(work);
    else
        DrawPointer(work);
    QImage image = work.Image();
    if (m_bStale) {
        // Over the finished image: the veil washes the face out towards grey and keeps the last
        // reading legible. Only the round face: the page picture around it stays as it is.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kStaleVeil);
        const int diameter = 2 * Radius() + 1;
        painter.drawEllipse(QRect(0, 0, diameter, diameter));
    }
    // Night is the day picture in red, veil included: a stale face shows as a dim red disc with
    // dimmer print, as the grey one does by day.
    if (m_bNightMode) image = nightink::Night(image);
    return image;
}

void CGauge::SetStale(bool stale)
{
    if (stale == m_bStale) return;
    m_bStale = stale;
    update();
}

void CGauge::InvalidateStatic()
{
    m_bStaticDirty = true;
    update();
}

void CGauge::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // At the scale the page is shown at, so that a window larger than the page stays sharp.
    const qreal dpr = CCanvas::PaintRatio(painter);
    // A thin strip along the edge is a neighbour's repaint spilling over (the fit view widens
    // what it exposes by a pixel): nothing asked this gauge to change, or its update would have
    // exposed all of it, so the last image serves while its size and scale hold.
    const QRect strip = event->rect();
    const bool spill = (strip.width() <= kSpillWidth || strip.height() <= kSpillWidth) && strip != rect();
    if (!spill || m_lastImage.isNull() || m_lastImage.devicePixelRatio() != dpr ||
        m_lastImage.deviceIndependentSize() != QSizeF(size()))
        m_lastImage = Render(dpr);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), m_lastImage);
}

void CGauge::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    SyncGeometry();
    m_bStaticDirty = true;
}

// --- tap and tap-and-hold ---

void CGauge::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // A right click is the desktop's tap-and-hold: the menu at once, and no tap after it.
        m_pHoldTimer->Stop();
        m_bPressed = false;
        m_bHeld = false;
        event->accept();
        ShowContextMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->position().toPoint();
        m_bPressed = true;
        m_bHeld = false;
        m_pHoldTimer->Start(kHold, false);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CGauge::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bPressed && m_pHoldTimer->IsActive() &&
        (event->position().toPoint() - m_pressPos).manhattanLength() > kHoldSlop) {
        // Moved away: no longer a hold, but its release is still a tap.
        m_pHoldTimer->Stop();
    }
    QWidget::mouseMoveEvent(event);
}

void CGauge::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pHoldTimer->Stop();
    const bool wasHold = m_bHeld;
    m_bPressed = false;
    m_bHeld = false;
    event->accept();
    if (!wasHold) emit Tapped(m_nPosition, this);
}

void CGauge::OnHoldTimer()
{
    if (!m_bPressed) return;
    m_bHeld = true;
    ShowContextMenu(mapToGlobal(m_pressPos));
}

bool CGauge::event(QEvent* event)
{
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* hold = static_cast<QTapAndHoldGesture*>(gestures->gesture(Qt::TapAndHoldGesture))) {
            gestures->accept(hold);
            // The gesture recogniser also watches mouse presses: a press that our own timer
            // already answered, or one that moved away, opens nothing more.
            const bool pressMoved = m_bPressed && !m_pHoldTimer->IsActive() && !m_bHeld;
            if (hold->state() == Qt::GestureFinished && !m_bHeld && !pressMoved) {
                m_pHoldTimer->Stop();
                m_bHeld = m_bPressed; // its release (if a mouse press goes with it) is no tap
                ShowContextMenu(hold->position().toPoint());
            }
        }
        return true;
    }
    if (event->type() == QEvent::ScreenChangeInternal) {
        // Another pixel ratio: Render notices it and renders the static layer again.
        update();
    }
    return QWidget::event(event);
}
