/*
 * Turns the fixed-position digits of NMEA time and date texts into numbers. Both readers fill
 * locals first and write their outputs only after every check has passed, so a failed read leaves
 * the caller's values untouched.
 */
#include "nmea/timeofday.h"

#include "base/numtext.h"
#include "nmea/datetime.h"

namespace nmeatime {
namespace {
bool TwoDigits(std::string_view text, std::size_t at, int& value)
{
    char a = text[at], b = text[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    value = (a - '0') * 10 + (b - '0');
    return true;
}
} // namespace

bool ReadTime(std::string_view text, TimeOfDay& out)
{
    if (text.size() < 6) return false;
    TimeOfDay t;
    int wholeSeconds = 0;
    if (!TwoDigits(text, 0, t.hours) || !TwoDigits(text, 2, t.minutes) || !TwoDigits(text, 4, wholeSeconds))
        return false;
    // Reads on from the seconds digits to take in a fraction: "123519.25" gives 19.25.
    // wholeSeconds only proves that two digits stand there.
    if (!tervion::ScanDouble(text.substr(4), t.seconds)) return false;
    if (t.hours > 23 || t.minutes > 59 || !(t.seconds >= 0.0 && t.seconds < 61.0)) return false;
    out = t;
    return true;
}

bool ReadDate(std::string_view text, int& year, int& month, int& day)
{
    if (text.size() != 6) return false;
    int d = 0, m = 0, y = 0;
    if (!TwoDigits(text, 0, d) || !TwoDigits(text, 2, m) || !TwoDigits(text, 4, y)) return false;
    y += 2000;
    if (d < 1 || d > CDateTime::DaysInMonth(y, m)) return false;
    year = y;
    month = m;
    day = d;
    return true;
}

} // namespace nmeatime
