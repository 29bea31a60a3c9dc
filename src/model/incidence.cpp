/*
 * Builds, copies, compares and destroys incidences, and keeps the recurrence in step with the
 * incidence's start, all-day flag, read-only flag and time zone. Values live in an
 * IncidencePrivate record, and copying one takes two steps: copyValuesFrom() for the plain values,
 * then adoptCopiedCollections() for alarms and recurrence, which have to point back to their new
 * owner. Assignment releases the old alarms and recurrence before these steps. The recurrence is
 * owned by raw pointer, while alarms are shared and may outlive the incidence.
 */
#include "model/incidence_p.h"

#include "model/alarm_p.h"

#include <tempora/period.h>

#include <QtGlobal>

namespace Tempora {

// Alarms and recurrence are not copied here, because the record doesn't know its incidence; the
// Incidence constructor adds them through adoptCopiedCollections().
IncidencePrivate::IncidencePrivate(const IncidencePrivate &other)
    : IncidenceBasePrivate(other)
{
    copyValuesFrom(other);
}

IncidencePrivate::~IncidencePrivate() = default;

namespace {

// A derived class may name the protected record pointer of its base.
struct RecordAccess : Incidence
{
    static const IncidenceBasePrivate *recordOf(const Incidence &incidence)
    {
        // Naming the member through RecordAccess satisfies the rule for protected access, yet the
        // resulting member pointer belongs to the base, so it applies to any Incidence. Writing
        // incidence.d_ptr here would not compile.
        return incidence.*(&RecordAccess::d_ptr);
    }
};

} // namespace

const IncidencePrivate &IncidencePrivate::of(const Incidence &incidence)
{
    // The cast holds because the Incidence constructors accept nothing but an IncidencePrivate or
    // a class derived from it.
    return *static_cast<const IncidencePrivate *>(RecordAccess::recordOf(incidence));
}

// A new plain field has to be added here, or copies and assignments will silently lose it. Base
// fields, alarms and recurrence are handled by the callers.
void IncidencePrivate::copyValuesFrom(const IncidencePrivate &other)
{
    mCreated = other.mCreated;
    mDescription = other.mDescription;
    mSummary = other.mSummary;
    mLocation = other.mLocation;
    mCategories = other.mCategories;
    mAttachments = other.mAttachments;
    mResources = other.mResources;
    mStatusString = other.mStatusString;
    mSchedulingID = other.mSchedulingID;
    mRelatedTo = other.mRelatedTo;
    mRecurrenceId = other.mRecurrenceId;
    mConferences = other.mConferences;
    mGeoLatitude = other.mGeoLatitude;
    mGeoLongitude = other.mGeoLongitude;
    mRevision = other.mRevision;
    mPriority = other.mPriority;
    mStatus = other.mStatus;
    mSecrecy = other.mSecrecy;
    mColor = other.mColor;
    mDescriptionIsRich = other.mDescriptionIsRich;
    mSummaryIsRich = other.mSummaryIsRich;
    mLocationIsRich = other.mLocationIsRich;
    mThisAndFuture = other.mThisAndFuture;
    mLocalOnly = other.mLocalOnly;
}

// setStatus() asks this before storing a value; setCustomStatus() doesn't, so StatusX can still be
// set here.
bool IncidencePrivate::acceptsStatus(Incidence::Status status) const
{
    return status == Incidence::StatusNone;
}

Incidence::Incidence()
    : Incidence(new IncidencePrivate)
{
}

Incidence::Incidence(IncidencePrivate *dd)
    : IncidenceBase(dd)
{
    recreate();
    // recreate() marks the fields it sets, so the marks are dropped afterwards and a new incidence
    // starts with none.
    resetDirtyFields();
}

Incidence::Incidence(const Incidence &other)
    : Incidence(other, new IncidencePrivate(*other.d_func()))
{
}

Incidence::Incidence(const Incidence &other, IncidencePrivate *dd)
    : IncidenceBase(other, dd)
    , Recurrence::RecurrenceObserver()
{
    // Done in the body, when the base part exists, since the copied alarms and recurrence take
    // this object as parent and observer.
    d_func()->adoptCopiedCollections(this, *other.d_func());
    resetDirtyFields();
}

Incidence::~Incidence()
{
    Q_D(Incidence);
    for (const QSharedPointer<Alarm> &alarm : qAsConst(d->mAlarms)) {
        AlarmPrivate *alarmRecord = AlarmPrivate::get(alarm.data());
        // An alarm someone else still holds must not keep a pointer to a destroyed parent. One
        // that has since been added to another incidence has a different parent and is left alone.
        if (alarmRecord->mParent == this) {
            alarmRecord->mParent = nullptr;
        }
    }
    delete d->mRecurrence;
    d->mRecurrence = nullptr;
}

Incidence &Incidence::operator=(const Incidence &other)
{
    IncidenceBase::operator=(other);
    return *this;
}

// Makes deep copies, so that editing an alarm or the recurrence of one incidence leaves the other
// unchanged.
void IncidencePrivate::adoptCopiedCollections(Incidence *owner, const IncidencePrivate &other)
{
    mAlarms.clear();
    mAlarms.reserve(other.mAlarms.size());
    for (const QSharedPointer<Alarm> &alarm : other.mAlarms) {
        QSharedPointer<Alarm> copy = QSharedPointer<Alarm>::create(*alarm);
        copy->setParent(owner);
        mAlarms.append(copy);
    }
    // The old pointer is overwritten without being deleted, so the caller must have freed it;
    // assign() does, and a newly copied record has none.
    mRecurrence = nullptr;
    if (other.mRecurrence) {
        mRecurrence = new Recurrence(*other.mRecurrence);
        mRecurrence->addObserver(owner);
    }
}

// Call this after taking the alarms out of mAlarms. One that is still listed keeps its parent: an
// alarm added twice and removed once remains held by the owner.
void IncidencePrivate::releaseAlarms(const Incidence *owner, const QVector<QSharedPointer<Alarm>> &released) const
{
    for (const QSharedPointer<Alarm> &alarm : released) {
        AlarmPrivate *alarmRecord = AlarmPrivate::get(alarm.data());
        if (alarmRecord->mParent == owner && !mAlarms.contains(alarm)) {
            alarmRecord->mParent = nullptr;
        }
    }
}

IncidenceBase &Incidence::assign(const IncidenceBase &other)
{
    Q_D(Incidence);
    // Assigning to itself would destroy the alarms and recurrence before they were copied. The
    // type test makes the cast below valid; a different type leaves this incidence as it was.
    if (&other == this || other.type() != type()) {
        return *this;
    }
    const auto &incidence = static_cast<const Incidence &>(other);
    // This copy keeps the alarms alive while the list is emptied, and releaseAlarms() needs the
    // emptied list to see that they are no longer held.
    const QVector<QSharedPointer<Alarm>> oldAlarms = d->mAlarms;
    d->mAlarms.clear();
    d->releaseAlarms(this, oldAlarms);
    d->mAttachments.clear();
    delete d->mRecurrence;
    d->mRecurrence = nullptr;
    IncidenceBase::assign(other);
    d->copyValuesFrom(*incidence.d_func());
    d->adoptCopiedCollections(this, *incidence.d_func());
    return *this;
}

// Alarms are compared by value and in order, so the same alarms in another order make the
// incidences unequal. The local-only flag is not compared, and of the relations only the parent
// counts.
bool Incidence::equals(const IncidenceBase &base) const
{
    Q_D(const Incidence);
    if (!IncidenceBase::equals(base)) {
        return false;
    }
    const auto &other = static_cast<const Incidence &>(base);
    const IncidencePrivate *o = other.d_func();
    if (d->mAlarms.size() != o->mAlarms.size()) {
        return false;
    }
    for (int i = 0; i < d->mAlarms.size(); ++i) {
        if (*d->mAlarms.at(i) != *o->mAlarms.at(i)) {
            return false;
        }
    }
    if (d->mAttachments != o->mAttachments) {
        return false;
    }
    // Comparing recurrences creates the missing one, as recurrence() does.
    if ((d->mRecurrence || o->mRecurrence) && *recurrence() != *other.recurrence()) {
        return false;
    }
    // The getters are used for the position, so an incidence with only a latitude equals one with
    // no position at all. The status text matters only when a status is set.
    return qFuzzyCompare(geoLatitude(), other.geoLatitude()) && qFuzzyCompare(geoLongitude(), other.geoLongitude())
        && d->mCreated == o->mCreated && d->mDescription == o->mDescription
        && d->mDescriptionIsRich == o->mDescriptionIsRich && d->mSummary == o->mSummary
        && d->mSummaryIsRich == o->mSummaryIsRich && d->mCategories == o->mCategories
        && relatedTo(RelTypeParent) == other.relatedTo(RelTypeParent) && d->mResources == o->mResources
        && d->mStatus == o->mStatus
        && (d->mStatus == StatusNone || (d->mStatusString.isEmpty() && o->mStatusString.isEmpty())
            || d->mStatusString == o->mStatusString)
        && d->mSecrecy == o->mSecrecy && d->mPriority == o->mPriority && d->mLocation == o->mLocation
        && d->mLocationIsRich == o->mLocationIsRich && d->mColor == o->mColor && schedulingID() == other.schedulingID()
        && d->mRecurrenceId == o->mRecurrenceId && d->mConferences == o->mConferences
        && d->mThisAndFuture == o->mThisAndFuture;
}

// Gives the incidence a new identity. The scheduling id becomes null rather than empty, which
// makes schedulingID() follow the new uid.
void Incidence::recreate()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    UpdateGroup group(this);
    setCreated(now);
    setSchedulingID(QString());
    // A new uid, made when first asked for.
    d_func()->mUidPending = true;
    setFieldDirty(FieldUid);
    setRevision(0);
    setLastModified(now);
}

