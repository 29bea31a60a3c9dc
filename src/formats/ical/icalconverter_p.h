#ifndef TEMPORA_ICALCONVERTER_P_H
#define TEMPORA_ICALCONVERTER_P_H

#include <tempora/duration.h>
#include <tempora/itipmethod.h>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVector>

#include <libical/ical.h>

#include <memory>

namespace Tempora {

class Alarm;
class Calendar;
class Attachment;
class Attendee;
class Compat;
class Conference;
class CustomProperties;
class Event;
class FreeBusy;
class ICalFormat;
class ICalTimeZoneCache;
class Incidence;
class IncidenceBase;
class Journal;
class Period;
class Person;
class RecurrenceRule;
class Todo;

/**
 * The mapping between the library's incidences and libical components, one
 * per iCalendar format object. It holds no libical objects between calls.
 *
 * Writing: every component or property an operation returns is new and
 * belongs to the caller, who frees the top-level component. Writing changes
 * what it writes, through the ordinary mutators so that observers hear of it:
 * an incidence gains or loses the custom property "X-YAX-LIBVESK-ID", every
 * alarm gets "X-YAX-VESPER-ENABLED", a completed to-do without completion
 * time gets the time of writing, and a recurrence is created on first use.
 *
 * Writers given a zone list append each zone they write a TZID parameter for,
 * once; the caller writes the VTIMEZONE definitions for that list.
 *
 * Reading builds new objects from components and never fails: a property
 * libical could not parse is not in the component, one that holds no usable
 * value is skipped, and the rest is kept. A TZID resolves through the text's
 * time-zone cache, then through the zones the system lists (never through a
 * file named by the text), else the time is floating. Repeated X properties
 * of one name are joined into one value, so no value is lost. The fix-ups of
 * the producer named by the last VCALENDAR read (neutral ones for a text
 * without PRODID) are applied to every incidence read.
 */
class ICalConverter
{
public:
    // parentFormat is not owned and may be null.
    explicit ICalConverter(ICalFormat *parentFormat);
    ~ICalConverter();
    ICalConverter(const ICalConverter &) = delete;
    ICalConverter &operator=(const ICalConverter &) = delete;

    // The calendar level.
    // A new VCALENDAR shell (PRODID, VERSION, implementation version and, for
    // a calendar, its X properties), owned by the caller; calendar may be null.
    icalcomponent *newCalendarComponent(const QSharedPointer<Calendar> &calendar);
    // Fills the calendar from a parsed VCALENDAR (may be null); false after an
    // error, reported into the parent format. Removes the implementation-
    // version properties from the component.
    bool fillCalendar(const QSharedPointer<Calendar> &calendar, icalcomponent *calendarComponent, bool deleted,
        const QString &notebook);
    // The one incidence of a VCALENDAR (may be null), or null.
    QSharedPointer<Incidence> incidenceFromCalendar(icalcomponent *calendarComponent, ICalTimeZoneCache *cache);
    // The PRODID read by the last calendar fill.
    QString loadedProductId() const;

    // The component of any incidence or free/busy record; null for a type
    // no writer handles. The method does not change the component.
    icalcomponent *toComponent(
        const QSharedPointer<IncidenceBase> &incidence, iTIPMethod method, QVector<QTimeZone> *usedZones);
    icalcomponent *eventToComponent(const QSharedPointer<Event> &event, QVector<QTimeZone> *usedZones);
    icalcomponent *todoToComponent(const QSharedPointer<Todo> &todo, QVector<QTimeZone> *usedZones);
    icalcomponent *journalToComponent(const QSharedPointer<Journal> &journal, QVector<QTimeZone> *usedZones);
    icalcomponent *freeBusyToComponent(const QSharedPointer<FreeBusy> &freeBusy);

