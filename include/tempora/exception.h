#ifndef TEMPORA_EXCEPTION_H
#define TEMPORA_EXCEPTION_H

#include <tempora/tempora_export.h>

#include <QStringList>

namespace Tempora {

class ExceptionPrivate;

/**
 * The error object a format leaves behind when an operation fails: a code and
 * a list of argument texts. Nothing throws it; callers read it from the
 * format after a call has reported failure and branch on the code.
 */
class TEMPORA_EXPORT Exception
{
public:
    // The numbering is fixed. The reserved values are never raised.
    enum ErrorCode {
        LoadOpenFailed = 0,
        Reserved1 = 1,
        NotICalendarText = 2,
        CalendarFillFailed = 3,
        NoVCalendarComponent = 4,
        VersionIsVCalendar = 5,
        Reserved6 = 6,
        UnknownFormat = 7,
        Reserved8 = 8,
        Reserved9 = 9,
        Reserved10 = 10,
        // Arguments: the file name.
        SaveOpenFailed = 11,
        // Arguments: the file name.
        SaveWriteFailed = 12,
        EmptyCalendarText = 13,
        EmptyVersionValue = 14,
        Reserved15 = 15,
        Reserved16 = 16,
        MessageWithoutIncidence = 17,
        EmptyMessageText = 18,
        UnparsableMessage = 19,
        MessageWithoutMethod = 20,
        // A scheduling message breaks the rules of its method; the message is
        // still returned. Arguments: libical's text of each violation.
        MessageRestrictionViolation = 21,
    };

    explicit Exception(ErrorCode code, const QStringList &arguments = QStringList());
    virtual ~Exception();

    virtual ErrorCode code() const;
    virtual QStringList arguments() const;

private:
    Q_DISABLE_COPY(Exception)
    ExceptionPrivate *const d;
};

} // namespace Tempora

#endif
