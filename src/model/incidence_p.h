#ifndef TEMPORA_INCIDENCE_P_H
#define TEMPORA_INCIDENCE_P_H

#include "model/incidencebase_p.h"

#include <tempora/incidence.h>

namespace Tempora {

// The record of an incidence's own fields; the records of events, to-dos and
// journals derive from it and say which statuses their type accepts.
class IncidencePrivate : public IncidenceBasePrivate
{
public:
    IncidencePrivate() = default;
    // Copies the value fields; the alarms and the recurrence are left empty
    // for the incidence, which clones them for itself.
    IncidencePrivate(const IncidencePrivate &other);
    ~IncidencePrivate() override;

    // Copies every field but the alarms and the recurrence.
    void copyValuesFrom(const IncidencePrivate &other);

    // The record of any incidence, for building one type of incidence from
    // another (an event from a to-do).
    static const IncidencePrivate &of(const Incidence &incidence);

    // Clones other's alarms (parented to owner) and recurrence (observed by
    // owner); the value fields are copied with the record.
    void adoptCopiedCollections(Incidence *owner, const IncidencePrivate &other);
    // The released alarms that owner no longer holds stop pointing back at
    // it, since they may outlive it.
    void releaseAlarms(const Incidence *owner, const QVector<QSharedPointer<Alarm>> &released) const;

    // Whether the concrete type accepts the status; only StatusNone here.
    virtual bool acceptsStatus(Incidence::Status status) const;

    QDateTime mCreated;
    QString mDescription;
    QString mSummary;
    QString mLocation;
    QStringList mCategories;
    QVector<Attachment> mAttachments;
    QVector<QSharedPointer<Alarm>> mAlarms;
    QStringList mResources;
    QString mStatusString;
    QString mSchedulingID;
    QMap<Incidence::RelType, QString> mRelatedTo;
    QDateTime mRecurrenceId;
    QVector<Conference> mConferences;
    float mGeoLatitude = InvalidGeo;
    float mGeoLongitude = InvalidGeo;
    Recurrence *mRecurrence = nullptr;
    int mRevision = 0;
    int mPriority = 0;
    Incidence::Status mStatus = Incidence::StatusNone;
    Incidence::Secrecy mSecrecy = Incidence::SecrecyPublic;
    QString mColor;
    bool mDescriptionIsRich = false;
    bool mSummaryIsRich = false;
    bool mLocationIsRich = false;
    bool mThisAndFuture = false;
    bool mLocalOnly = false;

    // The value of an unset coordinate.
    static constexpr float InvalidGeo = 255.0f;
};

} // namespace Tempora

#endif
