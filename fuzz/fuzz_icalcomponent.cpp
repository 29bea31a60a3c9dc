// Reads arbitrary text as an iCalendar component through libical and the
// converter: a VCALENDAR fills a calendar (and gives its one incidence), an
// event, to-do, journal or free/busy record is read on its own. What was read
// is written back, so the writer meets every shape the reader can produce.

#include "formats/ical/icalconverter_p.h"

#include <tempora/event.h>
#include <tempora/freebusy.h>
#include <tempora/icaltimezonecache.h>
#include <tempora/journal.h>
#include <tempora/memorycalendar.h>
#include <tempora/todo.h>

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

// One input becomes one component tree and one converter; readComponent dispatches on the kind of
// the root, and each kind it handles ends in writeBack, which uses the same converter that did the
// reading. The entry point owns the tree and frees it, while writeBack frees only the component
// and text it made itself. Nothing is compared, and libical's error state and temporary buffers
// are reset at the end of each call.
void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

void writeBack(Tempora::ICalConverter &converter, const QSharedPointer<Tempora::IncidenceBase> &incidence)
{
    QVector<QTimeZone> zones;
    if (icalcomponent *component = converter.toComponent(incidence, Tempora::iTIPPublish, &zones)) {
        // The _r form returns a heap buffer owned by the caller, hence the free; it does not come
        // from libical's ring.
        char *text = icalcomponent_as_ical_string_r(component);
        free(text);
        icalcomponent_free(component);
    }
}

void readCalendar(Tempora::ICalConverter &converter, icalcomponent *component)
{
    QSharedPointer<Tempora::MemoryCalendar> calendar(new Tempora::MemoryCalendar(QTimeZone::utc()));
    Tempora::ICalTimeZoneCache cache;
    // Both reads use the same tree, so an incidence found here may be written a second time by the
    // loop below.
    if (QSharedPointer<Tempora::Incidence> incidence = converter.incidenceFromCalendar(component, &cache)) {
        writeBack(converter, incidence);
    }
    converter.fillCalendar(calendar, component, false, QStringLiteral("notebook"));
    for (const QSharedPointer<Tempora::Incidence> &incidence : calendar->rawIncidences()) {
        writeBack(converter, incidence);
    }
}

void readComponent(Tempora::ICalConverter &converter, icalcomponent *component)
{
    Tempora::ICalTimeZoneCache cache;
    switch (icalcomponent_isa(component)) {
    case ICAL_VCALENDAR_COMPONENT:
        readCalendar(converter, component);
        break;
    case ICAL_VEVENT_COMPONENT:
        writeBack(converter, converter.eventFromComponent(component, &cache));
        break;
    case ICAL_VTODO_COMPONENT:
        writeBack(converter, converter.todoFromComponent(component, &cache));
        break;
    case ICAL_VJOURNAL_COMPONENT:
        writeBack(converter, converter.journalFromComponent(component, &cache));
        break;
    case ICAL_VFREEBUSY_COMPONENT:
        writeBack(converter, converter.freeBusyFromComponent(component));
        break;
    // Several top-level components arrive wrapped in an XROOT component, which ends here unread,
    // as does a lone VTIMEZONE.
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool silenced = (qInstallMessageHandler(quiet), true);
    Q_UNUSED(silenced);
    // The copy supplies the terminating zero that libical needs and the raw input lacks. A zero
    // byte inside the input ends the text early.
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    icalcomponent *component = icalcomponent_new_from_string(text.constData());
    if (component) {
        Tempora::ICalConverter converter(nullptr);
        readComponent(converter, component);
        icalcomponent_free(component);
    }
    // Runs for unparsable text too, because the error number outlives the call that set it.
    icalerror_clear_errno();
    icalmemory_free_ring();
    return 0;
}
