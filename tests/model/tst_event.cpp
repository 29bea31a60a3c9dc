/*
 * These tests pin down how an Event works out its end, its multi-day answer and its times by role,
 * and when it tells observers about a change. The end comes from a stored end, a duration or the
 * start, and the setters switch between these sources. The multi-day answer is cached and feeds
 * the date-index role, so several tests ask for it before, during and after a change. Tests of
 * notifications finish their setup first, then reset the dirty fields or attach the observer, so
 * that only the step under test is recorded. In the recorded sequence, one "()" stands for one
 * complete change. Many cases are tables that carry a function to apply to a fresh event.
 */
#include "common/logcapture.h"
#include "common/recordingobserver.h"
#include "common/testmain.h"

#include <tempora/event.h>
#include <tempora/journal.h>
#include <tempora/todo.h>
#include <tempora/visitor.h>

#include <QMetaEnum>
#include <QMetaProperty>
#include <QTest>

#include <functional>

using namespace Tempora;

using EventMutation = std::function<void(Event &)>;
// Makes the function type known to the meta-type system, so that a test table can hold it in a
// column and QFETCH can bring it back.
Q_DECLARE_METATYPE(EventMutation)

class TestEvent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newEvent();
    void endRules_data();
    void endRules();
    void allDayDurationEnd_data();
    void allDayDurationEnd();
    void setDtEndNotifications();
    void dateEnd_data();
    void dateEnd();
    void multiDay_data();
    void multiDay();
    void multiDayWithZone();
    void dateIndexAfterChange_data();
    void dateIndexAfterChange();
    void roles();
    void alarmRole();
    void moveRole_data();
    void moveRole();
    void unhandledRole();
    void transparency();
    void allDayMarksEnd();
    void shiftTimesMovesEnd();
    void statuses();
    void copies();
    void fromOtherIncidence();
    void equality();
    void visitor();
    void gadget();
};

namespace {

// Gives a UTC time in 2024, in March unless a month is passed. The day comes first, so utc(5, 10)
// is 5 March at 10:00.
QDateTime utc(int day, int hour, int minute = 0, int month = 3)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, minute), Qt::UTC);
}

// Records the date-index answer each time observers are told of a change,
// as a calendar's date index asks for it.
class DateIndexObserver : public IncidenceBase::IncidenceObserver
{
public:
    // Registers itself with the event and leaves again in the destructor. The event must outlive
    // the observer, so it has to be declared first.
    explicit DateIndexObserver(Event *event)
        : m_event(event)
    {
        m_event->registerObserver(this);
    }
    ~DateIndexObserver() override { m_event->unRegisterObserver(this); }

    // Asking for the role here is more than a look: it can fill the event's cache with the old
    // answer just before the change. The event must drop that answer again before the second call.
    void incidenceUpdate(const QString &, const QDateTime &) override
    {
        before.append(m_event->dateTime(IncidenceBase::RoleDateIndex));
    }
    void incidenceUpdated(const QString &, const QDateTime &) override
    {
        after.append(m_event->dateTime(IncidenceBase::RoleDateIndex));
    }

    QList<QDateTime> before;
    QList<QDateTime> after;

private:
    Event *m_event;
};

// Handles journals only, so an event passed to it ends up in the base class overload. The using
// line is needed because the override would otherwise hide the other visit overloads.
class JournalOnlyVisitor : public Visitor
{
public:
    using Visitor::visit;
    bool visit(const QSharedPointer<Journal> &journal) override
    {
        visited = journal;
        return true;
    }
    QSharedPointer<Journal> visited;
};

class EventVisitor : public Visitor
{
public:
    using Visitor::visit;
    bool visit(const QSharedPointer<Event> &event) override
    {
        visited = event;
        return true;
    }
    QSharedPointer<Event> visited;
};

} // namespace

