#ifndef TEMPORA_MEMORYCALENDAR_P_H
#define TEMPORA_MEMORYCALENDAR_P_H

#include <tempora/memorycalendar.h>

#include "time/datetimemath_p.h"

#include <QDate>
#include <QHash>
#include <QMultiHash>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QTimeZone>

#include <array>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Tempora {

// The records and indices of the in-memory calendar. Times are kept as
// milliseconds since the epoch (DateTimeMath::NoTime for none), days as
// Julian day numbers.
namespace MemoryStore {

using DateTimeMath::lastMillisecondOf;
using DateTimeMath::msecsOf;
using DateTimeMath::MSecsPerDay;
using DateTimeMath::NoTime;
using DateTimeMath::utcDayOf;
using DateTimeMath::utcDayStart;

struct StoredIncidence;

// Incidences filed by a day (Julian day number), ordered, so that both one
// date and a range of dates are found without a scan. Days are few against
// incidences; the entries of one day are kept in a vector.
using DateIndex = std::map<qint64, std::vector<StoredIncidence *>>;

// A non-recurring incidence with alarms and the span of their firings
// (milliseconds since the epoch).
struct AlarmEntry
{
    qint64 first;
    qint64 last;
    StoredIncidence *stored;
};
// Those entries by the UTC day of their first firing.
using AlarmIndex = std::map<qint64, std::vector<AlarmEntry>>;
// The calendar keeps one alarm index for events and one for to-dos.
inline size_t alarmIndexOf(IncidenceBase::IncidenceType type)
{
    return type == IncidenceBase::TypeEvent ? 0 : 1;
}

// The date on which a date-time of an incidence lies, seen in zone: an
// all-day incidence keeps its own dates in every zone; only timed ones are
// converted.
inline QDate dateIn(const QDateTime &dateTime, bool allDay, const QTimeZone &zone)
{
    return allDay ? dateTime.date() : dateTime.toTimeZone(zone).date();
}

// Whether an incidence starting at start does so by the end of the range; an
// all-day one by its own date.
inline bool startsByRangeEnd(const QDateTime &start, bool allDay, const QDateTime &rangeEnd)
{
    return !rangeEnd.isValid() || (allDay ? start.date() <= rangeEnd.date() : start <= rangeEnd);
}

// Whether the dates from first to last, those of an all-day incidence, overlap
// the range (with inclusive, lie within it); the range's bounds are read as the
// dates they fall on in the range's zone.
inline bool datesInRange(
    const QDate &first, const QDate &last, const QDateTime &rangeStart, const QDateTime &rangeEnd, bool inclusive)
{
    if (rangeEnd.isValid() && (first > rangeEnd.date() || (inclusive && last > rangeEnd.date()))) {
        return false;
    }
    return !(rangeStart.isValid() && (last < rangeStart.date() || (inclusive && first < rangeStart.date())));
}

// The groups of incidences that the date and alarm queries must examine one
// by one, kept apart so that the queries do not walk the whole calendar.
enum CandidateSet {
    RecurringEvents,
    RecurringTodos,
    MultiDayEvents, // multi-day events that do not recur
    UndatedEvents, // events that neither recur, span several days nor have a date entry
    RecurringAlarmedEvents,
    RecurringAlarmedTodos,
    WideAlarmedEvents, // non-recurring events whose alarm firings cannot be placed in the alarm index
    WideAlarmedTodos,
    CandidateSetCount,
};

// The occurrences a recurrence may have within a span of days, as listed by
// its rules, dates and date-times with no exception taken away: with the
// start, every true occurrence is among them. The date queries ask the
// recurrence itself only about days on which one of these falls.
struct OccurrenceWindow
{
    qint64 firstDay = 0; // UTC days covered, as Julian day numbers
    qint64 lastDay = -1;
    bool complete = false; // false: the rules could not be listed in full
    // The recurrence has nothing but rules starting at its own start: an
    // occurrence listed well inside a day (timed), or on the date (all-day),
    // then answers for the day.
    bool rulesOnly = false;
    bool allDay = false;
    std::vector<qint64> instants; // milliseconds since the epoch, ascending
    std::vector<qint64> days; // their dates in the recurrence's own zone, ascending
};

// Non-recurring incidences whose alarm firings spread over more than this go
// to a group that every alarm query asks, so that the alarm index can be
// searched from a fixed distance before the range.
constexpr qint64 MaxIndexedAlarmSpan = 7 * MSecsPerDay;

// The time a date takes in a zone: from its midnight up to (excluding) the
// next, in milliseconds since the epoch. Not exact when it only bounds that
// time (several days, or a date whose midnight the zone skips).
struct DaySpan
{
    qint64 start;
    qint64 end;
    bool exact;
};

// The span of one date in a zone; only bounded (by the UTC day with sixteen
// hours on either side) when the zone skips one of its midnights.
DaySpan daySpanOf(const QDate &date, const QTimeZone &zone);

// The spans of a date and of the days before it in a zone, the first few
// worked out once per query when first needed.
class DaySpans
{
public:
    DaySpans(const QDate &date, const QTimeZone &zone);
    // The span of the date days before the asked one (days from 0).
    DaySpan back(qint64 days) const;

private:
    static constexpr int Kept = 16;
    QDate m_date;
    QTimeZone m_zone;
    mutable std::array<DaySpan, Kept> m_spans;
    mutable std::array<bool, Kept> m_known {};
};

// What the listed occurrences tell of a day: no occurrence, surely one, or
// the recurrence itself must be asked.
enum class Occurrence {
    None,
    Certain,
    Possible,
};

// Where the date queries search a recurrence's listed occurrences for some
// days: instants from low to high (milliseconds since the epoch), dates from
// fromDay to toDay (Julian days).
struct ListedSearch
{
    qint64 low;
    qint64 high;
    qint64 fromDay;
    qint64 toDay;
};

// An alarm query: the range asked (both valid, or both ignored), its ends in
// milliseconds since the epoch, and the alarms found so far.
struct AlarmQuery
{
    const QDateTime &from;
    const QDateTime &to;
    qint64 fromMs;
    qint64 toMs;
    QVector<QSharedPointer<Alarm>> &result;
};

// A range of days asked of the range query, with its ends in milliseconds
// since the epoch (both valid).
struct EventRange
{
    QDateTime start;
    QDateTime end;
    qint64 startMs;
    qint64 endMs;
    QTimeZone zone;
    bool inclusive;
};

// One stored incidence and everything the calendar recorded about it when it
// last filed it. The records keep the calendar's own view: where the
// incidence's entries are, so that they are removed exactly even when the
// incidence changed in between, and a few times in milliseconds since the
// epoch for quick refusals in the queries (NoTime where unknown).
struct StoredIncidence
{
    QSharedPointer<Incidence> incidence;
    IncidenceBase::IncidenceType type = IncidenceBase::TypeEvent;
    QString uid; // key of its uid-index entry
    bool hasRecurrenceId = false; // as recorded in that entry
    qint64 recurrenceIdMs = NoTime;
    QString identifier; // instance identifier it was filed under

