// $GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74
// Satellites in view, sent as a group of up to three messages of four satellites each.
#pragma once

#include <vector>

#include "nmea/sentence.h"

struct CSatellite {
    int m_nPRN = 0;
    int m_nElevation = 0; // degrees
    int m_nAzimuth = 0;   // degrees
    int m_nSNR = 0;       // dB
    // Each value is -1 when its field was empty or not a number in the message that filled it.
};

class CGSVSentence : public CNMEASentence {
public:
    static constexpr int kMaxSats = 12;

    CGSVSentence() { CGSVSentence::Reset(); }

    void Reset() override;
    int GetType() const override { return ST_GSV; }
    bool Parse(const CNMEATokenizer& tokenizer) override;
    // Parse, and every satellite block of the line, those beyond the table too, appended to
    // blocks as read (values -1 where a field is not a number): for the parser's sky of every
    // system, so that the line is scanned once. Returns whether the line's own message count and
    // number were read (m_nMsgCount and m_nMsgNumber otherwise keep older values).
    bool Read(const CNMEATokenizer& tokenizer, std::vector<CSatellite>* blocks);

    // How many records a reader may use: at most m_nInView and at most the table.
    int UsableCount() const;

    int m_nMsgCount = 0;
    int m_nMsgNumber = 0;
    bool m_bMore = false; // the group in the table is incomplete
    int m_nInView = 0;    // as received; may exceed the table
    CSatellite m_sats[kMaxSats];
};
