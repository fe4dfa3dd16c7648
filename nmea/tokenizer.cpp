#include "nmea/tokenizer.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/numtext.h"
#include "nmea/checksum.h"

namespace {

constexpr std::uint64_t Repeated(char ch) { return 0x0101010101010101ULL * static_cast<std::uint8_t>(ch); }

// The high bit of each byte of word that is zero, and no other bit.
constexpr std::uint64_t ZeroBytes(std::uint64_t word)
{
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    return ~(((word & kLow7) + kLow7) | word | kLow7);
}

#if defined(__SSE2__)
// Read from 16 - n on: a mask that keeps the first n bytes of sixteen.
alignas(16) constexpr unsigned char kFirstBytes[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
#endif

} // namespace

CNMEATokenizer::CNMEATokenizer() { m_ends.resize(128); }

int CNMEATokenizer::Tokenize(std::string_view line)
{
    m_count = 0;
    const void* found = line.empty() || line[0] == '$' ? line.data() : std::memchr(line.data(), '$', line.size());
    if (line.empty() || !found) return 0;
    const std::size_t dollar = static_cast<std::size_t>(static_cast<const char*>(found) - line.data());
    if (line.size() < dollar + 2) return 0;

    // The fields refer into our own copy; the scan reads the caller's bytes, which the copy's
    // fresh stores would otherwise hold up.
    const char* text = line.data() + dollar;
    const std::size_t size = line.size() - dollar;
    if (m_nLineCapacity < size) {
        m_nLineCapacity = size < 128 ? 128 : size;
        // Zeroed, with kSlack bytes beyond the capacity: see Text().
        m_line = std::make_unique<char[]>(m_nLineCapacity + kSlack);
    }
    std::memcpy(m_line.get(), text, size);
    if (m_ends.size() < size) m_ends.resize(size);
    std::size_t* ends = m_ends.data();

    // Logs written on Linux end their lines in LF alone; that LF ends the line as the CR of
    // CR LF does, so both read alike (an LF after a CR is not looked at, as before).
    const bool loneLF = size >= 2 && text[size - 1] == '\n' && text[size - 2] != '\r';
    const std::size_t scanEnd = loneLF ? size - 1 : size;

    // One pass up to the '*', sixteen or eight bytes at a time: the checksum, and the place of
    // every ',' and CR. Exclusive-or does not care for order, so the blocks are summed as they
    // come and their bytes folded in at the end. The last few bytes go one by one.
    std::uint8_t running = 0;
    std::size_t count = 0;
    std::size_t i = 1;
    bool star = false;
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t sum = 0;
#if defined(__SSE2__)
        // Sixteen bytes at a time where the processor has the instructions (every x86-64).
        __m128i sum16 = _mm_setzero_si128();
        for (; i + 16 <= scanEnd; i += 16) {
            __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            unsigned delimiters = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
                _mm_cmpeq_epi8(block, _mm_set1_epi8(',')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\r')))));
            const unsigned stars = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('*'))));
            if (stars) {
                const int before = std::countr_zero(stars);
                delimiters &= (1u << before) - 1;
                block = _mm_and_si128(block, _mm_loadu_si128(
                                                 reinterpret_cast<const __m128i*>(kFirstBytes + 16 - before)));
            }
            sum16 = _mm_xor_si128(sum16, block);
            for (; delimiters; delimiters &= delimiters - 1)
                ends[count++] = i + static_cast<std::size_t>(std::countr_zero(delimiters));
            if (stars) {
                i += static_cast<std::size_t>(std::countr_zero(stars));
                star = true;
                break;
            }
        }
        sum = static_cast<std::uint64_t>(_mm_cvtsi128_si64(sum16)) ^
              static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sum16, sum16)));
#endif
        for (; !star && i + 8 <= scanEnd; i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, text + i, 8);
            std::uint64_t delimiters = ZeroBytes(word ^ Repeated(',')) | ZeroBytes(word ^ Repeated('\r'));
            const std::uint64_t stars = ZeroBytes(word ^ Repeated('*'));
            if (stars) {
                // Only the bytes before the first '*' belong to the fields and the sum.
                const std::uint64_t before = (std::uint64_t{1} << (std::countr_zero(stars) & ~7)) - 1;
                word &= before;
                delimiters &= before;
            }
            sum ^= word;
            for (; delimiters; delimiters &= delimiters - 1)
                ends[count++] = i + static_cast<std::size_t>(std::countr_zero(delimiters) >> 3);
            if (stars) {
                i += static_cast<std::size_t>(std::countr_zero(stars) >> 3);
                star = true;
                break;
            }
        }
        sum ^= sum >> 32;
        sum ^= sum >> 16;
        sum ^= sum >> 8;
        running = static_cast<std::uint8_t>(sum);
    }
    for (; !star && i < scanEnd; ++i) {
        const char ch = text[i];
        if (ch == '*') {
            star = true;
            break;
        }
        running = NMEAChecksumStep(running, ch);
        // Branch-free: a place is written for every byte and kept for a delimiter.
        ends[count] = i;
        count += static_cast<std::size_t>(ch == ',') | static_cast<std::size_t>(ch == '\r');
    }

    if (!star) {
        // No '*': nothing to test. The lone LF ends the last field; text after the last
        // delimiter forms no field.
        if (loneLF) ends[count++] = scanEnd;
        m_count = static_cast<int>(count);
        return m_count;
    }

    m_checksum = running;
    ends[count++] = i;
    // The transmitted digits run to the next delimiter or the line's end; digits at the very end
    // (a line cut at 82 bytes) are compared as they stand, the hexadecimal read stops at the
    // first non-digit.
    std::size_t stop = i + 1;
    while (stop < scanEnd && text[stop] != ',' && text[stop] != '*' && text[stop] != '\r') ++stop;
    const std::string_view sent(text + i + 1, stop - i - 1);
    // Two digits that name the sum, as nearly every line sends them, need no hexadecimal read.
    constexpr char kUpper[] = "0123456789ABCDEF", kLower[] = "0123456789abcdef";
    const unsigned high = m_checksum >> 4, low = m_checksum & 0x0Fu;
    const bool asSummed = sent.size() == 2 && (sent[0] == kUpper[high] || sent[0] == kLower[high]) &&
                          (sent[1] == kUpper[low] || sent[1] == kLower[low]);
    std::uint8_t value = 0;
    if (!asSummed && (!tervion::ScanHexLow8(sent, value) || value != m_checksum)) return 0;
    m_count = static_cast<int>(count);
    return m_count;
}

void CNMEATokenizer::GetString(int i, std::string& out) const { out.assign(GetField(i)); }