void TestEvent::newEvent()
{
    Event event;
    QCOMPARE(event.type(), IncidenceBase::TypeEvent);
    QCOMPARE(event.typeStr(), QByteArray("Event"));
    QCOMPARE(event.uid().size(), 36);
    // Creating an event, including giving it a uid, must not count as a modification.
    QVERIFY(event.dirtyFields().isEmpty());
    // With no start, duration or stored end there is nothing to work the end out from, so it is
    // invalid.
    QVERIFY(!event.dtEnd().isValid());
    QVERIFY(!event.hasEndDate());
    QCOMPARE(event.transparency(), Event::Opaque);
    QCOMPARE(event.mimeType(), QLatin1String("application/x-vnd.pelagon.calendar.event"));
    QCOMPARE(Event::eventMimeType(), event.mimeType());
    QCOMPARE(event.iconName(), QLatin1String("view-calendar-day"));
    QCOMPARE(event.iconName(utc(5, 10)), QLatin1String("view-calendar-day"));
    QVERIFY(event.supportsGroupwareCommunication());
}

// The three sources of the end: stored end, duration, start.
void TestEvent::endRules_data()
{
    QTest::addColumn<EventMutation>("mutation");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<bool>("hasEndDate");
    QTest::addColumn<bool>("hasDuration");

    // With only a start, the end equals the start, yet hasEndDate stays false: it reports a stored
    // end, not a computed one.
    QTest::newRow("start only") << EventMutation([](Event &) {}) << utc(5, 10) << false << false;
    QTest::newRow("duration") << EventMutation([](Event &e) { e.setDuration(Duration(3600, Duration::Seconds)); })
                              << utc(5, 11) << false << true;
    // A stored end and a duration exclude each other, and the later call wins. Setting the end at
    // 12:00 clears the duration flag.
    QTest::newRow("duration then end") << EventMutation([](Event &e) {
        e.setDuration(Duration(3600, Duration::Seconds));
        e.setDtEnd(utc(5, 12));
    }) << utc(5, 12) << true << false;
    // In the reverse order the stored end is dropped and the end is computed: 10:00 plus 1800
    // seconds gives 10:30.
    QTest::newRow("end then duration") << EventMutation([](Event &e) {
        e.setDtEnd(utc(5, 12));
        e.setDuration(Duration(1800, Duration::Seconds));
    }) << utc(5, 10, 30) << false << true;
    // Setting an invalid end removes the stored end and turns the duration on. No length was set
    // before, so the end falls on the start at 10:00.
    QTest::newRow("invalid end hands over to duration")
        << EventMutation([](Event &e) { e.setDtEnd(QDateTime()); }) << utc(5, 10) << false << true;
}

// The start is set before the change is applied, and the end is read through the getter, so the
// three sources are tested through a single path.
void TestEvent::endRules()
{
    QFETCH(EventMutation, mutation);
    QFETCH(QDateTime, end);
    QFETCH(bool, hasEndDate);
    QFETCH(bool, hasDuration);
    Event event;
    event.setDtStart(utc(5, 10));
    mutation(event);
    QCOMPARE(event.dtEnd(), end);
    QCOMPARE(event.hasEndDate(), hasEndDate);
    QCOMPARE(event.hasDuration(), hasDuration);
}

// An all-day event of n days ends on its n-th day; 0 days ends on its start.
void TestEvent::allDayDurationEnd_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QDate>("endDate");
    QTest::newRow("one day") << 1 << QDate(2024, 3, 5);
    QTest::newRow("no day") << 0 << QDate(2024, 3, 5);
    // The start day counts as the first day, so two days from 5 March end on 5 + 2 - 1 = 6 March.
    QTest::newRow("two days") << 2 << QDate(2024, 3, 6);
    // A negative length does not move the end before the start; it ends on the start day, like 0
    // days.
    QTest::newRow("negative") << -3 << QDate(2024, 3, 5);
}

