// The date-time constraint record of the expansion engine: matching a date
// against it, combining an interval with a BY combination, and listing the
// wall-clock times a combined record describes.

#include "time/datetimeconstraint_p.h"

#include <QVarLengthArray>

namespace Tempora {

using namespace RecurrenceCalendar;
using namespace RuleEngine;
using Rule = RecurrenceRule;

DateTimeConstraint::DateTimeConstraint(const QTimeZone &zone, int weekStart)
    : timeZone(zone)
{
    // The parameter shadows the inherited field, so this-> is needed for the assignment to reach
    // the field.
    this->weekStart = weekStart;
}

DateTimeConstraint::DateTimeConstraint(const QDateTime &dateTime, PeriodType period, int weekStart)
    : timeZone(dateTime.timeZone())
{
    // Has to come before setFromDateTime: for a weekly period the week number and its year are
    // computed from weekStart.
    this->weekStart = weekStart;
    setFromDateTime(dateTime, period);
}

void DateTimeConstraint::setFromDateTime(const QDateTime &dateTime, PeriodType period)
{
    setFromLocal(localMSecs(dateTime.date(), dateTime.time()), period);
}

void DateTimeFields::setFromLocal(qint64 local, PeriodType period)
{
    const QDate date = dateOfLocal(local);
    const QTime time = timeOfLocal(local);
    // The clock periods fall through to the coarser fields, so a minutely record gets minute, hour
    // and date while second stays unset. Weekly, monthly and yearly each stand alone and leave day
    // unset. Fields outside the period keep the values they had.
    switch (period) {
    case Rule::PeriodSecondly:
        second = time.second();
        Q_FALLTHROUGH();
    case Rule::PeriodMinutely:
        minute = time.minute();
        Q_FALLTHROUGH();
    case Rule::PeriodHourly:
        hour = time.hour();
        Q_FALLTHROUGH();
    case Rule::PeriodDaily:
        date.getDate(&year, &month, &day);
        break;
    case Rule::PeriodWeekly:
        // The year stored is the one that owns the week, which near 1 January can differ from the
        // calendar year of the date.
        weekNumber = weekNumberOfDate(date, weekStart, &year);
        break;
    case Rule::PeriodMonthly:
        date.getDate(&year, &month, nullptr);
        break;
    case Rule::PeriodYearly:
        year = date.year();
        break;
    case Rule::PeriodNone:
        break;
    }
}

bool DateTimeFields::matchesWeekNumber(const QDate &date) const
{
    int owner = 0;
    const int week = weekNumberOfDate(date, weekStart, &owner);
    // A negative number counts from the last week of the owning year: in a 52-week year, week 52
    // is 52 - 52 - 1 = -1. The 64-bit sum keeps extreme field values from overflowing.
    if (weekNumber > 0 ? weekNumber != week : qint64(weekNumber) != qint64(week) - weeksInYear(owner, weekStart) - 1) {
        return false;
    }
    return year <= 0 || year == owner;
}

bool DateTimeFields::matches(const CivilDate &date, PeriodType period) const
{
    // With a week number set, year means the year owning the week, so the calendar year of the
    // date must not be compared as well.
    if (weekNumber != 0) {
        if (!matchesWeekNumber(date.date)) {
            return false;
        }
    } else if (year > 0 && year != date.year) {
        return false;
    }
    if (month > 0 && month != date.month) {
        return false;
    }
    // Negative days count from the end of the month: -1 in a 30-day month gives 30 - 1 + 1 = 30.
    if (day > 0 ? day != date.day : (day < 0 && date.day != qint64(date.daysInMonth) + day + 1)) {
        return false;
    }
    if (weekday > 0) {
        if (weekday != date.dayOfWeek) {
            return false;
        }
        if (weekdayNr != 0) {
            // A weekday position counts within the month for monthly periods and for yearly ones
            // with a month set, otherwise within the whole year.
            const bool inMonth = period == Rule::PeriodMonthly || (period == Rule::PeriodYearly && month > 0);
            const int position = inMonth ? date.day : date.dayOfYear;
            const int length = inMonth ? date.daysInMonth : date.daysInYear;
            // Day 25 of a 31-day month is (25 - 1) / 7 + 1 = 4, the fourth of its weekday, and
            // from the end -((31 - 25) / 7) - 1 = -1, the last one.
            const int expected = weekdayNr > 0 ? (position - 1) / 7 + 1 : -((length - position) / 7) - 1;
            if (weekdayNr != expected) {
                return false;
            }
        }
    }
    if (yearDay > 0 ? yearDay != date.dayOfYear
                    : (yearDay < 0 && date.dayOfYear != qint64(date.daysInYear) + yearDay + 1)) {
        return false;
    }
    return true;
}

bool DateTimeConstraint::matchesDate(const QDate &date, PeriodType period) const
{
    return date.isValid() && matches(CivilDate(date), period);
}

bool DateTimeFields::matchesTime(const QTime &time) const
{
    return (hour < 0 || hour == time.hour()) && (minute < 0 || minute == time.minute())
        && (second < 0 || second == time.second());
}

bool DateTimeConstraint::matchesDateTime(const QDateTime &dateTime, PeriodType period) const
{
    // Date and clock time are read as dateTime carries them. Nothing is converted to timeZone
    // here, so a date-time in another zone is compared by its own wall clock.
    return matchesTime(dateTime.time()) && matchesDate(dateTime.date(), period);
}

namespace {

// A negative value counted back from the end (length + value + 1) and a
// positive value stand for the same day or week when they agree.
bool sameFromEnd(int negative, int positive, int length)
{
    return negative < 0 && positive > 0 && qint64(length) + negative + 1 == positive;
}

} // namespace

bool DateTimeFields::combineWith(const DateTimeFields &other)
{
    // A conflict does not stop the merge, so after a false result this record is partly merged.
    // weekStart is not merged or compared.
    bool compatible = true;
    auto merge = [&compatible](int &mine, int theirs, bool (*isSet)(int)) {
        if (!isSet(theirs)) {
            return;
        }
        if (!isSet(mine)) {
            mine = theirs;
        } else if (mine != theirs) {
            compatible = false;
        }
    };
    auto positive = [](int value) { return value > 0; };
    auto notNegative = [](int value) { return value >= 0; };
    auto nonZero = [](int value) { return value != 0; };

    merge(year, other.year, positive);
    merge(month, other.month, positive);
    // Relies on year and month having been merged above, because the length of the month decides
    // whether two different days agree. In January, -1 and 31 agree (31 - 1 + 1 = 31) and the
    // positive 31 is kept. While year or month is unset, different values count as a conflict.
    if (day != 0 && other.day != 0 && day != other.day && year > 0 && month >= 1 && month <= 12) {
        const int length = daysInMonth(year, month);
        if (sameFromEnd(day, other.day, length) || sameFromEnd(other.day, day, length)) {
            day = qMax(day, other.day);
        } else {
            compatible = false;
        }
    } else {
        merge(day, other.day, nonZero);
    }
    merge(hour, other.hour, notNegative);
    merge(minute, other.minute, notNegative);
    merge(second, other.second, notNegative);
    merge(weekday, other.weekday, nonZero);
    merge(weekdayNr, other.weekdayNr, nonZero);
    // The same reconciliation for week numbers, using the length of the merged year: in a 52-week
    // year, -1 and 52 agree and 52 is kept.
    if (weekNumber != 0 && other.weekNumber != 0 && weekNumber != other.weekNumber && yearInRange(year)) {
        const int length = weeksInYear(year, weekStart);
        if (sameFromEnd(weekNumber, other.weekNumber, length) || sameFromEnd(other.weekNumber, weekNumber, length)) {
            weekNumber = qMax(weekNumber, other.weekNumber);
        } else {
            compatible = false;
        }
    } else {
        merge(weekNumber, other.weekNumber, nonZero);
    }
    merge(yearDay, other.yearDay, nonZero);
    return compatible;
}

template<typename Days> void DateTimeFields::candidateDates(PeriodType period, Days &days) const
{
    auto add = [&days](const QDate &date) {
        if (date.isValid()) {
            days.append(date.toJulianDay());
        }
    };
    // The candidates come from the first group of fields that is set, in the order tested here.
    // The remaining fields are not applied, so the list can hold too many dates and expandLocal
    // must filter it with matches().
    if (day != 0 && month > 0) {
        add(dateFromMonthDay(year, month, day));
        return;
    }
    if (yearDay != 0) {
        // Negative year days count back from 1 January of the next year, so -1 is 31 December
        // whether or not the year is a leap year.
        add(yearDay > 0 ? QDate(year, 1, 1).addDays(qint64(yearDay) - 1) : QDate(year + 1, 1, 1).addDays(yearDay));
        return;
    }
    const int start = normalWeekStart(weekStart);
    if (weekNumber != 0) {
        const QDate first = weekStartOfWeekNumber(year, weekNumber, start);
        if (!first.isValid()) {
            return;
        }
        if (weekday == 0) {
            for (int offset = 0; offset < 7; ++offset) {
                days.append(first.toJulianDay() + offset);
            }
        } else {
            // Days from the week's first day to the weekday: Sunday (7) in a week starting on
            // Monday (1) is (7 - 1 + 7) % 7 = 6 days on.
            add(first.addDays(((qint64(weekday) - start + 7) % 7)));
        }
        return;
    }
    if (weekday != 0) {
        const bool inMonth = (period == Rule::PeriodMonthly || period == Rule::PeriodYearly) && month > 0;
        QDate domain = inMonth ? QDate(year, month, 1) : QDate(year, 1, 1);
        // Counting from the end starts at the following month or year. For the last Friday of
        // March 2024, the first Friday from 1 April is 5 April, and 7 * -1 days leads to 29 March.
        if (weekdayNr < 0) {
            domain = inMonth ? domain.addMonths(1) : domain.addYears(1);
        }
        if (!domain.isValid()) {
            return;
        }
        const qint64 first = domain.toJulianDay() + (qint64(weekday) - domain.dayOfWeek() + 7) % 7;
        if (weekdayNr == 0) {
            // The most often a weekday can occur in a month or a year. The last step may land in
            // the next period, where matches() rejects it.
            const int count = inMonth ? 5 : 53;
            for (int week = 0; week < count; ++week) {
                days.append(first + 7 * week);
            }
        } else {
            days.append(first + 7 * (weekdayNr > 0 ? qint64(weekdayNr) - 1 : qint64(weekdayNr)));
        }
        return;
    }
    const int firstMonth = month > 0 ? month : 1;
    const int lastMonth = month > 0 ? month : 12;
    // The bound of 12 makes a month such as 13 yield nothing. A day still set at this point has no
    // month, so it is tried in each of the twelve.
    for (int m = firstMonth; m <= lastMonth && m <= 12; ++m) {
        if (day != 0) {
            add(dateFromMonthDay(year, m, day));
        } else {
            const QDate first(year, m, 1);
            const int length = daysInMonth(year, m);
            for (int offset = 0; offset < length; ++offset) {
                days.append(first.toJulianDay() + offset);
            }
        }
    }
}

int DateTimeFields::expandLocal(PeriodType period, QVector<qint64> &locals) const
{
    if (hour < 0 || minute < 0 || second < 0 || !yearInRange(year) || !QTime::isValid(hour, minute, second)) {
        return 0;
    }
    QVarLengthArray<qint64, 64> days;
    candidateDates(period, days);
    const qint64 timeOfDay = hour * MSecsPerHour + minute * MSecsPerMinute + second * qint64(1000);
    for (qint64 julianDay : qAsConst(days)) {
        const QDate date = QDate::fromJulianDay(julianDay);
        // Applies the fields candidateDates left out: for day 13 with weekday 5, the 13th is the
        // candidate and is kept only if it is a Friday.
        if (date.isValid() && matches(CivilDate(date), period)) {
            locals.append(localMSecs(date, QTime(0, 0)) + timeOfDay);
        }
    }
    // Counts the candidates, including those just rejected, so it can exceed the number of times
    // appended.
    return days.size();
}

namespace {

// The longest a month can be (February counted as in a leap year).
int longestMonth(int month)
{
    static const int lengths[12] = { 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return lengths[month - 1];
}

} // namespace

// Every test of matches() and matchesTime() that no date or time can pass:
// the expansion keeps only what they accept, so such a record yields nothing.
bool DateTimeFields::canMatch() const
{
    constexpr int MaxWeeks = 53;
    constexpr int MaxYearDays = 366;
    if (year > MaxYear || month > 12 || hour > 23 || minute > 59 || second > 59 || weekday > 7) {
        return false;
    }
    // The year is not considered: 29 February passes even with a non-leap year set, so true does
    // not promise a match. The month was checked against 12 above, which keeps the table index in
    // range.
    const int longest = month > 0 ? longestMonth(month) : 31;
    if (day > longest || day < -longest) {
        return false;
    }
    // A weekday position is tested only together with a weekday.
    const bool positionPossible = weekday <= 0 || qAbs(qint64(weekdayNr)) <= MaxWeeks;
    return positionPossible && qAbs(qint64(weekNumber)) <= MaxWeeks && qAbs(qint64(yearDay)) <= MaxYearDays;
}

QList<QDateTime> DateTimeConstraint::expandDateTimes(PeriodType period) const
{
    QVector<qint64> locals;
    expandLocal(period, locals);
    QList<QDateTime> result;
    for (qint64 local : qAsConst(locals)) {
        const QDateTime candidate(dateOfLocal(local), timeOfLocal(local), timeZone);
        // A wall-clock time skipped by a zone change may come back invalid or shifted. The second
        // match drops a shifted one: 02:30 moved to 03:30 no longer has hour 2.
        if (candidate.isValid() && matchesDateTime(candidate, period)) {
            result.append(candidate);
        }
    }
    return result;
}

bool DateTimeFields::periodStartLocal(PeriodType period, qint64 *local) const
{
    QDate date;
    switch (period) {
    case Rule::PeriodWeekly:
        date = weekStartOfWeekNumber(year, weekNumber, weekStart);
        break;
    case Rule::PeriodMonthly:
        date = yearInRange(year) ? QDate(year, month, 1) : QDate();
        break;
    case Rule::PeriodYearly:
        date = yearInRange(year) ? QDate(year, 1, 1) : QDate();
        break;
    default:
        // An unset month or day counts as the first one.
        date = dateFromMonthDay(year, month < 2 ? 1 : month, day == 0 ? 1 : day);
        break;
    }
    // Relies on finer periods having smaller enum values. Clock fields finer than the period count
    // as 0, and so do unset ones: an hourly record at 14:30 starts at 14:00.
    const int h = period <= Rule::PeriodHourly && period != Rule::PeriodNone ? qMax(hour, 0) : 0;
    const int m = period <= Rule::PeriodMinutely && period != Rule::PeriodNone ? qMax(minute, 0) : 0;
    const int s = period == Rule::PeriodSecondly ? qMax(second, 0) : 0;
    // The year of the resulting date is tested too, since a week can begin in the year before the
    // one that owns it. On failure local is left untouched.
    if (!date.isValid() || !yearInRange(date.year())) {
        return false;
    }
    *local = localMSecs(date, h, m, s);
    return true;
}

bool DateTimeConstraint::operator==(const DateTimeConstraint &other) const
{
    // Compares the fields literally: day -1 and day 31 are unequal even in a month where
    // combineWith would accept them as the same.
    return year == other.year && month == other.month && day == other.day && hour == other.hour
        && minute == other.minute && second == other.second && weekday == other.weekday && weekdayNr == other.weekdayNr
        && weekNumber == other.weekNumber && yearDay == other.yearDay && weekStart == other.weekStart
        && timeZone == other.timeZone;
}

} // namespace Tempora
