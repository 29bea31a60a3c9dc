// Reading VTIMEZONE components into the cache, and the earliest-date table.
#include "formats/ical/icaltimezoneparser_p.h"

#include <tempora/icaltimezoneparser.h>
#include <tempora/incidencebase.h>
#include <tempora/recurrencerule.h>

#include "formats/ical/icalconverter_p.h"
#include "time/datetimestream_p.h"
#include "time/logging_p.h"

#include <algorithm>

namespace Tempora {

namespace IcalTimeZones {

QDateTime transitionHorizon()
{
    static const QDateTime horizon(QDate::currentDate().addYears(20), QTime(0, 0), Qt::LocalTime);
    return horizon;
}

} // namespace IcalTimeZones

namespace {

using IcalTimeZones::MaxPhaseTransitions;
using IcalTimeZones::transitionHorizon;

// The system zone a TZID names: a zone the system lists, a fixed "UTC+hh:mm"
// offset, or the default zone of a Windows zone name. Only ids the system
// lists reach the zone database.
QTimeZone zoneOfTzid(const QByteArray &id)
{
    const QTimeZone known = timeZoneFromId(id);
    if (known.isValid()) {
        return known;
    }
    if (id.startsWith("UTC")) {
        const QTimeZone fixed = fixedZoneFromId(id);
        if (fixed.isValid()) {
            return fixed;
        }
    }
    const QByteArray ianaId = QTimeZone::windowsIdToDefaultIanaId(id);
    return ianaId.isEmpty() ? QTimeZone() : timeZoneFromId(ianaId);
}

// The wall-clock fields of a libical time as a UTC date-time (midnight for a
// date); null when they make no valid date-time.
QDateTime wallClock(const icaltimetype &time)
{
    const QDate date(time.year, time.month, time.day);
    const QTime clock = time.is_date ? QTime(0, 0) : QTime(time.hour, time.minute, time.second);
    if (!date.isValid() || !clock.isValid()) {
        return QDateTime();
    }
    return QDateTime(date, clock, Qt::UTC);
}

// Appends to transitions the UTC instants of an RRULE of a phase that starts
// at wallStart (wall-clock time) with the given from-offset, up to the
// horizon and at most limit of them. The rule runs on wall-clock time, so
// that its days are the zone's own days even where they differ from UTC's.
// Windows that double in length keep a dense rule from being expanded far
// beyond the limit.
void appendRuleTransitions(const icalrecurrencetype &recur, const QDateTime &wallStart, int fromOffset, int limit,
    QVector<QDateTime> &transitions)
{
    RecurrenceRule rule;
    rule.setStartDt(wallStart);
    ICalConverter::ruleFromIcal(recur, &rule);
    if (!icaltime_is_null_time(recur.until)) {
        // The UTC end, on the rule's wall-clock time line.
        rule.setEndDt(wallClock(recur.until).addSecs(fromOffset));
    }
    const QDateTime end = transitionHorizon().toUTC().addSecs(fromOffset);
    QDateTime from = wallStart;
    qint64 span = 3600;
    int added = 0;
    while (from <= end && added < limit) {
        const QDateTime to = std::min(from.addSecs(span), end);
        const QList<QDateTime> times = rule.timesInInterval(from, to);
        for (const QDateTime &time : times) {
            if (!time.isValid()) {
                return; // a count rule whose occurrences could not all be found
            }
            transitions.append(time.addSecs(-fromOffset).toUTC());
            if (++added == limit) {
                return;
            }
        }
        from = to.addSecs(1);
        span *= 2;
    }
}

// The UTC instant of an RDATE of a phase: a UTC value as it stands, any other
// as wall-clock time at the from-offset; a date takes the time of day of the
// phase's DTSTART.
QDateTime rdateInstant(const icalproperty *property, const QTime &startTime, int fromOffset)
{
    const icaldatetimeperiodtype value = icalproperty_get_rdate(property);
    const icaltimetype time = icaltime_is_null_time(value.time) ? value.period.start : value.time;
    QDateTime instant = wallClock(time);
    if (!instant.isValid()) {
        return QDateTime();
    }
    if (time.is_date) {
        instant.setTime(startTime);
    }
    return icaltime_is_utc(time) && !time.is_date ? instant : instant.addSecs(-fromOffset);
}

// The phase's TZNAME values, without the placeholder names some producers
// write instead of a real abbreviation.
QSet<QByteArray> phaseNames(icalcomponent *component, bool daylight)
{
    const char *placeholder = daylight ? "Daylight Time" : "Standard Time";
    QSet<QByteArray> names;
    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_TZNAME_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_TZNAME_PROPERTY)) {
        const char *name = icalproperty_get_tzname(property);
        if (name && qstrcmp(name, placeholder) != 0) {
            names.insert(QByteArray(name));
        }
    }
    return names;
}

void appendRules(icalcomponent *component, const QDateTime &wallStart, int fromOffset, ICalTimeZonePhase &phase)
{
    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype recur = icalproperty_get_rrule(property);
        if (!icaltime_is_null_time(recur.until) && !icaltime_is_utc(recur.until)) {
            qCWarning(logCategory) << "UNTIL in RRULE must be specified in UTC";
            continue;
        }
        const int room = MaxPhaseTransitions - phase.transitions.size();
        if (room > 0) {
            appendRuleTransitions(recur, wallStart, fromOffset, room, phase.transitions);
        }
    }
}

