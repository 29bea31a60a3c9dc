#include "calendar/memorycalendartesting.h"
#include "common/testmain.h"

#include <QBitArray>
#include <QRandomGenerator>
#include <QTest>

using namespace Tempora;
using namespace MemoryCalendarTesting;

namespace {

const QTimeZone berlin("Europe/Berlin");
const QTimeZone newYork("America/New_York");
const QTimeZone tokyo("Asia/Tokyo");

// Sorted in the same way as the uids it is compared with, so the expected names can be written in
// any order. The names go through fromLatin1() and should stay plain ASCII.
QStringList list(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items) {
        result.append(QString::fromLatin1(item));
    }
    std::sort(result.begin(), result.end());
    return result;
}

// A calendar of a few hundred events of every kind, drawn from a fixed seed:
// one-day and multi-day events, all-day and timed, in several zones; daily,
// weekly, monthly and yearly recurrences, counted, ending on a date or
// endless, some spanning several days, with exception dates and exceptions.
void fillMixed(MemoryCalendar &calendar, quint32 seed, int count)
{
    // Each draw below moves the generator on, so adding, removing or reordering a draw changes all
    // the events that follow, not only the property being edited.
    QRandomGenerator random(seed);
    const QTimeZone zones[] = { QTimeZone::utc(), berlin, newYork, tokyo };
    for (int i = 0; i < count; ++i) {
        const QTimeZone zone = zones[random.bounded(4)];
        const QDate day = QDate(2024, 1, 1).addDays(random.bounded(120));
        const bool allDay = random.bounded(6) == 0;
        const QDateTime start = allDay ? QDateTime(day, QTime(0, 0), zone)
                                       : QDateTime(day, QTime(random.bounded(24), 15 * random.bounded(4)), zone);
        // One draw picks both the length and the recurrence: 0 is a long single event, 1 to 4
        // short single ones, 5 a long recurring one and 6 to 9 short recurring ones. About half
        // the events therefore recur.
        const int kind = random.bounded(10);
        // In seconds: 30 to 209 minutes here, replaced below by one to four days plus up to five
        // hours for the long kinds.
        qint64 length = 60 * (30 + random.bounded(180));
        if (kind == 0 || kind == 5) {
            length = 86400 * (1 + random.bounded(4)) + 3600 * random.bounded(6);
        }
        // All-day events use whole days only, by integer division. A short length such as 12540 s
        // gives 0 days, so the event ends on its start date; four days and five hours, 363600 s,
        // gives 4 and drops the hours.
        const auto event = makeEvent(
            QStringLiteral("e%1").arg(i), start, allDay ? start.addDays(length / 86400) : start.addSecs(length));
        event->setAllDay(allDay);
        if (kind >= 5) {
            Recurrence *recurrence = event->recurrence();
            // Draws 0 to 5 have a case of their own; 6 is the default branch.
            switch (random.bounded(7)) {
            case 0:
                recurrence->setDaily(1 + random.bounded(3));
                break;
            case 1:
                recurrence->setWeekly(1 + random.bounded(2));
                break;
            case 2: {
                // Three different bits are set, 0, 2 and one of 4 to 6, so the last index stays
                // inside the seven-bit array and never repeats an earlier one.
                QBitArray days(7);
                days.setBit(0);
                days.setBit(2);
                days.setBit(4 + random.bounded(3));
                recurrence->setWeekly(1, days);
                break;
            }
            case 3:
                recurrence->setMonthly(1);
                // Half of the monthly rules get a position, -1 or 2, with a day number from 1 to
                // 7; the others stay as setMonthly() leaves them.
                if (random.bounded(2) == 0) {
                    recurrence->addMonthlyPos(short(random.bounded(2) == 0 ? -1 : 2), ushort(1 + random.bounded(7)));
                }
                break;
            case 4:
                // Intervals of 5 to 34 hours: the short ones put several occurrences on one date,
                // while those above 24 drift through the day and now and then skip a date.
                recurrence->setHourly(5 + random.bounded(30));
                break;
            case 5:
                recurrence->setYearly(1);
                break;
            default:
                // Dates and date-times of their own, with or without a rule.
                if (random.bounded(2) == 0) {
                    recurrence->setWeekly(1);
                }
                recurrence->addRDate(day.addDays(3 + random.bounded(30)));
                // 24 to 983 hours after the start, so just under 41 days at most, and usually at
                // another time of day than the event itself.
                recurrence->addRDateTime(start.addSecs(3600 * (24 + random.bounded(24 * 40))));
                break;
            }
            if (random.bounded(4) == 0) {
                // Keeps the time of day of the start, so it meets an occurrence only when the rule
                // has one at that time on that day. A daily rule is hit on any of the 14 days, a
                // weekly one only on day 7 or 14.
                recurrence->addExDateTime(start.addDays(1 + random.bounded(14)));
            }
            switch (random.bounded(3)) {
            case 0:
                recurrence->setDuration(2 + random.bounded(20));
                break;
            case 1:
                recurrence->setEndDate(day.addDays(random.bounded(90)));
                break;
            default:
                break; // endless
            }
            if (random.bounded(3) == 0) {
                // A week after the start is an occurrence of the plain weekly rule and of the
                // daily one, but a rule for every second day runs 0, 2, 4, 6, 8 and misses day 7.
                // Both excluding and ineffective dates are thus covered.
                recurrence->addExDate(day.addDays(7));
            }
        }
        calendar.addEvent(event);
        if (kind >= 5 && random.bounded(4) == 0) {
            // The rule may have ended already, for instance when its end date is the start day;
            // then there is no next occurrence to replace and no exception is made.
            const QDateTime next = event->recurrence()->getNextDateTime(start);
            if (next.isValid()) {
                const auto exception = makeException(event, next);
                // Moves the exception by -24 to +23 hours, so it can land on another date than the
                // occurrence it replaces.
                exception->setDtStart(next.addSecs(3600 * (random.bounded(48) - 24)));
                calendar.addEvent(exception);
            }
        }
    }
}

} // namespace

