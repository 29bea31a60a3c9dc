/*
 * Turns libical components and properties into Qt strings that tests can compare, and asks libical
 * for a zone's offset. The libical calls ending in _r return a buffer that the caller must free,
 * so the helpers copy it into a QString and free it at once. Property texts and component lines
 * are unfolded on the way; icalComponentText() leaves the folding in place.
 */
#include "icaltesting.h"

#include <cstdlib>

namespace {

// libical folds lines at 75 octets: a line break followed by a space.
QString unfolded(char *printed)
{
    // Takes over the buffer: the caller must not use or free printed afterwards.
    QString text = QString::fromUtf8(printed);
    std::free(printed);
    text.remove(QStringLiteral("\r\n "));
    return text;
}

QString propertyName(icalproperty *property)
{
    char *name = icalproperty_get_property_name_r(property);
    const QString text = QString::fromUtf8(name);
    std::free(name);
    return text;
}

} // namespace

QString icalComponentText(icalcomponent *component)
{
    char *text = icalcomponent_as_ical_string_r(component);
    const QString result = QString::fromUtf8(text);
    std::free(text);
    return result;
}

QString icalPropertyText(icalproperty *property)
{
    if (!property) {
        return QString();
    }
    QString text = unfolded(icalproperty_as_ical_string_r(property));
    if (text.endsWith(QLatin1String("\r\n"))) {
        text.chop(2);
    }
    return text;
}

QStringList icalPropertyTexts(icalcomponent *component, const char *name)
{
    QStringList texts;
    // libical keeps the position of this walk in the component itself, so the loop body must not
    // start another walk over the same component's properties.
    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY)) {
        // Comparing names instead of libical's property kinds also tells one X- property from
        // another.
        if (propertyName(property) == QLatin1String(name)) {
            texts.append(icalPropertyText(property));
        }
    }
    return texts;
}

QStringList icalPropertyNames(icalcomponent *component)
{
    QStringList names;
    for (icalproperty *property = icalcomponent_get_first_property(component, ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(component, ICAL_ANY_PROPERTY)) {
        names.append(propertyName(property));
    }
    return names;
}

QStringList icalComponentLines(icalcomponent *component)
{
    QStringList lines = unfolded(icalcomponent_as_ical_string_r(component)).split(QStringLiteral("\r\n"));
    // The printed text ends with a line break, so "A\r\nB\r\n" splits into "A", "B" and an empty
    // entry.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

int icalUtcOffset(icaltimezone *zone, const QDateTime &instant)
{
    icaltimetype time
        = icaltime_from_timet_with_zone(time_t(instant.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
    int daylight = 0;
    return icaltimezone_get_utc_offset_of_utc_time(zone, &time, &daylight);
}
