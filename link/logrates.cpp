/*
 * Decides line by line which NMEA sentences reach the log, thinning each sentence type by its own
 * rate, and keeps those rates in the registry. Load fills the rules and restarts the counting;
 * edited rate texts take effect through ApplyRateTexts, and Save stores the resulting numbers.
 * Decide is the entry for each line: it picks the counter of the line's type, and with a
 * non-negative epoch it lets one answer stand for the whole fix.
 */
#include "link/logrates.h"

#include <cstdint>

#include "base/numtext.h"
#include "platform/registrykey.h"

namespace {

const char* const kKey = "Software\\Tervion\\LogSettings";

// The stored value names, by SentenceType.
const std::array<const char*, CLogRates::kTypes> kRateNames = {"GGARate", "GSARate", "GSVRate", "RMCRate",
                                                               "VTGRate"};

// A 4-byte value; anything of another size counts as missing.
bool ReadInt32(CRegistryKey& key, const char* name, std::int32_t& value)
{
    // Read into a local first, so the caller's value stays untouched on failure.
    std::int32_t read = 0;
    qsizetype size = sizeof(read);
    if (!key.ReadBinary(QString::fromLatin1(name), &read, size) || size != sizeof(read)) return false;
    value = read;
    return true;
}

} // namespace

const std::array<CLogRates::Profile, 3>& CLogRates::Profiles()
{
    // Rows in SentenceType order: GGA, GSA, GSV, RMC, VTG.
    static const std::array<Profile, 3> profiles = {{
        {"Full Rate (<800KB/h)", {{{true, "1"}, {true, "1"}, {true, "1"}, {true, "1"}, {true, "1"}}}, true},
        {"Moderate (<100KB/h)", {{{true, "4"}, {true, "8"}, {true, "8"}, {true, "4"}, {false, nullptr}}}, false},
        {"Low Rate (<30KB/h)", {{{true, "8"}, {true, "16"}, {true, "16"}, {true, "8"}, {false, nullptr}}}, false},
    }};
    return profiles;
}

void CLogRates::Load()
{
    CRegistryKey key(QString::fromLatin1(kKey), true);
    for (std::size_t type = 0; type < kRateNames.size(); ++type) {
        std::int32_t value = 0;
        // A negative rate was never stored by us; it keeps the default rather than counting
        // backwards.
        if (!ReadInt32(key, kRateNames[type], value) || value < 0) continue;
        Rule& rule = m_rules[type];
        rule.m_nRate = value;
        rule.m_strRate = tervion::Format("%d", value);
        // A stored 0 means the type is not recorded, which is how the check mark survives without
        // a value of its own.
        rule.m_bRecord = value != 0;
    }
    std::int32_t others = 0;
    if (ReadInt32(key, "LogOthers", others)) m_bLogOthers = others != 0;
    ResetCounters();
}

void CLogRates::Save() const
{
    CRegistryKey key(QString::fromLatin1(kKey), true);
    for (std::size_t type = 0; type < kRateNames.size(); ++type) {
        const std::int32_t value = m_rules[type].m_nRate;
        key.Write(QString::fromLatin1(kRateNames[type]), value);
    }
    const std::int32_t others = m_bLogOthers ? 1 : 0;
    key.Write(QStringLiteral("LogOthers"), others);
}

bool CLogRates::IsNegativeRate(const std::string& text)
{
    int value = 0;
    return tervion::ScanInt(text, value) && value < 0;
}

// Unchecked types get rate 0 but keep their text. A text that is no number, or a negative one,
// leaves the previous rate in force.
void CLogRates::ApplyRateTexts()
{
    for (Rule& rule : m_rules) {
        if (!rule.m_bRecord) {
            rule.m_nRate = 0;
            continue;
        }
        int value = 0;
        if (tervion::ScanInt(rule.m_strRate, value) && value >= 0) rule.m_nRate = value;
    }
}

void CLogRates::ResetCounters()
{
    for (Rule& rule : m_rules) {
        rule.m_nCount = 0;
        rule.m_dEpoch = -1.0;
    }
}

bool CLogRates::Writes(const Rule& rule, std::uint32_t count)
{
    // The test for a rate above 0 must come before the modulo, or a recorded type with rate 0
    // would divide by zero.
    return rule.m_bRecord && rule.m_nRate > 0 && count % static_cast<std::uint32_t>(rule.m_nRate) == 0;
}

bool CLogRates::EveryNth(Rule& rule)
{
    // Counting comes before the test, so rate 4 writes the 4th, 8th and 12th sentence.
    ++rule.m_nCount;
    return Writes(rule, rule.m_nCount);
}

bool CLogRates::LogThisGSV(bool more)
{
    Rule& rule = m_rules[ST_GSV];
    // Tested before counting, unlike EveryNth: at rate 8 the 1st, 9th and 17th groups are written.
    const bool write = Writes(rule, rule.m_nCount);
    // The group is counted with its last message, so all of its messages share one answer.
    if (!more) ++rule.m_nCount;
    return write;
}

bool CLogRates::Decide(int type, bool gsvMore, double epoch)
{
    if (epoch >= 0.0 && type >= ST_GGA && type <= ST_VTG) {
        Rule& rule = m_rules[static_cast<std::size_t>(type)];
        // Later lines of the same fix repeat the first one's answer without counting. The reset
        // value -1 never matches here, as epoch is at least 0.
        if (rule.m_dEpoch == epoch) return rule.m_bEpochWrite;
        // A whole epoch counts as one sentence (GSV: as one group, the first one written).
        rule.m_dEpoch = epoch;
        // Passing false counts the GSV group at once, whatever gsvMore says; the fix's remaining
        // GSV lines no longer reach the counter.
        rule.m_bEpochWrite = type == ST_GSV ? LogThisGSV(false) : EveryNth(rule);
        return rule.m_bEpochWrite;
    }
    switch (type) {
    case ST_GGA: return LogThisGGA();
    case ST_GSA: return LogThisGSA();
    case ST_GSV: return LogThisGSV(gsvMore);
    case ST_RMC: return LogThisRMC();
    case ST_VTG: return LogThisVTG();
    default: return LogThisOther();
    }
}
