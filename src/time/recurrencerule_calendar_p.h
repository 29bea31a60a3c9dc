#ifndef TEMPORA_RECURRENCERULE_CALENDAR_P_H
#define TEMPORA_RECURRENCERULE_CALENDAR_P_H

#include "time/datetimemath_p.h"

#include <QDate>
#include <QList>

namespace Tempora {

// Calendar arithmetic of the expansion engine. Wall-clock date-times are
// counted as "local milliseconds": the date and time as if they were UTC,
// since 1970-01-01 00:00. Weeks begin on weekStart (1 Monday to 7 Sunday);
// week 1 of a year is the week that holds 4 January, and the year of its
// week 1 owns a week.
namespace RecurrenceCalendar {

using DateTimeMath::EpochJulianDay;
using DateTimeMath::MSecsPerDay;
constexpr qint64 MSecsPerHour = 3600000;
constexpr qint64 MSecsPerMinute = 60000;
// The years the engine works in; intervals outside end every walk.
constexpr int MinYear = 1;
constexpr int MaxYear = 9999;

inline qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

inline qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}

qint64 localMSecs(const QDate &date, const QTime &time);
qint64 localMSecs(const QDate &date, int hour, int minute, int second);
QDate dateOfLocal(qint64 local);
QTime timeOfLocal(qint64 local);
bool yearInRange(qint64 year);

// The length of a month (1..12) of the proleptic Gregorian calendar.
int daysInMonth(qint64 year, int month);
// The Gregorian year, month and day of a Julian day number.
void civilFromJulianDay(qint64 julianDay, int *year, int *month, int *day);
// Normalises a week start from outside data to 1..7 (1..7 stay as they are).
int normalWeekStart(int weekStart);
// The first day of the week that holds date.
QDate startOfWeek(const QDate &date, int weekStart);
// The first day of week weekNumber of year; a negative number counts from
// the end (-1 is the last week); 0 gives a null date.
QDate weekStartOfWeekNumber(int year, int weekNumber, int weekStart);
// The week number (1..53) of date; ownerYear (when not null) receives the
// year that owns the week.
int weekNumberOfDate(const QDate &date, int weekStart, int *ownerYear);
int weeksInYear(int year, int weekStart);
// A negative day counts from the end of the month (-1 is the last day).
QDate dateFromMonthDay(int year, int month, int day);
void appendIfValid(QList<QDateTime> &list, const QDate &date, const QTime &time, const QTimeZone &zone);

} // namespace RecurrenceCalendar

// The records of the rule engine, apart from the rest of the library.
namespace RuleEngine {

// One date broken into the values the constraint tests read.
struct CivilDate
{
    CivilDate() = default;
    explicit CivilDate(const QDate &date);

    QDate date;
    int year = 0;
    int month = 0;
    int day = 0;
    int dayOfWeek = 0;
    int dayOfYear = 0;
    int daysInMonth = 0;
    int daysInYear = 0;
};

} // namespace RuleEngine

} // namespace Tempora

#endif
