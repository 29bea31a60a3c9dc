// Placeholders until the file and text operations are built.
#include <tempora/icalformat.h>
#include <tempora/incidence.h>

#include "formats/ical/icalformat_p.h"

namespace Tempora {

// Answers every operation with a fixed result: false, a null pointer, an empty string or byte
// array, or a default Duration. No argument is changed and no exception is set, so the return
// value is all a caller learns. Two methods forward instead of answering themselves, the calendar
// overload of fromString and the incidence overload of toString, and so take their results from
// the raw byte versions.
bool ICalFormat::load(const QSharedPointer<Calendar> &, const QString &)
{
    return false;
}

bool ICalFormat::save(const QSharedPointer<Calendar> &, const QString &)
{
    return false;
}

bool ICalFormat::fromString(
    const QSharedPointer<Calendar> &calendar, const QString &string, bool deleted, const QString &notebook)
{
    // Encodes to UTF-8 first, because the raw version works on bytes.
    return fromRawString(calendar, string.toUtf8(), deleted, notebook);
}

bool ICalFormat::fromRawString(const QSharedPointer<Calendar> &, const QByteArray &, bool, const QString &)
{
    return false;
}

QString ICalFormat::toString(const QSharedPointer<Calendar> &, const QString &, bool)
{
    return QString();
}

QSharedPointer<Incidence> ICalFormat::readIncidence(const QByteArray &)
{
    return {};
}

QSharedPointer<Incidence> ICalFormat::fromString(const QString &)
{
    return {};
}

QString ICalFormat::toICalString(const QSharedPointer<Incidence> &)
{
    return QString();
}

QString ICalFormat::toString(const QSharedPointer<Incidence> &incidence)
{
    // An empty byte array decodes to an empty string.
    return QString::fromUtf8(toRawString(incidence));
}

QByteArray ICalFormat::toRawString(const QSharedPointer<Incidence> &)
{
    return QByteArray();
}

QString ICalFormat::toString(RecurrenceRule *)
{
    return QString();
}

bool ICalFormat::fromString(RecurrenceRule *, const QString &)
{
    return false;
}

QString ICalFormat::toString(const Duration &) const
{
    return QString();
}

Duration ICalFormat::durationFromString(const QString &) const
{
    return Duration();
}

} // namespace Tempora
