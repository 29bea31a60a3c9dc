#include "calendar/memorycalendar_p.h"

#include "time/logging_p.h"

#include <tempora/event.h>
#include <tempora/journal.h>
#include <tempora/todo.h>

namespace Tempora {

using namespace MemoryStore;

// ---- Adding

bool MemoryCalendar::addIncidence(const QSharedPointer<Incidence> &incidence)
{
    if (!incidence || !MemoryCalendarPrivate::storableType(incidence->type())) {
        return false;
    }
    d->file(incidence);
    notifyIncidenceAdded(incidence);
    incidence->registerObserver(this);
    setupRelations(incidence);
    setModified(true);
    return true;
}

bool MemoryCalendar::addEvent(const QSharedPointer<Event> &event)
{
    return addIncidence(event);
}

bool MemoryCalendar::addTodo(const QSharedPointer<Todo> &todo)
{
    return addIncidence(todo);
}

bool MemoryCalendar::addJournal(const QSharedPointer<Journal> &journal)
{
    return addIncidence(journal);
}

// ---- Deleting

// What is removed is the stored object: the given one when it is stored,
// else the one stored under the same uid and recurrence id. That object is
// unlinked, unregistered, announced and tracked, so that no removed incidence
// keeps a pointer to the calendar.
bool MemoryCalendar::deleteIncidence(const QSharedPointer<Incidence> &incidence)
{
    if (!incidence) {
        return false;
    }
    const IncidenceBase::IncidenceType type = incidence->type();
    StoredIncidence *stored = d->stored(incidence.data());
    if (!stored) {
        stored = d->lookup(type, incidence->uid(), incidence->recurrenceId());
    }
    const QSharedPointer<Incidence> target = stored ? stored->incidence : incidence;
    removeRelations(target);
    notifyIncidenceAboutToBeDeleted(target);
    target->unRegisterObserver(this);
    // The observers may have changed the calendar meanwhile.
    stored = d->stored(target.data());
    const bool found = stored != nullptr;
    if (found) {
        d->unfile(stored);
        setModified(true);
        if (deletionTracking()) {
            auto &deleted = d->deletedIncidences[size_t(type)];
            deleted.remove(target->uid(), target);
            deleted.insert(target->uid(), target);
        }
        if (!target->hasRecurrenceId() && target->recurs()) {
            deleteIncidenceInstances(target);
        }
    } else {
        qCWarning(logCategory) << incidence->typeStr() << " not found. uid=" << incidence->uid();
    }
    notifyIncidenceDeleted(target);
    return found;
}

bool MemoryCalendar::deleteEvent(const QSharedPointer<Event> &event)
{
    return deleteIncidence(event);
}

bool MemoryCalendar::deleteTodo(const QSharedPointer<Todo> &todo)
{
    return deleteIncidence(todo);
}

bool MemoryCalendar::deleteJournal(const QSharedPointer<Journal> &journal)
{
    return deleteIncidence(journal);
}

bool MemoryCalendar::deleteIncidenceInstances(const QSharedPointer<Incidence> &incidence)
{
    if (!incidence) {
        return false;
    }
    const int type = incidence->type();
    if (!MemoryCalendarPrivate::storableType(type)) {
        return true;
    }
    const QString uid = incidence->uid();
    QVector<QSharedPointer<Incidence>> exceptions;
    const QVector<UidEntry> *entries = d->incidences[size_t(type)].find(uid);
    for (int i = entries ? entries->size() - 1 : -1; i >= 0; --i) {
        const QSharedPointer<Incidence> &candidate = entries->at(i).stored->incidence;
        if (candidate->hasRecurrenceId()) {
            qCDebug(logCategory) << "deleting child"
                                 << ", type=" << type << ", uid=" << uid << " from calendar";
            exceptions.append(candidate);
        }
    }
    for (const QSharedPointer<Incidence> &exception : qAsConst(exceptions)) {
        deleteIncidence(exception);
    }
    return true;
}

bool MemoryCalendar::deleteEventInstances(const QSharedPointer<Event> &event)
{
    return deleteIncidenceInstances(event);
}

bool MemoryCalendar::deleteTodoInstances(const QSharedPointer<Todo> &todo)
{
    return deleteIncidenceInstances(todo);
}

bool MemoryCalendar::deleteJournalInstances(const QSharedPointer<Journal> &journal)
{
    return deleteIncidenceInstances(journal);
}

// ---- Changes of stored incidences

// The notification names the incidence only by uid and recurrence id, so
// every stored incidence answering to them leaves the date index until the
// change is over.
void MemoryCalendar::incidenceUpdate(const QString &uid, const QDateTime &recurrenceId)
{
    const QVector<StoredIncidence *> changing = d->answering(uid, recurrenceId);
    if (changing.isEmpty()) {
        return;
    }
    if (!d->incidenceBeingUpdated.isEmpty()) {
        qCWarning(logCategory) << "Incidence::update() called twice without an updated() call in between.";
    }
    d->incidenceBeingUpdated = incidence(uid, recurrenceId)->instanceIdentifier();
    for (StoredIncidence *stored : changing) {
        d->removeDateEntry(stored);
        d->updating.insert(stored);
    }
}

// Every incidence taken out before the change, and every one answering to
// (uid, recurrence id) now, is filed again from its current state: entries
// are removed before they are inserted, so none is ever filed twice, and an
// incidence whose uid or recurrence id changed is filed under the new ones.
void MemoryCalendar::incidenceUpdated(const QString &uid, const QDateTime &recurrenceId)
{
    QSet<StoredIncidence *> changed;
    changed.swap(d->updating);
    for (StoredIncidence *stored : d->answering(uid, recurrenceId)) {
        changed.insert(stored);
    }
    for (StoredIncidence *stored : qAsConst(changed)) {
        d->refile(stored);
    }
    const QSharedPointer<Incidence> updated = incidence(uid, recurrenceId);
    if (!updated) {
        return;
    }
    if (d->incidenceBeingUpdated.isEmpty()) {
        qCWarning(logCategory) << "Incidence::updated() called twice without an update() call in between.";
    }
    d->incidenceBeingUpdated.clear();
    if (d->updateLastModified) {
        updated->setLastModified(QDateTime::currentDateTimeUtc());
    }
    notifyIncidenceChanged(updated);
    setModified(true);
}

} // namespace Tempora
