#ifndef TEMPORA_EVENT_P_H
#define TEMPORA_EVENT_P_H

#include "model/incidence_p.h"

#include <tempora/event.h>

namespace Tempora {

class EventPrivate : public IncidencePrivate
{
public:
    EventPrivate() = default;
    EventPrivate(const EventPrivate &other) = default;
    // The incidence fields of any incidence, the event fields at their defaults.
    explicit EventPrivate(const IncidencePrivate &other);

    bool acceptsStatus(Incidence::Status status) const override;

    void copyEventFieldsFrom(const EventPrivate &other);
    void clearMultiDayCache() const { mMultiDayValid = false; }

    QDateTime mDtEnd;
    Event::Transparency mTransparency = Event::Opaque;
    // The zone-less answer of isMultiDay(), filled by that const accessor.
    mutable bool mMultiDayValid = false;
    mutable bool mMultiDay = false;
};

} // namespace Tempora

#endif
