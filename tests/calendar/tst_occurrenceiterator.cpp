/*
 * Fills small calendars with events, to-dos, journals and exceptions, walks them with
 * OccurrenceIterator and compares what comes out with expected lists. The helpers at the top build
 * dates in 2024, in Berlin time unless told otherwise, and incidences from those dates. Most tests
 * flatten a walk into a QStringList, where an entry holds summary, recurrence id, start and end,
 * so one comparison checks content and order together. The tests share nothing but the two
 * constant time zones; each builds its own calendar, so they can run alone or in another order.
 */
#include "common/occurrencetesting.h"
#include "common/rangecalendar.h"
#include "common/testmain.h"

#include <tempora/calfilter.h>
#include <tempora/occurrenceiterator.h>
#include <tempora/period.h>
#include <tempora/recurrence.h>

#include <QTest>

using namespace Tempora;
using namespace OccurrenceTesting;

using EventPtr = QSharedPointer<Event>;
using IncidencePtr = QSharedPointer<Incidence>;

// The pointer types are used as QTest data columns, and addColumn and QFETCH need a registered
// metatype for that.
Q_DECLARE_METATYPE(EventPtr)
Q_DECLARE_METATYPE(IncidencePtr)

namespace {

const QTimeZone berlin("Europe/Berlin");
const QTimeZone newYork("America/New_York");

// The zone is the last parameter, so a caller that names one has to spell out the minute as well,
// as in at(3, 4, 9, 0, newYork).
QDateTime at(int month, int day, int hour, int minute = 0, const QTimeZone &zone = berlin)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, minute), zone);
}

// The last moment of the day, so a range ending here still holds an occurrence starting late that
// evening.
QDateTime dayEnd(int month, int day, const QTimeZone &zone = berlin)
{
    return QDate(2024, month, day).endOfDay(zone);
}

// Both dates are inclusive: 2 to 4 March is a three-day event, and a one-day event passes the same
// date twice. The midnights are those of the process zone, not of a zone passed in.
EventPtr allDayEvent(const QString &summary, const QDate &first, const QDate &last)
{
    EventPtr event(new Event);
    event->setSummary(summary);
    event->setDtStart(first.startOfDay());
    event->setDtEnd(last.startOfDay());
    event->setAllDay(true);
    return event;
}

// The weekday of the rule comes from start: 2 March 2024 is a Saturday, so most callers get
// Saturdays. No end is set for the recurrence, so the range given to the iterator is what cuts the
// list.
EventPtr weekly(const QString &summary, const QDateTime &start, const QDateTime &end)
{
    EventPtr master = timed(summary, start, end);
    master->recurrence()->setWeekly(1);
    return master;
}

// The span may cross midnight; reachingIntoRange_data uses 22:00 to 02:00 to get occurrences that
// begin on the day before the range.
EventPtr daily(const QString &summary, const QDateTime &start, const QDateTime &end)
{
    EventPtr master = timed(summary, start, end);
    master->recurrence()->setDaily(1);
    return master;
}

// An exception of master at recurrenceId, moved to start..end.
IncidencePtr exception(const IncidencePtr &master, const QDateTime &recurrenceId, const QDateTime &start,
    const QDateTime &end, const QString &summary, bool thisAndFuture = false)
{
    // recurrenceId names the occurrence being replaced and stays as it is when start and end are
    // moved elsewhere. The result is not yet part of a calendar; the caller has to add it.
    IncidencePtr moved = Calendar::createException(master, recurrenceId, thisAndFuture);
    moved->setSummary(summary);
    moved->setDtStart(start);
    // The exception is held as an Incidence, so its end is set by role instead of through the
    // setDtEnd that allDayEvent calls on an Event.
    moved->setDateTime(end, IncidenceBase::RoleEnd);
    return moved;
}

QStringList entries(const Calendar &calendar, const QDateTime &start, const QDateTime &end)
{
    OccurrenceIterator iterator(calendar, start, end);
    // The qualification is needed: inside this namespace the three-argument function above hides
    // the entries that the using directive brings in.
    return OccurrenceTesting::entries(iterator);
}

