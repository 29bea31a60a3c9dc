// Building iTIP scheduling messages.

#include <tempora/icalformat.h>
#include <tempora/incidence.h>

#include "formats/ical/icalformat_p.h"
#include "formats/ical/icalformattext_p.h"

namespace Tempora {

using namespace ICalFormatText;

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

} // namespace

QString ICalFormat::createScheduleMessage(const QSharedPointer<IncidenceBase> &incidence, iTIPMethod method)
{
    StringRingRelease ringRelease;
    ICalConverter &converter = d_func()->converter;
    // A null incidence is not asked for its type: it gets the bare shell.
    const ComponentPtr message(isEventOrTodo(incidence)
            ? incidenceMessage(converter, incidence.staticCast<Incidence>(), method)
            : converter.scheduleMessageComponent(incidence, method));
    return message ? QString::fromUtf8(printed(message.get())) : QString();
}

} // namespace Tempora
