/*
 * Keeps the recurrence rules, exception rules, extra dates and excluded dates of a recurrence, and
 * tells observers about changes. Rules are owned through raw pointers: adoptRule takes one in and
 * registers this object as its observer, releaseRule undoes both, and the destructor deletes those
 * still held. A rule's change comes in through recurrenceChanged and goes to updated(), which
 * drops the cached legacy type and then calls the observers. The date lists are kept sorted and
 * free of duplicates, which the binary searches on them need. The setters for dates and start
 * return early while the read-only flag is set.
 */
#include "time/recurrence_p.h"

#include "time/logging_p.h"

#include <limits>
#include <vector>

namespace Tempora {

using RecurrenceLists::insertSorted;
using RecurrenceLists::sortedUnique;

namespace RecurrenceLists {

namespace {

// The instant of dt; invalid date-times come first and equal one another,
// as QDateTime's own ordering has them.
qint64 instantKey(const QDateTime &dt)
{
    return dt.isValid() ? dt.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

} // namespace

void sortUnique(QList<QDateTime> &list)
{
    // Each key pairs an instant with its index in the list. The index leads back to the original
    // date-time, whose zone the instant alone would lose.
    std::vector<std::pair<qint64, int>> keys;
    keys.reserve(size_t(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        keys.emplace_back(instantKey(list.at(i)), i);
    }
    // The sort must be stable so that equal instants stay in input order and unique keeps the
    // first. Of 12:00 UTC followed by 14:00 at +02:00, only 12:00 UTC remains.
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    keys.erase(std::unique(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first == b.first; }),
        keys.end());
    QList<QDateTime> sorted;
    sorted.reserve(int(keys.size()));
    for (const auto &key : keys) {
        sorted.append(list.at(key.second));
    }
    list = sorted;
}

} // namespace RecurrenceLists

namespace {

// Deletes every rule of the list and empties it.
void deleteRules(QList<RecurrenceRule *> &rules)
{
    qDeleteAll(rules);
    rules.clear();
}

} // namespace

Recurrence::RecurrenceObserver::~RecurrenceObserver() = default;

Recurrence::Recurrence()
    : d(new RecurrencePrivate)
{
}

// The rules are cloned, so each object deletes only its own. Observers registered with other do
// not follow.
Recurrence::Recurrence(const Recurrence &other)
    : RecurrenceRule::RuleObserver()
    , d(new RecurrencePrivate)
{
    d->copyValuesFrom(*other.d);
    d->copyRulesFrom(*other.d, this);
}

Recurrence &Recurrence::operator=(const Recurrence &other)
{
    // Without this check, self-assignment would delete the rules and then copy from the emptied
    // lists.
    if (&other == this) {
        return *this;
    }
    // The old rules have to go first because copyRulesFrom appends to the lists and does not
    // replace them.
    deleteRules(d->exRules);
    deleteRules(d->rRules);
    d->copyValuesFrom(*other.d);
    d->copyRulesFrom(*other.d, this);
    return *this;
}

Recurrence::~Recurrence()
{
    qDeleteAll(d->exRules);
    qDeleteAll(d->rRules);
    delete d;
}

void RecurrencePrivate::copyRulesFrom(const RecurrencePrivate &other, RecurrenceRule::RuleObserver *observer)
{
    for (const RecurrenceRule *rule : qAsConst(other.rRules)) {
        auto *copy = new RecurrenceRule(*rule);
        // The clone is registered with its new owner here, so that owner's recurrenceChanged is
        // the one to be called for it.
        copy->addObserver(observer);
        rRules.append(copy);
    }
    for (const RecurrenceRule *rule : qAsConst(other.exRules)) {
        auto *copy = new RecurrenceRule(*rule);
        copy->addObserver(observer);
        exRules.append(copy);
    }
}

namespace {

// Compares the rules by value, not by pointer, and in order: the same rules in another order are
// unequal.
bool sameRules(const QList<RecurrenceRule *> &a, const QList<RecurrenceRule *> &b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (int i = 0; i < a.size(); ++i) {
        if (!(*a.at(i) == *b.at(i))) {
            return false;
        }
    }
    return true;
}

} // namespace

bool Recurrence::operator==(const Recurrence &other) const
{
    const RecurrencePrivate &o = *other.d;
    // identical() looks at the zone as well, so starts at one instant in different zones make the
    // recurrences unequal. Observers and the cached legacy type take no part.
    return identical(d->start, o.start) && d->allDay == o.allDay && d->recurReadOnly == o.recurReadOnly
        && d->exDates == o.exDates && d->exDateTimes == o.exDateTimes && d->rDates == o.rDates
        && d->rDateTimes == o.rDateTimes && d->rdatePeriods == o.rdatePeriods && sameRules(d->rRules, o.rRules)
        && sameRules(d->exRules, o.exRules);
}

void Recurrence::addObserver(RecurrenceObserver *observer)
{
    // An observer is listed once however often it is added, so it gets one call per update.
    if (!d->observers.contains(observer)) {
        d->observers.append(observer);
    }
}

void Recurrence::removeObserver(RecurrenceObserver *observer)
{
    d->observers.removeAll(observer);
}

void RecurrencePrivate::updated(Recurrence *owner)
{
    // Reset before the observers run, so one that asks for recurrenceType() gets a value computed
    // from the new state.
    cachedLegacyType = LegacyTypeNotComputed;
    // A copy, so an observer that unregisters while being told cannot upset the walk.
    const QList<Recurrence::RecurrenceObserver *> registered = observers;
    for (Recurrence::RecurrenceObserver *observer : registered) {
        if (observer) {
            observer->recurrenceUpdated(owner);
        }
    }
}

void Recurrence::recurrenceChanged(RecurrenceRule *rule)
{
    Q_UNUSED(rule)
    d->updated(this);
}

QDateTime Recurrence::startDateTime() const
{
    return d->start;
}

QDate Recurrence::startDate() const
{
    return d->start.date();
}

void Recurrence::setStartDateTime(const QDateTime &start, bool allDay)
{
    if (d->recurReadOnly) {
        return;
    }
    d->start = start;
    // Sends its own notification when the flag changes, so observers can be called more than once
    // for one new start. The start is stored before this, so they already see it.
    setAllDay(allDay);
    for (RecurrenceRule *rule : qAsConst(d->rRules)) {
        rule->setStartDt(start);
    }
    for (RecurrenceRule *rule : qAsConst(d->exRules)) {
        rule->setStartDt(start);
    }
    d->updated(this);
}

bool Recurrence::allDay() const
{
    return d->allDay;
}

void Recurrence::setAllDay(bool allDay)
{
    // An unchanged flag returns here, without touching the rules or calling the observers.
    if (d->recurReadOnly || d->allDay == allDay) {
        return;
    }
    d->allDay = allDay;
    for (RecurrenceRule *rule : qAsConst(d->rRules)) {
        rule->setAllDay(allDay);
    }
    for (RecurrenceRule *rule : qAsConst(d->exRules)) {
        rule->setAllDay(allDay);
    }
    d->updated(this);
}

bool Recurrence::recurReadOnly() const
{
    return d->recurReadOnly;
}

void Recurrence::setRecurReadOnly(bool readOnly)
{
    // This setter does not check the flag itself; otherwise a read-only recurrence could never be
    // unlocked.
    d->recurReadOnly = readOnly;
}

bool Recurrence::recurs() const
{
    // Exception rules and excluded dates are not consulted; one recurrence rule or one extra date
    // is enough.
    return !d->rRules.isEmpty() || !d->rDates.isEmpty() || !d->rDateTimes.isEmpty();
}

QList<RecurrenceRule *> Recurrence::rRules() const
{
    return d->rRules;
}

QList<RecurrenceRule *> Recurrence::exRules() const
{
    return d->exRules;
}

RecurrenceRule *Recurrence::defaultRRule(bool create)
{
    // Of several rules the first is the default, and the legacy interface reads and edits that
    // one.
    if (!d->rRules.isEmpty()) {
        return d->rRules.first();
    }
    if (!create || d->recurReadOnly) {
        return nullptr;
    }
    auto *rule = new RecurrenceRule();
    // The start is set before addRRule, because that call notifies the observers and they should
    // find a rule that has its start. It also takes ownership, so the returned pointer stays owned
    // by this recurrence.
    rule->setStartDt(d->start);
    addRRule(rule);
    return rule;
}

RecurrenceRule *Recurrence::defaultRRuleConst() const
{
    return d->rRules.isEmpty() ? nullptr : d->rRules.first();
}

// Takes ownership of rule for the given list. A rule this recurrence already
// holds (in either list) is refused: holding it twice would delete it twice.
bool RecurrencePrivate::adoptRule(Recurrence *owner, QList<RecurrenceRule *> &rules, RecurrenceRule *rule)
{
    if (!rule || recurReadOnly || rRules.contains(rule) || exRules.contains(rule)) {
        return false;
    }
    // The all-day flag is brought into line before owner is registered, so the updated() call
    // below reports a rule that is fully set up.
    rule->setAllDay(allDay);
    rules.append(rule);
    rule->addObserver(owner);
    updated(owner);
    return true;
}

void Recurrence::addRRule(RecurrenceRule *rule)
{
    d->adoptRule(this, d->rRules, rule);
}

void Recurrence::addExRule(RecurrenceRule *rule)
{
    d->adoptRule(this, d->exRules, rule);
}

// Takes rule out of the list. Only a rule that was found is touched, so a
// foreign or already released pointer is never dereferenced. Returns whether
// it was found; the notification runs either way.
bool RecurrencePrivate::releaseRule(Recurrence *owner, QList<RecurrenceRule *> &rules, RecurrenceRule *rule)
{
    const bool found = rule && rules.removeAll(rule) > 0;
    if (found) {
        rule->removeObserver(owner);
    }
    return found;
}

// The rule is not deleted. Once taken out of the list it belongs to the caller, whereas
// deleteRRule destroys it.
void Recurrence::removeRRule(RecurrenceRule *rule)
{
    if (d->recurReadOnly) {
        return;
    }
    d->releaseRule(this, d->rRules, rule);
    d->updated(this);
}

void Recurrence::removeExRule(RecurrenceRule *rule)
{
    if (d->recurReadOnly) {
        return;
    }
    d->releaseRule(this, d->exRules, rule);
    d->updated(this);
}

void Recurrence::deleteRRule(RecurrenceRule *rule)
{
    if (d->recurReadOnly) {
        return;
    }
    // Only a rule found among the recurrence rules is deleted; an exception rule passed here is
    // left alone. The list has already lost the pointer when the observers are told.
    if (d->releaseRule(this, d->rRules, rule)) {
        delete rule;
    }
    d->updated(this);
}

void Recurrence::deleteExRule(RecurrenceRule *rule)
{
    if (d->recurReadOnly) {
        return;
    }
    if (d->releaseRule(this, d->exRules, rule)) {
        delete rule;
    }
    d->updated(this);
}

QList<QDateTime> Recurrence::rDateTimes() const
{
    return d->rDateTimes;
}

QList<QDate> Recurrence::rDates() const
{
    return d->rDates;
}

QList<QDateTime> Recurrence::exDateTimes() const
{
    return d->exDateTimes;
}

QList<QDate> Recurrence::exDates() const
{
    return d->exDates;
}

void Recurrence::setRDateTimes(const QList<QDateTime> &rdates)
{
    if (d->recurReadOnly) {
        return;
    }
    d->rDateTimes = sortedUnique(rdates);
    // The periods are keyed by the starts of the dates that were just replaced, so they are
    // dropped with them.
    d->rdatePeriods.clear();
    d->updated(this);
}

void Recurrence::addRDateTime(const QDateTime &rdate)
{
    if (d->recurReadOnly) {
        return;
    }
    // The search for the insert position needs a sorted list, which is why setRDateTimes sorts its
    // input before storing it.
    insertSorted(d->rDateTimes, rdate);
    d->updated(this);
}

void Recurrence::addRDateTimePeriod(const Period &period)
{
    if (d->recurReadOnly) {
        return;
    }
    // A start that is already listed leaves the list as it is, but the insert below still replaces
    // the period stored for it.
    insertSorted(d->rDateTimes, period.start());
    d->rdatePeriods.insert(period.start(), period);
    d->updated(this);
}

Period Recurrence::rDateTimePeriod(const QDateTime &dt) const
{
    // Without a stored period for dt this gives a default-built Period, whose isValid() is false.
    return d->rdatePeriods.value(dt);
}

void Recurrence::setRDates(const QList<QDate> &rdates)
{
    if (d->recurReadOnly) {
        return;
    }
    d->rDates = sortedUnique(rdates);
    d->updated(this);
}

void Recurrence::addRDate(const QDate &rdate)
{
    if (d->recurReadOnly) {
        return;
    }
    insertSorted(d->rDates, rdate);
    d->updated(this);
}

void Recurrence::setExDateTimes(const QList<QDateTime> &exdates)
{
    if (d->recurReadOnly) {
        return;
    }
    d->exDateTimes = sortedUnique(exdates);
}

void Recurrence::addExDateTime(const QDateTime &exdate)
{
    if (d->recurReadOnly) {
        return;
    }
    insertSorted(d->exDateTimes, exdate);
    d->updated(this);
}

void Recurrence::setExDates(const QList<QDate> &exdates)
{
    if (d->recurReadOnly) {
        return;
    }
    // Sorted before the comparison, so the same dates in another order or with repeats count as no
    // change and the observers are not called.
    const QList<QDate> sorted = sortedUnique(exdates);
    if (sorted != d->exDates) {
        d->exDates = sorted;
        d->updated(this);
    }
}

void Recurrence::addExDate(const QDate &exdate)
{
    if (d->recurReadOnly) {
        return;
    }
    insertSorted(d->exDates, exdate);
    d->updated(this);
}

// Removes the recurrence rules only; extra dates, exception rules and excluded dates stay.
void Recurrence::unsetRecurs()
{
    if (d->recurReadOnly) {
        return;
    }
    deleteRules(d->rRules);
    d->updated(this);
}

// Empties the rules, dates and periods but keeps the start, the all-day flag and the observers.
// The observers are told last, when no list holds a deleted rule.
void Recurrence::clear()
{
    if (d->recurReadOnly) {
        return;
    }
    deleteRules(d->rRules);
    deleteRules(d->exRules);
    d->rDates.clear();
    d->rDateTimes.clear();
    d->rdatePeriods.clear();
    d->exDates.clear();
    d->exDateTimes.clear();
    d->cachedLegacyType = LegacyTypeNotComputed;
    d->updated(this);
}

namespace {

template<typename T> void dumpValues(const QList<T> &values, const char *title)
{
    qCDebug(logCategory) << "  -)" << values.size() << title;
    for (const T &value : values) {
        qCDebug(logCategory) << "    " << value;
    }
}

} // namespace

void Recurrence::dump() const
{
    // Leaves early so that the lists are not walked and the rules not dumped when debug output is
    // off.
    if (!logCategory().isDebugEnabled()) {
        return;
    }
    qCDebug(logCategory) << "  -)" << d->rRules.size() << "RRULEs:";
    for (const RecurrenceRule *rule : qAsConst(d->rRules)) {
        qCDebug(logCategory) << "    -) RecurrenceRule: ";
        rule->dump();
    }
    qCDebug(logCategory) << "  -)" << d->exRules.size() << "EXRULEs:";
    for (const RecurrenceRule *rule : qAsConst(d->exRules)) {
        qCDebug(logCategory) << "    -) ExceptionRule :";
        rule->dump();
    }
    dumpValues(d->rDates, "Recurrence Dates:");
    dumpValues(d->rDateTimes, "Recurrence Date/Times:");
    dumpValues(d->exDates, "Exceptions Dates:");
    dumpValues(d->exDateTimes, "Exception Date/Times:");
}

} // namespace Tempora
