/*
 * Checks what a Recurrence answers when asked for its occurrences: on a date, at an instant, in an
 * interval, next or previous, the end and the count. Each test builds its own Recurrence from a
 * start, recurrence and exception dates or date-times and, in the later tests, rules, then
 * compares the answers with literal values. The queries do not treat the start and the recurrence
 * dates alike, so one set of data can give different answers to different queries. Mutators are
 * checked as well, through a recorder that counts notifications. Most expected values are clock
 * times in Berlin, one hour ahead of UTC in winter and two in summer.
 */
#include <tempora/recurrence.h>

#include "common/datetimes.h"
#include "common/recurrencerecorder.h"
#include "common/testmain.h"
#include "time/recurrencerule_p.h"
#include "time/rulebuilding.h"

using namespace Tempora;
using namespace DateTimes;

// The slots fall into two groups: those up to damagedListsStayBounded() do without occurrence
// rules, apart from the default rule that setDuration() and setDaily() create, while those after
// it add rules through ruleFrom() and weeklyOn(). Qt Test pairs a slot with the one of the same
// name ending in _data and runs it once for each row.
class RecurrenceQueriesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recursOnDates_data();
    void recursOnDates();
    void startInAnotherZone();
    void exceptionTimesOnDate();
    void recursAt_data();
    void recursAt();
    void timesInIntervalWithoutRules();
    void nextAndPreviousDates();
    void exclusionWalkIsBounded();
    void endWithoutRules();
    void durationWithoutRules();
    void setEnd();
    void shiftTimesKeepsPeriodsApart();
    void shiftTimesKeepsOrder();
    void damagedListsStayBounded();
    void startDateCountsWithoutRuleMatch();
    void allDayExceptionRule();
    void timedExceptionsOnDate();
    void recursAtWithRules();
    void intervalLeavesStartToRules();
    void exceptionRuleEqualToRule();
    void excludedCandidatesOfCostlyRule();
    void nextAndPreviousWithRules();
    void endWithRules();
    void durationToWithRules();
    void truncatedRuleAnswers();
};

// Start Wednesday 6 March 2024 at 10:00 in Berlin, recurrence dates on the
// 8th and the 1st (before the start), an exception date on the 11th, which is
// also a recurrence date.
static void fillDates(Recurrence &recurrence)
{
    // The start's 10:00 matters beyond the start itself: timesInInterval() gives recurrence dates,
    // which have no time of their own, this clock time, so the 8th becomes 8 March 10:00.
    recurrence.setStartDateTime(berlin(2024, 3, 6, 10), false);
    recurrence.setRDates({ QDate(2024, 3, 1), QDate(2024, 3, 8), QDate(2024, 3, 11) });
    recurrence.addExDate(QDate(2024, 3, 11));
    // The only entry with its own time, 18:00 instead of 10:00. It lets the tests tell an explicit
    // date-time from a date that borrows the start's time.
    recurrence.addRDateTime(berlin(2024, 3, 9, 18));
}

void RecurrenceQueriesTest::recursOnDates_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("expected");

    QTest::newRow("start date") << QDate(2024, 3, 6) << true;
    QTest::newRow("day after the start") << QDate(2024, 3, 7) << false;
    QTest::newRow("recurrence date") << QDate(2024, 3, 8) << true;
    QTest::newRow("recurrence date-time") << QDate(2024, 3, 9) << true;
    // recursOn() ignores recurrence dates earlier than the start, whereas timesInInterval() does
    // list 1 March for the same data.
    QTest::newRow("recurrence date before the start") << QDate(2024, 3, 1) << false;
    QTest::newRow("recurrence and exception date") << QDate(2024, 3, 11) << false;
    QTest::newRow("invalid date") << QDate() << false;
}

void RecurrenceQueriesTest::recursOnDates()
{
    QFETCH(QDate, date);
    QFETCH(bool, expected);

    Recurrence recurrence;
    fillDates(recurrence);
    QCOMPARE(recurrence.recursOn(date, berlinZone()), expected);
}

void RecurrenceQueriesTest::startInAnotherZone()
{
    // 00:30 in Berlin is still the day before in UTC.
    Recurrence recurrence;
    // Berlin is at UTC+1 here, so this start is 1 March 23:30 in UTC and the recurrence date-time
    // below is 5 March 23:30.
    recurrence.setStartDateTime(berlin(2024, 3, 2, 0, 30), false);
    recurrence.addRDateTime(berlin(2024, 3, 6, 0, 30));
    const QTimeZone utcZone = QTimeZone::utc();

    // The start counts on its own date; recurrence date-times on their date in the zone asked.
    QVERIFY(recurrence.recursOn(QDate(2024, 3, 2), utcZone));
    // The start is not converted to the zone asked, so its UTC date, the 1st, does not count here,
    // although recurTimesOn() returns 23:30 for that same date and zone further down.
    QVERIFY(!recurrence.recursOn(QDate(2024, 3, 1), utcZone));
    QVERIFY(recurrence.recursOn(QDate(2024, 3, 5), utcZone));
    QVERIFY(!recurrence.recursOn(QDate(2024, 3, 6), utcZone));
    // The times are those seen in the zone asked, the start included.
    QCOMPARE(recurrence.recurTimesOn(QDate(2024, 3, 5), utcZone), QList<QTime> { QTime(23, 30) });
    QCOMPARE(recurrence.recurTimesOn(QDate(2024, 3, 1), utcZone), QList<QTime> { QTime(23, 30) });
    QCOMPARE(recurrence.recurTimesOn(QDate(2024, 3, 6), berlinZone()), QList<QTime> { QTime(0, 30) });
}

