#include "calendar/memorycalendar_p.h"

#include <tempora/event.h>
#include <tempora/todo.h>

namespace Tempora {

namespace {

// Slack around the range for times recorded in the index.
constexpr qint64 AlarmSlackMs = MSecsPerDay;

bool contributes(const StoredIncidence &stored)
{
    return stored.type != IncidenceBase::TypeTodo || !static_cast<const Todo &>(*stored.incidence).isCompleted();
}

} // namespace

// Events, then uncompleted to-dos. Non-recurring incidences are found through
// the alarm index by the span of their firings; recurring ones are asked
// unless their first trigger lies after the range, their recurrence ended too
// long before it, or none of their listed occurrences lies close enough to
// it for a firing to reach it.
QVector<QSharedPointer<Alarm>> MemoryCalendar::alarms(
    const QDateTime &from, const QDateTime &to, bool excludeBlockedAlarms) const
{
    Q_UNUSED(excludeBlockedAlarms);
    QVector<QSharedPointer<Alarm>> result;
    const bool bounded = from.isValid() && to.isValid();
    if (bounded && to < from) {
        return result;
    }
    const qint64 fromMs = bounded ? msecs(from) : 0;
    const qint64 toMs = bounded ? msecs(to) : 0;
    for (const IncidenceBase::IncidenceType type : { IncidenceBase::TypeEvent, IncidenceBase::TypeTodo }) {
        const bool events = type == IncidenceBase::TypeEvent;
        if (!bounded) {
            // Nothing to compare the index with: every incidence is asked.
            d->incidences[type].forEach([&](const StoredIncidence *stored) {
                if (!contributes(*stored)) {
                    return;
                }
                if (stored->incidence->recurs()) {
                    appendRecurringAlarms(result, stored->incidence, from, to);
                } else {
                    appendAlarms(result, stored->incidence, from, to);
                }
            });
            continue;
        }
        const AlarmIndex &index = d->alarmTimes[events ? 0 : 1];
        const qint64 lastDay = utcDayOf(toMs + AlarmSlackMs);
        for (auto day = index.lower_bound(utcDayOf(fromMs - MaxIndexedAlarmSpan - AlarmSlackMs));
             day != index.end() && day->first <= lastDay; ++day) {
            for (const AlarmEntry &entry : day->second) {
                if (entry.first <= toMs + AlarmSlackMs && entry.last >= fromMs - AlarmSlackMs
                    && contributes(*entry.stored)) {
                    appendAlarms(result, entry.stored->incidence, from, to);
                }
            }
        }
        for (const StoredIncidence *stored : d->sets[events ? WideAlarmedEvents : WideAlarmedTodos].items()) {
            if (contributes(*stored)) {
                appendAlarms(result, stored->incidence, from, to);
            }
        }
        for (const StoredIncidence *stored : d->sets[events ? RecurringAlarmedEvents : RecurringAlarmedTodos].items()) {
            if (stored->firstTriggerMs != NoTime && stored->incidence->recurs()) {
                if (stored->firstTriggerMs > toMs) {
                    continue;
                }
                if (!stored->boundsKnown) {
                    d->computeBounds(*stored);
                }
                if (stored->recurrenceEndMs != NoTime && stored->recurrenceEndMs + stored->firingReachMs < fromMs) {
                    continue;
                }
                if (!d->mayFireBetween(*stored, fromMs - stored->firingReachMs, toMs - stored->firingLeadMs)) {
                    continue;
                }
            }
            if (!contributes(*stored)) {
                continue;
            }
            // A recurrence dropped without a notification leaves a one-off incidence.
            if (stored->incidence->recurs()) {
                appendRecurringAlarms(result, stored->incidence, from, to);
            } else {
                appendAlarms(result, stored->incidence, from, to);
            }
        }
    }
    return result;
}

} // namespace Tempora