// The entry of an occurrence of master at recurrenceId that keeps its time.
QString plain(const QString &summary, const QDateTime &recurrenceId, qint64 lengthSecs = 3600)
{
    // The same time is passed as recurrence id and as start, which is what marks an occurrence
    // that was not moved.
    return entry(summary, recurrenceId, recurrenceId, recurrenceId.addSecs(lengthSecs));
}

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name without the
// suffix. Column names and types there must match the QFETCH lines of its partner.
class OccurrenceIteratorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingToWalk_data();
    void nothingToWalk();
    void singleEvent();
    void weeklyEventAcrossDst();
    void exceptionReplacesOccurrence();
    void exceptionOfNoOccurrence();
    void exceptionsMovedAcrossTheRange();
    void thisAndFuture_data();
    void thisAndFuture();
    void reachingIntoRange_data();
    void reachingIntoRange();
    void oneOffWithinTheDay_data();
    void oneOffWithinTheDay();
    void allDayFirstDayOfRange();
    void recurrenceZoneKept();
    void recurrenceDatePeriods();
    void hideRecurrencesFilter();
    void singleIncidence();
    void orderAndStepping();
    void listKeptWhenCalendarChanges();
    void largeRangeWithinLimits();
};

void OccurrenceIteratorTest::nothingToWalk_data()
{
    QTest::addColumn<bool>("withEvents");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");

    QTest::newRow("empty calendar") << false << at(3, 1, 0) << dayEnd(3, 31);
    QTest::newRow("invalid start") << true << QDateTime() << dayEnd(3, 31);
    QTest::newRow("invalid end") << true << at(3, 1, 0) << QDateTime();
    // Both events of the calendar have a date between 10 and 20 March, so the empty result comes
    // from the reversed bounds and not from a lack of occurrences.
    QTest::newRow("end before start") << true << at(3, 20, 0) << at(3, 10, 0);
}

void OccurrenceIteratorTest::nothingToWalk()
{
    QFETCH(bool, withEvents);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);

    RangeCalendar calendar;
    if (withEvents) {
        calendar.addEvent(timed(QStringLiteral("Single"), at(3, 12, 9), at(3, 12, 10)));
        calendar.addEvent(weekly(QStringLiteral("Weekly"), at(3, 2, 10), at(3, 2, 11)));
    }
    OccurrenceIterator iterator(calendar, start, end);
    // The accessors are read without any call to next(): with nothing to walk they have to give
    // null values.
    QVERIFY(!iterator.hasNext());
    QVERIFY(iterator.incidence().isNull());
    QVERIFY(iterator.occurrenceStartDate().isNull());
    QVERIFY(iterator.recurrenceId().isNull());
}

void OccurrenceIteratorTest::singleEvent()
{
    RangeCalendar calendar;
    // Ends at 10:30, so the end must come from the event itself; the second event, a month later,
    // must be left out by the range.
    calendar.addEvent(timed(QStringLiteral("Single"), at(3, 12, 9), at(3, 12, 10, 30)));
    calendar.addEvent(timed(QStringLiteral("Elsewhere"), at(4, 12, 9), at(4, 12, 10)));

    // An event that does not recur has no recurrence id, hence the null QDateTime in the second
    // place.
    QCOMPARE(entries(calendar, at(3, 1, 0), dayEnd(3, 31)),
        QStringList { entry(QStringLiteral("Single"), QDateTime(), at(3, 12, 9), at(3, 12, 10, 30)) });
}

void OccurrenceIteratorTest::weeklyEventAcrossDst()
{
    // Saturdays at 10:00 Berlin time, before and after the change to summer time on 31 March.
    RangeCalendar calendar;
    calendar.addEvent(weekly(QStringLiteral("Weekly"), at(3, 2, 10), at(3, 2, 11)));

    QStringList expected;
    for (int day : { 2, 9, 16, 23, 30 }) {
        expected << plain(QStringLiteral("Weekly"), at(3, day, 10));
    }
    // 10:00 in Berlin is 09:00 UTC on 30 March but 08:00 UTC on 6 April. A rule that stepped by
    // 168 hours would arrive at 11:00 here. The next Saturday, 13 April, lies past the range.
    expected << plain(QStringLiteral("Weekly"), at(4, 6, 10));
    QCOMPARE(entries(calendar, at(3, 1, 0), dayEnd(4, 10)), expected);
}