void Incidence::setCreated(const QDateTime &created)
{
    Q_D(Incidence);
    if (isReadOnly() || d->mLocalOnly) {
        return;
    }
    UpdateGroup group(this);
    // Stored in UTC and whole seconds, so created() may differ from the value passed in by a
    // fraction of a second.
    d->mCreated = utcWithoutMilliseconds(created);
    setFieldDirty(FieldCreated);
}

QDateTime Incidence::created() const
{
    return d_func()->mCreated;
}

void Incidence::setRevision(int revision)
{
    Q_D(Incidence);
    if (isReadOnly() || d->mLocalOnly) {
        return;
    }
    UpdateGroup group(this);
    d->mRevision = revision;
    setFieldDirty(FieldRevision);
}

int Incidence::revision() const
{
    return d_func()->mRevision;
}

void Incidence::setLastModified(const QDateTime &lm)
{
    if (!d_func()->mLocalOnly) {
        IncidenceBase::setLastModified(lm);
    }
}

// While the flag is set, setCreated(), setRevision() and setLastModified() do nothing, so edits
// leave these three values alone.
void Incidence::setLocalOnly(bool localOnly)
{
    if (!isReadOnly()) {
        d_func()->mLocalOnly = localOnly;
    }
}

bool Incidence::localOnly() const
{
    return d_func()->mLocalOnly;
}

