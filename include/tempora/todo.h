#ifndef TEMPORA_TODO_H
#define TEMPORA_TODO_H

#include <tempora/incidence.h>
#include <tempora/tempora_export.h>

#include <QDate>
#include <QDateTime>
#include <QSharedPointer>
#include <QTimeZone>
#include <QVector>

namespace Tempora {

class TodoPrivate;

/**
 * A to-do (VTODO): an incidence with an optional start, an optional due
 * date-time, a completion date-time (kept in UTC) and a percentage done.
 *
 * A recurring to-do is worked through one occurrence at a time: it keeps the
 * start of its current occurrence (dtRecurrence()) and reports its start and
 * due for that occurrence unless asked for the first one. Completing it with
 * setCompleted(const QDateTime &) moves it on to the next occurrence that lies
 * ahead, reopens it and raises its revision, as one change.
 *
 * Completion is recorded three ways (percent 100, a completion date-time,
 * StatusCompleted); isCompleted() accepts any of them. The to-do's own setters
 * do not test the read-only flag; the status changes they cause go through
 * setStatus(), which does.
 */
class TEMPORA_EXPORT Todo : public Incidence
{
public:
    typedef QVector<QSharedPointer<Todo>> List;

    /** A new to-do: no start, no due, no completion, 0 percent. */
    Todo();
    Todo(const Todo &other);
    /** A to-do with the incidence fields of any incidence and the to-do fields at their defaults. */
    explicit Todo(const Incidence &other);
    ~Todo() override;

    /** The whole assignment, bracketed as one change. */
    Todo &operator=(const Todo &other);

    /** Calls the visitor's to-do overload with self. */
    bool accept(Visitor &v, const QSharedPointer<IncidenceBase> &self) override;

    /** TypeTodo. */
    IncidenceType type() const override;
    /** "Todo". */
    QByteArray typeStr() const override;
    Todo *clone() const override;

    /** Whether a valid start is stored. */
    bool hasStartDate() const;
    /** dtStart(false). */
    QDateTime dtStart() const override;
    /**
     * Null without a stored start; for a recurring to-do, unless first is
     * set, the start of the current occurrence when one is recorded; else
     * the stored start.
     */
    QDateTime dtStart(bool first) const;

    /** Whether a valid due is stored. */
    bool hasDueDate() const;
    /**
     * Null without a stored due; for a recurring to-do, unless first is set,
     * the due of the current occurrence (the stored due's distance in days
     * from the start and its clock time); else the stored due.
     */
    QDateTime dtDue(bool first = false) const;
    /**
     * Sets the due, or for a recurring to-do with first false the current
     * occurrence; a recurring to-do due before its recurrence start (or
     * without a start) also gets dt as start. One change.
     */
    void setDtDue(const QDateTime &dtDue, bool first = false);

    /** The current occurrence's start when recorded, else the start, else the due. */
    QDateTime dtRecurrence() const;
    /** Records the current occurrence's start; no notification. */
    void setDtRecurrence(const QDateTime &dt);

    /** Percent 100, StatusCompleted or a completion date-time. */
    bool isCompleted() const;
    /**
     * True: percent 100 and StatusCompleted, without a completion date-time.
     * False: percent 0, no completion date-time, StatusNone.
     */
    void setCompleted(bool completed);
    /** The completion date-time (UTC), or a null date-time. */
    QDateTime completed() const;
    /**
     * Completes the to-do at completionDate, as one change. A recurring to-do
     * with an occurrence ahead moves on to it instead: it reopens, records that
     * occurrence as current and raises its revision. A status other than
     * StatusNone becomes StatusCompleted.
     */
    void setCompleted(const QDateTime &completionDate);
    bool hasCompletedDate() const;

    int percentComplete() const;
    /**
     * Stores the value clamped to 0..100. Below 100 the completion date-time
     * is cleared and StatusCompleted becomes StatusNone.
     */
    void setPercentComplete(int percent);

    /** Not completed and due before now (all-day: before today). */
    bool isOverdue() const;
    /** Not overdue and either partly done or between its start and due now. */
    bool isInProgress(bool first) const;
    /** Nothing done yet and its start has passed. */
    bool isNotStarted(bool first) const;
    /** No due date and not completed. */
    bool isOpenEnded() const;

    /** Also marks the due dirty; nothing on a read-only to-do. */
    void setAllDay(bool allDay) override;
    /** Shifts the start, recurrence, alarms, due, current occurrence and completion as one change. */
    void shiftTimes(const QTimeZone &oldZone, const QTimeZone &newZone) override;
    /**
     * The recurrence's answer, except that once the to-do has moved past its
     * first occurrence, dates before today no longer count.
     */
    bool recursOn(const QDate &date, const QTimeZone &timeZone) const override;

    QDateTime dateTime(DateTimeRole role) const override;
    /** RoleEnd sets the due itself; RoleMove moves the current occurrence's due. */
    void setDateTime(const QDateTime &dateTime, DateTimeRole role) override;

    QLatin1String mimeType() const override;
    /** "application/x-vnd.pelagon.calendar.todo". */
    static QLatin1String todoMimeType();
    /** "task-complete" when completed or for a past occurrence of a recurring to-do, else "view-calendar-tasks". */
    QLatin1String iconName(const QDateTime &recurrenceId = QDateTime()) const override;
    /** True. */
    bool supportsGroupwareCommunication() const override;

protected:
    bool equals(const IncidenceBase &other) const override;
    IncidenceBase &assign(const IncidenceBase &other) override;
    void serialize(QDataStream &out) const override;
    void deserialize(QDataStream &in) override;
    void virtual_hook(VirtualHook id, void *data) override;

private:
    Q_DECLARE_PRIVATE(Todo)
    bool moveToNextOccurrence();
};

} // namespace Tempora

#endif
