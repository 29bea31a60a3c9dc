#include "model/alarm_p.h"
#include "time/datetimemath_p.h"

#include <tempora/incidence.h>

#include <limits>

namespace Tempora {

using DateTimeMath::inZoneOf;

namespace {

// Occurrences looked at beyond the first one a query finds: earlier
// occurrences whose repetitions still run, and corrections of a search point
// that a day-counted offset misplaced across a DST change.
constexpr int MaxOverlappingOccurrences = 1000;
constexpr int MaxCorrectionSteps = 4;

// a before b, where an invalid a means "no bound" and comes before any valid b.
bool isBefore(const QDateTime &a, const QDateTime &b)
{
    if (!b.isValid()) {
        return false;
    }
    return !a.isValid() || a < b;
}

// A shift beyond which no real date lies (about 30 million years). Repeat
// count and snooze time from outside data can multiply to far more, which
// QDateTime::addSecs would overflow on and addDays would turn into an invalid
// date; such shifts are capped here, so a huge span ends far in the future.
constexpr qint64 MaxShiftSeconds = Q_INT64_C(1000000000000000);
constexpr qint64 MaxShiftDays = MaxShiftSeconds / 86400;

QDateTime advanced(const QDateTime &dateTime, qint64 amount, bool daily)
{
    if (daily) {
        return dateTime.addDays(qBound(-MaxShiftDays, amount, MaxShiftDays));
    }
    return dateTime.addSecs(qBound(-MaxShiftSeconds, amount, MaxShiftSeconds));
}

// The firings of one trigger: the first one, then the repetitions, a snooze
// interval apart. An interval below 1 (possible only from a stream) or a
// count below 1 means no repetitions.
class Firings
{
public:
    Firings(const QDateTime &first, const Duration &snooze, int repeatCount)
        : m_first(first)
        , m_interval(snooze.value())
        , m_daily(snooze.isDaily())
        , m_count(m_interval > 0 && repeatCount > 0 ? repeatCount : 0)
    {
    }

    QDateTime first() const { return m_first; }
    QDateTime last() const { return advanced(m_first, m_count * m_interval, m_daily); }

    // The earliest firing strictly after preTime.
    QDateTime nextAfter(const QDateTime &preTime) const
    {
        if (!m_first.isValid() || isBefore(preTime, m_first)) {
            return m_first;
        }
        if (m_count == 0) {
            return QDateTime();
        }
        // k: whole steps from the first firing up to preTime, preTime itself
        // counting as reached.
        qint64 k;
        if (m_daily) {
            const QDateTime pre = inZoneOf(preTime, m_first);
            k = m_first.date().daysTo(pre.date());
            if (pre.time() < m_first.time()) {
                --k;
            }
        } else {
            k = m_first.msecsTo(preTime) / 1000;
        }
        const qint64 passed = k / m_interval;
        if (passed >= m_count) {
            return QDateTime();
        }
        return advanced(m_first, (passed + 1) * m_interval, m_daily);
    }

    // The latest firing strictly before afterTime.
    QDateTime lastBefore(const QDateTime &afterTime) const
    {
        if (!m_first.isValid() || !afterTime.isValid() || !(m_first < afterTime)) {
            return QDateTime();
        }
        if (m_count == 0) {
            return m_first;
        }
        // k: whole steps from the first firing to just before afterTime.
        qint64 k;
        if (m_daily) {
            const QDateTime after = inZoneOf(afterTime, m_first);
            k = m_first.date().daysTo(after.date());
            if (after.time() <= m_first.time()) {
                --k;
            }
        } else {
            k = (m_first.msecsTo(afterTime) - 1) / 1000;
        }
        const qint64 steps = qMin(k / m_interval, m_count);
        return advanced(m_first, steps * m_interval, m_daily);
    }

private:
    QDateTime m_first;
    qint64 m_interval;
    bool m_daily;
    qint64 m_count;
};

// The first triggers of the occurrences of a recurring parent: each occurrence
// fires at the offset that separates the parent's start from its alarm start.
class OccurrenceTriggers
{
public:
    OccurrenceTriggers(const Incidence &parent, const Duration &offset, bool endOffset)
        : m_recurrence(parent.recurrence())
        , m_start(parent.dtStart())
        , m_alarmStart(offset.end(endOffset ? parent.dateTime(IncidenceBase::RoleAlarmEndOffset) : m_start))
        , m_offset(m_start, m_alarmStart)
        , m_back(-m_offset)
    {
    }

    QDateTime alarmStart() const { return m_alarmStart; }
    QDateTime triggerOf(const QDateTime &occurrence) const { return m_offset.end(occurrence); }
    const Recurrence *recurrence() const { return m_recurrence; }

    // The earliest occurrence whose trigger lies strictly after time.
    QDateTime firstFiringAfter(const QDateTime &time) const
    {
        if (isBefore(time, m_alarmStart)) {
            return m_start;
        }
        QDateTime occurrence = m_recurrence->getNextDateTime(occurrenceFor(time));
        for (int step = 0; occurrence.isValid() && !(time < triggerOf(occurrence)); ++step) {
            if (step == MaxCorrectionSteps) {
                return QDateTime();
            }
            occurrence = m_recurrence->getNextDateTime(occurrence);
        }
        return occurrence;
    }

