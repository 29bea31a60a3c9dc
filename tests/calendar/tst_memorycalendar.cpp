/*
 * Drives an in-memory calendar through adding, lookup, deletion, change, a new time zone and
 * closing, and checks that its different views stay in step: the full list, the entries by date,
 * the instance identifiers and the list of deleted incidences. Incidences report their changes to
 * the calendar that holds them, so the tests call setters on an event and then query the calendar.
 * A recording observer is usually registered after the set-up, so that its sequence shows just the
 * step under test. Times are mostly given in UTC on days in early March 2024, when Berlin is one
 * hour ahead.
 */
#include "calendar/memorycalendartesting.h"
#include "common/logcapture.h"
#include "common/recordingcalendarobserver.h"
#include "common/testmain.h"

#include <QTest>

using namespace Tempora;
using namespace MemoryCalendarTesting;

namespace {

// One hour ahead of UTC on the dates used here, as summer time begins at the end of March.
const QTimeZone berlin("Europe/Berlin");

// Sorted, so that the expected lists do not depend on the order in which the calendar returns a
// day's events. The date is passed without a zone and is read in the calendar's own one.
QStringList dayUids(const MemoryCalendar &calendar, const QDate &date)
{
    return sortedUids(calendar.rawEventsForDate(date));
}

} // namespace

// Storage, lookups, deletion, re-indexing on change, time-zone change and
// closing of the in-memory calendar.
class TestMemoryCalendar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addingTwiceFilesOnce();
    void refusesNullIncidences();
    void lookupByUidAndRecurrenceId_data();
    void lookupByUidAndRecurrenceId();
    void instanceIdentifiers();
    void deletingPrefersTheGivenObject();
    void deletingACopyRemovesTheStoredObject();
    void deletedObjectForgetsTheCalendar();
    void deletingAMasterDeletesItsExceptions();
    void deletingAnExceptionKeepsTheOthers();
    void deletingAnUnknownIncidenceWarns();
    void changeMovesTheDateEntry();
    void changeStampsLastModified_data();
    void changeStampsLastModified();
    void unpairedNotificationsWarnAndKeepOneEntry();
    void uidChangeIsFollowed();
    void recurrenceIdChangeIsFollowed();
    void changesOfKindAreFollowed();
    void timeZoneChangeRefilesDates();
    void closeEmptiesTheCalendar();
    void destructionReleasesIncidences();
};

void TestMemoryCalendar::addingTwiceFilesOnce()
{
    RecordingCalendarObserver observer; // outlives the calendar, which tells it of close()
    MemoryCalendar calendar(QTimeZone::utc());
    calendar.registerObserver(&observer);
    const auto event = makeEvent(QStringLiteral("a"), utc(2024, 3, 5, 10), utc(2024, 3, 5, 11));
    QVERIFY(calendar.addEvent(event));
    // The same object comes in again through the general function. The call succeeds and observers
    // hear of it a second time, but the list and the date keep one entry.
    QVERIFY(calendar.addIncidence(event));
    QCOMPARE(calendar.rawEvents().size(), 1);
    QCOMPARE(calendar.rawEventsForDate(QDate(2024, 3, 5)).size(), 1);
    QCOMPARE(observer.count(QStringLiteral("added")), 2);
    QVERIFY(calendar.isModified());
}

void TestMemoryCalendar::refusesNullIncidences()
{
    MemoryCalendar calendar(QTimeZone::utc());
    QVERIFY(!calendar.addIncidence(QSharedPointer<Incidence>()));
    QVERIFY(!calendar.addEvent(QSharedPointer<Event>()));
    QVERIFY(!calendar.deleteIncidence(QSharedPointer<Incidence>()));
    QVERIFY(!calendar.deleteTodo(QSharedPointer<Todo>()));
    QVERIFY(!calendar.deleteIncidenceInstances(QSharedPointer<Incidence>()));
    QVERIFY(calendar.eventInstances(QSharedPointer<Incidence>()).isEmpty());
    QVERIFY(calendar.todoInstances(QSharedPointer<Incidence>()).isEmpty());
    QVERIFY(calendar.journalInstances(QSharedPointer<Incidence>()).isEmpty());
    // A refused call must not leave the calendar marked as changed.
    QVERIFY(!calendar.isModified());
}

