/*
 * An in-memory calendar for tests that keeps one list of incidences per type, with matching lists
 * for deleted ones. The typed add and delete methods go through store() and remove(), which also
 * take care of observer registration, relations, notifications and the modified flag. Queries
 * filter these lists with the local helpers and cast the hits back to their class. Alarm queries,
 * change brackets and time zone changes are also noted in members that tests can read.
 */
#include "common/testcalendar.h"

using namespace Tempora;

namespace {

using List = QVector<QSharedPointer<Incidence>>;

// The lookup rule: the most recently stored incidence with the uid and
// recurrence id (a null recurrence id asks for the master).
QSharedPointer<Incidence> find(const List &list, const QString &uid, const QDateTime &recurrenceId)
{
    // Walking backwards lets the later of two entries with the same uid and recurrence id win. The
    // deleted lists need this, as the same uid can be deleted more than once.
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        const QSharedPointer<Incidence> &incidence = *it;
        if (incidence->uid() != uid) {
            continue;
        }
        // A null id matches just an incidence without a recurrence id, so an exception is not
        // returned in place of its master.
        if (recurrenceId.isNull() ? !incidence->hasRecurrenceId() : incidence->recurrenceId() == recurrenceId) {
            return incidence;
        }
    }
    return {};
}

// The static cast checks nothing at run time. It holds because store() and remove() file each
// incidence under its own type().
template<typename T> QVector<QSharedPointer<T>> cast(const List &list)
{
    QVector<QSharedPointer<T>> result;
    result.reserve(list.size());
    for (const auto &incidence : list) {
        result.append(incidence.staticCast<T>());
    }
    return result;
}

template<typename T, typename Predicate> QVector<QSharedPointer<T>> select(const List &list, Predicate predicate)
{
    QVector<QSharedPointer<T>> result;
    for (const auto &incidence : list) {
        if (predicate(incidence)) {
            result.append(incidence.staticCast<T>());
        }
    }
    return result;
}

// The day is read in the date-time's own zone, which is why the date queries built on this ignore
// their zone argument. An invalid date sorts before every valid one, so it falls outside any range
// with a valid start.
QDate dateOf(const QSharedPointer<Incidence> &incidence)
{
    return incidence->dateTime(IncidenceBase::RoleSort).date();
}

// Exceptions share the master's uid and carry a recurrence id, so the master itself is not part of
// the result.
List instancesIn(const List &list, const QSharedPointer<Incidence> &master)
{
    List result;
    if (!master) {
        return result;
    }
    for (const auto &incidence : list) {
        if (incidence->uid() == master->uid() && incidence->hasRecurrenceId()) {
            result.append(incidence);
        }
    }
    return result;
}

} // namespace

TestCalendar::TestCalendar(const QTimeZone &zone)
    : Calendar(zone)
{
}

TestCalendar::TestCalendar(const QByteArray &timeZoneId)
    : Calendar(timeZoneId)
{
}

TestCalendar::~TestCalendar()
{
    // Must run here, while the lists still exist; the base destructor runs after they are gone.
    close();
}

void TestCalendar::close()
{
    // Observers are switched off before the first notification and on again after
    // setModified(false), so the whole teardown lies between the two calls.
    setObserversEnabled(false);
    for (auto &list : m_stored) {
        for (const auto &incidence : qAsConst(list)) {
            notifyIncidenceAboutToBeDeleted(incidence);
            // The incidence is shared and may outlive the calendar, so the calendar has to be
            // taken off its observers before the reference is dropped.
            incidence->unRegisterObserver(this);
        }
        list.clear();
    }
    // No unregistering is needed here, since remove() did it before filing the incidence as
    // deleted.
    for (auto &list : m_deleted) {
        list.clear();
    }
    clearNotebookAssociations();
    clearRelations();
    setModified(false);
    setObserversEnabled(true);
}

bool TestCalendar::store(const QSharedPointer<Incidence> &incidence)
{
    // The type value is used as the list index, so null and types past TypeJournal must be turned
    // away first.
    if (!incidence || incidence->type() > IncidenceBase::TypeJournal) {
        return false;
    }
    List &list = m_stored[incidence->type()];
    // Shared pointers compare by address: the same object is listed once, while another object
    // with the same uid is added beside it.
    if (!list.contains(incidence)) {
        list.append(incidence);
    }
    notifyIncidenceAdded(incidence);
    incidence->registerObserver(this);
    setupRelations(incidence);
    setModified(true);
    return true;
}

