// The GPS state: one object per supported sentence, each holding the values of the latest line
// of its type. ParseLine is the only way data gets in.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "nmea/ggasentence.h"
#include "nmea/gsasentence.h"
#include "nmea/gsvsentence.h"
#include "nmea/rmcsentence.h"
#include "nmea/tokenizer.h"
#include "nmea/vtgsentence.h"

class CNMEAParser {
public:
    CNMEAParser();
    CNMEAParser(const CNMEAParser&) = delete;
    CNMEAParser& operator=(const CNMEAParser&) = delete;

    // Feeds one received line (8-bit text, normally still ending in CR LF, or LF alone) and
    // returns its SentenceType. A rejected or unknown line returns -1 and changes nothing.
    // Only the "GP" talker is known: tags are matched exactly and case-sensitively.
    int ParseLine(std::string_view line);

    CNMEATokenizer m_tokenizer;
    CGGASentence m_gga;
    CGSASentence m_gsa;
    CGSVSentence m_gsv;
    CRMCSentence m_rmc;
    CVTGSentence m_vtg;

private:
    std::unordered_map<std::string_view, CNMEASentence*> m_tagMap;
};
