/*
 * Checks that all-day events, to-dos and journals are found on their own dates and not on the days
 * beside them, in calendars set to seven different zones. Each test slot runs once per zone row,
 * builds a calendar in that zone and asks it by date, by date range or through an occurrence
 * iterator. All-day times are built as midnight in the process zone while the calendar works in
 * the row's zone, so a conversion that moves the date shows up as a wrong list. Results are
 * reduced to sorted summaries, which keeps the comparisons independent of the order the calendar
 * returns.
 */
#ifndef TEMPORA_TESTS_ALLDAYDATESTEST_H
#define TEMPORA_TESTS_ALLDAYDATESTEST_H

#include <tempora/icalformat.h>
#include <tempora/memorycalendar.h>
#include <tempora/occurrenceiterator.h>
#include <tempora/recurrence.h>

#include <QObject>
#include <QTest>

#include <algorithm>

// All-day incidences lie on their own dates whatever the zone of the
// calendar, of the query and of the process: an all-day event read as
// midnight local time must not move to the day before or after when the
// calendar is in another zone. Built by one test executable per process zone.
class AllDayDatesTest : public QObject
{
    Q_OBJECT

    using CalendarPtr = QSharedPointer<Tempora::MemoryCalendar>;

    // Lets a test name a day of April 2024 by its number: day(10) is 2024-04-10. Outside 1 to 30
    // the date is invalid.
    static QDate day(int number) { return QDate(2024, 4, number); }

    // Midnight local time of a date, as the iCalendar reader gives a DATE value.
    static QDateTime localMidnight(const QDate &date) { return QDateTime(date, QTime(0, 0)); }

    // Works on any list of pointers whose targets have summary(), so events, to-dos and journals
    // share it. Duplicates are kept: an incidence returned twice makes a comparison fail.
    template<typename List> static QStringList summaries(const List &list)
    {
        QStringList result;
        for (const auto &incidence : list) {
            result.append(incidence->summary());
        }
        std::sort(result.begin(), result.end());
        return result;
    }

    // The occurrences left, each with the date it lies on.
    static QStringList summaries(Tempora::OccurrenceIterator &iterator)
    {
        // Walking the iterator uses it up, so a second call on the same one would return an empty
        // list.
        QStringList result;
        while (iterator.hasNext()) {
            iterator.next();
            // A to-do with only a due date has no start: it lies at its due.
            const QDateTime start = iterator.occurrenceStartDate();
            const QDateTime at = start.isValid() ? start : iterator.occurrenceEndDate();
            // The date is read in the date-time's own zone without conversion, so a start at local
            // midnight yields its own date. The result looks like "Day 2024-04-10" and sorts by
            // summary first.
            result.append(iterator.incidence()->summary() + QLatin1Char(' ') + at.date().toString(Qt::ISODate));
        }
        std::sort(result.begin(), result.end());
        return result;
    }

    // The last day is inclusive: the end is midnight of that day itself, not of the day after as
    // in an iCalendar DTEND. A one-day event therefore has equal start and end.
    static QSharedPointer<Tempora::Event> allDayEvent(const QString &summary, const QDate &first, const QDate &last)
    {
        QSharedPointer<Tempora::Event> event(new Tempora::Event);
        event->setSummary(summary);
        event->setDtStart(localMidnight(first));
        event->setDtEnd(localMidnight(last));
        event->setAllDay(true);
        return event;
    }

