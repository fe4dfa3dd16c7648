/*
 * Turns the split fields of one RMC line into values: the texts and numbers come first, then km/h,
 * date and time, and position are worked out.
 */
#include "nmea/rmcsentence.h"

#include <cmath>

#include "geo/units.h"
#include "nmea/fixposition.h"
#include "nmea/timeofday.h"
#include "nmea/tokenizer.h"

void CRMCSentence::Reset()
{
    m_strTime.clear();
    m_strStatus.clear();
    m_dSpeedKnots = 0.0;
    m_dCourse = 0.0;
    m_strDate.clear();
    m_dMagVar = 0.0;
    m_strMagVarDir.clear();
    m_dSpeedKmh = 0.0;
    m_dSecondsOfDay = 0.0;
    m_time = CDateTime();
    m_position = CPosition();
}

bool CRMCSentence::Parse(const CNMEATokenizer& t)
{
    t.GetString(1, m_strTime);
    t.GetString(2, m_strStatus);
    t.GetDouble(7, m_dSpeedKnots);
    t.GetDouble(8, m_dCourse);
    t.GetString(9, m_strDate);
    t.GetDouble(10, m_dMagVar);
    t.GetString(11, m_strMagVarDir);
    // Worked out on every line, from the kept speed when field 7 is empty; 022.4 knots gives about
    // 41.48 km/h.
    m_dSpeedKmh = m_dSpeedKnots * units::kKnotsToKmh;

    // A short or non-numeric time or date, or one out of range, counts as no time at all.
    nmeatime::TimeOfDay tod;
    // Locals, so that a bad date after a good time cannot leave m_time half changed.
    int year = 0, month = 0, day = 0;
    if (nmeatime::ReadTime(m_strTime, tod) && nmeatime::ReadDate(m_strDate, year, month, day)) {
        m_dSecondsOfDay = tod.SecondsOfDay();
        m_time.m_nYear = year;
        m_time.m_nMonth = month;
        m_time.m_nDay = day;
        m_time.m_nHour = tod.hours;
        m_time.m_nMinute = tod.minutes;
        // 19.75 becomes 19 here; m_dSecondsOfDay keeps the fraction.
        m_time.m_nSecond = static_cast<int>(std::trunc(tod.seconds));
    } else {
        m_dSecondsOfDay = 0.0;
    }

    // Read whether or not the time was usable.
    ReadFixPosition(t, 3, m_position);
    return true;
}
