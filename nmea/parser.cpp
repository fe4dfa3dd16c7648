#include "nmea/parser.h"

CNMEAParser::CNMEAParser()
{
    m_tagMap.reserve(8);
    m_tagMap.emplace("$GPGGA", &m_gga);
    m_tagMap.emplace("$GPGSA", &m_gsa);
    m_tagMap.emplace("$GPGSV", &m_gsv);
    m_tagMap.emplace("$GPRMC", &m_rmc);
    m_tagMap.emplace("$GPVTG", &m_vtg);
}

int CNMEAParser::ParseLine(std::string_view line)
{
    if (m_tokenizer.Tokenize(line) == 0) return ST_INVALID;
    auto it = m_tagMap.find(m_tokenizer.GetField(0));
    if (it == m_tagMap.end()) return ST_INVALID;
    it->second->Parse(m_tokenizer);
    return it->second->GetType();
}
