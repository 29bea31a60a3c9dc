/*
 * Answers lookups of events, to-dos and journals from in-memory indexes kept per incidence type:
 * by UID, by day, and in candidate sets such as recurring or multi-day events. Whole-list and
 * instance queries copy shared pointers out of a UID index or the deleted hash and sort them. Date
 * and range queries first narrow the candidates by day number or recorded milliseconds, then look
 * at the incidence itself where the records leave the answer open. Recurring candidates carry a
 * cursor of remembered recurrence facts, which is handed on writable even though the queries are
 * const. Day keys are dates in the calendar's own zone, so a query in another zone widens its
 * search and checks again.
 */
#include "calendar/memorycalendar_p.h"

#include <tempora/event.h>
#include <tempora/journal.h>
#include <tempora/todo.h>

namespace Tempora {

using namespace MemoryStore;

namespace {

// How far, in days, the calendar-zone date of an instant can lie from its
// date in another zone (offsets differ by at most 28 hours), with room to
// spare.
constexpr qint64 ZoneDays = 3;
// A one-day event that is not multi-day ends at most this many days after it
// starts (its start and end may lie in different zones).
constexpr qint64 OneDaySpanDays = 4;

// The static cast is unchecked, so T must match the type whose index is passed in. The list shares
// ownership of the incidences and does not copy them.
template<typename T> QVector<QSharedPointer<T>> allOf(const UidIndex &index)
{
    QVector<QSharedPointer<T>> list;
    list.reserve(index.size());
    index.forEach([&list](const StoredIncidence *stored) { list.append(stored->incidence.template staticCast<T>()); });
    return list;
}

// Same contract as the overload above, for the deleted incidences, which are held directly in a
// multi-hash instead of through stored records. Its iteration order is unspecified, so a stable
// order has to come from the caller's sort.
template<typename T> QVector<QSharedPointer<T>> allOf(const QMultiHash<QString, QSharedPointer<Incidence>> &index)
{
    QVector<QSharedPointer<T>> list;
    list.reserve(index.size());
    for (const QSharedPointer<Incidence> &incidence : index) {
        list.append(incidence.template staticCast<T>());
    }
    return list;
}

// Collects the incidences under one UID that carry a recurrence id, leaving out the main one. The
// list comes out in the reverse of the index's entry order.
template<typename T> QVector<QSharedPointer<T>> exceptionsOf(const UidIndex &index, const QString &uid)
{
    QVector<QSharedPointer<T>> list;
    const QVector<UidEntry> *entries = index.find(uid);
    // An unknown UID gives a null pointer; starting at -1 then skips the loop and returns an empty
    // list.
    for (int i = entries ? entries->size() - 1 : -1; i >= 0; --i) {
        const QSharedPointer<Incidence> &incidence = entries->at(i).stored->incidence;
        if (incidence->hasRecurrenceId()) {
            list.append(incidence.template staticCast<T>());
        }
    }
    return list;
}

// Appends what is filed under exactly this day number and leaves the list alone when there is no
// such key. The keys are calendar-zone dates, so the result is right without a further check only
// for questions asked in that zone.
template<typename T> void appendDay(QVector<QSharedPointer<T>> &list, const DateIndex &index, qint64 day)
{
    const auto found = index.find(day);
    if (found != index.end()) {
        for (const StoredIncidence *stored : found->second) {
            list.append(stored->incidence.template staticCast<T>());
        }
    }
}

// Unchecked downcast: pass only records taken from event indexes or event sets.
const Event &eventOf(const StoredIncidence *stored)
{
    return static_cast<const Event &>(*stored->incidence);
}

// Whether the days of an event, seen in zone, include date.
bool coversDate(const Event &event, const QDate &date, const QTimeZone &zone)
{
    // Both ends count. An event from the 3rd to the 5th in this zone covers the 3rd, 4th and 5th,
    // but not the 6th.
    const bool allDay = event.allDay();
    return dateIn(event.dtStart(), allDay, zone) <= date && dateIn(event.dtEnd(), allDay, zone) >= date;
}

bool startsOn(const Event &event, const QDate &date, const QTimeZone &zone)
{
    return dateIn(event.dtStart(), event.allDay(), zone) == date;
}

} // namespace

// ---- Whole lists

Event::List MemoryCalendar::rawEvents(EventSortField sortField, SortDirection sortDirection) const
{
    return sortEvents(allOf<Event>(d->incidences[IncidenceBase::TypeEvent]), sortField, sortDirection);
}

Todo::List MemoryCalendar::rawTodos(TodoSortField sortField, SortDirection sortDirection) const
{
    return sortTodos(allOf<Todo>(d->incidences[IncidenceBase::TypeTodo]), sortField, sortDirection);
}

Journal::List MemoryCalendar::rawJournals(JournalSortField sortField, SortDirection sortDirection) const
{
    return sortJournals(allOf<Journal>(d->incidences[IncidenceBase::TypeJournal]), sortField, sortDirection);
}

Event::List MemoryCalendar::deletedEvents(EventSortField sortField, SortDirection sortDirection) const
{
    if (!deletionTracking()) {
        return Event::List();
    }
    return sortEvents(allOf<Event>(d->deletedIncidences[IncidenceBase::TypeEvent]), sortField, sortDirection);
}

Todo::List MemoryCalendar::deletedTodos(TodoSortField sortField, SortDirection sortDirection) const
{
    if (!deletionTracking()) {
        return Todo::List();
    }
    return sortTodos(allOf<Todo>(d->deletedIncidences[IncidenceBase::TypeTodo]), sortField, sortDirection);
}

Journal::List MemoryCalendar::deletedJournals(JournalSortField sortField, SortDirection sortDirection) const
{
    if (!deletionTracking()) {
        return Journal::List();
    }
    return sortJournals(allOf<Journal>(d->deletedIncidences[IncidenceBase::TypeJournal]), sortField, sortDirection);
}

Event::List MemoryCalendar::eventInstances(
    const QSharedPointer<Incidence> &event, EventSortField sortField, SortDirection sortDirection) const
{
    if (!event) {
        return Event::List();
    }
    return sortEvents(
        exceptionsOf<Event>(d->incidences[IncidenceBase::TypeEvent], event->uid()), sortField, sortDirection);
}

Todo::List MemoryCalendar::todoInstances(
    const QSharedPointer<Incidence> &todo, TodoSortField sortField, SortDirection sortDirection) const
{
    if (!todo) {
        return Todo::List();
    }
    return sortTodos(exceptionsOf<Todo>(d->incidences[IncidenceBase::TypeTodo], todo->uid()), sortField, sortDirection);
}

Journal::List MemoryCalendar::journalInstances(
    const QSharedPointer<Incidence> &journal, JournalSortField sortField, SortDirection sortDirection) const
{
    if (!journal) {
        return Journal::List();
    }
    return sortJournals(
        exceptionsOf<Journal>(d->incidences[IncidenceBase::TypeJournal], journal->uid()), sortField, sortDirection);
}

// ---- Events of a date

// Whether a recurring event occurs on (or, spanning several days, covers) a
// date in a zone, whose days spans gives. What the record and its cursor
// know settles most events before the event itself is looked at.
bool MemoryCalendarPrivate::recurringEventOn(const StoredIncidence &stored, RecurrenceCursor &cursor, const QDate &date,
    const QTimeZone &zone, const DaySpans &spans) const
{
    const qint64 day = date.toJulianDay();
    // Number of days before the date on which an occurrence may start and still reach it. Zero for
    // one-day events, where only the date itself matters; a negative stored length means no match.
    const qint64 length = cursor.multiDay ? cursor.multiDayLength : 0;
    if (length < 0) {
        return false;
    }
    Occurrence occurrence = Occurrence::Possible;
    if (!cursor.multiDay) {
        occurrence = occursOn(stored, cursor, day, day, spans.back(0));
        // Certain and None are final, and only Possible goes on to the costlier question put to
        // the event.
        if (occurrence != Occurrence::Possible) {
            return occurrence == Occurrence::Certain;
        }
    } else {
        // One cheap test over the whole window of possible start days. With length 3 and day 100
        // it spans days 97 to 100, and None there rules out each of them at once.
        const DaySpan days { spans.back(length).start, spans.back(0).end, false };
        if (occursOn(stored, cursor, day - length, day, days) == Occurrence::None) {
            return false;
        }
    }
    const Event &event = eventOf(&stored);
    if (!event.recurs()) {
        // Its recurrence was dropped without a notification.
        return event.isMultiDay() ? coversDate(event, date, zone) : startsOn(event, date, zone);
    }
    if (!cursor.multiDay) {
        return event.recursOn(date, zone);
    }
    // An occurrence on one of the days before may still cover the date; only
    // days within the recurrence's bounds can hold one.
    fillBounds(stored, cursor);
    // The loop counts days back from the date, so the recurrence's end limits the smallest step
    // and its start the largest. With day 100 and length 5, an end on day 96 gives first = 2, and
    // a start on day 99 gives last = 3. The two days of slack allow for bounds being UTC days
    // while the date belongs to the zone. If first passes last, the loop does not run and the
    // answer is false.
    qint64 first = 0;
    qint64 last = length;
    if (cursor.endMs != NoTime) {
        first = std::max(first, day - utcDayOf(cursor.endMs) - 2);
    }
    if (cursor.startMs != NoTime) {
        last = std::min(last, day - utcDayOf(cursor.startMs) + 2);
    }
    for (qint64 back = first; back <= last; ++back) {
        occurrence = occursOn(stored, cursor, day - back, day - back, spans.back(back));
        if (occurrence == Occurrence::Certain
            || (occurrence == Occurrence::Possible && event.recursOn(date.addDays(-back), zone))) {
            return true;
        }
    }
    return false;
}

Event::List MemoryCalendar::rawEventsForDate(const QDateTime &dateTime) const
{
    // The date is taken as written in the date-time's own zone, not converted to the calendar's.
    return rawEventsForDate(dateTime.date(), dateTime.timeZone(), EventSortNone, SortAscending);
}

// The date is read in the asked zone throughout: one-day events by the date
// of their start there, multi-day events by the dates they cover there, and
// recurring events by their occurrences there. Recurring events are asked only
// when their recurrence can reach the date.
Event::List MemoryCalendar::rawEventsForDate(
    const QDate &date, const QTimeZone &zone, EventSortField sortField, SortDirection sortDirection) const
{
    if (!date.isValid()) {
        return Event::List();
    }
    const QTimeZone queryZone = zone.isValid() ? zone : d->zone;
    const qint64 day = date.toJulianDay();
    const DateIndex &dated = d->incidencesForDate[IncidenceBase::TypeEvent];
    Event::List list;
    // In the calendar's zone the index key is already the wanted date, so one lookup is enough.
    if (queryZone == d->zone) {
        appendDay(list, dated, day);
    } else {
        // Elsewhere the key can be off by some days: for day 100, keys 97 to 103 are walked and
        // each event's start is converted to the asked zone. Without that check, neighbours of the
        // date would be listed too.
        for (auto it = dated.lower_bound(day - ZoneDays); it != dated.end() && it->first <= day + ZoneDays; ++it) {
            for (const StoredIncidence *stored : it->second) {
                if (startsOn(eventOf(stored), date, queryZone)) {
                    list.append(stored->incidence.staticCast<Event>());
                }
            }
        }
    }

    const DaySpans spans(date, queryZone);
    const RecordSet &recurring = d->sets[RecurringEvents];
    // Items and cursors are parallel, so the same index must be used for both. Nothing here
    // removes duplicates; the passes rely on an event being in just one of the groups.
    for (size_t i = 0; i < recurring.items().size(); ++i) {
        const StoredIncidence *stored = recurring.items()[i];
        if (d->recurringEventOn(*stored, recurring.cursor(i), date, queryZone, spans)) {
            list.append(stored->incidence.staticCast<Event>());
        }
    }

    const qint64 dayStart = utcDayStart(day);
    const RecordSet &multiDay = d->sets[MultiDayEvents];
    for (size_t i = 0; i < multiDay.items().size(); ++i) {
        const RecurrenceCursor &known = multiDay.cursor(i);
        // Skips events whose recorded times are clearly too far away, without touching the event.
        // For day 100 that means a start after the UTC start of day 104 or an end before that of
        // day 97. The start side has one day more because an event may begin at any time during
        // the date. NoTime means unknown and never rules an event out.
        if ((known.eventStartMs != NoTime && known.eventStartMs > dayStart + (ZoneDays + 1) * MSecsPerDay)
            || (known.eventEndMs != NoTime && known.eventEndMs < dayStart - ZoneDays * MSecsPerDay)) {
            continue;
        }
        const StoredIncidence *stored = multiDay.items()[i];
        if (coversDate(eventOf(stored), date, queryZone)) {
            list.append(stored->incidence.staticCast<Event>());
        }
    }
    return sortEvents(std::move(list), sortField, sortDirection);
}

// ---- Events of a range

Event::List MemoryCalendar::rawEvents(const QDate &start, const QDate &end, const QTimeZone &zone, bool inclusive) const
{
    const QTimeZone queryZone = zone.isValid() ? zone : d->zone;
    const QDateTime rangeStart(start, QTime(0, 0), queryZone);
    const QDateTime rangeEnd = lastMillisecondOf(end, queryZone);
    Event::List list;
    const auto consider = [&](const StoredIncidence *stored) {
        const Event &event = eventOf(stored);
        if (d->eventInRange(event, *stored, rangeStart, rangeEnd, queryZone, inclusive)) {
            list.append(stored->incidence.staticCast<Event>());
        }
    };
    // An invalid start or end date has no usable day number for the index walk below, so each
    // event goes through the full range check instead.
    if (!rangeStart.isValid() || !rangeEnd.isValid()) {
        d->incidences[IncidenceBase::TypeEvent].forEach(consider);
        return list;
    }
    const EventRange range { rangeStart, rangeEnd, msecsOf(rangeStart), msecsOf(rangeEnd), queryZone, inclusive };
    const auto add = [&list](const StoredIncidence *stored) { list.append(stored->incidence.staticCast<Event>()); };
    // One-day events start at most a few days before the range to overlap it.
    const DateIndex &dated = d->incidencesForDate[IncidenceBase::TypeEvent];
    // For a range of days 100 to 102 the walk covers keys 93 to 105: three days for zones on
    // either side, and four more in front for an event that began earlier and still runs into the
    // range.
    const qint64 last = end.toJulianDay() + ZoneDays;
    for (auto it = dated.lower_bound(start.toJulianDay() - ZoneDays - OneDaySpanDays);
         it != dated.end() && it->first <= last; ++it) {
        for (const StoredIncidence *stored : it->second) {
            if (d->recordedInRange(*stored, stored->startMs, stored->endMs, nullptr, range)) {
                add(stored);
            }
        }
    }
    for (const CandidateSet set : { RecurringEvents, MultiDayEvents }) {
        const RecordSet &group = d->sets[set];
        for (size_t i = 0; i < group.items().size(); ++i) {
            RecurrenceCursor &known = group.cursor(i);
            // The cursor is passed only for recurring events; null tells the check to judge a
            // multi-day event by its recorded start and end alone.
            if (d->recordedInRange(*group.items()[i], known.eventStartMs, known.eventEndMs,
                    set == RecurringEvents ? &known : nullptr, range)) {
                add(group.items()[i]);
            }
        }
    }
    // Undated events have no key to narrow by, so they get the full check. The list is returned
    // unsorted, group after group.
    for (const StoredIncidence *stored : d->sets[UndatedEvents].items()) {
        consider(stored);
    }
    return list;
}

// ---- To-dos

Todo::List MemoryCalendar::rawTodosForDate(const QDate &date) const
{
    Todo::List list;
    if (!date.isValid()) {
        return list;
    }
    const qint64 day = date.toJulianDay();
    appendDay(list, d->incidencesForDate[IncidenceBase::TypeTodo], day);
    const auto span = daySpanOf(date, d->zone);
    const RecordSet &recurring = d->sets[RecurringTodos];
    for (size_t i = 0; i < recurring.items().size(); ++i) {
        const StoredIncidence *stored = recurring.items()[i];
        // A recurring to-do whose own date is this day was already added by the day lookup, so it
        // is left out here to avoid listing it twice. With dateKey 100 it comes from the index for
        // day 100 and from its recurrence for day 101. Unlike for events, Certain is no shortcut:
        // the to-do itself is still asked.
        if (d->occursOn(*stored, recurring.cursor(i), day, day, span) != Occurrence::None
            && !(stored->dated && stored->dateKey == day) && stored->incidence->recurs()
            && stored->incidence->recursOn(date, d->zone)) {
            list.append(stored->incidence.staticCast<Todo>());
        }
    }
    return list;
}

// A to-do counts by its due date-time, else its start; one without either
// never does. A recurring one counts when it starts by the end of the range
// and its recurrence has not ended before the range.
bool MemoryCalendarPrivate::todoInRange(
    const StoredIncidence &stored, const QDateTime &rangeStart, const QDateTime &rangeEnd, const QTimeZone &zone) const
{
    const auto &todo = static_cast<const Todo &>(*stored.incidence);
    // The due date wins over the start. A to-do starting on 1 May and due on 5 May does not count
    // for 1 to 3 May, since its reference lies after the range.
    const QDateTime reference = todo.hasDueDate() ? todo.dtDue(false)
        : todo.hasStartDate()                     ? todo.dtStart()
                                                  : QDateTime();
    if (!reference.isValid() || !startsByRangeEnd(reference, todo.allDay(), rangeEnd)) {
        return false;
    }
    // Must come before the tests against the range start: a recurring to-do whose first date is
    // long past can still reach the range.
    if (todo.recurs()) {
        return recurrenceReaches(stored, rangeStart, zone);
    }
    // All-day to-dos are compared by date, so the time part of the reference plays no role.
    if (todo.allDay()) {
        return datesInRange(reference.date(), reference.date(), rangeStart, rangeEnd, false);
    }
    // An invalid range start leaves the range open at the front. A reference exactly at the start
    // counts; one millisecond earlier does not.
    return !(rangeStart.isValid() && reference < rangeStart);
}

// The visible to-dos that count for the range.
Todo::List MemoryCalendar::rawTodos(const QDate &start, const QDate &end, const QTimeZone &zone, bool inclusive) const
{
    Q_UNUSED(inclusive);
    const QTimeZone queryZone = zone.isValid() ? zone : d->zone;
    const QDateTime rangeStart(start, QTime(0, 0), queryZone);
    const QDateTime rangeEnd = lastMillisecondOf(end, queryZone);
    Todo::List list;
    // Scans all to-dos of the UID index, since a to-do can count through its recurrence far from
    // its own date. Visibility is tested first, which spares hidden ones the range check.
    d->incidences[IncidenceBase::TypeTodo].forEach([&](const StoredIncidence *stored) {
        if (isVisible(stored->incidence) && d->todoInRange(*stored, rangeStart, rangeEnd, queryZone)) {
            list.append(stored->incidence.staticCast<Todo>());
        }
    });
    return list;
}

// ---- Journals

Journal::List MemoryCalendar::rawJournalsForDate(const QDate &date) const
{
    Journal::List list;
    // An invalid date gives an empty list. Journals are matched by their day key alone, in the
    // calendar's zone, with no look at recurrence.
    if (date.isValid()) {
        appendDay(list, d->incidencesForDate[IncidenceBase::TypeJournal], date.toJulianDay());
    }
    return list;
}

} // namespace Tempora
