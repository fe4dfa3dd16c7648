#include "platform/canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

// Integer coordinates name the centre of a logical pixel (x + 0.5); rectangle edges lie between
// pixels. With that convention a pen of one logical pixel covers exactly the device pixels of the
// pixel it names at any device pixel ratio, and a rectangle (l, t, r, b) covers l..r-1, t..b-1.
namespace {

constexpr qreal kCentre = 0.5;

QPointF Centre(qreal x, qreal y) { return QPointF(x + kCentre, y + kCentre); }

QSize DeviceSize(QSize size, qreal dpr)
{
    return QSize(std::max(0, qRound(size.width() * dpr)), std::max(0, qRound(size.height() * dpr)));
}

} // namespace

CCanvas::CCanvas(QSize size, qreal dpr)
    : m_size(size.expandedTo(QSize(0, 0))),
      m_dpr(dpr > 0 ? dpr : 1.0),
      // Opaque pixels only: the exclusive-or of night mode then complements colours, never alpha.
      m_image(DeviceSize(m_size, m_dpr), QImage::Format_RGB32),
      m_font(GaugeFont(9, 400))
{
    m_image.setDevicePixelRatio(m_dpr);
    m_image.fill(Qt::white);
}

CCanvas::~CCanvas() { EndPainting(); }

const QImage& CCanvas::Image() const
{
    EndPainting();
    return m_image;
}

QPainter& CCanvas::Painter()
{
    if (!m_painter) m_painter = new QPainter(&m_image);
    m_painter->setCompositionMode(m_xor ? QPainter::RasterOp_SourceXorDestination
                                        : QPainter::CompositionMode_SourceOver);
    m_painter->setRenderHint(QPainter::Antialiasing, m_antialias);
    return *m_painter;
}

void CCanvas::EndPainting() const
{
    if (!m_painter) return;
    m_painter->end();
    delete m_painter;
    m_painter = nullptr;
}

CPen CCanvas::SelectPen(const CPen& pen)
{
    CPen previous = m_pen;
    m_pen = pen;
    return previous;
}

CBrush CCanvas::SelectBrush(const CBrush& brush)
{
    CBrush previous = m_brush;
    m_brush = brush;
    return previous;
}

QFont CCanvas::SelectFont(const QFont& font)
{
    QFont previous = m_font;
    m_font = font;
    return previous;
}

void CCanvas::ApplyPen(QPainter& p) const
{
    if (m_pen.null) {
        p.setPen(Qt::NoPen);
        return;
    }
    const int width = std::max(1, m_pen.width);
    // A one-pixel pen squares off its ends so both end pixels are covered; wider pens end round,
    // as the handheld's geometric pens did.
    QPen pen(m_pen.color, width, Qt::SolidLine, width == 1 ? Qt::SquareCap : Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
}

void CCanvas::Fill(const QColor& color)
{
    QPainter& p = Painter();
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRectF(0, 0, m_size.width(), m_size.height()), color);
    p.restore();
}

void CCanvas::FillRect(const QRect& rect, const QColor& color)
{
    // rect is (left, top, right, bottom) as Rect() builds it: QRect's right() is one less.
    const qreal l = rect.left(), t = rect.top();
    const qreal r = rect.right() + 1, b = rect.bottom() + 1;
    if (r <= l || b <= t) return;
    QPainter& p = Painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRectF(l, t, r - l, b - t), color);
    p.restore();
}

void CCanvas::Line(int x1, int y1, int x2, int y2)
{
    if (m_pen.null) return;
    QPainter& p = Painter();
    ApplyPen(p);
    if (x1 == x2 && y1 == y2) {
        // A degenerate line is its end point, as wide as the pen.
        const int w = std::max(1, m_pen.width);
        const qreal half = w / 2.0;
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(m_pen.color);
        if (w == 1)
            p.fillRect(QRectF(x1, y1, 1, 1), m_pen.color);
        else
            p.drawEllipse(Centre(x1, y1), half, half);
        p.restore();
        return;
    }
    p.drawLine(Centre(x1, y1), Centre(x2, y2));
}

void CCanvas::LineF(QPointF from, QPointF to)
{
    if (m_pen.null) return;
    QPainter& p = Painter();
    ApplyPen(p);
    p.drawLine(Centre(from.x(), from.y()), Centre(to.x(), to.y()));
}

