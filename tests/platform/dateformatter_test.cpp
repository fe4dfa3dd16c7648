// The Date column's pictures: elements, run lengths, quotes, the dropped trailing literal, and the
// locale's own short-date format read the way the locale itself writes it.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include "platform/dateformatter.h"
#include "support/seams.h" // prints QString

namespace {

QString Formatted(const QDateTime& time, const QString& picture)
{
    CDateFormatter formatter(QLocale::c());
    formatter.Set(time);
    return formatter.Format(picture);
}

struct Case {
    const char* picture;
    const char* expected;
};

TEST(DateFormatter, PicturesOfOneDate)
{
    // 17 April 2004 was a Saturday, the 108th day of a year that began on a Thursday.
    const QDateTime time(QDate(2004, 4, 17), QTime(14, 5, 9));
    const Case cases[] = {
        {"M/d/yy", "4/17/04"},
        {"dd.MM.yyyy", "17.04.2004"},
        {"d.", "17"}, // literal text after the last element is dropped
        {"ddd, MMM d", "Sat, Apr 17"},
        {"dddd d MMMM", "Saturday 17 April"},
        {"y", "2004"},
        {"yyy", "???"},
        {"yyyyy", "???"},
        {"ddddd", "???"},
        {"q", "2"},
        {"qq", "???"},
        {"w/ww", "17/17"},
        {"ggg d", " 17"}, // the era writes nothing, the space before d stays
        {"h:mm:ss t", "2:05:09 P"},
        {"hh HH tt", "02 14 PM"},
        {"m s mm ss", "5 9 05 09"},
        {"ttt", "???"},
        {"d 'of' MMMM", "17 of April"},
        {"'d'd", "d17"},
        {"d'.'", "17."}, // a closing quote writes the text out
        {"d'.", "17"},   // an unclosed one never does
        {"", ""},
        {"xyz", "x2004"}, // x is written before y, z after the last element is dropped
    };
    for (const Case& c : cases) EXPECT_EQ(Formatted(time, c.picture), QString(c.expected)) << c.picture;
}

TEST(DateFormatter, HoursWeeksAndDesignators)
{
    // The 12-hour form only takes 12 off hours above 12: midnight is 0, noon 12.
    EXPECT_EQ(Formatted(QDateTime(QDate(2004, 1, 1), QTime(0, 30)), "h tt"), "0 AM");
    EXPECT_EQ(Formatted(QDateTime(QDate(2004, 1, 1), QTime(12, 0)), "h tt"), "12 PM");
    EXPECT_EQ(Formatted(QDateTime(QDate(2004, 1, 1), QTime(11, 59)), "h t"), "11 A");
    // Weeks count from Sunday: 1 January 2004 (Thursday) is in week 1, Saturday the 3rd in week 2.
    EXPECT_EQ(Formatted(QDateTime(QDate(2004, 1, 1), QTime(0, 0)), "w"), "1");
    EXPECT_EQ(Formatted(QDateTime(QDate(2004, 1, 3), QTime(0, 0)), "w"), "2");
    EXPECT_EQ(Formatted(QDateTime(QDate(2004, 12, 31), QTime(0, 0)), "ww"), "54");
    EXPECT_EQ(Formatted(QDateTime(QDate(905, 3, 2), QTime(0, 0)), "yyyy yy y"), "0905 05 905");
}

TEST(DateFormatter, InvalidTimeAndLongOutput)
{
    CDateFormatter formatter(QLocale::c());
    formatter.Set(QDateTime());
    EXPECT_FALSE(formatter.IsValid());
    EXPECT_EQ(formatter.Format("dd.MM.yyyy"), "");

    formatter.Set(QDateTime(QDate(2004, 4, 17), QTime(0, 0)));
    EXPECT_TRUE(formatter.IsValid());
    EXPECT_EQ(formatter.Format(QString("yyyy ").repeated(100)).size(), CDateFormatter::kMaxOutput);
    EXPECT_EQ(formatter.Output(), formatter.Format(QString("yyyy ").repeated(100)));
}

TEST(DateFormatter, LocaleShortDatesComeOutAsTheLocaleWritesThem)
{
    const QDateTime time(QDate(2004, 4, 7), QTime(9, 0));
    for (const char* name : {"en_US", "de_DE", "en_GB", "fr_FR", "ja_JP", "nl_NL", "C"}) {
        const QLocale locale(QString::fromLatin1(name));
        const QString picture = CDateFormatter::PictureFromQtFormat(locale.dateFormat(QLocale::ShortFormat));
        CDateFormatter formatter(locale);
        formatter.Set(time);
        EXPECT_EQ(formatter.Format(picture), locale.toString(time.date(), QLocale::ShortFormat))
            << name << " " << picture.toStdString();
    }
    // A doubled quote (a literal quote) has no equivalent and goes; the rest stays.
    EXPECT_EQ(CDateFormatter::PictureFromQtFormat("d 'de' MMMM ''yy"), "d 'de' MMMM yy");
    EXPECT_EQ(CDateFormatter::PictureFromQtFormat(QString("d").repeated(100)).size(), 63);
}

} // namespace
