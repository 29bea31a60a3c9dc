/*
 * Checks Alarm's defaults, change notifications, trigger and repetition arithmetic, equality,
 * assignment and stream format with Qt Test. A slot ending in _data fills a table, and the slot of
 * the same name without the suffix runs once per row. Two fixtures recur: an alarm without a
 * parent and, for most of the arithmetic, a fixed time, and an alarm made by a TestIncidence,
 * whose trigger follows from the parent's dates plus an offset. The expected date-times come from
 * Ten and day(), both in UTC, so daily steps are exactly 24 hours.
 */
#include "common/recordingobserver.h"
#include "common/streamtesting.h"
#include "common/testmain.h"
#include "testincidences.h"

#include "time/datetimestream_p.h"

#include <QTest>

#include <functional>

using namespace Tempora;

using AlarmMutation = std::function<void(Alarm &)>;
// Lets a std::function travel through a QTest table: addColumn and QFETCH need a metatype for it.
// The macro has to stay at global scope and ahead of the first use of the type as a column.
Q_DECLARE_METATYPE(AlarmMutation)

class TestAlarmClass : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the private slots in the order declared here, and calls a _data slot just
    // before its partner instead of as a test. A renamed test must keep both names in step, or its
    // QFETCH finds no columns.
    void defaults();
    void notifiesThroughParent_data();
    void notifiesThroughParent();
    void typeSpecificFields();
    void locationRadius();
    void timeFromParent();
    void repetitions_data();
    void repetitions();
    void daySnooze_data();
    void daySnooze();
    void recurringParent_data();
    void recurringParent();
    void overlappingRepetitions_data();
    void overlappingRepetitions();
    void fixedTimeOnRecurringParent_data();
    void fixedTimeOnRecurringParent();
    void zeroSnoozeFromStream();
    void negativeRepeatCount();
    void hugeRepetitions_data();
    void hugeRepetitions();
    void shiftTimes();
    void equality();
    void assignment();
    void stream();
    void damagedStream();
};

namespace {

const QDateTime Ten(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC);

// Takes days of March 2024, so day(3, 9, 5) is 09:05 UTC on 3 March. Numbers outside 1 to 31 give
// an invalid date.
QDateTime day(int number, int hour, int minute)
{
    return QDateTime(QDate(2024, 3, number), QTime(hour, minute), Qt::UTC);
}

// An incidence from 09:00 to 10:00 on 1 March occurring daily up to 10 March
// (as recurrence date-times).
void makeDaily(TestIncidence &incidence)
{
    incidence.setDtStart(day(1, 9, 0));
    incidence.setEnd(day(1, 10, 0));
    // The start on 1 March is itself the first occurrence, so the loop adds only the nine from 2
    // to 10 March, which makes ten in total.
    for (int number = 2; number <= 10; ++number) {
        incidence.recurrence()->addRDateTime(day(number, 9, 0));
    }
}

Duration seconds(int value)
{
    return Duration(value, Duration::Seconds);
}

// The answer of the alarm's query (nextTime, nextRepetition or
// previousRepetition) at a date-time.
QDateTime ask(const Alarm &alarm, const QString &query, const QDateTime &at)
{
    // The query names are plain strings in the test tables, so they must match these literals
    // exactly.
    if (query == QLatin1String("nextTime")) {
        return alarm.nextTime(at);
    }
    if (query == QLatin1String("nextRepetition")) {
        return alarm.nextRepetition(at);
    }
    if (query == QLatin1String("previousRepetition")) {
        return alarm.previousRepetition(at);
    }
    // qFatal ends the process, so a mistyped name in a table cannot pass as an invalid date-time,
    // which several rows expect as a correct answer. The return below only satisfies the
    // function's signature.
    qFatal("unknown query");
    return QDateTime();
}

} // namespace

void TestAlarmClass::defaults()
{
    const Alarm alarm(nullptr);
    QCOMPARE(alarm.type(), Alarm::Invalid);
    QVERIFY(!alarm.enabled());
    QCOMPARE(alarm.snoozeTime(), seconds(5));
    QCOMPARE(alarm.repeatCount(), 0);
    // A new alarm counts as triggering at the parent's start with offset 0, yet time() is invalid
    // below because there is no parent to take a start from.
    QVERIFY(alarm.hasStartOffset());
    QVERIFY(!alarm.hasEndOffset());
    QVERIFY(!alarm.hasTime());
    QCOMPARE(alarm.startOffset(), seconds(0));
    // The end offset answers 0 even though none is set, so a caller needs hasEndOffset() to tell
    // the two apart.
    QCOMPARE(alarm.endOffset(), seconds(0));
    QVERIFY(!alarm.time().isValid());
    QVERIFY(alarm.parentUid().isNull());
    QVERIFY(!alarm.hasLocationRadius());
    QCOMPARE(alarm.locationRadius(), 0);
}

