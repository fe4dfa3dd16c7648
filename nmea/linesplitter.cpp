#include "nmea/linesplitter.h"

bool CLineSplitter::Push(char byte)
{
    if (m_complete) {
        m_line.clear();
        m_complete = false;
    }
    if (byte == '\0') return false;
    m_line.push_back(byte);
    if (byte == '\n' || m_line.size() >= kMaxLine) m_complete = true;
    return m_complete;
}

std::string CLineSplitter::TakeRest()
{
    std::string rest;
    if (!m_complete) rest.swap(m_line);
    m_line.clear();
    m_complete = false;
    return rest;
}
