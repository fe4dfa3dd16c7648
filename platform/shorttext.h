// Outside text (a name from a file, a stored setting, a path) as a box or a list shows it. A
// megabyte in one label costs seconds of layout and hundreds of megabytes; nobody reads more than
// a screenful. Only what is shown is cut: the stored value stays whole.
#pragma once

#include <QString>

namespace platform {

// Far more than a 240-pixel screen shows of one line, far less than what freezes a layout.
inline constexpr qsizetype kShownLineLength = 256;
// A box: this many characters and lines at most.
inline constexpr qsizetype kShownTextLength = 2048;
inline constexpr qsizetype kShownLineCount = 40;

// One line (a list item, a box's field): text longer than maxLength characters becomes its first
// characters and an ellipsis, maxLength in all. A character made of two UTF-16 units is never split.
QString ShownLine(const QString& text, qsizetype maxLength = kShownLineLength);

// Several lines (a message): each line cut as ShownLine does, then the whole to maxLines lines and
// maxLength characters, the last kept line ending in an ellipsis when something was left out.
QString ShownText(const QString& text, qsizetype maxLength = kShownTextLength,
                  qsizetype maxLines = kShownLineCount, qsizetype maxLineLength = kShownLineLength);

} // namespace platform