bool TestCalendar::remove(const QSharedPointer<Incidence> &incidence)
{
    if (!incidence || incidence->type() > IncidenceBase::TypeJournal) {
        return false;
    }
    // Up to the list change below, the incidence can still be looked up, so an observer told of
    // the coming deletion still finds it in the calendar.
    removeRelations(incidence);
    notifyIncidenceAboutToBeDeleted(incidence);
    incidence->unRegisterObserver(this);
    List &list = m_stored[incidence->type()];
    // Matching is by uid and recurrence id, not by pointer, so the entry found can be a different
    // object from the one passed in.
    const QSharedPointer<Incidence> stored = find(list, incidence->uid(), incidence->recurrenceId());
    if (stored) {
        list.removeOne(stored);
        setModified(true);
        // With tracking off nothing is kept, and deletedEvent() and its siblings will not find the
        // incidence later.
        if (deletionTracking()) {
            m_deleted[incidence->type()].append(incidence);
        }
        // A recurring master takes its exceptions with it. They carry a recurrence id, so this
        // branch is not entered again for them. The master's own deleted notification follows
        // after this step.
        if (!incidence->hasRecurrenceId() && incidence->recurs()) {
            deleteIncidenceInstances(incidence);
        }
    }
    notifyIncidenceDeleted(incidence);
    // False means that no entry matched, although the notifications above were sent.
    return !stored.isNull();
}

bool TestCalendar::removeInstances(const QSharedPointer<Incidence> &incidence)
{
    if (!incidence || incidence->type() > IncidenceBase::TypeJournal) {
        return false;
    }
    // instancesIn() returns a separate list, so deleting entries from m_stored does not disturb
    // the loop. Having no exceptions still counts as success.
    for (const auto &exception : instancesIn(m_stored[incidence->type()], incidence)) {
        deleteIncidence(exception);
    }
    return true;
}

bool TestCalendar::deleteIncidenceInstances(const QSharedPointer<Incidence> &incidence)
{
    return removeInstances(incidence);
}

QVector<QSharedPointer<Alarm>> TestCalendar::alarms(
    const QDateTime &from, const QDateTime &to, bool excludeBlockedAlarms) const
{
    // Just the arguments are kept, so a test can check which query arrived; the result is always
    // empty.
    lastAlarmsQuery = { from, to, excludeBlockedAlarms };
    return {};
}

bool TestCalendar::beginChange(const QSharedPointer<Incidence> &incidence)
{
    // Logged before the base class runs, so the call is recorded whatever the base returns. A
    // begin and end for uid a leave "begin:a" and "end:a"; a null incidence leaves the bare
    // prefix.
    changes.append(QStringLiteral("begin:") + (incidence ? incidence->uid() : QString()));
    return Calendar::beginChange(incidence);
}

bool TestCalendar::endChange(const QSharedPointer<Incidence> &incidence)
{
    changes.append(QStringLiteral("end:") + (incidence ? incidence->uid() : QString()));
    return Calendar::endChange(incidence);
}

// store() registers the calendar with each incidence, so this gets called, but the lists need no
// change here.
void TestCalendar::incidenceUpdate(const QString &, const QDateTime &)
{
}

void TestCalendar::doSetTimeZone(const QTimeZone &zone)
{
    // Counts each call, even when the zone equals the previous one.
    ++timeZoneChanges;
    lastTimeZone = zone;
}

// ---- Events

bool TestCalendar::addEvent(const QSharedPointer<Event> &event)
{
    return store(event);
}

bool TestCalendar::deleteEvent(const QSharedPointer<Event> &event)
{
    return remove(event);
}

bool TestCalendar::deleteEventInstances(const QSharedPointer<Event> &event)
{
    return removeInstances(event);
}

Event::List TestCalendar::rawEvents(EventSortField sortField, SortDirection sortDirection) const
{
    // cast() builds a new list, so sorting leaves the stored order as it is.
    return sortEvents(cast<Event>(m_stored[IncidenceBase::TypeEvent]), sortField, sortDirection);
}

Event::List TestCalendar::rawEventsForDate(const QDateTime &dt) const
{
    // The day is taken in the zone of dt and is not converted to the calendar's zone.
    return rawEventsForDate(dt.date(), dt.timeZone(), EventSortNone, SortAscending);
}

Event::List TestCalendar::rawEvents(const QDate &start, const QDate &end, const QTimeZone &, bool) const
{
    // Both ends belong to the range: 1 to 3 May includes an event on 3 May. Just the one day from
    // dateOf() is tested, so neither the length of an event nor its recurrences count.
    return select<Event>(m_stored[IncidenceBase::TypeEvent], [&](const QSharedPointer<Incidence> &incidence) {
        return dateOf(incidence) >= start && dateOf(incidence) <= end;
    });
}

Event::List TestCalendar::rawEventsForDate(
    const QDate &date, const QTimeZone &, EventSortField sortField, SortDirection sortDirection) const
{
    return sortEvents(select<Event>(m_stored[IncidenceBase::TypeEvent],
                          [&](const QSharedPointer<Incidence> &incidence) { return dateOf(incidence) == date; }),
        sortField, sortDirection);
}

QSharedPointer<Event> TestCalendar::event(const QString &uid, const QDateTime &recurrenceId) const
{
    // Casting a null pointer gives null, so an unknown uid yields a null event.
    return find(m_stored[IncidenceBase::TypeEvent], uid, recurrenceId).staticCast<Event>();
}

QSharedPointer<Event> TestCalendar::deletedEvent(const QString &uid, const QDateTime &recurrenceId) const
{
    return find(m_deleted[IncidenceBase::TypeEvent], uid, recurrenceId).staticCast<Event>();
}

