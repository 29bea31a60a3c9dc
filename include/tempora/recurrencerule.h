#ifndef TEMPORA_RECURRENCERULE_H
#define TEMPORA_RECURRENCERULE_H

#include <tempora/tempora_export.h>

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <QTimeZone>

namespace Tempora {

class RecurrenceRulePrivate;

/**
 * One recurrence rule (RRULE) or exception rule (EXRULE): a period type with
 * a frequency, a start, an end given as a count of occurrences or as an end
 * date-time, and the BY lists.
 *
 * All expansion happens in the time zone of the start: date-times given to a
 * query are converted to that zone first, and every occurrence returned
 * carries it. Every query is bounded by fixed work limits and then ends
 * quietly with what it found (or a null date-time).
 *
 * The const queries fill an occurrence cache (for rules with a count), so a
 * rule must not be queried from two threads at once.
 */
class TEMPORA_EXPORT RecurrenceRule
{
public:
    // The values are stored in data streams.
    enum PeriodType {
        PeriodNone = 0,
        PeriodSecondly = 1,
        PeriodMinutely = 2,
        PeriodHourly = 3,
        PeriodDaily = 4,
        PeriodWeekly = 5,
        PeriodMonthly = 6,
        PeriodYearly = 7,
    };

    /**
     * One BYDAY entry: a weekday (1 Monday to 7 Sunday) and its position in
     * the month or year (0 every such weekday, +n the n-th, -n the n-th from
     * the end).
     */
    class TEMPORA_EXPORT WDayPos
    {
    public:
        explicit WDayPos(int pos = 0, short day = 0)
            : m_day(day)
            , m_pos(pos)
        {
        }

        short day() const { return m_day; }
        int pos() const { return m_pos; }
        void setDay(short day) { m_day = day; }
        void setPos(int pos) { m_pos = pos; }

        bool operator==(const WDayPos &other) const { return m_day == other.m_day && m_pos == other.m_pos; }
        bool operator!=(const WDayPos &other) const { return !operator==(other); }

    private:
        short m_day;
        int m_pos;
    };

    // Told of every change of a rule it is registered with.
    class TEMPORA_EXPORT RuleObserver
    {
    public:
        virtual ~RuleObserver();
        virtual void recurrenceChanged(RecurrenceRule *rule) = 0;
    };

    RecurrenceRule();
    RecurrenceRule(const RecurrenceRule &other);
    ~RecurrenceRule();

    // Copies the settings (read-only flag included); the target keeps its own
    // observers and tells them of the change.
    RecurrenceRule &operator=(const RecurrenceRule &other);

    // Compares the settings; the RRULE text, observers and caches take no part.
    bool operator==(const RecurrenceRule &other) const;
    bool operator!=(const RecurrenceRule &other) const { return !operator==(other); }

    void addObserver(RuleObserver *observer);
    void removeObserver(RuleObserver *observer);

    // Setters. On a read-only rule the setters below return without effect,
    // except setDirty, shiftTimes, setRRule and setReadOnly.
    void setRecurrenceType(PeriodType period);
    void setStartDt(const QDateTime &start);
    // A valid end date-time makes the rule end there (duration 0).
    void setEndDt(const QDateTime &end);
    // -1 endless, 0 ends at the end date-time, n > 0 ends after n occurrences.
    void setDuration(int duration);
    // Values below 1 are ignored.
    void setFrequency(int frequency);
    void setAllDay(bool allDay);
    void setBySeconds(const QList<int> &bySeconds);
    void setByMinutes(const QList<int> &byMinutes);
    void setByHours(const QList<int> &byHours);
    void setByDays(const QList<WDayPos> &byDays);
    void setByMonthDays(const QList<int> &byMonthDays);
    void setByYearDays(const QList<int> &byYearDays);
    void setByWeekNumbers(const QList<int> &byWeekNumbers);
    void setByMonths(const QList<int> &byMonths);
    void setBySetPos(const QList<int> &bySetPos);
    // 1 Monday to 7 Sunday.
    void setWeekStart(short weekStart);
    // Resets the period type, the BY lists and the week start.
    void clear();
    // Rebuilds the derived state, drops the caches and tells the observers.
    void setDirty();
    // Keeps the wall-clock start (and end date-time) seen in oldZone and
    // relabels it with newZone.
    void shiftTimes(const QTimeZone &oldZone, const QTimeZone &newZone);
    // Keeps the RRULE text for reference; it is never parsed.
    void setRRule(const QString &rrule);
    void setReadOnly(bool readOnly);

    // Getters.
    PeriodType recurrenceType() const;
    QDateTime startDt() const;
    int duration() const;
    int frequency() const;
    bool allDay() const;
    bool isReadOnly() const;
    bool recurs() const;
    QString rrule() const;
    const QList<int> &bySeconds() const;
    const QList<int> &byMinutes() const;
    const QList<int> &byHours() const;
    const QList<WDayPos> &byDays() const;
    const QList<int> &byMonthDays() const;
    const QList<int> &byYearDays() const;
    const QList<int> &byWeekNumbers() const;
    const QList<int> &byMonths() const;
    const QList<int> &bySetPos() const;
    short weekStart() const;
    void dump() const;

    // Queries; each may fill the occurrence cache.

    /**
     * The end of the rule: the end date-time, or the last occurrence of a
     * rule with a count. Null for an endless rule and for a count rule whose
     * occurrences could not all be found within the work limit; @p result
     * (when not null) tells whether the end is known.
     */
    QDateTime endDt(bool *result = nullptr) const;

    /**
     * The occurrences in the closed interval [start, end], ascending. A list
     * taken from a count rule whose occurrences could not all be found ends
     * with one null date-time.
     */
    QList<QDateTime> timesInInterval(const QDateTime &start, const QDateTime &end) const;

    // The times of the occurrences on date (in zone), seen in zone. Empty for all-day rules.
    QList<QTime> recurTimesOn(const QDate &date, const QTimeZone &zone) const;
    // Whether the rule has an occurrence on date (the day in zone).
    bool recursOn(const QDate &date, const QTimeZone &zone) const;
    // Whether dateTime satisfies the rule and lies in a selected period
    // (BYSETPOS is not applied).
    bool recursAt(const QDateTime &dateTime) const;
    // The first occurrence strictly after the argument, or null.
    QDateTime getNextDate(const QDateTime &after) const;
    // The last occurrence strictly before the argument, or null.
    QDateTime getPreviousDate(const QDateTime &before) const;
    // The number of occurrences from the start up to and including the argument.
    int durationTo(const QDateTime &dateTime) const;
    // The same up to 23:59:59 of date in the start's zone.
    int durationTo(const QDate &date) const;
    // Whether dateTime (converted to the start's zone) satisfies one of the
    // rule's constraints, regardless of the frequency and the start.
    bool dateMatchesRules(const QDateTime &dateTime) const;

private:
    friend class RecurrenceRulePrivate;
    RecurrenceRulePrivate *const d;
};

TEMPORA_EXPORT QDataStream &operator<<(QDataStream &out, const RecurrenceRule::WDayPos &position);
TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, RecurrenceRule::WDayPos &position);

// The rule image; a null pointer writes nothing.
TEMPORA_EXPORT QDataStream &operator<<(QDataStream &out, const RecurrenceRule *rule);
// Fills the rule the pointer designates (which is changed despite the const);
// a null pointer reads nothing. Observers are not told.
TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, const RecurrenceRule *rule);

} // namespace Tempora

Q_DECLARE_TYPEINFO(Tempora::RecurrenceRule::WDayPos, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(Tempora::RecurrenceRule::WDayPos)

#endif
