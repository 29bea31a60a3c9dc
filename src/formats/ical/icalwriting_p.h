#ifndef TEMPORA_ICALWRITING_P_H
#define TEMPORA_ICALWRITING_P_H

#include <QByteArray>
#include <QString>

#include <libical/ical.h>

namespace Tempora {
namespace ICalWriting {

// libical escapes text values but prints addresses, URIs, binary data and
// extension values of enumerated properties as they stand. A line break in
// one would end the property early and make the rest of the value a
// property of its own, so line breaks are removed from such values.
inline QByteArray rawValue(QByteArray value)
{
    value.replace('\r', QByteArray());
    value.replace('\n', QByteArray());
    return value;
}

inline QByteArray rawValue(const QString &value)
{
    return rawValue(value.toUtf8());
}

// Adds the extension parameter name=value; libical quotes and encodes the value.
inline void addXParameter(icalproperty *property, const char *name, const QByteArray &value)
{
    icalparameter *parameter = icalparameter_new_x(value.constData());
    icalparameter_set_xname(parameter, name);
    icalproperty_add_parameter(property, parameter);
}

} // namespace ICalWriting
} // namespace Tempora

#endif
