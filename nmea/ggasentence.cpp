/*
 * Copies a split GGA line into the members by field number, leaves fields 2 to 5 to
 * ReadFixPosition, and returns true whatever the fields hold.
 */
#include "nmea/ggasentence.h"

#include "nmea/fixposition.h"
#include "nmea/tokenizer.h"

void CGGASentence::Reset()
{
    m_strTime.clear();
    m_nQuality = 0;
    m_nSatsUsed = 0;
    m_dHDOP = 0.0;
    m_dAltitude = 0.0;
    m_dGeoidSep = 0.0;
    m_dDGPSAge = 0.0;
    m_nDGPSStation = 0;
    m_position = CPosition();
}

bool CGGASentence::Parse(const CNMEATokenizer& t)
{
    t.GetString(1, m_strTime);
    t.GetInt(6, m_nQuality);
    t.GetInt(7, m_nSatsUsed);
    t.GetDouble(8, m_dHDOP);
    t.GetDouble(9, m_dAltitude);
    // Fields 10 and 12 are skipped: they carry the unit letter M.
    t.GetDouble(11, m_dGeoidSep);
    t.GetDouble(13, m_dDGPSAge);
    t.GetInt(14, m_nDGPSStation);
    // An empty field before any value, or a receiver that sends 0.
    if (m_dHDOP == 0.0) m_dHDOP = 50.0;
    ReadFixPosition(t, 2, m_position);
    return true;
}
