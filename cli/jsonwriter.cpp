/*
 * Appends JSON to one string as the calls arrive, keeping no stack of open containers. A single
 * flag says whether the next item needs a comma, so callers must pair begins with ends and follow
 * each key with one value.
 */
#include "cli/jsonwriter.h"

#include <cmath>

#include "base/numtext.h"

void CJsonWriter::Separate()
{
    if (m_needComma) m_out += ", ";
    m_needComma = true;
}

void CJsonWriter::BeginObject()
{
    Separate();
    m_out += '{';
    m_needComma = false;
}

void CJsonWriter::EndObject()
{
    m_out += '}';
    // The closed object is itself an item of its parent, so a sibling needs the comma.
    m_needComma = true;
}

void CJsonWriter::BeginArray()
{
    Separate();
    m_out += '[';
    m_needComma = false;
}

void CJsonWriter::EndArray()
{
    m_out += ']';
    m_needComma = true;
}

void CJsonWriter::Key(std::string_view key)
{
    String(key);
    m_out += ": ";
    // String set the flag; clearing it keeps a comma out between colon and value.
    m_needComma = false;
}

void CJsonWriter::Int(long long value)
{
    Separate();
    m_out += tervion::Format("%d", value);
}

void CJsonWriter::Bool(bool value)
{
    Separate();
    m_out += value ? "true" : "false";
}

void CJsonWriter::Null()
{
    Separate();
    m_out += "null";
}

void CJsonWriter::Double(double value)
{
    if (!std::isfinite(value)) {
        Null();
        return;
    }
    Separate();
    m_out += tervion::ShortestDouble(value);
}

void CJsonWriter::String(std::string_view value)
{
    Separate();
    m_out += '"';
    for (char ch : value) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': m_out += "\\\""; break;
        case '\\': m_out += "\\\\"; break;
        case '\n': m_out += "\\n"; break;
        case '\r': m_out += "\\r"; break;
        case '\t': m_out += "\\t"; break;
        default:
            if (c < 0x20 || c >= 0x7F)
                m_out += tervion::Format("\\u%04X", static_cast<unsigned>(c));
            else
                m_out += ch;
        }
    }
    m_out += '"';
}
