/*
 * Checks Duration, a signed number of either seconds or days, from construction through
 * comparison, arithmetic and limits to its streamed form. Days follow the calendar in the zone of
 * the start, while seconds are elapsed time. Many rows therefore span 31 March 2024 in Berlin, a
 * day of 23 hours, where the two disagree. When units are mixed, a day counts as 86400 seconds,
 * and results beyond the range of int stop at its limits.
 */
#include <tempora/duration.h>

#include "common/datetimes.h"
#include "common/streamtesting.h"
#include "common/testmain.h"

#include <QTimeZone>

#include <type_traits>

#include <limits>

using namespace Tempora;
using namespace DateTimes;

class DurationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromDateTimes_data();
    void fromDateTimes();
    void wholeDays_data();
    void wholeDays();
    void comparison();
    void arithmetic_data();
    void arithmetic();
    void conversions();
    void overflowSaturates();
    void end();
    void stream();
};

void DurationTest::fromDateTimes_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("daily");

    // The start is the morning before clocks go forward, so the same clock time two days later is
    // only 47 hours, or 169200 seconds, away and still counts as 2 days.
    const QDateTime start = berlin(2024, 3, 30, 10);
    QTest::newRow("two days, same clock") << start << start.addDays(2) << 2 << true;
    QTest::newRow("one second more") << start << start.addDays(2).addSecs(1) << (2 * 86400 - 3600 + 1) << false;
    // 10:00 in London is 11:00 in Berlin on that date, so the span is 172800 seconds. It stays in
    // seconds, because matching clock readings count only within one zone.
    QTest::newRow("same clock, other zone")
        << start << QDateTime(QDate(2024, 4, 1), QTime(10, 0), QTimeZone("Europe/London")) << (2 * 86400 - 3600 + 3600)
        << false;
    QTest::newRow("backwards in days") << start << start.addDays(-3) << -3 << true;
}

void DurationTest::fromDateTimes()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(int, value);
    QFETCH(bool, daily);

    const Duration duration(start, end);
    QCOMPARE(duration.isDaily(), daily);
    // The value column is compared for daily rows only. The others are measured against secsTo().
    if (!daily) {
        QCOMPARE(duration.value(), int(start.secsTo(end)));
    } else {
        QCOMPARE(duration.value(), value);
    }
}

void DurationTest::wholeDays_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<int>("days");

    const QDateTime first = berlin(2024, 1, 1, 10);
    QTest::newRow("not yet a day") << first << berlin(2024, 1, 2, 9) << 0;
    QTest::newRow("exactly a day") << first << berlin(2024, 1, 2, 10) << 1;
    // Partial days are cut towards zero in both directions: 23 hours back is 0 days, and 3 days
    // and 23 hours back, in the next row, is -3.
    QTest::newRow("backwards, not a whole day") << berlin(2024, 1, 2, 10) << berlin(2024, 1, 1, 11) << 0;
    QTest::newRow("backwards, whole days") << berlin(2024, 1, 5, 10) << berlin(2024, 1, 1, 11) << -3;
    QTest::newRow("across spring DST") << berlin(2024, 3, 30, 10) << berlin(2024, 4, 1, 10) << 2;
    QTest::newRow("end in another zone") << first << QDateTime(QDate(2024, 1, 3), QTime(9, 0), Qt::UTC)
                                         << 2; // 10:00 Berlin
}

void DurationTest::wholeDays()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(int, days);

    const Duration duration(start, end, Duration::Days);
    QVERIFY(duration.isDaily());
    QCOMPARE(duration.value(), days);
    // Asking for seconds turns off the choice of days, even where the clock times match.
    QCOMPARE(Duration(start, end, Duration::Seconds).value(), int(start.secsTo(end)));
}

void DurationTest::comparison()
{
    const Duration day(1, Duration::Days);
    const Duration seconds(86400, Duration::Seconds);
    // Equality looks at the unit, ordering only at the length. So two durations can be unequal
    // with neither one less, and an ordered container would treat them as the same key.
    QVERIFY(!(day == seconds));
    QVERIFY(!(day < seconds));
    QVERIFY(!(seconds < day));
    QVERIFY(Duration(3600, Duration::Seconds) < day);
    QVERIFY(Duration(2, Duration::Days) == Duration(2, Duration::Days));
    QVERIFY(Duration().isNull());
    QVERIFY(!Duration());
    QVERIFY(bool(Duration(-1, Duration::Seconds)));
}

