#include "calendar/occurrenceiterator_p.h"

#include <tempora/period.h>
#include <tempora/recurrence.h>
#include <tempora/todo.h>

#include <QHash>

#include <algorithm>

namespace Tempora {

namespace OccurrenceWalk {

namespace {

using IncidencePtr = QSharedPointer<Incidence>;

constexpr qint64 MSecsPerDay = 86400000;
// Added to a length counted in calendar days, which may be longer than that
// many times 24 hours across a change of UTC offset.
constexpr qint64 OffsetChangeMargin = 2 * 3600000;

// dt expressed in the time specification (and zone) of reference.
QDateTime inSpecOf(const QDateTime &dt, const QDateTime &reference)
{
    switch (reference.timeSpec()) {
    case Qt::TimeZone:
        return dt.toTimeZone(reference.timeZone());
    case Qt::OffsetFromUTC:
        return dt.toOffsetFromUtc(reference.offsetFromUtc());
    default:
        return dt.toTimeSpec(reference.timeSpec());
    }
}

// reference moved to date, keeping its clock time and zone.
QDateTime onDate(const QDateTime &reference, const QDate &date)
{
    QDateTime result = reference;
    result.setDate(date);
    return result;
}

// How an exception moves its occurrence: whole calendar days, then a clock
// difference, both seen in the zone of the recurrence. Moving later
// occurrences by days keeps their clock time across DST changes, as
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
        const QDateTime start = inSpecOf(from, reference);
        const QDateTime end = inSpecOf(to, reference);
        return { start.date().daysTo(end.date()), start.time().msecsTo(end.time()) };
    }

    QDateTime applied(const QDateTime &dt) const
    {
        if (days == 0 && msecs == 0) {
            return dt;
        }
        return dt.addDays(days).addMSecs(msecs);
    }

