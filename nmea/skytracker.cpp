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

bool Before(const CSkySatellite& a, const CSkySatellite& b)
{
    return a.m_nSystem < b.m_nSystem || (a.m_nSystem == b.m_nSystem && a.m_nPRN < b.m_nPRN);
}

} // namespace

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

bool CSkyTracker::AddGSV(const CNMEATokenizer& t, int talker, GnssSystem named, int count, int number,
                         const std::vector<CSatellite>& blocks)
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

    const bool header = Between(count, 1, kMaxMessages) && Between(number, 1, count);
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

    for (const CSatellite& block : blocks) {
        // An empty block (some receivers pad the last message) is no satellite.
        if (block.m_nPRN <= 0) continue;
        const CSatelliteId id = IdentifySatellite(named, block.m_nPRN);
        CSkySatellite& s = g.pending.emplace_back();
        s.m_nSystem = id.system;
        s.m_nPRN = id.prn;
        s.m_nElevation = block.m_nElevation;
        s.m_nAzimuth = block.m_nAzimuth;
        s.m_nSNR = block.m_nSNR;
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
    // Ordered when the sky is read: most groups are replaced before anyone looks.
    g.satellites.swap(g.pending);
    g.ordered = false;
    g.pending.clear();
    g.next = 0;
    if (g.committed == m_nRound) ++m_nRound;
    g.committed = m_nRound;
    g.seen = m_nRound;
    const unsigned round = m_nRound;
    std::erase_if(m_groups, [round](const Group& other) { return other.seen + 1 < round; });
}

bool CSkyTracker::BeginGSA(GnssSystem system, unsigned fixTime)
{
    m_bAnyGSA = true;
    const unsigned bit = 1u << static_cast<unsigned>(system);
    const bool fresh = !m_bEpochOpen || fixTime != m_nEpochFixTime || (m_epochSystems & bit) != 0;
    if (fresh) {
        for (auto& bits : m_usedBits)
            for (std::uint64_t& word : bits) word = 0;
        m_usedOthers.clear();
        m_nUsed = 0;
        m_epochSystems = 0;
        m_nEpochFixTime = fixTime;
        m_bEpochOpen = true;
    }
    m_epochSystems |= bit;
    return fresh;
}

bool CSkyTracker::IsUsedOther(CSatelliteId id) const
{
    return std::find(m_usedOthers.begin(), m_usedOthers.end(), id) != m_usedOthers.end();
}

void CSkyTracker::AddUsedOther(CSatelliteId id)
{
    if (IsUsedOther(id)) return;
    m_usedOthers.push_back(id);
    ++m_nUsed;
}

void CSkyTracker::MarkUsed(std::vector<CSkySatellite>& satellites) const
{
    for (CSkySatellite& s : satellites) s.m_bUsed = IsUsed({s.m_nSystem, s.m_nPRN});
}

// By system and number, each satellite once. Of several reports of one satellite (its signals)
// the best SNR counts, and the position of the one with the highest elevation, so that a report
// with a position wins whatever the order.
void CSkyTracker::SortAndMerge(std::vector<CSkySatellite>& sats)
{
    // Most groups come in order, each satellite once: one look tells.
    bool ordered = true;
    for (std::size_t i = 1; i < sats.size() && ordered; ++i)
        ordered = sats[i - 1].m_nSystem < sats[i].m_nSystem ||
                  (sats[i - 1].m_nSystem == sats[i].m_nSystem && sats[i - 1].m_nPRN < sats[i].m_nPRN);
    if (ordered) return;

    // Sorted as keys of system (3 bits), number (31 bits, all positive) and place (30 bits), so
    // that reports of one satellite stay in the order they came.
    thread_local std::vector<std::uint64_t> keys;
    thread_local std::vector<CSkySatellite> sorted;
    keys.resize(sats.size());
    for (std::size_t i = 0; i < sats.size(); ++i)
        keys[i] = static_cast<std::uint64_t>(sats[i].m_nSystem & 7) << 61 |
                  static_cast<std::uint64_t>(static_cast<unsigned>(sats[i].m_nPRN) & 0x7FFFFFFFu) << 30 |
                  (i & 0x3FFFFFFFu);
    if (keys.size() <= 64) {
        for (std::size_t i = 1; i < keys.size(); ++i)
            for (std::size_t j = i; j > 0 && keys[j] < keys[j - 1]; --j) std::swap(keys[j], keys[j - 1]);
    } else {
        std::sort(keys.begin(), keys.end());
    }
    sorted.clear();
    for (std::uint64_t key : keys) {
        const CSkySatellite& s = sats[key & 0x3FFFFFFFu];
        if (!sorted.empty() && sorted.back().m_nSystem == s.m_nSystem && sorted.back().m_nPRN == s.m_nPRN) {
            CSkySatellite& first = sorted.back();
            first.m_nSNR = std::max(first.m_nSNR, s.m_nSNR);
            if (s.m_nElevation > first.m_nElevation) {
                first.m_nElevation = s.m_nElevation;
                first.m_nAzimuth = s.m_nAzimuth;
            }
            continue;
        }
        sorted.push_back(s);
    }
    sats.assign(sorted.begin(), sorted.end());
}

void CSkyTracker::FillSatellites(std::vector<CSkySatellite>& out) const
{
    // Each group is in order already, each satellite once: merged side by side, with the first
    // group first among reports of one satellite, they come out as SortAndMerge would order the
    // groups put end to end, without a sort and into out's own storage.
    struct Run {
        const CSkySatellite* next;
        const CSkySatellite* end;
    };
    Run runs[kMaxGroups];
    std::size_t nRuns = 0;
    for (Group& g : m_groups) {
        if (!g.ordered) {
            SortAndMerge(g.satellites);
            g.ordered = true;
        }
    }
    for (const Group& g : m_groups)
        if (!g.satellites.empty() && nRuns < kMaxGroups)
            runs[nRuns++] = {g.satellites.data(), g.satellites.data() + g.satellites.size()};
    // A receiver sends its groups a system at a time: end to end they are mostly in order already.
    bool ordered = true;
    for (std::size_t r = 1; r < nRuns && ordered; ++r) ordered = Before(runs[r - 1].end[-1], *runs[r].next);
    if (ordered) {
        out.clear();
        for (std::size_t r = 0; r < nRuns; ++r) out.insert(out.end(), runs[r].next, runs[r].end);
        MarkUsed(out);
        return;
    }
    out.clear();
    while (nRuns > 0) {
        std::size_t least = 0;
        for (std::size_t r = 1; r < nRuns; ++r) {
            if (Before(*runs[r].next, *runs[least].next)) least = r;
        }
        const CSkySatellite& s = *runs[least].next;
        if (!out.empty() && out.back().m_nSystem == s.m_nSystem && out.back().m_nPRN == s.m_nPRN) {
            CSkySatellite& first = out.back();
            first.m_nSNR = std::max(first.m_nSNR, s.m_nSNR);
            if (s.m_nElevation > first.m_nElevation) {
                first.m_nElevation = s.m_nElevation;
                first.m_nAzimuth = s.m_nAzimuth;
            }
        } else {
            out.push_back(s);
        }
        if (++runs[least].next == runs[least].end) {
            // Keep the runs in group order: ties go to the earlier group.
            for (std::size_t r = least + 1; r < nRuns; ++r) runs[r - 1] = runs[r];
            --nRuns;
        }
    }
    MarkUsed(out);
}

void CSkyTracker::Clear() { *this = CSkyTracker(); }
