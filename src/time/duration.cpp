/*
 * Stores a span of time as one 32-bit count and a flag that says whether the count is in days or
 * seconds. Arithmetic is done in 64 bits and clamped back, so overflow stops at the int limits
 * instead of wrapping. Two day counts stay in days, while mixed units are brought to seconds
 * first. The flag also decides how end() moves a date-time.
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
    const QDateTime endInZone = end.toTimeZone(start.timeZone());
    qint64 days = start.daysTo(endInZone);
    if (days != 0) {
        // daysTo counts calendar dates, so an unfinished last day is taken back: from the 1st at
        // 18:00 to the 3rd at 09:00 it gives 2, and 09:00 being before 18:00 makes that 1. The
        // other branch mirrors this for an end before the start.
        if (start < endInZone && endInZone.time() < start.time()) {
            --days;
        } else if (!(start < endInZone) && endInZone.time() > start.time()) {
            ++days;
        }
    }
    return saturated(days);
}

// The length in seconds of a value counted in days or seconds.
qint64 secondsOf(int value, bool daily)
{
    return daily ? qint64(value) * SecondsPerDay : qint64(value);
}

} // namespace

Duration::Duration() = default;

Duration::Duration(const QDateTime &start, const QDateTime &end)
{
    // Equal clock times in one zone count as days even across a clock change, where the seconds
    // between them are no multiple of 86400.
    if (start.time() == end.time() && start.timeZone() == end.timeZone()) {
        m_value = saturated(start.daysTo(end));
        m_daily = true;
    } else {
        m_value = saturated(start.secsTo(end));
    }
}

Duration::Duration(const QDateTime &start, const QDateTime &end, Type type)
{
    if (type == Days) {
        m_value = wholeDaysBetween(start, end);
        m_daily = true;
    } else {
        m_value = saturated(start.secsTo(end));
    }
}

Duration::Duration(int value, Type type)
{
    m_value = value;
    m_daily = (type == Days);
}

Duration::operator bool() const
{
    return m_value != 0;
}

bool Duration::isNull() const
{
    return m_value == 0;
}

bool Duration::operator==(const Duration &other) const
{
    return m_value == other.m_value && m_daily == other.m_daily;
}

bool Duration::operator<(const Duration &other) const
{
    if (m_daily == other.m_daily) {
        return m_value < other.m_value;
    }
    // Two days compare as 172800 seconds. One day and 86400 seconds are unequal for operator==,
    // yet neither is less than the other.
    return secondsOf(m_value, m_daily) < secondsOf(other.m_value, other.m_daily);
}

Duration &Duration::operator+=(const Duration &other)
{
    if (m_daily == other.m_daily) {
        m_value = saturated(qint64(m_value) + other.m_value);
    } else {
        m_value = saturated(secondsOf(m_value, m_daily) + secondsOf(other.m_value, other.m_daily));
        // Mixed units leave a value in seconds: 1 day plus 3600 seconds becomes 90000 seconds.
        m_daily = false;
    }
    return *this;
}

Duration &Duration::operator-=(const Duration &other)
{
    return operator+=(-other);
}

Duration Duration::operator-() const
{
    // Widened before negating because the lowest int has no positive counterpart; -2147483648
    // becomes 2147483647.
    return Duration(saturated(-qint64(m_value)), m_daily ? Days : Seconds);
}

Duration &Duration::operator*=(int value)
{
    m_value = saturated(qint64(m_value) * value);
    return *this;
}

Duration &Duration::operator/=(int value)
{
    // Dividing by zero leaves the value as it is. Otherwise the quotient is cut toward zero, so -7
    // / 2 gives -3.
    if (value != 0) {
        m_value = saturated(qint64(m_value) / value);
    }
    return *this;
}

QDateTime Duration::end(const QDateTime &start) const
{
    // addDays keeps the clock time and addSecs counts elapsed time, so across a clock change 1 day
    // and 86400 seconds end at different times.
    return m_daily ? start.addDays(m_value) : start.addSecs(m_value);
}

Duration::Type Duration::type() const
{
    return m_daily ? Days : Seconds;
}

bool Duration::isDaily() const
{
    return m_daily;
}

int Duration::asSeconds() const
{
    // 24855 days still fit as 2147472000 seconds; from 24856 days on the result is clamped.
    return saturated(secondsOf(m_value, m_daily));
}

int Duration::asDays() const
{
    return m_daily ? m_value : int(m_value / SecondsPerDay);
}

int Duration::value() const
{
    return m_value;
}

QDataStream &operator<<(QDataStream &out, const Duration &duration)
{
    return out << qint32(duration.m_value) << duration.m_daily;
}

QDataStream &operator>>(QDataStream &in, Duration &duration)
{
    qint32 value = 0;
    bool daily = false;
    in >> value >> daily;
    // A failed read leaves the target untouched.
    if (in.status() == QDataStream::Ok) {
        duration.m_value = value;
        duration.m_daily = daily;
    }
    return in;
}

} // namespace Tempora
