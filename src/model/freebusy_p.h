#ifndef TEMPORA_FREEBUSY_P_H
#define TEMPORA_FREEBUSY_P_H

#include "model/incidencebase_p.h"

#include <tempora/freebusy.h>

namespace Tempora {

// The record of a free/busy record: the base fields, the end of its range and
// its busy periods.
class FreeBusyPrivate : public IncidenceBasePrivate
{
public:
    FreeBusyPrivate() = default;
    FreeBusyPrivate(const FreeBusyPrivate &other) = default;
    explicit FreeBusyPrivate(const FreeBusyPeriod::List &busyPeriods)
        : mBusyPeriods(busyPeriods)
    {
    }

    // Adds the busy times of the opaque events within owner's span, then
    // sorts the periods (freebusy_events.cpp).
    void addBusyPeriodsFromEvents(FreeBusy *owner, const Event::List &events);

    QDateTime mDtEnd;
    FreeBusyPeriod::List mBusyPeriods;
};

} // namespace Tempora

#endif
