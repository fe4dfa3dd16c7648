/*
 * Turns a date and time into text by walking a picture string one character at a time. Set stores
 * the value with its validity, which Format checks before it looks at the picture. Format gathers
 * equal letters into runs and Element turns a finished run into text, using the locale's names
 * where the run asks for them. PictureFromQtFormat prepares a Qt date format for that walk.
 */
#include "platform/dateformatter.h"

#include <QDate>
#include <QTime>

namespace {

bool IsPatternLetter(QChar c)
{
    switch (c.unicode()) {
    case 'd':
    case 'M':
    case 'y':
    case 'q':
    case 'w':
    case 'g':
    case 'h':
    case 'H':
    case 'm':
    case 's':
    case 't': return true;
    default: return false;
    }
}

QString Number(int value, int count)
{
    if (count == 1) return QString::number(value);
    if (count == 2) return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    return QStringLiteral("???");
}

const QString kUnknown = QStringLiteral("???");

} // namespace

CDateFormatter::CDateFormatter(const QLocale& locale) : m_locale(locale) {}

void CDateFormatter::Set(const QDateTime& time)
{
    m_time = time;
    m_bValid = time.isValid();
}

QString CDateFormatter::Element(QChar letter, int count) const
{
    const QDate date = m_time.date();
    const QTime time = m_time.time();
    switch (letter.unicode()) {
    case 'd':
        if (count == 3) return m_locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
        if (count == 4) return m_locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
        return Number(date.day(), count);
    case 'M':
        if (count == 3) return m_locale.monthName(date.month(), QLocale::ShortFormat);
        if (count == 4) return m_locale.monthName(date.month(), QLocale::LongFormat);
        return Number(date.month(), count);
    case 'y':
        if (count == 1) return QString::number(date.year());
        // 2004 % 100 is 4, padded to 04.
        if (count == 2) return Number(date.year() % 100, 2);
        if (count == 4) return QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
        return kUnknown;
    // April gives (4 - 1) / 3 + 1 = 2.
    case 'q': return count == 1 ? QString::number((date.month() - 1) / 3 + 1) : kUnknown;
    case 'w': {
        // Weeks start on Sunday: Qt counts Monday 1 to Sunday 7, the week rule Sunday 1 to Saturday 7.
        const int firstDay = QDate(date.year(), 1, 1).dayOfWeek() % 7 + 1;
        return Number((date.dayOfYear() + firstDay) / 7 + 1, count);
    }
    case 'g': return QString();
    case 'h': return Number(time.hour() > 12 ? time.hour() - 12 : time.hour(), count);
    case 'H': return Number(time.hour(), count);
    case 'm': return Number(time.minute(), count);
    case 's': return Number(time.second(), count);
    case 't': {
        QString designator = time.hour() < 12 ? m_locale.amText() : m_locale.pmText();
        if (count == 1) return designator.left(1);
        if (count == 2) return designator;
        return kUnknown;
    }
    default: return QString();
    }
}

// The result refers to the member text, so the next call overwrites it.
const QString& CDateFormatter::Format(const QString& picture)
{
    m_strOutput.clear();
    if (!m_bValid) return m_strOutput;
    // Literal text waits here until an element or a closing quote writes it out.
    QString literal;
    QChar run;
    int count = 0;
    bool quoted = false;
    // Literal text goes out first because it stood before the run. For M/d on 17 April the slash
    // ends the M run, which writes 4, and then waits; the end of the picture writes the slash and
    // 17. Resetting run to the null character lets the same letter start a new element after a
    // literal.
    const auto emitRun = [&] {
        m_strOutput += literal;
        literal.clear();
        m_strOutput += Element(run, count);
        run = QChar();
        count = 0;
    };
    for (const QChar c : picture) {
        if (quoted) {
            if (c == QLatin1Char('\'')) {
                quoted = false;
                m_strOutput += literal;
                literal.clear();
            } else {
                literal += c;
            }
            continue;
        }
        if (IsPatternLetter(c)) {
            if (c == run) {
                ++count;
                continue;
            }
            if (count) emitRun();
            run = c;
            count = 1;
            continue;
        }
        if (count) emitRun();
        if (c == QLatin1Char('\''))
            quoted = true;
        else
            literal += c;
    }
    // A run at the very end has no following character to close it.
    if (count) emitRun();
    m_strOutput.truncate(kMaxOutput);
    return m_strOutput;
}

QString CDateFormatter::PictureFromQtFormat(const QString& format)
{
    QString picture = format;
    // Removed before the cut, so doubled quotes do not use up the 63 characters.
    picture.remove(QStringLiteral("''"));
    return picture.left(63);
}
