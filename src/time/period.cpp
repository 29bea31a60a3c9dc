/*
 * Holds a start, an end and two flags in a shared private object; the flags record whether the
 * period was built from a duration and whether that duration was in days. The end is computed at
 * construction, and duration() works back from the two date-times, with the flags choosing the
 * unit. Equality and the hash leave out the day flag, while the stream operators carry it.
 */
#include <tempora/period.h>

#include "time/datetimestream_p.h"

#include <QHash>
#include <QSharedData>

#include <utility>

namespace Tempora {

class PeriodPrivate : public QSharedData
{
public:
    QDateTime start;
    QDateTime end;
    bool hasDuration = false;
    bool dailyDuration = false;
};

Period::Period()
    : d(new PeriodPrivate)
{
}

Period::Period(const QDateTime &start, const QDateTime &end)
    : d(new PeriodPrivate)
{
    d->start = start;
    d->end = end;
}

Period::Period(const QDateTime &start, const Duration &duration)
    : d(new PeriodPrivate)
{
    d->start = start;
    d->end = duration.end(start);
    d->hasDuration = true;
    d->dailyDuration = duration.isDaily();
}

Period::Period(const Period &other) = default;

Period::~Period() = default;

Period &Period::operator=(const Period &other) = default;

Period::Period(Period &&other) noexcept = default;

Period &Period::operator=(Period &&other) noexcept = default;

bool Period::operator<(const Period &other) const
{
    // Orders by start alone, so periods with one start and different ends are unequal although
    // neither is less.
    return d->start < other.d->start;
}

bool Period::operator==(const Period &other) const
{
    return identical(d->start, other.d->start) && identical(d->end, other.d->end)
        && d->hasDuration == other.d->hasDuration;
}

bool Period::isValid() const
{
    return d->start.isValid();
}

QDateTime Period::start() const
{
    return d->start;
}

QDateTime Period::end() const
{
    return d->end;
}

bool Period::hasDuration() const
{
    return d->hasDuration;
}

Duration Period::duration() const
{
    if (d->hasDuration) {
        // The unit has to be passed on: without it, 86400 seconds from noon to noon in one zone
        // would come back as 1 day.
        return Duration(d->start, d->end, d->dailyDuration ? Duration::Days : Duration::Seconds);
    }
    return Duration(d->start, d->end);
}

Duration Period::duration(Duration::Type type) const
{
    return Duration(d->start, d->end, type);
}

void Period::shiftTimes(const QTimeZone &oldZone, const QTimeZone &newZone)
{
    if (oldZone.isValid() && newZone.isValid() && oldZone != newZone) {
        // toTimeZone keeps the instant and setTimeZone keeps the clock reading. Shifted from UTC
        // to a zone at +02:00, 10:00 UTC becomes 10:00 in that zone, which is two hours earlier as
        // an instant.
        d->start = d->start.toTimeZone(oldZone);
        d->start.setTimeZone(newZone);
        d->end = d->end.toTimeZone(oldZone);
        d->end.setTimeZone(newZone);
    }
}

QDataStream &operator<<(QDataStream &out, const Period &period)
{
    serializeQDateTimeAsHorolog(out, period.d->start);
    serializeQDateTimeAsHorolog(out, period.d->end);
    // The day flag goes out before the duration flag, and operator>> depends on that order.
    return out << period.d->dailyDuration << period.d->hasDuration;
}

QDataStream &operator>>(QDataStream &in, Period &period)
{
    deserializeHorologAsQDateTime(in, period.d->start);
    deserializeHorologAsQDateTime(in, period.d->end);
    return in >> period.d->dailyDuration >> period.d->hasDuration;
}

uint qHash(const Period &period, uint seed)
{
    if (period.hasDuration()) {
        // The hash of the pair (counted in days, length in seconds), always
        // taken in seconds: the day flag takes no part in equality, so it
        // must take none in the hash either.
        return ::qHash(std::make_pair(false, period.duration(Duration::Seconds).asSeconds()), seed);
    }
    return ::qHash(period.start().toString(Qt::TextDate) + period.end().toString(Qt::TextDate), seed);
}

bool identical(QDateTime a, QDateTime b)
{
    // Comparing date-times with == looks at the instant only, so 12:00 UTC equals 14:00 at +02:00;
    // the spec and zone checks tell such values apart.
    return a == b && a.timeSpec() == b.timeSpec() && a.timeZone() == b.timeZone();
}

} // namespace Tempora
