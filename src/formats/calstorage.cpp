/*
 * Keeps the calendar a storage works on in a private record, which the constructor allocates and
 * the destructor deletes.
 */
#include <tempora/calendar.h>
#include <tempora/calstorage.h>

namespace Tempora {

class CalStoragePrivate
{
public:
    QSharedPointer<Calendar> calendar;
};

CalStorage::CalStorage(const QSharedPointer<Calendar> &calendar)
    : d(new CalStoragePrivate { calendar })
{
}

CalStorage::~CalStorage()
{
    delete d;
}

QSharedPointer<Calendar> CalStorage::calendar() const
{
    return d->calendar;
}

} // namespace Tempora
