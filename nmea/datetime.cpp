/*
 * Formats the fields, gives month lengths and counts seconds by integer arithmetic, without any
 * time zone.
 */
#include "nmea/datetime.h"

#include "base/numtext.h"

std::string CDateTime::ToText() const
{
    return tervion::Format("%04d-%02d-%02d %02d:%02d:%02d", m_nYear, m_nMonth, m_nDay, m_nHour, m_nMinute,
                           m_nSecond);
}

int CDateTime::DaysInMonth(int year, int month)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::int64_t CDateTime::ToUnixSeconds() const
{
    // Days from the civil date (H. Hinnant's algorithm).
    std::int64_t y = m_nYear - (m_nMonth <= 2 ? 1 : 0);
    // Rounds down for negative years too: -1 gives era -1, not 0.
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yoe = y - era * 400;
    // March becomes 0 and February 11, so a leap day ends the year.
    std::int64_t mp = (m_nMonth + 9) % 12;
    std::int64_t doy = (153 * mp + 2) / 5 + m_nDay - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01: 4 * 146097 + 135080 - 719468 = 0.
    std::int64_t days = era * 146097 + doe - 719468;
    return days * 86400 + std::int64_t{m_nHour} * 3600 + std::int64_t{m_nMinute} * 60 + m_nSecond;
}
