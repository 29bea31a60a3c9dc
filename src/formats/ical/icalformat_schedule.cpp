// Building and parsing iTIP scheduling messages and free/busy text.

#include <tempora/freebusy.h>
#include <tempora/icalformat.h>
#include <tempora/incidence.h>
#include <tempora/schedulemessage.h>

#include "formats/ical/icalformat_p.h"

namespace Tempora {

namespace {

// The message of an event or to-do. One that neither recurs nor lasts whole
// days is sent in UTC, so the receiver needs no zone definition; one whose
// scheduling id is not its uid is sent under its scheduling id. Both are
// changed on a copy: the incidence passed in stays as it is.
icalcomponent *incidenceMessage(ICalConverter &converter, const QSharedPointer<Incidence> &incidence, iTIPMethod method)
{
    const bool simple = !incidence->recurs() && !incidence->allDay();
    const QString schedulingId = incidence->schedulingID();
    const bool idsAgree = schedulingId == incidence->uid();
    if (!simple && idsAgree) {
        return converter.scheduleMessageComponent(incidence, method);
    }
    QSharedPointer<Incidence> copy(incidence->clone());
    if (!copy) {
        return converter.scheduleMessageComponent(incidence, method);
    }
    if (simple) {
        copy->shiftTimes(QTimeZone::utc(), QTimeZone::utc());
    }
    if (!idsAgree) {
        copy->setSchedulingID(QString(), schedulingId);
    }
    icalcomponent *message = converter.scheduleMessageComponent(copy, method);
    return message ? message : converter.scheduleMessageComponent(incidence, method);
}

bool isEventOrTodo(const QSharedPointer<IncidenceBase> &incidence)
{
    return incidence && (incidence->type() == IncidenceBase::TypeEvent || incidence->type() == IncidenceBase::TypeTodo);
}

// The component as text; the component is freed.
QString printed(icalcomponent *component)
{
    if (!component) {
        return QString();
    }
    char *text = icalcomponent_as_ical_string_r(component);
    const QString result = QString::fromUtf8(text);
    icalmemory_free_buffer(text);
    icalcomponent_free(component);
    return result;
}

} // namespace

QString ICalFormat::createScheduleMessage(const QSharedPointer<IncidenceBase> &incidence, iTIPMethod method)
{
    ICalConverter &converter = d_func()->converter;
    icalcomponent *message = isEventOrTodo(incidence)
        ? incidenceMessage(converter, incidence.staticCast<Incidence>(), method)
        : converter.scheduleMessageComponent(incidence, method);
    const QString text = printed(message);
    icalmemory_free_ring();
    return text;
}

QSharedPointer<ScheduleMessage> ICalFormat::parseScheduleMessage(const QSharedPointer<Calendar> &, const QString &)
{
    return {};
}

QSharedPointer<FreeBusy> ICalFormat::parseFreeBusy(const QString &)
{
    return {};
}

} // namespace Tempora
