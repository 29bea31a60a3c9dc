#include "calendar/occurrenceiterator_p.h"
#include "time/datetimemath_p.h"

#include <tempora/period.h>
#include <tempora/recurrence.h>
#include <tempora/todo.h>

#include <QHash>

#include <algorithm>

namespace Tempora {

namespace OccurrenceWalk {

namespace {

using IncidencePtr = QSharedPointer<Incidence>;

using DateTimeMath::atInstant;
using DateTimeMath::inZoneOf;
using DateTimeMath::MSecsPerDay;
using DateTimeMath::onDate;

// Added to a length counted in calendar days, which may be longer than that
// many times 24 hours across a change of UTC offset.
constexpr qint64 OffsetChangeMargin = 2 * 3600000;

// How a this-and-future exception moves the occurrences from its own on:
// whole calendar days, then a clock difference, both seen in the zone of the
// recurrence. Moving by days keeps the clock time across DST changes, as
// "one day later" means.
struct Shift
{
    qint64 days = 0;
    qint64 msecs = 0;

    static Shift between(const QDateTime &from, const QDateTime &to, const QDateTime &reference, bool allDay)
    {
        if (!from.isValid() || !to.isValid()) {
            return {};
        }
        if (allDay) {
            return { from.date().daysTo(to.date()), 0 };
        }
        const QDateTime start = inZoneOf(from, reference);
        const QDateTime end = inZoneOf(to, reference);
        return { start.date().daysTo(end.date()), start.time().msecsTo(end.time()) };
    }

    bool isNull() const { return days == 0 && msecs == 0; }
    QDateTime applied(const QDateTime &dt) const { return isNull() ? dt : dt.addDays(days).addMSecs(msecs); }

    qint64 approximate() const { return days * MSecsPerDay + msecs; }
    qint64 margin() const { return days != 0 ? OffsetChangeMargin : 0; }
    // Bounds of how far the shift moves a date-time later, and earlier.
    qint64 forward() const { return std::max<qint64>(0, approximate() + margin()); }
    qint64 backward() const { return std::max<qint64>(0, -approximate() + margin()); }
};

// How the occurrences of an incidence end: its duration, or the distance
// from its start to its end, applied to each start. An all-day incidence's
// end is the last day it covers, one day less than its duration reaches, so
// its end is preferred there.
class Length
{
public:
    explicit Length(const Incidence &incidence)
    {
        const QDateTime end = incidence.dateTime(IncidenceBase::RoleEnd);
        if (incidence.hasDuration() && !(incidence.allDay() && end.isValid())) {
            m_duration = incidence.duration();
            m_valid = true;
        } else if (end.isValid()) {
            m_duration = Duration(incidence.dtStart(), end);
            m_valid = true;
        }
    }

    QDateTime endFrom(const QDateTime &start) const { return m_valid ? m_duration.end(start) : QDateTime(); }
    // The same for a start whose instant is known.
    QDateTime endFrom(const QDateTime &start, qint64 startMSecs) const
    {
        if (!m_valid || m_duration.isDaily()) {
            return endFrom(start);
        }
        return atInstant(start, startMSecs + qint64(m_duration.asSeconds()) * 1000);
    }

