// Calendar arithmetic of the expansion engine: wall-clock counts, weeks for
// any week start, days counted from the end of a month.

#include "time/recurrencerule_calendar_p.h"

namespace Tempora {

using namespace RuleEngine;

namespace RecurrenceCalendar {

// A wall-clock count is its date and time read as UTC, so the day arithmetic
// of instants serves for it.
qint64 localMSecs(const QDate &date, const QTime &time)
{
    return DateTimeMath::utcDayStart(date.toJulianDay()) + time.msecsSinceStartOfDay();
}

qint64 localMSecs(const QDate &date, int hour, int minute, int second)
{
    // The parts are only summed, in 64 bits, so an hour of 24 gives 00:00 of the next day.
    return DateTimeMath::utcDayStart(date.toJulianDay()) + hour * MSecsPerHour + minute * MSecsPerMinute
        + second * qint64(1000);
}

QDate dateOfLocal(qint64 local)
{
    return QDate::fromJulianDay(DateTimeMath::utcDayOf(local));
}

QTime timeOfLocal(qint64 local)
{
    // floorMod keeps times before 1970 within the day: a count of -1 becomes 86399999, which is
    // 23:59:59.999, where % would leave -1.
    return QTime::fromMSecsSinceStartOfDay(int(floorMod(local, MSecsPerDay)));
}

bool yearInRange(qint64 year)
{
    return year >= MinYear && year <= MaxYear;
}

int normalWeekStart(int weekStart)
{
    // Values outside 1..7 wrap round: 0 becomes 7 and 8 becomes 1. Widening before the subtraction
    // keeps the smallest int from overflowing.
    return int(floorMod(qint64(weekStart) - 1, 7)) + 1;
}

namespace {

// Proleptic Gregorian calendar on Julian day numbers, as QDate counts them
// for the years the engine works in, without QDate's validity checks. The
// formulas count days from 1 March of year 0 in 400-year eras of 146097 days.
qint64 julianDayOf(qint64 year, int month, int day)
{
    // January and February count as months 10 and 11 of the year before, which puts the leap day
    // at the very end of the shifted year.
    year -= month <= 2;
    const qint64 era = floorDiv(year, 400);
    const qint64 yearOfEra = year - era * 400;
    // (153 * m + 2) / 5 is the number of days before shifted month m: 0 for March, 31 for April,
    // 61 for May.
    const qint64 dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468 + EpochJulianDay;
}

int dayOfWeekOf(qint64 julianDay)
{
    return int(floorMod(julianDay, 7)) + 1;
}

// (weekStart - dayOfWeek - 7) % 7, truncating, lies in -6..0 and moves a day
// back to the first day of its week.
qint64 weekStartOf(qint64 julianDay, int weekStart)
{
    // With weeks from Monday, a Sunday gives (1 - 7 - 7) % 7 = -6 and a Monday gives -7 % 7 = 0.
    return julianDay + (normalWeekStart(weekStart) - dayOfWeekOf(julianDay) - 7) % 7;
}

qint64 weekOneStart(qint64 year, int weekStart)
{
    return weekStartOf(julianDayOf(year, 1, 4), weekStart);
}

bool isLeapYear(qint64 year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

} // namespace

int daysInMonth(qint64 year, int month)
{
    static const int lengths[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return lengths[month - 1] + (month == 2 && isLeapYear(year));
}

void civilFromJulianDay(qint64 julianDay, int *year, int *month, int *day)
{
    const qint64 days = julianDay - EpochJulianDay + 719468;
    const qint64 era = floorDiv(days, 146097);
    const qint64 dayOfEra = days - era * 146097;
    // The divisions take out the leap days before dividing by 365. The last term matters only on
    // the final day of an era: for 146096 it gives 145999 / 365 = 399, where 146000 would give
    // 400.
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula of julianDayOf. Results 10 and 11 are January and February of the
    // next civil year, so the month has to be set before the year is worked out from it.
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153;
    *day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    *month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    *year = int(yearOfEra + era * 400 + (*month <= 2));
}

QDate startOfWeek(const QDate &date, int weekStart)
{
    if (!date.isValid()) {
        return QDate();
    }
    return QDate::fromJulianDay(weekStartOf(date.toJulianDay(), weekStart));
}

QDate weekStartOfWeekNumber(int year, int weekNumber, int weekStart)
{
    if (weekNumber == 0 || !yearInRange(year)) {
        return QDate();
    }
    if (weekNumber > 0) {
        // The number isn't checked against the year's length: week 53 of a year with 52 weeks
        // gives the first day of the next year's week 1.
        return QDate::fromJulianDay(weekOneStart(year, weekStart) + 7 * (qint64(weekNumber) - 1));
    }
    return QDate::fromJulianDay(weekOneStart(qint64(year) + 1, weekStart) + 7 * qint64(weekNumber));
}

int weekNumberOfDate(const QDate &date, int weekStart, int *ownerYear)
{
    if (!date.isValid() || !yearInRange(date.year())) {
        if (ownerYear) {
            *ownerYear = 0;
        }
        return 0;
    }
    const qint64 julianDay = date.toJulianDay();
    int year = 0;
    int month = 0;
    int day = 0;
    civilFromJulianDay(julianDay, &year, &month, &day);
    qint64 days = julianDay - weekOneStart(year, weekStart);
    // The date lies before week 1, so the previous year owns it. With weeks from Monday,
    // 2021-01-01 is at -3, then at 368 from 2019-12-30, which makes it week 53 of 2020.
    if (days < 0) {
        --year;
        days = julianDay - weekOneStart(year, weekStart);
    } else if (days >= 356) {
        // Starts of week 1 are at least 364 days apart, so smaller offsets don't need this second
        // calculation. With weeks from Monday, 2024-12-30 is at 364 and begins week 1 of 2025.
        const qint64 nextWeekOne = weekOneStart(qint64(year) + 1, weekStart);
        if (julianDay >= nextWeekOne) {
            ++year;
            days = julianDay - nextWeekOne;
        }
    }
    if (ownerYear) {
        *ownerYear = year;
    }
    return int(days / 7 + 1);
}

int weeksInYear(int year, int weekStart)
{
    if (!yearInRange(year)) {
        return 52;
    }
    return int((weekOneStart(qint64(year) + 1, weekStart) - weekOneStart(year, weekStart)) / 7);
}

QDate dateFromMonthDay(int year, int month, int day)
{
    if (!yearInRange(year) || month < 1 || month > 12) {
        return QDate();
    }
    if (day > 0) {
        // A day the month lacks, such as 31 April, gives an invalid date and doesn't roll over.
        return QDate(year, month, day);
    }
    const QDate nextMonth = month == 12 ? QDate(year + 1, 1, 1) : QDate(year, month + 1, 1);
    return nextMonth.isValid() ? nextMonth.addDays(day) : QDate();
}

void appendIfValid(QList<QDateTime> &list, const QDate &date, const QTime &time, const QTimeZone &zone)
{
    const QDateTime dateTime(date, time, zone);
    // Null dates, as the functions above return for values out of range, are dropped here without
    // notice.
    if (dateTime.isValid()) {
        list.append(dateTime);
    }
}

} // namespace RecurrenceCalendar

CivilDate::CivilDate(const QDate &date)
    : date(date)
{
    using namespace RecurrenceCalendar;
    // In this constructor the field daysInMonth hides the function of that name, so the length
    // comes from this table.
    static const int monthLengths[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    static const int daysBeforeMonth[12] = { 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334 };
    // An invalid date leaves the number fields at 0, and month - 1 is never used as an index.
    if (!date.isValid()) {
        return;
    }
    const qint64 julianDay = date.toJulianDay();
    civilFromJulianDay(julianDay, &year, &month, &day);
    const bool leap = isLeapYear(year);
    dayOfWeek = dayOfWeekOf(julianDay);
    daysInMonth = monthLengths[month - 1] + (month == 2 && leap);
    // 1 March 2024 gives 59 + 1 + 1 = 61, the last 1 being the leap day already past.
    dayOfYear = daysBeforeMonth[month - 1] + day + (month > 2 && leap);
    daysInYear = leap ? 366 : 365;
}

} // namespace Tempora