void OccurrenceIteratorTest::exceptionReplacesOccurrence()
{
    RangeCalendar calendar;
    const EventPtr master = weekly(QStringLiteral("Weekly"), at(3, 2, 10), at(3, 2, 11));
    calendar.addEvent(master);
    calendar.addIncidence(exception(master, at(3, 16, 10), at(3, 16, 12), at(3, 16, 13), QStringLiteral("Moved")));

    // The range of 4 to 24 March holds the Saturdays 9, 16 and 23. The replaced one appears once,
    // under its original id of 10:00 but with the start of 12:00 and the summary of the exception.
    const QStringList expected { plain(QStringLiteral("Weekly"), at(3, 9, 10)),
        entry(QStringLiteral("Moved"), at(3, 16, 10), at(3, 16, 12), at(3, 16, 13)),
        plain(QStringLiteral("Weekly"), at(3, 23, 10)) };
    QCOMPARE(entries(calendar, at(3, 4, 0), dayEnd(3, 24)), expected);
}

void OccurrenceIteratorTest::exceptionOfNoOccurrence()
{
    // An exception for a Wednesday, which the Saturday rule never gives.
    RangeCalendar calendar;
    const EventPtr master = weekly(QStringLiteral("Weekly"), at(3, 2, 10), at(3, 2, 11));
    calendar.addEvent(master);
    // Created for a real occurrence, the 9th, and only then given the id of the 13th, so the stray
    // id is set directly on the finished exception.
    IncidencePtr stray = exception(master, at(3, 9, 10), at(3, 13, 12), at(3, 13, 13), QStringLiteral("Stray"));
    stray->setRecurrenceId(at(3, 13, 10));
    calendar.addIncidence(stray);

    // The stray's own start, 13 March at 12:00, lies within the range, yet it is not listed: an
    // exception only shows up in place of an occurrence of its master. The 9th keeps its plain
    // entry because no exception carries its id any more.
    const QStringList expected { plain(QStringLiteral("Weekly"), at(3, 9, 10)),
        plain(QStringLiteral("Weekly"), at(3, 16, 10)) };
    QCOMPARE(entries(calendar, at(3, 4, 0), dayEnd(3, 17)), expected);
}

void OccurrenceIteratorTest::exceptionsMovedAcrossTheRange()
{
    // The range is the week of Monday 18 March. The occurrence of the 9th is
    // moved into it, that of the 23rd out of it, that of the 2nd stays away.
    RangeCalendar calendar;
    const EventPtr master = weekly(QStringLiteral("Weekly"), at(3, 2, 10), at(3, 2, 11));
    calendar.addEvent(master);
    calendar.addIncidence(exception(master, at(3, 2, 10), at(3, 3, 10), at(3, 3, 11), QStringLiteral("Away")));
    calendar.addIncidence(exception(master, at(3, 9, 10), at(3, 18, 9), at(3, 18, 10), QStringLiteral("In")));
    calendar.addIncidence(exception(master, at(3, 23, 10), at(4, 2, 9), at(4, 2, 10), QStringLiteral("Out")));

    // Either time is enough to be listed. "In" has its id before the range but starts on the 18th;
    // "Out" starts on 2 April, after the range, but its id, the 23rd, is inside. "Away" has both
    // its id and its start, 2 and 3 March, before the range and is dropped.
    const QStringList expected { entry(QStringLiteral("In"), at(3, 9, 10), at(3, 18, 9), at(3, 18, 10)),
        entry(QStringLiteral("Out"), at(3, 23, 10), at(4, 2, 9), at(4, 2, 10)) };
    QCOMPARE(entries(calendar, at(3, 18, 0), dayEnd(3, 24)), expected);
}

void OccurrenceIteratorTest::thisAndFuture_data()
{
    QTest::addColumn<int>("shiftDays");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QStringList>("expected");

    // Saturdays at 10:00; from the 16th on, the meeting is moved by shiftDays.
    // Summer time starts on Sunday 31 March: moved occurrences keep 10:00.
    const QString weekly = QStringLiteral("Weekly");
    const QString later = QStringLiteral("Later");
    // The 9th comes before the exception and keeps its time. The 16th, 23rd and 30th move to the
    // 17th, 24th and 31st, while their recurrence ids stay on the Saturdays.
    QTest::newRow("one day later") << 1 << at(3, 4, 0) << dayEnd(3, 31)
                                   << QStringList { plain(weekly, at(3, 9, 10)),
                                          entry(later, at(3, 16, 10), at(3, 17, 10), at(3, 17, 11)),
                                          entry(later, at(3, 23, 10), at(3, 24, 10), at(3, 24, 11)),
                                          entry(later, at(3, 30, 10), at(3, 31, 10), at(3, 31, 11)) };
    // The exception itself, 16 March moved to the 17th, is over before the range begins, but its
    // shift must still apply to the later occurrences.
    QTest::newRow("exception before the range") << 1 << at(3, 25, 0) << dayEnd(4, 7)
                                                << QStringList {
                                                       entry(later, at(3, 30, 10), at(3, 31, 10), at(3, 31, 11)),
                                                       entry(later, at(4, 6, 10), at(4, 7, 10), at(4, 7, 11)),
                                                   };
    // The occurrence of 6 April lies after the range end of 5 April and enters it only through the
    // shift of minus one day. A walk that looked at unshifted times up to the range end alone
    // would miss it.
    QTest::newRow("one day earlier, from after the range")
        << -1 << at(3, 25, 0) << dayEnd(4, 5)
        << QStringList { entry(later, at(3, 30, 10), at(3, 29, 10), at(3, 29, 11)),
               entry(later, at(4, 6, 10), at(4, 5, 10), at(4, 5, 11)) };
}

