#include "nmea/skytracker.h"

#include <algorithm>

#include "base/numtext.h"
#include "nmea/tokenizer.h"

namespace {

// Far more than any receiver sends (the NMEA count field has one digit, receivers use two); a
// garbled count cannot make a group grow without end.
constexpr int kMaxMessages = 99;
// Talkers times signals; a stream of made-up signal ids replaces the stalest group.
constexpr std::size_t kMaxGroups = 48;

bool Between(int value, int low, int high) { return value >= low && value <= high; }

} // namespace

CSatelliteId IdentifySatellite(GnssSystem named, int prn)
{
    switch (named) {
    case GNSS_UNKNOWN:
    case GNSS_GPS:
        if (Between(prn, 1, 64) || Between(prn, 120, 158)) return {GNSS_GPS, prn};
        if (Between(prn, 65, 96)) return {GNSS_GLONASS, prn};
        if (Between(prn, 193, 200)) return {GNSS_QZSS, prn - 192};
        if (Between(prn, 201, 263)) return {GNSS_BEIDOU, prn - 200};
        if (Between(prn, 301, 336)) return {GNSS_GALILEO, prn - 300};
        if (Between(prn, 401, 463)) return {GNSS_BEIDOU, prn - 400};
        return {named, prn};
    case GNSS_GLONASS:
        if (Between(prn, 1, 32)) return {named, prn + 64};
        return {named, prn};
    case GNSS_GALILEO:
        if (Between(prn, 301, 336)) return {named, prn - 300};
        return {named, prn};
    case GNSS_BEIDOU:
        if (Between(prn, 201, 263)) return {named, prn - 200};
        if (Between(prn, 401, 463)) return {named, prn - 400};
        return {named, prn};
    case GNSS_QZSS:
        if (Between(prn, 193, 202)) return {named, prn - 192};
        return {named, prn};
    default: return {named, prn};
    }
}

CSkyTracker::Group& CSkyTracker::Find(int talker, int signal)
{
    for (Group& g : m_groups)
        if (g.talker == talker && g.signal == signal) return g;
    if (m_groups.size() >= kMaxGroups) {
        auto stalest = std::min_element(m_groups.begin(), m_groups.end(),
                                        [](const Group& a, const Group& b) { return a.seen < b.seen; });
        m_groups.erase(stalest);
    }
    Group& g = m_groups.emplace_back();
    g.talker = talker;
    g.signal = signal;
    return g;
}

bool CSkyTracker::AddGSV(const CNMEATokenizer& t, int talker, GnssSystem named)
{
    const int fields = t.GetCount();
    // From NMEA 4.10 on a signal id follows the last satellite: the fields after the three of the
    // header are then one more than a multiple of four.
    int signal = 0;
    if (fields >= 5 && (fields - 4) % 4 == 1) {
        const std::string_view text = t.GetField(fields - 1);
        for (std::size_t i = 0; i < text.size() && i < 3; ++i)
            signal = signal << 8 | static_cast<unsigned char>(text[i]);
        signal |= 1 << 24; // an empty signal field is still apart from none
    }

    int count = 0, number = 0;
    const bool header = t.GetInt(1, count) && t.GetInt(2, number) && Between(count, 1, kMaxMessages) &&
                        Between(number, 1, count);
    Group& g = Find(talker, signal);
    g.seen = m_nRound;
    if (!header) {
        g.next = 0;
        return false;
    }
    // A message lost on the way only leaves its satellites out of the group (a log may also begin
    // inside one); a message out of order, or of another count, begins the group afresh.
    if (number == 1 || g.next == 0 || number < g.next || count != g.count) {
        g.pending.clear();
        g.count = count;
    }

    for (int f = 4; f < fields - 3; f += 4) {
        int prn = 0;
        // An empty block (some receivers pad the last message) is no satellite.
        if (!t.GetInt(f, prn) || prn <= 0) continue;
        const CSatelliteId id = IdentifySatellite(named, prn);
        CSkySatellite s;
        s.m_nSystem = id.system;
        s.m_nPRN = id.prn;
        if (!t.GetInt(f + 1, s.m_nElevation)) s.m_nElevation = -1;
        if (!t.GetInt(f + 2, s.m_nAzimuth)) s.m_nAzimuth = -1;
        if (!t.GetInt(f + 3, s.m_nSNR)) s.m_nSNR = -1;
        g.pending.push_back(s);
    }
    if (number < count) {
        g.next = number + 1;
        return false;
    }
    Commit(g);
    return true;
}

void CSkyTracker::Commit(Group& g)
{
    g.satellites.swap(g.pending);
    g.pending.clear();
    g.next = 0;
    if (g.committed == m_nRound) ++m_nRound;
    g.committed = m_nRound;
    g.seen = m_nRound;
    const unsigned round = m_nRound;
    std::erase_if(m_groups, [round](const Group& other) { return other.seen + 1 < round; });
}

bool CSkyTracker::BeginGSA(GnssSystem system, std::string_view fixTime)
{
    m_bAnyGSA = true;
    const unsigned bit = 1u << (static_cast<unsigned>(system) & 31u);
    const bool fresh = !m_bEpochOpen || fixTime != m_strEpochTime || (m_epochSystems & bit) != 0;
    if (fresh) {
        m_used.clear();
        m_epochSystems = 0;
        m_strEpochTime.assign(fixTime);
        m_bEpochOpen = true;
    }
    m_epochSystems |= bit;
    return fresh;
}

void CSkyTracker::AddUsed(CSatelliteId id)
{
    auto at = std::lower_bound(m_used.begin(), m_used.end(), id);
    if (at == m_used.end() || *at != id) m_used.insert(at, id);
}

bool CSkyTracker::IsUsed(CSatelliteId id) const { return std::binary_search(m_used.begin(), m_used.end(), id); }

void CSkyTracker::MarkUsed(std::vector<CSkySatellite>& satellites) const
{
    for (CSkySatellite& s : satellites) s.m_bUsed = IsUsed({s.m_nSystem, s.m_nPRN});
}

void CSkyTracker::FillSatellites(std::vector<CSkySatellite>& out) const
{
    out.clear();
    for (const Group& g : m_groups) out.insert(out.end(), g.satellites.begin(), g.satellites.end());
    // Stable, so that of several reports of one satellite the first read lends its position.
    std::stable_sort(out.begin(), out.end(), [](const CSkySatellite& a, const CSkySatellite& b) {
        return CSatelliteId{a.m_nSystem, a.m_nPRN} < CSatelliteId{b.m_nSystem, b.m_nPRN};
    });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const CSkySatellite& s = out[i];
        if (kept > 0 && out[kept - 1].m_nSystem == s.m_nSystem && out[kept - 1].m_nPRN == s.m_nPRN) {
            // The same satellite on another signal: its best SNR, and a position if the first
            // report had none.
            CSkySatellite& first = out[kept - 1];
            first.m_nSNR = std::max(first.m_nSNR, s.m_nSNR);
            if (first.m_nElevation < 0) first.m_nElevation = s.m_nElevation;
            if (first.m_nAzimuth < 0) first.m_nAzimuth = s.m_nAzimuth;
            continue;
        }
        out[kept++] = s;
    }
    out.resize(kept);
    MarkUsed(out);
}

void CSkyTracker::Clear() { *this = CSkyTracker(); }
