// The date-time arithmetic shared by the components: instants and UTC days
// across year ends, leap days, daylight-saving days and times before 1970,
// and date-times moved into another's zone or onto another date.

#include "time/datetimemath_p.h"

#include "common/testmain.h"

using namespace Tempora;
using namespace Tempora::DateTimeMath;

// Each slot ending in _data fills the table for the slot it is named after, which Qt Test then
// runs once per row. Most expected values come from QDateTime itself, so the helpers are held to
// Qt's own answers.
class DateTimeMathTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void instants_data();
    void instants();
    void invalidIsNoTime();
    void moves_data();
    void moves();
};

namespace {

// The zone is named outright, so the Berlin rows do not depend on the local zone of the process.
const QTimeZone berlin("Europe/Berlin");

QDateTime utc(int year, int month, int day, int hour, int minute, int msecs = 0)
{
    // QTime::addMSecs wraps at midnight without touching the date, so msecs must stay within the
    // rest of the day: 23:59 plus 59999 ms gives 23:59:59.999.
    return QDateTime(QDate(year, month, day), QTime(hour, minute).addMSecs(msecs), Qt::UTC);
}

// Takes a clock reading, which cannot say which of two passes is meant in the repeated autumn
// hour. A row that needs a certain pass is built from an instant instead.
QDateTime inBerlin(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), berlin);
}

} // namespace

// A date-time, and the same instant in UTC.
void DateTimeMathTest::instants_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QDateTime>("inUtc");

    QTest::newRow("epoch") << utc(1970, 1, 1, 0, 0) << utc(1970, 1, 1, 0, 0);
    // This is instant -1, where a division that rounds towards zero would name 1 January 1970 as
    // the UTC day.
    QTest::newRow("last ms before epoch") << utc(1969, 12, 31, 23, 59, 59999) << utc(1969, 12, 31, 23, 59, 59999);
    QTest::newRow("1900 after February") << utc(1900, 3, 1, 12, 0) << utc(1900, 3, 1, 12, 0);
    QTest::newRow("year end") << utc(2023, 12, 31, 23, 59, 59999) << utc(2023, 12, 31, 23, 59, 59999);
    QTest::newRow("leap day") << utc(2024, 2, 29, 6, 0) << utc(2024, 2, 29, 6, 0);
    QTest::newRow("Berlin winter") << inBerlin(2024, 1, 1, 0, 30) << utc(2023, 12, 31, 23, 30);
    // Clocks jump from 02:00 to 03:00 at 01:00 UTC, so 03:00 is the first valid reading after the
    // gap and already has offset +2.
    QTest::newRow("Berlin after spring change") << inBerlin(2024, 3, 31, 3, 0) << utc(2024, 3, 31, 1, 0);
    QTest::newRow("Berlin summer midnight") << inBerlin(2024, 7, 1, 0, 0) << utc(2024, 6, 30, 22, 0);
    QTest::newRow("Berlin after autumn change") << inBerlin(2024, 10, 27, 3, 0) << utc(2024, 10, 27, 2, 0);
    // On this night 02:30 comes at 00:30 UTC with offset +2 and again at 01:30 UTC with offset +1.
    // Building from the instant picks the second.
    QTest::newRow("Berlin repeated hour, second time")
        << QDateTime::fromMSecsSinceEpoch(utc(2024, 10, 27, 1, 30).toMSecsSinceEpoch(), berlin)
        << utc(2024, 10, 27, 1, 30);
    // In both offset rows the local date and the UTC day differ. 01:00 at +05:30 is 19:30 the day
    // before, and 20:00 at -05:00 on the last day of 1969 is already one hour past the epoch.
    QTest::newRow("offset east") << QDateTime(QDate(2024, 1, 1), QTime(1, 0), Qt::OffsetFromUTC, 5 * 3600 + 1800)
                                 << utc(2023, 12, 31, 19, 30);
    QTest::newRow("offset west") << QDateTime(QDate(1969, 12, 31), QTime(20, 0), Qt::OffsetFromUTC, -5 * 3600)
                                 << utc(1970, 1, 1, 1, 0);
}

