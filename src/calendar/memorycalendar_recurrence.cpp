#include "calendar/memorycalendar_p.h"

#include <tempora/event.h>

#include <algorithm>

namespace Tempora {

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

QDateTime endOfDay(const QDate &date, const QTimeZone &zone)
{
    return QDateTime(date, QTime(23, 59, 59, 999), zone);
}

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
        window.instants.push_back(msecs(occurrence));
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
        rulesOnly = rulesOnly && msecs(rule->startDt()) == msecs(start) && start.isValid();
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
                window.instants.push_back(msecs(atStartTime));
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

DaySpan daySpanOf(const QDate &date, const QTimeZone &zone)
{
    const QDateTime start(date, QTime(0, 0), zone);
    const QDateTime end(date.addDays(1), QTime(0, 0), zone);
    if (start.isValid() && end.isValid() && start.time() == QTime(0, 0) && end.time() == QTime(0, 0)) {
        return { msecs(start), msecs(end), true };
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
    // No occurrence, recurrence date or date-time lies before the start or
    // after the end (when there is one); a day in any zone lies within
    // AnyZoneDays of the same UTC day.
    if ((cursor.startMs != NoTime && utcDayStart(lastDay + AnyZoneDays) < cursor.startMs)
        || (cursor.endMs != NoTime && utcDayStart(firstDay - AnyZoneDays) > cursor.endMs)) {
        return Occurrence::None;
    }
    const qint64 low = span.start - SlackMs;
    const qint64 high = span.end + SlackMs;
    const qint64 from = std::min(firstDay, utcDayOf(low)) - 1;
    const qint64 to = std::max(lastDay, utcDayOf(high)) + 1;
    // The record's window, with the cursor started afresh when the window is
    // not the one the cursor describes (the alarm queries move it too).
    const auto window = [&]() -> const OccurrenceWindow & {
        const OccurrenceWindow *seen = cursor.window;
        if (seen && seen->firstDay == cursor.firstDay && seen->lastDay == cursor.lastDay && seen->firstDay <= from
            && seen->lastDay >= to) {
            return *seen;
        }
        const OccurrenceWindow &listed = occurrences(stored, from, to);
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
    };
    if (from < cursor.firstDay || to > cursor.lastDay) {
        window();
    }
    if (!cursor.complete) {
        return Occurrence::Possible;
    }
    const auto findDay = [&]() {
        if (cursor.dayFrom > firstDay || cursor.nextDay < firstDay) {
            const OccurrenceWindow &listed = window();
            const auto next = std::lower_bound(listed.days.begin(), listed.days.end(), firstDay);
            cursor.dayFrom = firstDay;
            cursor.nextDay = next == listed.days.end() ? std::numeric_limits<qint64>::max() : *next;
        }
    };
    if (cursor.allDay && cursor.rulesOnly && firstDay == lastDay) {
        // The rules answer for the date in the recurrence's zone.
        findDay();
        if (!cursor.complete) {
            return Occurrence::Possible;
        }
        if (cursor.nextDay == firstDay) {
            return Occurrence::Certain;
        }
        return cursor.startDay == firstDay ? Occurrence::Possible : Occurrence::None;
    }
    if (cursor.instantFrom > low || cursor.nextInstant < low) {
        const OccurrenceWindow &listed = window();
        if (!cursor.complete) {
            return Occurrence::Possible;
        }
        const auto next = std::lower_bound(listed.instants.begin(), listed.instants.end(), low);
        cursor.instantFrom = low;
        cursor.nextInstant = next == listed.instants.end() ? std::numeric_limits<qint64>::max() : *next;
    }
    if (cursor.nextInstant <= high) {
        const bool inside
            = span.exact && cursor.nextInstant >= span.start + SlackMs && cursor.nextInstant < span.end - SlackMs;
        return inside && cursor.rulesOnly && !cursor.allDay ? Occurrence::Certain : Occurrence::Possible;
    }
    findDay();
    if (!cursor.complete || cursor.nextDay <= lastDay) {
        return Occurrence::Possible;
    }
    // The start counts on its own date, and as the first occurrence.
    const bool start = (cursor.startDay >= firstDay && cursor.startDay <= lastDay)
        || (cursor.startMs != NoTime && cursor.startMs >= low && cursor.startMs <= high);
    return start ? Occurrence::Possible : Occurrence::None;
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
    stored.recurrenceStartMs = msecs(start);
    // The recurrence reads the start's date even when the start is not a
    // valid time (a time that its zone skips).
    stored.recurrenceStartDay = start.date().isValid() ? start.date().toJulianDay() : NoTime;
    stored.recurrenceEndMs = msecs(end);
    stored.recurrenceEndDate = end.isValid() ? end.date() : QDate();
    stored.recurrenceDuration = recurrence->duration();
    stored.boundsKnown = true;
}

// Without the inclusive flag an event counts from its start to its end (a
// recurring one to the last day of its recurrence, an endless one for ever);
// with it, it must start and end within the range, which an endless one never
// does. The end of a recurrence is compared by date first, so that its
// date-time is built only when the date does not decide.
bool MemoryCalendarPrivate::eventInRange(const Event &event, const StoredIncidence &stored, const QDateTime &st,
    const QDateTime &nd, const QTimeZone &zone, bool inclusive) const
{
    const QDateTime start = event.dtStart();
    if (nd.isValid() && start > nd) {
        return false;
    }
    if (inclusive && st.isValid() && start < st) {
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
        if (!endDate.isValid() || (st.isValid() && endDate < st.date())
            || (inclusive && nd.isValid() && endDate > nd.date())) {
            return false;
        }
        end = endOfDay(endDate, zone);
        if (!end.isValid()) {
            return false;
        }
    } else {
        end = event.dtEnd();
    }
    if (st.isValid() && end < st) {
        return false;
    }
    return !(inclusive && nd.isValid() && end > nd);
}

bool MemoryCalendarPrivate::recordedInRange(const StoredIncidence &stored, qint64 startMs, qint64 endMs,
    RecurrenceCursor *cursor, const EventRange &range) const
{
    if (startMs == NoTime || (!cursor && endMs == NoTime)) {
        return eventInRange(
            static_cast<const Event &>(*stored.incidence), stored, range.st, range.nd, range.zone, range.inclusive);
    }
    if (startMs > range.ndMs || (range.inclusive && startMs < range.stMs)) {
        return false;
    }
    if (!cursor) {
        return !(endMs < range.stMs || (range.inclusive && endMs > range.ndMs));
    }
    fillBounds(stored, *cursor);
    if (cursor->duration == -1) {
        return !range.inclusive;
    }
    // The recurrence counts up to its last day taken whole in the zone.
    const qint64 endDay = cursor->endDay;
    if (endDay == NoTime || endDay < range.st.date().toJulianDay()
        || (range.inclusive && endDay > range.nd.date().toJulianDay())) {
        return false;
    }
    const QDateTime end = endOfDay(QDate::fromJulianDay(endDay), range.zone);
    if (!end.isValid()) {
        return false;
    }
    const qint64 lastMs = msecs(end);
    return !(lastMs < range.stMs || (range.inclusive && lastMs > range.ndMs));
}

bool MemoryCalendarPrivate::recurrenceReaches(
    const StoredIncidence &stored, const QDateTime &st, const QTimeZone &zone) const
{
    if (!stored.boundsKnown) {
        computeBounds(stored);
    }
    if (stored.recurrenceDuration == -1) {
        return true;
    }
    const QDate endDate = stored.recurrenceEndDate;
    if (!endDate.isValid() || (st.isValid() && endDate < st.date())) {
        return false;
    }
    const QDateTime end = endOfDay(endDate, zone);
    return end.isValid() && !(st.isValid() && end < st);
}

} // namespace Tempora
