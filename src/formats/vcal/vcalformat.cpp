#include <tempora/vcalformat.h>

#include "formats/vcal/vcalformat_p.h"

namespace Tempora {

VCalFormat::VCalFormat()
    : CalFormat(new VCalFormatPrivate)
{
}

VCalFormat::~VCalFormat() = default;

VCalFormatPrivate *VCalFormat::d_func()
{
    return static_cast<VCalFormatPrivate *>(d_ptr);
}

const VCalFormatPrivate *VCalFormat::d_func() const
{
    return static_cast<const VCalFormatPrivate *>(d_ptr);
}

bool VCalFormat::load(const QSharedPointer<Calendar> &calendar, const QString &fileName)
{
    Q_UNUSED(fileName);
    d_func()->calendar = calendar;
    return false;
}

bool VCalFormat::save(const QSharedPointer<Calendar> &calendar, const QString &fileName)
{
    Q_UNUSED(calendar);
    Q_UNUSED(fileName);
    return false;
}

bool VCalFormat::fromString(
    const QSharedPointer<Calendar> &calendar, const QString &string, bool deleted, const QString &notebook)
{
    return fromRawString(calendar, string.toUtf8(), deleted, notebook);
}

bool VCalFormat::fromRawString(
    const QSharedPointer<Calendar> &calendar, const QByteArray &string, bool deleted, const QString &notebook)
{
    Q_UNUSED(string);
    Q_UNUSED(deleted);
    Q_UNUSED(notebook);
    d_func()->calendar = calendar;
    return false;
}

QString VCalFormat::toString(const QSharedPointer<Calendar> &calendar, const QString &notebook, bool deleted)
{
    Q_UNUSED(calendar);
    Q_UNUSED(notebook);
    Q_UNUSED(deleted);
    return QString();
}

void VCalFormat::populate(VObject *vcal, bool deleted, const QString &notebook)
{
    Q_UNUSED(vcal);
    Q_UNUSED(deleted);
    Q_UNUSED(notebook);
}

QSharedPointer<Event> VCalFormat::VEventToEvent(VObject *vevent)
{
    Q_UNUSED(vevent);
    return QSharedPointer<Event>();
}

QSharedPointer<Todo> VCalFormat::VTodoToEvent(VObject *vtodo)
{
    Q_UNUSED(vtodo);
    return QSharedPointer<Todo>();
}

QDateTime VCalFormat::ISOToQDateTime(const QString &dtStr)
{
    Q_UNUSED(dtStr);
    return QDateTime();
}

QDate VCalFormat::ISOToQDate(const QString &dtStr)
{
    Q_UNUSED(dtStr);
    return QDate();
}

QString VCalFormat::qDateToISO(const QDate &date)
{
    Q_UNUSED(date);
    return QString();
}

QString VCalFormat::qDateTimeToISO(const QDateTime &date, bool zulu)
{
    Q_UNUSED(date);
    Q_UNUSED(zulu);
    return QString();
}

Attendee::PartStat VCalFormat::readStatus(const char *s) const
{
    Q_UNUSED(s);
    return Attendee::NeedsAction;
}

QByteArray VCalFormat::writeStatus(Attendee::PartStat status) const
{
    Q_UNUSED(status);
    return QByteArray();
}

int VCalFormat::numFromDay(const QString &day)
{
    Q_UNUSED(day);
    return -1;
}

bool VCalFormat::parseTZOffsetISO8601(const QString &s, int &result)
{
    Q_UNUSED(s);
    result = 0;
    return false;
}

void VCalFormat::readCustomProperties(VObject *o, const QSharedPointer<Incidence> &i)
{
    Q_UNUSED(o);
    Q_UNUSED(i);
}

void VCalFormat::writeCustomProperties(VObject *o, const QSharedPointer<Incidence> &i)
{
    Q_UNUSED(o);
    Q_UNUSED(i);
}

QString VCalFormat::parseTZ(const QByteArray &timezone) const
{
    Q_UNUSED(timezone);
    return QString();
}

QString VCalFormat::parseDst(QByteArray &timezone) const
{
    Q_UNUSED(timezone);
    return QString();
}

void VCalFormat::virtual_hook(int id, void *data)
{
    Q_UNUSED(id);
    Q_UNUSED(data);
}

} // namespace Tempora
