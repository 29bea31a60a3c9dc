// Single incidences as text, and the text of recurrence rules and durations.
#include <tempora/exception.h>
#include <tempora/icalformat.h>
#include <tempora/icaltimezonecache.h>
#include <tempora/icaltimezoneparser.h>
#include <tempora/incidence.h>
#include <tempora/memorycalendar.h>

#include "formats/ical/icalformat_p.h"
#include "formats/ical/icalformattext_p.h"
#include "time/logging_p.h"

#include <QDebug>

namespace Tempora {

using namespace ICalFormatText;

// Turns single incidences, recurrence rules and durations into iCalendar text and back.
// readIncidence and toRawString pass libical components through the shared converter, while the
// QString reader and toICalString go through a temporary calendar in the format's own time zone
// and reuse the whole-calendar operations. Rules and durations use libical's value functions
// directly. When their text does not parse, they only log and return false or a default Duration,
// whereas readIncidence also sets an exception.
QSharedPointer<Incidence> ICalFormat::readIncidence(const QByteArray &string)
{
    StringRingRelease ringRelease;
    const ComponentPtr root = parseText(string);
    if (!root) {
        setException(new Exception(Exception::NotICalendarText));
        return {};
    }
    QSharedPointer<Incidence> incidence;
    if (icalcomponent *calendar = firstCalendar(root.get())) {
        ICalTimeZoneCache cache;
        // The text's time zones must be in the cache before the conversion below, which is handed
        // that cache.
        ICalTimeZoneParser(&cache).parse(calendar);
        incidence = d_func()->converter.incidenceFromCalendar(calendar, &cache);
    }
    // Reached without a calendar and also when the converter returns null, so both cases report
    // the same error.
    if (!incidence) {
        qCDebug(logCategory) << "No VCALENDAR component found";
        setException(new Exception(Exception::NoVCalendarComponent));
    }
    return incidence;
}

QSharedPointer<Incidence> ICalFormat::fromString(const QString &string)
{
    const QSharedPointer<MemoryCalendar> calendar(new MemoryCalendar(d_func()->timeZone));
    // The returned bool is not consulted: whether the temporary calendar holds anything decides
    // between an incidence and null.
    fromString(calendar, string);
    const Calendar::IncidenceList incidences = calendar->incidences();
    return incidences.isEmpty() ? QSharedPointer<Incidence>() : incidences.first();
}

QString ICalFormat::toICalString(const QSharedPointer<Incidence> &incidence)
{
    const QSharedPointer<MemoryCalendar> calendar(new MemoryCalendar(d_func()->timeZone));
    if (incidence) {
        // A clone goes in, so the caller's object never joins the temporary calendar. A null
        // incidence still yields the text of an empty calendar.
        calendar->addIncidence(QSharedPointer<Incidence>(incidence->clone()));
    }
    return toString(calendar, QString(), false);
}

QString ICalFormat::toString(const QSharedPointer<Incidence> &incidence)
{
    return QString::fromUtf8(toRawString(incidence));
}

QByteArray ICalFormat::toRawString(const QSharedPointer<Incidence> &incidence)
{
    StringRingRelease ringRelease;
    QVector<QTimeZone> usedZones;
    const ComponentPtr component(d_func()->converter.toComponent(incidence, iTIPRequest, &usedZones));
    if (!component) {
        return QByteArray();
    }
    QByteArray bytes = printed(component.get());
    QHash<QTimeZone, QDateTime> earliest;
    // Must run before the zones are written, since forEachTimeZone looks up each zone's earliest
    // date-time here.
    ICalTimeZoneParser::updateTzEarliestDate(incidence, &earliest);
    forEachTimeZone(usedZones, &earliest, [&bytes](icalcomponent *vtimezone) { appendPrinted(&bytes, vtimezone); });
    return bytes;
}

QString ICalFormat::toString(RecurrenceRule *rule)
{
    if (!rule) {
        return QString();
    }
    StringRingRelease ringRelease;
    icalproperty *property = icalproperty_new_rrule(d_func()->converter.ruleToIcal(rule));
    char *text = icalproperty_as_ical_string_r(property);
    // This is a whole property line, such as RRULE:FREQ=DAILY;COUNT=3 with its line ending, while
    // fromString takes just the value after the colon.
    const QString result = QString::fromUtf8(text);
    free(text);
    icalproperty_free(property);
    return result;
}

bool ICalFormat::fromString(RecurrenceRule *rule, const QString &string)
{
    if (!rule) {
        return false;
    }
    // libical leaves icalerrno set after a failure, so without this an earlier error would reject
    // a valid rule.
    icalerror_clear_errno();
    const icalrecurrencetype recurrence = icalrecurrencetype_from_string(string.toLatin1().constData());
    if (icalerrno != ICAL_NO_ERROR) {
        qCDebug(logCategory) << "Recurrence parsing error:" << icalerror_strerror(icalerrno);
        return false;
    }
    // Reached only after a successful parse, so refused text leaves the rule unchanged.
    ICalConverter::ruleFromIcal(recurrence, rule);
    return true;
}

QString ICalFormat::toString(const Duration &duration) const
{
    char *text = icaldurationtype_as_ical_string_r(ICalConverter::durationToIcal(duration));
    const QString result = QString::fromUtf8(text);
    free(text);
    return result;
}

Duration ICalFormat::durationFromString(const QString &duration) const
{
    icalerror_clear_errno();
    const icaldurationtype parsed = icaldurationtype_from_string(duration.toUtf8().constData());
    // Starts true so that a text which failed to parse, and is never converted, is judged by
    // icalerrno alone.
    bool fits = true;
    const Duration result = icalerrno == ICAL_NO_ERROR ? ICalConverter::durationFromIcal(parsed, &fits) : Duration();
    if (icalerrno != ICAL_NO_ERROR || !fits) {
        qCDebug(logCategory) << "Duration parsing error:" << icalerror_strerror(icalerrno);
        return Duration();
    }
    return result;
}

} // namespace Tempora