// Exception date-times are matched by instant, not by zone or clock text: each exception that
// removes something here may be written in a different zone from the entry it removes.
void RecurrenceQueriesTest::exceptionTimesOnDate()
{
    Recurrence recurrence;
    recurrence.setStartDateTime(berlin(2024, 3, 6, 10), false);
    recurrence.addRDateTime(berlin(2024, 3, 6, 15));
    recurrence.addRDateTime(utc(2024, 3, 6, 16)); // 17:00 in Berlin
    recurrence.addExDateTime(utc(2024, 3, 6, 9)); // the start

    QVERIFY(recurrence.recursOn(QDate(2024, 3, 6), berlinZone()));
    // The 10:00 start is gone because 09:00 UTC is the same instant. The two remaining times come
    // out in ascending order and in Berlin time, although one was entered in UTC.
    QCOMPARE(recurrence.recurTimesOn(QDate(2024, 3, 6), berlinZone()), (QList<QTime> { QTime(15, 0), QTime(17, 0) }));

    recurrence.addExDateTime(berlin(2024, 3, 6, 15));
    recurrence.addExDateTime(berlin(2024, 3, 6, 17));
    // With all three times of the day excluded, the date no longer recurs, even though it is the
    // start date and no exception date was set.
    QVERIFY(!recurrence.recursOn(QDate(2024, 3, 6), berlinZone()));
    QVERIFY(recurrence.recurTimesOn(QDate(2024, 3, 6), berlinZone()).isEmpty());
}

void RecurrenceQueriesTest::recursAt_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<bool>("expected");

    QTest::newRow("start") << berlin(2024, 3, 6, 10) << true;
    QTest::newRow("start as UTC") << utc(2024, 3, 6, 9) << true;
    QTest::newRow("start plus a second") << berlin(2024, 3, 6, 10).addSecs(1) << false;
    QTest::newRow("recurrence date-time") << utc(2024, 3, 9, 17) << true;
    // recursAt() does not give a recurrence date the start's time, so 8 March 10:00 is not an
    // occurrence here, while timesInInterval() returns exactly that instant.
    QTest::newRow("recurrence date at the start's time") << berlin(2024, 3, 8, 10) << false;
    QTest::newRow("invalid") << QDateTime() << false;
}

// Each row is checked three times: as filled, with the instant itself excluded, and in a second
// recurrence with its whole Berlin date excluded. The row for an invalid value also feeds an
// invalid date-time and an invalid date into the exception lists, and the answer has to stay
// false.
void RecurrenceQueriesTest::recursAt()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(bool, expected);

    Recurrence recurrence;
    fillDates(recurrence);
    QCOMPARE(recurrence.recursAt(dateTime), expected);

    // Exception dates and date-times win over everything.
    recurrence.addExDateTime(dateTime);
    QVERIFY(!recurrence.recursAt(dateTime));
    Recurrence excludedDay;
    fillDates(excludedDay);
    excludedDay.addExDate(dateTime.toTimeZone(berlinZone()).date());
    QVERIFY(!excludedDay.recursAt(dateTime));
}

void RecurrenceQueriesTest::timesInIntervalWithoutRules()
{
    Recurrence recurrence;
    fillDates(recurrence);
    const QList<QDateTime> all = recurrence.timesInInterval(berlin(2024, 2, 1, 0), berlin(2024, 4, 1, 0));
    // The 1st lies before the start but is a recurrence date; the 11th is excluded.
    QCOMPARE(all,
        (QList<QDateTime> {
            berlin(2024, 3, 1, 10), berlin(2024, 3, 6, 10), berlin(2024, 3, 8, 10), berlin(2024, 3, 9, 18) }));

    // Both ends included, compared as instants.
    QCOMPARE(recurrence.timesInInterval(utc(2024, 3, 6, 9), utc(2024, 3, 8, 9)),
        (QList<QDateTime> { berlin(2024, 3, 6, 10), berlin(2024, 3, 8, 10) }));
    // The interval opens an hour after the start and closes an hour before the occurrence on the
    // 8th, so nothing lies inside it.
    QVERIFY(recurrence.timesInInterval(berlin(2024, 3, 6, 11), berlin(2024, 3, 8, 9)).isEmpty());

    // An exception date removes every occurrence on that date.
    recurrence.addExDate(QDate(2024, 3, 9));
    // An exception date-time also removes an occurrence that comes from a recurrence date: the 8th
    // is stored without a time, yet the exception at 10:00 matches the instant derived from it.
    recurrence.addExDateTime(berlin(2024, 3, 8, 10));
    QCOMPARE(recurrence.timesInInterval(berlin(2024, 2, 1, 0), berlin(2024, 4, 1, 0)),
        (QList<QDateTime> { berlin(2024, 3, 1, 10), berlin(2024, 3, 6, 10) }));

    // Without recurrence dates the start alone is no occurrence list.
    Recurrence bare;
    bare.setStartDateTime(berlin(2024, 3, 6, 10), false);
    QVERIFY(bare.timesInInterval(berlin(2024, 2, 1, 0), berlin(2024, 4, 1, 0)).isEmpty());
}