// The typed queries of the in-memory calendar: whole lists, dates, ranges,
// deleted incidences and exceptions, checked on hand-made cases and against
// a reference that examines every event.
class TestMemoryCalendarQueries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls a slot ending in _data to fill the table for the test of the same name, then
    // runs that test once per row. The column names and types there must match the QFETCH lines.
    void eventsForDateEdges();
    void multiDayAndRecurringPerDate_data();
    void multiDayAndRecurringPerDate();
    void otherZoneAnswersInThatZone();
    void longOccurrencesCoverLaterDates();
    void eventsInRange_data();
    void eventsInRange();
    void mixedCalendarMatchesReference();
    void mixedCalendarAfterEdits();
    void todosForDate();
    void todosInRange_data();
    void todosInRange();
    void journalsForDate();
    void sortedLists();
    void deletedLists();
    void instancesOfAMaster();
};

void TestMemoryCalendarQueries::eventsForDateEdges()
{
    MemoryCalendar calendar(berlin);
    calendar.addEvent(makeEvent(QStringLiteral("a"), at(berlin, 2024, 3, 5, 10), at(berlin, 2024, 3, 5, 11)));
    // An invalid date gives an empty list rather than the undated or all events.
    QVERIFY(calendar.rawEventsForDate(QDate()).isEmpty());
    QCOMPARE(sortedUids(calendar.rawEventsForDate(QDate(2024, 3, 5), berlin)), list({ "a" }));
    QCOMPARE(sortedUids(calendar.rawEventsForDate(QDate(2024, 3, 5))), list({ "a" }));
    // Only the date of the date-time counts: 20:00 is long after the event ended at 11:00, yet the
    // event is listed.
    QCOMPARE(sortedUids(calendar.rawEventsForDate(at(berlin, 2024, 3, 5, 20))), list({ "a" }));
    QCOMPARE(sortedUids(calendar.events(QDate(2024, 3, 5))), list({ "a" }));
    QVERIFY(calendar.rawEventsForDate(QDate(2024, 3, 6)).isEmpty());
}

void TestMemoryCalendarQueries::multiDayAndRecurringPerDate_data()
{
    QTest::addColumn<bool>("weekly");
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("listed");
    for (const bool weekly : { false, true }) {
        // The event runs from 10 to 12 June and its weekly repeat from 17 to 19 June. Days 8 to 21
        // take in the gaps around both and stop before a third occurrence on the 24th, so day 17
        // is listed for "weekly" and not for "once".
        for (int day = 8; day <= 21; ++day) {
            const bool first = day >= 10 && day <= 12;
            const bool second = weekly && day >= 17 && day <= 19;
            QTest::addRow("%s %d", weekly ? "weekly" : "once", day) << weekly << day << (first || second);
        }
    }
}

