#ifndef TEMPORA_RECURRENCERULE_P_H
#define TEMPORA_RECURRENCERULE_P_H

#include <tempora/recurrencerule.h>

#include <QVector>

#include <vector>

namespace Tempora {

// Calendar arithmetic of the expansion engine. Wall-clock date-times are
// counted as "local milliseconds": the date and time as if they were UTC,
// since 1970-01-01 00:00. Weeks begin on weekStart (1 Monday to 7 Sunday);
// week 1 of a year is the week that holds 4 January, and the year of its
// week 1 owns a week.
namespace RecurrenceCalendar {

constexpr qint64 MSecsPerDay = 86400000;
constexpr qint64 MSecsPerHour = 3600000;
constexpr qint64 MSecsPerMinute = 60000;
// The years the engine works in; intervals outside end every walk.
constexpr int MinYear = 1;
constexpr int MaxYear = 9999;

inline qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

inline qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}

qint64 localMSecs(const QDate &date, const QTime &time);
qint64 localMSecs(const QDate &date, int hour, int minute, int second);
QDate dateOfLocal(qint64 local);
QTime timeOfLocal(qint64 local);
bool yearInRange(qint64 year);

// The Gregorian year, month and day of a Julian day number.
void civilFromJulianDay(qint64 julianDay, int *year, int *month, int *day);
// Normalises a week start from outside data to 1..7 (1..7 stay as they are).
int normalWeekStart(int weekStart);
// The first day of the week that holds date.
QDate startOfWeek(const QDate &date, int weekStart);
// The first day of week weekNumber of year; a negative number counts from
// the end (-1 is the last week); 0 gives a null date.
QDate weekStartOfWeekNumber(int year, int weekNumber, int weekStart);
// The week number (1..53) of date; ownerYear (when not null) receives the
// year that owns the week.
int weekNumberOfDate(const QDate &date, int weekStart, int *ownerYear);
int weeksInYear(int year, int weekStart);
// A negative day counts from the end of the month (-1 is the last day).
QDate dateFromMonthDay(int year, int month, int day);
void appendIfValid(QList<QDateTime> &list, const QDate &date, const QTime &time, const QTimeZone &zone);

} // namespace RecurrenceCalendar

// One date broken into the values the constraint tests read.
struct CivilDate
{
    CivilDate() = default;
    explicit CivilDate(const QDate &date);

    QDate date;
    int year = 0;
    int month = 0;
    int day = 0;
    int dayOfWeek = 0;
    int dayOfYear = 0;
    int daysInMonth = 0;
    int daysInYear = 0;
};

// An instant and its wall-clock time in the rule's zone.
struct Occurrence
{
    qint64 utc;
    qint64 local;
};

/**
 * Conversions between instants and wall-clock times of one zone, with the
 * results QDateTime gives, but cheap where the offset is known: the spans of
 * constant offset between two transitions are cached, and only wall-clock
 * times near a transition are resolved through QTimeZone.
 */
class LocalZone
{
public:
    LocalZone() = default;
    explicit LocalZone(const QTimeZone &zone);

    const QTimeZone &zone() const { return m_zone; }
    bool isValid() const { return m_zone.isValid(); }

    qint64 toLocal(qint64 utc) const;
    // The instant of QDateTime(date, time, zone) for this wall-clock time;
    // false when QDateTime makes it invalid (a time skipped by a transition).
    bool resolve(qint64 local, qint64 *utc) const;
    // Every instant that shows this wall-clock time, ascending: 0 in a gap,
    // 2 in a repeated hour. Returns the count.
    int instants(qint64 local, qint64 result[2]) const;
    // The first instant whose wall-clock time is local or later.
    qint64 firstInstantAtOrAfter(qint64 local) const;
    // As resolve, but a wall-clock time skipped by a transition is read with
    // the offset in effect before it (02:30 in a gap from 02:00 to 03:00
    // becomes 03:30), as iCalendar reads such times.
    qint64 resolveForward(qint64 local) const;
    // How many conversions so far went through QTimeZone, each costing
    // thousands of times a cached one.
    qint64 slowCalls() const { return m_slowCalls; }
    // For an instant just after a transition that skips wall-clock times:
    // the skipped wall-clock time that resolveForward maps to it.
    bool skippedLocal(qint64 utc, qint64 *local) const;
    // The occurrence as a date-time in the zone.
    QDateTime dateTime(const Occurrence &occurrence) const;
    // The instant and wall-clock time of dateTime; false when it is invalid.
    bool occurrenceOf(const QDateTime &dateTime, Occurrence *occurrence) const;

private:
    struct Span
    {
        qint64 begin; // first instant, UTC milliseconds
        qint64 end; // first instant after the span
        qint64 offset; // milliseconds
    };

