/*
 * Builds the tests' date-times; berlin() shares the zone that berlinZone() creates on its first
 * call, while utc() uses Qt's UTC spec and needs no zone object.
 */
#include "common/datetimes.h"

namespace DateTimes {

const QTimeZone &berlinZone()
{
    static const QTimeZone zone("Europe/Berlin");
    return zone;
}

QDateTime berlin(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), berlinZone());
}

QDateTime utc(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

} // namespace DateTimes
