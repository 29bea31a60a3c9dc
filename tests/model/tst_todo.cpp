/*
 * Drives a to-do through its setters and compares dates, percentage, status, dirty fields and
 * observer calls with fixed expectations. Much of it concerns recurring to-dos, which hold two
 * sets of dates: those of the first occurrence, read by passing true to dtStart or dtDue, and
 * those of the current occurrence, read without it. Completing such a to-do with a date moves the
 * current set on and leaves the first set alone. Tests that check dirty fields or notifications do
 * their setup first, then reset the fields or attach an observer, so that only the call under test
 * is seen.
 */
#include "common/logcapture.h"
#include "common/recordingobserver.h"
#include "common/testmain.h"

#include <tempora/event.h>
#include <tempora/todo.h>
#include <tempora/visitor.h>

#include <QTest>

#include <functional>

using namespace Tempora;

using TodoMutation = std::function<void(Todo &)>;
Q_DECLARE_METATYPE(TodoMutation)

class TestTodo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newTodo();
    void percent_data();
    void percent();
    void completedFlag();
    void completedAt_data();
    void completedAt();
    void recurringCompletionMovesOn();
    void recurringCompletionIsOneChange();
    void allDayRecurringCompletion();
    void recurringCompletionAfterLastOccurrence();
    void recurringCompletionFarBehind();
    void dueOfRecurringTodo();
    void legacyDueFix();
    void roles_data();
    void roles();
    void alarmRole();
    void setDateTimeRoles();
    void overdue_data();
    void overdue();
    void progress();
    void recursOnAfterMovingOn();
    void iconName();
    void shiftTimes();
    void allDayMarksDue();
    void statuses();
    void copies();
    void fromOtherIncidence();
    void visitor();
};

namespace {

// The dates fall in March 2024, so that tests need to name only day and time.
QDateTime utc(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute), Qt::UTC);
}

// The current minute in UTC, seconds dropped, so that occurrences computed
// from it fall on whole minutes.
QDateTime thisMinute()
{
    QDateTime now = QDateTime::currentDateTimeUtc();
    now.setTime(QTime(now.time().hour(), now.time().minute()));
    return now;
}

// Records start and due each time observers are told of a change, as a
// calendar filing the to-do by date reads them.
class DatesObserver : public IncidenceBase::IncidenceObserver
{
public:
    // Registers itself here and unregisters in the destructor, so the to-do must outlive the
    // observer. The tests declare the to-do first, which makes it the last to be destroyed.
    explicit DatesObserver(Todo *todo)
        : m_todo(todo)
    {
        m_todo->registerObserver(this);
    }
    ~DatesObserver() override { m_todo->unRegisterObserver(this); }

    void incidenceUpdate(const QString &, const QDateTime &) override
    {
        // An opening bracket marks the call before a change and a closing one the call after it.
        // One change reads "()", two in a row "()()", and a nested one would read "(())".
        sequence += QLatin1Char('(');
        duesBefore.append(m_todo->dtDue());
        startsBefore.append(m_todo->dtStart());
    }
    void incidenceUpdated(const QString &, const QDateTime &) override
    {
        sequence += QLatin1Char(')');
        duesAfter.append(m_todo->dtDue());
        startsAfter.append(m_todo->dtStart());
    }

    QString sequence;
    QList<QDateTime> duesBefore, startsBefore, duesAfter, startsAfter;

private:
    Todo *m_todo;
};

class TodoVisitor : public Visitor
{
public:
    using Visitor::visit;
    // Keeps the shared pointer so that the test can check which object arrived. The using
    // declaration above stops this override from hiding the other visit overloads.
    bool visit(const QSharedPointer<Todo> &todo) override
    {
        visited = todo;
        return true;
    }
    QSharedPointer<Todo> visited;
};

} // namespace

// A fresh to-do has neither dates nor dirty fields. It counts as open-ended, yet not as "not
// started", since no start date has passed.
void TestTodo::newTodo()
{
    Todo todo;
    QCOMPARE(todo.type(), IncidenceBase::TypeTodo);
    QCOMPARE(todo.typeStr(), QByteArray("Todo"));
    QCOMPARE(todo.mimeType(), QLatin1String("application/x-vnd.pelagon.calendar.todo"));
    QCOMPARE(Todo::todoMimeType(), todo.mimeType());
    QVERIFY(todo.supportsGroupwareCommunication());
    QVERIFY(todo.dirtyFields().isEmpty());
    QVERIFY(!todo.hasStartDate());
    QVERIFY(!todo.hasDueDate());
    QVERIFY(!todo.hasCompletedDate());
    QVERIFY(!todo.dtStart().isValid());
    QVERIFY(!todo.dtDue().isValid());
    QVERIFY(!todo.completed().isValid());
    QCOMPARE(todo.percentComplete(), 0);
    QVERIFY(!todo.isCompleted());
    QVERIFY(todo.isOpenEnded());
    QVERIFY(!todo.isOverdue());
    QVERIFY(!todo.isInProgress(false));
    QVERIFY(!todo.isNotStarted(false));
    QCOMPARE(todo.iconName(), QLatin1String("view-calendar-tasks"));
}