    bool dated = false;
    qint64 dateKey = 0; // the day of its date entry
    bool alarmTimed = false;
    qint64 alarmKey = 0; // the day of its alarm entry
    std::array<int, CandidateSetCount> slots;

    // Events: start and end, whether they span several days and the number
    // of days from the date of the start to that of the end.
    qint64 startMs = NoTime;
    qint64 endMs = NoTime;
    bool multiDay = false;
    qint64 multiDayLength = 0;
    bool allDay = false; // its dates are compared as dates, not instants
    // Recurring incidences with alarms: the earliest first trigger, and how
    // far from an occurrence's start its firings can lie, at the earliest and
    // at the latest (NoTime: unknown, so the incidence is always asked).
    qint64 firstTriggerMs = NoTime;
    qint64 firingLeadMs = NoTime;
    qint64 firingReachMs = NoTime;

    // Recurring incidences: the span of the recurrence, computed whenever the
    // incidence is filed (and by queries, should it be missing).
    mutable bool boundsKnown = false;
    mutable qint64 recurrenceStartMs = NoTime;
    mutable qint64 recurrenceStartDay = NoTime; // the start's date in its own zone
    mutable qint64 recurrenceEndMs = NoTime; // NoTime: no computable end
    mutable QDate recurrenceEndDate; // the recurrence's endDate()
    mutable int recurrenceDuration = 0; // the recurrence's duration()
    mutable std::unique_ptr<OccurrenceWindow> window; // filled by the date queries