// Both searches are strict: an occurrence exactly at the instant passed in is not returned.
// Recurrence dates take part with the start's 10:00.
void RecurrenceQueriesTest::nextAndPreviousDates()
{
    Recurrence recurrence;
    recurrence.setStartDateTime(berlin(2024, 3, 1, 10), false);
    // The 1st is both the start and a recurrence date and yields one and the same instant, so
    // stepping on from it must lead to the 5th rather than return the 1st again.
    recurrence.setRDates({ QDate(2024, 3, 1), QDate(2024, 3, 5), QDate(2024, 3, 10) });

    QCOMPARE(recurrence.getPreviousDateTime(berlin(2024, 3, 12, 0)), berlin(2024, 3, 10, 10));
    QCOMPARE(recurrence.getNextDateTime(berlin(2024, 3, 1, 10)), berlin(2024, 3, 5, 10));
    QCOMPARE(recurrence.getNextDateTime(berlin(2024, 2, 1, 0)), berlin(2024, 3, 1, 10));
    QCOMPARE(recurrence.getPreviousDateTime(berlin(2024, 3, 5, 10)), berlin(2024, 3, 1, 10));
    QVERIFY(!recurrence.getNextDateTime(berlin(2024, 3, 10, 10)).isValid());
    QVERIFY(!recurrence.getPreviousDateTime(berlin(2024, 3, 1, 10)).isValid());

    recurrence.addRDateTime(berlin(2024, 3, 7, 8));
    QCOMPARE(recurrence.getNextDateTime(berlin(2024, 3, 5, 10)), berlin(2024, 3, 7, 8));
    QCOMPARE(recurrence.getPreviousDateTime(berlin(2024, 3, 10, 10)), berlin(2024, 3, 7, 8));

    // Excluded candidates are stepped over.
    recurrence.addExDate(QDate(2024, 3, 7));
    recurrence.addExDateTime(berlin(2024, 3, 5, 10));
    // From the 1st, the 5th is excluded by instant and the 7th by date, so the next answer is the
    // 10th. The backward search passes the same two and ends at the start.
    QCOMPARE(recurrence.getNextDateTime(berlin(2024, 3, 1, 10)), berlin(2024, 3, 10, 10));
    QCOMPARE(recurrence.getPreviousDateTime(berlin(2024, 3, 10, 10)), berlin(2024, 3, 1, 10));
}

// 1000 excluded candidates end the search even when a later occurrence
// exists; 999 do not.
void RecurrenceQueriesTest::exclusionWalkIsBounded()
{
    const QDate first(2000, 1, 1);
    QList<QDate> dates;
    // Recurrence dates cover days 1 to 1500 after the first; day 0 is the start. The excluded list
    // below covers days 0 to 998, which makes 999 candidates including the start.
    for (int day = 1; day <= 1500; ++day) {
        dates.append(first.addDays(day));
    }
    QList<QDate> excluded;
    for (int day = 0; day < 999; ++day) {
        excluded.append(first.addDays(day));
    }

    Recurrence recurrence;
    recurrence.setStartDateTime(QDateTime(first, QTime(10, 0), berlinZone()), false);
    recurrence.setRDates(dates);
    recurrence.setExDates(excluded);
    const QDateTime before = QDateTime(first.addDays(-1), QTime(0, 0), berlinZone());
    const QDateTime after = QDateTime(first.addDays(2000), QTime(0, 0), berlinZone());
    // The 999 excluded candidates are passed over and the thousandth, day 999, is returned.
    QCOMPARE(recurrence.getNextDateTime(before), QDateTime(first.addDays(999), QTime(10, 0), berlinZone()));

    // This brings the run of excluded candidates to 1000. Days 1000 to 1500 are still free, but
    // the search gives up before it gets to them.
    recurrence.addExDate(first.addDays(999));
    QVERIFY(!recurrence.getNextDateTime(before).isValid());

    // Backwards likewise: the last 1000 dates excluded.
    Recurrence backwards;
    backwards.setStartDateTime(QDateTime(first, QTime(10, 0), berlinZone()), false);
    backwards.setRDates(dates);
    // Indexes 500 to 1499 are 1000 dates. With mid(501) below only 999 are excluded, and the
    // search reaches index 500, which is day 501 because the list begins at day 1.
    backwards.setExDates(dates.mid(500));
    QVERIFY(!backwards.getPreviousDateTime(after).isValid());
    backwards.setExDates(dates.mid(501));
    QCOMPARE(backwards.getPreviousDateTime(after), QDateTime(dates.at(500), QTime(10, 0), berlinZone()));
}

void RecurrenceQueriesTest::endWithoutRules()
{
    Recurrence recurrence;
    recurrence.setStartDateTime(berlin(2024, 3, 1, 10), false);
    QCOMPARE(recurrence.endDateTime(), berlin(2024, 3, 1, 10));
    recurrence.setRDates({ QDate(2024, 3, 10), QDate(2024, 3, 5) });
    // A recurrence date counts as midnight of its day for the end, not as the start's 10:00 that
    // the interval and next queries use. The list is passed out of order, and the latest date
    // decides.
    QCOMPARE(recurrence.endDateTime(), berlin(2024, 3, 10, 0));
    QCOMPARE(recurrence.endDate(), QDate(2024, 3, 10));
    recurrence.addRDateTime(berlin(2024, 3, 10, 12));
    // Noon on the 10th is later than the midnight that stands for the recurrence date, so the
    // date-time takes over as the end.
    QCOMPARE(recurrence.endDateTime(), berlin(2024, 3, 10, 12));
    // Exceptions take no part.
    recurrence.addExDate(QDate(2024, 3, 10));
    QCOMPARE(recurrence.endDateTime(), berlin(2024, 3, 10, 12));

    // Recurrence dates before the start leave the start as the end.
    Recurrence early;
    early.setStartDateTime(berlin(2024, 3, 20, 10), false);
    early.addRDate(QDate(2024, 3, 2));
    QCOMPARE(early.endDateTime(), berlin(2024, 3, 20, 10));

    // Without a start and without entries there is nothing to take an end from.
    QVERIFY(!Recurrence().endDate().isValid());
}