void TestMemoryCalendarQueries::multiDayAndRecurringPerDate()
{
    QFETCH(bool, weekly);
    QFETCH(int, day);
    QFETCH(bool, listed);
    MemoryCalendar calendar(berlin);
    const auto event = makeEvent(QStringLiteral("three"), at(berlin, 2024, 6, 10, 9), at(berlin, 2024, 6, 12, 17));
    if (weekly) {
        event->recurrence()->setWeekly(1);
    }
    calendar.addEvent(event);
    // Counting the entries, not just looking for the uid, also catches an event listed twice for
    // one date, once by its own span and once by its recurrence.
    QCOMPARE(calendar.rawEventsForDate(QDate(2024, 6, day)).size(), listed ? 1 : 0);
}

// A date asked in a zone other than the calendar's is read in that zone.
void TestMemoryCalendarQueries::otherZoneAnswersInThatZone()
{
    MemoryCalendar calendar(berlin);
    const auto weekly = makeEvent(QStringLiteral("weekly"), utc(2024, 3, 4, 12), utc(2024, 3, 4, 13));
    weekly->recurrence()->setWeekly(1); // Mondays, endless
    // 23:30 UTC on 5 March is 00:30 on the 6th in Berlin, which is at UTC+1 then. The same event
    // thus belongs to different dates depending on the zone asked.
    const auto late = makeEvent(QStringLiteral("late"), utc(2024, 3, 5, 23, 30), utc(2024, 3, 5, 23, 45));
    calendar.addEvent(weekly);
    calendar.addEvent(late);

    QCOMPARE(sortedUids(calendar.rawEventsForDate(QDate(2024, 3, 11), QTimeZone::utc())), list({ "weekly" }));
    QVERIFY(calendar.rawEventsForDate(QDate(2024, 3, 12), QTimeZone::utc()).isEmpty());
    QVERIFY(calendar.rawEventsForDate(QDate(2024, 3, 14), newYork).isEmpty());
    QCOMPARE(sortedUids(calendar.rawEventsForDate(QDate(2024, 3, 5), QTimeZone::utc())), list({ "late" }));
    QVERIFY(calendar.rawEventsForDate(QDate(2024, 3, 6), QTimeZone::utc()).isEmpty());
    // In the calendar zone the late event falls on the next day.
    QCOMPARE(sortedUids(calendar.rawEventsForDate(QDate(2024, 3, 6))), list({ "late" }));
    // In Tokyo the event starts at 08:30 on 6 March, so that date lists it just as the calendar
    // zone does.
    QCOMPARE(sortedUids(calendar.rawEventsForDate(at(tokyo, 2024, 3, 6, 12))), list({ "late" }));
}

// An occurrence lasting ten years covers the dates after it; the dates a
// recurrence cannot reach are not asked about one by one.
void TestMemoryCalendarQueries::longOccurrencesCoverLaterDates()
{
    MemoryCalendar calendar(berlin);
    // Lasts 3652 days. The second occurrence starts on 1 January 2001 at 12:00 UTC, and 3652 days
    // later is 1 January 2011 at the same hour, hence the last date covered.
    const auto decade = makeEvent(QStringLiteral("decade"), utc(2000, 1, 1, 12), utc(2009, 12, 31, 12));
    decade->recurrence()->setYearly(1);
    decade->recurrence()->setDuration(2); // the second occurrence lasts until 1 January 2011
    calendar.addEvent(decade);
    // One date before the start, one deep inside the span, the last one covered and the first one
    // after it.
    for (const QDate &date : { QDate(1999, 12, 31), QDate(2005, 6, 1), QDate(2011, 1, 1), QDate(2011, 1, 2) }) {
        QCOMPARE(sortedUids(calendar.rawEventsForDate(date)), referenceEventsForDate(calendar, date, QTimeZone()));
    }
    // Fixed results beside the comparison above, so that a mistake shared by the calendar and the
    // reference still shows.
    QCOMPARE(calendar.rawEventsForDate(QDate(2011, 1, 1)).size(), 1);
    QVERIFY(calendar.rawEventsForDate(QDate(2011, 1, 2)).isEmpty());
    QVERIFY(calendar.rawEventsForDate(QDate(2500, 1, 1)).isEmpty());
}

