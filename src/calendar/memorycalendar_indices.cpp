/*
 * Files incidences into the calendar's lookup structures and takes them out again. Each stored
 * incidence has one record, which remembers the keys it was filed under, so that its entries can
 * still be found after the incidence itself has changed. Filing enters the record by uid,
 * identifier and date and then sorts it into the candidate groups and the alarm index; that last
 * step reads whether a date entry was made, so it must come after it. Removal works from the
 * remembered keys and destroys the record last, because the other structures hold plain pointers
 * to it. The helpers at the top turn alarm offsets and repetitions into millisecond bounds that
 * let alarm queries pass over incidences.
 */
#include "calendar/memorycalendar_p.h"

#include <tempora/event.h>
#include <tempora/todo.h>

#include <algorithm>

namespace Tempora {

using namespace MemoryStore;

namespace {

// Slack for day-counted durations across DST changes, per day and in all.
constexpr qint64 HourMs = 3600000;
constexpr qint64 SlackMs = 3 * HourMs;

// Bounds, in milliseconds, of how far a duration moves a date-time.
qint64 upperMs(const Duration &duration)
{
    // Widened to 64 bits before multiplying: 30 days are 2,592,000,000 ms, more than a 32-bit int
    // holds.
    const qint64 value = duration.value();
    if (!duration.isDaily()) {
        return value * 1000;
    }
    // A day counts as 25 hours forwards and 23 backwards, which gives the larger result in both
    // directions: 2 days become at most 50 hours, -2 days at most -46 hours.
    return value * (value >= 0 ? MSecsPerDay + HourMs : MSecsPerDay - HourMs);
}

qint64 lowerMs(const Duration &duration)
{
    // The lower bound is the mirrored upper bound of the opposite duration: -2 days give -(50
    // hours), and 2 days give -(-46 hours), that is 46 hours.
    return -upperMs(-duration);
}

// The date-times that alarm offsets count from, each converted once.
class FiringBases
{
public:
    explicit FiringBases(const Incidence &incidence)
        : m_incidence(incidence)
        , m_uid(incidence.uid())
    {
    }
    const QString &uid() const { return m_uid; }
    qint64 of(IncidenceBase::DateTimeRole role)
    {
        // Any role but the end offset shares the start's slot, so callers may pass just the two
        // alarm offset roles.
        qint64 &known = role == IncidenceBase::RoleAlarmEndOffset ? m_end : m_start;
        // A separate flag records that the conversion was done, since NoTime is itself a possible
        // result and would otherwise be worked out again for each alarm.
        if (!m_known[role == IncidenceBase::RoleAlarmEndOffset]) {
            known = msecsOf(m_incidence.dateTime(role));
            m_known[role == IncidenceBase::RoleAlarmEndOffset] = true;
        }
        return known;
    }

private:
    const Incidence &m_incidence;
    QString m_uid;
    qint64 m_start = NoTime;
    qint64 m_end = NoTime;
    bool m_known[2] = { false, false };
};

// The first and the last firing of an alarm of a non-recurring incidence, as
// the alarm computes them (its trigger, then its repetitions), in
// milliseconds since the epoch; false when they cannot be told. Offsets and
// snooze times in seconds move an instant; those in days go through the
// alarm's own times.
bool firingSpan(const Alarm &alarm, FiringBases &bases, qint64 &first, qint64 &last)
{
    if (alarm.parentUid() != bases.uid()) {
        return false; // the alarm counts from another incidence
    }
    if (alarm.hasTime()) {
        first = msecsOf(alarm.time());
    } else {
        const bool fromEnd = alarm.hasEndOffset();
        const Duration offset = fromEnd ? alarm.endOffset() : alarm.startOffset();
        const qint64 base = bases.of(fromEnd ? IncidenceBase::RoleAlarmEndOffset : IncidenceBase::RoleAlarmStartOffset);
        // The NoTime test keeps the offset from being added to the marker, which would make it
        // look like a real time. With a base of 36,000,000 and an offset of -900 seconds, the
        // first firing is at 35,100,000.
        first = offset.isDaily() ? msecsOf(alarm.time())
            : base == NoTime     ? NoTime
                                 : base + qint64(offset.value()) * 1000;
    }
    if (first == NoTime) {
        return false;
    }
    const Duration snooze = alarm.snoozeTime();
    // Repetitions count when both the interval and the number are positive; otherwise the alarm is
    // taken to fire once.
    const qint64 repetitions = snooze.value() > 0 && alarm.repeatCount() > 0 ? alarm.repeatCount() : 0;
    if (repetitions == 0) {
        last = first;
    } else if (snooze.isDaily()) {
        last = msecsOf(alarm.endTime());
    } else {
        // Three repetitions at 300 seconds put the last firing 900,000 ms after the first.
        last = first + repetitions * snooze.value() * 1000;
    }
    last = std::max(first, last);
    return last != NoTime;
}

// The earliest first trigger of a recurring incidence's alarms, and how far
// from an occurrence's start their firings can lie, at the earliest (lead)
// and at the latest (reach), each with a margin for DST changes.
struct FiringReach
{
    qint64 first = std::numeric_limits<qint64>::max();
    qint64 lead = std::numeric_limits<qint64>::max();
    qint64 reach = std::numeric_limits<qint64>::min();
    bool bounded = true; // false once an alarm at a fixed time is seen

