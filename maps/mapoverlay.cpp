/*
 * Keeps a sparse drawing layer as a grid of square tiles, each allocated when Draw first touches
 * it. AddLineAreas and AddEllipseAreas turn a shape into boxes for Draw, which runs the same
 * callback on each tile those boxes meet. Pixel and Region read the tiles back and take an absent
 * one as undrawn. Tiles are stored row by row, at row * m_nColumns + column.
 */
#include "maps/mapoverlay.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// 4 bits per channel: the marker colours (00 or FF), yellow, black and the ramp's stops are exact.
constexpr QImage::Format kTileFormat = QImage::Format_ARGB4444_Premultiplied;

// Rounds up so that a partly filled last tile counts: 600 pixels give 855 / 256 = 3 tiles, and 0
// gives none.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }
} // namespace

// A negative size becomes zero and yields no tiles. The initialisers build on one another, so the
// members must stay declared in the order size, counts, tiles.
CMapOverlay::CMapOverlay(QSize size)
    : m_size(size.expandedTo(QSize(0, 0))),
      m_nColumns(CeilDiv(m_size.width(), kTile)),
      m_nRows(CeilDiv(m_size.height(), kTile)),
      m_tiles(static_cast<std::size_t>(m_nColumns) * static_cast<std::size_t>(m_nRows))
{
}

void CMapOverlay::Clear()
{
    // Frees the tiles instead of blanking them, so their memory is returned.
    for (auto& tile : m_tiles) tile.reset();
}

QColor CMapOverlay::Ink(QRgb colour)
{
    // Alpha is forced on before comparing, so the key colour matches whatever alpha the caller
    // passed.
    if ((colour | 0xFF000000u) == kKey) return QColor(Qt::transparent);
    return QColor::fromRgb(colour | 0xFF000000u);
}

QImage* CMapOverlay::Tile(int column, int row, bool create)
{
    if (column < 0 || row < 0 || column >= m_nColumns || row >= m_nRows) return nullptr;
    auto& tile =
        m_tiles[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_nColumns) + static_cast<std::size_t>(column)];
    if (!tile && create) {
        // Tiles at the right and bottom edges are cut to the layer: at width 600, column 2 is 600
        // - 512 = 88 pixels wide.
        const int w = std::min(kTile, m_size.width() - column * kTile);
        const int h = std::min(kTile, m_size.height() - row * kTile);
        tile = std::make_unique<QImage>(w, h, kTileFormat);
        // A failed allocation leaves the slot empty, so Draw skips this tile and a later Draw
        // tries again.
        if (tile->isNull()) {
            tile.reset();
            return nullptr;
        }
        tile->fill(Qt::transparent);
    }
    return tile.get();
}

void CMapOverlay::Draw(const std::vector<QRect>& areas, const std::function<void(QPainter&)>& draw)
{
    const QRect bounds(QPoint(0, 0), m_size);
    std::vector<std::size_t> touched;
    for (const QRect& area : areas) {
        // Clipping to the layer keeps the tile indices below in range.
        const QRect a = area.normalized().intersected(bounds);
        if (a.isEmpty()) continue;
        for (int row = a.top() / kTile; row <= a.bottom() / kTile; ++row)
            for (int column = a.left() / kTile; column <= a.right() / kTile; ++column)
                touched.push_back(static_cast<std::size_t>(row) * static_cast<std::size_t>(m_nColumns) +
                                  static_cast<std::size_t>(column));
    }
    // Neighbouring boxes overlap and list the same tile repeatedly; this leaves one callback run
    // per tile.
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (std::size_t index : touched) {
        const int row = static_cast<int>(index / static_cast<std::size_t>(m_nColumns));
        const int column = static_cast<int>(index % static_cast<std::size_t>(m_nColumns));
        QImage* tile = Tile(column, row, true);
        if (!tile) continue;
        QPainter painter(tile);
        // Source mode overwrites alpha too, which is what lets transparent ink erase. Without
        // antialiasing no edge gets partial alpha, which Pixel would report as fully drawn.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Lets the callback use image coordinates: on column 2, row 1, image pixel (600, 300)
        // lands at (88, 44). The callback runs once per tile, so it must draw the same thing each
        // time.
        painter.translate(-column * kTile, -row * kTile);
        draw(painter);
    }
}

