// Placeholders until the scheduling messages are built.
#include <tempora/freebusy.h>
#include <tempora/icalformat.h>

#include "formats/ical/icalformat_p.h"

namespace Tempora {

QString ICalFormat::createScheduleMessage(const QSharedPointer<IncidenceBase> &, iTIPMethod)
{
    return QString();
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
