#include "model/todo_p.h"

#include "model/incidencestream_p.h"
#include "time/datetimestream_p.h"
#include "time/logging_p.h"

#include <tempora/period.h>
#include <tempora/visitor.h>

namespace Tempora {

// Takes over the incidence part only. The source need not be a to-do, so the to-do fields keep
// their initial values.
TodoPrivate::TodoPrivate(const IncidencePrivate &other)
    : IncidencePrivate(other)
{
}

bool TodoPrivate::acceptsStatus(Incidence::Status status) const
{
    // Works as a list of what is allowed: a status value added later is refused until it is named
    // here.
    switch (status) {
    case Incidence::StatusNone:
    case Incidence::StatusCompleted:
    case Incidence::StatusNeedsAction:
    case Incidence::StatusCanceled:
    case Incidence::StatusInProcess:
        return true;
    default:
        return false;
    }
}

void TodoPrivate::copyTodoFieldsFrom(const TodoPrivate &other)
{
    // A plain copy without comparison or dirty marks. A field added to the record must be added
    // here too, or assign() will not carry it over.
    mDtDue = other.mDtDue;
    mDtRecurrence = other.mDtRecurrence;
    mCompleted = other.mCompleted;
    mPercentComplete = other.mPercentComplete;
}

void TodoPrivate::setDtDue(const QDateTime &dtDue)
{
    if (identical(mDtDue, dtDue)) {
        return;
    }
    mDtDue = dtDue;
    mDirtyFields.insert(IncidenceBase::FieldDtDue);
}

void TodoPrivate::setDtRecurrence(const QDateTime &dtRecurrence)
{
    if (identical(mDtRecurrence, dtRecurrence)) {
        return;
    }
    mDtRecurrence = dtRecurrence;
    // The current occurrence has no dirty field of its own; its changes are reported as
    // FieldRecurrenceId.
    mDirtyFields.insert(IncidenceBase::FieldRecurrenceId);
}

void TodoPrivate::setCompleted(const QDateTime &completed)
{
    // QDateTime compares instants, so the same moment given in another zone is no change. What is
    // stored is in UTC.
    if (mCompleted == completed) {
        return;
    }
    mCompleted = completed.toUTC();
    mDirtyFields.insert(IncidenceBase::FieldCompleted);
}

void TodoPrivate::setPercentComplete(int percent)
{
    if (mPercentComplete == percent) {
        return;
    }
    // The value is not bounded here; callers must pass 0 to 100.
    mPercentComplete = percent;
    mDirtyFields.insert(IncidenceBase::FieldPercentComplete);
}

Todo::Todo()
    : Incidence(new TodoPrivate)
{
}

Todo::Todo(const Todo &other)
    : Incidence(other, new TodoPrivate(*other.d_func()))
{
}

Todo::Todo(const Incidence &other)
    : Incidence(other, new TodoPrivate(IncidencePrivate::of(other)))
{
}

Todo::~Todo() = default;

Todo &Todo::operator=(const Todo &other)
{
    Incidence::operator=(other);
    return *this;
}

bool Todo::accept(Visitor &v, const QSharedPointer<IncidenceBase> &self)
{
    // staticCast() checks nothing at run time, so self must really point to a to-do.
    return v.visit(self.staticCast<Todo>());
}

IncidenceBase::IncidenceType Todo::type() const
{
    return TypeTodo;
}

QByteArray Todo::typeStr() const
{
    return QByteArrayLiteral("Todo");
}

Todo *Todo::clone() const
{
    return new Todo(*this);
}

bool Todo::hasStartDate() const
{
    return d_func()->mDtStart.isValid();
}

QDateTime Todo::dtStart() const
{
    return dtStart(false);
}

QDateTime Todo::dtStart(bool first) const
{
    Q_D(const Todo);
    if (!d->mDtStart.isValid()) {
        return QDateTime();
    }
    // recurs() is asked as well because a current occurrence may still be stored after the
    // recurrence has gone; it must not hide the real start then.
    if (!first && d->mDtRecurrence.isValid() && recurs()) {
        return d->mDtRecurrence;
    }
    return d->mDtStart;
}

bool Todo::hasDueDate() const
{
    return d_func()->mDtDue.isValid();
}

QDateTime Todo::dtDue(bool first) const
{
    Q_D(const Todo);
    if (!d->mDtDue.isValid()) {
        return QDateTime();
    }
    if (first || !d->mDtRecurrence.isValid() || !recurs()) {
        return d->mDtDue;
    }
    // With no start to measure from, the current occurrence is itself the due date.
    if (!d->mDtStart.isValid()) {
        return d->mDtRecurrence;
    }
    // The current occurrence's due keeps the first one's distance in days
    // from the start and its clock time.
    QDateTime due = d->mDtRecurrence.addDays(d->mDtStart.daysTo(d->mDtDue));
    // addDays() kept the clock time of the occurrence, so the due time is put back. Start 1 March
    // 09:00, due 3 March 17:00 and current occurrence 8 March 09:00: two days on is 10 March
    // 09:00, which becomes 10 March 17:00.
    due.setTime(d->mDtDue.time());
    return due;
}

void Todo::setDtDue(const QDateTime &dtDue, bool first)
{
    Q_D(Todo);
    UpdateGroup group(this);
    const bool recurring = recurs();
    // For a recurring to-do without the first flag the date given becomes the current occurrence,
    // and mDtDue stays as it is.
    if (!recurring || first) {
        d->setDtDue(dtDue);
    } else {
        d->setDtRecurrence(dtDue);
    }
    // A recurring to-do must have a start, and the recurrence may not begin after the due date
    // given. With a recurrence from 10 May and a new due date of 8 May, the start moves to 8 May.
    if (recurring && dtDue.isValid() && (!dtStart().isValid() || dtDue < recurrence()->startDateTime())) {
        qCDebug(logCategory) << "To-do recurrences are now calculated against DTSTART. Fixing legacy to-do.";
        setDtStart(dtDue);
    }
}

QDateTime Todo::dtRecurrence() const
{
    Q_D(const Todo);
    // Falls back from the current occurrence to the start and then to the due date. Unlike
    // dtStart(), it does not ask whether the to-do still recurs.
    if (d->mDtRecurrence.isValid()) {
        return d->mDtRecurrence;
    }
    return d->mDtStart.isValid() ? d->mDtStart : d->mDtDue;
}

void Todo::setDtRecurrence(const QDateTime &dt)
{
    d_func()->setDtRecurrence(dt);
}

void Todo::setAllDay(bool allDay)
{
    Q_D(Todo);
    // Left before the group is opened, so that a call that changes nothing marks nothing dirty.
    if (isReadOnly() || allDay == this->allDay()) {
        return;
    }
    UpdateGroup group(this);
    // The stored due date keeps its value, but whether it means a moment or a whole day changes,
    // so it is marked dirty by hand.
    if (d->mDtDue.isValid()) {
        setFieldDirty(FieldDtDue);
    }
    Incidence::setAllDay(allDay);
}

void Todo::shiftTimes(const QTimeZone &oldZone, const QTimeZone &newZone)
{
    Q_D(Todo);
    UpdateGroup group(this);
    Incidence::shiftTimes(oldZone, newZone);
    // Goes to the record's setter because the public setDtDue() may also move the start of a
    // recurring to-do.
    d->setDtDue(shiftedDateTime(d->mDtDue, oldZone, newZone));
    if (recurs()) {
        d->setDtRecurrence(shiftedDateTime(d->mDtRecurrence, oldZone, newZone));
    }
    if (d->mCompleted.isValid()) {
        d->setCompleted(shiftedDateTime(d->mCompleted, oldZone, newZone));
    }
}

bool Todo::recursOn(const QDate &date, const QTimeZone &timeZone) const
{
    Q_D(const Todo);
    if (!Incidence::recursOn(date, timeZone)) {
        return false;
    }
    const QDate today = QDate::currentDate();
    if (date >= today) {
        return true;
    }
    // Reached for past dates only. Take a recurrence from 1 June, the current occurrence on 5 June
    // and today 10 June: 3 June passes this test by, and as 5 June is later than 1 June the answer
    // is false.
    if (!d->mDtRecurrence.isValid() || d->mDtRecurrence.date() >= today) {
        return true;
    }
    // Once moved past its first occurrence, past dates no longer count.
    return d->mDtRecurrence <= recurrence()->startDateTime();
}

QDateTime Todo::dateTime(DateTimeRole role) const
{
    Q_D(const Todo);
    switch (role) {
    case RoleAlarmStartOffset:
    case RoleStartTimeZone:
        return dtStart();
    case RoleAlarmEndOffset:
    case RoleDateIndex:
    case RoleEndTimeZone:
    case RoleRecurrenceEnd:
    case RoleEnd:
        return dtDue(false);
    case RoleSort:
        return hasDueDate() ? dtDue(false) : dtStart();
    case RoleEndOrStart:
    case RoleDueOrStart: {
        const QDateTime due = dtDue(false);
        return due.isValid() ? due : dtStart();
    }
    case RoleAlarm: {
        // Only the first alarm decides. The result is the date its offset counts from, or an
        // invalid date-time when that date is missing or the alarm has no offset.
        if (d->mAlarms.isEmpty()) {
            return QDateTime();
        }
        const QSharedPointer<Alarm> &alarm = d->mAlarms.first();
        if (alarm->hasStartOffset() && hasStartDate()) {
            return dtStart();
        }
        if (alarm->hasEndOffset() && hasDueDate()) {
            return dtDue(false);
        }
        return QDateTime();
    }
    case RoleRecurrenceStart: {
        const QDateTime start = dtStart();
        return start.isValid() ? start : dtDue(false);
    }
    default:
        return QDateTime();
    }
}

void Todo::setDateTime(const QDateTime &dateTime, DateTimeRole role)
{
    // RoleEnd sets the due date of the first occurrence, RoleMove the current occurrence. Without
    // a recurrence both set the due date. Other roles are logged and change nothing.
    switch (role) {
    case RoleEnd:
        setDtDue(dateTime, true);
        break;
    case RoleMove:
        setDtDue(dateTime, false);
        break;
    default:
        qCDebug(logCategory) << "Unhandled role" << int(role);
        break;
    }
}

QLatin1String Todo::mimeType() const
{
    return todoMimeType();
}

QLatin1String Todo::todoMimeType()
{
    return QLatin1String("application/x-vnd.pelagon.calendar.todo");
}

QLatin1String Todo::iconName(const QDateTime &recurrenceId) const
{
    // Completing a recurring to-do moves it on, so occurrences before the current one count as
    // done. With the current one on 5 June, that of 3 June gets the completed icon.
    if (isCompleted() || (recurrenceId.isValid() && recurs() && recurrenceId < dtStart(false))) {
        return QLatin1String("task-complete");
    }
    return QLatin1String("view-calendar-tasks");
}

bool Todo::supportsGroupwareCommunication() const
{
    return true;
}

bool Todo::equals(const IncidenceBase &other) const
{
    // The type test must come first, as the static_cast below relies on it.
    if (other.type() != TypeTodo || !Incidence::equals(other)) {
        return false;
    }
    const auto &todo = static_cast<const Todo &>(other);
    // Two missing completion dates count as equal, however the invalid values compare.
    const bool sameCompletion
        = completed() == todo.completed() || (!completed().isValid() && !todo.completed().isValid());
    return identical(dtDue(false), todo.dtDue(false)) && hasDueDate() == todo.hasDueDate()
        && hasStartDate() == todo.hasStartDate() && sameCompletion && hasCompletedDate() == todo.hasCompletedDate()
        && percentComplete() == todo.percentComplete();
}

IncidenceBase &Todo::assign(const IncidenceBase &other)
{
    // Another type of incidence leaves this to-do unchanged; the cast below depends on that test.
    if (&other == this || other.type() != TypeTodo) {
        return *this;
    }
    Incidence::assign(other);
    d_func()->copyTodoFieldsFrom(*static_cast<const Todo &>(other).d_func());
    return *this;
}

void Todo::serialize(QDataStream &out) const
{
    Q_D(const Todo);
    IncidenceStream::writeIncidencePart(out, *this, *d);
    // The raw fields are written, since dtDue() could return the current occurrence's date
    // instead. deserialize() reads in this same order, so the two must change together.
    serializeQDateTimeAsHorolog(out, d->mDtDue);
    serializeQDateTimeAsHorolog(out, d->mDtRecurrence);
    serializeQDateTimeAsHorolog(out, d->mCompleted);
    out << qint32(d->mPercentComplete);
}

void Todo::deserialize(QDataStream &in)
{
    Q_D(Todo);
    IncidenceStream::IncidencePart part;
    if (!IncidenceStream::readIncidencePart(in, this, part)) {
        return;
    }
    QDateTime due;
    QDateTime recurrenceStart;
    QDateTime completedAt;
    qint32 percent = 0;
    deserializeHorologAsQDateTime(in, due);
    deserializeHorologAsQDateTime(in, recurrenceStart);
    deserializeHorologAsQDateTime(in, completedAt);
    in >> percent;
    // One test is enough for all four reads, because a QDataStream keeps its first error until it
    // is reset. Nothing in the to-do has been changed up to here.
    if (in.status() != QDataStream::Ok) {
        return;
    }
    IncidenceStream::applyIncidencePart(this, *d, part);
    d->mDtDue = due;
    d->mDtRecurrence = recurrenceStart;
    d->mCompleted = completedAt;
    // Bounded because the image may hold any number: 250 becomes 100 and -5 becomes 0, the same
    // range the public setter keeps.
    d->mPercentComplete = qBound(0, percent, 100);
}

void Todo::virtual_hook(VirtualHook id, void *data)
{
    Q_UNUSED(id);
    Q_UNUSED(data);
}

} // namespace Tempora