void RecurrenceQueriesTest::durationWithoutRules()
{
    Recurrence recurrence;
    recurrence.setStartDateTime(berlin(2024, 3, 1, 10), false);
    recurrence.addRDate(QDate(2024, 3, 2));
    // With no rule at all, duration() and both durationTo() overloads answer 0; neither the start
    // nor the recurrence date on the 2nd is counted.
    QCOMPARE(recurrence.duration(), 0);
    QCOMPARE(recurrence.durationTo(berlin(2025, 1, 1, 0)), 0);
    QCOMPARE(recurrence.durationTo(QDate(2025, 1, 1)), 0);

    RecurrenceRecorder recorder(&recurrence);
    // Setting a count without a rule creates the default rule, which has the type PeriodNone and
    // serves only to hold the count.
    recurrence.setDuration(5);
    QCOMPARE(recurrence.rRules().size(), 1);
    QCOMPARE(int(recurrence.defaultRRuleConst()->recurrenceType()), int(RecurrenceRule::PeriodNone));
    QCOMPARE(recurrence.duration(), 5);
    QCOMPARE(recorder.count, 3); // rule added, count set, recurrence updated
    // Setting the value already held causes no notification, so the recorder stays at 3.
    recurrence.setDuration(5);
    QCOMPARE(recorder.count, 3);

    // Read-only makes setDuration() return without effect: the count stays at 5.
    recurrence.setRecurReadOnly(true);
    recurrence.setDuration(7);
    QCOMPARE(recurrence.duration(), 5);
}

void RecurrenceQueriesTest::setEnd()
{
    Recurrence recurrence;
    recurrence.setStartDateTime(berlin(2024, 3, 1, 10), false);
    recurrence.setDaily(1);
    recurrence.setDuration(3);
    RecurrenceRecorder recorder(&recurrence);

    // An invalid end does not undo a count.
    recurrence.setEndDateTime(QDateTime());
    QCOMPARE(recurrence.duration(), 3);
    QCOMPARE(recorder.count, 0);

    recurrence.setEndDateTime(berlin(2024, 3, 9, 10));
    // An end and a count exclude each other: setting an end date-time turns the 3 into 0, the
    // value that stands for "bounded by an end".
    QCOMPARE(recurrence.duration(), 0);
    QVERIFY(identical(recurrence.defaultRRuleConst()->endDt(), berlin(2024, 3, 9, 10)));
    // One effective change is counted twice, as with the count above: once for the rule and once
    // for the recurrence. The repeated call below adds nothing.
    QCOMPARE(recorder.count, 2);
    recurrence.setEndDateTime(berlin(2024, 3, 9, 10));
    QCOMPARE(recorder.count, 2);
    // The same instant in another zone is a change.
    recurrence.setEndDateTime(utc(2024, 3, 9, 9));
    QCOMPARE(recorder.count, 4);

    // For a timed recurrence the date is combined with the start's clock time and zone: 2 April
    // becomes 10:00 in Berlin, although the end held before was in UTC and summer time has begun
    // since the start.
    recurrence.setEndDate(QDate(2024, 4, 2));
    QVERIFY(identical(recurrence.defaultRRuleConst()->endDt(), berlin(2024, 4, 2, 10)));

    // All-day: the end is the last second of the date.
    Recurrence allDay;
    allDay.setStartDateTime(berlin(2024, 3, 1, 0), true);
    allDay.setDaily(1);
    allDay.setEndDate(QDate(2024, 3, 9));
    QVERIFY(
        identical(allDay.defaultRRuleConst()->endDt(), QDateTime(QDate(2024, 3, 9), QTime(23, 59, 59), berlinZone())));

    Recurrence readOnly;
    readOnly.setRecurReadOnly(true);
    readOnly.setEndDateTime(berlin(2024, 3, 9, 10));
    // The call leaves no trace: not even an empty default rule is created, as setDuration() would
    // do on a writable recurrence.
    QVERIFY(readOnly.rRules().isEmpty());
}

// A date-time without a period must not find the period recorded under its
// former instant, and one with a period finds it shifted.
void RecurrenceQueriesTest::shiftTimesKeepsPeriodsApart()
{
    Recurrence recurrence;
    // In July Berlin is at UTC+2. Shifting from Berlin to UTC keeps the clock time and swaps the
    // zone, so every instant moves two hours later.
    recurrence.setStartDateTime(berlin(2024, 7, 1, 10), false);
    // 10:00 Berlin relabelled as 10:00 UTC is 12:00 Berlin: the instant of the second entry.
    recurrence.addRDateTime(berlin(2024, 7, 1, 10));
    const Period period(berlin(2024, 7, 1, 12), berlin(2024, 7, 1, 13));
    recurrence.addRDateTimePeriod(period);
    RecurrenceRecorder recorder(&recurrence);

    recurrence.shiftTimes(berlinZone(), QTimeZone::utc());
    // shiftTimes() changes the start and the lists without a notification.
    QCOMPARE(recorder.count, 0);
    QVERIFY(identical(recurrence.startDateTime(), QDateTime(QDate(2024, 7, 1), QTime(10, 0), QTimeZone::utc())));
    const QDateTime formerlyWithout = QDateTime(QDate(2024, 7, 1), QTime(10, 0), QTimeZone::utc());
    const QDateTime formerlyWith = QDateTime(QDate(2024, 7, 1), QTime(12, 0), QTimeZone::utc());
    QCOMPARE(recurrence.rDateTimes(), (QList<QDateTime> { formerlyWithout, formerlyWith }));
    QVERIFY(identical(recurrence.rDateTimes().first(), formerlyWithout));

    // The entry now at 10:00 UTC sits on the instant under which the period was stored before the
    // shift. If periods were moved one at a time or looked up under old keys, this entry would
    // pick up a period that belongs to the other.
    QVERIFY(!recurrence.rDateTimePeriod(formerlyWithout).isValid());
    Period expected = period;
    expected.shiftTimes(berlinZone(), QTimeZone::utc());
    // The period has to be found under the shifted start, with its own start and end shifted as
    // well.
    QCOMPARE(recurrence.rDateTimePeriod(formerlyWith), expected);
    QCOMPARE(recurrence.rDateTimePeriod(formerlyWith).start(), formerlyWith);
}

