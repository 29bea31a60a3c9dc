// Reading RRULE and EXRULE values into recurrence rules.

#include "formats/ical/icalconverter_p.h"
#include "time/recurrencerulebatch_p.h"

#include <tempora/incidence.h>
#include <tempora/recurrence.h>
#include <tempora/recurrencerule.h>

#include <cstdlib>

namespace Tempora {

namespace {

// Monday 1 to Sunday 7 from libical's Sunday 1 to Saturday 7.
short weekdayFromIcal(int day)
{
    // Sunday 1 gives 6 % 7 + 1 = 7, Monday 2 gives 7 % 7 + 1 = 1 and Saturday 7 gives 12 % 7 + 1 =
    // 6.
    return short((day + 5) % 7 + 1);
}

// The entries of one libical list, up to its terminator and never past its
// capacity.
QList<int> ruleList(const short *array, int capacity)
{
    QList<int> values;
    // The capacity is tested before the entry is read, because a completely filled list may have
    // no terminator to stop at.
    for (int i = 0; i < capacity && array[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        values.append(array[i]);
    }
    return values;
}

// A frequency without a case here, such as libical's value for no recurrence, becomes PeriodNone.
RecurrenceRule::PeriodType periodFromIcal(icalrecurrencetype_frequency frequency)
{
    switch (frequency) {
    case ICAL_SECONDLY_RECURRENCE:
        return RecurrenceRule::PeriodSecondly;
    case ICAL_MINUTELY_RECURRENCE:
        return RecurrenceRule::PeriodMinutely;
    case ICAL_HOURLY_RECURRENCE:
        return RecurrenceRule::PeriodHourly;
    case ICAL_DAILY_RECURRENCE:
        return RecurrenceRule::PeriodDaily;
    case ICAL_WEEKLY_RECURRENCE:
        return RecurrenceRule::PeriodWeekly;
    case ICAL_MONTHLY_RECURRENCE:
        return RecurrenceRule::PeriodMonthly;
    case ICAL_YEARLY_RECURRENCE:
        return RecurrenceRule::PeriodYearly;
    default:
        return RecurrenceRule::PeriodNone;
    }
}

QString ruleText(const icalrecurrencetype &recurrence)
{
    // libical takes a non-const pointer, so a local copy is handed over instead of casting away
    // const.
    icalrecurrencetype copy = recurrence;
    char *text = icalrecurrencetype_as_string_r(&copy);
    const QString result = QString::fromLatin1(text);
    // The "_r" variant returns a buffer the caller owns, allocated with malloc, so it goes back
    // through free() once the QString holds its own copy.
    std::free(text);
    return result;
}

// Walks a table that pairs a libical array and its capacity with the setter for it, so a further
// list of plain numbers needs only a new row. BYDAY has no row because its entries pack a position
// and a weekday into one number; setByDays() unpacks them.
void setLists(const icalrecurrencetype &recurrence, RecurrenceRule *rule)
{
    using Setter = void (RecurrenceRule::*)(const QList<int> &);
    const struct
    {
        const short *array;
        int capacity;
        Setter setter;
    } lists[] = {
        { recurrence.by_second, ICAL_BY_SECOND_SIZE, &RecurrenceRule::setBySeconds },
        { recurrence.by_minute, ICAL_BY_MINUTE_SIZE, &RecurrenceRule::setByMinutes },
        { recurrence.by_hour, ICAL_BY_HOUR_SIZE, &RecurrenceRule::setByHours },
        { recurrence.by_month_day, ICAL_BY_MONTHDAY_SIZE, &RecurrenceRule::setByMonthDays },
        { recurrence.by_year_day, ICAL_BY_YEARDAY_SIZE, &RecurrenceRule::setByYearDays },
        { recurrence.by_week_no, ICAL_BY_WEEKNO_SIZE, &RecurrenceRule::setByWeekNumbers },
        { recurrence.by_month, ICAL_BY_MONTH_SIZE, &RecurrenceRule::setByMonths },
        { recurrence.by_set_pos, ICAL_BY_SETPOS_SIZE, &RecurrenceRule::setBySetPos },
    };
    for (const auto &list : lists) {
        const QList<int> values = ruleList(list.array, list.capacity);
        // A part the rule text does not give yields an empty list, and its setter is then not
        // called at all.
        if (!values.isEmpty()) {
            (rule->*list.setter)(values);
        }
    }
}

void setByDays(const icalrecurrencetype &recurrence, RecurrenceRule *rule)
{
    QList<RecurrenceRule::WDayPos> days;
    for (int entry : ruleList(recurrence.by_day, ICAL_BY_DAY_SIZE)) {
        // One entry holds both weekday and position: "2MO" unpacks to position 2 and libical
        // weekday 2, stored as weekday 1; "-1SU" to position -1 and weekday 1, stored as 7. A
        // plain "MO" has position 0.
        const int weekday = icalrecurrencetype_day_day_of_week(short(entry));
        days.append(RecurrenceRule::WDayPos(icalrecurrencetype_day_position(short(entry)), weekdayFromIcal(weekday)));
    }
    if (!days.isEmpty()) {
        rule->setByDays(days);
    }
}

// The getter is the only difference between reading an RRULE and an EXRULE. The new rule is
// returned as a raw pointer, which both callers pass straight on to the incidence's recurrence.
RecurrenceRule *newRule(icalproperty *property, Incidence &incidence, icalrecurrencetype (*get)(const icalproperty *))
{
    auto *rule = new RecurrenceRule;
    const RecurrenceRuleBatch batch(rule);
    // A rule value carries no start of its own, so the start the incidence has at this moment is
    // taken.
    rule->setStartDt(incidence.dtStart());
    // As the recurrence sets it on adopting the rule, which then rebuilds nothing.
    rule->setAllDay(incidence.recurrence()->allDay());
    ICalConverter::ruleFromIcal(get(property), rule);
    return rule;
}

} // namespace

void ICalConverter::ruleFromIcal(const icalrecurrencetype &recurrence, RecurrenceRule *rule)
{
    if (!rule) {
        return;
    }
    const RecurrenceRuleBatch batch(rule);
    rule->setRRule(ruleText(recurrence));
    rule->setRecurrenceType(periodFromIcal(recurrence.freq));
    rule->setFrequency(recurrence.interval);
    // COUNT=10 gives a duration of 10. With neither UNTIL nor COUNT libical leaves the count at 0,
    // and the duration becomes -1, for a rule without an end.
    if (icaltime_is_null_time(recurrence.until)) {
        rule->setDuration(recurrence.count != 0 ? recurrence.count : -1);
    } else if (recurrence.until.is_date) {
        // A DATE end names a day of the rule's own (floating) dates; taken
        // through UTC it would move to the day before wherever local time is
        // ahead of UTC.
        rule->setEndDt(
            QDateTime(QDate(recurrence.until.year, recurrence.until.month, recurrence.until.day), QTime(0, 0)));
    } else {
        // There is no property to take a TZID from, so an end marked as UTC is used directly,
        // while one without a zone is read as local time and then converted to UTC.
        rule->setEndDt(dateTimeFromIcal(nullptr, recurrence.until, nullptr, true));
    }
    rule->setWeekStart(weekdayFromIcal(recurrence.week_start));
    setLists(recurrence, rule);
    setByDays(recurrence, rule);
}

void ICalConverter::rruleFromProperty(icalproperty *property, const QSharedPointer<Incidence> &incidence)
{
    incidence->recurrence()->addRRule(newRule(property, *incidence, icalproperty_get_rrule));
}

void ICalConverter::exruleFromProperty(icalproperty *property, const QSharedPointer<Incidence> &incidence)
{
    incidence->recurrence()->addExRule(newRule(property, *incidence, icalproperty_get_exrule));
}

} // namespace Tempora
