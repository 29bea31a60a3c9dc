// Occurrences per second of recurrence rule expansion, against libical's own
// iterator (icalrecur_iterator) on the same rules, in UTC and Europe/Berlin.
// Before the measurements the two are checked to give the same occurrences.
//
// Run: build/bench/bench_recurrence (options of Google Benchmark apply, for
// example --benchmark_filter=Daily).

#include <tempora/recurrence.h>
#include <tempora/recurrencerule.h>

#include <benchmark/benchmark.h>
#include <libical/ical.h>

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <iterator>

using Tempora::RecurrenceRule;

namespace {

// One rule to measure. The name goes into the report and the benchmark names. The hourly rule has
// 48 occurrences a day, about 17,520 in its single year, against some 3,650 for the daily one in
// ten.
struct Case
{
    const char *name;
    const char *rule; // RRULE text without UNTIL or COUNT
    int years; // the expanded range, from the start
};

// The expansions start on Wednesday 1 January 2025, 10:00.
const Case Cases[] = {
    { "Daily", "FREQ=DAILY", 10 },
    { "WeeklyMoWeFr", "FREQ=WEEKLY;BYDAY=MO,WE,FR", 10 },
    { "MonthlyLastFriday", "FREQ=MONTHLY;BYDAY=-1FR", 10 },
    { "MonthlyLastWorkday", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", 10 },
    { "YearlyLeapDay", "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29", 10 },
    { "HourlyByMinute", "FREQ=HOURLY;BYMINUTE=0,30", 1 },
};

// UTC has no transitions, Berlin has two a year, so the pair shows what zone conversions cost.
const char *const Zones[] = { "UTC", "Europe/Berlin" };

// The next occurrence is asked 20 years after the start: in 2045, past the
// transitions listed in the zone files (Qt then computes every conversion in
// a named zone from the zone's rule text, which costs about 20 us), and in
// 2025, within them.
const int StartYears[] = { 2025, 2005 };

QTimeZone zoneOf(const char *id)
{
    return QTimeZone(QByteArray(id));
}

// The zones belong to libical. Callers don't free them, and they must not be used after main has
// released the built-in ones.
icaltimezone *icalZoneOf(const char *id)
{
    return qstrcmp(id, "UTC") == 0 ? icaltimezone_get_utc_timezone() : icaltimezone_get_builtin_timezone(id);
}

// The expansions use the default year, the next-date queries pass theirs.
QDateTime startIn(const QTimeZone &zone, int year = 2025)
{
    return QDateTime(QDate(year, 1, 1), QTime(10, 0), zone);
}

// libical ends its lists with ICAL_RECURRENCE_ARRAY_MAX, but a full list has no such mark, so the
// size is checked first. A part missing from the rule gives an empty list. BYMINUTE=0,30 gives 0
// and 30. With decode, each entry is converted on the way.
QList<int> values(const short *list, int size, int (*decode)(short) = nullptr)
{
    QList<int> result;
    for (int i = 0; i < size && list[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        result.append(decode ? decode(list[i]) : list[i]);
    }
    return result;
}

// The rule as libical parses it, set on a Tempora rule field by field.
void buildRule(RecurrenceRule &rule, const char *text, const QDateTime &start)
{
    // Parsing with libical makes sure both sides work from the same reading of the text. UNTIL and
    // COUNT are not carried over, so callers have to bound the expansion themselves.
    const icalrecurrencetype recurrence = icalrecurrencetype_from_string(text);
    rule.setStartDt(start);
    // libical counts its frequencies from 0 for secondly, the rule's types are one higher: daily
    // is 3 there and 4 here.
    rule.setRecurrenceType(RecurrenceRule::PeriodType(recurrence.freq + 1));
    rule.setFrequency(recurrence.interval);
    // libical numbers the days from Sunday as 1, the rule from Monday as 1. Monday: (2 + 5) % 7 +
    // 1 = 1. Sunday: (1 + 5) % 7 + 1 = 7.
    rule.setWeekStart(short((recurrence.week_start + 5) % 7 + 1));
    rule.setBySeconds(values(recurrence.by_second, ICAL_BY_SECOND_SIZE));
    rule.setByMinutes(values(recurrence.by_minute, ICAL_BY_MINUTE_SIZE));
    rule.setByHours(values(recurrence.by_hour, ICAL_BY_HOUR_SIZE));
    rule.setByMonthDays(values(recurrence.by_month_day, ICAL_BY_MONTHDAY_SIZE));
    rule.setByYearDays(values(recurrence.by_year_day, ICAL_BY_YEARDAY_SIZE));
    rule.setByWeekNumbers(values(recurrence.by_week_no, ICAL_BY_WEEKNO_SIZE));
    // A month entry in libical can carry a leap-month flag, so the plain number has to be taken
    // out of it.
    rule.setByMonths(values(recurrence.by_month, ICAL_BY_MONTH_SIZE,
        [](short month) { return int(icalrecurrencetype_month_month(month)); }));
    rule.setBySetPos(values(recurrence.by_set_pos, ICAL_BY_SETPOS_SIZE));
    QList<RecurrenceRule::WDayPos> days;
    for (int i = 0; i < ICAL_BY_DAY_SIZE && recurrence.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        // Position and weekday are packed into one number. -1FR unpacks to position -1 and weekday
        // 6, which becomes (6 + 5) % 7 + 1 = 5. A plain MO has position 0, meaning every Monday.
        const int weekday = icalrecurrencetype_day_day_of_week(recurrence.by_day[i]);
        days.append(RecurrenceRule::WDayPos(
            icalrecurrencetype_day_position(recurrence.by_day[i]), short((weekday + 5) % 7 + 1)));
    }
    rule.setByDays(days);
}

// Copies the wall-clock fields without converting them, so the date-time must already be in the
// given zone.
icaltimetype icalTime(const QDateTime &dateTime, icaltimezone *zone)
{
    icaltimetype time = icaltime_null_time();
    time.year = dateTime.date().year();
    time.month = dateTime.date().month();
    time.day = dateTime.date().day();
    time.hour = dateTime.time().hour();
    time.minute = dateTime.time().minute();
    time.second = dateTime.time().second();
    time.zone = zone;
    return time;
}

// Wall-clock order of two times in the same zone, without zone conversions.
bool notAfter(const icaltimetype &a, const icaltimetype &b)
{
    // The fields go from year to second, and the first that differs decides. Equal times give
    // true: the expansions thereby include their end, and the next-date loops skip an occurrence
    // exactly at the point asked for.
    const int first[] = { a.year, a.month, a.day, a.hour, a.minute, a.second };
    const int second[] = { b.year, b.month, b.day, b.hour, b.minute, b.second };
    for (int i = 0; i < 6; ++i) {
        if (first[i] != second[i]) {
            return first[i] < second[i];
        }
    }
    return true;
}

// The same layout as the toString() format used for Tempora's results, so the texts can be
// compared directly. With four-digit years, sorting them also sorts by time.
QString text(const icaltimetype &time)
{
    return QString::asprintf(
        "%04d%02d%02dT%02d%02d%02d", time.year, time.month, time.day, time.hour, time.minute, time.second);
}

// libical's occurrences from the start up to the end, as wall-clock texts.
QStringList libicalOccurrences(const Case &c, const char *zoneId)
{
    icaltimezone *zone = icalZoneOf(zoneId);
    const QDateTime start = startIn(zoneOf(zoneId));
    // The limit is inclusive. The daily rule runs from 1 January 2025 to 1 January 2035, both at
    // 10:00, which makes 3,653 occurrences.
    const icaltimetype end = icalTime(start.addYears(c.years), zone);
    icalrecur_iterator *iterator
        = icalrecur_iterator_new(icalrecurrencetype_from_string(c.rule), icalTime(start, zone));
    QStringList result;
    // A null time means the rule has run out. These rules have no end of their own, so it is
    // normally notAfter that stops the loop.
    for (icaltimetype next = icalrecur_iterator_next(iterator); !icaltime_is_null_time(next) && notAfter(next, end);
         next = icalrecur_iterator_next(iterator)) {
        result.append(text(next));
    }
    // The iterator is a plain C object owned here, so it has to be freed by hand.
    icalrecur_iterator_free(iterator);
    return result;
}

QStringList temporaOccurrences(const Case &c, const char *zoneId)
{
    const QTimeZone zone = zoneOf(zoneId);
    RecurrenceRule rule;
    buildRule(rule, c.rule, startIn(zone));
    QStringList result;
    // The same start and number of years as in libicalOccurrences, so that the two lists cover the
    // same range.
    for (const QDateTime &occurrence : rule.timesInInterval(startIn(zone), startIn(zone).addYears(c.years))) {
        result.append(occurrence.toString(QStringLiteral("yyyyMMdd'T'HHmmss")));
    }
    return result;
}

// Prints how the two expansions compare; differences on the days of a
// daylight-saving change come from libical iterating wall-clock times.
void compare(const Case &c, const char *zoneId)
{
    const QStringList ours = temporaOccurrences(c, zoneId);
    const QStringList theirs = libicalOccurrences(c, zoneId);
    // Multiset differences of the two sorted lists.
    QStringList sortedOurs = ours;
    // std::set_difference needs sorted input. Sorting copies leaves the original lists as they
    // came. The difference respects repetition: a time that one list has twice and the other once
    // is reported once.
    QStringList sortedTheirs = theirs;
    std::sort(sortedOurs.begin(), sortedOurs.end());
    std::sort(sortedTheirs.begin(), sortedTheirs.end());
    QStringList onlyOurs;
    QStringList onlyTheirs;
    std::set_difference(sortedOurs.cbegin(), sortedOurs.cend(), sortedTheirs.cbegin(), sortedTheirs.cend(),
        std::back_inserter(onlyOurs));
    std::set_difference(sortedTheirs.cbegin(), sortedTheirs.cend(), sortedOurs.cbegin(), sortedOurs.cend(),
        std::back_inserter(onlyTheirs));
    // A difference is only printed and doesn't stop the run. The lists are compared by content,
    // not by order.
    std::printf("%-20s %-14s tempora %6lld libical %6lld %s", c.name, zoneId, qint64(ours.size()),
        qint64(theirs.size()), onlyOurs.isEmpty() && onlyTheirs.isEmpty() ? "same occurrences" : "DIFFER");
    if (!onlyOurs.isEmpty() || !onlyTheirs.isEmpty()) {
        // At most six times from each side, to keep the line readable.
        std::printf(" (only tempora: %s; only libical: %s)", qPrintable(onlyOurs.mid(0, 6).join(QLatin1Char(' '))),
            qPrintable(onlyTheirs.mid(0, 6).join(QLatin1Char(' '))));
    }
    std::printf("\n");
}

void temporaExpansion(benchmark::State &state, const Case &c, const char *zoneId)
{
    const QTimeZone zone = zoneOf(zoneId);
    const QDateTime start = startIn(zone);
    const QDateTime end = start.addYears(c.years);
    RecurrenceRule rule;
    // Built once and asked again in every round, so parsing and setting up are not in the time.
    buildRule(rule, c.rule, start);
    qint64 count = 0;
    for (auto _ : state) {
        const QList<QDateTime> occurrences = rule.timesInInterval(start, end);
        // constFirst() needs a list that isn't empty. Each case has an occurrence in its range;
        // the rarest rule, the leap day, has those of 2028 and 2032.
        benchmark::DoNotOptimize(occurrences.constFirst());
        count += occurrences.size();
    }
    // kIsRate divides the total over all rounds by the elapsed time.
    state.counters["occurrences/s"] = benchmark::Counter(double(count), benchmark::Counter::kIsRate);
}

void libicalExpansion(benchmark::State &state, const Case &c, const char *zoneId)
{
    icaltimezone *zone = icalZoneOf(zoneId);
    const QDateTime start = startIn(zoneOf(zoneId));
    const icaltimetype icalStart = icalTime(start, zone);
    const icaltimetype end = icalTime(start.addYears(c.years), zone);
    const icalrecurrencetype recurrence = icalrecurrencetype_from_string(c.rule);
    qint64 count = 0;
    for (auto _ : state) {
        // An iterator only moves forward and is used up by the walk, so each round makes and frees
        // one inside the time. The rule was parsed before the loop.
        icalrecur_iterator *iterator = icalrecur_iterator_new(recurrence, icalStart);
        for (icaltimetype next = icalrecur_iterator_next(iterator); !icaltime_is_null_time(next) && notAfter(next, end);
             next = icalrecur_iterator_next(iterator)) {
            benchmark::DoNotOptimize(next);
            ++count;
        }
        icalrecur_iterator_free(iterator);
    }
    state.counters["occurrences/s"] = benchmark::Counter(double(count), benchmark::Counter::kIsRate);
}

// The next occurrence after a point 20 years after the start (9:00 on
// 1 January), asked of the same rule again and again (libical needs a new
// iterator each time, moved to that point with icalrecur_iterator_set_start).
void temporaNextDate(benchmark::State &state, const Case &c, const char *zoneId, int startYear)
{
    const QTimeZone zone = zoneOf(zoneId);
    const QDateTime start = startIn(zone, startYear);
    // An hour before the daily start time, so the daily rule answers with 10:00 on the same day.
    // The leap-day rule has to look further: from 2045 on to 29 February 2048.
    const QDateTime after = start.addYears(20).addSecs(-3600);
    RecurrenceRule rule;
    buildRule(rule, c.rule, start);
    for (auto _ : state) {
        const QDateTime next = rule.getNextDate(after);
        benchmark::DoNotOptimize(next);
    }
    state.counters["queries/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void libicalNextDate(benchmark::State &state, const Case &c, const char *zoneId, int startYear)
{
    icaltimezone *zone = icalZoneOf(zoneId);
    const QDateTime start = startIn(zoneOf(zoneId), startYear);
    const icaltimetype icalStart = icalTime(start, zone);
    const icaltimetype after = icalTime(start.addYears(20).addSecs(-3600), zone);
    const icalrecurrencetype recurrence = icalrecurrencetype_from_string(c.rule);
    for (auto _ : state) {
        icalrecur_iterator *iterator = icalrecur_iterator_new(recurrence, icalStart);
        // Has to come before the first next(). libical refuses it for rules with COUNT, which the
        // cases don't have.
        icalrecur_iterator_set_start(iterator, after);
        icaltimetype next = icalrecur_iterator_next(iterator);
        // Steps over whatever lies at or before the point, so the result is strictly later, like
        // the answer it is measured against.
        while (!icaltime_is_null_time(next) && notAfter(next, after)) {
            next = icalrecur_iterator_next(iterator);
        }
        benchmark::DoNotOptimize(next);
        icalrecur_iterator_free(iterator);
    }
    state.counters["queries/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Asks both sides the question that the two benchmarks above measure, with the same point and the
// same skipping loop. Changes to those have to be made here too, or the check no longer covers
// what is measured.
void compareNextDate(const Case &c, const char *zoneId, int startYear)
{
    const QTimeZone timeZone = zoneOf(zoneId);
    const QDateTime start = startIn(timeZone, startYear);
    RecurrenceRule rule;
    buildRule(rule, c.rule, start);
    const QString ours
        = rule.getNextDate(start.addYears(20).addSecs(-3600)).toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
    icaltimezone *zone = icalZoneOf(zoneId);
    icalrecur_iterator *iterator
        = icalrecur_iterator_new(icalrecurrencetype_from_string(c.rule), icalTime(start, zone));
    const icaltimetype after = icalTime(start.addYears(20).addSecs(-3600), zone);
    icalrecur_iterator_set_start(iterator, after);
    icaltimetype next = icalrecur_iterator_next(iterator);
    while (!icaltime_is_null_time(next) && notAfter(next, after)) {
        next = icalrecur_iterator_next(iterator);
    }
    icalrecur_iterator_free(iterator);
    const QString theirs = text(next);
    std::printf("%-20s %-14s next after %d-01-01 09:00: tempora %s libical %s %s\n", c.name, zoneId, startYear + 20,
        qPrintable(ours), qPrintable(theirs), ours == theirs ? "same" : "DIFFER");
}

QList<int> range(int first, int last)
{
    QList<int> result;
    for (int value = first; value <= last; ++value) {
        result.append(value);
    }
    return result;
}

QList<RecurrenceRule::WDayPos> everyWeekday()
{
    QList<RecurrenceRule::WDayPos> days;
    for (short day = 1; day <= 7; ++day) {
        days.append(RecurrenceRule::WDayPos(0, day));
    }
    return days;
}

// A rule built with setters whose 28,800 constraints never match (BYMONTH 2
// with BYMONTHDAY 30, 31, -30 and -31, at every second 0-4 of every minute):
// every query must still answer within a fixed bound. With a count the first
// query builds the occurrence cache, so the rule is marked dirty before each
// (outside the timing); without one every call walks on its own.
void hostileRule(RecurrenceRule &rule, RecurrenceRule::PeriodType period, int count, const QList<int> &monthDays)
{
    rule.setRecurrenceType(period);
    rule.setStartDt(QDateTime(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC));
    rule.setFrequency(1);
    rule.setDuration(count);
    rule.setBySeconds(range(0, 4));
    rule.setByMinutes(range(0, 59));
    rule.setByHours(range(0, 23));
    rule.setByMonthDays(monthDays);
    rule.setByMonths({ 2 });
}

// With BYMONTHDAY 29 the constraints match on leap days only: none can be
// dropped, and the work budget bounds the walk.
void temporaHostileNextDate(
    benchmark::State &state, RecurrenceRule::PeriodType period, int count, const QList<int> &monthDays)
{
    RecurrenceRule rule;
    hostileRule(rule, period, count, monthDays);
    const QDateTime after(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);
    for (auto _ : state) {
        if (count > 0) {
            state.PauseTiming();
            rule.setDirty();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(rule.getNextDate(after));
    }
}

// Rules at the engine's limits, each asked every query over a bounded window:
// the worst cases of the work budget.
struct HostileShape
{
    const char *name;
    void (*build)(RecurrenceRule &rule);
};

const HostileShape HostileShapes[] = {
    { "LeapDayEverySecondDaily",
        [](RecurrenceRule &rule) { hostileRule(rule, RecurrenceRule::PeriodDaily, 500, { 29 }); } },
    { "EverySecondHourly",
        [](RecurrenceRule &rule) {
            rule.setRecurrenceType(RecurrenceRule::PeriodHourly);
            rule.setStartDt(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
            rule.setFrequency(1);
            rule.setDuration(2000000000);
            rule.setBySeconds(range(0, 59));
            rule.setByMinutes(range(0, 59));
        } },
    { "EveryMinuteOfEveryWeekdayYearly",
        [](RecurrenceRule &rule) {
            rule.setRecurrenceType(RecurrenceRule::PeriodYearly);
            rule.setStartDt(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
            rule.setFrequency(1);
            rule.setByMinutes(range(0, 59));
            rule.setByHours(range(0, 23));
            rule.setByDays(everyWeekday());
        } },
    { "EveryWeekdayByMonthDayYearly",
        [](RecurrenceRule &rule) {
            rule.setRecurrenceType(RecurrenceRule::PeriodYearly);
            rule.setStartDt(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
            rule.setFrequency(1);
            rule.setByMinutes(range(0, 5));
            rule.setByHours(range(0, 23));
            rule.setByMonthDays(range(1, 31));
            rule.setByDays(everyWeekday());
        } },
    // Every interval expanded and nothing selected, for thousands of years in
    // a zone whose conversions past its table go through QTimeZone.
    { "UnselectedDaysLordHowe",
        [](RecurrenceRule &rule) {
            rule.setRecurrenceType(RecurrenceRule::PeriodMonthly);
            rule.setStartDt(QDateTime(QDate(2024, 4, 4), QTime(2, 15, 15), QTimeZone("Australia/Lord_Howe")));
            rule.setFrequency(9);
            rule.setByHours({ 1 });
            rule.setByMonthDays({ 0 });
            rule.setBySetPos({ 46 });
        } },
};

void temporaHostileQueries(benchmark::State &state, const HostileShape &shape)
{
    RecurrenceRule rule;
    shape.build(rule);
    const QDateTime start = rule.startDt();
    const QDateTime later = start.addDays(400);
    for (auto _ : state) {
        state.PauseTiming();
        rule.setDirty();
        state.ResumeTiming();
        switch (state.range(0)) {
        case 0:
            benchmark::DoNotOptimize(rule.getNextDate(later));
            break;
        case 1:
            benchmark::DoNotOptimize(rule.getPreviousDate(later));
            break;
        case 2:
            benchmark::DoNotOptimize(rule.recursOn(later.date(), start.timeZone()));
            break;
        case 3:
            benchmark::DoNotOptimize(rule.recursAt(later));
            break;
        case 4:
            benchmark::DoNotOptimize(rule.recurTimesOn(later.date(), start.timeZone()));
            break;
        case 5:
            benchmark::DoNotOptimize(rule.durationTo(later));
            break;
        default:
            benchmark::DoNotOptimize(rule.timesInInterval(start, later));
            break;
        }
    }
}

// A recurrence whose exception rule is its own rule: every candidate of the
// rule is excluded, one after another, each sought past 28,800 constraints.
void temporaHostileExcluded(benchmark::State &state)
{
    Tempora::Recurrence recurrence;
    const QDateTime start(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC);
    recurrence.setStartDateTime(start, false);
    for (int i = 0; i < 2; ++i) {
        auto *rule = new RecurrenceRule();
        hostileRule(*rule, RecurrenceRule::PeriodDaily, -1, { 31 });
        rule->setByMonths({});
        rule->setBySetPos({ 1 });
        i == 0 ? recurrence.addRRule(rule) : recurrence.addExRule(rule);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(recurrence.getNextDateTime(start));
    }
}

} // namespace

int main(int argc, char **argv)
{
    for (const Case &c : Cases) {
        for (const char *zone : Zones) {
            compare(c, zone);
        }
    }
    for (int startYear : StartYears) {
        for (const Case &c : Cases) {
            for (const char *zone : Zones) {
                compareNextDate(c, zone, startYear);
            }
        }
    }
    std::fflush(stdout);

    for (const Case &c : Cases) {
        for (const char *zone : Zones) {
            const std::string suffix = std::string(c.name) + "/" + zone;
            benchmark::RegisterBenchmark(("Expand/Tempora/" + suffix).c_str(), temporaExpansion, c, zone);
            benchmark::RegisterBenchmark(("Expand/Libical/" + suffix).c_str(), libicalExpansion, c, zone);
        }
    }
    for (int startYear : StartYears) {
        for (const Case &c : Cases) {
            for (const char *zone : Zones) {
                const std::string suffix = std::to_string(startYear + 20) + "/" + c.name + "/" + zone;
                benchmark::RegisterBenchmark(
                    ("NextDate/Tempora/" + suffix).c_str(), temporaNextDate, c, zone, startYear);
                benchmark::RegisterBenchmark(
                    ("NextDate/Libical/" + suffix).c_str(), libicalNextDate, c, zone, startYear);
            }
        }
    }
    const struct
    {
        const char *name;
        RecurrenceRule::PeriodType period;
        int count;
    } hostile[] = {
        { "Monthly", RecurrenceRule::PeriodMonthly, 500 },
        { "Yearly", RecurrenceRule::PeriodYearly, 500 },
        { "Daily", RecurrenceRule::PeriodDaily, 500 },
        { "DailyEndless", RecurrenceRule::PeriodDaily, -1 },
    };
    // Fixed: the rebuild outside the timing costs far more than a fast query.
    constexpr int HostileIterations = 20;
    const QList<int> never { 30, 31, -30, -31 };
    const QList<int> leapDay { 29 };
    for (const auto &h : hostile) {
        benchmark::RegisterBenchmark((std::string("HostileNextDate/Tempora/Feb30/") + h.name).c_str(),
            temporaHostileNextDate, h.period, h.count, never)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(HostileIterations);
        benchmark::RegisterBenchmark((std::string("HostileNextDate/Tempora/Feb29/") + h.name).c_str(),
            temporaHostileNextDate, h.period, h.count, leapDay)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(HostileIterations);
    }
    for (const HostileShape &shape : HostileShapes) {
        benchmark::RegisterBenchmark(
            (std::string("HostileQueries/Tempora/") + shape.name).c_str(), temporaHostileQueries, shape)
            ->DenseRange(0, 6)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    benchmark::RegisterBenchmark("HostileExcluded/Tempora", temporaHostileExcluded)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    icaltimezone_free_builtin_timezones();
    return 0;
}
