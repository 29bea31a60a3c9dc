#ifndef TEMPORA_ATTENDEE_H
#define TEMPORA_ATTENDEE_H

#include <tempora/tempora_export.h>

#include <QByteArray>
#include <QDataStream>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QVector>

namespace Tempora {

class AttendeePrivate;
class CustomProperties;

/**
 * One participant of an incidence: name and address, participation status,
 * role, reply request, calendar-user type, delegation addresses, an
 * identifier and its own X- properties. Copies share their record until one
 * of them is changed.
 */
class TEMPORA_EXPORT Attendee
{
    Q_GADGET
    Q_PROPERTY(bool isNull READ isNull)
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(QString fullName READ fullName)
    Q_PROPERTY(QString email READ email WRITE setEmail)
    Q_PROPERTY(Tempora::Attendee::Role role READ role WRITE setRole)
    Q_PROPERTY(QString uid READ uid WRITE setUid)
    Q_PROPERTY(Tempora::Attendee::PartStat status READ status WRITE setStatus)
    Q_PROPERTY(Tempora::Attendee::CuType cuType READ cuType WRITE setCuType)
    Q_PROPERTY(bool rsvp READ RSVP WRITE setRSVP)
    Q_PROPERTY(QString delegate READ delegate WRITE setDelegate)
    Q_PROPERTY(QString delegator READ delegator WRITE setDelegator)

public:
    // Participation status; the values are stored in data streams.
    enum PartStat {
        NeedsAction = 0,
        Accepted = 1,
        Declined = 2,
        Tentative = 3,
        Delegated = 4,
        Completed = 5,
        InProcess = 6,
        None = 7,
    };
    Q_ENUM(PartStat)

    // Participation role; the values are stored in data streams.
    enum Role {
        ReqParticipant = 0,
        OptParticipant = 1,
        NonParticipant = 2,
        Chair = 3,
    };
    Q_ENUM(Role)

    // Calendar-user type. Unknown may carry an "X-" or "IANA-" type text.
    enum CuType {
        Individual = 0,
        Group = 1,
        Resource = 2,
        Room = 3,
        Unknown = 4,
    };
    Q_ENUM(CuType)

    // A null attendee.
    Attendee();
    // Name and address go through setName() and setEmail(); the type is
    // Individual.
    Attendee(const QString &name, const QString &email, bool rsvp = false, PartStat status = NeedsAction,
        Role role = ReqParticipant, const QString &uid = QString());
    Attendee(const Attendee &other);
    ~Attendee();

    Attendee &operator=(const Attendee &other);
    Attendee(Attendee &&other) noexcept;
    Attendee &operator=(Attendee &&other) noexcept;
    void swap(Attendee &other) noexcept { d.swap(other.d); }

    // Equal in uid, reply request, role, status, delegation, type, name and
    // address; the custom properties are not compared.
    bool operator==(const Attendee &other) const;
    bool operator!=(const Attendee &other) const;

    // True when name and address are both null strings.
    bool isNull() const;

    QString name() const;
    // Removes a leading "mailto:" in any case.
    void setName(const QString &name);

    QString email() const;
    // Removes a leading "mailto:" in any case.
    void setEmail(const QString &email);

    QString fullName() const;

    bool RSVP() const;
    void setRSVP(bool rsvp);

    PartStat status() const;
    void setStatus(PartStat status);

    Role role() const;
    void setRole(Role role);

    // The stored identifier. When none is stored, one is generated and kept in
    // the shared record, so every copy sharing it sees the same value (a const
    // accessor that fills the record).
    QString uid() const;
    void setUid(const QString &uid);

    QString delegate() const;
    void setDelegate(const QString &delegate);

    QString delegator() const;
    void setDelegator(const QString &delegator);

    CuType cuType() const;
    // Clears any stored type text.
    void setCuType(CuType cuType);
    // "INDIVIDUAL", "GROUP", "RESOURCE" and "ROOM" in any case select those
    // types; any other text selects Unknown and is kept (in upper case) when
    // it begins with "X-" or "IANA-".
    void setCuType(const QString &cuType);
    QString cuTypeStr() const;

    void setCustomProperty(const QByteArray &xname, const QString &xvalue);
    CustomProperties &customProperties();
    const CustomProperties &customProperties() const;

private:
    QSharedDataPointer<AttendeePrivate> d;

    friend TEMPORA_EXPORT QDataStream &operator<<(QDataStream &out, const Attendee &attendee);
    friend TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, Attendee &attendee);
};

TEMPORA_EXPORT QDataStream &operator<<(QDataStream &out, const Attendee &attendee);
TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, Attendee &attendee);

} // namespace Tempora

Q_DECLARE_SHARED(Tempora::Attendee)
Q_DECLARE_METATYPE(Tempora::Attendee)

#endif
