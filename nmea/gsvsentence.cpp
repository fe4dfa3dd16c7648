#include "nmea/gsvsentence.h"

#include "nmea/tokenizer.h"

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
        CSatellite sat;
        if (!t.GetInt(f, sat.m_nPRN)) sat.m_nPRN = -1;
        if (!t.GetInt(f + 1, sat.m_nElevation)) sat.m_nElevation = -1;
        if (!t.GetInt(f + 2, sat.m_nAzimuth)) sat.m_nAzimuth = -1;
        if (!t.GetInt(f + 3, sat.m_nSNR)) sat.m_nSNR = -1;
        if (inTable) m_sats[slot] = sat;
        if (blocks) blocks->push_back(sat);
    }
    t.GetInt(3, m_nInView);
    return countRead && numberRead;
}
