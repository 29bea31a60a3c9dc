/*
 * Saves a calendar to a named file and holds the settings that loading uses too. The storage owns
 * its save format: the constructor and setSaveFormat() take it over, and the destructor deletes
 * it. open() and close() do nothing, as save() hands the file name to the format. Each save clears
 * the error text first, so the text describes the latest attempt.
 */
#include <tempora/calendar.h>
#include <tempora/exception.h>
#include <tempora/filestorage.h>
#include <tempora/icalformat.h>

#include "formats/filestorage_p.h"
#include "time/logging_p.h"

#include <memory>

namespace Tempora {

FileStorage::FileStorage(const QSharedPointer<Calendar> &calendar, const QString &fileName, CalFormat *saveFormat)
    : CalStorage(calendar)
    , d(new FileStoragePrivate)
{
    d->fileName = fileName;
    d->saveFormat = saveFormat;
}

FileStorage::~FileStorage()
{
    delete d->saveFormat;
    delete d;
}

void FileStorage::setFileName(const QString &fileName)
{
    d->fileName = fileName;
}

QString FileStorage::fileName() const
{
    return d->fileName;
}

void FileStorage::setSaveFormat(CalFormat *format)
{
    // Setting the current format again must not delete it, or the stored pointer would dangle.
    if (format != d->saveFormat) {
        delete d->saveFormat;
        d->saveFormat = format;
    }
}

CalFormat *FileStorage::saveFormat() const
{
    return d->saveFormat;
}

bool FileStorage::open()
{
    return true;
}

bool FileStorage::close()
{
    return true;
}

QString FileStorage::errorString() const
{
    return d->errorString;
}

bool FileStorage::save()
{
    d->errorString.clear();
    if (d->fileName.isEmpty()) {
        d->errorString = QStringLiteral("no file name to save to");
        return false;
    }
    // Declared outside the branch so that the default format lives until its exception has been
    // described below.
    std::unique_ptr<CalFormat> temporary;
    CalFormat *format = d->saveFormat;
    if (!format) {
        temporary.reset(new ICalFormat);
        format = temporary.get();
    }
    if (format->save(calendar(), d->fileName)) {
        // Reached only on success, so a failed save does not clear the flag here.
        calendar()->setModified(false);
        return true;
    }
    if (const Exception *error = format->exception()) {
        qCDebug(logCategory) << int(error->code());
    } else {
        qCDebug(logCategory) << "Error. There should be an exception set.";
    }
    d->errorString
        = d->fileName + QStringLiteral(" could not be saved: ") + Storage::describeError(format->exception());
    return false;
}

} // namespace Tempora
