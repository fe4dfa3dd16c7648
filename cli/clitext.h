// The text conventions the file commands of tervion-cli share: arguments in the locale's
// encoding, messages meant for a box said on one line, and fields of tab-separated lists.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace clitext {

// A command-line argument (a path, a name) as the program's text.
QString Argument(std::string_view arg);
// A message meant for a box, on one line: "failed to load file!\n\nLine 3: ..." reads as
// "failed to load file! Line 3: ...".
std::string OneLine(const QString& message);
// Says the message on standard error after "tervion-cli: " and returns the exit status 1.
int Fail(const QString& message);
// A field of a tab-separated line: backslash, tab, line feed and carriage return written as
// \\, \t, \n and \r.
std::string Field(const QString& text);

} // namespace clitext
