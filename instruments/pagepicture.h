// The dashboard's page pictures, drawn in code so that they are sharp at any scale:
// 147: 240 x 247, grey, with the big well (diameter 157, centre (79, 163)) and five small wells
//      (diameter 77, centres (39, 43), (119, 43), (199, 43), (199, 123), (199, 203));
// 179: 240 x 247, grey, with one well of diameter 237 centred at (119, 123) (full-page instrument).
#pragma once

#include <QImage>

namespace pagepicture {

inline constexpr int kWidth = 240;
inline constexpr int kHeight = 247;
inline constexpr int kSixWells = 147;
inline constexpr int kOneWell = 179;

// The picture at the device pixel ratio (its logical size stays 240 x 247). Cached per id and
// ratio. An unknown id gives the plain grey page.
const QImage& Picture(int id, qreal dpr);

} // namespace pagepicture
