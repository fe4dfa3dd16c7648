// Outside text cut for showing: where the cut falls, what is never split, what stays as it was.
#include <gtest/gtest.h>

#include "platform/shorttext.h"
#include "support/seams.h"

namespace {

const QString kEllipsis(QChar(0x2026));

TEST(ShownText, OneLineIsCutToItsLengthWithAnEllipsis)
{
    // A character outside the first plane is two UTF-16 units: never split into half a character.
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");
    struct Case {
        QString text;
        qsizetype max;
        QString shown;
    };
    const Case cases[] = {
        {"abcdef", 6, "abcdef"},
        {"abcdefg", 6, "abcde" + kEllipsis},
        {"", 6, ""},
        {"abcd" + clef + "xyz", 6, "abcd" + kEllipsis},
        {"abcde" + clef + "xyz", 8, "abcde" + clef + kEllipsis},
        {"abcde" + clef + "xyz", 7, "abcde" + kEllipsis},
        {"abc", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(platform::ShownLine(c.text, c.max), c.shown);
    }
}

TEST(ShownText, MessagesAreCutPerLineAndInTotal)
{
    struct Case {
        QString text;
        qsizetype maxLength, maxLines, maxLineLength;
        QString shown;
    };
    const Case cases[] = {
        {"one\ntwo\n", 100, 5, 10, "one\ntwo\n"},
        {"short\n0123456789abc\nend", 100, 5, 10, "short\n012345678" + kEllipsis + "\nend"},
        {"1\n2\n3\n4\n5", 100, 3, 10, "1\n2\n3" + kEllipsis},
        {"0123456789\n0123456789", 15, 5, 10, "0123456789\n012" + kEllipsis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(platform::ShownText(c.text, c.maxLength, c.maxLines, c.maxLineLength), c.shown);
    }

    // The limits as boxes use them, on a megabyte of one line and on a megabyte of line ends.
    for (const QString& huge : {QString(1 << 20, QLatin1Char('n')), QString(1 << 20, QLatin1Char('\n'))}) {
        const QString shown = platform::ShownText("Waypoint reached:\n" + huge);
        EXPECT_LE(shown.size(), platform::kShownTextLength);
        EXPECT_LE(shown.count(QLatin1Char('\n')) + 1, platform::kShownLineCount);
        EXPECT_TRUE(shown.startsWith("Waypoint reached:\n"));
        EXPECT_TRUE(shown.endsWith(kEllipsis));
    }
}

} // namespace
