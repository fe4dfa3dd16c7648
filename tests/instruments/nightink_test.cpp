// The night red of the instruments: the white face goes black, black print takes the full ink,
// every colour of print stays visible and red, and fainter print stays fainter.
#include <gtest/gtest.h>

#include <QImage>

#include "instruments/nightink.h"

namespace {

TEST(NightInk, TurnsPaperBlackAndEveryPrintRed)
{
    EXPECT_EQ(nightink::Night(qRgb(0xFF, 0xFF, 0xFF)), qRgb(0, 0, 0));
    EXPECT_EQ(nightink::Night(qRgb(0, 0, 0)), nightink::kFullInk);
    struct Case {
        const char* what;
        QRgb day;
    };
    // The print colours of the faces, each of which must read at night.
    const Case prints[] = {
        {"red marker", qRgb(0xFF, 0x00, 0x00)},   {"blue needle", qRgb(0x00, 0x00, 0xFF)},
        {"green line", qRgb(0x00, 0xFF, 0x00)},   {"yellow hub", qRgb(0xFF, 0xFF, 0x00)},
        {"caption blue", qRgb(0x00, 0x66, 0xCC)}, {"grey ticks", qRgb(0x99, 0x99, 0x99)},
    };
    for (const Case& c : prints) {
        const QRgb n = nightink::Night(c.day);
        EXPECT_GE(qRed(n), 0x20) << c.what << ": visible";
        EXPECT_LT(qRed(n), qRed(nightink::kFullInk)) << c.what << ": dimmer than black print";
        EXPECT_LT(qGreen(n), 0x50) << c.what;
        EXPECT_LT(qBlue(n), 0x50) << c.what;
        EXPECT_GE(qRed(n), qGreen(n)) << c.what;
    }
    // Fainter greys stay fainter, down to the paper.
    int previous = -1;
    for (int grey = 0xFF; grey >= 0; grey -= 0x11) {
        const int red = qRed(nightink::Night(qRgb(grey, grey, grey)));
        EXPECT_GT(red, previous) << grey;
        previous = red;
    }
}

TEST(NightInk, KeepsThePicturesSizeAndRatio)
{
    QImage day(30, 20, QImage::Format_ARGB32_Premultiplied);
    day.setDevicePixelRatio(3.0);
    day.fill(Qt::white);
    day.setPixel(7, 5, qRgb(0, 0, 0));
    const QImage night = nightink::Night(day);
    EXPECT_EQ(night.size(), day.size());
    EXPECT_EQ(night.devicePixelRatio(), 3.0);
    EXPECT_EQ(night.pixel(7, 5), nightink::kFullInk);
    EXPECT_EQ(night.pixel(8, 5), qRgb(0, 0, 0));
}

} // namespace