void CCanvas::Ellipse(int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top) return;
    QPainter& p = Painter();
    ApplyPen(p);
    p.setBrush(m_brush.null ? QBrush(Qt::NoBrush) : QBrush(m_brush.color));
    // The outline lies inside the bounding box: its centre line runs half a pen inside the edges.
    const qreal w = m_pen.null ? 0.0 : std::max(1, m_pen.width);
    const qreal inset = w / 2.0;
    QRectF box(left + inset, top + inset, right - left - w, bottom - top - w);
    if (box.width() < 0 || box.height() < 0) box = QRectF(left + inset, top + inset, 0, 0);
    p.drawEllipse(box);
}

void CCanvas::Polygon(const std::vector<QPointF>& points)
{
    if (points.empty()) return;
    QPainter& p = Painter();
    ApplyPen(p);
    p.setBrush(m_brush.null ? QBrush(Qt::NoBrush) : QBrush(m_brush.color));
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const QPointF& point : points) polygon << Centre(point.x(), point.y());
    p.drawPolygon(polygon, Qt::OddEvenFill);
}

void CCanvas::SetPixel(int x, int y, const QColor& color)
{
    QPainter& p = Painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRectF(x, y, 1, 1), color);
    p.restore();
}

QSize CCanvas::TextSize(const QString& text) const
{
    const QFontMetrics metrics(m_font);
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

void CCanvas::DrawText(const QString& text, int left, int top, int right, int bottom, int flags)
{
    if (right <= left || bottom <= top) return;
    // Single line: line breaks are shown as spaces rather than starting a second line.
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QSize extent = TextSize(line);
    const int width = right - left;
    const int height = bottom - top;

    int x = left;
    if (flags & Right)
        x = right - extent.width();
    else if (flags & Center)
        x = left + (width - extent.width()) / 2;
    int y = top;
    if (flags & Bottom)
        y = bottom - extent.height();
    else if (flags & VCenter)
        y = top + (height - extent.height()) / 2;

    const QRect box(x, y, extent.width(), extent.height());
    QPainter& p = Painter();
    p.save();
    p.setClipRect(QRect(left, top, width, height));
    if (m_bkMode == BkMode::Opaque) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(box, m_bkColor);
    }
    p.setFont(m_font);
    p.setPen(m_textColor);
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
    p.restore();
}

void CCanvas::Blit(const CCanvas& src)
{
    QPainter& p = Painter();
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRectF(0, 0, m_size.width(), m_size.height()), src.Image(),
                QRectF(0, 0, src.m_image.width(), src.m_image.height()));
    p.restore();
}

void CCanvas::BlitFrom(const QImage& src, int sx, int sy)
{
    if (src.isNull()) return;
    const qreal sdpr = src.devicePixelRatio() > 0 ? src.devicePixelRatio() : 1.0;
    QPainter& p = Painter();
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRectF(0, 0, m_size.width(), m_size.height()), src,
                QRectF(sx * sdpr, sy * sdpr, m_size.width() * sdpr, m_size.height() * sdpr));
    p.restore();
}

void CCanvas::DrawImage(const QImage& src, const QRectF& source, const QRectF& target, bool smooth)
{
    if (src.isNull() || source.isEmpty() || target.isEmpty()) return;
    QPainter& p = Painter();
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    p.drawImage(target, src, source);
    p.restore();
}

void CCanvas::BlitXor(const CCanvas& src)
{
    QImage other = src.Image();
    if (other.size() != m_image.size())
        other = other.scaled(m_image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    other = other.convertToFormat(QImage::Format_RGB32);
    EndPainting();
    for (int y = 0; y < m_image.height(); ++y) {
        auto* dst = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        const auto* s = reinterpret_cast<const QRgb*>(other.constScanLine(y));
        for (int x = 0; x < m_image.width(); ++x) dst[x] = ((dst[x] ^ s[x]) & 0x00FFFFFFu) | 0xFF000000u;
    }
}

QColor CCanvas::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_size.width() || y >= m_size.height()) return QColor();
    const int dx = std::min(m_image.width() - 1, static_cast<int>(std::floor(x * m_dpr)));
    const int dy = std::min(m_image.height() - 1, static_cast<int>(std::floor(y * m_dpr)));
    return QColor::fromRgb(m_image.pixel(dx, dy));
}

QFont CCanvas::GaugeFont(int points, int weight)
{
    // A character height of points / 72 inch at 96 pixels per inch, truncated as the handheld did.
    const int height = points * 96 / 72;
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, height));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

qreal CCanvas::PaintRatio(const QPainter& painter)
{
    // The device transformation holds both the device's pixel ratio and any scaling of the
    // painter (a page shown enlarged); pages are only ever scaled alike in both directions.
    const qreal scale = std::sqrt(std::abs(painter.deviceTransform().determinant()));
    return scale > 0.0 ? scale : 1.0;
}
