#ifndef TEMPORA_CALFORMAT_P_H
#define TEMPORA_CALFORMAT_P_H

#include <QString>

namespace Tempora {

class Exception;

// The record of a format. Formats with more state derive their own record
// from this one and hand it to CalFormat's protected constructor.
class CalFormatPrivate
{
public:
    CalFormatPrivate() = default;
    CalFormatPrivate(const CalFormatPrivate &) = delete;
    CalFormatPrivate &operator=(const CalFormatPrivate &) = delete;
    virtual ~CalFormatPrivate() = default;

    QString loadedProductId;
    // Owned; null when there is no error.
    Exception *exception = nullptr;
};

} // namespace Tempora

#endif
