// Reading the properties that events, to-dos, journals and free/busy records
// share, and the X properties of any component.

#include "formats/ical/icalconverter_p.h"

#include "formats/ical/compat_p.h"
#include "model/customproperties_p.h"
#include "time/logging_p.h"

#include <tempora/incidence.h>

#include <QCryptographicHash>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Tempora {

namespace {

// A null pointer gives a null QString and "" gives an empty one that is not null.
// customPropertiesFromComponent relies on that difference when it tests isNull.
QString textOf(const char *text)
{
    return QString::fromUtf8(text);
}

// The whole property as libical prints it.
std::string printedProperty(icalproperty *property)
{
    // The buffer belongs to the caller and is freed once copied. The null check is needed because
    // a std::string must not be built from a null pointer.
    char *text = icalproperty_as_ical_string_r(property);
    std::string result = text ? text : "";
    std::free(text);
    return result;
}

// The lower-case hexadecimal MD5 of the component's printed properties in
// byte order, so that the same properties give the same uid in any order.
QString fallbackUid(icalcomponent *component)
{
    // The printed text covers names, parameters and values, so reading an unchanged component
    // again gives the same uid, while a change to any one property gives another.
    std::vector<std::string> texts;
    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY)) {
        texts.push_back(printedProperty(property));
    }
    std::sort(texts.begin(), texts.end(),
        [](const std::string &a, const std::string &b) { return std::strcmp(a.c_str(), b.c_str()) < 0; });
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (const std::string &text : texts) {
        hash.addData(text.c_str(), int(std::strlen(text.c_str())));
    }
    return QString::fromLatin1(hash.result().toHex());
}

// Collects the parameters as name and value pairs in their order in the property. X parameters
// give both parts directly; the others are printed by libical and taken apart again. Both routes
// pass the value through parameterValueAsWritten, so they follow the same rules for control
// characters and trailing blanks.
QVector<CustomPropertyParameter> parametersOf(icalproperty *property)
{
    QVector<CustomPropertyParameter> parameters;
    for (icalparameter *parameter = icalproperty_get_first_parameter(property, ICAL_ANY_PARAMETER); parameter;
         parameter = icalproperty_get_next_parameter(property, ICAL_ANY_PARAMETER)) {
        if (icalparameter_isa(parameter) == ICAL_X_PARAMETER) {
            parameters.append({ QByteArray(icalparameter_get_xname(parameter)),
                ICalConverter::parameterValueAsWritten(textOf(icalparameter_get_xvalue(parameter))) });
            continue;
        }
        // Any other parameter as libical prints it, which quotes and encodes
        // the value the way the stored text does.
        char *text = icalparameter_as_ical_string_r(parameter);
        // The loop keeps the returned list alive while it runs, so its pairs can be changed in
        // place before they are copied into the result.
        for (CustomPropertyParameter &pair : customPropertyParametersFromText(textOf(text))) {
            pair.second = ICalConverter::parameterValueAsWritten(pair.second);
            parameters.append(pair);
        }
        std::free(text);
    }
    return parameters;
}

// The first X-YAX-TEXTFORMAT parameter decides, and later ones are not looked at. Its name must
// match in case, its value need not: "html" counts as rich text, any other value as plain.
bool isRichText(icalproperty *property)
{
    for (icalparameter *parameter = icalproperty_get_first_parameter(property, ICAL_X_PARAMETER); parameter;
         parameter = icalproperty_get_next_parameter(property, ICAL_X_PARAMETER)) {
        if (qstrcmp(icalparameter_get_xname(parameter), "X-YAX-TEXTFORMAT") == 0) {
            return qstricmp(icalparameter_get_xvalue(parameter), "HTML") == 0;
        }
    }
    return false;
}

