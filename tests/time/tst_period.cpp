/*
 * Checks Period, a start joined with either an end or a duration, and the function identical() for
 * date-times. A period remembers which of the two it was built from, and that choice affects
 * equality, hash and streamed form. Whether a duration was given in days or seconds is kept as
 * well, but does not count when periods are compared. The stream slots write or imitate the fields
 * in order: start, end, then two flags.
 */
#include <tempora/period.h>

#include "common/datetimes.h"
#include "common/streamtesting.h"
#include "common/testmain.h"

#include <QHash>
#include <QSet>

using namespace Tempora;
using namespace DateTimes;

class PeriodTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void durations_data();
    void durations();
    void equality();
    void hashAgreesWithEquality();
    void shiftTimes();
    void stream();
    void streamKeepsFieldOnUnknownTag();
    void identity_data();
    void identity();
};

void PeriodTest::durations_data()
{
    QTest::addColumn<Period>("period");
    QTest::addColumn<Duration>("duration");
    QTest::addColumn<QDateTime>("end");

    const QDateTime start = berlin(2024, 1, 10, 9);
    QTest::newRow("built from seconds") << Period(start, Duration(172800, Duration::Seconds))
                                        << Duration(172800, Duration::Seconds) << start.addSecs(172800);
    // No clock change lies between, so 172800 seconds later is the same clock time and the derived
    // duration is 2 days. The row above was given its duration in seconds and keeps that unit.
    QTest::newRow("built from end, whole days by the clock")
        << Period(start, start.addSecs(172800)) << Duration(2, Duration::Days) << start.addSecs(172800);
    QTest::newRow("days across spring DST") << Period(berlin(2024, 3, 30, 9), Duration(2, Duration::Days))
                                            << Duration(2, Duration::Days) << berlin(2024, 4, 1, 9);
    // A negative length is neither swapped nor set to zero, and durations() expects the period to
    // count as valid.
    QTest::newRow("end before start kept")
        << Period(start, start.addSecs(-60)) << Duration(-60, Duration::Seconds) << start.addSecs(-60);
}

void PeriodTest::durations()
{
    QFETCH(Period, period);
    QFETCH(Duration, duration);
    QFETCH(QDateTime, end);

    QCOMPARE(period.duration(), duration);
    QCOMPARE(period.end(), end);
    QVERIFY(period.isValid());
}

void PeriodTest::equality()
{
    const QDateTime start = berlin(2024, 1, 10, 9);
    const Period fromDays(start, Duration(1, Duration::Days));
    const Period fromSeconds(start, Duration(86400, Duration::Seconds));
    QVERIFY(fromDays == fromSeconds); // only the day flag differs
    QVERIFY(!(fromDays == Period(start, start.addDays(1)))); // hasDuration differs

    const Period inBerlin(start, start.addSecs(3600));
    const Period inUtc(start.toUTC(), start.addSecs(3600).toUTC());
    // Both periods cover the same instants. Equality also depends on the zones, unlike QDateTime's
    // own ==.
    QVERIFY(!(inBerlin == inUtc));
    // The earlier period ends exactly where the later one begins, and still sorts before it.
    QVERIFY(Period(start.addSecs(-1), start) < inBerlin);
    QVERIFY(!Period().isValid());
}

void PeriodTest::hashAgreesWithEquality()
{
    const QDateTime start = berlin(2024, 1, 10, 9);
    const Period fromDays(start, Duration(1, Duration::Days));
    const Period fromSeconds(start, Duration(86400, Duration::Seconds));
    // The two are equal although their units differ, so they must share a hash, or the set below
    // could look in the wrong bucket and miss the entry.
    QCOMPARE(qHash(fromDays), qHash(fromSeconds));

    QSet<Period> set;
    set.insert(fromDays);
    QVERIFY(set.contains(fromSeconds));

    // Periods built from a duration hash by their length alone.
    const Period later(start.addDays(40), Duration(86400, Duration::Seconds));
    // A period 40 days later has the same hash without being equal. That is allowed, as equality
    // separates them, but many periods of one length will share a bucket.
    QCOMPARE(qHash(later), qHash(fromSeconds));
    // The value for seconds: the hash of the pair (false, seconds) with seed 0.
    QCOMPARE(qHash(fromSeconds), qHash(std::make_pair(false, 86400), 0));

    // A period built from its end hashes the text of start and end joined together, so here the
    // start does count.
    const Period byEnd(start, start.addSecs(60));
    QCOMPARE(qHash(byEnd), qHash(start.toString(Qt::TextDate) + start.addSecs(60).toString(Qt::TextDate), 0));
}

