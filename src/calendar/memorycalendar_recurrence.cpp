#include "calendar/memorycalendar_p.h"

#include <tempora/event.h>

#include <algorithm>

namespace Tempora {

using namespace MemoryStore;

namespace {

// A date seen in any zone lies within this many days of the same instant's
// date in UTC, and its midnight within this much of UTC midnight.
constexpr qint64 AnyZoneDays = 2;
constexpr qint64 AnyZoneMs = 16 * 3600000;
// How far the engine's reading of a day's midnights may lie from ours across
// a DST change.
constexpr qint64 SlackMs = 2 * 3600000;

// Days listed in a window beyond those asked, so that the following queries
// of a month view (six weeks from its first day) find them listed already;
// listing costs the engine about as much per occurrence as per call, so a
// wider window makes the first view slower than it spares later ones.
constexpr qint64 WindowDaysBefore = 7;
constexpr qint64 WindowDaysAfter = 56;
// A rule with more occurrences than this in one window is not listed; the
// recurrence is then asked about every day.
constexpr int MaxListedOccurrences = 5000;
// Alarm queries whose occurrences of interest spread further than this ask
// the recurrence directly.
constexpr qint64 MaxListedAlarmSpan = 400 * MSecsPerDay;

// Rules whose occurrences in a window of a few months are listed within the
// engine's work limits: hourly or coarser, with a frequency.
bool listable(const RecurrenceRule &rule)
{
    return rule.frequency() >= 1 && rule.recurrenceType() >= RecurrenceRule::PeriodHourly;
}

void fillWindow(OccurrenceWindow &window, const Recurrence &recurrence, qint64 firstDay, qint64 lastDay)
{
    window.firstDay = firstDay;
    window.lastDay = lastDay;
    window.complete = false;
    window.instants.clear();
    window.days.clear();
    const QDateTime from(QDate::fromJulianDay(firstDay), QTime(0, 0), Qt::UTC);
    const QDateTime to = QDateTime(QDate::fromJulianDay(lastDay + 1), QTime(0, 0), Qt::UTC).addMSecs(-1);
    const auto add = [&window](const QDateTime &occurrence) {
        window.instants.push_back(msecsOf(occurrence));
        window.days.push_back(occurrence.date().toJulianDay());
    };
    const QDateTime start = recurrence.startDateTime();
    const QList<RecurrenceRule *> rules = recurrence.rRules();
    bool rulesOnly = recurrence.exRules().isEmpty() && recurrence.exDates().isEmpty()
        && recurrence.exDateTimes().isEmpty() && recurrence.rDates().isEmpty() && recurrence.rDateTimes().isEmpty();
    for (const RecurrenceRule *rule : rules) {
        if (!listable(*rule)) {
            return;
        }
        rulesOnly = rulesOnly && msecsOf(rule->startDt()) == msecsOf(start) && start.isValid();
        const QList<QDateTime> times = rule->timesInInterval(from, to);
        if (times.size() > MaxListedOccurrences) {
            return;
        }
        for (const QDateTime &occurrence : times) {
            if (!occurrence.isValid()) {
                return; // the rule's occurrences are not all known
            }
            add(occurrence);
        }
    }
    const QList<QDateTime> dateTimes = recurrence.rDateTimes();
    for (const QDateTime &dateTime : dateTimes) {
        if (dateTime.isValid() && !(dateTime < from) && !(to < dateTime)) {
            add(dateTime);
        }
    }
    const QList<QDate> dates = recurrence.rDates();
    for (const QDate &date : dates) {
        const qint64 day = date.toJulianDay();
        if (day >= firstDay - 1 && day <= lastDay + 1) {
            window.days.push_back(day);
            QDateTime atStartTime = start;
            atStartTime.setDate(date);
            if (atStartTime.isValid()) {
                window.instants.push_back(msecsOf(atStartTime));
            }
        }
    }
    std::sort(window.instants.begin(), window.instants.end());
    std::sort(window.days.begin(), window.days.end());
    window.complete = true;
    window.rulesOnly = rulesOnly;
    window.allDay = recurrence.allDay();
}

} // namespace

DaySpan MemoryStore::daySpanOf(const QDate &date, const QTimeZone &zone)
{
    const QDateTime start(date, QTime(0, 0), zone);
    const QDateTime end(date.addDays(1), QTime(0, 0), zone);
    if (start.isValid() && end.isValid() && start.time() == QTime(0, 0) && end.time() == QTime(0, 0)) {
        return { msecsOf(start), msecsOf(end), true };
    }
    const qint64 day = date.toJulianDay();
    return { utcDayStart(day) - AnyZoneMs, utcDayStart(day + 1) + AnyZoneMs, false };
}

DaySpans::DaySpans(const QDate &date, const QTimeZone &zone)
    : m_date(date)
    , m_zone(zone)
{
}

DaySpan DaySpans::back(qint64 days) const
{
    if (days < 0 || days >= Kept) {
        return daySpanOf(m_date.addDays(-days), m_zone);
    }
    if (!m_known[size_t(days)]) {
        m_spans[size_t(days)] = daySpanOf(m_date.addDays(-days), m_zone);
        m_known[size_t(days)] = true;
    }
    return m_spans[size_t(days)];
}

const OccurrenceWindow &MemoryCalendarPrivate::occurrences(
    const StoredIncidence &stored, qint64 firstDay, qint64 lastDay) const
{
    OccurrenceWindow *window = stored.window.get();
    if (window && window->firstDay <= firstDay && window->lastDay >= lastDay) {
        return *window;
    }
    if (!window) {
        stored.window = std::make_unique<OccurrenceWindow>();
        window = stored.window.get();
    }
    fillWindow(*window, *stored.incidence->recurrence(), firstDay - WindowDaysBefore, lastDay + WindowDaysAfter);
    return *window;
}

namespace {

// The recurrence surely has no occurrence on the days: they lie before its
// start or after its end (when it has one). A day in any zone lies within
// AnyZoneDays of the same UTC day.
bool outsideRecurrence(const RecurrenceCursor &cursor, qint64 firstDay, qint64 lastDay)
{
    return (cursor.startMs != NoTime && utcDayStart(lastDay + AnyZoneDays) < cursor.startMs)
        || (cursor.endMs != NoTime && utcDayStart(firstDay - AnyZoneDays) > cursor.endMs);
}

// The instants and UTC days to search for the days asked, whose time a span
// gives: the span widened by the engine's slack, and the listed days that
// cover it with a day to spare on either side.
ListedSearch listedSearch(qint64 firstDay, qint64 lastDay, const DaySpan &span)
{
    ListedSearch search;
    search.low = span.start - SlackMs;
    search.high = span.end + SlackMs;
    search.fromDay = std::min(firstDay, utcDayOf(search.low)) - 1;
    search.toDay = std::max(lastDay, utcDayOf(search.high)) + 1;
    return search;
}

// A listed instant within the search: a sure occurrence when it lies well
// inside an exactly known day and the recurrence's timed rules answer for it.
Occurrence listedInstantOccurrence(const RecurrenceCursor &cursor, const DaySpan &span)
{
    const bool inside
        = span.exact && cursor.nextInstant >= span.start + SlackMs && cursor.nextInstant < span.end - SlackMs;
    return inside && cursor.rulesOnly && !cursor.allDay ? Occurrence::Certain : Occurrence::Possible;
}

// The start counts on its own date, and as the first occurrence.
bool startWithin(const RecurrenceCursor &cursor, qint64 firstDay, qint64 lastDay, const ListedSearch &search)
{
    return (cursor.startDay >= firstDay && cursor.startDay <= lastDay)
        || (cursor.startMs != NoTime && cursor.startMs >= search.low && cursor.startMs <= search.high);
}

} // namespace

// The record's window, with the cursor started afresh when the window is not
// the one the cursor describes (the alarm queries move it too).
const OccurrenceWindow &MemoryCalendarPrivate::cursorWindow(
    const StoredIncidence &stored, RecurrenceCursor &cursor, const ListedSearch &search) const
{
    const OccurrenceWindow *seen = cursor.window;
    if (seen && seen->firstDay == cursor.firstDay && seen->lastDay == cursor.lastDay && seen->firstDay <= search.fromDay
        && seen->lastDay >= search.toDay) {
        return *seen;
    }
    const OccurrenceWindow &listed = occurrences(stored, search.fromDay, search.toDay);
    cursor.window = &listed;
    if (listed.firstDay != cursor.firstDay || listed.lastDay != cursor.lastDay) {
        cursor.firstDay = listed.firstDay;
        cursor.lastDay = listed.lastDay;
        cursor.complete = listed.complete;
        cursor.rulesOnly = listed.rulesOnly;
        cursor.allDay = listed.allDay;
        cursor.instantFrom = cursor.dayFrom = std::numeric_limits<qint64>::max();
    }
    return listed;
}

// Moves the cursor's next listed date to the first one from day on, unless it
// is known already.
void MemoryCalendarPrivate::seekListedDay(
    const StoredIncidence &stored, RecurrenceCursor &cursor, qint64 day, const ListedSearch &search) const
{
    if (cursor.dayFrom <= day && cursor.nextDay >= day) {
        return;
    }
    const OccurrenceWindow &listed = cursorWindow(stored, cursor, search);
    const auto next = std::lower_bound(listed.days.begin(), listed.days.end(), day);
    cursor.dayFrom = day;
    cursor.nextDay = next == listed.days.end() ? std::numeric_limits<qint64>::max() : *next;
}

// Moves the cursor's next listed instant to the first one from the search's
// low end on, unless it is known already; false when the window it needed
// could not be listed in full.
bool MemoryCalendarPrivate::seekListedInstant(
    const StoredIncidence &stored, RecurrenceCursor &cursor, const ListedSearch &search) const
{
    if (cursor.instantFrom <= search.low && cursor.nextInstant >= search.low) {
        return true;
    }
    const OccurrenceWindow &listed = cursorWindow(stored, cursor, search);
    if (!cursor.complete) {
        return false;
    }
    const auto next = std::lower_bound(listed.instants.begin(), listed.instants.end(), search.low);
    cursor.instantFrom = search.low;
    cursor.nextInstant = next == listed.instants.end() ? std::numeric_limits<qint64>::max() : *next;
    return true;
}

// Every occurrence the recurrence can have on a day seen in some zone is
// either an occurrence of a rule within the day's span of time, a recurrence
// date-time there, the start, or falls on that date in the recurrence's own
// zone (the start's date, a recurrence date, the date of an all-day rule's
// occurrence). When none of these lies there (with a margin for the engine's
// own reading of the day's midnights), the day has none. When the recurrence
// has nothing but timed rules, an occurrence of a rule well inside the day
// is one the recurrence answers for. The cursor remembers the next listed
// instant and date after the last day asked, so that a walk over consecutive
// days looks at the listed occurrences only when it reaches one.
Occurrence MemoryCalendarPrivate::occursOn(
    const StoredIncidence &stored, RecurrenceCursor &cursor, qint64 firstDay, qint64 lastDay, const DaySpan &span) const
{
    fillBounds(stored, cursor);
    if (outsideRecurrence(cursor, firstDay, lastDay)) {
        return Occurrence::None;
    }
    const ListedSearch search = listedSearch(firstDay, lastDay, span);
    if (search.fromDay < cursor.firstDay || search.toDay > cursor.lastDay) {
        cursorWindow(stored, cursor, search);
    }
    if (!cursor.complete) {
        return Occurrence::Possible;
    }
    if (cursor.allDay && cursor.rulesOnly && firstDay == lastDay) {
        return allDayRulesOn(stored, cursor, firstDay, search);
    }
    if (!seekListedInstant(stored, cursor, search)) {
        return Occurrence::Possible;
    }
    if (cursor.nextInstant <= search.high) {
        return listedInstantOccurrence(cursor, span);
    }
    seekListedDay(stored, cursor, firstDay, search);
    if (!cursor.complete || cursor.nextDay <= lastDay) {
        return Occurrence::Possible;
    }
    return startWithin(cursor, firstDay, lastDay, search) ? Occurrence::Possible : Occurrence::None;
}

// All-day rules alone answer for the date in the recurrence's zone; the
// start's own date is left to the recurrence.
Occurrence MemoryCalendarPrivate::allDayRulesOn(
    const StoredIncidence &stored, RecurrenceCursor &cursor, qint64 day, const ListedSearch &search) const
{
    seekListedDay(stored, cursor, day, search);
    if (!cursor.complete) {
        return Occurrence::Possible;
    }
    if (cursor.nextDay == day) {
        return Occurrence::Certain;
    }
    return cursor.startDay == day ? Occurrence::Possible : Occurrence::None;
}

bool MemoryCalendarPrivate::mayFireBetween(const StoredIncidence &stored, qint64 from, qint64 to) const
{
    if (to - from > MaxListedAlarmSpan) {
        return true;
    }
    const OccurrenceWindow &listed = occurrences(stored, utcDayOf(from) - 1, utcDayOf(to) + 1);
    if (!listed.complete) {
        return true;
    }
    if (!stored.boundsKnown) {
        computeBounds(stored);
    }
    if (stored.recurrenceStartMs != NoTime && stored.recurrenceStartMs >= from && stored.recurrenceStartMs <= to) {
        return true; // the start is the first occurrence
    }
    const auto next = std::lower_bound(listed.instants.begin(), listed.instants.end(), from);
    return next != listed.instants.end() && *next <= to;
}

void MemoryCalendarPrivate::fillBounds(const StoredIncidence &stored, RecurrenceCursor &cursor) const
{
    if (cursor.boundsKnown) {
        return;
    }
    if (!stored.boundsKnown) {
        computeBounds(stored);
    }
    cursor.startMs = stored.recurrenceStartMs;
    cursor.startDay = stored.recurrenceStartDay;
    cursor.endMs = stored.recurrenceEndMs;
    cursor.endDay = stored.recurrenceEndDate.isValid() ? stored.recurrenceEndDate.toJulianDay() : NoTime;
    cursor.duration = stored.recurrenceDuration;
    cursor.boundsKnown = true;
}

// Fills the record's cache, from filing or from a const query.
void MemoryCalendarPrivate::computeBounds(const StoredIncidence &stored) const
{
    const Recurrence *recurrence = stored.incidence->recurrence();
    const QDateTime end = recurrence->endDateTime();
    const QDateTime start = recurrence->startDateTime();
    stored.recurrenceStartMs = msecsOf(start);
    // The recurrence reads the start's date even when the start is not a
    // valid time (a time that its zone skips).
    stored.recurrenceStartDay = start.date().isValid() ? start.date().toJulianDay() : NoTime;
    stored.recurrenceEndMs = msecsOf(end);
    stored.recurrenceEndDate = end.isValid() ? end.date() : QDate();
    stored.recurrenceDuration = recurrence->duration();
    stored.boundsKnown = true;
}

// Without the inclusive flag an event counts from its start to its end (a
// recurring one to the last day of its recurrence, an endless one for ever);
// with it, it must start and end within the range, which an endless one never
// does. The end of a recurrence is compared by date first, so that its
// date-time is built only when the date does not decide.
bool MemoryCalendarPrivate::eventInRange(const Event &event, const StoredIncidence &stored, const QDateTime &rangeStart,
    const QDateTime &rangeEnd, const QTimeZone &zone, bool inclusive) const
{
    const QDateTime start = event.dtStart();
    if (event.allDay() && !event.recurs()) {
        return datesInRange(start.date(), event.dtEnd().date(), rangeStart, rangeEnd, inclusive);
    }
    if (!startsByRangeEnd(start, event.allDay(), rangeEnd)) {
        return false;
    }
    if (inclusive && rangeStart.isValid() && (event.allDay() ? start.date() < rangeStart.date() : start < rangeStart)) {
        return false;
    }
    QDateTime end;
    if (event.recurs()) {
        if (!stored.boundsKnown) {
            computeBounds(stored);
        }
        if (stored.recurrenceDuration == -1) {
            return !inclusive;
        }
        const QDate endDate = stored.recurrenceEndDate;
        if (!endDate.isValid() || (rangeStart.isValid() && endDate < rangeStart.date())
            || (inclusive && rangeEnd.isValid() && endDate > rangeEnd.date())) {
            return false;
        }
        end = lastMillisecondOf(endDate, zone);
        if (!end.isValid()) {
            return false;
        }
    } else {
        end = event.dtEnd();
    }
    if (rangeStart.isValid() && end < rangeStart) {
        return false;
    }
    return !(inclusive && rangeEnd.isValid() && end > rangeEnd);
}

bool MemoryCalendarPrivate::recordedInRange(const StoredIncidence &stored, qint64 startMs, qint64 endMs,
    RecurrenceCursor *cursor, const EventRange &range) const
{
    if (stored.allDay || startMs == NoTime || (!cursor && endMs == NoTime)) {
        return eventInRange(
            static_cast<const Event &>(*stored.incidence), stored, range.start, range.end, range.zone, range.inclusive);
    }
    if (startMs > range.endMs || (range.inclusive && startMs < range.startMs)) {
        return false;
    }
    if (!cursor) {
        return !(endMs < range.startMs || (range.inclusive && endMs > range.endMs));
    }
    fillBounds(stored, *cursor);
    if (cursor->duration == -1) {
        return !range.inclusive;
    }
    // The recurrence counts up to its last day taken whole in the zone.
    const qint64 endDay = cursor->endDay;
    if (endDay == NoTime || endDay < range.start.date().toJulianDay()
        || (range.inclusive && endDay > range.end.date().toJulianDay())) {
        return false;
    }
    const QDateTime end = lastMillisecondOf(QDate::fromJulianDay(endDay), range.zone);
    if (!end.isValid()) {
        return false;
    }
    const qint64 lastMs = msecsOf(end);
    return !(lastMs < range.startMs || (range.inclusive && lastMs > range.endMs));
}

bool MemoryCalendarPrivate::recurrenceReaches(
    const StoredIncidence &stored, const QDateTime &rangeStart, const QTimeZone &zone) const
{
    if (!stored.boundsKnown) {
        computeBounds(stored);
    }
    if (stored.recurrenceDuration == -1) {
        return true;
    }
    const QDate endDate = stored.recurrenceEndDate;
    if (!endDate.isValid() || (rangeStart.isValid() && endDate < rangeStart.date())) {
        return false;
    }
    const QDateTime end = lastMillisecondOf(endDate, zone);
    return end.isValid() && !(rangeStart.isValid() && end < rangeStart);
}

} // namespace Tempora