    StoredIncidence() { slots.fill(-1); }
};

// What a date query last learnt about a recurring incidence, kept beside the
// set's walk so that an incidence without an occurrence near the asked day is
// passed over without touching the incidence or its listed occurrences.
struct RecurrenceCursor
{
    // Copied from the record when it joins the set.
    bool multiDay = false;
    qint64 multiDayLength = 0;
    qint64 eventStartMs = NoTime;
    qint64 eventEndMs = NoTime;
    // The record's window as last looked at; it lives as long as the cursor
    // (a record that is filed again joins its sets with new cursors).
    const OccurrenceWindow *window = nullptr;

    bool boundsKnown = false;
    qint64 startMs = NoTime; // the recurrence's bounds, as in the record
    qint64 startDay = NoTime;
    qint64 endMs = NoTime;
    qint64 endDay = NoTime; // the recurrence's endDate(), as a Julian day
    int duration = 0;
    qint64 firstDay = 0; // the days of the record's occurrence window
    qint64 lastDay = -1;
    bool complete = false;
    bool rulesOnly = false;
    bool allDay = false;
    // No listed instant lies from instantFrom up to (excluding) nextInstant,
    // and no listed date from dayFrom up to nextDay.
    qint64 instantFrom = std::numeric_limits<qint64>::max();
    qint64 nextInstant = 0;
    qint64 dayFrom = std::numeric_limits<qint64>::max();
    qint64 nextDay = 0;
};

// A set of records in a vector: constant-time insertion and removal (each
// record knows its slot), and a compact walk; sets of recurring incidences
// keep a cursor per record alongside.
class RecordSet
{
public:
    explicit RecordSet(CandidateSet id = RecurringEvents)
        : m_id(id)
    {
    }
    void setId(CandidateSet id, bool withCursors)
    {
        m_id = id;
        m_withCursors = withCursors;
    }
    void insert(StoredIncidence *stored);
    void remove(StoredIncidence *stored);
    void clear();
    const std::vector<StoredIncidence *> &items() const { return m_items; }
    // Filled by const queries.
    RecurrenceCursor &cursor(size_t index) const { return m_cursors[index]; }

private:
    CandidateSet m_id;
    bool m_withCursors = false;
    std::vector<StoredIncidence *> m_items;
    mutable std::vector<RecurrenceCursor> m_cursors;
};

// One entry of the uid index, with the recurrence id recorded when it was
// filed, so that a walk of a uid's entries passes over those that cannot
// answer without looking at them.
struct UidEntry
{
    StoredIncidence *stored;
    bool hasRecurrenceId;
    qint64 recurrenceIdMs;
};

// The uid index of one type: the entries of each uid in filing order.
class UidIndex
{
public:
    void insert(StoredIncidence *stored);
    void remove(const StoredIncidence *stored);
    // The entries filed under uid, the most recent last; null when none.
    const QVector<UidEntry> *find(const QString &uid) const
    {
        const auto found = m_entries.constFind(uid);
        return found == m_entries.cend() ? nullptr : &found.value();
    }
    template<typename Function> void forEach(Function function) const
    {
        for (const QVector<UidEntry> &entries : m_entries) {
            for (const UidEntry &entry : entries) {
                function(entry.stored);
            }
        }
    }
    int size() const { return m_size; }
    void clear()
    {
        m_entries.clear();
        m_size = 0;
    }

private:
    QHash<QString, QVector<UidEntry>> m_entries;
    int m_size = 0;
};

} // namespace MemoryStore

