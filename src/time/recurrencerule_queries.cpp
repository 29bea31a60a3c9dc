// The public queries of a rule. Each is answered by the fixed-step path (a
// secondly, minutely or hourly rule without BY lists, whose occurrences are
// the start plus whole steps), by the occurrence cache of a rule with a
// count, or by walking interval after interval, within fixed work limits.

#include "time/recurrencerule_p.h"

#include <QVarLengthArray>

#include <algorithm>
#include <limits>

namespace Tempora {

using namespace RecurrenceCalendar;
using namespace RuleEngine;
using Private = RecurrenceRulePrivate;

namespace {

// Rounds the quotient up where floorDiv rounds it down: for 7 and 3, floorDiv(-7, 3) is -3, so the
// result is 3. The fixed-step queries use it to find the first step at or after an instant.
qint64 ceilDiv(qint64 a, qint64 b)
{
    return -floorDiv(-a, b);
}

// Takes the element first and the value second, the order std::lower_bound calls it with. utcAfter
// has the order std::upper_bound needs, so the two cannot be swapped.
bool utcBefore(const Occurrence &occurrence, qint64 utc)
{
    return occurrence.utc < utc;
}

bool utcAfter(qint64 utc, const Occurrence &occurrence)
{
    return utc < occurrence.utc;
}

} // namespace

// Builds the answer from the instant in the time spec of the rule's start, so callers get back the
// kind of QDateTime they set.
QDateTime Private::fixedStepDateTime(qint64 utc) const
{
    switch (dateStart.timeSpec()) {
    case Qt::UTC:
        return QDateTime::fromMSecsSinceEpoch(utc, Qt::UTC);
    case Qt::OffsetFromUTC:
        return QDateTime::fromMSecsSinceEpoch(utc, Qt::OffsetFromUTC, dateStart.offsetFromUtc());
    case Qt::LocalTime:
        return QDateTime::fromMSecsSinceEpoch(utc, Qt::LocalTime);
    case Qt::TimeZone:
        break;
    }
    // Both forms of the instant are passed, because when clocks go back two instants share one
    // wall-clock time and the local value alone could not tell them apart.
    return zone.dateTime({ utc, zone.toLocal(utc) });
}

// Occurrences from the fixed-step path carry 0 as their local time, so they must be converted from
// utc alone.
QDateTime Private::answer(const Occurrence &occurrence) const
{
    return fixedStep() ? fixedStepDateTime(occurrence.utc) : dateTimeOf(occurrence);
}

// Collects the occurrences between from and to, both included. The loop relies on each expansion
// being in ascending order. When a work limit is reached or an expansion fails, what was gathered
// until then is returned, so the list may be shorter than the full answer.
QVector<Occurrence> Private::walk(const Occurrence &from, const Occurrence &to, qint64 limitUtc) const
{
    QVector<Occurrence> result;
    if (neverOccurs()) {
        return result;
    }
    QVector<Occurrence> found;
    Interval interval = forwardSearchStart(from);
    resetBudget();
    for (int count = 0; count < MaxIntervals && interval.valid; ++count) {
        if (!expandInterval(interval, found)) {
            break;
        }
        bool beyond = false;
        for (const Occurrence &occurrence : qAsConst(found)) {
            // Also in later intervals: a week owned by the next year may
            // begin before `from`.
            if (occurrence.utc < from.utc) {
                continue;
            }
            if (occurrence.utc > to.utc) {
                beyond = true;
                break;
            }
            result.append(occurrence);
        }
        // Tested only after a whole interval has been added, so the result may exceed MaxCollected
        // by the rest of that interval.
        if (beyond || result.size() >= MaxCollected) {
            break;
        }
        advance(interval, step());
        // Ends the walk when the next interval cannot begin early enough. Without this test a
        // sparse rule would go on expanding intervals until one of them produced something past
        // the end.
        if (earliestOccurrence(interval) > limitUtc) {
            break;
        }
    }
    return result;
}

// Both ends count as part of the range. The flag is set only for a rule with a count whose cache
// is unfinished but already holds occurrences in the range.
QVector<Occurrence> Private::occurrencesIn(const Occurrence &from, const Occurrence &to, bool *incomplete) const
{
    *incomplete = false;
    if (!startValid() || to.utc < start.utc) {
        return {};
    }
    Occurrence last = to;
    Occurrence end;
    // A negative duration means that the rule has no end, zero that it ends at dateEnd, and a
    // positive one that it ends after that many occurrences.
    if (duration >= 0 && ruleEnd(&end)) {
        if (end.utc < from.utc) {
            return {};
        }
        if (end.utc <= to.utc) {
            last = end;
        }
    }

    if (fixedStep()) {
        const qint64 stepMSecs = fixedStepMSecs();
        // The first step at or after from, but never before the start. With hourly steps and from
        // 90 minutes after the start, ceilDiv gives 2 and the first entry lies two hours after the
        // start.
        const qint64 first
            = start.utc + (from.utc <= start.utc ? 0 : ceilDiv(from.utc - start.utc, stepMSecs)) * stepMSecs;
        if (first > last.utc) {
            return {};
        }
        // The limit is applied before adding 1 for the first entry itself, so count never exceeds
        // MaxFixedStepEntries. A span of two and a half steps gives three entries.
        const qint64 count = qMin<qint64>((last.utc - first) / stepMSecs, MaxFixedStepEntries - 1) + 1;
        QVector<Occurrence> result;
        result.reserve(int(count));
        for (qint64 i = 0; i < count; ++i) {
            // The local time is left at 0 to save the zone conversion; answer() does not read it
            // for these rules.
            result.append({ first + i * stepMSecs, 0 });
        }
        return result;
    }

    Occurrence walkFrom = from.utc > start.utc ? from : start;
    if (duration > 0) {
        ensureCountCache();
        // The two searches cut out the cached occurrences from from.utc to last.utc, with those
        // exactly at either end included.
        const auto begin = std::lower_bound(occurrenceCache.cbegin(), occurrenceCache.cend(), from.utc, utcBefore);
        const auto stop = std::upper_bound(begin, occurrenceCache.cend(), last.utc, utcAfter);
        const QVector<Occurrence> taken(begin, stop);
        // A valid last occurrence marks the cache as complete, so even an empty selection is the
        // final answer.
        if (cacheLastOccurrence.isValid()) {
            return taken;
        }
        if (!taken.isEmpty()) {
            *incomplete = true;
            return taken;
        }
        // A cached occurrence after the range proves that the range itself is empty, because the
        // cache is sorted and has no gaps before its last entry.
        if (stop != occurrenceCache.cend()) {
            return {};
        }
        // Everything cached lies before the interval: walk on from where the cache stopped.
        if (cacheResumePoint + 1000 > walkFrom.utc) {
            // Starting one second later keeps the walk from visiting the resume point again. The
            // local time is computed anew so that both members describe the same instant.
            walkFrom = { cacheResumePoint + 1000, zone.toLocal(cacheResumePoint + 1000) };
        }
    }
    return walk(walkFrom, last, to.utc);
}

// Returns the occurrences between start and end, both included. A null QDateTime as the last
// element tells the caller that the list may be incomplete, so callers must check for it before
// using the entries.
QList<QDateTime> RecurrenceRule::timesInInterval(const QDateTime &start, const QDateTime &end) const
{
    Occurrence from;
    Occurrence to;
    if (!d->toOccurrence(start, &from) || !d->toOccurrence(end, &to)) {
        return {};
    }
    bool incomplete = false;
    const QVector<Occurrence> occurrences = d->occurrencesIn(from, to, &incomplete);
    QList<QDateTime> result;
    result.reserve(occurrences.size() + 1);
    for (const Occurrence &occurrence : occurrences) {
        result.append(d->answer(occurrence));
    }
    if (incomplete) {
        // The cache of this count rule is incomplete: more may follow.
        result.append(QDateTime());
    }
    return result;
}

// A null return with *result false means either that the rule has no end or that the cache has not
// reached the last occurrence of a rule with a count. The caller may pass a null pointer if it
// does not need the distinction.
QDateTime RecurrenceRule::endDt(bool *result) const
{
    if (result) {
        *result = false;
    }
    if (d->period == PeriodNone || d->duration < 0) {
        return QDateTime();
    }
    if (d->duration == 0) {
        if (result) {
            *result = true;
        }
        return d->dateEnd;
    }
    d->ensureCountCache();
    if (d->cacheLastOccurrence.isValid() && result) {
        *result = true;
    }
    return d->cacheLastOccurrence;
}

QList<QTime> RecurrenceRule::recurTimesOn(const QDate &date, const QTimeZone &zone) const
{
    QList<QTime> result;
    if (d->allDay || !date.isValid() || !zone.isValid()) {
        return result;
    }
    const QDateTime dayStart = date.startOfDay(zone);
    // One second before the next day begins, because occurrencesIn includes its end. Starting from
    // the next day's start also gives the right length for days of 23 or 25 hours.
    const QDateTime dayEnd = date.addDays(1).startOfDay(zone).addSecs(-1);
    Occurrence from;
    Occurrence to;
    if (!d->toOccurrence(dayStart, &from) || !d->toOccurrence(dayEnd, &to)) {
        return result;
    }
    bool incomplete = false;
    // The flag is not passed on, so this list has no closing null entry. An hourly rule can list
    // the same clock time twice on a day when clocks go back.
    for (const Occurrence &occurrence : d->occurrencesIn(from, to, &incomplete)) {
        result.append(d->answer(occurrence).toTimeZone(zone).time());
    }
    return result;
}

// Works on dates in the start's zone and ignores times of day. The cheap tests on start, end and
// constraints come first, so that most dates can be refused without expanding an interval.
bool Private::recursOnAllDay(const QDate &date) const
{
    const QDate startDate = dateOfLocal(start.local);
    if (date < startDate || !yearInRange(date.year())) {
        return false;
    }
    Occurrence end;
    if (duration >= 0 && ruleEnd(&end) && date > dateOfLocal(end.local)) {
        return false;
    }
    const CivilDate civil(date);
    if (neverOccurs() || !anyConstraintMatches(civil)) {
        return false;
    }
    // The asked date itself, in the start's zone.
    const qint64 midnight = localMSecs(date, QTime(0, 0));
    // If midnight is skipped on that date, utc is the first instant after the gap while local
    // stays at midnight.
    const Occurrence probe { zone.firstInstantAtOrAfter(midnight), midnight };
    Interval interval = forwardSearchStart(probe);
    if (!interval.valid || (!weeksCrossYears && !interval.record.matches(civil, period))) {
        return false;
    }
    QVector<Occurrence> found;
    // A week owned by the next year may begin before that year does. For 30 December 2024, the
    // interval of 2025 must still be expanded, since its week 1 starts on that Monday; seven days
    // of slack keep the loop from stopping too early.
    const qint64 slack = weeksCrossYears ? 7 * MSecsPerDay : 0;
    resetBudget();
    for (int count = 0;
         count <= MaxDayIntervals && interval.valid && interval.startLocal - slack < midnight + MSecsPerDay; ++count) {
        if (!expandInterval(interval, found)) {
            return false;
        }
        for (const Occurrence &occurrence : qAsConst(found)) {
            const QDate occurrenceDate = dateOfLocal(occurrence.local);
            // The expansion is in ascending order, so the first occurrence on or after the date
            // settles the answer.
            if (occurrenceDate >= date) {
                return occurrenceDate == date;
            }
        }
        advance(interval, step());
    }
    return false;
}

// Asks whether an occurrence falls in the day as dayZone sees it, from its first instant up to but
// not including the next day's first instant. That window may touch several dates in the start's
// zone.
bool Private::recursOnTimed(const QDate &date, const QTimeZone &dayZone) const
{
    Occurrence windowStart;
    Occurrence windowEnd;
    if (!toOccurrence(date.startOfDay(dayZone), &windowStart)
        || !toOccurrence(date.addDays(1).startOfDay(dayZone), &windowEnd)) {
        return false;
    }
    if (windowEnd.utc < start.utc) {
        return false;
    }
    // Occurrences before the start do not count, and the fixed-step division below then never sees
    // a negative distance.
    if (windowStart.utc < start.utc) {
        windowStart = start;
    }
    Occurrence end;
    const bool hasEnd = duration >= 0 && ruleEnd(&end);
    if (hasEnd && end.utc < windowStart.utc) {
        return false;
    }
    // The window's end is exclusive but the rule's end is inclusive, hence the two different
    // comparisons.
    auto accepted = [&](qint64 utc) { return utc < windowEnd.utc && (!hasEnd || utc <= end.utc); };
    if (fixedStep()) {
        const qint64 stepMSecs = fixedStepMSecs();
        // Testing one step is enough, as later steps are further from the window. With a step of
        // 30 hours from midnight on day 1, day 2 gets the step at hour 30, while day 5 starts at
        // hour 96 and the next step, at hour 120, already belongs to day 6.
        return accepted(start.utc + ceilDiv(windowStart.utc - start.utc, stepMSecs) * stepMSecs);
    }

    // The window's dates in the start's zone, an occurrence exactly at the end included.
    const qint64 lastUtc = hasEnd ? qMin(windowEnd.utc - 1, end.utc) : windowEnd.utc - 1;
    QVarLengthArray<CivilDate, 4> dates;
    const QDate lastDate = dateOfLocal(zone.toLocal(lastUtc));
    for (QDate day = dateOfLocal(windowStart.local); day <= lastDate && dates.size() < 4; day = day.addDays(1)) {
        dates.append(CivilDate(day));
    }
    auto matchesWindow = [&](const DateTimeFields &fields) {
        for (const CivilDate &day : qAsConst(dates)) {
            if (fields.matches(day, period)) {
                return true;
            }
        }
        return false;
    };
    // A filter on dates alone: if no constraint matches any date of the window, no interval needs
    // expanding.
    const bool possible = std::any_of(engineConstraints.cbegin(), engineConstraints.cend(), matchesWindow);
    if (!possible) {
        return false;
    }

    QVector<Occurrence> found;
    Interval interval = forwardSearchStart(windowStart);
    resetBudget();
    for (int count = 0; count < MaxDayIntervals && interval.valid && earliestOccurrence(interval) < windowEnd.utc
         && (!hasEnd || earliestOccurrence(interval) <= end.utc);
         ++count) {
        // When weeks cross years, an occurrence may lie in another calendar year than its
        // interval's record, so the record cannot be used to pass over an interval.
        if (weeksCrossYears || matchesWindow(interval.record)) {
            if (!expandInterval(interval, found)) {
                return false;
            }
            const auto first = std::lower_bound(found.cbegin(), found.cend(), windowStart.utc, utcBefore);
            if (first != found.cend()) {
                return accepted(first->utc);
            }
        }
        advance(interval, step());
    }
    return false;
}

bool RecurrenceRule::recursOn(const QDate &date, const QTimeZone &zone) const
{
    if (!date.isValid() || !d->startValid()) {
        return false;
    }
    return d->allDay ? d->recursOnAllDay(date) : d->recursOnTimed(date, zone);
}

bool RecurrenceRule::recursAt(const QDateTime &dateTime) const
{
    if (!d->startValid()) {
        return false;
    }
    if (d->allDay) {
        // For an all-day rule only the date matters; the time of day is ignored.
        return recursOn(dateTime.date(), dateTime.timeZone());
    }
    Occurrence at;
    if (!d->toOccurrence(dateTime, &at) || at.utc < d->start.utc) {
        return false;
    }
    Occurrence end;
    if (d->duration >= 0 && d->ruleEnd(&end) && end.utc < at.utc) {
        return false;
    }
    if (d->fixedStep()) {
        // The distance cannot be negative here, since instants before the start were refused
        // above.
        return (at.utc - d->start.utc) % d->fixedStepMSecs() == 0;
    }
    if (d->matchesAt(at)) {
        return true;
    }
    // An occurrence moved forward out of a skipped wall-clock time.
    Occurrence skipped = at;
    // If clocks jump from 02:00 to 03:00, an occurrence meant for 02:30 takes place at 03:30. The
    // rule's values do not match 03:30, so the skipped 02:30 is tried as well, for daily and
    // longer periods only.
    return d->period >= PeriodDaily && d->zone.skippedLocal(at.utc, &skipped.local) && d->matchesAt(skipped);
}

// Tests the constraints alone. Start, end and frequency are not considered, so a match here does
// not make the time an occurrence.
bool Private::matchesRulesAt(qint64 local) const
{
    const QDate date = dateOfLocal(local);
    if (!yearInRange(date.year())) {
        return false;
    }
    const CivilDate civil(date);
    const QTime time = timeOfLocal(local);
    for (const DateTimeFields &constraint : engineConstraints) {
        if (constraint.matchesTime(time) && constraint.matches(civil, period)) {
            return true;
        }
    }
    return false;
}

bool Private::matchesAt(const Occurrence &at) const
{
    if (!matchesRulesAt(at.local)) {
        return false;
    }
    if (weeksCrossYears) {
        // The occurrence belongs to the year that owns its week.
        int owner = 0;
        weekNumberOfDate(dateOfLocal(at.local), weekStart > 0 ? weekStart : 1, &owner);
        const int startYear = dateOfLocal(start.local).year();
        // With a yearly step of 2 from 2024, 30 December 2024 is in week 1 of 2025. The owner is
        // one year off, 1 % 2 is not 0, and the date is refused although its calendar year would
        // fit.
        return owner >= startYear && (owner - startYear) % step() == 0;
    }
    // The constraints say nothing about the frequency; finding the rule's own interval and
    // matching its record checks that part.
    const Interval interval = firstIntervalAtOrAfter(at);
    return interval.valid && interval.record.matchesTime(timeOfLocal(at.local))
        && interval.record.matches(CivilDate(dateOfLocal(at.local)), period);
}

QDateTime Private::nextAfter(const Occurrence &after) const
{
    Occurrence x = after;
    Occurrence end;
    const bool hasEnd = duration >= 0 && ruleEnd(&end);
    if (hasEnd && x.utc >= end.utc) {
        return QDateTime();
    }
    if (x.utc < start.utc) {
        // One millisecond before the start, so that the search for something strictly later can
        // return the start itself.
        x = { start.utc - 1, start.local - 1 };
    }
    if (fixedStep()) {
        // Rounding down and adding 1 gives a strictly later step: exactly one step after the start
        // the quotient is 1 and the answer is step 2. From just before the start it is -1, which
        // yields the start.
        const qint64 next = start.utc + (floorDiv(x.utc - start.utc, fixedStepMSecs()) + 1) * fixedStepMSecs();
        return hasEnd && end.utc < next ? QDateTime() : fixedStepDateTime(next);
    }
    if (duration > 0) {
        ensureCountCache();
        // A miss is not final, because the cache may be unfinished; the search then goes on
        // interval by interval.
        const auto found = std::upper_bound(occurrenceCache.cbegin(), occurrenceCache.cend(), x.utc, utcAfter);
        if (found != occurrenceCache.cend()) {
            return dateTimeOf(*found);
        }
    }
    if (neverOccurs()) {
        return QDateTime();
    }
    QVector<Occurrence> found;
    Interval interval = forwardSearchStart(x);
    resetBudget();
    for (int count = 0; count <= MaxIntervals && interval.valid; ++count) {
        if (!expandInterval(interval, found)) {
            return QDateTime();
        }
        // The first strictly after x: an interval may begin with days of the
        // previous year (its week 1).
        const auto next = std::upper_bound(found.cbegin(), found.cend(), x.utc, utcAfter);
        if (next != found.cend()) {
            return hasEnd && end.utc < next->utc ? QDateTime() : dateTimeOf(*next);
        }
        advance(interval, step());
        if (hasEnd && earliestOccurrence(interval) > end.utc) {
            return QDateTime();
        }
    }
    return QDateTime();
}

QDateTime RecurrenceRule::getNextDate(const QDateTime &after) const
{
    Occurrence x;
    if (!d->startValid() || !d->toOccurrence(after, &x)) {
        return QDateTime();
    }
    return d->nextAfter(x);
}

QDateTime Private::previousBefore(const Occurrence &x) const
{
    Occurrence end;
    const bool hasEnd = duration >= 0 && ruleEnd(&end);
    Occurrence bound = x;
    if (hasEnd && end.utc < x.utc) {
        // The search is for something strictly earlier, so the bound lies one millisecond past the
        // end to let the end itself be found.
        bound = { end.utc + 1, zone.toLocal(end.utc + 1) };
    }
    if (fixedStep()) {
        const qint64 since = bound.utc - start.utc;
        if (since <= 0) {
            return QDateTime();
        }
        // Subtracting 1 excludes the bound itself: with steps of 60000 and a distance of 120000,
        // 119999 / 60000 gives 1, the step before.
        return fixedStepDateTime(start.utc + floorDiv(since - 1, fixedStepMSecs()) * fixedStepMSecs());
    }
    if (duration > 0) {
        ensureCountCache();
        const auto found = std::lower_bound(occurrenceCache.cbegin(), occurrenceCache.cend(), x.utc, utcBefore);
        return found == occurrenceCache.cbegin() ? QDateTime() : dateTimeOf(*(found - 1));
    }
    if (neverOccurs()) {
        return QDateTime();
    }
    QVector<Occurrence> found;
    Interval interval = backwardSearchStart(bound);
    resetBudget();
    for (int count = 0; count <= MaxBackwardIntervals && interval.valid; ++count) {
        if (count > 0) {
            // Tested before moving back: once an interval reaches the start, no earlier one can
            // hold an occurrence of the rule.
            if (interval.startUtc <= start.utc) {
                break;
            }
            advance(interval, -step());
        }
        if (!expandInterval(interval, found)) {
            return QDateTime();
        }
        // The last strictly before the bound: an interval may end with days
        // of the next year (its last week).
        const auto previous = std::lower_bound(found.cbegin(), found.cend(), bound.utc, utcBefore);
        if (previous != found.cbegin()) {
            const Occurrence &answer = *(previous - 1);
            // The interval that contains the start can also produce times before it, and these are
            // not occurrences.
            return answer.utc < start.utc ? QDateTime() : dateTimeOf(answer);
        }
    }
    return QDateTime();
}

QDateTime RecurrenceRule::getPreviousDate(const QDateTime &before) const
{
    Occurrence x;
    if (!d->startValid() || !d->toOccurrence(before, &x) || x.utc < d->start.utc) {
        return QDateTime();
    }
    return d->previousBefore(x);
}

// Counts the occurrences from the start up to at, both included. For rules without a fixed step
// the number is limited by what occurrencesIn collects.
int Private::countUpTo(const Occurrence &at) const
{
    if (at.utc < start.utc) {
        return 0;
    }
    Occurrence end;
    const bool hasEnd = duration >= 0 && ruleEnd(&end);
    if (duration > 0 && hasEnd && at.utc >= end.utc) {
        return duration;
    }
    if (fixedStep()) {
        const qint64 until = hasEnd && end.utc < at.utc ? end.utc : at.utc;
        if (until < start.utc) {
            return 0;
        }
        // The added 1 counts the start: with steps of one second, ten seconds later gives 11. The
        // clamp keeps long spans of short steps within int.
        return int(qMin<qint64>((until - start.utc) / fixedStepMSecs() + 1, std::numeric_limits<int>::max()));
    }
    bool incomplete = false;
    return occurrencesIn(start, at, &incomplete).size();
}

int RecurrenceRule::durationTo(const QDateTime &dateTime) const
{
    Occurrence at;
    if (!d->startValid() || !d->toOccurrence(dateTime, &at)) {
        return 0;
    }
    return d->countUpTo(at);
}

int RecurrenceRule::durationTo(const QDate &date) const
{
    // The last second of the day in the start's zone, so that occurrences during the day are
    // counted too.
    return durationTo(QDateTime(date, QTime(23, 59, 59), d->dateStart.timeZone()));
}

bool RecurrenceRule::dateMatchesRules(const QDateTime &dateTime) const
{
    Occurrence at;
    return d->toOccurrence(dateTime, &at) && d->matchesRulesAt(at.local);
}

} // namespace Tempora