// Values outside 0 to 100 are clamped: 150 is stored as 100 and -5 as 0. The last column tells
// whether the completion date and status survive the call.
void TestTodo::percent_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("keepsCompletion");
    QTest::newRow("above 100") << 150 << 100 << true;
    QTest::newRow("100") << 100 << 100 << true;
    QTest::newRow("50") << 50 << 50 << false;
    QTest::newRow("negative") << -5 << 0 << false;
}

// Reaching 100 touches nothing else; anything below reopens the to-do.
void TestTodo::percent()
{
    QFETCH(int, percent);
    QFETCH(int, stored);
    QFETCH(bool, keepsCompletion);
    Todo todo;
    todo.setStatus(Incidence::StatusCompleted);
    todo.setCompleted(utc(5, 10));
    // The setup above marks fields as well; without this reset the final check could not tell
    // which ones setPercentComplete marked.
    todo.resetDirtyFields();
    RecordingObserver observer(&todo);
    todo.setPercentComplete(percent);
    QCOMPARE(todo.percentComplete(), stored);
    QCOMPARE(todo.hasCompletedDate(), keepsCompletion);
    QCOMPARE(todo.status(), keepsCompletion ? Incidence::StatusCompleted : Incidence::StatusNone);
    // Reopening tells observers twice, as two changes one after the other, while a value of 100 or
    // more gives a single change.
    QCOMPARE(observer.sequence(), keepsCompletion ? QStringLiteral("()") : QStringLiteral("()()"));
    QCOMPARE(todo.dirtyFields().contains(IncidenceBase::FieldCompleted), !keepsCompletion);
}

// The bool overload sets percentage and status but records no completion date, so isCompleted must
// not depend on there being one.
void TestTodo::completedFlag()
{
    Todo todo;
    todo.setCompleted(true);
    QCOMPARE(todo.percentComplete(), 100);
    QCOMPARE(todo.status(), Incidence::StatusCompleted);
    QVERIFY(!todo.hasCompletedDate());
    QVERIFY(todo.isCompleted());
    QVERIFY(!todo.isOpenEnded());

    // Gives the to-do a completion date first, so that the call with false has one to remove.
    todo.setCompleted(utc(5, 10));
    todo.setCompleted(false);
    QCOMPARE(todo.percentComplete(), 0);
    QCOMPARE(todo.status(), Incidence::StatusNone);
    QVERIFY(!todo.hasCompletedDate());
    QVERIFY(!todo.isCompleted());
    QVERIFY(todo.dirtyFields().contains(IncidenceBase::FieldPercentComplete));
    QVERIFY(todo.dirtyFields().contains(IncidenceBase::FieldCompleted));
}

// Completing with a date turns a set status into StatusCompleted but leaves a to-do without a
// status as it is. The columns hold int, so the enum needs no metatype of its own.
void TestTodo::completedAt_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("statusAfter");
    QTest::newRow("needs action") << int(Incidence::StatusNeedsAction) << int(Incidence::StatusCompleted);
    QTest::newRow("in process") << int(Incidence::StatusInProcess) << int(Incidence::StatusCompleted);
    QTest::newRow("no status") << int(Incidence::StatusNone) << int(Incidence::StatusNone);
}

void TestTodo::completedAt()
{
    QFETCH(int, status);
    QFETCH(int, statusAfter);
    Todo todo;
    todo.setStatus(Incidence::Status(status));
    RecordingObserver observer(&todo);
    // 10:00 in Berlin on 5 March is 09:00 UTC. QDateTime compares instants, so equality would hold
    // in either zone; the timeSpec check is what shows that the stored value is in UTC.
    const QDateTime berlin(QDate(2024, 3, 5), QTime(10, 0), QTimeZone("Europe/Berlin"));
    todo.setCompleted(berlin);
    QCOMPARE(todo.completed(), berlin);
    QCOMPARE(todo.completed().timeSpec(), Qt::UTC);
    QCOMPARE(todo.percentComplete(), 100);
    QCOMPARE(int(todo.status()), statusAfter);
    QVERIFY(todo.isCompleted());
    QCOMPARE(observer.sequence(), QStringLiteral("()"));
}