void TestMemoryCalendar::lookupByUidAndRecurrenceId_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QDateTime>("recurrenceId");
    QTest::addColumn<QString>("expected"); // summary, or empty for none

    // An invalid recurrence id asks for the incidence that is not an exception.
    QTest::newRow("master") << QStringLiteral("m") << QDateTime() << QStringLiteral("master");
    QTest::newRow("exception") << QStringLiteral("m") << utc(2024, 3, 6, 9) << QStringLiteral("exception 6");
    // 10:00 in Berlin on 7 March is 09:00 UTC, the id under which the exception was stored.
    // Recurrence ids are thus matched by instant and not by their zone.
    QTest::newRow("same instant in another zone")
        << QStringLiteral("m") << at(berlin, 2024, 3, 7, 10) << QStringLiteral("exception 7");
    // The daily master has an occurrence on 8 March, but no exception is stored for it. The lookup
    // then finds nothing and does not fall back to the master.
    QTest::newRow("no such exception") << QStringLiteral("m") << utc(2024, 3, 8, 9) << QString();
    QTest::newRow("two masters: the last added") << QStringLiteral("twin") << QDateTime() << QStringLiteral("second");
    QTest::newRow("unknown uid") << QStringLiteral("x") << QDateTime() << QString();
}

void TestMemoryCalendar::lookupByUidAndRecurrenceId()
{
    QFETCH(QString, uid);
    QFETCH(QDateTime, recurrenceId);
    QFETCH(QString, expected);

    MemoryCalendar calendar(QTimeZone::utc());
    const auto master = makeEvent(QStringLiteral("m"), utc(2024, 3, 5, 9), utc(2024, 3, 5, 10));
    master->setSummary(QStringLiteral("master"));
    master->recurrence()->setDaily(1);
    calendar.addEvent(master);
    // The ids lie at 09:00 UTC on the following days, where the daily rule of the master has
    // occurrences.
    for (int day : { 6, 7 }) {
        const auto exception = makeException(master, utc(2024, 3, day, 9));
        exception->setSummary(QStringLiteral("exception %1").arg(day));
        calendar.addEvent(exception);
    }
    // Two separate objects with one uid and no recurrence id. Both are accepted, and the lookup
    // returns the one added last.
    for (const char *summary : { "first", "second" }) {
        const auto twin = makeEvent(QStringLiteral("twin"), utc(2024, 3, 5, 9));
        twin->setSummary(QString::fromLatin1(summary));
        calendar.addEvent(twin);
    }

    const auto found = calendar.event(uid, recurrenceId);
    // A missing event is mapped to an empty string, so that the rows can state nothing found in
    // the same column as a summary.
    QCOMPARE(found ? found->summary() : QString(), expected);
    const auto incidence = calendar.incidence(uid, recurrenceId);
    QCOMPARE(incidence ? incidence->summary() : QString(), expected);
    // The uid belongs to an event, so the lookups for the other types must come back empty.
    QVERIFY(!calendar.todo(uid, recurrenceId));
    QVERIFY(!calendar.journal(uid, recurrenceId));
}

void TestMemoryCalendar::instanceIdentifiers()
{
    MemoryCalendar calendar(QTimeZone::utc());
    const auto master = makeEvent(QStringLiteral("m"), utc(2024, 3, 5, 10));
    master->recurrence()->setDaily(1);
    const auto exception = makeException(master, utc(2024, 3, 5, 10));
    calendar.addEvent(master);
    calendar.addEvent(exception);
    // A master is identified by its uid alone. An exception has its recurrence id in UTC appended,
    // here m followed by 2024-03-05T10:00:00Z, which keeps the two apart although both start at
    // the same time.
    QCOMPARE(calendar.instance(QStringLiteral("m")), master.staticCast<Incidence>());
    QCOMPARE(calendar.instance(QStringLiteral("m2024-03-05T10:00:00Z")), exception.staticCast<Incidence>());
    QVERIFY(!calendar.instance(QStringLiteral("nothing")));

    // Two objects under one identifier: the later one is found, and deleting
    // it leaves the earlier one reachable.
    const auto copy = QSharedPointer<Event>(master->clone());
    copy->clearRecurrence(); // so that deleting it leaves the exception
    calendar.addEvent(copy);
    QCOMPARE(calendar.instance(QStringLiteral("m")), copy.staticCast<Incidence>());
    QVERIFY(calendar.deleteEvent(copy));
    QCOMPARE(calendar.instance(QStringLiteral("m")), master.staticCast<Incidence>());

    // The exception is still there to be deleted, since the copy removed before it was no longer
    // recurring. Deleting a recurring master would have taken it along.
    QVERIFY(calendar.deleteEvent(exception));
    QVERIFY(!calendar.instance(QStringLiteral("m2024-03-05T10:00:00Z")));
}

