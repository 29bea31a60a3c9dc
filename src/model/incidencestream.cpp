/*
 * Writes incidences to a binary stream and reads them back. An image is a header, the base part
 * shared by all types and then the type's own part, which serialize() and deserialize() handle.
 * Reading fills plain holders first and copies them into the record only after the stream has
 * proved good, so each part has a read step and an apply step. Failures travel in the stream's
 * status, which every stage checks. The fields carry no names or tags, so readers and writers must
 * keep exactly the same order and widths.
 */
#include "model/incidencestream_p.h"

#include "model/alarm_p.h"
#include "time/datetimestream_p.h"
#include "time/logging_p.h"
#include "time/streamreading_p.h"

#include <cmath>

namespace Tempora {

namespace {

bool streamOk(const QDataStream &stream)
{
    return stream.status() == QDataStream::Ok;
}

// Refuses an image with the library's warning and marks the stream, so that
// the caller sees the failure and nothing after the header is misread.
bool refuse(QDataStream &in, const char *message)
{
    qCWarning(logCategory) << message;
    in.setStatus(QDataStream::ReadCorruptData);
    return false;
}

// The header: magic, version and type code. An image of another type than
// the target would be misread from the type's own part on, so it is refused.
bool readHeader(QDataStream &in, IncidenceBase::IncidenceType targetType)
{
    quint32 magic = 0;
    in >> magic;
    if (!streamOk(in)) {
        return false;
    }
    // Checked before anything else is read, so foreign data is refused at its first four bytes.
    if (magic != IncidenceBase::magicSerializationIdentifier()) {
        return refuse(in, "Invalid magic on serialized data");
    }
    qint32 version = 0;
    in >> version;
    if (!streamOk(in)) {
        return false;
    }
    // The unsigned comparison covers negative versions too: -1 turns into 4294967295 and is
    // refused like a version newer than the current one.
    if (quint32(version) > quint32(IncidenceStream::CurrentVersion)) {
        return refuse(in, "Invalid version on serialized data");
    }
    qint32 type = 0;
    in >> type;
    if (!streamOk(in)) {
        return false;
    }
    if (type != targetType) {
        qCWarning(logCategory) << "Invalid type on serialized data" << type << "for" << int(targetType);
        in.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    return true;
}

// The fields of the base part, read but not yet applied.
struct BasePart
{
    CustomProperties customProperties;
    QDateTime lastModified;
    QDateTime dtStart;
    Person organizer;
    QString uid;
    Duration duration;
    bool allDay = false;
    bool hasDuration = false;
    QStringList comments;
    QStringList contacts;
    QUrl url;
    QVector<Attendee> attendees;
};

// Follows the order in which operator<< writes the base part, and returns false as soon as a count
// or an attendee cannot be read.
bool readBasePart(QDataStream &in, BasePart &part)
{
    in >> part.customProperties;
    deserializeHorologAsQDateTime(in, part.lastModified);
    deserializeHorologAsQDateTime(in, part.dtStart);
    in >> part.organizer >> part.uid >> part.duration >> part.allDay >> part.hasDuration;
    StreamReading::readList(in, part.comments);
    StreamReading::readList(in, part.contacts);
    // The number of attendees stands before the url and the attendees themselves after it, so it
    // has to be kept until then.
    qint32 attendeeCount = 0;
    if (!StreamReading::readSignedCount(in, attendeeCount)) {
        return false;
    }
    in >> part.url;
    return StreamReading::readItems(in, quint32(attendeeCount), [&part](QDataStream &stream) {
        Attendee attendee;
        stream >> attendee;
        part.attendees.append(attendee);
        // Stops at the first damaged attendee instead of running through the rest of the count.
        return streamOk(stream);
    });
}

// Writes straight into the record, past the setters, so it tells no observers and marks no field
// dirty. The read-only flag is not part of an image and keeps its value.
void applyBasePart(IncidenceBase &incidence, IncidenceBasePrivate &d, BasePart &part)
{
    static_cast<CustomProperties &>(incidence) = part.customProperties;
    d.mLastModified = part.lastModified;
    d.mDtStart = part.dtStart;
    d.mOrganizer = part.organizer;
    // Also ends a pending uid, so a freshly made incidence takes the uid of the image and does not
    // generate one.
    d.setUidValue(part.uid);
    d.mDuration = part.duration;
    d.mAllDay = part.allDay;
    d.mHasDuration = part.hasDuration;
    d.mComments = part.comments;
    d.mContacts = part.contacts;
    d.mUrl = part.url;
    d.mAttendees = part.attendees;
}

} // namespace

QDataStream &operator<<(QDataStream &out, const QSharedPointer<IncidenceBase> &incidence)
{
    // A null incidence writes nothing at all, not even a header.
    if (!incidence) {
        return out;
    }
    const IncidenceBasePrivate *d = incidence->d_ptr;
    out << IncidenceBase::magicSerializationIdentifier() << IncidenceStream::CurrentVersion << qint32(incidence->type())
        << static_cast<const CustomProperties &>(*incidence);
    serializeQDateTimeAsHorolog(out, d->mLastModified);
    serializeQDateTimeAsHorolog(out, d->mDtStart);
    // uid() makes a pending uid now, so the image and the incidence agree on it.
    out << d->mOrganizer << d->uid() << d->mDuration << d->mAllDay << d->mHasDuration << d->mComments << d->mContacts
        << qint32(d->mAttendees.size()) << d->mUrl;
    for (const Attendee &attendee : d->mAttendees) {
        out << attendee;
    }
    incidence->serialize(out);
    return out;
}

// Nothing is stored until the whole image was read: the type's own part is
// applied by deserialize() only when it is complete, and the base part after
// it. A damaged, truncated or refused image leaves the incidence unchanged.
QDataStream &operator>>(QDataStream &in, const QSharedPointer<IncidenceBase> &incidence)
{
    // The null test has to come first, since the header check asks the incidence for its type. A
    // stream that has already failed is left alone.
    if (!incidence || !streamOk(in) || !readHeader(in, incidence->type())) {
        return in;
    }
    BasePart part;
    if (!readBasePart(in, part)) {
        return in;
    }
    // Returns nothing, so the stream's status is the one sign of whether the type's part could be
    // read.
    incidence->deserialize(in);
    if (streamOk(in)) {
        applyBasePart(*incidence, *incidence->d_ptr, part);
    }
    return in;
}

namespace IncidenceStream {

namespace {

// Turns the enum keys into 32-bit numbers, the form readRelations() expects.
QMap<qint32, QString> relationsImage(const QMap<Incidence::RelType, QString> &relations)
{
    QMap<qint32, QString> image;
    for (auto it = relations.cbegin(); it != relations.cend(); ++it) {
        image.insert(qint32(it.key()), it.value());
    }
    return image;
}

// Only the parent relation exists; other keys of a damaged image are dropped.
bool readRelations(QDataStream &in, QMap<Incidence::RelType, QString> &relations)
{
    QMap<qint32, QString> image;
    if (!StreamReading::readMap(in, image)) {
        return false;
    }
    // Emptied only after the map was read, so a failed read leaves the relations as they were.
    relations.clear();
    const auto parent = image.constFind(Incidence::RelTypeParent);
    if (parent != image.cend()) {
        relations.insert(Incidence::RelTypeParent, parent.value());
    }
    return true;
}

// The list reads are not checked one by one; a failure stays in the stream's status and shows in
// the final test.
bool readTexts(QDataStream &in, IncidencePart &part)
{
    deserializeHorologAsQDateTime(in, part.created);
    in >> part.revision >> part.description >> part.descriptionIsRich >> part.summary >> part.summaryIsRich
        >> part.location >> part.locationIsRich;
    StreamReading::readList(in, part.categories);
    StreamReading::readList(in, part.resources);
    in >> part.statusString >> part.priority >> part.schedulingID;
    return streamOk(in);
}

// What readFlags() learns about the collections that follow. The counts stand together ahead of
// the items, so they must outlive that step and reach readCollections().
struct CollectionCounts
{
    bool hasRecurrence = false;
    qint32 attachments = 0;
    qint32 alarms = 0;
    qint32 conferences = 0;
};

bool readFlags(QDataStream &in, IncidencePart &part, CollectionCounts &counts)
{
    // Read all the same, to keep the stream in step with what writeIncidencePart() wrote.
    bool hasGeo = false; // the coordinates decide
    in >> part.geoLatitude >> part.geoLongitude >> hasGeo;
    deserializeHorologAsQDateTime(in, part.recurrenceId);
    in >> part.thisAndFuture >> part.localOnly >> part.status >> part.secrecy >> counts.hasRecurrence;
    return StreamReading::readSignedCount(in, counts.attachments) && StreamReading::readSignedCount(in, counts.alarms)
        && StreamReading::readSignedCount(in, counts.conferences) && readRelations(in, part.relatedTo);
}

// Reads in the order of writing: recurrence, attachments, alarms, conferences. The chain stops at
// the first collection that fails.
bool readCollections(QDataStream &in, Incidence *owner, IncidencePart &part, const CollectionCounts &counts)
{
    if (counts.hasRecurrence) {
        // Held by the part until it is applied, so a failure further on frees it.
        part.recurrence = std::make_unique<Recurrence>();
        in >> part.recurrence.get();
    }
    return StreamReading::readItems(in, quint32(counts.attachments), [&part](QDataStream &stream) {
        Attachment attachment;
        stream >> attachment;
        part.attachments.append(attachment);
        return streamOk(stream);
    }) && StreamReading::readItems(in, quint32(counts.alarms), [&part, owner](QDataStream &stream) {
        // The alarm is given its owner at creation, though the owner does not list it until the
        // part is applied.
        const auto alarm = QSharedPointer<Alarm>::create(owner);
        stream >> alarm;
        part.alarms.append(alarm);
        return streamOk(stream);
    }) && StreamReading::readItems(in, quint32(counts.conferences), [&part](QDataStream &stream) {
        Conference conference;
        stream >> conference;
        part.conferences.append(conference);
        return streamOk(stream);
    });
}

// Numbers outside their ranges (damaged images) read as the defaults, so the
// incidence never holds a value its setters would refuse.
Incidence::Status statusFromImage(qint32 value)
{
    // Fits as long as the enum's values run without gaps from StatusNone to StatusX.
    return value >= Incidence::StatusNone && value <= Incidence::StatusX ? Incidence::Status(value)
                                                                         : Incidence::StatusNone;
}

Incidence::Secrecy secrecyFromImage(qint32 value)
{
    return value >= Incidence::SecrecyPublic && value <= Incidence::SecrecyConfidential ? Incidence::Secrecy(value)
                                                                                        : Incidence::SecrecyPublic;
}

float coordinateFromImage(float value, float limit)
{
    // The unset value 255 lies outside both limits and so needs its own test. A latitude of 95
    // reads as unset, while a longitude of 95 is kept, its limit being 180. NaN and infinity also
    // read as unset.
    const bool valid = value == IncidencePrivate::InvalidGeo || (std::isfinite(value) && std::fabs(value) <= limit);
    return valid ? value : IncidencePrivate::InvalidGeo;
}

} // namespace

// The counterpart of readIncidencePart(): a field added, moved or widened here has to change there
// in the same way.
void writeIncidencePart(QDataStream &out, const Incidence &incidence, const IncidencePrivate &d)
{
    serializeQDateTimeAsHorolog(out, d.mCreated);
    out << qint32(d.mRevision) << d.mDescription << d.mDescriptionIsRich << d.mSummary << d.mSummaryIsRich
        << d.mLocation << d.mLocationIsRich << d.mCategories << d.mResources << d.mStatusString << qint32(d.mPriority)
        << d.mSchedulingID << d.mGeoLatitude << d.mGeoLongitude << incidence.hasGeo();
    serializeQDateTimeAsHorolog(out, d.mRecurrenceId);
    // Whether a recurrence follows is written as a flag, because an absent one leaves no bytes
    // further on.
    out << d.mThisAndFuture << d.mLocalOnly << qint32(d.mStatus) << qint32(d.mSecrecy) << (d.mRecurrence != nullptr)
        << qint32(d.mAttachments.size()) << qint32(d.mAlarms.size()) << qint32(d.mConferences.size())
        << relationsImage(d.mRelatedTo);
    if (d.mRecurrence) {
        out << static_cast<const Recurrence *>(d.mRecurrence);
    }
    for (const Attachment &attachment : d.mAttachments) {
        out << attachment;
    }
    for (const QSharedPointer<Alarm> &alarm : d.mAlarms) {
        out << alarm;
    }
    for (const Conference &conference : d.mConferences) {
        out << conference;
    }
}

// Fills only the part and leaves owner's fields alone; owner is needed as the parent of the
// alarms. Each step runs only if the one before succeeded.
bool readIncidencePart(QDataStream &in, Incidence *owner, IncidencePart &part)
{
    CollectionCounts counts;
    return streamOk(in) && readTexts(in, part) && readFlags(in, part, counts)
        && readCollections(in, owner, part, counts);
}

// To be called once the part was read in full. It moves the recurrence out of the part, so a part
// can be applied only once.
void applyIncidencePart(Incidence *owner, IncidencePrivate &d, IncidencePart &part)
{
    d.mCreated = part.created;
    d.mRevision = part.revision;
    d.mDescription = part.description;
    d.mDescriptionIsRich = part.descriptionIsRich;
    d.mSummary = part.summary;
    d.mSummaryIsRich = part.summaryIsRich;
    d.mLocation = part.location;
    d.mLocationIsRich = part.locationIsRich;
    d.mCategories = part.categories;
    d.mResources = part.resources;
    d.mStatusString = part.statusString;
    // Priorities run from 0 to 9; a 12 from a damaged image becomes 0.
    d.mPriority = part.priority >= 0 && part.priority <= 9 ? part.priority : 0;
    d.mSchedulingID = part.schedulingID;
    d.mGeoLatitude = coordinateFromImage(part.geoLatitude, 90);
    d.mGeoLongitude = coordinateFromImage(part.geoLongitude, 180);
    d.mRecurrenceId = part.recurrenceId;
    d.mThisAndFuture = part.thisAndFuture;
    d.mLocalOnly = part.localOnly;
    d.mStatus = statusFromImage(part.status);
    d.mSecrecy = secrecyFromImage(part.secrecy);
    if (part.recurrence) {
        delete d.mRecurrence;
        // The record now owns the recurrence, and its later changes reach the owner as observer.
        d.mRecurrence = part.recurrence.release();
        d.mRecurrence->addObserver(owner);
    }
    d.mAttachments = part.attachments;
    // The old alarms are kept until the new list is in place, because releaseAlarms() goes by what
    // the owner still holds. Called earlier, it would find them all still held and leave them
    // pointing at the owner.
    const QVector<QSharedPointer<Alarm>> oldAlarms = d.mAlarms;
    d.mAlarms = part.alarms;
    d.releaseAlarms(owner, oldAlarms);
    d.mConferences = part.conferences;
    d.mRelatedTo = part.relatedTo;
}

} // namespace IncidenceStream

} // namespace Tempora
