#ifndef TEMPORA_FILESTORAGE_P_H
#define TEMPORA_FILESTORAGE_P_H

#include <tempora/exception.h>

#include <QSharedPointer>
#include <QString>

namespace Tempora {

class CalFormat;
class Calendar;

namespace Storage {

class CalendarSnapshot;

// Whether an iCalendar load that failed with this code is tried again as
// vCalendar: only for text that is not iCalendar or is vCalendar 1.0, never
// for a file that cannot be opened.
bool fallsBackToVCalendar(Exception::ErrorCode code);

// "error code N (what it means)" followed by the error's arguments; or the
// note that the format set no error.
QString describeError(const Exception *error);

} // namespace Storage

class FileStoragePrivate
{
public:
    // The loads of a file into a calendar, each undone when it fails.
    class Loading;

    QString fileName;
    // Owned; may be null.
    CalFormat *saveFormat = nullptr;
    QString errorString;
};

} // namespace Tempora

#endif
