// Reading VEVENT, VTODO, VJOURNAL and VFREEBUSY components into new
// incidences and free/busy records.

#include "formats/ical/icalconverter_p.h"

#include "formats/ical/compat_p.h"
#include "time/logging_p.h"

#include <tempora/event.h>
#include <tempora/freebusy.h>
#include <tempora/journal.h>
#include <tempora/todo.h>

namespace Tempora {

namespace {

// Builds new events, to-dos, journals and free/busy records from their components. Events and
// to-dos are read in two passes over the same component: fillIncidence sets the common fields,
// then a type-specific pass refines them and relies on the start, recurrence or comments already
// being there. A journal needs only the first pass, while a free/busy record uses
// fillIncidenceBase and its own loop, with times converted to UTC. Each reader ends with
// resetDirtyFields, so that reading does not count as a change.
QString xParameter(icalproperty *property, const char *prefix)
{
    const int length = int(qstrlen(prefix));
    for (icalparameter *parameter = icalproperty_get_first_parameter(property, ICAL_X_PARAMETER); parameter;
         parameter = icalproperty_get_next_parameter(property, ICAL_X_PARAMETER)) {
        // Only the length of the prefix is compared, and the first parameter that matches ends the
        // search.
        if (qstrncmp(icalparameter_get_xname(parameter), prefix, length) == 0) {
            // The parameter holds base64 of UTF-8 text, so "SGVsbG8=" reads as "Hello".
            return QString::fromUtf8(QByteArray::fromBase64(QByteArray(icalparameter_get_xvalue(parameter))));
        }
    }
    return QString();
}

// Without an FBTYPE parameter the period keeps the type it was constructed with. An extension type
// becomes Unspecified, and whatever has no case of its own, FREE included, becomes Free.
void setFreeBusyType(icalproperty *property, FreeBusyPeriod &period)
{
    icalparameter *parameter = icalproperty_get_first_parameter(property, ICAL_FBTYPE_PARAMETER);
    if (!parameter) {
        return;
    }
    switch (icalparameter_get_fbtype(parameter)) {
    case ICAL_FBTYPE_BUSY:
        period.setType(FreeBusyPeriod::Busy);
        break;
    case ICAL_FBTYPE_BUSYUNAVAILABLE:
        period.setType(FreeBusyPeriod::BusyUnavailable);
        break;
    case ICAL_FBTYPE_BUSYTENTATIVE:
        period.setType(FreeBusyPeriod::BusyTentative);
        break;
    case ICAL_FBTYPE_X:
        period.setType(FreeBusyPeriod::Unspecified);
        break;
    default:
        period.setType(FreeBusyPeriod::Free);
        break;
    }
}

// False when the period has no usable start or length.
bool readFreeBusyPeriod(icalproperty *property, FreeBusyPeriod &result)
{
    const icalperiodtype value = icalproperty_get_freebusy(property);
    // No property is passed, so no TZID is consulted, and the result is asked for in UTC.
    const QDateTime start = ICalConverter::dateTimeFromIcal(nullptr, value.start, nullptr, true);
    if (!start.isValid()) {
        return false;
    }
    // A libical period carries either an end or a duration; a null end time marks the duration
    // form.
    if (!icaltime_is_null_time(value.end)) {
        const QDateTime end = ICalConverter::dateTimeFromIcal(nullptr, value.end, nullptr, true);
        if (!end.isValid()) {
            return false;
        }
        result = FreeBusyPeriod(start, end);
    } else {
        bool fits = false;
        const Duration duration = ICalConverter::durationFromIcal(value.duration, &fits);
        // A length too large for a 32-bit count comes back as 0 seconds with fits false. Dropping
        // the period avoids recording an empty one in its place.
        if (!fits) {
            return false;
        }
        result = FreeBusyPeriod(start, duration);
    }
    // The type, summary and location go in after the assignments above, which replace the whole
    // period and would wipe them out.
    setFreeBusyType(property, result);
    result.setSummary(xParameter(property, "X-SUMMARY"));
    result.setLocation(xParameter(property, "X-LOCATION"));
    return true;
}

// The marker may stand anywhere within a comment, and case matters.
bool hasNoStartComment(const Todo &todo)
{
    for (const QString &comment : todo.comments()) {
        if (comment.contains(QLatin1String("NoStartDate"))) {
            return true;
        }
    }
    return false;
}

} // namespace

// Runs after fillIncidence because both the end date's lower limit and the fallback end are taken
// from the event's start.
void ICalConverter::readEventProperties(
    icalcomponent *component, const QSharedPointer<Event> &event, ICalTimeZoneCache *cache)
{
    bool hasEnd = false;
    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY)) {
        const icalproperty_kind kind = icalproperty_isa(property);
        if (kind == ICAL_TRANSP_PROPERTY) {
            event->setTransparency(
                icalproperty_get_transp(property) == ICAL_TRANSP_TRANSPARENT ? Event::Transparent : Event::Opaque);
        } else if (kind == ICAL_DTEND_PROPERTY) {
            bool isDate = false;
            const QDateTime end = dateTimeFromProperty(property, cache, false, &isDate);
            if (!end.isValid()) {
                // hasEnd stays false here, so an unreadable DTEND is treated like a missing one
                // and the fallback below can apply.
                continue;
            }
            hasEnd = true;
            if (!isDate) {
                event->setDtEnd(end);
                event->setAllDay(false);
                continue;
            }
            // A DATE end is the day after the last day covered.
            QDate last = end.date().addDays(-1);
            // The producer's correction comes before the lower limit, so the stored end cannot
            // precede the start. Without a correction, a start on the 10th and a DATE end on the
            // 12th give the 11th as last day; an end on the 10th gives the 9th, which is raised to
            // the 10th.
            mCompat->adjustAllDayEndDate(last);
            if (event->dtStart().isValid() && last < event->dtStart().date()) {
                last = event->dtStart().date();
            }
            event->setDtEnd(QDateTime(last, QTime(0, 0)));
            event->setAllDay(true);
        }
    }
    // Without a start there is no end to take from it (an invalid end would
    // hand the end over to a duration the text never gave).
    if (!hasEnd && !event->hasDuration() && event->dtStart().isValid()) {
        event->setDtEnd(event->dtStart());
    }
}

