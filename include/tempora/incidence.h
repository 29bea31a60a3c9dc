#ifndef TEMPORA_INCIDENCE_H
#define TEMPORA_INCIDENCE_H

#include <tempora/alarm.h>
#include <tempora/attachment.h>
#include <tempora/conference.h>
#include <tempora/incidencebase.h>
#include <tempora/recurrence.h>
#include <tempora/tempora_export.h>

#include <QDate>
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QVector>

namespace Tempora {

class IncidencePrivate;

/**
 * The abstract base of events, to-dos and journals: everything that can stand
 * in a calendar. It adds descriptive texts with rich-text flags, categories,
 * resources, status, secrecy, priority, geographic position, color, relations,
 * the recurrence id of an exception, the scheduling id, revision and creation
 * stamps, and the owned alarms, attachments, conferences and recurrence.
 *
 * The recurrence is created on first use (also from const calls) with the
 * incidence's recurrence start, all-day flag and read-only flag; the incidence
 * observes it, so its changes reach the incidence's observers as a change of
 * FieldRecurrence. Alarms are shared; each keeps a non-owning pointer back to
 * the incidence that holds it, which the incidence clears when it lets the
 * alarm go or is destroyed.
 */
class TEMPORA_EXPORT Incidence : public IncidenceBase, public Recurrence::RecurrenceObserver
{
    Q_GADGET
    Q_PROPERTY(QString description READ description WRITE setDescription)
    Q_PROPERTY(QString summary READ summary WRITE setSummary)
    Q_PROPERTY(QString location READ location WRITE setLocation)
    Q_PROPERTY(bool hasGeo READ hasGeo WRITE setHasGeo)
    Q_PROPERTY(float geoLatitude READ geoLatitude WRITE setGeoLatitude)
    Q_PROPERTY(float geoLongitude READ geoLongitude WRITE setGeoLongitude)
    Q_PROPERTY(QStringList categories READ categories WRITE setCategories)
    Q_PROPERTY(int priority READ priority WRITE setPriority)
    Q_PROPERTY(QDateTime created READ created WRITE setCreated)
    Q_PROPERTY(Tempora::Incidence::Secrecy secrecy READ secrecy WRITE setSecrecy)
    Q_PROPERTY(Tempora::Incidence::Status status READ status WRITE setStatus)
    Q_PROPERTY(QVariantList attachments READ attachmentsVariant)
    Q_PROPERTY(QVariantList conferences READ conferencesVariant)

public:
    enum Status {
        StatusNone = 0,
        StatusTentative = 1,
        StatusConfirmed = 2,
        StatusCompleted = 3,
        StatusNeedsAction = 4,
        StatusCanceled = 5,
        StatusInProcess = 6,
        StatusDraft = 7,
        StatusFinal = 8,
        StatusX = 9, // a non-standard status, named by customStatus()
    };
    Q_ENUM(Status)

    enum Secrecy {
        SecrecyPublic = 0,
        SecrecyPrivate = 1,
        SecrecyConfidential = 2,
    };
    Q_ENUM(Secrecy)

    // The kind of a relation; only the parent (RELATED-TO) is used.
    enum RelType {
        RelTypeParent = 0,
    };

    /** A new incidence: fresh uid, both stamps now, revision 0, nothing dirty. */
    Incidence();
    /** A copy with every field; alarms and the recurrence are cloned for the copy. */
    Incidence(const Incidence &other);
    ~Incidence() override;

    /** The whole assignment, bracketed as one change; other must be of the same type. */
    Incidence &operator=(const Incidence &other);

    /** A new heap copy of the concrete type. */
    virtual Incidence *clone() const = 0;

    /** New uid, null scheduling id, revision 0 and both stamps now. */
    void recreate();

    // Stamps and revision; frozen while the incidence is local-only.
    void setCreated(const QDateTime &created);
    QDateTime created() const;
    void setRevision(int revision);
    int revision() const;
    void setLastModified(const QDateTime &lm) override;
    void setLocalOnly(bool localOnly);
    bool localOnly() const;

    /** Also sets the recurrence's read-only flag. */
    void setReadOnly(bool readOnly) override;
    /** Also moves the recurrence's start when the start changed. */
    void setDtStart(const QDateTime &dtStart) override;
    /** Also sets the recurrence's all-day flag. */
    void setAllDay(bool allDay) override;
    /** Shifts the start, the recurrence and the alarms' fixed times as one change. */
    void shiftTimes(const QTimeZone &oldZone, const QTimeZone &newZone) override;

    // Texts. The forms without a flag take it from Qt::mightBeRichText().
    void setDescription(const QString &description, bool isRich);
    void setDescription(const QString &description);
    QString description() const;
    /** The text as HTML: as stored when rich, else escaped with line breaks as <br/>. */
    QString richDescription() const;
    bool descriptionIsRich() const;

    void setSummary(const QString &summary, bool isRich);
    void setSummary(const QString &summary);
    QString summary() const;
    QString richSummary() const;
    bool summaryIsRich() const;

    void setLocation(const QString &location, bool isRich);
    void setLocation(const QString &location);
    QString location() const;
    QString richLocation() const;
    bool locationIsRich() const;