// Each change reaches the parent's observers as one update pair, without a
// dirty field and whatever the parent's read-only flag; refused changes reach
// nobody.
void TestAlarmClass::notifiesThroughParent_data()
{
    QTest::addColumn<AlarmMutation>("mutation");
    QTest::addColumn<bool>("notifies");

    using A = Alarm;
    // Taking the mutation as an AlarmMutation converts each lambda before it is streamed.
    // QTestData records the type it is given, and a bare closure type would not match the column.
    const auto row
        = [](const char *name, AlarmMutation mutation, bool notifies) { QTest::newRow(name) << mutation << notifies; };
    row(
        "setType", [](A &a) { a.setType(A::Audio); }, true);
    // notifiesThroughParent makes the alarm a display alarm before it observes, so Display is the
    // type already set and nothing changes.
    row(
        "setType same", [](A &a) { a.setType(A::Display); }, false);
    // An out-of-range code still yields an update pair, although typeSpecificFields expects such a
    // code to leave the type as it was.
    row(
        "setType out of range", [](A &a) { a.setType(A::Type(9)); }, true);
    row(
        "setDisplayAlarm", [](A &a) { a.setDisplayAlarm(QStringLiteral("t")); }, true);
    row(
        "setText", [](A &a) { a.setText(QStringLiteral("t")); }, true);
    // This setter and the next two belong to other alarm types. On a display alarm they are
    // refused, and so they are silent.
    row(
        "setAudioFile on display", [](A &a) { a.setAudioFile(QStringLiteral("f")); }, false);
    row(
        "setMailSubject on display", [](A &a) { a.setMailSubject(QStringLiteral("s")); }, false);
    row(
        "setProgramFile on display", [](A &a) { a.setProgramFile(QStringLiteral("p")); }, false);
    row(
        "setEmailAlarm", [](A &a) { a.setEmailAlarm(QStringLiteral("s"), QStringLiteral("t"), {}); }, true);
    row(
        "setProcedureAlarm", [](A &a) { a.setProcedureAlarm(QStringLiteral("p")); }, true);
    row(
        "setTime", [](A &a) { a.setTime(Ten); }, true);
    row(
        "setStartOffset", [](A &a) { a.setStartOffset(seconds(-60)); }, true);
    row(
        "setEndOffset", [](A &a) { a.setEndOffset(seconds(60)); }, true);
    // Notifies even though both zones are the same and the alarm has an offset, not a fixed time,
    // so the pair does not prove that a value changed.
    row(
        "shiftTimes", [](A &a) { a.shiftTimes(QTimeZone::utc(), QTimeZone::utc()); }, true);
    row(
        "setSnoozeTime", [](A &a) { a.setSnoozeTime(seconds(60)); }, true);
    // Zero is refused as a snooze time, which is why zeroSnoozeFromStream has to build its alarm
    // from raw bytes.
    row(
        "setSnoozeTime zero", [](A &a) { a.setSnoozeTime(seconds(0)); }, false);
    row(
        "setRepeatCount", [](A &a) { a.setRepeatCount(2); }, true);
    row(
        "setEnabled", [](A &a) { a.setEnabled(true); }, true);
    row(
        "toggleAlarm", [](A &a) { a.toggleAlarm(); }, true);
    row(
        "setHasLocationRadius", [](A &a) { a.setHasLocationRadius(true); }, true);
    row(
        "setLocationRadius", [](A &a) { a.setLocationRadius(5); }, true);
    row(
        "custom property", [](A &a) { a.setCustomProperty("APP", "KEY", QStringLiteral("v")); }, true);
    // Detaching is silent: the incidence being left hears nothing about it.
    row(
        "setParent", [](A &a) { a.setParent(nullptr); }, false);
}

void TestAlarmClass::notifiesThroughParent()
{
    QFETCH(AlarmMutation, mutation);
    QFETCH(bool, notifies);

    TestIncidence incidence;
    const QSharedPointer<Alarm> alarm = incidence.newAlarm();
    // The order of the set-up matters. The alarm gets its type first, then the incidence becomes
    // read-only and its dirty fields are cleared, and the observer comes last, so that only the
    // mutation can leave a trace.
    alarm->setDisplayAlarm(QStringLiteral("x"));
    incidence.setReadOnly(true);
    incidence.resetDirtyFields();
    RecordingObserver observer(&incidence);
    mutation(*alarm);
    // "()" is one start and one end of an update; two separate pairs would read "()()" and fail.
    QCOMPARE(observer.sequence(), notifies ? QStringLiteral("()") : QString());
    QVERIFY(incidence.dirtyFields().isEmpty());
}

