// Names in the order a person expects in a list of files: letters without regard to case, runs
// of digits by their value ("trip2" before "trip10"). Directory entries come in no useful order.
#pragma once

#include <QString>

namespace platform {

// Negative, zero or positive as a sorts before, with or after b. Names equal but for case or
// leading zeros are ordered by their characters, so the order is total.
int NaturalCompare(const QString& a, const QString& b);

inline bool NaturalLess(const QString& a, const QString& b) { return NaturalCompare(a, b) < 0; }

} // namespace platform