// A daily to-do that started and was due yesterday moves on to the first
// occurrence ahead of now, reopened, with its revision raised; the due keeps
// its distance from the start and its clock time.
void TestTodo::recurringCompletionMovesOn()
{
    const QDateTime now = thisMinute();
    const QDateTime start = now.addDays(-1).addSecs(-3600);
    const QDateTime due = now.addDays(-1).addSecs(2 * 3600);
    Todo todo;
    todo.setDtStart(start);
    todo.setDtDue(due, true);
    todo.recurrence()->setDaily(1);
    todo.setStatus(Incidence::StatusNeedsAction);
    // Taken before completion, because moving on must raise the revision by exactly one.
    const int revision = todo.revision();

    todo.setCompleted(QDateTime::currentDateTimeUtc());
    // With now at 12:00 on the 10th, start is 11:00 on the 9th. One day later is 11:00 on the
    // 10th, already past, so the next occurrence is 11:00 on the 11th. The due moves by the same
    // two days, from 14:00 on the 9th to 14:00 on the 11th.
    const QDateTime next = start.addDays(1).secsTo(now) < 0 ? start.addDays(1) : start.addDays(2);
    QCOMPARE(todo.dtRecurrence(), next);
    QCOMPARE(todo.dtStart(), next);
    QCOMPARE(todo.dtDue(), due.addDays(start.daysTo(next)));
    // Passing true reads the first occurrence, which the move must leave alone because the rule is
    // counted from it.
    QCOMPARE(todo.dtStart(true), start);
    QCOMPARE(todo.dtDue(true), due);
    QCOMPARE(todo.percentComplete(), 0);
    QVERIFY(!todo.hasCompletedDate());
    QCOMPARE(todo.status(), Incidence::StatusNone);
    QCOMPARE(todo.revision(), revision + 1);
    QVERIFY(!todo.isCompleted());
    QVERIFY(todo.dirtyFields().contains(IncidenceBase::FieldRecurrenceId));
}

// Observers hear of the whole move as one change, and see the new dates only
// once it is done.
void TestTodo::recurringCompletionIsOneChange()
{
    // Tomorrow's repeat of this start lies one to two minutes ahead of now, since thisMinute drops
    // up to a minute. It is therefore still in the future when the completion runs, and the to-do
    // moves by one day only.
    const QDateTime start = thisMinute().addDays(-1).addSecs(120);
    Todo todo;
    todo.setDtStart(start);
    todo.setDtDue(start.addSecs(3600), true);
    todo.recurrence()->setDaily(1);
    todo.setStatus(Incidence::StatusNeedsAction);
    // Attached after the setup, so the sequence holds nothing but the completion.
    DatesObserver observer(&todo);

    todo.setCompleted(QDateTime::currentDateTimeUtc());
    QCOMPARE(observer.sequence, QStringLiteral("()"));
    // The first "before" entry must still show the old dates and the last "after" entry the new
    // ones, which fails if a date is changed ahead of the first notification.
    QCOMPARE(observer.startsBefore.first(), start);
    QCOMPARE(observer.duesBefore.first(), start.addSecs(3600));
    QCOMPARE(observer.startsAfter.last(), start.addDays(1));
    QCOMPARE(observer.duesAfter.last(), start.addDays(1).addSecs(3600));
}

// All-day occurrences are judged by date, not by clock. Today's began at midnight, which has
// passed, yet the to-do moves from three days ago to today and not to tomorrow.
void TestTodo::allDayRecurringCompletion()
{
    const QDate today = QDate::currentDate();
    const QDateTime start(today.addDays(-3), QTime(0, 0));
    Todo todo;
    todo.setDtStart(start);
    todo.setDtDue(start, true);
    todo.setAllDay(true);
    todo.recurrence()->setDaily(1);
    todo.setCompleted(QDateTime::currentDateTimeUtc());
    QCOMPARE(todo.dtStart().date(), today);
    QCOMPARE(todo.dtDue().date(), today);
    QVERIFY(!todo.isCompleted());
}

