// A small GDI-like drawing surface over QImage and QPainter, with the rules the instruments'
// geometry relies on:
// - coordinates are logical pixels; the image carries a device pixel ratio, so everything is
//   drawn at the enlarged size (--scale) and stays sharp;
// - rectangles (Ellipse, FillRect, DrawText) have exclusive right and bottom edges;
// - a pen of width 0 draws one pixel wide;
// - text is single-line, centred in its rectangle, black on an opaque white background unless
//   SetBkMode(Transparent) or other colours were chosen;
// - BlitXor combines a source into this canvas with exclusive-or (night mode).
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

class QPainter;

// The rectangle with edges left, top and exclusive right, bottom, as FillRect takes it.
inline QRect Rect(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

struct CPen {
    QColor color = Qt::black;
    int width = 1;     // 0 draws one pixel wide
    bool null = false; // no outline at all
};

struct CBrush {
    QColor color = Qt::white;
    bool null = false; // hollow
};

class CCanvas {
public:
    enum class BkMode { Opaque, Transparent };
    enum TextFlags { Center = 1, VCenter = 2, Left = 4, Right = 8, Top = 16, Bottom = 32 };

    // size in logical pixels; dpr is the device pixel ratio of the screen it will be shown on.
    CCanvas(QSize size, qreal dpr = 1.0);
    ~CCanvas();
    CCanvas(const CCanvas&) = delete;
    CCanvas& operator=(const CCanvas&) = delete;

    QSize Size() const { return m_size; }
    qreal DevicePixelRatio() const { return m_dpr; }
    // The pixels, with the device pixel ratio set (for QPainter::drawImage at logical size).
    // Ends the open painter first, so that a copy taken of it never changes afterwards.
    const QImage& Image() const;

    // Drawing state, as a device context keeps it. Each Select returns the previous one.
    CPen SelectPen(const CPen& pen);
    CBrush SelectBrush(const CBrush& brush);
    QFont SelectFont(const QFont& font);
    void SetTextColor(const QColor& color) { m_textColor = color; }
    void SetBkColor(const QColor& color) { m_bkColor = color; }
    void SetBkMode(BkMode mode) { m_bkMode = mode; }
    // Antialiasing for the following primitives (off by default: crisp lines on a small screen).
    void SetAntialias(bool on) { m_antialias = on; }
    // Exclusive-or of the following primitives with what is there (a white brush inverts, a black
    // pen leaves alone), as the map's marker outline and bearing line draw.
    void SetXorMode(bool on) { m_xor = on; }

    void Fill(const QColor& color);
    void FillRect(const QRect& rect, const QColor& color);  // rect as (left, top, right, bottom): use Rect()
    void Line(int x1, int y1, int x2, int y2);              // with the pen, both end points drawn
    void LineF(QPointF from, QPointF to);                   // sub-pixel end points (antialiased needles)
    void Ellipse(int left, int top, int right, int bottom); // pen outline, brush fill
    void Polygon(const std::vector<QPointF>& points);       // pen outline, brush fill
    void SetPixel(int x, int y, const QColor& color);
    // Text in the rectangle (left, top, right, bottom exclusive), single line.
    void DrawText(const QString& text, int left, int top, int right, int bottom, int flags = Center | VCenter);
    // The width and height of a text in the current font, in logical pixels.
    QSize TextSize(const QString& text) const;

    // Copies src (same size) onto this canvas.
    void Blit(const CCanvas& src);
    // Copies the part of an image at (sx, sy) of the given size (logical pixels) to (0, 0).
    void BlitFrom(const QImage& src, int sx, int sy);
    // The source rectangle of src (in src's own pixels) stretched onto the target rectangle
    // (logical pixels), drawn over what is there where src is transparent. Nearest pixel unless
    // smooth.
    void DrawImage(const QImage& src, const QRectF& source, const QRectF& target, bool smooth);
    // this = this XOR src, pixel by pixel (colour channels only).
    void BlitXor(const CCanvas& src);

    // The colour of a logical pixel (the device pixel at its top-left corner).
    QColor Pixel(int x, int y) const;

    // The device pixel ratio to draw a canvas at for this painter: the device's own times the
    // scale the painter enlarges by (a page shown scaled in the window).
    static qreal PaintRatio(const QPainter& painter);

    // The font of the instruments: Arial (Liberation Sans where installed) with a character
    // height of points x 96 / 72 logical pixels (96 logical pixels per inch on every screen).
    static QFont GaugeFont(int points, int weight);

private:
    QPainter& Painter();
    void EndPainting() const;
    void ApplyPen(QPainter& p) const;

    QSize m_size;
    qreal m_dpr;
    QImage m_image;
    mutable QPainter* m_painter = nullptr;
    CPen m_pen;
    CBrush m_brush;
    QFont m_font;
    QColor m_textColor = Qt::black;
    QColor m_bkColor = Qt::white;
    BkMode m_bkMode = BkMode::Opaque;
    bool m_antialias = false;
    bool m_xor = false;
};