void TestMemoryCalendar::deletingPrefersTheGivenObject()
{
    MemoryCalendar calendar(QTimeZone::utc());
    const auto first = makeEvent(QStringLiteral("twin"), utc(2024, 3, 5, 9));
    const auto second = makeEvent(QStringLiteral("twin"), utc(2024, 3, 6, 9));
    calendar.addEvent(first);
    calendar.addEvent(second);
    // A lookup by uid would return the second event, as it was added last. The deletion has to go
    // by the object it was given, and the date entries below show that the right one went.
    QVERIFY(calendar.deleteEvent(first));
    QCOMPARE(calendar.rawEvents().size(), 1);
    QCOMPARE(calendar.event(QStringLiteral("twin")), second);
    QCOMPARE(dayUids(calendar, QDate(2024, 3, 5)), QStringList());
    QCOMPARE(dayUids(calendar, QDate(2024, 3, 6)), QStringList { QStringLiteral("twin") });
    QCOMPARE(calendar.deletedEvent(QStringLiteral("twin")), first);
}

void TestMemoryCalendar::deletingACopyRemovesTheStoredObject()
{
    RecordingCalendarObserver observer; // outlives the calendar, which tells it of close()
    MemoryCalendar calendar(QTimeZone::utc());
    const auto stored = makeEvent(QStringLiteral("a"), utc(2024, 3, 5, 9));
    calendar.addEvent(stored);
    // The clone has the same uid but is a different object that the calendar has never seen, so
    // the stored one has to be found by its identifiers.
    const auto copy = QSharedPointer<Event>(stored->clone());
    // The modified flag is reset and the observer registered after the set-up, so the sequence
    // below holds the deletion alone.
    calendar.setModified(false);
    calendar.registerObserver(&observer);
    QVERIFY(calendar.deleteEvent(copy));
    QVERIFY(calendar.rawEvents().isEmpty());
    QVERIFY(calendar.rawEventsForDate(QDate(2024, 3, 5)).isEmpty());
    QVERIFY(!calendar.instance(QStringLiteral("a")));
    // Tracked and announced is the object that was removed.
    QCOMPARE(calendar.deletedEvent(QStringLiteral("a")), stored);
    QCOMPARE(calendar.deletedEvents().size(), 1);
    // Observers are told before the removal and again after it, with the change of the modified
    // flag in between.
    QCOMPARE(observer.sequence(), QStringLiteral("aboutToBeDeleted:a,modified:1,deleted:a"));

    // The removed object no longer reports to the calendar.
    calendar.setModified(false);
    observer.clear();
    stored->setSummary(QStringLiteral("changed"));
    QVERIFY(!calendar.isModified());
    QCOMPARE(observer.count(QStringLiteral("changed")), 0);
}

void TestMemoryCalendar::deletedObjectForgetsTheCalendar()
{
    // Created outside the block so that it outlives the calendar.
    const auto stored = makeEvent(QStringLiteral("a"), utc(2024, 3, 5, 9));
    {
        MemoryCalendar calendar(QTimeZone::utc());
        // Without tracking, the calendar does not keep the removed object in its deleted list.
        // Since the deletion is asked for with a clone, the calendar has to detach itself from the
        // stored object and not from the argument.
        calendar.setDeletionTracking(false);
        calendar.addEvent(stored);
        QVERIFY(calendar.deleteEvent(QSharedPointer<Event>(stored->clone())));
    }
    // A pointer to the destroyed calendar would be used here.
    stored->setSummary(QStringLiteral("after the calendar"));
    stored->setDtStart(utc(2024, 3, 6, 9));
    QCOMPARE(stored->summary(), QStringLiteral("after the calendar"));
}

