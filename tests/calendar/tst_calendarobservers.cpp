/*
 * Exercises how a calendar tells its registered observers about changes: who is called, in what
 * order, with which calendar, and when nobody is. Each test builds its own calendar, registers one
 * or more observers, triggers notifications by hand and then compares what was recorded, so no
 * state passes between tests. A recording observer keeps its calls for comparison as a
 * comma-separated string, while two local observers cover call order and removal in the middle of
 * a notification. Observers are registered as raw pointers to locals.
 */
#include <tempora/calendar.h>

#include "common/recordingcalendarobserver.h"
#include "common/testcalendar.h"

#include <QTest>

using namespace Tempora;

namespace {

QSharedPointer<Incidence> makeEvent(const QString &uid)
{
    QSharedPointer<Event> event(new Event);
    event->setUid(uid);
    // The fixed start keeps the event independent of the clock and the local zone. Its named zone
    // also gives the timeZones() check in notificationsOff() something that could have shown up.
    event->setDtStart(QDateTime(QDate(2024, 1, 1), QTime(9, 0), QTimeZone("Europe/Berlin")));
    return event;
}

// Writes its name into a shared log on every callback, to check call order.
class NamedObserver : public Calendar::CalendarObserver
{
public:
    // The log is borrowed and must outlive the observer. Several observers append to the same
    // list, which is what makes their relative order visible.
    NamedObserver(const QString &name, QStringList *log)
        : m_name(name)
        , m_log(log)
    {
    }
    void calendarModified(bool, Calendar *) override { m_log->append(m_name + QStringLiteral(":modified")); }
    void calendarIncidenceAdded(const QSharedPointer<Incidence> &) override
    {
        m_log->append(m_name + QStringLiteral(":added"));
    }

private:
    QString m_name;
    QStringList *m_log;
};

// On its first callback, unregisters another observer, as a view that closes
// (and destroys) a dependent view would.
class DroppingObserver : public Calendar::CalendarObserver
{
public:
    // Both pointers are borrowed. The victim has to be registered with this same calendar for the
    // drop to have an effect.
    DroppingObserver(Calendar *calendar, RecordingCalendarObserver *victim)
        : m_calendar(calendar)
        , m_victim(victim)
    {
    }
    // Every callback leads to drop(), so the removal happens whichever notification the test
    // triggers.
    void calendarModified(bool, Calendar *) override { drop(); }
    void calendarIncidenceAdded(const QSharedPointer<Incidence> &) override { drop(); }
    void calendarIncidenceChanged(const QSharedPointer<Incidence> &) override { drop(); }
    void calendarIncidenceAboutToBeDeleted(const QSharedPointer<Incidence> &) override { drop(); }
    void calendarIncidenceDeleted(const QSharedPointer<Incidence> &, const Calendar *) override { drop(); }
    void calendarIncidenceAdditionCanceled(const QSharedPointer<Incidence> &) override { drop(); }

private:
    void drop()
    {
        // Clearing the pointer limits the removal to the first callback; later ones do nothing.
        if (m_victim) {
            m_calendar->unregisterObserver(m_victim);
            m_victim = nullptr;
        }
    }
    Calendar *m_calendar;
    RecordingCalendarObserver *m_victim;
};

} // namespace

// The notifications of the abstract calendar, driven directly through its
// notification operations rather than through a subclass's storage.
class CalendarObserverTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modifiedFlag();
    void secondRegistrationNotifiesOnce();
    void nullObserverIgnored();
    void unregister();
    void registrationOrder();
    void notifications();
    void notificationsOff();
    void nullIncidence();
    void unregisteredDuringCallback_data();
    void unregisteredDuringCallback();
};

