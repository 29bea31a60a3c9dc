#ifndef TEMPORA_ICALTIMEZONEPARSER_P_H
#define TEMPORA_ICALTIMEZONEPARSER_P_H

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>
#include <QVector>

#include <libical/ical.h>

namespace Tempora {
namespace IcalTimeZones {

// The most transitions the RRULEs of a VTIMEZONE phase may add to it: a
// yearly rule from the year 1 reaches the horizon with about 2050, while a
// dense rule (every second, or long BY lists) is cut off here.
constexpr int MaxPhaseTransitions = 5000;

// 00:00 local time of today plus 20 years, fixed on first use: reading of
// RRULEs and writing of transitions stop there.
QDateTime transitionHorizon();

// One change of a zone's offset as a VTIMEZONE writes it.
struct ZoneTransition
{
    QDateTime utc;
    int offset = 0;
    int daylightOffset = 0;
    QByteArray abbreviation;
    // The offset in force just before.
    int fromOffset = 0;
};

// A phase component as written, with its last change: the components of a
// VTIMEZONE are put in order of their last change, so that the STANDARD
// component a reader meets last is the zone's current standard phase.
struct PhaseComponent
{
    icalcomponent *component = nullptr;
    QDateTime lastChange;
    // An endless RRULE: the phase goes on past every listed change.
    bool endless = false;
};

// Appends to components the phase components of a group of transitions that
// share their offsets (all of the zone's transitions with that from-offset,
// offset and daylight-saving offset, in order): yearly RRULEs where they
// follow a yearly pattern, RDATEs elsewhere. listEnd is the last of all the
// transitions listed for the zone: a pattern the zone keeps beyond it gives
// an endless RRULE.
void writePhaseGroup(QVector<PhaseComponent> *components, const QTimeZone &zone, const QVector<ZoneTransition> &group,
    const QDateTime &listEnd);

// A floating libical date-time of the wall-clock fields of local.
icaltimetype floatingTime(const QDateTime &local);

} // namespace IcalTimeZones
} // namespace Tempora

#endif
