// Reading the hhmmss[.sss] time and ddmmyy date texts of NMEA sentences.
#pragma once

#include <string_view>

namespace nmeatime {

struct TimeOfDay {
    int hours = 0;
    int minutes = 0;
    double seconds = 0.0; // with the fraction of the text
    double SecondsOfDay() const { return (hours * 60 + minutes) * 60 + seconds; }
};

// At least six characters: two digits each of hours, minutes, seconds, then an optional
// fraction. False for a shorter text, a non-digit among the first six characters, or a time out
// of range (hours above 23, minutes above 59, seconds 61 or more).
bool ReadTime(std::string_view text, TimeOfDay& out);

// Exactly six digits: day, month, two-digit year taken as 2000-2099. False for anything else or
// a day the month does not have.
bool ReadDate(std::string_view text, int& year, int& month, int& day);

} // namespace nmeatime
