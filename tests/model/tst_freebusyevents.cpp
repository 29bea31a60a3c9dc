/*
 * Checks how a FreeBusy built from events and a range works out its busy periods. Each test makes
 * events with timedEvent() or allDayEvent(), adds recurrence where needed, and hands them to the
 * constructor together with the range. The result should hold the opaque occurrences that overlap
 * the range, cut to its limits and sorted by start. spans() and expected() bring both sides to UTC
 * before they are compared, so an error in zone handling shows up as a wrong instant.
 */
#include <tempora/event.h>
#include <tempora/freebusy.h>
#include <tempora/recurrence.h>

#include "common/logcapture.h"
#include "common/testmain.h"

using namespace Tempora;

// Needed for the "event" column of singleEvents_data(). Spans needs no such line, since Qt
// registers lists and pairs of known types by itself.
Q_DECLARE_METATYPE(QSharedPointer<Tempora::Event>)

// Busy periods computed from events. The tests run in Berlin local time; the
// record's range is given in local time and stored in UTC.
class FreeBusyEventsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void singleEvents_data();
    void singleEvents();
    void allDayMessages();
    void periodsSortedAcrossEvents();
    void badRangeGivesNothing_data();
    void badRangeGivesNothing();
    void weeklyOccurrencesOnce();
    void exceptionsLeaveGaps();
    void multiDayOccurrencesKeepTheirLength();
    void occurrenceEndingAtMidnight();
    void occurrenceSpanningTheRange();
    void occurrenceReachingIntoTheRange();
    void recurringAllDay();
    void recurringInAnotherZone();
};

typedef QPair<QDateTime, QDateTime> Span;
typedef QList<Span> Spans;

// The seconds and milliseconds exist for endOfDay(); the other times are mostly whole hours.
static QDateTime local(int day, int hour, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute, second, ms), Qt::LocalTime);
}

// All-day events are busy until the last millisecond of their final day, not until the following
// midnight.
static QDateTime endOfDay(int day)
{
    return local(day, 23, 59, 59, 999);
}

// Dates are passed on unchecked, so a row can use an invalid QDateTime to describe an event
// without a start or an end.
static QSharedPointer<Event> timedEvent(const QDateTime &start, const QDateTime &end)
{
    QSharedPointer<Event> event(new Event);
    event->setDtStart(start);
    event->setDtEnd(end);
    return event;
}

// The last day is inclusive: the same date twice means one whole day, although both stored times
// are midnight.
static QSharedPointer<Event> allDayEvent(const QDate &first, const QDate &last)
{
    QSharedPointer<Event> event(new Event);
    event->setDtStart(QDateTime(first, QTime(0, 0), Qt::LocalTime));
    event->setDtEnd(QDateTime(last, QTime(0, 0), Qt::LocalTime));
    event->setAllDay(true);
    return event;
}

// The busy periods as instants, so that zones do not hide a wrong time.
static Spans spans(const FreeBusy &freeBusy)
{
    Spans result;
    for (const Period &period : freeBusy.busyPeriods()) {
        result.append(Span(period.start().toUTC(), period.end().toUTC()));
    }
    return result;
}

// Lets the rows spell out their periods in local time while the comparison runs on UTC values, as
// in spans().
static Spans expected(std::initializer_list<Span> list)
{
    Spans result;
    for (const Span &span : list) {
        result.append(Span(span.first.toUTC(), span.second.toUTC()));
    }
    return result;
}

