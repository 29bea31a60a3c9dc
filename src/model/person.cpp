/*
 * Holds a person's name and e-mail address and turns them into one display text, a stream image
 * and a hash. Both fields sit in a shared-data record reached through d. formatFullName() builds
 * the display text for fullName(), and qHash() hashes that text. A leading "mailto:" is taken off
 * only by setEmail(); the constructor and the stream operator store the address as they get it.
 */
#include <tempora/person.h>

#include "model/person_p.h"

#include <QHash>
#include <QSharedData>

namespace Tempora {

class PersonPrivate : public QSharedData
{
public:
    QString name;
    QString email;
};

// Plain characters are space, ASCII letters and digits and U+0080 to U+FFFF.
// A surrogate pair stands for a character above U+FFFF, which is not plain.
static bool needsQuotes(const QString &name)
{
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // Tested before the plain check because each half of a pair, 0xD800 to 0xDFFF, would pass
        // as u >= 0x80.
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            return true;
        }
        const ushort u = c.unicode();
        const bool plain
            = u == ' ' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80;
        if (!plain) {
            return true;
        }
    }
    return false;
}

QString formatFullName(const QString &name, const QString &email)
{
    if (name.isEmpty()) {
        return email;
    }
    if (email.isEmpty()) {
        return name;
    }
    QString fullName = name;
    if (needsQuotes(name)) {
        // The two ends are tested separately. The name Doe, Jane has a comma, so with the address
        // x the result is "Doe, Jane" <x>.
        if (!name.startsWith(QLatin1Char('"'))) {
            fullName.prepend(QLatin1Char('"'));
        }
        if (!name.endsWith(QLatin1Char('"'))) {
            fullName.append(QLatin1Char('"'));
        }
    }
    return fullName + QLatin1String(" <") + email + QLatin1Char('>');
}

QString stripMailto(const QString &text)
{
    if (text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
        return text.mid(7);
    }
    return text;
}

Person::Person()
    : d(new PersonPrivate)
{
}

Person::Person(const QString &name, const QString &email)
    : d(new PersonPrivate)
{
    d->name = name;
    d->email = email;
}

Person::Person(const Person &other) = default;

Person::Person(Person &&other) noexcept = default;

Person &Person::operator=(Person &&other) noexcept = default;

Person::~Person() = default;

Person &Person::operator=(const Person &other)
{
    d = other.d;
    return *this;
}

bool Person::operator==(const Person &other) const
{
    return d->name == other.d->name && d->email == other.d->email;
}

bool Person::operator!=(const Person &other) const
{
    return !operator==(other);
}

QString Person::name() const
{
    return d->name;
}

void Person::setName(const QString &name)
{
    d->name = name;
}

QString Person::email() const
{
    return d->email;
}

void Person::setEmail(const QString &email)
{
    d->email = stripMailto(email);
}

QString Person::fullName() const
{
    return formatFullName(d->name, d->email);
}

bool Person::isEmpty() const
{
    return d->email.isEmpty() && d->name.isEmpty();
}

bool Person::isValidEmail(const QString &email)
{
    const int at = email.lastIndexOf(QLatin1Char('@'));
    const int dot = email.lastIndexOf(QLatin1Char('.'));
    return at >= 1 && dot > at && email.size() - at > 4;
}

QDataStream &operator<<(QDataStream &out, const Person &person)
{
    // The trailing zero carries no data, but operator>> reads it back, so both sides must keep it
    // or the next value in the stream is misread.
    return out << person.d->name << person.d->email << qint32(0);
}

QDataStream &operator>>(QDataStream &in, Person &person)
{
    // A damaged image leaves the person as it was.
    QString name;
    QString email;
    qint32 unused;
    in >> name >> email >> unused;
    if (in.status() == QDataStream::Ok) {
        person.d->name = name;
        person.d->email = email;
    }
    return in;
}

uint qHash(const Person &person, uint seed)
{
    // Equal persons have equal full names and so equal hashes. The reverse does not hold: a lone
    // name "x" and a lone address "x" hash alike but compare unequal.
    return qHash(person.fullName(), seed);
}

} // namespace Tempora