void CalendarObserverTest::modifiedFlag()
{
    TestCalendar calendar;
    RecordingCalendarObserver observer;
    calendar.registerObserver(&observer);

    // A new calendar is unmodified, so false changes nothing and is not reported. Of the three
    // calls that follow, the repeated true is silent too, which leaves one report for each real
    // change.
    calendar.setModified(false);
    QVERIFY(observer.calls().isEmpty());
    calendar.setModified(true);
    calendar.setModified(true);
    QVERIFY(calendar.isModified());
    calendar.setModified(false);
    QCOMPARE(observer.sequence(), QStringLiteral("modified:1,modified:0"));
    QCOMPARE(observer.calls().first().calendar, &calendar);
    QVERIFY(!calendar.isModified());
}

void CalendarObserverTest::secondRegistrationNotifiesOnce()
{
    TestCalendar calendar;
    RecordingCalendarObserver observer;
    calendar.registerObserver(&observer);
    calendar.registerObserver(&observer);

    // One entry, and the next unchanged flag is still reported, once.
    calendar.setModified(false);
    // The call above used up the one extra report that the repeated registration caused. This one
    // goes from false to false again and adds nothing.
    calendar.setModified(false);
    QCOMPARE(observer.sequence(), QStringLiteral("modified:0"));
    calendar.notifyIncidenceAdded(makeEvent(QStringLiteral("e")));
    QCOMPARE(observer.count(QStringLiteral("added")), 1);
    calendar.unregisterObserver(&observer);
}

void CalendarObserverTest::nullObserverIgnored()
{
    TestCalendar calendar;
    // Were the null pointer stored, the notifications below would call through it. Reaching the
    // end of the test is therefore part of the check.
    calendar.registerObserver(nullptr);
    calendar.unregisterObserver(nullptr);
    calendar.setModified(true);
    calendar.notifyIncidenceAdded(makeEvent(QStringLiteral("e")));
    QVERIFY(calendar.isModified());
}

void CalendarObserverTest::unregister()
{
    TestCalendar calendar;
    RecordingCalendarObserver observer;
    calendar.registerObserver(&observer);
    calendar.unregisterObserver(&observer);
    calendar.setModified(true);
    calendar.notifyIncidenceChanged(makeEvent(QStringLiteral("e")));
    QVERIFY(observer.calls().isEmpty());
}

void CalendarObserverTest::registrationOrder()
{
    TestCalendar calendar;
    QStringList log;
    NamedObserver first(QStringLiteral("first"), &log);
    NamedObserver second(QStringLiteral("second"), &log);
    // Registered in the opposite order to the names, so that an order by name could not pass for
    // the order of registration.
    calendar.registerObserver(&second);
    calendar.registerObserver(&first);
    calendar.setModified(true);
    calendar.notifyIncidenceAdded(makeEvent(QStringLiteral("e")));
    QCOMPARE(log,
        (QStringList { QStringLiteral("second:modified"), QStringLiteral("first:modified"),
            QStringLiteral("second:added"), QStringLiteral("first:added") }));
    // Locals are destroyed in reverse order, observers before the calendar. Unregistering them
    // here leaves the calendar no pointer to a destroyed object.
    calendar.unregisterObserver(&first);
    calendar.unregisterObserver(&second);
}

void CalendarObserverTest::notifications()
{
    TestCalendar calendar;
    RecordingCalendarObserver observer;
    calendar.registerObserver(&observer);
    const auto event = makeEvent(QStringLiteral("e"));

    calendar.notifyIncidenceAdded(event);
    calendar.notifyIncidenceChanged(event);
    calendar.notifyIncidenceAboutToBeDeleted(event);
    calendar.notifyIncidenceDeleted(event);
    calendar.notifyIncidenceAdditionCanceled(event);
    QCOMPARE(observer.sequence(), QStringLiteral("added:e,changed:e,aboutToBeDeleted:e,deleted:e,canceled:e"));
    // Index 3 is the deletion, after added (0), changed (1) and aboutToBeDeleted (2). Its callback
    // receives the calendar as a second argument.
    QCOMPARE(observer.calls().at(3).calendar, &calendar);
    // None of them touches the modified flag.
    QVERIFY(!calendar.isModified());
    calendar.unregisterObserver(&observer);
}

