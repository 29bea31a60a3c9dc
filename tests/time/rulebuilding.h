#ifndef TEMPORA_TESTS_RULEBUILDING_H
#define TEMPORA_TESTS_RULEBUILDING_H

// Test helpers of the rule tests: a rule from compact RRULE-like text, and
// occurrences as compact wall-clock text.

#include <tempora/recurrencerule.h>

#include <QStringList>
#include <QTimeZone>

namespace RuleBuilding {

using Tempora::RecurrenceRule;

// A trailing Z means UTC and is cut off before parsing; other text is read as clock time in zone.
// Only the date and time of the parsed value are used, because fromString yields local time.
inline QDateTime at(const char *text, const QTimeZone &zone)
{
    const QString value = QString::fromLatin1(text);
    const bool utc = value.endsWith(QLatin1Char('Z'));
    const QDateTime parsed = QDateTime::fromString(utc ? value.chopped(1) : value, QStringLiteral("yyyyMMdd'T'HHmmss"));
    return utc ? QDateTime(parsed.date(), parsed.time(), Qt::UTC) : QDateTime(parsed.date(), parsed.time(), zone);
}

// first, first + 1, ..., last.
inline QList<int> range(int first, int last)
{
    QList<int> result;
    for (int value = first; value <= last; ++value) {
        result.append(value);
    }
    return result;
}

// Text that is not a number becomes 0, and an empty string gives a list holding one 0, not an
// empty list.
inline QList<int> numbers(const QString &text)
{
    QList<int> result;
    for (const QString &part : text.split(QLatin1Char(','))) {
        result.append(part.toInt());
    }
    return result;
}

// Looks at the last two letters only, so "-1SU" works as well as "SU" and gives 7. Monday is 1,
// and an unknown code gives 0.
inline short weekday(const QString &code)
{
    static const QStringList codes = { QStringLiteral("MO"), QStringLiteral("TU"), QStringLiteral("WE"),
        QStringLiteral("TH"), QStringLiteral("FR"), QStringLiteral("SA"), QStringLiteral("SU") };
    return short(codes.indexOf(code.right(2)) + 1);
}

// "FREQ=MONTHLY;INTERVAL=2;BYDAY=1SU,-1SU;COUNT=10", starting at start.
inline void fill(RecurrenceRule &rule, const QString &text, const QDateTime &start)
{
    rule.setStartDt(start);
    // Stands for a missing INTERVAL; a given one replaces it below.
    rule.setFrequency(1);
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = part.section(QLatin1Char('='), 0, 0);
        const QString value = part.section(QLatin1Char('='), 1);
        if (key == QLatin1String("FREQ")) {
            static const QStringList periods = { QStringLiteral("SECONDLY"), QStringLiteral("MINUTELY"),
                QStringLiteral("HOURLY"), QStringLiteral("DAILY"), QStringLiteral("WEEKLY"), QStringLiteral("MONTHLY"),
                QStringLiteral("YEARLY") };
            // The list must keep the order of PeriodType, as the position plus one is cast to it:
            // "DAILY" at index 3 becomes 4, and an unknown name becomes 0.
            rule.setRecurrenceType(RecurrenceRule::PeriodType(periods.indexOf(value) + 1));
        } else if (key == QLatin1String("INTERVAL")) {
            rule.setFrequency(value.toInt());
        } else if (key == QLatin1String("COUNT")) {
            rule.setDuration(value.toInt());
        } else if (key == QLatin1String("UNTIL")) {
            // An end without Z is read in the zone of start.
            rule.setEndDt(at(value.toLatin1().constData(), start.timeZone()));
        } else if (key == QLatin1String("WKST")) {
            rule.setWeekStart(weekday(value));
        } else if (key == QLatin1String("BYSECOND")) {
            rule.setBySeconds(numbers(value));
        } else if (key == QLatin1String("BYMINUTE")) {
            rule.setByMinutes(numbers(value));
        } else if (key == QLatin1String("BYHOUR")) {
            rule.setByHours(numbers(value));
        } else if (key == QLatin1String("BYMONTHDAY")) {
            rule.setByMonthDays(numbers(value));
        } else if (key == QLatin1String("BYYEARDAY")) {
            rule.setByYearDays(numbers(value));
        } else if (key == QLatin1String("BYWEEKNO")) {
            rule.setByWeekNumbers(numbers(value));
        } else if (key == QLatin1String("BYMONTH")) {
            rule.setByMonths(numbers(value));
        } else if (key == QLatin1String("BYSETPOS")) {
            rule.setBySetPos(numbers(value));
        } else if (key == QLatin1String("BYDAY")) {
            QList<RecurrenceRule::WDayPos> days;
            for (const QString &entry : value.split(QLatin1Char(','))) {
                // What precedes the two letters is the position: "-1SU" gives -1 and 7, while "MO"
                // has nothing there and gives 0 and 1.
                days.append(RecurrenceRule::WDayPos(entry.left(entry.size() - 2).toInt(), weekday(entry)));
            }
            rule.setByDays(days);
        }
    }
}

// Wall-clock text of each occurrence in zone, "yyyyMMddTHHmmss".
inline QStringList texts(const QList<QDateTime> &occurrences, const QTimeZone &zone)
{
    QStringList result;
    for (const QDateTime &occurrence : occurrences) {
        // An invalid occurrence keeps its place in the list as "null", so a test can expect it by
        // position.
        result.append(occurrence.isValid() ? occurrence.toTimeZone(zone).toString(QStringLiteral("yyyyMMdd'T'HHmmss"))
                                           : QStringLiteral("null"));
    }
    return result;
}

} // namespace RuleBuilding

#endif
