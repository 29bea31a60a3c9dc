/*
 * Implements the incidence that has a start and either a stored end or a duration, plus a
 * transparency and a cached answer to whether it spans several days. A valid stored end wins over
 * the duration, so setDtEnd() and setDuration() keep the two from competing. Setters that alter
 * the start, end, length or all-day state empty the cache, and isMultiDay() without a zone fills
 * it again. The order of fields in serialize() has to match deserialize().
 */
#include "model/event_p.h"

#include "model/incidencestream_p.h"
#include "time/datetimemath_p.h"
#include "time/datetimestream_p.h"
#include "time/logging_p.h"

#include <tempora/period.h>
#include <tempora/visitor.h>

namespace Tempora {

EventPrivate::EventPrivate(const IncidencePrivate &other)
    : IncidencePrivate(other)
{
}

bool EventPrivate::acceptsStatus(Incidence::Status status) const
{
    switch (status) {
    case Incidence::StatusNone:
    case Incidence::StatusTentative:
    case Incidence::StatusConfirmed:
    case Incidence::StatusCanceled:
        return true;
    default:
        return false;
    }
}

void EventPrivate::copyEventFieldsFrom(const EventPrivate &other)
{
    mDtEnd = other.mDtEnd;
    mTransparency = other.mTransparency;
    mMultiDayValid = other.mMultiDayValid;
    mMultiDay = other.mMultiDay;
}

Event::Event()
    : Incidence(new EventPrivate)
{
}

Event::Event(const Event &other)
    : Incidence(other, new EventPrivate(*other.d_func()))
{
}

Event::Event(const Incidence &other)
    : Incidence(other, new EventPrivate(IncidencePrivate::of(other)))
{
}

Event::~Event() = default;

Event &Event::operator=(const Event &other)
{
    Incidence::operator=(other);
    return *this;
}

bool Event::accept(Visitor &v, const QSharedPointer<IncidenceBase> &self)
{
    return v.visit(self.staticCast<Event>());
}

IncidenceBase::IncidenceType Event::type() const
{
    return TypeEvent;
}

QByteArray Event::typeStr() const
{
    return QByteArrayLiteral("Event");
}

Event *Event::clone() const
{
    return new Event(*this);
}

// The cache is emptied after the new start is stored and before observers
// hear that the change is done: an observer asking for the date-index role
// when it hears of the coming change refills the cache with the old answer.
void Event::setDtStart(const QDateTime &dtStart)
{
    Q_D(Event);
    d->clearMultiDayCache();
    if (identical(d->mDtStart, dtStart)) {
        Incidence::setDtStart(dtStart); // its warning for an invalid start, nothing else
        return;
    }
    UpdateGroup group(this);
    Incidence::setDtStart(dtStart);
    d->clearMultiDayCache();
}

void Event::setDtEnd(const QDateTime &dtEnd)
{
    Q_D(Event);
    if (isReadOnly()) {
        return;
    }
    // An equal end alone is no reason to stop. With no end and no duration flag, setting an
    // invalid end must still go on to turn the flag on, because dtEnd() returns the bare start as
    // long as hasDuration() is false.
    if (identical(d->mDtEnd, dtEnd) && hasDuration() == !dtEnd.isValid()) {
        return;
    }
    UpdateGroup group(this);
    d->mDtEnd = dtEnd;
    d->clearMultiDayCache();
    setHasDuration(!dtEnd.isValid());
    setFieldDirty(FieldDtEnd);
}

QDateTime Event::dtEnd() const
{
    Q_D(const Event);
    if (d->mDtEnd.isValid()) {
        return d->mDtEnd;
    }
    const QDateTime start = dtStart();
    if (!hasDuration()) {
        return start;
    }
    if (!allDay()) {
        return duration().end(start);
    }
    // An all-day event of n days ends on its n-th day, never before its start.
    const QDateTime end = duration().end(start).addDays(-1);
    // With a start on 3 June and three days, the subtraction gives 5 June. A duration of zero
    // would give 2 June, so the start is returned.
    return end < start ? start : end;
}

QDate Event::dateEnd() const
{
    const QDateTime start = dtStart();
    QDateTime end = dtEnd();
    if (start.isValid() && end.isValid()) {
        // The end date is counted in the zone of the start, whatever zone the end was given in. An
        // end that falls at 00:00 on 5 June in that zone gives 4 June for a timed event.
        end = end.toTimeZone(start.timeZone());
    }
    // A timed event that ends at midnight ends on the day before.
    return allDay() ? end.date() : end.addSecs(-1).date();
}

bool Event::hasEndDate() const
{
    return d_func()->mDtEnd.isValid();
}

void Event::setDuration(const Duration &duration)
{
    Q_D(Event);
    UpdateGroup group(this);
    // Comes first because a valid stored end would hide the duration in dtEnd().
    setDtEnd(QDateTime());
    Incidence::setDuration(duration);
    d->clearMultiDayCache();
}

void Event::setAllDay(bool allDay)
{
    Q_D(Event);
    if (isReadOnly() || allDay == this->allDay()) {
        return;
    }
    UpdateGroup group(this);
    // The all-day state changes how dtEnd() derives an end from a duration: one day less than for
    // a timed event. The end therefore counts as changed too, even with mDtEnd untouched.
    setFieldDirty(FieldDtEnd);
    Incidence::setAllDay(allDay);
    d->clearMultiDayCache();
}

void Event::shiftTimes(const QTimeZone &oldZone, const QTimeZone &newZone)
{
    Q_D(Event);
    UpdateGroup group(this);
    Incidence::shiftTimes(oldZone, newZone);
    // An end derived from a duration is worked out from the start when asked for, so just a stored
    // end has to be moved.
    if (d->mDtEnd.isValid()) {
        d->mDtEnd = shiftedDateTime(d->mDtEnd, oldZone, newZone);
        setFieldDirty(FieldDtEnd);
    }
    d->clearMultiDayCache();
}

bool Event::isMultiDay(const QTimeZone &zone) const
{
    Q_D(const Event);
    // The cache holds the answer for the times in their own zones. Another zone can put midnight
    // elsewhere, so an answer for a given zone is neither taken from the cache nor stored in it.
    if (!zone.isValid() && d->mMultiDayValid) {
        return d->mMultiDay;
    }
    QDateTime start = dtStart();
    QDateTime end = dtEnd();
    if (zone.isValid()) {
        start = start.toTimeZone(zone);
        end = end.toTimeZone(zone);
    }
    bool multiDay;
    // From 10:00 on 4 June to 00:00 on 5 June daysTo() is 1, so the answer is false; an end at
    // 00:00 on 6 June gives 2 and true. An all-day event from 4 to 5 June takes the other branch
    // and is true.
    if (end.time() == QTime(0, 0) && !allDay()) {
        // A timed end at the midnight after the start day still ends on that
        // day. An all-day end names the last day covered, so it counts whole.
        multiDay = DateTimeMath::isBefore(start, end) && start.daysTo(end) > 1;
    } else {
        multiDay = DateTimeMath::isBefore(start, end) && start.date() != end.date();
    }
    if (!zone.isValid()) {
        d->mMultiDayValid = true;
        d->mMultiDay = multiDay;
    }
    return multiDay;
}

void Event::setTransparency(Transparency transparency)
{
    Q_D(Event);
    if (isReadOnly()) {
        return;
    }
    UpdateGroup group(this);
    d->mTransparency = transparency;
    setFieldDirty(FieldTransparency);
}

Event::Transparency Event::transparency() const
{
    return d_func()->mTransparency;
}

QDateTime Event::dateTime(DateTimeRole role) const
{
    Q_D(const Event);
    switch (role) {
    case RoleAlarmStartOffset:
    case RoleSort:
    case RoleStartTimeZone:
    case RoleRecurrenceStart:
    case RoleDueOrStart:
        return dtStart();
    case RoleAlarmEndOffset:
    case RoleEndTimeZone:
    case RoleRecurrenceEnd:
    case RoleEnd:
    case RoleEndOrStart:
        return dtEnd();
    case RoleDateIndex:
        // An event that recurs or covers several days has no single date to be indexed under, so
        // the result is invalid. For an event that does not recur, this call also fills the
        // multi-day cache.
        return recurs() || isMultiDay() ? QDateTime() : dtStart();
    case RoleAlarm:
        if (d->mAlarms.isEmpty()) {
            return QDateTime();
        }
        return d->mAlarms.first()->hasStartOffset() ? dtStart() : dtEnd();
    default:
        return QDateTime();
    }
}

void Event::setDateTime(const QDateTime &dateTime, DateTimeRole role)
{
    switch (role) {
    case RoleEnd:
        setDtEnd(dateTime);
        break;
    case RoleMove: {
        // Measured before the start moves, as an end derived from a duration would move with it.
        // 10:00 to 10:30 moved to 14:00 ends at 14:30; a length below one second becomes an hour,
        // so 10:00 to 10:00 ends at 15:00. A valid new time leaves a stored end, even where a
        // duration was used before.
        const qint64 length = dtStart().secsTo(dtEnd());
        setDtStart(dateTime);
        setDtEnd(dateTime.addSecs(length < 1 ? 3600 : length));
        break;
    }
    default:
        qCDebug(logCategory) << "Unhandled role" << int(role);
        break;
    }
}

QLatin1String Event::mimeType() const
{
    return eventMimeType();
}

QLatin1String Event::eventMimeType()
{
    return QLatin1String("application/x-vnd.pelagon.calendar.event");
}

QLatin1String Event::iconName(const QDateTime &recurrenceId) const
{
    Q_UNUSED(recurrenceId);
    return QLatin1String("view-calendar-day");
}

bool Event::supportsGroupwareCommunication() const
{
    return true;
}

bool Event::equals(const IncidenceBase &other) const
{
    if (other.type() != TypeEvent || !Incidence::equals(other)) {
        return false;
    }
    const auto &event = static_cast<const Event &>(other);
    return identical(dtEnd(), event.dtEnd()) && transparency() == event.transparency();
}

IncidenceBase &Event::assign(const IncidenceBase &other)
{
    // Assigning an incidence of another type changes nothing, not even the shared fields.
    if (&other == this || other.type() != TypeEvent) {
        return *this;
    }
    Incidence::assign(other);
    d_func()->copyEventFieldsFrom(*static_cast<const Event &>(other).d_func());
    return *this;
}

void Event::serialize(QDataStream &out) const
{
    Q_D(const Event);
    IncidenceStream::writeIncidencePart(out, *this, *d);
    serializeQDateTimeAsHorolog(out, d->mDtEnd);
    out << d->mDtEnd.isValid() << qint32(d->mTransparency) << d->mMultiDayValid << d->mMultiDay;
}

// The validity byte and the cached multi-day answer are read and dropped: the
// cache is recomputed from the fields read rather than trusted from an image.
void Event::deserialize(QDataStream &in)
{
    Q_D(Event);
    IncidenceStream::IncidencePart part;
    if (!IncidenceStream::readIncidencePart(in, this, part)) {
        return;
    }
    QDateTime end;
    bool endValid = false;
    qint32 transparency = Opaque;
    bool multiDayValid = false;
    bool multiDay = false;
    deserializeHorologAsQDateTime(in, end);
    in >> endValid >> transparency >> multiDayValid >> multiDay;
    if (in.status() != QDataStream::Ok) {
        return;
    }
    // The end and the transparency are still in locals here; this method assigns no field before
    // the stream status has been checked.
    IncidenceStream::applyIncidencePart(this, *d, part);
    d->mDtEnd = end;
    // A number other than Transparent, including an unknown one, is read as Opaque.
    d->mTransparency = transparency == Transparent ? Transparent : Opaque;
    d->clearMultiDayCache();
}

void Event::virtual_hook(VirtualHook id, void *data)
{
    Q_UNUSED(id);
    Q_UNUSED(data);
}

} // namespace Tempora