Event::List TestCalendar::deletedEvents(EventSortField sortField, SortDirection sortDirection) const
{
    return sortEvents(cast<Event>(m_deleted[IncidenceBase::TypeEvent]), sortField, sortDirection);
}

Event::List TestCalendar::eventInstances(
    const QSharedPointer<Incidence> &event, EventSortField sortField, SortDirection sortDirection) const
{
    // Just the uid of the passed incidence is used, and a null one gives an empty list.
    return sortEvents(cast<Event>(instancesIn(m_stored[IncidenceBase::TypeEvent], event)), sortField, sortDirection);
}

// ---- To-dos

bool TestCalendar::addTodo(const QSharedPointer<Todo> &todo)
{
    return store(todo);
}

bool TestCalendar::deleteTodo(const QSharedPointer<Todo> &todo)
{
    return remove(todo);
}

bool TestCalendar::deleteTodoInstances(const QSharedPointer<Todo> &todo)
{
    return removeInstances(todo);
}

Todo::List TestCalendar::rawTodos(TodoSortField sortField, SortDirection sortDirection) const
{
    return sortTodos(cast<Todo>(m_stored[IncidenceBase::TypeTodo]), sortField, sortDirection);
}

Todo::List TestCalendar::rawTodosForDate(const QDate &date) const
{
    // There is no sort step, so the to-dos come back in the order they were stored.
    return select<Todo>(m_stored[IncidenceBase::TypeTodo],
        [&](const QSharedPointer<Incidence> &incidence) { return dateOf(incidence) == date; });
}

Todo::List TestCalendar::rawTodos(const QDate &start, const QDate &end, const QTimeZone &, bool) const
{
    return select<Todo>(m_stored[IncidenceBase::TypeTodo], [&](const QSharedPointer<Incidence> &incidence) {
        return dateOf(incidence) >= start && dateOf(incidence) <= end;
    });
}

QSharedPointer<Todo> TestCalendar::todo(const QString &uid, const QDateTime &recurrenceId) const
{
    // Asking for an exception that is not stored gives null; there is no fallback to the master.
    return find(m_stored[IncidenceBase::TypeTodo], uid, recurrenceId).staticCast<Todo>();
}

QSharedPointer<Todo> TestCalendar::deletedTodo(const QString &uid, const QDateTime &recurrenceId) const
{
    return find(m_deleted[IncidenceBase::TypeTodo], uid, recurrenceId).staticCast<Todo>();
}

Todo::List TestCalendar::deletedTodos(TodoSortField sortField, SortDirection sortDirection) const
{
    // Holds one entry per tracked removal, so a to-do deleted, added again and deleted again
    // appears twice.
    return sortTodos(cast<Todo>(m_deleted[IncidenceBase::TypeTodo]), sortField, sortDirection);
}

Todo::List TestCalendar::todoInstances(
    const QSharedPointer<Incidence> &todo, TodoSortField sortField, SortDirection sortDirection) const
{
    return sortTodos(cast<Todo>(instancesIn(m_stored[IncidenceBase::TypeTodo], todo)), sortField, sortDirection);
}

// ---- Journals

bool TestCalendar::addJournal(const QSharedPointer<Journal> &journal)
{
    return store(journal);
}

bool TestCalendar::deleteJournal(const QSharedPointer<Journal> &journal)
{
    return remove(journal);
}

bool TestCalendar::deleteJournalInstances(const QSharedPointer<Journal> &journal)
{
    return removeInstances(journal);
}

Journal::List TestCalendar::rawJournals(JournalSortField sortField, SortDirection sortDirection) const
{
    // The type constant must agree with the class given to cast(), because the compiler cannot
    // check that pairing.
    return sortJournals(cast<Journal>(m_stored[IncidenceBase::TypeJournal]), sortField, sortDirection);
}

Journal::List TestCalendar::rawJournalsForDate(const QDate &date) const
{
    return select<Journal>(m_stored[IncidenceBase::TypeJournal],
        [&](const QSharedPointer<Incidence> &incidence) { return dateOf(incidence) == date; });
}

QSharedPointer<Journal> TestCalendar::journal(const QString &uid, const QDateTime &recurrenceId) const
{
    return find(m_stored[IncidenceBase::TypeJournal], uid, recurrenceId).staticCast<Journal>();
}

QSharedPointer<Journal> TestCalendar::deletedJournal(const QString &uid, const QDateTime &recurrenceId) const
{
    // If the journal was deleted several times, this is the one from the latest deletion.
    return find(m_deleted[IncidenceBase::TypeJournal], uid, recurrenceId).staticCast<Journal>();
}

Journal::List TestCalendar::deletedJournals(JournalSortField sortField, SortDirection sortDirection) const
{
    return sortJournals(cast<Journal>(m_deleted[IncidenceBase::TypeJournal]), sortField, sortDirection);
}

Journal::List TestCalendar::journalInstances(
    const QSharedPointer<Incidence> &journal, JournalSortField sortField, SortDirection sortDirection) const
{
    // Searches the journal list whatever the type of the incidence passed in, so the casts stay
    // valid.
    return sortJournals(
        cast<Journal>(instancesIn(m_stored[IncidenceBase::TypeJournal], journal)), sortField, sortDirection);
}
