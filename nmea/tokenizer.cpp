#include "nmea/tokenizer.h"

#include "base/numtext.h"
#include "nmea/checksum.h"

CNMEATokenizer::CNMEATokenizer() { m_fields.reserve(24); }

int CNMEATokenizer::Tokenize(std::string_view line)
{
    m_fields.clear();
    std::uint8_t running = 0;
    bool starSeen = false;

    std::size_t dollar = line.find('$');
    if (dollar == std::string_view::npos) return 0;
    if (line.size() < dollar + 2) return 0;

    // Keep our own copy: the fields refer into it until the next line.
    m_line.assign(line.substr(dollar));
    const std::string_view text(m_line);

    // Logs written on Linux end their lines in LF alone; that LF ends the line as the CR of
    // CR LF does, so both read alike (an LF after a CR is not looked at, as before).
    const std::size_t loneLF = text.size() >= 2 && text.back() == '\n' && text[text.size() - 2] != '\r'
                                   ? text.size() - 1
                                   : std::string_view::npos;
    std::size_t fieldStart = 0;
    std::string_view transmitted;
    bool terminated = false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == ',' || ch == '*' || ch == '\r' || i == loneLF) {
            if (starSeen) {
                transmitted = text.substr(fieldStart, i - fieldStart);
                terminated = true;
                break;
            }
            if (ch == '*') {
                m_checksum = running;
                starSeen = true;
            }
            m_fields.push_back(text.substr(fieldStart, i - fieldStart));
            fieldStart = i + 1;
        }
        running = NMEAChecksumStep(running, ch);
    }

    if (starSeen) {
        // Digits at the very end of the line (a Linux log's LF, a line cut at 82 bytes) are
        // compared as they stand: the hexadecimal read stops at the first non-digit.
        if (!terminated) transmitted = text.substr(fieldStart);
        std::uint8_t value = 0;
        if (!tervion::ScanHexLow8(transmitted, value) || value != m_checksum) {
            m_fields.clear();
            return 0;
        }
    }
    return static_cast<int>(m_fields.size());
}

std::string_view CNMEATokenizer::GetField(int i) const
{
    if (i < 0 || i >= static_cast<int>(m_fields.size())) return {};
    return m_fields[static_cast<std::size_t>(i)];
}

void CNMEATokenizer::GetString(int i, std::string& out) const { out.assign(GetField(i)); }

int CNMEATokenizer::GetInt(int i, int& out) const { return tervion::ScanInt(GetField(i), out) ? 1 : 0; }

int CNMEATokenizer::GetDouble(int i, double& out) const
{
    return tervion::ScanDouble(GetField(i), out) ? 1 : 0;
}
