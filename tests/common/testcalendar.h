/*
 * Lets tests exercise the abstract calendar through a subclass that keeps everything in memory.
 * Events, to-dos and journals get the same set of operations: add, delete, delete instances, list,
 * look up by uid, and reach the deleted ones. They share two arrays of lists, one for stored and
 * one for deleted incidences, and the private helpers take the base incidence type so that one
 * routine can serve all three types. Public fields keep a trace of zone changes, alarm queries and
 * begun or ended changes, which a test reads after driving the calendar.
 */
#ifndef TEMPORA_TESTS_TESTCALENDAR_H
#define TEMPORA_TESTS_TESTCALENDAR_H

#include <tempora/calendar.h>

// A minimal concrete calendar for tests of the abstract calendar: incidences
// live in plain lists per type, in order of adding; lookups walk them from
// the most recent one. Date queries use the date of each incidence's sort
// date-time in its own zone. It stores, notifies, observes, relates and
// marks itself modified the way a real calendar does, and makes the
// protected notification operations public so tests can drive them directly.
class TestCalendar : public Tempora::Calendar
{
    Q_OBJECT

public:
    // Without an argument the calendar is in UTC, so a test's results do not hang on the zone of
    // the machine.
    explicit TestCalendar(const QTimeZone &zone = QTimeZone::utc());
    // A plain string literal picks this overload, since QTimeZone's own constructor from an id is
    // explicit.
    explicit TestCalendar(const QByteArray &timeZoneId);
    ~TestCalendar() override;

    using Calendar::clearRelations;
    using Calendar::notifyIncidenceAboutToBeDeleted;
    using Calendar::notifyIncidenceAdded;
    using Calendar::notifyIncidenceAdditionCanceled;
    using Calendar::notifyIncidenceChanged;
    using Calendar::notifyIncidenceDeleted;
    using Calendar::setIsLoading;
    using Calendar::setObserversEnabled;

    // How often doSetTimeZone() ran, and with which zone last.
    int timeZoneChanges = 0;
    // Starts as an invalid QTimeZone, which can be told apart from any real zone recorded later.
    QTimeZone lastTimeZone;

    // The arguments of the last alarms() query (which finds nothing here).
    struct AlarmsQuery
    {
        QDateTime from;
        QDateTime to;
        // Starts as true, the opposite of the default in alarms(), so that a false found here
        // shows that a query stored it.
        bool excludeBlockedAlarms = true;
    };
    // Mutable because alarms() is const and still has to record its arguments here.
    mutable AlarmsQuery lastAlarmsQuery;

    // The changes begun and ended through beginChange() and endChange().
    QStringList changes;

    void close() override;
    bool deleteIncidenceInstances(const QSharedPointer<Tempora::Incidence> &incidence) override;

    bool addEvent(const QSharedPointer<Tempora::Event> &event) override;
    bool deleteEvent(const QSharedPointer<Tempora::Event> &event) override;
    bool deleteEventInstances(const QSharedPointer<Tempora::Event> &event) override;
    // Default arguments are chosen by the static type of the caller's pointer: a call through a
    // Calendar pointer uses that class's defaults, not the ones written here, so the two sets must
    // agree.
    Tempora::Event::List rawEvents(Tempora::EventSortField sortField = Tempora::EventSortNone,
        Tempora::SortDirection sortDirection = Tempora::SortAscending) const override;
    // The argument type selects the overload: a QDateTime comes here, a QDate goes to the one with
    // zone and sort arguments.
    Tempora::Event::List rawEventsForDate(const QDateTime &dt) const override;
    // Leaving out the zone passes an invalid QTimeZone, which is neither UTC nor local time.
    Tempora::Event::List rawEvents(const QDate &start, const QDate &end, const QTimeZone &zone = QTimeZone(),
        bool inclusive = false) const override;
    Tempora::Event::List rawEventsForDate(const QDate &date, const QTimeZone &zone = QTimeZone(),
        Tempora::EventSortField sortField = Tempora::EventSortNone,
        Tempora::SortDirection sortDirection = Tempora::SortAscending) const override;
    QSharedPointer<Tempora::Event> event(
        const QString &uid, const QDateTime &recurrenceId = QDateTime()) const override;
    QSharedPointer<Tempora::Event> deletedEvent(
        const QString &uid, const QDateTime &recurrenceId = QDateTime()) const override;
    Tempora::Event::List deletedEvents(Tempora::EventSortField sortField = Tempora::EventSortNone,
        Tempora::SortDirection sortDirection = Tempora::SortAscending) const override;
    // Takes the base Incidence type, so the compiler does not stop a caller from passing a to-do
    // or a journal.
    Tempora::Event::List eventInstances(const QSharedPointer<Tempora::Incidence> &event,
        Tempora::EventSortField sortField = Tempora::EventSortNone,
        Tempora::SortDirection sortDirection = Tempora::SortAscending) const override;

