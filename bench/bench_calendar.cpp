// The in-memory calendar at 10,000 and 100,000 incidences: filling, lookups,
// a month view, a month's range, a day's alarms, edits, deletions and
// closing. Run with --benchmark_counters_tabular=true for the memory figures.

#include <tempora/event.h>
#include <tempora/journal.h>
#include <tempora/memorycalendar.h>
#include <tempora/todo.h>

#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace Tempora;

namespace {

// Built at the first call and then shared by reference. The generated date-times and the calendars
// all use this one zone.
const QTimeZone &zone()
{
    static const QTimeZone berlin("Europe/Berlin");
    return berlin;
}

// Three years of data; the views below look at a month in the middle.
const QDate firstDay(2023, 1, 1);
// 1095 days. bounded(SpanDays) draws 0 to 1094, and since 2024 has a leap day the last possible
// start day is 30 December 2025.
constexpr int SpanDays = 3 * 365;
const QDate viewStart(2024, 5, 27); // the Monday before June 2024
const QDate viewMonth(2024, 6, 1);

// ---- Memory of the process (Linux), in bytes

qint64 statusField(const char *name)
{
    // Gives 0 when the file can't be opened or has no such field, so the counters lose their
    // meaning there but the timings still run.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // The colon is part of the prefix so that a longer field name starting with the same letters
    // doesn't match.
    const QByteArray prefix = QByteArray(name) + ':';
    // The text is read in one go because files under /proc report a size of 0, which makes
    // end-of-file checks by size unreliable.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            // The kernel reports these fields in kB. "VmRSS:   2048 kB" leaves "2048 kB" after the
            // prefix and the spaces are gone, then "2048", and returns 2097152.
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return 0;
}

// Writing 5 to clear_refs makes Linux set VmHWM back to the current resident size. A peak read
// afterwards covers only what ran since. If the file can't be opened, the peak stays that of the
// whole process so far.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) {
        refs.write("5");
    }
}

// ---- The incidences

void addAlarm(Incidence &incidence, QRandomGenerator &random, bool fromEnd)
{
    const QSharedPointer<Alarm> alarm = incidence.newAlarm();
    alarm->setDisplayAlarm(QStringLiteral("reminder"));
    // -15 stands twice, so it comes up in two draws of six. The bound in the next line must match
    // the length of this list. The last entry gives 60 * -1440 = -86400 seconds, a day ahead.
    const int minutes[] = { -5, -15, -15, -30, -60, -1440 };
    const Duration offset(60 * minutes[random.bounded(6)], Duration::Seconds);
    // To-dos count the offset from their end, events from their start.
    if (fromEnd) {
        alarm->setEndOffset(offset);
    } else {
        alarm->setStartOffset(offset);
    }
    // One alarm in five also gets two repetitions, 300 seconds apart.
    if (random.bounded(5) == 0) {
        alarm->setSnoozeTime(Duration(300, Duration::Seconds));
        alarm->setRepeatCount(2);
    }
    alarm->setEnabled(true);
}

// Needs an event whose start is already set, since the end date and the all-day start are computed
// from it. Out of 20 shapes, 5 are daily with a count, 4 weekly without end, 4 weekly with an end
// date, 2 on three days a week, 2 monthly without end and 3 yearly.
void makeRecurring(Event &event, QRandomGenerator &random)
{
    Recurrence *recurrence = event.recurrence();
    const int shape = random.bounded(20);
    if (shape < 5) {
        recurrence->setDaily(1);
        // 5 to 29 occurrences, so a rule may well be shorter than the number of exceptions drawn
        // for it.
        recurrence->setDuration(5 + random.bounded(25));
    } else if (shape < 9) {
        recurrence->setWeekly(1); // endless
    } else if (shape < 13) {
        recurrence->setWeekly(1 + random.bounded(2));
        // The last day lies 30 to 329 days after the start.
        recurrence->setEndDate(event.dtStart().date().addDays(30 + random.bounded(300)));
    } else if (shape < 15) {
        QBitArray days(7);
        days.setBit(0);
        days.setBit(2);
        days.setBit(4);
        recurrence->setWeekly(1, days);
        // The count is of occurrences, not weeks: 10 to 69 of them at three a week last from about
        // 3 to 23 weeks.
        recurrence->setDuration(10 + random.bounded(60));
    } else if (shape < 17) {
        recurrence->setMonthly(1); // endless
    } else {
        event.setAllDay(true); // a birthday
        // The date stays and the time of day goes. The end has to follow, because the event came
        // in with an end hours or days after its old start.
        event.setDtStart(QDateTime(event.dtStart().date(), QTime(0, 0), zone()));
        event.setDtEnd(event.dtStart());
        recurrence->setYearly(1);
    }
}

