/*
 * Holds the data shared by every kind of incidence and the rules for changing it. The fields live
 * in a record that the incidence owns through d_ptr and that subclasses may extend and pass in.
 * Most setters open an UpdateGroup before they touch the record, so observers are told once before
 * the change and once after it, and mark the field dirty inside the group. Copying and assignment
 * carry the data over but leave observers behind, and a uid is made only when first asked for.
 */
#include "model/incidencebase_p.h"

#include "time/logging_p.h"

#include <tempora/calformat.h>
#include <tempora/period.h>

namespace Tempora {

IncidenceBasePrivate::IncidenceBasePrivate(const IncidenceBasePrivate &other)
{
    copyDataFrom(other);
}

IncidenceBasePrivate::~IncidenceBasePrivate() = default;

const QString &IncidenceBasePrivate::uid() const
{
    // A uid once made or set stays the same, since both ways clear the pending flag.
    if (mUidPending) {
        mUid = CalFormat::createUniqueId();
        mUidPending = false;
    }
    return mUid;
}

void IncidenceBasePrivate::copyDataFrom(const IncidenceBasePrivate &other)
{
    mLastModified = other.mLastModified;
    mDtStart = other.mDtStart;
    mOrganizer = other.mOrganizer;
    // Reading through uid() makes the other's pending uid now, so that both records end up with
    // the same one; copying the raw field would let each make its own later.
    setUidValue(other.uid());
    mDuration = other.mDuration;
    mAllDay = other.mAllDay;
    mHasDuration = other.mHasDuration;
    mReadOnly = other.mReadOnly;
    mAttendees = other.mAttendees;
    mComments = other.mComments;
    mContacts = other.mContacts;
    mUrl = other.mUrl;
}

IncidenceBase::IncidenceObserver::~IncidenceObserver() = default;

IncidenceBase::IncidenceBase()
    : IncidenceBase(new IncidenceBasePrivate)
{
}

// Takes ownership of the record. The uid is flagged as pending here and not in the copy
// constructors, whose records already carry the uid of their source.
IncidenceBase::IncidenceBase(IncidenceBasePrivate *dd)
    : d_ptr(dd)
{
    dd->mUidPending = true;
    setFieldDirty(FieldUid);
}

IncidenceBase::IncidenceBase(const IncidenceBase &other)
    : IncidenceBase(other, new IncidenceBasePrivate(*other.d_ptr))
{
}

// The record must already hold other's data; only the custom properties are copied here.
IncidenceBase::IncidenceBase(const IncidenceBase &other, IncidenceBasePrivate *dd)
    : CustomProperties(other)
    , d_ptr(dd)
{
}

IncidenceBase::~IncidenceBase()
{
    // The record's destructor is virtual, so a subclass's larger record is destroyed whole.
    delete d_ptr;
}

IncidenceBase &IncidenceBase::operator=(const IncidenceBase &other)
{
    if (&other == this) {
        return *this;
    }
    // Records of different types hold different fields, so such an assignment is dropped with a
    // warning.
    if (other.type() != type()) {
        qCWarning(logCategory) << "Ignoring assignment of" << other.typeStr() << "to" << typeStr();
        return *this;
    }
    startUpdates();
    assign(other);
    endUpdates();
    return *this;
}

IncidenceBase &IncidenceBase::assign(const IncidenceBase &other)
{
    Q_D(IncidenceBase);
    if (&other == this) {
        return *this;
    }
    CustomProperties::operator=(other);
    d->copyDataFrom(*other.d_ptr);
    // Replaces the whole set: after an assignment it is no longer known which single fields
    // differ.
    d->mDirtyFields = { FieldUnknown };
    return *this;
}

bool IncidenceBase::operator==(const IncidenceBase &other) const
{
    return type() == other.type() && equals(other);
}

bool IncidenceBase::operator!=(const IncidenceBase &other) const
{
    return !operator==(other);
}

bool IncidenceBase::equals(const IncidenceBase &other) const
{
    Q_D(const IncidenceBase);
    const IncidenceBasePrivate *o = other.d_ptr;
    // The last-modified stamp, comments, contacts and read-only flag do not count. Going through
    // uid() settles pending uids before they are compared.
    return d->mAttendees == o->mAttendees && CustomProperties::operator==(other)
        && identical(dtStart(), other.dtStart()) && d->mOrganizer == o->mOrganizer && d->uid() == o->uid()
        && d->mAllDay == o->mAllDay && d->mDuration == o->mDuration && d->mHasDuration == o->mHasDuration
        && d->mUrl == o->mUrl;
}

bool IncidenceBase::accept(Visitor &v, const QSharedPointer<IncidenceBase> &self)
{
    Q_UNUSED(v);
    Q_UNUSED(self);
    return false;
}

void IncidenceBase::setUid(const QString &uid)
{
    Q_D(IncidenceBase);
    // While the uid is pending, mUid is no real value yet. Without the first test, setting an
    // empty uid on a fresh incidence would be skipped and one generated later.
    if (!d->mUidPending && d->mUid == uid) {
        return;
    }
    UpdateGroup group(this);
    d->setUidValue(uid);
    setFieldDirty(FieldUid);
}

QString IncidenceBase::uid() const
{
    return d_func()->uid();
}

QUrl IncidenceBase::uri() const
{
    return QUrl(QStringLiteral("urn:x-ical:") + d_func()->uid(), QUrl::TolerantMode);
}

void IncidenceBase::setLastModified(const QDateTime &lm)
{
    Q_D(IncidenceBase);
    setFieldDirty(FieldLastModified);
    d->mLastModified = utcWithoutMilliseconds(lm);
}

QDateTime IncidenceBase::lastModified() const
{
    return d_func()->mLastModified;
}

void IncidenceBase::setOrganizer(const Person &organizer)
{
    Q_D(IncidenceBase);
    UpdateGroup group(this);
    d->mOrganizer = organizer;
    setFieldDirty(FieldOrganizer);
}

void IncidenceBase::setOrganizer(const QString &organizer)
{
    QString text = organizer;
    if (text.startsWith(QLatin1String("MAILTO:"), Qt::CaseInsensitive)) {
        // Drops the 7 characters of the prefix, in whatever case it was written.
        text.remove(0, 7);
    }
    setOrganizer(Person::fromFullName(text));
}

Person IncidenceBase::organizer() const
{
    return d_func()->mOrganizer;
}

void IncidenceBase::setReadOnly(bool readOnly)
{
    d_ptr->mReadOnly = readOnly;
}

bool IncidenceBase::isReadOnly() const
{
    return d_ptr->mReadOnly;
}

void IncidenceBase::setDtStart(const QDateTime &dtStart)
{
    Q_D(IncidenceBase);
    // Only a warning: the invalid value is still stored. A to-do may lack a start, so it gets
    // none.
    if (!dtStart.isValid() && type() != TypeTodo) {
        qCWarning(logCategory) << "Invalid dtStart";
    }
    if (identical(d->mDtStart, dtStart)) {
        return;
    }
    UpdateGroup group(this);
    d->mDtStart = dtStart;
    setFieldDirty(FieldDtStart);
}

QDateTime IncidenceBase::dtStart() const
{
    return d_func()->mDtStart;
}

void IncidenceBase::setDuration(const Duration &duration)
{
    Q_D(IncidenceBase);
    UpdateGroup group(this);
    d->mDuration = duration;
    // Giving a duration also switches the flag on; setHasDuration() alone leaves the stored
    // duration as it is.
    d->mHasDuration = true;
    setFieldDirty(FieldDuration);
}

Duration IncidenceBase::duration() const
{
    return d_func()->mDuration;
}

void IncidenceBase::setHasDuration(bool hasDuration)
{
    d_func()->mHasDuration = hasDuration;
}

bool IncidenceBase::hasDuration() const
{
    return d_func()->mHasDuration;
}

bool IncidenceBase::allDay() const
{
    return d_func()->mAllDay;
}

void IncidenceBase::setAllDay(bool allDay)
{
    Q_D(IncidenceBase);
    if (d_ptr->mReadOnly || d->mAllDay == allDay) {
        return;
    }
    UpdateGroup group(this);
    d->mAllDay = allDay;
    // The all-day flag changes how the start is read, so it is reported as a change of the start,
    // if there is one.
    if (d->mDtStart.isValid()) {
        setFieldDirty(FieldDtStart);
    }
}

void IncidenceBase::shiftTimes(const QTimeZone &oldZone, const QTimeZone &newZone)
{
    Q_D(IncidenceBase);
    UpdateGroup group(this);
    // The clock time stays and the moment moves: 09:00 UTC shows as 11:00 in an old zone of UTC+2
    // and becomes 11:00 in the new zone.
    d->mDtStart = shiftedDateTime(d->mDtStart, oldZone, newZone);
    setFieldDirty(FieldDtStart);
}

void IncidenceBase::setUrl(const QUrl &url)
{
    Q_D(IncidenceBase);
    UpdateGroup group(this);
    d->mUrl = url;
    setFieldDirty(FieldUrl);
}

QUrl IncidenceBase::url() const
{
    return d_func()->mUrl;
}

QDateTime IncidenceBase::recurrenceId() const
{
    // Invalid here; observers receive this value together with the uid.
    return QDateTime();
}

quint32 IncidenceBase::magicSerializationIdentifier()
{
    // Written at the head of each serialized image and checked on reading, so a new value would
    // make existing images unreadable.
    return 0xCA1C012E;
}

void IncidenceBase::customPropertyUpdate()
{
    // Inside an open group this does nothing, so custom properties changed there add no notice of
    // their own.
    update();
}

void IncidenceBase::customPropertyUpdated()
{
    updated();
}

void IncidenceBase::serialize(QDataStream &out) const
{
    // The shared fields are written by the stream operator, so the base type has no part to add.
    Q_UNUSED(out);
}

void IncidenceBase::deserialize(QDataStream &in)
{
    Q_UNUSED(in);
}

} // namespace Tempora