// Handles the properties common to all record types, one per call. Comments, contacts and
// attendees are added one by one, while organizer, URL and uid are set, so a later occurrence
// replaces an earlier one. hasUid records that a UID property was met, whatever its text, and is
// never set back to false.
void readBaseProperty(icalproperty *property, IncidenceBase &incidence, bool *hasUid)
{
    switch (icalproperty_isa(property)) {
    case ICAL_ATTENDEE_PROPERTY:
        incidence.addAttendee(ICalConverter::attendeeFromProperty(property), true);
        break;
    case ICAL_COMMENT_PROPERTY:
        incidence.addComment(textOf(icalproperty_get_comment(property)));
        break;
    case ICAL_CONTACT_PROPERTY:
        incidence.addContact(textOf(icalproperty_get_contact(property)));
        break;
    case ICAL_ORGANIZER_PROPERTY:
        incidence.setOrganizer(ICalConverter::organizerFromProperty(property));
        break;
    case ICAL_UID_PROPERTY:
        *hasUid = true;
        incidence.setUid(textOf(icalproperty_get_uid(property)));
        break;
    case ICAL_URL_PROPERTY:
        incidence.setUrl(QUrl(textOf(icalproperty_get_url(property)), QUrl::TolerantMode));
        break;
    default:
        break;
    }
}

void readStatus(icalproperty *property, Incidence &incidence)
{
    const icalproperty_status status = icalproperty_get_status(property);
    switch (status) {
    case ICAL_STATUS_TENTATIVE:
        incidence.setStatus(Incidence::StatusTentative);
        break;
    case ICAL_STATUS_CONFIRMED:
        incidence.setStatus(Incidence::StatusConfirmed);
        break;
    case ICAL_STATUS_COMPLETED:
        incidence.setStatus(Incidence::StatusCompleted);
        break;
    case ICAL_STATUS_NEEDSACTION:
        incidence.setStatus(Incidence::StatusNeedsAction);
        break;
    case ICAL_STATUS_CANCELLED:
        incidence.setStatus(Incidence::StatusCanceled);
        break;
    case ICAL_STATUS_INPROCESS:
        incidence.setStatus(Incidence::StatusInProcess);
        break;
    case ICAL_STATUS_DRAFT:
        incidence.setStatus(Incidence::StatusDraft);
        break;
    case ICAL_STATUS_FINAL:
        incidence.setStatus(Incidence::StatusFinal);
        break;
    // An extension status keeps its own text as a custom status. Without a value or with empty
    // text there is nothing to keep, and the status becomes None.
    case ICAL_STATUS_X: {
        icalvalue *value = icalproperty_get_value(property);
        const char *text = value ? icalvalue_get_x(value) : nullptr;
        if (text && *text) {
            incidence.setCustomStatus(textOf(text));
        } else {
            incidence.setStatus(Incidence::StatusNone);
        }
        break;
    }
    case ICAL_STATUS_NONE:
        incidence.setStatus(Incidence::StatusNone);
        break;
    default:
        // Values libical knows beyond the standard's (SUBMITTED, DELETED...)
        // are kept as custom statuses, as the writer gives them back.
        incidence.setCustomStatus(textOf(icalproperty_status_to_string(status)));
        break;
    }
}

// Private is the fallback: CLASS:PRIVATE and any class not listed here end there, so an unknown
// class is never read as public. An incidence without a CLASS property does not reach this
// function and keeps the secrecy it had.
void readSecrecy(icalproperty *property, Incidence &incidence)
{
    switch (icalproperty_get_class(property)) {
    case ICAL_CLASS_PUBLIC:
        incidence.setSecrecy(Incidence::SecrecyPublic);
        break;
    case ICAL_CLASS_CONFIDENTIAL:
        incidence.setSecrecy(Incidence::SecrecyConfidential);
        break;
    default:
        incidence.setSecrecy(Incidence::SecrecyPrivate);
        break;
    }
}

