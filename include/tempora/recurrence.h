#ifndef TEMPORA_RECURRENCE_H
#define TEMPORA_RECURRENCE_H

#include <tempora/period.h>
#include <tempora/recurrencerule.h>
#include <tempora/tempora_export.h>

#include <QBitArray>
#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QTime>
#include <QTimeZone>

namespace Tempora {

class RecurrencePrivate;

/**
 * The recurrence set of one incidence: a start, recurrence rules (RRULE),
 * exception rules (EXRULE), recurrence dates and date-times (RDATE, the
 * date-times optionally with a period) and exception dates and date-times
 * (EXDATE).
 *
 * The recurrence owns its rules and deletes them with itself; it observes
 * each of them and turns their changes into its own notification. The date
 * and date-time lists are kept ascending without duplicates, date-times
 * compared as instants. While the recurrence is read-only its mutators do
 * nothing (the stream reader, setRecurReadOnly, addYearlyDay and setYearlyDay
 * still act).
 */
class TEMPORA_EXPORT Recurrence : public RecurrenceRule::RuleObserver
{
public:
    /** Observer of a recurrence's changes; registrations are not owned. */
    class TEMPORA_EXPORT RecurrenceObserver
    {
    public:
        virtual ~RecurrenceObserver();
        /** The recurrence changed. */
        virtual void recurrenceUpdated(Recurrence *recurrence) = 0;
    };

    Recurrence();
    /** Copies every field and every rule; the copy starts without observers. */
    Recurrence(const Recurrence &other);
    /** Takes copies of other's rules and data, keeps its own observers; sends no notification. */
    Recurrence &operator=(const Recurrence &other);
    ~Recurrence() override;

    /** Starts, flags, date lists, period tables and rules equal; observers and the cached type take no part. */
    bool operator==(const Recurrence &other) const;
    bool operator!=(const Recurrence &other) const { return !operator==(other); }

    // Observers, called in registration order.
    void addObserver(RecurrenceObserver *observer);
    void removeObserver(RecurrenceObserver *observer);

    // Start, all-day and read-only.
    QDateTime startDateTime() const;
    QDate startDate() const;
    /** Stores the start, sets the all-day flag and moves the start of every rule. */
    void setStartDateTime(const QDateTime &start, bool allDay);
    bool allDay() const;
    void setAllDay(bool allDay);
    bool recurReadOnly() const;
    /** Stores the flag without notifying; the rules keep their own flags. */
    void setRecurReadOnly(bool readOnly);
    /** True with at least one recurrence rule, recurrence date or recurrence date-time. */
    bool recurs() const;

    // Rules. The lists returned are copies; the rules stay owned by the recurrence.
    QList<RecurrenceRule *> rRules() const;
    QList<RecurrenceRule *> exRules() const;
    /** The first recurrence rule; with create set, a writable recurrence makes one when there is none. */
    RecurrenceRule *defaultRRule(bool create = false);
    /** The first recurrence rule or null; never creates one. */
    RecurrenceRule *defaultRRuleConst() const;
    /** Takes ownership of rule; a null rule, a rule already held or a read-only recurrence: nothing. */
    void addRRule(RecurrenceRule *rule);
    void addExRule(RecurrenceRule *rule);
    /** Gives rule back to the caller (it is not deleted). */
    void removeRRule(RecurrenceRule *rule);
    void removeExRule(RecurrenceRule *rule);
    /** Removes and deletes rule when the list holds it; a rule held elsewhere is left alone. */
    void deleteRRule(RecurrenceRule *rule);
    void deleteExRule(RecurrenceRule *rule);

    // Recurrence and exception dates and date-times.
    QList<QDateTime> rDateTimes() const;
    QList<QDate> rDates() const;
    QList<QDateTime> exDateTimes() const;
    QList<QDate> exDates() const;
    /** Replaces the recurrence date-times and drops every recorded period. */
    void setRDateTimes(const QList<QDateTime> &rdates);
    void addRDateTime(const QDateTime &rdate);
    /** Adds the period's start as a recurrence date-time and records the period under it. */
    void addRDateTimePeriod(const Period &period);
    /** The period recorded under dt (same instant), or an empty period. */
    Period rDateTimePeriod(const QDateTime &dt) const;
    void setRDates(const QList<QDate> &rdates);
    void addRDate(const QDate &rdate);
    /** Replaces the exception date-times without notifying. */
    void setExDateTimes(const QList<QDateTime> &exdates);
    void addExDateTime(const QDateTime &exdate);
    /** Notifies only when the sorted, unique list differs from the current one. */
    void setExDates(const QList<QDate> &exdates);
    void addExDate(const QDate &exdate);

    /** Deletes the recurrence rules; exception rules and dates stay. */
    void unsetRecurs();
    /** Deletes every rule and empties every date list; the start and flags stay. */
    void clear();

