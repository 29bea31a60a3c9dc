#ifndef TEMPORA_OCCURRENCEITERATOR_H
#define TEMPORA_OCCURRENCEITERATOR_H

#include <tempora/tempora_export.h>

#include <QDateTime>
#include <QSharedPointer>

namespace Tempora {

class OccurrenceIteratorPrivate;

class Calendar;
class Incidence;

/**
 * Walks the occurrences of a calendar's incidences, or of one incidence,
 * that touch a range of date-times. Each step yields the incidence standing
 * for the occurrence (the master, or the exception replacing it), the
 * occurrence's recurrence id (null for an incidence that does not recur),
 * its start and its end.
 *
 * Every occurrence is found when the iterator is built; iterating only walks
 * that list, which is not refreshed when the calendar changes later. The
 * entries come in the order of the calendar's merged incidence list (events,
 * to-dos, journals) and, within one incidence, in the order of its
 * occurrences; they are neither sorted nor limited beyond what the
 * recurrence engine's own work limits give.
 *
 * A recurring incidence contributes the occurrences whose recurrence id lies
 * in the range, plus those that start before the range and reach into it,
 * and exceptions moved into the range from elsewhere. Incidences that do not
 * recur are reported as the calendar's date queries select them.
 */
class TEMPORA_EXPORT OccurrenceIterator
{
public:
    /**
     * The occurrences of every incidence of the calendar in the range, through
     * the calendar's filter. An invalid range, or one ending before it
     * starts, gives no occurrence.
     */
    OccurrenceIterator(const Calendar &calendar, const QDateTime &start, const QDateTime &end);
    /**
     * The occurrences of one incidence in the range. The calendar's filter is
     * not applied to the incidence itself (it still decides which to-do
     * occurrences count as done). A null incidence gives no occurrence, and
     * so does an exception: exceptions are reached through their master.
     */
    OccurrenceIterator(const Calendar &calendar, const QSharedPointer<Incidence> &incidence, const QDateTime &start,
        const QDateTime &end);
    ~OccurrenceIterator();

    OccurrenceIterator(const OccurrenceIterator &) = delete;
    OccurrenceIterator &operator=(const OccurrenceIterator &) = delete;

    /** Whether an entry remains after the current one. */
    bool hasNext() const;
    /** Makes the next entry current; with no entry left, the current entry stays. */
    void next();

    /** The incidence of the current entry; null before the first next(). */
    QSharedPointer<Incidence> incidence() const;
    QDateTime occurrenceStartDate() const;
    /** Null when the incidence has no end. */
    QDateTime occurrenceEndDate() const;
    /** The occurrence's date-time in the master's recurrence; null for an incidence that does not recur. */
    QDateTime recurrenceId() const;

private:
    OccurrenceIteratorPrivate *const d;
};

} // namespace Tempora

#endif
