#ifndef TEMPORA_RECURRENCERULE_P_H
#define TEMPORA_RECURRENCERULE_P_H

#include <tempora/recurrencerule.h>

#include <QVector>

namespace Tempora {

/**
 * A set of optional date-time fields: either one period of a rule (an
 * interval record) or one combination of the rule's BY values. year and month
 * count as set above 0; hour, minute and second from 0; the other fields when
 * not 0.
 */
class DateTimeConstraint
{
public:
    using PeriodType = RecurrenceRule::PeriodType;

    // All fields unset.
    DateTimeConstraint(const QTimeZone &zone, int weekStart);
    // Fields set from dateTime (in its own zone) down to the period.
    DateTimeConstraint(const QDateTime &dateTime, PeriodType period, int weekStart);

    void setFromDateTime(const QDateTime &dateTime, PeriodType period);
    bool matchesDate(const QDate &date, PeriodType period) const;
    bool matchesDateTime(const QDateTime &dateTime, PeriodType period) const;
    bool matchesTime(const QTime &time) const;
    QDateTime periodStart(PeriodType period) const;
    void advance(PeriodType period, int count);
    bool combineWith(const DateTimeConstraint &other);
    QList<QDateTime> expandDateTimes(PeriodType period) const;

    // Makes periodStart answer dateTime without recomputing it from the
    // fields: sub-daily intervals keep the real instant they start at, which
    // tells the two instances of a repeated wall-clock hour apart.
    void setIntervalStart(const QDateTime &dateTime);

    bool operator==(const DateTimeConstraint &other) const;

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
    QTimeZone timeZone;
    mutable bool intervalStartValid = false;
    mutable QDateTime intervalStart;

private:
    void candidateDates(PeriodType period, QVector<QDate> &dates) const;
};

// Calendar arithmetic on dates, with weeks starting on weekStart (1 Monday
// to 7 Sunday); week 1 of a year is the week holding 4 January.
namespace RecurrenceCalendar {
// Normalises a week start to 1..7 (out-of-range values from outside data).
int normalWeekStart(int weekStart);
// The first day of the week that holds date.
QDate startOfWeek(const QDate &date, int weekStart);
QDate weekStartOfWeekNumber(int year, int weekNumber, int weekStart);
int weekNumberOfDate(const QDate &date, int weekStart, int *ownerYear);
int weeksInYear(int year, int weekStart);
QDate dateFromMonthDay(int year, int month, int day);
void appendIfValid(QList<QDateTime> &list, const QDate &date, const QTime &time, const QTimeZone &zone);
} // namespace RecurrenceCalendar

class RecurrenceRule::Private
{
public:
    // Constraint lists larger than this (the cross product of the BY lists)
    // are refused with a warning: the rule then has no occurrences.
    static constexpr int MaxConstraints = 32768;
    // The most intervals the count cache and the forward walks examine.
    static constexpr int MaxIntervals = 10000;
    // The most entries the fixed-step path of timesInInterval lists.
    static constexpr int MaxFixedStepEntries = 10000;
    // The most intervals the backward walk of getPreviousDate examines.
    static constexpr int MaxBackwardIntervals = 10000;

    explicit Private(RecurrenceRule *owner);
    Private(RecurrenceRule *owner, const Private &other);

    static Private *get(const RecurrenceRule *rule) { return rule->d; }

    // Copies the settings of other (not the observers, caches or owner).
    void copySettings(const Private &other);
    // Rebuilds the derived state, drops the cache and tells the observers.
    void invalidate();
    void buildConstraints();
    void fillFromStart();
    void dropCache();

    // Expansion engine.
    QDateTime toStartZone(const QDateTime &dateTime) const;
    DateTimeConstraint firstIntervalAtOrAfter(const QDateTime &dateTime, PeriodType period) const;
    DateTimeConstraint lastIntervalAtOrBefore(const QDateTime &dateTime, PeriodType period) const;
    QList<QDateTime> expandInterval(const DateTimeConstraint &interval, PeriodType period) const;
    bool fillCountCache() const;
    void ensureCountCache() const;
    bool anyConstraintMatchesDate(const QDate &date) const;
    // The end of the rule (endDt), filling the cache as needed.
    QDateTime ruleEnd() const;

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
    mutable QList<QDateTime> occurrenceCache;
    mutable QDateTime cacheLastOccurrence;
    mutable QDateTime cacheResumePoint;
    mutable bool cacheValid = false;
    bool readOnly = false;
    bool allDay = false;
    bool byListsEmpty = true;
    uint fixedStepSeconds = 0;
};

} // namespace Tempora

#endif
