#include <tempora/icaltimezonecache.h>

#include "time/datetimestream_p.h"

#include <algorithm>

namespace Tempora {

// The last transition strictly before dt, or a null date-time.
static QDateTime lastTransitionBefore(const QVector<QDateTime> &transitions, const QDateTime &dt)
{
    // Needs transitions in ascending order. With 10, 20 and 30, a dt of 20 gives 10 and a dt of 10
    // gives null.
    const auto after = std::lower_bound(transitions.cbegin(), transitions.cend(), dt);
    return after == transitions.cbegin() ? QDateTime() : *(after - 1);
}

class ICalTimeZoneCachePrivate
{
public:
    QTimeZone systemZone(const QByteArray &id) const;
    QTimeZone fixedZoneForOffset(int offset) const;

    QHash<QByteArray, ICalTimeZone> cache;
    // Lookups made once per id or offset: asking the system for zones by
    // name or by offset is far too slow to repeat for every date-time read.
    mutable QHash<QByteArray, QTimeZone> systemZones;
    mutable QHash<int, QTimeZone> fixedZones;
};

ICalTimeZoneCache::ICalTimeZoneCache()
    : d(std::make_unique<ICalTimeZoneCachePrivate>())
{
}

ICalTimeZoneCache::ICalTimeZoneCache(const ICalTimeZoneCache &other)
    : d(std::make_unique<ICalTimeZoneCachePrivate>(*other.d))
{
}

ICalTimeZoneCache::~ICalTimeZoneCache() = default;

ICalTimeZoneCache &ICalTimeZoneCache::operator=(const ICalTimeZoneCache &other)
{
    if (&other != this) {
        d = std::make_unique<ICalTimeZoneCachePrivate>(*other.d);
    }
    return *this;
}

void ICalTimeZoneCache::insert(const QByteArray &id, const ICalTimeZone &zone)
{
    d->cache.insert(id, zone);
}

QTimeZone ICalTimeZoneCache::tzForTime(const QDateTime &dt, const QByteArray &id) const
{
    const QTimeZone system = d->systemZone(id);
    if (system.isValid()) {
        return system;
    }
    const auto cached = d->cache.constFind(id);
    if (cached == d->cache.cend() || !cached->qZone.isValid()) {
        return QTimeZone();
    }
    const ICalTimeZone &zone = *cached;
    if (!zone.qZone.id().startsWith("UTC")) {
        return zone.qZone;
    }
    // A fixed-offset zone stands for the standard side only: in daylight
    // time the fixed zone of the daylight offset is used instead.
    const QDateTime standard = lastTransitionBefore(zone.standard.transitions, dt);
    if (!standard.isValid()) {
        return zone.qZone;
    }
    const QDateTime daylight = lastTransitionBefore(zone.daylight.transitions, dt);
    if (daylight.isValid() && daylight > standard) {
        const QTimeZone fixed = d->fixedZoneForOffset(zone.daylight.utcOffset);
        return fixed.isValid() ? fixed : zone.qZone;
    }
    return zone.qZone;
}

QTimeZone ICalTimeZoneCachePrivate::systemZone(const QByteArray &id) const
{
    const auto known = systemZones.constFind(id);
    if (known != systemZones.cend()) {
        return *known;
    }
    const QTimeZone zone = timeZoneFromId(id);
    systemZones.insert(id, zone);
    return zone;
}

QTimeZone ICalTimeZoneCachePrivate::fixedZoneForOffset(int offset) const
{
    const auto known = fixedZones.constFind(offset);
    if (known != fixedZones.cend()) {
        return *known;
    }
    QTimeZone fixed;
    const QList<QByteArray> ids = QTimeZone::availableTimeZoneIds(offset);
    const auto first = std::find_if(
        ids.cbegin(), ids.cend(), [](const QByteArray &candidate) { return candidate.startsWith("UTC"); });
    if (first != ids.cend()) {
        fixed = QTimeZone(*first);
    }
    fixedZones.insert(offset, fixed);
    return fixed;
}

} // namespace Tempora
