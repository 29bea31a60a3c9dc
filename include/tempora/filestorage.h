#ifndef TEMPORA_FILESTORAGE_H
#define TEMPORA_FILESTORAGE_H

#include <tempora/calstorage.h>
#include <tempora/tempora_export.h>

#include <QString>

namespace Tempora {

class CalFormat;
class FileStoragePrivate;

/**
 * Ties a calendar to one file.
 *
 * load() reads the file into the calendar: with the save format when one is
 * set, else (or when that fails) as iCalendar, and, when the file is not
 * iCalendar text, as vCalendar 1.0. A load adds to the calendar: incidences
 * already in it stay, and those read are merged by uid, recurrence id and
 * revision. A load that fails leaves the calendar as it was before the call,
 * and errorString() says which format refused the file and why. A successful
 * load records the file's PRODID as the calendar's product id and clears its
 * modified flag.
 *
 * save() writes the calendar through the save format, or as iCalendar when
 * none is set; the iCalendar format keeps the previous file as "name~" and
 * replaces the file atomically. Success clears the modified flag.
 */
class TEMPORA_EXPORT FileStorage : public CalStorage
{
    Q_OBJECT

public:
    // The storage takes ownership of the save format, which may be null.
    FileStorage(const QSharedPointer<Calendar> &calendar, const QString &fileName, CalFormat *saveFormat = nullptr);
    ~FileStorage() override;

    void setFileName(const QString &fileName);
    QString fileName() const;

    // Deletes the format held so far (unless it is the one given) and takes
    // ownership of the new one.
    void setSaveFormat(CalFormat *format);
    // Still owned by the storage; may be null.
    CalFormat *saveFormat() const;

    // Nothing to open or close for a file: both return true.
    bool open() override;
    bool load() override;
    bool save() override;
    bool close() override;

    // Why the last load() or save() failed: each format that refused the
    // file, with its error; empty after a success.
    QString errorString() const;

private:
    Q_DISABLE_COPY(FileStorage)
    FileStoragePrivate *const d;
};

} // namespace Tempora

#endif