void TestEvent::allDayDurationEnd()
{
    QFETCH(int, days);
    QFETCH(QDate, endDate);
    Event event;
    // No zone is given, so this start is in local time, unlike the other times in these tests.
    event.setDtStart(QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    event.setAllDay(true);
    event.setDuration(Duration(days, Duration::Days));
    QCOMPARE(event.dtEnd().date(), endDate);
    QCOMPARE(event.dateEnd(), endDate);
}

void TestEvent::setDtEndNotifications()
{
    Event event;
    event.setDtStart(utc(5, 10));
    event.setDtEnd(utc(5, 12));
    // Setup has marked fields as changed. Clearing them, and attaching the observer only
    // afterwards, leaves just the effects of the calls below.
    event.resetDirtyFields();
    RecordingObserver observer(&event);

    // Setting the value already stored must stay silent: no notification and no dirty field.
    event.setDtEnd(utc(5, 12));
    QCOMPARE(observer.sequence(), QString());
    QVERIFY(event.dirtyFields().isEmpty());

    // Removing the end is a real change and is reported once, although it also switches the event
    // to its duration.
    event.setDtEnd(QDateTime());
    QCOMPARE(observer.sequence(), QStringLiteral("()"));
    QCOMPARE(event.dirtyFields(), QSet<IncidenceBase::Field> { IncidenceBase::FieldDtEnd });
    QVERIFY(event.hasDuration());

    observer.clear();
    // The end is already invalid, so the same call again changes nothing and tells nobody.
    event.setDtEnd(QDateTime());
    QCOMPARE(observer.sequence(), QString());

    // The same end in another zone is another value.
    event.setDtEnd(utc(5, 12));
    observer.clear();
    // 12:00 UTC and 13:00 in Berlin are the same instant, and QDateTime's own comparison calls
    // them equal. The setter therefore has to compare the zone as well, or this change would be
    // lost.
    event.setDtEnd(utc(5, 12).toTimeZone(QTimeZone("Europe/Berlin")));
    QCOMPARE(observer.sequence(), QStringLiteral("()"));

    // A read-only event ignores the setter entirely: no notification, and the old end remains.
    event.setReadOnly(true);
    observer.clear();
    event.setDtEnd(utc(6, 12));
    QCOMPARE(observer.sequence(), QString());
    QCOMPARE(event.dtEnd(), utc(5, 12));
}

void TestEvent::dateEnd_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<bool>("allDay");
    QTest::addColumn<QDate>("dateEnd");
    QTest::newRow("timed") << utc(5, 10) << utc(6, 12) << false << QDate(2024, 3, 6);
    // A timed event that ends exactly at midnight does not use the new day, so its last date is 5
    // March.
    QTest::newRow("ends at midnight") << utc(5, 10) << utc(6, 0) << false << QDate(2024, 3, 5);
    // For an all-day event the end names the last day covered, so the midnight rule does not apply
    // and the date stays 6 March.
    QTest::newRow("all-day") << utc(5, 0) << utc(6, 0) << true << QDate(2024, 3, 6);
    const QTimeZone berlin("Europe/Berlin");
    // The end date is taken in the zone of the start. 23:30 UTC on 5 March is 00:30 on 6 March in
    // Berlin, so the answer is the 6th although the end was given in UTC.
    QTest::newRow("end in the start's zone")
        << QDateTime(QDate(2024, 3, 5), QTime(22, 0), berlin) << utc(5, 23, 30) << false << QDate(2024, 3, 6);
}

void TestEvent::dateEnd()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(bool, allDay);
    QFETCH(QDate, dateEnd);
    Event event;
    event.setDtStart(start);
    event.setDtEnd(end);
    event.setAllDay(allDay);
    QCOMPARE(event.dateEnd(), dateEnd);
}

void TestEvent::multiDay_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<bool>("allDay");
    QTest::addColumn<bool>("multiDay");
    QTest::newRow("same day") << utc(5, 10) << utc(5, 12) << false << false;
    QTest::newRow("to the next midnight") << utc(5, 22) << utc(6, 0) << false << false;
    // One minute after midnight is enough to reach the second day, while the row above stops
    // exactly at midnight and stays a single day.
    QTest::newRow("past the next midnight") << utc(5, 22) << utc(6, 0, 1) << false << true;
    // The last midnight is left out, but the event still covers 5 and 6 March.
    QTest::newRow("to the second midnight") << utc(5, 10) << utc(7, 0) << false << true;
    // An end before the start is not treated as a span of days.
    QTest::newRow("end before start") << utc(6, 10) << utc(5, 10) << false << false;
    // With no valid end, the end equals the start, which is a single day.
    QTest::newRow("no end") << utc(5, 10) << QDateTime() << false << false;
    // An all-day end is the last day covered, not a midnight that ends the day before.
    QTest::newRow("all-day, one day") << utc(5, 0) << utc(5, 0) << true << false;
    QTest::newRow("all-day, two days") << utc(5, 0) << utc(6, 0) << true << true;
    QTest::newRow("all-day, three days") << utc(5, 0) << utc(7, 0) << true << true;
}