void TestTodo::recurringCompletionAfterLastOccurrence()
{
    const QDateTime start = thisMinute().addDays(-5);
    Todo todo;
    todo.setDtStart(start);
    todo.setDtDue(start.addSecs(3600), true);
    todo.recurrence()->setDaily(1);
    // Two daily occurrences from five days ago end four days ago, so there is none left to move
    // to. The to-do is then completed for good: date, percentage and status stay set, and revision
    // and start do not change.
    todo.recurrence()->setDuration(2);
    todo.setStatus(Incidence::StatusNeedsAction);
    const int revision = todo.revision();
    const QDateTime completion = QDateTime::currentDateTimeUtc();
    todo.setCompleted(completion);
    QCOMPARE(todo.percentComplete(), 100);
    QCOMPARE(todo.completed(), completion);
    QCOMPARE(todo.status(), Incidence::StatusCompleted);
    QCOMPARE(todo.revision(), revision);
    QCOMPARE(todo.dtStart(), start);
}

// A frequent rule started long ago has millions of passed occurrences; they
// are skipped, not walked.
void TestTodo::recurringCompletionFarBehind()
{
    const QDateTime start(QDate(1990, 1, 1), QTime(0, 0), Qt::UTC);
    Todo todo;
    todo.setDtStart(start);
    // The first due has the clock time 00:00:30, so an occurrence at 12:34:00 reads as due at
    // 00:00:30 on that day, ahead of its own start.
    todo.setDtDue(start.addSecs(30), true);
    todo.recurrence()->setMinutely(1);
    const QDateTime before = QDateTime::currentDateTimeUtc();
    todo.setCompleted(before);
    QVERIFY(todo.dtStart() > before);
    // The next whole minute is at most 60 seconds after the time taken above. The second minute is
    // slack for a clock that passes a minute boundary before setCompleted looks at it.
    QVERIFY(todo.dtStart() <= before.addSecs(120));
    QCOMPARE(todo.dtStart().time().second(), 0);
    // The current due takes the first due's clock time on the occurrence's day.
    QCOMPARE(todo.dtDue(), QDateTime(todo.dtStart().date(), QTime(0, 0, 30), Qt::UTC));
    QVERIFY(!todo.isCompleted());
}

void TestTodo::dueOfRecurringTodo()
{
    Todo todo;
    todo.setDtStart(utc(1, 9));
    todo.setDtDue(utc(3, 17), true);
    todo.recurrence()->setWeekly(1);
    // The current occurrence is seven days after the first start. The due lies two days after the
    // start at 17:00, so it moves from the 3rd to the 10th and keeps its clock time.
    todo.setDtRecurrence(utc(8, 9));
    QCOMPARE(todo.dtStart(), utc(8, 9));
    QCOMPARE(todo.dtStart(true), utc(1, 9));
    QCOMPARE(todo.dtDue(), utc(10, 17));
    QCOMPARE(todo.dtDue(true), utc(3, 17));

    // Without a start the current occurrence is the due itself.
    Todo noStart;
    // With true the first due is set directly. Without it, the due of a recurring to-do would be
    // taken as a move of the current occurrence, as legacyDueFix shows.
    noStart.setDtDue(utc(3, 17), true);
    noStart.recurrence()->setWeekly(1);
    noStart.setDtRecurrence(utc(10, 17));
    QCOMPARE(noStart.dtDue(), utc(10, 17));
    QVERIFY(!noStart.dtStart().isValid());
    QCOMPARE(noStart.dtRecurrence(), utc(10, 17));

    // Without a recurrence dtRecurrence falls back to the start, or to the due as long as there is
    // no start.
    Todo plain;
    plain.setDtDue(utc(3, 17));
    QCOMPARE(plain.dtRecurrence(), utc(3, 17));
    plain.setDtStart(utc(2, 17));
    QCOMPARE(plain.dtRecurrence(), utc(2, 17));
}