    // The properties common to events, to-dos and journals, in their fixed order.
    void addIncidenceProperties(
        icalcomponent *parent, const QSharedPointer<Incidence> &incidence, QVector<QTimeZone> *usedZones);
    // ORGANIZER, DTSTAMP, ATTENDEE, CONTACT, COMMENT, URL and the X properties.
    void addIncidenceBaseProperties(icalcomponent *parent, const QSharedPointer<IncidenceBase> &incidence);
    // The X properties of the store, volatile ones left out.
    void addCustomProperties(icalcomponent *parent, const CustomProperties &properties);

    // A property of kind CREATED, DTEND, DTSTAMP, DTSTART, DUE, EXDATE,
    // LAST-MODIFIED, RECURRENCE-ID, RDATE or X (unnamed) holding the
    // date-time; null for any other kind and for an invalid date-time.
    icalproperty *newDateTimeProperty(icalproperty_kind kind, const QDateTime &dateTime, QVector<QTimeZone> *usedZones);
    static icaltimetype dateToIcal(const QDate &date);
    // The wall-clock fields as they stand, marked UTC when the date-time is UTC.
    static icaltimetype dateTimeToIcal(const QDateTime &dateTime, bool dateOnly = false);
    static bool isUtcDateTime(const QDateTime &dateTime);
    static icaldurationtype durationToIcal(const Duration &duration);

    // Null when the person or attendee has no e-mail address.
    icalproperty *organizerToProperty(const Person &organizer);
    icalproperty *attendeeToProperty(const Attendee &attendee);
    icalproperty *attachmentToProperty(const Attachment &attachment);
    // Sets the alarm's custom property "X-YAX-VESPER-ENABLED" first.
    icalcomponent *alarmToComponent(const QSharedPointer<Alarm> &alarm);
    icalproperty *conferenceToProperty(const Conference &conference);
    // Without a frequency (and with the debug message "no recurrence") for a
    // rule of no known period type.
    icalrecurrencetype ruleToIcal(RecurrenceRule *rule);

    // Reading. Every reader returns a new object, never null, with no dirty
    // fields; what cannot be read is skipped. The time-zone cache holds the
    // VTIMEZONE definitions of the text and may be null.
    QSharedPointer<Event> eventFromComponent(icalcomponent *component, ICalTimeZoneCache *cache);
    QSharedPointer<Todo> todoFromComponent(icalcomponent *component, ICalTimeZoneCache *cache);
    QSharedPointer<Journal> journalFromComponent(icalcomponent *component, ICalTimeZoneCache *cache);
    QSharedPointer<FreeBusy> freeBusyFromComponent(icalcomponent *component);

    // The properties common to events, to-dos and journals, the alarms and the
    // conferences, with the fix-ups of the current producer.
    void fillIncidence(icalcomponent *component, const QSharedPointer<Incidence> &incidence, ICalTimeZoneCache *cache);
    // ATTENDEE, COMMENT, CONTACT, ORGANIZER, UID (or the fallback uid), URL
    // and the X properties.
    void fillIncidenceBase(icalcomponent *component, const QSharedPointer<IncidenceBase> &incidence);

    // The time of a date-time property; invalid when it holds none (RDATE
    // periods, X properties other than "X-YAX-LIBVESK-DTRECURRENCE"). *isDate
    // (may be null) tells whether the value was a DATE and is left alone for
    // an invalid result.
    static QDateTime dateTimeFromProperty(
        icalproperty *property, ICalTimeZoneCache *cache, bool toUtc, bool *isDate = nullptr);
    // A libical time as a QDateTime: UTC, in the zone its property's TZID
    // names (through the cache, then the system's zones) or floating.
    // property may be null.
    static QDateTime dateTimeFromIcal(
        icalproperty *property, const icaltimetype &time, ICalTimeZoneCache *cache, bool toUtc);
    // The zone a TZID names, through the cache, then the system's zones;
    // invalid when neither knows it. date picks the phase of a cached zone.
    static QTimeZone zoneFromTzid(const QByteArray &tzid, const QDate &date, ICalTimeZoneCache *cache);
    // Whole days when there are no hours, minutes or seconds, else seconds.
    // A length that a 32-bit count cannot hold gives 0 seconds and sets *ok
    // (may be null) to false.
    static Duration durationFromIcal(const icaldurationtype &duration, bool *ok = nullptr);
    // The value of an X property: its extension text, a TEXT value, or the
    // value as libical prints it.
    static QString xPropertyValue(icalproperty *property);
    // A parameter value as its written form reads back: libical prints
    // control characters other than tab and line feed as spaces, and its
    // parser drops trailing spaces and tabs of the printed value.
    static QString parameterValueAsWritten(QString value);
    // The component's X properties, into the store.
    static void customPropertiesFromComponent(icalcomponent *component, CustomProperties *properties);
    // The text of every X-LIC-ERROR property, each followed by a line feed.
    static QString licErrorText(icalcomponent *component);