    // The latest occurrence whose trigger lies at or before time (strictly
    // before it with strict set).
    QDateTime lastFiringBy(const QDateTime &time, bool strict) const
    {
        if (!time.isValid()) {
            return QDateTime();
        }
        const QDateTime point = occurrenceFor(time);
        QDateTime occurrence
            = !strict && m_recurrence->recursAt(point) ? point : m_recurrence->getPreviousDateTime(point);
        const auto fired = [&](const QDateTime &candidate) {
            const QDateTime trigger = triggerOf(candidate);
            return strict ? trigger < time : trigger <= time;
        };
        for (int step = 0; occurrence.isValid() && !fired(occurrence); ++step) {
            if (step == MaxCorrectionSteps) {
                return QDateTime();
            }
            occurrence = m_recurrence->getPreviousDateTime(occurrence);
        }
        return occurrence;
    }

private:
    // The start of an occurrence whose trigger would be trigger.
    QDateTime occurrenceFor(const QDateTime &trigger) const { return m_back.end(inZoneOf(trigger, m_start)); }

    const Recurrence *m_recurrence;
    QDateTime m_start;
    QDateTime m_alarmStart;
    Duration m_offset;
    Duration m_back;
};

} // namespace

// A fixed time fires once (with its repetitions) even on a recurring parent;
// an offset fires for every occurrence.
static bool firesPerOccurrence(const AlarmPrivate *d)
{
    return d->mParent && !d->mHasTime && d->mParent->recurs();
}

QDateTime Alarm::time() const
{
    if (d->mHasTime) {
        return d->mAlarmTime;
    }
    if (!d->mParent) {
        return QDateTime();
    }
    const IncidenceBase::DateTimeRole role
        = d->mEndOffset ? IncidenceBase::RoleAlarmEndOffset : IncidenceBase::RoleAlarmStartOffset;
    return d->mOffset.end(d->mParent->dateTime(role));
}

QDateTime Alarm::endTime() const
{
    return Firings(time(), d->mAlarmSnoozeTime, d->mAlarmRepeatCount).last();
}

Duration Alarm::duration() const
{
    const qint64 count = qMax(d->mAlarmRepeatCount, 0);
    const qint64 span = qBound<qint64>(
        std::numeric_limits<int>::min(), count * d->mAlarmSnoozeTime.value(), std::numeric_limits<int>::max());
    return Duration(int(span), d->mAlarmSnoozeTime.type());
}

QDateTime Alarm::nextTime(const QDateTime &preTime, bool ignoreRepetitions) const
{
    if (!firesPerOccurrence(d)) {
        const QDateTime at = time();
        return isBefore(preTime, at) ? at : QDateTime();
    }
    const OccurrenceTriggers triggers(*d->mParent, d->mOffset, d->mEndOffset);
    if (isBefore(preTime, triggers.alarmStart())) {
        return triggers.alarmStart();
    }
    if (!ignoreRepetitions) {
        const QDateTime previous = triggers.lastFiringBy(preTime, false);
        if (previous.isValid()) {
            const Firings firings(triggers.triggerOf(previous), d->mAlarmSnoozeTime, d->mAlarmRepeatCount);
            if (preTime < firings.last()) {
                return firings.first();
            }
        }
    }
    const QDateTime next = triggers.firstFiringAfter(preTime);
    return next.isValid() ? triggers.triggerOf(next) : QDateTime();
}

QDateTime Alarm::nextRepetition(const QDateTime &preTime) const
{
    if (!firesPerOccurrence(d)) {
        const QDateTime at = time();
        return at.isValid() ? Firings(at, d->mAlarmSnoozeTime, d->mAlarmRepeatCount).nextAfter(preTime) : at;
    }
    const OccurrenceTriggers triggers(*d->mParent, d->mOffset, d->mEndOffset);
    if (isBefore(preTime, triggers.alarmStart())) {
        return triggers.alarmStart();
    }
    const QDateTime next = triggers.firstFiringAfter(preTime);
    QDateTime result = next.isValid() ? triggers.triggerOf(next) : QDateTime();
    // Repetitions of occurrences that fired at or before preTime and still
    // run; an earlier occurrence's repetitions end earlier still.
    QDateTime occurrence = triggers.lastFiringBy(preTime, false);
    for (int step = 0; occurrence.isValid() && step < MaxOverlappingOccurrences; ++step) {
        const Firings firings(triggers.triggerOf(occurrence), d->mAlarmSnoozeTime, d->mAlarmRepeatCount);
        if (!(preTime < firings.last())) {
            break;
        }
        const QDateTime repetition = firings.nextAfter(preTime);
        if (repetition.isValid() && (!result.isValid() || repetition < result)) {
            result = repetition;
        }
        occurrence = triggers.recurrence()->getPreviousDateTime(occurrence);
    }
    return result;
}

QDateTime Alarm::previousRepetition(const QDateTime &afterTime) const
{
    if (!firesPerOccurrence(d)) {
        return Firings(time(), d->mAlarmSnoozeTime, d->mAlarmRepeatCount).lastBefore(afterTime);
    }
    const OccurrenceTriggers triggers(*d->mParent, d->mOffset, d->mEndOffset);
    QDateTime result;
    // From the latest occurrence that fired before afterTime back, while an
    // earlier occurrence's repetitions could still end after the best found.
    QDateTime occurrence = triggers.lastFiringBy(afterTime, true);
    for (int step = 0; occurrence.isValid() && step < MaxOverlappingOccurrences; ++step) {
        const Firings firings(triggers.triggerOf(occurrence), d->mAlarmSnoozeTime, d->mAlarmRepeatCount);
        const QDateTime repetition = firings.lastBefore(afterTime);
        if (repetition.isValid() && (!result.isValid() || result < repetition)) {
            result = repetition;
        }
        if (!result.isValid() || !(result < firings.last())) {
            break;
        }
        occurrence = triggers.recurrence()->getPreviousDateTime(occurrence);
    }
    return result;
}

} // namespace Tempora
