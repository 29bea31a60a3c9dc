/*
 * Implements a calendar whose incidences live in memory, as a thin layer over
 * MemoryCalendarPrivate, which keeps the records. Lookups ask it for a record by type, uid and
 * recurrence id and cast the result to the matching class. close() empties the store together with
 * the notebook and relation records of the base class, and the destructor runs it too.
 */
#include "calendar/memorycalendar_p.h"

#include <tempora/event.h>
#include <tempora/journal.h>
#include <tempora/todo.h>

namespace Tempora {

using namespace MemoryStore;

MemoryCalendar::MemoryCalendar(const QTimeZone &zone)
    : Calendar(zone)
    , d(new MemoryCalendarPrivate(this))
{
}

MemoryCalendar::MemoryCalendar(const QByteArray &timeZoneId)
    : Calendar(timeZoneId)
    , d(new MemoryCalendarPrivate(this))
{
}

MemoryCalendar::~MemoryCalendar()
{
    // Must come before the delete, since close() works on the private object.
    close();
    delete d;
}

void MemoryCalendar::close()
{
    // Observers stay switched off until the calendar is empty and marked unmodified.
    setObserversEnabled(false);
    for (int type = 0; type < IncidenceBase::TypeFreeBusy; ++type) {
        d->incidences[size_t(type)].forEach([this](const StoredIncidence *record) {
            notifyIncidenceAboutToBeDeleted(record->incidence);
            // An incidence may outlive the calendar if someone else holds a pointer to it;
            // unregistering keeps it from calling back into this object. The records are needed
            // for this, so they are cleared only afterwards.
            record->incidence->unRegisterObserver(this);
        });
    }
    d->clear();
    d->incidenceBeingUpdated.clear();
    clearNotebookAssociations();
    clearRelations();
    setModified(false);
    setObserversEnabled(true);
}

void MemoryCalendar::doSetTimeZone(const QTimeZone &zone)
{
    // Stored first, so that the refiling runs with the new zone in place.
    d->zone = zone;
    d->refileDates();
}

// ---- Lookups

QSharedPointer<Event> MemoryCalendar::event(const QString &uid, const QDateTime &recurrenceId) const
{
    const StoredIncidence *stored = d->lookup(IncidenceBase::TypeEvent, uid, recurrenceId);
    // The static cast relies on the lookup being limited to events; the to-do and journal versions
    // work alike.
    return stored ? stored->incidence.staticCast<Event>() : QSharedPointer<Event>();
}

QSharedPointer<Todo> MemoryCalendar::todo(const QString &uid, const QDateTime &recurrenceId) const
{
    const StoredIncidence *stored = d->lookup(IncidenceBase::TypeTodo, uid, recurrenceId);
    return stored ? stored->incidence.staticCast<Todo>() : QSharedPointer<Todo>();
}

QSharedPointer<Journal> MemoryCalendar::journal(const QString &uid, const QDateTime &recurrenceId) const
{
    const StoredIncidence *stored = d->lookup(IncidenceBase::TypeJournal, uid, recurrenceId);
    return stored ? stored->incidence.staticCast<Journal>() : QSharedPointer<Journal>();
}

QSharedPointer<Event> MemoryCalendar::deletedEvent(const QString &uid, const QDateTime &recurrenceId) const
{
    // With deletion tracking off the answer is null, without a look at the deleted incidences.
    if (!deletionTracking()) {
        return QSharedPointer<Event>();
    }
    return d->lookupDeleted(IncidenceBase::TypeEvent, uid, recurrenceId).staticCast<Event>();
}

QSharedPointer<Todo> MemoryCalendar::deletedTodo(const QString &uid, const QDateTime &recurrenceId) const
{
    if (!deletionTracking()) {
        return QSharedPointer<Todo>();
    }
    return d->lookupDeleted(IncidenceBase::TypeTodo, uid, recurrenceId).staticCast<Todo>();
}

QSharedPointer<Journal> MemoryCalendar::deletedJournal(const QString &uid, const QDateTime &recurrenceId) const
{
    if (!deletionTracking()) {
        return QSharedPointer<Journal>();
    }
    return d->lookupDeleted(IncidenceBase::TypeJournal, uid, recurrenceId).staticCast<Journal>();
}

QSharedPointer<Incidence> MemoryCalendar::instance(const QString &identifier) const
{
    const StoredIncidence *stored = d->incidencesByIdentifier.value(identifier);
    // An unknown identifier gives null.
    return stored ? stored->incidence : QSharedPointer<Incidence>();
}

// ---- Settings

bool MemoryCalendar::updateLastModifiedOnChange() const
{
    return d->updateLastModified;
}

void MemoryCalendar::setUpdateLastModifiedOnChange(bool update)
{
    d->updateLastModified = update;
}

void MemoryCalendar::virtual_hook(int id, void *data)
{
    // No id is handled here, so a call has no effect.
    Q_UNUSED(id);
    Q_UNUSED(data);
}

} // namespace Tempora