void TestAlarmClass::typeSpecificFields()
{
    Alarm alarm(nullptr);
    alarm.setDisplayAlarm(QStringLiteral("shown"));
    QCOMPARE(alarm.type(), Alarm::Display);
    QCOMPARE(alarm.text(), QStringLiteral("shown"));
    // A null string means "keep the text", so this call changes at most the type and "shown"
    // survives.
    alarm.setDisplayAlarm(QString());
    QCOMPARE(alarm.text(), QStringLiteral("shown"));
    alarm.setDisplayAlarm(QStringLiteral(""));
    QVERIFY(alarm.text().isEmpty());

    // An audio alarm keeps the display text hidden in its record.
    alarm.setText(QStringLiteral("hidden"));
    alarm.setAudioAlarm(QStringLiteral("bell.wav"));
    QVERIFY(alarm.text().isNull());
    QCOMPARE(alarm.audioFile(), QStringLiteral("bell.wav"));
    // Called without a text, this only switches the type back, and the text hidden during the
    // audio phase shows again.
    alarm.setDisplayAlarm();
    QCOMPARE(alarm.text(), QStringLiteral("hidden"));

    alarm.setType(Alarm::Email);
    QVERIFY(alarm.mailText().isEmpty());
    // setText has no effect on an email alarm. The body is reached through setMailText and
    // mailText alone, while text() stays null even once a body is set.
    alarm.setText(QStringLiteral("ignored"));
    QVERIFY(alarm.text().isNull());
    alarm.setMailText(QStringLiteral("body"));
    QVERIFY(alarm.text().isNull());
    QCOMPARE(alarm.mailText(), QStringLiteral("body"));
    const Person ann(QStringLiteral("Ann"), QStringLiteral("ann@example.org"));
    const Person bob(QStringLiteral("Bob"), QStringLiteral("bob@example.org"));
    alarm.setMailAddresses({ ann });
    // Despite its name, setMailAddresses appends: {ann} followed by {bob} gives both, in that
    // order.
    alarm.setMailAddresses({ bob });
    QCOMPARE(alarm.mailAddresses(), (QVector<Person> { ann, bob }));
    // The singular setter replaces the whole list, dropping ann and bob before bob goes in, and
    // addMailAddress then appends. The attachments below behave alike: c makes three, then d alone
    // remains.
    alarm.setMailAddress(bob);
    alarm.addMailAddress(ann);
    QCOMPARE(alarm.mailAddresses(), (QVector<Person> { bob, ann }));
    alarm.setMailAttachments({ QStringLiteral("a"), QStringLiteral("b") });
    alarm.addMailAttachment(QStringLiteral("c"));
    QCOMPARE(alarm.mailAttachments().size(), 3);
    alarm.setMailAttachment(QStringLiteral("d"));
    QCOMPARE(alarm.mailAttachments(), QStringList { QStringLiteral("d") });
    alarm.setMailSubject(QStringLiteral("subject"));

    alarm.setType(Alarm::Procedure);
    // Once the type is no longer Email, the mail getters answer empty or null, even though a
    // subject and addresses were set just before.
    QVERIFY(alarm.mailAddresses().isEmpty());
    QVERIFY(alarm.mailSubject().isNull());
    QVERIFY(alarm.programFile().isEmpty());
    alarm.setProgramFile(QStringLiteral("/bin/true"));
    alarm.setProgramArguments(QStringLiteral("-v"));
    QCOMPARE(alarm.programFile(), QStringLiteral("/bin/true"));
    QCOMPARE(alarm.programArguments(), QStringLiteral("-v"));
    QVERIFY(alarm.audioFile().isNull());

    // 7 names no type, so the alarm stays a procedure alarm instead of becoming Invalid. An
    // unknown code read from a stream is handled differently, see damagedStream.
    alarm.setType(Alarm::Type(7));
    QCOMPARE(alarm.type(), Alarm::Procedure);
}

void TestAlarmClass::locationRadius()
{
    TestIncidence incidence;
    const QSharedPointer<Alarm> alarm = incidence.newAlarm();
    // The custom property is a snapshot of the radius taken by setHasLocationRadius(true).
    // Changing the radius to 500 leaves the property at "0" until the flag is set again, so code
    // that relies on the property must set the radius first and the flag second.
    alarm->setHasLocationRadius(true);
    QCOMPARE(alarm->nonYAXCustomProperty("X-LOCATION-RADIUS"), QStringLiteral("0"));
    alarm->setLocationRadius(500);
    QCOMPARE(alarm->locationRadius(), 500);
    QCOMPARE(alarm->nonYAXCustomProperty("X-LOCATION-RADIUS"), QStringLiteral("0"));
    alarm->setHasLocationRadius(true);
    QCOMPARE(alarm->nonYAXCustomProperty("X-LOCATION-RADIUS"), QStringLiteral("500"));
    // Clearing the flag removes the property altogether; it does not go back to "0".
    alarm->setHasLocationRadius(false);
    QVERIFY(!alarm->hasLocationRadius());
    QVERIFY(alarm->nonYAXCustomProperty("X-LOCATION-RADIUS").isNull());
}

void TestAlarmClass::timeFromParent()
{
    TestIncidence incidence;
    incidence.setDtStart(Ten);
    incidence.setEnd(Ten.addSecs(3600));
    const QSharedPointer<Alarm> alarm = incidence.newAlarm();
    // No offset has been set, so the default start offset of 0 puts the trigger at the parent's
    // start.
    QCOMPARE(alarm->time(), Ten);
    alarm->setStartOffset(seconds(-900));
    QCOMPARE(alarm->time(), Ten.addSecs(-900));
    // An alarm has one kind of trigger at a time: setting an end offset resets the start offset of
    // -900 seconds to 0. The parent ends at 11:00 on 5 March, so one day later is 11:00 on 6
    // March.
    alarm->setEndOffset(Duration(1, Duration::Days));
    QVERIFY(alarm->hasEndOffset());
    QCOMPARE(alarm->endOffset(), Duration(1, Duration::Days));
    QCOMPARE(alarm->startOffset(), seconds(0));
    QCOMPARE(alarm->time(), Ten.addSecs(3600).addDays(1));

    // A fixed time pushes out the end offset, and the end offset set below pushes out the fixed
    // time in turn. Even an offset of 0 does so, which brings the trigger back to the parent's
    // end.
    alarm->setTime(Ten.addDays(5));
    QVERIFY(alarm->hasTime());
    QVERIFY(!alarm->hasEndOffset());
    QCOMPARE(alarm->time(), Ten.addDays(5));
    alarm->setEndOffset(seconds(0));
    QVERIFY(!alarm->hasTime());
    QCOMPARE(alarm->time(), Ten.addSecs(3600));

    Alarm orphan(nullptr);
    // An offset has nothing to count from without a parent, so both time() and nextTime() answer
    // an invalid date-time.
    orphan.setStartOffset(seconds(60));
    QVERIFY(!orphan.time().isValid());
    QVERIFY(!orphan.nextTime(Ten).isValid());
}

