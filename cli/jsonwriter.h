// A small streaming JSON writer for the command-line companion's output.
#pragma once

#include <string>
#include <string_view>

class CJsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(std::string_view key);
    void Int(long long value);
    void Bool(bool value);
    void Null();
    // Shortest text that reads back as the same double; null for NaN and infinity.
    void Double(double value);
    // Bytes above 0x7F are the 8-bit characters of the line, written as \u00XX.
    void String(std::string_view value);

    const std::string& Text() const { return m_out; }

private:
    void Separate();
    std::string m_out;
    bool m_needComma = false;
};
