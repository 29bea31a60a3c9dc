// The occurrence iterator, built and walked: a week and a month view of an
// in-memory calendar of 10,000 and 100,000 incidences (one event in ten
// recurring, some of those with exceptions), and a year of one daily event
// with 100 to 3,000 exceptions. The calendar's own month query is measured
// beside the views for comparison.
//
// Run: build/bench/bench_occurrenceiterator

#include <tempora/memorycalendar.h>
#include <tempora/occurrenceiterator.h>
#include <tempora/recurrence.h>

#include <QRandomGenerator>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace Tempora;

namespace {

// One zone object for the calendars, the events and the limits of the views, built at the first
// call.
const QTimeZone &zone()
{
    static const QTimeZone berlin("Europe/Berlin");
    return berlin;
}

// Three years of data; the views look at June 2024.
const QDate firstDay(2023, 1, 1);
constexpr int SpanDays = 3 * 365;
// A Monday. The week view covers 3 to 9 June, the month view 30 days up to 2 July.
const QDate viewStart(2024, 6, 3);

QDateTime startOn(const QDate &date, int hour)
{
    return QDateTime(date, QTime(hour, 0), zone());
}

// Starts on the full hour from 8:00 to 17:00 and lasts 30 to 120 minutes. No uid is set, so the
// event keeps the one it was constructed with.
QSharedPointer<Event> makeEvent(QRandomGenerator &random)
{
    QSharedPointer<Event> event(new Event);
    const QDateTime start = startOn(firstDay.addDays(random.bounded(SpanDays)), 8 + random.bounded(10));
    event->setSummary(QStringLiteral("event"));
    event->setDtStart(start);
    event->setDtEnd(start.addSecs(1800 * (1 + random.bounded(4))));
    return event;
}

void addRecurring(MemoryCalendar &calendar, QRandomGenerator &random)
{
    const QSharedPointer<Event> event = makeEvent(random);
    // Half of the recurring events are weekly without end, the others daily with 10 to 209
    // occurrences.
    if (random.bounded(2) == 0) {
        event->recurrence()->setWeekly(1);
    } else {
        event->recurrence()->setDaily(1);
        event->recurrence()->setDuration(10 + random.bounded(200));
    }
    calendar.addEvent(event);
    // Three of four recurring events stay without exceptions. The event is already in the calendar
    // here, so it goes in before its exceptions.
    if (random.bounded(4) != 0) {
        return;
    }
    // A few moved occurrences.
    const QList<QDateTime> times = event->recurrence()->timesInInterval(event->dtStart(), event->dtStart().addDays(60));
    // Every seventh occurrence of the first 60 days, starting with the first. A weekly event has 9
    // in that time and gets 2 exceptions, a long daily one gets 9.
    for (int i = 0; i < times.size(); i += 7) {
        const QSharedPointer<Incidence> moved = Calendar::createException(event, times.at(i));
        moved->setDtStart(times.at(i).addSecs(3600));
        calendar.addIncidence(moved);
    }
}

// The size counts the events made by the loop: 10,000 gives 1,000 recurring and 9,000 single ones,
// and the exceptions come on top. The fixed seed makes the calendar the same in each run.
std::unique_ptr<MemoryCalendar> buildCalendar(int size)
{
    auto calendar = std::make_unique<MemoryCalendar>(zone());
    QRandomGenerator random(42);
    for (int i = 0; i < size; ++i) {
        if (i % 10 == 0) {
            addRecurring(*calendar, random);
        } else {
            calendar->addEvent(makeEvent(random));
        }
    }
    return calendar;
}

// Built once for each size and kept until the program ends, so the views and the month query
// measure the same calendar. Callers fetch it before their loop, which keeps the building out of
// the time.
MemoryCalendar &calendarOf(int size)
{
    static std::map<int, std::unique_ptr<MemoryCalendar>> calendars;
    std::unique_ptr<MemoryCalendar> &calendar = calendars[size];
    if (!calendar) {
        calendar = buildCalendar(size);
    }
    return *calendar;
}

// next() must come before the occurrence is read, as it moves the iterator onto it. Uses the
// iterator up.
int walk(OccurrenceIterator &iterator)
{
    int count = 0;
    while (iterator.hasNext()) {
        iterator.next();
        benchmark::DoNotOptimize(iterator.occurrenceStartDate());
        ++count;
    }
    return count;
}

void viewOf(benchmark::State &state, int days)
{
    const MemoryCalendar &calendar = calendarOf(int(state.range(0)));
    const QDateTime start = viewStart.startOfDay(zone());
    // The last day counts in full, hence days - 1: 7 days end on 9 June at the last moment of the
    // day.
    const QDateTime end = viewStart.addDays(days - 1).endOfDay(zone());
    int entries = 0;
    for (auto _ : state) {
        // Constructed inside the loop because building the iterator is part of what a view costs.
        OccurrenceIterator iterator(calendar, start, end);
        entries = walk(iterator);
    }
    state.counters["entries"] = entries;
}

// For comparison: the calendar's own date-range query that the views start with.
void MonthQuery(benchmark::State &state)
{
    const MemoryCalendar &calendar = calendarOf(int(state.range(0)));
    int entries = 0;
    for (auto _ : state) {
        // 29 days on is 2 July, the same last day as in MonthView. The counter gives the events
        // returned, where the views count occurrences.
        entries = calendar.rawEvents(viewStart, viewStart.addDays(29), zone()).size();
    }
    state.counters["events"] = entries;
}

void WeekView(benchmark::State &state)
{
    viewOf(state, 7);
}

void MonthView(benchmark::State &state)
{
    viewOf(state, 30);
}

// One daily event over ten years with exceptions spread over it, walked
// over one year.
void ManyExceptions(benchmark::State &state)
{
    MemoryCalendar calendar(zone());
    const QSharedPointer<Event> event(new Event);
    event->setDtStart(startOn(firstDay, 9));
    event->setDtEnd(startOn(firstDay, 10));
    event->recurrence()->setDaily(1);
    event->recurrence()->setDuration(3650);
    calendar.addEvent(event);
    const int exceptions = int(state.range(0));
    const QDateTime first = event->dtStart();
    for (int i = 0; i < exceptions; ++i) {
        // Multiplying before dividing spreads the exceptions evenly: 100 of them fall on days 0,
        // 36, 73 and so on, 3000 on nearly every day. Up to 3650 exceptions the days are distinct
        // and below 3650, so each one is a real occurrence. addDays keeps the time at 9:00 across
        // daylight-saving changes, as the rule does.
        const QDateTime recurrenceId = first.addDays(qint64(i) * 3650 / exceptions);
        const QSharedPointer<Incidence> moved = Calendar::createException(event, recurrenceId);
        moved->setDtStart(recurrenceId.addSecs(1800));
        calendar.addIncidence(moved);
    }
    const QDateTime start = viewStart.startOfDay(zone());
    const QDateTime end = start.addYears(1);
    int entries = 0;
    for (auto _ : state) {
        // This constructor takes the one event to walk. The range runs from 3 June 2024 to 3 June
        // 2025, so only the exceptions around that year can show up, while all of them are in the
        // calendar.
        OccurrenceIterator iterator(calendar, event, start, end);
        entries = walk(iterator);
    }
    state.counters["entries"] = entries;
    // Makes the rate one of occurrences walked, not of whole walks.
    state.SetItemsProcessed(state.iterations() * entries);
}

} // namespace

BENCHMARK(WeekView)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(MonthView)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(MonthQuery)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ManyExceptions)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