void RecurrenceQueriesTest::shiftTimesKeepsOrder()
{
    // Around the autumn change Berlin's clock runs 02:00-03:00 twice: the
    // clock times kept by the shift reverse the first two entries and merge
    // the first and the last. Order and uniqueness are restored afterwards.
    Recurrence recurrence;
    // In Berlin the three instants read 02:30 in summer time, then 02:10 and 02:30 in winter time.
    // Relabelled as UTC they become 02:30, 02:10 and 02:30, which leaves two distinct values in a
    // different order.
    recurrence.setStartDateTime(utc(2024, 10, 27, 0, 30), false);
    const QList<QDateTime> entries { utc(2024, 10, 27, 0, 30), utc(2024, 10, 27, 1, 10), utc(2024, 10, 27, 1, 30) };
    recurrence.setRDateTimes(entries);
    recurrence.setExDateTimes(entries);
    recurrence.shiftTimes(berlinZone(), QTimeZone::utc());

    const QList<QDateTime> expected { utc(2024, 10, 27, 2, 10), utc(2024, 10, 27, 2, 30) };
    QCOMPARE(recurrence.rDateTimes(), expected);
    QCOMPARE(recurrence.exDateTimes(), expected);
    QCOMPARE(recurrence.startDateTime(), utc(2024, 10, 27, 2, 30));
}

// Huge, invalid and far-flung entries: every query answers and stays bounded.
void RecurrenceQueriesTest::damagedListsStayBounded()
{
    Recurrence recurrence;
    recurrence.setStartDateTime(berlin(2024, 1, 1, 10), false);
    QList<QDateTime> many;
    // One entry a minute from 1 January 10:00: 20000 minutes are 13 days, 21 hours and 20 minutes,
    // so the last valid entry is 15 January 07:19.
    for (int i = 0; i < 20000; ++i) {
        many.append(berlin(2024, 1, 1, 10).addSecs(i * 60));
    }
    // A null date-time and one with an invalid time zone follow the valid entries, to show that
    // such values do not upset the sorting or the searches.
    many.append(QDateTime());
    many.append(QDateTime(QDate(2024, 1, 1), QTime(1, 0), QTimeZone()));
    recurrence.setRDateTimes(many);
    // The first 15000 minutes, 10 days and 10 hours, are excluded, the start among them. The first
    // entry left is 11 January 20:00, so the 13th and the 14th are untouched.
    recurrence.setExDateTimes(many.mid(0, 15000));
    recurrence.addRDate(QDate(9999, 12, 31));
    recurrence.addExDate(QDate());

    QVERIFY(recurrence.recursOn(QDate(2024, 1, 14), berlinZone()));
    // A full day of one entry a minute gives 24 * 60 = 1440 times.
    QCOMPARE(recurrence.recurTimesOn(QDate(2024, 1, 13), berlinZone()).size(), 1440);
    QVERIFY(!recurrence.getNextDateTime(berlin(2023, 1, 1, 0)).isValid()); // over 1000 excluded in a row
    QVERIFY(recurrence.getPreviousDateTime(berlin(2030, 1, 1, 0)).isValid());
    // Both ends are included, so 10:00 to 10:59 gives 60 entries, not 59.
    QCOMPARE(recurrence.timesInInterval(berlin(2024, 1, 13, 10), berlin(2024, 1, 13, 10, 59)).size(), 60);
    QCOMPARE(recurrence.endDate(), QDate(9999, 12, 31));
    // These three calls only have to return; their answers to an invalid zone or date-time are
    // deliberately left open, as nothing is compared.
    recurrence.recursOn(QDate(2024, 1, 1), QTimeZone());
    recurrence.recurTimesOn(QDate(2024, 1, 1), QTimeZone());
    recurrence.recursAt(QDateTime());
    QVERIFY(recurrence.timesInInterval(QDateTime(), QDateTime()).isEmpty());
}

// Builds a rule that steps by one period from the given start. With the default count of -1 it has
// no end. The rule is allocated with new and the tests never delete it: each one is handed to
// addRRule() or addExRule() of a recurrence.
static RecurrenceRule *ruleFrom(const QDateTime &start, RecurrenceRule::PeriodType period, int count = -1)
{
    auto *rule = new RecurrenceRule();
    rule->setStartDt(start);
    rule->setRecurrenceType(period);
    rule->setFrequency(1);
    rule->setDuration(count);
    return rule;
}

static RecurrenceRule *weeklyOn(const QDateTime &start, short weekday)
{
    RecurrenceRule *rule = ruleFrom(start, RecurrenceRule::PeriodWeekly);
    // Weekdays are numbered from 1 for Monday, so 3 is Wednesday and 5 is Friday. Position 0
    // selects every such weekday rather than the nth one.
    rule->setByDays({ RecurrenceRule::WDayPos(0, weekday) });
    return rule;
}

