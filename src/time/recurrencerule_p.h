#ifndef TEMPORA_RECURRENCERULE_P_H
#define TEMPORA_RECURRENCERULE_P_H

#include "time/datetimeconstraint_p.h"
#include "time/recurrencerule_calendar_p.h"
#include "time/recurrencerule_zone_p.h"

#include <tempora/recurrencerule.h>

#include <QVector>

#include <vector>

namespace Tempora {

// The expansion engine of a recurrence rule: its settings, derived
// constraints, count cache and the walks that answer the rule's queries.
class RecurrenceRulePrivate
{
public:
    using CivilDate = RuleEngine::CivilDate;
    using DateTimeConstraint = RuleEngine::DateTimeConstraint;
    using DateTimeFields = RuleEngine::DateTimeFields;
    using LocalZone = RuleEngine::LocalZone;
    using Occurrence = RuleEngine::Occurrence;
    using PeriodType = RecurrenceRule::PeriodType;
    using WDayPos = RecurrenceRule::WDayPos;
    using RuleObserver = RecurrenceRule::RuleObserver;
    static constexpr PeriodType PeriodNone = RecurrenceRule::PeriodNone;
    static constexpr PeriodType PeriodSecondly = RecurrenceRule::PeriodSecondly;
    static constexpr PeriodType PeriodMinutely = RecurrenceRule::PeriodMinutely;
    static constexpr PeriodType PeriodHourly = RecurrenceRule::PeriodHourly;
    static constexpr PeriodType PeriodDaily = RecurrenceRule::PeriodDaily;
    static constexpr PeriodType PeriodWeekly = RecurrenceRule::PeriodWeekly;
    static constexpr PeriodType PeriodMonthly = RecurrenceRule::PeriodMonthly;
    static constexpr PeriodType PeriodYearly = RecurrenceRule::PeriodYearly;

    // Constraint lists larger than this (the cross product of the BY lists)
    // are refused with a warning: the rule then has no occurrences.
    static constexpr int MaxConstraints = 32768;
    // The most intervals the count cache and the forward walks examine after the first.
    static constexpr int MaxIntervals = 10000;
    // The most entries the fixed-step path of timesInInterval lists.
    static constexpr int MaxFixedStepEntries = 10000;
    // The most intervals the backward walk of getPreviousDate examines.
    static constexpr int MaxBackwardIntervals = 10000;
    // The most occurrences one walk or the count cache collects.
    static constexpr int MaxCollected = 1 << 20;
    // The most intervals recursOn walks through within one day (a day of seconds).
    static constexpr int MaxDayIntervals = 100000;
    // The most units of expansion work one walk (or the count cache) does:
    // a constraint combined with an interval, a candidate date examined or a
    // BYSETPOS position applied each cost one, an occurrence found (resolved,
    // sorted, later turned into a date-time) OccurrenceCost. The interval
    // limits alone would let a rule of many constraints take seconds per query.
    static constexpr qint64 MaxEvaluations = 1 << 20;
    static constexpr qint64 OccurrenceCost = 16;
    // A conversion through QTimeZone (see LocalZone::slowCalls).
    static constexpr qint64 ZoneLookupCost = 1000;

    // One period of the rule: its record and its first instant.
    struct Interval
    {
        DateTimeFields record;
        qint64 startLocal;
        qint64 startUtc;
        bool valid;
    };

    explicit RecurrenceRulePrivate(RecurrenceRule *owner);
    RecurrenceRulePrivate(RecurrenceRule *owner, const RecurrenceRulePrivate &other);

    static RecurrenceRulePrivate *get(const RecurrenceRule *rule) { return rule->d; }

    // Copies the settings of other (not the observers, caches or owner).
    void copySettings(const RecurrenceRulePrivate &other);
    // Rebuilds the derived state, drops the cache and tells the observers.
    void invalidate();
    // Both take dateStart.timeZone(), asked for once per rebuild: for a
    // floating start Qt builds the system zone anew on every call.
    void buildConstraints(const QTimeZone &startZone);
    void fillFromStart();
    void dropCache();
    // Sets up the zone and the start the engine works with.
    void prepareEngine(const QTimeZone &startZone);

