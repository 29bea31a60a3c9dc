#include "formats/ical/compat_p.h"

#include <tempora/alarm.h>
#include <tempora/incidence.h>
#include <tempora/recurrence.h>
#include <tempora/recurrencerule.h>

#include <limits>

namespace Tempora {

namespace {

// More periods than this lead past the last date a QDate can hold.
constexpr qint64 MaxPeriods = qint64(1) << 40;

// The last date of the period in which a rule's n-th period ends, counted from
// the date of its start: the Sunday ending the week, the last day of the
// month or 31 December. Invalid for other period types and out-of-range dates.
QDate endOfLastPeriod(const RecurrenceRule &rule, int count)
{
    const QDate start = rule.startDt().date();
    if (!start.isValid()) {
        return QDate();
    }
    const qint64 periods = qint64(rule.frequency()) * (count - 1);
    if (periods < 0 || periods > MaxPeriods) {
        return QDate();
    }
    switch (rule.recurrenceType()) {
    case RecurrenceRule::PeriodWeekly:
        // Weeks run Monday (1) to Sunday (7).
        return start.addDays(7 * periods + 7 - start.dayOfWeek());
    case RecurrenceRule::PeriodMonthly: {
        const qint64 month = start.month() - 1 + periods;
        const qint64 year = start.year() + month / 12;
        if (year > std::numeric_limits<int>::max()) {
            return QDate();
        }
        const QDate first(int(year), int(month % 12) + 1, 1);
        return first.isValid() ? first.addDays(first.daysInMonth() - 1) : QDate();
    }
    case RecurrenceRule::PeriodYearly: {
        const qint64 year = start.year() + periods;
        return year > std::numeric_limits<int>::max() ? QDate() : QDate(int(year), 12, 31);
    }
    default:
        return QDate();
    }
}

// A count of weeks, months or years becomes the number of occurrences up to
// the end of the last of those periods.
void convertPeriodCount(RecurrenceRule &rule, const QDateTime &incidenceStart)
{
    const int count = rule.duration();
    if (count < 1) {
        return;
    }
    // Endless while counting, so the old count does not cut the count short.
    rule.setDuration(-1);
    const QDate end = endOfLastPeriod(rule, count);
    if (!end.isValid()) {
        rule.setDuration(count);
        return;
    }
    // Midnight at the start of that date, in the zone of the incidence's start.
    QDateTime limit = incidenceStart;
    limit.setDate(end);
    limit.setTime(QTime(0, 0));
    // A count of 0 would turn the rule into one without end. It comes out
    // when nothing falls before the limit: a single period that ends on the
    // day of the start, or a rule without a usable start. The old count
    // stands then.
    const int converted = rule.durationTo(limit);
    rule.setDuration(converted > 0 ? converted : count);
}

// Year days stood for the months they fall in.
void convertYearDays(RecurrenceRule &rule)
{
    const QList<int> yearDays = rule.byYearDays();
    if (yearDays.isEmpty()) {
        return;
    }
    QList<int> months = rule.byMonths();
    const QDate newYear(rule.startDt().date().year(), 1, 1);
    for (int yearDay : yearDays) {
        const QDate date = newYear.addDays(qint64(yearDay) - 1);
        if (date.isValid() && !months.contains(date.month())) {
            months.append(date.month());
        }
    }
    rule.setByMonths(months);
    rule.setByYearDays(QList<int>());
}

} // namespace

void CompatPre35::adjustRecurrence(const QSharedPointer<Incidence> &incidence)
{
    if (!incidence) {
        return;
    }
    Recurrence *recurrence = incidence->recurrence();
    const QDateTime start = incidence->dtStart();
    const RecurrenceRule *rule = recurrence->defaultRRule(false);
    // Without a start there is nothing to exclude: a null exception would be kept and written.
    if (rule && start.isValid() && !rule->dateMatchesRules(start)) {
        recurrence->addExDateTime(start);
    }
}

int CompatPre34::adjustPriority(int priority)
{
    return priority >= 1 && priority <= 5 ? 2 * priority - 1 : priority;
}

void CompatPre32::adjustRecurrence(const QSharedPointer<Incidence> &incidence)
{
    if (!incidence) {
        return;
    }
    Recurrence *recurrence = incidence->recurrence();
    if (recurrence->recurs() && recurrence->duration() > 0) {
        const qint64 count = qint64(recurrence->duration()) + recurrence->exDates().count();
        recurrence->setDuration(int(qMin<qint64>(count, std::numeric_limits<int>::max())));
    }
    CompatPre35::adjustRecurrence(incidence);
}

void CompatPre31::adjustRecurrence(const QSharedPointer<Incidence> &incidence)
{
    CompatPre32::adjustRecurrence(incidence);
    if (!incidence) {
        return;
    }
    RecurrenceRule *rule = incidence->recurrence()->defaultRRule(false);
    if (!rule) {
        return;
    }
    convertPeriodCount(*rule, incidence->dtStart());
    convertYearDays(*rule);
}

void CompatPre31::adjustAllDayEndDate(QDate &date)
{
    date = date.addDays(1);
}

bool Compat32PrereleaseVersions::legacyFlag() const
{
    return false;
}

void CompatOutlook9::adjustAlarms(const QSharedPointer<Incidence> &incidence)
{
    if (!incidence) {
        return;
    }
    const auto alarms = incidence->alarms();
    for (const QSharedPointer<Alarm> &alarm : alarms) {
        if (!alarm || !alarm->hasStartOffset()) {
            continue;
        }
        Duration offset = alarm->startOffset();
        if (offset.asSeconds() > 0) {
            offset = Duration(-offset.asSeconds(), Duration::Seconds);
        }
        alarm->setStartOffset(offset);
    }
}

} // namespace Tempora
