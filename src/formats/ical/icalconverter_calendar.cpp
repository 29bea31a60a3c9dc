// Placeholder until the VCALENDAR shell is built.
#include "formats/ical/icalconverter_p.h"

namespace Tempora {

icalcomponent *ICalConverter::newCalendarComponent(const QSharedPointer<Calendar> &)
{
    return icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
}

} // namespace Tempora
