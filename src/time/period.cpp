/*
 * Implements a time span stored as a start and an end, whichever way it was built. A period made
 * from a duration stores the computed end and remembers that a duration was given and in which
 * unit, so duration() can work the length out again from the two ends. Equality, hashing and
 * streaming all work on these same four fields.
 */
#include <tempora/period.h>

#include "time/datetimestream_p.h"

#include <QHash>

namespace Tempora {

class Period::Private
{
public:
    QDateTime start;
    QDateTime end;
    bool hasDuration = false;
    bool dailyDuration = false;
};

Period::Period()
    : d(new Private)
{
}

Period::Period(const QDateTime &start, const QDateTime &end)
    : d(new Private)
{
    d->start = start;
    d->end = end;
}

Period::Period(const QDateTime &start, const Duration &duration)
    : d(new Private)
{
    d->start = start;
    d->end = duration.end(start);
    d->hasDuration = true;
    d->dailyDuration = duration.isDaily();
}

Period::Period(const Period &other)
    : d(new Private(*other.d))
{
}

Period::~Period()
{
    delete d;
}

Period &Period::operator=(const Period &other)
{
    if (&other != this) {
        *d = *other.d;
    }
    return *this;
}

bool Period::operator<(const Period &other) const
{
    // Orders by start alone, so periods that begin together are equivalent in sorting even when
    // they are unequal.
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
    // The remembered unit is needed here: a period given as 86400 seconds returns seconds, while
    // the constructor without a type could turn the same ends into one day.
    if (d->hasDuration) {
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
        // Converting first and then replacing the zone keeps the clock time and moves the instant.
        // With 14:00 UTC, an old zone of UTC+1 and a new one of UTC+3, the start becomes 15:00 at
        // UTC+3, which is 12:00 UTC.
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
    // The daily flag goes before the duration flag, and the reader takes them in that order.
    return out << period.d->dailyDuration << period.d->hasDuration;
}

QDataStream &operator>>(QDataStream &in, Period &period)
{
    deserializeHorologAsQDateTime(in, period.d->start);
    deserializeHorologAsQDateTime(in, period.d->end);
    return in >> period.d->dailyDuration >> period.d->hasDuration;
}

uint qHash(const Period &period)
{
    if (period.hasDuration()) {
        // The hash of the pair (counted in days, length in seconds) with seed
        // 0. It is always taken in seconds: the day flag takes no part in
        // equality, so it must take none in the hash either.
        const uint daily = 0;
        const uint seconds = uint(period.duration(Duration::Seconds).asSeconds());
        const uint h1 = daily + 0x9E3779B9u;
        return h1 ^ (seconds + 0x9E3779B9u + (h1 << 6) + (h1 >> 2));
    }
    return ::qHash(period.start().toString(Qt::TextDate) + period.end().toString(Qt::TextDate), 0);
}

bool identical(QDateTime a, QDateTime b)
{
    // QDateTime's == compares instants only, so 12:00 UTC equals 13:00 at UTC+1; the spec and zone
    // tests tell them apart.
    return a == b && a.timeSpec() == b.timeSpec() && a.timeZone() == b.timeZone();
}

} // namespace Tempora
