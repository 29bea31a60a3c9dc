/*
 * Checks how a Calendar ties incidences to named notebooks. Two records are exercised side by
 * side: registrations, made with addNotebook and carrying a visibility flag, and placements, made
 * with setNotebook and tied to an incidence's uid. Many tests change one record and check that the
 * other stays as it was, while isVisible depends on both. Every test builds its own TestCalendar,
 * so no state passes from one to the next. Events come from a shared helper with a fixed default
 * start, which makes recurrences and duplicate matches predictable.
 */
#include <tempora/calendar.h>

#include "common/logcapture.h"
#include "common/recordingcalendarobserver.h"
#include "common/testcalendar.h"

#include <QTest>

using namespace Tempora;

namespace {

// Gives fixed times in March 2024, so results depend neither on the clock nor on the local time
// zone. For example, utc(3) is 3 March 09:00 and utc(4, 10) is 4 March 10:00.
QDateTime utc(int day, int hour = 9)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, 0), Qt::UTC);
}

// The event is only built here; the caller adds it to a calendar where the test needs that. Two
// events made without a start both begin at utc(1), so equal summaries are then enough to make
// them duplicates.
QSharedPointer<Event> makeEvent(const QString &uid, const QString &summary = QString(), const QDateTime &start = utc(1))
{
    QSharedPointer<Event> event(new Event);
    event->setUid(uid);
    event->setSummary(summary);
    event->setDtStart(start);
    return event;
}

// The list is taken by value, so sorting leaves the caller's list as it was.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The summaries of a list, sorted: notebook listings have no fixed order.
QStringList summaries(const Calendar::IncidenceList &list)
{
    QStringList result;
    for (const auto &incidence : list) {
        result.append(incidence->summary());
    }
    return sorted(result);
}

} // namespace

// Qt Test finds the tests through the meta-object and runs each private slot as one test, so a new
// test has to be declared in this section to run at all.
class CalendarNotebookTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registration();
    void visibilityOfIds();
    void visibilityFollowsNotebook();
    void visibilityAfterRegistrationChanges();
    void placeRequiresStoredIncidence();
    void placeOnce();
    void moveWithExceptions();
    void exceptionCannotMove();
    void unplace();
    void unplaceMasterWithExceptions();
    void placeThroughCopy();
    void deleteRemovesPlacements();
    void deleteNotebookKeepsPlacements();
    void duplicates();
    void clearAssociations();
    void closeForgetsPlacements();
    void notifiesChanges();
};

void CalendarNotebookTest::registration()
{
    TestCalendar calendar;
    QVERIFY(calendar.addNotebook(QStringLiteral("n"), false));
    // A second registration under the same name is refused and leaves the first flag alone: "n"
    // stays hidden although this call passes true.
    QVERIFY(!calendar.addNotebook(QStringLiteral("n"), true));
    QVERIFY(!calendar.isVisible(QStringLiteral("n")));
    QVERIFY(calendar.hasValidNotebook(QStringLiteral("n")));
    // A null name can be registered like any other, whereas setNotebook takes an empty name as a
    // request to remove the placement.
    QVERIFY(calendar.addNotebook(QString(), true));
    QVERIFY(calendar.hasValidNotebook(QString()));

    // Updating reaches registered names only and does not create a missing one.
    QVERIFY(!calendar.updateNotebook(QStringLiteral("other"), true));
    QVERIFY(calendar.updateNotebook(QStringLiteral("n"), true));
    QVERIFY(calendar.isVisible(QStringLiteral("n")));

    // An unregistered name is refused as default, and the default stays null rather than taking
    // the rejected name.
    QVERIFY(!calendar.setDefaultNotebook(QStringLiteral("other")));
    QVERIFY(calendar.defaultNotebook().isNull());
    QVERIFY(calendar.setDefaultNotebook(QStringLiteral("n")));
    QCOMPARE(calendar.defaultNotebook(), QStringLiteral("n"));

    QVERIFY(!calendar.deleteNotebook(QStringLiteral("other")));
    QVERIFY(calendar.deleteNotebook(QStringLiteral("n")));
    QVERIFY(!calendar.hasValidNotebook(QStringLiteral("n")));
    // Registrations hold nothing by themselves.
    QVERIFY(calendar.notebooks().isEmpty());
}

