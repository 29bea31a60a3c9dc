#ifndef TEMPORA_ICALTIMEZONEPARSER_H
#define TEMPORA_ICALTIMEZONEPARSER_H

#include <tempora/icaltimezonecache.h>
#include <tempora/tempora_export.h>

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSharedPointer>
#include <QTimeZone>

#include <libical/ical.h>

namespace Tempora {

class IncidenceBase;

/**
 * Converts between VTIMEZONE components and the system's zones. Reading
 * parses the VTIMEZONE children of a VCALENDAR into a cache, each with the
 * system zone that matches it; writing builds a VTIMEZONE from a QTimeZone's
 * transitions, leaving out history before the earliest date that is needed.
 *
 * Only the constructor and parse() use the cache.
 */
class TEMPORA_EXPORT ICalTimeZoneParser
{
public:
    // cache is not owned.
    explicit ICalTimeZoneParser(ICalTimeZoneCache *cache);

    // Parses every VTIMEZONE child of calendar into the cache.
    void parse(icalcomponent *calendar);

    static ICalTimeZone parseTimeZone(icalcomponent *vtimezone);
    static bool parsePhase(icalcomponent *phase, bool daylight, ICalTimeZonePhase &result);
    // The system zone that best matches a zone the system does not know by name.
    static QTimeZone resolveICalTimeZone(const ICalTimeZone &zone);

    // A new VTIMEZONE owned by the caller, describing the zone from earliest
    // (1970 when it is null) up to the transition horizon; null for an
    // invalid zone.
    static icalcomponent *icalcomponentFromQTimeZone(const QTimeZone &zone, const QDateTime &earliest);
    // A new libical zone owned by the caller (icaltimezone_free(zone, 1)),
    // or null.
    static icaltimezone *icaltimezoneFromQTimeZone(const QTimeZone &zone, const QDateTime &earliest);
    // The VTIMEZONE as text; empty for an invalid zone.
    static QByteArray vcaltimezoneFromQTimeZone(const QTimeZone &zone, const QDateTime &earliest);

    // Records in earliest the earliest date-time of the incidence per zone it uses.
    static void updateTzEarliestDate(
        const QSharedPointer<IncidenceBase> &incidence, QHash<QTimeZone, QDateTime> *earliest);

private:
    ICalTimeZoneCache *mCache;
};

} // namespace Tempora

// QTimeZone hashes by its id, so that the earliest-date table can be keyed by zone.
TEMPORA_EXPORT uint qHash(const QTimeZone &zone, uint seed = 0);

#endif
