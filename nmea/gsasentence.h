// $GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39
// Satellites used in the fix and the dilutions of precision, with a moving average of each
// dilution over the last 60 sentences that had a PDOP.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "nmea/sentence.h"

// The last samples of one dilution, oldest first, summed when asked.
class CDOPWindow {
public:
    static constexpr std::size_t kSize = 60;

    void Add(double value);
    std::size_t Count() const { return m_nCount; }
    double Sum() const;
    // Sum divided by the number of samples; NaN while the window is empty.
    double Average() const;

private:
    // A ring: m_nCount samples from m_nOldest on, wrapping at kSize.
    double m_samples[kSize] = {};
    std::size_t m_nOldest = 0;
    std::size_t m_nCount = 0;
};

// The satellites one GSA names, each once, ascending: twelve fields hold at most twelve.
class CPRNSet {
public:
    static constexpr std::size_t kCapacity = 12;

    void clear() { m_nSize = 0; }
    // Inline, as each GSA inserts up to twelve.
    void insert(int prn)
    {
        if (m_nSize == kCapacity || contains(prn)) return;
        // The larger ones moved up as the place is sought: a separate move became a call of memmove.
        std::size_t at = m_nSize;
        for (; at > 0 && m_prns[at - 1] > prn; --at) m_prns[at] = m_prns[at - 1];
        m_prns[at] = prn;
        ++m_nSize;
    }
    // Adds a number larger than any held (the caller knows), while there is room.
    void AppendLargest(int prn)
    {
        if (m_nSize < kCapacity) m_prns[m_nSize++] = prn;
    }
    bool contains(int prn) const
    {
        for (std::size_t i = 0; i < m_nSize; ++i)
            if (m_prns[i] == prn) return true;
        return false;
    }
    std::size_t size() const { return m_nSize; }
    bool empty() const { return m_nSize == 0; }
    const int* begin() const { return m_prns; }
    const int* end() const { return m_prns + m_nSize; }
    bool operator==(const CPRNSet& other) const
    {
        return m_nSize == other.m_nSize && std::equal(begin(), end(), other.begin());
    }

private:
    int m_prns[kCapacity] = {};
    std::size_t m_nSize = 0;
};

class CGSASentence : public CNMEASentence {
public:
    CGSASentence() { CGSASentence::Reset(); }

    void Reset() override;
    int GetType() const override { return ST_GSA; }
    bool Parse(const CNMEATokenizer& tokenizer) override;
    // Parse, with the dilutions added to the windows or not: a receiver that sends one GSA per
    // system and epoch repeats the epoch's dilutions in each, and the windows count epochs.
    void Read(const CNMEATokenizer& tokenizer, bool sampleDOPs);

    double GetAvgPDOP() const { return m_pdopWindow.Average(); }
    double GetAvgHDOP() const { return m_hdopWindow.Average(); }
    double GetAvgVDOP() const { return m_vdopWindow.Average(); }
    bool IsUsed(int prn) const { return m_usedPRNs.contains(prn); }

    std::string m_strMode;
    int m_nFixType = 0; // 1 no fix, 2 two-dimensional, 3 three-dimensional
    // For display only: a slot that the latest sentence left empty keeps an older PRN.
    int m_anPRN[12] = {};
    // The PRNs read from the latest GSA: the satellites used in the fix.
    CPRNSet m_usedPRNs;
    double m_dPDOP = 0.0;
    double m_dHDOP = 0.0;
    double m_dVDOP = 0.0;
    CDOPWindow m_pdopWindow;
    CDOPWindow m_hdopWindow;
    CDOPWindow m_vdopWindow;
};
