#include "calendar/memorycalendar_p.h"

#include <tempora/event.h>
#include <tempora/todo.h>

namespace Tempora {

using namespace MemoryStore;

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
    AlarmQuery query { from, to, bounded ? msecsOf(from) : 0, bounded ? msecsOf(to) : 0, result };
    for (const IncidenceBase::IncidenceType type : { IncidenceBase::TypeEvent, IncidenceBase::TypeTodo }) {
        if (!bounded) {
            d->collectEveryAlarm(type, query);
            continue;
        }
        d->collectIndexedAlarms(type, query);
        d->collectCandidateAlarms(type, query);
    }
    return result;
}

void MemoryCalendarPrivate::appendAlarmsOf(const StoredIncidence &stored, AlarmQuery &query) const
{
    // A recurrence dropped without a notification leaves a one-off incidence.
    if (stored.incidence->recurs()) {
        calendar->appendRecurringAlarms(query.result, stored.incidence, query.from, query.to);
    } else {
        calendar->appendAlarms(query.result, stored.incidence, query.from, query.to);
    }
}

// Without a range there is nothing to compare the index with: every
// incidence is asked.
void MemoryCalendarPrivate::collectEveryAlarm(IncidenceBase::IncidenceType type, AlarmQuery &query) const
{
    incidences[type].forEach([&](const StoredIncidence *stored) {
        if (contributes(*stored)) {
            appendAlarmsOf(*stored, query);
        }
    });
}

// The non-recurring incidences filed by the span of their firings.
void MemoryCalendarPrivate::collectIndexedAlarms(IncidenceBase::IncidenceType type, AlarmQuery &query) const
{
    const AlarmIndex &index = alarmTimes[alarmIndexOf(type)];
    const qint64 lastDay = utcDayOf(query.toMs + AlarmSlackMs);
    for (auto day = index.lower_bound(utcDayOf(query.fromMs - MaxIndexedAlarmSpan - AlarmSlackMs));
         day != index.end() && day->first <= lastDay; ++day) {
        for (const AlarmEntry &entry : day->second) {
            if (entry.first <= query.toMs + AlarmSlackMs && entry.last >= query.fromMs - AlarmSlackMs
                && contributes(*entry.stored)) {
                calendar->appendAlarms(query.result, entry.stored->incidence, query.from, query.to);
            }
        }
    }
}

// The groups asked one by one: non-recurring incidences whose firings could
// not be filed, and recurring ones that may fire in the range.
void MemoryCalendarPrivate::collectCandidateAlarms(IncidenceBase::IncidenceType type, AlarmQuery &query) const
{
    const bool events = type == IncidenceBase::TypeEvent;
    for (const StoredIncidence *stored : sets[events ? WideAlarmedEvents : WideAlarmedTodos].items()) {
        if (contributes(*stored)) {
            calendar->appendAlarms(query.result, stored->incidence, query.from, query.to);
        }
    }
    for (const StoredIncidence *stored : sets[events ? RecurringAlarmedEvents : RecurringAlarmedTodos].items()) {
        if (mayFireIn(*stored, query) && contributes(*stored)) {
            appendAlarmsOf(*stored, query);
        }
    }
}

// Whether a recurring incidence with alarms may fire in the range: false only
// when its recorded firing reach tells that it cannot.
bool MemoryCalendarPrivate::mayFireIn(const StoredIncidence &stored, const AlarmQuery &query) const
{
    if (stored.firstTriggerMs == NoTime || !stored.incidence->recurs()) {
        return true;
    }
    if (stored.firstTriggerMs > query.toMs) {
        return false;
    }
    if (!stored.boundsKnown) {
        computeBounds(stored);
    }
    if (stored.recurrenceEndMs != NoTime && stored.recurrenceEndMs + stored.firingReachMs < query.fromMs) {
        return false;
    }
    return mayFireBetween(stored, query.fromMs - stored.firingReachMs, query.toMs - stored.firingLeadMs);
}

} // namespace Tempora
