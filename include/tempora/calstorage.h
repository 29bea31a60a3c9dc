#ifndef TEMPORA_CALSTORAGE_H
#define TEMPORA_CALSTORAGE_H

#include <tempora/tempora_export.h>

#include <QObject>
#include <QSharedPointer>

namespace Tempora {

class Calendar;
class CalStoragePrivate;

/**
 * The storage front-end of a calendar: it holds the calendar (shared with the
 * host) and opens, loads, saves and closes the place where it is kept.
 */
class TEMPORA_EXPORT CalStorage : public QObject
{
    Q_OBJECT

public:
    explicit CalStorage(const QSharedPointer<Calendar> &calendar);
    ~CalStorage() override;

    QSharedPointer<Calendar> calendar() const;

    virtual bool open() = 0;
    virtual bool load() = 0;
    virtual bool save() = 0;
    virtual bool close() = 0;

private:
    Q_DISABLE_COPY(CalStorage)
    CalStoragePrivate *const d;
};

} // namespace Tempora

#endif