void CalendarObserverTest::notificationsOff()
{
    TestCalendar calendar;
    RecordingCalendarObserver observer;
    calendar.registerObserver(&observer);
    const auto event = makeEvent(QStringLiteral("e"));

    // Silences the five incidence notifications below, which are dropped and not queued.
    calendar.setObserversEnabled(false);
    calendar.notifyIncidenceAdded(event);
    calendar.notifyIncidenceChanged(event);
    calendar.notifyIncidenceAboutToBeDeleted(event);
    calendar.notifyIncidenceDeleted(event);
    calendar.notifyIncidenceAdditionCanceled(event);
    // The modified flag is reported regardless.
    calendar.setModified(true);
    QCOMPARE(observer.sequence(), QStringLiteral("modified:1"));
    // The event starts in Europe/Berlin, yet announcing it while notifications were off left the
    // calendar's list of zones empty.
    QVERIFY(calendar.timeZones().isEmpty());

    calendar.setObserversEnabled(true);
    calendar.notifyIncidenceChanged(event);
    // One call, not two: the change announced while notifications were off is not replayed when
    // they are turned on again.
    QCOMPARE(observer.count(QStringLiteral("changed")), 1);
    calendar.unregisterObserver(&observer);
}

void CalendarObserverTest::nullIncidence()
{
    TestCalendar calendar;
    RecordingCalendarObserver observer;
    calendar.registerObserver(&observer);
    // A null incidence reaches no observer through any of the five notifications.
    const QSharedPointer<Incidence> null;
    calendar.notifyIncidenceAdded(null);
    calendar.notifyIncidenceChanged(null);
    calendar.notifyIncidenceAboutToBeDeleted(null);
    calendar.notifyIncidenceDeleted(null);
    calendar.notifyIncidenceAdditionCanceled(null);
    QVERIFY(observer.calls().isEmpty());
    calendar.unregisterObserver(&observer);
}

void CalendarObserverTest::unregisteredDuringCallback_data()
{
    // The numbers select the cases of the switch in unregisteredDuringCallback() and must stay in
    // step with it; 5 falls to its default branch.
    QTest::addColumn<int>("notification");
    QTest::newRow("modified") << 0;
    QTest::newRow("added") << 1;
    QTest::newRow("changed") << 2;
    QTest::newRow("about to be deleted") << 3;
    QTest::newRow("deleted") << 4;
    QTest::newRow("addition canceled") << 5;
}

void CalendarObserverTest::unregisteredDuringCallback()
{
    QFETCH(int, notification);
    TestCalendar calendar;
    RecordingCalendarObserver victim;
    DroppingObserver dropping(&calendar, &victim);
    // The order matters: the dropping observer is called first, while the victim is still ahead in
    // the walk. The other way round, the victim would be called before its removal and the final
    // check would fail.
    calendar.registerObserver(&dropping);
    calendar.registerObserver(&victim);
    const auto event = makeEvent(QStringLiteral("e"));

    // The walk that is under way must not call the observer it lost.
    switch (notification) {
    case 0:
        // It has to be true, since a new calendar's flag is false and an unchanged value would
        // trigger no callback.
        calendar.setModified(true);
        break;
    case 1:
        calendar.notifyIncidenceAdded(event);
        break;
    case 2:
        calendar.notifyIncidenceChanged(event);
        break;
    case 3:
        calendar.notifyIncidenceAboutToBeDeleted(event);
        break;
    case 4:
        calendar.notifyIncidenceDeleted(event);
        break;
    default:
        calendar.notifyIncidenceAdditionCanceled(event);
        break;
    }
    QVERIFY(victim.calls().isEmpty());
    // Only this observer is left to remove; the victim was unregistered from within the callback.
    calendar.unregisterObserver(&dropping);
}

QTEST_GUILESS_MAIN(CalendarObserverTest)

#include "tst_calendarobservers.moc"