    const Span &spanAt(qint64 utc) const;
    Span computeSpan(qint64 utc) const;
    bool slowResolve(qint64 local, qint64 *utc) const;

    QTimeZone m_zone;
    // Without transitions the offset is m_fixedOffset everywhere.
    bool m_fixed = false;
    // False when the zone's transitions disagree with its offsets: every
    // conversion then goes through QTimeZone.
    mutable bool m_reliable = false;
    qint64 m_fixedOffset = 0;
    mutable std::vector<Span> m_spans;
    mutable size_t m_lastSpan = 0;
    mutable qint64 m_slowCalls = 0;
};

// The integer fields of a constraint, in declaration order, and the tests
// and expansion that need nothing but them. year and month count as set above
// 0; hour, minute and second from 0; the others when not 0.
class DateTimeFields
{
public:
    using PeriodType = RecurrenceRule::PeriodType;

    void setFromLocal(qint64 local, PeriodType period);
    bool matches(const CivilDate &date, PeriodType period) const;
    bool matchesTime(const QTime &time) const;
    // Takes the fields set in other that are unset here; false when a field
    // set in both differs (a negative month day or week number matches the
    // positive value it stands for).
    bool combineWith(const DateTimeFields &other);
    // Appends the wall-clock times this record describes, unsorted; a record
    // without hour, minute, second or year describes none. Returns the number
    // of candidate dates examined.
    int expandLocal(PeriodType period, QVector<qint64> &locals) const;
    // False when no date or time can satisfy the record (31 April, month 13,
    // hour 24): such a record never yields or matches anything.
    bool canMatch() const;
    // The wall-clock start of the period this record describes; false when
    // the record describes no date the engine works with.
    bool periodStartLocal(PeriodType period, qint64 *local) const;

    int year = 0;
    int month = 0;
    int day = 0;
    int hour = -1;
    int minute = -1;
    int second = -1;
    int weekday = 0;
    int weekdayNr = 0;
    int weekNumber = 0;
    int yearDay = 0;
    int weekStart = 1;

private:
    template<typename Days> void candidateDates(PeriodType period, Days &days) const;
    bool matchesWeekNumber(const QDate &date) const;
};

/**
 * A set of optional date-time fields in a zone: either one period of a rule
 * (an interval record, set from the period's start down to its granularity)
 * or one combination of the rule's BY values.
 */
class DateTimeConstraint : public DateTimeFields
{
public:
    // All fields unset.
    DateTimeConstraint(const QTimeZone &zone, int weekStart);
    // Fields set from dateTime (in its own zone) down to the period.
    DateTimeConstraint(const QDateTime &dateTime, PeriodType period, int weekStart);

    void setFromDateTime(const QDateTime &dateTime, PeriodType period);
    bool matchesDate(const QDate &date, PeriodType period) const;
    bool matchesDateTime(const QDateTime &dateTime, PeriodType period) const;
    // The described date-times in the record's zone, those QDateTime rejects dropped.
    QList<QDateTime> expandDateTimes(PeriodType period) const;

    bool operator==(const DateTimeConstraint &other) const;

    QTimeZone timeZone;
};

class RecurrenceRulePrivate
{
public:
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
    void buildConstraints();
    void fillFromStart();
    void dropCache();
    // Sets up the zone and the start the engine works with.
    void prepareEngine();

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
