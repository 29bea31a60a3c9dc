// Reading the structured values of an incidence: organizer, attendees,
// attachments, alarms and conferences.

#include "formats/ical/icalconverter_p.h"

#include "time/logging_p.h"

#include <tempora/alarm.h>
#include <tempora/attachment.h>
#include <tempora/attendee.h>
#include <tempora/conference.h>
#include <tempora/incidence.h>
#include <tempora/person.h>

namespace Tempora {

namespace {

// The address without a leading "mailto:" in any case, and without the line
// breaks its written form cannot hold.
QString addressOf(const char *text)
{
    // Line breaks go before the prefix test, so a prefix with a break in front of it is still
    // recognised: "\r\nMAILTO:x" becomes "MAILTO:x" and then "x". The 7 is the length of
    // "mailto:". A null text gives a null string, which passes through all the steps unchanged.
    QString address = QString::fromUtf8(text);
    address.remove(QLatin1Char('\r'));
    address.remove(QLatin1Char('\n'));
    if (address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
        address.remove(0, 7);
    }
    return address;
}

// The common name as its written form reads back.
QString commonName(icalproperty *property)
{
    // Without a CN parameter the name is a null string, not the address.
    icalparameter *parameter = icalproperty_get_first_parameter(property, ICAL_CN_PARAMETER);
    return parameter ? ICalConverter::parameterValueAsWritten(QString::fromUtf8(icalparameter_get_cn(parameter)))
                     : QString();
}

// A missing PARTSTAT and a value that is not recognised both end as NeedsAction, so an unreadable
// answer never counts as a reply.
Attendee::PartStat partStatFromParameter(icalproperty *property)
{
    icalparameter *parameter = icalproperty_get_first_parameter(property, ICAL_PARTSTAT_PARAMETER);
    if (!parameter) {
        return Attendee::NeedsAction;
    }
    switch (icalparameter_get_partstat(parameter)) {
    case ICAL_PARTSTAT_ACCEPTED:
        return Attendee::Accepted;
    case ICAL_PARTSTAT_DECLINED:
        return Attendee::Declined;
    case ICAL_PARTSTAT_TENTATIVE:
        return Attendee::Tentative;
    case ICAL_PARTSTAT_DELEGATED:
        return Attendee::Delegated;
    case ICAL_PARTSTAT_COMPLETED:
        return Attendee::Completed;
    case ICAL_PARTSTAT_INPROCESS:
        return Attendee::InProcess;
    case ICAL_PARTSTAT_X: {
        // The writer spells this status as the standard does, IN-PROCESS,
        // which libical keeps as an extension value.
        const char *value = icalparameter_get_xvalue(parameter);
        // qstricmp accepts a null pointer and then reports a difference, so an extension parameter
        // without text also falls to NeedsAction.
        return qstricmp(value, "IN-PROCESS") == 0 ? Attendee::InProcess : Attendee::NeedsAction;
    }
    default:
        return Attendee::NeedsAction;
    }
}

// REQ-PARTICIPANT has no case of its own: it shares the default with extension values, and a
// missing ROLE gives the same result.
Attendee::Role roleFromParameter(icalproperty *property)
{
    icalparameter *parameter = icalproperty_get_first_parameter(property, ICAL_ROLE_PARAMETER);
    if (!parameter) {
        return Attendee::ReqParticipant;
    }
    switch (icalparameter_get_role(parameter)) {
    case ICAL_ROLE_CHAIR:
        return Attendee::Chair;
    case ICAL_ROLE_OPTPARTICIPANT:
        return Attendee::OptParticipant;
    case ICAL_ROLE_NONPARTICIPANT:
        return Attendee::NonParticipant;
    default:
        return Attendee::ReqParticipant;
    }
}

// Absent and unrecognised differ here, unlike in the role and status readers: no CUTYPE means
// Individual, while a value outside the listed ones means Unknown.
Attendee::CuType cuTypeFromParameter(icalproperty *property)
{
    icalparameter *parameter = icalproperty_get_first_parameter(property, ICAL_CUTYPE_PARAMETER);
    if (!parameter) {
        return Attendee::Individual;
    }
    switch (icalparameter_get_cutype(parameter)) {
    case ICAL_CUTYPE_INDIVIDUAL:
        return Attendee::Individual;
    case ICAL_CUTYPE_GROUP:
        return Attendee::Group;
    case ICAL_CUTYPE_RESOURCE:
        return Attendee::Resource;
    case ICAL_CUTYPE_ROOM:
        return Attendee::Room;
    default:
        return Attendee::Unknown;
    }
}

bool rsvpFromParameter(icalproperty *property)
{
    icalparameter *parameter = icalproperty_get_first_parameter(property, ICAL_RSVP_PARAMETER);
    return parameter && icalparameter_get_rsvp(parameter) == ICAL_RSVP_TRUE;
}

// Names are folded to upper case so that callers can compare them with upper-case literals however
// the input spelled them.
QString xParameterName(icalparameter *parameter)
{
    return QString::fromUtf8(icalparameter_get_xname(parameter)).toUpper();
}

QString xParameterValue(icalparameter *parameter)
{
    return QString::fromUtf8(icalparameter_get_xvalue(parameter));
}

// The _r call hands over a buffer that the caller must free, hence the copy into a QString first.
// If the parameter is absent the pointer is null: the result is then a null string and free does
// nothing.
QString textParameter(icalproperty *property, const char *name)
{
    char *text = icalproperty_get_parameter_as_string_r(property, name);
    const QString result = QString::fromUtf8(text);
    free(text);
    return result;
}

void setAttachmentParameters(icalproperty *property, Attachment &attachment)
{
    if (icalparameter *type = icalproperty_get_first_parameter(property, ICAL_FMTTYPE_PARAMETER)) {
        attachment.setMimeType(QString::fromUtf8(icalparameter_get_fmttype(type)));
    }
    // FILENAME comes first and serves as the label only until an X-LABEL is met: the loops below
    // set the label again, so X-LABEL wins whatever the order of the parameters in the text.
    if (icalparameter *name = icalproperty_get_first_parameter(property, ICAL_FILENAME_PARAMETER)) {
        attachment.setLabel(QString::fromUtf8(icalparameter_get_filename(name)));
    }
    for (icalparameter *parameter = icalproperty_get_first_parameter(property, ICAL_X_PARAMETER); parameter;
         parameter = icalproperty_get_next_parameter(property, ICAL_X_PARAMETER)) {
        const QString name = xParameterName(parameter);
        const QString value = xParameterValue(parameter);
        if (name == QLatin1String("X-CONTENT-DISPOSITION")) {
            attachment.setShowInline(value.toLower() == QLatin1String("inline"));
        } else if (name == QLatin1String("X-LABEL")) {
            attachment.setLabel(value);
        } else if (name == QLatin1String("X-MERIDO-TYPE")) {
            attachment.setLocal(value.toLower() == QLatin1String("local"));
        }
    }
    for (icalparameter *parameter = icalproperty_get_first_parameter(property, ICAL_X_PARAMETER); parameter;
         parameter = icalproperty_get_next_parameter(property, ICAL_X_PARAMETER)) {
        if (qstrncmp(icalparameter_get_xname(parameter), "X-LABEL", 7) == 0) {
            attachment.setLabel(xParameterValue(parameter));
        }
    }
}

// Returns the alarm's type and also stores libical's action through the pointer on every path,
// because the readers of ATTACH and DESCRIPTION choose their target field by that action. An alarm
// without ACTION is treated as DISPLAY in both.
Alarm::Type alarmType(icalcomponent *component, icalproperty_action *action)
{
    icalproperty *property = icalcomponent_get_first_property(component, ICAL_ACTION_PROPERTY);
    if (!property) {
        qCDebug(logCategory) << "Unknown type of alarm, using default";
        *action = ICAL_ACTION_DISPLAY;
        return Alarm::Display;
    }
    *action = icalproperty_get_action(property);
    switch (*action) {
    case ICAL_ACTION_AUDIO:
        return Alarm::Audio;
    case ICAL_ACTION_PROCEDURE:
        return Alarm::Procedure;
    case ICAL_ACTION_EMAIL:
        return Alarm::Email;
    default:
        return Alarm::Display;
    }
}

// Reuses the general attachment reader and keeps only the URI, which becomes the program, the
// sound file or one more mail attachment depending on the action. For a display alarm an
// attachment has no field to go to and is dropped.
void readAlarmAttachment(icalproperty *property, icalproperty_action action, Alarm &alarm)
{
    const Attachment attachment = ICalConverter::attachmentFromProperty(property);
    if (attachment.isEmpty() || !attachment.isUri()) {
        qCDebug(logCategory) << "Alarm attachments currently only support URIs,"
                             << "but no binary data";
        return;
    }
    switch (action) {
    case ICAL_ACTION_PROCEDURE:
        alarm.setProgramFile(attachment.uri());
        break;
    case ICAL_ACTION_EMAIL:
        alarm.addMailAttachment(attachment.uri());
        break;
    case ICAL_ACTION_AUDIO:
        alarm.setAudioFile(attachment.uri());
        break;
    default:
        break;
    }
}

// The same property means different things by action: the arguments of a program, the body of a
// mail or the text to show. An audio alarm has no use for it, so the default drops it.
void readAlarmDescription(icalproperty *property, icalproperty_action action, Alarm &alarm)
{
    const QString text = QString::fromUtf8(icalproperty_get_description(property));
    switch (action) {
    case ICAL_ACTION_PROCEDURE:
        alarm.setProgramArguments(text);
        break;
    case ICAL_ACTION_EMAIL:
        alarm.setMailText(text);
        break;
    case ICAL_ACTION_DISPLAY:
        alarm.setText(text);
        break;
    default:
        break;
    }
}

// A trigger is either a fixed time or an offset from the start or end of the incidence. libical
// returns both in one struct, and a null time is the sign that the duration is the part to read.
void readTrigger(icalproperty *property, Alarm &alarm)
{
    const icaltriggertype trigger = icalproperty_get_trigger(property);
    if (!icaltime_is_null_time(trigger.time)) {
        alarm.setTime(ICalConverter::dateTimeFromIcal(property, trigger.time, nullptr, true));
        return;
    }
    bool fits = false;
    const Duration offset = ICalConverter::durationFromIcal(trigger.duration, &fits);
    // A duration that is malformed or does not fit still leaves the alarm with a trigger: it goes
    // off at the start, with an offset of 0 seconds. RELATED is not consulted in that case.
    if (icaldurationtype_is_bad_duration(trigger.duration) || !fits) {
        alarm.setStartOffset(Duration(0, Duration::Seconds));
        return;
    }
    // The start is the reference unless RELATED says END. "TRIGGER:-PT15M" gives a start offset of
    // minus 15 minutes, and "TRIGGER;RELATED=END:-PT15M" gives the same offset from the end.
    icalparameter *related = icalproperty_get_first_parameter(property, ICAL_RELATED_PARAMETER);
    if (related && icalparameter_get_related(related) == ICAL_RELATED_END) {
        alarm.setEndOffset(offset);
    } else {
        alarm.setStartOffset(offset);
    }
}

// Handles one property of an alarm. The action must already be known, since ATTACH and DESCRIPTION
// depend on it. ACTION itself and the X properties fall to the default, because alarmFromComponent
// reads them separately.
void readAlarmProperty(icalproperty *property, icalproperty_action action, Alarm &alarm)
{
    switch (icalproperty_isa(property)) {
    case ICAL_ATTACH_PROPERTY:
        readAlarmAttachment(property, action, alarm);
        break;
    case ICAL_ATTENDEE_PROPERTY:
        alarm.addMailAddress(Person(commonName(property), addressOf(icalproperty_get_attendee(property))));
        break;
    case ICAL_DESCRIPTION_PROPERTY:
        readAlarmDescription(property, action, alarm);
        break;
    // Inside an alarm DURATION is the pause between repetitions, so it becomes the snooze time.
    // One that does not fit is skipped and leaves the snooze time as it was.
    case ICAL_DURATION_PROPERTY: {
        bool fits = false;
        const Duration snooze = ICalConverter::durationFromIcal(icalproperty_get_duration(property), &fits);
        if (fits) {
            alarm.setSnoozeTime(snooze);
        }
        break;
    }
    case ICAL_REPEAT_PROPERTY:
        alarm.setRepeatCount(icalproperty_get_repeat(property));
        break;
    case ICAL_SUMMARY_PROPERTY:
        alarm.setMailSubject(QString::fromUtf8(icalproperty_get_summary(property)));
        break;
    case ICAL_TRIGGER_PROPERTY:
        readTrigger(property, alarm);
        break;
    default:
        break;
    }
}

} // namespace

Person ICalConverter::organizerFromProperty(icalproperty *property)
{
    return Person(commonName(property), addressOf(icalproperty_get_organizer(property)));
}

// Builds the attendee from the address and the parameters. A missing value or an address that
// fails the validity check gives a default-constructed Attendee, which callers receive in place of
// an error.
Attendee ICalConverter::attendeeFromProperty(icalproperty *property)
{
    const char *value = icalproperty_get_attendee(property);
    if (!value) {
        return Attendee();
    }
    const QString address = addressOf(value);
    if (!Person::isValidEmail(address)) {
        return Attendee();
    }
    // X-UID becomes the attendee's uid and is kept out of the custom properties; every other X
    // parameter is stored under its upper-case name. If a name is repeated, the last value
    // replaces the earlier one.
    QString uid;
    QMap<QByteArray, QString> custom;
    for (icalparameter *parameter = icalproperty_get_first_parameter(property, ICAL_X_PARAMETER); parameter;
         parameter = icalproperty_get_next_parameter(property, ICAL_X_PARAMETER)) {
        const QString name = xParameterName(parameter);
        if (name == QLatin1String("X-UID")) {
            uid = xParameterValue(parameter);
        } else {
            custom.insert(name.toUtf8(), xParameterValue(parameter));
        }
    }
    // This has to stay after the loop: libical keeps a single parameter iterator in each property,
    // and the helpers called here restart it with their own first-parameter lookups.
    Attendee attendee(commonName(property), address, rsvpFromParameter(property), partStatFromParameter(property),
        roleFromParameter(property), uid);
    attendee.setCuType(cuTypeFromParameter(property));
    attendee.customProperties().setCustomProperties(custom);
    // UTF-8 as the writer gives them: read as Latin-1, any address beyond
    // ASCII would change on every round trip.
    if (icalparameter *to = icalproperty_get_first_parameter(property, ICAL_DELEGATEDTO_PARAMETER)) {
        attendee.setDelegate(QString::fromUtf8(icalparameter_get_delegatedto(to)));
    }
    if (icalparameter *from = icalproperty_get_first_parameter(property, ICAL_DELEGATEDFROM_PARAMETER)) {
        attendee.setDelegator(QString::fromUtf8(icalparameter_get_delegatedfrom(from)));
    }
    return attendee;
}

// The value can arrive in three shapes: a plain URI, plain binary text, or libical's own attach
// type, which holds one or the other. A missing value or another kind gives an empty attachment,
// which callers can test with isEmpty.
Attachment ICalConverter::attachmentFromProperty(icalproperty *property)
{
    icalvalue *value = icalproperty_get_value(property);
    Attachment attachment;
    switch (value ? icalvalue_isa(value) : ICAL_NO_VALUE) {
    case ICAL_URI_VALUE:
        attachment = Attachment(QString::fromUtf8(icalvalue_get_uri(value)));
        break;
    case ICAL_BINARY_VALUE: {
        const QByteArray data(icalvalue_get_binary(value));
        if (!data.isEmpty()) {
            attachment = Attachment(data);
        }
        break;
    }
    case ICAL_ATTACH_VALUE: {
        icalattach *attach = icalvalue_get_attach(value);
        if (!attach) {
            break;
        }
        if (icalattach_get_is_url(attach)) {
            const QString url = QString::fromUtf8(icalattach_get_url(attach));
            if (!url.isEmpty()) {
                attachment = Attachment(url);
            }
        } else {
            // The byte array takes its length from the terminating NUL, so the data is read here
            // as text.
            const QByteArray data(reinterpret_cast<const char *>(icalattach_get_data(attach)));
            if (!data.isEmpty()) {
                attachment = Attachment(data);
            }
        }
        break;
    }
    default:
        break;
    }
    if (!attachment.isEmpty()) {
        setAttachmentParameters(property, attachment);
    }
    return attachment;
}

// The incidence creates the alarm itself, and this method then fills it in place. Repeat count and
// enabled state are set first, so that a component which mentions neither still ends in a defined
// state.
void ICalConverter::alarmFromComponent(icalcomponent *alarmComponent, const QSharedPointer<Incidence> &incidence)
{
    const QSharedPointer<Alarm> alarm = incidence->newAlarm();
    alarm->setRepeatCount(0);
    alarm->setEnabled(true);
    icalproperty_action action = ICAL_ACTION_DISPLAY;
    // The action is looked up before the walk because DESCRIPTION or ATTACH may stand ahead of
    // ACTION in the component. Doing it inside the loop would also disturb the component's single
    // property iterator.
    alarm->setType(alarmType(alarmComponent, &action));
    for (icalproperty *property = icalcomponent_get_first_property(alarmComponent, ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(alarmComponent, ICAL_ANY_PROPERTY)) {
        readAlarmProperty(property, action, *alarm);
    }
    // Comes after the loop, as it walks the same component again, and before the two checks below,
    // which read the custom properties it stores.
    customPropertiesFromComponent(alarmComponent, alarm.data());
    const QString radius = alarm->nonYAXCustomProperty("X-LOCATION-RADIUS");
    // Any text at all marks the alarm as having a radius; toInt gives 0 for text that is not an
    // integer.
    if (!radius.isEmpty()) {
        alarm->setLocationRadius(radius.toInt());
        alarm->setHasLocationRadius(true);
    }
    // Enabled was set to true above, so only the exact upper-case text "FALSE" switches the alarm
    // off.
    if (alarm->customProperty(QByteArrayLiteral("VESPER"), QByteArrayLiteral("ENABLED")) == QLatin1String("FALSE")) {
        alarm->setEnabled(false);
    }
}

// LABEL, FEATURE and LANGUAGE are fetched by name as text. FEATURE may hold several values in one
// parameter: "AUDIO,VIDEO" becomes a list of two.
Conference ICalConverter::conferenceFromProperty(icalproperty *property)
{
    Conference conference;
    conference.setUri(QUrl(QString::fromUtf8(icalproperty_get_conference(property)), QUrl::TolerantMode));
    conference.setLabel(textParameter(property, "LABEL"));
    conference.setFeatures(textParameter(property, "FEATURE").split(QLatin1Char(',')));
    conference.setLanguage(textParameter(property, "LANGUAGE"));
    return conference;
}

} // namespace Tempora
