/*
 * Builds the iCalendar format around a private object that holds its time zone; the accessors
 * reach it by downcasting the base class's pointer, which the constructor makes valid.
 */
#include <tempora/icalformat.h>

#include "formats/ical/icalformat_p.h"

#include <libical/ical.h>

namespace Tempora {

ICalFormat::ICalFormat()
    : CalFormat(new ICalFormatPrivate(this))
{
}

ICalFormat::~ICalFormat()
{
    // Strings libical still keeps in its ring of temporary buffers become invalid here.
    icalmemory_free_ring();
}

ICalFormatPrivate *ICalFormat::d_func()
{
    return static_cast<ICalFormatPrivate *>(d_ptr);
}

const ICalFormatPrivate *ICalFormat::d_func() const
{
    return static_cast<const ICalFormatPrivate *>(d_ptr);
}

void ICalFormat::setTimeZone(const QTimeZone &timeZone)
{
    d_func()->timeZone = timeZone;
}

QTimeZone ICalFormat::timeZone() const
{
    return d_func()->timeZone;
}

QByteArray ICalFormat::timeZoneId() const
{
    return d_func()->timeZone.id();
}

void ICalFormat::virtual_hook(int id, void *data)
{
    Q_UNUSED(id);
    Q_UNUSED(data);
}

} // namespace Tempora