void OccurrenceIteratorTest::thisAndFuture()
{
    QFETCH(int, shiftDays);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QStringList, expected);

    RangeCalendar calendar;
    const EventPtr master = weekly(QStringLiteral("Weekly"), at(3, 2, 10), at(3, 2, 11));
    calendar.addEvent(master);
    // addDays keeps the wall clock time, so the exception stays at 10:00 on the 17th or the 15th.
    const QDateTime moved = at(3, 16, 10).addDays(shiftDays);
    calendar.addIncidence(exception(master, at(3, 16, 10), moved, moved.addSecs(3600), QStringLiteral("Later"), true));

    QCOMPARE(entries(calendar, start, end), expected);
}

void OccurrenceIteratorTest::reachingIntoRange_data()
{
    QTest::addColumn<EventPtr>("incidence");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QStringList>("expected");

    const QString name = QStringLiteral("Long");
    // The occurrence of the 9th runs until 02:00 on the 10th and so reaches into the range,
    // although its start and its recurrence id lie before it.
    QTest::newRow("overnight, daily") << daily(name, at(3, 1, 22), at(3, 2, 2)) << at(3, 10, 0) << dayEnd(3, 10)
                                      << QStringList { entry(name, at(3, 9, 22), at(3, 9, 22), at(3, 10, 2)),
                                             entry(name, at(3, 10, 22), at(3, 10, 22), at(3, 11, 2)) };
    // The occurrence of the 9th ends at 00:00 on the 10th, exactly where the range starts, and
    // that of the 10th begins at 22:00, after noon. Touching the range start with the end does not
    // count.
    QTest::newRow("ending at the range start")
        << daily(name, at(3, 1, 22), at(3, 2, 0)) << at(3, 10, 0) << at(3, 10, 12) << QStringList {};
    // From Saturday the 9th at 10:00 to Monday the 11th at 10:00: the start lies two days before
    // the range, so looking back a single day would not find it.
    QTest::newRow("three days, weekly") << weekly(name, at(3, 2, 10), at(3, 4, 10)) << at(3, 11, 0) << dayEnd(3, 11)
                                        << QStringList { entry(name, at(3, 9, 10), at(3, 9, 10), at(3, 11, 10)) };
    {
        EventPtr allDay = allDayEvent(name, QDate(2024, 3, 2), QDate(2024, 3, 4));
        allDay->recurrence()->setWeekly(1);
        // By the clock the occurrence ends at 00:00 on the 11th, twelve hours before the range. It
        // is still reported, because the last day of an all-day event counts in full.
        QTest::newRow("three days, all-day, weekly")
            << allDay << at(3, 11, 12) << at(3, 11, 13)
            << QStringList { entry(name, QDate(2024, 3, 9).startOfDay(), QDate(2024, 3, 9).startOfDay(),
                   QDate(2024, 3, 11).startOfDay()) };
    }
    {
        // A one-day duration ends an all-day event on its own day.
        EventPtr byDuration = allDayEvent(name, QDate(2024, 3, 2), QDate(2024, 3, 2));
        byDuration->setDuration(Duration(1, Duration::Days));
        byDuration->recurrence()->setWeekly(1);
        // The range is Sunday the 10th. Were the one-day duration added to the start and the
        // resulting date taken as an inclusive last day, Saturday's occurrence would wrongly reach
        // into it.
        QTest::newRow("one day by duration, all-day, weekly")
            << byDuration << at(3, 10, 0) << dayEnd(3, 10) << QStringList {};
    }
    QTest::newRow("three days, single") << timed(name, at(3, 9, 10), at(3, 11, 10)) << at(3, 11, 0) << dayEnd(3, 11)
                                        << QStringList { entry(name, QDateTime(), at(3, 9, 10), at(3, 11, 10)) };
}

