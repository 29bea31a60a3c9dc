#ifndef TEMPORA_CALFORMAT_H
#define TEMPORA_CALFORMAT_H

#include <tempora/tempora_export.h>

#include <QByteArray>
#include <QSharedPointer>
#include <QString>

namespace Tempora {

class Calendar;
class CalFormatPrivate;
class Exception;

/**
 * The base of the calendar text formats. A format loads a file into a
 * calendar, saves a calendar to a file, reads text into a calendar and writes
 * a calendar as text. A failing operation returns false (or an empty text)
 * and leaves an error object, read with exception(); most operations leave
 * an earlier error object in place, so read it only after a failure.
 *
 * The process-wide application name and product identifier are what every
 * written iCalendar text carries as PRODID.
 */
class TEMPORA_EXPORT CalFormat
{
public:
    CalFormat();
    virtual ~CalFormat();

    virtual bool load(const QSharedPointer<Calendar> &calendar, const QString &fileName) = 0;
    virtual bool save(const QSharedPointer<Calendar> &calendar, const QString &fileName) = 0;

    // Reads the text into the calendar. With deleted set, the read incidences
    // go to the calendar's deleted ones; notebook names where they go.
    virtual bool fromString(
        const QSharedPointer<Calendar> &calendar, const QString &string, bool deleted, const QString &notebook)
        = 0;
    // The UTF-8 bytes of the text through fromRawString(), not deleted.
    // Formats that override fromString() bring this one back into scope with
    // a using-declaration.
    bool fromString(
        const QSharedPointer<Calendar> &calendar, const QString &string, const QString &notebook = QString());
    virtual bool fromRawString(const QSharedPointer<Calendar> &calendar, const QByteArray &string, bool deleted = false,
        const QString &notebook = QString())
        = 0;

    // Writes the calendar's incidences (of the notebook when one is named;
    // the deleted ones when asked) as text.
    virtual QString toString(
        const QSharedPointer<Calendar> &calendar, const QString &notebook = QString(), bool deleted = false)
        = 0;

    void clearException();
    // Takes ownership of the error object and deletes the previous one.
    void setException(Exception *error);
    // The current error object or null; owned by the format, valid until the
    // next error, the next clearing or the format's destruction.
    Exception *exception() const;

    // The PRODID of the last text read.
    QString loadedProductId() const;
    void setLoadedProductId(const QString &id);

    // Replaces the process-wide application name and product identifier.
    static void setApplication(const QString &application, const QString &productID);
    static QString application();
    static QString productId();

    // A new random UUID as 36 characters: lower-case hexadecimal digits in
    // groups of 8-4-4-4-12 joined by hyphens, without braces.
    static QString createUniqueId();

protected:
    // For derived formats that extend the private record; the base owns it.
    explicit CalFormat(CalFormatPrivate *dd);

    virtual void virtual_hook(int id, void *data);

    CalFormatPrivate *const d_ptr;

private:
    Q_DISABLE_COPY(CalFormat)
};

} // namespace Tempora

#endif
