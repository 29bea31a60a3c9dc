#ifndef TEMPORA_CUSTOMPROPERTIES_P_H
#define TEMPORA_CUSTOMPROPERTIES_P_H

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

namespace Tempora {

// "X-" followed only by ASCII letters, digits and "-".
bool isValidCustomPropertyName(const QByteArray &name);

// A name beginning "X-YAX-VOLATILE": kept in memory only.
bool isVolatileCustomPropertyName(const QByteArray &name);

// One iCalendar parameter of a custom property: its name and its value as
// it stands, unquoted and unescaped.
using CustomPropertyParameter = QPair<QByteArray, QString>;

// The stored parameter text of a custom property: name=value pairs joined
// by ";", a value put in double quotes when it holds ";", ":" or ",", and
// "^", a double quote and a line feed written "^^", "^'" and "^n". The text
// is thus iCalendar parameter syntax, and reading it back gives the same
// pairs however often it is written and read.
QString customPropertyParameterText(const QVector<CustomPropertyParameter> &parameters);

// The pairs of a stored parameter text, in order. Parts without "=" or
// without a name are left out; a quoted value ends at its closing quote
// (what follows it up to the next ";" is dropped); "^^", "^'" and "^n" are
// decoded. Texts stored by earlier versions, as libical printed them, read
// the same way.
QVector<CustomPropertyParameter> customPropertyParametersFromText(const QString &text);

} // namespace Tempora

#endif