// Moving the due of a recurring to-do moves its current occurrence; a due
// before the recurrence start (or without a start) also becomes the start.
void TestTodo::legacyDueFix()
{
    Todo todo;
    todo.setDtStart(utc(1, 9));
    todo.setDtDue(utc(1, 17), true);
    todo.recurrence()->setDaily(1);
    todo.resetDirtyFields();
    RecordingObserver observer(&todo);
    LogCapture log;
    // The 4th at 09:00 is later than the recurrence start on the 1st, so only the current
    // occurrence moves; the first due stays and no debug message is logged.
    todo.setDtDue(utc(4, 9));
    QCOMPARE(observer.sequence(), QStringLiteral("()"));
    QCOMPARE(todo.dtDue(true), utc(1, 17));
    QCOMPARE(todo.dtRecurrence(), utc(4, 9));
    QVERIFY(log.texts(QtDebugMsg).isEmpty());
    QVERIFY(todo.dirtyFields().contains(IncidenceBase::FieldRecurrenceId));

    // 08:00 on the 1st is an hour before the recurrence start, so the start is pulled back to it
    // and the message is logged. Observers still see this as one more change.
    todo.setDtDue(utc(1, 8), false);
    QCOMPARE(log.texts(QtDebugMsg),
        QStringList { QStringLiteral("To-do recurrences are now calculated against DTSTART. Fixing legacy to-do.") });
    QCOMPARE(todo.dtStart(true), utc(1, 8));
    QCOMPARE(observer.sequence(), QStringLiteral("()()"));

    Todo noStart;
    noStart.setDtDue(utc(1, 17), true);
    noStart.recurrence()->setDaily(1);
    // Drops the message of the first to-do, so that the count below covers only this one.
    log.clear();
    noStart.setDtDue(utc(2, 17));
    QCOMPARE(log.texts(QtDebugMsg).size(), 1);
    QCOMPARE(noStart.dtStart(true), utc(2, 17));
}

// The rows show where a role falls back to the other date. Sorting takes the start when the due is
// missing, whereas the date index stays invalid; the recurrence start takes the due when there is
// no start.
void TestTodo::roles_data()
{
    QTest::addColumn<bool>("withStart");
    QTest::addColumn<bool>("withDue");
    QTest::addColumn<int>("role");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime start = utc(5, 9);
    const QDateTime due = utc(6, 17);
    const QDateTime none;
    const auto row = [](const char *name, bool s, bool d, IncidenceBase::DateTimeRole role, const QDateTime &value) {
        QTest::newRow(name) << s << d << int(role) << value;
    };
    row("alarm start offset", true, true, IncidenceBase::RoleAlarmStartOffset, start);
    row("start zone", true, true, IncidenceBase::RoleStartTimeZone, start);
    row("alarm end offset", true, true, IncidenceBase::RoleAlarmEndOffset, due);
    row("date index", true, true, IncidenceBase::RoleDateIndex, due);
    row("date index without due", true, false, IncidenceBase::RoleDateIndex, none);
    row("end zone", true, true, IncidenceBase::RoleEndTimeZone, due);
    row("recurrence end", true, true, IncidenceBase::RoleRecurrenceEnd, due);
    row("end", true, true, IncidenceBase::RoleEnd, due);
    row("sort", true, true, IncidenceBase::RoleSort, due);
    row("sort without due", true, false, IncidenceBase::RoleSort, start);
    row("end or start", true, true, IncidenceBase::RoleEndOrStart, due);
    row("end or start without due", true, false, IncidenceBase::RoleEndOrStart, start);
    row("due or start without due", true, false, IncidenceBase::RoleDueOrStart, start);
    row("due or start", false, true, IncidenceBase::RoleDueOrStart, due);
    row("recurrence start", true, true, IncidenceBase::RoleRecurrenceStart, start);
    row("recurrence start without start", false, true, IncidenceBase::RoleRecurrenceStart, due);
    row("alarm without alarm", true, true, IncidenceBase::RoleAlarm, none);
    row("move", true, true, IncidenceBase::RoleMove, none);
    row("beyond move", true, true, IncidenceBase::DateTimeRole(13), none);
}

void TestTodo::roles()
{
    QFETCH(bool, withStart);
    QFETCH(bool, withDue);
    QFETCH(int, role);
    QFETCH(QDateTime, expected);
    Todo todo;
    // These two dates repeat the start and due in roles_data and must be changed together with
    // them.
    if (withStart) {
        todo.setDtStart(utc(5, 9));
    }
    if (withDue) {
        todo.setDtDue(utc(6, 17));
    }
    QCOMPARE(todo.dateTime(IncidenceBase::DateTimeRole(role)), expected);
}

// The role gives the date that the alarm's offset counts from, not the moment it rings. With an
// offset of -60 seconds from a 09:00 start the answer is 09:00, not 08:59.
void TestTodo::alarmRole()
{
    Todo todo;
    QSharedPointer<Alarm> alarm = todo.newAlarm();
    alarm->setStartOffset(Duration(-60, Duration::Seconds));
    QVERIFY(!todo.dateTime(IncidenceBase::RoleAlarm).isValid());
    todo.setDtStart(utc(5, 9));
    QCOMPARE(todo.dateTime(IncidenceBase::RoleAlarm), utc(5, 9));

    // An end offset counts from the due, so the answer is invalid again until one is set, although
    // the start is already there.
    alarm->setEndOffset(Duration(-60, Duration::Seconds));
    QVERIFY(!todo.dateTime(IncidenceBase::RoleAlarm).isValid());
    todo.setDtDue(utc(6, 17));
    QCOMPARE(todo.dateTime(IncidenceBase::RoleAlarm), utc(6, 17));

    // An alarm with a fixed time counts from neither date, so the role has nothing to give.
    alarm->setTime(utc(4, 12));
    QVERIFY(!todo.dateTime(IncidenceBase::RoleAlarm).isValid());
}