    // In the calendar's zone: "Day" on the 10th, "Trip" from the 12th to the
    // 14th, a to-do due and a journal on the 10th, and a timed "Call" at
    // 12:00 on the 10th in the calendar zone.
    static CalendarPtr calendarIn(const QTimeZone &zone)
    {
        CalendarPtr calendar(new Tempora::MemoryCalendar(zone));
        calendar->addEvent(allDayEvent(QStringLiteral("Day"), day(10), day(10)));
        calendar->addEvent(allDayEvent(QStringLiteral("Trip"), day(12), day(14)));
        QSharedPointer<Tempora::Event> call(new Tempora::Event);
        call->setSummary(QStringLiteral("Call"));
        // The timed event is the contrast to the all-day ones. It is built in the calendar's zone,
        // so it lies on the 10th there whatever the process zone is, but it can fall on another
        // date when asked for in another zone.
        call->setDtStart(QDateTime(day(10), QTime(12, 0), zone));
        call->setDtEnd(QDateTime(day(10), QTime(13, 0), zone));
        calendar->addEvent(call);
        QSharedPointer<Tempora::Todo> todo(new Tempora::Todo);
        todo->setSummary(QStringLiteral("Due"));
        // No start is set, so the queries have only the due date to place this to-do by.
        todo->setDtDue(localMidnight(day(10)));
        todo->setAllDay(true);
        calendar->addTodo(todo);
        QSharedPointer<Tempora::Journal> journal(new Tempora::Journal);
        journal->setSummary(QStringLiteral("Notes"));
        journal->setDtStart(localMidnight(day(10)));
        journal->setAllDay(true);
        calendar->addJournal(journal);
        return calendar;
    }

private Q_SLOTS:
    // Qt Test runs the slot with the _data suffix first, then calls the slot of the same name once
    // for each row.
    void dateQueries_data() { zoneRows(); }
    void dateQueries()
    {
        QFETCH(QByteArray, zone);
        const QTimeZone calendarZone(zone);
        const CalendarPtr calendar = calendarIn(calendarZone);
        // Listed in sorted order because summaries sorts its result and comparing two string lists
        // depends on order.
        const QStringList dayAndCall { QStringLiteral("Call"), QStringLiteral("Day") };
        QCOMPARE(summaries(calendar->rawEventsForDate(day(9))), QStringList());
        QCOMPARE(summaries(calendar->rawEventsForDate(day(10))), dayAndCall);
        QCOMPARE(summaries(calendar->rawEventsForDate(day(11))), QStringList());
        // 08:00 is four hours before the call begins, yet the call is expected: given a date-time,
        // the query answers for its whole date.
        QCOMPARE(summaries(calendar->rawEventsForDate(QDateTime(day(10), QTime(8, 0), calendarZone))), dayAndCall);
        // A multi-day event is found on its first and last day as well as between them.
        for (int number = 12; number <= 14; ++number) {
            QCOMPARE(summaries(calendar->rawEventsForDate(day(number))), QStringList { QStringLiteral("Trip") });
        }
        QCOMPARE(summaries(calendar->rawEventsForDate(day(15))), QStringList());
        // Asked in another zone, the all-day event keeps its date.
        for (const QByteArray &other : { QByteArray("Pacific/Honolulu"), QByteArray("Pacific/Kiritimati") }) {
            const QTimeZone otherZone(other);
            // Only "Day" is looked for, since the timed call may change date here: 12:00 on the
            // 10th in Honolulu is 12:00 on the 11th in Kiritimati.
            QVERIFY(summaries(calendar->rawEventsForDate(day(10), otherZone)).contains(QStringLiteral("Day")));
            QVERIFY(!summaries(calendar->rawEventsForDate(day(9), otherZone)).contains(QStringLiteral("Day")));
            QVERIFY(!summaries(calendar->rawEventsForDate(day(11), otherZone)).contains(QStringLiteral("Day")));
            // A full comparison works again here, as the call cannot move as far as the 14th.
            QCOMPARE(summaries(calendar->rawEventsForDate(day(14), otherZone)), QStringList { QStringLiteral("Trip") });
            QCOMPARE(summaries(calendar->rawEventsForDate(day(15), otherZone)), QStringList());
        }
        QCOMPARE(summaries(calendar->rawTodosForDate(day(10))), QStringList { QStringLiteral("Due") });
        QCOMPARE(summaries(calendar->rawTodosForDate(day(9))), QStringList());
        QCOMPARE(summaries(calendar->rawTodosForDate(day(11))), QStringList());
        QCOMPARE(summaries(calendar->rawJournalsForDate(day(10))), QStringList { QStringLiteral("Notes") });
        QCOMPARE(summaries(calendar->rawJournalsForDate(day(9))), QStringList());
        QCOMPARE(summaries(calendar->rawJournalsForDate(day(11))), QStringList());
    }