void RecurrenceQueriesTest::startDateCountsWithoutRuleMatch()
{
    // Mondays at 10:00, starting on a Wednesday.
    Recurrence recurrence;
    const QDateTime start = berlin(2024, 3, 6, 10);
    recurrence.setStartDateTime(start, false);
    recurrence.addRRule(weeklyOn(start, 1));
    // 6 March is a Wednesday and matches no Monday rule; it counts only because it is the start.
    // The 4th is a Monday but lies before the start, so it does not count.
    QVERIFY(recurrence.recursOn(QDate(2024, 3, 6), berlinZone()));
    QVERIFY(recurrence.recursOn(QDate(2024, 3, 11), berlinZone()));
    QVERIFY(!recurrence.recursOn(QDate(2024, 3, 12), berlinZone()));
    QVERIFY(!recurrence.recursOn(QDate(2024, 3, 4), berlinZone()));
    QCOMPARE(recurrence.recurTimesOn(QDate(2024, 3, 11), berlinZone()), QList<QTime> { QTime(10, 0) });
    QCOMPARE(recurrence.getNextDateTime(start), berlin(2024, 3, 11, 10));

    recurrence.addExDate(QDate(2024, 3, 6));
    QVERIFY(!recurrence.recursOn(QDate(2024, 3, 6), berlinZone()));
}

// For an all-day recurrence a match of the exception rule removes the whole date, whether the date
// comes from the daily rule, as on the 6th, or from the recurrence date on the 13th.
void RecurrenceQueriesTest::allDayExceptionRule()
{
    Recurrence recurrence;
    const QDateTime start = berlin(2024, 3, 4, 0);
    recurrence.setStartDateTime(start, true);
    recurrence.addRRule(ruleFrom(start, RecurrenceRule::PeriodDaily));
    recurrence.addExRule(weeklyOn(start, 3));
    recurrence.addRDate(QDate(2024, 3, 13)); // a Wednesday: the exception rule wins
    QVERIFY(recurrence.recursOn(QDate(2024, 3, 5), berlinZone()));
    QVERIFY(!recurrence.recursOn(QDate(2024, 3, 6), berlinZone()));
    QVERIFY(!recurrence.recursOn(QDate(2024, 3, 13), berlinZone()));
    QVERIFY(recurrence.recurTimesOn(QDate(2024, 3, 6), berlinZone()).isEmpty());
    QVERIFY(recurrence.recursOn(QDate(2024, 3, 7), berlinZone()));
}

void RecurrenceQueriesTest::timedExceptionsOnDate()
{
    // Daily at 10:00 and 15:00.
    Recurrence recurrence;
    const QDateTime start = berlin(2024, 3, 6, 10);
    recurrence.setStartDateTime(start, false);
    RecurrenceRule *rule = ruleFrom(start, RecurrenceRule::PeriodDaily);
    rule->setByHours({ 10, 15 });
    recurrence.addRRule(rule);
    recurrence.addExDateTime(berlin(2024, 3, 7, 10));
    // An exception date-time takes out one time, not the day: 10:00 is gone on the 7th, but 15:00
    // keeps the date recurring.
    QVERIFY(recurrence.recursOn(QDate(2024, 3, 7), berlinZone()));
    QCOMPARE(recurrence.recurTimesOn(QDate(2024, 3, 7), berlinZone()), QList<QTime> { QTime(15, 0) });
    QCOMPARE(recurrence.recurTimesOn(QDate(2024, 3, 8), berlinZone()), (QList<QTime> { QTime(10, 0), QTime(15, 0) }));
    // Seen from UTC.
    QCOMPARE(
        recurrence.recurTimesOn(QDate(2024, 3, 8), QTimeZone::utc()), (QList<QTime> { QTime(9, 0), QTime(14, 0) }));

    // A timed exception rule takes out single times.
    RecurrenceRule *afternoons = ruleFrom(start, RecurrenceRule::PeriodDaily);
    afternoons->setByHours({ 15 });
    recurrence.addExRule(afternoons);
    QCOMPARE(recurrence.recurTimesOn(QDate(2024, 3, 8), berlinZone()), QList<QTime> { QTime(10, 0) });
    // On the 7th the date-time removes 10:00 and the exception rule 15:00, so nothing is left. On
    // the 8th only 15:00 goes and 10:00 remains.
    QVERIFY(!recurrence.recursOn(QDate(2024, 3, 7), berlinZone()));
    QVERIFY(recurrence.recursOn(QDate(2024, 3, 8), berlinZone()));
}

void RecurrenceQueriesTest::recursAtWithRules()
{
    Recurrence recurrence;
    const QDateTime start = berlin(2024, 3, 6, 10);
    recurrence.setStartDateTime(start, false);
    recurrence.addRRule(ruleFrom(start, RecurrenceRule::PeriodDaily));
    // The exception rule covers Fridays, here the 8th, and the exception date below covers
    // Saturday the 9th, so that both ways of excluding are tested against the daily rule.
    recurrence.addExRule(weeklyOn(start, 5));
    recurrence.addExDate(QDate(2024, 3, 9));
    QVERIFY(recurrence.recursAt(berlin(2024, 3, 7, 10)));
    QVERIFY(recurrence.recursAt(utc(2024, 3, 7, 9)));
    QVERIFY(!recurrence.recursAt(berlin(2024, 3, 7, 11)));
    QVERIFY(!recurrence.recursAt(berlin(2024, 3, 8, 10))); // Friday
    QVERIFY(!recurrence.recursAt(berlin(2024, 3, 9, 10)));
    QVERIFY(recurrence.recursAt(berlin(2024, 3, 10, 10)));
}

