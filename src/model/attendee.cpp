/*
 * Keeps the details of one attendee in a record that copies share, and moves them to and from a
 * binary stream. Names and addresses pass through stripMailto on their way in. The CuType is held
 * as an enumeration value plus a text for extension names, and a missing uid is generated only
 * when it is first asked for. Reading builds a separate attendee after the stream has been checked
 * and assigns it as the last step.
 */
#include <tempora/attendee.h>
#include <tempora/customproperties.h>
#include <tempora/person.h>

#include "model/person_p.h"

#include <QSharedData>

#include <atomic>

namespace Tempora {

class AttendeePrivate : public QSharedData
{
public:
    bool rsvp = false;
    Attendee::Role role = Attendee::ReqParticipant;
    Attendee::PartStat status = Attendee::NeedsAction;
    // Filled by the const uid() when empty.
    mutable QString uid;
    QString delegate;
    QString delegator;
    CustomProperties customProperties;
    QString name;
    QString email;
    // Non-empty only while cuType is Unknown; it then holds an upper-case name starting with X- or
    // IANA-. Both setCuType() overloads keep to this.
    QString cuTypeText;
    Attendee::CuType cuType = Attendee::Individual;
};

// A number never handed out before in this process. Unlike an address it is
// not reused when a record dies, and it says nothing about memory.
static QString generateUid()
{
    static std::atomic<qint64> lastUid { 0 };
    // Incrementing the atomic and taking the new value is one step, so two threads cannot get the
    // same number. The first one is "1".
    return QString::number(++lastUid);
}

Attendee::Attendee()
    : d(new AttendeePrivate)
{
}

Attendee::Attendee(const QString &name, const QString &email, bool rsvp, PartStat status, Role role, const QString &uid)
    : d(new AttendeePrivate)
{
    setName(name);
    setEmail(email);
    d->rsvp = rsvp;
    d->status = status;
    d->role = role;
    // May be empty; uid() then fills it on its first call.
    d->uid = uid;
    setCuType(Individual);
}

Attendee::Attendee(const Attendee &other) = default;

Attendee::Attendee(Attendee &&other) noexcept = default;

Attendee &Attendee::operator=(Attendee &&other) noexcept = default;

Attendee::~Attendee() = default;

Attendee &Attendee::operator=(const Attendee &other)
{
    d = other.d;
    return *this;
}

bool Attendee::operator==(const Attendee &other) const
{
    // Compares the stored uid without generating one. The type is compared through cuTypeStr(), so
    // two Unknown types with different extension names differ.
    return d->uid == other.d->uid && d->rsvp == other.d->rsvp && d->role == other.d->role
        && d->status == other.d->status && d->delegate == other.d->delegate && d->delegator == other.d->delegator
        && cuTypeStr() == other.cuTypeStr() && d->name == other.d->name && d->email == other.d->email;
}

bool Attendee::operator!=(const Attendee &other) const
{
    return !operator==(other);
}

bool Attendee::isNull() const
{
    // Tests for null, not merely empty, strings; an address alone is enough to make this false.
    return d->name.isNull() && d->email.isNull();
}

QString Attendee::name() const
{
    return d->name;
}

void Attendee::setName(const QString &name)
{
    d->name = stripMailto(name);
}

QString Attendee::email() const
{
    return d->email;
}

void Attendee::setEmail(const QString &email)
{
    d->email = stripMailto(email);
}

QString Attendee::fullName() const
{
    return formatFullName(d->name, d->email);
}

bool Attendee::RSVP() const
{
    return d->rsvp;
}

void Attendee::setRSVP(bool rsvp)
{
    d->rsvp = rsvp;
}

Attendee::PartStat Attendee::status() const
{
    return d->status;
}

void Attendee::setStatus(PartStat status)
{
    d->status = status;
}

Attendee::Role Attendee::role() const
{
    return d->role;
}

void Attendee::setRole(Role role)
{
    d->role = role;
}

QString Attendee::uid() const
{
    if (d->uid.isEmpty()) {
        // Writes to the record from a const call, so copies that still share it report the same
        // number.
        d->uid = generateUid();
    }
    return d->uid;
}

void Attendee::setUid(const QString &uid)
{
    d->uid = uid;
}

QString Attendee::delegate() const
{
    return d->delegate;
}

void Attendee::setDelegate(const QString &delegate)
{
    d->delegate = delegate;
}

QString Attendee::delegator() const
{
    return d->delegator;
}

void Attendee::setDelegator(const QString &delegator)
{
    d->delegator = delegator;
}

Attendee::CuType Attendee::cuType() const
{
    return d->cuType;
}

void Attendee::setCuType(CuType cuType)
{
    d->cuType = cuType;
    // Drops a leftover extension name, which cuTypeStr() would otherwise return once the type is
    // Unknown again.
    d->cuTypeText.clear();
}

void Attendee::setCuType(const QString &cuType)
{
    const QString upper = cuType.toUpper();
    static const struct
    {
        const char *text;
        CuType type;
    } known[] = { { "INDIVIDUAL", Individual }, { "GROUP", Group }, { "RESOURCE", Resource }, { "ROOM", Room } };
    for (const auto &entry : known) {
        if (upper == QLatin1String(entry.text)) {
            setCuType(entry.type);
            return;
        }
    }
    // Has to come before the text is stored, because this call clears it. "x-robot" ends as
    // Unknown with the text "X-ROBOT"; "robot" ends as Unknown without a text and shows as
    // "UNKNOWN"; "room" has already matched Room above.
    setCuType(Unknown);
    if (upper.startsWith(QLatin1String("X-")) || upper.startsWith(QLatin1String("IANA-"))) {
        d->cuTypeText = upper;
    }
}

QString Attendee::cuTypeStr() const
{
    switch (d->cuType) {
    case Individual:
        return QStringLiteral("INDIVIDUAL");
    case Group:
        return QStringLiteral("GROUP");
    case Resource:
        return QStringLiteral("RESOURCE");
    case Room:
        return QStringLiteral("ROOM");
    case Unknown:
        if (!d->cuTypeText.isEmpty()) {
            return d->cuTypeText;
        }
        break;
    }
    return QStringLiteral("UNKNOWN");
}

void Attendee::setCustomProperty(const QByteArray &xname, const QString &xvalue)
{
    d->customProperties.setNonYAXCustomProperty(xname, xvalue, QString());
}

CustomProperties &Attendee::customProperties()
{
    // The reference points into the record and is valid only while that record lives.
    return d->customProperties;
}

const CustomProperties &Attendee::customProperties() const
{
    return d->customProperties;
}

QDataStream &operator<<(QDataStream &out, const Attendee &attendee)
{
    const AttendeePrivate &record = *attendee.d;
    // The type goes out as text so that an extension name survives, and the uid goes out as
    // stored, even when it is still empty.
    out << Person(record.name, record.email) << record.rsvp << qint32(record.role) << qint32(record.status)
        << record.uid << record.delegate << record.delegator << attendee.cuTypeStr() << record.customProperties;
    return out;
}

// Numbers outside the enumerations (damaged images) read as the defaults.
static Attendee::PartStat partStatFromStream(qint32 value)
{
    // Takes NeedsAction and None as the lowest and highest values. A status added outside them
    // would read as NeedsAction until the bounds are moved.
    return value >= Attendee::NeedsAction && value <= Attendee::None ? Attendee::PartStat(value)
                                                                     : Attendee::NeedsAction;
}

static Attendee::Role roleFromStream(qint32 value)
{
    return value >= Attendee::ReqParticipant && value <= Attendee::Chair ? Attendee::Role(value)
                                                                         : Attendee::ReqParticipant;
}

QDataStream &operator>>(QDataStream &in, Attendee &attendee)
{
    Person person;
    bool rsvp = false;
    qint32 role = 0;
    qint32 status = 0;
    QString uid;
    QString delegate;
    QString delegator;
    QString cuType;
    CustomProperties customProperties;
    in >> person >> rsvp >> role >> status >> uid >> delegate >> delegator >> cuType >> customProperties;
    // A damaged image leaves the attendee as it was.
    if (in.status() != QDataStream::Ok) {
        return in;
    }
    // The constructor sets the type to Individual, so the type read from the stream has to be
    // applied after it.
    Attendee read(person.name(), person.email(), rsvp, partStatFromStream(status), roleFromStream(role), uid);
    read.setDelegate(delegate);
    read.setDelegator(delegator);
    read.setCuType(cuType);
    read.d->customProperties = customProperties;
    // Swaps in the whole new record at once; other attendees that shared the old one keep their
    // values.
    attendee = read;
    return in;
}

} // namespace Tempora