void DateTimeMathTest::instants()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(QDateTime, inUtc);

    const qint64 instant = msecsOf(dateTime);
    QCOMPARE(instant, inUtc.toMSecsSinceEpoch());
    QCOMPARE(instant, dateTime.toMSecsSinceEpoch());
    // Days are Julian day numbers, and each covers the half-open span from utcDayStart(day) up to,
    // but not including, the same value plus MSecsPerDay.
    const qint64 day = utcDayOf(instant);
    QCOMPARE(day, inUtc.date().toJulianDay());
    QCOMPARE(utcDayStart(day), QDateTime(inUtc.date(), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
    QVERIFY(utcDayStart(day) <= instant);
    QVERIFY(instant < utcDayStart(day) + MSecsPerDay);
    QVERIFY(sameInstant(dateTime, inUtc));
    QVERIFY(!sameInstant(dateTime, inUtc.addMSecs(1)));
    QVERIFY(!sameInstant(dateTime, inUtc.addSecs(-3600)));
    // One millisecond either way must decide the order, and equal instants are before each other
    // in neither direction.
    QVERIFY(isBefore(dateTime, inUtc.addMSecs(1)));
    QVERIFY(isBefore(inUtc.addMSecs(-1), dateTime));
    QVERIFY(!isBefore(dateTime, inUtc));
    QVERIFY(!isBefore(inUtc, dateTime));
}

void DateTimeMathTest::invalidIsNoTime()
{
    QCOMPARE(msecsOf(QDateTime()), NoTime);
    QCOMPARE(msecsOf(QDateTime(QDate(), QTime(9, 0), Qt::UTC)), NoTime);
    // As QDateTime's ==: invalid date-times are one another's equals.
    QCOMPARE(sameInstant(QDateTime(), QDateTime()), QDateTime() == QDateTime());
    // The expected values are QDateTime's own operators, not fixed truths, so the helpers must
    // follow Qt in how an invalid date-time compares with a valid one, at instant 0 and before it.
    QCOMPARE(sameInstant(QDateTime(), utc(1970, 1, 1, 0, 0)), QDateTime() == utc(1970, 1, 1, 0, 0));
    QCOMPARE(isBefore(QDateTime(), utc(1970, 1, 1, 0, 0)), QDateTime() < utc(1970, 1, 1, 0, 0));
    QCOMPARE(isBefore(utc(1960, 1, 1, 0, 0), QDateTime()), utc(1960, 1, 1, 0, 0) < QDateTime());
    QCOMPARE(utcDayOf(0), EpochJulianDay);
    // Days round towards the past: -1 ms is the day before the epoch, -86400000 is exactly that
    // day's start, and one millisecond less falls into the day before that.
    QCOMPARE(utcDayOf(-1), EpochJulianDay - 1);
    QCOMPARE(utcDayOf(-MSecsPerDay), EpochJulianDay - 1);
    QCOMPARE(utcDayOf(-MSecsPerDay - 1), EpochJulianDay - 2);
}

// (function, date-time, reference, expected): the expected result agrees in
// instant, time spec, offset, date and clock time.
void DateTimeMathTest::moves_data()
{
    // The columns are read differently by each function. The date-time column gives an instant, a
    // date, or a date with a clock time, while the reference gives the zone and, for onDate, the
    // clock time to keep.
    QTest::addColumn<QString>("function");
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QDateTime>("reference");
    QTest::addColumn<QDateTime>("expected");

    const QDateTime plusFive(QDate(2024, 1, 1), QTime(0, 0), Qt::OffsetFromUTC, 5 * 3600);
    const QDateTime utcNoon = utc(2024, 7, 1, 12, 0);
    // clang-format off
    QTest::newRow("inZoneOf UTC to Berlin") << "inZoneOf" << utcNoon << inBerlin(2024, 1, 1, 9, 0) << inBerlin(2024, 7, 1, 14, 0);
    QTest::newRow("inZoneOf Berlin to offset") << "inZoneOf" << inBerlin(2024, 1, 1, 9, 0) << plusFive << QDateTime(QDate(2024, 1, 1), QTime(13, 0), Qt::OffsetFromUTC, 5 * 3600);
    QTest::newRow("inZoneOf Berlin to UTC") << "inZoneOf" << inBerlin(2024, 7, 1, 14, 0) << utc(2000, 1, 1, 0, 0) << utcNoon;
    // Berlin has left summer time at 01:00 UTC, so the result is the 02:30 with offset +1. The
    // offset check in moves() tells it from the first 02:30.
    QTest::newRow("atInstant second 02:30 in Berlin") << "atInstant" << utc(2024, 10, 27, 1, 30) << inBerlin(2024, 1, 1, 9, 0) << QDateTime::fromMSecsSinceEpoch(utc(2024, 10, 27, 1, 30).toMSecsSinceEpoch(), berlin);
    QTest::newRow("atInstant offset") << "atInstant" << utcNoon << plusFive << QDateTime(QDate(2024, 7, 1), QTime(17, 0), Qt::OffsetFromUTC, 5 * 3600);
    QTest::newRow("atInstant UTC") << "atInstant" << utcNoon << utc(2000, 1, 1, 0, 0) << utcNoon;
    // The clock time stays at 09:00 while the offset goes from +1 to +2, so the result is 23 hours
    // later, not 24.
    QTest::newRow("onDate across spring change") << "onDate" << utc(2024, 3, 31, 0, 0) << inBerlin(2024, 3, 30, 9, 0) << inBerlin(2024, 3, 31, 9, 0);
    QTest::newRow("onDate leap day") << "onDate" << utc(2024, 2, 29, 0, 0) << utc(2023, 3, 1, 23, 0) << utc(2024, 2, 29, 23, 0);
    QTest::newRow("onDateAt year end") << "onDateAt" << utc(2024, 12, 31, 23, 59) << inBerlin(2024, 7, 1, 9, 0) << inBerlin(2024, 12, 31, 23, 59);
    QTest::newRow("lastMillisecondOf spring change") << "lastMillisecondOf" << utc(2024, 3, 31, 0, 0) << inBerlin(2024, 1, 1, 0, 0) << QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59, 999), berlin);
    // clang-format on
}

