// $GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48
// Recognised so that VTG lines are counted, shown and logged as their own type; nothing is read.
#pragma once

#include "nmea/sentence.h"

class CVTGSentence : public CNMEASentence {
public:
    int GetType() const override { return ST_VTG; }
    bool Parse(const CNMEATokenizer&) override { return true; }
};
