/*
 * Makes an icon that recolours a day icon whenever a picture is asked for. Painting and both
 * pixmap requests end in Tinted, which fetches the day picture and converts it pixel by pixel.
 * Nothing is cached here, so the engine's only state is its copy of the day icon.
 */
#include "shell/nighticon.h"

#include <QIconEngine>
#include <QPainter>

#include "instruments/nightink.h"

namespace {

class CNightIconEngine : public QIconEngine {
public:
    explicit CNightIconEngine(QIcon day) : m_day(std::move(day)) {}

    // The caller owns the new engine.
    QIconEngine* clone() const override { return new CNightIconEngine(m_day); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // A painter without a device gets a ratio of 1.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, Tinted(rect.size(), dpr, mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Tinted(size, 1.0, mode, state);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return Tinted(size, scale, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_day.actualSize(size, mode, state);
    }

private:
    QPixmap Tinted(const QSize& size, qreal dpr, QIcon::Mode mode, QIcon::State state) const
    {
        // The day icon in its normal form, each pixel in the instruments' night ink (white paper
        // black, black print red) with its own opacity; a disabled one at half the strength.
        QPixmap day = m_day.pixmap(size, dpr, QIcon::Normal, state);
        // A day icon with no picture to give yields a null pixmap, passed on as it is.
        if (day.isNull()) return day;
        // This format has 32 bits a pixel, which the cast to QRgb below relies on, and its colours
        // are not premultiplied by alpha, so they can be changed on their own.
        QImage image = day.toImage().convertToFormat(QImage::Format_ARGB32);
        const int percent = mode == QIcon::Disabled ? 50 : 100;
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb ink = nightink::Night(line[x]);
                // Disabled halves the colours but not the opacity: a red of 200 becomes 200 * 50 /
                // 100 = 100, while alpha comes unchanged from the day pixel.
                line[x] = qRgba(qRed(ink) * percent / 100, qGreen(ink) * percent / 100,
                                qBlue(ink) * percent / 100, qAlpha(line[x]));
            }
        }
        QPixmap night = QPixmap::fromImage(image);
        // Keeps the logical size: 48 pixels at a ratio of 2 still count as 24.
        night.setDevicePixelRatio(day.devicePixelRatio());
        return night;
    }

    QIcon m_day;
};

} // namespace

// QIcon takes ownership of the engine.
QIcon NightIcon(const QIcon& day) { return QIcon(new CNightIconEngine(day)); }
