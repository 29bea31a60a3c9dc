/*
 * Builds small events, to-dos and journals for calendar tests, and works out by plain examination
 * which events a date or range query should return. The builders use the uid as summary too. The
 * reference functions walk the calendar's full event list, judge each event in the given zone, or
 * in the calendar's when that is invalid, and return sorted uids that can be compared with
 * sortedUids of a query's result.
 */
#ifndef TEMPORA_TESTS_MEMORYCALENDARTESTING_H
#define TEMPORA_TESTS_MEMORYCALENDARTESTING_H

#include <tempora/event.h>
#include <tempora/journal.h>
#include <tempora/memorycalendar.h>
#include <tempora/todo.h>

#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>

// Builders and reference answers for the in-memory calendar's tests.
namespace MemoryCalendarTesting {

using namespace Tempora;

inline QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

inline QDateTime at(const QTimeZone &zone, int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), zone);
}

// An invalid end is left unset, which gives an event that has only a start.
inline QSharedPointer<Event> makeEvent(const QString &uid, const QDateTime &start, const QDateTime &end = QDateTime())
{
    QSharedPointer<Event> event(new Event);
    event->setUid(uid);
    event->setSummary(uid);
    event->setDtStart(start);
    if (end.isValid()) {
        event->setDtEnd(end);
    }
    return event;
}

// The due date comes before the start, unlike the order in makeEvent. Either may be invalid and is
// then left unset.
inline QSharedPointer<Todo> makeTodo(const QString &uid, const QDateTime &due, const QDateTime &start = QDateTime())
{
    QSharedPointer<Todo> todo(new Todo);
    todo->setUid(uid);
    todo->setSummary(uid);
    if (start.isValid()) {
        todo->setDtStart(start);
    }
    if (due.isValid()) {
        todo->setDtDue(due);
    }
    return todo;
}

inline QSharedPointer<Journal> makeJournal(const QString &uid, const QDateTime &start)
{
    QSharedPointer<Journal> journal(new Journal);
    journal->setUid(uid);
    journal->setSummary(uid);
    journal->setDtStart(start);
    return journal;
}

// An exception of a recurring incidence at recurrenceId, as a host makes one.
inline QSharedPointer<Event> makeException(const QSharedPointer<Event> &master, const QDateTime &recurrenceId)
{
    // The cast has no run-time check; it relies on an exception having the type of its master.
    return Calendar::createException(master, recurrenceId).staticCast<Event>();
}

// Keeps the list's order and any duplicates.
template<typename List> QStringList uids(const List &list)
{
    QStringList result;
    for (const auto &incidence : list) {
        result.append(incidence->uid());
    }
    return result;
}

// The uids of a list, sorted, for comparisons that ignore index order.
template<typename List> QStringList sortedUids(const List &list)
{
    QStringList result = uids(list);
    std::sort(result.begin(), result.end());
    return result;
}

// ---- Reference answers: every event examined, as the queries are defined.

// The date of a date-time of an incidence in zone z: all-day incidences keep
// their own dates in every zone.
inline QDate referenceDate(const QDateTime &dateTime, bool allDay, const QTimeZone &z)
{
    // Midnight on the 10th in Tokyo is 05:00 on the 9th in Honolulu: a timed incidence moves to
    // the 9th there, an all-day one stays on the 10th.
    return allDay ? dateTime.date() : dateTime.toTimeZone(z).date();
}

// Events on a date in zone z.
inline bool referenceOnDate(const Event &event, const QDate &date, const QTimeZone &z)
{
    if (event.recurs()) {
        if (!event.isMultiDay()) {
            return event.recursOn(date, z);
        }
        // An occurrence covers the date if it began on it or up to span days earlier. For an event
        // from the 12th to the 14th the span is 2, so the 14th is checked through starts on the
        // 14th, 13th and 12th.
        const qint64 span = event.dtStart().date().daysTo(event.dtEnd().date());
        for (qint64 back = 0; back <= span; ++back) {
            if (event.recursOn(date.addDays(-back), z)) {
                return true;
            }
        }
        return false;
    }
    if (event.isMultiDay()) {
        return referenceDate(event.dtStart(), event.allDay(), z) <= date
            && referenceDate(event.dtEnd(), event.allDay(), z) >= date;
    }
    // A single-day event counts on one date only, and on none if this date-time is invalid.
    const QDateTime start = event.dateTime(IncidenceBase::RoleDateIndex);
    return start.isValid() && referenceDate(start, event.allDay(), z) == date;
}

inline QStringList referenceEventsForDate(const Calendar &calendar, const QDate &date, const QTimeZone &zone)
{
    const QTimeZone z = zone.isValid() ? zone : calendar.timeZone();
    QStringList result;
    for (const auto &event : calendar.rawEvents()) {
        // An invalid date matches nothing, so the result is empty.
        if (date.isValid() && referenceOnDate(*event, date, z)) {
            result.append(event->uid());
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

inline QStringList referenceEventsInRange(
    const Calendar &calendar, const QDate &start, const QDate &end, const QTimeZone &zone, bool inclusive)
{
    const QTimeZone z = zone.isValid() ? zone : calendar.timeZone();
    // An invalid start or end date makes an invalid date-time, which the conditions below treat as
    // no limit on that side.
    const QDateTime st(start, QTime(0, 0), z);
    const QDateTime nd(end, QTime(23, 59, 59, 999), z);
    QStringList result;
    for (const auto &event : calendar.rawEvents()) {
        const QDateTime s = event->dtStart();
        const bool allDay = event->allDay();
        if (allDay && !event->recurs()) {
            // All-day events by their own dates.
            const QDate first = s.date();
            const QDate last = event->dtEnd().date();
            // Overlap needs only the last day to reach the start; inclusive also needs the first
            // day not to precede it. An event from the 12th to the 14th overlaps a range starting
            // on the 13th but is not contained in it.
            const bool fromStart = !st.isValid() || (last >= start && !(inclusive && first < start));
            const bool toEnd = !nd.isValid() || (first <= end && !(inclusive && last > end));
            if (fromStart && toEnd) {
                result.append(event->uid());
            }
            continue;
        }
        // Timed events and recurring all-day ones get here; the latter still compare by date, not
        // by instant.
        if ((nd.isValid() && (allDay ? s.date() > end : s > nd))
            || (inclusive && st.isValid() && (allDay ? s.date() < start : s < st))) {
            continue;
        }
        QDateTime e;
        if (event->recurs()) {
            // A duration of -1 is handled as endless: such an event can overlap the range but
            // never be contained in it.
            if (event->recurrence()->duration() == -1) {
                if (!inclusive) {
                    result.append(event->uid());
                }
                continue;
            }
            // The whole stretch up to the recurrence's last date counts, so an event can match a
            // range that holds none of its occurrences.
            e = QDateTime(event->recurrence()->endDate(), QTime(23, 59, 59, 999), z);
            if (!e.isValid()) {
                continue;
            }
        } else {
            e = event->dtEnd();
        }
        // The comparison is strict: a timed event ending at exactly 00:00 on the start date still
        // matches when inclusive is false.
        if ((st.isValid() && e < st) || (inclusive && nd.isValid() && e > nd)) {
            continue;
        }
        result.append(event->uid());
    }
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace MemoryCalendarTesting

#endif