class MemoryCalendarPrivate
{
public:
    using AlarmIndex = MemoryStore::AlarmIndex;
    using AlarmQuery = MemoryStore::AlarmQuery;
    using DateIndex = MemoryStore::DateIndex;
    using DaySpan = MemoryStore::DaySpan;
    using DaySpans = MemoryStore::DaySpans;
    using EventRange = MemoryStore::EventRange;
    using ListedSearch = MemoryStore::ListedSearch;
    using Occurrence = MemoryStore::Occurrence;
    using OccurrenceWindow = MemoryStore::OccurrenceWindow;
    using RecordSet = MemoryStore::RecordSet;
    using RecurrenceCursor = MemoryStore::RecurrenceCursor;
    using StoredIncidence = MemoryStore::StoredIncidence;
    using UidIndex = MemoryStore::UidIndex;
    static constexpr int CandidateSetCount = MemoryStore::CandidateSetCount;

    static constexpr int TypeCount = 4;

    explicit MemoryCalendarPrivate(MemoryCalendar *calendar);

    // ---- Lookups
    StoredIncidence *stored(const Incidence *incidence) const;
    // The lookup rule over the uid index of a type.
    StoredIncidence *lookup(int type, const QString &uid, const QDateTime &recurrenceId) const;
    QSharedPointer<Incidence> lookupDeleted(int type, const QString &uid, const QDateTime &recurrenceId) const;
    // Every stored incidence of any type answering to (uid, recurrence id).
    QVector<StoredIncidence *> answering(const QString &uid, const QDateTime &recurrenceId) const;
    static bool answers(const Incidence &incidence, const QDateTime &recurrenceId);
    static bool storableType(int type) { return type >= 0 && type < IncidenceBase::TypeFreeBusy; }

    // ---- Filing (memorycalendar_indices.cpp)
    StoredIncidence *file(const QSharedPointer<Incidence> &incidence);
    void unfile(StoredIncidence *stored);
    // Follows a change: uid, identifier, date entry and candidate groups.
    void refile(StoredIncidence *stored);
    void removeDateEntry(StoredIncidence *stored);
    void insertDateEntry(StoredIncidence *stored);
    void refileDates();
    void clear();

    // ---- Time helpers
    qint64 dayOf(const QDateTime &dateTime, bool allDay) const; // Julian day in the calendar zone