void TestTodo::setDateTimeRoles()
{
    Todo todo;
    todo.setDtStart(utc(1, 9));
    todo.setDtDue(utc(1, 17));
    todo.recurrence()->setDaily(1);
    // RoleMove changes the current occurrence and keeps the first due on the 1st, while RoleEnd
    // below rewrites the first due itself.
    todo.setDateTime(utc(3, 17), IncidenceBase::RoleMove);
    QCOMPARE(todo.dtRecurrence(), utc(3, 17));
    QCOMPARE(todo.dtDue(true), utc(1, 17));
    todo.setDateTime(utc(2, 17), IncidenceBase::RoleEnd);
    QCOMPARE(todo.dtDue(true), utc(2, 17));

    todo.resetDirtyFields();
    LogCapture log;
    // The 9th differs from the stored start, so a write by mistake would show. A role that the
    // setter does not handle is logged by its number and changes nothing.
    todo.setDateTime(utc(9, 9), IncidenceBase::RoleStartTimeZone);
    QCOMPARE(log.texts(QtDebugMsg), QStringList { QStringLiteral("Unhandled role 4") });
    QVERIFY(todo.dirtyFields().isEmpty());
    QCOMPARE(todo.dtStart(true), utc(1, 9));
}

// An all-day to-do is overdue only once its due date has passed, so one due today is not, even
// though its midnight is over. A timed one is overdue as soon as the moment has gone by.
void TestTodo::overdue_data()
{
    QTest::addColumn<QDateTime>("due");
    QTest::addColumn<bool>("allDay");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<bool>("overdue");
    const QDate today = QDate::currentDate();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QTest::newRow("all-day due yesterday") << QDateTime(today.addDays(-1), QTime(0, 0)) << true << false << true;
    QTest::newRow("all-day due today") << QDateTime(today, QTime(0, 0)) << true << false << false;
    QTest::newRow("timed a second ago") << now.addSecs(-1) << false << false << true;
    QTest::newRow("timed in an hour") << now.addSecs(3600) << false << false << false;
    QTest::newRow("completed") << now.addSecs(-1) << false << true << false;
}

void TestTodo::overdue()
{
    QFETCH(QDateTime, due);
    QFETCH(bool, allDay);
    QFETCH(bool, completed);
    QFETCH(bool, overdue);
    Todo todo;
    todo.setDtDue(due);
    todo.setAllDay(allDay);
    // Completed after the due is set, so the row shows that completion outweighs a due date in the
    // past.
    if (completed) {
        todo.setCompleted(true);
    }
    QCOMPARE(todo.isOverdue(), overdue);
    QVERIFY(!todo.isOpenEnded());
}

void TestTodo::progress()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Todo todo;
    todo.setDtStart(now.addSecs(-3600));
    // One hour past its start at 0 percent, the to-do counts as not started. It is not in progress
    // either, as it has no due yet; adding one below changes that.
    QVERIFY(todo.isNotStarted(false));
    QVERIFY(!todo.isInProgress(false));
    todo.setDtDue(now.addSecs(3600));
    QVERIFY(todo.isInProgress(false));
    todo.setPercentComplete(10);
    QVERIFY(!todo.isNotStarted(false));
    QVERIFY(todo.isInProgress(false));

    Todo ahead;
    ahead.setDtStart(now.addSecs(3600));
    ahead.setDtDue(now.addSecs(7200));
    // isNotStarted means that the start has passed without progress, so a start still ahead gives
    // false.
    QVERIFY(!ahead.isNotStarted(false));
    QVERIFY(!ahead.isInProgress(false));

    Todo late;
    late.setDtStart(now.addSecs(-7200));
    late.setDtDue(now.addSecs(-3600));
    late.setPercentComplete(50);
    QVERIFY(late.isOverdue());
    // Being overdue rules out being in progress, even at 50 percent.
    QVERIFY(!late.isInProgress(false));

    const QDate today = QDate::currentDate();
    // From yesterday to tomorrow at 0 percent, the to-do is in progress and not started at once;
    // the two answers do not exclude each other.
    Todo allDay;
    allDay.setDtStart(QDateTime(today.addDays(-1), QTime(0, 0)));
    allDay.setDtDue(QDateTime(today.addDays(1), QTime(0, 0)));
    allDay.setAllDay(true);
    QVERIFY(allDay.isInProgress(false));
    QVERIFY(allDay.isNotStarted(false));
}

