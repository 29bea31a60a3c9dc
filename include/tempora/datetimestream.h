#ifndef TEMPORA_DATETIMESTREAM_H
#define TEMPORA_DATETIMESTREAM_H

#include <tempora/tempora_export.h>

#include <QDataStream>
#include <QDateTime>

namespace Tempora {

/**
 * Reads one date-time in the library's own stream encoding (date, time, a
 * one-byte time-spec tag with its offset or zone id, and a date-only
 * flag) into @p dateTime. A tag that is not recognised leaves @p dateTime as it
 * was; the trailing flag is consumed in every case.
 */
TEMPORA_EXPORT void deserializeHorologAsQDateTime(QDataStream &in, QDateTime &dateTime);

/** Same as above, starting from a null date-time, which it returns for an unknown tag. */
TEMPORA_EXPORT QDateTime deserializeHorologAsQDateTime(QDataStream &in);

} // namespace Tempora

#endif
