#ifndef TEMPORA_INCIDENCEBASE_H
#define TEMPORA_INCIDENCEBASE_H

#include <tempora/attendee.h>
#include <tempora/customproperties.h>
#include <tempora/duration.h>
#include <tempora/person.h>
#include <tempora/tempora_export.h>

#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QLatin1String>
#include <QMetaType>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>
#include <QVariantList>
#include <QVector>

namespace Tempora {

class IncidenceBasePrivate;
class Visitor;

/**
 * The abstract root of every calendar item: events, to-dos and journals (through
 * Incidence) and free/busy records. It holds the fields they all share and owns
 * the change protocol of the model.
 *
 * Change protocol: a mutator first applies its own tests (the read-only flag,
 * an unchanged value) and returns silently when one holds. Otherwise observers
 * hear exactly one incidenceUpdate() before the change and one
 * incidenceUpdated() after it, both with (uid, recurrence id); the changed field
 * is marked dirty. startUpdates()/endUpdates() fold a group of changes into one
 * such pair. Observers are not owned and are called in registration order.
 */
class TEMPORA_EXPORT IncidenceBase : public CustomProperties
{
    Q_GADGET
    Q_PROPERTY(QString uid READ uid WRITE setUid)
    Q_PROPERTY(QDateTime lastModified READ lastModified WRITE setLastModified)
    Q_PROPERTY(QDateTime dtStart READ dtStart WRITE setDtStart)
    Q_PROPERTY(bool allDay READ allDay WRITE setAllDay)
    Q_PROPERTY(Tempora::Person organizer READ organizer WRITE setOrganizer)
    Q_PROPERTY(QVariantList attendees READ attendeesVariant)
    Q_PROPERTY(QUrl url READ url WRITE setUrl)

public:
    // The type codes; the values are stored in data streams.
    enum IncidenceType {
        TypeEvent = 0,
        TypeTodo = 1,
        TypeJournal = 2,
        TypeFreeBusy = 3,
    };

    // The date-time a caller asks for with dateTime(); each concrete type
    // answers each role from its own fields.
    enum DateTimeRole {
        RoleAlarmStartOffset = 0, // base of an alarm offset from the start
        RoleAlarmEndOffset = 1, // base of an alarm offset from the end
        RoleSort = 2, // date for sorting incidences of mixed types
        RoleDateIndex = 3, // date of a calendar's date index (invalid: not filed by date)
        RoleStartTimeZone = 4, // date-time whose zone is the start zone
        RoleEndTimeZone = 5, // date-time whose zone is the end zone
        RoleRecurrenceEnd = 6, // end paired with the start for the length of each occurrence
        RoleEnd = 7, // end of the incidence
        RoleEndOrStart = 8, // end, or the start for types without an end
        RoleAlarm = 9, // base of the first alarm
        RoleRecurrenceStart = 10, // start of a newly created recurrence
        RoleDueOrStart = 11, // due date of a to-do, else the start
        RoleMove = 12, // setDateTime() only: move the incidence
    };

    // The dirty-field numbers; they are part of the interface (dirtyFields()).
    enum Field {
        FieldDtStart = 0,
        FieldDtEnd = 1,
        FieldLastModified = 2,
        FieldDescription = 3,
        FieldSummary = 4,
        FieldLocation = 5,
        FieldCompleted = 6,
        FieldPercentComplete = 7,
        FieldDtDue = 8,
        FieldCategories = 9,
        FieldRelatedTo = 10,
        FieldRecurrence = 11,
        FieldAttachment = 12,
        FieldSecrecy = 13,
        FieldStatus = 14,
        FieldTransparency = 15,
        FieldResources = 16,
        FieldPriority = 17,
        FieldGeoLatitude = 18,
        FieldGeoLongitude = 19,
        FieldRecurrenceId = 20,
        FieldAlarms = 21,
        FieldSchedulingId = 22,
        FieldAttendees = 23,
        FieldOrganizer = 24,
        FieldCreated = 25,
        FieldRevision = 26,
        FieldDuration = 27,
        FieldContact = 28,
        FieldComment = 29,
        FieldUid = 30,
        FieldUnknown = 31, // set alone by assignment
        FieldUrl = 32,
        FieldConferences = 33,
        FieldColor = 34,
    };

    // The id type of virtual_hook(); no ids are defined.
    enum VirtualHook {};

    /** Observer of an incidence's changes; registrations are not owned. */
    class TEMPORA_EXPORT IncidenceObserver
    {
    public:
        virtual ~IncidenceObserver();
        /** Called before a change, with the uid and recurrence id held then. */
        virtual void incidenceUpdate(const QString &uid, const QDateTime &recurrenceId) = 0;
        /** Called after a change, with the uid and recurrence id held now. */
        virtual void incidenceUpdated(const QString &uid, const QDateTime &recurrenceId) = 0;
    };

    /** A new incidence base with a fresh uid (FieldUid is then dirty). */
    IncidenceBase();
    /** Copies every field but observers, dirty fields and grouping state. */
    IncidenceBase(const IncidenceBase &other);
    ~IncidenceBase() override;

    /** assign() bracketed as one change: observers hear one update pair. */
    IncidenceBase &operator=(const IncidenceBase &other);

