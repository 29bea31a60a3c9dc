/*
 * Converts between the text of vCalendar properties and Qt values such as strings, dates, offsets
 * and statuses. The readers in VCalReading rest on propertyBytes, which copies a value out of the
 * parsed VObject tree; the text helpers decode those bytes, and the FromText functions interpret
 * the characters. Several VCalFormat methods are thin fronts that supply the calendar's time zone
 * or pass the text on. Unreadable input comes back as a null string, an invalid date, -1, false or
 * a default status.
 */
#include <tempora/incidence.h>
#include <tempora/vcalformat.h>

#include "formats/vcal/parser/vobject_p.h"
#include "formats/vcal/vcalformat_p.h"
#include "time/logging_p.h"

#include <cstdlib>

namespace Tempora {

namespace VCalReading {

namespace {

// The number of the characters from position on, 0 when it is no number.
int field(const QString &text, int position, int length)
{
    // Past the end midRef gives an empty reference and toInt then 0, so short text needs no length
    // check: field("20240315", 9, 2) is 0.
    return text.midRef(position, length).toInt();
}

} // namespace

// The result is a copy that the caller owns. A null array means there is no usable value;
// propertyText and propertyLocalText test for exactly that.
QByteArray propertyBytes(const VObject *property)
{
    if (!property) {
        return QByteArray();
    }
    if (property->valueType == VObjectWideValue) {
        // The narrowed string has to be released with vobj_free_string. QByteArray copies the
        // characters first, so the result outlives it.
        char *narrow = vobj_narrow(property->value.wide);
        const QByteArray bytes(narrow);
        vobj_free_string(narrow);
        return bytes;
    }
    if (property->valueType == VObjectRawValue) {
        const VObject *size = vobj_find_property(property, "DATASIZE");
        // The length of raw data comes from its DATASIZE child. QByteArray counts in int, so a
        // size above INT32_MAX is refused before the cast could change it and the result is null.
        if (size && size->valueType == VObjectUInt64Value && size->value.uint64 <= std::uint64_t(INT32_MAX)) {
            return QByteArray(reinterpret_cast<const char *>(property->value.raw), int(size->value.uint64));
        }
    }
    return QByteArray();
}

QString propertyText(const VObject *property)
{
    const QByteArray bytes = propertyBytes(property);
    return bytes.isNull() ? QString() : QString::fromUtf8(bytes);
}

QString propertyLocalText(const VObject *property)
{
    const QByteArray bytes = propertyBytes(property);
    return bytes.isNull() ? QString() : QString::fromLocal8Bit(bytes);
}

QString childText(const VObject *node, const char *name)
{
    return propertyText(vobj_find_property(node, name));
}

QByteArray parameterValue(const VObject *property, const char *name)
{
    const VObject *parameter = vobj_find_property(property, name);
    const char *value = parameter ? vobj_string_value(parameter) : nullptr;
    return value ? QByteArray(value) : QByteArray();
}

// Reads by fixed positions: YYYYMMDD, one character that is not checked, then HHMMSS. Missing time
// digits count as 0, so "20240315" gives midnight and "20240315T1030" gives 10:30:00. A month or
// day of 0 makes the result invalid.
QDateTime dateTimeFromText(const QString &text, const QTimeZone &zone)
{
    const QDate date(field(text, 0, 4), field(text, 4, 2), field(text, 6, 2));
    const QTime time(field(text, 9, 2), field(text, 11, 2), field(text, 13, 2));
    if (!date.isValid() || !time.isValid()) {
        return QDateTime();
    }
    if (text.endsWith(QLatin1Char('Z'))) {
        return QDateTime(date, time, Qt::UTC);
    }
    return QDateTime(date, time, zone);
}

QDate dateFromText(const QString &text)
{
    return QDate(field(text, 0, 4), field(text, 4, 2), field(text, 6, 2));
}

// Matching ignores case. Several spellings share one value, so CONFIRMED read here leaves
// writeStatus as ACCEPTED. Unknown text is logged and reads as NeedsAction.
Attendee::PartStat statusFromText(const QByteArray &text)
{
    const QByteArray status = text.toUpper();
    if (status == "X-ACTION" || status == "NEEDS ACTION" || status == "SENT") {
        return Attendee::NeedsAction;
    }
    if (status == "ACCEPTED" || status == "CONFIRMED") {
        return Attendee::Accepted;
    }
    if (status == "TENTATIVE") {
        return Attendee::Tentative;
    }
    if (status == "DECLINED") {
        return Attendee::Declined;
    }
    if (status == "COMPLETED") {
        return Attendee::Completed;
    }
    if (status == "DELEGATED") {
        return Attendee::Delegated;
    }
    qCDebug(logCategory) << "error setting attendee mStatus, unknown mStatus!";
    return Attendee::NeedsAction;
}

// Takes an optional sign, two hour digits and optional minutes with or without a colon, and gives
// seconds: "+0530" becomes (5 * 60 + 30) * 60 = 19800, "-08:00" becomes -28800. On failure *result
// stays 0.
bool offsetFromText(const QString &s, int *result)
{
    *result = 0;
    const QString text = s.trimmed();
    int position = 0;
    int sign = 1;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) {
        sign = text.at(0) == QLatin1Char('-') ? -1 : 1;
        ++position;
    }
    const auto twoDigits = [&text](int at, int *value) {
        if (at + 2 > text.size() || !text.at(at).isDigit() || !text.at(at + 1).isDigit()) {
            return false;
        }
        *value = text.at(at).digitValue() * 10 + text.at(at + 1).digitValue();
        return true;
    };
    int hours = 0;
    if (!twoDigits(position, &hours)) {
        return false;
    }
    position += 2;
    int minutes = 0;
    if (position < text.size()) {
        if (text.at(position) == QLatin1Char(':')) {
            ++position;
        }
        // Hours alone are enough: "+05" and "+05:" both leave minutes at 0.
        if (position < text.size() && !twoDigits(position, &minutes)) {
            return false;
        }
    }
    *result = sign * (hours * 60 + minutes) * 60;
    return true;
}

} // namespace VCalReading

