#ifndef TEMPORA_ICALFORMATTEXT_P_H
#define TEMPORA_ICALFORMATTEXT_P_H

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSharedPointer>
#include <QString>
#include <QTimeZone>
#include <QVector>

#include <libical/ical.h>

#include <functional>
#include <memory>

namespace Tempora {

class Calendar;
class ICalConverter;
class ICalFormat;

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
// Appends libical's printing of the component, which it frees; a null
// component appends nothing.
void appendPrinted(QByteArray *text, icalcomponent *component);
// The printed VCALENDAR shell with the printed components inside it, as
// libical prints the shell holding them.
QByteArray withComponents(const QByteArray &printedShell, const QByteArray &components);

// The calendar as one VCALENDAR text (see ICalFormat::toString()); an
// empty text sets the format's error.
QByteArray calendarText(ICalFormat *format, ICalConverter &converter, const QSharedPointer<Calendar> &calendar,
    const QString &notebook, bool deleted);

} // namespace ICalFormatText
} // namespace Tempora

#endif