void TestMemoryCalendarQueries::eventsInRange_data()
{
    QTest::addColumn<bool>("inclusive");
    QTest::addColumn<QStringList>("expected");
    // The range is May 2024. Without inclusive, overlapping it is enough, and an event ending at
    // 0:00 on 1 May still counts. With inclusive the event must lie wholly inside: "recurs within"
    // has five daily occurrences from 3 to 7 May and stays, while "recurs into" drops out because
    // it began on 1 April.
    QTest::newRow("overlapping") << false
                                 << list({ "inside", "across end", "across start", "ends at midnight", "endless",
                                        "recurs into", "recurs within", "around" });
    QTest::newRow("inclusive") << true << list({ "inside", "recurs within" });
}

void TestMemoryCalendarQueries::eventsInRange()
{
    QFETCH(bool, inclusive);
    QFETCH(QStringList, expected);
    MemoryCalendar calendar(berlin);
    // Adds the event first and returns it, so the recurrences below are set on events the calendar
    // already holds. The query must take account of such later changes.
    const auto add = [&](const char *uid, const QDateTime &start, const QDateTime &end) {
        const auto event = makeEvent(QString::fromLatin1(uid), start, end);
        calendar.addEvent(event);
        return event;
    };
    add("inside", at(berlin, 2024, 5, 10, 9), at(berlin, 2024, 5, 10, 10));
    add("across end", at(berlin, 2024, 5, 31, 20), at(berlin, 2024, 6, 2, 10));
    add("across start", at(berlin, 2024, 4, 29, 20), at(berlin, 2024, 5, 2, 10));
    add("ends at midnight", at(berlin, 2024, 4, 30, 22), at(berlin, 2024, 5, 1, 0));
    add("before", at(berlin, 2024, 4, 20, 9), at(berlin, 2024, 4, 20, 10));
    add("after", at(berlin, 2024, 6, 3, 9), at(berlin, 2024, 6, 3, 10));
    add("around", at(berlin, 2024, 4, 1, 9), at(berlin, 2024, 7, 1, 10));
    add("endless", at(berlin, 2024, 1, 1, 9), at(berlin, 2024, 1, 1, 10))->recurrence()->setWeekly(1);
    add("starts later", at(berlin, 2024, 6, 5, 9), at(berlin, 2024, 6, 5, 10))->recurrence()->setDaily(1);
    // Ten daily occurrences from 1 March end on 10 March, well before the range.
    const auto ended = add("ended", at(berlin, 2024, 3, 1, 9), at(berlin, 2024, 3, 1, 10));
    ended->recurrence()->setDaily(1);
    ended->recurrence()->setDuration(10);
    const auto into = add("recurs into", at(berlin, 2024, 4, 1, 9), at(berlin, 2024, 4, 1, 10));
    into->recurrence()->setWeekly(1);
    into->recurrence()->setEndDate(QDate(2024, 5, 20));
    const auto within = add("recurs within", at(berlin, 2024, 5, 3, 9), at(berlin, 2024, 5, 3, 10));
    within->recurrence()->setDaily(1);
    within->recurrence()->setDuration(5);

    const QDate start(2024, 5, 1);
    const QDate end(2024, 5, 31);
    QCOMPARE(sortedUids(calendar.rawEvents(start, end, QTimeZone(), inclusive)), expected);
    QCOMPARE(sortedUids(calendar.rawEvents(start, end, berlin, inclusive)), expected);
    // The reference is held against the hand-written list too, which backs its use as the measure
    // in the mixed tests.
    QCOMPARE(referenceEventsInRange(calendar, start, end, berlin, inclusive), expected);
}

// The indices and the quick refusals give what examining every event gives,
// for every day of a span, in several zones, and for ranges.
void TestMemoryCalendarQueries::mixedCalendarMatchesReference()
{
    MemoryCalendar calendar(berlin);
    fillMixed(calendar, 20240501, 400);
    for (const QTimeZone &zone : { QTimeZone(), QTimeZone::utc(), newYork, tokyo }) {
        // Starts are drawn from 1 January to 29 April 2024, so the span begins a week before the
        // first and runs months past the last, where only recurrences remain. An invalid zone
        // stands for the calendar's own and is checked daily; the others every fifth day.
        for (QDate date(2023, 12, 25); date <= QDate(2024, 9, 1); date = date.addDays(zone.isValid() ? 5 : 1)) {
            QCOMPARE(sortedUids(calendar.rawEventsForDate(date, zone)), referenceEventsForDate(calendar, date, zone));
        }
        for (int month = 1; month <= 8; ++month) {
            const QDate start(2024, month, 1);
            // The last day of the month whatever its length: 1 February plus a month less a day is
            // 29 February 2024.
            const QDate end = start.addMonths(1).addDays(-1);
            for (const bool inclusive : { false, true }) {
                QCOMPARE(sortedUids(calendar.rawEvents(start, end, zone, inclusive)),
                    referenceEventsInRange(calendar, start, end, zone, inclusive));
            }
        }
    }
}