    /** Writes the recurrence's rules and dates as debug messages of the library category. */
    void dump() const;

    // Queries. Rule questions are answered by the rules within their work limits.
    bool recursOn(const QDate &date, const QTimeZone &zone) const;
    /** The clock times, ascending and unique, of the occurrences on date as seen in zone. */
    QList<QTime> recurTimesOn(const QDate &date, const QTimeZone &zone) const;
    bool recursAt(const QDateTime &dt) const;
    /** The occurrences from start to end, both included, ascending and unique. */
    QList<QDateTime> timesInInterval(const QDateTime &start, const QDateTime &end) const;
    /** The first occurrence strictly after preDateTime, or an invalid date-time. */
    QDateTime getNextDateTime(const QDateTime &preDateTime) const;
    /** The last occurrence strictly before afterDateTime, or an invalid date-time. */
    QDateTime getPreviousDateTime(const QDateTime &afterDateTime) const;
    /** The last occurrence, or an invalid date-time when a recurrence rule has no computable end. */
    QDateTime endDateTime() const;
    QDate endDate() const;
    void setEndDateTime(const QDateTime &endDateTime);
    void setEndDate(const QDate &endDate);
    /** The default rule's count: -1 no end, 0 ends at a date, n occurrences; 0 without a default rule. */
    int duration() const;
    void setDuration(int duration);
    /** The default rule's number of occurrences up to dt. */
    int durationTo(const QDateTime &dt) const;
    int durationTo(const QDate &date) const;
    /** Keeps the clock times seen in oldZone and relabels them with newZone; sends no notification. */
    void shiftTimes(const QTimeZone &oldZone, const QTimeZone &newZone);

    // Legacy recurrence type: 0 none, 1 minutely, 2 hourly, 3 daily, 4 weekly,
    // 5 monthly by position, 6 monthly by day, 7 yearly by month, 8 yearly by
    // day, 9 yearly by position, 10 other.
    static ushort recurrenceType(const RecurrenceRule *rule);
    /** The legacy type of the default rule; computed once per change. */
    ushort recurrenceType() const;

    // The default rule's parameters.
    int frequency() const;
    void setFrequency(int frequency);
    int weekStart() const;

    /** Replaces the recurrence rules by a new default rule of the given type; null when nothing changed. */
    RecurrenceRule *setNewRecurrenceType(RecurrenceRule::PeriodType type, int frequency);
    void setMinutely(int frequency);
    void setHourly(int frequency);
    void setDaily(int frequency);
    void setWeekly(int frequency, int weekStart = 1);
    /** Bit i of days stands for weekday i + 1 (Monday 1 to Sunday 7). */
    void setWeekly(int frequency, const QBitArray &days, int weekStart = 1);
    void setMonthly(int frequency);
    void setYearly(int frequency);

    // The default rule's lists; empty without a default rule.
    /** Seven bits, one per weekday listed in BYDAY with position 0. */
    QBitArray days() const;
    QList<int> monthDays() const;
    QList<RecurrenceRule::WDayPos> monthPositions() const;
    QList<int> yearDays() const;
    QList<int> yearDates() const;
    QList<int> yearMonths() const;
    QList<RecurrenceRule::WDayPos> yearPositions() const;

    // Editing the default rule's lists; values outside their bounds are ignored.
    void addWeeklyDays(const QBitArray &days);
    void addMonthlyPos(short pos, const QBitArray &days);
    void addMonthlyPos(short pos, ushort day);
    void setMonthlyPos(const QList<RecurrenceRule::WDayPos> &monthlyDays);
    void addMonthlyDate(short day);
    void setMonthlyDate(const QList<int> &monthlyDays);
    void addYearlyDay(int day);
    void setYearlyDay(const QList<int> &days);
    void addYearlyDate(int date);
    void setYearlyDate(const QList<int> &dates);
    void addYearlyMonth(short month);
    void setYearlyMonth(const QList<int> &months);
    void addYearlyPos(short pos, const QBitArray &days);
    void setYearlyPos(const QList<RecurrenceRule::WDayPos> &days);

    /** A held rule changed: runs the recurrence's own notification. */
    void recurrenceChanged(RecurrenceRule *rule) override;

private:
    RecurrencePrivate *const d;

    friend TEMPORA_EXPORT QDataStream &operator<<(QDataStream &out, const Recurrence *recurrence);
    friend TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, Recurrence *recurrence);
};

/** Writes the recurrence's image; nothing for a null pointer. */
TEMPORA_EXPORT QDataStream &operator<<(QDataStream &out, const Recurrence *recurrence);
/**
 * Reads an image into the recurrence, replacing its data and rules, without
 * notifying. A damaged image stops the reading at the first stream error.
 */
TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, Recurrence *recurrence);

} // namespace Tempora

#endif
