// Writing the structured values of an incidence: organizer, attendees,
// attachments, alarms and conferences.

#include "formats/ical/icalconverter_p.h"

#include "formats/ical/icalwriting_p.h"
#include "model/customproperties_p.h"

#include "time/logging_p.h"

#include <tempora/alarm.h>
#include <tempora/attachment.h>
#include <tempora/attendee.h>
#include <tempora/conference.h>
#include <tempora/person.h>

namespace Tempora {

namespace {

using ICalWriting::addXParameter;
using ICalWriting::rawValue;

// Statuses without a case become NEEDS-ACTION, the standard's default. InProcess has none because
// newPartStat() deals with it before calling this, so statuses should be converted through that
// function.
icalparameter_partstat icalPartStat(Attendee::PartStat status)
{
    switch (status) {
    case Attendee::Accepted:
        return ICAL_PARTSTAT_ACCEPTED;
    case Attendee::Declined:
        return ICAL_PARTSTAT_DECLINED;
    case Attendee::Tentative:
        return ICAL_PARTSTAT_TENTATIVE;
    case Attendee::Delegated:
        return ICAL_PARTSTAT_DELEGATED;
    case Attendee::Completed:
        return ICAL_PARTSTAT_COMPLETED;
    default:
        return ICAL_PARTSTAT_NEEDSACTION;
    }
}

icalparameter *newPartStat(Attendee::PartStat status)
{
    if (status == Attendee::InProcess) {
        // libical prints its own value for this status as INPROCESS; the
        // text the standard defines, and peers read, is IN-PROCESS.
        icalparameter *parameter = icalparameter_new_partstat(ICAL_PARTSTAT_X);
        // The X kind has no text of its own; the value set here is what gets printed.
        icalparameter_set_xvalue(parameter, "IN-PROCESS");
        return parameter;
    }
    return icalparameter_new_partstat(icalPartStat(status));
}

// Roles without a case become REQ-PARTICIPANT, which is also what the standard assumes when ROLE
// is absent.
icalparameter_role icalRole(Attendee::Role role)
{
    switch (role) {
    case Attendee::OptParticipant:
        return ICAL_ROLE_OPTPARTICIPANT;
    case Attendee::NonParticipant:
        return ICAL_ROLE_NONPARTICIPANT;
    case Attendee::Chair:
        return ICAL_ROLE_CHAIR;
    default:
        return ICAL_ROLE_REQPARTICIPANT;
    }
}

// Unknown is kept apart from the fallback: it is written as UNKNOWN, while types without a case
// become INDIVIDUAL, the standard's default.
icalparameter_cutype icalCuType(Attendee::CuType cuType)
{
    switch (cuType) {
    case Attendee::Group:
        return ICAL_CUTYPE_GROUP;
    case Attendee::Resource:
        return ICAL_CUTYPE_RESOURCE;
    case Attendee::Room:
        return ICAL_CUTYPE_ROOM;
    case Attendee::Unknown:
        return ICAL_CUTYPE_UNKNOWN;
    default:
        return ICAL_CUTYPE_INDIVIDUAL;
    }
}

// An ATTACH holding a URL; the property keeps its own reference.
icalproperty *newUrlAttach(const QByteArray &url)
{
    // libical copies the URL text, so the temporary byte array may end with this statement.
    icalattach *attach = icalattach_new_from_url(rawValue(url).constData());
    icalproperty *property = icalproperty_new_attach(attach);
    // The attach starts with one reference and the property adds another. Giving up the first
    // leaves the property as sole owner, so freeing the property frees the attach too.
    icalattach_unref(attach);
    return property;
}

void freeInlineData(char *data, void *)
{
    // Must stay delete[], because the data comes from qstrdup(), which allocates with new[].
    delete[] data;
}

// The property is added even for empty text, so callers test first where an empty one is unwanted.
// libical copies the string, so the UTF-8 temporary need not outlive the call.
void addText(icalcomponent *component, icalproperty *(*newProperty)(const char *), const QString &text)
{
    icalcomponent_add_property(component, newProperty(text.toUtf8().constData()));
}

void addMailProperties(icalcomponent *component, const Alarm &alarm)
{
    for (const Person &address : alarm.mailAddresses()) {
        // An ATTENDEE's value is its address, so a person with only a name cannot be written and
        // is passed over.
        if (address.email().isEmpty()) {
            continue;
        }
        icalproperty *attendee
            = icalproperty_new_attendee(rawValue(QStringLiteral("MAILTO:") + address.email()).constData());
        if (!address.name().isEmpty()) {
            icalproperty_add_parameter(attendee, icalparameter_new_cn(address.name().toUtf8().constData()));
        }
        icalcomponent_add_property(component, attendee);
    }
    // Subject and text are written even when empty, since the standard requires both SUMMARY and
    // DESCRIPTION in an EMAIL alarm.
    addText(component, icalproperty_new_summary, alarm.mailSubject());
    addText(component, icalproperty_new_description, alarm.mailText());
    for (const QString &file : alarm.mailAttachments()) {
        icalcomponent_add_property(component, newUrlAttach(file.toLocal8Bit()));
    }
}

// The properties of the alarm's type; the ACTION value that goes with them.
icalproperty_action addTypeProperties(icalcomponent *component, const Alarm &alarm)
{
    // Fills in the properties first and returns the matching ACTION for alarmToComponent() to add,
    // so the two cannot drift apart. A type without a case adds nothing and yields
    // ICAL_ACTION_NONE.
    switch (alarm.type()) {
    case Alarm::Display:
        addText(component, icalproperty_new_description, alarm.text());
        return ICAL_ACTION_DISPLAY;
    case Alarm::Procedure:
        icalcomponent_add_property(component, newUrlAttach(alarm.programFile().toLocal8Bit()));
        // Arguments travel in DESCRIPTION, which is left out when there are none.
        if (!alarm.programArguments().isEmpty()) {
            addText(component, icalproperty_new_description, alarm.programArguments());
        }
        return ICAL_ACTION_PROCEDURE;
    case Alarm::Email:
        addMailProperties(component, alarm);
        return ICAL_ACTION_EMAIL;
    case Alarm::Audio:
        // The sound is optional: without a file the alarm is still AUDIO but has no ATTACH.
        if (!alarm.audioFile().isEmpty()) {
            icalcomponent_add_property(component, newUrlAttach(alarm.audioFile().toLocal8Bit()));
        }
        return ICAL_ACTION_AUDIO;
    default:
        qCDebug(logCategory) << "Unknown type of alarm";
        return ICAL_ACTION_NONE;
    }
}

icalproperty *newTrigger(const Alarm &alarm)
{
    icaltriggertype trigger;
    // Both halves start out null, because libical prints whichever one is set: a fixed time or an
    // offset.
    trigger.time = icaltime_null_time();
    trigger.duration = icaldurationtype_null_duration();
    if (alarm.hasTime()) {
        // A fixed trigger time has to be in UTC by the standard. It also takes precedence, as the
        // offsets are not looked at once the alarm has a time.
        trigger.time = ICalConverter::dateTimeToIcal(alarm.time().toTimeSpec(Qt::UTC));
        return icalproperty_new_trigger(trigger);
    }
    trigger.duration = ICalConverter::durationToIcal(alarm.hasStartOffset() ? alarm.startOffset() : alarm.endOffset());
    icalproperty *property = icalproperty_new_trigger(trigger);
    // An offset counts from the start unless RELATED=END says otherwise. Fifteen minutes before
    // the end is written as TRIGGER;RELATED=END:-PT15M; without the parameter a reader would count
    // from the start.
    if (alarm.hasEndOffset()) {
        icalproperty_add_parameter(property, icalparameter_new_related(ICAL_RELATED_END));
    }
    return property;
}

// The X parameters the attendee was read with, which the reader keeps as
// its custom properties; without them a file's attendees would lose them
// on the next save.
void addAttendeeParameters(icalproperty *property, const Attendee &attendee)
{
    // The map is sorted by name, so the parameters come out in the same order on every save.
    const QMap<QByteArray, QString> parameters = attendee.customProperties().customProperties();
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        // X-UID is skipped because attendeeToProperty() writes it from uid(), and a second one
        // would duplicate the parameter. Volatile names are not meant for the file.
        if (it.key() != "X-UID" && !isVolatileCustomPropertyName(it.key())) {
            addXParameter(property, it.key().constData(), rawValue(it.value()));
        }
    }
}

} // namespace

