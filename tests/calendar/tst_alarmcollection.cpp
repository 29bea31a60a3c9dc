/*
 * Checks which alarms are reported for a time range, first for one incidence at a time and then
 * through the calendar's own alarm query. A test builds an incidence, gives it alarms with
 * addAlarm() and passes it to collect(), which picks the one-off or the recurring function. Two
 * tests draw random incidences and compare the result with a slower answer: firesBetween() tries
 * the firings one by one, and the last test asks the incidences one by one. An alarm counts once
 * per query, however many of its firings fall in the range.
 */
#include "calendar/memorycalendartesting.h"
#include "common/logcapture.h"
#include "common/streamtesting.h"
#include "common/testmain.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Tempora;
using namespace MemoryCalendarTesting;

namespace {

// Summer time begins here on 31 March 2024, so tests that run from March into April cross a change
// of the UTC offset.
const QTimeZone berlin("Europe/Berlin");

// The in-memory calendar with the alarm collection opened for the tests.
class AlarmCalendar : public MemoryCalendar
{
public:
    using MemoryCalendar::MemoryCalendar;
    using Calendar::appendAlarms;
    using Calendar::appendRecurringAlarms;
};

using AlarmList = QVector<QSharedPointer<Alarm>>;

// The alarm belongs to the incidence and is returned enabled, so a test that needs a disabled one
// switches it off afterwards. The default snooze is five minutes: an alarm at 10:00 with three
// repeats fires at 10:00, 10:05, 10:10 and 10:15.
QSharedPointer<Alarm> addAlarm(Incidence &incidence, const Duration &offset, bool fromEnd = false, int repeats = 0,
                               const Duration &snooze = Duration(300, Duration::Seconds))
{
    const QSharedPointer<Alarm> alarm = incidence.newAlarm();
    alarm->setDisplayAlarm(QStringLiteral("reminder"));
    if (fromEnd) {
        alarm->setEndOffset(offset);
    } else {
        alarm->setStartOffset(offset);
    }
    alarm->setSnoozeTime(snooze);
    alarm->setRepeatCount(repeats);
    alarm->setEnabled(true);
    return alarm;
}

// A negative count places an alarm before its reference time: minutes(-15) is -900 seconds.
Duration minutes(int count)
{
    return Duration(60 * count, Duration::Seconds);
}

// A daily event at 09:00 (to 10:00) from 1 March 2024, in Berlin.
QSharedPointer<Event> dailyAtNine()
{
    const auto event = makeEvent(QStringLiteral("daily"), at(berlin, 2024, 3, 1, 9), at(berlin, 2024, 3, 1, 10));
    event->recurrence()->setDaily(1);
    return event;
}

// The incidence must not be null, because it is asked whether it recurs. The list starts empty, so
// its size is the number of alarms this one query reported.
AlarmList collect(const AlarmCalendar &calendar, const QSharedPointer<Incidence> &incidence, const QDateTime &from,
                  const QDateTime &to)
{
    AlarmList alarms;
    if (incidence->recurs()) {
        calendar.appendRecurringAlarms(alarms, incidence, from, to);
    } else {
        calendar.appendAlarms(alarms, incidence, from, to);
    }
    return alarms;
}

// Every firing of an offset alarm of a recurring incidence from its
// occurrences in a window: the trigger of each occurrence and its
// repetitions.
bool firesBetween(const Incidence &incidence, const Alarm &alarm, const QDateTime &from, const QDateTime &to)
{
    const bool fromEnd = alarm.hasEndOffset();
    const Duration offset = fromEnd ? alarm.endOffset() : alarm.startOffset();
    // The recurrence yields start times, while an end offset counts from the end. The length of
    // the incidence is therefore added for end alarms and is zero for start alarms.
    const Duration span = fromEnd ? Duration(incidence.dtStart(), incidence.dateTime(IncidenceBase::RoleAlarmEndOffset))
                                  : Duration(0, Duration::Seconds);
    // Occurrences outside the range can still fire inside it through their offset or repetitions,
    // so the window is widened by 40 days on both sides. The random test needs far less: at most
    // four daily repetitions plus a few hours of offset and length.
    const QList<QDateTime> occurrences
        = incidence.recurrence()->timesInInterval(from.addDays(-40), to.addDays(40));
    // A snooze time of zero or less leaves no repetitions, but the loop below still tests the
    // trigger itself at k = 0.
    const int repeats = alarm.snoozeTime().value() > 0 ? qMax(alarm.repeatCount(), 0) : 0;
    for (const QDateTime &occurrence : occurrences) {
        // For an event from 09:00 to 10:00 with an end offset of -5 minutes, the occurrence at
        // 09:00 gives 08:55 and, with the hour of length added, 09:55.
        const QDateTime trigger = span.end(offset.end(occurrence));
        for (int k = 0; k <= repeats; ++k) {
            // Days keep the clock time across a change of the UTC offset, while seconds count
            // elapsed time. Using seconds for both would shift daily repetitions by an hour after
            // the change.
            const QDateTime firing = alarm.snoozeTime().isDaily()
                ? trigger.addDays(qint64(k) * alarm.snoozeTime().value())
                : trigger.addSecs(qint64(k) * alarm.snoozeTime().value());
            // Both ends belong to the range: a firing exactly at from or at to counts.
            if (!(firing < from) && !(to < firing)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// Which enabled alarms fire in a range, for one-off and recurring
// incidences, with repetitions; and the calendar's alarm query over events
// and to-dos.
class TestAlarmCollection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void disabledAlarmsNeverFire();
    void nullIncidencesAreRefused();
    // Qt Test runs the slot without the suffix once for each row its _data slot adds, so the two
    // names must stay paired.
    void oneOffFirings_data();
    void oneOffFirings();
    void recurringFirings_data();
    void recurringFirings();
    void dailyRepetitions();
    void endAndStartOffsetsOfOneEvent();
    void firstTriggerAfterTheRange();
    void zeroSnoozeHasNoRepetitions();
    void recurringWalkMatchesEveryFiring();
    void reportsTheFiringFound();
    void calendarAlarmsOfEventsAndTodos();
    void calendarAlarmsFollowChanges();
    void calendarAlarmsMatchEveryIncidenceAsked();
};

// The range holds firings of both alarms, 5 March at 09:00 and 08:45 on each day of the month, so
// only the disabled state can keep the lists empty.
void TestAlarmCollection::disabledAlarmsNeverFire()
{
    AlarmCalendar calendar(berlin);
    const auto once = makeEvent(QStringLiteral("once"), at(berlin, 2024, 3, 5, 9));
    addAlarm(*once, minutes(0))->setEnabled(false);
    const auto daily = dailyAtNine();
    addAlarm(*daily, minutes(-15))->setEnabled(false);
    const QDateTime from = at(berlin, 2024, 3, 1);
    const QDateTime to = at(berlin, 2024, 4, 1);
    QVERIFY(collect(calendar, once, from, to).isEmpty());
    QVERIFY(collect(calendar, daily, from, to).isEmpty());
}

// The two functions are called directly because collect() would dereference the null pointer
// before reaching them.
void TestAlarmCollection::nullIncidencesAreRefused()
{
    AlarmCalendar calendar(berlin);
    AlarmList alarms;
    calendar.appendAlarms(alarms, QSharedPointer<Incidence>(), at(berlin, 2024, 1, 1), at(berlin, 2025, 1, 1));
    calendar.appendRecurringAlarms(alarms, QSharedPointer<Incidence>(), at(berlin, 2024, 1, 1), at(berlin, 2025, 1, 1));
    QVERIFY(alarms.isEmpty());
}

// The alarm is due at 10:00 with a five-minute snooze, so three repeats end at 10:15. The rows put
// the range on a firing, one second beside it, or in a gap such as 10:06 to 10:09.
void TestAlarmCollection::oneOffFirings_data()
{
    QTest::addColumn<int>("repeats");
    QTest::addColumn<QTime>("from");
    QTest::addColumn<QTime>("to");
    QTest::addColumn<bool>("fires");
    QTest::newRow("from is the trigger") << 0 << QTime(10, 0) << QTime(11, 0) << true;
    QTest::newRow("to is the trigger") << 0 << QTime(9, 0) << QTime(10, 0) << true;
    QTest::newRow("a second before") << 0 << QTime(9, 0) << QTime(9, 59, 59) << false;
    QTest::newRow("a second after") << 0 << QTime(10, 0, 1) << QTime(11, 0) << false;
    QTest::newRow("between repetitions") << 3 << QTime(10, 6) << QTime(10, 9) << false;
    QTest::newRow("a repetition") << 3 << QTime(10, 6) << QTime(10, 10) << true;
    QTest::newRow("the last repetition") << 3 << QTime(10, 15) << QTime(10, 15) << true;
    QTest::newRow("after the last repetition") << 3 << QTime(10, 15, 1) << QTime(12, 0) << false;
}

void TestAlarmCollection::oneOffFirings()
{
    QFETCH(int, repeats);
    QFETCH(QTime, from);
    QFETCH(QTime, to);
    QFETCH(bool, fires);
    AlarmCalendar calendar(berlin);
    const auto event = makeEvent(QStringLiteral("once"), at(berlin, 2024, 3, 5, 10), at(berlin, 2024, 3, 5, 11));
    addAlarm(*event, minutes(0), false, repeats);
    const QDate day(2024, 3, 5);
    // The size is compared, not just emptiness, so an alarm reported twice fails as well.
    QCOMPARE(collect(calendar, event, QDateTime(day, from, berlin), QDateTime(day, to, berlin)).size(), fires ? 1 : 0);
}

// A daily event at 09:00 with an alarm 15 minutes before its start, asked
// about a later day.
void TestAlarmCollection::recurringFirings_data()
{
    // The trigger is at 08:45 and three repeats follow at 08:50, 08:55 and 09:00. The range from
    // 08:50 to 08:55 is empty in its row only because that row has no repeats.
    QTest::addColumn<int>("repeats");
    QTest::addColumn<QTime>("from");
    QTest::addColumn<QTime>("to");
    QTest::addColumn<bool>("fires");
    QTest::newRow("the trigger in the range") << 0 << QTime(8, 40) << QTime(8, 50) << true;
    QTest::newRow("after the trigger") << 0 << QTime(8, 50) << QTime(8, 55) << false;
    QTest::newRow("before the trigger") << 0 << QTime(8, 0) << QTime(8, 44) << false;
    QTest::newRow("between repetitions") << 3 << QTime(8, 52) << QTime(8, 53) << false;
    QTest::newRow("a repetition") << 3 << QTime(8, 54) << QTime(8, 56) << true;
    QTest::newRow("the last repetition") << 3 << QTime(9, 0) << QTime(9, 1) << true;
    QTest::newRow("after the last repetition") << 3 << QTime(9, 1) << QTime(9, 4) << false;
    // All four firings lie in this range, yet the alarm is expected once.
    QTest::newRow("the whole day") << 3 << QTime(0, 0) << QTime(23, 59) << true;
}

void TestAlarmCollection::recurringFirings()
{
    QFETCH(int, repeats);
    QFETCH(QTime, from);
    QFETCH(QTime, to);
    QFETCH(bool, fires);
    AlarmCalendar calendar(berlin);
    const auto event = dailyAtNine();
    addAlarm(*event, minutes(-15), false, repeats);
    // This is the twentieth occurrence, so the answer cannot come from the event's own start date
    // alone.
    const QDate day(2024, 3, 20);
    QCOMPARE(collect(calendar, event, QDateTime(day, from, berlin), QDateTime(day, to, berlin)).size(), fires ? 1 : 0);
}

// Repetitions counted in days, on a weekly event: Monday's alarm fires again
// on Tuesday and Wednesday, at the same clock time also across the change to
// summer time.
void TestAlarmCollection::dailyRepetitions()
{
    AlarmCalendar calendar(berlin);
    // 4 March 2024 is a Monday. With a weekly rule and two daily repeats the alarm fires at 08:45
    // from Monday to Wednesday and rests from Thursday to Sunday.
    const auto weekly = makeEvent(QStringLiteral("weekly"), at(berlin, 2024, 3, 4, 9), at(berlin, 2024, 3, 4, 10));
    weekly->recurrence()->setWeekly(1);
    addAlarm(*weekly, minutes(-15), false, 2, Duration(1, Duration::Days));
    // True only when exactly one alarm is reported, with both times taken on the same day in
    // Berlin.
    const auto fires = [&](int month, int day, int hour, int minute, int toHour, int toMinute) {
        return collect(calendar, weekly, at(berlin, 2024, month, day, hour, minute),
                       at(berlin, 2024, month, day, toHour, toMinute))
                   .size()
            == 1;
    };
    QVERIFY(fires(3, 12, 8, 40, 8, 50)); // Tuesday
    QVERIFY(fires(3, 13, 8, 45, 8, 45)); // Wednesday
    QVERIFY(!fires(3, 14, 0, 0, 23, 59)); // Thursday
    // The range opens one minute after Tuesday's firing at 08:45 and closes before Wednesday's.
    QVERIFY(!fires(3, 12, 8, 46, 9, 30));
    // The rule began in winter time, while Monday 1 April and this repetition lie in summer time.
    // The firing must still be at 08:45 on the clock.
    QVERIFY(fires(4, 2, 8, 45, 8, 45)); // the Tuesday after the change
}

void TestAlarmCollection::endAndStartOffsetsOfOneEvent()
{
    AlarmCalendar calendar(berlin);
    const auto event = dailyAtNine();
    const auto atEnd = addAlarm(*event, minutes(-5), true); // 09:55
    const auto beforeStart = addAlarm(*event, minutes(-10)); // 08:50
    const QDate day(2024, 3, 10);
    QCOMPARE(collect(calendar, event, QDateTime(day, QTime(8, 45), berlin), QDateTime(day, QTime(8, 55), berlin)),
             AlarmList {beforeStart});
    QCOMPARE(collect(calendar, event, QDateTime(day, QTime(9, 50), berlin), QDateTime(day, QTime(9, 58), berlin)),
             AlarmList {atEnd});
    // When both fire, the alarms come in the order they were added to the event, not in the order
    // of their times: 09:55 is listed before 08:50.
    QCOMPARE(collect(calendar, event, QDateTime(day, QTime(8, 0), berlin), QDateTime(day, QTime(10, 0), berlin)),
             (AlarmList {atEnd, beforeStart}));
}

// The range begins a month before the first occurrence. Ending at 08:44 it misses the first
// trigger by a minute, and ending at 08:45 it just includes it.
void TestAlarmCollection::firstTriggerAfterTheRange()
{
    AlarmCalendar calendar(berlin);
    const auto event = dailyAtNine();
    addAlarm(*event, minutes(-15), false, 3);
    QVERIFY(collect(calendar, event, at(berlin, 2024, 2, 1), at(berlin, 2024, 3, 1, 8, 44)).isEmpty());
    QCOMPARE(collect(calendar, event, at(berlin, 2024, 2, 1), at(berlin, 2024, 3, 1, 8, 45)).size(), 1);
}

// A snooze time of 0 reaches an alarm only from a stream; the alarm then has
// no repetitions.
void TestAlarmCollection::zeroSnoozeHasNoRepetitions()
{
    AlarmCalendar calendar(berlin);
    const auto event = dailyAtNine();
    const auto alarm = addAlarm(*event, minutes(-15), false, 3);
    QByteArray image = streamBytes(alarm);
    // Four bytes are replaced by four, so the fields after them keep their positions in the image.
    image.replace(4, 4, QByteArray(4, '\0')); // the snooze time's value
    // Reading goes into the alarm the event already holds, so the event sees the changed snooze
    // time without the alarm being attached again.
    QSharedPointer<Alarm> target = alarm;
    QCOMPARE(readStreamBytes(image, target), QDataStream::Ok);
    QCOMPARE(alarm->snoozeTime().value(), 0);
    QCOMPARE(alarm->repeatCount(), 3);
    const QDate day(2024, 3, 20);
    // The range opens a minute after the trigger, so only a repetition could fire in it. The
    // repeat count is still 3, which shows that the zero snooze time alone rules the repetitions
    // out. The next check includes 08:45, where the trigger itself still fires.
    QVERIFY(collect(calendar, event, QDateTime(day, QTime(8, 46), berlin), QDateTime(day, QTime(9, 30), berlin)).isEmpty());
    QCOMPARE(collect(calendar, event, QDateTime(day, QTime(8, 45), berlin), QDateTime(day, QTime(9, 30), berlin)).size(), 1);
}

// The recurring walk reports an alarm exactly when one of its firings falls
// in the range, for offsets before and after the occurrences, repetitions in
// seconds and days, and ranges of every length.
void TestAlarmCollection::recurringWalkMatchesEveryFiring()
{
    AlarmCalendar calendar(berlin);
    // The fixed seed repeats the same cases on each run of a build, so a failing round can be
    // reproduced.
    QRandomGenerator random(31);
    for (int round = 0; round < 150; ++round) {
        const auto event = makeEvent(QStringLiteral("r%1").arg(round), at(berlin, 2024, 3, 1 + random.bounded(20), 6 + random.bounded(12)));
        // The length is between half an hour and three hours, which matters for the alarms counted
        // from the end.
        event->setDtEnd(event->dtStart().addSecs(1800 * (1 + random.bounded(6))));
        switch (random.bounded(3)) {
        case 0:
            event->recurrence()->setDaily(1 + random.bounded(2));
            break;
        case 1:
            event->recurrence()->setWeekly(1);
            break;
        default:
            // A step of 5 to 24 hours moves the occurrences through the day for most values,
            // unlike the daily and weekly rules.
            event->recurrence()->setHourly(5 + random.bounded(20));
            break;
        }
        const bool daysSnooze = random.bounded(4) == 0;
        // Offsets run from 180 minutes before to 59 minutes after the reference time, and about
        // one alarm in three counts from the end.
        const auto alarm = addAlarm(*event, minutes(random.bounded(240) - 180), random.bounded(3) == 0,
                                    random.bounded(5),
                                    daysSnooze ? Duration(1, Duration::Days) : Duration(60 * (1 + random.bounded(40)), Duration::Seconds));
        // The range opens up to 20 days after 25 March, so rounds fall on both sides of the change
        // to summer time.
        const QDateTime from = at(berlin, 2024, 3, 25).addSecs(60 * random.bounded(60 * 24 * 20));
        // The length may be zero, which makes the range a single instant, and stays below ten
        // hours.
        const QDateTime to = from.addSecs(60 * random.bounded(600));
        const bool expected = firesBetween(*event, *alarm, from, to);
        QCOMPARE(collect(calendar, event, from, to).size(), expected ? 1 : 0);
    }
}

// The range holds only the second repetition, 08:55, and not the trigger at 08:45. The debug
// message must therefore name the time of the firing found, not the time the alarm is first due.
void TestAlarmCollection::reportsTheFiringFound()
{
    AlarmCalendar calendar(berlin);
    const auto event = dailyAtNine();
    event->setSummary(QStringLiteral("stand-up"));
    addAlarm(*event, minutes(-15), false, 3);
    // Capturing starts after the setup, so the count below covers only what the query logs.
    LogCapture log;
    const QDate day(2024, 3, 20);
    collect(calendar, event, QDateTime(day, QTime(8, 54), berlin), QDateTime(day, QTime(8, 56), berlin));
    const QStringList debug = log.texts(QtDebugMsg);
    QCOMPARE(debug.size(), 1);
    QVERIFY(debug.first().contains(QStringLiteral("stand-up")));
    QVERIFY(debug.first().contains(QStringLiteral("':")));
    QVERIFY(debug.first().contains(QDateTime(day, QTime(8, 55), berlin).toString()));
}

// On 5 March the event's alarm is due at 09:30, the open to-do's at 11:00 and the daily one at
// 08:45. The completed to-do and the journal also have alarms due that day, at 11:00 and 10:00,
// but neither may be reported.
void TestAlarmCollection::calendarAlarmsOfEventsAndTodos()
{
    AlarmCalendar calendar(berlin);
    const auto event = makeEvent(QStringLiteral("event"), at(berlin, 2024, 3, 5, 10));
    const auto eventAlarm = addAlarm(*event, minutes(-30));
    const auto open = makeTodo(QStringLiteral("open"), at(berlin, 2024, 3, 5, 12));
    const auto openAlarm = addAlarm(*open, minutes(-60), true);
    const auto done = makeTodo(QStringLiteral("done"), at(berlin, 2024, 3, 5, 12));
    addAlarm(*done, minutes(-60), true);
    done->setCompleted(true);
    const auto journal = makeJournal(QStringLiteral("journal"), at(berlin, 2024, 3, 5, 10));
    addAlarm(*journal, minutes(0));
    const auto daily = dailyAtNine();
    const auto dailyAlarm = addAlarm(*daily, minutes(-15));
    for (const QSharedPointer<Incidence> &incidence :
         QVector<QSharedPointer<Incidence>> {event, open, done, journal, daily}) {
        calendar.addIncidence(incidence);
    }

    const AlarmList found = calendar.alarms(at(berlin, 2024, 3, 5), at(berlin, 2024, 3, 5, 23, 59));
    QCOMPARE(found.size(), 3);
    QCOMPARE(found.count(eventAlarm), 1);
    QCOMPARE(found.count(openAlarm), 1);
    QCOMPARE(found.count(dailyAlarm), 1);
    QCOMPARE(calendar.alarms(at(berlin, 2024, 3, 6), at(berlin, 2024, 3, 6, 23, 59)), AlarmList {dailyAlarm});
    // A range that ends before it begins gives nothing.
    QVERIFY(calendar.alarms(at(berlin, 2024, 3, 6), at(berlin, 2024, 3, 5)).isEmpty());
    // Only the daily event has fired by then, at 08:45 on its first day. The other alarms are due
    // on 5 March.
    QCOMPARE(calendar.alarmsTo(at(berlin, 2024, 3, 1, 8, 50)), AlarmList {dailyAlarm});
}

// The event is changed after it was added, and each query must reflect the latest change. The
// order of the steps matters, because each one builds on the dates and offsets left by the one
// before.
void TestAlarmCollection::calendarAlarmsFollowChanges()
{
    AlarmCalendar calendar(berlin);
    const auto event = makeEvent(QStringLiteral("event"), at(berlin, 2024, 3, 5, 10));
    calendar.addEvent(event);
    const QDateTime from = at(berlin, 2024, 3, 8);
    const QDateTime to = at(berlin, 2024, 3, 8, 23, 59);
    QVERIFY(calendar.alarms(from, to).isEmpty());

    // The new alarm is due on 5 March at 09:30, outside the queried day, until the start moves to
    // 8 March.
    const auto alarm = addAlarm(*event, minutes(-30));
    QVERIFY(calendar.alarms(from, to).isEmpty());
    event->setDtStart(at(berlin, 2024, 3, 8, 10));
    QCOMPARE(calendar.alarms(from, to), AlarmList {alarm});
    // Three days before 8 March at 10:00 is 5 March at 10:00, so the firing leaves one day and
    // appears on the other.
    alarm->setStartOffset(Duration(-3, Duration::Days));
    QVERIFY(calendar.alarms(from, to).isEmpty());
    QCOMPARE(calendar.alarms(at(berlin, 2024, 3, 5), at(berlin, 2024, 3, 5, 23, 59)), AlarmList {alarm});
    alarm->setStartOffset(minutes(0));
    alarm->setRepeatCount(10);
    alarm->setSnoozeTime(Duration(1, Duration::Days)); // fires for ten more days
    // The alarm first fires on 8 March at 10:00, so its ninth repetition falls on 17 March at
    // 10:00, inside this range.
    QCOMPARE(calendar.alarms(at(berlin, 2024, 3, 17), at(berlin, 2024, 3, 18)), AlarmList {alarm});

    event->recurrence()->setWeekly(1);
    // Without repetitions only a weekly occurrence can explain the firing on 12 April, which is
    // the sixth, counted from 8 March.
    alarm->setRepeatCount(0);
    QCOMPARE(calendar.alarms(at(berlin, 2024, 4, 12), at(berlin, 2024, 4, 12, 23, 59)), AlarmList {alarm});
    // Two occurrences leave 8 and 15 March, so 12 April falls out.
    event->recurrence()->setDuration(2);
    QVERIFY(calendar.alarms(at(berlin, 2024, 4, 12), at(berlin, 2024, 4, 12, 23, 59)).isEmpty());
    // The occurrence on 8 March would still fire, so the empty answer comes from the deletion.
    calendar.deleteEvent(event);
    QVERIFY(calendar.alarms(at(berlin, 2024, 3, 8), at(berlin, 2024, 3, 8, 23, 59)).isEmpty());
}

// The index and its refusals give what asking every event and to-do gives.
void TestAlarmCollection::calendarAlarmsMatchEveryIncidenceAsked()
{
    AlarmCalendar calendar(berlin);
    QRandomGenerator random(8);
    for (int i = 0; i < 400; ++i) {
        // Starts are spread over 120 days in steps of a quarter of an hour.
        const QDateTime start = at(berlin, 2024, 1, 1).addSecs(900 * random.bounded(4 * 24 * 120));
        QSharedPointer<Incidence> incidence;
        if (random.bounded(4) == 0) {
            incidence = makeTodo(QStringLiteral("t%1").arg(i), start.addSecs(3600 * random.bounded(48)), start);
        } else {
            incidence = makeEvent(QStringLiteral("e%1").arg(i), start, start.addSecs(1800 * (1 + random.bounded(8))));
        }
        if (random.bounded(4) == 0) {
            incidence->recurrence()->setWeekly(1);
            // About half of the weekly rules end after 3 to 12 occurrences and the others never
            // end, so both bounded and endless alarms are queried.
            if (random.bounded(2) == 0) {
                incidence->recurrence()->setDuration(3 + random.bounded(10));
            }
        }
        for (int n = random.bounded(3); n > 0; --n) {
            // The offsets reach from a week before to half an hour after, so an alarm can fire on
            // a day far from its incidence.
            const int offsets[] = {0, -15, -60, -1440, 30, -10080};
            addAlarm(*incidence, minutes(offsets[random.bounded(6)]), random.bounded(3) == 0, random.bounded(3),
                     random.bounded(5) == 0 ? Duration(1, Duration::Days) : minutes(10));
        }
        calendar.addIncidence(incidence);
    }
    for (int round = 0; round < 60; ++round) {
        const QDateTime from = at(berlin, 2024, 1, 1).addSecs(3600 * random.bounded(24 * 150));
        // Ranges last from a single instant to just under three days.
        const QDateTime to = from.addSecs(60 * random.bounded(60 * 24 * 3));
        AlarmList expected;
        for (const auto &event : calendar.rawEvents()) {
            expected += collect(calendar, event, from, to);
        }
        for (const auto &todo : calendar.rawTodos()) {
            // The calendar's query leaves completed to-dos out, so the expected list does the
            // same.
            if (!todo->isCompleted()) {
                expected += collect(calendar, todo, from, to);
            }
        }
        AlarmList found = calendar.alarms(from, to);
        // The two lists come in different orders, so both are sorted by address. Comparing them
        // then also finds an alarm that is missing or reported twice.
        const auto order = [](const QSharedPointer<Alarm> &a, const QSharedPointer<Alarm> &b) { return a.data() < b.data(); };
        std::sort(expected.begin(), expected.end(), order);
        std::sort(found.begin(), found.end(), order);
        QCOMPARE(found, expected);
    }
}

TEMPORA_TEST_MAIN_TZ(TestAlarmCollection, "Europe/Berlin")

#include "tst_alarmcollection.moc"
