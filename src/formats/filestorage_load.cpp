/*
 * Loads a file into the storage's calendar by trying the save format, then iCalendar, then in some
 * cases vCalendar. Each try goes through attempt(), which either keeps the product id or restores
 * the snapshot and records the refusal. FileStorage::load() updates the calendar's product id and
 * modified flag only after a format has accepted the file, and otherwise reports all refusals
 * together.
 */
#include <tempora/calendar.h>
#include <tempora/exception.h>
#include <tempora/filestorage.h>
#include <tempora/icalformat.h>
#include <tempora/vcalformat.h>

#include "formats/calendarsnapshot_p.h"
#include "formats/filestorage_p.h"
#include "time/logging_p.h"

#include <QStringList>

namespace Tempora {

// One load of a file: the formats are tried in turn, and the calendar is put
// back as it was after each one that fails, so the next one starts from the
// calendar as the host left it and a load that fails leaves nothing behind.
class FileStoragePrivate::Loading
{
public:
    // The snapshot is taken here, so a Loading must be created before any format touches the
    // calendar. One snapshot serves every try.
    Loading(const QSharedPointer<Calendar> &calendar, const QString &fileName)
        : m_calendar(calendar)
        , m_fileName(fileName)
        , m_snapshot(calendar, fileName)
    {
    }

    bool withSaveFormat(CalFormat *format);
    bool asICalendar();

    QString productId() const { return m_productId; }
    // Each format that refused the file, with its error.
    QString refusals() const { return m_refusals.join(QStringLiteral("; ")); }

private:
    bool attempt(CalFormat &format, const QString &formatName);
    bool asVCalendar();

    QSharedPointer<Calendar> m_calendar;
    QString m_fileName;
    Storage::CalendarSnapshot m_snapshot;
    QString m_productId;
    QStringList m_refusals;
};

bool FileStoragePrivate::Loading::attempt(CalFormat &format, const QString &formatName)
{
    if (format.load(m_calendar, m_fileName)) {
        m_productId = format.loadedProductId();
        return true;
    }
    m_snapshot.restore();
    // The error is turned into text now, because asICalendar() and asVCalendar() use local formats
    // whose exceptions cannot be relied on once they return.
    m_refusals.append(formatName + QStringLiteral(" refused it: ") + Storage::describeError(format.exception()));
    return false;
}

bool FileStoragePrivate::Loading::withSaveFormat(CalFormat *format)
{
    // Without a save format this returns false and records no refusal, so the error text names
    // only formats that were really tried.
    return format && attempt(*format, QStringLiteral("the save format"));
}

bool FileStoragePrivate::Loading::asICalendar()
{
    ICalFormat format;
    if (attempt(format, QStringLiteral("the iCalendar format"))) {
        return true;
    }
    const Exception *error = format.exception();
    if (!error) {
        qCWarning(logCategory) << "There should be an exception set.";
        return false;
    }
    // The error code alone decides. With NotICalendarText the vCalendar try follows, and if that
    // fails too the refusals hold both errors; with LoadOpenFailed the load stops after one.
    if (!Storage::fallsBackToVCalendar(error->code())) {
        return false;
    }
    qCDebug(logCategory) << m_fileName << " is an invalid iCalendar or possibly a vCalendar.";
    qCDebug(logCategory) << "Try to load it as a vCalendar";
    return asVCalendar();
}

bool FileStoragePrivate::Loading::asVCalendar()
{
    VCalFormat format;
    const bool loaded = attempt(format, QStringLiteral("the vCalendar format"));
    m_productId = format.loadedProductId();
    if (!loaded && format.exception()) {
        qCWarning(logCategory) << m_fileName << " is not a valid vCalendar file."
                               << " exception code " << int(format.exception()->code());
    }
    return loaded;
}

bool FileStorage::load()
{
    d->errorString.clear();
    if (d->fileName.isEmpty()) {
        qCWarning(logCategory) << "Empty filename while trying to load";
        d->errorString = QStringLiteral("no file name to load from");
        return false;
    }
    const QSharedPointer<Calendar> target = calendar();
    FileStoragePrivate::Loading loading(target, d->fileName);
    // The short circuit sets the order: iCalendar is tried only when the save format is missing or
    // has refused the file.
    if (!loading.withSaveFormat(d->saveFormat) && !loading.asICalendar()) {
        d->errorString = d->fileName + QStringLiteral(" could not be loaded: ") + loading.refusals();
        qCWarning(logCategory) << d->errorString;
        return false;
    }
    // The snapshot does not record the product id, so it is set only now, when nothing can need
    // undoing any more.
    target->setProductId(loading.productId());
    // Reading fills the calendar, but its content now matches the file, so it counts as
    // unmodified.
    target->setModified(false);
    return true;
}

} // namespace Tempora
