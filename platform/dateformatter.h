// A date and time as a short-date picture shows it ("M/d/yy" gives 4/17/04).
//
// Picture letters: d (day: 1, 01, Sat, Saturday), M (month: 4, 04, Apr, April), y (year: 2004, 04,
// ???, 2004), q (quarter), w (week of the year), g (era: nothing), h and H (hour, 12- and 24-hour),
// m, s (minute, second), t (A or AM). A run of one letter is one element; a run the table has no
// entry for writes "???". Text between single quotes is copied unchanged; any other character is
// copied too, but only once another element follows (or at a closing quote), so the literal text
// after the last element is dropped ("d." gives 17).
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

class CDateFormatter {
public:
    // Longest output text; what is longer is cut.
    static constexpr qsizetype kMaxOutput = 255;

    // Names of days and months and the AM/PM designators come from locale.
    explicit CDateFormatter(const QLocale& locale = QLocale());

    // Valid when time is a valid date and time (a file time that could not be converted is not).
    void Set(const QDateTime& time);
    bool IsValid() const { return m_bValid; }

    // Fills the output text from the picture; empty when the value is not valid.
    const QString& Format(const QString& picture);
    const QString& Output() const { return m_strOutput; }

    // A picture for this formatter from a Qt date format (QLocale::dateFormat): the letters mean
    // the same, only a quote doubled for a literal quote has no equivalent and is left out. At
    // most 63 characters.
    static QString PictureFromQtFormat(const QString& format);

private:
    QString Element(QChar letter, int count) const;

    QLocale m_locale;
    QDateTime m_time;
    bool m_bValid = false;
    QString m_strOutput;
};
