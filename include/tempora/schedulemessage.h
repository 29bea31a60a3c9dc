#ifndef TEMPORA_SCHEDULEMESSAGE_H
#define TEMPORA_SCHEDULEMESSAGE_H

#include <tempora/itipmethod.h>
#include <tempora/tempora_export.h>

#include <QSharedPointer>
#include <QString>

namespace Tempora {

class IncidenceBase;
class ScheduleMessagePrivate;

/**
 * A parsed iTIP scheduling message: the incidence it carries, its method and
 * how it relates to what the receiving calendar already holds.
 */
class TEMPORA_EXPORT ScheduleMessage
{
public:
    // How the message stands against the stored counterpart. The values are fixed.
    enum Status {
        PublishNew = 0,
        PublishUpdate = 1,
        Obsolete = 2,
        RequestNew = 3,
        RequestUpdate = 4,
        Unknown = 5, // any other relation, or none could be made out
    };

    ScheduleMessage(const QSharedPointer<IncidenceBase> &incidence, iTIPMethod method, Status status);
    ~ScheduleMessage();

    // The incidence, whatever its type.
    QSharedPointer<IncidenceBase> event() const;
    iTIPMethod method() const;
    Status status() const;
    // Empty: the library sets no error text.
    QString error() const;

    // "Publish", "Request", ..., "Decline Counter"; "Unknown" for any other value.
    static QString methodName(iTIPMethod method);

private:
    Q_DISABLE_COPY(ScheduleMessage)
    ScheduleMessagePrivate *const d;
};

} // namespace Tempora

#endif