// Returns null for an organizer without an email address, since the address is the value of the
// property; callers have to allow for that. The name is optional and goes into CN.
icalproperty *ICalConverter::organizerToProperty(const Person &organizer)
{
    if (organizer.email().isEmpty()) {
        return nullptr;
    }
    icalproperty *property
        = icalproperty_new_organizer(rawValue(QStringLiteral("MAILTO:") + organizer.email()).constData());
    if (!organizer.name().isEmpty()) {
        icalproperty_add_parameter(property, icalparameter_new_cn(organizer.name().toUtf8().constData()));
    }
    return property;
}

// Null without an email address, as for the organizer. RSVP, PARTSTAT, ROLE and CUTYPE are written
// every time, even where they equal the standard's defaults; the name, uid and delegation
// parameters appear only when set.
icalproperty *ICalConverter::attendeeToProperty(const Attendee &attendee)
{
    if (attendee.email().isEmpty()) {
        return nullptr;
    }
    icalproperty *property
        = icalproperty_new_attendee(rawValue(QStringLiteral("mailto:") + attendee.email()).constData());
    if (!attendee.name().isEmpty()) {
        icalproperty_add_parameter(property, icalparameter_new_cn(attendee.name().toUtf8().constData()));
    }
    icalproperty_add_parameter(property, icalparameter_new_rsvp(attendee.RSVP() ? ICAL_RSVP_TRUE : ICAL_RSVP_FALSE));
    icalproperty_add_parameter(property, newPartStat(attendee.status()));
    icalproperty_add_parameter(property, icalparameter_new_role(icalRole(attendee.role())));
    icalproperty_add_parameter(property, icalparameter_new_cutype(icalCuType(attendee.cuType())));
    const QString uid = attendee.uid();
    if (!uid.isEmpty()) {
        addXParameter(property, "X-UID", uid.toUtf8());
    }
    addAttendeeParameters(property, attendee);
    if (!attendee.delegate().isEmpty()) {
        icalproperty_add_parameter(property, icalparameter_new_delegatedto(attendee.delegate().toUtf8().constData()));
    }
    if (!attendee.delegator().isEmpty()) {
        icalproperty_add_parameter(
            property, icalparameter_new_delegatedfrom(attendee.delegator().toUtf8().constData()));
    }
    return property;
}

