// $GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47
// Time, position, fix quality, satellites used, HDOP, altitude and geoid separation.
#pragma once

#include <string>

#include "geo/position.h"
#include "nmea/sentence.h"

class CGGASentence : public CNMEASentence {
public:
    CGGASentence() { CGGASentence::Reset(); }

    void Reset() override;
    int GetType() const override { return ST_GGA; }
    bool Parse(const CNMEATokenizer& tokenizer) override;

    std::string m_strTime; // UTC hhmmss[.ss] as received
    int m_nQuality = 0;    // 0 no fix, 1 GPS, 2 differential; above 0 counts as a fix
    int m_nSatsUsed = 0;
    double m_dHDOP = 0.0;     // 0.0 is replaced by 50.0
    double m_dAltitude = 0.0; // metres above mean sea level as received
    double m_dGeoidSep = 0.0; // metres, geoid above the ellipsoid; see CNMEAParser::ShownAltitude
    double m_dDGPSAge = 0.0;  // seconds
    int m_nDGPSStation = 0;
    CPosition m_position; // altitude component 0
};
