/*
 * Turns numbers into text and text into numbers through std::to_chars and std::from_chars, which
 * ignore the process locale. When formatting, StrFormat walks the format once, fills a Spec for a
 * conversion, takes the next FormatArg and passes both to a converter, which splits the result
 * into sign and body for Emit to pad and append. When reading, the scans accept leading white
 * space and ignore what follows the number, while the whole-text parsers reuse the same readers
 * with stricter ends. A failed read leaves the caller's value as it was, and no state is kept
 * between calls.
 */
#include "base/numtext.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace tervion {

long long FormatArg::asSigned() const
{
    switch (m_kind) {
    case Kind::Signed: return m_i;
    // Values above the signed maximum wrap to negative ones, so an unsigned argument of 2^64 - 1
    // reads as -1.
    case Kind::Unsigned: return static_cast<long long>(m_u);
    // Going through unsigned char keeps bytes above 127 positive: 0xE9 gives 233 on platforms
    // where plain char is signed too.
    case Kind::Char: return static_cast<unsigned char>(m_c);
    case Kind::Double:
        // Out-of-range doubles would be undefined behaviour in a plain cast.
        if (!(std::fabs(m_d) < 9.2e18)) return 0;
        return static_cast<long long>(m_d);
    case Kind::Text: return 0;
    }
    return 0;
}

unsigned long long FormatArg::asUnsigned() const
{
    switch (m_kind) {
    case Kind::Unsigned: return m_u;
    case Kind::Double:
        // Written as a negated range test so that NaN, which fails both comparisons, also gives 0.
        // The bounds lie just inside -2^63 and 2^64.
        if (!(m_d > -9.2e18 && m_d < 1.8e19)) return 0;
        // A negative double cannot be cast straight to an unsigned type, so it passes through long
        // long and wraps: -3.7 becomes -3, then 2^64 - 3.
        if (m_d < 0) return static_cast<unsigned long long>(static_cast<long long>(m_d));
        return static_cast<unsigned long long>(m_d);
    default: return static_cast<unsigned long long>(asSigned());
    }
}

double FormatArg::asDouble() const
{
    switch (m_kind) {
    case Kind::Double: return m_d;
    case Kind::Signed: return static_cast<double>(m_i);
    case Kind::Unsigned: return static_cast<double>(m_u);
    case Kind::Char: return static_cast<unsigned char>(m_c);
    case Kind::Text: return 0.0;
    }
    return 0.0;
}

namespace {

// One parsed conversion, made afresh for each % so that no flag carries over to the next. A
// precision of -1 means none was given, which differs from an explicit 0.
struct Spec {
    bool left = false, plus = false, space = false, zero = false, alt = false;
    int width = 0;
    int precision = -1;
    char conv = 0;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for anything but a hexadecimal digit, so callers use a result >= 0 as the digit test.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Pads a converted number: sign and prefix stay in front of zero padding.
void Emit(std::string& out, const Spec& s, std::string_view sign, std::string_view body, bool zeroPadAllowed)
{
    std::size_t len = sign.size() + body.size();
    // The comparison comes before the subtraction because the sizes are unsigned: text longer than
    // the width would otherwise wrap to a huge pad. With width 6, sign "-" and body "42" the pad
    // is 3, giving "-00042", "   -42" or, left-aligned, "-42   ".
    std::size_t pad = s.width > 0 && static_cast<std::size_t>(s.width) > len
                          ? static_cast<std::size_t>(s.width) - len
                          : 0;
    if (s.left) {
        out += sign;
        out += body;
        out.append(pad, ' ');
    } else if (s.zero && zeroPadAllowed) {
        out += sign;
        out.append(pad, '0');
        out += body;
    } else {
        out.append(pad, ' ');
        out += sign;
        out += body;
    }
}

void FormatInteger(std::string& out, const Spec& s, const FormatArg& arg)
{
    char buf[80];
    bool negative = false;
    unsigned long long magnitude = 0;
    int base = 10;
    bool upper = false;
    if (s.conv == 'd' || s.conv == 'i') {
        long long v = arg.asSigned();
        negative = v < 0;
        // Subtracting in unsigned arithmetic gives the magnitude of the lowest long long too,
        // whose plain negation would overflow.
        magnitude = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    } else {
        magnitude = arg.asUnsigned();
        if (s.conv == 'x' || s.conv == 'X') base = 16;
        upper = s.conv == 'X';
        if (arg.kind() == FormatArg::Kind::Signed && arg.asSigned() < 0)
            magnitude &= 0xFFFFFFFFULL; // printf of a negative int as unsigned int
    }
    // to_chars writes lower-case digits and no terminating zero, so the end of the text comes from
    // r.ptr and %X needs the pass below.
    auto r = std::to_chars(buf, buf + sizeof buf, magnitude, base);
    std::string digits(buf, r.ptr);
    if (upper)
        for (char& c : digits)
            if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    // Precision is the least number of digits: "%.3d" turns 7 into "007". A precision of 0 prints
    // the value 0 as no digits at all.
    if (s.precision >= 0) {
        if (s.precision == 0 && magnitude == 0) digits.clear();
        if (digits.size() < static_cast<std::size_t>(s.precision))
            digits.insert(0, static_cast<std::size_t>(s.precision) - digits.size(), '0');
    }
    std::string sign;
    if (negative)
        sign = "-";
    else if ((s.conv == 'd' || s.conv == 'i') && s.plus)
        sign = "+";
    else if ((s.conv == 'd' || s.conv == 'i') && s.space)
        sign = " ";
    // The prefix joins the sign so that zero padding falls behind it: "%#06x" of 255 gives
    // "0x00ff".
    if (s.alt && base == 16 && magnitude != 0) sign += upper ? "0X" : "0x";
    // As in C, an explicit precision switches the 0 flag off: "%05.2d" of 7 gives "   07".
    Emit(out, s, sign, digits, s.precision < 0);
}

void FormatFloating(std::string& out, const Spec& s, double v)
{
    char conv = s.conv;
    bool upper = conv == 'F' || conv == 'E' || conv == 'G';
    char lower = static_cast<char>(upper ? conv - 'A' + 'a' : conv);
    int precision = s.precision < 0 ? 6 : s.precision;
    // signbit sees the sign of negative zero, which a comparison with 0 would miss, so -0.0 prints
    // as "-0.000000". The digits are then made from the absolute value and the sign is added by
    // Emit.
    bool negative = std::signbit(v);
    double a = std::fabs(v);
    std::string body;
    bool finite = std::isfinite(a);
    if (!finite) {
        body = std::isnan(a) ? "nan" : "inf";
    } else {
        // Large enough for any double in fixed notation with a generous precision.
        char buf[400];
        if (precision > 300) precision = 300;
        std::to_chars_result r{};
        if (lower == 'f')
            r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, precision);
        else if (lower == 'e')
            r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, precision);
        else
            r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::general, precision == 0 ? 1 : precision);
        body.assign(buf, r.ptr);
        // The # flag keeps the decimal point when no fraction follows: "%#.0f" of 3 gives "3.".
        if (s.alt && lower == 'f' && precision == 0) body += '.';
    }
    if (upper)
        for (char& c : body)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    std::string_view sign = negative ? "-" : s.plus ? "+" : s.space ? " " : "";
    // Infinity and NaN are padded with spaces even under the 0 flag, so "%05f" of infinity gives "
    // inf" and not "00inf".
    Emit(out, s, sign, body, finite);
}

} // namespace

