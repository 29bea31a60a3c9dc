// Reading dates, date-times and durations from libical values.

#include "formats/ical/icalconverter_p.h"

#include "time/datetimestream_p.h"

#include <tempora/icaltimezonecache.h>

#include <cctype>
#include <limits>

namespace Tempora {

namespace {

const QTimeZone &utcZone()
{
    // Built once: every UTC time read needs it.
    static const QTimeZone zone = QTimeZone::utc();
    return zone;
}

// The TZID parameter's text up to its first ";" (a quoted value may carry
// further parameters, such as RANGE=THISANDFUTURE); empty without one.
QByteArray tzidOf(icalproperty *property)
{
    if (!property) {
        return QByteArray();
    }
    icalparameter *parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    const char *text = parameter ? icalparameter_get_tzid(parameter) : nullptr;
    if (!text) {
        return QByteArray();
    }
    const QByteArray tzid(text);
    const int semicolon = tzid.indexOf(';');
    return semicolon < 0 ? tzid : tzid.left(semicolon);
}

bool isUtc(const icaltimetype &time)
{
    return icaltime_is_utc(time) || time.zone == icaltimezone_get_utc_timezone();
}

QDate dateOf(const icaltimetype &time)
{
    return QDate(time.year, time.month, time.day);
}

QTime timeOf(const icaltimetype &time)
{
    return time.is_date ? QTime(0, 0) : QTime(time.hour, time.minute, time.second);
}

icaltimetype timeOfProperty(icalproperty *property, bool *handled)
{
    *handled = true;
    switch (icalproperty_isa(property)) {
    case ICAL_COMPLETED_PROPERTY:
        return icalproperty_get_completed(property);
    case ICAL_CREATED_PROPERTY:
        return icalproperty_get_created(property);
    case ICAL_DTSTAMP_PROPERTY:
        return icalproperty_get_dtstamp(property);
    case ICAL_LASTMODIFIED_PROPERTY:
        return icalproperty_get_lastmodified(property);
    case ICAL_DTEND_PROPERTY:
        return icalproperty_get_dtend(property);
    case ICAL_DTSTART_PROPERTY:
        return icalproperty_get_dtstart(property);
    case ICAL_DUE_PROPERTY:
        return icalproperty_get_due(property);
    case ICAL_EXDATE_PROPERTY:
        return icalproperty_get_exdate(property);
    case ICAL_RECURRENCEID_PROPERTY:
        return icalproperty_get_recurrenceid(property);
    case ICAL_RDATE_PROPERTY: {
        const icaldatetimeperiodtype rdate = icalproperty_get_rdate(property);
        *handled = !icaltime_is_null_time(rdate.time);
        return rdate.time;
    }
    case ICAL_X_PROPERTY: {
        const char *name = icalproperty_get_x_name(property);
        const char *text = icalproperty_get_value_as_string(property);
        *handled = name && text && qstrcmp(name, "X-YAX-LIBVESK-DTRECURRENCE") == 0;
        return *handled ? icaltime_from_string(text) : icaltime_null_time();
    }
    default:
        *handled = false;
        return icaltime_null_time();
    }
}

bool alwaysUtc(icalproperty_kind kind)
{
    return kind == ICAL_COMPLETED_PROPERTY || kind == ICAL_CREATED_PROPERTY || kind == ICAL_DTSTAMP_PROPERTY
        || kind == ICAL_LASTMODIFIED_PROPERTY;
}

bool fitsInt(qint64 value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

// Two decimal digits at position, or -1.
int twoDigits(const QByteArray &text, int position)
{
    if (position + 2 > text.size() || !isdigit(uchar(text.at(position))) || !isdigit(uchar(text.at(position + 1)))) {
        return -1;
    }
    return (text.at(position) - '0') * 10 + (text.at(position + 1) - '0');
}

// The zone of a fixed-offset id as the writer gives it, "UTC+hh" or
// "UTC-hh:mm" (Qt names its offset zones so); invalid for any other text.
// Built from the offset alone, it touches no zone file.
QTimeZone fixedOffsetZone(const QByteArray &id)
{
    if (id.size() < 6 || !id.startsWith("UTC") || (id.at(3) != '+' && id.at(3) != '-')) {
        return QTimeZone();
    }
    const int hours = twoDigits(id, 4);
    int minutes = 0;
    if (id.size() == 9 && id.at(6) == ':') {
        minutes = twoDigits(id, 7);
    } else if (id.size() != 6) {
        return QTimeZone();
    }
    if (hours < 0 || hours > 14 || minutes < 0 || minutes > 59) {
        return QTimeZone();
    }
    const int offset = (hours * 3600 + minutes * 60) * (id.at(3) == '-' ? -1 : 1);
    return QTimeZone(offset);
}

} // namespace

QTimeZone ICalConverter::zoneFromTzid(const QByteArray &tzid, const QDate &date, ICalTimeZoneCache *cache)
{
    if (tzid.isEmpty()) {
        return QTimeZone();
    }
    if (cache) {
        // The date's midnight picks the phase of a cached zone; taken in UTC
        // rather than local time, it costs no lookup of the local zone (a
        // stat of the zone file per date-time read).
        const QTimeZone zone = cache->tzForTime(QDateTime(date, QTime(0, 0), Qt::UTC), tzid);
        // The cache has asked the system's zones already.
        return zone.isValid() ? zone : fixedOffsetZone(tzid);
    }
    // Never QTimeZone(tzid) directly: the id would name a file of the zone
    // database, so only ids the system lists are built.
    const QTimeZone system = timeZoneFromId(tzid);
    return system.isValid() ? system : fixedOffsetZone(tzid);
}

QDateTime ICalConverter::dateTimeFromIcal(
    icalproperty *property, const icaltimetype &time, ICalTimeZoneCache *cache, bool toUtc)
{
    const QDate date = dateOf(time);
    if (isUtc(time)) {
        return QDateTime(date, timeOf(time), utcZone());
    }
    const QTimeZone zone = zoneFromTzid(tzidOf(property), date, cache);
    const QDateTime result = zone.isValid() ? QDateTime(date, timeOf(time), zone) : QDateTime(date, timeOf(time));
    return toUtc ? result.toTimeSpec(Qt::UTC) : result;
}

QDateTime ICalConverter::dateTimeFromProperty(
    icalproperty *property, ICalTimeZoneCache *cache, bool toUtc, bool *isDate)
{
    if (!property) {
        return QDateTime();
    }
    bool handled = false;
    const icaltimetype time = timeOfProperty(property, &handled);
    if (!handled) {
        return QDateTime();
    }
    if (time.is_date) {
        if (isDate) {
            *isDate = true;
        }
        return QDateTime(dateOf(time), QTime(0, 0));
    }
    if (isDate) {
        *isDate = false;
    }
    return dateTimeFromIcal(property, time, cache, toUtc || alwaysUtc(icalproperty_isa(property)));
}

// Computed in 64 bits: a text such as P30000DT1S is 2.6e9 seconds, more than
// the 32-bit count of a duration holds; such a length is refused.
Duration ICalConverter::durationFromIcal(const icaldurationtype &duration, bool *ok)
{
    const qint64 seconds = qint64(duration.hours) * 3600 + qint64(duration.minutes) * 60 + qint64(duration.seconds);
    const qint64 days = qint64(duration.days) + 7 * qint64(duration.weeks);
    const bool daily = seconds == 0 && days != 0;
    qint64 value = daily ? days : days * 86400 + seconds;
    if (duration.is_neg) {
        value = -value;
    }
    // libical's marker of a text it could not read is no length either.
    const bool fits = fitsInt(value) && !icaldurationtype_is_bad_duration(duration);
    if (ok) {
        *ok = fits;
    }
    if (!fits) {
        return Duration(0, Duration::Seconds);
    }
    return Duration(int(value), daily ? Duration::Days : Duration::Seconds);
}

} // namespace Tempora
