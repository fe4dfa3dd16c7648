#include "instruments/nightink.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Strength to colour, from black to the full ink. Bent so that faint print (the page's grey, the
// minor ticks) stays dim while the print on coloured discs stands out from them.
constexpr double kGamma = 1.4;

const std::array<QRgb, 256>& Ramp()
{
    static const std::array<QRgb, 256> ramp = [] {
        std::array<QRgb, 256> table{};
        for (int s = 0; s < 256; ++s) {
            const double k = std::pow(s / 255.0, kGamma);
            auto channel = [k](int full) { return static_cast<int>(std::lround(full * k)); };
            table[static_cast<std::size_t>(s)] = qRgb(channel(qRed(nightink::kFullInk)),
                                                      channel(qGreen(nightink::kFullInk)),
                                                      channel(qBlue(nightink::kFullInk)));
        }
        return table;
    }();
    return ramp;
}

} // namespace

namespace nightink {

int Strength(QRgb day)
{
    const int r = qRed(day), g = qGreen(day), b = qBlue(day);
    const int luma = (r * 77 + g * 150 + b * 29 + 128) >> 8;
    const int lowest = std::min({r, g, b});
    return 255 - (luma + 3 * lowest + 2) / 4;
}

QRgb Night(QRgb day) { return Ramp()[static_cast<std::size_t>(Strength(day))]; }

QImage Night(const QImage& day)
{
    QImage night = day.convertToFormat(QImage::Format_RGB32);
    const std::array<QRgb, 256>& ramp = Ramp();
    for (int y = 0; y < night.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(night.scanLine(y));
        for (int x = 0; x < night.width(); ++x) line[x] = ramp[static_cast<std::size_t>(Strength(line[x]))];
    }
    night.setDevicePixelRatio(day.devicePixelRatio());
    return night;
}

} // namespace nightink