// The parts of a CATEGORIES or RESOURCES text, appended to what the earlier
// properties gave; the list is set once all are collected (see
// fillIncidence), so that a component with many of them reads in time
// proportional to their number.
void collectList(const char *text, QStringList &list)
{
    // Empty parts are skipped but blanks are not trimmed: "a,,b" adds "a" and "b", while "a, b"
    // adds "a" and " b". A null text adds nothing.
    list += textOf(text).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// The range can be given in two ways: as a RANGE parameter, or appended to the time zone name
// after a semicolon. A RANGE with another value does not end the search; the TZID is still
// examined.
bool isThisAndFuture(icalproperty *property)
{
    if (icalparameter *range = icalproperty_get_first_parameter(property, ICAL_RANGE_PARAMETER)) {
        if (icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE) {
            return true;
        }
    }
    icalparameter *tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    if (!tzid) {
        return false;
    }
    // "Europe/Paris;RANGE=THISANDFUTURE" is lowered and split into "europe/paris" and
    // "range=thisandfuture", and the second part matches. The comparison is with a whole part, so
    // a zone name that merely contains the words does not count.
    const QStringList parts = QString::fromLatin1(icalparameter_get_tzid(tzid)).toLower().split(QLatin1Char(';'));
    return parts.contains(QLatin1String("range=thisandfuture"));
}

// An invalid time leaves the field as it was instead of overwriting it. The setter is a template
// parameter, so a lambda can be passed without being wrapped.
template<typename Setter> void setIfValid(const QDateTime &value, Setter setter)
{
    if (value.isValid()) {
        setter(value);
    }
}

// A value as its written form reads back: libical drops carriage returns
// when it prints a value, and its parser trims blanks at either end.
QString withoutCarriageReturns(QString value)
{
    // A value without a carriage return is returned untouched, blanks included. Trimming is needed
    // only when a removal may have laid blanks bare at an end: "a \r" becomes "a " and then "a".
    if (!value.contains(QLatin1Char('\r'))) {
        return value;
    }
    value.remove(QLatin1Char('\r'));
    const auto blank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\v') || c == QLatin1Char('\f');
    };
    int begin = 0;
    int end = value.size();
    while (begin < end && blank(value.at(begin))) {
        ++begin;
    }
    // The bound is begin, not 0, so a value made only of blanks stops with both indexes equal and
    // gives an empty string.
    while (end > begin && blank(value.at(end - 1))) {
        --end;
    }
    return value.mid(begin, end - begin);
}

} // namespace

// Gives a parameter value the form it would have after being written and read again. Control
// characters other than tab and line feed become spaces, and then spaces and tabs at the end are
// cut. Leading blanks stay. The names of organizers and attendees use this as well as the
// parameters of X properties.
QString ICalConverter::parameterValueAsWritten(QString value)
{
    for (QChar &c : value) {
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n')) || c.unicode() == 0x7f) {
            c = QLatin1Char(' ');
        }
    }
    // Trimming must follow the replacement, because a replaced character can itself end the value:
    // "abc" followed by 0x01 becomes "abc " and then "abc". A line feed at the end stops the
    // trimming, so blanks before it remain.
    int end = value.size();
    while (end > 0 && (value.at(end - 1) == QLatin1Char(' ') || value.at(end - 1) == QLatin1Char('\t'))) {
        --end;
    }
    value.truncate(end);
    return value;
}

// Tries three sources in turn: the extension value, then a text value, then whatever libical
// prints for the value. The first two count only when they are not empty. Carriage returns are
// dropped only from the first.
QString ICalConverter::xPropertyValue(icalproperty *property)
{
    const char *x = icalproperty_get_x(property);
    if (x && *x) {
        return withoutCarriageReturns(textOf(x));
    }
    icalvalue *value = icalproperty_get_value(property);
    if (value && icalvalue_isa(value) == ICAL_TEXT_VALUE) {
        const char *text = icalvalue_get_text(value);
        if (text && *text) {
            return textOf(text);
        }
    }
    // This string lives in a buffer managed by libical, so it is copied and not freed. A null
    // result becomes a null QString, which customPropertiesFromComponent turns into an empty one.
    return textOf(icalproperty_get_value_as_string(property));
}

