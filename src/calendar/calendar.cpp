/*
 * Keeps the shared state of a calendar in one private object: identity, time zone, filter,
 * modified flag and observer list. Property setters store the value and then emit a signal, most
 * of them only when the value differs. Changes to incidences reach the observers through the
 * notify methods, which stay silent while observers are disabled; additions also feed the list of
 * time zones in use. Storage operations such as save() and beginChange() have defaults here that
 * do nothing and report success.
 */
#include "calendar/calendar_p.h"

#include "time/logging_p.h"

namespace Tempora {

// The constructors and zone setters pass the zones they are given through here, so the calendar
// does not store an invalid zone handed in by a caller.
QTimeZone validZoneOrSystem(const QTimeZone &zone)
{
    return zone.isValid() ? zone : QTimeZone::systemTimeZone();
}

// The filter pointer starts out borrowing the object held by defaultFilter, so defaultFilter must
// be declared before filter in the class: members are initialised in declaration order, whatever
// the order of this list.
CalendarPrivate::CalendarPrivate(const QTimeZone &zone)
    : owner(QStringLiteral("Unknown Name"), QStringLiteral("unknown@nowhere.invalid"))
    , timeZone(validZoneOrSystem(zone))
    , defaultFilter(new CalFilter)
    , filter(defaultFilter.get())
{
    defaultFilter->setEnabled(false);
}

Calendar::CalendarObserver::~CalendarObserver() = default;

// The observer callbacks have empty bodies, so an observer overrides just the ones it needs.
void Calendar::CalendarObserver::calendarModified(bool, Calendar *)
{
}

void Calendar::CalendarObserver::calendarIncidenceAdded(const QSharedPointer<Incidence> &)
{
}

void Calendar::CalendarObserver::calendarIncidenceChanged(const QSharedPointer<Incidence> &)
{
}

void Calendar::CalendarObserver::calendarIncidenceAboutToBeDeleted(const QSharedPointer<Incidence> &)
{
}

void Calendar::CalendarObserver::calendarIncidenceDeleted(const QSharedPointer<Incidence> &, const Calendar *)
{
}

void Calendar::CalendarObserver::calendarIncidenceAdditionCanceled(const QSharedPointer<Incidence> &)
{
}

Calendar::Calendar(const QTimeZone &zone)
    : d(new CalendarPrivate(zone))
{
}

Calendar::Calendar(const QByteArray &timeZoneId)
    : d(new CalendarPrivate(QTimeZone::systemTimeZone()))
{
    // Within a constructor this ends in the empty doSetTimeZone() of this class; an override in a
    // derived class is not reached yet.
    setTimeZoneId(timeZoneId);
}

Calendar::~Calendar()
{
    // The filter in effect at destruction belongs to the calendar.
    if (d->filter != d->defaultFilter.get()) {
        // The default filter is left out because its smart pointer in the private object frees it.
        // A filter passed to setFilter() must therefore be allocated with new and not be deleted
        // by its creator while it is still set here.
        delete d->filter;
    }
    delete d;
}

// ---- Identity and properties

QString Calendar::productId() const
{
    return d->productId;
}

void Calendar::setProductId(const QString &productId)
{
    d->productId = productId;
}

Person Calendar::owner() const
{
    return d->owner;
}

// Unlike a new id or name, a new owner also marks the calendar modified, and does so before the
// signal goes out.
void Calendar::setOwner(const Person &owner)
{
    if (owner == d->owner) {
        return;
    }
    d->owner = owner;
    setModified(true);
    Q_EMIT ownerChanged();
}

QString Calendar::id() const
{
    return d->id;
}

void Calendar::setId(const QString &id)
{
    if (id == d->id) {
        return;
    }
    d->id = id;
    Q_EMIT idChanged();
}

QString Calendar::name() const
{
    return d->name;
}

void Calendar::setName(const QString &name)
{
    if (name == d->name) {
        return;
    }
    d->name = name;
    Q_EMIT nameChanged();
}

QIcon Calendar::icon() const
{
    return d->icon;
}

void Calendar::setIcon(const QIcon &icon)
{
    // No test for an equal value here, since QIcon has no equality operator; each call emits the
    // signal.
    d->icon = icon;
    Q_EMIT iconChanged();
}

AccessMode Calendar::accessMode() const
{
    return d->accessMode;
}

void Calendar::setAccessMode(AccessMode mode)
{
    if (mode == d->accessMode) {
        return;
    }
    d->accessMode = mode;
    Q_EMIT accessModeChanged();
}

bool Calendar::isLoading() const
{
    return d->isLoading;
}

void Calendar::setIsLoading(bool isLoading)
{
    if (isLoading == d->isLoading) {
        return;
    }
    d->isLoading = isLoading;
    Q_EMIT isLoadingChanged();
}

// ---- Time zone

void Calendar::setTimeZone(const QTimeZone &zone)
{
    d->timeZone = validZoneOrSystem(zone);
    doSetTimeZone(d->timeZone);
}

// An id the system does not know selects the system zone instead of failing, so a caller that must
// know whether its id was accepted has to compare timeZoneId() afterwards.
void Calendar::setTimeZoneId(const QByteArray &timeZoneId)
{
    if (timeZoneId == "UTC") {
        d->timeZone = QTimeZone::utc();
    } else if (QTimeZone::isTimeZoneIdAvailable(timeZoneId)) {
        d->timeZone = validZoneOrSystem(QTimeZone(timeZoneId));
    } else {
        d->timeZone = QTimeZone::systemTimeZone();
    }
    doSetTimeZone(d->timeZone);
}

QTimeZone Calendar::timeZone() const
{
    return d->timeZone;
}

QByteArray Calendar::timeZoneId() const
{
    return d->timeZone.id();
}

void Calendar::shiftTimes(const QTimeZone &oldZone, const QTimeZone &newZone)
{
    // The calendar's own zone changes first, so timeZone() already gives the new one while the
    // incidences are being shifted.
    setTimeZone(newZone);
    // Every stored incidence moves, also those the filter in effect hides.
    for (const auto &event : rawEvents(EventSortNone, SortAscending)) {
        event->shiftTimes(oldZone, newZone);
    }
    for (const auto &todo : rawTodos(TodoSortNone, SortAscending)) {
        todo->shiftTimes(oldZone, newZone);
    }
    for (const auto &journal : rawJournals(JournalSortNone, SortAscending)) {
        journal->shiftTimes(oldZone, newZone);
    }
}

QVector<QTimeZone> Calendar::timeZones() const
{
    return d->timeZones;
}

// Hook for derived classes, called after the zone has been stored: the argument equals what
// timeZone() returns by then.
void Calendar::doSetTimeZone(const QTimeZone &)
{
}

// ---- Modified flag and observers

bool Calendar::isModified() const
{
    return d->modified;
}

void Calendar::setModified(bool modified)
{
    // An unchanged value normally ends here; a set newObserver lets one such call through to the
    // observers and is then cleared.
    if (modified == d->modified && !d->newObserver) {
        return;
    }
    d->newObserver = false;
    // Observers run before the flag is stored, so isModified() still gives the old value inside
    // the callback; the new one is the argument.
    d->forEachObserver([&](CalendarObserver *observer) { observer->calendarModified(modified, this); });
    d->modified = modified;
}

void Calendar::registerObserver(CalendarObserver *observer)
{
    if (!observer) {
        return;
    }
    if (d->observers.contains(observer)) {
        d->newObserver = true;
    } else {
        d->observers.append(observer);
    }
}

void Calendar::unregisterObserver(CalendarObserver *observer)
{
    if (observer) {
        d->observers.removeAll(observer);
    }
}

void Calendar::setObserversEnabled(bool enabled)
{
    // Silences the incidence notifications only: setModified() does not look at this flag.
    d->observersEnabled = enabled;
}

// With observers disabled the method returns before the zones are collected, so incidences added
// meanwhile do not contribute to timeZones().
void Calendar::notifyIncidenceAdded(const QSharedPointer<Incidence> &incidence)
{
    if (!incidence || !d->observersEnabled) {
        return;
    }
    d->forEachObserver([&](CalendarObserver *observer) { observer->calendarIncidenceAdded(incidence); });
    // Collect the zones the writer needs when the calendar holds nothing.
    d->collectZone(incidence->dateTime(IncidenceBase::RoleStartTimeZone));
    d->collectZone(incidence->dateTime(IncidenceBase::RoleEndTimeZone));
}

// Adds a zone at most once and leaves out UTC. An event from Europe/Berlin to Asia/Tokyo adds two
// entries; a later one wholly in Europe/Berlin adds none.
void CalendarPrivate::collectZone(const QDateTime &dateTime)
{
    if (!dateTime.isValid() || dateTime.timeSpec() == Qt::UTC) {
        return;
    }
    // Building the system zone is costly and every local date-time has it:
    // it is looked at once.
    if (dateTime.timeSpec() == Qt::LocalTime) {
        if (localZoneCollected) {
            return;
        }
        localZoneCollected = true;
    }
    const QTimeZone zone = dateTime.timeZone();
    // UTC is tested again because a date-time can carry it as a time zone object, which the
    // timeSpec() test above does not catch.
    if (zone != QTimeZone::utc() && !timeZones.contains(zone)) {
        timeZones.append(zone);
    }
}

void Calendar::notifyIncidenceChanged(const QSharedPointer<Incidence> &incidence)
{
    if (!incidence || !d->observersEnabled) {
        return;
    }
    d->forEachObserver([&](CalendarObserver *observer) { observer->calendarIncidenceChanged(incidence); });
}

void Calendar::notifyIncidenceAboutToBeDeleted(const QSharedPointer<Incidence> &incidence)
{
    if (!incidence || !d->observersEnabled) {
        return;
    }
    d->forEachObserver([&](CalendarObserver *observer) { observer->calendarIncidenceAboutToBeDeleted(incidence); });
}

void Calendar::notifyIncidenceDeleted(const QSharedPointer<Incidence> &incidence)
{
    if (!incidence) {
        return;
    }
    // A deleted incidence leaves its notebook, whether or not anyone listens;
    // the uid keeps its notebook so that the deletion can be stored there.
    d->unplace(incidence.data());
    // This test must stay below the unplacing; merged into the null check above, as in the other
    // notify methods, it would leave deleted incidences in their notebooks while observers are
    // disabled.
    if (!d->observersEnabled) {
        return;
    }
    d->forEachObserver([&](CalendarObserver *observer) { observer->calendarIncidenceDeleted(incidence, this); });
}

void Calendar::notifyIncidenceAdditionCanceled(const QSharedPointer<Incidence> &incidence)
{
    if (!incidence || !d->observersEnabled) {
        return;
    }
    d->forEachObserver([&](CalendarObserver *observer) { observer->calendarIncidenceAdditionCanceled(incidence); });
}

void Calendar::incidenceUpdated(const QString &uid, const QDateTime &recurrenceId)
{
    const QSharedPointer<Incidence> changed = incidence(uid, recurrenceId);
    if (!changed) {
        return;
    }
    // Stamped before the notification so that observers see the new time. An unknown uid and
    // recurrence id has already returned, leaving the modified flag alone.
    changed->setLastModified(QDateTime::currentDateTimeUtc());
    notifyIncidenceChanged(changed);
    setModified(true);
}

void Calendar::customPropertyUpdated()
{
    setModified(true);
}

// ---- Filter

void Calendar::setFilter(CalFilter *filter)
{
    // Null brings back the default filter, so the pointer in effect is never null. The filter
    // being replaced is not deleted: it belongs to the caller again, and only the one set at
    // destruction is freed by the calendar.
    d->filter = filter ? filter : d->defaultFilter.get();
    Q_EMIT filterChanged();
}

CalFilter *Calendar::filter() const
{
    return d->filter;
}

// ---- Flags and defaults of the virtual operations

bool Calendar::batchAdding() const
{
    return d->batchAdding;
}

void Calendar::startBatchAdding()
{
    // A plain flag, not a counter: after two starts, a single endBatchAdding() ends the batch.
    d->batchAdding = true;
}

void Calendar::endBatchAdding()
{
    d->batchAdding = false;
}

void Calendar::setDeletionTracking(bool tracking)
{
    d->deletionTracking = tracking;
}

bool Calendar::deletionTracking() const
{
    return d->deletionTracking;
}

bool Calendar::save()
{
    return true;
}

bool Calendar::reload()
{
    return true;
}

bool Calendar::isSaving() const
{
    return false;
}

bool Calendar::beginChange(const QSharedPointer<Incidence> &)
{
    return true;
}

bool Calendar::endChange(const QSharedPointer<Incidence> &)
{
    return true;
}

void Calendar::virtual_hook(int, void *)
{
}

} // namespace Tempora
