/*
 * Maps iTIP methods to and from libical's METHOD values, classifies a message against its stored
 * counterpart, and gathers scheduling errors from a parsed tree. The functions keep no state of
 * their own and free none of the components given to them. They do move libical's iterators, which
 * live inside each component, so a caller should not be partway through its own loop over the same
 * component.
 */
#include "formats/ical/icalschedule_p.h"

#include <libical/icalss.h>

#include <QVector>

#include <algorithm>

namespace Tempora {
namespace ICalSchedule {

namespace {

// The DTSTAMP of the first event, to-do, journal or free/busy component, as
// libical's classifier reads it, is in UTC.
bool hasUtcStamp(icalcomponent *calendar)
{
    icalcomponent *inner = calendar ? icalcomponent_get_first_real_component(calendar) : nullptr;
    if (!inner) {
        return false;
    }
    icalproperty *stamp = icalcomponent_get_first_property(inner, ICAL_DTSTAMP_PROPERTY);
    // A property can exist without a value, so that is ruled out before the time is read.
    if (!stamp || !icalproperty_get_value(stamp)) {
        return false;
    }
    const icaltimetype value = icalproperty_get_dtstamp(stamp);
    return !icaltime_is_null_time(value) && icaltime_is_utc(value);
}

} // namespace

bool isKnownMethod(iTIPMethod method)
{
    return method >= iTIPPublish && method <= iTIPDeclineCounter;
}

icalproperty_method icalMethod(iTIPMethod method)
{
    // Relies on both enumerations listing the methods in the same order, with iTIPPublish as 0:
    // method 2 becomes ICAL_METHOD_PUBLISH + 2. There is no range check here, so isKnownMethod()
    // must hold first.
    return icalproperty_method(ICAL_METHOD_PUBLISH + int(method));
}

iTIPMethod methodFromIcal(icalproperty_method method)
{
    const int value = int(method) - int(ICAL_METHOD_PUBLISH);
    // The range is tested on the plain int, before the cast; a value below ICAL_METHOD_PUBLISH
    // gives a negative difference and so iTIPUnknown.
    return value >= iTIPPublish && value <= iTIPDeclineCounter ? iTIPMethod(value) : iTIPUnknown;
}

ScheduleMessage::Status statusFromClass(icalproperty_xlicclass messageClass)
{
    switch (messageClass) {
    case ICAL_XLICCLASS_PUBLISHNEW:
        return ScheduleMessage::PublishNew;
    case ICAL_XLICCLASS_PUBLISHUPDATE:
        return ScheduleMessage::PublishUpdate;
    case ICAL_XLICCLASS_OBSOLETE:
        return ScheduleMessage::Obsolete;
    case ICAL_XLICCLASS_REQUESTNEW:
        return ScheduleMessage::RequestNew;
    case ICAL_XLICCLASS_REQUESTUPDATE:
        return ScheduleMessage::RequestUpdate;
    default:
        return ScheduleMessage::Unknown;
    }
}

ScheduleMessage::Status classify(icalcomponent *message, icalcomponent *stored)
{
    // Also covers a null message or stored component, since hasUtcStamp() is false for null.
    if (!hasUtcStamp(message) || !hasUtcStamp(stored)) {
        return ScheduleMessage::Unknown;
    }
    return statusFromClass(icalclassify(message, stored, ""));
}

QStringList restrictionViolations(icalcomponent *root)
{
    QStringList violations;
    // Depth first with a stack of its own: the depth of a parsed tree is the sender's choice.
    QVector<icalcomponent *> pending;
    if (root) {
        pending.append(root);
    }
    while (!pending.isEmpty()) {
        icalcomponent *component = pending.takeLast();
        for (icalproperty *error = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY); error;
             error = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY)) {
            icalparameter *type = icalproperty_get_first_parameter(error, ICAL_XLICERRORTYPE_PARAMETER);
            if (type && icalparameter_get_xlicerrortype(type) == ICAL_XLICERRORTYPE_INVALIDITIP) {
                violations.append(QString::fromUtf8(icalproperty_get_xlicerror(error)));
            }
        }
        // Marks where this component's children begin, so that only they are reversed and waiting
        // siblings stay below them. With children A and B of the root, and A1 inside A, the stack
        // goes from [B, A] to [B, A1], giving A, A1, B.
        const int firstChild = pending.size();
        for (icalcomponent *child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); child;
             child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
            pending.append(child);
        }
        // Children are taken from the end: reversed, they come out in their order.
        std::reverse(pending.begin() + firstChild, pending.end());
    }
    return violations;
}

} // namespace ICalSchedule
} // namespace Tempora