void DateTimeMathTest::moves()
{
    QFETCH(QString, function);
    QFETCH(QDateTime, dateTime);
    QFETCH(QDateTime, reference);
    QFETCH(QDateTime, expected);

    QDateTime result;
    if (function == QLatin1String("inZoneOf")) {
        result = inZoneOf(dateTime, reference);
    } else if (function == QLatin1String("atInstant")) {
        result = atInstant(reference, dateTime.toMSecsSinceEpoch());
    } else if (function == QLatin1String("onDate")) {
        result = onDate(reference, dateTime.date());
    } else if (function == QLatin1String("onDateAt")) {
        // The last branch takes whatever name is left over, so a row for a further function needs
        // its own branch above it.
        result = onDateAt(reference, dateTime.date(), dateTime.time());
    } else {
        result = lastMillisecondOf(dateTime.date(), reference.timeZone());
    }
    QCOMPARE(result, expected);
    // QDateTime's == compares instants only, so a result in the wrong zone would pass the first
    // check. Spec, offset, date and clock time are compared one by one.
    QCOMPARE(result.timeSpec(), expected.timeSpec());
    QCOMPARE(result.offsetFromUtc(), expected.offsetFromUtc());
    QCOMPARE(result.date(), expected.date());
    QCOMPARE(result.time(), expected.time());
}

TEMPORA_TEST_MAIN_TZ(DateTimeMathTest, "UTC")

#include "tst_datetimemath.moc"
