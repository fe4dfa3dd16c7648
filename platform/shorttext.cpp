/*
 * Shortens text for display by counting UTF-16 units and, for several lines, line breaks. Text
 * that already fits is returned as it came. Both public functions cut through Head, which keeps
 * surrogate pairs whole, and then append the ellipsis themselves, so they ask Head for one unit
 * less than the limit.
 */
#include "platform/shorttext.h"

#include <QStringView>

#include <algorithm>

namespace platform {

namespace {

// A single UTF-16 unit, hence the "- 1" wherever room is made for it.
const QChar kEllipsis(0x2026);

// The first length units of text, one fewer when that would split a surrogate pair.
QStringView Head(QStringView text, qsizetype length)
{
    if (length <= 0) return {};
    // With length 3 and a pair at indexes 2 and 3, the cut falls inside the pair, so 2 units are
    // returned.
    if (length < text.size() && text[length - 1].isHighSurrogate() && text[length].isLowSurrogate()) --length;
    return text.first(length);
}

} // namespace

QString ShownLine(const QString& text, qsizetype maxLength)
{
    if (text.size() <= maxLength) return text;
    if (maxLength <= 0) return QString();
    return Head(text, maxLength - 1).toString() + kEllipsis;
}

QString ShownText(const QString& text, qsizetype maxLength, qsizetype maxLines, qsizetype maxLineLength)
{
    if (text.size() <= std::min(maxLength, maxLineLength) && !text.contains(QLatin1Char('\n'))) return text;
    QString shown;
    shown.reserve(std::min(text.size(), maxLength));
    qsizetype lines = 0;
    qsizetype start = 0;
    bool cut = false;
    // "<=" lets a text ending in a line break yield its empty last line: "a\n" has lines starting
    // at 0 and 2, and the next start, 3, ends the loop.
    while (start <= text.size()) {
        if (lines == maxLines) {
            cut = true;
            break;
        }
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) end = text.size();
        const QStringView line = QStringView(text).sliced(start, end - start);
        // The break belongs to the part that follows it, so it counts towards maxLength and none
        // trails the last line.
        QString part = lines > 0 ? QStringLiteral("\n") : QString();
        if (line.size() <= maxLineLength)
            part += line;
        else if (maxLineLength > 0) {
            part += Head(line, maxLineLength - 1);
            part += kEllipsis;
        }
        if (shown.size() + part.size() > maxLength) {
            shown += Head(part, maxLength - shown.size() - 1);
            shown += kEllipsis;
            return shown;
        }
        shown += part;
        ++lines;
        start = end + 1;
    }
    // A last line that was itself shortened already ends in the ellipsis and gets no second one.
    if (cut && !shown.endsWith(kEllipsis)) {
        if (shown.size() + 1 > maxLength) shown = Head(shown, maxLength - 1).toString();
        shown += kEllipsis;
    }
    return shown;
}

} // namespace platform
