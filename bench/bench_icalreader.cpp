// Reading iCalendar components: the converter's event reader and a whole
// calendar fill, next to libical's own parse of the same text, which every
// read pays first. 1,000 events with a zone, an attendee, a rule, an alarm
// and X properties.

#include "formats/ical/icalconverter_p.h"

#include <tempora/event.h>
#include <tempora/icaltimezonecache.h>
#include <tempora/memorycalendar.h>

#include <benchmark/benchmark.h>

namespace {

constexpr int EventCount = 1000;

const QByteArray &calendarText()
{
    static const QByteArray text = [] {
        QByteArray result = "BEGIN:VCALENDAR\r\nPRODID:-//Example//Bench//EN\r\nVERSION:2.0\r\n";
        for (int i = 0; i < EventCount; ++i) {
            const QByteArray n = QByteArray::number(i);
            result += "BEGIN:VEVENT\r\nUID:event-" + n
                + "\r\nDTSTAMP:20240101T000000Z\r\nCREATED:20240101T000000Z\r\nLAST-MODIFIED:20240101T000000Z\r\n"
                  "DTSTART;TZID=Europe/Berlin:20240305T090000\r\nDTEND;TZID=Europe/Berlin:20240305T100000\r\n"
                  "SUMMARY:Event "
                + n
                + "\r\nDESCRIPTION:Some text\\, with a comma\r\nCATEGORIES:Work,Meeting\r\n"
                  "ORGANIZER;CN=Org:mailto:org@example.com\r\n"
                  "ATTENDEE;CN=Ann;PARTSTAT=ACCEPTED;ROLE=REQ-PARTICIPANT;RSVP=TRUE;X-UID=a"
                + n
                + ":mailto:ann@example.com\r\nRRULE:FREQ=WEEKLY;COUNT=10;BYDAY=TU\r\n"
                  "X-MICROSOFT-CDO-BUSYSTATUS;X-P=\"a;b\":BUSY\r\n"
                  "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Soon\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
                  "END:VEVENT\r\n";
        }
        return result + "END:VCALENDAR\r\n";
    }();
    return text;
}

void libicalParse(benchmark::State &state)
{
    for (auto _ : state) {
        icalcomponent *calendar = icalparser_parse_string(calendarText().constData());
        benchmark::DoNotOptimize(calendar);
        icalcomponent_free(calendar);
    }
    state.SetItemsProcessed(state.iterations() * EventCount);
}
BENCHMARK(libicalParse)->Unit(benchmark::kMillisecond);

void readEvents(benchmark::State &state)
{
    icalcomponent *calendar = icalparser_parse_string(calendarText().constData());
    Tempora::ICalConverter converter(nullptr);
    for (auto _ : state) {
        Tempora::ICalTimeZoneCache cache;
        for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            benchmark::DoNotOptimize(converter.eventFromComponent(event, &cache));
        }
    }
    icalcomponent_free(calendar);
    state.SetItemsProcessed(state.iterations() * EventCount);
}
BENCHMARK(readEvents)->Unit(benchmark::kMillisecond);

void fillCalendar(benchmark::State &state)
{
    Tempora::ICalConverter converter(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        icalcomponent *calendar = icalparser_parse_string(calendarText().constData());
        QSharedPointer<Tempora::MemoryCalendar> target(new Tempora::MemoryCalendar(QTimeZone::utc()));
        state.ResumeTiming();
        converter.fillCalendar(target, calendar, false, QString());
        state.PauseTiming();
        icalcomponent_free(calendar);
        target.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * EventCount);
}
BENCHMARK(fillCalendar)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