void TestMemoryCalendar::deletingAMasterDeletesItsExceptions()
{
    // The removal of the exceptions must be the same with and without tracking. What differs is
    // whether the three objects can be found among the deleted ones afterwards.
    for (const bool tracking : { true, false }) {
        MemoryCalendar calendar(QTimeZone::utc());
        calendar.setDeletionTracking(tracking);
        const auto master = makeEvent(QStringLiteral("m"), utc(2024, 3, 5, 9));
        master->recurrence()->setDaily(1);
        const auto first = makeException(master, utc(2024, 3, 6, 9));
        const auto second = makeException(master, utc(2024, 3, 7, 9));
        calendar.addEvent(master);
        calendar.addEvent(first);
        calendar.addEvent(second);
        // The instances are the exceptions alone, so the count is two without the master.
        QCOMPARE(calendar.eventInstances(master).size(), 2);

        QVERIFY(calendar.deleteEvent(master));
        QVERIFY(calendar.rawEvents().isEmpty());
        // The typed null pointer gives both branches of the conditional the same type.
        QCOMPARE(
            calendar.deletedEvent(QStringLiteral("m"), utc(2024, 3, 6, 9)), tracking ? first : QSharedPointer<Event>());
        QCOMPARE(calendar.deletedEvent(QStringLiteral("m"), utc(2024, 3, 7, 9)),
            tracking ? second : QSharedPointer<Event>());
        QCOMPARE(calendar.deletedEvent(QStringLiteral("m")), tracking ? master : QSharedPointer<Event>());
        QCOMPARE(calendar.deletedEvents().size(), tracking ? 3 : 0);
        // Asked by uid alone, the deleted list answers with the master, although two exceptions
        // with the same uid are in it.
        QCOMPARE(calendar.deleted(QStringLiteral("m")),
            tracking ? master.staticCast<Incidence>() : QSharedPointer<Incidence>());
    }
}

void TestMemoryCalendar::deletingAnExceptionKeepsTheOthers()
{
    MemoryCalendar calendar(QTimeZone::utc());
    const auto master = makeEvent(QStringLiteral("m"), utc(2024, 3, 5, 9));
    master->recurrence()->setDaily(1);
    const auto first = makeException(master, utc(2024, 3, 6, 9));
    const auto second = makeException(master, utc(2024, 3, 7, 9));
    calendar.addEvent(master);
    calendar.addEvent(first);
    calendar.addEvent(second);
    // The reverse of deleting the master: one exception goes, while the master and the other
    // exception stay reachable.
    QVERIFY(calendar.deleteEvent(first));
    QCOMPARE(calendar.event(QStringLiteral("m")), master);
    QCOMPARE(calendar.event(QStringLiteral("m"), utc(2024, 3, 7, 9)), second);
    QVERIFY(!calendar.event(QStringLiteral("m"), utc(2024, 3, 6, 9)));
    QCOMPARE(calendar.eventInstances(master), Event::List { second });
}

void TestMemoryCalendar::deletingAnUnknownIncidenceWarns()
{
    RecordingCalendarObserver observer; // outlives the calendar, which tells it of close()
    MemoryCalendar calendar(QTimeZone::utc());
    calendar.registerObserver(&observer);
    const auto todo = makeTodo(QStringLiteral("t"), utc(2024, 3, 5, 9));
    // Created before the deletion, which logs the warning as it fails.
    LogCapture log;
    QVERIFY(!calendar.deleteTodo(todo));
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("not found. uid=")));
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Todo")));
    // Observers get both notifications even though nothing was removed. There is no modified entry
    // between them, and the to-do does not turn up among the deleted ones.
    QCOMPARE(observer.sequence(), QStringLiteral("aboutToBeDeleted:t,deleted:t"));
    QVERIFY(!calendar.isModified());
    QVERIFY(calendar.deletedTodos().isEmpty());
}