// A one-off alarm at 10:00, repeated 3 times every 5 minutes.
void TestAlarmClass::repetitions_data()
{
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QDateTime>("next");
    QTest::addColumn<QDateTime>("previous");

    // The alarm fires at minutes 0, 5, 10 and 15. Both queries are strict: at 10:05 the next
    // repetition is 10:10 and the previous one 10:00, never 10:05 itself. The first trigger counts
    // as a repetition too, hence 10:00 as the answer for 09:59.
    const auto t = [](int minute) { return Ten.addSecs(minute * 60); };
    QTest::newRow("09:59") << t(-1) << t(0) << QDateTime();
    QTest::newRow("10:00") << t(0) << t(5) << QDateTime();
    QTest::newRow("10:00:30") << t(0).addSecs(30) << t(5) << t(0);
    QTest::newRow("10:05") << t(5) << t(10) << t(0);
    QTest::newRow("10:07") << t(7) << t(10) << t(5);
    QTest::newRow("10:14:59") << t(15).addSecs(-1) << t(15) << t(10);
    QTest::newRow("10:15") << t(15) << QDateTime() << t(10);
    QTest::newRow("10:20") << t(20) << QDateTime() << t(15);
}

void TestAlarmClass::repetitions()
{
    QFETCH(QDateTime, at);
    QFETCH(QDateTime, next);
    QFETCH(QDateTime, previous);

    Alarm alarm(nullptr);
    alarm.setTime(Ten);
    alarm.setSnoozeTime(seconds(300));
    alarm.setRepeatCount(3);
    QCOMPARE(alarm.nextRepetition(at), next);
    QCOMPARE(alarm.previousRepetition(at), previous);
    // For a one-off alarm nextTime looks at the first trigger only. From 10:00 on it is invalid,
    // although repetitions are still to come.
    QCOMPARE(alarm.nextTime(at), at < Ten ? Ten : QDateTime());
    // Three repetitions of 300 seconds put the last one 900 seconds after the trigger, at 10:15.
    QCOMPARE(alarm.endTime(), Ten.addSecs(900));
    QCOMPARE(alarm.duration(), seconds(900));
}

// A one-off alarm at 09:00 on 1 March, repeated 3 times a day apart.
void TestAlarmClass::daySnooze_data()
{
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QDateTime>("next");
    QTest::addColumn<QDateTime>("previous");

    // The alarm fires at 09:00 on 1, 2, 3 and 4 March, so the rows probe a minute before, at and
    // after a repetition, then the last one and a point long past it.
    QTest::newRow("day 2 08:59") << day(2, 8, 59) << day(2, 9, 0) << day(1, 9, 0);
    QTest::newRow("day 2 09:00") << day(2, 9, 0) << day(3, 9, 0) << day(1, 9, 0);
    QTest::newRow("day 2 09:01") << day(2, 9, 1) << day(3, 9, 0) << day(2, 9, 0);
    QTest::newRow("day 4 09:00") << day(4, 9, 0) << QDateTime() << day(3, 9, 0);
    QTest::newRow("day 9") << day(9, 0, 0) << QDateTime() << day(4, 9, 0);
}

void TestAlarmClass::daySnooze()
{
    QFETCH(QDateTime, at);
    QFETCH(QDateTime, next);
    QFETCH(QDateTime, previous);

    Alarm alarm(nullptr);
    alarm.setTime(day(1, 9, 0));
    alarm.setSnoozeTime(Duration(1, Duration::Days));
    alarm.setRepeatCount(3);
    QCOMPARE(alarm.nextRepetition(at), next);
    QCOMPARE(alarm.previousRepetition(at), previous);
    QCOMPARE(alarm.endTime(), day(4, 9, 0));
    // The snooze time is in days, and so is the expected duration: 3 days, not 259200 seconds.
    QCOMPARE(alarm.duration(), Duration(3, Duration::Days));
}

