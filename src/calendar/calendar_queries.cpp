/*
 * Answers calendar-wide requests by combining the separate calls for events, to-dos and journals.
 * Adding and deleting go through a visitor, so the incidence's own type picks the typed method.
 * The filtered queries first fetch the matching raw list and then let d->filter take entries out
 * of that local copy, so they need d->filter to be set, and a changed filter shows in the next
 * call. Merged lists hold events first, then to-dos, then journals.
 */
#include "calendar/calendar_p.h"

#include <tempora/visitor.h>

#include <QSet>

namespace Tempora {

namespace {

// Hands an incidence to the typed add of its type.
class AddVisitor : public Visitor
{
public:
    explicit AddVisitor(Calendar *calendar)
        : m_calendar(calendar)
    {
    }
    bool visit(const QSharedPointer<Event> &event) override { return m_calendar->addEvent(event); }
    bool visit(const QSharedPointer<Todo> &todo) override { return m_calendar->addTodo(todo); }
    bool visit(const QSharedPointer<Journal> &journal) override { return m_calendar->addJournal(journal); }
    // Free/busy objects have no typed add here, so addIncidence reports false for them.
    bool visit(const QSharedPointer<FreeBusy> &) override { return false; }

private:
    // Not owned; the visitor is a local of addIncidence and does not outlive the call.
    Calendar *m_calendar;
};

// Hands an incidence to the typed delete of its type and keeps its result.
class DeleteVisitor : public Visitor
{
public:
    explicit DeleteVisitor(Calendar *calendar)
        : m_calendar(calendar)
    {
    }
    bool visit(const QSharedPointer<Event> &event) override { return m_calendar->deleteEvent(event); }
    bool visit(const QSharedPointer<Todo> &todo) override { return m_calendar->deleteTodo(todo); }
    bool visit(const QSharedPointer<Journal> &journal) override { return m_calendar->deleteJournal(journal); }
    bool visit(const QSharedPointer<FreeBusy> &) override { return false; }

private:
    Calendar *m_calendar;
};

} // namespace

// Returns the result of the typed add that accept reaches through the visitor, or false for a null
// incidence.
bool Calendar::addIncidence(const QSharedPointer<Incidence> &incidence)
{
    if (!incidence) {
        return false;
    }
    AddVisitor visitor(this);
    return incidence->accept(visitor, incidence);
}

// Wraps the typed delete in a beginChange and endChange pair. A null incidence or a refused
// beginChange returns false before anything is deleted, and endChange is then not called.
bool Calendar::deleteIncidence(const QSharedPointer<Incidence> &incidence)
{
    if (!incidence || !beginChange(incidence)) {
        return false;
    }
    DeleteVisitor visitor(this);
    const bool deleted = incidence->accept(visitor, incidence);
    // Runs whether or not the delete succeeded, so a successful beginChange is matched on both
    // outcomes.
    endChange(incidence);
    return deleted;
}

// ---- Lookups

QSharedPointer<Incidence> Calendar::incidence(const QString &uid, const QDateTime &recurrenceId) const
{
    // The order decides when types share a uid: an event hides a to-do, and a to-do hides a
    // journal, with the same uid and recurrence id.
    if (QSharedPointer<Incidence> found = event(uid, recurrenceId)) {
        return found;
    }
    if (QSharedPointer<Incidence> found = todo(uid, recurrenceId)) {
        return found;
    }
    return journal(uid, recurrenceId);
}

// Searches the deleted incidences in the same type order as incidence(), and returns null when
// none of the three has a match.
QSharedPointer<Incidence> Calendar::deleted(const QString &uid, const QDateTime &recurrenceId) const
{
    if (QSharedPointer<Incidence> found = deletedEvent(uid, recurrenceId)) {
        return found;
    }
    if (QSharedPointer<Incidence> found = deletedTodo(uid, recurrenceId)) {
        return found;
    }
    return deletedJournal(uid, recurrenceId);
}

// Scans all raw incidences, so matches that the filter would hide are included. The cost grows
// with the size of the calendar, as there is no index by scheduling id.
Calendar::IncidenceList Calendar::incidencesFromSchedulingID(const QString &id) const
{
    IncidenceList result;
    for (const auto &incidence : rawIncidences()) {
        if (incidence->schedulingID() == id) {
            result.append(incidence);
        }
    }
    return result;
}

// Stops at the first match in merged order, so with several matches an event wins over a to-do or
// journal.
QSharedPointer<Incidence> Calendar::incidenceFromSchedulingID(const QString &id) const
{
    for (const auto &incidence : rawIncidences()) {
        if (incidence->schedulingID() == id) {
            return incidence;
        }
    }
    return {};
}

Calendar::IncidenceList Calendar::instances(const QSharedPointer<Incidence> &incidence) const
{
    if (!incidence) {
        return {};
    }
    // Only the list of the incidence's own type is filled. The merge with two empty lists serves
    // to turn the typed list into an IncidenceList; other types give an empty result.
    switch (incidence->type()) {
    case IncidenceBase::TypeEvent:
        return mergeIncidenceList(eventInstances(incidence, EventSortNone, SortAscending), {}, {});
    case IncidenceBase::TypeTodo:
        return mergeIncidenceList({}, todoInstances(incidence, TodoSortNone, SortAscending), {});
    case IncidenceBase::TypeJournal:
        return mergeIncidenceList({}, {}, journalInstances(incidence, JournalSortNone, SortAscending));
    default:
        return {};
    }
}

// ---- Merged, raw and filtered queries

Calendar::IncidenceList Calendar::mergeIncidenceList(
    const Event::List &events, const Todo::List &todos, const Journal::List &journals)
{
    IncidenceList result;
    // Reserves the final size once: 3 events, 2 to-dos and 1 journal need room for 6 entries.
    result.reserve(events.size() + todos.size() + journals.size());
    for (const auto &event : events) {
        result.append(event);
    }
    for (const auto &todo : todos) {
        result.append(todo);
    }
    for (const auto &journal : journals) {
        result.append(journal);
    }
    return result;
}

Calendar::IncidenceList Calendar::incidences() const
{
    return mergeIncidenceList(events(EventSortNone, SortAscending), todos(TodoSortNone, SortAscending),
        journals(JournalSortNone, SortAscending));
}

Calendar::IncidenceList Calendar::incidences(const QDate &date) const
{
    // Only the event query takes a zone, and the default-constructed QTimeZone passed here is an
    // invalid one, so no particular zone is requested.
    return mergeIncidenceList(events(date, QTimeZone(), EventSortNone, SortAscending), todos(date), journals(date));
}

// Bypasses the filter, which is why the scheduling id lookups and categories() see every stored
// incidence that the raw queries return.
Calendar::IncidenceList Calendar::rawIncidences() const
{
    return mergeIncidenceList(rawEvents(EventSortNone, SortAscending), rawTodos(TodoSortNone, SortAscending),
        rawJournals(JournalSortNone, SortAscending));
}

Event::List Calendar::events(EventSortField sortField, SortDirection sortDirection) const
{
    Event::List list = rawEvents(sortField, sortDirection);
    // The filter works in place and keeps the remaining entries in their order, so sorting before
    // filtering is enough.
    d->filter->apply(&list);
    return list;
}

Event::List Calendar::events(
    const QDate &date, const QTimeZone &zone, EventSortField sortField, SortDirection sortDirection) const
{
    Event::List list = rawEventsForDate(date, zone, sortField, sortDirection);
    d->filter->apply(&list);
    return list;
}

Event::List Calendar::events(const QDateTime &dt) const
{
    // Only the date and the zone of dt are used. 09:00 and 17:00 on the same day give the same
    // list.
    return events(dt.date(), dt.timeZone(), EventSortNone, SortAscending);
}

Event::List Calendar::events(const QDate &start, const QDate &end, const QTimeZone &zone, bool inclusive) const
{
    Event::List list = rawEvents(start, end, zone, inclusive);
    d->filter->apply(&list);
    return list;
}

Todo::List Calendar::todos(TodoSortField sortField, SortDirection sortDirection) const
{
    Todo::List list = rawTodos(sortField, sortDirection);
    d->filter->apply(&list);
    return list;
}

Todo::List Calendar::todos(const QDate &date) const
{
    Todo::List list = rawTodosForDate(date);
    d->filter->apply(&list);
    return list;
}

Todo::List Calendar::todos(const QDate &start, const QDate &end, const QTimeZone &zone, bool inclusive) const
{
    Todo::List list = rawTodos(start, end, zone, inclusive);
    d->filter->apply(&list);
    return list;
}

Journal::List Calendar::journals(JournalSortField sortField, SortDirection sortDirection) const
{
    Journal::List list = rawJournals(sortField, sortDirection);
    d->filter->apply(&list);
    return list;
}

Journal::List Calendar::journals(const QDate &date) const
{
    Journal::List list = rawJournalsForDate(date);
    d->filter->apply(&list);
    return list;
}

// Collects each category once, in order of first appearance: incidences with "Work, Home" and
// "Home, Gym" give Work, Home, Gym. The set makes the duplicate check cheap, while the list keeps
// the order that a set would lose.
QStringList Calendar::categories() const
{
    QStringList result;
    QSet<QString> seen;
    for (const auto &incidence : rawIncidences()) {
        for (const QString &category : incidence->categories()) {
            if (!seen.contains(category)) {
                seen.insert(category);
                result.append(category);
            }
        }
    }
    return result;
}

QVector<QSharedPointer<Alarm>> Calendar::alarmsTo(const QDateTime &to) const
{
    // The range needs a lower bound, so it starts at midnight local time on 1 January 1900; alarms
    // before that are outside the requested range.
    return alarms(QDateTime(QDate(1900, 1, 1), QTime(0, 0)), to, false);
}

} // namespace Tempora