void ICalConverter::customPropertiesFromComponent(icalcomponent *component, CustomProperties *properties)
{
    // A name met again, next to its first occurrence or after others, adds
    // its value to that entry (joined with ","), so no value is lost; the
    // first occurrence's parameters are kept.
    QMap<QByteArray, QString> values;
    QMap<QByteArray, QString> parameters;
    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_X_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_X_PROPERTY)) {
        const QByteArray name(icalproperty_get_x_name(property));
        const QString value = xPropertyValue(property);
        // For X-A:1, X-B:2, X-A:3 the map ends with X-A as "1,3" and X-B as "2". Names are
        // compared byte by byte, so spellings that differ in case stay separate entries.
        auto entry = values.find(name);
        if (entry == values.end()) {
            values.insert(name, value);
            parameters.insert(name, customPropertyParameterText(parametersOf(property)));
        } else {
            *entry += QLatin1Char(',') + value;
        }
    }
    // Values are handed over only after the whole walk, once for each name and in the map's sorted
    // order, when every joined value is complete. A null value becomes an empty string, so that a
    // property without a value is still passed on as present.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        properties->setNonYAXCustomProperty(
            it.key(), it.value().isNull() ? QStringLiteral("") : it.value(), parameters.value(it.key()));
    }
}

// Puts each error on a line of its own, the last one included: errors "a" and "b" give "a\nb\n". A
// component without errors gives an empty text.
QString ICalConverter::licErrorText(icalcomponent *component)
{
    QString text;
    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY)) {
        text += textOf(icalproperty_get_xlicerror(property)) + QLatin1Char('\n');
    }
    return text;
}

// Fills in what every record type shares. Three walks over the component's properties can happen
// here, and they must run one after another: libical keeps one property iterator per component, so
// starting a walk inside another would lose the outer one's place.
void ICalConverter::fillIncidenceBase(icalcomponent *component, const QSharedPointer<IncidenceBase> &incidence)
{
    bool hasUid = false;
    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY)) {
        readBaseProperty(property, *incidence, &hasUid);
    }
    // Whether a UID exists is known only after the whole loop, as the property may stand anywhere.
    // The fallback also walks the component, so it could not run inside the loop.
    if (!hasUid) {
        qCWarning(logCategory) << "The incidence didn't have any UID! Report a bug "
                               << "to the application that generated this file.";
        incidence->setUid(fallbackUid(component));
    }
    customPropertiesFromComponent(component, incidence.data());
}