    // A bound of how far an end lies after its start.
    qint64 bound(bool allDay) const
    {
        qint64 length = m_valid ? qint64(m_duration.asSeconds()) * 1000 : 0;
        if (allDay) {
            // An all-day occurrence covers the whole of its last day.
            length += MSecsPerDay;
        }
        return std::max<qint64>(0, length + (m_duration.isDaily() ? OffsetChangeMargin : 0));
    }

private:
    Duration m_duration;
    bool m_valid = false;
};

// The end of an incidence as it stands, the same as Length(incidence).endFrom(incidence.dtStart()).
QDateTime ownEnd(const Incidence &incidence)
{
    const QDateTime end = incidence.dateTime(IncidenceBase::RoleEnd);
    if (incidence.hasDuration() && !(incidence.allDay() && end.isValid())) {
        return incidence.duration().end(incidence.dtStart());
    }
    return end;
}

// The entry of an exception at its own start and end; the recurrence id is
// the caller's to fill.
Occurrence exceptionEntry(const IncidencePtr &exception)
{
    return { exception, QDateTime(), exception->dtStart(), ownEnd(*exception) };
}

// The longest period among the recurrence date-times.
qint64 periodLengthBound(const Recurrence &recurrence)
{
    qint64 longest = 0;
    const QList<QDateTime> dateTimes = recurrence.rDateTimes();
    for (const QDateTime &dateTime : dateTimes) {
        const Period period = recurrence.rDateTimePeriod(dateTime);
        if (period.isValid()) {
            longest = std::max(longest, period.start().msecsTo(period.end()));
        }
    }
    return longest;
}

// An exception of the master with the instant of the occurrence it replaces.
struct FiledException
{
    IncidencePtr incidence;
    qint64 instant;
};

// The incidence standing for the occurrences of the walk that no exception
// replaces: the master, or the last this-and-future exception passed.
struct Base
{
    Base(const IncidencePtr &incidence, const Shift &shift, const Length &length)
        : incidence(incidence)
        , shift(shift)
        , length(length)
    {
    }

    Base(const IncidencePtr &incidence, const Shift &shift)
        : Base(incidence, shift, Length(*incidence))
    {
    }

    IncidencePtr incidence;
    Shift shift;
    Length length;
};

// The walk over one recurring incidence's occurrences. Exceptions are looked
// up by hash, so the walk is linear in the occurrences and exceptions; each
// date-time is converted from its zone as few times as possible.
class RecurrenceWalk
{
public:
    RecurrenceWalk(const Context &context, const IncidencePtr &master);
    void appendTo(QVector<Occurrence> &occurrences);

private:
    using Iterator = QVector<FiledException>::const_iterator;

    // All-day occurrences are matched by date, timed ones by instant.
    qint64 keyOf(const QDateTime &dt, qint64 instant) const { return m_allDay ? dt.date().toJulianDay() : instant; }
    void fileExceptions();
    void measureReach();
    Base baseBefore(Iterator begin, Iterator end) const;
    void walk(const QList<QDateTime> &times, Base base, QVector<Occurrence> &occurrences) const;
    void appendMovedIntoRange(Iterator begin, Iterator end, QVector<Occurrence> &occurrences) const;
    QDateTime occurrenceAt(const FiledException &exception) const;
    bool isHidden(const Occurrence &occurrence) const;

