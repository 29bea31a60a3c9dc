// VTIMEZONE text from outside: libical parses it, the parser reads each zone
// (phases, rules, dates) into a cache and matches it to a system zone, and the
// zone found is written back as a VTIMEZONE.

#include <tempora/icaltimezoneparser.h>

#include <QByteArray>
#include <QString>

#include <libical/ical.h>

#include <cstddef>
#include <cstdint>

namespace {

void silent(QtMsgType, const QMessageLogContext &, const QString &)
{
}

void writeBack(const QTimeZone &zone, const QDateTime &earliest)
{
    if (!zone.isValid()) {
        return;
    }
    using Tempora::ICalTimeZoneParser;
    if (icaltimezone *written = ICalTimeZoneParser::icaltimezoneFromQTimeZone(zone, earliest)) {
        icaltimezone_free(written, 1);
    }
}

// Every VTIMEZONE of the tree: the one at its top, or those of a VCALENDAR.
void readZones(icalcomponent *root)
{
    using namespace Tempora;
    QList<icalcomponent *> zones;
    if (icalcomponent_isa(root) == ICAL_VTIMEZONE_COMPONENT) {
        zones.append(root);
    }
    for (icalcomponent *child = icalcomponent_get_first_component(root, ICAL_VTIMEZONE_COMPONENT); child;
         child = icalcomponent_get_next_component(root, ICAL_VTIMEZONE_COMPONENT)) {
        zones.append(child);
    }
    for (icalcomponent *vtimezone : qAsConst(zones)) {
        ICalTimeZone zone = ICalTimeZoneParser::parseTimeZone(vtimezone);
        if (!zone.qZone.isValid()) {
            zone.qZone = ICalTimeZoneParser::resolveICalTimeZone(zone);
        }
        const QDateTime earliest
            = zone.standard.transitions.isEmpty() ? QDateTime() : zone.standard.transitions.first();
        writeBack(zone.qZone, earliest);
    }
    ICalTimeZoneCache cache;
    ICalTimeZoneParser(&cache).parse(root);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = (qInstallMessageHandler(silent), true);
    Q_UNUSED(quiet);

    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    if (icalcomponent *root = icalcomponent_new_from_string(text.constData())) {
        readZones(root);
        icalcomponent_free(root);
    }
    icalmemory_free_ring();
    return 0;
}