// One property of the shared set; DTSTAMP goes to dtstamp, categories and
// resources to their lists, all used after the loop.
void ICalConverter::readIncidenceProperty(icalproperty *property, const QSharedPointer<Incidence> &incidence,
    ICalTimeZoneCache *cache, QDateTime &dtstamp, QStringList &categories, QStringList &resources)
{
    // A plain reference for the direct setters; the recurrence rule readers below take the shared
    // pointer itself. Properties already handled by readBaseProperty, such as UID or ORGANIZER,
    // reach the default and are left alone.
    Incidence &target = *incidence;
    switch (icalproperty_isa(property)) {
    case ICAL_ATTACH_PROPERTY:
        target.addAttachment(attachmentFromProperty(property));
        break;
    case ICAL_CATEGORIES_PROPERTY:
        collectList(icalproperty_get_categories(property), categories);
        break;
    case ICAL_RESOURCES_PROPERTY:
        collectList(icalproperty_get_resources(property), resources);
        break;
    case ICAL_CLASS_PROPERTY:
        readSecrecy(property, target);
        break;
    // CREATED, DTSTAMP and LAST-MODIFIED pass true as the third argument, since iCalendar defines
    // them in UTC. DTSTART and RECURRENCE-ID pass false, as they may carry a time zone or be plain
    // dates.
    case ICAL_CREATED_PROPERTY:
        setIfValid(dateTimeFromProperty(property, cache, true),
            [&target](const QDateTime &value) { target.setCreated(value); });
        break;
    case ICAL_DESCRIPTION_PROPERTY:
        // An empty text is skipped, so it cannot wipe out a description set by an earlier
        // property. The same holds for summary and location.
        if (const char *text = icalproperty_get_description(property); text && *text) {
            target.setDescription(textOf(text), isRichText(property));
        }
        break;
    case ICAL_SUMMARY_PROPERTY:
        if (const char *text = icalproperty_get_summary(property); text && *text) {
            target.setSummary(textOf(text), isRichText(property));
        }
        break;
    case ICAL_LOCATION_PROPERTY:
        if (const char *text = icalproperty_get_location(property); text && *text) {
            target.setLocation(textOf(text), isRichText(property));
        }
        break;
    case ICAL_DTSTAMP_PROPERTY:
        dtstamp = dateTimeFromProperty(property, cache, true);
        break;
    // The all-day flag follows the form of the value: a bare date sets it and a date with a time
    // clears it. Start and flag are changed together, and an invalid start changes neither.
    case ICAL_DTSTART_PROPERTY: {
        bool isDate = false;
        const QDateTime start = dateTimeFromProperty(property, cache, false, &isDate);
        if (start.isValid()) {
            target.setDtStart(start);
            target.setAllDay(isDate);
        }
        break;
    }
    // A duration that does not fit is dropped, leaving the incidence as it was.
    case ICAL_DURATION_PROPERTY: {
        bool fits = false;
        const Duration duration = durationFromIcal(icalproperty_get_duration(property), &fits);
        if (fits) {
            target.setDuration(duration);
        }
        break;
    }
    case ICAL_EXDATE_PROPERTY:
        readExDate(property, target, cache);
        break;
    case ICAL_EXRULE_PROPERTY:
        exruleFromProperty(property, incidence);
        break;
    // Both coordinates are narrowed from double to float, and the flag is set along with them, so
    // that a position of 0, 0 can be told from having none.
    case ICAL_GEO_PROPERTY: {
        const icalgeotype geo = icalproperty_get_geo(property);
        target.setGeoLatitude(float(geo.lat));
        target.setGeoLongitude(float(geo.lon));
        target.setHasGeo(true);
        break;
    }
    case ICAL_LASTMODIFIED_PROPERTY:
        setIfValid(dateTimeFromProperty(property, cache, true),
            [&target](const QDateTime &value) { target.setLastModified(value); });
        break;
    case ICAL_PRIORITY_PROPERTY:
        target.setPriority(mCompat->adjustPriority(icalproperty_get_priority(property)));
        break;
    case ICAL_RDATE_PROPERTY:
        readRDate(property, target, cache);
        break;
    case ICAL_RECURRENCEID_PROPERTY: {
        const QDateTime recurrenceId = dateTimeFromProperty(property, cache, false);
        if (recurrenceId.isValid()) {
            target.setRecurrenceId(recurrenceId);
            // The range qualifies the recurrence id, so it is examined only once that id has
            // proved valid.
            if (isThisAndFuture(property)) {
                target.setThisAndFuture(true);
            }
        }
        break;
    }
    case ICAL_RELATEDTO_PROPERTY:
        target.setRelatedTo(textOf(icalproperty_get_relatedto(property)), Incidence::RelTypeParent);
        break;
    case ICAL_RRULE_PROPERTY:
        rruleFromProperty(property, incidence);
        break;
    case ICAL_SEQUENCE_PROPERTY:
        target.setRevision(icalproperty_get_sequence(property));
        break;
    case ICAL_STATUS_PROPERTY:
        readStatus(property, target);
        break;
    case ICAL_COLOR_PROPERTY:
        target.setColor(textOf(icalproperty_get_color(property)));
        break;
    default:
        break;
    }
}

void ICalConverter::readExDate(icalproperty *property, Incidence &incidence, ICalTimeZoneCache *cache)
{
    bool isDate = false;
    const QDateTime value = dateTimeFromProperty(property, cache, false, &isDate);
    if (!value.isValid()) {
        return;
    }
    // A bare date and a date with a time go to separate exception lists of the recurrence, so the
    // form of the value has to be known before it is stored.
    if (isDate) {
        incidence.recurrence()->addExDate(value.date());
    } else {
        incidence.recurrence()->addExDateTime(value);
    }
}

