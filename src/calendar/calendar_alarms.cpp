#include "time/logging_p.h"

#include <tempora/calendar.h>

#include <limits>

namespace Tempora {

namespace {

// Occurrences looked at whose repetitions may still run into the range; the
// walk ends long before this for any real alarm.
constexpr int MaxWalkedOccurrences = 10000;
// A day-counted duration may move a time by an hour more or less across a
// DST change; the search for occurrences starts this much earlier.
constexpr qint64 DstSlackSeconds = 2 * 3600;

void report(QVector<QSharedPointer<Alarm>> &alarms, const QSharedPointer<Alarm> &alarm, const Incidence &incidence,
    const QDateTime &firing)
{
    qCDebug(logCategory) << incidence.summary() << "':" << firing.toString();
    alarms.append(alarm);
}

// The repetitions an alarm really has: none with a snooze interval below 1
// (possible only from a stream) or a count below 1.
int repetitionsOf(const Alarm &alarm)
{
    return alarm.snoozeTime().value() > 0 && alarm.repeatCount() > 0 ? alarm.repeatCount() : 0;
}

// The first firing at or after from of a trigger followed by count
// repetitions a snooze interval apart, or an invalid date-time.
QDateTime firingAtOrAfter(const QDateTime &trigger, const Duration &snooze, int count, const QDateTime &from)
{
    if (!(trigger < from)) {
        return trigger;
    }
    if (count == 0) {
        return QDateTime();
    }
    const qint64 interval = snooze.value();
    if (!snooze.isDaily()) {
        const qint64 steps = (trigger.secsTo(from) + interval - 1) / interval;
        return steps <= count ? trigger.addSecs(steps * interval) : QDateTime();
    }
    // Days keep the clock time; count whole days from an estimate one step
    // short, which DST changes cannot push more than a step off.
    const qint64 dayInterval = interval * 86400;
    qint64 steps = qMax<qint64>(0, trigger.secsTo(from) / dayInterval - 1);
    for (int tries = 0; tries < 4 && steps <= count; ++tries, ++steps) {
        const qint64 days = steps * interval;
        if (days > std::numeric_limits<int>::max()) {
            break;
        }
        const QDateTime firing = trigger.addDays(days);
        if (!(firing < from)) {
            return firing;
        }
    }
    return QDateTime();
}

} // namespace

void Calendar::appendAlarms(QVector<QSharedPointer<Alarm>> &alarms, const QSharedPointer<Incidence> &incidence,
    const QDateTime &from, const QDateTime &to) const
{
    if (!incidence) {
        return;
    }
    const QDateTime preTime = from.addSecs(-1);
    const QVector<QSharedPointer<Alarm>> own = incidence->alarms();
    for (const QSharedPointer<Alarm> &alarm : own) {
        if (!alarm || !alarm->enabled()) {
            continue;
        }
        const QDateTime firing = alarm->nextRepetition(preTime);
        if (firing.isValid() && !(to < firing)) {
            report(alarms, alarm, *incidence, firing);
        }
    }
}

// Every occurrence fires its own trigger (its start, or its end for an alarm
// at an end offset, moved by the offset) and its repetitions. An alarm is
// reported when one of these firings falls in the range: the walk starts at
// the first occurrence whose last repetition can reach the range and ends at
// the first occurrence that fires after it.
void Calendar::appendRecurringAlarms(QVector<QSharedPointer<Alarm>> &alarms, const QSharedPointer<Incidence> &incidence,
    const QDateTime &from, const QDateTime &to) const
{
    if (!incidence) {
        return;
    }
    const Recurrence *recurrence = incidence->recurrence();
    const QDateTime start = incidence->dtStart();
    Duration span(0, Duration::Seconds);
    bool spanKnown = false;
    const QVector<QSharedPointer<Alarm>> own = incidence->alarms();
    for (const QSharedPointer<Alarm> &alarm : own) {
        if (!alarm || !alarm->enabled()) {
            continue;
        }
        if (alarm->hasTime()) {
            const QDateTime firing = alarm->nextRepetition(from.addSecs(-1));
            if (firing.isValid() && !(to < firing)) {
                report(alarms, alarm, *incidence, firing);
            }
            continue;
        }
        const bool endOffset = alarm->hasEndOffset();
        const Duration offset = endOffset ? alarm->endOffset() : alarm->startOffset();
        if (endOffset && !spanKnown) {
            span = Duration(start, incidence->dateTime(IncidenceBase::RoleAlarmEndOffset));
            spanKnown = true;
        }
        const Duration lead = endOffset ? span : Duration(0, Duration::Seconds);
        const QDateTime first = offset.end(endOffset ? incidence->dateTime(IncidenceBase::RoleAlarmEndOffset) : start);
        if (!first.isValid() || to < first) {
            continue; // later occurrences fire later still
        }
        const int count = repetitionsOf(*alarm);
        const Duration reach = count > 0 ? alarm->duration() : Duration(0, Duration::Seconds);
        QDateTime base = start;
        if (first < from) {
            // The start of an occurrence whose last repetition would fall on from.
            base = (-offset).end((-lead).end((-reach).end(from)));
            if (offset.isDaily() || lead.isDaily() || reach.isDaily()) {
                base = base.addSecs(-DstSlackSeconds);
            }
        }
        QDateTime occurrence = recurrence->getNextDateTime(base.addSecs(-1));
        for (int walked = 0; occurrence.isValid() && walked < MaxWalkedOccurrences; ++walked) {
            const QDateTime trigger = lead.end(offset.end(occurrence));
            if (to < trigger) {
                break;
            }
            const QDateTime firing = firingAtOrAfter(trigger, alarm->snoozeTime(), count, from);
            if (firing.isValid() && !(to < firing)) {
                report(alarms, alarm, *incidence, firing);
                break;
            }
            occurrence = recurrence->getNextDateTime(occurrence);
        }
    }
}

} // namespace Tempora
