#include <tempora/alarm.h>
#include <tempora/attachment.h>
#include <tempora/event.h>
#include <tempora/recurrence.h>
#include <tempora/todo.h>
#include <tempora/vcalformat.h>

#include "formats/vcal/parser/vobject_p.h"
#include "formats/vcal/vcalformat_p.h"

#include <QTextDocument>

#include <cstring>

namespace Tempora {

using namespace VCalReading;

namespace {

// Midnight stands for "no time given": the readers below take such a value as a whole day. For
// example, "20240105T000000" makes an event all-day, while "20240105T000001" does not. A null
// date-time has a null time, which differs from 00:00:00, so a value that could not be read never
// counts as midnight.
bool isMidnight(const QDateTime &dateTime)
{
    return dateTime.time() == QTime(0, 0, 0);
}

// An attendee from "Name <address>", a bare address, or a bare name (whose
// spaces become dots to make its address).
Attendee attendeeFromText(const QString &value)
{
    const QString text = value.simplified();
    const int open = text.indexOf(QLatin1Char('<'));
    // At least one character must precede "<" for this form. In "Ann <x>" the bracket is at 4 and
    // the closing one at 6, so the address is the one character from 5 and the name is "Ann" once
    // trimmed. Without a closing bracket the rest of the text is the address.
    if (open >= 1) {
        const int close = text.lastIndexOf(QLatin1Char('>'));
        const QString email = close > open ? text.mid(open + 1, close - open - 1) : text.mid(open + 1);
        return Attendee(text.left(open).trimmed(), email, false, Attendee::None);
    }
    if (text.indexOf(QLatin1Char('@')) >= 1) {
        return Attendee(QString(), text, false, Attendee::None);
    }
    // The dotted text serves as both name and address. Because simplified() has already reduced
    // runs of spaces to one, "Ann  Lee" gives "Ann.Lee" with a single dot.
    QString name = text;
    name.replace(QLatin1Char(' '), QLatin1Char('.'));
    return Attendee(name, name, false, Attendee::None);
}

// Upper and lower case are alike here; any other value, an empty one included, counts as false.
bool isTrue(const QByteArray &value)
{
    const QByteArray upper = value.toUpper();
    return upper == "YES" || upper == "TRUE";
}

// The tree doesn't say whether a text is plain or rich, so Qt's heuristic decides for each field
// on its own: a rich description doesn't make the summary rich.
void setTexts(const VObject *node, const QSharedPointer<Incidence> &incidence)
{
    if (const VObject *summary = vobj_find_property(node, "SUMMARY")) {
        const QString text = propertyText(summary);
        incidence->setSummary(text, Qt::mightBeRichText(text));
    }
    if (const VObject *description = vobj_find_property(node, "DESCRIPTION")) {
        const QString text = propertyText(description);
        incidence->setDescription(text, Qt::mightBeRichText(text));
    }
    if (const VObject *location = vobj_find_property(node, "LOCATION")) {
        const QString text = propertyText(location);
        incidence->setLocation(text, Qt::mightBeRichText(text));
    }
}

// The comparison is exact, so a missing CLASS, an unknown word or a lower-case "private" all end
// as public. The setter is called in every case, which makes public the explicit default.
void setSecrecy(const VObject *node, const QSharedPointer<Incidence> &incidence)
{
    const QString secrecy = childText(node, "CLASS");
    if (secrecy == QLatin1String("PRIVATE")) {
        incidence->setSecrecy(Incidence::SecrecyPrivate);
    } else if (secrecy == QLatin1String("CONFIDENTIAL")) {
        incidence->setSecrecy(Incidence::SecrecyConfidential);
    } else {
        incidence->setSecrecy(Incidence::SecrecyPublic);
    }
}

// One EXDATE value can hold several date-times separated by commas. A part that can't be read is
// skipped without losing the others.
void setExceptions(const VObject *node, const QSharedPointer<Incidence> &incidence, const QTimeZone &zone)
{
    const VObject *exceptions = vobj_find_property(node, "EXDATE");
    if (!exceptions) {
        return;
    }
    const QStringList parts = propertyText(exceptions).split(QLatin1Char(','));
    for (const QString &part : parts) {
        const QDateTime dateTime = dateTimeFromText(part, zone);
        if (!dateTime.isValid()) {
            continue;
        }
        // Midnight excludes the whole day, any other time just that one occurrence:
        // "20240105T000000" adds the date January 5, "20240105T093000" adds the date-time. The
        // date is taken from the text again, not from the converted date-time.
        if (isMidnight(dateTime)) {
            incidence->recurrence()->addExDate(dateFromText(part));
        } else {
            incidence->recurrence()->addExDateTime(dateTime);
        }
    }
}

// The start date is passed on because a rule without items repeats on the start's own weekday, day
// or month. The incidence must therefore have its times before this is called. The result is
// ignored: a rule that isn't understood is logged and the import goes on.
void setRecurrence(const VObject *node, const QSharedPointer<Incidence> &incidence, const QTimeZone &zone)
{
    if (const VObject *rule = vobj_find_property(node, "RRULE")) {
        applyRecurrenceRule(incidence->recurrence(), propertyText(rule), incidence->dtStart().date(), zone);
    }
}

// A new enabled alarm of the incidence at the RUNTIME of an alarm property,
// when the property has its time or its content field.
QSharedPointer<Alarm> newAlarm(const VObject *node, const char *name, const char *contentField,
    const QSharedPointer<Incidence> &incidence, const QTimeZone &zone, const VObject **content)
{
    const VObject *property = vobj_find_property(node, name);
    const VObject *runTime = vobj_find_property(property, "RUNTIME");
    *content = vobj_find_property(property, contentField);
    // This check comes before newAlarm(), which works on the incidence itself; the other way
    // round, an incidence without this property would still get an alarm. A null result tells
    // setAlarms() to skip the kind.
    if (!runTime && !*content) {
        return QSharedPointer<Alarm>();
    }
    QSharedPointer<Alarm> alarm = incidence->newAlarm();
    // An alarm with content but no RUNTIME keeps the time it was created with.
    if (runTime) {
        alarm->setTime(dateTimeFromText(propertyText(runTime), zone));
    }
    alarm->setEnabled(true);
    return alarm;
}

// Display, audio and procedure alarms. The sound file and the program an
// imported file names are kept as the alarm's data; the library never plays,
// opens or runs them (see Alarm).
void setAlarms(const VObject *node, const QSharedPointer<Incidence> &incidence, const QTimeZone &zone)
{
    // Shared by the three calls: newAlarm() overwrites it each time before the body reads it, so
    // no content is carried over from one kind to the next. It is null for an alarm that has just
    // a RUNTIME, which then gets an empty text or file name.
    const VObject *content = nullptr;
    if (QSharedPointer<Alarm> alarm = newAlarm(node, "DALARM", "DISPLAYSTRING", incidence, zone, &content)) {
        alarm->setDisplayAlarm(content ? propertyText(content) : QString());
    }
    if (QSharedPointer<Alarm> alarm = newAlarm(node, "AALARM", "AUDIOCONTENT", incidence, zone, &content)) {
        // File names are read in the local 8-bit encoding, unlike the display text above, which is
        // read as UTF-8.
        alarm->setAudioAlarm(content ? propertyLocalText(content) : QString());
    }
    if (QSharedPointer<Alarm> alarm = newAlarm(node, "PALARM", "PROCEDURENAME", incidence, zone, &content)) {
        alarm->setProcedureAlarm(content ? propertyLocalText(content) : QString());
    }
}

void addAttendees(const VObject *node, const QSharedPointer<Incidence> &incidence)
{
    // The children are walked one by one because ATTENDEE may occur many times, while a lookup by
    // name yields a single property.
    VObjectIterator iterator;
    vobj_iter_init(&iterator, node);
    while (vobj_iter_more(&iterator)) {
        const VObject *property = vobj_iter_next(&iterator);
        if (std::strcmp(vobj_name(property), "ATTENDEE") != 0) {
            continue;
        }
        Attendee attendee = attendeeFromText(propertyText(property));
        attendee.setRole(Attendee::ReqParticipant);
        // Without the parameter the attendee keeps the value attendeeFromText() gave it; the same
        // goes for STATUS below.
        if (vobj_find_property(property, "RSVP")) {
            attendee.setRSVP(isTrue(parameterValue(property, "RSVP")));
        }
        if (vobj_find_property(property, "STATUS")) {
            attendee.setStatus(statusFromText(parameterValue(property, "STATUS")));
        }
        incidence->addAttendee(attendee);
    }
}

// The fields both kinds of incidence read first: the creation stamp and the
// uid, then (after the revision of an event) the last change, the organizer
// and the attendees.
void readHeader(const VObject *node, const QSharedPointer<Incidence> &incidence, const QTimeZone &zone)
{
    if (const VObject *created = vobj_find_property(node, "DCREATED")) {
        incidence->setCreated(dateTimeFromText(propertyText(created), zone));
    }
    if (const VObject *uid = vobj_find_property(node, "UID")) {
        incidence->setUid(propertyText(uid));
    }
}

void readPeople(const VObject *node, const QSharedPointer<Incidence> &incidence,
    const QSharedPointer<Calendar> &calendar, const QTimeZone &zone)
{
    // An incidence that doesn't say when it changed counts as changed now, in UTC.
    if (const VObject *modified = vobj_find_property(node, "LAST-MODIFIED")) {
        incidence->setLastModified(dateTimeFromText(propertyText(modified), zone));
    } else {
        incidence->setLastModified(QDateTime::currentDateTimeUtc());
    }
    if (const VObject *organizer = vobj_find_property(node, "X-ORGANIZER")) {
        // The file's organizer wins over the calendar's owner. An owner named "Unknown Name" is
        // not used, so the incidence then gets no organizer here.
        incidence->setOrganizer(propertyText(organizer));
    } else if (calendar && calendar->owner().name() != QLatin1String("Unknown Name")) {
        incidence->setOrganizer(calendar->owner());
    }
    addAttendees(node, incidence);
}

// Either end of an event can stand in for the other, and midnight at either one makes the event
// all-day. With just a DTEND of "20240105T100000", start and end are both 10:00 that day.
void readEventTimes(const VObject *node, const QSharedPointer<Event> &event, const QTimeZone &zone)
{
    bool allDay = false;
    QDateTime start;
    QDateTime end;
    if (const VObject *property = vobj_find_property(node, "DTSTART")) {
        start = dateTimeFromText(propertyText(property), zone);
        allDay = isMidnight(start);
    }
    if (const VObject *property = vobj_find_property(node, "DTEND")) {
        end = dateTimeFromText(propertyText(property), zone);
        allDay = allDay || isMidnight(end);
    }
    // The test is whether the property is present, not whether it could be read: a DTSTART with an
    // unreadable value leaves the start null and doesn't borrow the end.
    if (!vobj_find_property(node, "DTSTART")) {
        start = end;
    }
    if (!vobj_find_property(node, "DTEND")) {
        end = start;
    }
    // Both times are assigned while the event is not all-day; the flag found above is set once
    // they are in place.
    event->setAllDay(false);
    event->setDtStart(start);
    event->setDtEnd(end);
    event->setAllDay(allDay);
}

// As for events, midnight at either time makes the to-do all-day, but neither time replaces a
// missing one: an absent DUE or DTSTART is passed on as a null date-time.
void readTodoTimes(const VObject *node, const QSharedPointer<Todo> &todo, const QTimeZone &zone)
{
    bool allDay = false;
    QDateTime due;
    if (const VObject *property = vobj_find_property(node, "DUE")) {
        due = dateTimeFromText(propertyText(property), zone);
        allDay = isMidnight(due);
    }
    QDateTime start;
    if (const VObject *property = vobj_find_property(node, "DTSTART")) {
        start = dateTimeFromText(propertyText(property), zone);
        allDay = allDay || isMidnight(start);
    }
    todo->setAllDay(false);
    todo->setDtDue(due, false);
    todo->setDtStart(start);
    todo->setAllDay(allDay);
}

// The caller picks the setter and the separator, so one function serves both categories and
// resources. The parts are passed on as they are split, without trimming.
void readList(const VObject *node, const char *name, QChar separator, const QSharedPointer<Incidence> &incidence,
    void (Incidence::*set)(const QStringList &))
{
    if (const VObject *property = vobj_find_property(node, name)) {
        (incidence.data()->*set)(propertyText(property).split(separator));
    }
}

void readAttachments(const VObject *node, const QSharedPointer<Incidence> &incidence)
{
    VObjectIterator iterator;
    vobj_iter_init(&iterator, node);
    while (vobj_iter_more(&iterator)) {
        const VObject *property = vobj_iter_next(&iterator);
        if (std::strcmp(vobj_name(property), "ATTACH") == 0) {
            incidence->addAttachment(Attachment(propertyText(property)));
        }
    }
}

// A value that is no number is set as priority 0, since toInt() returns 0 on failure.
void readPriority(const VObject *node, const QSharedPointer<Incidence> &incidence)
{
    if (const VObject *priority = vobj_find_property(node, "PRIORITY")) {
        incidence->setPriority(propertyText(priority).toInt());
    }
}

// The parent's uid; the incidence is listed among those with relations.
template<typename T>
void readRelation(const VObject *node, const QSharedPointer<T> &incidence, QVector<QSharedPointer<T>> &related)
{
    // The list passed in is the one populate() empties before it reads a file. When merge()
    // replaces a stored incidence, it takes the old one out of the same list.
    if (const VObject *relation = vobj_find_property(node, "RELATED-TO")) {
        incidence->setRelatedTo(propertyText(relation));
        related.append(incidence);
    }
}

} // namespace

// Asked anew for each incidence, since populate() may switch the calendar to the file's zone while
// it reads. Without a calendar the system's zone is used.
QTimeZone VCalFormatPrivate::zone() const
{
    return calendar ? calendar->timeZone() : QTimeZone::systemTimeZone();
}

QSharedPointer<Event> VCalFormat::VEventToEvent(VObject *vevent)
{
    VCalFormatPrivate *d = d_func();
    const QTimeZone zone = d->zone();
    QSharedPointer<Event> event(new Event);
    readHeader(vevent, event, zone);
    // Revision 0 is the base when there is no SEQUENCE or it is no number. merge() replaces a
    // stored event only by a higher revision, so such an event never replaces a stored one of
    // revision 0 or more.
    event->setRevision(0);
    if (const VObject *sequence = vobj_find_property(vevent, "SEQUENCE")) {
        event->setRevision(propertyText(sequence).toInt());
    }
    readPeople(vevent, event, d->calendar, zone);
    // Must run before setRecurrence(), which takes the start date from the event.
    readEventTimes(vevent, event, zone);
    setRecurrence(vevent, event, zone);
    setExceptions(vevent, event, zone);
    setTexts(vevent, event);
    // An event with just a description is shown by it: the text moves to the summary, with line
    // breaks and runs of spaces reduced to single spaces, and the description is emptied so that
    // it doesn't appear twice.
    if (event->summary().isEmpty() && !event->description().isEmpty()) {
        event->setSummary(event->description().simplified());
        event->setDescription(QString());
    }
    setSecrecy(vevent, event);
    readList(vevent, "CATEGORIES", QLatin1Char(','), event, &Incidence::setCategories);
    readAttachments(vevent, event);
    readList(vevent, "RESOURCES", QLatin1Char(';'), event, &Incidence::setResources);
    setAlarms(vevent, event, zone);
    readPriority(vevent, event);
    const VObject *transparency = vobj_find_property(vevent, "TRANSP");
    // Only the number 1 makes the event transparent; 0, 2, a word or a missing property leave it
    // opaque.
    event->setTransparency(
        transparency && propertyText(transparency).toInt() == 1 ? Event::Transparent : Event::Opaque);
    readRelation(vevent, event, d->eventsRelate);
    readCustomProperties(vevent, event);
    return event;
}

QSharedPointer<Todo> VCalFormat::VTodoToEvent(VObject *vtodo)
{
    VCalFormatPrivate *d = d_func();
    const QTimeZone zone = d->zone();
    QSharedPointer<Todo> todo(new Todo);
    readHeader(vtodo, todo, zone);
    readPeople(vtodo, todo, d->calendar, zone);
    setTexts(vtodo, todo);
    // The status word is applied first and the completion time second, so the time has the last
    // word when both are given.
    todo->setCompleted(childText(vtodo, "STATUS") == QLatin1String("COMPLETED"));
    if (const VObject *completed = vobj_find_property(vtodo, "COMPLETED")) {
        todo->setCompleted(dateTimeFromText(propertyText(completed), zone));
    }
    readPriority(vtodo, todo);
    // As with events, the start must be set before the recurrence rule is read.
    readTodoTimes(vtodo, todo, zone);
    setRecurrence(vtodo, todo, zone);
    setExceptions(vtodo, todo, zone);
    setAlarms(vtodo, todo, zone);
    readRelation(vtodo, todo, d->todosRelate);
    setSecrecy(vtodo, todo);
    readList(vtodo, "CATEGORIES", QLatin1Char(';'), todo, &Incidence::setCategories);
    return todo;
}

} // namespace Tempora