    void rangeQueries_data() { zoneRows(); }
    void rangeQueries()
    {
        QFETCH(QByteArray, zone);
        const CalendarPtr calendar = calendarIn(QTimeZone(zone));
        const QStringList dayAndCall { QStringLiteral("Call"), QStringLiteral("Day") };
        QCOMPARE(summaries(calendar->rawEvents(day(9), day(9))), QStringList());
        QCOMPARE(summaries(calendar->rawEvents(day(10), day(10))), dayAndCall);
        QCOMPARE(summaries(calendar->rawEvents(day(11), day(11))), QStringList());
        // With the last argument true, an event must lie wholly inside the range instead of just
        // touching it. The invalid QTimeZone() leaves the range in the calendar's zone, where the
        // call is on the 10th.
        QCOMPARE(summaries(calendar->rawEvents(day(10), day(10), QTimeZone(), true)), dayAndCall);
        // The range meets the trip only on its last day, the 14th, which is enough when
        // containment is not asked for.
        QCOMPARE(summaries(calendar->rawEvents(day(14), day(15))), QStringList { QStringLiteral("Trip") });
        QCOMPARE(summaries(calendar->rawEvents(day(15), day(16))), QStringList());
        QCOMPARE(summaries(calendar->rawEvents(day(12), day(14), QTimeZone(), true)),
            QStringList { QStringLiteral("Trip") });
        // The trip begins on the 12th, before this range, and in the next check ends on the 14th,
        // after that one. Each would match by overlap, so the two test containment at one end
        // each.
        QCOMPARE(summaries(calendar->rawEvents(day(13), day(14), QTimeZone(), true)), QStringList());
        QCOMPARE(summaries(calendar->rawEvents(day(12), day(13), QTimeZone(), true)), QStringList());
        const QTimeZone kiritimati("Pacific/Kiritimati");
        QVERIFY(summaries(calendar->rawEvents(day(10), day(10), kiritimati)).contains(QStringLiteral("Day")));
        QVERIFY(!summaries(calendar->rawEvents(day(11), day(11), kiritimati)).contains(QStringLiteral("Day")));
        QCOMPARE(summaries(calendar->rawTodos(day(10), day(10))), QStringList { QStringLiteral("Due") });
        QCOMPARE(summaries(calendar->rawTodos(day(9), day(9))), QStringList());
        QCOMPARE(summaries(calendar->rawTodos(day(11), day(11))), QStringList());
    }

    void occurrenceIterator_data() { zoneRows(); }
    void occurrenceIterator()
    {
        QFETCH(QByteArray, zone);
        const QTimeZone calendarZone(zone);
        const CalendarPtr calendar = calendarIn(calendarZone);
        const auto onDays = [&](int first, int last) {
            // The window is cut in the calendar's zone, from the first moment of one day to the
            // last of the other. The iterator needs a name because summaries takes it by non-const
            // reference.
            Tempora::OccurrenceIterator iterator(
                *calendar, day(first).startOfDay(calendarZone), day(last).endOfDay(calendarZone));
            return summaries(iterator);
        };
        QCOMPARE(onDays(9, 9), QStringList());
        // The expected list is wrapped in parentheses because the preprocessor would otherwise
        // split the macro's arguments at the commas inside the braces.
        QCOMPARE(onDays(10, 10),
            (QStringList { QStringLiteral("Call 2024-04-10"), QStringLiteral("Day 2024-04-10"),
                QStringLiteral("Due 2024-04-10"), QStringLiteral("Notes 2024-04-10") }));
        QCOMPARE(onDays(11, 11), QStringList());
        // The window opens on the trip's last day, but the occurrence is still reported under its
        // start on the 12th, outside the window.
        QCOMPARE(onDays(14, 15), QStringList { QStringLiteral("Trip 2024-04-12") });
        QCOMPARE(onDays(15, 15), QStringList());
    }

