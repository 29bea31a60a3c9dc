#include <tempora/incidencebase.h>
#include <tempora/schedulemessage.h>

namespace Tempora {

class ScheduleMessagePrivate
{
public:
    QSharedPointer<IncidenceBase> incidence;
    iTIPMethod method;
    ScheduleMessage::Status status;
    QString error;
};

ScheduleMessage::ScheduleMessage(const QSharedPointer<IncidenceBase> &incidence, iTIPMethod method, Status status)
    : d(new ScheduleMessagePrivate { incidence, method, status, QString() })
{
}

ScheduleMessage::~ScheduleMessage()
{
    delete d;
}

QSharedPointer<IncidenceBase> ScheduleMessage::event() const
{
    return d->incidence;
}

iTIPMethod ScheduleMessage::method() const
{
    return d->method;
}

ScheduleMessage::Status ScheduleMessage::status() const
{
    return d->status;
}

QString ScheduleMessage::error() const
{
    return d->error;
}

QString ScheduleMessage::methodName(iTIPMethod method)
{
    switch (method) {
    case iTIPPublish:
        return QStringLiteral("Publish");
    case iTIPRequest:
        return QStringLiteral("Request");
    case iTIPReply:
        return QStringLiteral("Reply");
    case iTIPAdd:
        return QStringLiteral("Add");
    case iTIPCancel:
        return QStringLiteral("Cancel");
    case iTIPRefresh:
        return QStringLiteral("Refresh");
    case iTIPCounter:
        return QStringLiteral("Counter");
    case iTIPDeclineCounter:
        return QStringLiteral("Decline Counter");
    case iTIPUnknown:
        break;
    }
    return QStringLiteral("Unknown");
}

} // namespace Tempora