    // ---- Recurrence reach (memorycalendar_recurrence.cpp)
    // What the listed occurrences of a recurring incidence tell about the
    // days from firstDay to lastDay seen in a zone where they take span:
    // None only when the recurrence surely does not occur then, Certain only
    // when it surely does.
    Occurrence occursOn(const StoredIncidence &stored, RecurrenceCursor &cursor, qint64 firstDay, qint64 lastDay,
        const DaySpan &span) const;
    // The steps of occursOn.
    const OccurrenceWindow &cursorWindow(
        const StoredIncidence &stored, RecurrenceCursor &cursor, const ListedSearch &search) const;
    void seekListedDay(
        const StoredIncidence &stored, RecurrenceCursor &cursor, qint64 day, const ListedSearch &search) const;
    bool seekListedInstant(const StoredIncidence &stored, RecurrenceCursor &cursor, const ListedSearch &search) const;
    Occurrence allDayRulesOn(
        const StoredIncidence &stored, RecurrenceCursor &cursor, qint64 day, const ListedSearch &search) const;
    // Whether a recurring event occurs on, or covers, a date in zone, whose
    // days spans gives (memorycalendar_queries.cpp).
    bool recurringEventOn(const StoredIncidence &stored, RecurrenceCursor &cursor, const QDate &date,
        const QTimeZone &zone, const DaySpans &spans) const;
    // Whether an event belongs to the days from rangeStart to rangeEnd (start and end in
    // zone), the range query's rule.
    bool eventInRange(const Event &event, const StoredIncidence &stored, const QDateTime &rangeStart,
        const QDateTime &rangeEnd, const QTimeZone &zone, bool inclusive) const;
    // The same rule answered from the start and end recorded at filing (and,
    // for a recurring event, its cursor's bounds), asking the event only
    // when they are not valid times.
    bool recordedInRange(const StoredIncidence &stored, qint64 startMs, qint64 endMs, RecurrenceCursor *cursor,
        const EventRange &range) const;
    void fillBounds(const StoredIncidence &stored, RecurrenceCursor &cursor) const;
    // Whether a to-do belongs to the days from rangeStart to rangeEnd (start and end in
    // zone), the range query's rule (memorycalendar_queries.cpp).
    bool todoInRange(const StoredIncidence &stored, const QDateTime &rangeStart, const QDateTime &rangeEnd,
        const QTimeZone &zone) const;
    // Whether a recurrence is endless, or ends (its last day taken whole in
    // zone) not before rangeStart.
    bool recurrenceReaches(const StoredIncidence &stored, const QDateTime &rangeStart, const QTimeZone &zone) const;
    void computeBounds(const StoredIncidence &stored) const;
    // Whether a recurring incidence may have an occurrence from from to to
    // (milliseconds since the epoch); false only when it surely has none.
    bool mayFireBetween(const StoredIncidence &stored, qint64 from, qint64 to) const;
    // ---- Alarm queries (memorycalendar_alarms.cpp)
    void collectEveryAlarm(IncidenceBase::IncidenceType type, AlarmQuery &query) const;
    void collectIndexedAlarms(IncidenceBase::IncidenceType type, AlarmQuery &query) const;
    void collectCandidateAlarms(IncidenceBase::IncidenceType type, AlarmQuery &query) const;
    void appendAlarmsOf(const StoredIncidence &stored, AlarmQuery &query) const;
    bool mayFireIn(const StoredIncidence &stored, const AlarmQuery &query) const;

    const OccurrenceWindow &occurrences(const StoredIncidence &stored, qint64 firstDay, qint64 lastDay) const;

    MemoryCalendar *calendar;
    QString incidenceBeingUpdated;
    bool updateLastModified = true;
    QTimeZone zone; // the calendar zone, kept to spare a copy per lookup

    std::array<UidIndex, TypeCount> incidences;
    QHash<QString, StoredIncidence *> incidencesByIdentifier;
    std::array<QMultiHash<QString, QSharedPointer<Incidence>>, TypeCount> deletedIncidences;
    std::array<DateIndex, TypeCount> incidencesForDate;
    std::array<AlarmIndex, 2> alarmTimes; // events, to-dos
    std::array<RecordSet, CandidateSetCount> sets;

    std::unordered_map<const Incidence *, std::unique_ptr<StoredIncidence>> records;
    // Records whose date entries were taken out by incidenceUpdate().
    QSet<StoredIncidence *> updating;

private:
    void fileIdentifier(StoredIncidence *stored);
    void unfileIdentifier(StoredIncidence *stored);
    void fileUid(StoredIncidence *stored);
    void unfileUid(StoredIncidence *stored);
    void classify(StoredIncidence *stored);
    void unclassify(StoredIncidence *stored);
    void classifyAlarms(StoredIncidence *stored, bool recurs);
    void classifyRecurringAlarms(StoredIncidence *stored, const QVector<QSharedPointer<Alarm>> &alarms);
    void fileAlarmSpan(StoredIncidence *stored, const QVector<QSharedPointer<Alarm>> &alarms);
};

} // namespace Tempora

#endif
