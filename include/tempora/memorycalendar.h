#ifndef TEMPORA_MEMORYCALENDAR_H
#define TEMPORA_MEMORYCALENDAR_H

#include <tempora/calendar.h>
#include <tempora/tempora_export.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QSharedPointer>
#include <QString>
#include <QTimeZone>
#include <QVector>

namespace Tempora {

class MemoryCalendarPrivate;

/**
 * A calendar that keeps its incidences in memory.
 *
 * Incidences are found through hash indices by uid (per type) and by
 * instance identifier, and through an ordered date index holding every
 * incidence that has a single date (events that neither recur nor span
 * several days, to-dos by their due date, journals by their start), filed by
 * that date in the calendar's time zone. Recurring and multi-day incidences
 * are kept apart for the date queries, which ask each of them only when its
 * recurrence can reach the date in question.
 *
 * The calendar observes every incidence it stores and re-indexes it after
 * each change; a change of uid is followed. Deleted incidences are kept,
 * while deletion tracking is on, until close().
 *
 * The date queries and alarms() fill caches from const calls, so a calendar
 * is used from one thread at a time.
 */
class TEMPORA_EXPORT MemoryCalendar : public Calendar
{
    Q_OBJECT

public:
    /** An invalid zone gives the system time zone. */
    explicit MemoryCalendar(const QTimeZone &zone);
    /** "UTC" gives UTC, another valid id its zone, anything else the system zone. */
    explicit MemoryCalendar(const QByteArray &timeZoneId);
    /** Closes the calendar: every stored incidence is unregistered and released. */
    ~MemoryCalendar() override;

    /**
     * Unregisters the calendar from every stored incidence and empties all
     * indices (the deleted ones too), the notebook placements and the
     * relations, without telling the calendar observers about the
     * incidences; clears the modified flag.
     */
    void close() override;

    /**
     * Stores the incidence and registers the calendar as its observer. Adding
     * an object that is stored already files nothing again but repeats the
     * notifications. False only for a null pointer or a type that cannot be
     * stored.
     */
    bool addIncidence(const QSharedPointer<Incidence> &incidence) override;
    /**
     * Removes the stored incidence: this very object when it is stored,
     * otherwise the one with the same uid and recurrence id. A master that
     * recurs takes its exceptions with it. False (after a warning) when
     * nothing was found.
     */
    bool deleteIncidence(const QSharedPointer<Incidence> &incidence) override;
    /** Deletes every stored exception filed under the incidence's uid. */
    bool deleteIncidenceInstances(const QSharedPointer<Incidence> &incidence) override;

    bool addEvent(const QSharedPointer<Event> &event) override;
    bool deleteEvent(const QSharedPointer<Event> &event) override;
    bool deleteEventInstances(const QSharedPointer<Event> &event) override;

    /** Every event, sorted. */
    Event::List rawEvents(
        EventSortField sortField = EventSortNone, SortDirection sortDirection = SortAscending) const override;
    /** The events of the date of dt, in the zone of dt. */
    Event::List rawEventsForDate(const QDateTime &dt) const override;
    /**
     * Without inclusive: the events overlapping the days from start to end in
     * zone (the calendar zone when invalid), and every endlessly recurring
     * event that starts before the range ends. With inclusive: the events
     * that start and end within the range.
     */
    Event::List rawEvents(const QDate &start, const QDate &end, const QTimeZone &zone = QTimeZone(),
        bool inclusive = false) const override;
    /**
     * The events on a date in zone (the calendar zone when invalid): single
     * days filed under it, multi-day events covering it and recurring events
     * with an occurrence on it (or, when they span several days, covering
     * it), sorted.
     */
    Event::List rawEventsForDate(const QDate &date, const QTimeZone &zone = QTimeZone(),
        EventSortField sortField = EventSortNone, SortDirection sortDirection = SortAscending) const override;
    /** With a null recurrence id the master, else the exception with that recurrence id. */
    QSharedPointer<Event> event(const QString &uid, const QDateTime &recurrenceId = QDateTime()) const override;
    QSharedPointer<Event> deletedEvent(const QString &uid, const QDateTime &recurrenceId = QDateTime()) const override;
    Event::List deletedEvents(
        EventSortField sortField = EventSortNone, SortDirection sortDirection = SortAscending) const override;
    /** The stored exceptions of the event's uid. */
    Event::List eventInstances(const QSharedPointer<Incidence> &event, EventSortField sortField = EventSortNone,
        SortDirection sortDirection = SortAscending) const override;