void TestMemoryCalendar::changeMovesTheDateEntry()
{
    RecordingCalendarObserver observer; // outlives the calendar, which tells it of close()
    MemoryCalendar calendar(QTimeZone::utc());
    const auto event = makeEvent(QStringLiteral("a"), utc(2024, 3, 5, 10), utc(2024, 3, 5, 11));
    const auto todo = makeTodo(QStringLiteral("t"), utc(2024, 3, 5, 18));
    const auto journal = makeJournal(QStringLiteral("j"), utc(2024, 3, 5, 8));
    calendar.addEvent(event);
    calendar.addTodo(todo);
    calendar.addJournal(journal);
    // Adding marked the calendar as modified, so the flag is cleared to show that the changes
    // below set it again.
    calendar.setModified(false);
    calendar.registerObserver(&observer);

    // Each setter reports on its own. Between these two calls the event starts on 7 March but
    // still ends on 5 March, and the date entries have to come out right after that intermediate
    // state.
    event->setDtStart(utc(2024, 3, 7, 10));
    event->setDtEnd(utc(2024, 3, 7, 11));
    // The to-do is found by its due date, so moving that is enough to move its entry.
    todo->setDtDue(utc(2024, 3, 8, 18));
    journal->setDtStart(utc(2024, 3, 9, 8));

    QVERIFY(calendar.rawEventsForDate(QDate(2024, 3, 5)).isEmpty());
    QCOMPARE(dayUids(calendar, QDate(2024, 3, 7)), QStringList { QStringLiteral("a") });
    QVERIFY(calendar.rawTodosForDate(QDate(2024, 3, 5)).isEmpty());
    QCOMPARE(uids(calendar.rawTodosForDate(QDate(2024, 3, 8))), QStringList { QStringLiteral("t") });
    QVERIFY(calendar.rawJournalsForDate(QDate(2024, 3, 5)).isEmpty());
    QCOMPARE(uids(calendar.rawJournalsForDate(QDate(2024, 3, 9))), QStringList { QStringLiteral("j") });
    QVERIFY(calendar.isModified());
    // One notification for each setter call: two for the event, one for the to-do and one for the
    // journal.
    QCOMPARE(observer.count(QStringLiteral("changed")), 4);
}

