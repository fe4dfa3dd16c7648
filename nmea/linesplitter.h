// Cuts a received byte stream into lines the way the reader thread hands them on: a line ends
// after its line feed, or after 82 bytes without one (a longer line goes on in pieces).
//
// Two ways in, sharing one unfinished line: Push takes one byte at a time; Feed and Next take a
// whole read buffer and hand out its lines as views into it, copying only a line that began in an
// earlier buffer or holds NUL bytes. Either may follow the other once a buffer is used up.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class CLineSplitter {
public:
    static constexpr std::size_t kMaxLine = 82;

    // Adds one byte. Returns true when a line is complete; it is then in Line() until the next
    // Push. NUL bytes are dropped, as the serial line is configured to do.
    bool Push(char byte);
    std::string_view Line() const { return m_line; }

    // Takes a buffer of received bytes; it must stay as it is until Next returns false. A buffer
    // is given only once the previous one is used up.
    void Feed(const char* data, std::size_t size)
    {
        m_pos = data;
        m_end = data + size;
        m_nul = nullptr;
    }
    // The next complete line of the buffer, valid until the next call of any member. False when
    // the buffer is used up; its unfinished last line is then kept for the next buffer.
    bool Next(std::string_view& line)
    {
        // A line that lies whole inside the buffer, NUL-free, as nearly every line does: in place
        // and without a call. Everything else goes the long way.
        constexpr auto kWindow = static_cast<std::ptrdiff_t>(kMaxLine);
        if (m_line.empty() && m_nul && m_nul - m_pos >= kWindow && m_end - m_pos >= kWindow) {
            if (const char* lf = FindLineFeed(m_pos)) {
                const char* stop = lf + 1;
                line = std::string_view(m_pos, static_cast<std::size_t>(stop - m_pos));
                m_pos = stop;
                return true;
            }
        }
        return NextOther(line);
    }

    // The bytes of an unfinished line (at the end of a file), taken out; empty when none.
    std::string TakeRest();

    // Drops the unfinished line (after a reception time-out).
    void Clear()
    {
        m_line.clear();
        m_complete = false;
    }

private:
    // The first LF among the kMaxLine bytes from p, all of them readable; null when none. Inline
    // and sixteen bytes at a time: a line is short, and a library call costs as much as its search.
    static const char* FindLineFeed(const char* p)
    {
#if defined(__SSE2__)
        // The line feeds among the sixteen bytes from at, a bit each.
        const auto feeds = [p](std::size_t at) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))));
        };
        // Whole blocks, then one that ends at the last byte (it overlaps the one before).
        for (std::size_t at = 0; at + 16 <= kMaxLine; at += 16)
            if (const unsigned hits = feeds(at)) return p + at + std::countr_zero(hits);
        constexpr std::size_t kLast = kMaxLine - 16;
        const unsigned hits = feeds(kLast);
        return hits ? p + kLast + std::countr_zero(hits) : nullptr;
#else
        return static_cast<const char*>(std::memchr(p, '\n', kMaxLine));
#endif
    }

    bool NextOther(std::string_view& line);
    bool NextSlow(std::string_view& line);

    std::string m_line;
    bool m_complete = false;
    // The unread part of the fed buffer, and the first NUL byte in it found so far (null: not
    // looked for yet, m_end: none).
    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    const char* m_nul = nullptr;
};