    bool addTodo(const QSharedPointer<Todo> &todo) override;
    bool deleteTodo(const QSharedPointer<Todo> &todo) override;
    bool deleteTodoInstances(const QSharedPointer<Todo> &todo) override;
    Todo::List rawTodos(
        TodoSortField sortField = TodoSortNone, SortDirection sortDirection = SortAscending) const override;
    /** The to-dos due on the date (in the calendar zone) and the recurring ones occurring on it. */
    Todo::List rawTodosForDate(const QDate &date) const override;
    /**
     * The to-dos of visible notebooks whose due date (else start) lies in the
     * range; recurring ones that start by the range end and whose recurrence
     * has not ended before the range. The inclusive flag has no effect.
     */
    Todo::List rawTodos(const QDate &start, const QDate &end, const QTimeZone &zone = QTimeZone(),
        bool inclusive = false) const override;
    QSharedPointer<Todo> todo(const QString &uid, const QDateTime &recurrenceId = QDateTime()) const override;
    QSharedPointer<Todo> deletedTodo(const QString &uid, const QDateTime &recurrenceId = QDateTime()) const override;
    Todo::List deletedTodos(
        TodoSortField sortField = TodoSortNone, SortDirection sortDirection = SortAscending) const override;
    Todo::List todoInstances(const QSharedPointer<Incidence> &todo, TodoSortField sortField = TodoSortNone,
        SortDirection sortDirection = SortAscending) const override;

    bool addJournal(const QSharedPointer<Journal> &journal) override;
    bool deleteJournal(const QSharedPointer<Journal> &journal) override;
    bool deleteJournalInstances(const QSharedPointer<Journal> &journal) override;
    Journal::List rawJournals(
        JournalSortField sortField = JournalSortNone, SortDirection sortDirection = SortAscending) const override;
    /** The journals filed under the date (their start in the calendar zone); recurrences are not expanded. */
    Journal::List rawJournalsForDate(const QDate &date) const override;
    QSharedPointer<Journal> journal(const QString &uid, const QDateTime &recurrenceId = QDateTime()) const override;
    QSharedPointer<Journal> deletedJournal(
        const QString &uid, const QDateTime &recurrenceId = QDateTime()) const override;
    Journal::List deletedJournals(
        JournalSortField sortField = JournalSortNone, SortDirection sortDirection = SortAscending) const override;
    Journal::List journalInstances(const QSharedPointer<Incidence> &journal,
        JournalSortField sortField = JournalSortNone, SortDirection sortDirection = SortAscending) const override;

    /**
     * The enabled alarms of events and uncompleted to-dos that fire (first
     * trigger or repetition) from from to to, both included; each alarm once.
     * The flag has no effect.
     */
    QVector<QSharedPointer<Alarm>> alarms(
        const QDateTime &from, const QDateTime &to, bool excludeBlockedAlarms = false) const override;

    /** The incidence filed under an instance identifier, or null. */
    QSharedPointer<Incidence> instance(const QString &identifier) const;

    /** Whether a change of a stored incidence sets its last-modified time to now (default true). */
    bool updateLastModifiedOnChange() const;
    void setUpdateLastModifiedOnChange(bool update);

    /** Before a change: takes the incidences with this uid and recurrence id out of the date index. */
    void incidenceUpdate(const QString &uid, const QDateTime &recurrenceId) override;
    /**
     * After a change: files the changed incidence again (under its new uid,
     * identifier and date), stamps its last-modified time when that is on,
     * tells the observers and marks the calendar modified.
     */
    void incidenceUpdated(const QString &uid, const QDateTime &recurrenceId) override;

protected:
    /** Files every dated incidence again under its date in the new zone. */
    void doSetTimeZone(const QTimeZone &zone) override;
    void virtual_hook(int id, void *data) override;

private:
    Q_DISABLE_COPY(MemoryCalendar)
    friend class MemoryCalendarPrivate;
    MemoryCalendarPrivate *const d;
};

} // namespace Tempora

#endif
