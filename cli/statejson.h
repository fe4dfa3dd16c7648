// The GPS state of a parser as one JSON object, for "tervion-cli state".
#pragma once

#include <string>

class CNMEAParser;

struct CLineCounts {
    long long lines = 0;
    long long gga = 0, gsa = 0, gsv = 0, rmc = 0, vtg = 0, other = 0;
    void Count(int sentenceType);
};

std::string StateToJson(const CNMEAParser& parser, const CLineCounts& counts);
