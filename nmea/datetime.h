// A UTC calendar date and time in whole seconds, kept as its fields.
//
// Kept as fields, not as a local time stamp: converting to local time and back loses or shifts
// an hour when the instant falls into a daylight-saving change, and the clock must be set from
// exactly the fields the receiver sent.
#pragma once

#include <cstdint>
#include <string>

struct CDateTime {
    int m_nYear = 0; // 0 while unset
    int m_nMonth = 0;
    int m_nDay = 0;
    int m_nHour = 0;
    int m_nMinute = 0;
    int m_nSecond = 0; // 0..60 (a leap second may be sent as 60)

    bool IsSet() const { return m_nYear != 0; }
    // "YYYY-MM-DD HH:MM:SS".
    std::string ToText() const;
    // Seconds since 1970-01-01 00:00:00 UTC (proleptic Gregorian calendar).
    std::int64_t ToUnixSeconds() const;

    static int DaysInMonth(int year, int month);

    bool operator==(const CDateTime&) const = default;
};
