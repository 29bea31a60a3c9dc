#include "calendar/occurrenceiterator_p.h"

#include <tempora/calfilter.h>

namespace Tempora {

using OccurrenceWalk::Occurrence;

namespace {

// The date of a journal as the range sees it: an all-day date is floating
// and keeps its own date; a timed one is seen in the zone of the range start.
QDate journalDate(const QSharedPointer<Journal> &journal, const QTimeZone &zone)
{
    const QDateTime start = journal->dtStart();
    // A timed journal at 23:30 UTC on 1 May counts as 2 May when the range starts in a UTC+2 zone;
    // an all-day one dated 1 May stays on 1 May.
    return journal->allDay() ? start.date() : start.toTimeZone(zone).date();
}

// The journals of the dates from first to last. A recurring journal is kept
// whatever its start: its occurrences are tested when it is expanded.
Journal::List journalsIn(const Journal::List &journals, const QDate &first, const QDate &last, const QTimeZone &zone)
{
    Journal::List result;
    for (const QSharedPointer<Journal> &journal : journals) {
        // This test comes first, so a recurring journal without a valid start is dropped too.
        if (!journal->dtStart().isValid()) {
            continue;
        }
        const QDate date = journalDate(journal, zone);
        if (journal->recurs() || (first <= date && date <= last)) {
            result.append(journal);
        }
    }
    return result;
}

bool hidesDoneTodos(const Calendar &calendar)
{
    const CalFilter *filter = calendar.filter();
    return filter && filter->isEnabled() && (filter->criteria() & CalFilter::HideDoneTodos);
}

// The entry of an incidence that does not recur, when it overlaps the range.
// The calendar's date queries select by whole days, so the range's times are
// tested here. A to-do with only a due date lies at its due.
void appendOneOff(const OccurrenceWalk::Context &context, const QSharedPointer<Incidence> &incidence,
    QVector<Occurrence> &occurrences)
{
    const Occurrence entry { incidence, QDateTime(), incidence->dtStart(),
        incidence->dateTime(IncidenceBase::RoleEnd) };
    Occurrence span = entry;
    if (!span.startDate.isValid()) {
        span.startDate = span.endDate;
    }
    if (!OccurrenceWalk::touchesRange(context, span)) {
        return;
    }
    occurrences.append(entry);
}

} // namespace

// Both dates are taken in the zone of start so that they can be compared: with a start in UTC+2,
// an end at 23:00 UTC on 1 May gives 2 May as lastDate.
OccurrenceWalk::Context::Context(const Calendar &calendar, const QDateTime &start, const QDateTime &end)
    : calendar(calendar)
    , start(start)
    , end(end)
    , startMSecs(start.toMSecsSinceEpoch())
    , endMSecs(end.toMSecsSinceEpoch())
    , firstDate(start.date())
    , lastDate(end.toTimeZone(start.timeZone()).date())
    , hideDoneTodos(hidesDoneTodos(calendar))
{
}

OccurrenceIteratorPrivate::OccurrenceIteratorPrivate(
    OccurrenceIterator *iterator, const QDateTime &rangeStart, const QDateTime &rangeEnd)
    : q(iterator)
    , start(rangeStart)
    , end(rangeEnd)
{
}

bool OccurrenceIteratorPrivate::isValidRange() const
{
    return start.isValid() && end.isValid() && !(end < start);
}

Calendar::IncidenceList OccurrenceIteratorPrivate::collect(const Calendar &calendar) const
{
    const QTimeZone zone = start.timeZone();
    const QDate first = start.date();
    const QDate last = end.toTimeZone(zone).date();
    const CalFilter *filter = calendar.filter();

    Event::List events = calendar.rawEvents(first, last, zone, false);
    filter->apply(&events);
    Todo::List todos = calendar.rawTodos(first, last, zone, false);
    filter->apply(&todos);
    Journal::List journals = journalsIn(calendar.rawJournals(), first, last, zone);
    filter->apply(&journals);
    return Calendar::mergeIncidenceList(events, todos, journals);
}

void OccurrenceIteratorPrivate::expand(const Calendar &calendar, const Calendar::IncidenceList &incidences)
{
    const OccurrenceWalk::Context context(calendar, start, end);
    for (const QSharedPointer<Incidence> &incidence : incidences) {
        if (!incidence || incidence->hasRecurrenceId()) {
            // Exceptions are reached through their master.
            continue;
        }
        if (incidence->recurs()) {
            OccurrenceWalk::appendRecurring(context, incidence, occurrenceList);
        } else {
            appendOneOff(context, incidence, occurrenceList);
        }
    }
}

OccurrenceIterator::OccurrenceIterator(const Calendar &calendar, const QDateTime &start, const QDateTime &end)
    : d(new OccurrenceIteratorPrivate(this, start, end))
{
    if (d->isValidRange()) {
        d->expand(calendar, d->collect(calendar));
    }
}

OccurrenceIterator::OccurrenceIterator(
    const Calendar &calendar, const QSharedPointer<Incidence> &incidence, const QDateTime &start, const QDateTime &end)
    : d(new OccurrenceIteratorPrivate(this, start, end))
{
    if (incidence && d->isValidRange()) {
        d->expand(calendar, { incidence });
    }
}

OccurrenceIterator::~OccurrenceIterator()
{
    delete d;
}

bool OccurrenceIterator::hasNext() const
{
    return d->nextIndex < d->occurrenceList.size();
}

void OccurrenceIterator::next()
{
    // Past the end nothing changes: after two entries, a third call leaves the second one current.
    if (hasNext()) {
        d->current = d->occurrenceList.at(d->nextIndex++);
    }
}

QSharedPointer<Incidence> OccurrenceIterator::incidence() const
{
    return d->current.incidence;
}

QDateTime OccurrenceIterator::occurrenceStartDate() const
{
    return d->current.startDate;
}

QDateTime OccurrenceIterator::occurrenceEndDate() const
{
    return d->current.endDate;
}

QDateTime OccurrenceIterator::recurrenceId() const
{
    // For an exception this is the time of the occurrence it replaces, which can differ from its
    // own start; for a non-recurring incidence it is invalid.
    return d->current.recurrenceId;
}

} // namespace Tempora
