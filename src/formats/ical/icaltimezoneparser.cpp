// Reading VTIMEZONE components into the cache, and the earliest-date table.
#include "formats/ical/icaltimezoneparser_p.h"

#include <tempora/icaltimezoneparser.h>
#include <tempora/incidencebase.h>
#include <tempora/recurrencerule.h>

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

// The libical weekday (Sunday 1 .. Saturday 7) as the rule's (Monday 1 .. Sunday 7).
short weekdayFromIcal(int weekday)
{
    return short((weekday + 5) % 7 + 1);
}

// The entries of a libical BY list, read up to its terminator and never past
// its capacity.
QList<int> byList(const short *values, int capacity)
{
    QList<int> list;
    for (int i = 0; i < capacity && values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        list.append(values[i]);
    }
    return list;
}

// Fills a rule from libical's structure; an UNTIL is taken as UTC.
void fillPhaseRule(const icalrecurrencetype &recur, RecurrenceRule *rule)
{
    static const RecurrenceRule::PeriodType periods[] = { RecurrenceRule::PeriodSecondly,
        RecurrenceRule::PeriodMinutely, RecurrenceRule::PeriodHourly, RecurrenceRule::PeriodDaily,
        RecurrenceRule::PeriodWeekly, RecurrenceRule::PeriodMonthly, RecurrenceRule::PeriodYearly };
    const int frequency = int(recur.freq);
    rule->setRecurrenceType(frequency >= ICAL_SECONDLY_RECURRENCE && frequency <= ICAL_YEARLY_RECURRENCE
            ? periods[frequency - ICAL_SECONDLY_RECURRENCE]
            : RecurrenceRule::PeriodNone);
    rule->setFrequency(recur.interval);
    if (icaltime_is_null_time(recur.until)) {
        rule->setDuration(recur.count != 0 ? recur.count : -1);
    } else {
        rule->setEndDt(wallClock(recur.until));
    }
    rule->setWeekStart(weekdayFromIcal(recur.week_start));
    const struct
    {
        const short *values;
        int capacity;
        void (RecurrenceRule::*set)(const QList<int> &);
    } lists[] = {
        { recur.by_second, ICAL_BY_SECOND_SIZE, &RecurrenceRule::setBySeconds },
        { recur.by_minute, ICAL_BY_MINUTE_SIZE, &RecurrenceRule::setByMinutes },
        { recur.by_hour, ICAL_BY_HOUR_SIZE, &RecurrenceRule::setByHours },
        { recur.by_month_day, ICAL_BY_MONTHDAY_SIZE, &RecurrenceRule::setByMonthDays },
        { recur.by_year_day, ICAL_BY_YEARDAY_SIZE, &RecurrenceRule::setByYearDays },
        { recur.by_week_no, ICAL_BY_WEEKNO_SIZE, &RecurrenceRule::setByWeekNumbers },
        { recur.by_month, ICAL_BY_MONTH_SIZE, &RecurrenceRule::setByMonths },
        { recur.by_set_pos, ICAL_BY_SETPOS_SIZE, &RecurrenceRule::setBySetPos },
    };
    for (const auto &list : lists) {
        const QList<int> values = byList(list.values, list.capacity);
        if (!values.isEmpty()) {
            (rule->*list.set)(values);
        }
    }
    QList<RecurrenceRule::WDayPos> days;
    for (int i = 0; i < ICAL_BY_DAY_SIZE && recur.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        days.append(RecurrenceRule::WDayPos(icalrecurrencetype_day_position(recur.by_day[i]),
            weekdayFromIcal(icalrecurrencetype_day_day_of_week(recur.by_day[i]))));
    }
    if (!days.isEmpty()) {
        rule->setByDays(days);
    }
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
    fillPhaseRule(recur, &rule);
    if (!icaltime_is_null_time(recur.until)) {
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
