// Base of the sentence objects. Each holds the latest values of its sentence type; consumers
// read its public fields in place and only Parse writes them.
#pragma once

#include "nmea/sentencetype.h"

class CNMEATokenizer;

class CNMEASentence {
public:
    virtual ~CNMEASentence() = default;

    // Every field to zero or empty.
    virtual void Reset() {}
    virtual int GetType() const { return 0; }
    // Reads the fields of the current line. A number field that is empty or not a number keeps
    // its previous value; a text field is always overwritten.
    virtual bool Parse(const CNMEATokenizer& tokenizer)
    {
        (void)tokenizer;
        return false;
    }
};
