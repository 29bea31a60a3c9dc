// Writing the properties that events, to-dos, journals and free/busy records
// share, in their fixed order.

#include "formats/ical/icalconverter_p.h"

#include "formats/ical/icalwriting_p.h"
#include "model/customproperties_p.h"
#include "time/datetimemath_p.h"

#include <tempora/incidence.h>

namespace Tempora {

namespace {

// newDateTimeProperty() returns null for an invalid date-time; such a property is left out here,
// so libical is not handed a null pointer.
void addProperty(icalcomponent *parent, icalproperty *property)
{
    if (property) {
        icalcomponent_add_property(parent, property);
    }
}

// The constructor is passed in, so one helper serves each text property. An empty text is written
// too: callers that want none must test first, as addList() does. The UTF-8 bytes are a temporary
// that lives until the call ends, long enough since libical copies the string.
void addText(icalcomponent *parent, icalproperty *(*newProperty)(const char *), const QString &text)
{
    icalcomponent_add_property(parent, newProperty(text.toUtf8().constData()));
}

// One property holding the list's entries joined with commas, when that
// text is not empty (CATEGORIES, RESOURCES).
void addList(icalcomponent *parent, icalproperty *(*newProperty)(const char *), const QStringList &list)
{
    // An empty list joins to an empty text and writes nothing; "Work" and "Home" become the one
    // text "Work,Home".
    const QString text = list.join(QLatin1Char(','));
    if (!text.isEmpty()) {
        addText(parent, newProperty, text);
    }
}

// A non-empty text, marked as HTML when it is rich.
void addRichText(icalcomponent *parent, icalproperty *(*newProperty)(const char *), const QString &text, bool isRich)
{
    if (text.isEmpty()) {
        return;
    }
    icalproperty *property = newProperty(text.toUtf8().constData());
    if (isRich) {
        ICalWriting::addXParameter(property, "X-YAX-TEXTFORMAT", QByteArrayLiteral("HTML"));
    }
    icalcomponent_add_property(parent, property);
}

// A status without a case of its own gives ICAL_STATUS_NONE, which addStatus() takes as nothing to
// write.
icalproperty_status icalStatus(Incidence::Status status)
{
    switch (status) {
    case Incidence::StatusTentative:
        return ICAL_STATUS_TENTATIVE;
    case Incidence::StatusConfirmed:
        return ICAL_STATUS_CONFIRMED;
    case Incidence::StatusCompleted:
        return ICAL_STATUS_COMPLETED;
    case Incidence::StatusNeedsAction:
        return ICAL_STATUS_NEEDSACTION;
    case Incidence::StatusCanceled:
        return ICAL_STATUS_CANCELLED;
    case Incidence::StatusInProcess:
        return ICAL_STATUS_INPROCESS;
    case Incidence::StatusDraft:
        return ICAL_STATUS_DRAFT;
    case Incidence::StatusFinal:
        return ICAL_STATUS_FINAL;
    case Incidence::StatusX:
        return ICAL_STATUS_X;
    default:
        return ICAL_STATUS_NONE;
    }
}

void addStatus(icalcomponent *parent, const Incidence &incidence)
{
    const icalproperty_status status = icalStatus(incidence.status());
    if (status == ICAL_STATUS_NONE) {
        return;
    }
    icalproperty *property = icalproperty_new_status(status);
    // ICAL_STATUS_X says just that the status is a custom one; its text has to be put into the
    // property's value separately, or it would be lost.
    if (status == ICAL_STATUS_X) {
        icalvalue_set_x(icalproperty_get_value(property), ICalWriting::rawValue(incidence.customStatus()).constData());
    }
    icalcomponent_add_property(parent, property);
}

void addClassification(icalcomponent *parent, const Incidence &incidence)
{
    const Incidence::Secrecy secrecy = incidence.secrecy();
    // PUBLIC is what iCalendar assumes when CLASS is missing, so it need not be written.
    if (secrecy == Incidence::SecrecyPublic) {
        return;
    }
    // Whatever is neither public nor confidential is written as PRIVATE, so a value outside the
    // known ones does not come out as public.
    icalcomponent_add_property(parent,
        icalproperty_new_class(
            secrecy == Incidence::SecrecyConfidential ? ICAL_CLASS_CONFIDENTIAL : ICAL_CLASS_PRIVATE));
}

void addDescriptiveProperties(icalcomponent *parent, const Incidence &incidence)
{
    addRichText(parent, icalproperty_new_description, incidence.description(), incidence.descriptionIsRich());
    addRichText(parent, icalproperty_new_summary, incidence.summary(), incidence.summaryIsRich());
    addRichText(parent, icalproperty_new_location, incidence.location(), incidence.locationIsRich());
    addStatus(parent, incidence);
    addClassification(parent, incidence);
    if (!incidence.color().isEmpty()) {
        addText(parent, icalproperty_new_color, incidence.color());
    }
    // A flag decides here, not the numbers: latitude 0 and longitude 0 are a real position.
    if (incidence.hasGeo()) {
        icalgeotype geo;
        geo.lat = incidence.geoLatitude();
        geo.lon = incidence.geoLongitude();
        icalcomponent_add_property(parent, icalproperty_new_geo(geo));
    }
    // Zero means an undefined priority in iCalendar, the same as no property.
    if (incidence.priority() > 0) {
        icalcomponent_add_property(parent, icalproperty_new_priority(incidence.priority()));
    }
    addList(parent, icalproperty_new_categories, incidence.categories());
    addList(parent, icalproperty_new_resources, incidence.resources());
    // Just the parent relation is written. It needs no RELTYPE parameter, since PARENT is the
    // default for RELATED-TO.
    const QString parentUid = incidence.relatedTo(Incidence::RelTypeParent);
    if (!parentUid.isEmpty()) {
        addText(parent, icalproperty_new_relatedto, parentUid);
    }
}

bool isParameterName(const QByteArray &name)
{
    if (name.isEmpty()) {
        return false;
    }
    for (const char character : name) {
        // Compared as ASCII ranges, so the result does not depend on the locale and the bytes of
        // non-ASCII letters are refused. "X-NOTE" passes; "X_NOTE" and "A=B" do not, which keeps
        // separators in a name out of the written line.
        const bool letterOrDigit = (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z')
            || (character >= '0' && character <= '9');
        if (!letterOrDigit && character != '-') {
            return false;
        }
    }
    return true;
}

// One stored parameter as a libical parameter, which quotes and encodes the
// value itself; null when the name is not a parameter name or libical
// refuses the value of a parameter it knows. Names libical does not know
// are kept as IANA parameters.
icalparameter *parameterFromPair(const CustomPropertyParameter &pair)
{
    if (!isParameterName(pair.first)) {
        return nullptr;
    }
    // Carriage returns go, line feeds stay: a line break stored as CR LF shrinks to LF.
    const QByteArray value = pair.second.toUtf8().replace('\r', QByteArray());
    if (pair.first.startsWith("X-") || pair.first.startsWith("x-")) {
        icalparameter *parameter = icalparameter_new_x(value.constData());
        icalparameter_set_xname(parameter, pair.first.constData());
        return parameter;
    }
    const icalparameter_kind kind = icalparameter_string_to_kind(pair.first.constData());
    // These three kinds give no type to parse the value by. Any other kind, such as that of
    // LANGUAGE, has its value read by libical, and the null of a refused value goes on to the
    // caller.
    if (kind != ICAL_NO_PARAMETER && kind != ICAL_X_PARAMETER && kind != ICAL_IANA_PARAMETER) {
        return icalparameter_new_from_value_string(kind, value.constData());
    }
    icalparameter *parameter = icalparameter_new(ICAL_IANA_PARAMETER);
    icalparameter_set_iana_name(parameter, pair.first.constData());
    icalparameter_set_iana_value(parameter, value.constData());
    return parameter;
}

} // namespace

void ICalConverter::addIncidenceBaseProperties(icalcomponent *parent, const QSharedPointer<IncidenceBase> &incidence)
{
    const Person organizer = incidence->organizer();
    if (!organizer.isEmpty()) {
        addProperty(parent, organizerToProperty(organizer));
    }
    // DTSTAMP is converted to UTC, so 12:00 at UTC+02:00 is written as 10:00 UTC. It then has no
    // TZID and no zone to collect, hence the null list.
    addProperty(parent, newDateTimeProperty(ICAL_DTSTAMP_PROPERTY, incidence->lastModified(), nullptr));
    if (incidence->attendeeCount() > 0) {
        for (const Attendee &attendee : incidence->attendees()) {
            addProperty(parent, attendeeToProperty(attendee));
        }
    }
    for (const QString &contact : incidence->contacts()) {
        addText(parent, icalproperty_new_contact, contact);
    }
    for (const QString &comment : incidence->comments()) {
        addText(parent, icalproperty_new_comment, comment);
    }
    if (incidence->url().isValid()) {
        addText(parent, icalproperty_new_url, incidence->url().toString());
    }
    addCustomProperties(parent, *incidence);
}

void ICalConverter::addCustomProperties(icalcomponent *parent, const CustomProperties &properties)
{
    // The map is sorted by key, so the same properties come out in the same order on each write.
    const QMap<QByteArray, QString> entries = properties.customProperties();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (isVolatileCustomPropertyName(it.key())) {
            continue;
        }
        icalproperty *property = icalproperty_new_x(it.value().toUtf8().constData());
        icalproperty_set_x_name(property, it.key().constData());
        const QString parameters = properties.nonYAXCustomPropertyParameters(it.key());
        for (const CustomPropertyParameter &pair : customPropertyParametersFromText(parameters)) {
            // A parameter that cannot be expressed is dropped alone; the property and its other
            // parameters are still written. The property owns each parameter added to it.
            if (icalparameter *parameter = parameterFromPair(pair)) {
                icalproperty_add_parameter(property, parameter);
            }
        }
        icalcomponent_add_property(parent, property);
    }
}

// Writing can change the incidence: its LIBVESK/ID custom property is brought into line before
// anything is written. Zones named by the recurrence id, dates and periods are appended to
// usedZones for the caller.
void ICalConverter::addIncidenceProperties(
    icalcomponent *parent, const QSharedPointer<Incidence> &incidence, QVector<QTimeZone> *usedZones)
{
    // The uid mirror changes only when its value does: setting it anew on
    // every write would stamp a stored incidence as modified by each save.
    const QString mirror = incidence->customProperty(QByteArrayLiteral("LIBVESK"), QByteArrayLiteral("ID"));
    // The UID written below is the scheduling id. When the incidence's own uid differs, it travels
    // in the mirror: uid "a" with scheduling id "b" gives UID "b" and a mirror holding "a". When
    // both are equal the mirror adds nothing and is removed.
    if (incidence->schedulingID() == incidence->uid()) {
        incidence->removeCustomProperty(QByteArrayLiteral("LIBVESK"), QByteArrayLiteral("ID"));
    } else if (mirror != incidence->uid()) {
        incidence->setCustomProperty(QByteArrayLiteral("LIBVESK"), QByteArrayLiteral("ID"), incidence->uid());
    }
    // Has to come after the mirror is settled, because this call writes out the custom properties.
    addIncidenceBaseProperties(parent, incidence);
    addProperty(parent, newDateTimeProperty(ICAL_CREATED_PROPERTY, incidence->created(), nullptr));
    if (!incidence->schedulingID().isEmpty()) {
        addText(parent, icalproperty_new_uid, incidence->schedulingID());
    }
    // A missing SEQUENCE means 0 in iCalendar, so revision 0 needs none.
    if (incidence->revision() > 0) {
        icalcomponent_add_property(parent, icalproperty_new_sequence(incidence->revision()));
    }
    addProperty(parent, newDateTimeProperty(ICAL_LASTMODIFIED_PROPERTY, incidence->lastModified(), nullptr));
    addDescriptiveProperties(parent, *incidence);
    if (incidence->hasRecurrenceId()) {
        if (icalproperty *property
            = newDateTimeProperty(ICAL_RECURRENCEID_PROPERTY, incidence->recurrenceId(), usedZones)) {
            if (incidence->thisAndFuture()) {
                icalproperty_add_parameter(property, icalparameter_new_range(ICAL_RANGE_THISANDFUTURE));
            }
            icalcomponent_add_property(parent, property);
        }
    }
    addRecurrenceProperties(parent, *incidence, usedZones);
    for (const Attachment &attachment : incidence->attachments()) {
        icalcomponent_add_property(parent, attachmentToProperty(attachment));
    }
    for (const QSharedPointer<Alarm> &alarm : incidence->alarms()) {
        if (icalcomponent *component = alarmToComponent(alarm)) {
            icalcomponent_add_component(parent, component);
        }
    }
    for (const Conference &conference : incidence->conferences()) {
        icalcomponent_add_property(parent, conferenceToProperty(conference));
    }
    if (incidence->hasDuration()) {
        // Seconds are split into units: 5400 becomes 1 hour 30 minutes, while a daily duration of
        // 14 becomes 2 weeks.
        icalcomponent_add_property(parent, icalproperty_new_duration(durationToIcal(incidence->duration())));
    }
}

// A rule of no known period type has no RRULE text libical could print or
// read back, so it is left out.
void ICalConverter::addRuleProperties(
    icalcomponent *parent, const QList<RecurrenceRule *> &rules, icalproperty *(*newProperty)(icalrecurrencetype))
{
    for (RecurrenceRule *rule : rules) {
        // For a null rule ruleToIcal() returns a cleared value, whose frequency is also
        // ICAL_NO_RECURRENCE, so null entries are skipped by the same test.
        const icalrecurrencetype recurrence = ruleToIcal(rule);
        if (recurrence.freq != ICAL_NO_RECURRENCE) {
            icalcomponent_add_property(parent, newProperty(recurrence));
        }
    }
}

void ICalConverter::addRecurrenceProperties(
    icalcomponent *parent, const Incidence &incidence, QVector<QTimeZone> *usedZones)
{
    const Recurrence *recurrence = incidence.recurrence();
    addRuleProperties(parent, recurrence->rRules(), icalproperty_new_rrule);
    addRuleProperties(parent, recurrence->exRules(), icalproperty_new_exrule);
    for (const QDate &date : recurrence->exDates()) {
        icalcomponent_add_property(parent, icalproperty_new_exdate(dateToIcal(date)));
    }
    for (const QDateTime &dateTime : recurrence->exDateTimes()) {
        addProperty(parent, newDateTimeProperty(ICAL_EXDATE_PROPERTY, dateTime, usedZones));
    }
    for (const QDate &date : recurrence->rDates()) {
        // An RDATE holds either a time or a period. libical tells them apart by which one is null,
        // so the unused member must be set to null and not left uninitialised.
        icaldatetimeperiodtype rdate;
        rdate.time = dateToIcal(date);
        rdate.period = icalperiodtype_null_period();
        icalcomponent_add_property(parent, icalproperty_new_rdate(rdate));
    }
    for (const QDateTime &dateTime : recurrence->rDateTimes()) {
        // A recurrence date may have a period stored for it; an invalid period means a plain
        // start, written as a date-time.
        const Period period = recurrence->rDateTimePeriod(dateTime);
        addProperty(parent,
            period.isValid() ? newPeriodRDateProperty(period, usedZones)
                             : newDateTimeProperty(ICAL_RDATE_PROPERTY, dateTime, usedZones));
    }
}

// Both ends are written in the start's time spec under the start's TZID,
// which the reader applies to both.
icalproperty *ICalConverter::newPeriodRDateProperty(const Period &period, QVector<QTimeZone> *usedZones)
{
    // A period from 10:00 in Berlin to 10:30 in London is written as 10:00 to 11:30 with Berlin's
    // TZID.
    const QDateTime start = period.start();
    icaldatetimeperiodtype rdate;
    rdate.time = icaltime_null_time();
    rdate.period = icalperiodtype_null_period();
    rdate.period.start = dateTimeToIcal(start);
    if (period.hasDuration()) {
        rdate.period.duration = durationToIcal(period.duration());
    } else {
        // One TZID serves both ends: the end is written as seen in the start's zone.
        rdate.period.end = dateTimeToIcal(DateTimeMath::inZoneOf(period.end(), start));
    }
    icalproperty *property = icalproperty_new_rdate(rdate);
    addTimeZoneParameter(property, start, usedZones);
    return property;
}

} // namespace Tempora
