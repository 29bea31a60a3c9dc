#include "model/alarm_p.h"

#include "time/datetimestream_p.h"
#include "time/streamreading_p.h"

namespace Tempora {

QDataStream &operator<<(QDataStream &out, const QSharedPointer<Alarm> &alarm)
{
    if (!alarm) {
        return out;
    }
    const AlarmPrivate *d = alarm->d;
    out << qint32(d->mType) << d->mAlarmSnoozeTime << qint32(d->mAlarmRepeatCount) << d->mEndOffset << d->mHasTime
        << d->mAlarmEnabled << d->mHasLocationRadius << qint32(d->mLocationRadius) << d->mOffset;
    serializeQDateTimeAsHorolog(out, d->mAlarmTime);
    out << d->mFile << d->mMailSubject << d->mDescription << d->mMailAttachFiles << d->mMailAddresses;
    return out;
}

// The fields are read into a copy of the record, which replaces the alarm's
// only when the whole image was read: a damaged image leaves the alarm as it
// was. A type code this library does not know reads as Invalid.
QDataStream &operator>>(QDataStream &in, const QSharedPointer<Alarm> &alarm)
{
    if (!alarm) {
        return in;
    }
    AlarmPrivate record = *alarm->d;
    qint32 type = 0;
    qint32 repeatCount = 0;
    qint32 locationRadius = 0;
    in >> type >> record.mAlarmSnoozeTime >> repeatCount >> record.mEndOffset >> record.mHasTime >> record.mAlarmEnabled
        >> record.mHasLocationRadius >> locationRadius >> record.mOffset;
    deserializeHorologAsQDateTime(in, record.mAlarmTime);
    in >> record.mFile >> record.mMailSubject >> record.mDescription;
    StreamReading::readList(in, record.mMailAttachFiles);
    StreamReading::readVector(in, record.mMailAddresses);
    if (in.status() != QDataStream::Ok) {
        return in;
    }
    record.mType = type >= Alarm::Invalid && type <= Alarm::Audio ? Alarm::Type(type) : Alarm::Invalid;
    record.mAlarmRepeatCount = repeatCount;
    record.mLocationRadius = locationRadius;
    *alarm->d = record;
    return in;
}

} // namespace Tempora
