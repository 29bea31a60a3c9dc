#ifndef TEMPORA_DATETIMESTREAM_P_H
#define TEMPORA_DATETIMESTREAM_P_H

#include <tempora/datetimestream.h>

#include <QList>
#include <QTimeZone>

namespace Tempora {

// Writes dateTime as date, time, tag ('c' local, 'u' UTC, 'o' + offset,
// 'z' + zone id) and the date-only flag.
void serializeQDateTimeAsHorolog(QDataStream &out, const QDateTime &dateTime);

// Writes a zone as the tag 'z' and its id (a null string for an invalid zone).
void serializeTimeZoneSpec(QDataStream &out, const QTimeZone &zone);

// Reads a tag and its data into zone; an unknown tag leaves zone unchanged.
void deserializeTimeZoneSpec(QDataStream &in, QTimeZone &zone);

// A qint32 count, then each date-time.
void serializeDateTimeList(QDataStream &out, const QList<QDateTime> &list);

// Reads a list written by serializeDateTimeList. Entries with an unknown tag
// come back null; reading stops at the first stream error.
void deserializeDateTimeList(QDataStream &in, QList<QDateTime> &list);

// The zone of an IANA (or Qt-known) id, or an invalid zone when the system
// does not know the id. Input text never reaches the zone database unchecked.
QTimeZone timeZoneFromId(const QByteArray &id);

// Offsets from UTC beyond a day are never real; from a damaged stream they
// would only make Qt's own date arithmetic overflow.
constexpr qint32 MaxOffsetSeconds = 86400;
bool isPlausibleOffset(qint32 offset);

// The fixed-offset zone of an id such as "UTC+01" or "UTC-04:30" (Qt does
// not list every such id as available), or an invalid zone.
QTimeZone fixedZoneFromId(const QByteArray &id);

} // namespace Tempora

#endif