void CalendarNotebookTest::visibilityOfIds()
{
    TestCalendar calendar;
    // An id that was never registered counts as visible; only a registration with a false flag
    // hides something.
    QVERIFY(calendar.isVisible(QStringLiteral("unknown")));
    const auto event = makeEvent(QStringLiteral("e"));
    calendar.addIncidence(event);
    QVERIFY(calendar.isVisible(event));
    QVERIFY(calendar.notebook(event).isEmpty());
    // A null incidence is answered with an empty name, the same answer as for an event that has no
    // placement.
    QVERIFY(calendar.notebook(QSharedPointer<Incidence>()).isEmpty());
}

void CalendarNotebookTest::visibilityFollowsNotebook()
{
    TestCalendar calendar;
    calendar.addNotebook(QStringLiteral("n"), false);
    calendar.addNotebook(QStringLiteral("v"), true);
    const auto hidden = makeEvent(QStringLiteral("h"));
    const auto other = makeEvent(QStringLiteral("o"));
    calendar.addIncidence(hidden);
    calendar.addIncidence(other);

    // Asked before placing, then placed: the answer follows the placement.
    QVERIFY(calendar.isVisible(hidden));
    QVERIFY(calendar.setNotebook(hidden, QStringLiteral("n")));
    QVERIFY(!calendar.isVisible(hidden));
    QVERIFY(calendar.setNotebook(other, QStringLiteral("v")));
    QVERIFY(calendar.isVisible(other));

    // Changing the flag has to reach events that were placed earlier. The event in "v" is checked
    // after both changes, to show that only members of "n" are affected.
    QVERIFY(calendar.updateNotebook(QStringLiteral("n"), true));
    QVERIFY(calendar.isVisible(hidden));
    QVERIFY(calendar.isVisible(other));
    QVERIFY(calendar.updateNotebook(QStringLiteral("n"), false));
    QVERIFY(!calendar.isVisible(hidden));
    QVERIFY(calendar.isVisible(other));

    // Moving out of the hidden notebook makes it visible again.
    QVERIFY(calendar.setNotebook(hidden, QStringLiteral("v")));
    QVERIFY(calendar.isVisible(hidden));
}

void CalendarNotebookTest::visibilityAfterRegistrationChanges()
{
    TestCalendar calendar;
    const auto event = makeEvent(QStringLiteral("e"));
    calendar.addIncidence(event);
    // Placing does not need a registered notebook; here "late" is known through this placement
    // alone.
    QVERIFY(calendar.setNotebook(event, QStringLiteral("late")));
    // A notebook that is not registered hides nothing.
    QVERIFY(calendar.isVisible(event));

    // Registering a hidden notebook afterwards hides the event already placed in it, and deleting
    // the registration shows the event again, with no new call to setNotebook.
    QVERIFY(calendar.addNotebook(QStringLiteral("late"), false));
    QVERIFY(!calendar.isVisible(event));
    QVERIFY(calendar.deleteNotebook(QStringLiteral("late")));
    QVERIFY(calendar.isVisible(event));
}

void CalendarNotebookTest::placeRequiresStoredIncidence()
{
    TestCalendar calendar;
    const auto stranger = makeEvent(QStringLiteral("s"));
    {
        // The capture has to exist before the call whose warning it is to record.
        LogCapture log;
        QVERIFY(!calendar.setNotebook(stranger, QStringLiteral("n")));
        QVERIFY(log.contains(QtWarningMsg, QStringLiteral("cannot set notebook until incidence has been added")));
    }
    // Taking an unknown incidence out of its notebook succeeds, as there is nothing to undo, while
    // naming a notebook for it fails. A null incidence fails even with an empty name.
    QVERIFY(calendar.setNotebook(stranger, QString()));
    QVERIFY(!calendar.setNotebook(QSharedPointer<Incidence>(), QString()));
    // The refused call must leave no trace, so "n" may not turn up among the notebooks.
    QVERIFY(calendar.notebooks().isEmpty());
    QVERIFY(calendar.incidences(QString()).isEmpty());
}