    /** Same type() and equals(). */
    bool operator==(const IncidenceBase &other) const;
    bool operator!=(const IncidenceBase &other) const;

    /** Calls the visitor's overload for the concrete type; false here. */
    virtual bool accept(Visitor &v, const QSharedPointer<IncidenceBase> &self);

    virtual IncidenceType type() const = 0;
    virtual QByteArray typeStr() const = 0;

    void setUid(const QString &uid);
    QString uid() const;
    /** "urn:x-ical:" followed by the uid. */
    QUrl uri() const;

    /** Stored in UTC without milliseconds; marks the field but notifies nobody. */
    virtual void setLastModified(const QDateTime &lm);
    QDateTime lastModified() const;

    void setOrganizer(const Person &organizer);
    /** Strips a leading "MAILTO:" (any case) and splits name and address. */
    void setOrganizer(const QString &organizer);
    Person organizer() const;

    virtual void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    /** Logs a warning for an invalid start (except on to-dos) and stores it all the same. */
    virtual void setDtStart(const QDateTime &dtStart);
    virtual QDateTime dtStart() const;

    /** Stores the duration and sets the has-duration flag. */
    virtual void setDuration(const Duration &duration);
    Duration duration() const;
    /** Plain store, without notification. */
    void setHasDuration(bool hasDuration);
    bool hasDuration() const;

    bool allDay() const;
    virtual void setAllDay(bool allDay);

    /** Keeps the clock times as seen in oldZone and relabels them with newZone. */
    virtual void shiftTimes(const QTimeZone &oldZone, const QTimeZone &newZone);

    void addComment(const QString &comment);
    /** Removes the first equal comment; false when there is none. */
    bool removeComment(const QString &comment);
    void clearComments();
    QStringList comments() const;

    /** An empty text is ignored. */
    void addContact(const QString &contact);
    bool removeContact(const QString &contact);
    void clearContacts();
    QStringList contacts() const;

    /** A null attendee is ignored. */
    void addAttendee(const Attendee &attendee, bool doUpdate = true);
    void clearAttendees();
    void setAttendees(const QVector<Attendee> &attendees, bool doUpdate = true);
    QVector<Attendee> attendees() const;
    int attendeeCount() const;
    /** The first attendee with exactly this address, or a null attendee. */
    Attendee attendeeByMail(const QString &email) const;
    /** The first attendee whose address is in emails or equals email, or a null attendee. */
    Attendee attendeeByMails(const QStringList &emails, const QString &email = QString()) const;
    Attendee attendeeByUid(const QString &uid) const;

    virtual QDateTime dateTime(DateTimeRole role) const = 0;
    virtual void setDateTime(const QDateTime &dateTime, DateTimeRole role) = 0;
    virtual QLatin1String mimeType() const = 0;

    void setUrl(const QUrl &url);
    QUrl url() const;

    /** A null or already registered observer is ignored. */
    void registerObserver(IncidenceObserver *observer);
    void unRegisterObserver(IncidenceObserver *observer);
    /** Tells observers a change is coming, unless inside a group. */
    void update();
    /** Tells observers a change was made, unless inside a group. */
    void updated();
    /** Opens a group of changes: one notification pair for the whole group. */
    void startUpdates();
    /** Closes a group; the outermost one sends the pending incidenceUpdated(). */
    void endUpdates();

    void setFieldDirty(Field field);
    QSet<Field> dirtyFields() const;
    void setDirtyFields(const QSet<Field> &fields);
    void resetDirtyFields();

    /** The recurrence id of an exception; invalid here. */
    virtual QDateTime recurrenceId() const;

    /** The magic number that begins an incidence's data-stream image. */
    static quint32 magicSerializationIdentifier();

protected:
    /** Takes ownership of a subclass's record and gives it a fresh uid. */
    explicit IncidenceBase(IncidenceBasePrivate *dd);
    /** Adopts a record already copied from other's. */
    IncidenceBase(const IncidenceBase &other, IncidenceBasePrivate *dd);

    void customPropertyUpdate() override;
    void customPropertyUpdated() override;

    virtual bool equals(const IncidenceBase &other) const;
    /** Copies every field of other; the dirty set becomes {FieldUnknown}. Notifies nobody. */
    virtual IncidenceBase &assign(const IncidenceBase &other);

    virtual void serialize(QDataStream &out) const;
    virtual void deserialize(QDataStream &in);

    virtual void virtual_hook(VirtualHook id, void *data) = 0;

    IncidenceBasePrivate *const d_ptr;

private:
    Q_DECLARE_PRIVATE(IncidenceBase)
    QVariantList attendeesVariant() const;

    friend TEMPORA_EXPORT QDataStream &operator<<(QDataStream &out, const QSharedPointer<IncidenceBase> &incidence);
    friend TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, const QSharedPointer<IncidenceBase> &incidence);
};

// The incidence's data-stream image: a header with the magic number, then the
// fields of the concrete type.
TEMPORA_EXPORT QDataStream &operator<<(QDataStream &out, const QSharedPointer<IncidenceBase> &incidence);
TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, const QSharedPointer<IncidenceBase> &incidence);

} // namespace Tempora

#endif
