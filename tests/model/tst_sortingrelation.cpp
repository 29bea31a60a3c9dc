/*
 * Checks compareDateTimes, whose number tells how the first value lies against the second. The
 * rows show how it is built up: 1 for time before the second value, 2 for its start, 4 for its
 * inside, 8 for its end and 16 for time after it, added together for what the first one covers.
 * Equal values give 2 + 4 + 8 = 14.
 */
#include "model/sorting_p.h"

#include "common/testmain.h"

#include <QTest>
#include <QTimeZone>

using namespace Tempora;

namespace {

const QDate day(2024, 3, 14);

QDateTime utc(const QDate &date, const QTime &time)
{
    return QDateTime(date, time, Qt::UTC);
}

// The offset is counted ahead of UTC: with 3600, 00:00 is 23:00 UTC on the day before.
QDateTime offset(const QDate &date, const QTime &time, int seconds)
{
    return QDateTime(date, time, Qt::OffsetFromUTC, seconds);
}

} // namespace

// The relation of two date-time values, each a point (timed) or the whole of
// its day (all-day), as the date comparators read it.
class SortingRelationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void relation_data();
    void relation();
};

void SortingRelationTest::relation_data()
{
    QTest::addColumn<QDateTime>("dateTime1");
    QTest::addColumn<bool>("allDay1");
    QTest::addColumn<QDateTime>("dateTime2");
    QTest::addColumn<bool>("allDay2");
    QTest::addColumn<int>("expected");

    const QDateTime midnight = utc(day, QTime(0, 0));
    const QDateTime ten = utc(day, QTime(10, 0));
    const QDateTime lastMoment = utc(day, QTime(23, 59, 59, 999));
    // On this date Berlin is one hour ahead, so this is the same instant as ten.
    const QDateTime berlin(day, QTime(11, 0), QTimeZone("Europe/Berlin"));

    QTest::newRow("timed, same instant in other zones") << ten << false << berlin << false << 14;
    QTest::newRow("timed, earlier") << midnight << false << ten << false << 1;
    QTest::newRow("timed, later") << ten << false << midnight << false << 16;
    QTest::newRow("all-day, same date and zone") << midnight << true << midnight << true << 14;
    QTest::newRow("all-day, day before") << midnight << true << midnight.addDays(1) << true << 1;
    QTest::newRow("all-day, day after") << midnight.addDays(1) << true << midnight << true << 16;
    QTest::newRow("timed inside the day") << ten << false << midnight << true << 4;
    // The day has time before, at and after 10:00, so all the parts add up: 1 + 2 + 4 + 8 + 16 =
    // 31.
    QTest::newRow("day around a timed value") << midnight << true << ten << false << 31;
    QTest::newRow("timed at the day's start") << midnight << false << midnight << true << 2;
    QTest::newRow("day from a timed value's instant") << midnight << true << midnight << false << 30;
    QTest::newRow("timed at the day's last moment") << lastMoment << false << midnight << true << 8;
    QTest::newRow("day up to a timed value") << midnight << true << lastMoment << false << 15;
    QTest::newRow("day before a timed midnight") << midnight << true << midnight.addDays(1) << false << 1;
    QTest::newRow("timed after the day") << midnight.addDays(1) << false << midnight << true << 16;
    QTest::newRow("timed before the day") << lastMoment.addDays(-1) << false << midnight << true << 1;

    // All-day values in different specifications cover different instants.
    const QDateTime plusOne = offset(day, QTime(0, 0), 3600);
    // The other day runs from 23:00 UTC to 22:59:59.999 UTC, so the UTC day begins inside it and
    // ends after it: 4 + 8 + 16 = 28.
    QTest::newRow("UTC day against a day an hour ahead") << midnight << true << plusOne << true << 28;
    QTest::newRow("day an hour ahead against UTC day") << plusOne << true << midnight << true << 7;
    const QDateTime noon = utc(day, QTime(12, 0));
    // An all-day value runs from its given time to the end of its own day. Both start at 12:00
    // UTC, but the other ends an hour later, so its end isn't reached: 2 + 4 = 6.
    QTest::newRow("same start, ending earlier") << noon << true << offset(day, QTime(11, 0), -3600) << true << 6;
    QTest::newRow("same start, ending later") << noon << true << offset(day, QTime(13, 0), 3600) << true << 30;
    QTest::newRow("later start, same end") << noon << true << midnight << true << 12;
    // This is 23:59:59.999 UTC on day, exactly where the value from noon ends, hence 1 + 2 = 3.
    const QDateTime atUtcLastMoment = offset(day.addDays(1), QTime(0, 59, 59, 999), 3600);
    QTest::newRow("ending at the other's start") << noon << true << atUtcLastMoment << true << 3;
    QTest::newRow("starting at the other's end") << atUtcLastMoment << true << midnight << true << 24;

    const QDateTime local(day, QTime(0, 0), Qt::LocalTime);
    QTest::newRow("local day against the same zone's day")
        << local << true << QDateTime(day, QTime(0, 0), QTimeZone("Europe/Berlin")) << true << 14;
    QTest::newRow("invalid values") << QDateTime() << false << QDateTime() << false << 14;
}

void SortingRelationTest::relation()
{
    QFETCH(QDateTime, dateTime1);
    QFETCH(bool, allDay1);
    QFETCH(QDateTime, dateTime2);
    QFETCH(bool, allDay2);
    QFETCH(int, expected);

    QCOMPARE(compareDateTimes(dateTime1, allDay1, dateTime2, allDay2), expected);
}

// The row for the local day expects 14, which holds only with Berlin as the local zone.
TEMPORA_TEST_MAIN_TZ(SortingRelationTest, "Europe/Berlin")

#include "tst_sortingrelation.moc"
