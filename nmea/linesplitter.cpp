#include "nmea/linesplitter.h"

#include <cstring>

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

bool CLineSplitter::NextOther(std::string_view& line)
{
    if (m_complete) {
        m_line.clear();
        m_complete = false;
    }
    if (m_pos == m_end) return false;
    if (!m_line.empty()) return NextSlow(line);

    const std::size_t window = static_cast<std::size_t>(m_end - m_pos) < kMaxLine
                                   ? static_cast<std::size_t>(m_end - m_pos)
                                   : kMaxLine;
    if (!m_nul || m_nul < m_pos) {
        const void* nul = std::memchr(m_pos, '\0', static_cast<std::size_t>(m_end - m_pos));
        m_nul = nul ? static_cast<const char*>(nul) : m_end;
    }
    // A NUL among the next bytes must be dropped, which the line's own copy does.
    if (m_nul < m_pos + window) return NextSlow(line);

    const void* lf = std::memchr(m_pos, '\n', window);
    const char* stop = lf ? static_cast<const char*>(lf) + 1 : m_pos + window;
    if (!lf && window < kMaxLine) {
        // The line goes on in the next buffer.
        m_line.assign(m_pos, window);
        m_pos = m_end;
        return false;
    }
    line = std::string_view(m_pos, static_cast<std::size_t>(stop - m_pos));
    m_pos = stop;
    return true;
}

// Byte by byte into the line's own copy: the end of a line begun in an earlier buffer, or a line
// with NUL bytes. Rare, and never longer than one line.
bool CLineSplitter::NextSlow(std::string_view& line)
{
    while (m_pos != m_end) {
        if (Push(*m_pos++)) {
            line = m_line;
            return true;
        }
    }
    return false;
}

std::string CLineSplitter::TakeRest()
{
    std::string rest;
    if (!m_complete) rest.swap(m_line);
    m_line.clear();
    m_complete = false;
    return rest;
}
