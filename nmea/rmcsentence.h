// $GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A
// Time, status, position, speed and course over ground, date, magnetic variation.
#pragma once

#include <string>

#include "geo/position.h"
#include "nmea/datetime.h"
#include "nmea/sentence.h"

class CRMCSentence : public CNMEASentence {
public:
    CRMCSentence() { CRMCSentence::Reset(); }

    void Reset() override;
    int GetType() const override { return ST_RMC; }
    bool Parse(const CNMEATokenizer& tokenizer) override;

    std::string m_strTime;   // UTC hhmmss[.ss] as received
    std::string m_strStatus; // "A" valid, "V" warning; nothing depends on it
    double m_dSpeedKnots = 0.0;
    double m_dCourse = 0.0; // degrees true
    std::string m_strDate;  // ddmmyy as received
    double m_dMagVar = 0.0; // degrees
    std::string m_strMagVarDir;
    double m_dSpeedKmh = 0.0;     // m_dSpeedKnots x 1.852
    double m_dSecondsOfDay = 0.0; // UTC, with the fraction; 0.0 when time or date is unusable
    CDateTime m_time;             // UTC date and time of the fix; kept when time or date is unusable
    CPosition m_position;         // altitude component 0
};
