// A layer over the map image, in image pixels, of the image's size: the track or the waypoints.
//
// Every pixel starts as the key colour 808080, which is never drawn over the map. Only the tiles
// something was drawn on hold pixels (at 16 bits each), so a track across a large map costs a few
// tiles along its line, and the two layers together never cost more than the image at 32 bits.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

class CMapOverlay {
public:
    static constexpr QRgb kKey = 0xFF808080;
    static constexpr int kTile = 256;

    explicit CMapOverlay(QSize size);
    CMapOverlay(const CMapOverlay&) = delete;
    CMapOverlay& operator=(const CMapOverlay&) = delete;

    QSize Size() const { return m_size; }

    // Every pixel the key colour again.
    void Clear();

    // Draws on the tiles that the areas (image pixels) touch; draw gets a painter in image pixels
    // that replaces what it covers. Draw with Ink(colour): the key colour then clears.
    void Draw(const std::vector<QRect>& areas, const std::function<void(QPainter&)>& draw);
    static QColor Ink(QRgb colour);

    // The areas a line with a pen of this width touches, a box every quarter tile along it.
    static void AddLineAreas(QPoint from, QPoint to, int width, std::vector<QRect>& areas);
    // The same for an ellipse outline in the box (left, top, right, bottom exclusive).
    static void AddEllipseAreas(const QRect& box, int width, std::vector<QRect>& areas);

    // The colour of an image pixel: kKey where nothing is drawn.
    QRgb Pixel(int x, int y) const;

    // The part at source (image pixels) with the key colour transparent, at source's size; a null
    // image when nothing is drawn there.
    QImage Region(const QRect& source) const;

    int TileCount() const;
    qsizetype Bytes() const;

private:
    QImage* Tile(int column, int row, bool create);

    QSize m_size;
    int m_nColumns = 0;
    int m_nRows = 0;
    std::vector<std::unique_ptr<QImage>> m_tiles; // row by row; empty where nothing is drawn
};
