#ifndef TEMPORA_ICALFORMAT_P_H
#define TEMPORA_ICALFORMAT_P_H

#include "formats/calformat_p.h"
#include "formats/ical/icalconverter_p.h"

#include <QTimeZone>

namespace Tempora {

class ICalFormat;

class ICalFormatPrivate : public CalFormatPrivate
{
public:
    explicit ICalFormatPrivate(ICalFormat *format)
        : converter(format)
    {
    }

    // Reports into the format's error object; keeps the PRODID of its last fill.
    ICalConverter converter;
    // The zone of the temporary calendars of the single-incidence operations.
    QTimeZone timeZone = QTimeZone::utc();
};

} // namespace Tempora

#endif
