#include "instruments/pagepicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <map>
#include <utility>

namespace pagepicture {

namespace {

// A well: centre pixel and diameter in page pixels. The disc covers exactly the pixels whose
// centres lie within diameter / 2 of the centre pixel's centre, so the instrument circles drawn
// by the gauges (centred on that pixel) sit right inside it.
struct Well {
    int cx;
    int cy;
    int diameter;
};

const Well kSixWellList[] = {
    {79, 163, 157}, {39, 43, 77}, {119, 43, 77}, {199, 43, 77}, {199, 123, 77}, {199, 203, 77},
};
const Well kOneWellList[] = {{119, 123, 237}};

// A slightly cool mid grey, a little lighter at the top, like a brushed dashboard panel.
const QColor kPanelTop(0xCF, 0xD2, 0xD6);
const QColor kPanelBottom(0xAE, 0xB2, 0xB8);

void DrawPanel(QPainter& p)
{
    QLinearGradient panel(0, 0, 0, kHeight);
    panel.setColorAt(0.0, kPanelTop);
    panel.setColorAt(1.0, kPanelBottom);
    p.fillRect(QRectF(0, 0, kWidth, kHeight), panel);
}

// A sunken rim just outside the disc: dark where the light from the top-left cannot reach, light
// at the bottom right. It stays outside the disc, so the well itself is pure white.
void DrawWell(QPainter& p, const Well& well)
{
    const QPointF centre(well.cx + 0.5, well.cy + 0.5);
    const qreal r = well.diameter / 2.0;
    const qreal rim = well.diameter > 100 ? 2.5 : 2.0;

    QPainterPath ring;
    ring.addEllipse(centre, r + rim, r + rim);
    ring.addEllipse(centre, r, r);
    ring.setFillRule(Qt::OddEvenFill);
    QLinearGradient shade(centre.x() - r, centre.y() - r, centre.x() + r, centre.y() + r);
    shade.setColorAt(0.0, QColor(0x5A, 0x5E, 0x64));
    shade.setColorAt(0.5, QColor(0x8A, 0x8E, 0x94));
    shade.setColorAt(1.0, QColor(0xEE, 0xF0, 0xF2));
    p.setPen(Qt::NoPen);
    p.setBrush(shade);
    p.drawPath(ring);

    p.setBrush(Qt::white);
    p.drawEllipse(centre, r, r);
}

QImage Draw(int id, qreal dpr)
{
    QImage image(QSize(qRound(kWidth * dpr), qRound(kHeight * dpr)), QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawPanel(p);
    if (id == kSixWells)
        for (const Well& well : kSixWellList) DrawWell(p, well);
    else if (id == kOneWell)
        for (const Well& well : kOneWellList) DrawWell(p, well);
    return image;
}

} // namespace

const QImage& Picture(int id, qreal dpr)
{
    if (!(dpr > 0.0) || dpr > 16.0) dpr = 1.0; // a broken ratio never makes a huge image
    // The instruments cut their backgrounds from these on every static render; draw them once.
    static std::map<std::pair<int, qreal>, QImage> cache;
    auto key = std::make_pair(id, dpr);
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, Draw(id, dpr)).first;
    return it->second;
}

} // namespace pagepicture