void DurationTest::arithmetic_data()
{
    QTest::addColumn<Duration>("a");
    QTest::addColumn<Duration>("b");
    QTest::addColumn<Duration>("sum");
    QTest::addColumn<Duration>("difference");

    // Mixed units give seconds, whichever side holds the day: 3600 + 86400 = 90000 and 3600 -
    // 86400 = -82800. Two durations in days stay in days.
    QTest::newRow("seconds plus day") << Duration(3600, Duration::Seconds) << Duration(1, Duration::Days)
                                      << Duration(90000, Duration::Seconds) << Duration(-82800, Duration::Seconds);
    QTest::newRow("day plus seconds") << Duration(1, Duration::Days) << Duration(3600, Duration::Seconds)
                                      << Duration(90000, Duration::Seconds) << Duration(82800, Duration::Seconds);
    QTest::newRow("days plus days") << Duration(2, Duration::Days) << Duration(3, Duration::Days)
                                    << Duration(5, Duration::Days) << Duration(-1, Duration::Days);
}

void DurationTest::arithmetic()
{
    QFETCH(Duration, a);
    QFETCH(Duration, b);
    QFETCH(Duration, sum);
    QFETCH(Duration, difference);

    Duration added = a;
    added += b;
    QCOMPARE(added, sum);
    Duration subtracted = a;
    subtracted -= b;
    QCOMPARE(subtracted, difference);

    QCOMPARE(-Duration(5, Duration::Days), Duration(-5, Duration::Days));
    Duration scaled(7, Duration::Days);
    scaled *= 3;
    QCOMPARE(scaled, Duration(21, Duration::Days));
    // The quotient is cut towards zero: 21 / -4 is -5.25 and becomes -5. Dividing by zero, just
    // below, leaves the duration as it was.
    scaled /= -4;
    QCOMPARE(scaled, Duration(-5, Duration::Days));
    scaled /= 0;
    QCOMPARE(scaled, Duration(-5, Duration::Days));
}

void DurationTest::conversions()
{
    // 90000 seconds are a little over one day, so the result is -1 and not -2.
    QCOMPARE(Duration(-90000, Duration::Seconds).asDays(), -1);
    QCOMPARE(Duration(86399, Duration::Seconds).asDays(), 0);
    QCOMPARE(Duration(2, Duration::Days).asSeconds(), 172800);
    QCOMPARE(Duration(2, Duration::Days).type(), Duration::Days);
    QCOMPARE(Duration(2, Duration::Seconds).type(), Duration::Seconds);
}

void DurationTest::overflowSaturates()
{
    const int max = std::numeric_limits<int>::max();
    const int min = std::numeric_limits<int>::min();
    // 30000 days are 2592000000 seconds, more than the 2147483647 an int can hold.
    QCOMPARE(Duration(30000, Duration::Days).asSeconds(), max);
    QCOMPARE(Duration(-30000, Duration::Days).asSeconds(), min);
    // Mixed-unit comparison is exact even where the 32-bit product is not.
    QVERIFY(Duration(max, Duration::Seconds) < Duration(30000, Duration::Days));
    Duration sum(max, Duration::Seconds);
    sum += Duration(1, Duration::Days);
    QCOMPARE(sum.value(), max);
    // The range of int has one more negative value than positive, so the negated minimum does not
    // fit and becomes the maximum. Dividing the minimum by -1 below meets the same limit.
    QCOMPARE((-Duration(min, Duration::Seconds)).value(), max);
    Duration product(max / 2, Duration::Seconds);
    product *= 3;
    QCOMPARE(product.value(), max);
    Duration quotient(min, Duration::Seconds);
    quotient /= -1;
    QCOMPARE(quotient.value(), max);
}

void DurationTest::end()
{
    const QDateTime start = berlin(2024, 3, 30, 10);
    // Both durations are nominally 48 hours. Counted in days the end keeps the clock time of
    // 10:00, and counted in seconds it lands an hour later by the clock, as one hour was skipped.
    QCOMPARE(Duration(2, Duration::Days).end(start), berlin(2024, 4, 1, 10));
    QCOMPARE(Duration(172800, Duration::Seconds).end(start), berlin(2024, 4, 1, 11));
}

void DurationTest::stream()
{
    const Duration duration(-3, Duration::Days);
    const QByteArray bytes = streamBytes(duration);
    // The value comes first as a signed 32-bit number, where fffffffd is -3, then one byte for the
    // unit, 01 for days.
    QCOMPARE(bytes.toHex(), QByteArray("fffffffd01"));
    Duration read;
    QCOMPARE(readStreamBytes(bytes, read), QDataStream::Ok);
    QCOMPARE(read, duration);

    Duration untouched(5, Duration::Seconds);
    // Two bytes do not even fill the value. A failed read must leave the target whole, not partly
    // overwritten.
    QVERIFY(readStreamBytes(bytes.left(2), untouched) != QDataStream::Ok);
    QCOMPARE(untouched, Duration(5, Duration::Seconds));
}

// A number and a unit, held inline: copying allocates nothing.
static_assert(std::is_trivially_copyable<Duration>::value, "Duration is a plain value");
// A further member, or a wider one, can break this bound.
static_assert(sizeof(Duration) <= 2 * sizeof(int), "Duration holds its value inline");

TEMPORA_TEST_MAIN_TZ(DurationTest, "Europe/Berlin")
#include "tst_duration.moc"
