#ifndef TEMPORA_ICALFORMATTEXT_P_H
#define TEMPORA_ICALFORMATTEXT_P_H

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QTimeZone>
#include <QVector>

#include <libical/ical.h>

#include <functional>
#include <memory>

namespace Tempora {
namespace ICalFormatText {

struct ComponentDeleter
{
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};
// A libical component tree, freed with its owner.
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

// Frees libical's temporary string ring when the read or write operation
// that holds it returns.
struct StringRingRelease
{
    StringRingRelease() = default;
    StringRingRelease(const StringRingRelease &) = delete;
    StringRingRelease &operator=(const StringRingRelease &) = delete;
    ~StringRingRelease() { icalmemory_free_ring(); }
};

// The longest beginning of an unparsable text that goes into the log: the
// text itself may be private, and may be megabytes long.
constexpr int LoggedTextPrefix = 80;

// The tree libical parses from the text, or null after logging a critical
// message that quotes a bounded beginning of the text.
ComponentPtr parseText(const QByteArray &text);

// The text's VCALENDAR: the root itself, or the first VCALENDAR of a group.
icalcomponent *firstCalendar(icalcomponent *root);

// Hands the VTIMEZONE of each used zone other than UTC, in order, to take,
// which owns it; a zone that cannot be written is left out with a critical
// message. earliest gives the first date-time at which a zone is needed.
void forEachTimeZone(const QVector<QTimeZone> &usedZones, QHash<QTimeZone, QDateTime> *earliest,
    const std::function<void(icalcomponent *)> &take);

// libical's printing of a component.
QByteArray printed(icalcomponent *component);

} // namespace ICalFormatText
} // namespace Tempora

#endif
