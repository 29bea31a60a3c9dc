#ifndef TEMPORA_CALENDAR_H
#define TEMPORA_CALENDAR_H

#include <tempora/calendarenums.h>
#include <tempora/customproperties.h>
#include <tempora/event.h>
#include <tempora/incidence.h>
#include <tempora/journal.h>
#include <tempora/person.h>
#include <tempora/tempora_export.h>
#include <tempora/todo.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QIcon>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVector>

namespace Tempora {

class CalendarPrivate;

class Alarm;
class CalFilter;

/**
 * The abstract calendar: the interface through which formats, storage and the
 * host add, look up, query, change and delete incidences.
 *
 * It owns the calendar's identity, its time zone, the modified flag with the
 * calendar observers, the filter in effect, deletion tracking, batch adding,
 * the notebook placements and the parent/child relations. Storage is left to
 * subclasses through the pure operations; the base turns generic calls into
 * typed ones and applies the filter on top of the subclass's raw queries.
 *
 * The calendar observes every incidence a subclass registers it with; the
 * observer callbacks are how incidence changes reach it.
 */
class TEMPORA_EXPORT Calendar : public QObject, public CustomProperties, public IncidenceBase::IncidenceObserver
{
    Q_OBJECT
    Q_PROPERTY(QString productId READ productId WRITE setProductId)
    Q_PROPERTY(Tempora::Person owner READ owner WRITE setOwner NOTIFY ownerChanged)
    Q_PROPERTY(QString id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QIcon icon READ icon WRITE setIcon NOTIFY iconChanged)
    Q_PROPERTY(Tempora::AccessMode accessMode READ accessMode WRITE setAccessMode NOTIFY accessModeChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    using IncidenceList = QVector<QSharedPointer<Incidence>>;

    /**
     * Observer of a calendar. Registrations are not owned and are called in
     * registration order; every callback does nothing unless overridden.
     */
    class TEMPORA_EXPORT CalendarObserver
    {
    public:
        virtual ~CalendarObserver();
        /** The modified flag was set to modified (also when it did not change, see setModified()). */
        virtual void calendarModified(bool modified, Calendar *calendar);
        virtual void calendarIncidenceAdded(const QSharedPointer<Incidence> &incidence);
        virtual void calendarIncidenceChanged(const QSharedPointer<Incidence> &incidence);
        virtual void calendarIncidenceAboutToBeDeleted(const QSharedPointer<Incidence> &incidence);
        virtual void calendarIncidenceDeleted(const QSharedPointer<Incidence> &incidence, const Calendar *calendar);
        virtual void calendarIncidenceAdditionCanceled(const QSharedPointer<Incidence> &incidence);
    };

    /** The calendar zone is zone when it is valid, else the system zone. */
    explicit Calendar(const QTimeZone &zone);
    /** Runs setTimeZoneId(timeZoneId). */
    explicit Calendar(const QByteArray &timeZoneId);
    /**
     * Deletes the filter in effect (unless it is the default one), then the
     * default filter. Does not call close(): a subclass releases its
     * incidences in its own destructor.
     */
    ~Calendar() override;

    // ---- Identity and properties

    /** The PRODID of the file last loaded; storing it sends no signal and does not mark the calendar modified. */
    QString productId() const;
    void setProductId(const QString &productId);

    Person owner() const;
    /** A different person is stored, marks the calendar modified, then ownerChanged() is emitted. */
    void setOwner(const Person &owner);

    QString id() const;
    /** Emits idChanged() only when the text differs. */
    void setId(const QString &id);

    QString name() const;
    /** Emits nameChanged() only when the text differs. */
    void setName(const QString &name);

    QIcon icon() const;
    /** Emits iconChanged() on every call. */
    void setIcon(const QIcon &icon);

    AccessMode accessMode() const;
    /** Emits accessModeChanged() only on a change. */
    void setAccessMode(AccessMode mode);

    bool isLoading() const;

    // ---- Time zone

    /** The calendar zone becomes zone when valid, else the system zone; then doSetTimeZone(). */
    void setTimeZone(const QTimeZone &zone);
    /** "UTC" (exactly) gives UTC, another valid id its zone, anything else the system zone. */
    void setTimeZoneId(const QByteArray &timeZoneId);
    QTimeZone timeZone() const;
    QByteArray timeZoneId() const;
    /**
     * Sets the new zone, then shifts the times of every stored event, to-do
     * and journal from oldZone to newZone, including those the filter hides.
     */
    void shiftTimes(const QTimeZone &oldZone, const QTimeZone &newZone);
    /** The non-UTC zones of the starts and ends of incidences added while notifications were on. */
    QVector<QTimeZone> timeZones() const;

    // ---- Modified flag and observers

    bool isModified() const;
    /**
     * Tells every observer calendarModified(modified, this) and stores the
     * flag. Nothing happens when the flag does not change, unless an
     * observer was registered a second time since the last call.
     */
    void setModified(bool modified);

    /** A null observer is ignored; a registered one is not added again. */
    void registerObserver(CalendarObserver *observer);
    /** Removes every registration of observer. */
    void unregisterObserver(CalendarObserver *observer);

    // ---- Filter

    /** The filter in effect becomes filter, or the default filter for null; always emits filterChanged(). The previous
     * filter is not deleted. */
    void setFilter(CalFilter *filter);
    /** The filter in effect; never null. */
    CalFilter *filter() const;

    // ---- Flags

    bool batchAdding() const;
    void setDeletionTracking(bool tracking);
    bool deletionTracking() const;

    // ---- Lookups

    /** The event, else the to-do, else the journal with this uid and recurrence id (null: the master). */
    QSharedPointer<Incidence> incidence(const QString &uid, const QDateTime &recurrenceId = QDateTime()) const;
    /** The same over the deleted incidences. */
    QSharedPointer<Incidence> deleted(const QString &uid, const QDateTime &recurrenceId = QDateTime()) const;

    // ---- Queries

    /** Every event, then every to-do, then every journal, each group in its given order. */
    static IncidenceList mergeIncidenceList(
        const Event::List &events, const Todo::List &todos, const Journal::List &journals);

    /** The filtered events of a date (see rawEventsForDate()). */
    Event::List events(const QDate &date, const QTimeZone &zone = QTimeZone(), EventSortField sortField = EventSortNone,
        SortDirection sortDirection = SortAscending) const;
    /** The filtered events of the date of dt, in the zone of dt. */
    Event::List events(const QDateTime &dt) const;
    /** The filtered events of a date range (see rawEvents()). */
    Event::List events(
        const QDate &start, const QDate &end, const QTimeZone &zone = QTimeZone(), bool inclusive = false) const;

    /** Every category of every stored incidence, in order of first appearance, without duplicates. */
    QStringList categories() const;

    // ---- Sorting (the comparators are not strict orderings, so sorts are stable)

    static Event::List sortEvents(const Event::List &events, EventSortField sortField, SortDirection sortDirection);
    static Event::List sortEvents(Event::List &&events, EventSortField sortField, SortDirection sortDirection);
    static Todo::List sortTodos(const Todo::List &todos, TodoSortField sortField, SortDirection sortDirection);
    static Todo::List sortTodos(Todo::List &&todos, TodoSortField sortField, SortDirection sortDirection);
    static Journal::List sortJournals(
        const Journal::List &journals, JournalSortField sortField, SortDirection sortDirection);
    static Journal::List sortJournals(
        Journal::List &&journals, JournalSortField sortField, SortDirection sortDirection);

    // ---- Exceptions of recurring incidences

    /**
     * A new exception of a recurring incidence at recurrenceId, not added to
     * any calendar; null when incidence is null, does not recur or
     * recurrenceId is invalid.
     */
    static QSharedPointer<Incidence> createException(
        const QSharedPointer<Incidence> &incidence, const QDateTime &recurrenceId, bool thisAndFuture = false);

    // ---- Notebooks

    /** Registers a notebook; false when the id is registered already. */
    bool addNotebook(const QString &notebook, bool isVisible);
    /** Changes a registered notebook's visibility; false when not registered. */
    bool updateNotebook(const QString &notebook, bool isVisible);
    /** Removes a registration; placements stay. False when not registered. */
    bool deleteNotebook(const QString &notebook);
    /** False when the id is not registered. Nothing places incidences by the default. */
    bool setDefaultNotebook(const QString &notebook);
    QString defaultNotebook() const;
    bool hasValidNotebook(const QString &notebook) const;
    /** True for an id that is not registered, else its flag. */
    bool isVisible(const QString &notebook) const;
    /** The visibility of the incidence's notebook (true when it is in none). */
    bool isVisible(const QSharedPointer<Incidence> &incidence) const;

    // ---- Relations

    /** Whether ancestor's uid is reached walking up incidence's parent chain. */
    bool isAncestorOf(const QSharedPointer<Incidence> &ancestor, const QSharedPointer<Incidence> &incidence) const;
    /** The children recorded for a parent uid, in the order they were linked. */
    IncidenceList relations(const QString &uid) const;

    // ---- Alarms

    /** alarms() from 1 January 1900 at midnight local time to to. */
    QVector<QSharedPointer<Alarm>> alarmsTo(const QDateTime &to) const;

    // ---- Virtual operations

    /** Empties the calendar; a subclass also calls clearNotebookAssociations() and clearRelations(). */
    virtual void close() = 0;
    virtual bool save();
    virtual bool reload();
    virtual bool isSaving() const;
    virtual void startBatchAdding();
    virtual void endBatchAdding();
    /** Adds through the typed add of the incidence's type; false for null or a free/busy record. */
    virtual bool addIncidence(const QSharedPointer<Incidence> &incidence);
    /** Deletes through the typed delete and returns its result; false for null or when beginChange() refuses. */
    virtual bool deleteIncidence(const QSharedPointer<Incidence> &incidence);
    /** The filtered events, to-dos and journals merged. */
    virtual IncidenceList incidences() const;
    /** The filtered events, to-dos and journals of a date merged. */
    virtual IncidenceList incidences(const QDate &date) const;
    /** Every stored event, to-do and journal merged. */
    virtual IncidenceList rawIncidences() const;
    /** The stored exceptions of a master, unfiltered. */
    virtual IncidenceList instances(const QSharedPointer<Incidence> &incidence) const;
    /** Forgets every placement; registrations and the default notebook stay. */
    virtual void clearNotebookAssociations();
    /**
     * Places a stored incidence, with its exceptions, in a notebook; the
     * empty id takes it out of its notebook.
     */
    virtual bool setNotebook(const QSharedPointer<Incidence> &incidence, const QString &notebook);
    /** The notebook of the incidence's uid, or empty. */
    virtual QString notebook(const QSharedPointer<Incidence> &incidence) const;
    virtual QString notebook(const QString &uid) const;
    /** The ids under which something is placed, each once. */
    virtual QStringList notebooks() const;
    /** The incidences placed in a notebook; the empty id gives every placed incidence. */
    virtual IncidenceList incidences(const QString &notebook) const;
    /** The placed incidences with the same start and summary as incidence. */
    virtual IncidenceList duplicates(const QSharedPointer<Incidence> &incidence);
    virtual bool deleteIncidenceInstances(const QSharedPointer<Incidence> &incidence) = 0;
    /** The first stored incidence whose scheduling id is id, or null. */
    virtual QSharedPointer<Incidence> incidenceFromSchedulingID(const QString &id) const;
    /** Every stored incidence whose scheduling id is id. */
    virtual IncidenceList incidencesFromSchedulingID(const QString &id) const;
    virtual bool beginChange(const QSharedPointer<Incidence> &incidence);
    virtual bool endChange(const QSharedPointer<Incidence> &incidence);

    virtual bool addEvent(const QSharedPointer<Event> &event) = 0;
    virtual bool deleteEvent(const QSharedPointer<Event> &event) = 0;
    virtual bool deleteEventInstances(const QSharedPointer<Event> &event) = 0;
    /** rawEvents() with the filter applied. */
    virtual Event::List events(
        EventSortField sortField = EventSortNone, SortDirection sortDirection = SortAscending) const;
    virtual Event::List rawEvents(
        EventSortField sortField = EventSortNone, SortDirection sortDirection = SortAscending) const = 0;
    virtual Event::List rawEventsForDate(const QDateTime &dt) const = 0;
    virtual Event::List rawEvents(
        const QDate &start, const QDate &end, const QTimeZone &zone = QTimeZone(), bool inclusive = false) const = 0;
    virtual Event::List rawEventsForDate(const QDate &date, const QTimeZone &zone = QTimeZone(),
        EventSortField sortField = EventSortNone, SortDirection sortDirection = SortAscending) const = 0;
    virtual QSharedPointer<Event> event(const QString &uid, const QDateTime &recurrenceId = QDateTime()) const = 0;
    virtual QSharedPointer<Event> deletedEvent(
        const QString &uid, const QDateTime &recurrenceId = QDateTime()) const = 0;
    virtual Event::List deletedEvents(
        EventSortField sortField = EventSortNone, SortDirection sortDirection = SortAscending) const = 0;
    virtual Event::List eventInstances(const QSharedPointer<Incidence> &event, EventSortField sortField = EventSortNone,
        SortDirection sortDirection = SortAscending) const = 0;

    virtual bool addTodo(const QSharedPointer<Todo> &todo) = 0;
    virtual bool deleteTodo(const QSharedPointer<Todo> &todo) = 0;
    virtual bool deleteTodoInstances(const QSharedPointer<Todo> &todo) = 0;
    /** rawTodos() with the filter applied. */
    virtual Todo::List todos(TodoSortField sortField = TodoSortNone, SortDirection sortDirection = SortAscending) const;
    /** rawTodosForDate() with the filter applied. */
    virtual Todo::List todos(const QDate &date) const;
    /** rawTodos() of a date range with the filter applied. */
    virtual Todo::List todos(
        const QDate &start, const QDate &end, const QTimeZone &zone = QTimeZone(), bool inclusive = false) const;
    virtual Todo::List rawTodos(
        TodoSortField sortField = TodoSortNone, SortDirection sortDirection = SortAscending) const = 0;
    virtual Todo::List rawTodosForDate(const QDate &date) const = 0;
    virtual Todo::List rawTodos(
        const QDate &start, const QDate &end, const QTimeZone &zone = QTimeZone(), bool inclusive = false) const = 0;
    virtual QSharedPointer<Todo> todo(const QString &uid, const QDateTime &recurrenceId = QDateTime()) const = 0;
    virtual QSharedPointer<Todo> deletedTodo(const QString &uid, const QDateTime &recurrenceId = QDateTime()) const = 0;
    virtual Todo::List deletedTodos(
        TodoSortField sortField = TodoSortNone, SortDirection sortDirection = SortAscending) const = 0;
    virtual Todo::List todoInstances(const QSharedPointer<Incidence> &todo, TodoSortField sortField = TodoSortNone,
        SortDirection sortDirection = SortAscending) const = 0;

    virtual bool addJournal(const QSharedPointer<Journal> &journal) = 0;
    virtual bool deleteJournal(const QSharedPointer<Journal> &journal) = 0;
    virtual bool deleteJournalInstances(const QSharedPointer<Journal> &journal) = 0;
    /** rawJournals() with the filter applied. */
    virtual Journal::List journals(
        JournalSortField sortField = JournalSortNone, SortDirection sortDirection = SortAscending) const;
    /** rawJournalsForDate() with the filter applied. */
    virtual Journal::List journals(const QDate &date) const;
    virtual Journal::List rawJournals(
        JournalSortField sortField = JournalSortNone, SortDirection sortDirection = SortAscending) const = 0;
    virtual Journal::List rawJournalsForDate(const QDate &date) const = 0;
    virtual QSharedPointer<Journal> journal(const QString &uid, const QDateTime &recurrenceId = QDateTime()) const = 0;
    virtual QSharedPointer<Journal> deletedJournal(
        const QString &uid, const QDateTime &recurrenceId = QDateTime()) const = 0;
    virtual Journal::List deletedJournals(
        JournalSortField sortField = JournalSortNone, SortDirection sortDirection = SortAscending) const = 0;
    virtual Journal::List journalInstances(const QSharedPointer<Incidence> &journal,
        JournalSortField sortField = JournalSortNone, SortDirection sortDirection = SortAscending) const = 0;

    /** Links a newly stored incidence with its waiting children and its parent. */
    virtual void setupRelations(const QSharedPointer<Incidence> &incidence);
    /** Unlinks an incidence that is about to be removed; its children wait for a new parent. */
    virtual void removeRelations(const QSharedPointer<Incidence> &incidence);

    /** The enabled alarms that fire in the closed range from from to to. */
    virtual QVector<QSharedPointer<Alarm>> alarms(
        const QDateTime &from, const QDateTime &to, bool excludeBlockedAlarms = false) const = 0;

Q_SIGNALS:
    void filterChanged();
    void idChanged();
    void nameChanged();
    void iconChanged();
    void accessModeChanged();
    void ownerChanged();
    void isLoadingChanged();

protected:
    /** Looks the incidence up, stamps its last-modified time, notifies the change and marks the calendar modified. */
    void incidenceUpdated(const QString &uid, const QDateTime &recurrenceId) override;
    /** Called after the calendar zone changed; does nothing here. */
    virtual void doSetTimeZone(const QTimeZone &zone);
    /** Marks the calendar modified. */
    void customPropertyUpdated() override;
    virtual void virtual_hook(int id, void *data);

    /** Emits isLoadingChanged() only on a change. */
    void setIsLoading(bool isLoading);

    /** Switches the incidence notifications to observers on or off; setModified() is not affected. */
    void setObserversEnabled(bool enabled);
    /** Tells observers, then records the incidence's start and end zones. */
    void notifyIncidenceAdded(const QSharedPointer<Incidence> &incidence);
    void notifyIncidenceChanged(const QSharedPointer<Incidence> &incidence);
    void notifyIncidenceAboutToBeDeleted(const QSharedPointer<Incidence> &incidence);
    /** Drops the incidence's notebook placement, then tells observers. */
    void notifyIncidenceDeleted(const QSharedPointer<Incidence> &incidence);
    void notifyIncidenceAdditionCanceled(const QSharedPointer<Incidence> &incidence);

    /** Forgets every parent/child link and every waiting child; close() calls it. */
    void clearRelations();

    /** Appends the enabled alarms of a non-recurring incidence that fire from from to to. */
    void appendAlarms(QVector<QSharedPointer<Alarm>> &alarms, const QSharedPointer<Incidence> &incidence,
        const QDateTime &from, const QDateTime &to) const;
    /** Appends the enabled alarms of a recurring incidence that fire at some occurrence from from to to. */
    void appendRecurringAlarms(QVector<QSharedPointer<Alarm>> &alarms, const QSharedPointer<Incidence> &incidence,
        const QDateTime &from, const QDateTime &to) const;

private:
    Q_DISABLE_COPY(Calendar)
    friend class CalendarPrivate;
    CalendarPrivate *const d;
};

} // namespace Tempora

#endif