    void setCategories(const QStringList &categories);
    /** Splits the text at every comma and trims each part. */
    void setCategories(const QString &categoriesString);
    QStringList categories() const;
    /** The categories joined with commas. */
    QString categoriesStr() const;

    void setResources(const QStringList &resources);
    QStringList resources() const;

    /** Only statuses the concrete type accepts; others are refused with a warning. */
    void setStatus(Status status);
    /** StatusX with the text, or StatusNone for an empty text. */
    void setCustomStatus(const QString &status);
    Status status() const;
    /** The custom status text while the status is StatusX, else a null text. */
    QString customStatus() const;

    void setSecrecy(Secrecy secrecy);
    Secrecy secrecy() const;

    /** 0 (undefined) to 9; other values are refused with a warning. */
    void setPriority(int priority);
    int priority() const;

    // Geographic position; 255 stands for an unset coordinate.
    bool hasGeo() const;
    /** False unsets both coordinates; true does nothing. */
    void setHasGeo(bool hasGeo);
    /** -90 to 90, or 255; NaN becomes 255; other values are refused with a warning. */
    void setGeoLatitude(float geolatitude);
    float geoLatitude() const;
    /** -180 to 180, or 255; NaN becomes 255; other values are refused with a warning. */
    void setGeoLongitude(float geolongitude);
    float geoLongitude() const;

    void setColor(const QString &colorName);
    QString color() const;

    void setRelatedTo(const QString &uid, RelType relType = RelTypeParent);
    QString relatedTo(RelType relType = RelTypeParent) const;

    // Exceptions of a recurring incidence.
    void setRecurrenceId(const QDateTime &recurrenceId);
    QDateTime recurrenceId() const override;
    bool hasRecurrenceId() const;
    void setThisAndFuture(bool thisAndFuture);
    bool thisAndFuture() const;
    /** The uid, followed by the recurrence id in ISO format for an exception. */
    QString instanceIdentifier() const;

    /** Gives a non-empty uid to setUid(), then stores the scheduling id. */
    void setSchedulingID(const QString &sid, const QString &uid = QString());
    /** The scheduling id, or the uid when none is stored. */
    QString schedulingID() const;

    // Attachments.
    /** An empty attachment is ignored. */
    void addAttachment(const Attachment &attachment);
    void deleteAttachments(const QString &mime);
    void clearAttachments();
    QVector<Attachment> attachments() const;
    QVector<Attachment> attachments(const QString &mime) const;

    // Alarms.
    /** A new alarm of this incidence, already added. */
    QSharedPointer<Alarm> newAlarm();
    /** Appends the alarm and makes this incidence its parent; a null pointer is ignored. */
    void addAlarm(const QSharedPointer<Alarm> &alarm);
    /** Removes the alarm and clears its parent when no other entry holds it. */
    void removeAlarm(const QSharedPointer<Alarm> &alarm);
    /** Removes every alarm and clears the parent of each. */
    void clearAlarms();
    QVector<QSharedPointer<Alarm>> alarms() const;
    bool hasEnabledAlarms() const;

    // Conferences.
    void addConference(const Conference &conference);
    void setConferences(const QVector<Conference> &conferences);
    void clearConferences();
    QVector<Conference> conferences() const;

    // The HTML form of the description kept in the "X-ALT-DESC" property.
    void setAltDescription(const QString &altdescription);
    QString altDescription() const;
    bool hasAltDescription() const;

    /** "text/calendar" and the MIME types of events, to-dos and journals. */
    static QStringList mimeTypes();

    // Recurrence.
    /** The recurrence, created on first use. */
    Recurrence *recurrence() const;
    /** Deletes the recurrence; the next recurrence() creates a new one. */
    void clearRecurrence();
    // These do not create the recurrence.
    bool recurs() const;
    ushort recurrenceType() const;
    bool recursAt(const QDateTime &dt) const;

    virtual bool recursOn(const QDate &date, const QTimeZone &timeZone) const;
    /** The starts of the occurrences that take place, at least partly, on date in timeZone. */
    virtual QList<QDateTime> startDateTimesForDate(const QDate &date, const QTimeZone &timeZone) const;
    /** The starts of the occurrences that take place at datetime. */
    virtual QList<QDateTime> startDateTimesForDateTime(const QDateTime &datetime) const;
    /** The end of the occurrence that starts at startDt. */
    virtual QDateTime endDateForStart(const QDateTime &startDt) const;

    /** A change of this incidence's recurrence: FieldRecurrence and one update pair. */
    void recurrenceUpdated(Recurrence *recurrence) override;

    virtual QLatin1String iconName(const QDateTime &recurrenceId = QDateTime()) const = 0;
    virtual bool supportsGroupwareCommunication() const = 0;

protected:
    /** Takes ownership of a subclass's record. */
    explicit Incidence(IncidencePrivate *dd);
    /** Adopts a record already copied from other's and clones alarms and recurrence. */
    Incidence(const Incidence &other, IncidencePrivate *dd);

    bool equals(const IncidenceBase &other) const override;
    IncidenceBase &assign(const IncidenceBase &other) override;

private:
    Q_DECLARE_PRIVATE(Incidence)
    QVariantList attachmentsVariant() const;
    QVariantList conferencesVariant() const;
};

} // namespace Tempora

#endif
