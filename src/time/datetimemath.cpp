/*
 * Moves or re-expresses date-times while keeping the zone, offset or time spec of a reference.
 * inZoneOf and atInstant work from an instant and pick the Qt conversion by the reference's time
 * spec. onDate and onDateAt change the wall clock of a copy instead, so the instant follows from
 * the zone.
 */
#include "time/datetimemath_p.h"

namespace Tempora::DateTimeMath {

QDateTime inZoneOf(const QDateTime &dateTime, const QDateTime &reference)
{
    switch (reference.timeSpec()) {
    case Qt::TimeZone:
        return dateTime.toTimeZone(reference.timeZone());
    case Qt::OffsetFromUTC:
        return dateTime.toOffsetFromUtc(reference.offsetFromUtc());
    // UTC and local time carry no zone or offset of their own, so the time spec alone is enough.
    default:
        return dateTime.toTimeSpec(reference.timeSpec());
    }
}

QDateTime atInstant(const QDateTime &reference, qint64 msecs)
{
    switch (reference.timeSpec()) {
    case Qt::TimeZone:
        return QDateTime::fromMSecsSinceEpoch(msecs, reference.timeZone());
    case Qt::OffsetFromUTC:
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, reference.offsetFromUtc());
    default:
        return QDateTime::fromMSecsSinceEpoch(msecs, reference.timeSpec());
    }
}

QDateTime onDate(const QDateTime &reference, const QDate &date)
{
    QDateTime result = reference;
    result.setDate(date);
    return result;
}

QDateTime onDateAt(const QDateTime &reference, const QDate &date, const QTime &time)
{
    QDateTime result = reference;
    result.setDate(date);
    result.setTime(time);
    return result;
}

QDateTime lastMillisecondOf(const QDate &date, const QTimeZone &zone)
{
    return QDateTime(date, QTime(23, 59, 59, 999), zone);
}

} // namespace Tempora::DateTimeMath