// The first draw picks the band and a second one the number: 70% get none, 25% get 1 to 5, and 5%
// get 10 to 50.
int exceptionsFor(QRandomGenerator &random)
{
    const int draw = random.bounded(100);
    if (draw < 70) {
        return 0;
    }
    return draw < 95 ? 1 + random.bounded(5) : 10 + random.bounded(41);
}

// The lists share their objects: an entry in singles is the same event as in incidences, and so
// the one a calendar was filled with. Keys run parallel to incidences, one for each, so every
// append to one needs an append to the other.
struct Generated
{
    QVector<QSharedPointer<Incidence>> incidences;
    QVector<QPair<QString, QDateTime>> keys; // (uid, recurrence id) of every incidence
    QVector<QSharedPointer<Event>> singles; // non-recurring events, for edits
};

// Mostly one-off events over three years, 15% recurring (with up to 50
// exceptions each), some multi-day, 10% to-dos and 10% journals; half of
// them with alarms.
Generated generate(int count)
{
    // The fixed seed gives the same data on every call, so runs can be compared. A draw added or
    // removed anywhere below changes all incidences after it. The set of 10,000 is also the
    // beginning of the set of 100,000.
    QRandomGenerator random(4711);
    Generated generated;
    generated.incidences.reserve(count);
    int serial = 0;
    // The size includes the exceptions, so count is the number of incidences, not of uids.
    while (generated.incidences.size() < count) {
        const QString uid = QStringLiteral("uid-%1").arg(serial++);
        const QDate day = firstDay.addDays(random.bounded(SpanDays));
        // Starts fall on a quarter of an hour between 07:00 and 18:45.
        const QDateTime start(day, QTime(7 + random.bounded(12), 15 * random.bounded(4)), zone());
        const bool alarmed = random.bounded(2) == 0;
        const int kind = random.bounded(100);
        if (kind < 10) {
            QSharedPointer<Todo> todo(new Todo);
            todo->setUid(uid);
            todo->setSummary(uid);
            todo->setDtStart(start);
            todo->setDtDue(start.addDays(random.bounded(14)));
            if (alarmed) {
                addAlarm(*todo, random, true);
            }
            generated.incidences.append(todo);
            // The null date-time marks an incidence that is not an exception.
            generated.keys.append({ uid, QDateTime() });
            continue;
        }
        if (kind < 20) {
            QSharedPointer<Journal> journal(new Journal);
            journal->setUid(uid);
            journal->setSummary(uid);
            journal->setDtStart(start);
            generated.incidences.append(journal);
            generated.keys.append({ uid, QDateTime() });
            continue;
        }
        QSharedPointer<Event> event(new Event);
        event->setUid(uid);
        event->setSummary(uid);
        event->setDtStart(start);
        // One event in twenty lasts 1 to 4 days, the others 30 to 120 minutes in steps of half an
        // hour.
        const bool multiDay = random.bounded(100) < 5;
        event->setDtEnd(
            multiDay ? start.addDays(1 + random.bounded(4)) : start.addSecs(1800 * (1 + random.bounded(4))));
        if (alarmed) {
            addAlarm(*event, random, false);
        }
        generated.incidences.append(event);
        generated.keys.append({ uid, QDateTime() });
        // 15 * 80 / 100 is 12, so kinds 20 to 31 recur and 32 to 99 don't. That is 15% of the 80
        // kinds that are events, or 12% of all uids.
        if (kind >= 20 + 15 * 80 / 100) {
            generated.singles.append(event);
            continue;
        }
        makeRecurring(*event, random);
        const int exceptions = exceptionsFor(random);
        // The walk starts from the event's own start and asks for the next occurrence first, so
        // the exceptions fall on consecutive occurrences from the second one on.
        QDateTime occurrence = event->dtStart();
        // The second condition stops in the middle of a series once the set is full, so the result
        // holds exactly count incidences.
        for (int i = 0; i < exceptions && generated.incidences.size() < count; ++i) {
            occurrence = event->recurrence()->getNextDateTime(occurrence);
            // Rules with a count or an end date can run out first: a daily event with 5
            // occurrences gets at most 4 exceptions, even if 50 were drawn.
            if (!occurrence.isValid()) {
                break;
            }
            const auto exception = Calendar::createException(event, occurrence);
            exception->setSummary(uid + QStringLiteral(" moved"));
            exception->setDtStart(occurrence.addSecs(3600));
            generated.incidences.append(exception);
            // The key keeps the original time, not the one moved by an hour, because the
            // recurrence id is what identifies the exception.
            generated.keys.append({ uid, occurrence });
        }
    }
    return generated;
}

