/*
 * Answers when an incidence recurs and which of its occurrences cover a given date or moment. The
 * recurrence object is built on the first call of recurrence(), while the plain queries look at
 * the stored pointer and treat null as not recurring. The two start queries share one scheme: they
 * walk back over the days an occurrence may span, turn the recurrence times of each day into start
 * moments and keep those whose end, worked out by endDateForStart(), reaches the date or moment
 * asked for. Changes of the recurrence come back through recurrenceUpdated(), which passes them on
 * as a change of the incidence.
 */
#include "model/incidence_p.h"

#include "time/datetimemath_p.h"
#include "time/logging_p.h"

namespace Tempora {

namespace {

// The longest occurrence, in days, that the occurrence-start queries look
// back for: each day looked at is one recurrence query, and an incidence
// lasting longer than this is not a meaningful recurring item.
constexpr qint64 MaxOccurrenceSpanDays = 3660;

// Days an occurrence spans from start to end, 0 without a usable end.
qint64 spanDays(const QDateTime &start, const QDateTime &end)
{
    if (!start.isValid() || !end.isValid()) {
        return 0;
    }
    // A start on the 1st and an end on the 3rd give 2; an end before the start gives 0, so the
    // callers' loops still cover the day asked for.
    return qBound<qint64>(0, start.daysTo(end), MaxOccurrenceSpanDays);
}

} // namespace

Recurrence *Incidence::recurrence() const
{
    // A const query may create the recurrence: the incidence is used from one
    // thread at a time.
    auto *d = const_cast<IncidencePrivate *>(d_func());
    if (!d->mRecurrence) {
        auto *recurrence = new Recurrence;
        d->mRecurrence = recurrence;
        recurrence->setStartDateTime(dateTime(RoleRecurrenceStart), allDay());
        recurrence->setAllDay(allDay());
        recurrence->setRecurReadOnly(isReadOnly());
        // Registered last, so that no notice from the setup calls above can reach
        // recurrenceUpdated() and turn a mere query into a change.
        recurrence->addObserver(const_cast<Incidence *>(this));
    }
    return d->mRecurrence;
}

void Incidence::clearRecurrence()
{
    Q_D(Incidence);
    delete d->mRecurrence;
    // Without the reset the queries would follow a dangling pointer; with it, the next
    // recurrence() builds a new one from the current start.
    d->mRecurrence = nullptr;
}

bool Incidence::recurs() const
{
    // Reads the pointer instead of calling recurrence(), so that asking does not create an empty
    // recurrence.
    const Recurrence *recurrence = d_func()->mRecurrence;
    return recurrence && recurrence->recurs();
}

ushort Incidence::recurrenceType() const
{
    const Recurrence *recurrence = d_func()->mRecurrence;
    return recurrence ? recurrence->recurrenceType() : 0;
}

bool Incidence::recursAt(const QDateTime &dt) const
{
    const Recurrence *recurrence = d_func()->mRecurrence;
    return recurrence && recurrence->recursAt(dt);
}

bool Incidence::recursOn(const QDate &date, const QTimeZone &timeZone) const
{
    const Recurrence *recurrence = d_func()->mRecurrence;
    return recurrence && recurrence->recursOn(date, timeZone);
}

void Incidence::recurrenceUpdated(Recurrence *recurrence)
{
    // A notice from a recurrence this incidence does not hold must not mark it as changed.
    if (recurrence != d_func()->mRecurrence) {
        return;
    }
    UpdateGroup group(this);
    setFieldDirty(FieldRecurrence);
}

// An incidence with a start but no end (a to-do without due date) lasts no
// time, so each of its occurrences ends where it starts, not at the first one.
QDateTime Incidence::endDateForStart(const QDateTime &startDt) const
{
    const QDateTime start = dtStart();
    const QDateTime end = dateTime(RoleRecurrenceEnd);
    if (!end.isValid()) {
        return start.isValid() ? startDt : start;
    }
    if (start.isValid()) {
        // Keeps the length of the first occurrence: with 10:00 to 11:30 stored, a start on a later
        // day at 10:00 gets 5400 seconds added and ends at 11:30 that day.
        return startDt.addSecs(start.secsTo(end));
    }
    return end;
}

QList<QDateTime> Incidence::startDateTimesForDate(const QDate &date, const QTimeZone &timeZone) const
{
    QList<QDateTime> result;
    if (!date.isValid()) {
        qCWarning(logCategory) << "Invalid date encountered";
        return result;
    }
    const QDateTime start = dtStart();
    const QDateTime end = dateTime(RoleRecurrenceEnd);
    if (!start.isValid() && !end.isValid()) {
        return result;
    }
    const QDateTime dayStart
        = timeZone.isValid() ? QDateTime(date, QTime(0, 0), timeZone) : QDateTime(date, QTime(0, 0));
    if (recurs()) {
        const Recurrence *recurrence = d_func()->mRecurrence;
        const QDateTime zoneReference = start.isValid() ? start : dayStart;
        // A span of 2 days asked for the 10th looks at the 7th to the 10th; candidates that ended
        // too early are dropped below.
        for (QDate day = date.addDays(-spanDays(start, end) - 1); day <= date; day = day.addDays(1)) {
            if (!recurrence->recursOn(day, timeZone)) {
                continue;
            }
            const QList<QTime> times = recurrence->recurTimesOn(day, timeZone);
            for (const QTime &time : times) {
                const QDateTime occurrence = DateTimeMath::onDateAt(zoneReference, day, time);
                // An occurrence ending exactly at midnight still counts for the day that begins
                // then.
                if (endDateForStart(occurrence) >= dayStart) {
                    result.append(occurrence);
                }
            }
        }
    } else if (start.isValid()) {
        const QDate endDate = end.isValid() ? end.date() : start.date();
        if (start.date() <= date && date <= endDate) {
            result.append(start);
        }
    }
    return result;
}

QList<QDateTime> Incidence::startDateTimesForDateTime(const QDateTime &datetime) const
{
    QList<QDateTime> result;
    if (!datetime.isValid()) {
        qCWarning(logCategory) << "Invalid datetime encountered";
        return result;
    }
    const QDateTime start = dtStart();
    const QDateTime end = dateTime(RoleRecurrenceEnd);
    if (!start.isValid() && !end.isValid()) {
        return result;
    }
    if (recurs()) {
        const Recurrence *recurrence = d_func()->mRecurrence;
        // Without a start, the moment asked for supplies the zone.
        const QDateTime zoneReference = start.isValid() ? start : datetime;
        const QTimeZone startZone = zoneReference.timeZone();
        const QDate date = datetime.date();
        for (QDate day = date.addDays(-spanDays(start, end) - 1); day <= date; day = day.addDays(1)) {
            if (!recurrence->recursOn(day, datetime.timeZone())) {
                continue;
            }
            const QList<QTime> times = recurrence->recurTimesOn(day, startZone);
            for (const QTime &time : times) {
                const QDateTime occurrence = DateTimeMath::onDateAt(zoneReference, day, time);
                // Both ends are inclusive: an occurrence from 10:00 to 11:00 matches at 10:00 and
                // at 11:00, but not a second later.
                if (occurrence <= datetime && endDateForStart(occurrence) >= datetime) {
                    result.append(occurrence);
                }
            }
        }
    } else if (start.isValid()) {
        const QDateTime last = end.isValid() ? end : start;
        if (start <= datetime && datetime <= last) {
            result.append(start);
        }
    }
    return result;
}

} // namespace Tempora