// Once a recurring to-do has moved past its first occurrence, past dates no
// longer count as occurrences.
void TestTodo::recursOnAfterMovingOn()
{
    const QDate today = QDate::currentDate();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    Todo todo;
    todo.setDtStart(QDateTime(today.addDays(-10), QTime(9, 0)));
    todo.recurrence()->setDaily(1);
    QVERIFY(todo.recursOn(today.addDays(-5), zone));

    // With the current occurrence two days back, the day five days back no longer counts, but
    // today and later days still do. The day eleven days back lies before the start and never was
    // an occurrence.
    todo.setDtRecurrence(QDateTime(today.addDays(-2), QTime(9, 0)));
    QVERIFY(!todo.recursOn(today.addDays(-5), zone));
    QVERIFY(todo.recursOn(today, zone));
    QVERIFY(todo.recursOn(today.addDays(3), zone));
    QVERIFY(!todo.recursOn(today.addDays(-11), zone));

    // With the current occurrence set to tomorrow, the day five days back counts again, so a move
    // alone does not hide past dates.
    todo.setDtRecurrence(QDateTime(today.addDays(1), QTime(9, 0)));
    QVERIFY(todo.recursOn(today.addDays(-5), zone));
}

void TestTodo::iconName()
{
    Todo todo;
    todo.setDtStart(utc(1, 9));
    todo.recurrence()->setDaily(1);
    todo.setDtRecurrence(utc(5, 9));
    // The 3rd lies before the current occurrence on the 5th, so it is shown as done although the
    // to-do is still open.
    QCOMPARE(todo.iconName(utc(3, 9)), QLatin1String("task-complete"));
    QCOMPARE(todo.iconName(utc(5, 9)), QLatin1String("view-calendar-tasks"));
    QCOMPARE(todo.iconName(), QLatin1String("view-calendar-tasks"));
    todo.setPercentComplete(100);
    QCOMPARE(todo.iconName(), QLatin1String("task-complete"));
}

// The whole shift is one change; observers see the old dates when told of it
// and the shifted ones when it is done.
void TestTodo::shiftTimes()
{
    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone tokyo("Asia/Tokyo");
    // Shifting keeps the clock time and swaps the zone: 09:00 in Berlin becomes 09:00 in Tokyo, an
    // instant eight hours earlier in March.
    const auto local
        = [](int day, int hour, const QTimeZone &zone) { return QDateTime(QDate(2024, 3, day), QTime(hour, 0), zone); };
    Todo todo;
    todo.setDtStart(local(1, 9, berlin));
    todo.setDtDue(local(1, 17, berlin), true);
    todo.recurrence()->setDaily(1);
    todo.setDtRecurrence(local(3, 9, berlin));
    // Unlike completion with a date, the bool overload does not move a recurring to-do on; the
    // observer below still finds the current start on the 3rd.
    todo.setCompleted(true);
    todo.setPercentComplete(100);
    todo.resetDirtyFields();
    DatesObserver observer(&todo);

    todo.shiftTimes(berlin, tokyo);
    QCOMPARE(observer.sequence, QStringLiteral("()"));
    QCOMPARE(observer.startsBefore.first(), local(3, 9, berlin));
    QCOMPARE(observer.duesBefore.first(), local(3, 17, berlin));
    QCOMPARE(observer.startsAfter.last(), local(3, 9, tokyo));
    QCOMPARE(observer.duesAfter.last(), local(3, 17, tokyo));
    QCOMPARE(todo.dtStart(true), local(1, 9, tokyo));
    QCOMPARE(todo.dtDue(true), local(1, 17, tokyo));
    QVERIFY(todo.dirtyFields().contains(IncidenceBase::FieldDtDue));
    QVERIFY(todo.dirtyFields().contains(IncidenceBase::FieldRecurrenceId));

    // The completion is stored in UTC but shifted by its Berlin clock time: 10:00 in Berlin is
    // 09:00 UTC, and 10:00 in Tokyo is 01:00 UTC.
    Todo done;
    done.setCompleted(local(5, 10, berlin));
    done.shiftTimes(berlin, tokyo);
    QCOMPARE(done.completed(), local(5, 10, tokyo));
    QCOMPARE(done.completed().timeSpec(), Qt::UTC);
}