    const Context &m_context;
    const IncidencePtr &m_master;
    const Recurrence &m_recurrence;
    const Length m_masterLength;
    // The recurrence start: its occurrences carry its zone and clock time.
    const QDateTime m_reference;
    const bool m_allDay;
    // Sorted by instant, one per occurrence.
    QVector<FiledException> m_exceptions;
    QHash<qint64, int> m_indexByKey;
    // How far before and after the range an occurrence may begin and still
    // touch it (through its length, or a this-and-future move).
    qint64 m_reachBefore = 0;
    qint64 m_reachAfter = 0;
    // The master to-do's completion, looked up once (-1: not yet).
    mutable int m_masterCompleted = -1;
};

RecurrenceWalk::RecurrenceWalk(const Context &context, const IncidencePtr &master)
    : m_context(context)
    , m_master(master)
    , m_recurrence(*master->recurrence())
    , m_masterLength(*master)
    , m_reference(m_recurrence.startDateTime())
    , m_allDay(master->allDay())
{
}

void RecurrenceWalk::fileExceptions()
{
    if (!m_master->dateTime(IncidenceBase::RoleRecurrenceStart).isValid()) {
        return;
    }
    const Calendar::IncidenceList instances = m_context.calendar.instances(m_master);
    m_exceptions.reserve(instances.size());
    for (const IncidencePtr &exception : instances) {
        if (!exception || !exception->hasRecurrenceId()) {
            continue;
        }
        const QDateTime recurrenceId = exception->recurrenceId();
        const QDateTime occurrence = m_allDay ? onDate(m_reference, recurrenceId.date()) : recurrenceId;
        m_exceptions.append({ exception, occurrence.toMSecsSinceEpoch() });
    }
    std::stable_sort(m_exceptions.begin(), m_exceptions.end(),
        [](const FiledException &a, const FiledException &b) { return a.instant < b.instant; });

    // Of several exceptions for one occurrence, the one listed last stands.
    m_indexByKey.reserve(m_exceptions.size());
    int kept = 0;
    for (int i = 0; i < m_exceptions.size(); ++i) {
        if (kept > 0 && m_exceptions.at(kept - 1).instant == m_exceptions.at(i).instant) {
            m_exceptions[kept - 1] = m_exceptions.at(i);
            continue;
        }
        m_exceptions[kept] = m_exceptions.at(i);
        const FiledException &filed = m_exceptions.at(kept);
        m_indexByKey.insert(keyOf(filed.incidence->recurrenceId(), filed.instant), kept);
        ++kept;
    }
    m_exceptions.resize(kept);
}

void RecurrenceWalk::measureReach()
{
    const qint64 periods = m_recurrence.rDateTimes().isEmpty() ? 0 : periodLengthBound(m_recurrence);
    m_reachBefore = std::max(m_masterLength.bound(m_allDay), periods);
    for (const FiledException &exception : qAsConst(m_exceptions)) {
        const Incidence &incidence = *exception.incidence;
        if (incidence.thisAndFuture()) {
            const Shift shift = Shift::between(incidence.recurrenceId(), incidence.dtStart(), m_reference, m_allDay);
            const qint64 length = std::max(Length(incidence).bound(incidence.allDay()), periods);
            m_reachBefore = std::max(m_reachBefore, length + shift.forward());
            m_reachAfter = std::max(m_reachAfter, shift.backward());
        }
    }
}

void RecurrenceWalk::appendTo(QVector<Occurrence> &occurrences)
{
    fileExceptions();
    measureReach();
    const qint64 from = m_context.startMSecs - m_reachBefore;
    const qint64 to = m_context.endMSecs + m_reachAfter;
    // The recurrence converts the bounds to its own zone: UTC ones are the
    // cheapest to build.
    const QList<QDateTime> times = m_recurrence.timesInInterval(
        QDateTime::fromMSecsSinceEpoch(from, Qt::UTC), QDateTime::fromMSecsSinceEpoch(to, Qt::UTC));

    // Exceptions outside the searched times count only when they are moved
    // into the range; a this-and-future one before it moves what follows.
    const Iterator begin = m_exceptions.cbegin();
    const Iterator end = m_exceptions.cend();
    const Iterator inside = std::partition_point(
        begin, end, [from](const FiledException &exception) { return exception.instant < from; });
    const Iterator after
        = std::partition_point(inside, end, [to](const FiledException &exception) { return exception.instant <= to; });

    appendMovedIntoRange(begin, inside, occurrences);
    walk(times, baseBefore(begin, inside), occurrences);
    appendMovedIntoRange(after, end, occurrences);
}

// The base at the start of the walk: the last this-and-future exception of
// [begin, end) that replaces an occurrence of the master, else the master.
Base RecurrenceWalk::baseBefore(Iterator begin, Iterator end) const
{
    for (Iterator it = end; it != begin;) {
        --it;
        const Incidence &incidence = *it->incidence;
        if (incidence.thisAndFuture() && m_recurrence.recursAt(occurrenceAt(*it))) {
            return Base(
                it->incidence, Shift::between(incidence.recurrenceId(), incidence.dtStart(), m_reference, m_allDay));
        }
    }
    return Base(m_master, Shift(), m_masterLength);
}

void RecurrenceWalk::walk(const QList<QDateTime> &times, Base base, QVector<Occurrence> &occurrences) const
{
    const bool periods = !m_recurrence.rDateTimes().isEmpty();
    for (const QDateTime &time : times) {
        if (!time.isValid()) {
            continue;
        }
        const qint64 instant = time.toMSecsSinceEpoch();
        Occurrence entry;
        const auto filed = m_indexByKey.constFind(keyOf(time, instant));
        if (filed != m_indexByKey.cend()) {
            const FiledException &exception = m_exceptions.at(*filed);
            entry = exceptionEntry(exception.incidence);
            entry.recurrenceId = time;
            const Incidence &incidence = *exception.incidence;
            if (incidence.thisAndFuture()) {
                base = Base(exception.incidence,
                    Shift::between(incidence.recurrenceId(), incidence.dtStart(), m_reference, m_allDay));
            }
        } else {
            const Period period = periods ? m_recurrence.rDateTimePeriod(time) : Period();
            if (period.isValid()) {
                entry = { base.incidence, time, base.shift.applied(time), base.shift.applied(period.end()) };
            } else if (base.shift.isNull()) {
                entry = { base.incidence, time, time, base.length.endFrom(time, instant) };
            } else {
                const QDateTime start = base.shift.applied(time);
                entry = { base.incidence, time, start, base.length.endFrom(start) };
            }
        }
        const bool inRange = m_context.startMSecs <= instant && instant <= m_context.endMSecs;
        if ((inRange || touchesRange(m_context, entry)) && !isHidden(entry)) {
            occurrences.append(entry);
        }
    }
}

void RecurrenceWalk::appendMovedIntoRange(Iterator begin, Iterator end, QVector<Occurrence> &occurrences) const
{
    for (Iterator it = begin; it != end; ++it) {
        Occurrence entry = exceptionEntry(it->incidence);
        if (!touchesRange(m_context, entry) || isHidden(entry)) {
            continue;
        }
        entry.recurrenceId = occurrenceAt(*it);
        if (m_recurrence.recursAt(entry.recurrenceId)) {
            occurrences.append(entry);
        }
    }
}

// The date-time of the occurrence an exception replaces, as the recurrence gives it.
QDateTime RecurrenceWalk::occurrenceAt(const FiledException &exception) const
{
    const QDateTime recurrenceId = exception.incidence->recurrenceId();
    return m_allDay ? onDate(m_reference, recurrenceId.date()) : inZoneOf(recurrenceId, m_reference);
}

// Done to-do occurrences, when the filter hides done to-dos: those of a
// recurring to-do before its current occurrence, and every exception of a
// completed master.
bool RecurrenceWalk::isHidden(const Occurrence &occurrence) const
{
    const IncidencePtr &incidence = occurrence.incidence;
    if (!m_context.hideDoneTodos || incidence->type() != IncidenceBase::TypeTodo) {
        return false;
    }
    if (incidence->recurs()) {
        return occurrence.recurrenceId < incidence.staticCast<Todo>()->dtRecurrence();
    }
    if (!incidence->hasRecurrenceId()) {
        return false;
    }
    if (m_masterCompleted < 0) {
        const QSharedPointer<Todo> master = m_context.calendar.todo(incidence->uid(), QDateTime());
        m_masterCompleted = master && master->isCompleted() ? 1 : 0;
    }
    return m_masterCompleted == 1;
}

} // namespace

bool touchesRange(const Context &context, const Occurrence &occurrence)
{
    const QDateTime &start = occurrence.startDate;
    const QDateTime &end = occurrence.endDate;
    if (!start.isValid()) {
        return false;
    }
    if (occurrence.incidence->allDay()) {
        const QDate lastDay = end.isValid() && start.date() < end.date() ? end.date() : start.date();
        return start.date() <= context.lastDate && context.firstDate <= lastDay;
    }
    const qint64 startMSecs = start.toMSecsSinceEpoch();
    if (context.endMSecs < startMSecs) {
        return false;
    }
    return context.startMSecs <= startMSecs || (end.isValid() && context.startMSecs < end.toMSecsSinceEpoch());
}

void appendRecurring(const Context &context, const IncidencePtr &incidence, QVector<Occurrence> &occurrences)
{
    if (!incidence->recurrence()) {
        return;
    }
    RecurrenceWalk walk(context, incidence);
    walk.appendTo(occurrences);
}

} // namespace OccurrenceWalk

} // namespace Tempora