void CalendarNotebookTest::placeOnce()
{
    TestCalendar calendar;
    const auto event = makeEvent(QStringLiteral("e"), QStringLiteral("event"));
    calendar.addIncidence(event);
    LogCapture log;
    QVERIFY(calendar.setNotebook(event, QStringLiteral("n")));
    QVERIFY(calendar.setNotebook(event, QStringLiteral("n")));
    QVERIFY(log.contains(QtDebugMsg, QStringLiteral("setting notebook \"n\" for \"e\"")));

    // Placing again, as every re-read of a file does, adds nothing.
    QCOMPARE(calendar.incidences(QStringLiteral("n")), Calendar::IncidenceList { event });
    // An empty name lists the incidences of all notebooks together. Stored incidences without a
    // placement are not part of it.
    QCOMPARE(calendar.incidences(QString()), Calendar::IncidenceList { event });
    QCOMPARE(calendar.notebooks(), QStringList { QStringLiteral("n") });
    QCOMPARE(calendar.notebook(event), QStringLiteral("n"));
    QCOMPARE(calendar.notebook(QStringLiteral("e")), QStringLiteral("n"));
}

void CalendarNotebookTest::moveWithExceptions()
{
    TestCalendar calendar;
    const auto master = makeEvent(QStringLiteral("m"), QStringLiteral("master"));
    // The rule runs daily from 1 March 09:00, so utc(3) and utc(5) below fall on real occurrences.
    master->recurrence()->setDaily(1);
    calendar.addIncidence(master);
    const auto first = Calendar::createException(master, utc(3));
    first->setSummary(QStringLiteral("first"));
    const auto second = Calendar::createException(master, utc(5));
    second->setSummary(QStringLiteral("second"));
    calendar.addIncidence(first);
    calendar.addIncidence(second);
    calendar.addIncidence(makeEvent(QStringLiteral("x"), QStringLiteral("other")));
    // This event stands by in "c" to show that moving the master leaves other uids alone.
    calendar.setNotebook(calendar.incidence(QStringLiteral("x")), QStringLiteral("c"));

    QVERIFY(calendar.setNotebook(master, QStringLiteral("a")));
    // An exception may be placed in the notebook its master already has. The second exception is
    // left out on purpose: the listing of "a" then holds two entries, which shows that a first
    // placement of the master does not pull its exceptions in.
    QVERIFY(calendar.setNotebook(first, QStringLiteral("a")));
    QCOMPARE(summaries(calendar.incidences(QStringLiteral("a"))),
        (QStringList { QStringLiteral("first"), QStringLiteral("master") }));

    // Moving the master takes all its exceptions along, including the second one, which was never
    // listed under "a". With nothing left in it, "a" also drops out of notebooks().
    QVERIFY(calendar.setNotebook(master, QStringLiteral("b")));
    QVERIFY(calendar.incidences(QStringLiteral("a")).isEmpty());
    QCOMPARE(summaries(calendar.incidences(QStringLiteral("b"))),
        (QStringList { QStringLiteral("first"), QStringLiteral("master"), QStringLiteral("second") }));
    QCOMPARE(sorted(calendar.notebooks()), (QStringList { QStringLiteral("b"), QStringLiteral("c") }));
    QCOMPARE(calendar.notebook(second), QStringLiteral("b"));
    // Three incidences in "b" and one in "c" make four, so the move left no double entries behind.
    QCOMPARE(calendar.incidences(QString()).size(), 4);
}

