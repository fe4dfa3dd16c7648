// Building NMEA lines with correct checksums for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/numtext.h"

namespace nmeatest {

// Exclusive-or of every character of body (the text between '$' and '*').
inline std::uint8_t Checksum(std::string_view body)
{
    std::uint8_t sum = 0;
    for (char ch : body) sum ^= static_cast<std::uint8_t>(ch);
    return sum;
}

inline std::string Hex2(std::uint8_t value) { return tervion::Format("%02X", value); }

// "$" body "*HH" eol, with the correct checksum.
inline std::string Sentence(std::string_view body, std::string_view eol = "\r\n")
{
    std::string line = "$";
    line += body;
    line += '*';
    line += Hex2(Checksum(body));
    line += eol;
    return line;
}

} // namespace nmeatest
