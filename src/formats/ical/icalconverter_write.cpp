// Writing incidences and free/busy records as VEVENT, VTODO, VJOURNAL and
// VFREEBUSY components.

#include "formats/ical/icalconverter_p.h"

#include "formats/ical/icalwriting_p.h"
#include "time/datetimemath_p.h"

#include <tempora/event.h>
#include <tempora/freebusy.h>
#include <tempora/journal.h>
#include <tempora/todo.h>
#include <tempora/visitor.h>

namespace Tempora {

// Picks the writer for the concrete type of one incidence; lives for one
// toComponent() call.
class ToComponentVisitor : public Visitor
{
public:
    // Both pointers are borrowed. The zone list may be null, as it is when a scheduling message is
    // built.
    ToComponentVisitor(ICalConverter *converter, QVector<QTimeZone> *usedZones)
        : mConverter(converter)
        , mUsedZones(usedZones)
    {
    }

    // The overloads store the component for result() and return true, which tells toComponent()
    // that a writer was found for the type.
    bool visit(const QSharedPointer<Event> &event) override
    {
        mResult = mConverter->eventToComponent(event, mUsedZones);
        return true;
    }

    bool visit(const QSharedPointer<Todo> &todo) override
    {
        mResult = mConverter->todoToComponent(todo, mUsedZones);
        return true;
    }

    bool visit(const QSharedPointer<Journal> &journal) override
    {
        mResult = mConverter->journalToComponent(journal, mUsedZones);
        return true;
    }

    // Free/busy times are written in UTC, so there are no zones to collect and the list is not
    // passed on.
    bool visit(const QSharedPointer<FreeBusy> &freeBusy) override
    {
        mResult = mConverter->freeBusyToComponent(freeBusy);
        return true;
    }

