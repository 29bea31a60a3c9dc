// The date-time constraint record of the expansion engine.

#include "time/recurrencerule_p.h"

namespace Tempora {

DateTimeConstraint::DateTimeConstraint(const QTimeZone &zone, int weekStart)
    : weekStart(weekStart)
    , timeZone(zone)
{
}

} // namespace Tempora
