// The instruments' night look: the day picture turned into red on black. Every pixel becomes a
// shade of one dark red, as bright as its ink is strong on the white face: the white face goes
// black, black print takes the window's night text colour, and coloured print (needles, hands,
// the satellites' discs) stays visible, a little dimmer than black. Night eyes see no white, no
// green and no blue.
#pragma once

#include <QImage>
#include <QRgb>

namespace nightink {

// Black print at night, the night window's text colour.
inline constexpr QRgb kFullInk = 0xFFC82410u;

// How strongly a day colour marks the white paper, 0 (white) to 255 (black): mostly how far its
// palest channel is from white, so that a yellow or green hand is print as much as a dark one,
// and a little its darkness, so that black print stays the brightest.
int Strength(QRgb day);
// The night colour of a day colour (opaque).
QRgb Night(QRgb day);
// The whole picture, at its size and pixel ratio.
QImage Night(const QImage& day);

} // namespace nightink
