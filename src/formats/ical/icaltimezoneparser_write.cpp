// Writing a system zone as a VTIMEZONE.
#include "formats/ical/icaltimezoneparser_p.h"

#include <tempora/icaltimezoneparser.h>

#include <algorithm>

namespace Tempora {

namespace {

using IcalTimeZones::ZoneTransition;

// The instant from which a VTIMEZONE describes the zone: the earliest date
// it is needed for, or 1970 when none is given.
QDateTime describedFrom(const QDateTime &earliest)
{
    return earliest.isValid() ? earliest.toUTC() : QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
}

// The zone's transitions from `from` up to the horizon, led by the last one
// before `from`, which sets the offset in force there. Each from-offset is
// the previous transition's offset, and the first one the zone's own offset
// just before it.
QVector<ZoneTransition> writtenTransitions(const QTimeZone &zone, const QDateTime &from)
{
    QTimeZone::OffsetDataList list = zone.transitions(from, IcalTimeZones::transitionHorizon());
    const QTimeZone::OffsetData before = zone.previousTransition(from);
    if (before.atUtc.isValid()) {
        list.prepend(before);
    }
    QVector<ZoneTransition> transitions;
    transitions.reserve(list.size());
    for (const QTimeZone::OffsetData &data : qAsConst(list)) {
        ZoneTransition transition;
        transition.utc = data.atUtc.toUTC();
        transition.offset = data.offsetFromUtc;
        transition.daylightOffset = data.daylightTimeOffset;
        transition.abbreviation = data.abbreviation.toUtf8();
        transition.fromOffset
            = transitions.isEmpty() ? zone.offsetFromUtc(transition.utc.addSecs(-1)) : transitions.last().offset;
        transitions.append(transition);
    }
    return transitions;
}

bool sameGroup(const ZoneTransition &a, const ZoneTransition &b)
{
    return a.offset == b.offset && a.daylightOffset == b.daylightOffset && a.fromOffset == b.fromOffset;
}

// Splits the transitions into groups of equal offsets, in order of their
// first transition. Transitions that change no offset are left out.
QVector<QVector<ZoneTransition>> phaseGroups(const QVector<ZoneTransition> &transitions)
{
    QVector<QVector<ZoneTransition>> groups;
    QVector<bool> used(transitions.size(), false);
    for (int i = 0; i < transitions.size(); ++i) {
        if (used.at(i)) {
            continue;
        }
        const ZoneTransition &first = transitions.at(i);
        QVector<ZoneTransition> group;
        for (int j = i; j < transitions.size(); ++j) {
            if (!used.at(j) && sameGroup(first, transitions.at(j))) {
                used[j] = true;
                group.append(transitions.at(j));
            }
        }
        if (first.offset != first.fromOffset) {
            groups.append(group);
        }
    }
    return groups;
}

// The one STANDARD phase of a zone whose offset never changes in the
// described span: a VTIMEZONE needs at least one phase.
icalcomponent *constantPhase(const QTimeZone &zone, const QDateTime &from)
{
    const int offset = zone.offsetFromUtc(from);
    icalcomponent *phase = icalcomponent_new(ICAL_XSTANDARD_COMPONENT);
    icalcomponent_add_property(phase, icalproperty_new_dtstart(IcalTimeZones::floatingTime(from.addSecs(offset))));
    icalcomponent_add_property(phase, icalproperty_new_tzoffsetfrom(offset));
    icalcomponent_add_property(phase, icalproperty_new_tzoffsetto(offset));
    const QByteArray name = zone.abbreviation(from).toUtf8();
    if (!name.isEmpty()) {
        icalcomponent_add_property(phase, icalproperty_new_tzname(name.constData()));
    }
    return phase;
}

} // namespace

icalcomponent *ICalTimeZoneParser::icalcomponentFromQTimeZone(const QTimeZone &zone, const QDateTime &earliest)
{
    if (!zone.isValid()) {
        return nullptr;
    }
    icalcomponent *vtimezone = icalcomponent_new(ICAL_VTIMEZONE_COMPONENT);
    icalcomponent_add_property(vtimezone, icalproperty_new_tzid(zone.id().constData()));
    const QDateTime from = describedFrom(earliest);
    const QVector<ZoneTransition> transitions = writtenTransitions(zone, from);
    const auto groups = phaseGroups(transitions);
    QVector<IcalTimeZones::PhaseComponent> components;
    for (const QVector<ZoneTransition> &group : groups) {
        IcalTimeZones::writePhaseGroup(&components, zone, group, transitions.last().utc);
    }
    std::stable_sort(components.begin(), components.end(),
        [](const auto &a, const auto &b) { return a.endless != b.endless ? b.endless : a.lastChange < b.lastChange; });
    for (const IcalTimeZones::PhaseComponent &phase : qAsConst(components)) {
        icalcomponent_add_component(vtimezone, phase.component);
    }
    if (icalcomponent_count_components(vtimezone, ICAL_ANY_COMPONENT) == 0) {
        icalcomponent_add_component(vtimezone, constantPhase(zone, from));
    }
    return vtimezone;
}

icaltimezone *ICalTimeZoneParser::icaltimezoneFromQTimeZone(const QTimeZone &zone, const QDateTime &earliest)
{
    icalcomponent *vtimezone = icalcomponentFromQTimeZone(zone, earliest);
    if (!vtimezone) {
        return nullptr;
    }
    icaltimezone *result = icaltimezone_new();
    if (!icaltimezone_set_component(result, vtimezone)) {
        icalcomponent_free(vtimezone);
        icaltimezone_free(result, 1);
        return nullptr;
    }
    return result;
}

QByteArray ICalTimeZoneParser::vcaltimezoneFromQTimeZone(const QTimeZone &zone, const QDateTime &earliest)
{
    icalcomponent *vtimezone = icalcomponentFromQTimeZone(zone, earliest);
    if (!vtimezone) {
        return QByteArray();
    }
    const QByteArray text(icalcomponent_as_ical_string(vtimezone));
    icalcomponent_free(vtimezone);
    icalmemory_free_ring();
    return text;
}

} // namespace Tempora