void CalendarNotebookTest::exceptionCannotMove()
{
    TestCalendar calendar;
    const auto master = makeEvent(QStringLiteral("m"));
    master->recurrence()->setDaily(1);
    calendar.addIncidence(master);
    const auto exception = Calendar::createException(master, utc(3));
    calendar.addIncidence(exception);
    calendar.setNotebook(master, QStringLiteral("a"));

    LogCapture log;
    // An exception shares its master's uid, and a uid has one notebook. Naming a different
    // notebook, or an empty one, is therefore refused for the exception alone.
    QVERIFY(!calendar.setNotebook(exception, QStringLiteral("b")));
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("cannot set notebook for child incidences")));
    QVERIFY(!calendar.setNotebook(exception, QString()));
    // The exception was never placed itself; the answer comes from the placement of its master.
    QCOMPARE(calendar.notebook(exception), QStringLiteral("a"));
    QVERIFY(calendar.incidences(QStringLiteral("b")).isEmpty());
}

void CalendarNotebookTest::unplace()
{
    TestCalendar calendar;
    const auto event = makeEvent(QStringLiteral("e"));
    calendar.addIncidence(event);
    // Registered as hidden, so that the event being visible further down proves it has left the
    // notebook.
    calendar.addNotebook(QStringLiteral("n"), false);
    calendar.setNotebook(event, QStringLiteral("n"));

    QVERIFY(calendar.setNotebook(event, QString()));
    QVERIFY(calendar.notebook(event).isEmpty());
    // The listing is built from placements: "n" is still registered here, but it holds nothing.
    QVERIFY(calendar.notebooks().isEmpty());
    QVERIFY(calendar.incidences(QStringLiteral("n")).isEmpty());
    QVERIFY(calendar.incidences(QString()).isEmpty());
    QVERIFY(calendar.isVisible(event));
    // It can be placed again afterwards.
    QVERIFY(calendar.setNotebook(event, QStringLiteral("n")));
    QCOMPARE(calendar.incidences(QStringLiteral("n")).size(), 1);
}

void CalendarNotebookTest::unplaceMasterWithExceptions()
{
    TestCalendar calendar;
    const auto master = makeEvent(QStringLiteral("m"));
    master->recurrence()->setDaily(1);
    calendar.addIncidence(master);
    const auto exception = Calendar::createException(master, utc(3));
    calendar.addIncidence(exception);
    calendar.setNotebook(master, QStringLiteral("a"));
    calendar.setNotebook(exception, QStringLiteral("a"));
    QCOMPARE(calendar.incidences(QStringLiteral("a")).size(), 2);

    // Taking out the master takes out the exception as well, though both had been placed by
    // separate calls.
    QVERIFY(calendar.setNotebook(master, QString()));
    QVERIFY(calendar.notebooks().isEmpty());
    QVERIFY(calendar.incidences(QString()).isEmpty());
    QVERIFY(calendar.notebook(QStringLiteral("m")).isEmpty());
}

void CalendarNotebookTest::placeThroughCopy()
{
    TestCalendar calendar;
    calendar.addNotebook(QStringLiteral("a"), false);
    const auto stored = makeEvent(QStringLiteral("e"), QStringLiteral("stored"));
    calendar.addIncidence(stored);
    calendar.setNotebook(stored, QStringLiteral("a"));
    // The shared pointer takes over the clone. It is never added to the calendar and matches the
    // stored event by uid only.
    const QSharedPointer<Incidence> copy(stored->clone());
    copy->setSummary(QStringLiteral("copy"));

    // A copy with the uid of a stored incidence places the stored one.
    QVERIFY(calendar.setNotebook(copy, QStringLiteral("b")));
    // Shared pointers compare by address, so this holds only if the stored event itself is listed
    // and not the copy.
    QCOMPARE(calendar.incidences(QString()), Calendar::IncidenceList { stored });
    QCOMPARE(calendar.notebooks(), QStringList { QStringLiteral("b") });
    QCOMPARE(calendar.notebook(stored), QStringLiteral("b"));

    // Back into the hidden notebook first, so that the visibility check after the removal has a
    // change to show.
    QVERIFY(calendar.setNotebook(stored, QStringLiteral("a")));
    QVERIFY(!calendar.isVisible(stored));
    // Taken out through the copy, the stored one leaves its hidden notebook.
    QVERIFY(calendar.setNotebook(copy, QString()));
    QVERIFY(calendar.incidences(QString()).isEmpty());
    QVERIFY(calendar.notebooks().isEmpty());
    QVERIFY(calendar.isVisible(stored));
}