// The same after events moved, stopped or started recurring, grew or
// shrank, and after a change of the calendar zone.
void TestMemoryCalendarQueries::mixedCalendarAfterEdits()
{
    MemoryCalendar calendar(berlin);
    fillMixed(calendar, 77, 300);
    QRandomGenerator random(5);
    // In a fixed order, so that the edits do not depend on the hash order.
    const Event::List events = calendar.rawEvents(EventSortSummary, SortAscending);
    // Runs over a list of its own, so deleting from the calendar does not disturb the loop. An
    // exception removed along with its master is still visited and may be edited outside the
    // calendar.
    for (const auto &event : events) {
        switch (random.bounded(5)) {
        case 0:
            // Moves the start by -15 to +14 days.
            event->setDtStart(event->dtStart().addDays(random.bounded(30) - 15));
            break;
        case 1:
            // The new length is 0 to 79 hours; at 0 the event ends when it starts.
            event->setDtEnd(event->dtStart().addSecs(3600 * random.bounded(80)));
            break;
        case 2:
            // Turns recurrence off where there is one and on where there is none, except for
            // exceptions, which stand for a single occurrence and get no rule.
            if (event->recurs()) {
                event->recurrence()->unsetRecurs();
            } else if (!event->hasRecurrenceId()) {
                event->recurrence()->setDaily(2);
            }
            break;
        case 3:
            if (!event->hasRecurrenceId()) {
                calendar.deleteEvent(event); // a master takes its exceptions along
            }
            break;
        default:
            break;
        }
    }
    // Changes which date many timed events fall on, so whatever was filed by Berlin dates no
    // longer holds. Below, queries without a zone mean Tokyo and Berlin has to be named.
    calendar.setTimeZone(tokyo);
    // Begins a month before the earliest drawn start, as the edits can move an event back to 17
    // December 2023.
    for (QDate date(2023, 12, 1); date <= QDate(2024, 7, 1); date = date.addDays(2)) {
        QCOMPARE(sortedUids(calendar.rawEventsForDate(date)), referenceEventsForDate(calendar, date, QTimeZone()));
        QCOMPARE(sortedUids(calendar.rawEventsForDate(date, berlin)), referenceEventsForDate(calendar, date, berlin));
    }
    for (int month = 1; month <= 6; ++month) {
        const QDate start(2024, month, 1);
        QCOMPARE(sortedUids(calendar.rawEvents(start, start.addDays(6))),
            referenceEventsInRange(calendar, start, start.addDays(6), QTimeZone(), false));
    }
}

void TestMemoryCalendarQueries::todosForDate()
{
    MemoryCalendar calendar(berlin);
    calendar.addTodo(makeTodo(QStringLiteral("once"), at(berlin, 2024, 3, 5, 17)));
    const auto daily = makeTodo(QStringLiteral("daily"), at(berlin, 2024, 3, 5, 18), at(berlin, 2024, 3, 5, 9));
    daily->recurrence()->setDaily(1);
    calendar.addTodo(daily);
    calendar.addTodo(makeTodo(QStringLiteral("no due"), QDateTime(), at(berlin, 2024, 3, 5, 9)));

    QCOMPARE(sortedUids(calendar.rawTodosForDate(QDate(2024, 3, 5))), list({ "daily", "once" }));
    QCOMPARE(sortedUids(calendar.todos(QDate(2024, 3, 5))), list({ "daily", "once" }));
    // Far enough ahead that "today" does not matter.
    const QDate ahead = QDate::currentDate().addDays(10);
    QCOMPARE(sortedUids(calendar.rawTodosForDate(ahead)), list({ "daily" }));
    QVERIFY(calendar.rawTodosForDate(QDate(2024, 3, 4)).isEmpty());
    QVERIFY(calendar.rawTodosForDate(QDate()).isEmpty());
}

