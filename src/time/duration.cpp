/*
 * Implements a signed length of time held as one 32-bit count and a flag that says whether it
 * counts days or seconds. The unit matters when the length is applied: days follow the calendar,
 * seconds follow elapsed time. Arithmetic keeps the unit when both sides share it and falls back
 * to seconds when they differ. Intermediates are computed in 64 bits and clamped by saturated(),
 * so large results stop at the limits instead of wrapping.
 */
#include <tempora/duration.h>

#include <QTimeZone>

#include <limits>

namespace Tempora {

namespace {

constexpr qint64 SecondsPerDay = 86400;

// Clamps a 64-bit intermediate into the 32-bit range of a stored value.
int saturated(qint64 value)
{
    if (value > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (value < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return int(value);
}

// Complete days from start to end, truncated toward zero, with end seen in
// the zone of start.
int wholeDaysBetween(const QDateTime &start, const QDateTime &end)
{
    // Clock times can be compared below only when both are in the same zone.
    const QDateTime endInZone = end.toTimeZone(start.timeZone());
    qint64 days = start.daysTo(endInZone);
    if (days != 0) {
        // daysTo counts dates, not full days. Monday 10:00 to Wednesday 09:00 gives 2, and the
        // earlier end time reduces it to 1; the reverse direction gives -2 and becomes -1.
        if (start < endInZone && endInZone.time() < start.time()) {
            --days;
        } else if (!(start < endInZone) && endInZone.time() > start.time()) {
            ++days;
        }
    }
    return saturated(days);
}

} // namespace

class Duration::Private
{
public:
    // Widened before multiplying, because 24856 days are already 2147558400 seconds, more than an
    // int holds.
    qint64 seconds() const { return daily ? qint64(value) * SecondsPerDay : qint64(value); }

    int value = 0;
    bool daily = false;
};

Duration::Duration()
    : d(new Private)
{
}

Duration::Duration(const QDateTime &start, const QDateTime &end)
    : d(new Private)
{
    // Equal clock times in the same zone count as whole days, even when a daylight-saving change
    // makes one of those days 23 or 25 hours long.
    if (start.time() == end.time() && start.timeZone() == end.timeZone()) {
        d->value = saturated(start.daysTo(end));
        d->daily = true;
    } else {
        d->value = saturated(start.secsTo(end));
    }
}

Duration::Duration(const QDateTime &start, const QDateTime &end, Type type)
    : d(new Private)
{
    if (type == Days) {
        d->value = wholeDaysBetween(start, end);
        d->daily = true;
    } else {
        d->value = saturated(start.secsTo(end));
    }
}

Duration::Duration(int value, Type type)
    : d(new Private)
{
    d->value = value;
    d->daily = (type == Days);
}

Duration::Duration(const Duration &other)
    : d(new Private(*other.d))
{
}

Duration::~Duration()
{
    delete d;
}

Duration &Duration::operator=(const Duration &other)
{
    if (&other != this) {
        *d = *other.d;
    }
    return *this;
}

Duration::operator bool() const
{
    return d->value != 0;
}

bool Duration::isNull() const
{
    return d->value == 0;
}

bool Duration::operator==(const Duration &other) const
{
    return d->value == other.d->value && d->daily == other.d->daily;
}

bool Duration::operator<(const Duration &other) const
{
    if (d->daily == other.d->daily) {
        return d->value < other.d->value;
    }
    // Mixed units compare by length, so one day and 86400 seconds are neither less than the other,
    // although operator== tells them apart.
    return d->seconds() < other.d->seconds();
}

Duration &Duration::operator+=(const Duration &other)
{
    if (d->daily == other.d->daily) {
        d->value = saturated(qint64(d->value) + other.d->value);
    } else {
        // One day plus 3600 seconds becomes 90000 seconds, and the result no longer counts as
        // daily.
        d->value = saturated(d->seconds() + other.d->seconds());
        d->daily = false;
    }
    return *this;
}

Duration &Duration::operator-=(const Duration &other)
{
    return operator+=(-other);
}

Duration Duration::operator-() const
{
    // Negating the smallest int does not fit in an int; in 64 bits it does, and it is then clamped
    // to the largest.
    return Duration(saturated(-qint64(d->value)), d->daily ? Days : Seconds);
}

Duration &Duration::operator*=(int value)
{
    d->value = saturated(qint64(d->value) * value);
    return *this;
}

Duration &Duration::operator/=(int value)
{
    // Dividing by zero leaves the duration unchanged.
    if (value != 0) {
        d->value = saturated(qint64(d->value) / value);
    }
    return *this;
}

QDateTime Duration::end(const QDateTime &start) const
{
    // addDays keeps the clock time across a daylight-saving change, while addSecs moves by exact
    // elapsed time.
    return d->daily ? start.addDays(d->value) : start.addSecs(d->value);
}

Duration::Type Duration::type() const
{
    return d->daily ? Days : Seconds;
}

bool Duration::isDaily() const
{
    return d->daily;
}

int Duration::asSeconds() const
{
    return saturated(d->seconds());
}

int Duration::asDays() const
{
    // Seconds are truncated toward zero: 90000 gives 1 and -90000 gives -1.
    return d->daily ? d->value : int(d->value / SecondsPerDay);
}

int Duration::value() const
{
    return d->value;
}

QDataStream &operator<<(QDataStream &out, const Duration &duration)
{
    return out << qint32(duration.d->value) << duration.d->daily;
}

QDataStream &operator>>(QDataStream &in, Duration &duration)
{
    qint32 value = 0;
    bool daily = false;
    in >> value >> daily;
    // A failed read leaves the duration as it was.
    if (in.status() == QDataStream::Ok) {
        duration.d->value = value;
        duration.d->daily = daily;
    }
    return in;
}

} // namespace Tempora
