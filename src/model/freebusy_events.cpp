#include "model/freebusy_p.h"

#include "time/logging_p.h"

#include <tempora/recurrence.h>

#include <algorithm>

namespace Tempora {

namespace {

// The range of a record being filled from events, with the clipping of
// intervals to it. Bounds are compared in whole seconds, both inclusive.
class BusyRange
{
public:
    BusyRange(const QDateTime &start, const QDateTime &end, FreeBusyPeriod::List &periods)
        : m_start(start)
        , m_end(end)
        , m_periods(periods)
    {
    }

    bool isValid() const { return m_start.isValid() && m_end.isValid() && m_start.secsTo(m_end) >= 0; }
    QDateTime start() const { return m_start; }
    QDateTime end() const { return m_end; }

    // Adds the part of [start, end] that overlaps the range. An interval
    // without a start adds nothing; a missing end, or one before the start,
    // counts as the start.
    void add(const QDateTime &start, QDateTime end)
    {
        if (!start.isValid()) {
            return;
        }
        if (!end.isValid() || end < start) {
            end = start;
        }
        if (start.secsTo(m_end) < 0 || m_start.secsTo(end) < 0) {
            return;
        }
        const QDateTime busyStart = m_start.secsTo(start) > 0 ? start : m_start;
        const QDateTime busyEnd = end.secsTo(m_end) > 0 ? end : m_end;
        m_periods.append(FreeBusyPeriod(busyStart, busyEnd));
    }

private:
    const QDateTime m_start;
    const QDateTime m_end;
    FreeBusyPeriod::List &m_periods;
};

// The busy span of an all-day event: 00:00:00.000 of its first day to
// 23:59:59.999 of its last.
QDateTime startOfDay(QDateTime dateTime)
{
    dateTime.setTime(QTime(0, 0));
    return dateTime;
}

QDateTime endOfDay(QDateTime dateTime)
{
    dateTime.setTime(QTime(23, 59, 59, 999));
    return dateTime;
}

// One event's busy span: its start and end, those of an all-day event
// widened to whole days.
struct EventSpan
{
    QDateTime start;
    QDateTime end;
};

EventSpan eventSpan(const Event &event)
{
    if (!event.allDay()) {
        return { event.dtStart(), event.dtEnd() };
    }
    qCDebug(logCategory) << "All-day event";
    const EventSpan span { startOfDay(event.dtStart()), endOfDay(event.dtEnd()) };
    qCDebug(logCategory) << "Use:" << span.start.toString() << "to" << span.end.toString();
    return span;
}

// The span of the occurrence that begins at occurrence, as long as the
// event's own: whole days for an all-day event, seconds otherwise.
EventSpan occurrenceSpan(const Event &event, const EventSpan &span, const QDateTime &occurrence)
{
    if (event.allDay()) {
        QDateTime last = occurrence;
        last.setDate(occurrence.date().addDays(span.start.date().daysTo(span.end.date())));
        return { startOfDay(occurrence), endOfDay(last) };
    }
    return { occurrence, occurrence.addSecs(qMax<qint64>(0, span.start.secsTo(span.end))) };
}

// The occurrences of a recurring event that may overlap the range: those
// starting in it and those starting early enough to reach into it. The start
// itself counts when the recurrence does not exclude it.
QList<QDateTime> occurrencesNear(const Event &event, const EventSpan &span, const BusyRange &range)
{
    const Recurrence *recurrence = event.recurrence();
    const qint64 length = qMax<qint64>(0, span.start.secsTo(span.end));
    // One day more than the length, so that all-day occurrences, whose spans
    // are taken by whole days, are not missed.
    const QDateTime from = range.start().addSecs(-length - 86400);
    QList<QDateTime> occurrences = recurrence->timesInInterval(from, range.end());
    const QDateTime start = event.dtStart();
    if (start >= from && start <= range.end() && recurrence->recursAt(start)) {
        const auto position = std::lower_bound(occurrences.begin(), occurrences.end(), start);
        if (position == occurrences.end() || *position != start) {
            occurrences.insert(position, start);
        }
    }
    return occurrences;
}

} // namespace

void FreeBusyPrivate::addBusyPeriodsFromEvents(FreeBusy *owner, const Event::List &events)
{
    BusyRange range(owner->dtStart(), mDtEnd, mBusyPeriods);
    if (!range.isValid()) {
        return;
    }
    for (const QSharedPointer<Event> &event : events) {
        if (!event || event->transparency() == Event::Transparent) {
            continue;
        }
        const EventSpan span = eventSpan(*event);
        if (!event->recurs()) {
            range.add(span.start, span.end);
            continue;
        }
        const QList<QDateTime> occurrences = occurrencesNear(*event, span, range);
        for (const QDateTime &occurrence : occurrences) {
            if (occurrence.isValid()) {
                const EventSpan busy = occurrenceSpan(*event, span, occurrence);
                range.add(busy.start, busy.end);
            }
        }
    }
    owner->sortList();
}

} // namespace Tempora