void OccurrenceIteratorTest::reachingIntoRange()
{
    QFETCH(EventPtr, incidence);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QStringList, expected);

    RangeCalendar calendar;
    calendar.addEvent(incidence);
    QCOMPARE(entries(calendar, start, end), expected);
}

void OccurrenceIteratorTest::oneOffWithinTheDay_data()
{
    QTest::addColumn<IncidencePtr>("incidence");
    QTest::addColumn<bool>("reported");

    // The range is 10:00 to 12:00 on 12 March; the calendar's day query
    // selects every incidence below.
    QTest::newRow("event in the afternoon") << IncidencePtr(timed(QString(), at(3, 12, 15), at(3, 12, 16))) << false;
    QTest::newRow("event in the early morning") << IncidencePtr(timed(QString(), at(3, 12, 7), at(3, 12, 8))) << false;
    // The end of a timed event is exclusive: 10:00 is also the range start, so nothing overlaps.
    QTest::newRow("event ending at the range start")
        << IncidencePtr(timed(QString(), at(3, 12, 9), at(3, 12, 10))) << false;
    QTest::newRow("event reaching into the range")
        << IncidencePtr(timed(QString(), at(3, 12, 9), at(3, 12, 10, 30))) << true;
    QTest::newRow("event within the range") << IncidencePtr(timed(QString(), at(3, 12, 11), at(3, 12, 13))) << true;
    // The end of the range is inclusive, unlike the end of an event: a start at exactly 12:00 is
    // reported.
    QTest::newRow("event starting at the range end")
        << IncidencePtr(timed(QString(), at(3, 12, 12), at(3, 12, 13))) << true;
    QTest::newRow("event around the range") << IncidencePtr(timed(QString(), at(3, 11, 9), at(3, 13, 9))) << true;
    // Start and end are both 00:00 on the 12th, outside 10:00 to 12:00 by the clock; the event is
    // judged by its day.
    QTest::newRow("all-day event of the day")
        << IncidencePtr(allDayEvent(QString(), QDate(2024, 3, 12), QDate(2024, 3, 12))) << true;

    // Without a start, a to-do is judged by its due time alone.
    QSharedPointer<Todo> dueLater(new Todo);
    dueLater->setDtDue(at(3, 12, 17));
    QTest::newRow("to-do due in the afternoon") << dueLater.staticCast<Incidence>() << false;
    QSharedPointer<Todo> dueWithin(new Todo);
    dueWithin->setDtDue(at(3, 12, 11));
    QTest::newRow("to-do due within the range") << dueWithin.staticCast<Incidence>() << true;
    // Neither 08:00 nor 17:00 is in the range. With both set, the to-do counts as the span between
    // them, like an event around the range.
    QSharedPointer<Todo> working(new Todo);
    working->setDtStart(at(3, 12, 8));
    working->setDtDue(at(3, 12, 17));
    QTest::newRow("to-do worked on across the range") << working.staticCast<Incidence>() << true;
    QSharedPointer<Todo> laterWork(new Todo);
    laterWork->setDtStart(at(3, 12, 13));
    laterWork->setDtDue(at(3, 12, 17));
    QTest::newRow("to-do worked on in the afternoon") << laterWork.staticCast<Incidence>() << false;

    // A journal has only a start here, so it is a single point in time that has to fall between
    // 10:00 and 12:00.
    QSharedPointer<Journal> evening(new Journal);
    evening->setDtStart(at(3, 12, 20));
    QTest::newRow("journal of the evening") << evening.staticCast<Incidence>() << false;
    QSharedPointer<Journal> morning(new Journal);
    morning->setDtStart(at(3, 12, 10, 30));
    QTest::newRow("journal within the range") << morning.staticCast<Incidence>() << true;
}