void TestMemoryCalendar::changeStampsLastModified_data()
{
    QTest::addColumn<bool>("stamping");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestMemoryCalendar::changeStampsLastModified()
{
    QFETCH(bool, stamping);
    MemoryCalendar calendar(QTimeZone::utc());
    QVERIFY(calendar.updateLastModifiedOnChange());
    calendar.setUpdateLastModifiedOnChange(stamping);
    QCOMPARE(calendar.updateLastModifiedOnChange(), stamping);
    const auto event = makeEvent(QStringLiteral("a"), utc(2024, 3, 5, 10));
    const QDateTime old = utc(2020, 1, 1, 12);
    // Set before the event is added, as the calendar would otherwise stamp over it. The comparison
    // after addEvent() shows that adding does not count as a change.
    event->setLastModified(old);
    calendar.addEvent(event);
    QCOMPARE(event->lastModified(), old);

    // One second of slack leaves room for a stamp that is cut to whole seconds and so lies
    // slightly before the real time.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    event->setSummary(QStringLiteral("changed"));
    if (stamping) {
        QVERIFY(event->lastModified() >= before);
        QVERIFY(event->lastModified() <= QDateTime::currentDateTimeUtc());
    } else {
        QCOMPARE(event->lastModified(), old);
    }
}

// Calls the two notification functions by hand to break their pairing. Normally incidenceUpdate()
// comes before a change and takes out the date entry, and incidenceUpdated() comes after it and
// files the incidence again.
void TestMemoryCalendar::unpairedNotificationsWarnAndKeepOneEntry()
{
    RecordingCalendarObserver observer; // outlives the calendar, which tells it of close()
    MemoryCalendar calendar(QTimeZone::utc());
    const auto event = makeEvent(QStringLiteral("a"), utc(2024, 3, 5, 10));
    calendar.addEvent(event);
    calendar.registerObserver(&observer);

    LogCapture log;
    // The second half without the first. Nothing was taken out beforehand, so filing the event
    // once more must not leave two entries for the day.
    calendar.incidenceUpdated(QStringLiteral("a"), QDateTime());
    QCOMPARE(log.texts(QtWarningMsg).size(), 1);
    QVERIFY(log.contains(
        QtWarningMsg, QStringLiteral("Incidence::updated() called twice without an update() call in between.")));
    QCOMPARE(calendar.rawEventsForDate(QDate(2024, 3, 5)).size(), 1);
    QCOMPARE(observer.count(QStringLiteral("changed")), 1);

    log.clear();
    calendar.incidenceUpdate(QStringLiteral("a"), QDateTime());
    // The repeated first half logs the warning. The entry is already out, and it stays out until
    // the closing call.
    calendar.incidenceUpdate(QStringLiteral("a"), QDateTime());
    QCOMPARE(log.texts(QtWarningMsg).size(), 1);
    QVERIFY(log.contains(
        QtWarningMsg, QStringLiteral("Incidence::update() called twice without an updated() call in between.")));
    QVERIFY(calendar.rawEventsForDate(QDate(2024, 3, 5)).isEmpty()); // while changing
    calendar.incidenceUpdated(QStringLiteral("a"), QDateTime());
    // The count is still one, so the closing call adds no warning of its own and a single call is
    // enough to end the change.
    QCOMPARE(log.texts(QtWarningMsg).size(), 1);
    QCOMPARE(calendar.rawEventsForDate(QDate(2024, 3, 5)).size(), 1);

    // Notifications for incidences the calendar does not hold are ignored.
    log.clear();
    observer.clear();
    calendar.incidenceUpdate(QStringLiteral("other"), QDateTime());
    calendar.incidenceUpdated(QStringLiteral("other"), QDateTime());
    QVERIFY(log.messages().isEmpty());
    QVERIFY(observer.calls().isEmpty());
}

void TestMemoryCalendar::uidChangeIsFollowed()
{
    RecordingCalendarObserver observer; // outlives the calendar, which tells it of close()
    MemoryCalendar calendar(QTimeZone::utc());
    const auto event = makeEvent(QStringLiteral("old"), utc(2024, 3, 5, 10));
    calendar.addEvent(event);
    calendar.registerObserver(&observer);
    LogCapture log;
    // The uid is the key under which the event is stored, so the calendar has to move it to the
    // new key. The old uid must then lead nowhere, neither in the lookup by uid nor in the one by
    // instance identifier.
    event->setUid(QStringLiteral("new"));
    QVERIFY(log.texts(QtWarningMsg).isEmpty());
    QVERIFY(!calendar.event(QStringLiteral("old")));
    QCOMPARE(calendar.event(QStringLiteral("new")), event);
    QCOMPARE(calendar.instance(QStringLiteral("new")), event.staticCast<Incidence>());
    QVERIFY(!calendar.instance(QStringLiteral("old")));
    QCOMPARE(dayUids(calendar, QDate(2024, 3, 5)), QStringList { QStringLiteral("new") });
    // The rename counts as one change and is reported under the new uid, not as a deletion and an
    // addition.
    QCOMPARE(observer.sequence(), QStringLiteral("changed:new"));

    // The next change is an ordinary one.
    event->setSummary(QStringLiteral("x"));
    // A change left open under the old uid would make this ordinary one look unpaired and log a
    // warning.
    QVERIFY(log.texts(QtWarningMsg).isEmpty());
    QVERIFY(calendar.deleteEvent(event));
    QVERIFY(calendar.rawEvents().isEmpty());
}

void TestMemoryCalendar::recurrenceIdChangeIsFollowed()
{
    MemoryCalendar calendar(QTimeZone::utc());
    const auto master = makeEvent(QStringLiteral("m"), utc(2024, 3, 5, 10));
    master->recurrence()->setDaily(1);
    const auto exception = makeException(master, utc(2024, 3, 6, 10));
    calendar.addEvent(master);
    calendar.addEvent(exception);
    // The recurrence id is part of the key of an exception and of its instance identifier. Both
    // move from 6 to 8 March, and nothing may stay behind under the old id.
    exception->setRecurrenceId(utc(2024, 3, 8, 10));
    QCOMPARE(calendar.event(QStringLiteral("m"), utc(2024, 3, 8, 10)), exception);
    QVERIFY(!calendar.event(QStringLiteral("m"), utc(2024, 3, 6, 10)));
    QCOMPARE(calendar.instance(QStringLiteral("m2024-03-08T10:00:00Z")), exception.staticCast<Incidence>());
    QVERIFY(!calendar.instance(QStringLiteral("m2024-03-06T10:00:00Z")));
}

// An event that starts or stops recurring, or starts or stops spanning
// several days, is found by the date queries in its new form.
void TestMemoryCalendar::changesOfKindAreFollowed()
{
    MemoryCalendar calendar(QTimeZone::utc());
    const auto event = makeEvent(QStringLiteral("a"), utc(2024, 3, 5, 10), utc(2024, 3, 5, 11));
    calendar.addEvent(event);
    const QDate later(2024, 3, 12);

    // The rule is changed on the recurrence object and not on the event, and the calendar has to
    // learn of it all the same. Weekly from 5 March gives 12 March, while 6 March stays empty.
    event->recurrence()->setWeekly(1);
    QCOMPARE(dayUids(calendar, later), QStringList { QStringLiteral("a") });
    QCOMPARE(dayUids(calendar, QDate(2024, 3, 5)), QStringList { QStringLiteral("a") });
    QVERIFY(dayUids(calendar, QDate(2024, 3, 6)).isEmpty());

    // Without the rule the event has to return to its plain entry on 5 March.
    event->recurrence()->unsetRecurs();
    QVERIFY(dayUids(calendar, later).isEmpty());
    QCOMPARE(dayUids(calendar, QDate(2024, 3, 5)), QStringList { QStringLiteral("a") });

    // The event now runs from 5 March 10:00 to 7 March 11:00, so it also belongs to the 6th, where
    // it neither starts nor ends.
    event->setDtEnd(utc(2024, 3, 7, 11));
    QCOMPARE(dayUids(calendar, QDate(2024, 3, 6)), QStringList { QStringLiteral("a") });
    QCOMPARE(dayUids(calendar, QDate(2024, 3, 7)), QStringList { QStringLiteral("a") });
    // The range query has to find it on the middle day too, and list it once.
    QCOMPARE(calendar.rawEvents(QDate(2024, 3, 6), QDate(2024, 3, 6)).size(), 1);

    // Shortened to a single day again, it must vanish from the days it used to cover.
    event->setDtEnd(utc(2024, 3, 5, 12));
    QVERIFY(dayUids(calendar, QDate(2024, 3, 6)).isEmpty());
    QCOMPARE(dayUids(calendar, QDate(2024, 3, 5)), QStringList { QStringLiteral("a") });
}

void TestMemoryCalendar::timeZoneChangeRefilesDates()
{
    MemoryCalendar calendar(QTimeZone::utc());
    // 23:30 UTC on 5 March is 00:30 on 6 March in Berlin. The end is only 15 minutes later, so the
    // event lies within one day in either zone and moves as a whole.
    const auto event = makeEvent(QStringLiteral("late"), utc(2024, 3, 5, 23, 30), utc(2024, 3, 5, 23, 45));
    const auto todo = makeTodo(QStringLiteral("due"), utc(2024, 3, 5, 23, 30));
    calendar.addEvent(event);
    calendar.addTodo(todo);
    QCOMPARE(dayUids(calendar, QDate(2024, 3, 5)), QStringList { QStringLiteral("late") });

    // The incidences themselves do not change here, so no notification from them can move the
    // entries. The calendar has to file everything again by itself.
    calendar.setTimeZone(berlin);
    QVERIFY(dayUids(calendar, QDate(2024, 3, 5)).isEmpty());
    QCOMPARE(dayUids(calendar, QDate(2024, 3, 6)), QStringList { QStringLiteral("late") });
    QVERIFY(calendar.rawTodosForDate(QDate(2024, 3, 5)).isEmpty());
    QCOMPARE(uids(calendar.rawTodosForDate(QDate(2024, 3, 6))), QStringList { QStringLiteral("due") });

    MemoryCalendar byId(QByteArrayLiteral("Europe/Berlin"));
    QCOMPARE(byId.timeZone(), berlin);
    // The calendar was built with the zone, so the event is filed under the Berlin date from the
    // start. The event is still held by the first calendar as well.
    byId.addEvent(event);
    QCOMPARE(dayUids(byId, QDate(2024, 3, 6)), QStringList { QStringLiteral("late") });
}

void TestMemoryCalendar::closeEmptiesTheCalendar()
{
    RecordingCalendarObserver observer; // outlives the calendar, which tells it of close()
    MemoryCalendar calendar(QTimeZone::utc());
    const auto event = makeEvent(QStringLiteral("a"), utc(2024, 3, 5, 10));
    const auto todo = makeTodo(QStringLiteral("t"), utc(2024, 3, 5, 10));
    const auto journal = makeJournal(QStringLiteral("j"), utc(2024, 3, 5, 10));
    calendar.addEvent(event);
    calendar.addTodo(todo);
    calendar.addJournal(journal);
    calendar.addNotebook(QStringLiteral("nb"), true);
    calendar.setNotebook(event, QStringLiteral("nb"));
    // Added and deleted again to put something into the list of deleted events, which close() has
    // to empty too.
    const auto deleted = makeEvent(QStringLiteral("gone"), utc(2024, 3, 5, 10));
    calendar.addEvent(deleted);
    calendar.deleteEvent(deleted);
    calendar.registerObserver(&observer);

    calendar.close();
    QVERIFY(calendar.rawIncidences().isEmpty());
    QVERIFY(calendar.rawEventsForDate(QDate(2024, 3, 5)).isEmpty());
    QVERIFY(calendar.rawTodosForDate(QDate(2024, 3, 5)).isEmpty());
    QVERIFY(calendar.rawJournalsForDate(QDate(2024, 3, 5)).isEmpty());
    QVERIFY(calendar.deletedEvents().isEmpty());
    QVERIFY(!calendar.instance(QStringLiteral("a")));
    QVERIFY(calendar.notebooks().isEmpty());
    QVERIFY(!calendar.isModified());
    // Closing reports the cleared modified flag and nothing else. The incidences are not announced
    // as deleted.
    QCOMPARE(observer.sequence(), QStringLiteral("modified:0"));

    // The incidences are no longer observed.
    observer.clear();
    // The test's own pointers keep the incidences alive after close(), so they can still be
    // changed.
    event->setSummary(QStringLiteral("changed"));
    todo->setSummary(QStringLiteral("changed"));
    QVERIFY(observer.calls().isEmpty());

    // The calendar works as before.
    QVERIFY(calendar.addEvent(event));
    QCOMPARE(dayUids(calendar, QDate(2024, 3, 5)), QStringList { QStringLiteral("a") });
    // The observer was not registered again, so its registration survives close().
    QCOMPARE(observer.count(QStringLiteral("added")), 1);
}

void TestMemoryCalendar::destructionReleasesIncidences()
{
    // Held outside the block, so it outlives the calendar, whereas inner is held by the calendar
    // alone once its local pointer is gone.
    const auto event = makeEvent(QStringLiteral("a"), utc(2024, 3, 5, 10));
    QWeakPointer<Event> released;
    {
        MemoryCalendar calendar(QTimeZone::utc());
        const auto inner = makeEvent(QStringLiteral("inner"), utc(2024, 3, 5, 10));
        // A weak pointer does not keep the event alive. It turns null when the last owner, here
        // the calendar, lets go.
        released = inner;
        calendar.addEvent(event);
        calendar.addEvent(inner);
    }
    QVERIFY(released.isNull());
    // The event must have been detached when the calendar was destroyed, because this setter would
    // otherwise report to an object that no longer exists.
    event->setSummary(QStringLiteral("after the calendar"));
    QCOMPARE(event->summary(), QStringLiteral("after the calendar"));
}

TEMPORA_TEST_MAIN_TZ(TestMemoryCalendar, "Europe/Berlin")

#include "tst_memorycalendar.moc"
