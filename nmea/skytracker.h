// The sky of a receiver that reports every satellite system: its GSV groups per talker and signal,
// and the satellites its GSA sentences of one epoch name as used. The parser feeds it in its
// all-systems mode and copies the result into its CSky.
#pragma once

#include <cstdint>
#include <vector>

#include "nmea/gsvsentence.h"
#include "nmea/sky.h"

class CNMEATokenizer;

// A satellite's system and number within it, from the system the sentence names (its talker, or
// GSA's system id) and the number the receiver sent. With no system named (the GN talker without
// a system id) or the GPS talker, the number ranges decide, as NMEA 0183 assigns them and as
// receivers extended them: 1-64 GPS and SBAS, 65-96 GLONASS, 120-158 SBAS, 193-200 QZSS, 201-263
// BeiDou, 301-336 Galileo, 401-463 BeiDou; outside them the named system (or none) stays.
// Extended numbers become the satellite's number in its system (Galileo 301 is Galileo 1, QZSS
// 193 is QZSS 1), so that GSV and GSA name one satellite alike whichever range each used.
// GLONASS keeps the NMEA ids 65-96 (slot numbers 1-32 are moved up to them).
struct CSatelliteId {
    GnssSystem system = GNSS_UNKNOWN;
    int prn = 0;
    auto operator<=>(const CSatelliteId&) const = default;
};
// Inline: it runs for every satellite of every GSV and GSA line.
[[gnu::always_inline]] inline CSatelliteId IdentifySatellite(GnssSystem named, int prn)
{
    auto between = [prn](int low, int high) { return prn >= low && prn <= high; };
    switch (named) {
    case GNSS_UNKNOWN:
    case GNSS_GPS:
        if (between(1, 64) || between(120, 158)) return {GNSS_GPS, prn};
        if (between(65, 96)) return {GNSS_GLONASS, prn};
        if (between(193, 200)) return {GNSS_QZSS, prn - 192};
        if (between(201, 263)) return {GNSS_BEIDOU, prn - 200};
        if (between(301, 336)) return {GNSS_GALILEO, prn - 300};
        if (between(401, 463)) return {GNSS_BEIDOU, prn - 400};
        return {named, prn};
    case GNSS_GLONASS: return {named, between(1, 32) ? prn + 64 : prn};
    case GNSS_GALILEO: return {named, between(301, 336) ? prn - 300 : prn};
    case GNSS_BEIDOU:
        if (between(201, 263)) return {named, prn - 200};
        if (between(401, 463)) return {named, prn - 400};
        return {named, prn};
    case GNSS_QZSS: return {named, between(193, 202) ? prn - 192 : prn};
    default: return {named, prn};
    }
}

class CSkyTracker {
public:
    // One GSV message. talker tells the groups of talkers apart (any small number per talker),
    // named is the talker's system (GNSS_UNKNOWN for GN). A group is taken when its last message
    // came, with the satellites of its messages that came before it in order (one lost or garbled
    // is only missing); it replaces the talker's and signal's previous group. Returns true when
    // the message completed a group: the sky changed.
    // count and number are the message's (0 where the field is not a number), blocks its
    // satellite blocks as CGSVSentence::Read gives them.
    bool AddGSV(const CNMEATokenizer& t, int talker, GnssSystem named, int count, int number,
                const std::vector<CSatellite>& blocks);

    // A GSA sentence: system is what it reports on (GNSS_UNKNOWN when not known), fixTime counts
    // the UTC times of GGA and RMC: it changes with each new one. Starts a new epoch (forgets the
    // used satellites) when a new time came since the epoch began, or when the epoch already had
    // a GSA of this system. Returns true when it started one.
    bool BeginGSA(GnssSystem system, unsigned fixTime);
    // A satellite the current GSA names as used.
    void AddUsed(CSatelliteId id)
    {
        if (!InBits(id)) return AddUsedOther(id);
        std::uint64_t& word = m_usedBits[id.system][static_cast<unsigned>(id.prn) / 64];
        const std::uint64_t bit = std::uint64_t{1} << (static_cast<unsigned>(id.prn) % 64);
        if ((word & bit) != 0) return;
        word |= bit;
        ++m_nUsed;
    }
    bool AnyGSA() const { return m_bAnyGSA; }
    // The distinct satellites used in the current epoch.
    int UsedCount() const { return m_nUsed; }

    // The satellites of the latest group of every talker and signal, each once (the best SNR of
    // its signals), ordered by system and number, with m_bUsed by the current epoch.
    void FillSatellites(std::vector<CSkySatellite>& out) const;
    // m_bUsed of each satellite by the current epoch.
    void MarkUsed(std::vector<CSkySatellite>& satellites) const;

    void Clear();

private:
    static bool InBits(CSatelliteId id)
    {
        return static_cast<unsigned>(id.system) < kGnssSystems && static_cast<unsigned>(id.prn) < kBitNumbers;
    }
    bool IsUsed(CSatelliteId id) const
    {
        if (!InBits(id)) return IsUsedOther(id);
        return (m_usedBits[id.system][static_cast<unsigned>(id.prn) / 64] >> (static_cast<unsigned>(id.prn) % 64) &
                1u) != 0;
    }
    bool IsUsedOther(CSatelliteId id) const;
    void AddUsedOther(CSatelliteId id);

    struct Group {
        int talker = 0;
        int signal = 0;         // NMEA 4.10 signal id text, packed; 0 without one
        int count = 0;          // messages in the group being received
        int next = 0;           // the message expected next; 0 while none is
        unsigned committed = 0; // round in which the group was last complete
        unsigned seen = 0;      // round in which a message of it last came
        std::vector<CSkySatellite> pending;
        std::vector<CSkySatellite> satellites; // as received until ordered
        bool ordered = true;                   // satellites sorted and merged
    };
    Group& Find(int talker, int signal);
    static void SortAndMerge(std::vector<CSkySatellite>& sats);
    void Commit(Group& g);

    // A round is one pass of the receiver over its groups: it starts again when a group comes
    // complete a second time. A talker and signal absent for a whole round is gone from the sky.
    // Mutable: FillSatellites orders a group's satellites the first time they are read.
    mutable std::vector<Group> m_groups;
    unsigned m_nRound = 1;

    // The satellites used in the epoch: a bit per system and number below kBitNumbers, a list for
    // any other number (a receiver's own ranges), each once.
    static constexpr int kBitNumbers = 256;
    std::uint64_t m_usedBits[kGnssSystems][kBitNumbers / 64] = {};
    std::vector<CSatelliteId> m_usedOthers;
    int m_nUsed = 0;
    unsigned m_nEpochFixTime = 0;
    unsigned m_epochSystems = 0; // bit per GnssSystem
    bool m_bEpochOpen = false;
    bool m_bAnyGSA = false;
};
