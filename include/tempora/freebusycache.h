#ifndef TEMPORA_FREEBUSYCACHE_H
#define TEMPORA_FREEBUSYCACHE_H

#include <tempora/person.h>
#include <tempora/tempora_export.h>

#include <QSharedPointer>
#include <QString>

namespace Tempora {

class FreeBusy;

/**
 * The interface of a store of free/busy records, for hosts that keep them.
 * The library defines it but neither implements nor calls it.
 */
class TEMPORA_EXPORT FreeBusyCache
{
public:
    virtual ~FreeBusyCache();

    /** The record stored for an e-mail address, or null when there is none. */
    virtual QSharedPointer<FreeBusy> loadFreeBusy(const QString &email) = 0;

    /** Stores the record of a person; false when it could not be stored. */
    virtual bool saveFreeBusy(const QSharedPointer<FreeBusy> &freeBusy, const Person &person) = 0;

protected:
    // Room for additions without breaking the binary interface; does nothing.
    virtual void virtual_hook(int id, void *data);
};

} // namespace Tempora

#endif
