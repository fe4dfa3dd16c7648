#include "nmea/gsasentence.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <string_view>

#include "base/numtext.h"

#include "nmea/shortfield.h"
#include "nmea/tokenizer.h"

namespace {

// GetInt of the field between the delimiters at before and end of text.
[[gnu::always_inline]] inline bool FieldInt(const char* text, std::size_t before, std::size_t end, int& out)
{
    const char* p = text + before + 1;
    const std::size_t size = end - before - 1;
    int value = 0;
    if (!ReadShortField(p, size, value)) return tervion::ScanInt(std::string_view(p, size), out);
    if (value < 0) return false;
    out = value;
    return true;
}

} // namespace

void CDOPWindow::Add(double value)
{
    if (m_nCount < kSize) {
        m_samples[(m_nOldest + m_nCount++) % kSize] = value;
    } else {
        m_samples[m_nOldest] = value;
        m_nOldest = (m_nOldest + 1) % kSize;
    }
}

double CDOPWindow::Sum() const
{
    // Summed afresh when asked rather than kept by adding and subtracting: one garbled dilution
    // (1e17 from a line without checksum) would otherwise swallow the small samples beside it, or
    // overflow the sum, and the average would stay wrong long after the value left the window.
    // Oldest first, as the two stretches of the ring lie, so that the sum is the same to the last
    // bit. Only a page or the companion asks, far less often than samples come.
    const std::size_t firstEnd = m_nOldest + m_nCount < kSize ? m_nOldest + m_nCount : kSize;
    double sum = 0.0;
    for (std::size_t i = m_nOldest; i < firstEnd; ++i) sum += m_samples[i];
    for (std::size_t i = 0; i < m_nOldest + m_nCount - firstEnd; ++i) sum += m_samples[i];
    return sum;
}

double CDOPWindow::Average() const
{
    if (m_nCount == 0) return std::numeric_limits<double>::quiet_NaN();
    return Sum() / static_cast<double>(m_nCount);
}

void CGSASentence::Reset()
{
    m_strMode.clear();
    m_nFixType = 0;
    for (int& prn : m_anPRN) prn = 0;
    m_usedPRNs.clear();
    m_dPDOP = m_dHDOP = m_dVDOP = 0.0;
    m_pdopWindow = CDOPWindow();
    m_hdopWindow = CDOPWindow();
    m_vdopWindow = CDOPWindow();
}

bool CGSASentence::Parse(const CNMEATokenizer& t)
{
    Read(t, true);
    return true;
}

void CGSASentence::Read(const CNMEATokenizer& t, bool sampleDOPs)
{
    m_usedPRNs.clear();
    t.GetString(1, m_strMode);
    t.GetInt(2, m_nFixType);
    // The twelve satellite fields, from the field ends in turn: most are empty or two digits.
    const int count = t.GetCount();
    const char* text = t.Text();
    const std::size_t* ends = t.Ends();
    // The set is made from a bit per number below 256, which orders them and drops repeats
    // without the insert's searches (whose ends vary from line to line and are mispredicted).
    // A number outside (a negative one, a receiver's own range) sends all of them the slow way.
    int read[12];
    int nRead = 0;
    std::uint64_t bits[4] = {};
    bool allInBits = true;
    for (int i = 0; i < 12 && 3 + i < count; ++i) {
        if (!FieldInt(text, ends[2 + i], ends[3 + i], m_anPRN[i])) continue;
        const int prn = m_anPRN[i];
        read[nRead++] = prn;
        const auto u = static_cast<unsigned>(prn);
        allInBits = allInBits && u < 256;
        bits[(u >> 6) & 3] |= std::uint64_t{1} << (u & 63);
    }
    if (allInBits) {
        for (unsigned w = 0; w < 4; ++w)
            for (std::uint64_t word = bits[w]; word; word &= word - 1)
                m_usedPRNs.AppendLargest(static_cast<int>(w * 64 + static_cast<unsigned>(std::countr_zero(word))));
    } else {
        for (int k = 0; k < nRead; ++k) m_usedPRNs.insert(read[k]);
    }
    t.GetDouble(15, m_dPDOP);
    t.GetDouble(16, m_dHDOP);
    t.GetDouble(17, m_dVDOP);
    if (sampleDOPs && m_dPDOP != 0.0) {
        m_pdopWindow.Add(m_dPDOP);
        m_hdopWindow.Add(m_dHDOP);
        m_vdopWindow.Add(m_dVDOP);
    }
}