// Daily occurrences at 09:00; triggers and repetitions of every occurrence.
void TestAlarmClass::recurringParent_data()
{
    QTest::addColumn<int>("offsetMinutes");
    QTest::addColumn<int>("repeatCount");
    QTest::addColumn<Duration>("snooze");
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QDateTime>("nextTime");
    QTest::addColumn<QDateTime>("nextTimeIgnoringRepetitions");
    QTest::addColumn<QDateTime>("nextRepetition");
    QTest::addColumn<QDateTime>("previousRepetition");

    const Duration fiveMinutes = seconds(300);
    const Duration oneDay(1, Duration::Days);
    QTest::newRow("before the first") << 0 << 2 << fiveMinutes << day(1, 8, 0) << day(1, 9, 0) << day(1, 9, 0)
                                      << day(1, 9, 0) << QDateTime();
    // The trigger at 09:00 still has repetitions at 09:05 and 09:10, so at 09:02 nextTime answers
    // 09:00, a moment already past. Callers must not assume that the result lies after the
    // date-time they pass. Only with repetitions ignored does it move on to 4 March.
    QTest::newRow("repetitions running") << 0 << 2 << fiveMinutes << day(3, 9, 2) << day(3, 9, 0) << day(4, 9, 0)
                                         << day(3, 9, 5) << day(3, 9, 0);
    QTest::newRow("repetitions over") << 0 << 2 << fiveMinutes << day(3, 9, 30) << day(4, 9, 0) << day(4, 9, 0)
                                      << day(4, 9, 0) << day(3, 9, 10);
    // Exactly at a trigger, nextTime answers that trigger because its repetitions lie ahead, while
    // the variant ignoring repetitions is strict and skips to the next day. The previous
    // repetition is the last one of the day before, 09:10 on 2 March.
    QTest::newRow("at an occurrence") << 0 << 2 << fiveMinutes << day(3, 9, 0) << day(3, 9, 0) << day(4, 9, 0)
                                      << day(3, 9, 5) << day(2, 9, 10);
    QTest::newRow("before, early offset")
        << -15 << 2 << fiveMinutes << day(3, 8, 40) << day(3, 8, 45) << day(3, 8, 45) << day(3, 8, 45) << day(2, 8, 55);
    // With an offset of -15 minutes the alarm fires at 08:45, 08:50 and 08:55. At 08:52 the
    // repetitions are running although the occurrence itself has not begun.
    QTest::newRow("between repetitions, early offset")
        << -15 << 2 << fiveMinutes << day(3, 8, 52) << day(3, 8, 45) << day(4, 8, 45) << day(3, 8, 55) << day(3, 8, 50);
    // The search has to go by triggers, not occurrences: at 08:50 the occurrence at 09:00 is still
    // ahead, but its trigger at 08:45 is gone and has no repetitions, so the answer is 4 March.
    QTest::newRow("trigger passed, occurrence ahead")
        << -15 << 0 << fiveMinutes << day(3, 8, 50) << day(4, 8, 45) << day(4, 8, 45) << day(4, 8, 45) << day(3, 8, 45);
    QTest::newRow("after the occurrence, early offset")
        << -15 << 2 << fiveMinutes << day(3, 9, 5) << day(4, 8, 45) << day(4, 8, 45) << day(4, 8, 45) << day(3, 8, 55);
    // The reverse case: at 09:10 the occurrence at 09:00 has passed, but its trigger at 09:15 is
    // still to come. Looking only at later occurrences would miss it.
    QTest::newRow("occurrence passed, trigger ahead")
        << 15 << 0 << fiveMinutes << day(3, 9, 10) << day(3, 9, 15) << day(3, 9, 15) << day(3, 9, 15) << day(2, 9, 15);
    // Repetitions a day apart fall on later occurrences. The trigger of 3 March also still has a
    // repetition on 5 March, but nextTime answers the latest trigger reached, 4 March.
    QTest::newRow("day snooze at an occurrence")
        << 0 << 2 << oneDay << day(4, 9, 0) << day(4, 9, 0) << day(5, 9, 0) << day(5, 9, 0) << day(3, 9, 0);
    QTest::newRow("day snooze after an occurrence")
        << 0 << 2 << oneDay << day(4, 9, 1) << day(4, 9, 0) << day(5, 9, 0) << day(5, 9, 0) << day(4, 9, 0);
    QTest::newRow("after the last occurrence")
        << 0 << 0 << fiveMinutes << day(10, 9, 1) << QDateTime() << QDateTime() << QDateTime() << day(10, 9, 0);
}

void TestAlarmClass::recurringParent()
{
    QFETCH(int, offsetMinutes);
    QFETCH(int, repeatCount);
    QFETCH(Duration, snooze);
    QFETCH(QDateTime, at);

    TestIncidence incidence;
    makeDaily(incidence);
    const QSharedPointer<Alarm> alarm = incidence.newAlarm();
    alarm->setStartOffset(seconds(offsetMinutes * 60));
    alarm->setRepeatCount(repeatCount);
    alarm->setSnoozeTime(snooze);
    // The expected dates are not fetched above because QTEST compares with the named column of the
    // current row. The names must therefore match those in recurringParent_data.
    QTEST(alarm->nextTime(at), "nextTime");
    QTEST(alarm->nextTime(at, true), "nextTimeIgnoringRepetitions");
    QTEST(alarm->nextRepetition(at), "nextRepetition");
    QTEST(alarm->previousRepetition(at), "previousRepetition");
}

// Occurrences at 09:00 and 09:30 whose repetitions (every 20 minutes, three
// times) overlap: the earlier occurrence still fires after the later one began.
void TestAlarmClass::overlappingRepetitions_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QDateTime>("expected");

    // The alarm fires at 09:00, 09:20, 09:40 and 10:00 for the first occurrence, and at 09:30,
    // 09:50, 10:10 and 10:30 for the second. At 09:55 the answer 10:00 belongs to the first; a
    // search from the latest occurrence alone would give 10:10.
    QTest::newRow("next while both run") << "nextRepetition" << day(1, 9, 55) << day(1, 10, 0);
    QTest::newRow("next at the earlier's last") << "nextRepetition" << day(1, 10, 0) << day(1, 10, 10);
    // Backwards the same holds: at 10:05 the second occurrence offers only 09:50, so the result is
    // the later of the candidates of both.
    QTest::newRow("previous between") << "previousRepetition" << day(1, 10, 5) << day(1, 10, 0);
    QTest::newRow("previous after both") << "previousRepetition" << day(1, 12, 0) << day(1, 10, 30);
    QTest::newRow("next after both") << "nextRepetition" << day(1, 10, 30) << QDateTime();
}

