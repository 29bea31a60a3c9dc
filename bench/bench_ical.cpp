// Loading and saving a 10 MB iCalendar calendar (about 28,000 events: UTC
// and zoned, all-day and timed, some recurring with exceptions, attendees,
// alarms, long descriptions), beside libical's own parse and print of the
// same text. Loading (parse, model, index) is compared with libical's parse,
// writing the text with libical's print; the load also reports the memory
// the loaded calendar takes per incidence.

#include <tempora/attendee.h>
#include <tempora/event.h>
#include <tempora/icalformat.h>
#include <tempora/memorycalendar.h>
#include <tempora/recurrence.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <libical/ical.h>

#include <malloc.h>

using namespace Tempora;

namespace {

// Masters; every twentieth recurring one has an exception, about 28,000 events in all.
constexpr int EventCount = 26700;

const QDateTime firstStart(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);

QTimeZone zoneFor(int index)
{
    static const QTimeZone zones[]
        = { QTimeZone::utc(), QTimeZone("Europe/Berlin"), QTimeZone("America/New_York"), QTimeZone("Asia/Tokyo") };
    return zones[index % 4];
}

QString description(int index)
{
    if (index % 10 != 5) {
        return QStringLiteral("Weekly sync %1, room booked.").arg(index);
    }
    // One in ten carries a long text.
    return QStringLiteral("Agenda for meeting %1: review of the open items, the figures of the last quarter, "
                          "the plans for the next one, and any other business the participants bring along. "
                          "Please read the minutes of the previous meeting beforehand, and send the chair "
                          "your comments on the draft budget, the staffing plan and the office move by the "
                          "end of the week before, so that they can be collected and sent round in time.")
        .arg(index);
}

void addPeople(Event &event, int index)
{
    event.setOrganizer(Person(
        QStringLiteral("Organizer %1").arg(index % 50), QStringLiteral("organizer%1@example.com").arg(index % 50)));
    for (int i = 0; i < 1 + index % 2; ++i) {
        event.addAttendee(Attendee(QStringLiteral("Attendee %1").arg(i),
            QStringLiteral("attendee%1.%2@example.com").arg(i).arg(index % 100), true, Attendee::NeedsAction));
    }
}

void addAlarm(Event &event)
{
    const QSharedPointer<Alarm> alarm = event.newAlarm();
    alarm->setDisplayAlarm(QStringLiteral("Reminder"));
    alarm->setStartOffset(Duration(-900, Duration::Seconds));
    alarm->setEnabled(true);
}

QSharedPointer<Event> makeEvent(int index)
{
    QSharedPointer<Event> event(new Event);
    event->setUid(QStringLiteral("ev-%1@example.com").arg(index));
    event->setSummary(QStringLiteral("Meeting number %1").arg(index));
    event->setDescription(description(index));
    if (index % 4 == 0) {
        event->setLocation(QStringLiteral("Room %1").arg(index % 40));
        event->setCategories(QStringList { QStringLiteral("Work") });
    }
    const QDateTime start = firstStart.addSecs(qint64(index) * 5400).toTimeZone(zoneFor(index));
    if (index % 7 == 3) {
        event->setDtStart(QDateTime(start.date(), QTime(0, 0), zoneFor(index)));
        event->setAllDay(true);
        event->setDtEnd(event->dtStart().addDays(1));
    } else {
        event->setDtStart(start);
        event->setDtEnd(start.addSecs(3600));
    }
    if (index % 8 == 0) {
        addPeople(*event, index);
    }
    if (index % 5 == 1) {
        addAlarm(*event);
    }
    if (index % 10 == 0) {
        event->recurrence()->setWeekly(1);
        event->recurrence()->setDuration(20);
        event->recurrence()->addExDateTime(event->dtStart().addDays(14));
    }
    return event;
}

// An exception of a recurring event: its third occurrence moved by an hour.
QSharedPointer<Event> makeException(const Event &master)
{
    QSharedPointer<Event> exception(master.clone());
    exception->clearRecurrence();
    exception->setRecurrenceId(master.dtStart().addDays(7));
    exception->setDtStart(master.dtStart().addDays(7).addSecs(3600));
    exception->setDtEnd(exception->dtStart().addSecs(3600));
    return exception;
}

QSharedPointer<MemoryCalendar> generatedCalendar()
{
    QSharedPointer<MemoryCalendar> calendar(new MemoryCalendar(QTimeZone::utc()));
    for (int index = 0; index < EventCount; ++index) {
        const QSharedPointer<Event> event = makeEvent(index);
        calendar->addEvent(event);
        if (index % 20 == 0) {
            calendar->addEvent(makeException(*event));
        }
    }
    return calendar;
}

// The calendar text, generated once per run.
const QByteArray &calendarText()
{
    static const QByteArray text = [] {
        ICalFormat format;
        return format.toString(generatedCalendar()).toUtf8();
    }();
    return text;
}

void setTextCounters(benchmark::State &state)
{
    state.counters["MB"] = calendarText().size() / 1e6;
    state.SetBytesProcessed(int64_t(state.iterations()) * calendarText().size());
}

// ---- Loading

void libicalParse(benchmark::State &state)
{
    const QByteArray &text = calendarText();
    for (auto _ : state) {
        icalcomponent *root = icalparser_parse_string(text.constData());
        benchmark::DoNotOptimize(root);
        state.PauseTiming();
        icalcomponent_free(root);
        state.ResumeTiming();
    }
    setTextCounters(state);
}

size_t heapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

void load(benchmark::State &state)
{
    const QByteArray &text = calendarText();
    size_t incidences = 0;
    double bytesPerIncidence = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const size_t before = heapInUse();
        QSharedPointer<MemoryCalendar> calendar(new MemoryCalendar(QTimeZone::utc()));
        ICalFormat format;
        state.ResumeTiming();
        benchmark::DoNotOptimize(format.fromRawString(calendar, text));
        state.PauseTiming();
        incidences = calendar->rawEvents().size();
        bytesPerIncidence = double(heapInUse() - before) / qMax<size_t>(incidences, 1);
        calendar.reset();
        state.ResumeTiming();
    }
    state.counters["incidences"] = incidences;
    state.counters["bytes_per_incidence"] = bytesPerIncidence;
    setTextCounters(state);
}