    // Null until a visit has run. The visitor does not free the component, so it belongs to
    // whoever takes it from here.
    icalcomponent *result() const { return mResult; }

private:
    ICalConverter *mConverter;
    icalcomponent *mResult = nullptr;
    QVector<QTimeZone> *mUsedZones;
};

namespace {

void addDateProperty(icalcomponent *parent, icalproperty *(*newProperty)(icaltimetype), const QDate &date)
{
    icalcomponent_add_property(parent, newProperty(ICalConverter::dateToIcal(date)));
}

void addProperty(icalcomponent *parent, icalproperty *property)
{
    // Null is skipped so that callers can pass on the result of newDateTimeProperty() without
    // testing it.
    if (property) {
        icalcomponent_add_property(parent, property);
    }
}

void removeProperties(icalcomponent *parent, icalproperty_kind kind)
{
    // Asks for the first property again on each pass, since removing one while stepping through
    // the list would disturb libical's iterator. Removal only detaches the property, so it has to
    // be freed separately.
    while (icalproperty *property = icalcomponent_get_first_property(parent, kind)) {
        icalcomponent_remove_property(parent, property);
        icalproperty_free(property);
    }
}

// A FREEBUSY period is either start and duration or start and end. Beginning from the null period
// leaves the unused half null, which is how libical knows which form to print. Start and end are
// converted to UTC, as the standard demands for this property.
icalproperty *newFreeBusyProperty(const FreeBusyPeriod &period)
{
    icalperiodtype value = icalperiodtype_null_period();
    value.start = ICalConverter::dateTimeToIcal(period.start().toTimeSpec(Qt::UTC));
    if (period.hasDuration()) {
        value.duration = ICalConverter::durationToIcal(period.duration());
    } else {
        value.end = ICalConverter::dateTimeToIcal(period.end().toTimeSpec(Qt::UTC));
    }
    return icalproperty_new_freebusy(value);
}

// A type without a case adds no FBTYPE, and a reader following the standard then takes the period
// as BUSY.
void addFreeBusyType(icalproperty *property, FreeBusyPeriod::FreeBusyType type)
{
    switch (type) {
    case FreeBusyPeriod::Free:
        icalproperty_add_parameter(property, icalparameter_new_fbtype(ICAL_FBTYPE_FREE));
        break;
    case FreeBusyPeriod::Busy:
        icalproperty_add_parameter(property, icalparameter_new_fbtype(ICAL_FBTYPE_BUSY));
        break;
    case FreeBusyPeriod::BusyUnavailable:
        icalproperty_add_parameter(property, icalparameter_new_fbtype(ICAL_FBTYPE_BUSYUNAVAILABLE));
        break;
    case FreeBusyPeriod::BusyTentative:
        icalproperty_add_parameter(property, icalparameter_new_fbtype(ICAL_FBTYPE_BUSYTENTATIVE));
        break;
    case FreeBusyPeriod::Unspecified:
        icalproperty_add_parameter(property, icalparameter_new_fbtype(ICAL_FBTYPE_X));
        break;
    default:
        break;
    }
}

// Parameter values cannot hold quotes or line breaks, so free text is carried as the base64 of its
// UTF-8 bytes: "Hi" becomes "SGk=". Empty text adds no parameter.
void addBase64Parameter(icalproperty *property, const char *name, const QString &text)
{
    if (text.isEmpty()) {
        return;
    }
    ICalWriting::addXParameter(property, name, text.toUtf8().toBase64());
}

} // namespace

// Returns a new component that the caller owns, or null when there is no incidence or accept()
// reports failure.
icalcomponent *ICalConverter::toComponent(
    const QSharedPointer<IncidenceBase> &incidence, iTIPMethod method, QVector<QTimeZone> *usedZones)
{
    if (!incidence) {
        return nullptr;
    }
    // The method does not change the component.
    Q_UNUSED(method);
    ToComponentVisitor visitor(this, usedZones);
    // The incidence's own accept() selects the visit() overload for its concrete type; the shared
    // pointer is passed along so that the writer receives a shared pointer too.
    return incidence->accept(visitor, incidence) ? visitor.result() : nullptr;
}

// A DATE for an all-day incidence, else the date-time (with its zone).
void ICalConverter::addStartProperty(
    icalcomponent *parent, const QDateTime &start, bool allDay, QVector<QTimeZone> *usedZones)
{
    // An invalid start leaves DTSTART out altogether.
    if (!start.isValid()) {
        return;
    }
    if (allDay) {
        addDateProperty(parent, icalproperty_new_dtstart, start.date());
    } else {
        addProperty(parent, newDateTimeProperty(ICAL_DTSTART_PROPERTY, start, usedZones));
    }
}

// The caller owns the returned component. TRANSP is always written, with OPAQUE for everything but
// Transparent.
icalcomponent *ICalConverter::eventToComponent(const QSharedPointer<Event> &event, QVector<QTimeZone> *usedZones)
{
    icalcomponent *component = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    addIncidenceProperties(component, event, usedZones);
    addStartProperty(component, event->dtStart(), event->allDay(), usedZones);
    if (event->hasEndDate()) {
        const QDateTime end = event->dtEnd();
        // An all-day event covering 10 to 12 March is written with a DTEND of 13 March.
        if (event->allDay()) {
            // A DATE end is the day after the last day covered.
            addDateProperty(component, icalproperty_new_dtend, end.date().addDays(1));
        } else if (!DateTimeMath::sameInstant(end, event->dtStart())) {
            // Reached only when the end differs from the start: the standard wants DTEND later
            // than DTSTART, and a timed event without DTEND ends at the moment it starts.
            addProperty(component, newDateTimeProperty(ICAL_DTEND_PROPERTY, end, usedZones));
        }
    }
    icalcomponent_add_property(component,
        icalproperty_new_transp(
            event->transparency() == Event::Transparent ? ICAL_TRANSP_TRANSPARENT : ICAL_TRANSP_OPAQUE));
    return component;
}

// Writing can change the to-do: one that is completed but has no completion time is given one. The
// completion steps therefore come in a fixed order, and later tests look at the to-do as it is
// after that change.
icalcomponent *ICalConverter::todoToComponent(const QSharedPointer<Todo> &todo, QVector<QTimeZone> *usedZones)
{
    icalcomponent *component = icalcomponent_new(ICAL_VTODO_COMPONENT);
    addIncidenceProperties(component, todo, usedZones);
    if (todo->hasDueDate()) {
        const QDateTime due = todo->dtDue(true);
        if (todo->allDay()) {
            // Unlike the end of an all-day event, the due date is written as it stands, without an
            // added day.
            addDateProperty(component, icalproperty_new_due, due.date());
        } else {
            addProperty(component, newDateTimeProperty(ICAL_DUE_PROPERTY, due, usedZones));
        }
    }
    if (todo->hasStartDate()) {
        addStartProperty(component, todo->dtStart(true), todo->allDay(), usedZones);
    }
    if (todo->isCompleted()) {
        // Completing a recurring to-do moves it on to its next occurrence and
        // reopens it, which writing must not do; such a to-do keeps no
        // completion time.
        if (!todo->hasCompletedDate() && !todo->recurs()) {
            // This sets the time on the caller's own object, not on a copy, so a second write
            // finds the date present and keeps it.
            todo->setCompleted(QDateTime::currentDateTimeUtc());
        }
        // Tested again because the step above may just have supplied the date; a recurring to-do
        // without one gets no COMPLETED. The standard requires this time in UTC, and
        // dateTimeFromProperty() reads it back as UTC.
        if (todo->hasCompletedDate()) {
            icalcomponent_add_property(
                component, icalproperty_new_completed(dateTimeToIcal(todo->completed().toTimeSpec(Qt::UTC))));
        }
    }
    icalcomponent_add_property(component, icalproperty_new_percentcomplete(todo->percentComplete()));
    if (todo->isCompleted()) {
        // STATUS may occur only once in a component, so whatever is there already has to go before
        // COMPLETED is added.
        removeProperties(component, ICAL_STATUS_PROPERTY);
        icalcomponent_add_property(component, icalproperty_new_status(ICAL_STATUS_COMPLETED));
    }
    if (todo->recurs()) {
        // Uses dtStart(false), where DTSTART above uses dtStart(true). The result is tested here
        // instead of in addProperty(), because a name must be set on the property first.
        if (icalproperty *current = newDateTimeProperty(ICAL_X_PROPERTY, todo->dtStart(false), usedZones)) {
            // timeOfProperty() recognises the property by exactly this name when reading, so the
            // two strings must stay the same.
            icalproperty_set_x_name(current, "X-YAX-LIBVESK-DTRECURRENCE");
            icalcomponent_add_property(component, current);
        }
    }
    return component;
}

icalcomponent *ICalConverter::journalToComponent(const QSharedPointer<Journal> &journal, QVector<QTimeZone> *usedZones)
{
    icalcomponent *component = icalcomponent_new(ICAL_VJOURNAL_COMPONENT);
    addIncidenceProperties(component, journal, usedZones);
    addStartProperty(component, journal->dtStart(), journal->allDay(), usedZones);
    return component;
}

// Start and end are converted to UTC first, which is why no zone list is passed. Summary and
// location of a period travel as base64 parameters on its FREEBUSY property.
icalcomponent *ICalConverter::freeBusyToComponent(const QSharedPointer<FreeBusy> &freeBusy)
{
    icalcomponent *component = icalcomponent_new(ICAL_VFREEBUSY_COMPONENT);
    addIncidenceBaseProperties(component, freeBusy);
    addProperty(
        component, newDateTimeProperty(ICAL_DTSTART_PROPERTY, freeBusy->dtStart().toTimeSpec(Qt::UTC), nullptr));
    addProperty(component, newDateTimeProperty(ICAL_DTEND_PROPERTY, freeBusy->dtEnd().toTimeSpec(Qt::UTC), nullptr));
    icalcomponent_add_property(component, icalproperty_new_uid(freeBusy->uid().toUtf8().constData()));
    for (const FreeBusyPeriod &period : freeBusy->fullBusyPeriods()) {
        icalproperty *property = newFreeBusyProperty(period);
        addFreeBusyType(property, period.type());
        addBase64Parameter(property, "X-SUMMARY", period.summary());
        addBase64Parameter(property, "X-LOCATION", period.location());
        icalcomponent_add_property(component, property);
    }
    return component;
}

} // namespace Tempora