    static Person organizerFromProperty(icalproperty *property);
    // A null attendee when the address is missing or not a valid e-mail.
    static Attendee attendeeFromProperty(icalproperty *property);
    // An empty attachment when the value is not usable.
    static Attachment attachmentFromProperty(icalproperty *property);
    // Adds a new alarm to the incidence and fills it from the VALARM.
    void alarmFromComponent(icalcomponent *alarmComponent, const QSharedPointer<Incidence> &incidence);
    static Conference conferenceFromProperty(icalproperty *property);
    // A new rule from the incidence's start, added to its recurrence.
    static void rruleFromProperty(icalproperty *property, const QSharedPointer<Incidence> &incidence);
    static void exruleFromProperty(icalproperty *property, const QSharedPointer<Incidence> &incidence);
    // Fills the rule from libical's structure.
    static void ruleFromIcal(const icalrecurrencetype &recurrence, RecurrenceRule *rule);

    // Scheduling messages.
    // A new VCALENDAR (owned by the caller) holding the message: the shell,
    // METHOD, the VTIMEZONEs of the incidence's start and end zones and the
    // incidence stamped with the current time; only the shell for a null
    // incidence, no METHOD and no incidence for an unknown method.
    icalcomponent *scheduleMessageComponent(const QSharedPointer<IncidenceBase> &incidence, iTIPMethod method);

private:
    void addStartProperty(icalcomponent *parent, const QDateTime &start, bool allDay, QVector<QTimeZone> *usedZones);
    void addRecurrenceProperties(icalcomponent *parent, const Incidence &incidence, QVector<QTimeZone> *usedZones);
    void addRuleProperties(
        icalcomponent *parent, const QList<RecurrenceRule *> &rules, icalproperty *(*newProperty)(icalrecurrencetype));
    icalproperty *newPeriodRDateProperty(const Period &period, QVector<QTimeZone> *usedZones);
    void addTimeZoneParameter(icalproperty *property, const QDateTime &dateTime, QVector<QTimeZone> *usedZones);

    void readIncidenceProperty(icalproperty *property, const QSharedPointer<Incidence> &incidence,
        ICalTimeZoneCache *cache, QDateTime &dtstamp, QStringList &categories, QStringList &resources);
    static void readExDate(icalproperty *property, Incidence &incidence, ICalTimeZoneCache *cache);
    static void readRDate(icalproperty *property, Incidence &incidence, ICalTimeZoneCache *cache);
    void readEventProperties(icalcomponent *component, const QSharedPointer<Event> &event, ICalTimeZoneCache *cache);
    void readTodoProperties(icalcomponent *component, const QSharedPointer<Todo> &todo, ICalTimeZoneCache *cache);
    // The calendar level's merge of one incidence read.
    template<typename T>
    void mergeIncidence(Calendar &calendar, const QSharedPointer<T> &incidence, bool deleted, const QString &notebook);

    // Not owned; the format that holds this converter.
    ICalFormat *mParentFormat;
    // The PRODID read by the last calendar fill.
    QString mProductId;
    // The fix-ups chosen by the last calendar fill; never null.
    std::unique_ptr<Compat> mCompat;
};

} // namespace Tempora

#endif
