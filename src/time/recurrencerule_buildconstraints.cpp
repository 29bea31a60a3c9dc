// Building the constraint list of a rule: the cross product of its BY lists,
// completed with the fields the period takes from the start.

#include "time/logging_p.h"
#include "time/recurrencerule_p.h"

#include <QSet>

namespace Tempora {

using namespace RuleEngine;

namespace {

using Constraints = QVector<DateTimeConstraint>;

// The values of a list without repeats, in first-seen order: a repeated
// value would only add constraints that duplicate others.
template<typename T> QVector<T> distinctValues(const QList<T> &values)
{
    QVector<T> result;
    result.reserve(values.size());
    for (const T &value : values) {
        if (!result.contains(value)) {
            result.append(value);
        }
    }
    return result;
}

// Replaces constraints by their product with the list's values, each copy
// given one value by setField. Returns false (leaving constraints as they
// are) when the product would exceed the limit.
template<typename T, typename SetField> bool multiply(Constraints &constraints, const QList<T> &list, SetField setField)
{
    const QVector<T> values = distinctValues(list);
    if (qint64(constraints.size()) * values.size() > RecurrenceRulePrivate::MaxConstraints) {
        return false;
    }
    Constraints result;
    result.reserve(constraints.size() * values.size());
    for (const DateTimeConstraint &constraint : qAsConst(constraints)) {
        for (const T &value : values) {
            result.append(constraint);
            setField(result.last(), value);
        }
    }
    constraints.swap(result);
    return true;
}

} // namespace

void RecurrenceRulePrivate::buildConstraints(const QTimeZone &startZone)
{
    fixedStepSeconds = 0;
    byListsEmpty = bySetPos.isEmpty();

    constraints = Constraints(1, DateTimeConstraint(startZone, weekStart > 0 ? weekStart : 1));

    bool bounded = true;
    auto apply = [&](const auto &list, auto setField) {
        if (list.isEmpty()) {
            return;
        }
        byListsEmpty = false;
        if (bounded && !multiply(constraints, list, setField)) {
            bounded = false;
        }
    };
    apply(bySeconds, [](DateTimeConstraint &c, int value) { c.second = value; });
    apply(byMinutes, [](DateTimeConstraint &c, int value) { c.minute = value; });
    apply(byHours, [](DateTimeConstraint &c, int value) { c.hour = value; });
    apply(byMonthDays, [](DateTimeConstraint &c, int value) { c.day = value; });
    apply(byMonths, [](DateTimeConstraint &c, int value) { c.month = value; });
    apply(byYearDays, [](DateTimeConstraint &c, int value) { c.yearDay = value; });
    apply(byWeekNumbers, [](DateTimeConstraint &c, int value) { c.weekNumber = value; });
    apply(byDays, [](DateTimeConstraint &c, const WDayPos &value) {
        c.weekday = value.day();
        c.weekdayNr = value.pos();
    });

    if (!bounded) {
        qCWarning(logCategory) << "Recurrence rule ignored: its BY lists combine into more than" << MaxConstraints
                               << "constraints";
        constraints.clear();
        return;
    }

    fillFromStart();

    if (byListsEmpty) {
        switch (period) {
        case PeriodSecondly:
            fixedStepSeconds = uint(frequency);
            break;
        case PeriodMinutely:
            fixedStepSeconds = uint(frequency) * 60;
            break;
        case PeriodHourly:
            fixedStepSeconds = uint(frequency) * 3600;
            break;
        default:
            break;
        }
    }
}

// The fields the BY lists leave open come from the start, as far as the period uses them.
void RecurrenceRulePrivate::fillFromStart()
{
    if (period < PeriodMinutely || period > PeriodYearly) {
        return;
    }
    const QDate date = dateStart.date();
    const QTime time = dateStart.time();
    const bool noDayLists = byDays.isEmpty() && byWeekNumbers.isEmpty() && byYearDays.isEmpty();
    for (DateTimeConstraint &constraint : constraints) {
        if (period == PeriodWeekly && byDays.isEmpty()) {
            constraint.weekday = date.dayOfWeek();
        }
        if (period == PeriodYearly && noDayLists && byMonths.isEmpty()) {
            constraint.month = date.month();
        }
        if ((period == PeriodMonthly || period == PeriodYearly) && noDayLists && byMonthDays.isEmpty()) {
            constraint.day = date.day();
        }
        if (period >= PeriodDaily && byHours.isEmpty()) {
            constraint.hour = time.hour();
        }
        if (period >= PeriodHourly && byMinutes.isEmpty()) {
            constraint.minute = time.minute();
        }
        if (bySeconds.isEmpty()) {
            constraint.second = time.second();
        }
    }
}

} // namespace Tempora