QDateTime VCalFormat::ISOToQDateTime(const QString &dtStr)
{
    const QSharedPointer<Calendar> &calendar = d_func()->calendar;
    // Text without a Z counts as local time in the calendar's zone, or in the system's zone when
    // no calendar is set.
    return VCalReading::dateTimeFromText(dtStr, calendar ? calendar->timeZone() : QTimeZone::systemTimeZone());
}

QDate VCalFormat::ISOToQDate(const QString &dtStr)
{
    return VCalReading::dateFromText(dtStr);
}

QString VCalFormat::qDateToISO(const QDate &date)
{
    if (!date.isValid()) {
        return QString();
    }
    return QString::asprintf("%.2d%.2d%.2d", date.year(), date.month(), date.day());
}

QString VCalFormat::qDateTimeToISO(const QDateTime &date, bool zulu)
{
    if (!date.isValid()) {
        return QString();
    }
    const QSharedPointer<Calendar> &calendar = d_func()->calendar;
    // Converting keeps the moment and changes only the clock fields printed below. Without zulu
    // they are in the same zone that ISOToQDateTime assumes for text without a Z.
    const QDateTime converted
        = zulu ? date.toUTC() : date.toTimeZone(calendar ? calendar->timeZone() : QTimeZone::systemTimeZone());
    QString text = QString::asprintf("%.2d%.2d%.2dT%.2d%.2d%.2d", converted.date().year(), converted.date().month(),
        converted.date().day(), converted.time().hour(), converted.time().minute(), converted.time().second());
    if (zulu || date.timeSpec() == Qt::UTC || date.timeZone() == QTimeZone::utc()) {
        text += QLatin1Char('Z');
    }
    return text;
}

Attendee::PartStat VCalFormat::readStatus(const char *s) const
{
    return VCalReading::statusFromText(QByteArray(s));
}