    // Expansion engine.
    int step() const { return frequency > 0 ? frequency : 1; }
    bool startValid() const;
    bool toOccurrence(const QDateTime &dateTime, Occurrence *occurrence) const;
    QDateTime dateTimeOf(const Occurrence &occurrence) const { return zone.dateTime(occurrence); }
    Interval subDailyInterval(qint64 startUtc) const;
    Interval dayInterval(qint64 startLocal) const;
    Interval firstIntervalAtOrAfter(const Occurrence &at) const;
    Interval lastIntervalAtOrBefore(const Occurrence &at) const;
    // The first interval that may hold an occurrence at or after `at`, and the
    // last that may hold one before it: a yearly rule with week numbers has
    // occurrences in the days of its first and last week that belong to the
    // neighbouring years, so its search begins a week further out.
    Interval forwardSearchStart(const Occurrence &at) const;
    qint64 earliestOccurrence(const Interval &interval) const
    {
        return interval.startUtc - (weeksCrossYears ? 7 * RecurrenceCalendar::MSecsPerDay : 0);
    }
    Interval backwardSearchStart(const Occurrence &at) const;
    // The interval `periods` periods after the one starting on periodStart.
    Interval periodInterval(const QDate &periodStart, qint64 periods) const;
    void advance(Interval &interval, qint64 periods) const;
    // The occurrences of one interval, ascending and unique, BYSETPOS applied.
    // False, with result empty, when the work budget ran out before the
    // interval was complete: the walk must then stop without an answer.
    bool expandInterval(const Interval &interval, QVector<Occurrence> &result) const;
    // Gives the walk that begins a fresh budget of MaxEvaluations.
    void resetBudget() const
    {
        budget = MaxEvaluations;
        zoneCallsCharged = zone.slowCalls();
    }
    // Charges the zone conversions made since the last charge; false when
    // the budget is spent.
    bool chargeZoneWork() const
    {
        budget -= ZoneLookupCost * (zone.slowCalls() - zoneCallsCharged);
        zoneCallsCharged = zone.slowCalls();
        return budget >= 0;
    }
    // No constraint can yield an occurrence: every walk ends at once.
    bool neverOccurs() const { return engineConstraints.isEmpty(); }
    bool fillCountCache() const;
    void ensureCountCache() const;
    bool anyConstraintMatches(const CivilDate &date) const;
    // The rule's end E as an occurrence; false when it is null.
    bool ruleEnd(Occurrence *end) const;

    // Queries.
    bool fixedStep() const { return fixedStepSeconds != 0; }
    qint64 fixedStepMSecs() const { return qint64(fixedStepSeconds) * 1000; }
    // The occurrences of timesInInterval without the marker of an incomplete
    // count cache, which sets incomplete instead.
    QVector<Occurrence> occurrencesIn(const Occurrence &from, const Occurrence &to, bool *incomplete) const;
    // The occurrences from `from` up to `to`, in the intervals that start no later than `limit`.
    QVector<Occurrence> walk(const Occurrence &from, const Occurrence &to, qint64 limitUtc) const;
    // dateStart + k steps, in dateStart's own time spec.
    QDateTime fixedStepDateTime(qint64 utc) const;
    QDateTime answer(const Occurrence &occurrence) const;
    bool recursOnAllDay(const QDate &date) const;
    bool recursOnTimed(const QDate &date, const QTimeZone &zone) const;
    QDateTime nextAfter(const Occurrence &after) const;
    QDateTime previousBefore(const Occurrence &before) const;
    int countUpTo(const Occurrence &at) const;
    // Whether a constraint matches the wall-clock time (dateMatchesRules).
    bool matchesRulesAt(qint64 local) const;
    // Whether an instant satisfies a constraint and lies in a selected interval (recursAt).
    bool matchesAt(const Occurrence &at) const;

    RecurrenceRule *owner;
    QString rruleText;
    PeriodType period = PeriodNone;
    QDateTime dateStart;
    int frequency = 0;
    int duration = -1;
    QDateTime dateEnd;
    QList<int> bySeconds;
    QList<int> byMinutes;
    QList<int> byHours;
    QList<WDayPos> byDays;
    QList<int> byMonthDays;
    QList<int> byYearDays;
    QList<int> byWeekNumbers;
    QList<int> byMonths;
    QList<int> bySetPos;
    short weekStart = 1;
    QVector<DateTimeConstraint> constraints;
    QList<RuleObserver *> observers;
    // The first `duration` occurrences of a count rule.
    mutable QVector<Occurrence> occurrenceCache;
    mutable QDateTime cacheLastOccurrence;
    mutable qint64 cacheResumePoint = 0;
    mutable bool cacheValid = false;
    // Open RecurrenceRuleBatch scopes, and whether a change waits for their end.
    int batches = 0;
    bool rebuildPending = false;
    bool readOnly = false;
    bool allDay = false;
    bool byListsEmpty = true;
    uint fixedStepSeconds = 0;

    // The zone of dateStart with its cached offsets, and dateStart in it.
    LocalZone zone;
    Occurrence start = { 0, 0 };
    bool startKnown = false;
    // A yearly rule whose constraints use week numbers.
    bool weeksCrossYears = false;
    // The constraints the engine expands and matches: those of `constraints`
    // that can match at all.
    QVector<DateTimeFields> engineConstraints;
    // Work left to the walk under way (see MaxEvaluations).
    mutable qint64 budget = MaxEvaluations;
    // All expansion work done so far, for callers that bound many queries.
    mutable qint64 workDone = 0;
    mutable qint64 zoneCallsCharged = 0;
    // Reused by every expansion, so that none allocates.
    mutable QVector<qint64> scratchLocals;
    mutable QVector<Occurrence> scratchSet;
};

} // namespace Tempora

#endif
