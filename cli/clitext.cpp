/*
 * Turns command-line bytes into QString and messages or fields into UTF-8 text whose line breaks
 * are flattened or escaped.
 */
#include "cli/clitext.h"

#include <iostream>

namespace clitext {

QString Argument(std::string_view arg)
{
    return QString::fromLocal8Bit(arg.data(), static_cast<qsizetype>(arg.size()));
}

std::string OneLine(const QString& message)
{
    QString s = message;
    // Pairs go first, so a blank line leaves one space, not two.
    s.replace(QStringLiteral("\n\n"), QStringLiteral(" "));
    s.replace(u'\n', u' ');
    return s.toStdString();
}

int Fail(const QString& message)
{
    std::cerr << "tervion-cli: " << OneLine(message) << "\n";
    return 1;
}

std::string Field(const QString& text)
{
    std::string out;
    // The bytes of a multi-byte UTF-8 character never match these cases.
    for (char c : text.toStdString()) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace clitext
