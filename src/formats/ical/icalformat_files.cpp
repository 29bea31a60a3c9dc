// Calendar files: loading a whole file, and saving with a backup copy
// ("name~") and an atomic replacement of the file.
#include <tempora/calendar.h>
#include <tempora/exception.h>
#include <tempora/icalformat.h>

#include "formats/ical/icalformat_p.h"
#include "formats/ical/icalformattext_p.h"
#include "time/logging_p.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>

namespace Tempora {

namespace {

// The size of the pieces in which a backup is copied.
constexpr qint64 CopyChunk = 1 << 20;

// Writes all of data; a short write is a failure even when the device
// reports none, as happens when the disk fills or a file-size limit stops
// the write part way.
bool writeAll(QSaveFile &file, const char *data, qint64 size)
{
    return file.write(data, size) == size;
}

// Copies source into the open file; false at the first failure to read or write.
bool copyInto(QFile &source, QSaveFile &target)
{
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(CopyChunk);
        if (chunk.isEmpty() || !writeAll(target, chunk.constData(), chunk.size())) {
            return false;
        }
    }
    return source.error() == QFileDevice::NoError;
}

void saveFailed(ICalFormat *format, Exception::ErrorCode code, const QString &fileName)
{
    format->setException(new Exception(code, { fileName }));
}

// The previous content goes to "name~" through a temporary file that
// replaces the old backup only once it is complete, so a failure at any
// point leaves the old backup (and the file itself) as they were. A missing
// file leaves no backup; one that cannot be copied fails the save, before
// the file is touched.
bool writeBackup(ICalFormat *format, const QString &fileName)
{
    QFile source(fileName);
    if (!source.exists()) {
        return true;
    }
    const QString backupName = fileName + QLatin1Char('~');
    QSaveFile backup(backupName);
    if (!source.open(QIODevice::ReadOnly)) {
        qCritical() << "backup error: " << source.errorString() << ";filename=" << fileName;
        saveFailed(format, Exception::SaveOpenFailed, fileName);
        return false;
    }
    if (!backup.open(QIODevice::WriteOnly)) {
        qCritical() << "backup error: " << backup.errorString() << ";filename=" << backupName;
        saveFailed(format, Exception::SaveOpenFailed, backupName);
        return false;
    }
    // The backup is as private as the file it copies.
    backup.setPermissions(source.permissions());
    if (!copyInto(source, backup) || !backup.flush() || !backup.commit()) {
        qCDebug(logCategory) << "backup write error:" << backup.errorString();
        saveFailed(format, Exception::SaveWriteFailed, backupName);
        return false;
    }
    return true;
}

// Replaces the file by the bytes atomically: they go to a temporary file
// that is renamed over the file once complete, so a save stopped at any
// moment leaves the old file or the new one.
bool writeFile(ICalFormat *format, const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        qCritical() << "file open error: " << file.errorString() << ";filename=" << fileName;
        saveFailed(format, Exception::SaveOpenFailed, fileName);
        return false;
    }
    if (!writeAll(file, bytes.constData(), bytes.size())) {
        qCDebug(logCategory) << "file write error (short write)" << file.errorString();
        saveFailed(format, Exception::SaveWriteFailed, fileName);
        return false;
    }
    if (!file.flush()) {
        qCDebug(logCategory) << "file write error (flush failed)";
        saveFailed(format, Exception::SaveWriteFailed, fileName);
        return false;
    }
    if (!file.commit()) {
        qCDebug(logCategory) << "file finalize error:" << file.errorString();
        saveFailed(format, Exception::SaveWriteFailed, fileName);
        return false;
    }
    return true;
}

} // namespace

bool ICalFormat::load(const QSharedPointer<Calendar> &calendar, const QString &fileName)
{
    qCDebug(logCategory) << fileName;
    clearException();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << "load error: unable to open " << fileName;
        setException(new Exception(Exception::LoadOpenFailed));
        return false;
    }
    const QByteArray text = file.readAll().trimmed();
    file.close();
    if (text.isEmpty()) {
        return true;
    }
    bool addedNotebook = false;
    if (calendar && !calendar->hasValidNotebook(fileName)) {
        addedNotebook = calendar->addNotebook(fileName, true);
        if (!addedNotebook) {
            qCWarning(logCategory) << "Unable to add" << fileName << "as a notebook in calendar";
        }
    }
    if (!fromRawString(calendar, text, false, fileName)) {
        // A refused text leaves the calendar as it was: nothing of it has
        // been read, and the notebook registered for it goes again.
        if (addedNotebook) {
            calendar->deleteNotebook(fileName);
        }
        qCWarning(logCategory) << fileName << " is not a valid iCalendar file";
        setException(new Exception(Exception::NotICalendarText));
        return false;
    }
    return true;
}

bool ICalFormat::save(const QSharedPointer<Calendar> &calendar, const QString &fileName)
{
    qCDebug(logCategory) << fileName;
    clearException();
    // The text as bytes, without a round trip through QString.
    const QByteArray bytes = ICalFormatText::calendarText(this, d_func()->converter, calendar, QString(), false);
    if (bytes.isEmpty()) {
        return false;
    }
    return writeBackup(this, fileName) && writeFile(this, fileName, bytes);
}

} // namespace Tempora
