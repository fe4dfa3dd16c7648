// Which received lines go into the NMEA log: a record switch and a rate per sentence type, and
// the counters that pick every n-th sentence. No widgets: the LogSettings dialog edits one of
// these, the log asks it line by line.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "nmea/sentencetype.h"

class CLogRates {
public:
    // The five recorded types, indexed by their SentenceType (ST_GGA ... ST_VTG).
    static constexpr int kTypes = 5;

    struct Rule {
        bool m_bRecord = true;       // the type's check box
        int m_nRate = 1;             // every n-th sentence (GSV: group) is written; 0 = not recorded
        std::string m_strRate = "1"; // the text of the type's rate box, as the user left it
        // Sentences (GSV: complete groups) seen since the last reset. Unsigned, so running over
        // simply starts again at 0.
        std::uint32_t m_nCount = 0;
        // With lines grouped by epoch: the epoch decided last (negative for none) and its answer.
        double m_dEpoch = -1.0;
        bool m_bEpochWrite = false;
    };

    // One filled-in combination offered by the dialog's "Profile:" list.
    struct Profile {
        const char* name;
        struct Row {
            bool record;
            const char* rate; // nullptr: the rate box keeps its text
        };
        std::array<Row, kTypes> rows; // by SentenceType
        bool others;
    };
    static const std::array<Profile, 3>& Profiles();

    // The first-run values: every type recorded at rate 1, others recorded. Nothing is read.
    CLogRates() = default;

    // The stored rates (key Software\Tervion\LogSettings); a missing value keeps its default.
    void Load();
    // Stores the five rates and the others flag.
    void Save() const;

    // The rate of every type from its rate text: a recorded type takes the number its text starts
    // with; a text that is no number, or a negative one, leaves the rate as it was. A type not
    // recorded gets rate 0. Counters are not touched.
    void ApplyRateTexts();
    // Whether text is refused as a rate: it starts with a negative number.
    static bool IsNegativeRate(const std::string& text);

    void ResetCounters();

    // The decisions, once per line of the type while logging. Each counts the sentence.
    bool LogThisGGA() { return EveryNth(m_rules[ST_GGA]); }
    bool LogThisGSA() { return EveryNth(m_rules[ST_GSA]); }
    bool LogThisRMC() { return EveryNth(m_rules[ST_RMC]); }
    bool LogThisVTG() { return EveryNth(m_rules[ST_VTG]); }
    // more: the group goes on after this message. Every message of a group gets the answer of
    // the group; the first group after a reset is always written.
    bool LogThisGSV(bool more);
    bool LogThisOther() const { return m_bLogOthers; }

    // The decision for a line of SentenceType type (-1 or any unknown value: the others rule).
    //
    // epoch groups the lines of a type: the UTC second of day of the latest fix sentence, when a
    // receiver of every satellite system sends several lines of one type per fix (a GSA per
    // system, a GSV group per system and signal, GGA from two talkers). Then the rate counts
    // epochs: the first line of a type in an epoch is counted and decides, every later one of the
    // same epoch gets that answer, so rate 2 keeps every other fix whole rather than every other
    // system. A negative epoch (one talker, or no time yet) is the rule of one sentence at a time.
    bool Decide(int type, bool gsvMore, double epoch = -1.0);

    std::array<Rule, kTypes> m_rules;
    bool m_bLogOthers = true; // every line that is not GGA, GSA, GSV, RMC or VTG

private:
    static bool Writes(const Rule& rule, std::uint32_t count);
    static bool EveryNth(Rule& rule);
};
