#ifndef TEMPORA_TESTS_DATETIMES_H
#define TEMPORA_TESTS_DATETIMES_H

#include <QDateTime>
#include <QTimeZone>

// Date-time builders shared by the tests.
namespace DateTimes {

// Europe/Berlin, built once.
const QTimeZone &berlinZone();

// A wall-clock time in Berlin.
QDateTime berlin(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// A time in UTC.
QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

} // namespace DateTimes

#endif
