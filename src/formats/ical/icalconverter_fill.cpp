// Placeholder until the calendar fill is built.
#include "formats/ical/icalconverter_p.h"

#include <tempora/incidence.h>

namespace Tempora {

bool ICalConverter::fillCalendar(const QSharedPointer<Calendar> &, icalcomponent *, bool, const QString &)
{
    return false;
}

QSharedPointer<Incidence> ICalConverter::incidenceFromCalendar(icalcomponent *, ICalTimeZoneCache *)
{
    return {};
}

QString ICalConverter::loadedProductId() const
{
    return mProductId;
}

} // namespace Tempora
