#ifndef TEMPORA_ICALTIMEZONECACHE_H
#define TEMPORA_ICALTIMEZONECACHE_H

#include <tempora/tempora_export.h>

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QTimeZone>
#include <QVector>

#include <memory>

namespace Tempora {

class ICalTimeZoneCachePrivate;

// One STANDARD or DAYLIGHT side of a parsed VTIMEZONE.
struct ICalTimeZonePhase
{
    // The TZNAME values of the phase's components.
    QSet<QByteArray> abbrevs;
    // TZOFFSETTO in seconds: the offset from UTC while the phase is in force.
    int utcOffset = 0;
    // The UTC instants at which the phase begins, sorted ascending without
    // duplicates.
    QVector<QDateTime> transitions;
};

// One parsed VTIMEZONE and the system zone that stands for it.
struct ICalTimeZone
{
    QByteArray id;
    // Invalid when no system zone was found.
    QTimeZone qZone;
    ICalTimeZonePhase standard;
    ICalTimeZonePhase daylight;
};

/**
 * The VTIMEZONE definitions of one iCalendar text, by TZID. A cache nobody
 * has filled answers every lookup from the system's own zones.
 */
class TEMPORA_EXPORT ICalTimeZoneCache
{
public:
    ICalTimeZoneCache();
    ICalTimeZoneCache(const ICalTimeZoneCache &other);
    ~ICalTimeZoneCache();
    ICalTimeZoneCache &operator=(const ICalTimeZoneCache &other);

    // Stores the zone under id, replacing an earlier one.
    void insert(const QByteArray &id, const ICalTimeZone &zone);

    // The zone for a date-time written with TZID id: the system zone of that
    // id when there is one, else the cached zone's system zone (for a
    // fixed-offset "UTC..." zone, the one of the phase in force at dt), else
    // an invalid zone.
    QTimeZone tzForTime(const QDateTime &dt, const QByteArray &id) const;

private:
    std::unique_ptr<ICalTimeZoneCachePrivate> d;
};

} // namespace Tempora

#endif