void CalendarNotebookTest::deleteRemovesPlacements()
{
    TestCalendar calendar;
    // Both events have the same summary and the same default start, so they would be duplicates of
    // each other while both are placed.
    const auto kept = makeEvent(QStringLiteral("k"), QStringLiteral("same"));
    const auto gone = makeEvent(QStringLiteral("g"), QStringLiteral("same"));
    calendar.addIncidence(kept);
    calendar.addIncidence(gone);
    calendar.setNotebook(kept, QStringLiteral("a"));
    calendar.setNotebook(gone, QStringLiteral("b"));

    // The test's own pointer keeps the event alive, so the calendar can still be asked about it
    // after the deletion.
    QVERIFY(calendar.deleteIncidence(gone));
    QCOMPARE(calendar.incidences(QString()), Calendar::IncidenceList { kept });
    QVERIFY(calendar.incidences(QStringLiteral("b")).isEmpty());
    QCOMPARE(calendar.notebooks(), QStringList { QStringLiteral("a") });
    // An incidence counts among its own duplicates, so one entry means that the deleted event is
    // no longer found.
    QCOMPARE(calendar.duplicates(kept), Calendar::IncidenceList { kept });
    // The uid still names its notebook, so that the deletion can be stored there.
    QCOMPARE(calendar.notebook(gone), QStringLiteral("b"));

    // Deleting a master drops its exceptions' placements too.
    const auto master = makeEvent(QStringLiteral("m"));
    master->recurrence()->setDaily(1);
    calendar.addIncidence(master);
    const auto exception = Calendar::createException(master, utc(3));
    calendar.addIncidence(exception);
    calendar.setNotebook(master, QStringLiteral("c"));
    calendar.setNotebook(exception, QStringLiteral("c"));
    QCOMPARE(calendar.incidences(QStringLiteral("c")).size(), 2);
    QVERIFY(calendar.deleteIncidence(master));
    QVERIFY(calendar.incidences(QStringLiteral("c")).isEmpty());
}

void CalendarNotebookTest::deleteNotebookKeepsPlacements()
{
    TestCalendar calendar;
    const auto event = makeEvent(QStringLiteral("e"));
    calendar.addIncidence(event);
    calendar.addNotebook(QStringLiteral("n"), false);
    calendar.setDefaultNotebook(QStringLiteral("n"));
    calendar.setNotebook(event, QStringLiteral("n"));

    // Only the registration goes. The placement stays, and so does the default, which can thus
    // name a notebook that setDefaultNotebook would now refuse.
    QVERIFY(calendar.deleteNotebook(QStringLiteral("n")));
    QCOMPARE(calendar.incidences(QStringLiteral("n")), Calendar::IncidenceList { event });
    QCOMPARE(calendar.notebook(event), QStringLiteral("n"));
    QCOMPARE(calendar.defaultNotebook(), QStringLiteral("n"));
}

