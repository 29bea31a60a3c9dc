// The VCALENDAR of an iTIP scheduling message.

#include "formats/ical/icalconverter_p.h"

#include "formats/ical/icalschedule_p.h"
#include "time/logging_p.h"

#include <tempora/icaltimezoneparser.h>
#include <tempora/incidencebase.h>

#include <QDebug>

namespace Tempora {

namespace {

// The zone a message must define for the date-time: none for a floating or
// UTC value, which carry no TZID.
QTimeZone definedZone(const QDateTime &dateTime)
{
    if (!dateTime.isValid() || dateTime.timeSpec() == Qt::LocalTime || ICalConverter::isUtcDateTime(dateTime)) {
        return QTimeZone();
    }
    return dateTime.timeZone();
}

// The zones of the incidence's start and end, each once.
QVector<QTimeZone> messageZones(const IncidenceBase &incidence)
{
    QVector<QTimeZone> zones;
    const QTimeZone start = definedZone(incidence.dateTime(IncidenceBase::RoleStartTimeZone));
    if (start.isValid()) {
        zones.append(start);
    }
    const QTimeZone end = definedZone(incidence.dateTime(IncidenceBase::RoleEndTimeZone));
    if (end.isValid() && end != start) {
        zones.append(end);
    }
    return zones;
}

// Copies a VTIMEZONE for each zone into the message, from the earliest
// date-time the incidence has in it on.
void addTimeZones(icalcomponent *message, const QSharedPointer<IncidenceBase> &incidence)
{
    const QVector<QTimeZone> zones = messageZones(*incidence);
    if (zones.isEmpty()) {
        return;
    }
    QHash<QTimeZone, QDateTime> earliest;
    ICalTimeZoneParser::updateTzEarliestDate(incidence, &earliest);
    for (const QTimeZone &zone : zones) {
        icaltimezone *timeZone = ICalTimeZoneParser::icaltimezoneFromQTimeZone(zone, earliest.value(zone));
        if (!timeZone) {
            qCritical() << "bad time zone";
            continue;
        }
        icalcomponent *definition = icaltimezone_get_component(timeZone);
        if (definition) {
            icalcomponent_add_component(message, icalcomponent_new_clone(definition));
        }
        icaltimezone_free(timeZone, 1);
    }
}

// REQUEST-STATUS 2.0, libical supplying the code's own description.
icalproperty *successStatus()
{
    icalreqstattype status;
    status.code = ICAL_2_0_SUCCESS_STATUS;
    status.desc = nullptr;
    status.debug = nullptr;
    return icalproperty_new_requeststatus(status);
}

} // namespace

icalcomponent *ICalConverter::scheduleMessageComponent(
    const QSharedPointer<IncidenceBase> &incidence, iTIPMethod method)
{
    icalcomponent *message = newCalendarComponent(QSharedPointer<Calendar>());
    if (!incidence) {
        qCDebug(logCategory) << "No incidence";
        return message;
    }
    addTimeZones(message, incidence);
    if (!ICalSchedule::isKnownMethod(method)) {
        qCDebug(logCategory) << "Unknown method";
        return message;
    }
    icalcomponent_add_property(message, icalproperty_new_method(ICalSchedule::icalMethod(method)));

    icalcomponent *component = toComponent(incidence, method, nullptr);
    if (!component) {
        return message;
    }
    icalcomponent_set_dtstamp(component, dateTimeToIcal(QDateTime::currentDateTimeUtc()));
    if (method == iTIPReply) {
        icalcomponent_add_property(component, successStatus());
    }
    icalcomponent_add_component(message, component);
    return message;
}

} // namespace Tempora
