// Writing dates, date-times, durations and recurrence rules as libical values.

#include "formats/ical/icalconverter_p.h"

#include "time/logging_p.h"

#include <tempora/recurrencerule.h>

#include <QList>

#include <limits>

namespace Tempora {

namespace {

// Seconds in a day and in a week, the units durations are written in.
constexpr quint32 SecondsPerDay = 86400;
constexpr quint32 SecondsPerWeek = 7 * SecondsPerDay;

const QTimeZone &utcZone()
{
    // Built once: isUtcDateTime() runs for every date-time written.
    static const QTimeZone zone = QTimeZone::utc();
    return zone;
}

// libical's weekday (Sunday 1 to Saturday 7) of a weekday numbered Monday 1
// to Sunday 7. The remainder is taken non-negative, so any stored value
// gives a weekday libical can print.
int icalWeekday(int day)
{
    return (day % 7 + 7) % 7 + 1;
}

bool fitsRuleArray(int value)
{
    return value >= std::numeric_limits<short>::min() && value <= std::numeric_limits<short>::max()
        && value != ICAL_RECURRENCE_ARRAY_MAX;
}

// Copies the values in order into a libical list of the given capacity,
// keeping the last entry for the terminator, as libical's own printer reads
// no further. A value that a 16-bit entry cannot hold is left out rather
// than wrapped into some other value; so is one equal to the terminator,
// which would hide every later entry. Values beyond the capacity are dropped.
void fillRuleArray(short *array, int capacity, const QList<int> &values)
{
    int count = 0;
    for (int value : values) {
        if (count == capacity - 1) {
            break;
        }
        if (fitsRuleArray(value)) {
            array[count++] = short(value);
        }
    }
    array[count] = ICAL_RECURRENCE_ARRAY_MAX;
}

// The BYDAY entries in libical's encoding: weekday + 8 x position, negated
// for a position counted from the end.
void fillByDays(short *array, int capacity, const QList<RecurrenceRule::WDayPos> &days)
{
    QList<int> encoded;
    encoded.reserve(days.size());
    for (const RecurrenceRule::WDayPos &day : days) {
        const qint64 magnitude = icalWeekday(day.day()) + 8 * qAbs(qint64(day.pos()));
        if (magnitude <= std::numeric_limits<short>::max()) {
            encoded.append(int(day.pos() < 0 ? -magnitude : magnitude));
        }
    }
    fillRuleArray(array, capacity, encoded);
}

icalrecurrencetype_frequency icalFrequency(RecurrenceRule::PeriodType type)
{
    switch (type) {
    case RecurrenceRule::PeriodSecondly:
        return ICAL_SECONDLY_RECURRENCE;
    case RecurrenceRule::PeriodMinutely:
        return ICAL_MINUTELY_RECURRENCE;
    case RecurrenceRule::PeriodHourly:
        return ICAL_HOURLY_RECURRENCE;
    case RecurrenceRule::PeriodDaily:
        return ICAL_DAILY_RECURRENCE;
    case RecurrenceRule::PeriodWeekly:
        return ICAL_WEEKLY_RECURRENCE;
    case RecurrenceRule::PeriodMonthly:
        return ICAL_MONTHLY_RECURRENCE;
    case RecurrenceRule::PeriodYearly:
        return ICAL_YEARLY_RECURRENCE;
    default:
        return ICAL_NO_RECURRENCE;
    }
}

void setRuleEnd(icalrecurrencetype &recurrence, const RecurrenceRule &rule)
{
    const int duration = rule.duration();
    if (duration > 0) {
        recurrence.count = duration;
        return;
    }
    if (duration == -1) {
        return;
    }
    const QDateTime end = rule.endDt();
    if (!end.isValid()) {
        return;
    }
    recurrence.until = rule.allDay() ? ICalConverter::dateToIcal(end.date())
                                     : ICalConverter::dateTimeToIcal(end.toTimeSpec(Qt::UTC));
}

bool convertsToUtc(icalproperty_kind kind)
{
    return kind == ICAL_CREATED_PROPERTY || kind == ICAL_DTSTAMP_PROPERTY || kind == ICAL_LASTMODIFIED_PROPERTY;
}

icalproperty *newPropertyOfKind(icalproperty_kind kind, const icaltimetype &value)
{
    switch (kind) {
    case ICAL_CREATED_PROPERTY:
        return icalproperty_new_created(value);
    case ICAL_DTEND_PROPERTY:
        return icalproperty_new_dtend(value);
    case ICAL_DTSTAMP_PROPERTY:
        return icalproperty_new_dtstamp(value);
    case ICAL_DTSTART_PROPERTY:
        return icalproperty_new_dtstart(value);
    case ICAL_DUE_PROPERTY:
        return icalproperty_new_due(value);
    case ICAL_EXDATE_PROPERTY:
        return icalproperty_new_exdate(value);
    case ICAL_LASTMODIFIED_PROPERTY:
        return icalproperty_new_lastmodified(value);
    case ICAL_RECURRENCEID_PROPERTY:
        return icalproperty_new_recurrenceid(value);
    case ICAL_RDATE_PROPERTY: {
        icaldatetimeperiodtype rdate;
        rdate.time = value;
        rdate.period = icalperiodtype_null_period();
        return icalproperty_new_rdate(rdate);
    }
    case ICAL_X_PROPERTY: {
        icalproperty *property = icalproperty_new(ICAL_X_PROPERTY);
        icalproperty_set_value(property, icalvalue_new_datetime(value));
        return property;
    }
    default:
        return nullptr;
    }
}

} // namespace

icaltimetype ICalConverter::dateToIcal(const QDate &date)
{
    icaltimetype value = icaltime_null_time();
    value.is_date = 1;
    value.year = date.year();
    value.month = date.month();
    value.day = date.day();
    return value;
}

icaltimetype ICalConverter::dateTimeToIcal(const QDateTime &dateTime, bool dateOnly)
{
    if (dateOnly) {
        return dateToIcal(dateTime.date());
    }
    icaltimetype value = icaltime_null_time();
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    value.year = date.year();
    value.month = date.month();
    value.day = date.day();
    value.hour = time.hour();
    value.minute = time.minute();
    value.second = time.second();
    if (isUtcDateTime(dateTime)) {
        value.zone = icaltimezone_get_utc_timezone();
    }
    return value;
}

bool ICalConverter::isUtcDateTime(const QDateTime &dateTime)
{
    switch (dateTime.timeSpec()) {
    case Qt::UTC:
        return true;
    case Qt::OffsetFromUTC:
        return dateTime.offsetFromUtc() == 0;
    case Qt::TimeZone:
        return dateTime.timeZone() == utcZone();
    default:
        return false;
    }
}

icalproperty *ICalConverter::newDateTimeProperty(
    icalproperty_kind kind, const QDateTime &dateTime, QVector<QTimeZone> *usedZones)
{
    // An invalid date-time has no text libical could read back.
    if (!dateTime.isValid()) {
        return nullptr;
    }
    const QDateTime value = convertsToUtc(kind) ? dateTime.toTimeSpec(Qt::UTC) : dateTime;
    icalproperty *property = newPropertyOfKind(kind, dateTimeToIcal(value));
    if (property) {
        addTimeZoneParameter(property, value, usedZones);
    }
    return property;
}

// Floating and UTC values carry no TZID; any other value names its zone
// (for a fixed offset, Qt's offset zone "UTC+hh:mm"), which joins the list.
void ICalConverter::addTimeZoneParameter(
    icalproperty *property, const QDateTime &dateTime, QVector<QTimeZone> *usedZones)
{
    if (dateTime.timeSpec() == Qt::LocalTime || isUtcDateTime(dateTime)) {
        return;
    }
    const QTimeZone zone = dateTime.timeZone();
    if (!zone.isValid()) {
        return;
    }
    icalproperty_add_parameter(property, icalparameter_new_tzid(zone.id().constData()));
    if (usedZones && !usedZones->contains(zone)) {
        usedZones->append(zone);
    }
}

icaldurationtype ICalConverter::durationToIcal(const Duration &duration)
{
    icaldurationtype result = icaldurationtype_null_duration();
    const int value = duration.value();
    result.is_neg = value < 0 ? 1 : 0;
    // Taken in unsigned arithmetic, so the most negative value has a magnitude too.
    const quint32 magnitude = value < 0 ? 0u - quint32(value) : quint32(value);
    if (duration.isDaily()) {
        if (magnitude % 7 == 0) {
            result.weeks = magnitude / 7;
        } else {
            result.days = magnitude;
        }
    } else if (magnitude % SecondsPerWeek == 0) {
        result.weeks = magnitude / SecondsPerWeek;
    } else {
        result.days = magnitude / SecondsPerDay;
        result.hours = (magnitude % SecondsPerDay) / 3600;
        result.minutes = (magnitude % 3600) / 60;
        result.seconds = magnitude % 60;
    }
    return result;
}

icalrecurrencetype ICalConverter::ruleToIcal(RecurrenceRule *rule)
{
    icalrecurrencetype recurrence;
    icalrecurrencetype_clear(&recurrence);
    if (!rule) {
        return recurrence;
    }
    recurrence.freq = icalFrequency(rule->recurrenceType());
    if (recurrence.freq == ICAL_NO_RECURRENCE) {
        qCDebug(logCategory) << "no recurrence";
    }
    fillRuleArray(recurrence.by_second, ICAL_BY_SECOND_SIZE, rule->bySeconds());
    fillRuleArray(recurrence.by_minute, ICAL_BY_MINUTE_SIZE, rule->byMinutes());
    fillRuleArray(recurrence.by_hour, ICAL_BY_HOUR_SIZE, rule->byHours());
    fillByDays(recurrence.by_day, ICAL_BY_DAY_SIZE, rule->byDays());
    fillRuleArray(recurrence.by_month_day, ICAL_BY_MONTHDAY_SIZE, rule->byMonthDays());
    fillRuleArray(recurrence.by_year_day, ICAL_BY_YEARDAY_SIZE, rule->byYearDays());
    fillRuleArray(recurrence.by_week_no, ICAL_BY_WEEKNO_SIZE, rule->byWeekNumbers());
    fillRuleArray(recurrence.by_month, ICAL_BY_MONTH_SIZE, rule->byMonths());
    fillRuleArray(recurrence.by_set_pos, ICAL_BY_SETPOS_SIZE, rule->bySetPos());
    recurrence.week_start = icalrecurrencetype_weekday(icalWeekday(rule->weekStart()));
    if (rule->frequency() > 1) {
        // libical keeps the interval in 16 bits.
        recurrence.interval = short(qMin(rule->frequency(), int(std::numeric_limits<short>::max())));
    }
    setRuleEnd(recurrence, *rule);
    return recurrence;
}

} // namespace Tempora