void CalendarNotebookTest::duplicates()
{
    TestCalendar calendar;
    // The first two match in summary and start. The third differs only in letter case, the fourth
    // starts an hour later, and the fifth matches but is never placed.
    const auto original = makeEvent(QStringLiteral("1"), QStringLiteral("Meeting"), utc(4));
    const auto copy = makeEvent(QStringLiteral("2"), QStringLiteral("Meeting"), utc(4));
    const auto otherCase = makeEvent(QStringLiteral("3"), QStringLiteral("meeting"), utc(4));
    const auto otherStart = makeEvent(QStringLiteral("4"), QStringLiteral("Meeting"), utc(4, 10));
    const auto unplaced = makeEvent(QStringLiteral("5"), QStringLiteral("Meeting"), utc(4));
    for (const auto &event : { original, copy, otherCase, otherStart, unplaced }) {
        calendar.addIncidence(event);
    }
    for (const auto &event : { original, copy, otherCase, otherStart }) {
        calendar.setNotebook(event, QStringLiteral("n"));
    }

    // The incidence asked about need not be placed, but only placed ones are found: events 1 and
    // 2, not 5 itself.
    Calendar::IncidenceList found = calendar.duplicates(unplaced);
    QCOMPARE(found.size(), 2);
    QVERIFY(found.contains(original) && found.contains(copy));
    QCOMPARE(calendar.duplicates(original).size(), 2);
    QVERIFY(calendar.duplicates(QSharedPointer<Incidence>()).isEmpty());

    // Starts that are both invalid count as equal.
    const auto noStart = makeEvent(QStringLiteral("6"), QStringLiteral("x"), QDateTime());
    const auto alsoNoStart = makeEvent(QStringLiteral("7"), QStringLiteral("x"), QDateTime());
    calendar.addIncidence(noStart);
    // Being stored is not enough to be found; the same question gets an answer once the event is
    // placed. The event asked about is not in the calendar at all.
    QVERIFY(calendar.duplicates(alsoNoStart).isEmpty());
    calendar.setNotebook(noStart, QStringLiteral("n"));
    QCOMPARE(calendar.duplicates(alsoNoStart), Calendar::IncidenceList { noStart });
}

void CalendarNotebookTest::clearAssociations()
{
    TestCalendar calendar;
    const auto event = makeEvent(QStringLiteral("e"));
    calendar.addIncidence(event);
    calendar.addNotebook(QStringLiteral("n"), false);
    calendar.setDefaultNotebook(QStringLiteral("n"));
    calendar.setNotebook(event, QStringLiteral("n"));
    QVERIFY(!calendar.isVisible(event));

    // Only placements are dropped. The event becomes visible because it has left "n", while the
    // registration and the default remain.
    calendar.clearNotebookAssociations();
    QVERIFY(calendar.notebooks().isEmpty());
    QVERIFY(calendar.notebook(event).isEmpty());
    QVERIFY(calendar.isVisible(event));
    QVERIFY(calendar.hasValidNotebook(QStringLiteral("n")));
    QCOMPARE(calendar.defaultNotebook(), QStringLiteral("n"));
}

void CalendarNotebookTest::closeForgetsPlacements()
{
    TestCalendar calendar;
    const auto event = makeEvent(QStringLiteral("e"));
    calendar.addIncidence(event);
    calendar.addNotebook(QStringLiteral("n"), true);
    calendar.setNotebook(event, QStringLiteral("n"));
    // Closing drops the placements and the uid's link to its notebook, but the registration
    // survives. The lookup goes by uid, so it does not depend on the event object.
    calendar.close();
    QVERIFY(calendar.incidences(QString()).isEmpty());
    QVERIFY(calendar.notebook(QStringLiteral("e")).isEmpty());
    QVERIFY(calendar.hasValidNotebook(QStringLiteral("n")));
}

void CalendarNotebookTest::notifiesChanges()
{
    TestCalendar calendar;
    const auto master = makeEvent(QStringLiteral("m"));
    master->recurrence()->setDaily(1);
    calendar.addIncidence(master);
    calendar.addIncidence(Calendar::createException(master, utc(3)));
    RecordingCalendarObserver observer;
    // Registered after both incidences were added, so that the recorded sequence starts with the
    // placement.
    calendar.registerObserver(&observer);

    calendar.setNotebook(master, QStringLiteral("a"));
    // The exception has its master's uid, so the two entries stand for two incidences, not for one
    // reported twice.
    QCOMPARE(observer.sequence(), QStringLiteral("changed:m,changed:m"));
    observer.clear();
    // A move also tells of the master before its old placement goes.
    calendar.setNotebook(master, QStringLiteral("b"));
    // One notice for the master before its old placement goes, then one each for master and
    // exception in the new notebook: 1 + 2 = 3.
    QCOMPARE(observer.count(QStringLiteral("changed")), 3);
    // The observer is declared after the calendar and so is destroyed before it; unregistering
    // keeps the calendar from holding a pointer to a dead object.
    calendar.unregisterObserver(&observer);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(CalendarNotebookTest)

#include "tst_calendarnotebooks.moc"
