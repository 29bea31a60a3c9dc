/*
 * Offers a simplified view of a recurrence in which its first recurrence rule stands for the
 * whole. The readers classify that rule as one legacy type number or return its lists, with a
 * fallback when there is no rule. The setters from setMinutely to setYearly replace the recurrence
 * rules with a single new one through setNewRecurrenceType, and the other add and set methods then
 * refine its lists. The type therefore has to be set before the lists, since a new type discards
 * the old rule. Changes end in updated(), which clears the cached type.
 */
#include "time/recurrence_p.h"

namespace Tempora {

using RecurrenceLists::sortedUnique;

namespace {

// The legacy type numbers.
enum LegacyType : ushort {
    // recurrenceType() hands these numbers out as plain ushort, so renumbering them would change
    // what callers see. They must also stay clear of 255, which marks the empty cache.
    LegacyNone = 0,
    LegacyMinutely = 1,
    LegacyHourly = 2,
    LegacyDaily = 3,
    LegacyWeekly = 4,
    LegacyMonthlyPos = 5,
    LegacyMonthlyDay = 6,
    LegacyYearlyMonth = 7,
    LegacyYearlyDay = 8,
    LegacyYearlyPos = 9,
    LegacyOther = 10,
};

constexpr int WeekdayCount = 7;
// A weekday falls at most 53 times in a year, as 366 days are 52 weeks and 2 days. Negative
// positions use the same bound.
constexpr short MaxWeekdayPosition = 53;
constexpr short MaxMonthDay = 31;

// Tells the yearly types apart by which lists are filled. With neither weekdays nor year days the
// result is LegacyYearlyMonth, whether or not months or month days are set. Year days mixed with
// months or month days have no number of their own and give LegacyOther.
ushort yearlyType(const RecurrenceRule &rule)
{
    if (rule.byDays().isEmpty()) {
        if (rule.byYearDays().isEmpty()) {
            return LegacyYearlyMonth;
        }
        return rule.byMonths().isEmpty() && rule.byMonthDays().isEmpty() ? LegacyYearlyDay : LegacyOther;
    }
    // Months are not tested here, so the first Monday of March is still LegacyYearlyPos.
    return rule.byMonthDays().isEmpty() && rule.byYearDays().isEmpty() ? LegacyYearlyPos : LegacyOther;
}

ushort typeWithoutWeekdays(const RecurrenceRule &rule)
{
    switch (rule.recurrenceType()) {
    case RecurrenceRule::PeriodNone:
        return LegacyNone;
    case RecurrenceRule::PeriodMinutely:
        return LegacyMinutely;
    case RecurrenceRule::PeriodHourly:
        return LegacyHourly;
    case RecurrenceRule::PeriodDaily:
        return LegacyDaily;
    case RecurrenceRule::PeriodWeekly:
        return LegacyWeekly;
    case RecurrenceRule::PeriodMonthly:
        return LegacyMonthlyDay;
    case RecurrenceRule::PeriodYearly:
        return yearlyType(rule);
    default:
        return LegacyOther;
    }
}

// Once weekdays are set, only weekly, monthly and yearly rules can have a number: a daily rule
// limited to Mondays is LegacyOther, not LegacyDaily.
ushort typeWithWeekdays(const RecurrenceRule &rule)
{
    switch (rule.recurrenceType()) {
    case RecurrenceRule::PeriodWeekly:
        return LegacyWeekly;
    case RecurrenceRule::PeriodMonthly:
        // Weekdays together with month days, as in Friday the 13th, fit no monthly type.
        return rule.byMonthDays().isEmpty() ? LegacyMonthlyPos : LegacyOther;
    case RecurrenceRule::PeriodYearly:
        return yearlyType(rule);
    default:
        return LegacyOther;
    }
}

// Appends value to list unless present; returns whether it was appended.
template<typename T> bool appendUnique(QList<T> &list, const T &value)
{
    if (list.contains(value)) {
        return false;
    }
    list.append(value);
    return true;
}

} // namespace

ushort Recurrence::recurrenceType(const RecurrenceRule *rule)
{
    if (!rule) {
        return LegacyNone;
    }
    if (!rule->bySetPos().isEmpty() || !rule->bySeconds().isEmpty() || !rule->byWeekNumbers().isEmpty()
        || !rule->byMinutes().isEmpty() || !rule->byHours().isEmpty()) {
        return LegacyOther;
    }
    // Outside yearly rules, year days and months have no legacy form: a monthly rule limited to
    // March gives LegacyOther. This has to be settled before the split below, as the helpers do
    // not look at these lists for other periods.
    if (rule->recurrenceType() != RecurrenceRule::PeriodYearly
        && (!rule->byYearDays().isEmpty() || !rule->byMonths().isEmpty())) {
        return LegacyOther;
    }
    return rule->byDays().isEmpty() ? typeWithoutWeekdays(*rule) : typeWithWeekdays(*rule);
}

// Fills the legacy type cache.
ushort Recurrence::recurrenceType() const
{
    // Having no rule is cached too, as LegacyNone is 0 and so differs from the marker. updated()
    // sets the marker again after a change.
    if (d->cachedLegacyType == LegacyTypeNotComputed) {
        d->cachedLegacyType = recurrenceType(defaultRRuleConst());
    }
    return d->cachedLegacyType;
}

int Recurrence::frequency() const
{
    const RecurrenceRule *rule = defaultRRuleConst();
    // 0 stands apart from a real frequency here, as setFrequency refuses values below 1.
    return rule ? rule->frequency() : 0;
}

void Recurrence::setFrequency(int frequency)
{
    if (frequency < 1 || d->recurReadOnly) {
        return;
    }
    // A missing rule is created, and adding it already notifies once; the call below reports the
    // frequency.
    if (RecurrenceRule *rule = defaultRRule(true)) {
        rule->setFrequency(frequency);
        d->updated(this);
    }
}

int Recurrence::weekStart() const
{
    const RecurrenceRule *rule = defaultRRuleConst();
    return rule ? rule->weekStart() : 1;
}

RecurrenceRule *Recurrence::setNewRecurrenceType(RecurrenceRule::PeriodType type, int frequency)
{
    if (frequency < 1 || d->recurReadOnly) {
        return nullptr;
    }
    const RecurrenceRule *current = defaultRRuleConst();
    // The same type and frequency keep the present rule along with its lists. The null result
    // tells the callers that nothing was replaced, so they skip their notification.
    if (current && current->recurrenceType() == type && current->frequency() == frequency) {
        return nullptr;
    }
    qDeleteAll(d->rRules);
    // Emptied before updated() runs, so observers never come across a deleted rule.
    d->rRules.clear();
    d->updated(this);
    // Going through defaultRRule gives the new rule the start and all-day flag of this recurrence
    // and registers this object as its observer.
    RecurrenceRule *rule = defaultRRule(true);
    rule->setRecurrenceType(type);
    rule->setFrequency(frequency);
    rule->setDuration(-1);
    return rule;
}

void Recurrence::setMinutely(int frequency)
{
    // Observers were already called when the rule was added, before it had its type and frequency.
    // This further call lets them see the finished rule.
    if (setNewRecurrenceType(RecurrenceRule::PeriodMinutely, frequency)) {
        d->updated(this);
    }
}

void Recurrence::setHourly(int frequency)
{
    if (setNewRecurrenceType(RecurrenceRule::PeriodHourly, frequency)) {
        d->updated(this);
    }
}

void Recurrence::setDaily(int frequency)
{
    if (setNewRecurrenceType(RecurrenceRule::PeriodDaily, frequency)) {
        d->updated(this);
    }
}

void Recurrence::setWeekly(int frequency, int weekStart)
{
    if (RecurrenceRule *rule = setNewRecurrenceType(RecurrenceRule::PeriodWeekly, frequency)) {
        rule->setWeekStart(short(weekStart));
        d->updated(this);
    }
}

void Recurrence::setWeekly(int frequency, const QBitArray &days, int weekStart)
{
    setWeekly(frequency, weekStart);
    // Plain weekdays are stored with position 0, which are the entries days() reads back.
    addMonthlyPos(0, days);
}

void Recurrence::setMonthly(int frequency)
{
    if (setNewRecurrenceType(RecurrenceRule::PeriodMonthly, frequency)) {
        d->updated(this);
    }
}

void Recurrence::setYearly(int frequency)
{
    if (setNewRecurrenceType(RecurrenceRule::PeriodYearly, frequency)) {
        d->updated(this);
    }
}

QBitArray Recurrence::days() const
{
    const RecurrenceRule *rule = defaultRRuleConst();
    // No rule gives an array of size 0, while a rule without plain weekdays gives seven clear
    // bits.
    if (!rule) {
        return QBitArray();
    }
    QBitArray days(WeekdayCount);
    for (const RecurrenceRule::WDayPos &entry : rule->byDays()) {
        // Entries with a position, such as the second Tuesday, are left out because a bit cannot
        // express them. Day 1 goes to bit 0 and day 7 to bit 6.
        if (entry.pos() == 0 && entry.day() >= 1 && entry.day() <= WeekdayCount) {
            days.setBit(entry.day() - 1);
        }
    }
    return days;
}

QList<int> Recurrence::monthDays() const
{
    const RecurrenceRule *rule = defaultRRuleConst();
    return rule ? rule->byMonthDays() : QList<int>();
}

QList<RecurrenceRule::WDayPos> Recurrence::monthPositions() const
{
    const RecurrenceRule *rule = defaultRRuleConst();
    return rule ? rule->byDays() : QList<RecurrenceRule::WDayPos>();
}

QList<int> Recurrence::yearDays() const
{
    const RecurrenceRule *rule = defaultRRuleConst();
    return rule ? rule->byYearDays() : QList<int>();
}

QList<int> Recurrence::yearDates() const
{
    // Yearly and monthly rules keep their dates in the same month-day list, hence the shared
    // reader.
    return monthDays();
}

QList<int> Recurrence::yearMonths() const
{
    const RecurrenceRule *rule = defaultRRuleConst();
    return rule ? rule->byMonths() : QList<int>();
}

QList<RecurrenceRule::WDayPos> Recurrence::yearPositions() const
{
    return monthPositions();
}

void Recurrence::addWeeklyDays(const QBitArray &days)
{
    addMonthlyPos(0, days);
}

// Bits beyond the end of a short array count as clear.
void Recurrence::addMonthlyPos(short pos, const QBitArray &days)
{
    if (d->recurReadOnly || pos > MaxWeekdayPosition || pos < -MaxWeekdayPosition) {
        return;
    }
    // No rule is created here: without one the call does nothing, whereas setMonthlyPos and
    // addMonthlyDate do create one.
    RecurrenceRule *rule = defaultRRuleConst();
    if (!rule) {
        return;
    }
    QList<RecurrenceRule::WDayPos> positions = rule->byDays();
    bool changed = false;
    const int bits = std::min(WeekdayCount, days.size());
    for (int i = 0; i < bits; ++i) {
        if (days.testBit(i)) {
            // With pos 2 and bits 0 and 2 set, this adds (2, 1) and (2, 3). The |= still evaluates
            // its right side once changed is true, so later days are not skipped.
            changed |= appendUnique(positions, RecurrenceRule::WDayPos(pos, short(i + 1)));
        }
    }
    if (changed) {
        rule->setByDays(positions);
        d->updated(this);
    }
}

void Recurrence::addMonthlyPos(short pos, ushort day)
{
    if (d->recurReadOnly || pos > MaxWeekdayPosition || pos < -MaxWeekdayPosition) {
        return;
    }
    const RecurrenceRule *rule = defaultRRuleConst();
    if (!rule) {
        return;
    }
    QList<RecurrenceRule::WDayPos> positions = rule->byDays();
    appendUnique(positions, RecurrenceRule::WDayPos(pos, short(day)));
    // setMonthlyPos compares against the rule's own list, so a position that was already present
    // causes no change and no notification.
    setMonthlyPos(positions);
}

void Recurrence::setMonthlyPos(const QList<RecurrenceRule::WDayPos> &monthlyDays)
{
    if (d->recurReadOnly) {
        return;
    }
    RecurrenceRule *rule = defaultRRule(true);
    // This comparison depends on order: the same positions in another order count as a change,
    // unlike the month days in setMonthlyDate.
    if (rule && monthlyDays != rule->byDays()) {
        rule->setByDays(monthlyDays);
        d->updated(this);
    }
}

void Recurrence::addMonthlyDate(short day)
{
    if (d->recurReadOnly || day > MaxMonthDay || day < -MaxMonthDay) {
        return;
    }
    const RecurrenceRule *rule = defaultRRule(true);
    if (!rule) {
        return;
    }
    QList<int> monthDays = rule->byMonthDays();
    appendUnique(monthDays, int(day));
    setMonthlyDate(monthDays);
}

void Recurrence::setMonthlyDate(const QList<int> &monthlyDays)
{
    if (d->recurReadOnly) {
        return;
    }
    RecurrenceRule *rule = defaultRRule(true);
    // Both sides are sorted for the comparison only, so passing 15, 1 to a rule that holds 1, 15
    // changes nothing. A list that does differ is passed on in the caller's order.
    if (rule && sortedUnique(monthlyDays) != sortedUnique(rule->byMonthDays())) {
        rule->setByMonthDays(monthlyDays);
        d->updated(this);
    }
}

// Acts on a read-only recurrence too.
void Recurrence::addYearlyDay(int day)
{
    const RecurrenceRule *rule = defaultRRuleConst();
    if (!rule) {
        return;
    }
    QList<int> yearDays = rule->byYearDays();
    appendUnique(yearDays, day);
    setYearlyDay(yearDays);
}

// Acts on a read-only recurrence too.
void Recurrence::setYearlyDay(const QList<int> &days)
{
    RecurrenceRule *rule = defaultRRuleConst();
    if (rule && sortedUnique(days) != sortedUnique(rule->byYearDays())) {
        rule->setByYearDays(days);
        d->updated(this);
    }
}

void Recurrence::addYearlyDate(int date)
{
    // Checked as int before the cast, because narrowing could bring a large number back into
    // range: 65537 would become 1.
    if (date > MaxMonthDay || date < -MaxMonthDay) {
        return;
    }
    addMonthlyDate(short(date));
}

void Recurrence::setYearlyDate(const QList<int> &dates)
{
    setMonthlyDate(dates);
}

void Recurrence::addYearlyMonth(short month)
{
    // Negative months are refused, while month days are accepted down to -31.
    if (d->recurReadOnly || month < 1 || month > 12) {
        return;
    }
    const RecurrenceRule *rule = defaultRRuleConst();
    if (!rule) {
        return;
    }
    QList<int> months = rule->byMonths();
    appendUnique(months, int(month));
    setYearlyMonth(months);
}

void Recurrence::setYearlyMonth(const QList<int> &months)
{
    if (d->recurReadOnly) {
        return;
    }
    RecurrenceRule *rule = defaultRRuleConst();
    // Compared without regard to order or repeats, so observers hear only of a real change in the
    // set of months.
    if (rule && sortedUnique(months) != sortedUnique(rule->byMonths())) {
        rule->setByMonths(months);
        d->updated(this);
    }
}

void Recurrence::addYearlyPos(short pos, const QBitArray &days)
{
    addMonthlyPos(pos, days);
}

void Recurrence::setYearlyPos(const QList<RecurrenceRule::WDayPos> &days)
{
    // Yearly and monthly positions share the rule's weekday list; its period type decides whether
    // they are read as LegacyYearlyPos or LegacyMonthlyPos.
    setMonthlyPos(days);
}

} // namespace Tempora