void TestEvent::multiDay()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(bool, allDay);
    QFETCH(bool, multiDay);
    Event event;
    event.setDtStart(start);
    event.setDtEnd(end);
    event.setAllDay(allDay);
    QCOMPARE(event.isMultiDay(), multiDay);
    // The question is repeated on purpose: the first call computes the answer and the second may
    // take it from the cache. Both must agree with the answer for an explicit zone.
    QCOMPARE(event.isMultiDay(), multiDay);
    QCOMPARE(event.isMultiDay(QTimeZone::utc()), multiDay);
}

// An answer for a zone is not cached: the zone-less one is computed afresh.
void TestEvent::multiDayWithZone()
{
    Event event;
    event.setDtStart(utc(5, 14));
    event.setDtEnd(utc(5, 16));
    const QTimeZone tokyo("Asia/Tokyo"); // 23:00 to 01:00 there
    // The two questions alternate because 14:00 to 16:00 UTC is one day in UTC but crosses
    // midnight in Tokyo. If the answers shared one cache, the second or third check would return
    // the wrong one.
    QVERIFY(event.isMultiDay(tokyo));
    QVERIFY(!event.isMultiDay());
    QVERIFY(event.isMultiDay(tokyo));
    QVERIFY(!event.isMultiDay());
}

// Every change that can change the multi-day answer empties its cache after
// storing the new value: observers that file the event by date ask for the
// date-index role on both sides of the change (refilling the cache with the
// old answer at the first call) and must get the new answer at the second.
void TestEvent::dateIndexAfterChange_data()
{
    QTest::addColumn<EventMutation>("prepare");
    QTest::addColumn<EventMutation>("mutation");
    QTest::addColumn<QDateTime>("indexBefore");
    QTest::addColumn<QDateTime>("indexAfter");

    // Captures the times by value, because the function runs later, in the test itself, when the
    // arguments of this call no longer exist.
    const auto span = [](const QDateTime &start, const QDateTime &end) {
        return EventMutation([start, end](Event &e) {
            e.setDtStart(start);
            e.setDtEnd(end);
        });
    };
    // The date-index role gives the start of a single-day event and an invalid time for a
    // multi-day one. Here 1 to 3 March becomes 09:00 to 12:00 on the 3rd, so the index goes from
    // invalid to the new start.
    QTest::newRow("start") << span(utc(1, 10), utc(3, 12)) << EventMutation([](Event &e) { e.setDtStart(utc(3, 9)); })
                           << QDateTime() << utc(3, 9);
    QTest::newRow("end") << span(utc(1, 10), utc(1, 12)) << EventMutation([](Event &e) { e.setDtEnd(utc(3, 12)); })
                         << utc(1, 10) << QDateTime();
    // The end is computed from the start: 10:00 plus 3600 seconds stays on 1 March, while three
    // days reach 4 March.
    QTest::newRow("duration with no end stored") << EventMutation([](Event &e) {
        e.setDtStart(utc(1, 10));
        e.setDuration(Duration(3600, Duration::Seconds));
    }) << EventMutation([](Event &e) { e.setDuration(Duration(3, Duration::Days)); })
                                                 << utc(1, 10) << QDateTime();
    // Timed, the event ends at the midnight after its day; all-day, it covers
    // the second day as well.
    QTest::newRow("all-day flag") << span(utc(1, 0), utc(2, 0)) << EventMutation([](Event &e) { e.setAllDay(true); })
                                  << utc(1, 0) << QDateTime();
    QTest::newRow("all-day duration") << EventMutation([](Event &e) {
        e.setDtStart(utc(1, 0));
        e.setAllDay(true);
        e.setDuration(Duration(1, Duration::Days));
    }) << EventMutation([](Event &e) { e.setDuration(Duration(2, Duration::Days)); })
                                      << utc(1, 0) << QDateTime();
    const QTimeZone tokyo("Asia/Tokyo");
    // The instants stay the same and only the zone changes. 14:00 to 16:00 UTC becomes 23:00 to
    // 01:00 in Tokyo, which crosses midnight there, so the cached answer is out of date.
    QTest::newRow("shifted times") << span(utc(1, 14), utc(1, 16))
                                   << EventMutation([tokyo](Event &e) { e.shiftTimes(tokyo, tokyo); }) << utc(1, 14)
                                   << QDateTime();
    // The move keeps the length of two hours: a start at 23:00 ends at 01:00 on the next day,
    // which makes the event multi-day.
    QTest::newRow("moved") << span(utc(1, 10), utc(1, 12))
                           << EventMutation([](Event &e) { e.setDateTime(utc(1, 23), IncidenceBase::RoleMove); })
                           << utc(1, 10) << QDateTime();
}

