#include "time/datetimestream_p.h"
#include "time/streamreading_p.h"

namespace Tempora {

namespace {

// These values are part of the stream format: changing one makes streams already written
// unreadable.
constexpr qint8 TagLocal = 'c';
constexpr qint8 TagUtc = 'u';
constexpr qint8 TagOffset = 'o';
constexpr qint8 TagZone = 'z';

QString zoneIdText(const QTimeZone &zone)
{
    return zone.isValid() ? QString::fromUtf8(zone.id()) : QString();
}

// Two ASCII digits at position of text, or -1.
int twoDigits(const QByteArray &text, int position)
{
    // The index is tested before the character, so a text that is too short gives -1 instead of a
    // read past its end.
    const auto digit = [&text](int i) { return i < text.size() && text.at(i) >= '0' && text.at(i) <= '9'; };
    if (!digit(position) || !digit(position + 1)) {
        return -1;
    }
    return (text.at(position) - '0') * 10 + (text.at(position + 1) - '0');
}

// The zone of an id read from a stream: a zone the system knows, or one of
// Qt's fixed-offset zones.
QTimeZone zoneFromWrittenId(const QString &text)
{
    const QByteArray id = text.toUtf8();
    const QTimeZone zone = timeZoneFromId(id);
    return zone.isValid() ? zone : fixedZoneFromId(id);
}

} // namespace

// The zone of an id Qt gives a fixed-offset zone ("UTC+01", "UTC-04:30",
// "UTC+06:04:49"): Qt does not list such ids as available, so the zone is
// rebuilt from the offset the id names. Any other text gives an invalid zone.
QTimeZone fixedZoneFromId(const QByteArray &id)
{
    if (!id.startsWith("UTC") || (id.size() != 6 && id.size() != 9 && id.size() != 12)
        || (id.at(3) != '+' && id.at(3) != '-')) {
        return QTimeZone();
    }
    // Hours, then minutes and seconds each after a colon.
    int offset = 0;
    for (int position = 4; position < id.size(); position += 3) {
        const int value = twoDigits(id, position);
        if (value < 0 || (position > 4 && (id.at(position - 1) != ':' || value > 59))) {
            return QTimeZone();
        }
        offset = offset * 60 + value;
    }
    for (int position = id.size(); position < 12; position += 3) {
        offset *= 60;
    }
    return QTimeZone(id.at(3) == '-' ? -offset : offset); // invalid beyond Qt's range of offsets
}

bool isPlausibleOffset(qint32 offset)
{
    return offset >= -MaxOffsetSeconds && offset <= MaxOffsetSeconds;
}

// The system's own zone may have an id that Qt does not list as available
// ("Etc/UTC"); it is the one unlisted id taken, so that a date-time in the
// system zone reads back in it.
QTimeZone timeZoneFromId(const QByteArray &id)
{
    if (id.isEmpty()) {
        return QTimeZone();
    }
    if (QTimeZone::isTimeZoneIdAvailable(id)) {
        return QTimeZone(id);
    }
    return id == QTimeZone::systemTimeZoneId() ? QTimeZone::systemTimeZone() : QTimeZone();
}

void serializeTimeZoneSpec(QDataStream &out, const QTimeZone &zone)
{
    out << TagZone << zoneIdText(zone);
}

void serializeQDateTimeAsHorolog(QDataStream &out, const QDateTime &dateTime)
{
    out << dateTime.date() << dateTime.time();
    // Only the offset and zone cases write data after the tag; the reader relies on this to know
    // what to read next.
    switch (dateTime.timeSpec()) {
    case Qt::UTC:
        out << TagUtc;
        break;
    case Qt::OffsetFromUTC:
        out << TagOffset << qint32(dateTime.offsetFromUtc());
        break;
    case Qt::TimeZone:
        serializeTimeZoneSpec(out, dateTime.timeZone());
        break;
    case Qt::LocalTime:
        out << TagLocal;
        break;
    }
    const bool dateOnly = dateTime.date().isValid() && !dateTime.time().isValid();
    out << qint8(dateOnly ? 1 : 0);
}

// Replaces dateTime only when the tag is known, an offset is plausible and the stream is still
// good; otherwise the caller's value stays. A zone id that resolves to no zone still counts as
// recognised, so dateTime is then replaced by a result built with an invalid zone.
void deserializeHorologAsQDateTime(QDataStream &in, QDateTime &dateTime)
{
    QDate date;
    QTime time;
    qint8 tag = 0;
    in >> date >> time >> tag;

    QDateTime result;
    bool recognised = true;
    switch (tag) {
    case TagLocal:
        result = QDateTime(date, time, Qt::LocalTime);
        break;
    case TagUtc:
        result = QDateTime(date, time, Qt::UTC);
        break;
    case TagOffset: {
        qint32 offset = 0;
        in >> offset;
        // An offset of 86400 passes and 86401 does not; a rejected one has still been consumed, so
        // the stream stays in step.
        recognised = isPlausibleOffset(offset);
        if (recognised) {
            result = QDateTime(date, time, Qt::OffsetFromUTC, offset);
        }
        break;
    }
    case TagZone: {
        QString id;
        in >> id;
        result = QDateTime(date, time, zoneFromWrittenId(id));
        break;
    }
    default:
        recognised = false;
        break;
    }

    // The flag does not affect the result, but it has to be read so that the next value starts at
    // the right byte.
    qint8 dateOnly = 0;
    in >> dateOnly;
    if (recognised && in.status() == QDataStream::Ok) {
        dateTime = result;
    }
}

QDateTime deserializeHorologAsQDateTime(QDataStream &in)
{
    // Starts out null, so a failed read or an unknown tag returns a null date-time.
    QDateTime dateTime;
    deserializeHorologAsQDateTime(in, dateTime);
    return dateTime;
}

void deserializeTimeZoneSpec(QDataStream &in, QTimeZone &zone)
{
    // Zero matches no tag, so a failed read falls through to the default case and zone keeps its
    // value.
    qint8 tag = 0;
    in >> tag;
    switch (tag) {
    case TagLocal:
        zone = QTimeZone::systemTimeZone();
        break;
    case TagOffset: {
        qint32 offset = 0;
        in >> offset;
        if (in.status() == QDataStream::Ok && isPlausibleOffset(offset)) {
            zone = QTimeZone(offset);
        }
        break;
    }
    case TagUtc:
        zone = QTimeZone::utc();
        break;
    case TagZone: {
        QString id;
        in >> id;
        if (in.status() == QDataStream::Ok) {
            zone = zoneFromWrittenId(id);
        }
        break;
    }
    default:
        break;
    }
}

void serializeDateTimeList(QDataStream &out, const QList<QDateTime> &list)
{
    out << qint32(list.size());
    for (const QDateTime &dateTime : list) {
        serializeQDateTimeAsHorolog(out, dateTime);
    }
}

void deserializeDateTimeList(QDataStream &in, QList<QDateTime> &list)
{
    list.clear();
    qint32 count = 0;
    if (!StreamReading::readSignedCount(in, count)) {
        return;
    }
    StreamReading::readItems(in, quint32(count), [&list](QDataStream &stream) {
        const QDateTime dateTime = deserializeHorologAsQDateTime(stream);
        // An entry cut short by a stream error is dropped, so the list keeps only the entries read
        // in full before it.
        if (stream.status() != QDataStream::Ok) {
            return false;
        }
        list.append(dateTime);
        return true;
    });
}

} // namespace Tempora
