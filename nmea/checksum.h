// The NMEA checksum: the exclusive-or of every byte between the '$' and the '*' of a line,
// sent after the '*' as two hexadecimal digits.
//
//   $GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48   0x48 = 'G' ^ 'P' ^ 'V' ^ ... ^ 'K'
//
// The one definition of that rule: readers, writers, tests, benchmarks and the fuzzer all take it
// from here. Everything is inline so that the tokenizer, which sums while it splits, pays no call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The checksum so far after one more byte of the body. For a reader that sums as it scans.
constexpr std::uint8_t NMEAChecksumStep(std::uint8_t sum, char ch)
{
    return static_cast<std::uint8_t>(sum ^ static_cast<std::uint8_t>(ch));
}

// The checksum of body: the text between '$' and '*', neither included.
constexpr std::uint8_t NMEAChecksum(std::string_view body)
{
    std::uint8_t sum = 0;
    for (char ch : body) sum = NMEAChecksumStep(sum, ch);
    return sum;
}

// Appends '*' and the checksum of body as two upper-case hexadecimal digits, as receivers send
// it. body may lie inside out (the line built so far): it is read before out grows.
inline void AppendNMEAChecksum(std::string& out, std::string_view body)
{
    constexpr char kHex[] = "0123456789ABCDEF";
    const std::uint8_t sum = NMEAChecksum(body);
    const char tail[] = {'*', kHex[sum >> 4], kHex[sum & 0x0F]};
    out.append(tail, sizeof tail);
}