icalproperty *ICalConverter::attachmentToProperty(const Attachment &attachment)
{
    icalproperty *property = nullptr;
    // A URI is stored as a link, anything else as inline data. Both branches leave the property
    // holding the only reference to its attach.
    if (attachment.isUri()) {
        property = newUrlAttach(attachment.uri().toUtf8());
    } else {
        // libical keeps the pointer it is given and frees it through
        // freeInlineData when its last reference goes.
        icalattach *attach
            = icalattach_new_from_data(qstrdup(rawValue(attachment.data()).constData()), freeInlineData, nullptr);
        property = icalproperty_new_attach(attach);
        icalattach_unref(attach);
    }
    if (!attachment.mimeType().isEmpty()) {
        icalproperty_add_parameter(property, icalparameter_new_fmttype(attachment.mimeType().toUtf8().constData()));
    }
    // The standard wants VALUE=BINARY and ENCODING=BASE64 together on inline binary data. They
    // only label the value; this method does no encoding itself.
    if (attachment.isBinary()) {
        icalproperty_add_parameter(property, icalparameter_new_value(ICAL_VALUE_BINARY));
        icalproperty_add_parameter(property, icalparameter_new_encoding(ICAL_ENCODING_BASE64));
    }
    if (attachment.showInline()) {
        addXParameter(property, "X-CONTENT-DISPOSITION", QByteArrayLiteral("inline"));
    }
    if (!attachment.label().isEmpty()) {
        addXParameter(property, "X-LABEL", attachment.label().toUtf8());
    }
    if (attachment.isLocal()) {
        addXParameter(property, "X-MERIDO-TYPE", QByteArrayLiteral("local"));
    }
    return property;
}

// Null for a null alarm, otherwise a new VALARM that the caller owns. The enabled state has no
// standard property, so it travels as a custom property of the alarm.
icalcomponent *ICalConverter::alarmToComponent(const QSharedPointer<Alarm> &alarm)
{
    if (!alarm) {
        return nullptr;
    }
    // Set only when it changes, so that writing leaves an unchanged alarm,
    // and the incidence holding it, as they were.
    const QString enabled = alarm->enabled() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (alarm->customProperty(QByteArrayLiteral("VESPER"), QByteArrayLiteral("ENABLED")) != enabled) {
        // Has to happen before addCustomProperties() below, so that the component gets the current
        // state and not the previous one.
        alarm->setCustomProperty(QByteArrayLiteral("VESPER"), QByteArrayLiteral("ENABLED"), enabled);
    }
    icalcomponent *component = icalcomponent_new(ICAL_VALARM_COMPONENT);
    const icalproperty_action action = addTypeProperties(component, *alarm);
    icalcomponent_add_property(component, icalproperty_new_action(action));
    icalcomponent_add_property(component, newTrigger(*alarm));
    // REPEAT and DURATION must appear together or not at all. A count of 3 with a snooze time of
    // five minutes gives REPEAT:3 and DURATION:PT5M, that is, three more alerts after the first.
    if (alarm->repeatCount() != 0) {
        icalcomponent_add_property(component, icalproperty_new_repeat(alarm->repeatCount()));
        icalcomponent_add_property(component, icalproperty_new_duration(durationToIcal(alarm->snoozeTime())));
    }
    // Volatile properties stay in memory, as for incidences.
    addCustomProperties(component, *alarm);
    return component;
}

icalproperty *ICalConverter::conferenceToProperty(const Conference &conference)
{
    icalproperty *property = icalproperty_new_conference(rawValue(conference.uri().toString()).constData());
    icalproperty_set_parameter_from_string(property, "VALUE", "URI");
    // Features form one comma-separated value: AUDIO and VIDEO become FEATURE=AUDIO,VIDEO.
    icalproperty_set_parameter_from_string(
        property, "FEATURE", conference.features().join(QLatin1Char(',')).toUtf8().constData());
    icalproperty_set_parameter_from_string(property, "LABEL", conference.label().toUtf8().constData());
    // The reader takes the language back; without it a file's conferences
    // would lose it on the next save.
    if (!conference.language().isEmpty()) {
        icalproperty_add_parameter(property, icalparameter_new_language(conference.language().toUtf8().constData()));
    }
    return property;
}

} // namespace Tempora