void TestEvent::dateIndexAfterChange()
{
    QFETCH(EventMutation, prepare);
    QFETCH(EventMutation, mutation);
    QFETCH(QDateTime, indexBefore);
    QFETCH(QDateTime, indexAfter);
    Event event;
    prepare(event);
    // This query also fills the cache before the change, so a setter that forgets to empty it is
    // caught.
    QCOMPARE(event.dateTime(IncidenceBase::RoleDateIndex), indexBefore);
    DateIndexObserver observer(&event);
    mutation(event);
    QVERIFY(!observer.before.isEmpty());
    // A change may be made of several steps that each notify. The first record must hold the old
    // answer and the last one the new answer; those in between are not checked.
    QCOMPARE(observer.before.first(), indexBefore);
    QCOMPARE(observer.after.last(), indexAfter);
    QCOMPARE(event.dateTime(IncidenceBase::RoleDateIndex), indexAfter);
}

void TestEvent::roles()
{
    Event event;
    event.setDtStart(utc(5, 10));
    event.setDtEnd(utc(5, 12));
    // For an event lasting from 10:00 to 12:00 on one day, these roles all give the start.
    // RoleDateIndex belongs here only because the event is a single-day one.
    const QList<IncidenceBase::DateTimeRole> startRoles { IncidenceBase::RoleAlarmStartOffset, IncidenceBase::RoleSort,
        IncidenceBase::RoleStartTimeZone, IncidenceBase::RoleRecurrenceStart, IncidenceBase::RoleDueOrStart,
        IncidenceBase::RoleDateIndex };
    for (IncidenceBase::DateTimeRole role : startRoles) {
        QCOMPARE(event.dateTime(role), utc(5, 10));
    }
    const QList<IncidenceBase::DateTimeRole> endRoles { IncidenceBase::RoleAlarmEndOffset,
        IncidenceBase::RoleEndTimeZone, IncidenceBase::RoleRecurrenceEnd, IncidenceBase::RoleEnd,
        IncidenceBase::RoleEndOrStart };
    for (IncidenceBase::DateTimeRole role : endRoles) {
        QCOMPARE(event.dateTime(role), utc(5, 12));
    }
    QVERIFY(!event.dateTime(IncidenceBase::RoleAlarm).isValid());
    // RoleMove works for setting but has no time to read, so asking for it gives an invalid time.
    // The same goes for a number cast into the enum, as in the next check.
    QVERIFY(!event.dateTime(IncidenceBase::RoleMove).isValid());
    QVERIFY(!event.dateTime(IncidenceBase::DateTimeRole(40)).isValid());

    // A recurring event has no single date to be filed under, so its date index becomes invalid
    // even though each occurrence lies within one day.
    event.recurrence()->setDaily(1);
    QVERIFY(!event.dateTime(IncidenceBase::RoleDateIndex).isValid());
}