void FreeBusyEventsTest::singleEvents_data()
{
    QTest::addColumn<QSharedPointer<Event>>("event");
    QTest::addColumn<Spans>("busy");

    // The range is 13 May 09:00 to 17:00.
    QTest::newRow("inside") << timedEvent(local(13, 10), local(13, 11))
                            << expected({ { local(13, 10), local(13, 11) } });
    // A transparent event lies fully inside the range and still must not count as busy.
    QSharedPointer<Event> transparent = timedEvent(local(13, 10), local(13, 11));
    transparent->setTransparency(Event::Transparent);
    QTest::newRow("transparent") << transparent << Spans();
    // Clipping works on each side by itself: 08:00 to 10:00 keeps 09:00 to 10:00, and 16:00 to
    // 18:00 below keeps 16:00 to 17:00.
    QTest::newRow("begins before") << timedEvent(local(13, 8), local(13, 10))
                                   << expected({ { local(13, 9), local(13, 10) } });
    QTest::newRow("ends after") << timedEvent(local(13, 16), local(13, 18))
                                << expected({ { local(13, 16), local(13, 17) } });
    QTest::newRow("spans the range") << timedEvent(local(13, 8), local(13, 18))
                                     << expected({ { local(13, 9), local(13, 17) } });
    // The event starts three days before the range and ends seven days after it, yet gives a
    // single period, not one for each day.
    QTest::newRow("spans several days") << timedEvent(local(10, 8), local(20, 18))
                                        << expected({ { local(13, 9), local(13, 17) } });
    QTest::newRow("before") << timedEvent(local(13, 6), local(13, 8)) << Spans();
    QTest::newRow("after") << timedEvent(local(13, 18), local(13, 19)) << Spans();
    // The clock times would fit between 09:00 and 17:00, so this row fails if dates are left out
    // of the comparison.
    QTest::newRow("other day") << timedEvent(local(14, 10), local(14, 11)) << Spans();
    // Without an end, the event still yields a period of zero length at its start. An end before
    // the start is treated the same way in the next row: 11:00 to 11:00.
    QTest::newRow("no end") << timedEvent(local(13, 10), QDateTime()) << expected({ { local(13, 10), local(13, 10) } });
    QTest::newRow("end before start") << timedEvent(local(13, 11), local(13, 10))
                                      << expected({ { local(13, 11), local(13, 11) } });
    // New York is at UTC-4 in May, so 04:00 there is 08:00 UTC and 10:00 in Berlin.
    const QTimeZone newYork("America/New_York");
    QTest::newRow("other zone") << timedEvent(
        QDateTime(QDate(2024, 5, 13), QTime(4, 0), newYork), QDateTime(QDate(2024, 5, 13), QTime(5, 0), newYork))
                                << expected({ { local(13, 10), local(13, 11) } });
    // The whole day is cut to the range like a timed event, leaving 09:00 to 17:00.
    QTest::newRow("all-day") << allDayEvent(QDate(2024, 5, 13), QDate(2024, 5, 13))
                             << expected({ { local(13, 9), local(13, 17) } });
    QTest::newRow("all-day elsewhere") << allDayEvent(QDate(2024, 5, 14), QDate(2024, 5, 15)) << Spans();
    // An event without a start, and a null pointer in the list, are skipped instead of ending the
    // construction.
    QTest::newRow("no start") << timedEvent(QDateTime(), local(13, 11)) << Spans();
    QTest::newRow("null") << QSharedPointer<Event>() << Spans();
}

void FreeBusyEventsTest::singleEvents()
{
    QFETCH(QSharedPointer<Event>, event);
    QFETCH(Spans, busy);

    const FreeBusy freeBusy(Event::List({ event }), local(13, 9), local(13, 17));
    QCOMPARE(spans(freeBusy), busy);
    // Periods taken from events carry times alone; neither a type nor a summary is filled in.
    for (const FreeBusyPeriod &period : freeBusy.fullBusyPeriods()) {
        QCOMPARE(period.type(), FreeBusyPeriod::Unspecified);
        QVERIFY(period.summary().isNull());
    }
    QVERIFY(freeBusy.dirtyFields().isEmpty());
}

