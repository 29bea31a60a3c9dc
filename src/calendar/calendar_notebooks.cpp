/*
 * Sorts stored incidences into notebooks and answers which notebook an incidence belongs to and
 * whether it is visible. Three records work together: the registered ids with their visibility,
 * the objects placed under each id, and the notebook of each uid. setNotebook() updates the last
 * two together, using place() and unplace(). notebook() and isVisible() read the uid record, while
 * notebooks(), incidences() and duplicates() read the placed objects. Registration is separate:
 * placing an incidence does not check that the id is registered.
 */
#include "calendar/calendar_p.h"

#include "time/logging_p.h"

namespace Tempora {

namespace {

// The stored incidence of the same type, uid and recurrence id, or null.
QSharedPointer<Incidence> storedAs(const Calendar &calendar, const Incidence &incidence)
{
    // The type picks the lookup, so an event never resolves to a to-do that has the same uid and
    // recurrence id.
    switch (incidence.type()) {
    case IncidenceBase::TypeEvent:
        return calendar.event(incidence.uid(), incidence.recurrenceId());
    case IncidenceBase::TypeTodo:
        return calendar.todo(incidence.uid(), incidence.recurrenceId());
    case IncidenceBase::TypeJournal:
        return calendar.journal(incidence.uid(), incidence.recurrenceId());
    default:
        return {};
    }
}

} // namespace

// ---- Placement bookkeeping

void CalendarPrivate::place(const QSharedPointer<Incidence> &incidence, const QString &notebook)
{
    const auto current = incidenceNotebook.constFind(incidence.data());
    if (current != incidenceNotebook.constEnd()) {
        if (*current == notebook) {
            return;
        }
        // An object may be listed under one id only: on the way from A to B it leaves A's hash
        // before it enters B's. With an empty id this removal is the whole job.
        unplace(incidence.data());
    }
    if (notebook.isEmpty()) {
        return;
    }
    notebookIncidences[notebook].insert(incidence.data(), incidence);
    incidenceNotebook.insert(incidence.data(), notebook);
}

void CalendarPrivate::unplace(const Incidence *incidence)
{
    const auto current = incidenceNotebook.find(incidence);
    if (current == incidenceNotebook.end()) {
        return;
    }
    const auto placed = notebookIncidences.find(*current);
    if (placed != notebookIncidences.end()) {
        // This may drop the last reference to the incidence, so the pointer is not used after it.
        placed->remove(incidence);
        // An id without incidences is no longer listed by notebooks().
        if (placed->isEmpty()) {
            notebookIncidences.erase(placed);
        }
    }
    // Erased last, because the lookup above reads the notebook id through this iterator.
    incidenceNotebook.erase(current);
}

// ---- Registration

bool Calendar::addNotebook(const QString &notebook, bool isVisible)
{
    if (d->notebooks.contains(notebook)) {
        return false;
    }
    d->notebooks.insert(notebook, isVisible);
    return true;
}

bool Calendar::updateNotebook(const QString &notebook, bool isVisible)
{
    const auto found = d->notebooks.find(notebook);
    if (found == d->notebooks.end()) {
        return false;
    }
    *found = isVisible;
    return true;
}

// Drops the registration only. Placed incidences and uid entries stay, and isVisible() then
// answers true for the id, as for any unregistered one.
bool Calendar::deleteNotebook(const QString &notebook)
{
    return d->notebooks.remove(notebook) > 0;
}

bool Calendar::setDefaultNotebook(const QString &notebook)
{
    if (!d->notebooks.contains(notebook)) {
        return false;
    }
    d->defaultNotebook = notebook;
    return true;
}

QString Calendar::defaultNotebook() const
{
    return d->defaultNotebook;
}

bool Calendar::hasValidNotebook(const QString &notebook) const
{
    return d->notebooks.contains(notebook);
}

// ---- Visibility

bool Calendar::isVisible(const QString &notebook) const
{
    // An unregistered id counts as visible, and so does the empty id of an incidence without a
    // notebook, unless that id was itself registered as hidden.
    return d->notebooks.value(notebook, true);
}

bool Calendar::isVisible(const QSharedPointer<Incidence> &incidence) const
{
    // Worked out from the current notebook each time (two hash lookups), so
    // no registration, visibility change or move can leave a stale answer.
    return isVisible(notebook(incidence));
}

// ---- Placement

void Calendar::clearNotebookAssociations()
{
    // Only the placements go; registered ids, their visibility and the default notebook stay.
    d->notebookIncidences.clear();
    d->incidenceNotebook.clear();
    d->uidToNotebook.clear();
}

bool Calendar::setNotebook(const QSharedPointer<Incidence> &given, const QString &notebook)
{
    if (!given) {
        return false;
    }
    // A copy of a stored incidence stands for the stored one, which is what
    // gets placed: a copy must not be listed, nor the stored one left behind.
    const QSharedPointer<Incidence> stored = storedAs(*this, *given);
    // For an incidence that is not stored, only an empty id, which takes it out of its notebook,
    // gets past this check.
    if (!notebook.isEmpty() && !stored && !this->incidence(given->uid(), given->recurrenceId())) {
        qCWarning(logCategory) << "cannot set notebook until incidence has been added";
        return false;
    }
    const QSharedPointer<Incidence> &incidence = stored ? stored : given;
    const QString uid = incidence->uid();
    const QString old = d->uidToNotebook.value(uid);
    if (!old.isEmpty() && old != notebook) {
        // A master moves with its exceptions, which share its uid's entry.
        if (incidence->hasRecurrenceId()) {
            qCWarning(logCategory) << "cannot set notebook for child incidences";
            return false;
        }
        // On a move from A to B the exceptions go straight to B here, while the master leaves A
        // below and enters B further down. With an empty id, place() just takes the exceptions
        // out.
        for (const auto &exception : instances(incidence)) {
            d->place(exception, notebook);
        }
        // The uid entry still names the old notebook here, so notebook() called in response gives
        // the old id. The notification further down follows the change.
        notifyIncidenceChanged(incidence);
        d->unplace(incidence.data());
    }
    if (notebook.isEmpty()) {
        // Taken out of its notebook: the uid no longer names one.
        d->unplace(incidence.data());
        d->uidToNotebook.remove(uid);
        return true;
    }
    d->uidToNotebook.insert(uid, notebook);
    // Does nothing if the object is already under this id, yet the notifications below still go
    // out.
    d->place(incidence, notebook);
    qCDebug(logCategory) << "setting notebook" << notebook << "for" << uid;
    notifyIncidenceChanged(incidence);
    // Exceptions get their notebook from the same uid entry, so the answer for them may have
    // changed as well.
    for (const auto &exception : instances(incidence)) {
        notifyIncidenceChanged(exception);
    }
    return true;
}

QString Calendar::notebook(const QSharedPointer<Incidence> &incidence) const
{
    return incidence ? d->uidToNotebook.value(incidence->uid()) : QString();
}

QString Calendar::notebook(const QString &uid) const
{
    return d->uidToNotebook.value(uid);
}

QStringList Calendar::notebooks() const
{
    // Lists ids that hold at least one incidence, in no fixed order; a registered notebook with
    // nothing placed in it is absent.
    return d->notebookIncidences.keys();
}

Calendar::IncidenceList Calendar::incidences(const QString &notebook) const
{
    IncidenceList result;
    if (!notebook.isEmpty()) {
        const auto placed = d->notebookIncidences.constFind(notebook);
        if (placed != d->notebookIncidences.constEnd()) {
            result.reserve(placed->size());
            for (const auto &incidence : *placed) {
                result.append(incidence);
            }
        }
        return result;
    }
    // An empty id asks for the incidences of all notebooks. Each placed object has one entry in
    // incidenceNotebook, so its size is the number to reserve. A stored incidence without a
    // notebook is not in the result.
    result.reserve(d->incidenceNotebook.size());
    for (const auto &placed : qAsConst(d->notebookIncidences)) {
        for (const auto &incidence : placed) {
            result.append(incidence);
        }
    }
    return result;
}

// Searches placed incidences only, by equal start and summary; the given incidence is among the
// results if it is placed itself.
Calendar::IncidenceList Calendar::duplicates(const QSharedPointer<Incidence> &incidence)
{
    if (!incidence) {
        return {};
    }
    const QDateTime start = incidence->dtStart();
    const QString summary = incidence->summary();
    IncidenceList result;
    for (const auto &placed : incidences(QString())) {
        const QDateTime placedStart = placed->dtStart();
        // Date-times compare as instants, so 10:00 UTC equals 12:00 at UTC+2. Two incidences
        // without a valid start match here too.
        const bool sameStart = placedStart == start || (!placedStart.isValid() && !start.isValid());
        if (sameStart && placed->summary() == summary) {
            result.append(placed);
        }
    }
    return result;
}

} // namespace Tempora