void OccurrenceIteratorTest::oneOffWithinTheDay()
{
    QFETCH(IncidencePtr, incidence);
    QFETCH(bool, reported);

    RangeCalendar calendar;
    calendar.addIncidence(incidence);
    // These bounds must stay in step with the 10:00 to 12:00 that the data rows are written for.
    const QDateTime start = at(3, 12, 10);
    const QDateTime end = at(3, 12, 12);
    OccurrenceIterator all(calendar, start, end);
    QCOMPARE(all.hasNext(), reported);
    if (reported) {
        all.next();
        // Compares pointers: the iterator must hand out the very incidence that was added, which
        // also lets the data rows leave the summaries empty.
        QCOMPARE(all.incidence(), incidence);
        QVERIFY(!all.hasNext());
    }
    // Asked for by itself, the incidence is tested against the range too.
    OccurrenceIterator alone(calendar, incidence, start, end);
    QCOMPARE(alone.hasNext(), reported);
}

void OccurrenceIteratorTest::allDayFirstDayOfRange()
{
    // A range starting at noon on a Saturday still holds that Saturday's
    // all-day occurrence; dates stay as they are when the range is in UTC.
    RangeCalendar calendar;
    EventPtr master = allDayEvent(QStringLiteral("Day"), QDate(2024, 3, 2), QDate(2024, 3, 2));
    master->recurrence()->setWeekly(1);
    calendar.addEvent(master);

    // For a one-day all-day event, recurrence id, start and end are all the same midnight.
    const auto day = [](int d) {
        const QDateTime start = QDate(2024, 3, d).startOfDay();
        return entry(QStringLiteral("Day"), start, start, start);
    };
    // The midnight of the 9th is twelve hours before the range start, and the 16th is only covered
    // until 08:00; both days count in full. The parentheses keep the comma in the braced list from
    // splitting the macro's arguments.
    QCOMPARE(entries(calendar, at(3, 9, 12), at(3, 16, 8)), (QStringList { day(9), day(16) }));
    QCOMPARE(entries(calendar, at(3, 9, 12, 0, QTimeZone::utc()), at(3, 9, 13, 0, QTimeZone::utc())),
        QStringList { day(9) });

    // An exception of an all-day occurrence is found by its date, whatever
    // the zone its recurrence id was given in.
    IncidencePtr moved = Calendar::createException(master, QDate(2024, 3, 16).startOfDay());
    moved->setSummary(QStringLiteral("Moved"));
    // Midnight UTC on the 16th is 01:00 in Berlin, while the occurrence stands at 00:00 Berlin
    // time. Comparing instants would find no match; comparing dates does.
    moved->setRecurrenceId(QDateTime(QDate(2024, 3, 16), QTime(0, 0), Qt::UTC));
    moved->setDtStart(QDate(2024, 3, 17).startOfDay());
    moved->setDateTime(QDate(2024, 3, 17).startOfDay(), IncidenceBase::RoleEnd);
    calendar.addIncidence(moved);
    const QDateTime sunday = QDate(2024, 3, 17).startOfDay();
    // The 17th lies after the range end, but the exception is listed because the day it replaces,
    // the 16th, is inside. The expected id is midnight of the 16th in the process zone, not the
    // UTC value set above.
    QCOMPARE(entries(calendar, at(3, 9, 12), at(3, 16, 8)),
        (QStringList { day(9), entry(QStringLiteral("Moved"), QDate(2024, 3, 16).startOfDay(), sunday, sunday) }));
}

void OccurrenceIteratorTest::recurrenceZoneKept()
{
    // Mondays at 09:00 in New York, walked in a Berlin range around the US
    // change to summer time on 10 March.
    RangeCalendar calendar;
    // 09:00 in New York is 15:00 in Berlin on 4 March but 14:00 on the 11th, as New York has
    // changed its clocks by then and Berlin has not. Walking in Berlin time would get one of the
    // two wrong.
    calendar.addEvent(weekly(QStringLiteral("Standup"), at(3, 4, 9, 0, newYork), at(3, 4, 9, 30, newYork)));

    OccurrenceIterator iterator(calendar, at(3, 1, 0), dayEnd(3, 12));
    QStringList expected;
    for (int day : { 4, 11 }) {
        expected << plain(QStringLiteral("Standup"), at(3, day, 9, 0, newYork), 1800);
    }
    QCOMPARE(entries(iterator), expected);
    // The walk above leaves the iterator on its last entry, 11 March, so these checks have to come
    // after it.
    QCOMPARE(iterator.occurrenceStartDate().timeZone(), newYork);
    QCOMPARE(iterator.recurrenceId().timeZone(), newYork);
    // The offset of -04:00 shows summer time; on 4 March it would be -05:00.
    QCOMPARE(text(iterator.occurrenceStartDate()), QStringLiteral("2024-03-11T09:00:00-04:00"));
}