    // A yearly all-day event answers by its recurrence's own all-day rule.
    void recurringEvent_data() { zoneRows(); }
    void recurringEvent()
    {
        QFETCH(QByteArray, zone);
        const QTimeZone calendarZone(zone);
        Tempora::MemoryCalendar calendar(calendarZone);
        const QSharedPointer<Tempora::Event> birthday
            = allDayEvent(QStringLiteral("Birthday"), QDate(2020, 4, 10), QDate(2020, 4, 10));
        // The series starts in 2020 and no end is set, so the 2024 date can be found only through
        // the recurrence, as its fifth occurrence.
        birthday->recurrence()->setYearly(1);
        calendar.addEvent(birthday);
        QCOMPARE(summaries(calendar.rawEventsForDate(day(10))), QStringList { QStringLiteral("Birthday") });
        QCOMPARE(summaries(calendar.rawEventsForDate(day(9))), QStringList());
        QCOMPARE(summaries(calendar.rawEventsForDate(day(11))), QStringList());
        QCOMPARE(summaries(calendar.rawEvents(day(10), day(10))), QStringList { QStringLiteral("Birthday") });
        // The window includes the days on both sides, so an occurrence shifted by one day would
        // still be listed and show its wrong date.
        Tempora::OccurrenceIterator iterator(calendar, day(9).startOfDay(calendarZone), day(11).endOfDay(calendarZone));
        QCOMPARE(summaries(iterator), QStringList { QStringLiteral("Birthday 2024-04-10") });
    }

    // An event read from a DATE value, as a file gives it.
    void loadedEvent_data() { zoneRows(); }
    void loadedEvent()
    {
        QFETCH(QByteArray, zone);
        const QTimeZone calendarZone(zone);
        const CalendarPtr calendar(new Tempora::MemoryCalendar(calendarZone));
        Tempora::ICalFormat format;
        // In iCalendar a DATE end is exclusive, so an end of 20240411 makes a holiday of one day,
        // the 10th. The checks for the 11th below fail if that end is taken as a day of the event.
        QVERIFY(format.fromRawString(calendar,
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tempora//Test//EN\r\n"
            "BEGIN:VEVENT\r\nUID:all-day-1\r\nDTSTAMP:20240101T000000Z\r\n"
            "DTSTART;VALUE=DATE:20240410\r\nDTEND;VALUE=DATE:20240411\r\nSUMMARY:Holiday\r\n"
            "END:VEVENT\r\nEND:VCALENDAR\r\n"));
        // QCOMPARE leaves the slot when it fails, so first() below is not reached with an empty
        // list.
        QCOMPARE(calendar->rawEvents().size(), 1);
        QVERIFY(calendar->rawEvents().first()->allDay());
        QCOMPARE(summaries(calendar->rawEventsForDate(day(10))), QStringList { QStringLiteral("Holiday") });
        QCOMPARE(summaries(calendar->rawEventsForDate(day(9))), QStringList());
        QCOMPARE(summaries(calendar->rawEventsForDate(day(11))), QStringList());
        QCOMPARE(summaries(calendar->rawEvents(day(9), day(9))), QStringList());
        QCOMPARE(summaries(calendar->rawEvents(day(11), day(11))), QStringList());
        Tempora::OccurrenceIterator iterator(
            *calendar, day(10).startOfDay(calendarZone), day(10).endOfDay(calendarZone));
        QCOMPARE(summaries(iterator), QStringList { QStringLiteral("Holiday 2024-04-10") });
    }

private:
    // Calendar zones west and east of the process zone, and equal to it.
    static void zoneRows()
    {
        // The column's name and type must match the QFETCH(QByteArray, zone) in each slot.
        QTest::addColumn<QByteArray>("zone");
        // Honolulu at UTC-10 and Kiritimati at UTC+14 are 24 hours apart: they show the same clock
        // time on different dates, so an all-day date converted between them moves by a full day.
        for (const char *zone : { "Pacific/Honolulu", "America/New_York", "UTC", "Europe/Berlin", "Asia/Tokyo",
                 "Pacific/Auckland", "Pacific/Kiritimati" }) {
            QTest::newRow(zone) << QByteArray(zone);
        }
    }
};

#endif
