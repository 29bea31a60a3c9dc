// The expansion engine of a rule: intervals aligned with the start and the
// frequency, the occurrences of one interval with BYSETPOS, and the
// occurrence cache of a rule with a count.
//
// Occurrences are handled as instants with their wall-clock time in the
// start's zone; date-times are built only for the answers a query returns.
// Sub-daily intervals are real spans of time (an hour is 3600 seconds from
// its first instant), so the two instances of a wall-clock hour repeated at a
// transition are two intervals, each yielding its own instants.

#include "time/recurrencerule_p.h"

#include <algorithm>

namespace Tempora {

using namespace RecurrenceCalendar;
using namespace RuleEngine;
using Rule = RecurrenceRule;

namespace {

// The length of a sub-daily period in milliseconds; 0 for the others.
qint64 subDailyUnit(Rule::PeriodType period)
{
    switch (period) {
    case Rule::PeriodSecondly:
        return 1000;
    case Rule::PeriodMinutely:
        return MSecsPerMinute;
    case Rule::PeriodHourly:
        return MSecsPerHour;
    default:
        return 0;
    }
}

// The first of the month `months` months after year/month, or a null date
// outside the engine's years.
QDate monthStart(qint64 year, qint64 month, qint64 months)
{
    const qint64 index = year * 12 + (month - 1) + months;
    const qint64 targetYear = floorDiv(index, 12);
    if (!yearInRange(targetYear)) {
        return QDate();
    }
    return QDate(int(targetYear), int(floorMod(index, 12)) + 1, 1);
}

// n rounded up (first interval) or down (last interval) to a multiple of step.
qint64 roundUp(qint64 n, qint64 step)
{
    return n <= 0 ? 0 : step * ((n - 1) / step + 1);
}

qint64 roundDown(qint64 n, qint64 step)
{
    return step * floorDiv(n, step);
}

bool before(const Occurrence &a, const Occurrence &b)
{
    return a.utc < b.utc;
}

void sortUnique(QVector<Occurrence> &occurrences)
{
    std::sort(occurrences.begin(), occurrences.end(), before);
    occurrences.erase(std::unique(occurrences.begin(), occurrences.end(),
                          [](const Occurrence &a, const Occurrence &b) { return a.utc == b.utc; }),
        occurrences.end());
}

} // namespace

void RecurrenceRulePrivate::prepareEngine(const QTimeZone &startZone)
{
    zone = LocalZone(startZone);
    zoneCallsCharged = 0;
    startKnown = zone.occurrenceOf(dateStart, &start) && yearInRange(dateOfLocal(start.local).year());
    engineConstraints.clear();
    for (const DateTimeConstraint &constraint : qAsConst(constraints)) {
        if (constraint.canMatch()) {
            engineConstraints.append(constraint);
        }
    }
    weeksCrossYears = period == PeriodYearly
        && std::any_of(engineConstraints.cbegin(), engineConstraints.cend(),
            [](const DateTimeFields &constraint) { return constraint.weekNumber != 0; });
}

bool RecurrenceRulePrivate::startValid() const
{
    return startKnown && period != PeriodNone;
}

bool RecurrenceRulePrivate::toOccurrence(const QDateTime &dateTime, Occurrence *occurrence) const
{
    return zone.occurrenceOf(dateTime, occurrence);
}

RecurrenceRulePrivate::Interval RecurrenceRulePrivate::subDailyInterval(qint64 startUtc) const
{
    Interval interval { DateTimeFields(), zone.toLocal(startUtc), startUtc, false };
    interval.record.weekStart = weekStart > 0 ? weekStart : 1;
    interval.valid = yearInRange(dateOfLocal(interval.startLocal).year());
    if (interval.valid) {
        interval.record.setFromLocal(interval.startLocal, period);
    }
    return interval;
}

RecurrenceRulePrivate::Interval RecurrenceRulePrivate::dayInterval(qint64 startLocal) const
{
    Interval interval { DateTimeFields(), startLocal, 0, false };
    interval.record.weekStart = weekStart > 0 ? weekStart : 1;
    interval.valid = yearInRange(dateOfLocal(startLocal).year());
    if (interval.valid) {
        interval.record.setFromLocal(startLocal, period);
        interval.startUtc = zone.firstInstantAtOrAfter(startLocal);
    }
    return interval;
}

namespace {

// Whole periods from the start's period to the one holding at; sets
// periodStart to the wall-clock start of the start's period (for the
// periods of a day and more).
qint64 periodsBetween(
    Rule::PeriodType period, const Occurrence &start, const Occurrence &at, int weekStart, QDate *periodStart)
{
    const QDate startDate = dateOfLocal(start.local);
    const QDate atDate = dateOfLocal(at.local);
    switch (period) {
    case Rule::PeriodDaily:
        *periodStart = startDate;
        return startDate.daysTo(atDate);
    case Rule::PeriodWeekly:
        *periodStart = startOfWeek(startDate, weekStart);
        return floorDiv(periodStart->daysTo(startOfWeek(atDate, weekStart)), 7);
    case Rule::PeriodMonthly:
        *periodStart = QDate(startDate.year(), startDate.month(), 1);
        return (qint64(atDate.year()) - startDate.year()) * 12 + atDate.month() - startDate.month();
    case Rule::PeriodYearly:
        *periodStart = QDate(startDate.year(), 1, 1);
        return qint64(atDate.year()) - startDate.year();
    default:
        return 0;
    }
}

} // namespace

RecurrenceRulePrivate::Interval RecurrenceRulePrivate::firstIntervalAtOrAfter(const Occurrence &at) const
{
    if (const qint64 unit = subDailyUnit(period)) {
        // Counted from the start of the start's own period, not from the
        // start itself, so the interval holding `at` is found whatever its minute.
        const qint64 base = start.utc - floorMod(start.local, unit);
        return subDailyInterval(base + roundUp(floorDiv(at.utc - base, unit), step()) * unit);
    }
    QDate periodStart;
    const qint64 periods = roundUp(periodsBetween(period, start, at, weekStart, &periodStart), step());
    return periodInterval(periodStart, periods);
}

RecurrenceRulePrivate::Interval RecurrenceRulePrivate::lastIntervalAtOrBefore(const Occurrence &at) const
{
    if (const qint64 unit = subDailyUnit(period)) {
        const qint64 base = start.utc - floorMod(start.local, unit);
        return subDailyInterval(base + roundDown(floorDiv(at.utc - base, unit), step()) * unit);
    }
    QDate periodStart;
    const qint64 periods = roundDown(periodsBetween(period, start, at, weekStart, &periodStart), step());
    return periodInterval(periodStart, periods);
}

RecurrenceRulePrivate::Interval RecurrenceRulePrivate::forwardSearchStart(const Occurrence &at) const
{
    if (!weeksCrossYears) {
        return firstIntervalAtOrAfter(at);
    }
    return firstIntervalAtOrAfter({ at.utc - 7 * MSecsPerDay, at.local - 7 * MSecsPerDay });
}

RecurrenceRulePrivate::Interval RecurrenceRulePrivate::backwardSearchStart(const Occurrence &at) const
{
    if (!weeksCrossYears) {
        return lastIntervalAtOrBefore(at);
    }
    return lastIntervalAtOrBefore({ at.utc + 7 * MSecsPerDay, at.local + 7 * MSecsPerDay });
}

RecurrenceRulePrivate::Interval RecurrenceRulePrivate::periodInterval(const QDate &periodStart, qint64 periods) const
{
    if (!periodStart.isValid() || !yearInRange(periodStart.year())) {
        return Interval { DateTimeFields(), 0, 0, false };
    }
    Interval interval = dayInterval(localMSecs(periodStart, QTime(0, 0)));
    advance(interval, periods);
    return interval;
}

void RecurrenceRulePrivate::advance(Interval &interval, qint64 periods) const
{
    if (!interval.valid || periods == 0) {
        return;
    }
    // Far beyond the engine's years for every period; keeps the arithmetic in range.
    constexpr qint64 FarPeriods = qint64(MaxYear) * 400 * 86400;
    periods = qBound(-FarPeriods, periods, FarPeriods);
    if (const qint64 unit = subDailyUnit(period)) {
        interval = subDailyInterval(interval.startUtc + periods * unit);
        return;
    }
    const QDate date = dateOfLocal(interval.startLocal);
    QDate next;
    switch (period) {
    case PeriodDaily:
    case PeriodWeekly:
        next = QDate::fromJulianDay(date.toJulianDay() + (period == PeriodDaily ? periods : 7 * periods));
        break;
    case PeriodMonthly:
        next = monthStart(date.year(), date.month(), periods);
        break;
    case PeriodYearly: {
        const qint64 year = date.year() + periods;
        next = yearInRange(year) ? QDate(int(year), 1, 1) : QDate();
        break;
    }
    default:
        return;
    }
    if (!next.isValid() || !yearInRange(next.year())) {
        interval.valid = false;
        return;
    }
    interval = dayInterval(localMSecs(next, QTime(0, 0)));
}

bool RecurrenceRulePrivate::expandInterval(const Interval &interval, QVector<Occurrence> &result) const
{
    struct WorkCount
    {
        const RecurrenceRulePrivate &rule;
        const qint64 budgetBefore;
        ~WorkCount() { rule.workDone += budgetBefore - rule.budget; }
    } count { *this, budget };
    result.clear();
    if (!chargeZoneWork()) {
        return false;
    }
    if (!interval.valid) {
        return true;
    }
    QVector<qint64> &locals = scratchLocals;
    locals.clear();
    for (const DateTimeFields &constraint : engineConstraints) {
        if (--budget < 0) {
            return false;
        }
        DateTimeFields combined = interval.record;
        if (combined.combineWith(constraint)) {
            const int before = locals.size();
            budget -= combined.expandLocal(period, locals);
            budget -= OccurrenceCost * (locals.size() - before);
        }
    }
    const qint64 unit = subDailyUnit(period);
    for (qint64 local : qAsConst(locals)) {
        if (!chargeZoneWork()) {
            result.clear();
            return false;
        }
        if (unit == 0) {
            qint64 utc = 0;
            if (zone.resolve(local, &utc)) {
                result.append({ utc, local });
            } else {
                // Skipped by a transition: read with the offset before it.
                utc = zone.resolveForward(local);
                result.append({ utc, zone.toLocal(utc) });
            }
            continue;
        }
        // Within a sub-daily interval: the instant of this wall-clock time
        // that lies in the interval's span.
        qint64 instants[2];
        const int count = zone.instants(local, instants);
        for (int i = 0; i < count; ++i) {
            if (instants[i] >= interval.startUtc && instants[i] < interval.startUtc + unit) {
                result.append({ instants[i], local });
            }
        }
    }
    sortUnique(result);
    if (bySetPos.isEmpty() || result.isEmpty()) {
        return true;
    }
    budget -= bySetPos.size();
    if (budget < 0) {
        result.clear();
        return false;
    }
    QVector<Occurrence> &all = scratchSet;
    all.swap(result);
    const qint64 size = all.size();
    result.clear();
    for (int position : bySetPos) {
        qint64 index = position > 0 ? qint64(position) - 1 : position;
        if (index < 0) {
            index += size;
        }
        if (index >= 0 && index < size) {
            result.append(all.at(int(index)));
        }
    }
    sortUnique(result);
    return true;
}

bool RecurrenceRulePrivate::fillCountCache() const
{
    cacheValid = true;
    occurrenceCache.clear();
    cacheLastOccurrence = QDateTime();
    cacheResumePoint = 0;
    if (!startValid() || duration <= 0) {
        return false;
    }
    const int wanted = qMin(duration, MaxCollected);
    QVector<Occurrence> found;
    Interval interval = firstIntervalAtOrAfter(start);
    qint64 lastStart = interval.startUtc;
    if (neverOccurs()) {
        // The walk would find nothing in any interval: where it stops is
        // known without it (unless it runs out of years first).
        Interval last = interval;
        advance(last, qint64(MaxIntervals) * step());
        if (last.valid) {
            cacheResumePoint = last.startUtc;
            return false;
        }
    }
    resetBudget();
    for (int advances = 0;; ++advances) {
        if (!expandInterval(interval, found)) {
            break;
        }
        for (const Occurrence &occurrence : qAsConst(found)) {
            // Weeks owned by the next year may begin before the start.
            if (occurrence.utc >= start.utc) {
                occurrenceCache.append(occurrence);
            }
        }
        if (interval.valid) {
            lastStart = interval.startUtc;
        }
        if (occurrenceCache.size() >= wanted || advances >= MaxIntervals || !interval.valid) {
            break;
        }
        advance(interval, step());
    }
    if (occurrenceCache.size() > wanted) {
        occurrenceCache.resize(wanted);
    }
    if (occurrenceCache.size() == duration) {
        cacheLastOccurrence = answer(occurrenceCache.last());
        return true;
    }
    cacheResumePoint = lastStart;
    return false;
}

void RecurrenceRulePrivate::ensureCountCache() const
{
    if (!cacheValid) {
        fillCountCache();
    }
}

bool RecurrenceRulePrivate::ruleEnd(Occurrence *end) const
{
    if (period == PeriodNone || duration < 0) {
        return false;
    }
    if (duration == 0) {
        return toOccurrence(dateEnd, end);
    }
    ensureCountCache();
    if (!cacheLastOccurrence.isValid()) {
        return false;
    }
    *end = occurrenceCache.last();
    return true;
}

bool RecurrenceRulePrivate::anyConstraintMatches(const CivilDate &date) const
{
    for (const DateTimeFields &constraint : engineConstraints) {
        if (constraint.matches(date, period)) {
            return true;
        }
    }
    return false;
}

} // namespace Tempora