QSharedPointer<Event> ICalConverter::eventFromComponent(icalcomponent *component, ICalTimeZoneCache *cache)
{
    QSharedPointer<Event> event(new Event);
    fillIncidence(component, event, cache);
    readEventProperties(component, event, cache);
    // Checked after DTEND so that this property has the last word on all-day. Any non-empty value
    // other than exactly "TRUE" turns all-day off; a missing one leaves the setting alone.
    const QString allDay = event->nonYAXCustomProperty("X-MICROSOFT-CDO-ALLDAYEVENT");
    if (!allDay.isEmpty()) {
        event->setAllDay(allDay == QLatin1String("TRUE"));
    }
    mCompat->adjustSummary(event);
    event->resetDirtyFields();
    return event;
}

// Needs the recurrence and comments that fillIncidence has read: they decide whether COMPLETED is
// accepted and whether the start is kept.
void ICalConverter::readTodoProperties(
    icalcomponent *component, const QSharedPointer<Todo> &todo, ICalTimeZoneCache *cache)
{
    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY)) {
        switch (icalproperty_isa(property)) {
        case ICAL_COMPLETED_PROPERTY: {
            // Completing a recurring to-do moves it on to its next occurrence,
            // reopens it and raises its revision, none of which the text says;
            // such a to-do keeps no completion time, so there is none to read.
            const QDateTime completed = dateTimeFromProperty(property, cache, true);
            if (completed.isValid() && !todo->recurs()) {
                todo->setCompleted(completed);
            }
            break;
        }
        case ICAL_DTSTART_PROPERTY:
            // The start itself is not read here. A to-do whose comments carry the marker has its
            // start cleared; otherwise it stays as it was.
            if (hasNoStartComment(*todo)) {
                todo->setDtStart(QDateTime());
            }
            break;
        case ICAL_DUE_PROPERTY: {
            bool isDate = false;
            const QDateTime due = dateTimeFromProperty(property, cache, false, &isDate);
            if (due.isValid()) {
                todo->setDtDue(due, true);
                // DUE decides all-day for the to-do: a DATE value turns it on and a DATE-TIME
                // turns it off. An unusable DUE changes neither the due time nor the flag.
                todo->setAllDay(isDate);
            }
            break;
        }
        case ICAL_PERCENTCOMPLETE_PROPERTY:
            todo->setPercentComplete(icalproperty_get_percentcomplete(property));
            break;
        case ICAL_X_PROPERTY:
            if (qstrcmp(icalproperty_get_x_name(property), "X-YAX-LIBVESK-DTRECURRENCE") == 0) {
                const QDateTime current = dateTimeFromProperty(property, cache, false);
                if (current.isValid()) {
                    todo->setDtRecurrence(current);
                } else {
                    // The value is dropped and the to-do keeps the recurrence time it had.
                    qCDebug(logCategory) << "Invalid dateTime";
                }
            }
            break;
        default:
            break;
        }
    }
}

// The X property is removed from the store only after readTodoProperties, and the dirty fields are
// reset last so that neither the removal nor the summary fix-up leaves a mark.
QSharedPointer<Todo> ICalConverter::todoFromComponent(icalcomponent *component, ICalTimeZoneCache *cache)
{
    QSharedPointer<Todo> todo(new Todo);
    fillIncidence(component, todo, cache);
    readTodoProperties(component, todo, cache);
    // Read into its field above; kept in the store too, it would be written twice.
    todo->removeNonYAXCustomProperty(QByteArrayLiteral("X-YAX-LIBVESK-DTRECURRENCE"));
    mCompat->adjustSummary(todo);
    todo->resetDirtyFields();
    return todo;
}

QSharedPointer<Journal> ICalConverter::journalFromComponent(icalcomponent *component, ICalTimeZoneCache *cache)
{
    QSharedPointer<Journal> journal(new Journal);
    fillIncidence(component, journal, cache);
    journal->resetDirtyFields();
    return journal;
}

// Periods are gathered during the walk and added in one call at the end. One that cannot be read
// is left out without affecting the others.
QSharedPointer<FreeBusy> ICalConverter::freeBusyFromComponent(icalcomponent *component)
{
    QSharedPointer<FreeBusy> freeBusy(new FreeBusy);
    fillIncidenceBase(component, freeBusy);
    FreeBusyPeriod::List periods;
    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY)) {
        switch (icalproperty_isa(property)) {
        case ICAL_DTSTART_PROPERTY:
            // With no cache, a TZID can resolve only through the system's zones. If DTSTART is
            // repeated, the last one stands.
            freeBusy->setDtStart(dateTimeFromProperty(property, nullptr, true));
            break;
        case ICAL_DTEND_PROPERTY:
            freeBusy->setDtEnd(dateTimeFromProperty(property, nullptr, true));
            break;
        case ICAL_FREEBUSY_PROPERTY: {
            FreeBusyPeriod period;
            if (readFreeBusyPeriod(property, period)) {
                periods.append(period);
            }
            break;
        }
        default:
            break;
        }
    }
    freeBusy->addPeriods(periods);
    freeBusy->resetDirtyFields();
    return freeBusy;
}

} // namespace Tempora