    bool addTodo(const QSharedPointer<Tempora::Todo> &todo) override;
    bool deleteTodo(const QSharedPointer<Tempora::Todo> &todo) override;
    bool deleteTodoInstances(const QSharedPointer<Tempora::Todo> &todo) override;
    Tempora::Todo::List rawTodos(Tempora::TodoSortField sortField = Tempora::TodoSortNone,
        Tempora::SortDirection sortDirection = Tempora::SortAscending) const override;
    Tempora::Todo::List rawTodosForDate(const QDate &date) const override;
    Tempora::Todo::List rawTodos(const QDate &start, const QDate &end, const QTimeZone &zone = QTimeZone(),
        bool inclusive = false) const override;
    QSharedPointer<Tempora::Todo> todo(const QString &uid, const QDateTime &recurrenceId = QDateTime()) const override;
    QSharedPointer<Tempora::Todo> deletedTodo(
        const QString &uid, const QDateTime &recurrenceId = QDateTime()) const override;
    Tempora::Todo::List deletedTodos(Tempora::TodoSortField sortField = Tempora::TodoSortNone,
        Tempora::SortDirection sortDirection = Tempora::SortAscending) const override;
    Tempora::Todo::List todoInstances(const QSharedPointer<Tempora::Incidence> &todo,
        Tempora::TodoSortField sortField = Tempora::TodoSortNone,
        Tempora::SortDirection sortDirection = Tempora::SortAscending) const override;

    bool addJournal(const QSharedPointer<Tempora::Journal> &journal) override;
    bool deleteJournal(const QSharedPointer<Tempora::Journal> &journal) override;
    bool deleteJournalInstances(const QSharedPointer<Tempora::Journal> &journal) override;
    Tempora::Journal::List rawJournals(Tempora::JournalSortField sortField = Tempora::JournalSortNone,
        Tempora::SortDirection sortDirection = Tempora::SortAscending) const override;
    Tempora::Journal::List rawJournalsForDate(const QDate &date) const override;
    QSharedPointer<Tempora::Journal> journal(
        const QString &uid, const QDateTime &recurrenceId = QDateTime()) const override;
    QSharedPointer<Tempora::Journal> deletedJournal(
        const QString &uid, const QDateTime &recurrenceId = QDateTime()) const override;
    Tempora::Journal::List deletedJournals(Tempora::JournalSortField sortField = Tempora::JournalSortNone,
        Tempora::SortDirection sortDirection = Tempora::SortAscending) const override;
    Tempora::Journal::List journalInstances(const QSharedPointer<Tempora::Incidence> &journal,
        Tempora::JournalSortField sortField = Tempora::JournalSortNone,
        Tempora::SortDirection sortDirection = Tempora::SortAscending) const override;

    QVector<QSharedPointer<Tempora::Alarm>> alarms(
        const QDateTime &from, const QDateTime &to, bool excludeBlockedAlarms = false) const override;

    bool beginChange(const QSharedPointer<Tempora::Incidence> &incidence) override;
    bool endChange(const QSharedPointer<Tempora::Incidence> &incidence) override;

    void incidenceUpdate(const QString &uid, const QDateTime &recurrenceId) override;

protected:
    // A call made while the Calendar constructor runs cannot reach this override, because the
    // TestCalendar part does not exist yet.
    void doSetTimeZone(const QTimeZone &zone) override;

private:
    bool store(const QSharedPointer<Tempora::Incidence> &incidence);
    bool remove(const QSharedPointer<Tempora::Incidence> &incidence);
    bool removeInstances(const QSharedPointer<Tempora::Incidence> &incidence);

    // Stored and deleted incidences, one list per type code.
    QVector<QSharedPointer<Tempora::Incidence>> m_stored[3];
    // The type code is the index, so it must stay from 0 to 2. The shared pointers keep a deleted
    // incidence alive even after the caller drops it.
    QVector<QSharedPointer<Tempora::Incidence>> m_deleted[3];
};

#endif
