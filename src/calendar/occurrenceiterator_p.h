#ifndef TEMPORA_OCCURRENCEITERATOR_P_H
#define TEMPORA_OCCURRENCEITERATOR_P_H

#include <tempora/calendar.h>
#include <tempora/occurrenceiterator.h>

#include <QVector>

namespace Tempora {

namespace OccurrenceWalk {

// One entry of the iterator: the incidence standing for the occurrence, the
// occurrence's date-time in the master's recurrence, its start and its end.
struct Occurrence
{
    QSharedPointer<Incidence> incidence;
    QDateTime recurrenceId;
    QDateTime startDate;
    QDateTime endDate;
};

// What the expansion reads besides the incidences themselves. The range's
// instants and dates are computed once: converting a date-time in a named
// zone costs far more than comparing numbers.
struct Context
{
    Context(const Calendar &calendar, const QDateTime &start, const QDateTime &end);

    const Calendar &calendar;
    const QDateTime start;
    const QDateTime end;
    const qint64 startMSecs;
    const qint64 endMSecs;
    // The range's first and last dates, in the zone of its start.
    const QDate firstDate;
    const QDate lastDate;
    // The calendar's filter hides done to-dos: past occurrences of a
    // recurring to-do, and exceptions of a completed one, are left out.
    const bool hideDoneTodos;
};

// Whether the occurrence overlaps the range: it begins within it, or before
// it and ends after the range start. All-day occurrences are compared by
// their dates with the range's dates in the zone of its start.
bool touchesRange(const Context &context, const Occurrence &occurrence);

// Appends the occurrences of a recurring incidence that touch the range.
void appendRecurring(
    const Context &context, const QSharedPointer<Incidence> &incidence, QVector<Occurrence> &occurrences);

} // namespace OccurrenceWalk

class OccurrenceIteratorPrivate
{
public:
    explicit OccurrenceIteratorPrivate(
        OccurrenceIterator *iterator, const QDateTime &rangeStart, const QDateTime &rangeEnd);

    // Whether the range holds anything at all.
    bool isValidRange() const;
    // The calendar's events, to-dos and journals of the range, filtered.
    Calendar::IncidenceList collect(const Calendar &calendar) const;
    void expand(const Calendar &calendar, const Calendar::IncidenceList &incidences);

    OccurrenceIterator *const q;
    const QDateTime start;
    const QDateTime end;
    QVector<OccurrenceWalk::Occurrence> occurrenceList;
    // The index of the entry next() makes current.
    int nextIndex = 0;
    OccurrenceWalk::Occurrence current;
};

} // namespace Tempora

#endif
