#ifndef TEMPORA_TESTS_ICALTESTING_H
#define TEMPORA_TESTS_ICALTESTING_H

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <libical/ical.h>

#include <memory>

// Owns a libical component tree and frees it with libical.
struct IcalComponentDeleter
{
    void operator()(icalcomponent *component) const
    {
        if (component) {
            icalcomponent_free(component);
        }
    }
};
using IcalComponentPtr = std::unique_ptr<icalcomponent, IcalComponentDeleter>;

// Owns a libical property that belongs to no component.
struct IcalPropertyDeleter
{
    void operator()(icalproperty *property) const
    {
        if (property) {
            icalproperty_free(property);
        }
    }
};
using IcalPropertyPtr = std::unique_ptr<icalproperty, IcalPropertyDeleter>;

// Owns a libical time zone and frees it with its component.
struct IcalTimeZoneDeleter
{
    void operator()(icaltimezone *zone) const
    {
        if (zone) {
            icaltimezone_free(zone, 1);
        }
    }
};
using IcalTimeZonePtr = std::unique_ptr<icaltimezone, IcalTimeZoneDeleter>;

// The offset from UTC that libical's zone gives at a UTC instant.
int icalUtcOffset(icaltimezone *zone, const QDateTime &instant);

// The component as libical prints it (folded, with CRLF line ends).
QString icalComponentText(icalcomponent *component);

// The property as libical prints it, unfolded and without its line ending;
// an empty text for a null property.
QString icalPropertyText(icalproperty *property);

// The printed properties of the component itself (not of its
// sub-components) whose name is name, in component order.
QStringList icalPropertyTexts(icalcomponent *component, const char *name);

// The names of the component's own properties, in order.
QStringList icalPropertyNames(icalcomponent *component);

// The whole component as libical prints it, unfolded, one line per entry.
QStringList icalComponentLines(icalcomponent *component);

#endif
