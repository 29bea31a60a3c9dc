#ifndef TEMPORA_DATETIMECONSTRAINT_P_H
#define TEMPORA_DATETIMECONSTRAINT_P_H

#include "time/recurrencerule_calendar_p.h"

#include <tempora/recurrencerule.h>

#include <QVector>

namespace Tempora {

namespace RuleEngine {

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

} // namespace RuleEngine

} // namespace Tempora

#endif