void FreeBusyEventsTest::allDayMessages()
{
    // The capture has to exist before the record, because the messages come from the constructor.
    LogCapture log;
    // The range begins before 13 May and ends after 14 May, so neither end is clipped and the full
    // two days can be seen.
    const FreeBusy freeBusy(
        Event::List({ allDayEvent(QDate(2024, 5, 13), QDate(2024, 5, 14)) }), local(12, 12), local(16, 0));
    QCOMPARE(spans(freeBusy), expected({ { local(13, 0), endOfDay(14) } }));
    // The texts use local times, so the expected strings are built from local dates with the same
    // default toString() format. Exactly these two debug messages may appear, in this order.
    const QStringList messages = { QStringLiteral("All-day event"),
        QStringLiteral("Use: \"%1\" to \"%2\"").arg(local(13, 0).toString(), endOfDay(14).toString()) };
    QCOMPARE(log.texts(QtDebugMsg), messages);
}

void FreeBusyEventsTest::periodsSortedAcrossEvents()
{
    // The events are listed as 15:00, 09:00, 12:00, so the result is in order only if the periods
    // are sorted after collection.
    const Event::List events = { timedEvent(local(13, 15), local(13, 16)), timedEvent(local(13, 9), local(13, 10)),
        timedEvent(local(13, 12), local(13, 13)) };
    const FreeBusy freeBusy(events, local(13, 0), local(14, 0));
    QCOMPARE(spans(freeBusy),
        expected(
            { { local(13, 9), local(13, 10) }, { local(13, 12), local(13, 13) }, { local(13, 15), local(13, 16) } }));
}

void FreeBusyEventsTest::badRangeGivesNothing_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");

    QTest::newRow("end before start") << local(13, 17) << local(13, 9);
    QTest::newRow("no start") << QDateTime() << local(13, 17);
    QTest::newRow("no end") << local(13, 9) << QDateTime();
}

void FreeBusyEventsTest::badRangeGivesNothing()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);

    // The event runs from 08:00 to 18:00 and would cover 09:00 to 17:00, so an empty result can
    // only come from the bad range.
    const FreeBusy freeBusy(Event::List({ timedEvent(local(13, 8), local(13, 18)) }), start, end);
    QVERIFY(freeBusy.busyPeriods().isEmpty());
}

void FreeBusyEventsTest::weeklyOccurrencesOnce()
{
    // Monday 13 May, weekly: the first occurrence in the range counts once.
    const QSharedPointer<Event> weekly = timedEvent(local(13, 10), local(13, 11));
    weekly->recurrence()->setWeekly(1);
    const FreeBusy freeBusy(Event::List({ weekly }), local(12, 0), local(28, 0));
    QCOMPARE(spans(freeBusy),
        expected(
            { { local(13, 10), local(13, 11) }, { local(20, 10), local(20, 11) }, { local(27, 10), local(27, 11) } }));

    // A range after the first occurrence holds the later ones only.
    const FreeBusy later(Event::List({ weekly }), local(19, 0), local(28, 0));
    QCOMPARE(spans(later), expected({ { local(20, 10), local(20, 11) }, { local(27, 10), local(27, 11) } }));
}

void FreeBusyEventsTest::exceptionsLeaveGaps()
{
    const QSharedPointer<Event> weekly = timedEvent(local(13, 10), local(13, 11));
    weekly->recurrence()->setWeekly(1);
    // 13 May is the event's own start. Excluding it must remove that first occurrence too, not
    // just the repeats, which leaves 27 May of the three Mondays.
    weekly->recurrence()->addExDate(QDate(2024, 5, 13));
    weekly->recurrence()->addExDate(QDate(2024, 5, 20));
    const FreeBusy freeBusy(Event::List({ weekly }), local(12, 0), local(28, 0));
    QCOMPARE(spans(freeBusy), expected({ { local(27, 10), local(27, 11) } }));
}