// The recurrence has a read-only flag of its own and could otherwise still be changed through its
// pointer.
void Incidence::setReadOnly(bool readOnly)
{
    Q_D(Incidence);
    IncidenceBase::setReadOnly(readOnly);
    if (d->mRecurrence) {
        d->mRecurrence->setRecurReadOnly(readOnly);
    }
}

void Incidence::setDtStart(const QDateTime &dtStart)
{
    Q_D(Incidence);
    if (identical(d->mDtStart, dtStart)) {
        IncidenceBase::setDtStart(dtStart); // its warning for an invalid start, nothing else
        return;
    }
    UpdateGroup group(this);
    IncidenceBase::setDtStart(dtStart);
    if (d->mRecurrence) {
        // The recurrence keeps its own start, which must follow the incidence's or the occurrences
        // would be counted from the old one.
        d->mRecurrence->setStartDateTime(dtStart, allDay());
    }
}

void Incidence::setAllDay(bool allDay)
{
    Q_D(Incidence);
    if (isReadOnly() || allDay == this->allDay()) {
        return;
    }
    UpdateGroup group(this);
    if (d->mRecurrence) {
        // The recurrence stores the all-day flag separately, so both have to change together.
        d->mRecurrence->setAllDay(allDay);
    }
    IncidenceBase::setAllDay(allDay);
}

void Incidence::shiftTimes(const QTimeZone &oldZone, const QTimeZone &newZone)
{
    Q_D(Incidence);
    UpdateGroup group(this);
    IncidenceBase::shiftTimes(oldZone, newZone);
    if (d->mRecurrence) {
        d->mRecurrence->shiftTimes(oldZone, newZone);
    }
    // Without alarms nothing is shifted, so the alarms field isn't marked as changed.
    if (!d->mAlarms.isEmpty()) {
        for (const QSharedPointer<Alarm> &alarm : qAsConst(d->mAlarms)) {
            alarm->shiftTimes(oldZone, newZone);
        }
        setFieldDirty(FieldAlarms);
    }
}

QStringList Incidence::mimeTypes()
{
    return { QStringLiteral("text/calendar"), QStringLiteral("application/x-vnd.pelagon.calendar.event"),
        QStringLiteral("application/x-vnd.pelagon.calendar.todo"),
        QStringLiteral("application/x-vnd.pelagon.calendar.journal") };
}

} // namespace Tempora
