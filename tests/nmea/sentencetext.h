// A full text dump of the GPS state to compare with (the line builders are in support/nmeatext.h).
// It walks the field descriptions of nmea/fields.h, so a field added there is compared here too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/numtext.h"
#include "nmea/fields.h"
#include "nmea/parser.h"
#include "support/nmeatext.h"

namespace nmeatest {

inline std::string D(double v) { return tervion::ShortestDouble(v); }

// "name=value" for every field of a description, separated by spaces; a nested object in
// braces, a table in brackets. Doubles are written so that they read back exactly.
class CFieldText {
public:
    template <typename T>
    void operator()(std::string_view name, const T& value)
    {
        if (!m_out.empty()) m_out += ' ';
        m_out += name;
        m_out += '=';
        Value(value);
    }

    template <typename T>
    void Value(const T& object) requires HasFields<T>
    {
        CFieldText inner;
        VisitFields(object, inner);
        m_out += '{' + inner.m_out + '}';
    }
    template <typename T, std::size_t N>
    void Value(const T (&items)[N])
    {
        m_out += '[';
        for (std::size_t i = 0; i < N; ++i) {
            if (i != 0) m_out += ',';
            Value(items[i]);
        }
        m_out += ']';
    }
    template <typename T>
    void Value(const std::vector<T>& items)
    {
        m_out += '<';
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i != 0) m_out += ',';
            Value(items[i]);
        }
        m_out += '>';
    }
    void Value(const CPRNSet& set)
    {
        const char* separator = "[";
        for (int prn : set) {
            m_out += separator + std::to_string(prn) + ":1";
            separator = ",";
        }
        m_out += set.empty() ? "[]" : "]";
    }
    // Quoted, so that an empty text shows.
    void Value(const std::string& text) { m_out += '"' + text + '"'; }
    void Value(double value) { m_out += D(value); }
    void Value(bool value) { m_out += value ? "true" : "false"; }
    void Value(int value) { m_out += std::to_string(value); }
    void Value(std::size_t value) { m_out += std::to_string(value); }

    std::string m_out;
};

// Every field of one sentence object or record, on one line.
template <typename T>
std::string Describe(const T& object) requires HasFields<T>
{
    CFieldText text;
    VisitFields(object, text);
    return text.m_out;
}

// Every field of every sentence object, one object a line.
inline std::string DescribeSentences(const CNMEAParser& p)
{
    return "m_gga " + Describe(p.m_gga) + "\n" + "m_gsa " + Describe(p.m_gsa) + "\n" + "m_gsv " +
           Describe(p.m_gsv) + "\n" + "m_rmc " + Describe(p.m_rmc) + "\n";
}

// The whole GPS state: the sentence objects and the sky.
inline std::string Describe(const CNMEAParser& p)
{
    return DescribeSentences(p) + "m_sky " + Describe(p.Sky()) + "\n";
}

} // namespace nmeatest
