#ifndef TEMPORA_CUSTOMPROPERTIES_P_H
#define TEMPORA_CUSTOMPROPERTIES_P_H

#include <QByteArray>

namespace Tempora {

// "X-" followed only by ASCII letters, digits and "-".
bool isValidCustomPropertyName(const QByteArray &name);

// A name beginning "X-YAX-VOLATILE": kept in memory only.
bool isVolatileCustomPropertyName(const QByteArray &name);

} // namespace Tempora

#endif