void TestAlarmClass::overlappingRepetitions()
{
    QFETCH(QString, query);
    QFETCH(QDateTime, at);
    QFETCH(QDateTime, expected);

    TestIncidence incidence;
    incidence.setDtStart(day(1, 9, 0));
    incidence.recurrence()->addRDateTime(day(1, 9, 30));
    const QSharedPointer<Alarm> alarm = incidence.newAlarm();
    alarm->setSnoozeTime(seconds(1200));
    alarm->setRepeatCount(3);
    QCOMPARE(ask(*alarm, query, at), expected);
}

// A fixed time fires once, even when the parent recurs.
void TestAlarmClass::fixedTimeOnRecurringParent_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QDateTime>("expected");

    QTest::newRow("next before") << "nextTime" << day(1, 0, 0) << day(3, 12, 0);
    // Unlike a trigger that follows a recurring parent, a fixed time is not answered again while
    // its repetition at 12:10 is still ahead.
    QTest::newRow("next at it") << "nextTime" << day(3, 12, 0) << QDateTime();
    QTest::newRow("repetition at it") << "nextRepetition" << day(3, 12, 0) << day(3, 12, 10);
    QTest::newRow("repetition at the last") << "nextRepetition" << day(3, 12, 10) << QDateTime();
    // Three daily occurrences have started between the fixed time and 6 March, yet the answer
    // stays 12:10 on 3 March, since the recurrence plays no part.
    QTest::newRow("previous repetition later") << "previousRepetition" << day(6, 0, 0) << day(3, 12, 10);
}

void TestAlarmClass::fixedTimeOnRecurringParent()
{
    QFETCH(QString, query);
    QFETCH(QDateTime, at);
    QFETCH(QDateTime, expected);

    TestIncidence incidence;
    makeDaily(incidence);
    const QSharedPointer<Alarm> alarm = incidence.newAlarm();
    alarm->setTime(day(3, 12, 0));
    alarm->setRepeatCount(1);
    alarm->setSnoozeTime(seconds(600));
    QCOMPARE(ask(*alarm, query, at), expected);
}

// A snooze time of 0 can only come from a stream; it means no repetitions.
void TestAlarmClass::zeroSnoozeFromStream()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(TestStreamVersion);
        // The fields carry no tags, so order and width must be what the reader expects: the type,
        // a snooze time of 0 and a repeat count of 3 come first. The count is kept above 0 to show
        // that the zero snooze alone rules out repetitions.
        out << qint32(Alarm::Display) << seconds(0) << qint32(3) << false << true << true << false << qint32(0)
            << seconds(0);
        serializeQDateTimeAsHorolog(out, Ten);
        out << QString() << QString() << QStringLiteral("text") << QStringList() << QVector<Person>();
    }
    const QSharedPointer<Alarm> alarm = QSharedPointer<Alarm>::create(nullptr);
    QCOMPARE(readStreamBytes(bytes, alarm), QDataStream::Ok);
    // Reading keeps the zero that setSnoozeTime would refuse, and the repeat count stays 3, so the
    // queries themselves must cope with the pair.
    QCOMPARE(alarm->snoozeTime(), seconds(0));
    QCOMPARE(alarm->repeatCount(), 3);
    QCOMPARE(alarm->time(), Ten);
    // Only the trigger at 10:00 is left: it is next a second before, nothing follows it, and it
    // remains the previous one an hour later.
    QCOMPARE(alarm->nextRepetition(Ten.addSecs(-1)), Ten);
    QVERIFY(!alarm->nextRepetition(Ten).isValid());
    QCOMPARE(alarm->previousRepetition(Ten.addSecs(3600)), Ten);
    QCOMPARE(alarm->endTime(), Ten);
    QCOMPARE(alarm->duration(), seconds(0));

    TestIncidence incidence;
    makeDaily(incidence);
    // Replaces the fixed time read from the stream; otherwise the alarm would ignore the daily
    // parent it is added to. The search must then move from one occurrence to the next without
    // counting steps of length 0.
    alarm->setStartOffset(seconds(0));
    incidence.addAlarm(alarm);
    QCOMPARE(alarm->nextRepetition(day(3, 9, 0)), day(4, 9, 0));
    QCOMPARE(alarm->previousRepetition(day(3, 9, 30)), day(3, 9, 0));
}

void TestAlarmClass::negativeRepeatCount()
{
    Alarm alarm(nullptr);
    alarm.setTime(Ten);
    alarm.setSnoozeTime(seconds(300));
    alarm.setRepeatCount(-1);
    // The negative count is stored as given. The queries treat it as no repetitions, so endTime
    // stays at 10:00 instead of falling back to 09:55.
    QCOMPARE(alarm.repeatCount(), -1);
    QCOMPARE(alarm.previousRepetition(Ten.addSecs(3600)), Ten);
    QVERIFY(!alarm.nextRepetition(Ten).isValid());
    QCOMPARE(alarm.endTime(), Ten);
}