// RDATE can hold a date, a date with a time, or a period. The first two are tried as one value;
// only when that gives no valid time is the property read as a period.
void ICalConverter::readRDate(icalproperty *property, Incidence &incidence, ICalTimeZoneCache *cache)
{
    bool isDate = false;
    const QDateTime value = dateTimeFromProperty(property, cache, false, &isDate);
    if (value.isValid()) {
        if (isDate) {
            incidence.recurrence()->addRDate(value.date());
        } else {
            incidence.recurrence()->addRDateTime(value);
        }
        return;
    }
    const icalperiodtype period = icalproperty_get_rdate(property).period;
    if (icalperiodtype_is_null_period(period)) {
        return;
    }
    const QDateTime start = dateTimeFromIcal(property, period.start, cache, false);
    if (!start.isValid()) {
        return;
    }
    // A period ends either at a given time or after a duration. For 18:00 with PT5H30M the end is
    // null, so the duration is used and the period lasts five and a half hours. If an end is given
    // but cannot be converted, nothing is added and the duration is not tried.
    if (!icaltime_is_null_time(period.end)) {
        const QDateTime end = dateTimeFromIcal(property, period.end, cache, false);
        if (end.isValid()) {
            incidence.recurrence()->addRDateTimePeriod(Period(start, end));
        }
        return;
    }
    bool fits = false;
    const Duration duration = durationFromIcal(period.duration, &fits);
    if (fits) {
        incidence.recurrence()->addRDateTimePeriod(Period(start, duration));
    }
}

// Reads a whole incidence in stages. The shared base comes first, then the remaining properties,
// then the steps that depend on several properties at once, since properties may stand in any
// order in the component. Alarms and conferences follow, and the compatibility adjustments for
// alarms and creation time come last.
void ICalConverter::fillIncidence(
    icalcomponent *component, const QSharedPointer<Incidence> &incidence, ICalTimeZoneCache *cache)
{
    fillIncidenceBase(component, incidence);
    QDateTime dtstamp;
    QStringList categories;
    QStringList resources;
    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY)) {
        readIncidenceProperty(property, incidence, cache, dtstamp, categories, resources);
    }
    // Needs both the uid and the custom properties, which fillIncidenceBase has stored by now.
    // When a stored ID exists, the uid just read is passed as the scheduling ID and the stored one
    // as the uid.
    const QString mirroredUid = incidence->customProperty(QByteArrayLiteral("LIBVESK"), QByteArrayLiteral("ID"));
    if (!mirroredUid.isNull()) {
        incidence->setSchedulingID(incidence->uid(), mirroredUid);
    }
    // Waits until the loop is over because the start, the rules and the exceptions may come in any
    // order, and the adjustment should see them together.
    if (incidence->recurs()) {
        mCompat->adjustRecurrence(incidence);
    }
    // Duplicates are removed across all CATEGORIES properties, keeping the first place of each:
    // "A,B" and "B,C" give A, B, C. Resources are set as collected, repeats included.
    categories.removeDuplicates();
    incidence->setCategories(categories);
    incidence->setResources(resources);
    // Walking subcomponents uses an iterator apart from the one for properties, so the property
    // walks that alarmFromComponent makes inside each alarm do not disturb this loop.
    for (icalcomponent *alarm = icalcomponent_get_first_component(component, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(component, ICAL_VALARM_COMPONENT)) {
        alarmFromComponent(alarm, incidence);
    }
    QVector<Conference> conferences;
    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_CONFERENCE_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_CONFERENCE_PROPERTY)) {
        conferences.append(conferenceFromProperty(property));
    }
    // Set even when the list is empty, so the incidence ends with just the conferences of this
    // component.
    incidence->setConferences(conferences);
    // Must follow the alarm loop, or there would be no alarms to adjust. The dtstamp passed next
    // is an invalid QDateTime if no readable DTSTAMP was met.
    mCompat->adjustAlarms(incidence);
    mCompat->adjustCreated(incidence, dtstamp);
}

} // namespace Tempora
