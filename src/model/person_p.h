#ifndef TEMPORA_PERSON_P_H
#define TEMPORA_PERSON_P_H

#include <QString>

namespace Tempora {

// Name <address>; the name alone when there is no address, the address alone
// when there is no name. A name holding a character other than ASCII letters,
// digits, space or a non-ASCII character is put in double quotes (an existing
// leading or trailing quote is kept, not doubled).
QString formatFullName(const QString &name, const QString &email);

// The text without a leading "mailto:" in any case.
QString stripMailto(const QString &text);

} // namespace Tempora

#endif
