/*
 * Resolves a time zone id at a given moment to a QTimeZone. A zone the system knows by that id
 * wins; otherwise the zone stored through insert is used, and if that one has a fixed UTC offset,
 * its transitions decide between it and a fixed zone of the daylight offset. The id and offset
 * lookups are remembered in maps that the const methods fill.
 */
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

ICalTimeZoneCache::ICalTimeZoneCache() = default;

void ICalTimeZoneCache::insert(const QByteArray &id, const ICalTimeZone &zone)
{
    m_cache.insert(id, zone);
}

QTimeZone ICalTimeZoneCache::tzForTime(const QDateTime &dt, const QByteArray &id) const
{
    const QTimeZone system = systemZone(id);
    if (system.isValid()) {
        return system;
    }
    const auto cached = m_cache.constFind(id);
    if (cached == m_cache.cend() || !cached->qZone.isValid()) {
        return QTimeZone();
    }
    const ICalTimeZone &zone = *cached;
    if (!zone.qZone.id().startsWith("UTC")) {
        return zone.qZone;
    }
    // A fixed-offset zone stands for the standard side only: in daylight
    // time the fixed zone of the daylight offset is used instead.
    const QDateTime standard = lastTransitionBefore(zone.standard.transitions, dt);
    // Without a standard transition before dt, the daylight ones are not consulted.
    if (!standard.isValid()) {
        return zone.qZone;
    }
    const QDateTime daylight = lastTransitionBefore(zone.daylight.transitions, dt);
    if (daylight.isValid() && daylight > standard) {
        const QTimeZone fixed = fixedZoneForOffset(zone.daylight.utcOffset);
        return fixed.isValid() ? fixed : zone.qZone;
    }
    return zone.qZone;
}

QTimeZone ICalTimeZoneCache::systemZone(const QByteArray &id) const
{
    const auto known = m_systemZones.constFind(id);
    if (known != m_systemZones.cend()) {
        return *known;
    }
    const QTimeZone zone = timeZoneFromId(id);
    // An invalid zone is stored too, so an unknown id is not looked up again.
    m_systemZones.insert(id, zone);
    return zone;
}

QTimeZone ICalTimeZoneCache::fixedZoneForOffset(int offset) const
{
    const auto known = m_fixedZones.constFind(offset);
    if (known != m_fixedZones.cend()) {
        return *known;
    }
    // Stays invalid, and is remembered so, when no id of this offset starts with UTC; tzForTime
    // then falls back to the stored zone.
    QTimeZone fixed;
    const QList<QByteArray> ids = QTimeZone::availableTimeZoneIds(offset);
    const auto first = std::find_if(
        ids.cbegin(), ids.cend(), [](const QByteArray &candidate) { return candidate.startsWith("UTC"); });
    if (first != ids.cend()) {
        fixed = QTimeZone(*first);
    }
    m_fixedZones.insert(offset, fixed);
    return fixed;
}

} // namespace Tempora
