/*
 * Keeps the state that calendar formats share: the current error, the loaded product identifier
 * and the process-wide application texts. The first two live in a record that the format owns
 * through d_ptr, and a derived format may supply a larger record of its own. fromString() only
 * converts the text to UTF-8 and leaves the reading to fromRawString().
 */
#include <tempora/calformat.h>
#include <tempora/exception.h>

#include "formats/calformat_p.h"

#include <QUuid>

namespace Tempora {

namespace {

// The process-wide texts every written iCalendar text carries as PRODID.
// Created by the library's static initialiser, released at process exit.
struct ApplicationTexts
{
    QString application = QStringLiteral("libvesk");
    QString productId = QStringLiteral("-//Velorum//NONSGML libvesk 4.3//EN");
};

ApplicationTexts applicationTexts;

} // namespace

CalFormat::CalFormat()
    : d_ptr(new CalFormatPrivate)
{
}

// Takes ownership of dd. The record's virtual destructor lets the base class delete a derived
// record completely.
CalFormat::CalFormat(CalFormatPrivate *dd)
    : d_ptr(dd)
{
}

CalFormat::~CalFormat()
{
    // The record does not delete its exception, so this must happen while the record still exists.
    clearException();
    delete d_ptr;
}

bool CalFormat::fromString(const QSharedPointer<Calendar> &calendar, const QString &string, const QString &notebook)
{
    return fromRawString(calendar, string.toUtf8(), false, notebook);
}

void CalFormat::clearException()
{
    delete d_ptr->exception;
    d_ptr->exception = nullptr;
}

void CalFormat::setException(Exception *error)
{
    // Passing the error already held must change nothing: deleting it first would leave the record
    // with a dangling pointer.
    if (error == d_ptr->exception) {
        return;
    }
    delete d_ptr->exception;
    d_ptr->exception = error;
}

Exception *CalFormat::exception() const
{
    return d_ptr->exception;
}

QString CalFormat::loadedProductId() const
{
    return d_ptr->loadedProductId;
}

void CalFormat::setLoadedProductId(const QString &id)
{
    d_ptr->loadedProductId = id;
}

void CalFormat::setApplication(const QString &application, const QString &productID)
{
    applicationTexts.application = application;
    applicationTexts.productId = productID;
}

QString CalFormat::application()
{
    return applicationTexts.application;
}

QString CalFormat::productId()
{
    return applicationTexts.productId;
}

QString CalFormat::createUniqueId()
{
    // The braced text is "{8-4-4-4-12}" in lower-case hexadecimal.
    return QUuid::createUuid().toString().mid(1, 36);
}

void CalFormat::virtual_hook(int id, void *data)
{
    Q_UNUSED(id)
    Q_UNUSED(data)
}

} // namespace Tempora