void TestEvent::alarmRole()
{
    Event event;
    event.setDtStart(utc(5, 10));
    event.setDtEnd(utc(5, 12));
    QSharedPointer<Alarm> alarm = event.newAlarm();
    alarm->setStartOffset(Duration(-600, Duration::Seconds));
    // The role gives the time that the alarm's offset counts from, not the time it goes off: 10:00
    // and not 09:50.
    QCOMPARE(event.dateTime(IncidenceBase::RoleAlarm), utc(5, 10));
    // Setting an end offset makes the same alarm relative to the end, and the role follows to
    // 12:00. The event sees the change because newAlarm returns the alarm it holds.
    alarm->setEndOffset(Duration(-600, Duration::Seconds));
    QCOMPARE(event.dateTime(IncidenceBase::RoleAlarm), utc(5, 12));
}

void TestEvent::moveRole_data()
{
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QDateTime>("movedEnd");
    // The length of four hours is kept: 08:00 to 12:00 on 5 March becomes 08:00 to 12:00 on 7
    // March.
    QTest::newRow("keeps its length") << utc(5, 12) << utc(7, 12);
    // A negative length cannot be kept, so the moved event gets one hour, from 08:00 to 09:00. The
    // next row shows that a length of zero is handled the same way.
    QTest::newRow("end before start takes an hour") << utc(4, 8) << utc(7, 9);
    QTest::newRow("end equal to start") << utc(5, 8) << utc(7, 9);
}

void TestEvent::moveRole()
{
    QFETCH(QDateTime, end);
    QFETCH(QDateTime, movedEnd);
    Event event;
    event.setDtStart(utc(5, 8));
    event.setDtEnd(end);
    event.setDateTime(utc(7, 8), IncidenceBase::RoleMove);
    QCOMPARE(event.dtStart(), utc(7, 8));
    QCOMPARE(event.dtEnd(), movedEnd);

    // RoleEnd sets the end alone and leaves the start where the move put it.
    event.setDateTime(utc(9, 8), IncidenceBase::RoleEnd);
    QCOMPARE(event.dtEnd(), utc(9, 8));
    QCOMPARE(event.dtStart(), utc(7, 8));
}

void TestEvent::unhandledRole()
{
    Event event;
    event.setDtStart(utc(5, 8));
    event.resetDirtyFields();
    LogCapture log;
    // This role can be read, as roles() shows, but not set. The call must leave the times and the
    // dirty fields alone and only write a debug message with the role's number.
    event.setDateTime(utc(7, 8), IncidenceBase::RoleStartTimeZone);
    QCOMPARE(log.texts(QtDebugMsg), QStringList { QStringLiteral("Unhandled role 4") });
    QCOMPARE(event.dtStart(), utc(5, 8));
    QVERIFY(event.dirtyFields().isEmpty());
}

void TestEvent::transparency()
{
    Event event;
    RecordingObserver observer(&event);
    event.setTransparency(Event::Transparent);
    QCOMPARE(event.transparency(), Event::Transparent);
    QCOMPARE(event.dirtyFields(), QSet<IncidenceBase::Field> { IncidenceBase::FieldTransparency });
    // Unlike setDtEnd, this setter does not compare with the old value: setting the same
    // transparency again notifies a second time, hence "()()".
    event.setTransparency(Event::Transparent);
    QCOMPARE(observer.sequence(), QStringLiteral("()()"));

    event.setReadOnly(true);
    event.setTransparency(Event::Opaque);
    QCOMPARE(event.transparency(), Event::Transparent);
    QCOMPARE(observer.sequence(), QStringLiteral("()()"));
}

