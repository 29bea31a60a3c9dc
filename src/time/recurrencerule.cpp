/*
 * Keeps the settings of one recurrence rule and brings the state derived from them up to date
 * after a change. A typical setter checks the read-only flag, writes to the private record and
 * calls invalidate(), which rebuilds the constraints and the engine, drops the cached occurrences
 * and tells the observers. A RecurrenceRuleBatch puts that work off so that a series of changes
 * costs one rebuild. The getters return the stored values as they are.
 */
#include "time/recurrencerule_p.h"

#include "time/logging_p.h"
#include "time/recurrencerulebatch_p.h"

#include <tempora/period.h>

namespace Tempora {

using namespace RuleEngine;

RecurrenceRule::RuleObserver::~RuleObserver() = default;

RecurrenceRulePrivate::RecurrenceRulePrivate(RecurrenceRule *owner)
    : owner(owner)
{
}

RecurrenceRulePrivate::RecurrenceRulePrivate(RecurrenceRule *owner, const RecurrenceRulePrivate &other)
    : owner(owner)
{
    // Settings alone do not make a usable rule; the public copy constructor has to call
    // invalidate() afterwards to build the constraints.
    copySettings(other);
}

void RecurrenceRulePrivate::copySettings(const RecurrenceRulePrivate &other)
{
    // Owner, observers, batch count and cache are left out, so a rule that is assigned to keeps
    // its own listeners. A new setting has to be added here, and in operator== if it should count
    // for equality.
    rruleText = other.rruleText;
    period = other.period;
    dateStart = other.dateStart;
    frequency = other.frequency;
    duration = other.duration;
    dateEnd = other.dateEnd;
    bySeconds = other.bySeconds;
    byMinutes = other.byMinutes;
    byHours = other.byHours;
    byDays = other.byDays;
    byMonthDays = other.byMonthDays;
    byYearDays = other.byYearDays;
    byWeekNumbers = other.byWeekNumbers;
    byMonths = other.byMonths;
    bySetPos = other.bySetPos;
    weekStart = other.weekStart;
    readOnly = other.readOnly;
    allDay = other.allDay;
}

void RecurrenceRulePrivate::dropCache()
{
    // These four fields describe one expansion of the rule and are reset together; a resume point
    // is meaningless once the occurrences before it are gone.
    cacheValid = false;
    occurrenceCache.clear();
    cacheLastOccurrence = QDateTime();
    cacheResumePoint = 0;
}

void RecurrenceRulePrivate::invalidate()
{
    // Inside a batch the change is only noted. Until the batch ends, the constraints, engine and
    // cache still reflect the former settings.
    if (batches > 0) {
        rebuildPending = true;
        return;
    }
    // All derived state is renewed before the observers are called, since an observer may query
    // the rule straight away.
    const QTimeZone startZone = dateStart.timeZone();
    buildConstraints(startZone);
    prepareEngine(startZone);
    dropCache();
    // Indexed, so that an observer removed while others are told is not called.
    for (int i = 0; i < observers.size(); ++i) {
        // addObserver stores a null pointer like any other, hence the check.
        if (RuleObserver *observer = observers.at(i)) {
            observer->recurrenceChanged(owner);
        }
    }
}

// A batch takes hold only of a rule without observers, because observers expect to hear of each
// change as it happens. For a null or observed rule m_rule stays null and the setters rebuild one
// by one.
RecurrenceRuleBatch::RecurrenceRuleBatch(RecurrenceRule *rule)
    : m_rule(rule && RecurrenceRulePrivate::get(rule)->observers.isEmpty() ? rule : nullptr)
{
    if (m_rule) {
        ++RecurrenceRulePrivate::get(m_rule)->batches;
    }
}

RecurrenceRuleBatch::~RecurrenceRuleBatch()
{
    if (!m_rule) {
        return;
    }
    RecurrenceRulePrivate *d = RecurrenceRulePrivate::get(m_rule);
    // Batches can nest: with two open and three setters called, the inner end only lowers the
    // count and the outer end does a single rebuild. The count must reach 0 before invalidate() is
    // called, or it would merely set the pending flag again.
    if (--d->batches == 0 && d->rebuildPending) {
        d->rebuildPending = false;
        d->invalidate();
    }
}

RecurrenceRule::RecurrenceRule()
    : d(new RecurrenceRulePrivate(this))
{
    // The first build happens here, so that a new rule can be queried before any setter is called.
    d->invalidate();
}

RecurrenceRule::RecurrenceRule(const RecurrenceRule &other)
    : d(new RecurrenceRulePrivate(this, *other.d))
{
    d->invalidate();
}

RecurrenceRule::~RecurrenceRule()
{
    // Observers are neither owned nor told; whoever holds a pointer to the rule has to drop it
    // separately.
    delete d;
}

RecurrenceRule &RecurrenceRule::operator=(const RecurrenceRule &other)
{
    // Assignment does not consult the read-only flag of the target and takes over the flag of the
    // other rule.
    if (&other != this) {
        d->copySettings(*other.d);
        d->invalidate();
    }
    return *this;
}

bool RecurrenceRule::operator==(const RecurrenceRule &other) const
{
    const RecurrenceRulePrivate &a = *d;
    const RecurrenceRulePrivate &b = *other.d;
    // QDateTime's own == compares instants, so 10:00 UTC equals 12:00 at UTC+2, although a rule
    // can expand differently in the two zones; identical() is used instead. Lists compare in
    // order, so months 1, 2 and 2, 1 differ. The rule text takes no part.
    return a.period == b.period && identical(a.dateStart, b.dateStart) && a.duration == b.duration
        && identical(a.dateEnd, b.dateEnd) && a.frequency == b.frequency && a.readOnly == b.readOnly
        && a.allDay == b.allDay && a.bySeconds == b.bySeconds && a.byMinutes == b.byMinutes && a.byHours == b.byHours
        && a.byDays == b.byDays && a.byMonthDays == b.byMonthDays && a.byYearDays == b.byYearDays
        && a.byWeekNumbers == b.byWeekNumbers && a.byMonths == b.byMonths && a.bySetPos == b.bySetPos
        && a.weekStart == b.weekStart && a.byListsEmpty == b.byListsEmpty;
}

void RecurrenceRule::addObserver(RuleObserver *observer)
{
    // A second registration is ignored, so an observer gets one call per change and one removal is
    // enough.
    if (!d->observers.contains(observer)) {
        d->observers.append(observer);
    }
}

void RecurrenceRule::removeObserver(RuleObserver *observer)
{
    d->observers.removeAll(observer);
}

void RecurrenceRule::setRecurrenceType(PeriodType period)
{
    if (d->readOnly) {
        return;
    }
    d->period = period;
    d->invalidate();
}

void RecurrenceRule::setStartDt(const QDateTime &start)
{
    if (d->readOnly) {
        return;
    }
    d->dateStart = start;
    d->invalidate();
}

void RecurrenceRule::setEndDt(const QDateTime &end)
{
    if (d->readOnly) {
        return;
    }
    d->dateEnd = end;
    // A valid end replaces a count: a duration of 10 becomes 0. An invalid end leaves the duration
    // alone, so a rule limited by a count stays so.
    if (end.isValid()) {
        d->duration = 0;
    }
    d->invalidate();
}

void RecurrenceRule::setDuration(int duration)
{
    if (d->readOnly) {
        return;
    }
    d->duration = duration;
    d->invalidate();
}

void RecurrenceRule::setFrequency(int frequency)
{
    // The interval must be at least 1; 0 or a negative value leaves the former one in place, with
    // no rebuild or notification.
    if (frequency < 1 || d->readOnly) {
        return;
    }
    d->frequency = frequency;
    d->invalidate();
}

void RecurrenceRule::setAllDay(bool allDay)
{
    // An unchanged value on a rule nobody observes leaves nothing to rebuild or tell.
    if (d->readOnly || (allDay == d->allDay && d->observers.isEmpty())) {
        return;
    }
    d->allDay = allDay;
    d->invalidate();
}

namespace {

// Shared body of the list setters; the member pointer picks the list to replace. Even an equal
// list triggers a rebuild and notifies the observers.
template<typename T>
void setList(RecurrenceRulePrivate *d, QList<T> RecurrenceRulePrivate::*member, const QList<T> &values)
{
    if (d->readOnly) {
        return;
    }
    d->*member = values;
    d->invalidate();
}

} // namespace

void RecurrenceRule::setBySeconds(const QList<int> &bySeconds)
{
    setList(d, &RecurrenceRulePrivate::bySeconds, bySeconds);
}

void RecurrenceRule::setByMinutes(const QList<int> &byMinutes)
{
    setList(d, &RecurrenceRulePrivate::byMinutes, byMinutes);
}

void RecurrenceRule::setByHours(const QList<int> &byHours)
{
    setList(d, &RecurrenceRulePrivate::byHours, byHours);
}

void RecurrenceRule::setByDays(const QList<WDayPos> &byDays)
{
    setList(d, &RecurrenceRulePrivate::byDays, byDays);
}

void RecurrenceRule::setByMonthDays(const QList<int> &byMonthDays)
{
    setList(d, &RecurrenceRulePrivate::byMonthDays, byMonthDays);
}

void RecurrenceRule::setByYearDays(const QList<int> &byYearDays)
{
    setList(d, &RecurrenceRulePrivate::byYearDays, byYearDays);
}

void RecurrenceRule::setByWeekNumbers(const QList<int> &byWeekNumbers)
{
    setList(d, &RecurrenceRulePrivate::byWeekNumbers, byWeekNumbers);
}

void RecurrenceRule::setByMonths(const QList<int> &byMonths)
{
    setList(d, &RecurrenceRulePrivate::byMonths, byMonths);
}

void RecurrenceRule::setBySetPos(const QList<int> &bySetPos)
{
    setList(d, &RecurrenceRulePrivate::bySetPos, bySetPos);
}

void RecurrenceRule::setWeekStart(short weekStart)
{
    if (d->readOnly) {
        return;
    }
    d->weekStart = weekStart;
    d->invalidate();
}

void RecurrenceRule::clear()
{
    if (d->readOnly) {
        return;
    }
    // PeriodNone makes recurs() return false. Start, end, duration, frequency and the all-day flag
    // are kept, and the observers hear of the whole reset once.
    d->period = PeriodNone;
    d->bySeconds.clear();
    d->byMinutes.clear();
    d->byHours.clear();
    d->byDays.clear();
    d->byMonthDays.clear();
    d->byYearDays.clear();
    d->byWeekNumbers.clear();
    d->byMonths.clear();
    d->bySetPos.clear();
    d->weekStart = 1;
    d->invalidate();
}

void RecurrenceRule::setDirty()
{
    // Forces the rebuild and the notification without a change of settings, even on a read-only
    // rule; an open batch still delays it.
    d->invalidate();
}

namespace {

// The wall-clock date and time seen in oldZone, relabelled with newZone.
QDateTime shifted(const QDateTime &dateTime, const QTimeZone &oldZone, const QTimeZone &newZone)
{
    // The conversion has to come first, as the date-time may be stored in another zone. 16:00 UTC
    // with an old zone of UTC+2 must keep 18:00, not 16:00.
    QDateTime result = dateTime.toTimeZone(oldZone);
    result.setTimeZone(newZone);
    return result;
}

} // namespace

void RecurrenceRule::shiftTimes(const QTimeZone &oldZone, const QTimeZone &newZone)
{
    // An invalid zone would turn the start into an invalid date-time and lose it.
    if (!oldZone.isValid() || !newZone.isValid()) {
        // Nothing is shifted in this case, but the rule is still rebuilt and its observers are
        // told.
        d->invalidate();
        return;
    }
    d->dateStart = shifted(d->dateStart, oldZone, newZone);
    // A duration of 0 is what setEndDt leaves behind with a valid end, so that end moves along
    // with the start. With any other duration the stored end is not touched.
    if (d->duration == 0) {
        d->dateEnd = shifted(d->dateEnd, oldZone, newZone);
    }
    d->invalidate();
}

void RecurrenceRule::setRRule(const QString &rrule)
{
    // The text is only kept for rrule(); it is not parsed here and changes no other setting, so no
    // rebuild is needed.
    d->rruleText = rrule;
}

void RecurrenceRule::setReadOnly(bool readOnly)
{
    // The flag does not guard itself, or a read-only rule could not be made writable again. No
    // occurrence depends on it here, so nothing is rebuilt.
    d->readOnly = readOnly;
}

RecurrenceRule::PeriodType RecurrenceRule::recurrenceType() const
{
    return d->period;
}

QDateTime RecurrenceRule::startDt() const
{
    return d->dateStart;
}

int RecurrenceRule::duration() const
{
    return d->duration;
}

int RecurrenceRule::frequency() const
{
    return d->frequency;
}

bool RecurrenceRule::allDay() const
{
    return d->allDay;
}

bool RecurrenceRule::isReadOnly() const
{
    return d->readOnly;
}

bool RecurrenceRule::recurs() const
{
    return d->period != PeriodNone;
}

QString RecurrenceRule::rrule() const
{
    return d->rruleText;
}

const QList<int> &RecurrenceRule::bySeconds() const
{
    // The list getters return references into the private record: they last as long as the rule,
    // and a later setter changes what they show. Copy the list to keep the present values.
    return d->bySeconds;
}

const QList<int> &RecurrenceRule::byMinutes() const
{
    return d->byMinutes;
}

const QList<int> &RecurrenceRule::byHours() const
{
    return d->byHours;
}

const QList<RecurrenceRule::WDayPos> &RecurrenceRule::byDays() const
{
    return d->byDays;
}

const QList<int> &RecurrenceRule::byMonthDays() const
{
    return d->byMonthDays;
}

const QList<int> &RecurrenceRule::byYearDays() const
{
    return d->byYearDays;
}

const QList<int> &RecurrenceRule::byWeekNumbers() const
{
    return d->byWeekNumbers;
}

const QList<int> &RecurrenceRule::byMonths() const
{
    return d->byMonths;
}

const QList<int> &RecurrenceRule::bySetPos() const
{
    return d->bySetPos;
}

short RecurrenceRule::weekStart() const
{
    return d->weekStart;
}

void RecurrenceRule::dump() const
{
}

} // namespace Tempora
