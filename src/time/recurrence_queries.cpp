/*
 * Answers which dates and instants a recurrence covers by merging its start, listed dates, listed
 * date-times and rules, then taking away the exceptions. Day queries work on clock times in the
 * caller's zone, interval queries on whole lists, and the next and previous searches step from
 * candidate to candidate until one is not excluded. The binary searches need the date and
 * date-time lists sorted, which is why shiftTimes sorts again what it changes. The end and
 * duration setters act on the default rule and then report the change through updated().
 */
#include "time/datetimemath_p.h"
#include "time/recurrence_p.h"
#include "time/recurrencerule_p.h"

#include <iterator>

namespace Tempora {

using DateTimeMath::inZoneOf;
using DateTimeMath::onDate;
using DateTimeMath::onDateAt;
using RecurrenceLists::containsSorted;
using RecurrenceLists::sortUnique;

namespace {

// The most excluded candidates the next and previous searches step over,
// and the most expansion work their rules may do in one search (each
// candidate of a rule of many constraints may cost a walk of its own).
constexpr int MaxExcludedCandidates = 1000;
constexpr qint64 MaxSearchWork = RecurrenceRulePrivate::MaxEvaluations;

// The sum is a running total that includes earlier searches, so callers compare two readings
// instead of using one by itself.
qint64 workDone(const QList<RecurrenceRule *> &rules)
{
    qint64 work = 0;
    for (const RecurrenceRule *rule : rules) {
        work += RecurrenceRulePrivate::get(rule)->workDone;
    }
    return work;
}

// Calls visit(time) for each entry of the sorted list that falls on date as
// seen in zone. The search starts a day early and stops at the first entry
// past date, so odd offsets and DST days cannot hide an entry.
template<typename Visit>
void visitTimesOnDate(const QList<QDateTime> &list, const QDate &date, const QTimeZone &zone, Visit visit)
{
    const QDateTime from(date.addDays(-1), QTime(0, 0), zone);
    // Without a valid starting midnight there is nothing to search for, so the walk begins at the
    // first entry and the early stop below is off as well.
    auto entry = from.isValid() ? std::lower_bound(list.cbegin(), list.cend(), from) : list.cbegin();
    for (; entry != list.cend(); ++entry) {
        const QDateTime local = entry->toTimeZone(zone);
        if (local.date() == date) {
            // The visitor steers the walk: anyOnDate returns false to end it at the first hit,
            // appendTimesOnDate returns true to collect the whole day.
            if (!visit(local.time())) {
                return;
            }
        } else if (from.isValid() && local.date() > date) {
            return;
        }
    }
}

bool anyOnDate(const QList<QDateTime> &list, const QDate &date, const QTimeZone &zone)
{
    bool found = false;
    visitTimesOnDate(list, date, zone, [&found](const QTime &) {
        found = true;
        return false;
    });
    return found;
}

void appendTimesOnDate(QList<QTime> &times, const QList<QDateTime> &list, const QDate &date, const QTimeZone &zone)
{
    visitTimesOnDate(list, date, zone, [&times](const QTime &time) {
        times.append(time);
        return true;
    });
}

// Appends a rule's times, leaving out the null time that marks a rule answer
// cut short by the rule's work limit.
void appendValidTimes(QList<QTime> &times, const QList<QTime> &ruleTimes)
{
    for (const QTime &time : ruleTimes) {
        if (time.isValid()) {
            times.append(time);
        }
    }
}

void appendValidDateTimes(QList<QDateTime> &list, const QList<QDateTime> &ruleTimes)
{
    for (const QDateTime &dt : ruleTimes) {
        if (dt.isValid()) {
            list.append(dt);
        }
    }
}

bool anyRecursOn(const QList<RecurrenceRule *> &rules, const QDate &date, const QTimeZone &zone)
{
    return std::any_of(
        rules.cbegin(), rules.cend(), [&](const RecurrenceRule *rule) { return rule->recursOn(date, zone); });
}

bool anyRecursAt(const QList<RecurrenceRule *> &rules, const QDateTime &dt)
{
    return std::any_of(rules.cbegin(), rules.cend(), [&](const RecurrenceRule *rule) { return rule->recursAt(dt); });
}

bool inRange(const QDateTime &dt, const QDateTime &start, const QDateTime &end)
{
    // Both ends belong to the range: with start 09:00 and end 17:00 on one day, 09:00 and 17:00
    // pass and 17:01 does not. An invalid dt is refused before any comparison.
    return dt.isValid() && !(dt < start) && !(end < dt);
}

// Keeps the clock time seen in oldZone and relabels it with newZone.
QDateTime shifted(const QDateTime &dt, const QTimeZone &oldZone, const QTimeZone &newZone)
{
    QDateTime result = dt.toTimeZone(oldZone);
    // setTimeZone keeps the date and clock time and so moves the instant. 08:00 UTC seen in an old
    // zone of UTC+1 is 09:00; relabelled with UTC-5 it is still 09:00, but now 14:00 UTC.
    result.setTimeZone(newZone);
    return result;
}

} // namespace

bool Recurrence::recursOn(const QDate &date, const QTimeZone &zone) const
{
    // Comparing the last second of the day rules out only days that end before the start. With a
    // start on 10 March at 14:00, 9 March fails here, while 10 March goes on to the later checks.
    if (QDateTime(date, QTime(23, 59, 59), zone) < d->start || containsSorted(d->exDates, date)) {
        return false;
    }
    // For an all-day recurrence an exception rule removes the whole day. For a timed one it
    // removes single times, so that case waits until the times are compared below.
    if (d->allDay && anyRecursOn(d->exRules, date, zone)) {
        return false;
    }
    // A listed date stands for the day as a whole, so it answers here, before date-time exceptions
    // are looked at.
    if (containsSorted(d->rDates, date)) {
        return true;
    }
    const bool candidate
        = d->start.date() == date || anyOnDate(d->rDateTimes, date, zone) || anyRecursOn(d->rRules, date, zone);
    if (!candidate) {
        return false;
    }
    const bool exceptionOnDate
        = anyOnDate(d->exDateTimes, date, zone) || (!d->allDay && anyRecursOn(d->exRules, date, zone));
    // The full list of times is built only if an exception falls on this date. Rule times 09:00
    // and 15:00 with an exception at 09:00 leave 15:00, so the date still recurs; with 09:00 as
    // the only time, it does not.
    return !exceptionOnDate || !recurTimesOn(date, zone).isEmpty();
}

QList<QTime> Recurrence::recurTimesOn(const QDate &date, const QTimeZone &zone) const
{
    if (containsSorted(d->exDates, date) || (d->allDay && anyRecursOn(d->exRules, date, zone))) {
        return {};
    }
    QList<QTime> times;
    const QDateTime start = d->start.toTimeZone(zone);
    if (start.date() == date) {
        times.append(start.time());
    }
    appendTimesOnDate(times, d->rDateTimes, date, zone);
    for (const RecurrenceRule *rule : qAsConst(d->rRules)) {
        appendValidTimes(times, rule->recurTimesOn(date, zone));
    }
    // std::set_difference needs both inputs in ascending order. Removing duplicates matters too: a
    // time given by both a rule and a listed date-time would survive a single matching exception.
    sortUnique(times);

    QList<QTime> exceptions;
    appendTimesOnDate(exceptions, d->exDateTimes, date, zone);
    // Exception rules of an all-day recurrence were consulted at the top and would have ended the
    // call there.
    if (!d->allDay) {
        for (const RecurrenceRule *rule : qAsConst(d->exRules)) {
            appendValidTimes(exceptions, rule->recurTimesOn(date, zone));
        }
    }
    sortUnique(exceptions);

    QList<QTime> result;
    // Times 09:00, 12:00 and 15:00 with the exception 12:00 give 09:00 and 15:00. An exception
    // that matches no time has no effect.
    std::set_difference(
        times.cbegin(), times.cend(), exceptions.cbegin(), exceptions.cend(), std::back_inserter(result));
    return result;
}

bool Recurrence::recursAt(const QDateTime &dt) const
{
    const QDateTime local = inZoneOf(dt, d->start);
    // Exceptions are tested first, so they win even over the start itself. The exception dates are
    // compared with the local date: 23:30 UTC on 4 May is already 5 May for a start at UTC+2.
    if (containsSorted(d->exDateTimes, local) || containsSorted(d->exDates, local.date())
        || anyRecursAt(d->exRules, local)) {
        return false;
    }
    return local == d->start || containsSorted(d->rDateTimes, local) || anyRecursAt(d->rRules, local);
}

QList<QDateTime> Recurrence::timesInInterval(const QDateTime &start, const QDateTime &end) const
{
    QList<QDateTime> times;
    for (const RecurrenceRule *rule : qAsConst(d->rRules)) {
        appendValidDateTimes(times, rule->timesInInterval(start, end));
    }
    const auto first = std::lower_bound(d->rDateTimes.cbegin(), d->rDateTimes.cend(), start);
    for (auto entry = first; entry != d->rDateTimes.cend() && !(end < *entry); ++entry) {
        if (entry->isValid()) {
            times.append(*entry);
        }
    }
    // Listed dates carry no time, so the search begins a day early and inRange drops what is too
    // soon. For a start at 18:00 and an interval from 10 May 12:00, 9 May 18:00 is dropped and 10
    // May 18:00 is kept.
    const QDate firstDate = inZoneOf(start, d->start).date().addDays(-1);
    for (auto date = std::lower_bound(d->rDates.cbegin(), d->rDates.cend(), firstDate); date != d->rDates.cend();
         ++date) {
        const QDateTime occurrence = onDate(d->start, *date);
        // The dates ascend, so once one occurrence lies past the end the later ones do too.
        if (end < occurrence) {
            break;
        }
        if (inRange(occurrence, start, end)) {
            times.append(occurrence);
        }
    }
    // The start is added by itself only if there are no rules but some listed dates or date-times.
    // A recurrence with nothing but a start yields an empty list.
    if (d->rRules.isEmpty() && (!d->rDates.isEmpty() || !d->rDateTimes.isEmpty()) && inRange(d->start, start, end)) {
        times.append(d->start);
    }
    // A rule and a listed date can produce the same instant; it must be reported once.
    sortUnique(times);

    // The exception date-times are sorted already; only the exception rules'
    // occurrences need sorting.
    QList<QDateTime> ruleExceptions;
    for (const RecurrenceRule *rule : qAsConst(d->exRules)) {
        appendValidDateTimes(ruleExceptions, rule->timesInInterval(start, end));
    }
    sortUnique(ruleExceptions);

    QList<QDateTime> result;
    result.reserve(times.size());
    for (const QDateTime &dt : qAsConst(times)) {
        if (!containsSorted(d->exDates, dt.date()) && !containsSorted(d->exDateTimes, dt)
            && !containsSorted(ruleExceptions, dt)) {
            result.append(dt);
        }
    }
    return result;
}

bool RecurrencePrivate::isExcluded(const QDateTime &candidate) const
{
    // The exception rules come last because evaluating them adds to the search work; a hit in
    // either list avoids that.
    return containsSorted(exDates, candidate.date()) || containsSorted(exDateTimes, candidate)
        || anyRecursAt(exRules, candidate);
}

// The earliest possible occurrence strictly after ref, exceptions not applied.
QDateTime RecurrencePrivate::nextCandidate(const QDateTime &ref) const
{
    // An invalid best means that nothing has been found yet. Invalid candidates are skipped, so a
    // source with nothing to offer cannot displace a real one.
    QDateTime best;
    const auto consider = [&best](const QDateTime &candidate) {
        if (candidate.isValid() && (!best.isValid() || candidate < best)) {
            best = candidate;
        }
    };
    if (ref < start) {
        consider(start);
    }
    // upper_bound passes over an entry equal to ref, which keeps the result strictly later.
    // Otherwise the search would be handed the same candidate again.
    const auto dateTime = std::upper_bound(rDateTimes.cbegin(), rDateTimes.cend(), ref);
    if (dateTime != rDateTimes.cend()) {
        consider(*dateTime);
    }
    // This finds the first date whose occurrence is after ref. With a start at 09:00, dates 1, 2
    // and 3 June and ref 2 June 09:00, the first two are passed over and 3 June is considered.
    const auto date = std::partition_point(
        rDates.cbegin(), rDates.cend(), [&](const QDate &rdate) { return !(ref < onDate(start, rdate)); });
    if (date != rDates.cend()) {
        consider(onDate(start, *date));
    }
    for (const RecurrenceRule *rule : qAsConst(rRules)) {
        consider(rule->getNextDate(ref));
    }
    return best;
}

// The latest possible occurrence strictly before ref, exceptions not applied.
QDateTime RecurrencePrivate::previousCandidate(const QDateTime &ref) const
{
    QDateTime best;
    const auto consider = [&best](const QDateTime &candidate) {
        if (candidate.isValid() && (!best.isValid() || best < candidate)) {
            best = candidate;
        }
    };
    if (start < ref) {
        consider(start);
    }
    // lower_bound finds the first entry not before ref, so the one in front of it is the latest
    // strictly earlier entry; at the beginning of the list there is none.
    const auto dateTime = std::lower_bound(rDateTimes.cbegin(), rDateTimes.cend(), ref);
    if (dateTime != rDateTimes.cbegin()) {
        consider(*(dateTime - 1));
    }
    // With a start at 09:00, dates 1, 2 and 3 June and ref 2 June 09:00, the partition point is 2
    // June and the step back gives 1 June.
    const auto date = std::partition_point(
        rDates.cbegin(), rDates.cend(), [&](const QDate &rdate) { return onDate(start, rdate) < ref; });
    if (date != rDates.cbegin()) {
        consider(onDate(start, *(date - 1)));
    }
    for (const RecurrenceRule *rule : qAsConst(rRules)) {
        consider(rule->getPreviousDate(ref));
    }
    return best;
}

qint64 RecurrencePrivate::rulesWork() const
{
    // Exception rules count as well, since isExcluded evaluates them for the candidates.
    return workDone(rRules) + workDone(exRules);
}

QDateTime Recurrence::getNextDateTime(const QDateTime &preDateTime) const
{
    QDateTime ref = preDateTime;
    const qint64 workBefore = d->rulesWork();
    // The work limit is checked between candidates and applies to this search alone, hence the
    // reading taken beforehand.
    for (int excluded = 0; excluded < MaxExcludedCandidates && d->rulesWork() - workBefore < MaxSearchWork;
         ++excluded) {
        const QDateTime candidate = d->nextCandidate(ref);
        // An invalid candidate ends the search as its result. The caller therefore gets an invalid
        // date-time both when no occurrence is left and when a limit was reached.
        if (!candidate.isValid() || !d->isExcluded(candidate)) {
            return candidate;
        }
        // Each candidate lies strictly after ref, so moving ref onto an excluded one makes
        // progress.
        ref = candidate;
    }
    return QDateTime();
}

QDateTime Recurrence::getPreviousDateTime(const QDateTime &afterDateTime) const
{
    QDateTime ref = afterDateTime;
    const qint64 workBefore = d->rulesWork();
    for (int excluded = 0; excluded < MaxExcludedCandidates && d->rulesWork() - workBefore < MaxSearchWork;
         ++excluded) {
        const QDateTime candidate = d->previousCandidate(ref);
        if (!candidate.isValid() || !d->isExcluded(candidate)) {
            return candidate;
        }
        // The mirror of the forward search: candidates lie strictly before ref, so ref moves back
        // past each excluded one.
        ref = candidate;
    }
    return QDateTime();
}

QDateTime Recurrence::endDateTime() const
{
    QDateTime end = d->start;
    const auto consider = [&end](const QDateTime &candidate) {
        if (end < candidate) {
            end = candidate;
        }
    };
    for (const RecurrenceRule *rule : qAsConst(d->rRules)) {
        const QDateTime ruleEnd = rule->endDt();
        if (!ruleEnd.isValid()) {
            // One rule without a valid end makes the whole recurrence endless, which an invalid
            // date-time expresses. Exceptions play no part in the end.
            return QDateTime();
        }
        consider(ruleEnd);
    }
    if (!d->rDates.isEmpty()) {
        consider(onDateAt(d->start, d->rDates.last(), QTime(0, 0)));
    }
    if (!d->rDateTimes.isEmpty()) {
        consider(d->rDateTimes.last());
    }
    return end;
}

QDate Recurrence::endDate() const
{
    const QDateTime end = endDateTime();
    return end.isValid() ? end.date() : QDate();
}

void Recurrence::setEndDateTime(const QDateTime &endDateTime)
{
    if (d->recurReadOnly) {
        return;
    }
    RecurrenceRule *rule = defaultRRule(true);
    // Clearing the end of a rule limited by a count is ignored, and so is an end identical to the
    // present one; neither reports an update.
    if (!rule || (rule->duration() > 0 && !endDateTime.isValid()) || identical(endDateTime, rule->endDt())) {
        return;
    }
    rule->setEndDt(endDateTime);
    d->updated(this);
}

void Recurrence::setEndDate(const QDate &endDate)
{
    // An all-day end covers its whole last day. A timed end takes the start's clock time, so with
    // a start at 09:00 the 09:00 occurrence on the end date is still within it.
    const QTime time = d->allDay ? QTime(23, 59, 59) : d->start.time();
    setEndDateTime(onDateAt(d->start, endDate, time));
}

int Recurrence::duration() const
{
    const RecurrenceRule *rule = defaultRRuleConst();
    // No default rule reads as 0, the same value setEndDt stores for a rule bounded by a date.
    return rule ? rule->duration() : 0;
}

void Recurrence::setDuration(int duration)
{
    if (d->recurReadOnly) {
        return;
    }
    RecurrenceRule *rule = defaultRRule(true);
    if (rule && duration != rule->duration()) {
        rule->setDuration(duration);
        d->updated(this);
    }
}

int Recurrence::durationTo(const QDateTime &dt) const
{
    const RecurrenceRule *rule = defaultRRuleConst();
    return rule ? rule->durationTo(dt) : 0;
}

int Recurrence::durationTo(const QDate &date) const
{
    // The last second of the day is used so that occurrences during that date are counted.
    return durationTo(onDateAt(d->start, date, QTime(23, 59, 59)));
}

// Shifting keeps every clock time, which near a DST change can reorder or
// merge instants, so the lists are put in order again afterwards. The period
// table is rebuilt from the shifted entries: a date-time that had no period
// must not find one left under its former instant.
void Recurrence::shiftTimes(const QTimeZone &oldZone, const QTimeZone &newZone)
{
    if (d->recurReadOnly) {
        return;
    }
    d->start = shifted(d->start, oldZone, newZone);

    QHash<QDateTime, Period> periods;
    for (QDateTime &dt : d->rDateTimes) {
        // The period is looked up before dt is overwritten, because the table is keyed by the
        // former instant.
        const auto period = d->rdatePeriods.constFind(dt);
        const bool hasPeriod = period != d->rdatePeriods.cend();
        Period shiftedPeriod = hasPeriod ? period.value() : Period();
        dt = shifted(dt, oldZone, newZone);
        if (hasPeriod) {
            shiftedPeriod.shiftTimes(oldZone, newZone);
            periods.insert(dt, shiftedPeriod);
        }
    }
    d->rdatePeriods = periods;
    sortUnique(d->rDateTimes);

    // The plain date lists need no such step: the shift keeps calendar dates as they are.
    for (QDateTime &dt : d->exDateTimes) {
        dt = shifted(dt, oldZone, newZone);
    }
    sortUnique(d->exDateTimes);

    for (RecurrenceRule *rule : qAsConst(d->rRules)) {
        rule->shiftTimes(oldZone, newZone);
    }
    for (RecurrenceRule *rule : qAsConst(d->exRules)) {
        rule->shiftTimes(oldZone, newZone);
    }
}

} // namespace Tempora