struct Fixture
{
    Generated generated;
    std::unique_ptr<MemoryCalendar> calendar;
};

// Filled at the first request for a count and kept until the program ends. Callers ask before
// their measured loop, so the filling isn't timed. All benchmarks of one size share the result, so
// one that changes it has to leave it fit for the next.
Fixture &fixture(int count)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto &entry = fixtures[count];
    if (!entry) {
        entry = std::make_unique<Fixture>();
        entry->generated = generate(count);
        entry->calendar = std::make_unique<MemoryCalendar>(zone());
        // qAsConst keeps the loop from detaching, and so copying, the implicitly shared vector.
        for (const auto &incidence : qAsConst(entry->generated.incidences)) {
            entry->calendar->addIncidence(incidence);
        }
    }
    return *entry;
}

// ---- Benchmarks

void fill(benchmark::State &state)
{
    const int count = int(state.range(0));
    bool measured = false;
    for (auto _ : state) {
        state.PauseTiming();
        // Three readings split the memory: from here to created is the incidences themselves, from
        // created to filled is what adding them to the calendar costs.
        const qint64 before = statusField("VmRSS");
        Generated generated = generate(count);
        auto calendar = std::make_unique<MemoryCalendar>(zone());
        const qint64 created = statusField("VmRSS");
        // Without this the peak could come from generating the data instead of from the filling.
        resetPeak();
        state.ResumeTiming();
        for (const auto &incidence : qAsConst(generated.incidences)) {
            calendar->addIncidence(incidence);
        }
        state.PauseTiming();
        // Only the first round is measured. Later ones can reuse memory that the process kept from
        // the round before, and would show too little growth.
        if (!measured) {
            const qint64 filled = statusField("VmRSS");
            state.counters["peak_MB"] = double(statusField("VmHWM") - before) / (1 << 20);
            // Growth of 20,480,000 bytes over 10,000 incidences shows as 2048.
            state.counters["index_B_per_inc"] = double(filled - created) / count;
            state.counters["total_B_per_inc"] = double(filled - before) / count;
            measured = true;
        }
        // Calendar and data are freed while the clock stands still. It has to run again before the
        // loop body ends, since the next round begins by pausing it.
        calendar.reset();
        generated = Generated();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void lookup(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    QRandomGenerator random(1);
    const auto &keys = f.generated.keys;
    for (auto _ : state) {
        // The draw is part of the measured time, here as in the two benchmarks below, so their
        // figures stay comparable.
        const auto &key = keys[int(random.bounded(keys.size()))];
        benchmark::DoNotOptimize(f.calendar->incidence(key.first, key.second));
    }
}

void eventLookup(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    // The same seed as in hashBaseline, so both ask for the same uids in the same order. Some of
    // the keys belong to to-dos and journals.
    QRandomGenerator random(2);
    const auto &keys = f.generated.keys;
    for (auto _ : state) {
        const auto &key = keys[int(random.bounded(keys.size()))];
        benchmark::DoNotOptimize(f.calendar->event(key.first, key.second));
    }
}

// For comparison: a plain hash from uid to incidence, the least any lookup costs.
void hashBaseline(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    QHash<QString, QSharedPointer<Incidence>> hash;
    for (const auto &incidence : qAsConst(f.generated.incidences)) {
        // Exceptions share the uid of their event, and insert replaces, so the hash holds one
        // incidence for each uid: the one added last.
        hash.insert(incidence->uid(), incidence);
    }
    QRandomGenerator random(2);
    const auto &keys = f.generated.keys;
    for (auto _ : state) {
        const auto &key = keys[int(random.bounded(keys.size()))];
        benchmark::DoNotOptimize(hash.value(key.first));
    }
}

// Asks day by day for six weeks of seven days, as a month grid shows them. The sum counts an event
// once for each day that returns it. From viewStart the days run from 27 May to 7 July 2024.
int monthView(const MemoryCalendar &calendar, const QDate &start)
{
    int listed = 0;
    for (int day = 0; day < 42; ++day) {
        listed += calendar.rawEventsForDate(start.addDays(day)).size();
    }
    return listed;
}

void monthViewSameMonth(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    int listed = 0;
    for (auto _ : state) {
        listed = monthView(*f.calendar, viewStart);
    }
    state.counters["events_listed"] = listed;
}

// A different month each time, over the three years.
void monthViewEachMonth(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    int month = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(monthView(*f.calendar, firstDay.addMonths(month)));
        // Months 0 to 35, the last starting on 1 December 2025. After 36 rounds the same months
        // come again.
        month = (month + 1) % 36;
    }
}

// The first month view of a calendar just filled: nothing of the recurring
// incidences is known yet.
void monthViewAfterFill(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // Each round needs a calendar of its own, as only the first view of it is wanted.
        Generated generated = generate(count);
        auto calendar = std::make_unique<MemoryCalendar>(zone());
        for (const auto &incidence : qAsConst(generated.incidences)) {
            calendar->addIncidence(incidence);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(monthView(*calendar, viewStart));
        state.PauseTiming();
        calendar.reset();
        generated = Generated();
        state.ResumeTiming();
    }
}

void rangeMonth(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    int listed = 0;
    for (auto _ : state) {
        // One query for 1 to 30 June, in contrast to the 42 queries of monthView.
        listed = f.calendar->rawEvents(viewMonth, viewMonth.addMonths(1).addDays(-1)).size();
    }
    state.counters["events_listed"] = listed;
}

void alarmsDay(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    const QDateTime from(QDate(2024, 6, 12), QTime(0, 0), zone());
    const QDateTime to(QDate(2024, 6, 12), QTime(23, 59, 59), zone());
    int found = 0;
    for (auto _ : state) {
        found = f.calendar->alarms(from, to).size();
    }
    state.counters["alarms_found"] = found;
}

// 1000 edits as a host's editor makes them: start, end and summary in one
// change group, so each reaches the calendar as one notification pair.
void edits(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    QRandomGenerator random(3);
    int direction = 1;
    for (auto _ : state) {
        state.PauseTiming();
        // Drawn from singles, whose events are the calendar's own, so the setters below reach it.
        // An event may be drawn twice and then moves by two days.
        QVector<QSharedPointer<Event>> chosen;
        for (int i = 0; i < 1000; ++i) {
            chosen.append(f.generated.singles[int(random.bounded(f.generated.singles.size()))]);
        }
        state.ResumeTiming();
        for (const auto &event : qAsConst(chosen)) {
            event->startUpdates();
            event->setDtStart(event->dtStart().addDays(direction));
            event->setDtEnd(event->dtEnd().addDays(direction));
            // The text stays the same, but the setter is still called, as part of the edit being
            // measured.
            event->setSummary(event->summary());
            event->endUpdates();
        }
        // Going forward and back in turn keeps the events from wandering out of the three years
        // over many rounds.
        direction = -direction;
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

// 1000 deletions of distinct random incidences other than exceptions
// (masters take their exceptions along); they are added back between the
// measurements.
void deletes(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)));
    QRandomGenerator random(4);
    const auto &all = f.generated.incidences;
    for (auto _ : state) {
        state.PauseTiming();
        QVector<QSharedPointer<Incidence>> chosen;
        // Plain pointers are enough to tell the incidences apart, as the fixture keeps them alive.
        QSet<Incidence *> seen;
        while (chosen.size() < 1000) {
            const auto &incidence = all[int(random.bounded(all.size()))];
            // Exceptions are left out because the deletion of their master may already have
            // removed them. The loop ends only if the set has at least 1000 other incidences.
            if (!incidence->hasRecurrenceId() && !seen.contains(incidence.data())) {
                seen.insert(incidence.data());
                chosen.append(incidence);
            }
        }
        state.ResumeTiming();
        for (const auto &incidence : qAsConst(chosen)) {
            f.calendar->deleteIncidence(incidence);
        }
        state.PauseTiming();
        // Goes through the whole set, not just the chosen ones, to bring back the exceptions that
        // went with their masters. The order of the set puts each master before its exceptions.
        for (const auto &incidence : all) {
            if (f.calendar->instance(incidence->instanceIdentifier()) != incidence) {
                f.calendar->addIncidence(incidence);
            }
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void closing(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // The vector keeps a reference to every incidence, so close() is timed without their
        // destruction, which follows below with the clock paused.
        Generated generated = generate(count);
        MemoryCalendar calendar(zone());
        for (const auto &incidence : qAsConst(generated.incidences)) {
            calendar.addIncidence(incidence);
        }
        state.ResumeTiming();
        calendar.close();
        state.PauseTiming();
        generated = Generated();
        state.ResumeTiming();
    }
}

} // namespace

// The number of rounds is fixed where each one rebuilds or repairs a whole calendar with the clock
// paused: the library picks rounds by measured time and would not see that work. Being first, this
// one reads its memory before any fixture exists.
BENCHMARK(fill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(lookup)->Arg(10000)->Arg(100000);
BENCHMARK(eventLookup)->Arg(10000)->Arg(100000);
BENCHMARK(hashBaseline)->Arg(10000)->Arg(100000);
BENCHMARK(monthViewSameMonth)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(monthViewEachMonth)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(monthViewAfterFill)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(rangeMonth)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(alarmsDay)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(edits)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(deletes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(closing)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