void TestMemoryCalendarQueries::todosInRange_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QStringList>("expected");
    // "undated", "hidden" and "ended" appear in no row. "recurs into" runs from 20 March to 10
    // April, so it is in March and April but gone by June.
    QTest::newRow("march") << QDate(2024, 3, 1) << QDate(2024, 3, 31)
                           << list({ "due in range", "starts in range", "endless", "recurs into" });
    QTest::newRow("april") << QDate(2024, 4, 1) << QDate(2024, 4, 30) << list({ "endless", "recurs into" });
    QTest::newRow("before everything") << QDate(2023, 1, 1) << QDate(2023, 1, 31) << QStringList();
    QTest::newRow("june") << QDate(2024, 6, 1) << QDate(2024, 6, 30) << list({ "endless", "starts in june" });
}

void TestMemoryCalendarQueries::todosInRange()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QStringList, expected);
    MemoryCalendar calendar(berlin);
    calendar.addNotebook(QStringLiteral("hidden"), false);
    const auto add = [&](const char *uid, const QDateTime &due, const QDateTime &begin = QDateTime()) {
        const auto todo = makeTodo(QString::fromLatin1(uid), due, begin);
        calendar.addTodo(todo);
        return todo;
    };
    add("due in range", at(berlin, 2024, 3, 10, 12));
    add("starts in range", QDateTime(), at(berlin, 2024, 3, 11, 12));
    add("undated", QDateTime());
    const auto hidden = add("hidden", at(berlin, 2024, 3, 10, 12));
    calendar.setNotebook(hidden, QStringLiteral("hidden"));
    add("endless", at(berlin, 2024, 2, 1, 12), at(berlin, 2024, 2, 1, 9))->recurrence()->setWeekly(1);
    const auto ended = add("ended", at(berlin, 2024, 1, 1, 12), at(berlin, 2024, 1, 1, 9));
    ended->recurrence()->setDaily(1);
    ended->recurrence()->setDuration(5);
    const auto into = add("recurs into", at(berlin, 2024, 3, 20, 12), at(berlin, 2024, 3, 20, 9));
    into->recurrence()->setDaily(1);
    into->recurrence()->setEndDate(QDate(2024, 4, 10));
    // Starts after the earlier ranges: listed only from June on.
    add("starts in june", at(berlin, 2024, 6, 10, 12), at(berlin, 2024, 6, 10, 9))->recurrence()->setDaily(1);

    QCOMPARE(sortedUids(calendar.rawTodos(start, end)), expected);
    // The last argument narrows the event lists in eventsInRange(), but here the expected lists
    // are the same: "endless" is listed for March although it began in February.
    QCOMPARE(sortedUids(calendar.rawTodos(start, end, berlin, true)), expected);
}

void TestMemoryCalendarQueries::journalsForDate()
{
    MemoryCalendar calendar(QTimeZone::utc());
    // 00:30 on 6 March in Berlin is 23:30 on the 5th in UTC, the calendar zone, so the journal is
    // filed under 5 March.
    calendar.addJournal(makeJournal(QStringLiteral("j"), at(berlin, 2024, 3, 6, 0, 30)));
    const auto daily = makeJournal(QStringLiteral("daily"), utc(2024, 3, 5, 10));
    daily->recurrence()->setDaily(1);
    calendar.addJournal(daily);
    // Filed by the start in the calendar zone; recurrences are not expanded.
    QCOMPARE(sortedUids(calendar.rawJournalsForDate(QDate(2024, 3, 5))), list({ "daily", "j" }));
    QVERIFY(calendar.rawJournalsForDate(QDate(2024, 3, 6)).isEmpty());
    QCOMPARE(sortedUids(calendar.journals(QDate(2024, 3, 5))), list({ "daily", "j" }));
}

