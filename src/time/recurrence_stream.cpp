#include "time/recurrence_p.h"

#include "time/datetimestream_p.h"
#include "time/streamreading_p.h"

namespace Tempora {

namespace {

// Qt's own time-spec numbers in its QDateTime stream encoding.
constexpr qint8 QtSpecLocal = 0;
constexpr qint8 QtSpecUtc = 1;
constexpr qint8 QtSpecOffset = 2;
constexpr qint8 QtSpecZone = 3;

// The marker Qt writes in place of a zone id for a zone of a fixed UTC offset.
const char QtOffsetZoneMarker[] = "OffsetFromUtc";

// Reads a zone in Qt's QTimeZone stream encoding without handing the id to the
// zone database unchecked (Qt's own reader opens a zone file named by it).
QTimeZone readQtTimeZone(QDataStream &in)
{
    QString id;
    in >> id;
    if (id != QLatin1String(QtOffsetZoneMarker)) {
        return timeZoneFromId(id.toUtf8());
    }
    qint32 offset = 0;
    qint32 country = 0;
    QString name;
    QString abbreviation;
    QString comment;
    in >> id >> offset >> name >> abbreviation >> country >> comment;
    const QTimeZone named = timeZoneFromId(id.toUtf8());
    if (named.isValid() && !named.hasDaylightTime() && named.offsetFromUtc(QDateTime::currentDateTimeUtc()) == offset) {
        return named;
    }
    return QTimeZone(offset);
}

} // namespace

namespace {

// Qt 5.0 wrote the UTC date and time and then its time-spec number.
// Qt's own reader hands an unknown number to QDateTime unchecked, which
// crashes; here anything but UTC, offset (written for offset 0 only) and zone
// reads as local time, as Qt reads a zone spec.
QDateTime readQt50DateTime(QDataStream &in)
{
    QDate date;
    QTime time;
    qint8 spec = QtSpecLocal;
    in >> date >> time >> spec;
    const QDateTime utc(date, time, Qt::UTC);
    if (spec == QtSpecUtc || spec == QtSpecOffset) {
        return utc;
    }
    return utc.isValid() ? utc.toLocalTime() : QDateTime(date, time, Qt::LocalTime);
}

// Qt 4.0 to 5.1 (5.0 aside) wrote the date and time and then a number of
// Qt's former time spec: 2 UTC, 3 offset (always 0), 4 zone (read as
// local time), anything else local time. Before Qt 4.0 there was no number.
QDateTime readQt4DateTime(QDataStream &in)
{
    constexpr qint8 FormerSpecUtc = 2;
    constexpr qint8 FormerSpecOffset = 3;
    QDate date;
    QTime time;
    in >> date >> time;
    if (in.version() < QDataStream::Qt_4_0) {
        return QDateTime(date, time, Qt::LocalTime);
    }
    qint8 spec = 0;
    in >> spec;
    const bool utc = spec == FormerSpecUtc || spec == FormerSpecOffset;
    return QDateTime(date, time, utc ? Qt::UTC : Qt::LocalTime);
}

} // namespace

// Read by hand for every stream version: Qt's own reader opens a zone file
// named by the stream and trusts the time-spec number it reads.
QDateTime readQtDateTime(QDataStream &in)
{
    if (in.version() == QDataStream::Qt_5_0) {
        return readQt50DateTime(in);
    }
    if (in.version() < QDataStream::Qt_5_2) {
        return readQt4DateTime(in);
    }
    QDate date;
    QTime time;
    qint8 spec = QtSpecLocal;
    in >> date >> time >> spec;
    switch (spec) {
    case QtSpecUtc:
        return QDateTime(date, time, Qt::UTC);
    case QtSpecOffset: {
        qint32 offset = 0;
        in >> offset;
        return QDateTime(date, time, Qt::OffsetFromUTC, offset);
    }
    case QtSpecZone:
        return QDateTime(date, time, readQtTimeZone(in));
    default:
        return QDateTime(date, time, Qt::LocalTime);
    }
}

namespace {

// A key whose zone is invalid (an id the system does not know, an offset Qt's
// zones do not reach) is damage: Qt's own writer cannot write such a key back.
bool isUsableKey(const QDateTime &key)
{
    switch (key.timeSpec()) {
    case Qt::TimeZone:
        return key.timeZone().isValid();
    case Qt::OffsetFromUTC:
        return isPlausibleOffset(key.offsetFromUtc());
    default:
        return true;
    }
}

// Writes a key in Qt's QDateTime encoding. Qt's writer dereferences the zone
// of a key in an invalid zone, so such a key (only a host can put one there)
// is written by hand with an empty zone id, which the reader refuses.
void writeKey(QDataStream &out, const QDateTime &key)
{
    if (key.timeSpec() != Qt::TimeZone || key.timeZone().isValid()) {
        out << key;
    } else if (out.version() >= QDataStream::Qt_5_2) {
        out << key.date() << key.time() << QtSpecZone << QString();
    } else {
        out << QDateTime(key.date(), key.time(), Qt::LocalTime);
    }
}

// A damaged key marks the stream corrupt, so the image is refused whole.
bool readPeriodTable(QDataStream &in, QHash<QDateTime, Period> &table)
{
    qint32 count = 0;
    if (!StreamReading::readSignedCount(in, count)) {
        return false;
    }
    return StreamReading::readItems(in, quint32(count), [&table](QDataStream &stream) {
        const QDateTime key = readQtDateTime(stream);
        Period period;
        stream >> period;
        if (stream.status() == QDataStream::Ok && !isUsableKey(key)) {
            stream.setStatus(QDataStream::ReadCorruptData);
        }
        if (stream.status() != QDataStream::Ok) {
            return false;
        }
        table.insert(key, period);
        return true;
    });
}

// Reads count rules, each into a new rule observed by owner. Stops at the first
// stream error; a rule that could not be read completely is not kept.
bool readRules(QDataStream &in, quint32 count, RecurrenceRule::RuleObserver *owner, QList<RecurrenceRule *> &rules)
{
    return StreamReading::readItems(in, count, [owner, &rules](QDataStream &stream) {
        auto *rule = new RecurrenceRule();
        stream >> rule;
        if (stream.status() != QDataStream::Ok) {
            delete rule;
            return false;
        }
        rule->addObserver(owner);
        rules.append(rule);
        return true;
    });
}

// The cache only ever holds a legacy type (0 to 10) or the not-computed mark;
// anything else in an image is damage and reads as not computed.
ushort legacyTypeFromImage(qint16 value)
{
    return value >= 0 && value <= 10 ? ushort(value) : LegacyTypeNotComputed;
}

} // namespace

QDataStream &operator<<(QDataStream &out, const Recurrence *recurrence)
{
    if (!recurrence) {
        return out;
    }
    const RecurrencePrivate &d = *recurrence->d;
    serializeDateTimeList(out, d.rDateTimes);
    out << qint32(d.rdatePeriods.size());
    for (auto entry = d.rdatePeriods.cbegin(); entry != d.rdatePeriods.cend(); ++entry) {
        writeKey(out, entry.key());
        out << entry.value();
    }
    serializeDateTimeList(out, d.exDateTimes);
    out << d.rDates;
    serializeQDateTimeAsHorolog(out, d.start);
    out << qint16(d.cachedLegacyType) << d.allDay << d.recurReadOnly;
    out << d.exDates;
    out << qint32(d.exRules.size()) << qint32(d.rRules.size());
    for (const RecurrenceRule *rule : qAsConst(d.exRules)) {
        out << rule;
    }
    for (const RecurrenceRule *rule : qAsConst(d.rRules)) {
        out << rule;
    }
    return out;
}

// Everything is read into a fresh record first and replaces the recurrence's
// data only when the whole image was read, so a damaged image leaves the
// recurrence as it was. Lists are put in order again: the queries rely on it.
QDataStream &operator>>(QDataStream &in, Recurrence *recurrence)
{
    if (!recurrence) {
        return in;
    }
    RecurrencePrivate read;
    deserializeDateTimeList(in, read.rDateTimes);
    readPeriodTable(in, read.rdatePeriods);
    deserializeDateTimeList(in, read.exDateTimes);
    StreamReading::readList(in, read.rDates);
    deserializeHorologAsQDateTime(in, read.start);
    qint16 legacyType = 0;
    in >> legacyType >> read.allDay >> read.recurReadOnly;
    read.cachedLegacyType = legacyTypeFromImage(legacyType);
    StreamReading::readList(in, read.exDates);
    qint32 exRuleCount = 0;
    qint32 rRuleCount = 0;
    StreamReading::readSignedCount(in, exRuleCount);
    StreamReading::readSignedCount(in, rRuleCount);
    readRules(in, quint32(exRuleCount), recurrence, read.exRules);
    readRules(in, quint32(rRuleCount), recurrence, read.rRules);

    if (in.status() != QDataStream::Ok) {
        qDeleteAll(read.exRules);
        qDeleteAll(read.rRules);
        return in;
    }
    RecurrenceLists::sortUnique(read.rDateTimes);
    RecurrenceLists::sortUnique(read.exDateTimes);
    RecurrenceLists::sortUnique(read.rDates);
    RecurrenceLists::sortUnique(read.exDates);

    RecurrencePrivate &d = *recurrence->d;
    qDeleteAll(d.exRules);
    qDeleteAll(d.rRules);
    d.exRules = read.exRules;
    d.rRules = read.rRules;
    d.copyValuesFrom(read);
    return in;
}

} // namespace Tempora
