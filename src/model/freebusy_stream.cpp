// The data-stream form of a free/busy record: its iTIP PUBLISH text.

#include <tempora/freebusy.h>
#include <tempora/icalformat.h>

#include "time/logging_p.h"

namespace Tempora {

// A null pointer is written as a null string, so the reader still finds one string to take.
QDataStream &operator<<(QDataStream &out, const QSharedPointer<FreeBusy> &freeBusy)
{
    ICalFormat format;
    out << (freeBusy ? format.createScheduleMessage(freeBusy, iTIPPublish) : QString());
    return out;
}

// Unreadable text is only logged: the caller gets a null pointer and must test it, as the stream's
// status isn't touched here.
QDataStream &operator>>(QDataStream &in, QSharedPointer<FreeBusy> &freeBusy)
{
    QString text;
    in >> text;
    ICalFormat format;
    freeBusy = format.parseFreeBusy(text);
    if (!freeBusy) {
        qCDebug(logCategory) << "Error parsing free/busy";
        qCDebug(logCategory) << text;
    }
    return in;
}

} // namespace Tempora
