/*
 * Records a calendar's state before a file is read into it, and puts that state back on request.
 * The constructor copies what it needs at once, and restore() compares the calendar with those
 * copies and changes only what differs, apart from the modified flag, which it always sets.
 * Incidences come back before notebooks, since a notebook can only be compared and set for
 * incidences that are stored again.
 */
#include "formats/calendarsnapshot_p.h"

#include <tempora/calendar.h>

#include <QSet>

namespace Tempora {
namespace Storage {

namespace {

// Built anew at each call, so the result reflects the removals made just before it.
QSet<const Incidence *> storedIncidences(const Calendar &calendar)
{
    QSet<const Incidence *> stored;
    const QVector<QSharedPointer<Incidence>> incidences = calendar.rawIncidences();
    for (const QSharedPointer<Incidence> &incidence : incidences) {
        stored.insert(incidence.data());
    }
    return stored;
}

} // namespace

CalendarSnapshot::CalendarSnapshot(const QSharedPointer<Calendar> &calendar, const QString &fileName)
    : m_calendar(calendar)
    , m_incidences(calendar->rawIncidences())
    , m_fileName(fileName)
    , m_fileNotebook(calendar->hasValidNotebook(fileName))
    , m_customProperties(calendar->customProperties())
    , m_timeZone(calendar->timeZone())
    , m_modified(calendar->isModified())
{
    // One notebook is appended per incidence, in the same order, because restoreNotebooks() pairs
    // the two lists by index.
    m_incidenceNotebooks.reserve(m_incidences.size());
    for (const QSharedPointer<Incidence> &incidence : qAsConst(m_incidences)) {
        m_incidenceNotebooks.append(calendar->notebook(incidence));
    }
}

void CalendarSnapshot::restore() const
{
    restoreIncidences();
    restoreNotebooks();
    if (m_calendar->customProperties() != m_customProperties) {
        m_calendar->setCustomProperties(m_customProperties);
    }
    if (m_calendar->timeZone() != m_timeZone) {
        m_calendar->setTimeZone(m_timeZone);
    }
    // Comes last, so the flag ends at its recorded value whatever the steps above did to it.
    m_calendar->setModified(m_modified);
}

// The added ones go first: removing an added recurring incidence also
// removes the exceptions stored under its uid, which the second pass then
// brings back when they were there before.
void CalendarSnapshot::restoreIncidences() const
{
    // Incidences are told apart by address, not by uid. The snapshot's shared pointers keep the
    // old objects alive, so no newly read incidence can reuse one of these addresses. Example:
    // with A and B before, and A and C now, the first loop deletes C and the second adds B.
    QSet<const Incidence *> before;
    for (const QSharedPointer<Incidence> &incidence : qAsConst(m_incidences)) {
        before.insert(incidence.data());
    }
    const bool tracking = m_calendar->deletionTracking();
    m_calendar->setDeletionTracking(false);
    // A list of its own, so deleting from the calendar does not disturb the loop.
    const QVector<QSharedPointer<Incidence>> now = m_calendar->rawIncidences();
    for (const QSharedPointer<Incidence> &incidence : now) {
        if (!before.contains(incidence.data())) {
            m_calendar->deleteIncidence(incidence);
        }
    }
    m_calendar->setDeletionTracking(tracking);
    const QSet<const Incidence *> stored = storedIncidences(*m_calendar);
    for (const QSharedPointer<Incidence> &incidence : qAsConst(m_incidences)) {
        if (!stored.contains(incidence.data())) {
            m_calendar->addIncidence(incidence);
        }
    }
}

// Exceptions follow their master's notebook, so only masters are moved.
void CalendarSnapshot::restoreNotebooks() const
{
    for (int i = 0; i < m_incidences.size(); ++i) {
        const QSharedPointer<Incidence> &incidence = m_incidences.at(i);
        const QString &notebook = m_incidenceNotebooks.at(i);
        if (!incidence->hasRecurrenceId() && m_calendar->notebook(incidence) != notebook) {
            m_calendar->setNotebook(incidence, notebook);
        }
    }
    // Done after the moves, when the masters of the snapshot have been set back to their own
    // notebooks.
    if (!m_fileNotebook) {
        m_calendar->deleteNotebook(m_fileName);
    }
}

} // namespace Storage
} // namespace Tempora
