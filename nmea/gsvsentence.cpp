#include "nmea/gsvsentence.h"

#include <cstddef>

#include "nmea/shortfield.h"
#include "nmea/tokenizer.h"

namespace {

// A block's value as GetInt reads it, -1 without a number. Nearly every field is one to three
// plain digits: read here, without the general scan's loop.
inline int BlockValue(std::string_view field)
{
    if (field.size() - 1 < 3) { // one to three characters
        const unsigned a = static_cast<unsigned char>(field[0] - '0');
        if (a < 10) {
            if (field.size() == 1) return static_cast<int>(a);
            const unsigned b = static_cast<unsigned char>(field[1] - '0');
            if (b >= 10) return static_cast<int>(a);
            if (field.size() == 2) return static_cast<int>(a * 10 + b);
            const unsigned c = static_cast<unsigned char>(field[2] - '0');
            return static_cast<int>(c < 10 ? a * 100 + b * 10 + c : a * 10 + b);
        }
    }
    int value = -1;
    return tervion::ScanInt(field, value) ? value : -1;
}

// The value of the field between the delimiters at before and end of text, as BlockValue reads it.
[[gnu::always_inline]] inline int FieldValue(const char* text, std::size_t before, std::size_t end)
{
    const char* p = text + before + 1;
    const std::size_t size = end - before - 1;
    int value = 0;
    return ReadShortField(p, size, value) ? value : BlockValue(std::string_view(p, size));
}

} // namespace

void CGSVSentence::Reset()
{
    m_nMsgCount = 0;
    m_nMsgNumber = 0;
    m_bMore = false;
    m_nInView = 0;
    for (CSatellite& s : m_sats) s = CSatellite();
}

int CGSVSentence::UsableCount() const
{
    if (m_nInView < 0) return 0;
    return m_nInView < kMaxSats ? m_nInView : kMaxSats;
}

bool CGSVSentence::Parse(const CNMEATokenizer& t)
{
    Read(t, nullptr);
    return true;
}

bool CGSVSentence::Read(const CNMEATokenizer& t, std::vector<CSatellite>* blocks)
{
    const bool countRead = t.GetInt(1, m_nMsgCount) != 0;
    const bool numberRead = t.GetInt(2, m_nMsgNumber) != 0;
    m_bMore = m_nMsgCount != m_nMsgNumber;

    // Four fields a block from field 4 on, whole blocks only. Read from the field ends in turn:
    // sixteen fields a line are too many for a bounds test each.
    const int count = t.GetCount();
    const int nBlocks = count >= 8 ? (count - 4) / 4 : 0;
    const char* text = t.Text();
    const std::size_t* ends = t.Ends();
    // Blocks that fall outside the table (a fourth message of a group with more than 12
    // satellites, a message number of 0 or less) are dropped from it.
    const long long first = (static_cast<long long>(m_nMsgNumber) - 1) * 4;
    for (int b = 0; b < nBlocks; ++b) {
        const long long slot = first + b;
        const bool inTable = slot >= 0 && slot < kMaxSats;
        if (!inTable && !blocks) continue;
        const std::size_t* e = ends + 3 + std::ptrdiff_t{4} * b; // the end of the field before the block
        const CSatellite sat{FieldValue(text, e[0], e[1]), FieldValue(text, e[1], e[2]),
                             FieldValue(text, e[2], e[3]), FieldValue(text, e[3], e[4])};
        if (inTable) m_sats[slot] = sat;
        if (blocks) blocks->push_back(sat);
    }
    t.GetInt(3, m_nInView);
    return countRead && numberRead;
}
