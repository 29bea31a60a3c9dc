#ifndef TEMPORA_INCIDENCEBASE_P_H
#define TEMPORA_INCIDENCEBASE_P_H

#include <tempora/incidencebase.h>

#include <QList>

namespace Tempora {

// The record of the fields every incidence base shares. Subclasses of
// IncidenceBase extend it by deriving their own record from it.
class IncidenceBasePrivate
{
public:
    IncidenceBasePrivate() = default;
    // Copies the data; a copy starts without observers, dirty fields and
    // grouping state.
    IncidenceBasePrivate(const IncidenceBasePrivate &other);
    virtual ~IncidenceBasePrivate();

    // Copies the data and leaves observers, dirty fields and grouping state.
    void copyDataFrom(const IncidenceBasePrivate &other);

    QDateTime mLastModified;
    QDateTime mDtStart;
    Person mOrganizer;
    // The uid; a fresh incidence's is made on first use (a const accessor
    // that fills its cache), so that a reader setting its own makes none.
    const QString &uid() const;
    void setUidValue(const QString &uid)
    {
        mUid = uid;
        mUidPending = false;
    }
    mutable QString mUid;
    Duration mDuration;
    int mUpdateLevel = 0;
    bool mUpdatePending = false;
    bool mAllDay = false;
    bool mHasDuration = false;
    bool mReadOnly = false;
    mutable bool mUidPending = false;
    QVector<Attendee> mAttendees;
    QStringList mComments;
    QStringList mContacts;
    QList<IncidenceBase::IncidenceObserver *> mObservers;
    QSet<IncidenceBase::Field> mDirtyFields;
    QUrl mUrl;

private:
    IncidenceBasePrivate &operator=(const IncidenceBasePrivate &) = delete;
};

// The date-time in UTC with the milliseconds dropped, as the stamps of an
// incidence are kept; an invalid date-time stays as it is.
inline QDateTime utcWithoutMilliseconds(const QDateTime &dateTime)
{
    if (!dateTime.isValid()) {
        return dateTime;
    }
    QDateTime utc = dateTime.toUTC();
    const QTime time = utc.time();
    utc.setTime(QTime(time.hour(), time.minute(), time.second()));
    return utc;
}

// The date-time with the clock time it shows in oldZone, relabelled with
// newZone. An invalid date-time or zone leaves the value as it is, so that a
// bad zone cannot wipe out a stored time.
inline QDateTime shiftedDateTime(const QDateTime &dateTime, const QTimeZone &oldZone, const QTimeZone &newZone)
{
    if (!dateTime.isValid() || !oldZone.isValid() || !newZone.isValid()) {
        return dateTime;
    }
    QDateTime shifted = dateTime.toTimeZone(oldZone);
    shifted.setTimeZone(newZone);
    return shifted;
}

// Brackets the changes made during its life as one group of the incidence,
// so that observers hear exactly one update pair however many changes, nested
// or not, happen inside. A null incidence is allowed and does nothing.
class UpdateGroup
{
public:
    explicit UpdateGroup(IncidenceBase *incidence)
        : m_incidence(incidence)
    {
        if (m_incidence) {
            m_incidence->startUpdates();
        }
    }
    ~UpdateGroup()
    {
        if (m_incidence) {
            m_incidence->endUpdates();
        }
    }
    UpdateGroup(const UpdateGroup &) = delete;
    UpdateGroup &operator=(const UpdateGroup &) = delete;

private:
    IncidenceBase *const m_incidence;
};

} // namespace Tempora

#endif
