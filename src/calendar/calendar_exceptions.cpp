#include "calendar/calendar_p.h"

namespace Tempora {

QSharedPointer<Incidence> Calendar::createException(
    const QSharedPointer<Incidence> &incidence, const QDateTime &recurrenceId, bool thisAndFuture)
{
    if (!incidence || !incidence->recurs() || !recurrenceId.isValid()) {
        return {};
    }
    QSharedPointer<Incidence> exception(incidence->clone());
    // A read-only incidence gives a read-only clone, whose setters would
    // refuse the recurrence id and leave a second master of the uid: the
    // flag is set aside while the exception is built.
    const bool readOnly = exception->isReadOnly();
    exception->setReadOnly(false);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    exception->setCreated(now);
    exception->setLastModified(now);
    exception->setRevision(0);
    exception->clearRecurrence();
    exception->setRecurrenceId(recurrenceId);
    exception->setThisAndFuture(thisAndFuture);
    exception->setDtStart(recurrenceId);

    // The end moves with the start: by whole days for an all-day incidence.
    QDateTime end = incidence->dateTime(IncidenceBase::RoleEnd);
    if (end.isValid()) {
        const QDateTime start = incidence->dtStart();
        if (incidence->allDay()) {
            end = end.addDays(start.daysTo(recurrenceId));
        } else {
            end = end.addSecs(start.secsTo(recurrenceId));
        }
        exception->setDateTime(end, IncidenceBase::RoleEnd);
    }
    exception->setReadOnly(readOnly);
    return exception;
}

} // namespace Tempora