void TestTodo::allDayMarksDue()
{
    Todo todo;
    todo.resetDirtyFields();
    // Without a due there is nothing for the flag to alter in it, so FieldDtDue must stay
    // unmarked.
    todo.setAllDay(true);
    QVERIFY(!todo.dirtyFields().contains(IncidenceBase::FieldDtDue));
    todo.setDtDue(utc(5, 0));
    todo.resetDirtyFields();
    RecordingObserver observer(&todo);
    todo.setAllDay(false);
    QCOMPARE(observer.sequence(), QStringLiteral("()"));
    // Compares the whole set, so marking any further field would fail too.
    QCOMPARE(todo.dirtyFields(), QSet<IncidenceBase::Field> { IncidenceBase::FieldDtDue });

    // A read-only to-do ignores the call: the flag stays false and the observer's sequence does
    // not grow.
    todo.setReadOnly(true);
    todo.setAllDay(true);
    QVERIFY(!todo.allDay());
    QCOMPARE(observer.sequence(), QStringLiteral("()"));
}

void TestTodo::statuses()
{
    Todo todo;
    LogCapture log;
    for (Incidence::Status status : { Incidence::StatusCompleted, Incidence::StatusNeedsAction,
             Incidence::StatusCanceled, Incidence::StatusInProcess, Incidence::StatusNone }) {
        todo.setStatus(status);
        QCOMPARE(todo.status(), status);
    }
    QVERIFY(log.texts(QtWarningMsg).isEmpty());
    // A to-do cannot hold this status, so it ends up with StatusNone and a warning is logged.
    todo.setStatus(Incidence::StatusTentative);
    QCOMPARE(todo.status(), Incidence::StatusNone);
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Todo")));
}

void TestTodo::copies()
{
    Todo todo;
    todo.setDtStart(utc(1, 9));
    todo.setDtDue(utc(2, 9));
    todo.setPercentComplete(40);
    // Completing raises the 40 percent set above to 100, which is the value the assigned copy is
    // checked for.
    todo.setCompleted(utc(2, 8));
    const Todo copy(todo);
    QVERIFY(copy == todo);
    QCOMPARE(copy.dtDue(), utc(2, 9));
    QCOMPARE(copy.completed(), utc(2, 8));
    // The caller owns the clone, so the scoped pointer deletes it.
    QScopedPointer<Todo> clone(todo.clone());
    QVERIFY(*clone == todo);

    Todo target;
    RecordingObserver observer(&target);
    target = todo;
    QCOMPARE(observer.sequence(), QStringLiteral("()"));
    QVERIFY(target == todo);
    QCOMPARE(target.percentComplete(), 100);

    Todo other(todo);
    // 09:00 UTC is 10:00 in Berlin, the same instant, yet the to-dos differ: their comparison
    // takes the zone into account.
    other.setDtDue(utc(2, 9).toTimeZone(QTimeZone("Europe/Berlin")));
    QVERIFY(other != todo);
    // Makes the two equal again, so that the completion date alone causes the next difference.
    other = todo;
    other.setPercentComplete(100);
    other.setCompleted(utc(2, 7));
    QVERIFY(other != todo);
}

// Fields common to both kinds, such as uid, location and start, carry over. The event's end does
// not become a due.
void TestTodo::fromOtherIncidence()
{
    Event event;
    event.setDtStart(utc(5, 10));
    event.setDtEnd(utc(5, 12));
    event.setLocation(QStringLiteral("Hall"));
    const Todo todo(event);
    QCOMPARE(todo.uid(), event.uid());
    QCOMPARE(todo.location(), QStringLiteral("Hall"));
    QCOMPARE(todo.dtStart(), utc(5, 10));
    QVERIFY(!todo.hasDueDate());
    QCOMPARE(todo.percentComplete(), 0);
}

void TestTodo::visitor()
{
    // accept takes the shared pointer next to the visitor, so that the visitor can keep hold of
    // the object.
    const QSharedPointer<Todo> todo = QSharedPointer<Todo>::create();
    TodoVisitor visitor;
    QVERIFY(todo->accept(visitor, todo));
    QCOMPARE(visitor.visited, todo);
}

TEMPORA_TEST_MAIN_TZ(TestTodo, "Europe/Berlin")

#include "tst_todo.moc"
