#ifndef TEMPORA_DATETIMEMATH_P_H
#define TEMPORA_DATETIMEMATH_P_H

#include <QDateTime>
#include <QTimeZone>

#include <limits>

// Date-time arithmetic shared by the library's components: instants as
// milliseconds since the epoch, UTC days as Julian day numbers, and
// date-times moved into the zone or onto the date of another.
namespace Tempora::DateTimeMath {

constexpr qint64 MSecsPerDay = 86400000;
// Julian day of 1 January 1970.
constexpr qint64 EpochJulianDay = 2440588;
// Stands for "no time" among milliseconds since the epoch.
constexpr qint64 NoTime = std::numeric_limits<qint64>::min();

// Milliseconds since the epoch of a date-time, or NoTime when it is not valid.
// A date-time in a named zone keeps the offset it resolved its wall-clock
// time with, which is read here: its toMSecsSinceEpoch() would resolve the
// time through the zone once more.
inline qint64 msecsOf(const QDateTime &dateTime)
{
    if (!dateTime.isValid()) {
        return NoTime;
    }
    if (dateTime.timeSpec() != Qt::TimeZone) {
        return dateTime.toMSecsSinceEpoch();
    }
    const qint64 wallClock
        = (dateTime.date().toJulianDay() - EpochJulianDay) * MSecsPerDay + dateTime.time().msecsSinceStartOfDay();
    return wallClock - qint64(dateTime.offsetFromUtc()) * 1000;
}

// Whether two date-times are one instant, as QDateTime's == answers, but
// without resolving a date-time of a named zone through the zone again.
inline bool sameInstant(const QDateTime &first, const QDateTime &second)
{
    if (first.isValid() && second.isValid() && first.timeSpec() != Qt::LocalTime
        && second.timeSpec() != Qt::LocalTime) {
        return msecsOf(first) == msecsOf(second);
    }
    return first == second;
}

// Whether first is an earlier instant than second, as QDateTime's < answers,
// with the same shortcut as sameInstant.
inline bool isBefore(const QDateTime &first, const QDateTime &second)
{
    if (first.isValid() && second.isValid() && first.timeSpec() != Qt::LocalTime
        && second.timeSpec() != Qt::LocalTime) {
        return msecsOf(first) < msecsOf(second);
    }
    return first < second;
}

// Midnight UTC of a Julian day, in milliseconds since the epoch.
inline qint64 utcDayStart(qint64 julianDay)
{
    return (julianDay - EpochJulianDay) * MSecsPerDay;
}

// The UTC day, as a Julian day number, of milliseconds since the epoch
// (rounded towards the past, also before 1970).
inline qint64 utcDayOf(qint64 msecs)
{
    return (msecs >= 0 ? msecs / MSecsPerDay : (msecs + 1) / MSecsPerDay - 1) + EpochJulianDay;
}

// dateTime expressed in the time spec (and zone or offset) of reference.
QDateTime inZoneOf(const QDateTime &dateTime, const QDateTime &reference);

// The date-time at instant msecs in the time spec (and zone or offset) of
// reference: one conversion, where adding to reference takes two.
QDateTime atInstant(const QDateTime &reference, qint64 msecs);

// reference moved to date, keeping its clock time and zone.
QDateTime onDate(const QDateTime &reference, const QDate &date);

// reference moved to date and time, keeping its zone.
QDateTime onDateAt(const QDateTime &reference, const QDate &date, const QTime &time);

// The last millisecond (23:59:59.999) of date in zone, as the range queries
// end a day.
QDateTime lastMillisecondOf(const QDate &date, const QTimeZone &zone);

} // namespace Tempora::DateTimeMath

#endif