// ---- Saving

void libicalPrint(benchmark::State &state)
{
    icalcomponent *root = icalparser_parse_string(calendarText().constData());
    for (auto _ : state) {
        char *printed = icalcomponent_as_ical_string_r(root);
        benchmark::DoNotOptimize(printed);
        free(printed);
    }
    icalcomponent_free(root);
    setTextCounters(state);
}

QSharedPointer<MemoryCalendar> loadedCalendar()
{
    QSharedPointer<MemoryCalendar> calendar(new MemoryCalendar(QTimeZone::utc()));
    ICalFormat format;
    if (!format.fromRawString(calendar, calendarText())) {
        calendar = generatedCalendar();
    }
    return calendar;
}

void toText(benchmark::State &state)
{
    const QSharedPointer<MemoryCalendar> calendar = loadedCalendar();
    ICalFormat format;
    for (auto _ : state) {
        benchmark::DoNotOptimize(format.toString(calendar));
    }
    setTextCounters(state);
}

// The whole save: the text, the backup copy of the previous file and the
// atomic replacement of the file.
void save(benchmark::State &state)
{
    const QSharedPointer<MemoryCalendar> calendar = loadedCalendar();
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("bench.ics"));
    ICalFormat format;
    for (auto _ : state) {
        benchmark::DoNotOptimize(format.save(calendar, fileName));
    }
    setTextCounters(state);
}

// ---- Time in proportion to size

// A text of `scale` times the calendar, loaded: the time per megabyte stays
// the same.
void loadLarger(benchmark::State &state)
{
    const int scale = int(state.range(0));
    QByteArray text = calendarText();
    const int end = text.lastIndexOf("END:VCALENDAR");
    const int body = text.indexOf("BEGIN:VEVENT");
    const QByteArray events = text.mid(body, end - body);
    for (int copy = 1; copy < scale; ++copy) {
        // The copies get uids of their own, so that every event is stored.
        QByteArray renamed = events;
        renamed.replace("UID:ev-", "UID:copy" + QByteArray::number(copy) + "-");
        text.insert(text.lastIndexOf("END:VCALENDAR"), renamed);
    }
    for (auto _ : state) {
        state.PauseTiming();
        QSharedPointer<MemoryCalendar> calendar(new MemoryCalendar(QTimeZone::utc()));
        ICalFormat format;
        state.ResumeTiming();
        benchmark::DoNotOptimize(format.fromRawString(calendar, text));
        state.PauseTiming();
        calendar.reset();
        state.ResumeTiming();
    }
    state.counters["MB"] = text.size() / 1e6;
    // Seconds per megabyte.
    state.counters["s_per_MB"] = benchmark::Counter(
        text.size() / 1e6 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One event with `count` properties of one kind: the time per property
// stays the same.
QByteArray wideEvent(int count, const char *line)
{
    QByteArray text("BEGIN:VCALENDAR\r\nPRODID:-//Bench//EN\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:wide\r\n"
                    "DTSTART:20240305T090000Z\r\n");
    for (int i = 0; i < count; ++i) {
        text += QByteArray(line).replace("%", QByteArray::number(i));
    }
    return text + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

void loadWide(benchmark::State &state, const char *line)
{
    const int count = int(state.range(0));
    const QByteArray text = wideEvent(count, line);
    for (auto _ : state) {
        QSharedPointer<MemoryCalendar> calendar(new MemoryCalendar(QTimeZone::utc()));
        ICalFormat format;
        benchmark::DoNotOptimize(format.fromRawString(calendar, text));
    }
    // Seconds per property.
    state.counters["s_per_property"] = benchmark::Counter(
        double(count) * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void loadWideCustom(benchmark::State &state)
{
    loadWide(state, "X-BENCH-%:value %\r\n");
}

void loadWideAttendees(benchmark::State &state)
{
    loadWide(state, "ATTENDEE;CN=Person %;PARTSTAT=ACCEPTED:mailto:person%@example.com\r\n");
}

void loadWideCategories(benchmark::State &state)
{
    loadWide(state, "CATEGORIES:category %\r\n");
}

} // namespace

BENCHMARK(libicalParse)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(load)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(libicalPrint)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(toText)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(save)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(loadLarger)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(loadWideCustom)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(loadWideAttendees)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(loadWideCategories)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("BENCH_ICAL_DUMP")) {
        fwrite(calendarText().constData(), 1, calendarText().size(), stdout);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