    // A reach still at its initial value means that no alarm yielded a trigger; the incidence then
    // counts as unknown, just as with a fixed-time alarm.
    bool known() const { return bounded && reach != std::numeric_limits<qint64>::min(); }
    void add(const Incidence &incidence, const Alarm &alarm);
};

void FiringReach::add(const Incidence &incidence, const Alarm &alarm)
{
    // A fixed time does not move with the occurrences, so no distance from an occurrence's start
    // describes it. One such alarm makes the bounds of the whole incidence unusable, whatever the
    // others add.
    if (alarm.hasTime()) {
        bounded = false;
        return;
    }
    const bool endOffset = alarm.hasEndOffset();
    const Duration offset = endOffset ? alarm.endOffset() : alarm.startOffset();
    const QDateTime base = endOffset ? incidence.dateTime(IncidenceBase::RoleAlarmEndOffset) : incidence.dtStart();
    const QDateTime trigger = offset.end(base);
    if (!trigger.isValid()) {
        return; // no trigger can be computed: the alarm never fires
    }
    first = std::min(first, msecsOf(trigger));
    // Lead and reach are measured from the start, so an offset from the end has the incidence's
    // length added. For a length of 3600 seconds and an offset of -900 seconds, both bounds begin
    // at 2,700,000 ms; the slack of 10,800,000 ms then gives a lead of -8,100,000 and a reach of
    // 13,500,000.
    const Duration span = endOffset ? Duration(incidence.dtStart(), base) : Duration(0, Duration::Seconds);
    const qint64 repetitions
        = alarm.repeatCount() > 0 && alarm.snoozeTime().value() > 0 ? upperMs(alarm.duration()) : 0;
    // Repetitions follow the trigger, so they extend the reach below but not the lead.
    lead = std::min(lead, lowerMs(offset) + lowerMs(span) - SlackMs);
    reach = std::max(reach, upperMs(offset) + upperMs(span) + repetitions + SlackMs);
}

CandidateSet alarmSet(IncidenceBase::IncidenceType type, bool recurs)
{
    if (type == IncidenceBase::TypeEvent) {
        return recurs ? RecurringAlarmedEvents : WideAlarmedEvents;
    }
    return recurs ? RecurringAlarmedTodos : WideAlarmedTodos;
}

} // namespace

// Inserting a member again changes nothing, not even its cursor. The cursor copies the record's
// times at this moment, so they must be set before the record joins the set.
void RecordSet::insert(StoredIncidence *stored)
{
    int &slot = stored->slots[m_id];
    if (slot >= 0) {
        return;
    }
    slot = int(m_items.size());
    m_items.push_back(stored);
    if (m_withCursors) {
        RecurrenceCursor cursor;
        cursor.multiDay = stored->multiDay;
        cursor.multiDayLength = stored->multiDayLength;
        cursor.eventStartMs = stored->startMs;
        cursor.eventEndMs = stored->endMs;
        m_cursors.push_back(cursor);
    }
}

// Fills the gap with the last item, so the order of items is not kept: removing A from A, B, C
// leaves C, B, and C's slot becomes 0. Removing a record that is not in the set does nothing.
void RecordSet::remove(StoredIncidence *stored)
{
    int &slot = stored->slots[m_id];
    if (slot < 0) {
        return;
    }
    StoredIncidence *last = m_items.back();
    m_items[size_t(slot)] = last;
    last->slots[m_id] = slot;
    m_items.pop_back();
    if (m_withCursors) {
        // Cursors share their index with the items and must move in the same way, or a record
        // would be answered from another one's cursor.
        m_cursors[size_t(slot)] = m_cursors.back();
        m_cursors.pop_back();
    }
    // Must come last: when the record is itself the last item, the assignment through last has
    // just written to this same slot.
    slot = -1;
}

// Writes to the records through its pointers, so they must still exist when a set is cleared.
void RecordSet::clear()
{
    for (StoredIncidence *stored : m_items) {
        stored->slots[m_id] = -1;
    }
    m_items.clear();
    m_cursors.clear();
}

// Files under the uid held in the record, not the incidence's current one, so that remove() finds
// the entry again. Appending keeps the newest entry last, where the backward searches meet it
// first.
void UidIndex::insert(StoredIncidence *stored)
{
    m_entries[stored->uid].append({ stored, stored->hasRecurrenceId, stored->recurrenceIdMs });
    ++m_size;
}

void UidIndex::remove(const StoredIncidence *stored)
{
    const auto found = m_entries.find(stored->uid);
    if (found == m_entries.end()) {
        return;
    }
    QVector<UidEntry> &entries = found.value();
    for (int i = entries.size() - 1; i >= 0; --i) {
        if (entries.at(i).stored == stored) {
            entries.remove(i);
            --m_size;
            break;
        }
    }
    // Dropping the emptied list lets find() answer null for a uid without entries.
    if (entries.isEmpty()) {
        m_entries.erase(found);
    }
}

MemoryCalendarPrivate::MemoryCalendarPrivate(MemoryCalendar *calendar)
    : calendar(calendar)
    , zone(calendar->timeZone())
{
    for (int id = 0; id < CandidateSetCount; ++id) {
        // The id selects the slot each record keeps for this set. Until it is assigned, all sets
        // carry the same default id and would overwrite each other's slots.
        sets[size_t(id)].setId(CandidateSet(id), id == RecurringEvents || id == RecurringTodos || id == MultiDayEvents);
    }
}

// The address is just a key here and is not dereferenced; an equal incidence held in another
// object is not found.
StoredIncidence *MemoryCalendarPrivate::stored(const Incidence *incidence) const
{
    const auto found = records.find(incidence);
    return found == records.end() ? nullptr : found->second.get();
}

// A null recurrence id asks for the incidence that has none. Otherwise the two are compared as
// date-times, so the same instant given in different zones matches.
bool MemoryCalendarPrivate::answers(const Incidence &incidence, const QDateTime &recurrenceId)
{
    return recurrenceId.isNull() ? !incidence.hasRecurrenceId() : incidence.recurrenceId() == recurrenceId;
}

// The recurrence ids recorded in the entries pass over those that cannot
// answer; an entry whose recorded id is not a valid time asks its incidence.
StoredIncidence *MemoryCalendarPrivate::lookup(int type, const QString &uid, const QDateTime &recurrenceId) const
{
    if (!storableType(type)) {
        return nullptr;
    }
    const QVector<UidEntry> *entries = incidences[size_t(type)].find(uid);
    if (!entries) {
        return nullptr;
    }
    const bool master = recurrenceId.isNull();
    const qint64 wanted = msecsOf(recurrenceId);
    // Walks backwards, so that of several entries that answer, the one filed last wins.
    for (auto it = entries->crbegin(); it != entries->crend(); ++it) {
        if (master) {
            if (!it->hasRecurrenceId) {
                return it->stored;
            }
        } else if (it->hasRecurrenceId && it->recurrenceIdMs == wanted && wanted != NoTime) {
            return it->stored;
        } else if ((wanted == NoTime || (it->hasRecurrenceId && it->recurrenceIdMs == NoTime))
            && answers(*it->stored->incidence, recurrenceId)) {
            return it->stored;
        }
    }
    return nullptr;
}

// The type is used as an index unchecked, so it must be a storable one. Entries with the same uid
// lie together in the hash, which is why the walk can stop at the first other key.
QSharedPointer<Incidence> MemoryCalendarPrivate::lookupDeleted(
    int type, const QString &uid, const QDateTime &recurrenceId) const
{
    const auto &index = deletedIncidences[size_t(type)];
    for (auto it = index.constFind(uid); it != index.cend() && it.key() == uid; ++it) {
        if (answers(*it.value(), recurrenceId)) {
            return it.value();
        }
    }
    return QSharedPointer<Incidence>();
}

// Finds entries by the uid they were filed under but reads the recurrence id from the incidence
// itself, so a recurrence id changed since filing already counts. Records whose uid changed are
// not found under the new uid until they are refiled.
QVector<StoredIncidence *> MemoryCalendarPrivate::answering(const QString &uid, const QDateTime &recurrenceId) const
{
    QVector<StoredIncidence *> found;
    for (const UidIndex &index : incidences) {
        if (const QVector<UidEntry> *entries = index.find(uid)) {
            for (auto it = entries->crbegin(); it != entries->crend(); ++it) {
                if (answers(*it->stored->incidence, recurrenceId)) {
                    found.append(it->stored);
                }
            }
        }
    }
    return found;
}

qint64 MemoryCalendarPrivate::dayOf(const QDateTime &dateTime, bool allDay) const
{
    if (allDay) {
        return dateTime.date().toJulianDay();
    }
    // Most date-times are in the calendar zone already and need no conversion.
    if (dateTime.timeSpec() == Qt::TimeZone && dateTime.timeZone() == zone) {
        return dateTime.date().toJulianDay();
    }
    // The zone decides the day: 23:30 UTC on 1 May is filed under 2 May when the calendar zone is
    // two hours ahead.
    return dateTime.toTimeZone(zone).date().toJulianDay();
}

// ---- Filing

StoredIncidence *MemoryCalendarPrivate::file(const QSharedPointer<Incidence> &incidence)
{
    // An object that is already stored gets no second record; the caller receives null.
    if (stored(incidence.data())) {
        return nullptr;
    }
    auto record = std::make_unique<StoredIncidence>();
    StoredIncidence *stored = record.get();
    stored->incidence = incidence;
    stored->type = incidence->type();
    // The map owns the record. Its heap address does not change when the map grows, so the indices
    // can hold the plain pointer.
    records.emplace(incidence.data(), std::move(record));
    fileUid(stored);
    fileIdentifier(stored);
    insertDateEntry(stored);
    classify(stored);
    return stored;
}

void MemoryCalendarPrivate::unfile(StoredIncidence *stored)
{
    removeDateEntry(stored);
    unclassify(stored);
    unfileUid(stored);
    unfileIdentifier(stored);
    // An incidence may be removed between incidenceUpdate() and incidenceUpdated(); left in this
    // set, its pointer would dangle when the latter refiles.
    updating.remove(stored);
    // Destroys the record, so no index may still refer to it and the caller's pointer is invalid
    // afterwards.
    records.erase(stored->incidence.data());
}

void MemoryCalendarPrivate::refile(StoredIncidence *stored)
{
    removeDateEntry(stored);
    unclassify(stored);
    const Incidence &incidence = *stored->incidence;
    if (incidence.instanceIdentifier() != stored->identifier) {
        // Goes first because it searches for a successor under the old uid, which fileUid()
        // overwrites.
        unfileIdentifier(stored);
        unfileUid(stored);
        fileUid(stored);
        fileIdentifier(stored);
    } else if (incidence.uid() != stored->uid || incidence.hasRecurrenceId() != stored->hasRecurrenceId
        || (stored->hasRecurrenceId && msecsOf(incidence.recurrenceId()) != stored->recurrenceIdMs)) {
        // With the identifier unchanged, just the uid entry is renewed, so that lookup() does not
        // compare against outdated values. The renewed entry goes to the end of its list and then
        // counts as the newest.
        unfileUid(stored);
        fileUid(stored);
    }
    insertDateEntry(stored);
    classify(stored);
}

void MemoryCalendarPrivate::fileUid(StoredIncidence *stored)
{
    stored->hasRecurrenceId = stored->incidence->hasRecurrenceId();
    // Set before the insertion below, which copies these values into the uid entry.
    stored->recurrenceIdMs = stored->hasRecurrenceId ? msecsOf(stored->incidence->recurrenceId()) : NoTime;
    stored->uid = stored->incidence->uid();
    incidences[size_t(stored->type)].insert(stored);
}

void MemoryCalendarPrivate::unfileUid(StoredIncidence *stored)
{
    incidences[size_t(stored->type)].remove(stored);
}

void MemoryCalendarPrivate::fileIdentifier(StoredIncidence *stored)
{
    stored->identifier = stored->incidence->instanceIdentifier();
    // Replaces any entry with the same identifier, so the incidence filed last holds it;
    // unfileIdentifier() brings an earlier one back.
    incidencesByIdentifier.insert(stored->identifier, stored);
}

// The identifier's entry goes only when it names this record; another stored
// incidence filed under the same identifier (same uid and recurrence id)
// takes its place, so that it stays reachable.
void MemoryCalendarPrivate::unfileIdentifier(StoredIncidence *stored)
{
    const auto entry = incidencesByIdentifier.find(stored->identifier);
    if (entry == incidencesByIdentifier.end() || entry.value() != stored) {
        return;
    }
    incidencesByIdentifier.erase(entry);
    for (const UidIndex &index : incidences) {
        const QVector<UidEntry> *entries = index.find(stored->uid);
        for (int i = entries ? entries->size() - 1 : -1; i >= 0; --i) {
            StoredIncidence *other = entries->at(i).stored;
            // The record itself may still be in the uid index at this point, as it is during
            // refile(), and must not succeed itself.
            if (other != stored && other->identifier == stored->identifier) {
                incidencesByIdentifier.insert(other->identifier, other);
                return;
            }
        }
    }
}

// Removes the entry of stored filed under key; the order of a day's entries
// is not kept.
template<typename Index, typename Matches> void removeFrom(Index &index, qint64 key, Matches matches)
{
    const auto day = index.find(key);
    if (day == index.end()) {
        return;
    }
    auto &entries = day->second;
    const auto found = std::find_if(entries.begin(), entries.end(), matches);
    if (found != entries.end()) {
        *found = entries.back();
        entries.pop_back();
    }
    // Days left without entries are dropped, so a walk over a range of days meets only days in
    // use.
    if (entries.empty()) {
        index.erase(day);
    }
}

// Works from the recorded day and does nothing without an entry, so it may run in
// incidenceUpdate() and again in refile().
void MemoryCalendarPrivate::removeDateEntry(StoredIncidence *stored)
{
    if (stored->dated) {
        removeFrom(incidencesForDate[size_t(stored->type)], stored->dateKey,
            [stored](const StoredIncidence *entry) { return entry == stored; });
        stored->dated = false;
    }
}

void MemoryCalendarPrivate::insertDateEntry(StoredIncidence *stored)
{
    removeDateEntry(stored);
    const QDateTime dateTime = stored->incidence->dateTime(IncidenceBase::RoleDateIndex);
    // Without a valid date the record stays undated, which classify() uses to put some events in a
    // group of their own.
    if (!dateTime.isValid()) {
        return;
    }
    stored->dateKey = dayOf(dateTime, stored->incidence->allDay());
    incidencesForDate[size_t(stored->type)][stored->dateKey].push_back(stored);
    stored->dated = true;
}

// Works out every day key again, since the keys of timed incidences depend on the calendar zone.
// The groups depend on whether there is a date entry, not on which day it is, so they are redone
// just when that changes.
void MemoryCalendarPrivate::refileDates()
{
    for (auto &entry : records) {
        StoredIncidence *stored = entry.second.get();
        const bool wasDated = stored->dated;
        insertDateEntry(stored);
        if (stored->dated != wasDated) {
            unclassify(stored);
            classify(stored);
        }
    }
}

void MemoryCalendarPrivate::clear()
{
    for (auto &index : incidences) {
        index.clear();
    }
    incidencesByIdentifier.clear();
    for (auto &index : deletedIncidences) {
        index.clear();
    }
    for (auto &index : incidencesForDate) {
        index.clear();
    }
    for (auto &index : alarmTimes) {
        index.clear();
    }
    // Must precede the clearing of the records, whose slots it resets.
    for (auto &set : sets) {
        set.clear();
    }
    updating.clear();
    records.clear();
}

// ---- Candidate groups

void MemoryCalendarPrivate::classify(StoredIncidence *stored)
{
    const Incidence &incidence = *stored->incidence;
    const bool recurs = incidence.recurs();
    stored->boundsKnown = false;
    // Cursors may point to this window, so the record must have left its sets before it is
    // classified again.
    stored->window.reset();
    if (recurs) {
        computeBounds(*stored); // kept current with every change
    }
    if (stored->type == IncidenceBase::TypeEvent) {
        const auto &event = static_cast<const Event &>(incidence);
        stored->startMs = msecsOf(event.dtStart());
        stored->endMs = msecsOf(event.dtEnd());
        stored->multiDay = event.isMultiDay();
        stored->allDay = event.allDay();
        // Counts the steps between the two dates, not the dates covered: from 3 May 22:00 to 5 May
        // 01:00 the length is 2.
        stored->multiDayLength = stored->multiDay ? event.dtStart().date().daysTo(event.dtEnd().date()) : 0;
        // The order of the tests puts an event in at most one of these three groups. A dated
        // single-day event that does not recur joins none, as its date entry is enough to find it.
        if (recurs) {
            sets[RecurringEvents].insert(stored);
        } else if (stored->multiDay) {
            sets[MultiDayEvents].insert(stored);
        } else if (!stored->dated) {
            sets[UndatedEvents].insert(stored);
        }
    } else if (stored->type == IncidenceBase::TypeTodo && recurs) {
        sets[RecurringTodos].insert(stored);
    }
    if (stored->type == IncidenceBase::TypeEvent || stored->type == IncidenceBase::TypeTodo) {
        classifyAlarms(stored, recurs);
    }
}

void MemoryCalendarPrivate::unclassify(StoredIncidence *stored)
{
    // Every set is tried, because the incidence may have changed since it was classified and no
    // longer tells which sets it joined.
    for (auto &set : sets) {
        set.remove(stored);
    }
    if (stored->alarmTimed) {
        removeFrom(alarmTimes[alarmIndexOf(stored->type)], stored->alarmKey,
            [stored](const AlarmEntry &entry) { return entry.stored == stored; });
        stored->alarmTimed = false;
    }
}

void MemoryCalendarPrivate::classifyAlarms(StoredIncidence *stored, bool recurs)
{
    const QVector<QSharedPointer<Alarm>> alarms = stored->incidence->alarms();
    // Without alarms the record joins neither the alarm index nor an alarm group, so alarm queries
    // with a range do not meet it.
    if (alarms.isEmpty()) {
        return;
    }
    if (recurs) {
        classifyRecurringAlarms(stored, alarms);
    } else {
        fileAlarmSpan(stored, alarms);
    }
}

// Recurring incidences with alarms: the earliest first trigger and how far
// from an occurrence's start the firings lie. An alarm whose times cannot be
// bounded leaves them unknown, so that every alarm query asks the incidence.
void MemoryCalendarPrivate::classifyRecurringAlarms(
    StoredIncidence *stored, const QVector<QSharedPointer<Alarm>> &alarms)
{
    FiringReach reach;
    for (const QSharedPointer<Alarm> &alarm : alarms) {
        if (alarm) {
            reach.add(*stored->incidence, *alarm);
        }
    }
    const bool known = reach.known();
    stored->firstTriggerMs = known ? reach.first : NoTime;
    // mayFireIn() subtracts these from the ends of the range to learn where an occurrence would
    // have to start. With a lead of -8,100,000 and a reach of 13,500,000, it looks from 13,500,000
    // ms before the range to 8,100,000 ms after it.
    stored->firingLeadMs = known ? reach.lead : NoTime;
    stored->firingReachMs = known ? reach.reach : NoTime;
    sets[alarmSet(stored->type, true)].insert(stored);
}

// Non-recurring incidences: the span of all firings places them in the alarm
// index; one that cannot be bounded, or spreads too far, goes to the group
// asked every time.
void MemoryCalendarPrivate::fileAlarmSpan(StoredIncidence *stored, const QVector<QSharedPointer<Alarm>> &alarms)
{
    // The list must not be empty: with these initial values left in place, the subtraction after
    // the loop would overflow.
    qint64 earliest = std::numeric_limits<qint64>::max();
    qint64 latest = std::numeric_limits<qint64>::min();
    FiringBases bases(*stored->incidence);
    for (const QSharedPointer<Alarm> &alarm : alarms) {
        qint64 first;
        qint64 last;
        if (!alarm || !firingSpan(*alarm, bases, first, last)) {
            // One alarm that cannot be bounded decides for the whole incidence; the spans gathered
            // so far are discarded.
            sets[alarmSet(stored->type, false)].insert(stored);
            return;
        }
        earliest = std::min(earliest, first);
        latest = std::max(latest, last);
    }
    // Alarms firing ten days apart span 864,000,000 ms, above the limit of 604,800,000, and go to
    // the group; a span of exactly seven days is still indexed.
    if (latest - earliest > MaxIndexedAlarmSpan) {
        sets[alarmSet(stored->type, false)].insert(stored);
        return;
    }
    // Keyed by the first firing alone. collectIndexedAlarms() starts its search the maximum span
    // before the range, so a longer span filed here could be missed.
    stored->alarmKey = utcDayOf(earliest);
    alarmTimes[alarmIndexOf(stored->type)][stored->alarmKey].push_back({ earliest, latest, stored });
    stored->alarmTimed = true;
}

} // namespace Tempora