std::string StrFormat(std::string_view format, std::initializer_list<FormatArg> args)
{
    std::string out;
    out.reserve(format.size() + 16);
    const auto* next = args.begin();
    std::size_t i = 0;
    while (i < format.size()) {
        char c = format[i++];
        if (c != '%') {
            out += c;
            continue;
        }
        // Only a directly doubled % is the literal sign. It is handled before any argument is
        // looked at and so uses none up.
        if (i < format.size() && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        Spec s;
        for (; i < format.size(); ++i) {
            char f = format[i];
            if (f == '-')
                s.left = true;
            else if (f == '+')
                s.plus = true;
            else if (f == ' ')
                s.space = true;
            else if (f == '0')
                s.zero = true;
            else if (f == '#')
                s.alt = true;
            else
                break;
        }
        // The bound keeps the int from overflowing: the last step taken starts from at most 9999
        // and ends at 99999 or less. The precision below is bounded the same way.
        while (i < format.size() && IsDigit(format[i]) && s.width < 10000)
            s.width = s.width * 10 + (format[i++] - '0');
        if (i < format.size() && format[i] == '.') {
            ++i;
            // A point without digits means precision 0, so "%.f" prints no fraction.
            s.precision = 0;
            while (i < format.size() && IsDigit(format[i]) && s.precision < 10000)
                s.precision = s.precision * 10 + (format[i++] - '0');
        }
        while (i < format.size() && (format[i] == 'h' || format[i] == 'l' || format[i] == 'L' ||
                                     format[i] == 'z' || format[i] == 'j' || format[i] == 't'))
            ++i;
        // A format that ends inside a conversion drops the unfinished part: "100%" gives "100".
        if (i >= format.size()) break;
        s.conv = format[i++];
        // With the arguments used up, the conversion is skipped but the walk goes on, so the plain
        // text behind it still appears.
        if (next == args.end()) continue;
        // The argument is taken before the conversion is known to be valid, so an unknown one uses
        // its argument up as well and later conversions stay in step.
        const FormatArg& arg = *next++;
        switch (s.conv) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X': FormatInteger(out, s, arg); break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G': FormatFloating(out, s, arg.asDouble()); break;
        case 'c': {
            // An integer is taken as a character code, so 65 under %c gives "A".
            char ch = arg.kind() == FormatArg::Kind::Char ? arg.asChar() : static_cast<char>(arg.asSigned());
            Emit(out, s, "", std::string_view(&ch, 1), false);
            break;
        }
        case 's': {
            std::string_view text = arg.asText();
            // Precision cuts a text by bytes, not characters: "%.3s" of "abcdef" gives "abc".
            if (s.precision >= 0 && text.size() > static_cast<std::size_t>(s.precision))
                text = text.substr(0, static_cast<std::size_t>(s.precision));
            Emit(out, s, "", text, false);
            break;
        }
        default:
            // Unknown conversion: keep it visible rather than guess.
            out += '%';
            out += s.conv;
            break;
        }
    }
    return out;
}