void appendRDates(icalcomponent *component, const QTime &startTime, int fromOffset, ICalTimeZonePhase &phase)
{
    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_RDATE_PROPERTY)) {
        const QDateTime instant = rdateInstant(property, startTime, fromOffset);
        if (instant.isValid()) {
            phase.transitions.append(instant);
        }
    }
}

} // namespace

ICalTimeZoneParser::ICalTimeZoneParser(ICalTimeZoneCache *cache)
    : mCache(cache)
{
}

void ICalTimeZoneParser::parse(icalcomponent *calendar)
{
    if (!calendar || !mCache) {
        return;
    }
    for (icalcomponent *child = icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT); child;
         child = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT)) {
        ICalTimeZone zone = parseTimeZone(child);
        if (zone.id.isEmpty()) {
            continue;
        }
        if (!zone.qZone.isValid()) {
            zone.qZone = resolveICalTimeZone(zone);
        }
        if (zone.qZone.isValid()) {
            mCache->insert(zone.id, zone);
        } else {
            qCWarning(logCategory) << "Failed to map" << zone.id << "to a known IANA timezone";
        }
    }
}

ICalTimeZone ICalTimeZoneParser::parseTimeZone(icalcomponent *vtimezone)
{
    ICalTimeZone zone;
    if (!vtimezone) {
        return zone;
    }
    if (icalproperty *tzid = icalcomponent_get_first_property(vtimezone, ICAL_TZID_PROPERTY)) {
        zone.id = QByteArray(icalproperty_get_tzid(tzid));
        zone.qZone = zoneOfTzid(zone.id);
        if (zone.qZone.isValid()) {
            return zone;
        }
    }
    for (icalcomponent *child = icalcomponent_get_first_component(vtimezone, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(vtimezone, ICAL_ANY_COMPONENT)) {
        const icalcomponent_kind kind = icalcomponent_isa(child);
        if (kind == ICAL_XDAYLIGHT_COMPONENT) {
            parsePhase(child, true, zone.daylight);
        } else if (kind == ICAL_XSTANDARD_COMPONENT) {
            parsePhase(child, false, zone.standard);
        } else {
            qCDebug(logCategory) << "Unknown component:" << int(kind);
        }
    }
    return zone;
}

bool ICalTimeZoneParser::parsePhase(icalcomponent *phase, bool daylight, ICalTimeZonePhase &result)
{
    if (!phase) {
        return false;
    }
    icalproperty *dtstart = icalcomponent_get_first_property(phase, ICAL_DTSTART_PROPERTY);
    icalproperty *offsetFrom = icalcomponent_get_first_property(phase, ICAL_TZOFFSETFROM_PROPERTY);
    icalproperty *offsetTo = icalcomponent_get_first_property(phase, ICAL_TZOFFSETTO_PROPERTY);
    const QDateTime wallStart = dtstart ? wallClock(icalproperty_get_dtstart(dtstart)) : QDateTime();
    if (!wallStart.isValid() || !offsetFrom || !offsetTo) {
        qCDebug(logCategory) << "DTSTART/TZOFFSETFROM/TZOFFSETTO missing";
        return false;
    }
    const int fromOffset = icalproperty_get_tzoffsetfrom(offsetFrom);
    result.abbrevs.unite(phaseNames(phase, daylight));
    result.utcOffset = icalproperty_get_tzoffsetto(offsetTo);
    result.transitions.append(wallStart.addSecs(-fromOffset));

    const bool recurs = icalcomponent_get_first_property(phase, ICAL_RRULE_PROPERTY)
        || icalcomponent_get_first_property(phase, ICAL_RDATE_PROPERTY);
    if (recurs) {
        appendRules(phase, wallStart, fromOffset, result);
        appendRDates(phase, wallStart.time(), fromOffset, result);
        std::sort(result.transitions.begin(), result.transitions.end());
        result.transitions.erase(
            std::unique(result.transitions.begin(), result.transitions.end()), result.transitions.end());
    }
    return true;
}

void ICalTimeZoneParser::updateTzEarliestDate(
    const QSharedPointer<IncidenceBase> &incidence, QHash<QTimeZone, QDateTime> *earliest)
{
    if (!incidence || !earliest) {
        return;
    }
    for (const auto role : { IncidenceBase::RoleStartTimeZone, IncidenceBase::RoleEndTimeZone }) {
        const QDateTime dateTime = incidence->dateTime(role);
        if (!dateTime.isValid() || dateTime.timeZone() == QTimeZone::utc()) {
            continue;
        }
        const QDateTime start = incidence->dtStart();
        const QTimeZone zone = start.timeZone();
        const auto entry = earliest->constFind(zone);
        if (entry == earliest->cend() || !entry->isValid() || start < *entry) {
            earliest->insert(zone, start);
        }
    }
}

} // namespace Tempora

uint qHash(const QTimeZone &zone, uint seed)
{
    return qHash(zone.id()) ^ seed;
}
