#include "nmea/gsvsentence.h"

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

    const int count = t.GetCount();
    for (int f = 4; f < count - 3; f += 4) {
        // Blocks that fall outside the table (a fourth message of a group with more than 12
        // satellites, a message number of 0 or less) are dropped from it.
        long long slot = (static_cast<long long>(m_nMsgNumber) - 1) * 4 + (f - 4) / 4;
        const bool inTable = slot >= 0 && slot < kMaxSats;
        if (!inTable && !blocks) continue;
        const CSatellite sat{BlockValue(t.GetField(f)), BlockValue(t.GetField(f + 1)),
                             BlockValue(t.GetField(f + 2)), BlockValue(t.GetField(f + 3))};
        if (inTable) m_sats[slot] = sat;
        if (blocks) blocks->push_back(sat);
    }
    t.GetInt(3, m_nInView);
    return countRead && numberRead;
}