void FreeBusyEventsTest::multiDayOccurrencesKeepTheirLength()
{
    // Friday 20:00 to Sunday 10:00, given by its end (no stored duration).
    const QSharedPointer<Event> weekend = timedEvent(local(17, 20), local(19, 10));
    weekend->recurrence()->setWeekly(1);
    // With no stored duration, the length of 38 hours has to be derived from start and end and
    // applied to each occurrence.
    QVERIFY(!weekend->hasDuration());
    const FreeBusy freeBusy(Event::List({ weekend }), local(16, 0), QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
    // The third occurrence would run from 31 May 20:00 to 2 June 10:00, but the range stops it at
    // midnight on 1 June.
    QCOMPARE(spans(freeBusy),
        expected({ { local(17, 20), local(19, 10) }, { local(24, 20), local(26, 10) },
            { local(31, 20), QDateTime(QDate(2024, 6, 1), QTime(0, 0)) } }));
}

void FreeBusyEventsTest::occurrenceEndingAtMidnight()
{
    const QSharedPointer<Event> late = timedEvent(local(13, 22), local(14, 0));
    late->recurrence()->setDaily(1);
    // Each occurrence ends on the date after its start, so the end must be taken from the length,
    // not from the start date with the end's clock time. The one of 13 May ends twelve hours
    // before the range begins and is left out.
    const FreeBusy freeBusy(Event::List({ late }), local(14, 12), local(16, 12));
    QCOMPARE(spans(freeBusy), expected({ { local(14, 22), local(15, 0) }, { local(15, 22), local(16, 0) } }));
}

void FreeBusyEventsTest::occurrenceSpanningTheRange()
{
    const QSharedPointer<Event> workday = timedEvent(local(6, 8), local(6, 18));
    workday->recurrence()->setWeekly(1);
    // One week after 6 May, the occurrence runs from 08:00 to 18:00 on 13 May. It starts before
    // the range and ends after it, so both ends are cut.
    const FreeBusy freeBusy(Event::List({ workday }), local(13, 9), local(13, 17));
    QCOMPARE(spans(freeBusy), expected({ { local(13, 9), local(13, 17) } }));
}

void FreeBusyEventsTest::occurrenceReachingIntoTheRange()
{
    // The occurrence of Friday 17 May runs into Saturday, where the range begins.
    const QSharedPointer<Event> weekend = timedEvent(local(10, 20), local(12, 10));
    weekend->recurrence()->setWeekly(1);
    // The nearest starts are 17 May and 24 May, both outside the range. Looking just for starts
    // within it would find nothing; the search has to reach back by the length of the event.
    const FreeBusy freeBusy(Event::List({ weekend }), local(18, 0), local(18, 23));
    QCOMPARE(spans(freeBusy), expected({ { local(18, 0), local(18, 23) } }));
}

void FreeBusyEventsTest::recurringAllDay()
{
    const QSharedPointer<Event> mondays = allDayEvent(QDate(2024, 5, 6), QDate(2024, 5, 6));
    mondays->recurrence()->setWeekly(1);
    // The first Monday, 6 May, lies before the range. The other two fit in completely, since the
    // range runs until noon on 21 May.
    const FreeBusy freeBusy(Event::List({ mondays }), local(12, 0), local(21, 12));
    QCOMPARE(
        spans(freeBusy), expected({ { local(13, 0), endOfDay(13) }, { local(20, 0), local(20, 23, 59, 59, 999) } }));
}

void FreeBusyEventsTest::recurringInAnotherZone()
{
    // 04:00 in New York is 10:00 in Berlin.
    const QTimeZone newYork("America/New_York");
    const QSharedPointer<Event> weekly = timedEvent(
        QDateTime(QDate(2024, 5, 13), QTime(4, 0), newYork), QDateTime(QDate(2024, 5, 13), QTime(5, 0), newYork));
    weekly->recurrence()->setWeekly(1);
    // The range leaves out the first occurrence, so the time on 20 May comes from the recurrence
    // and must still be read in the event's zone.
    const FreeBusy freeBusy(Event::List({ weekly }), local(19, 0), local(21, 0));
    QCOMPARE(spans(freeBusy), expected({ { local(20, 10), local(20, 11) } }));
}

// The expected values depend on this zone: with another local time, 04:00 in New York would no
// longer match local(13, 10).
TEMPORA_TEST_MAIN_TZ(FreeBusyEventsTest, "Europe/Berlin")

#include "tst_freebusyevents.moc"