void TestEvent::allDayMarksEnd()
{
    Event event;
    event.setDtStart(utc(5, 0));
    event.resetDirtyFields();
    RecordingObserver observer(&event);
    // The flag changes the meaning of both times, so start and end are marked as changed, yet
    // observers hear of a single change.
    event.setAllDay(true);
    QCOMPARE(observer.sequence(), QStringLiteral("()"));
    QCOMPARE(
        event.dirtyFields(), (QSet<IncidenceBase::Field> { IncidenceBase::FieldDtEnd, IncidenceBase::FieldDtStart }));
    // Setting the flag to the value it already has is silent.
    event.setAllDay(true);
    QCOMPARE(observer.sequence(), QStringLiteral("()"));

    event.setReadOnly(true);
    event.setAllDay(false);
    QVERIFY(event.allDay());
    QCOMPARE(observer.sequence(), QStringLiteral("()"));
}

// The start and the end are shifted as one change, keeping their clock times.
void TestEvent::shiftTimesMovesEnd()
{
    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone tokyo("Asia/Tokyo");
    Event event;
    event.setDtStart(QDateTime(QDate(2024, 3, 5), QTime(10, 0), berlin));
    event.setDtEnd(QDateTime(QDate(2024, 3, 5), QTime(12, 0), berlin));
    event.resetDirtyFields();
    RecordingObserver observer(&event);
    // The clock times stay and the zone changes: 10:00 in Berlin becomes 10:00 in Tokyo, a
    // different instant. One "()" covers both times, so no observer sees a shifted start with an
    // old end.
    event.shiftTimes(berlin, tokyo);
    QCOMPARE(observer.sequence(), QStringLiteral("()"));
    QCOMPARE(event.dtStart(), QDateTime(QDate(2024, 3, 5), QTime(10, 0), tokyo));
    QCOMPARE(event.dtEnd(), QDateTime(QDate(2024, 3, 5), QTime(12, 0), tokyo));
    QVERIFY(event.dirtyFields().contains(IncidenceBase::FieldDtEnd));
    QVERIFY(event.dirtyFields().contains(IncidenceBase::FieldDtStart));
}

void TestEvent::statuses()
{
    Event event;
    LogCapture log;
    // StatusNone comes last on purpose, as it is the state that the rejected status below must
    // leave in place.
    for (Incidence::Status status :
        { Incidence::StatusTentative, Incidence::StatusConfirmed, Incidence::StatusCanceled, Incidence::StatusNone }) {
        event.setStatus(status);
        QCOMPARE(event.status(), status);
    }
    QVERIFY(log.texts(QtWarningMsg).isEmpty());
    // A final status does not apply to events. It is ignored with a warning that names the type,
    // and the earlier status stays.
    event.setStatus(Incidence::StatusFinal);
    QCOMPARE(event.status(), Incidence::StatusNone);
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Ignoring invalid status")));
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Event")));
}

void TestEvent::copies()
{
    Event event;
    event.setDtStart(utc(5, 22));
    event.setDtEnd(utc(6, 1));
    event.setTransparency(Event::Transparent);
    event.setSummary(QStringLiteral("Late"));
    // Fills the cache of the source before it is copied, so the copies below are made from an
    // event that already holds an answer.
    QVERIFY(event.isMultiDay());

    const Event copy(event);
    QCOMPARE(copy.uid(), event.uid());
    QCOMPARE(copy.dtEnd(), utc(6, 1));
    QCOMPARE(copy.transparency(), Event::Transparent);
    QVERIFY(copy.isMultiDay());
    QVERIFY(copy == event);

    // clone() hands over a new object that the caller owns; the scoped pointer deletes it.
    QScopedPointer<Event> clone(event.clone());
    QVERIFY(*clone == event);

    Event target;
    target.setDtStart(utc(1, 10));
    RecordingObserver observer(&target);
    // Assignment replaces all fields but is reported as one change. The dirty fields then hold
    // just FieldUnknown, so the earlier mark from setting the start is gone too.
    target = event;
    QCOMPARE(observer.sequence(), QStringLiteral("()"));
    QCOMPARE(target.dtEnd(), utc(6, 1));
    QVERIFY(target.isMultiDay());
    QVERIFY(target == event);
    QCOMPARE(target.dirtyFields(), QSet<IncidenceBase::Field> { IncidenceBase::FieldUnknown });
}