void PeriodTest::shiftTimes()
{
    const QTimeZone utc = QTimeZone::utc();
    const QTimeZone berlinTz = berlinZone();
    Period period(
        QDateTime(QDate(2024, 1, 10), QTime(12, 0), Qt::UTC), QDateTime(QDate(2024, 1, 10), QTime(13, 0), Qt::UTC));
    const Period original = period;

    // An invalid target zone, or a target equal to the source, leaves the period unchanged.
    period.shiftTimes(utc, QTimeZone());
    QVERIFY(period == original);
    period.shiftTimes(utc, utc);
    QVERIFY(period == original);

    // The clock times stay and only the zone is exchanged, so the instants move: 12:00 UTC becomes
    // 12:00 in Berlin, which is 11:00 UTC.
    period.shiftTimes(utc, berlinTz);
    QCOMPARE(period.start(), berlin(2024, 1, 10, 12));
    // The line before compares instants, so the zone needs a check of its own.
    QCOMPARE(period.start().timeZone(), berlinTz);
    QCOMPARE(period.end(), berlin(2024, 1, 10, 13));
}

void PeriodTest::stream()
{
    const Period period(berlin(2024, 1, 10, 9), Duration(2, Duration::Days));
    const QByteArray bytes = streamBytes(period);
    Period read;
    QCOMPARE(readStreamBytes(bytes, read), QDataStream::Ok);
    QVERIFY(read == period);
    QCOMPARE(read.start().timeZone().id(), QByteArray("Europe/Berlin"));
    // Equality of periods ignores the unit of the duration, so a lost day flag would pass above.
    // Comparing the duration itself catches it.
    QVERIFY(read.hasDuration());
    QCOMPARE(read.duration(), Duration(2, Duration::Days));
    // The two flags come last: dailyDuration, then hasDuration.
    QCOMPARE(bytes.right(2).toHex(), QByteArray("0101"));
}

void PeriodTest::streamKeepsFieldOnUnknownTag()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(TestStreamVersion);
        out << QDate(2024, 5, 1) << QTime(8, 0) << qint8('x') << qint8(0); // start: unknown tag
        out << QDate(2024, 5, 1) << QTime(9, 0) << qint8('u') << qint8(0); // end: UTC
        out << false << false;
    }
    const QDateTime previous = berlin(2020, 1, 1, 0);
    Period period(previous, previous);
    // An unknown tag is not treated as damage: the status stays Ok, the start keeps its earlier
    // value and the end is still replaced.
    QCOMPARE(readStreamBytes(bytes, period), QDataStream::Ok);
    QCOMPARE(period.start(), previous);
    QCOMPARE(period.end(), QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC));
}

void PeriodTest::identity_data()
{
    QTest::addColumn<QDateTime>("a");
    QTest::addColumn<QDateTime>("b");
    QTest::addColumn<bool>("identical");

    const QDateTime utc(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC);
    QTest::newRow("same") << utc << utc << true;
    QTest::newRow("same instant, other zone") << utc << utc.toTimeZone(berlinZone()) << false;
    // Qt::UTC and a QTimeZone for UTC are different time specs, so these are not identical
    // although instant and offset agree. The zero offset in the next row differs for the same
    // reason.
    QTest::newRow("UTC against the UTC zone") << utc << QDateTime(utc.date(), utc.time(), QTimeZone::utc()) << false;
    QTest::newRow("UTC against a zero fixed offset") << utc << QDateTime(utc.date(), utc.time(), QTimeZone(0)) << false;
    QTest::newRow("other instant") << utc << utc.addSecs(1) << false;
    QTest::newRow("both null") << QDateTime() << QDateTime() << true;
}

void PeriodTest::identity()
{
    QFETCH(QDateTime, a);
    QFETCH(QDateTime, b);
    QFETCH(bool, identical);
    QCOMPARE(Tempora::identical(a, b), identical);
    // Asking in both orders shows that the answer does not depend on which date-time comes first.
    QCOMPARE(Tempora::identical(b, a), identical);
}

TEMPORA_TEST_MAIN_TZ(PeriodTest, "Europe/Berlin")
#include "tst_period.moc"