void TestMemoryCalendarQueries::sortedLists()
{
    MemoryCalendar calendar(QTimeZone::utc());
    // Added out of order, so that neither insertion order nor its reverse passes for a sorted
    // list. The checks use uids(), which must keep the order returned, instead of sortedUids().
    for (int day : { 7, 5, 9, 6 }) {
        calendar.addEvent(makeEvent(QStringLiteral("e%1").arg(day), utc(2024, 3, day, 10)));
        calendar.addTodo(makeTodo(QStringLiteral("t%1").arg(day), utc(2024, 3, day, 10)));
        calendar.addJournal(makeJournal(QStringLiteral("j%1").arg(day), utc(2024, 3, day, 10)));
    }
    QCOMPARE(uids(calendar.rawEvents(EventSortStart, SortAscending)),
        QStringList({ QStringLiteral("e5"), QStringLiteral("e6"), QStringLiteral("e7"), QStringLiteral("e9") }));
    QCOMPARE(uids(calendar.rawTodos(TodoSortDue, SortDescending)),
        QStringList({ QStringLiteral("t9"), QStringLiteral("t7"), QStringLiteral("t6"), QStringLiteral("t5") }));
    QCOMPARE(uids(calendar.rawJournals(JournalSortDate, SortAscending)),
        QStringList({ QStringLiteral("j5"), QStringLiteral("j6"), QStringLiteral("j7"), QStringLiteral("j9") }));
    QCOMPARE(calendar.rawIncidences().size(), 12);
}

void TestMemoryCalendarQueries::deletedLists()
{
    MemoryCalendar calendar(QTimeZone::utc());
    const auto untracked = makeEvent(QStringLiteral("untracked"), utc(2024, 3, 5, 10));
    const auto tracked = makeTodo(QStringLiteral("tracked"), utc(2024, 3, 5, 10));
    const auto journal = makeJournal(QStringLiteral("journal"), utc(2024, 3, 5, 10));
    calendar.addEvent(untracked);
    calendar.addTodo(tracked);
    calendar.addJournal(journal);
    // What is deleted while tracking is off is not recorded, and switching tracking on afterwards
    // does not bring it back.
    calendar.setDeletionTracking(false);
    calendar.deleteEvent(untracked);
    QVERIFY(calendar.deletedEvents().isEmpty());
    calendar.setDeletionTracking(true);
    QVERIFY(calendar.deletedEvents().isEmpty());
    QVERIFY(!calendar.deletedEvent(QStringLiteral("untracked")));

    calendar.deleteTodo(tracked);
    calendar.deleteJournal(journal);
    // Compares the pointers, so the deleted lists must hand back the very objects that were added,
    // not copies.
    QCOMPARE(calendar.deletedTodos(), Todo::List { tracked });
    QCOMPARE(calendar.deletedJournals(), Journal::List { journal });
    QCOMPARE(calendar.deletedTodo(QStringLiteral("tracked")), tracked);
    QCOMPARE(calendar.deleted(QStringLiteral("journal")), journal.staticCast<Incidence>());
    // Switching tracking off also leaves nothing to find of what was recorded before.
    calendar.setDeletionTracking(false);
    QVERIFY(calendar.deletedTodos().isEmpty());
    QVERIFY(!calendar.deletedTodo(QStringLiteral("tracked")));
}

void TestMemoryCalendarQueries::instancesOfAMaster()
{
    MemoryCalendar calendar(QTimeZone::utc());
    const auto master = makeEvent(QStringLiteral("m"), utc(2024, 3, 5, 10));
    master->recurrence()->setDaily(1);
    calendar.addEvent(master);
    // The later exception is added first, so the expected order, 6 March before 7 March, can only
    // come from sorting. "other" starts together with the second exception but has another uid,
    // and the master itself is not among its instances.
    const auto first = makeException(master, utc(2024, 3, 7, 10));
    const auto second = makeException(master, utc(2024, 3, 6, 10));
    calendar.addEvent(first);
    calendar.addEvent(second);
    calendar.addEvent(makeEvent(QStringLiteral("other"), utc(2024, 3, 6, 10)));
    QCOMPARE(calendar.eventInstances(master, EventSortStart, SortAscending), (Event::List { second, first }));
    QCOMPARE(calendar.instances(master).size(), 2);
    // Only the uid counts, and only the index of the asked type.
    QCOMPARE(calendar.eventInstances(makeTodo(QStringLiteral("m"), QDateTime())).size(), 2);
    QVERIFY(calendar.todoInstances(master).isEmpty());
}

// The moc include below is needed because the Q_OBJECT class is defined in this source file, and
// it has to come after the class definition.
TEMPORA_TEST_MAIN_TZ(TestMemoryCalendarQueries, "Europe/Berlin")

#include "tst_memorycalendar_queries.moc"
