/*
 * Reads and changes the texts, category and resource lists, status, position, relations and
 * identifiers of an incidence, all kept in its IncidencePrivate record. A typical setter turns
 * away a read-only incidence or a value out of range, opens an UpdateGroup, stores the value and
 * marks the field with setFieldDirty(). Some setters also return early when nothing would change,
 * so no field is marked. Several getters derive their answer from more than one value: position,
 * custom status, scheduling id and the rich texts.
 */
#include "model/incidence_p.h"

#include "time/logging_p.h"

#include <QTextDocument>

#include <cmath>

namespace Tempora {

namespace {

QString richText(const QString &text, bool isRich)
{
    if (isRich) {
        return text;
    }
    // Escaping comes first; done afterwards, it would also escape the line break elements that
    // replace the newlines.
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br/>"));
}

} // namespace

// Unlike setSummary() and setLocation(), this marks the field even when the text stays the same.
void Incidence::setDescription(const QString &description, bool isRich)
{
    Q_D(Incidence);
    if (isReadOnly()) {
        return;
    }
    UpdateGroup group(this);
    d->mDescription = description;
    d->mDescriptionIsRich = isRich;
    setFieldDirty(FieldDescription);
}

void Incidence::setDescription(const QString &description)
{
    // mightBeRichText() is a guess from the look of the text, so plain text containing something
    // like a tag may be taken as rich. Callers that know the format should use the overload with
    // the flag.
    setDescription(description, Qt::mightBeRichText(description));
}

QString Incidence::description() const
{
    return d_func()->mDescription;
}

QString Incidence::richDescription() const
{
    return richText(d_func()->mDescription, d_func()->mDescriptionIsRich);
}

bool Incidence::descriptionIsRich() const
{
    return d_func()->mDescriptionIsRich;
}

void Incidence::setSummary(const QString &summary, bool isRich)
{
    Q_D(Incidence);
    // The flag is part of the value: the same text going from plain to rich is a change, since
    // richSummary() then stops escaping it.
    if (isReadOnly() || (d->mSummary == summary && d->mSummaryIsRich == isRich)) {
        return;
    }
    UpdateGroup group(this);
    d->mSummary = summary;
    d->mSummaryIsRich = isRich;
    setFieldDirty(FieldSummary);
}

void Incidence::setSummary(const QString &summary)
{
    setSummary(summary, Qt::mightBeRichText(summary));
}

QString Incidence::summary() const
{
    return d_func()->mSummary;
}

QString Incidence::richSummary() const
{
    return richText(d_func()->mSummary, d_func()->mSummaryIsRich);
}

bool Incidence::summaryIsRich() const
{
    return d_func()->mSummaryIsRich;
}

void Incidence::setLocation(const QString &location, bool isRich)
{
    Q_D(Incidence);
    if (isReadOnly() || (d->mLocation == location && d->mLocationIsRich == isRich)) {
        return;
    }
    UpdateGroup group(this);
    d->mLocation = location;
    d->mLocationIsRich = isRich;
    setFieldDirty(FieldLocation);
}

void Incidence::setLocation(const QString &location)
{
    setLocation(location, Qt::mightBeRichText(location));
}

QString Incidence::location() const
{
    return d_func()->mLocation;
}

QString Incidence::richLocation() const
{
    return richText(d_func()->mLocation, d_func()->mLocationIsRich);
}

bool Incidence::locationIsRich() const
{
    return d_func()->mLocationIsRich;
}

void Incidence::setCategories(const QStringList &categories)
{
    if (isReadOnly()) {
        return;
    }
    UpdateGroup group(this);
    d_func()->mCategories = categories;
    setFieldDirty(FieldCategories);
}

void Incidence::setCategories(const QString &categoriesString)
{
    Q_D(Incidence);
    if (isReadOnly()) {
        return;
    }
    UpdateGroup group(this);
    d->mCategories.clear();
    // Splitting an empty string would give one empty category, so it is left out and the list
    // stays empty. Empty parts inside a text are kept: "a, ,b" gives three categories, the middle
    // one empty.
    if (!categoriesString.isEmpty()) {
        const QStringList parts = categoriesString.split(QLatin1Char(','));
        for (const QString &part : parts) {
            d->mCategories.append(part.trimmed());
        }
    }
    setFieldDirty(FieldCategories);
}

QStringList Incidence::categories() const
{
    return d_func()->mCategories;
}

// Commas inside a name are not escaped, so passing the result back to setCategories() restores the
// list only if no name contains one.
QString Incidence::categoriesStr() const
{
    return d_func()->mCategories.join(QLatin1Char(','));
}

void Incidence::setResources(const QStringList &resources)
{
    if (isReadOnly()) {
        return;
    }
    UpdateGroup group(this);
    d_func()->mResources = resources;
    setFieldDirty(FieldResources);
}

QStringList Incidence::resources() const
{
    return d_func()->mResources;
}

void Incidence::setStatus(Status status)
{
    Q_D(Incidence);
    if (isReadOnly()) {
        qCWarning(logCategory) << "Attempt to set status of read-only incidence";
        return;
    }
    // What is accepted depends on the record. A refused status leaves the old status and its text
    // in place.
    if (!d->acceptsStatus(status)) {
        qCWarning(logCategory) << "Ignoring invalid status" << status << "for" << typeStr();
        return;
    }
    UpdateGroup group(this);
    d->mStatus = status;
    // The text of an earlier custom status must not stay behind with a standard one, because
    // equals() compares it.
    d->mStatusString = QString();
    setFieldDirty(FieldStatus);
}

// Bypasses acceptsStatus(), so a custom text can be set whatever the record accepts. An empty text
// clears the status to StatusNone.
void Incidence::setCustomStatus(const QString &status)
{
    Q_D(Incidence);
    if (isReadOnly()) {
        return;
    }
    UpdateGroup group(this);
    d->mStatus = status.isEmpty() ? StatusNone : StatusX;
    d->mStatusString = status;
    setFieldDirty(FieldStatus);
}

Incidence::Status Incidence::status() const
{
    return d_func()->mStatus;
}

QString Incidence::customStatus() const
{
    Q_D(const Incidence);
    return d->mStatus == StatusX ? d->mStatusString : QString();
}

void Incidence::setSecrecy(Secrecy secrecy)
{
    if (isReadOnly()) {
        return;
    }
    UpdateGroup group(this);
    d_func()->mSecrecy = secrecy;
    setFieldDirty(FieldSecrecy);
}

Incidence::Secrecy Incidence::secrecy() const
{
    return d_func()->mSecrecy;
}

void Incidence::setPriority(int priority)
{
    if (isReadOnly()) {
        return;
    }
    // A value out of range is dropped, not clamped: after 5, setting 10 leaves 5.
    if (priority < 0 || priority > 9) {
        qCWarning(logCategory) << "Ignoring invalid priority" << priority;
        return;
    }
    UpdateGroup group(this);
    d_func()->mPriority = priority;
    setFieldDirty(FieldPriority);
}

int Incidence::priority() const
{
    return d_func()->mPriority;
}

// A position needs both halves; a latitude or longitude alone doesn't count.
bool Incidence::hasGeo() const
{
    Q_D(const Incidence);
    return d->mGeoLatitude != IncidencePrivate::InvalidGeo && d->mGeoLongitude != IncidencePrivate::InvalidGeo;
}

void Incidence::setHasGeo(bool hasGeo)
{
    Q_D(Incidence);
    // Only false has an effect, by clearing both halves. A position comes into being through
    // setGeoLatitude() and setGeoLongitude().
    if (isReadOnly() || hasGeo) {
        return;
    }
    UpdateGroup group(this);
    d->mGeoLatitude = IncidencePrivate::InvalidGeo;
    d->mGeoLongitude = IncidencePrivate::InvalidGeo;
    setFieldDirty(FieldGeoLatitude);
    setFieldDirty(FieldGeoLongitude);
}

void Incidence::setGeoLatitude(float geolatitude)
{
    if (isReadOnly()) {
        return;
    }
    // NaN is unequal to everything, including InvalidGeo, so if stored it would make hasGeo()
    // report a position.
    if (std::isnan(geolatitude)) {
        geolatitude = IncidencePrivate::InvalidGeo;
    }
    // InvalidGeo is let past the range check because it is how a caller clears the latitude. Both
    // limits are allowed: 90 is stored, 90.5 is ignored and the old value kept.
    if (geolatitude != IncidencePrivate::InvalidGeo && (geolatitude < -90.0f || geolatitude > 90.0f)) {
        qCWarning(logCategory) << "Ignoring invalid  latitude" << geolatitude;
        return;
    }
    UpdateGroup group(this);
    d_func()->mGeoLatitude = geolatitude;
    setFieldDirty(FieldGeoLatitude);
}

float Incidence::geoLatitude() const
{
    Q_D(const Incidence);
    // Half a position is hidden: after setGeoLatitude(48) alone this still returns InvalidGeo, and
    // 48 appears once a longitude is set.
    return d->mGeoLongitude == IncidencePrivate::InvalidGeo ? IncidencePrivate::InvalidGeo : d->mGeoLatitude;
}

void Incidence::setGeoLongitude(float geolongitude)
{
    if (isReadOnly()) {
        return;
    }
    // Handled as in setGeoLatitude(), with limits of -180 and 180.
    if (std::isnan(geolongitude)) {
        geolongitude = IncidencePrivate::InvalidGeo;
    }
    if (geolongitude != IncidencePrivate::InvalidGeo && (geolongitude < -180.0f || geolongitude > 180.0f)) {
        qCWarning(logCategory) << "Ignoring invalid  longitude" << geolongitude;
        return;
    }
    UpdateGroup group(this);
    d_func()->mGeoLongitude = geolongitude;
    setFieldDirty(FieldGeoLongitude);
}

float Incidence::geoLongitude() const
{
    Q_D(const Incidence);
    return d->mGeoLatitude == IncidencePrivate::InvalidGeo ? IncidencePrivate::InvalidGeo : d->mGeoLongitude;
}

void Incidence::setColor(const QString &colorName)
{
    Q_D(Incidence);
    if (isReadOnly() || d->mColor == colorName) {
        return;
    }
    UpdateGroup group(this);
    d->mColor = colorName;
    setFieldDirty(FieldColor);
}

QString Incidence::color() const
{
    return d_func()->mColor;
}

void Incidence::setRelatedTo(const QString &uid, RelType relType)
{
    Q_D(Incidence);
    // A relation that was never set reads as a null string, which equals an empty one, so clearing
    // a missing relation changes nothing. Each relation type holds one uid, and a new one replaces
    // it.
    if (d->mRelatedTo.value(relType) == uid) {
        return;
    }
    UpdateGroup group(this);
    d->mRelatedTo.insert(relType, uid);
    setFieldDirty(FieldRelatedTo);
}

QString Incidence::relatedTo(RelType relType) const
{
    return d_func()->mRelatedTo.value(relType);
}

void Incidence::setRecurrenceId(const QDateTime &recurrenceId)
{
    if (isReadOnly()) {
        return;
    }
    UpdateGroup group(this);
    d_func()->mRecurrenceId = recurrenceId;
    setFieldDirty(FieldRecurrenceId);
}

QDateTime Incidence::recurrenceId() const
{
    return d_func()->mRecurrenceId;
}

bool Incidence::hasRecurrenceId() const
{
    Q_D(const Incidence);
    // An all-day occurrence is identified by its date, so it counts even if the time of day
    // doesn't exist in its zone, as at a daylight saving change.
    return allDay() ? d->mRecurrenceId.date().isValid() : d->mRecurrenceId.isValid();
}

void Incidence::setThisAndFuture(bool thisAndFuture)
{
    d_func()->mThisAndFuture = thisAndFuture;
}

bool Incidence::thisAndFuture() const
{
    return d_func()->mThisAndFuture;
}

QString Incidence::instanceIdentifier() const
{
    if (!hasRecurrenceId()) {
        return uid();
    }
    // The two parts are joined without a separator, and Qt::ISODate leaves out milliseconds, so
    // recurrence ids that differ only in those give the same identifier.
    return uid() + d_func()->mRecurrenceId.toString(Qt::ISODate);
}

// A null scheduling id stands for the uid, so a null and an empty text differ
// here although QString compares them equal.
void Incidence::setSchedulingID(const QString &sid, const QString &uid)
{
    Q_D(Incidence);
    // An empty uid means that the present one is kept.
    const bool uidChanges = !uid.isEmpty() && uid != this->uid();
    const bool sidChanges = sid != d->mSchedulingID || sid.isNull() != d->mSchedulingID.isNull();
    if (!uidChanges && !sidChanges) {
        return;
    }
    UpdateGroup group(this);
    if (uidChanges) {
        setUid(uid);
    }
    if (sidChanges) {
        d->mSchedulingID = sid;
        setFieldDirty(FieldSchedulingId);
    }
}

QString Incidence::schedulingID() const
{
    Q_D(const Incidence);
    // After setSchedulingID(QString()) this follows the uid, even when that changes later; after
    // an empty but non-null text it returns the empty text.
    return d->mSchedulingID.isNull() ? uid() : d->mSchedulingID;
}

} // namespace Tempora
