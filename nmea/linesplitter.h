// Cuts a received byte stream into lines the way the reader thread hands them on: a line ends
// after its line feed, or after 82 bytes without one (a longer line goes on in pieces).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CLineSplitter {
public:
    static constexpr std::size_t kMaxLine = 82;

    // Adds one byte. Returns true when a line is complete; it is then in Line() until the next
    // Push. NUL bytes are dropped, as the serial line is configured to do.
    bool Push(char byte);
    std::string_view Line() const { return m_line; }

    // The bytes of an unfinished line (at the end of a file), taken out; empty when none.
    std::string TakeRest();

    // Drops the unfinished line (after a reception time-out).
    void Clear()
    {
        m_line.clear();
        m_complete = false;
    }

private:
    std::string m_line;
    bool m_complete = false;
};