    qint64 approximate() const { return days * MSecsPerDay + msecs; }
    qint64 margin() const { return days != 0 ? OffsetChangeMargin : 0; }
    // Bounds of how far the shift moves a date-time later, and earlier.
    qint64 forward() const { return std::max<qint64>(0, approximate() + margin()); }
    qint64 backward() const { return std::max<qint64>(0, -approximate() + margin()); }
};

// How far the end of an occurrence of incidence may lie after its start.
qint64 lengthBound(const IncidencePtr &incidence)
{
    qint64 length = 0;
    bool daily = incidence->allDay();
    if (incidence->hasDuration()) {
        const Duration duration = incidence->duration();
        length = qint64(duration.asSeconds()) * 1000;
        daily = duration.isDaily();
    } else {
        const QDateTime start = incidence->dtStart();
        const QDateTime end = incidence->dateTime(IncidenceBase::RoleEnd);
        if (start.isValid() && end.isValid()) {
            length = start.msecsTo(end);
        }
    }
    if (incidence->allDay()) {
        // An all-day occurrence covers the whole of its last day.
        length += MSecsPerDay;
    }
    return std::max<qint64>(0, length + (daily ? OffsetChangeMargin : 0));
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

// The end of an occurrence starting at start: the incidence's duration, or
// the distance from its start to its end, applied to start. An all-day
// incidence's end is the last day it covers, one day less than its duration
// reaches, so its end is preferred there.
QDateTime endOf(const IncidencePtr &incidence, const QDateTime &start)
{
    const QDateTime end = incidence->dateTime(IncidenceBase::RoleEnd);
    if (incidence->hasDuration() && !(incidence->allDay() && end.isValid())) {
        return incidence->duration().end(start);
    }
    if (end.isValid()) {
        return Duration(incidence->dtStart(), end).end(start);
    }
    return {};
}

// An exception of the master, filed under the date-time of the occurrence it
// replaces (in the specification of the master's recurrence).
struct FiledException
{
    IncidencePtr incidence;
    QDateTime recurrenceId;
    Shift shift;
};

// The walk over one recurring incidence's occurrences. Exceptions are looked
// up by hash, so the walk is linear in the occurrences and exceptions.
class RecurrenceWalk
{
public:
    RecurrenceWalk(const Context &context, const IncidencePtr &master);
    void appendTo(QVector<Occurrence> &occurrences);

private:
    using Iterator = QVector<FiledException>::const_iterator;

    // All-day occurrences are matched by date, timed ones by instant.
    qint64 keyOf(const QDateTime &dt) const { return m_allDay ? dt.date().toJulianDay() : dt.toMSecsSinceEpoch(); }
    void fileExceptions();
    void measureReach();
    void walk(const QList<QDateTime> &times, Iterator seed, QVector<Occurrence> &occurrences) const;
    Iterator thisAndFutureBefore(Iterator begin, Iterator end) const;
    void appendMovedIntoRange(Iterator begin, Iterator end, QVector<Occurrence> &occurrences) const;
    Occurrence exceptionEntry(const FiledException &exception) const;
    bool inRange(const QDateTime &dt) const;
    bool touchesRange(const Occurrence &occurrence) const;
    bool isHidden(const Occurrence &occurrence) const;

    const Context &m_context;
    const IncidencePtr &m_master;
    const Recurrence &m_recurrence;
    // The recurrence start: its occurrences carry its zone and clock time.
    const QDateTime m_reference;
    const bool m_allDay;
    // Sorted by recurrence id, one per occurrence.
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
        const QDateTime filedAt
            = m_allDay ? onDate(m_reference, recurrenceId.date()) : inSpecOf(recurrenceId, m_reference);
        m_exceptions.append(
            { exception, filedAt, Shift::between(recurrenceId, exception->dtStart(), m_reference, m_allDay) });
    }
    std::stable_sort(m_exceptions.begin(), m_exceptions.end(),
        [](const FiledException &a, const FiledException &b) { return a.recurrenceId < b.recurrenceId; });

    // Of several exceptions for one occurrence, the one listed last stands.
    int kept = 0;
    for (int i = 0; i < m_exceptions.size(); ++i) {
        const qint64 key = keyOf(m_exceptions.at(i).recurrenceId);
        if (kept > 0 && keyOf(m_exceptions.at(kept - 1).recurrenceId) == key) {
            m_exceptions[kept - 1] = m_exceptions.at(i);
        } else {
            m_exceptions[kept++] = m_exceptions.at(i);
            m_indexByKey.insert(key, kept - 1);
        }
    }
    m_exceptions.resize(kept);
}

void RecurrenceWalk::measureReach()
{
    const qint64 periods = m_recurrence.rDateTimes().isEmpty() ? 0 : periodLengthBound(m_recurrence);
    m_reachBefore = std::max(lengthBound(m_master), periods);
    for (const FiledException &exception : qAsConst(m_exceptions)) {
        if (exception.incidence->thisAndFuture()) {
            const qint64 length = std::max(lengthBound(exception.incidence), periods);
            m_reachBefore = std::max(m_reachBefore, length + exception.shift.forward());
            m_reachAfter = std::max(m_reachAfter, exception.shift.backward());
        }
    }
}

void RecurrenceWalk::appendTo(QVector<Occurrence> &occurrences)
{
    fileExceptions();
    measureReach();
    const QDateTime from = m_context.start.addMSecs(-m_reachBefore);
    const QDateTime to = m_context.end.addMSecs(m_reachAfter);
    const QList<QDateTime> times = m_recurrence.timesInInterval(from, to);

    // Exceptions outside the searched times count only when they are moved
    // into the range; a this-and-future one before it moves what follows.
    const Iterator begin = m_exceptions.cbegin();
    const Iterator end = m_exceptions.cend();
    const Iterator inside = std::partition_point(
        begin, end, [&](const FiledException &exception) { return exception.recurrenceId < from; });
    const Iterator after = std::partition_point(
        inside, end, [&](const FiledException &exception) { return !(to < exception.recurrenceId); });

    appendMovedIntoRange(begin, inside, occurrences);
    walk(times, thisAndFutureBefore(begin, inside), occurrences);
    appendMovedIntoRange(after, end, occurrences);
}

// The last this-and-future exception of [begin, end) that replaces an
// occurrence of the master, or the end of the whole list.
RecurrenceWalk::Iterator RecurrenceWalk::thisAndFutureBefore(Iterator begin, Iterator end) const
{
    for (Iterator it = end; it != begin;) {
        --it;
        if (it->incidence->thisAndFuture() && m_recurrence.recursAt(it->recurrenceId)) {
            return it;
        }
    }
    return m_exceptions.cend();
}

void RecurrenceWalk::walk(const QList<QDateTime> &times, Iterator seed, QVector<Occurrence> &occurrences) const
{
    const bool seeded = seed != m_exceptions.cend();
    IncidencePtr base = seeded ? seed->incidence : m_master;
    Shift baseShift = seeded ? seed->shift : Shift();
    for (const QDateTime &time : times) {
        if (!time.isValid()) {
            continue;
        }
        Occurrence entry;
        const auto filed = m_indexByKey.constFind(keyOf(time));
        if (filed != m_indexByKey.cend()) {
            const FiledException &exception = m_exceptions.at(*filed);
            entry = exceptionEntry(exception);
            entry.recurrenceId = time;
            if (exception.incidence->thisAndFuture()) {
                base = exception.incidence;
                baseShift = exception.shift;
            }
        } else {
            const QDateTime start = baseShift.applied(time);
            const Period period = m_recurrence.rDateTimePeriod(time);
            const QDateTime end = period.isValid() ? baseShift.applied(period.end()) : endOf(base, start);
            entry = { base, time, start, end };
        }
        if ((inRange(time) || touchesRange(entry)) && !isHidden(entry)) {
            occurrences.append(entry);
        }
    }
}

void RecurrenceWalk::appendMovedIntoRange(Iterator begin, Iterator end, QVector<Occurrence> &occurrences) const
{
    for (Iterator it = begin; it != end; ++it) {
        const Occurrence entry = exceptionEntry(*it);
        if (touchesRange(entry) && !isHidden(entry) && m_recurrence.recursAt(it->recurrenceId)) {
            occurrences.append(entry);
        }
    }
}

Occurrence RecurrenceWalk::exceptionEntry(const FiledException &exception) const
{
    const QDateTime start = exception.incidence->dtStart();
    return { exception.incidence, exception.recurrenceId, start, endOf(exception.incidence, start) };
}

bool RecurrenceWalk::inRange(const QDateTime &dt) const
{
    return !(dt < m_context.start) && !(m_context.end < dt);
}

// Whether the occurrence overlaps the range. All-day occurrences are
// compared by their dates with the range's dates in the zone of its start.
bool RecurrenceWalk::touchesRange(const Occurrence &occurrence) const
{
    const QDateTime &start = occurrence.startDate;
    const QDateTime &end = occurrence.endDate;
    if (!start.isValid()) {
        return false;
    }
    if (occurrence.incidence->allDay()) {
        const QDate first = m_context.start.date();
        const QDate last = m_context.end.toTimeZone(m_context.start.timeZone()).date();
        const QDate lastDay = end.isValid() && start.date() < end.date() ? end.date() : start.date();
        return start.date() <= last && first <= lastDay;
    }
    if (m_context.end < start) {
        return false;
    }
    return !(start < m_context.start) || (end.isValid() && m_context.start < end);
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
