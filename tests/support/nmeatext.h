// Building NMEA lines with correct checksums for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/numtext.h"
#include "nmea/checksum.h"

namespace nmeatest {

inline std::string Hex2(std::uint8_t value) { return tervion::Format("%02X", value); }

// "$" body "*HH" eol, with the correct checksum.
inline std::string Sentence(std::string_view body, std::string_view eol = "\r\n")
{
    std::string line = "$";
    line += body;
    AppendNMEAChecksum(line, body);
    line += eol;
    return line;
}

} // namespace nmeatest