void CMapOverlay::AddLineAreas(QPoint from, QPoint to, int width, std::vector<QRect>& areas)
{
    const int pad = width / 2 + 2;
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    const double length = std::hypot(dx, dy);
    // Centres lie at most 64 pixels apart, and each box reaches at least 34 to every side, so no
    // gap opens. A 300-pixel line takes 5 steps of 60. The minimum of 1 keeps a zero-length line
    // from dividing by zero.
    const int steps = std::max(1, static_cast<int>(std::ceil(length / (kTile / 4.0))));
    const int half = kTile / 8 + pad;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const int x = static_cast<int>(std::lround(from.x() + dx * t));
        const int y = static_cast<int>(std::lround(from.y() + dy * t));
        areas.push_back(QRect(x - half, y - half, 2 * half + 1, 2 * half + 1));
    }
}

void CMapOverlay::AddEllipseAreas(const QRect& box, int width, std::vector<QRect>& areas)
{
    const double cx = (box.left() + box.right()) / 2.0;
    const double cy = (box.top() + box.bottom()) / 2.0;
    const double rx = box.width() / 2.0;
    const double ry = box.height() / 2.0;
    // The circle of the larger radius is never shorter than the ellipse, so the step count errs on
    // the high side: a 200 by 100 box gives 628 / 64, rounded up to 10.
    const double perimeter = 2.0 * std::numbers::pi * std::max(rx, ry);
    const int steps = std::clamp(static_cast<int>(std::ceil(perimeter / (kTile / 4.0))), 8, 1 << 20);
    const int half = kTile / 8 + width / 2 + 2;
    // Stops short of steps, as the full turn would repeat the first box.
    for (int i = 0; i < steps; ++i) {
        const double a = 2.0 * std::numbers::pi * i / steps;
        const int x = static_cast<int>(std::lround(cx + rx * std::cos(a)));
        const int y = static_cast<int>(std::lround(cy + ry * std::sin(a)));
        areas.push_back(QRect(x - half, y - half, 2 * half + 1, 2 * half + 1));
    }
}

QRgb CMapOverlay::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_size.width() || y >= m_size.height()) return kKey;
    const auto& tile = m_tiles[static_cast<std::size_t>(y / kTile) * static_cast<std::size_t>(m_nColumns) +
                               static_cast<std::size_t>(x / kTile)];
    if (!tile) return kKey;
    const QRgb pixel = tile->pixel(x % kTile, y % kTile);
    return qAlpha(pixel) == 0 ? kKey : (pixel | 0xFF000000u);
}

QImage CMapOverlay::Region(const QRect& source) const
{
    const QRect part = source.intersected(QRect(QPoint(0, 0), m_size));
    if (part.isEmpty()) return QImage();
    QImage region;
    QPainter painter;
    for (int row = part.top() / kTile; row <= part.bottom() / kTile; ++row) {
        for (int column = part.left() / kTile; column <= part.right() / kTile; ++column) {
            const auto& tile = m_tiles[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_nColumns) +
                                       static_cast<std::size_t>(column)];
            if (!tile) continue;
            // The image is created only at the first tile found, so an area without tiles costs no
            // allocation and returns a null image.
            if (region.isNull()) {
                region = QImage(source.size(), QImage::Format_ARGB32_Premultiplied);
                if (region.isNull()) return QImage();
                region.fill(Qt::transparent);
                painter.begin(&region);
                painter.setCompositionMode(QPainter::CompositionMode_Source);
            }
            const QPoint origin(column * kTile, row * kTile);
            // For a source starting at (500, 300), the tile at (512, 256) goes to (12, -44), and
            // the painter clips what falls outside.
            painter.drawImage(origin - source.topLeft(), *tile);
        }
    }
    return region;
}

int CMapOverlay::TileCount() const
{
    return static_cast<int>(std::count_if(m_tiles.begin(), m_tiles.end(), [](const auto& t) { return !!t; }));
}

qsizetype CMapOverlay::Bytes() const
{
    qsizetype bytes = 0;
    for (const auto& tile : m_tiles)
        if (tile) bytes += tile->sizeInBytes();
    // Counts pixel storage only; a full tile is 256 * 256 * 2 = 131072 bytes.
    return bytes;
}