// An event built from another kind of incidence keeps the incidence fields
// only; the to-do's due is not its end.
void TestEvent::fromOtherIncidence()
{
    Todo todo;
    todo.setDtStart(utc(5, 10));
    // The due time is specific to to-dos. The end checked below must equal the start at 10:00 and
    // not this 12:00.
    todo.setDtDue(utc(5, 12));
    todo.setSummary(QStringLiteral("Plan"));
    todo.setPriority(3);
    const Event event(todo);
    QCOMPARE(event.uid(), todo.uid());
    QCOMPARE(event.summary(), QStringLiteral("Plan"));
    QCOMPARE(event.priority(), 3);
    QCOMPARE(event.dtStart(), utc(5, 10));
    QVERIFY(!event.hasEndDate());
    QCOMPARE(event.dtEnd(), utc(5, 10));
    QCOMPARE(event.transparency(), Event::Opaque);
    QCOMPARE(event.type(), IncidenceBase::TypeEvent);
}

void TestEvent::equality()
{
    Event event;
    event.setDtStart(utc(5, 10));
    event.setDtEnd(utc(5, 12));
    Event other(event);
    QVERIFY(other == event);
    // The same instant in another zone makes the events unequal, which matches the setter treating
    // it as a change.
    other.setDtEnd(utc(5, 12).toTimeZone(QTimeZone("Europe/Berlin")));
    QVERIFY(other != event);
    // Puts the end back, so that the transparency is the only difference left for the next check.
    other.setDtEnd(utc(5, 12));
    other.setTransparency(Event::Transparent);
    QVERIFY(other != event);

    // The journal shares the uid and the start, so these cannot cause the inequality. The type
    // alone has to, and from either side.
    Journal journal;
    journal.setUid(event.uid());
    journal.setDtStart(event.dtStart());
    QVERIFY(journal != event);
    QVERIFY(event != journal);
}

void TestEvent::visitor()
{
    const QSharedPointer<Event> event = QSharedPointer<Event>::create();
    const QSharedPointer<IncidenceBase> base = event;
    JournalOnlyVisitor journalVisitor;
    // accept() takes a shared pointer to the event along with the visitor, so the visitor can keep
    // a shared pointer. The result is that of the visit call: false here, as the visitor does not
    // handle events.
    QVERIFY(!event->accept(journalVisitor, base));
    QVERIFY(!journalVisitor.visited);

    EventVisitor eventVisitor;
    QVERIFY(event->accept(eventVisitor, base));
    QCOMPARE(eventVisitor.visited, event);

    Visitor plain;
    // The base class visitor answers false for an event, so a visitor needs to override only the
    // types it cares about.
    QVERIFY(!plain.visit(event));
}

void TestEvent::gadget()
{
    const QMetaObject &meta = Event::staticMetaObject;
    QCOMPARE(meta.superClass(), &Incidence::staticMetaObject);
    const int endIndex = meta.indexOfProperty("dtEnd");
    const int transparencyIndex = meta.indexOfProperty("transparency");
    // An index below the offset would belong to a base class, so this shows that Event declares
    // both properties itself.
    QVERIFY(endIndex >= meta.propertyOffset());
    QVERIFY(transparencyIndex >= meta.propertyOffset());

    Event event;
    event.setDtStart(utc(5, 10));
    meta.property(endIndex).writeOnGadget(&event, utc(5, 11));
    QCOMPARE(event.dtEnd(), utc(5, 11));
    QCOMPARE(meta.property(endIndex).readOnGadget(&event).toDateTime(), utc(5, 11));
    meta.property(transparencyIndex).writeOnGadget(&event, QVariant::fromValue(Event::Transparent));
    QCOMPARE(event.transparency(), Event::Transparent);

    // Pins the numbers behind the names, so that the enumerators cannot be reordered without this
    // test failing.
    const QMetaEnum transparency = QMetaEnum::fromType<Event::Transparency>();
    QCOMPARE(transparency.keyToValue("Transparent"), 1);
    QCOMPARE(transparency.keyToValue("Opaque"), 0);
}

TEMPORA_TEST_MAIN_TZ(TestEvent, "Europe/Berlin")

#include "tst_event.moc"