// ScanInt comes here for texts longer than nine characters or not starting with a digit, which may
// hold white space, a sign or a value too large for int.
bool detail::ScanIntInFull(std::string_view text, int& value)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !IsDigit(text[i])) return false;
    long long v = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        v = v * 10 + (text[i] - '0');
        // Checking after each digit keeps v far below the long long limit however long the text
        // is. 2147483648 itself must pass here because it is valid behind a minus sign; the range
        // test below refuses it without one.
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return false;
    value = static_cast<int>(v);
    return true;
}

bool ScanUnsigned(std::string_view text, unsigned& value, std::size_t* used)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    if (i >= text.size() || !IsDigit(text[i])) return false;
    unsigned long long v = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        v = v * 10 + static_cast<unsigned>(text[i] - '0');
        // Tested per digit, so v cannot wrap back into range: "4294967296" fails where unsigned
        // has 32 bits.
        if (v > std::numeric_limits<unsigned>::max()) return false;
    }
    value = static_cast<unsigned>(v);
    // For " 42,7" this is 3, the space included, so a caller can go on reading at the comma.
    if (used) *used = i;
    return true;
}

namespace {

// Reads a decimal floating number at the start of text (no white space). Returns the number of
// characters used, 0 when there is no number.
std::size_t ReadDouble(std::string_view text, double& value)
{
    std::size_t i = 0;
    bool negative = false;
    // The sign is read here because from_chars does not accept a leading '+'. A second sign, as in
    // "+-5", then fails the digit test below.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::size_t start = i;
    // from_chars would take "inf", "nan" and, for a leading "0x", only the 0: require a plain
    // decimal mantissa.
    if (i >= text.size()) return 0;
    if (!IsDigit(text[i]) && !(text[i] == '.' && i + 1 < text.size() && IsDigit(text[i + 1]))) return 0;
    double v = 0.0;
    auto r = std::from_chars(text.data() + start, text.data() + text.size(), v, std::chars_format::general);
    // A number out of range, such as "1e999", is reported through ec and counts as no number.
    if (r.ec != std::errc()) return 0;
    if (!std::isfinite(v)) return 0;
    value = negative ? -v : v;
    // Measured from the start of text and not of the digits, so the sign counts: "-1.5x" gives 4.
    return static_cast<std::size_t>(r.ptr - text.data());
}

} // namespace

bool detail::ScanDoubleInFull(std::string_view text, double& value)
{
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    return ReadDouble(text.substr(i), value) > 0;
}

bool ScanHexLow8(std::string_view text, std::uint8_t& value)
{
    // Two digits and no third, as a checksum is sent: nothing else to look at.
    if (text.size() >= 2 && HexValue(text[0]) >= 0 && HexValue(text[1]) >= 0 &&
        (text.size() == 2 || HexValue(text[2]) < 0)) {
        value = static_cast<std::uint8_t>((HexValue(text[0]) << 4) | HexValue(text[1]));
        return true;
    }
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // The prefix is skipped only if a hexadecimal digit follows it. In "0xg" the 0 is itself the
    // number and the scan stops at the x.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        HexValue(text[i + 2]) >= 0)
        i += 2;
    if (i >= text.size() || HexValue(text[i]) < 0) return false;
    unsigned v = 0;
    // Masking at each step keeps just the last two digits, so any length can be read without
    // overflow: "1A2B3" gives 0xB3.
    for (; i < text.size() && HexValue(text[i]) >= 0; ++i)
        v = ((v << 4) | static_cast<unsigned>(HexValue(text[i]))) & 0xFFu;
    // The sign is applied modulo 256, so "-1" gives 0xFF.
    if (negative) v = (0u - v) & 0xFFu;
    value = static_cast<std::uint8_t>(v);
    return true;
}

bool ParseWholeDouble(std::string_view text, double& value)
{
    double v = 0;
    std::size_t used = ReadDouble(text, v);
    // ReadDouble skips no white space, so " 1.5" yields 0 used characters, and "1.5 " yields 3 of
    // 4; both are refused. Reading into a local keeps value untouched in the second case.
    if (used == 0 || used != text.size()) return false;
    value = v;
    return true;
}

bool ParseWholeInt(std::string_view text, int& value)
{
    // ScanInt skips leading white space and ignores trailing text, so both have to be ruled out
    // before it is called. It still decides whether the number fits an int.
    if (text.empty() || IsSpace(text[0])) return false;
    std::size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (i >= text.size()) return false;
    for (std::size_t k = i; k < text.size(); ++k)
        if (!IsDigit(text[k])) return false;
    return ScanInt(text, value);
}

std::string ShortestDouble(double value)
{
    char buf[64];
    // Without a precision argument to_chars writes the fewest digits that read back to the same
    // double, at most 24 characters, well within the buffer.
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

} // namespace tervion