QByteArray VCalFormat::writeStatus(Attendee::PartStat status) const
{
    switch (status) {
    case Attendee::Accepted:
        return "ACCEPTED";
    case Attendee::Declined:
        return "DECLINED";
    case Attendee::Tentative:
        return "TENTATIVE";
    case Attendee::Delegated:
        return "DELEGATED";
    case Attendee::Completed:
        return "COMPLETED";
    default:
        return "NEEDS ACTION";
    }
}

int VCalFormat::numFromDay(const QString &day)
{
    if (day.size() != 3 || day.at(2) != QLatin1Char(' ')) {
        return -1;
    }
    return VCalReading::weekdayFromText(day.left(2));
}

bool VCalFormat::parseTZOffsetISO8601(const QString &s, int &result)
{
    return VCalReading::offsetFromText(s, &result);
}

void VCalFormat::readCustomProperties(VObject *o, const QSharedPointer<Incidence> &i)
{
    VObjectIterator iterator;
    vobj_iter_init(&iterator, o);
    while (vobj_iter_more(&iterator)) {
        const VObject *property = vobj_iter_next(&iterator);
        const QByteArray name(vobj_name(property));
        if (name.startsWith("X-") && name != "X-ORGANIZER") {
            i->setNonYAXCustomProperty(name, VCalReading::propertyText(property));
        }
    }
}

void VCalFormat::writeCustomProperties(VObject *o, const QSharedPointer<Incidence> &i)
{
    const QMap<QByteArray, QString> properties = i->customProperties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        // Keys in writtenExtensions are skipped, so that collection has to be filled before this
        // call for the skip to work.
        if (d_func()->writtenExtensions.contains(it.key()) || it.key().startsWith("X-YAX-VOLATILE")) {
            continue;
        }
        vobj_add_wide_property(o, it.key().constData(), it.value().toUtf8().constData());
    }
}

QString VCalFormat::parseTZ(const QByteArray &timezone) const
{
    const QByteArray marker("TZID:VCAL");
    const int start = timezone.indexOf(marker);
    if (start < 0) {
        return QString();
    }
    const QByteArray rest = timezone.mid(start + marker.size());
    const int end = rest.indexOf('\n');
    // The name ends at the line feed, or at the end of the text when there is none.
    return QString::fromUtf8(end < 0 ? rest : rest.left(end));
}

// Consumes its argument: once a daylight block is found, timezone is cut down to the part not yet
// read. Without such a block it stays untouched and the result is null.
QString VCalFormat::parseDst(QByteArray &timezone) const
{
    const int daylight = timezone.indexOf("BEGIN:DAYLIGHT");
    if (daylight < 0) {
        return QString();
    }
    timezone = timezone.mid(daylight);
    // The text between two markers, without its last two characters (the
    // line end); the text is cut after the second marker.
    const auto between = [&timezone](const QByteArray &from, const QByteArray &to) {
        const int start = timezone.indexOf(from);
        const int end = start < 0 ? -1 : timezone.indexOf(to, start + from.size());
        if (end < 0) {
            return QByteArray();
        }
        const QByteArray text = timezone.mid(start + from.size(), end - start - from.size());
        timezone = timezone.mid(end);
        return text.left(text.size() - 2);
    };
    // The searches only move forward, so their order has to follow the text: the offset is looked
    // for after the first name, the second name after the offset.
    const QByteArray firstName = between("TZNAME:", "COMMENT:");
    QByteArray offset = between("TZOFFSETTO:", "DTSTART:");
    const QByteArray secondName = between("TZNAME:", "COMMENT:");
    if (offset.size() >= 3) {
        // Puts the colon after the sign and hours: "+0200" becomes "+02:00".
        offset.insert(3, ':');
    }
    return QStringLiteral("TRUE;") + QString::fromUtf8(offset) + QLatin1Char(';') + QString::fromUtf8(firstName)
        + QLatin1Char(';') + QString::fromUtf8(secondName) + QStringLiteral(";;");
}

} // namespace Tempora