void OccurrenceIteratorTest::recurrenceDatePeriods()
{
    // Occurrences given by dates with periods end with their period; an
    // exception replacing one ends where it says.
    RangeCalendar calendar;
    const EventPtr master = timed(QStringLiteral("Sessions"), at(3, 4, 9), at(3, 4, 10));
    // Three hours long, where the event itself lasts one, so an end worked out from the event's
    // length would show up as 10:00 instead of 12:00.
    master->recurrence()->addRDateTimePeriod(Period(at(3, 5, 9), at(3, 5, 12)));
    master->recurrence()->addRDateTimePeriod(Period(at(3, 6, 14), at(3, 6, 18)));
    calendar.addEvent(master);
    calendar.addIncidence(exception(master, at(3, 6, 14), at(3, 6, 14), at(3, 6, 15), QStringLiteral("Short")));

    // The event's own start is an occurrence too and carries a recurrence id, since the added
    // dates make the event recur. On the 6th the exception's end of 15:00 wins over the period's
    // 18:00.
    const QStringList expected { plain(QStringLiteral("Sessions"), at(3, 4, 9)),
        entry(QStringLiteral("Sessions"), at(3, 5, 9), at(3, 5, 9), at(3, 5, 12)),
        entry(QStringLiteral("Short"), at(3, 6, 14), at(3, 6, 14), at(3, 6, 15)) };
    QCOMPARE(entries(calendar, at(3, 4, 0), dayEnd(3, 6)), expected);
}

void OccurrenceIteratorTest::hideRecurrencesFilter()
{
    RangeCalendar calendar;
    const EventPtr master = weekly(QStringLiteral("Weekly"), at(3, 2, 10), at(3, 2, 11));
    calendar.addEvent(master);
    calendar.addIncidence(exception(master, at(3, 9, 10), at(3, 9, 12), at(3, 9, 13), QStringLiteral("Moved")));
    calendar.addEvent(timed(QStringLiteral("Single"), at(3, 12, 9), at(3, 12, 10)));
    CalFilter *filter = new CalFilter;
    filter->setCriteria(CalFilter::HideRecurrences);
    calendar.setFilter(filter);

    // The filter takes out the weekly event together with its exception, so "Moved" must not turn
    // up on its own either.
    QCOMPARE(entries(calendar, at(3, 4, 0), dayEnd(3, 17)),
        QStringList { entry(QStringLiteral("Single"), QDateTime(), at(3, 12, 9), at(3, 12, 10)) });

    // Asked for the one incidence, the filter does not hide it.
    OccurrenceIterator iterator(calendar, master, at(3, 4, 0), dayEnd(3, 17));
    // The 9th still comes from the exception. "Single" is absent because only the incidence passed
    // in is walked.
    const QStringList expected { entry(QStringLiteral("Moved"), at(3, 9, 10), at(3, 9, 12), at(3, 9, 13)),
        plain(QStringLiteral("Weekly"), at(3, 16, 10)) };
    QCOMPARE(entries(iterator), expected);
}

void OccurrenceIteratorTest::singleIncidence()
{
    RangeCalendar calendar;
    const EventPtr master = weekly(QStringLiteral("Weekly"), at(3, 2, 10), at(3, 2, 11));
    const IncidencePtr moved = exception(master, at(3, 9, 10), at(3, 9, 12), at(3, 9, 13), QStringLiteral("Moved"));
    calendar.addEvent(master);
    calendar.addIncidence(moved);
    calendar.addEvent(timed(QStringLiteral("Other"), at(3, 12, 9), at(3, 12, 10)));

    OccurrenceIterator ofMaster(calendar, master, at(3, 4, 0), dayEnd(3, 10));
    // The 9th is the only Saturday in the range, and it is replaced, so the master yields nothing
    // but its exception.
    QCOMPARE(
        entries(ofMaster), QStringList { entry(QStringLiteral("Moved"), at(3, 9, 10), at(3, 9, 12), at(3, 9, 13)) });

    // Exceptions are reached through their master; a null incidence gives nothing.
    OccurrenceIterator ofException(calendar, moved, at(3, 4, 0), dayEnd(3, 10));
    // The exception starts on 9 March at 12:00, within the range, and is in the calendar; it still
    // gives nothing when passed in directly.
    QVERIFY(!ofException.hasNext());
    OccurrenceIterator ofNothing(calendar, IncidencePtr(), at(3, 4, 0), dayEnd(3, 10));
    QVERIFY(!ofNothing.hasNext());
}

