// Filling a calendar from a parsed VCALENDAR, and the one incidence of a
// VCALENDAR.

#include "formats/ical/icalconverter_p.h"

#include "formats/ical/compat_p.h"
#include "time/logging_p.h"

#include <tempora/calendar.h>
#include <tempora/exception.h>
#include <tempora/icalformat.h>
#include <tempora/icaltimezonecache.h>
#include <tempora/icaltimezoneparser.h>

#include <QVector>

namespace Tempora {

namespace {

// Loads a parsed VCALENDAR into a calendar, or reads a single incidence out of one. fillCalendar
// takes the implementation version off the component, picks mCompat from it and PRODID, checks
// VERSION and parses the time zones; only then does it convert to-dos, events and journals,
// handing each one to mergeIncidence. That order matters because the readers apply mCompat and
// resolve TZIDs through the cache. mergeIncidence is written once for the three types, with
// CalendarOperations supplying the typed calendar calls.
const char ImplementationVersionName[] = "X-YAX-ICAL-IMPLEMENTATION-VERSION";

// The calendar's typed operations for one incidence type.
template<typename T> struct CalendarOperations;

// stored looks among the live to-dos and deleted among those the calendar has recorded as deleted;
// mergeIncidence needs both to tell a new to-do from one already deleted.
template<> struct CalendarOperations<Todo>
{
    static constexpr const char *invalidMessage = "Skipping invalid VTODO";
    static constexpr bool checksUid = true;
    static QSharedPointer<Todo> stored(const Calendar &c, const QString &uid, const QDateTime &id)
    {
        return c.todo(uid, id);
    }
    static QSharedPointer<Todo> deleted(const Calendar &c, const QString &uid, const QDateTime &id)
    {
        return c.deletedTodo(uid, id);
    }
    static bool add(Calendar &c, const QSharedPointer<Todo> &todo) { return c.addTodo(todo); }
    static bool remove(Calendar &c, const QSharedPointer<Todo> &todo) { return c.deleteTodo(todo); }
};

template<> struct CalendarOperations<Event>
{
    static constexpr const char *invalidMessage = "Skipping invalid VEVENT";
    static constexpr bool checksUid = true;
    static QSharedPointer<Event> stored(const Calendar &c, const QString &uid, const QDateTime &id)
    {
        return c.event(uid, id);
    }
    static QSharedPointer<Event> deleted(const Calendar &c, const QString &uid, const QDateTime &id)
    {
        return c.deletedEvent(uid, id);
    }
    static bool add(Calendar &c, const QSharedPointer<Event> &event) { return c.addEvent(event); }
    static bool remove(Calendar &c, const QSharedPointer<Event> &event) { return c.deleteEvent(event); }
};

template<> struct CalendarOperations<Journal>
{
    static constexpr const char *invalidMessage = "";
    // Keeps mergeIncidence out of its warning branch, so a stored journal is merged without a look
    // at its uid.
    static constexpr bool checksUid = false;
    static QSharedPointer<Journal> stored(const Calendar &c, const QString &uid, const QDateTime &id)
    {
        return c.journal(uid, id);
    }
    static QSharedPointer<Journal> deleted(const Calendar &c, const QString &uid, const QDateTime &id)
    {
        return c.deletedJournal(uid, id);
    }
    static bool add(Calendar &c, const QSharedPointer<Journal> &journal) { return c.addJournal(journal); }
    static bool remove(Calendar &c, const QSharedPointer<Journal> &journal) { return c.deleteJournal(journal); }
};

// The value of the library's implementation-version properties (the last
// one wins); they are removed from the component.
QString takeImplementationVersion(icalcomponent *calendar)
{
    // Matches are collected first and removed afterwards, because libical keeps the position of a
    // first/next walk inside the component and removing a property during the walk would disturb
    // it.
    QVector<icalproperty *> found;
    for (icalproperty *property = icalcomponent_get_first_property(calendar, ICAL_X_PROPERTY); property;
         property = icalcomponent_get_next_property(calendar, ICAL_X_PROPERTY)) {
        if (qstrcmp(icalproperty_get_x_name(property), ImplementationVersionName) == 0) {
            found.append(property);
        }
    }
    QString version;
    for (icalproperty *property : found) {
        version = ICalConverter::xPropertyValue(property);
        // Removing only detaches the property, so it must be freed here, and its value has to be
        // read before that. With "1.2" followed by "1.3" the result is "1.3"; with no match it
        // stays a null string.
        icalcomponent_remove_property(calendar, property);
        icalproperty_free(property);
    }
    return version;
}

// Null when the version is "2.0"; otherwise the error to report.
Exception *versionError(icalcomponent *calendar)
{
    // Only the first VERSION counts. The caller owns the exception returned and must pass it on or
    // delete it.
    icalproperty *property = icalcomponent_get_first_property(calendar, ICAL_VERSION_PROPERTY);
    if (!property) {
        qCDebug(logCategory) << "No VERSION property found";
        return new Exception(Exception::UnknownFormat);
    }
    const char *text = icalproperty_get_version(property);
    if (!text || !*text) {
        qCDebug(logCategory) << "No VERSION property found";
        return new Exception(Exception::EmptyVersionValue);
    }
    // The texts are compared exactly, so "2.00" ends up as an unknown format just as "3.0" does.
    if (qstrcmp(text, "1.0") == 0) {
        qCDebug(logCategory) << "Expected iCalendar, got vCalendar";
        return new Exception(Exception::VersionIsVCalendar);
    }
    if (qstrcmp(text, "2.0") != 0) {
        qCDebug(logCategory) << "Expected iCalendar, got unknown format";
        return new Exception(Exception::UnknownFormat);
    }
    return nullptr;
}

} // namespace

// Incidences match on uid and recurrence id together, so a changed occurrence is merged separately
// from the series it belongs to. A stored match gives way only to a higher revision: with revision
// 3 stored, an incoming 3 is ignored and an incoming 4 replaces it.
template<typename T>
void ICalConverter::mergeIncidence(
    Calendar &calendar, const QSharedPointer<T> &incidence, bool deleted, const QString &notebook)
{
    using Operations = CalendarOperations<T>;
    const QString uid = incidence->uid();
    const QDateTime recurrenceId = incidence->recurrenceId();
    const QSharedPointer<T> stored = Operations::stored(calendar, uid, recurrenceId);
    if (stored) {
        if (Operations::checksUid && stored->uid().isEmpty()) {
            qCWarning(logCategory) << Operations::invalidMessage;
            // Leaves before the notebook step too, so the stored incidence is not touched at all.
            return;
        }
        if (deleted) {
            // Deletes the calendar's own object, not the one just read, and does so whatever the
            // two revisions are.
            Operations::remove(calendar, stored);
        } else if (incidence->revision() > stored->revision()) {
            // The old object goes first because both carry the same uid and recurrence id.
            Operations::remove(calendar, stored);
            Operations::add(calendar, incidence);
        }
    } else if (deleted) {
        // Added and deleted at once, so that the calendar's deletion
        // tracking records it.
        if (!Operations::deleted(calendar, uid, recurrenceId)) {
            Operations::add(calendar, incidence);
            Operations::remove(calendar, incidence);
        }
    } else {
        Operations::add(calendar, incidence);
    }
    if (!notebook.isEmpty()) {
        // Looked up afresh because the steps above may have replaced or deleted the object. After
        // a deletion there is normally nothing to assign; a stored incidence that won on revision
        // still moves to the given notebook.
        const QSharedPointer<T> now = Operations::stored(calendar, uid, recurrenceId);
        if (now) {
            calendar.setNotebook(now, notebook);
        }
    }
}

// The calendar must not be null. A null component leaves the product id and fix-ups of the
// previous fill in place, whereas a version error comes after both have been replaced.
bool ICalConverter::fillCalendar(
    const QSharedPointer<Calendar> &calendar, icalcomponent *calendarComponent, bool deleted, const QString &notebook)
{
    if (!calendarComponent) {
        qCWarning(logCategory) << "Populate called with empty calendar";
        return false;
    }
    // Has to precede customPropertiesFromComponent, which would otherwise copy these X properties
    // into the calendar's own store.
    const QString implementationVersion = takeImplementationVersion(calendarComponent);
    if (icalproperty *prodid = icalcomponent_get_first_property(calendarComponent, ICAL_PRODID_PROPERTY)) {
        mProductId = QString::fromUtf8(icalproperty_get_prodid(prodid));
        mCompat.reset(Compat::forProduct(mProductId, implementationVersion));
    } else {
        qCDebug(logCategory) << "No PRODID property found";
        mProductId.clear();
        // Another producer's corrections must not reach unrelated data.
        mCompat.reset(new Compat);
    }
    if (Exception *error = versionError(calendarComponent)) {
        if (mParentFormat) {
            mParentFormat->setException(error);
        } else {
            // Without a parent format nobody takes the error over, so it is freed here.
            delete error;
        }
        return false;
    }
    // Lives for this call only and must be filled before the first incidence is read, since the
    // readers look up the text's own zones in it.
    ICalTimeZoneCache cache;
    ICalTimeZoneParser(&cache).parse(calendarComponent);
    customPropertiesFromComponent(calendarComponent, calendar.data());
    for (icalcomponent *c = icalcomponent_get_first_component(calendarComponent, ICAL_VTODO_COMPONENT); c;
         c = icalcomponent_get_next_component(calendarComponent, ICAL_VTODO_COMPONENT)) {
        mergeIncidence(*calendar, todoFromComponent(c, &cache), deleted, notebook);
    }
    for (icalcomponent *c = icalcomponent_get_first_component(calendarComponent, ICAL_VEVENT_COMPONENT); c;
         c = icalcomponent_get_next_component(calendarComponent, ICAL_VEVENT_COMPONENT)) {
        mergeIncidence(*calendar, eventFromComponent(c, &cache), deleted, notebook);
    }
    for (icalcomponent *c = icalcomponent_get_first_component(calendarComponent, ICAL_VJOURNAL_COMPONENT); c;
         c = icalcomponent_get_next_component(calendarComponent, ICAL_VJOURNAL_COMPONENT)) {
        mergeIncidence(*calendar, journalFromComponent(c, &cache), deleted, notebook);
    }
    return true;
}

// Prefers an event to a to-do and a to-do to a journal, and takes the first of that type. PRODID
// and VERSION are not consulted, so the fix-ups applied are those already held in mCompat.
QSharedPointer<Incidence> ICalConverter::incidenceFromCalendar(
    icalcomponent *calendarComponent, ICalTimeZoneCache *cache)
{
    if (!calendarComponent) {
        qCWarning(logCategory) << "Populate called with empty calendar";
        return {};
    }
    if (icalcomponent *c = icalcomponent_get_first_component(calendarComponent, ICAL_VEVENT_COMPONENT)) {
        return eventFromComponent(c, cache);
    }
    if (icalcomponent *c = icalcomponent_get_first_component(calendarComponent, ICAL_VTODO_COMPONENT)) {
        return todoFromComponent(c, cache);
    }
    if (icalcomponent *c = icalcomponent_get_first_component(calendarComponent, ICAL_VJOURNAL_COMPONENT)) {
        return journalFromComponent(c, cache);
    }
    qCWarning(logCategory) << "Found no incidence";
    return {};
}

QString ICalConverter::loadedProductId() const
{
    return mProductId;
}

} // namespace Tempora
