// The VCALENDAR shell that calendar text and scheduling messages are built in.
#include "formats/ical/icalconverter_p.h"

#include <tempora/calendar.h>
#include <tempora/calformat.h>

namespace Tempora {

icalcomponent *ICalConverter::newCalendarComponent(const QSharedPointer<Calendar> &calendar)
{
    icalcomponent *component = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    // Written text always names this library as its producer, whatever the
    // calendar was loaded from.
    icalcomponent_add_property(component, icalproperty_new_prodid(CalFormat::productId().toUtf8().constData()));
    icalcomponent_add_property(component, icalproperty_new_version("2.0"));
    icalproperty *implementation = icalproperty_new_x("1.0");
    icalproperty_set_x_name(implementation, "X-YAX-ICAL-IMPLEMENTATION-VERSION");
    icalcomponent_add_property(component, implementation);
    if (calendar) {
        addCustomProperties(component, *calendar);
    }
    return component;
}

} // namespace Tempora
