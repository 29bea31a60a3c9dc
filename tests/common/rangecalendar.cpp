/*
 * Answers date-range queries by filtering the full lists of the base class. The range runs from
 * the start of the first day to the end of the last, in the given zone or, if that is invalid, in
 * the calendar's own.
 */
#include "common/rangecalendar.h"

using namespace Tempora;

Event::List RangeCalendar::rawEvents(const QDate &start, const QDate &end, const QTimeZone &zone, bool) const
{
    const QTimeZone z = zone.isValid() ? zone : timeZone();
    const QDateTime first = start.startOfDay(z);
    const QDateTime last = end.endOfDay(z);
    Event::List result;
    for (const QSharedPointer<Event> &event : rawEvents()) {
        // Touching counts as overlap: for a range from 10 May, an event ending at 10 May 00:00 is
        // kept.
        if (event->recurs() || (!(last < event->dtStart()) && !(event->dtEnd() < first))) {
            result.append(event);
        }
    }
    return result;
}

Todo::List RangeCalendar::rawTodos(const QDate &start, const QDate &end, const QTimeZone &zone, bool) const
{
    const QTimeZone z = zone.isValid() ? zone : timeZone();
    const QDateTime first = start.startOfDay(z);
    const QDateTime last = end.endOfDay(z);
    Todo::List result;
    for (const QSharedPointer<Todo> &todo : rawTodos()) {
        const QDateTime reference = todo->hasDueDate() ? todo->dtDue(false) : todo->dtStart();
        // Without a valid due or start there is nothing to compare, so the to-do is left out
        // before recurs() is asked.
        if (!reference.isValid()) {
            continue;
        }
        if (todo->recurs() || (!(last < reference) && !(reference < first))) {
            result.append(todo);
        }
    }
    return result;
}