void OccurrenceIteratorTest::orderAndStepping()
{
    // Events come first, then to-dos, then journals, whatever the order of adding.
    RangeCalendar calendar;
    QSharedPointer<Journal> journal(new Journal);
    journal->setSummary(QStringLiteral("Journal"));
    journal->setDtStart(at(3, 12, 8));
    calendar.addJournal(journal);
    QSharedPointer<Todo> todo(new Todo);
    todo->setSummary(QStringLiteral("Todo"));
    todo->setDtDue(at(3, 12, 18));
    calendar.addTodo(todo);
    calendar.addEvent(timed(QStringLiteral("Event"), at(3, 12, 9), at(3, 12, 10)));

    OccurrenceIterator iterator(calendar, at(3, 12, 0), dayEnd(3, 12));
    // The journal at 08:00 is the earliest and was added first, yet comes last, so neither time
    // nor insertion order decides between the kinds. A to-do without a start has a null start in
    // its entry, a journal a null end.
    const QStringList expected { entry(QStringLiteral("Event"), QDateTime(), at(3, 12, 9), at(3, 12, 10)),
        entry(QStringLiteral("Todo"), QDateTime(), QDateTime(), at(3, 12, 18)),
        entry(QStringLiteral("Journal"), QDateTime(), at(3, 12, 8), QDateTime()) };
    QCOMPARE(entries(iterator), expected);

    // Stepping past the end keeps the last entry current.
    QVERIFY(!iterator.hasNext());
    // Calling next() without a preceding hasNext() that returned true must neither move off the
    // list nor clear the current incidence.
    iterator.next();
    QCOMPARE(iterator.incidence(), journal.staticCast<Incidence>());
}

void OccurrenceIteratorTest::listKeptWhenCalendarChanges()
{
    RangeCalendar calendar;
    const EventPtr single = timed(QStringLiteral("Single"), at(3, 12, 9), at(3, 12, 10));
    calendar.addEvent(single);
    OccurrenceIterator iterator(calendar, at(3, 12, 0), dayEnd(3, 12));
    // The calendar is changed only after the iterator has been built. The list is fixed at
    // construction, so the deleted event is still delivered and the one added afterwards is not.
    calendar.deleteEvent(single);
    calendar.addEvent(timed(QStringLiteral("New"), at(3, 12, 11), at(3, 12, 12)));

    QVERIFY(iterator.hasNext());
    iterator.next();
    QCOMPARE(iterator.incidence(), single.staticCast<Incidence>());
    QVERIFY(!iterator.hasNext());
}

void OccurrenceIteratorTest::largeRangeWithinLimits()
{
    // A minutely event over a thousand years: the walk ends with what the
    // recurrence engine gives within its work limits.
    RangeCalendar calendar;
    // Each occurrence lasts exactly until the next begins, one minute later.
    EventPtr master = timed(QStringLiteral("Tick"), at(1, 1, 0), at(1, 1, 0, 1));
    master->recurrence()->setMinutely(1);
    calendar.addEvent(master);

    const QDateTime start = at(1, 1, 0);
    // A thousand years hold about 526 million minutes, far too many to list in a test.
    const QDateTime end = start.addYears(1000);
    OccurrenceIterator iterator(calendar, start, end);
    int count = 0;
    QDateTime previous;
    while (iterator.hasNext()) {
        iterator.next();
        // Strictly ascending, so a repeated occurrence fails as well as one out of order. The
        // first pass compares against the null value, which sorts before any date of 2024.
        QVERIFY(previous < iterator.occurrenceStartDate());
        previous = iterator.occurrenceStartDate();
        ++count;
    }
    QVERIFY(count > 0);
    // Checked against the recurrence's own answer for the same range and not a fixed number, as
    // the limits belong to that engine. The iterator must neither drop nor add occurrences.
    QCOMPARE(count, master->recurrence()->timesInInterval(start, end).size());
}

// The all-day tests take midnight in the process zone while at() works in Berlin time. The
// expected values only hold while both are the same zone.
TEMPORA_TEST_MAIN_TZ(OccurrenceIteratorTest, "Europe/Berlin")
#include "tst_occurrenceiterator.moc"
