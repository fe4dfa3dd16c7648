// Locale-free number text.
//
// Qt sets the process locale from the environment, after which printf writes "1,5" under a
// German locale and atof("48.5") returns 48. Every number that reaches a file or a screen goes
// through these helpers instead, so the text is the same in every locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace tervion {

// One argument of StrFormat: an integer, a double, a character or a text.
class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Double, Char, Text };

    template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, char> &&
                                               !std::is_same_v<T, bool> && std::is_signed_v<T>,
                                           int> = 0>
    FormatArg(T v) : m_kind(Kind::Signed), m_i(v)
    {
    }
    template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, char> &&
                                               !std::is_same_v<T, bool> && std::is_unsigned_v<T>,
                                           int> = 0>
    FormatArg(T v) : m_kind(Kind::Unsigned), m_u(v)
    {
    }
    FormatArg(bool v) : m_kind(Kind::Signed), m_i(v ? 1 : 0) {}
    FormatArg(char c) : m_kind(Kind::Char), m_c(c) {}
    FormatArg(double d) : m_kind(Kind::Double), m_d(d) {}
    FormatArg(float d) : m_kind(Kind::Double), m_d(d) {}
    FormatArg(const char* s) : m_kind(Kind::Text), m_s(s ? s : "") {}
    FormatArg(std::string_view s) : m_kind(Kind::Text), m_s(s) {}
    FormatArg(const std::string& s) : m_kind(Kind::Text), m_s(s) {}

    Kind kind() const { return m_kind; }
    long long asSigned() const;
    unsigned long long asUnsigned() const;
    double asDouble() const;
    std::string_view asText() const { return m_s; }
    char asChar() const { return m_c; }

private:
    Kind m_kind;
    long long m_i = 0;
    unsigned long long m_u = 0;
    double m_d = 0.0;
    char m_c = 0;
    std::string_view m_s;
};

// printf-style formatting in the C locale. Supports the flags - + space 0 #, a width, a
// precision, the length modifiers h l ll (ignored: arguments carry their own type) and the
// conversions d i u x X c s f F e E g G %. A conversion whose argument is missing prints nothing;
// an argument of another kind is converted (a double for %d is truncated toward zero).
std::string StrFormat(std::string_view format, std::initializer_list<FormatArg> args);

template <typename... Args>
std::string Format(std::string_view format, const Args&... args)
{
    return StrFormat(format, {FormatArg(args)...});
}

namespace detail {
bool ScanIntInFull(std::string_view text, int& value);
}

// The "%d" scan: leading white space skipped, an optional sign, decimal digits; anything after
// them is ignored. False (and value untouched) when no digit is there or the number does not fit.
inline bool ScanInt(std::string_view text, int& value)
{
    // Empty, or up to nine plain digits (which cannot overflow), as nearly every field is: read
    // where it is called, since the parsers ask for millions of them.
    if (text.empty()) return false;
    const std::size_t size = text.size();
    unsigned v = static_cast<unsigned char>(text[0] - '0');
    if (size <= 9 && v < 10) {
        for (std::size_t i = 1; i < size; ++i) {
            const unsigned digit = static_cast<unsigned char>(text[i] - '0');
            if (digit >= 10) break;
            v = v * 10 + digit;
        }
        value = static_cast<int>(v);
        return true;
    }
    return detail::ScanIntInFull(text, value);
}

// The "%u" scan without a sign: leading white space, decimal digits. On success *used (if given)
// is the number of characters consumed, white space included.
bool ScanUnsigned(std::string_view text, unsigned& value, std::size_t* used = nullptr);

namespace detail {
bool ScanDoubleInFull(std::string_view text, double& value);
}

// The "%lf" scan: leading white space skipped, an optional sign, a decimal number with optional
// fraction and exponent. Never yields NaN or infinity ("nan", "inf" and hexadecimal floats are not
// numbers here), and a number out of the range of double is no number either.
inline bool ScanDouble(std::string_view text, double& value)
{
    // An empty field, the most common of all, is no number without a call.
    if (text.empty()) return false;
    // A plain decimal ("4807.038", "-0.5", ".7") of at most 15 digits, as receivers send them,
    // is read here: its digits as a whole number below 2^53 divided by a power of ten up to
    // 10^15, both exact in a double, so that the one division rounds as a full read would.
    // Anything else (white space, '+', an exponent, more digits) takes the full read.
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = *p == '-';
    if (negative) ++p;
    std::uint64_t digits = 0;
    const char* const first = p;
    while (p < end && static_cast<unsigned char>(*p - '0') < 10)
        digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
    std::ptrdiff_t count = p - first;
    std::ptrdiff_t fraction = 0;
    if (p < end && *p == '.') {
        const char* const point = ++p;
        while (p < end && static_cast<unsigned char>(*p - '0') < 10)
            digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
        fraction = p - point;
        count += fraction;
    }
    if (count == 0 || count > 15 || (p < end && (*p == 'e' || *p == 'E')))
        return detail::ScanDoubleInFull(text, value);
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double v = static_cast<double>(digits) / kTens[fraction];
    value = negative ? -v : v;
    return true;
}

// The "%X" scan, reduced to the low 8 bits of the value: leading white space, an optional sign,
// an optional 0x, hexadecimal digits of either case. False when no digit is there.
bool ScanHexLow8(std::string_view text, std::uint8_t& value);

// Whole-text variants for command lines and settings: the entire text must be the number.
bool ParseWholeDouble(std::string_view text, double& value);
bool ParseWholeInt(std::string_view text, int& value);

// Shortest text that reads back as exactly the same double ("0.1", "1e+300", "-0").
std::string ShortestDouble(double value);

} // namespace tervion