// Repeat count and snooze time as large as outside data can make them: the
// span of the repetitions is far beyond any date, and nothing wraps round.
void TestAlarmClass::hugeRepetitions_data()
{
    QTest::addColumn<Duration>("snooze");
    QTest::addColumn<QDateTime>("second");
    // Both factors fit in an int, but the span is 4e18 seconds here and 4e18 days in the next row.
    // The first overflows 64 bits once turned into milliseconds, the second already as seconds.
    QTest::newRow("seconds") << seconds(2000000000) << Ten.addSecs(2000000000);
    QTest::newRow("days") << Duration(2000000000, Duration::Days) << Ten.addDays(2000000000);
}

void TestAlarmClass::hugeRepetitions()
{
    QFETCH(Duration, snooze);
    QFETCH(QDateTime, second);
    Alarm alarm(nullptr);
    alarm.setTime(Ten);
    alarm.setSnoozeTime(snooze);
    alarm.setRepeatCount(2000000000);
    // A product that wrapped round could land before the trigger, so a very distant end is enough
    // here; its exact value is left open.
    QVERIFY(alarm.endTime() > Ten.addYears(1000000));
    QCOMPARE(alarm.nextRepetition(Ten), second);
    QCOMPARE(alarm.previousRepetition(second.addSecs(1)), second);
    // Two steps after the trigger, worked out in 64-bit seconds: even for the row in days this is
    // about 3.5e14, far from overflowing.
    const QDateTime third = Ten.addSecs(2 * Ten.secsTo(second));
    QCOMPARE(alarm.nextRepetition(second.addSecs(1)), third);
    // Falls deep inside the repetitions of the seconds row, which are about 63 years apart, but
    // before the first repetition of the days row. In both the answer must lie strictly later.
    const QDateTime late = Ten.addYears(100000);
    QVERIFY(alarm.nextRepetition(late) > late);
}

void TestAlarmClass::shiftTimes()
{
    Alarm alarm(nullptr);
    alarm.setTime(Ten);
    const QTimeZone berlin("Europe/Berlin");
    alarm.shiftTimes(QTimeZone::utc(), berlin);
    // The wall clock reading is kept and the instant moves: 10:00 UTC becomes 10:00 in Berlin,
    // which is 09:00 UTC in early March.
    QCOMPARE(alarm.time(), QDateTime(Ten.date(), Ten.time(), berlin));
    // An invalid target zone leaves the time as it was.
    alarm.shiftTimes(berlin, QTimeZone());
    QCOMPARE(alarm.time(), QDateTime(Ten.date(), Ten.time(), berlin));
}

void TestAlarmClass::equality()
{
    // Equality is reflexive, for Invalid alarms too.
    Alarm invalid(nullptr);
    QVERIFY(invalid == invalid);
    QVERIFY(Alarm(nullptr) == Alarm(nullptr));
    Alarm other(nullptr);
    other.setRepeatCount(1);
    QVERIFY(invalid != other);

    // Fields the type does not use are not compared.
    Alarm a(nullptr);
    a.setDisplayAlarm(QStringLiteral("t"));
    // The copy goes through Email and back, picking up a subject on the way. Its mail text is the
    // same "t" as the display text, so the unused subject is what could set the two apart.
    Alarm b(a);
    b.setType(Alarm::Email);
    b.setMailSubject(QStringLiteral("s"));
    b.setMailText(QStringLiteral("t"));
    b.setDisplayAlarm();
    QVERIFY(a == b);

    // Neither are parent and X- properties.
    TestIncidence incidence;
    Alarm c(a);
    c.setParent(&incidence);
    c.setNonYAXCustomProperty("X-A", QStringLiteral("1"));
    QVERIFY(a == c);

    // Applies one change to a fresh copy of the display alarm, so that each check below shows that
    // this one field takes part in the comparison.
    const auto differs = [&a](const AlarmMutation &mutation) {
        Alarm changed(a);
        mutation(changed);
        return a != changed;
    };
    QVERIFY(differs([](Alarm &x) { x.setText(QStringLiteral("u")); }));
    // The default is 5 seconds, so the number is the same and only the unit differs.
    QVERIFY(differs([](Alarm &x) { x.setSnoozeTime(Duration(5, Duration::Days)); }));
    QVERIFY(differs([](Alarm &x) { x.setEnabled(true); }));
    QVERIFY(differs([](Alarm &x) { x.setTime(Ten); }));
    // Both offsets are 0, but one counts from the parent's end and the other from its start, so
    // the alarms differ.
    QVERIFY(differs([](Alarm &x) { x.setEndOffset(seconds(0)); }));
    QVERIFY(differs([](Alarm &x) { x.setStartOffset(seconds(1)); }));
    QVERIFY(differs([](Alarm &x) { x.setLocationRadius(1); }));
    QVERIFY(differs([](Alarm &x) { x.setHasLocationRadius(true); }));
}

