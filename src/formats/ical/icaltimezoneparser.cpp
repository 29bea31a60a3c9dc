// Placeholders until the VTIMEZONE conversion is built.
#include <tempora/icaltimezoneparser.h>
#include <tempora/incidencebase.h>

namespace Tempora {

ICalTimeZoneParser::ICalTimeZoneParser(ICalTimeZoneCache *cache)
    : mCache(cache)
{
}

void ICalTimeZoneParser::parse(icalcomponent *)
{
}

ICalTimeZone ICalTimeZoneParser::parseTimeZone(icalcomponent *)
{
    return ICalTimeZone();
}

bool ICalTimeZoneParser::parsePhase(icalcomponent *, bool, ICalTimeZonePhase &)
{
    return false;
}

QTimeZone ICalTimeZoneParser::resolveICalTimeZone(const ICalTimeZone &)
{
    return QTimeZone();
}

icalcomponent *ICalTimeZoneParser::icalcomponentFromQTimeZone(const QTimeZone &, const QDateTime &)
{
    return nullptr;
}

icaltimezone *ICalTimeZoneParser::icaltimezoneFromQTimeZone(const QTimeZone &, const QDateTime &)
{
    return nullptr;
}

QByteArray ICalTimeZoneParser::vcaltimezoneFromQTimeZone(const QTimeZone &, const QDateTime &)
{
    return QByteArray();
}

void ICalTimeZoneParser::updateTzEarliestDate(const QSharedPointer<IncidenceBase> &, QHash<QTimeZone, QDateTime> *)
{
}

} // namespace Tempora

uint qHash(const QTimeZone &zone, uint seed)
{
    return qHash(zone.id()) ^ seed;
}
