// Splits one NMEA line into its comma-separated fields and tests its checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/numtext.h"

class CNMEATokenizer {
public:
    CNMEATokenizer();

    // Splits line into fields and returns their number, or 0 when the line is rejected: no '$',
    // nothing after it, no field terminated, or a checksum that does not match (or does not read
    // as hexadecimal). Field 0 is the tag with its '$'. A field ends at ',', '*' or CR, and at an
    // LF that ends the line without a CR before it, so a Linux log reads as its CR LF twin; the
    // text after the last delimiter (the LF of CR LF) forms no field. A line without '*' is not
    // tested. Checksum digits that end the line are compared as they stand.
    int Tokenize(std::string_view line);

    int GetCount() const { return m_count; }
    // Field i of the last line; empty outside 0 .. count-1. Valid until the next Tokenize.
    std::string_view GetField(int i) const
    {
        if (i < 0 || i >= m_count) return {};
        const std::size_t end = m_ends[static_cast<std::size_t>(i)];
        const std::size_t start = i == 0 ? 0 : m_ends[static_cast<std::size_t>(i) - 1] + 1;
        return std::string_view(m_line.get() + start, end - start);
    }
    // The line's own copy from its '$', and where each field ends in it (field i starts just
    // after the end of field i-1, field 0 at 0): for a reader that walks many fields in turn.
    // Only the ends of fields 0 .. count-1 are there. At least kSlack bytes may be read beyond
    // the end of the line (their values are of no meaning), so that a reader can take a short
    // field as one word.
    static constexpr std::size_t kSlack = 8;
    const char* Text() const { return m_line.get(); }
    const std::size_t* Ends() const { return m_ends.data(); }
    // Always assigns: the field's text, empty when the field is empty or absent.
    void GetString(int i, std::string& out) const;
    // "%d" / "%lf" reads; out is written only when a number was read, and the result is 1 then.
    int GetInt(int i, int& out) const { return tervion::ScanInt(GetField(i), out) ? 1 : 0; }
    int GetDouble(int i, double& out) const { return tervion::ScanDouble(GetField(i), out) ? 1 : 0; }

    // Exclusive-or of the characters between '$' and '*' of the last line that had a '*'.
    std::uint8_t GetChecksum() const { return m_checksum; }

private:
    // Our own copy of the line from its '$': the fields refer into it until the next line. A
    // plain buffer, grown as lines need and never cleared: a string's assign cost more than the
    // rest of a short line's split.
    std::unique_ptr<char[]> m_line;
    std::size_t m_nLineCapacity = 0;
    // Where each field ends (its delimiter's place in m_line); a field starts after the one before.
    // Never shorter than the line, so that the split can write a place for every byte.
    std::vector<std::size_t> m_ends;
    int m_count = 0;
    std::uint8_t m_checksum = 0;
};