void TestAlarmClass::assignment()
{
    TestIncidence first;
    TestIncidence second;
    const QSharedPointer<Alarm> source = first.newAlarm();
    source->setAudioAlarm(QStringLiteral("bell.wav"));
    // The radius precedes the flag so that the property is written as "300"; locationRadius shows
    // that the other order would leave the old value in it.
    source->setLocationRadius(300);
    source->setHasLocationRadius(true);
    source->setNonYAXCustomProperty("X-B", QStringLiteral("2"));
    const QSharedPointer<Alarm> target = second.newAlarm();

    // The observers are attached after the set-up, so empty call lists below mean that the
    // assignment itself was silent for both incidences.
    RecordingObserver firstObserver(&first);
    RecordingObserver secondObserver(&second);
    *target = *source;
    QVERIFY(*target == *source);
    QCOMPARE(target->locationRadius(), 300);
    QCOMPARE(target->nonYAXCustomProperty("X-B"), QStringLiteral("2"));
    // Assignment copies the custom properties as well, in contrast to equality, which ignores
    // them, and to the stream, which leaves them out.
    QCOMPARE(target->nonYAXCustomProperty("X-LOCATION-RADIUS"), QStringLiteral("300"));
    QVERIFY(firstObserver.calls().isEmpty());
    QVERIFY(secondObserver.calls().isEmpty());

    // The target stays the alarm of the incidence that holds it.
    QCOMPARE(target->parentUid(), second.uid());
    // A later change must reach the second incidence only. Had the parent been copied along, it
    // would have gone to the first.
    target->setEnabled(true);
    QCOMPARE(secondObserver.sequence(), QStringLiteral("()"));
    QVERIFY(firstObserver.calls().isEmpty());
}

void TestAlarmClass::stream()
{
    TestIncidence incidence;
    const QSharedPointer<Alarm> alarm = incidence.newAlarm();
    alarm->setEmailAlarm(QStringLiteral("subject"), QStringLiteral("body"),
        { Person(QStringLiteral("Ann"), QStringLiteral("ann@example.org")) }, { QStringLiteral("file") });
    alarm->setTime(QDateTime(Ten.date(), Ten.time(), QTimeZone("Europe/Berlin")));
    alarm->setSnoozeTime(Duration(2, Duration::Days));
    alarm->setRepeatCount(4);
    alarm->setEnabled(true);
    alarm->setLocationRadius(10);
    alarm->setHasLocationRadius(true);

    // Writing a null pointer adds no bytes, not even a marker, so a reader cannot tell from the
    // stream that an alarm was skipped.
    QVERIFY(streamBytes(QSharedPointer<Alarm>()).isEmpty());
    const QByteArray bytes = streamBytes(alarm);
    const QSharedPointer<Alarm> read = QSharedPointer<Alarm>::create(nullptr);
    // Set before reading to show that the read leaves the custom properties alone: this one
    // survives, and no radius property appears although the radius and its flag are read.
    read->setNonYAXCustomProperty("X-KEPT", QStringLiteral("1"));
    QCOMPARE(readStreamBytes(bytes, read), QDataStream::Ok);
    QVERIFY(*read == *alarm);
    QVERIFY(read->parentUid().isNull());
    QCOMPARE(read->nonYAXCustomProperty("X-KEPT"), QStringLiteral("1"));
    QVERIFY(read->nonYAXCustomProperty("X-LOCATION-RADIUS").isNull());
    // Writing the alarm again must reproduce the image byte for byte, which also covers fields
    // that the comparison might pass over.
    QCOMPARE(streamBytes(read), bytes);

    // Reading into a null pointer reads nothing.
    QDataStream in(bytes);
    in.setVersion(TestStreamVersion);
    in >> QSharedPointer<Alarm>();
    QVERIFY(in.device()->pos() == 0);
}

void TestAlarmClass::damagedStream()
{
    const QSharedPointer<Alarm> alarm = QSharedPointer<Alarm>::create(nullptr);
    alarm->setDisplayAlarm(QStringLiteral("text"));
    alarm->setRepeatCount(2);
    const QByteArray bytes = streamBytes(alarm);

    // A truncated image leaves the alarm as it was.
    const QSharedPointer<Alarm> target = QSharedPointer<Alarm>::create(nullptr);
    target->setAudioAlarm(QStringLiteral("keep.wav"));
    // The image ends in the 4-byte count of an empty address list, so cutting 3 bytes makes only
    // the very last field fail. The fields before it read well, and the target may take them over
    // only once the whole image has been read.
    QVERIFY(readStreamBytes(bytes.left(bytes.size() - 3), target) != QDataStream::Ok);
    QCOMPARE(target->type(), Alarm::Audio);
    QCOMPARE(target->audioFile(), QStringLiteral("keep.wav"));

    // An unknown type code reads as Invalid.
    QByteArray unknown = bytes;
    // The type comes first as a big-endian 32-bit integer, so byte 3 is its lowest and the code
    // becomes 42. The stream status stays Ok, and the type turns from Audio to Invalid instead of
    // being kept.
    unknown[3] = char(42);
    QCOMPARE(readStreamBytes(unknown, target), QDataStream::Ok);
    QCOMPARE(target->type(), Alarm::Invalid);

    // A huge count of mail addresses is refused without allocating for it.
    QByteArray huge = bytes;
    // Swaps the closing count of 0 for 2147483647 with no addresses behind it. The read has to
    // fail on the missing data, and the alarm must keep its initial type.
    huge.chop(4);
    huge.append(QByteArray::fromHex("7fffffff"));
    const QSharedPointer<Alarm> other = QSharedPointer<Alarm>::create(nullptr);
    QVERIFY(readStreamBytes(huge, other) != QDataStream::Ok);
    QCOMPARE(other->type(), Alarm::Invalid);
}

TEMPORA_TEST_MAIN_TZ(TestAlarmClass, "Europe/Berlin")

#include "tst_alarm.moc"
