// Calendar arithmetic of the expansion engine: wall-clock counts, weeks for
// any week start, days counted from the end of a month.

#include "time/recurrencerule_p.h"

namespace Tempora {

namespace RecurrenceCalendar {

namespace {

// The Julian day of 1970-01-01, day 0 of the wall-clock count.
constexpr qint64 EpochJulianDay = 2440588;

} // namespace

qint64 localMSecs(const QDate &date, const QTime &time)
{
    return (date.toJulianDay() - EpochJulianDay) * MSecsPerDay + time.msecsSinceStartOfDay();
}

qint64 localMSecs(const QDate &date, int hour, int minute, int second)
{
    return (date.toJulianDay() - EpochJulianDay) * MSecsPerDay + hour * MSecsPerHour + minute * MSecsPerMinute
        + second * qint64(1000);
}

QDate dateOfLocal(qint64 local)
{
    return QDate::fromJulianDay(floorDiv(local, MSecsPerDay) + EpochJulianDay);
}

QTime timeOfLocal(qint64 local)
{
    return QTime::fromMSecsSinceStartOfDay(int(floorMod(local, MSecsPerDay)));
}

bool yearInRange(qint64 year)
{
    return year >= MinYear && year <= MaxYear;
}

int normalWeekStart(int weekStart)
{
    return int(floorMod(qint64(weekStart) - 1, 7)) + 1;
}

// (weekStart - dayOfWeek - 7) % 7, truncating, lies in -6..0 and moves a date
// back to the first day of its week.
QDate startOfWeek(const QDate &date, int weekStart)
{
    if (!date.isValid()) {
        return QDate();
    }
    return date.addDays((normalWeekStart(weekStart) - date.dayOfWeek() - 7) % 7);
}

QDate weekStartOfWeekNumber(int year, int weekNumber, int weekStart)
{
    if (weekNumber == 0 || !yearInRange(year)) {
        return QDate();
    }
    if (weekNumber > 0) {
        return startOfWeek(QDate(year, 1, 4), weekStart).addDays(7 * (qint64(weekNumber) - 1));
    }
    return startOfWeek(QDate(year + 1, 1, 4), weekStart).addDays(7 * qint64(weekNumber));
}

int weekNumberOfDate(const QDate &date, int weekStart, int *ownerYear)
{
    if (!date.isValid()) {
        if (ownerYear) {
            *ownerYear = 0;
        }
        return 0;
    }
    int year = date.year();
    qint64 days = weekStartOfWeekNumber(year, 1, weekStart).daysTo(date);
    if (days < 0) {
        --year;
        days = weekStartOfWeekNumber(year, 1, weekStart).daysTo(date);
    } else if (days >= 356) {
        const QDate nextWeekOne = weekStartOfWeekNumber(year + 1, 1, weekStart);
        if (nextWeekOne.isValid() && date >= nextWeekOne) {
            ++year;
            days = nextWeekOne.daysTo(date);
        }
    }
    if (ownerYear) {
        *ownerYear = year;
    }
    return int(days / 7 + 1);
}

int weeksInYear(int year, int weekStart)
{
    const QDate first = weekStartOfWeekNumber(year, 1, weekStart);
    const QDate next = weekStartOfWeekNumber(year + 1, 1, weekStart);
    if (!first.isValid() || !next.isValid()) {
        return 52;
    }
    return int(first.daysTo(next) / 7);
}

QDate dateFromMonthDay(int year, int month, int day)
{
    if (!yearInRange(year) || month < 1 || month > 12) {
        return QDate();
    }
    if (day > 0) {
        return QDate(year, month, day);
    }
    const QDate nextMonth = month == 12 ? QDate(year + 1, 1, 1) : QDate(year, month + 1, 1);
    return nextMonth.isValid() ? nextMonth.addDays(day) : QDate();
}

void appendIfValid(QList<QDateTime> &list, const QDate &date, const QTime &time, const QTimeZone &zone)
{
    const QDateTime dateTime(date, time, zone);
    if (dateTime.isValid()) {
        list.append(dateTime);
    }
}

} // namespace RecurrenceCalendar

CivilDate::CivilDate(const QDate &date)
    : date(date)
{
    date.getDate(&year, &month, &day);
    dayOfWeek = date.dayOfWeek();
    dayOfYear = date.dayOfYear();
    daysInMonth = date.daysInMonth();
    daysInYear = date.daysInYear();
}

} // namespace Tempora
