#ifndef TEMPORA_PERSON_H
#define TEMPORA_PERSON_H

#include <tempora/tempora_export.h>

#include <QDataStream>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>

namespace Tempora {

class PersonPrivate;

/**
 * A person: a display name and an e-mail address. Copies share their record
 * until one of them is changed.
 */
class TEMPORA_EXPORT Person
{
    Q_GADGET
    Q_PROPERTY(bool isEmpty READ isEmpty)
    Q_PROPERTY(QString fullName READ fullName)
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(QString email READ email WRITE setEmail)

public:
    Person();
    // Stores both texts unchanged; a "mailto:" prefix stays.
    Person(const QString &name, const QString &email);
    Person(const Person &other);
    virtual ~Person();

    Person &operator=(const Person &other);
    Person(Person &&other) noexcept;
    Person &operator=(Person &&other) noexcept;
    void swap(Person &other) noexcept { d.swap(other.d); }

    bool operator==(const Person &other) const;
    bool operator!=(const Person &other) const;

    QString name() const;
    void setName(const QString &name);

    QString email() const;
    // Removes a leading "mailto:" in any case.
    void setEmail(const QString &email);

    // The name and the address as one text: Name <address>, the name quoted
    // when it holds punctuation.
    QString fullName() const;

    bool isEmpty() const;

    // A plausibility test only: an at-sign after the first character, a full
    // stop after the last at-sign and at least four characters after it.
    static bool isValidEmail(const QString &email);

    // Splits a text such as a display name with an address in angle brackets,
    // or an address with a comment in parentheses, into name and address.
    static Person fromFullName(const QString &fullName);

private:
    QSharedDataPointer<PersonPrivate> d;

    friend TEMPORA_EXPORT QDataStream &operator<<(QDataStream &out, const Person &person);
    friend TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, Person &person);
};

TEMPORA_EXPORT QDataStream &operator<<(QDataStream &out, const Person &person);
TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, Person &person);

// The hash of the full name.
TEMPORA_EXPORT uint qHash(const Person &person, uint seed = 0);

} // namespace Tempora

Q_DECLARE_SHARED(Tempora::Person)
Q_DECLARE_METATYPE(Tempora::Person)

#endif