// With rules present, timesInInterval() lists the start only if a rule or a recurrence date
// produces it. Wednesday the 6th is therefore absent, although recursOn() and getNextDateTime() do
// count a start that no rule matches.
void RecurrenceQueriesTest::intervalLeavesStartToRules()
{
    Recurrence recurrence;
    const QDateTime start = berlin(2024, 3, 6, 10);
    recurrence.setStartDateTime(start, false);
    recurrence.addRRule(weeklyOn(start, 1));
    recurrence.addRDate(QDate(2024, 3, 8));
    recurrence.addRDateTime(berlin(2024, 3, 11, 10)); // the same as a rule occurrence
    // The 11th comes from both the rule and a date-time and appears once.
    QCOMPARE(recurrence.timesInInterval(berlin(2024, 3, 1, 0), berlin(2024, 3, 20, 0)),
        (QList<QDateTime> { berlin(2024, 3, 8, 10), berlin(2024, 3, 11, 10), berlin(2024, 3, 18, 10) }));

    recurrence.addExDate(QDate(2024, 3, 18));
    // A daily rule with a count of 1 excludes just its own start, Monday the 25th. Together with
    // the exception date on the 18th this leaves 1 April as the next Monday, still at 10:00 by the
    // clock although summer time has begun.
    RecurrenceRule *exRule = ruleFrom(berlin(2024, 3, 25, 10), RecurrenceRule::PeriodDaily, 1);
    recurrence.addExRule(exRule);
    QCOMPARE(recurrence.timesInInterval(berlin(2024, 3, 1, 0), berlin(2024, 4, 2, 0)),
        (QList<QDateTime> { berlin(2024, 3, 8, 10), berlin(2024, 3, 11, 10), berlin(2024, 4, 1, 10) }));
}

// Each candidate of a rule of 7200 constraints costs a walk of its own; when
// an equal exception rule excludes every one, the search stops after a fixed
// amount of work, not after a fixed number of candidates.
void RecurrenceQueriesTest::excludedCandidatesOfCostlyRule()
{
    const QList<int> minutes = RuleBuilding::range(0, 59);
    const QList<int> hours = RuleBuilding::range(0, 23);
    const QDateTime start = utc(2024, 1, 1, 9);
    Recurrence recurrence;
    recurrence.setStartDateTime(start, false);
    for (int i = 0; i < 2; ++i) {
        // Both passes build the same rule: 5 seconds * 60 minutes * 24 hours give the 7200
        // constraints. Set position 1 keeps the first time of each day and month day 31 limits the
        // days, so the occurrences are midnights on the 31st.
        RecurrenceRule *rule = ruleFrom(start, RecurrenceRule::PeriodDaily);
        rule->setBySeconds({ 0, 1, 2, 3, 4 });
        rule->setByMinutes(minutes);
        rule->setByHours(hours);
        rule->setByMonthDays({ 31 });
        rule->setBySetPos({ 1 });
        i == 0 ? recurrence.addRRule(rule) : recurrence.addExRule(rule);
    }
    QCOMPARE(recurrence.rRules().first()->getNextDate(start), utc(2024, 1, 31, 0));
    const RecurrenceRulePrivate *rule = RecurrenceRulePrivate::get(recurrence.rRules().first());
    const RecurrenceRulePrivate *exception = RecurrenceRulePrivate::get(recurrence.exRules().first());
    // The check of the first occurrence above has already added to the rule's counter, so the work
    // is measured as a difference from here.
    const qint64 before = rule->workDone + exception->workDone;
    QVERIFY(!recurrence.getNextDateTime(start).isValid());
    // Twenty years hold only 7 * 20 = 140 months with a 31st, fewer than the 1000 excluded
    // candidates allowed. The start at 09:00 is not excluded and would be found if the search got
    // that far; an invalid answer shows that the work limit ended it earlier.
    QVERIFY(!recurrence.getPreviousDateTime(start.addYears(20)).isValid());
    const qint64 work = rule->workDone + exception->workDone - before;
    QVERIFY2(work < 4 * RecurrenceRulePrivate::MaxEvaluations, qPrintable(QString::number(work)));
}

// Neither rule has an end, so a search for a candidate that is not excluded would never finish by
// itself. The start is excluded too, as the exception rule matches it, and every query has to come
// back empty.
void RecurrenceQueriesTest::exceptionRuleEqualToRule()
{
    Recurrence recurrence;
    const QDateTime start = berlin(2024, 3, 6, 10);
    recurrence.setStartDateTime(start, false);
    recurrence.addRRule(ruleFrom(start, RecurrenceRule::PeriodDaily));
    recurrence.addExRule(ruleFrom(start, RecurrenceRule::PeriodDaily));
    QVERIFY(!recurrence.getNextDateTime(berlin(2024, 3, 1, 0)).isValid());
    QVERIFY(!recurrence.getPreviousDateTime(berlin(2030, 3, 1, 0)).isValid());
    QVERIFY(!recurrence.recursOn(QDate(2024, 3, 8), berlinZone()));
    QVERIFY(recurrence.timesInInterval(berlin(2024, 3, 1, 0), berlin(2024, 4, 1, 0)).isEmpty());
}

void RecurrenceQueriesTest::nextAndPreviousWithRules()
{
    Recurrence recurrence;
    const QDateTime start = berlin(2024, 3, 6, 10);
    recurrence.setStartDateTime(start, false);
    recurrence.addRRule(weeklyOn(start, 1));
    recurrence.addRDateTime(berlin(2024, 3, 12, 8));
    recurrence.addRDate(QDate(2024, 3, 14));
    recurrence.addExDate(QDate(2024, 3, 18));

    // The start is returned although it is a Wednesday and the rule yields Mondays.
    QCOMPARE(recurrence.getNextDateTime(berlin(2024, 3, 1, 0)), start);
    QCOMPARE(recurrence.getNextDateTime(start), berlin(2024, 3, 11, 10));
    QCOMPARE(recurrence.getNextDateTime(berlin(2024, 3, 11, 10)), berlin(2024, 3, 12, 8));
    QCOMPARE(recurrence.getNextDateTime(berlin(2024, 3, 12, 8)), berlin(2024, 3, 14, 10));
    // Steps over the excluded Monday, the 18th. Going back from the 25th passes it in the same way
    // and reaches the recurrence date on the 14th.
    QCOMPARE(recurrence.getNextDateTime(berlin(2024, 3, 14, 10)), berlin(2024, 3, 25, 10));
    QCOMPARE(recurrence.getPreviousDateTime(berlin(2024, 3, 25, 10)), berlin(2024, 3, 14, 10));
    QCOMPARE(recurrence.getPreviousDateTime(berlin(2024, 3, 12, 8)), berlin(2024, 3, 11, 10));
    QCOMPARE(recurrence.getPreviousDateTime(berlin(2024, 3, 11, 10)), start);
    QVERIFY(!recurrence.getPreviousDateTime(start).isValid());
}

void RecurrenceQueriesTest::endWithRules()
{
    Recurrence recurrence;
    const QDateTime start = berlin(2024, 3, 6, 10);
    recurrence.setStartDateTime(start, false);
    recurrence.addRDate(QDate(2024, 3, 20));
    recurrence.addRRule(ruleFrom(start, RecurrenceRule::PeriodDaily));
    // A rule without an end makes the whole recurrence endless, so no end is reported even though
    // the recurrence date on the 20th is known.
    QVERIFY(!recurrence.endDateTime().isValid());
    QVERIFY(!recurrence.endDate().isValid());

    recurrence.setDuration(3);
    // Three daily occurrences end on the 8th, so the recurrence date on the 20th decides, again as
    // midnight.
    QCOMPARE(recurrence.endDateTime(), berlin(2024, 3, 20, 0));
    recurrence.setRDates({});
    QCOMPARE(recurrence.endDateTime(), berlin(2024, 3, 8, 10));
    recurrence.addRRule(ruleFrom(start, RecurrenceRule::PeriodWeekly, 2));
    // The end is the latest of all rules: the daily one ends on the 8th, the weekly one, with 6
    // and 13 March, on the 13th.
    QCOMPARE(recurrence.endDateTime(), berlin(2024, 3, 13, 10));
    // Exception rules take no part.
    recurrence.addExRule(ruleFrom(start, RecurrenceRule::PeriodDaily));
    QCOMPARE(recurrence.endDate(), QDate(2024, 3, 13));
}

void RecurrenceQueriesTest::durationToWithRules()
{
    Recurrence recurrence;
    const QDateTime start = berlin(2024, 3, 6, 10);
    recurrence.setStartDateTime(start, false);
    recurrence.setDaily(1);
    recurrence.addRDate(QDate(2024, 3, 1));
    recurrence.addExDate(QDate(2024, 3, 7));
    // Only the default rule counts.
    QCOMPARE(recurrence.durationTo(berlin(2024, 3, 8, 10)), 3);
    // The overload taking a date includes that whole day, so the occurrence at 10:00 counts. The
    // 6th, 7th and 8th make 3, the excluded 7th included, while the recurrence date on the 1st
    // adds nothing.
    QCOMPARE(recurrence.durationTo(QDate(2024, 3, 8)), 3);
    // An hour before the occurrence on the 8th only two have passed; at exactly 10:00 above it is
    // already counted.
    QCOMPARE(recurrence.durationTo(berlin(2024, 3, 8, 9)), 2);
    QCOMPARE(recurrence.durationTo(berlin(2024, 3, 1, 0)), 0);
    recurrence.setDuration(2);
    QCOMPARE(recurrence.durationTo(QDate(2025, 1, 1)), 2);
}

// A count rule whose occurrences the rule could not all find marks its
// answers with a null entry; the recurrence answers with occurrences only.
void RecurrenceQueriesTest::truncatedRuleAnswers()
{
    Recurrence recurrence;
    const QDateTime start = berlin(2024, 2, 29, 10);
    recurrence.setStartDateTime(start, false);
    RecurrenceRule *rule = ruleFrom(start, RecurrenceRule::PeriodDaily, 10);
    // Only 29 February matches, so ten occurrences from 2024 would run to 2060, far more than the
    // rule can find within its limits.
    rule->setByMonths({ 2 });
    rule->setByMonthDays({ 29 });
    recurrence.addRRule(rule);

    const QDateTime from = berlin(2024, 1, 1, 0);
    const QDateTime to = berlin(2030, 1, 1, 0);
    // Asked directly, the rule includes the null date-time that marks an incomplete answer. Code
    // that calls the rule itself has to expect it.
    QVERIFY(rule->timesInInterval(from, to).contains(QDateTime()));
    QCOMPARE(recurrence.timesInInterval(from, to), (QList<QDateTime> { start, berlin(2028, 2, 29, 10) }));
    QCOMPARE(recurrence.recurTimesOn(QDate(2028, 2, 29), berlinZone()), QList<QTime> { QTime(10, 0) });
    // The tenth occurrence was not found, so the end is unknown, and an invalid date-time is
    // returned instead of the last occurrence that was found.
    QVERIFY(!recurrence.endDateTime().isValid());
}

TEMPORA_TEST_MAIN_TZ(RecurrenceQueriesTest, "Europe/Berlin")

#include "tst_recurrence_queries.moc"
