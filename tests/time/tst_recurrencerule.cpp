// The recurrence rule as a value: settings, read-only rule, observers,
// equality, copies, constraint building and the stream image.

#include <tempora/recurrencerule.h>

#include "common/logcapture.h"
#include "common/streamtesting.h"
#include "common/testmain.h"
#include "time/datetimestream_p.h"
#include "time/recurrencerule_p.h"

#include <QTimeZone>

#include <functional>

using namespace Tempora;
using namespace Tempora::RuleEngine;
using Rule = RecurrenceRule;
using Setter = std::function<void(RecurrenceRule &)>;
// QTest keeps the cells of a data table as QVariant values, so the function type has to be
// registered before readOnlyGuards_data() can use it as a column and QFETCH can read it back.
Q_DECLARE_METATYPE(Setter)
Q_DECLARE_METATYPE(Tempora::RecurrenceRule::PeriodType)

namespace {

// Appends the sending rule on each call and does nothing else, so a test can check both how often
// a rule notified and which object did it. An empty list proves that an operation stayed silent.
class RecordingObserver : public RecurrenceRule::RuleObserver
{
public:
    void recurrenceChanged(RecurrenceRule *rule) override { changed.append(rule); }
    QList<RecurrenceRule *> changed;
};

// Gives the rule's own private list, not a copy. The rule must outlive the reference, and a setter
// that rebuilds the constraints changes what the reference shows.
const QVector<DateTimeConstraint> &constraintsOf(const RecurrenceRule &rule)
{
    return RecurrenceRulePrivate::get(&rule)->constraints;
}

// The named zone matters as much as the time, since the equality of rules and the stored
// constraints both depend on it. Leaving out the time gives midnight.
QDateTime berlin(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone("Europe/Berlin"));
}

// The rule's stream operator takes a pointer to const even for reading, so the address is passed
// in that form. The rule behind it is still overwritten in place, and the caller gets only the
// stream status.
QDataStream::Status readRule(const QByteArray &bytes, Rule &rule)
{
    const Rule *target = &rule;
    return readStreamBytes(bytes, target);
}

// The unset mark differs by field. Zero is a real hour, minute and second, so these are unset when
// negative. Days, weekdays, week numbers and year days may count from the end with negative
// values, so for them only zero means unset. The zone and the week start are not looked at.
bool unset(const DateTimeConstraint &c)
{
    return c.year <= 0 && c.month <= 0 && c.day == 0 && c.hour < 0 && c.minute < 0 && c.second < 0 && c.weekday == 0
        && c.weekdayNr == 0 && c.weekNumber == 0 && c.yearDay == 0;
}

} // namespace

// The tests change a rule through its public setters and then look at three results: the public
// getters, the notifications in a RecordingObserver, and the derived private data (constraints,
// byListsEmpty and fixedStepSeconds). The class has no fields, so the slots share no state and
// each one builds its own rules.
class RecurrenceRuleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newRule();
    void frequencyBelowOneIgnored();
    void endDateTimeSetsDuration();
    void readOnlyGuards_data();
    void readOnlyGuards();
    void unguardedOperationsActOnReadOnly();
    void settersNotify();
    void clearKeepsStartAndEnd();
    void shiftTimes();
    void shiftTimesWithInvalidZone();
    void equality();
    void copyAndAssignment();
    void observerRegistration();
    void constraintFill_data();
    void constraintFill();
    void constraintOrder();
    void duplicateValuesDoNotMultiply();
    void pathologicalRuleRefused();
    void fixedStep_data();
    void fixedStep();
    void weekdayPositionStream();
    void streamBytes();
    void streamRoundTrip();
    void streamKeepsStoredConstraints();
    void nullRulePointer();
    void damagedStreams();
    void hostileCounts();
};

void RecurrenceRuleTest::newRule()
{
    const Rule rule;
    QVERIFY(!rule.recurs());
    QCOMPARE(rule.recurrenceType(), Rule::PeriodNone);
    QCOMPARE(rule.frequency(), 0);
    QCOMPARE(rule.duration(), -1);
    QCOMPARE(rule.weekStart(), short(1));
    QVERIFY(!rule.startDt().isValid());
    QVERIFY(!rule.isReadOnly());
    QVERIFY(!rule.allDay());
    QVERIFY(rule.rrule().isEmpty());
    // A fresh rule holds one constraint with nothing set, not an empty list. The difference
    // matters: pathologicalRuleRefused() shows that a rule with an empty list has no occurrences.
    QCOMPARE(constraintsOf(rule).size(), 1);
    QVERIFY(unset(constraintsOf(rule).first()));
    QCOMPARE(constraintsOf(rule).first().weekStart, 1);
    const RecurrenceRulePrivate *d = RecurrenceRulePrivate::get(&rule);
    QVERIFY(d->byListsEmpty);
    QCOMPARE(d->fixedStepSeconds, 0u);
}

// The frequency starts at 2 so that an ignored call can be told apart from a reset to a default.
// The observer is added after that first valid call, so an entry in its list could only come from
// a rejected value.
void RecurrenceRuleTest::frequencyBelowOneIgnored()
{
    Rule rule;
    rule.setFrequency(2);
    RecordingObserver observer;
    rule.addObserver(&observer);
    rule.setFrequency(0);
    rule.setFrequency(-3);
    QCOMPARE(rule.frequency(), 2);
    QVERIFY(observer.changed.isEmpty());
    // The list is still empty after this call and the next one, so switching the read-only flag
    // sends no notification either.
    rule.setReadOnly(true);
    rule.setFrequency(-1);
    QCOMPARE(rule.frequency(), 2);
    QVERIFY(observer.changed.isEmpty());
}

// An end date-time and a count exclude each other. An invalid end leaves the count of 5 alone,
// while a valid one replaces it with 0, the value that says the end is a date-time.
void RecurrenceRuleTest::endDateTimeSetsDuration()
{
    Rule rule;
    rule.setDuration(5);
    rule.setEndDt(QDateTime());
    QCOMPARE(rule.duration(), 5);
    rule.setEndDt(berlin(2024, 5, 1, 10));
    QCOMPARE(rule.duration(), 0);
    bool known = false;
    // A type is needed before the end is read back: clearKeepsStartAndEnd() expects endDt() to be
    // invalid on a rule of PeriodNone, even with a duration of 0.
    rule.setRecurrenceType(Rule::PeriodDaily);
    QCOMPARE(rule.endDt(&known), berlin(2024, 5, 1, 10));
    QVERIFY(known);
}

// Each row changes something that differs from the rule built in readOnlyGuards(), for example
// frequency 9 against 2 or months 4 against 1 and 2. A row that repeated the present value would
// pass even without a guard. A new guarded setter needs a row here; setDirty(), setRRule() and
// shiftTimes() are left to unguardedOperationsActOnReadOnly().
void RecurrenceRuleTest::readOnlyGuards_data()
{
    QTest::addColumn<Setter>("setter");
    QTest::newRow("type") << Setter([](Rule &r) { r.setRecurrenceType(Rule::PeriodYearly); });
    QTest::newRow("start") << Setter([](Rule &r) { r.setStartDt(berlin(2030, 1, 1)); });
    QTest::newRow("end") << Setter([](Rule &r) { r.setEndDt(berlin(2030, 1, 1)); });
    QTest::newRow("duration") << Setter([](Rule &r) { r.setDuration(7); });
    QTest::newRow("frequency") << Setter([](Rule &r) { r.setFrequency(9); });
    QTest::newRow("all-day") << Setter([](Rule &r) { r.setAllDay(true); });
    QTest::newRow("seconds") << Setter([](Rule &r) { r.setBySeconds({ 1 }); });
    QTest::newRow("minutes") << Setter([](Rule &r) { r.setByMinutes({ 1 }); });
    QTest::newRow("hours") << Setter([](Rule &r) { r.setByHours({ 1 }); });
    QTest::newRow("days") << Setter([](Rule &r) { r.setByDays({ Rule::WDayPos(1, 2) }); });
    QTest::newRow("month days") << Setter([](Rule &r) { r.setByMonthDays({ -1 }); });
    QTest::newRow("year days") << Setter([](Rule &r) { r.setByYearDays({ 100 }); });
    QTest::newRow("week numbers") << Setter([](Rule &r) { r.setByWeekNumbers({ 20 }); });
    QTest::newRow("months") << Setter([](Rule &r) { r.setByMonths({ 4 }); });
    QTest::newRow("set positions") << Setter([](Rule &r) { r.setBySetPos({ 2 }); });
    QTest::newRow("week start") << Setter([](Rule &r) { r.setWeekStart(7); });
    QTest::newRow("clear") << Setter([](Rule &r) { r.clear(); });
}

void RecurrenceRuleTest::readOnlyGuards()
{
    QFETCH(Setter, setter);
    Rule rule;
    rule.setRecurrenceType(Rule::PeriodMonthly);
    rule.setStartDt(berlin(2024, 1, 15, 9));
    rule.setFrequency(2);
    rule.setDuration(4);
    rule.setByMonths({ 1, 2 });
    rule.setReadOnly(true);
    // The copy is taken after the flag is set because equality compares the flag too. Taken
    // earlier, it would differ from the rule before the setter had run.
    const Rule before(rule);
    RecordingObserver observer;
    rule.addObserver(&observer);

    setter(rule);
    QVERIFY(rule == before);
    QVERIFY(observer.changed.isEmpty());

    // The same setter acts once the rule is writable.
    rule.setReadOnly(false);
    setter(rule);
    // One call gives exactly one notification, even where it changes two values: the end row also
    // turns the duration from 4 into 0.
    QCOMPARE(observer.changed.size(), 1);
    QCOMPARE(observer.changed.first(), &rule);
}

// Three operations work in spite of the flag, and the running count tells them apart. setDirty()
// brings it to 1, setRRule() stores its text silently, shiftTimes() brings it to 2, and clearing
// the flag adds nothing.
void RecurrenceRuleTest::unguardedOperationsActOnReadOnly()
{
    Rule rule;
    rule.setStartDt(berlin(2024, 1, 15, 9));
    rule.setReadOnly(true);
    RecordingObserver observer;
    rule.addObserver(&observer);

    rule.setDirty();
    QCOMPARE(observer.changed.size(), 1);
    rule.setRRule(QStringLiteral("FREQ=DAILY"));
    QCOMPARE(rule.rrule(), QStringLiteral("FREQ=DAILY"));
    QCOMPARE(observer.changed.size(), 1);
    rule.shiftTimes(QTimeZone("Europe/Berlin"), QTimeZone("America/New_York"));
    QCOMPARE(rule.startDt().timeZone(), QTimeZone("America/New_York"));
    QCOMPARE(observer.changed.size(), 2);
    rule.setReadOnly(false);
    QVERIFY(!rule.isReadOnly());
    QCOMPARE(observer.changed.size(), 2);
}

// Setters do not compare the new value with the old one. The second list of months is the same as
// the first, and -1 is already the duration of a new rule, yet each call adds one notification,
// which makes three.
void RecurrenceRuleTest::settersNotify()
{
    Rule rule;
    RecordingObserver observer;
    rule.addObserver(&observer);
    rule.setByMonths({ 3 });
    rule.setByMonths({ 3 }); // the same list again notifies again
    QCOMPARE(observer.changed.size(), 2);
    rule.setDuration(-1);
    QCOMPARE(observer.changed.size(), 3);
}

// clear() resets what describes the pattern: the type, the BY lists and the week start, which goes
// back to 1. The start, frequency, duration, all-day flag and rule text survive, so a caller who
// wants an entirely new rule has to reset those separately.
void RecurrenceRuleTest::clearKeepsStartAndEnd()
{
    Rule rule;
    rule.setRecurrenceType(Rule::PeriodWeekly);
    rule.setStartDt(berlin(2024, 2, 7, 10));
    rule.setFrequency(3);
    rule.setEndDt(berlin(2024, 12, 1));
    rule.setAllDay(true);
    rule.setRRule(QStringLiteral("text"));
    rule.setByDays({ Rule::WDayPos(0, 1) });
    rule.setBySetPos({ 1 });
    rule.setWeekStart(7);
    rule.clear();
    QCOMPARE(rule.recurrenceType(), Rule::PeriodNone);
    QVERIFY(rule.byDays().isEmpty());
    QVERIFY(rule.bySetPos().isEmpty());
    QCOMPARE(rule.weekStart(), short(1));
    QCOMPARE(rule.startDt(), berlin(2024, 2, 7, 10));
    QCOMPARE(rule.frequency(), 3);
    QCOMPARE(rule.duration(), 0);
    // The duration is still 0 here, so a duration of 0 alone does not promise that endDt() has an
    // answer.
    QCOMPARE(rule.endDt(), QDateTime());
    QVERIFY(rule.allDay());
    QCOMPARE(rule.rrule(), QStringLiteral("text"));
}

// A shift reads each time as wall-clock time in the first zone and keeps that reading in the
// second. The start of 09:00 UTC is 10:00 in Berlin and becomes 10:00 in New York, which is 15:00
// UTC: the instant moves and the clock time stays.
void RecurrenceRuleTest::shiftTimes()
{
    const QTimeZone berlinZone("Europe/Berlin");
    const QTimeZone newYork("America/New_York");
    Rule rule;
    rule.setRecurrenceType(Rule::PeriodDaily);
    rule.setStartDt(QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC)); // 10:00 in Berlin
    rule.setEndDt(berlin(2024, 4, 1, 10));
    rule.shiftTimes(berlinZone, newYork);
    QCOMPARE(rule.startDt(), QDateTime(QDate(2024, 3, 1), QTime(10, 0), newYork));
    // Comparing two QDateTime values only compares instants, so the zone needs a check of its own.
    QCOMPARE(rule.startDt().timeZone(), newYork);
    QCOMPARE(rule.endDt(), QDateTime(QDate(2024, 4, 1), QTime(10, 0), newYork));
    // The constraints carry the zone of the start, so they have to follow the shift. Otherwise
    // they would go on describing times in Berlin.
    QCOMPARE(constraintsOf(rule).first().timeZone, newYork);

    // Without an end date-time, the stored end is left alone.
    Rule counted;
    counted.setStartDt(berlin(2024, 3, 1, 10));
    counted.setDuration(3);
    // An invalid end does not disturb the count of 3, so the shift meets a rule that has only a
    // start to move.
    counted.setEndDt(QDateTime());
    counted.shiftTimes(berlinZone, newYork);
    QCOMPARE(counted.startDt(), QDateTime(QDate(2024, 3, 1), QTime(10, 0), newYork));
}

// One invalid zone, whether the old or the new, makes the whole shift do nothing. Each side is
// tried in turn, and the end is checked as well so that a half-done shift would show.
void RecurrenceRuleTest::shiftTimesWithInvalidZone()
{
    Rule rule;
    rule.setRecurrenceType(Rule::PeriodDaily);
    rule.setStartDt(berlin(2024, 3, 1, 10));
    rule.setEndDt(berlin(2024, 4, 1, 10));
    rule.shiftTimes(QTimeZone(), QTimeZone("America/New_York"));
    QCOMPARE(rule.startDt(), berlin(2024, 3, 1, 10));
    rule.shiftTimes(QTimeZone("Europe/Berlin"), QTimeZone());
    QCOMPARE(rule.startDt(), berlin(2024, 3, 1, 10));
    QCOMPARE(rule.endDt(), berlin(2024, 4, 1, 10));
}

// Each change to b is undone before the next one, so every inequality has a single cause. The last
// change, the all-day flag, is not undone because nothing follows it.
void RecurrenceRuleTest::equality()
{
    Rule a;
    a.setRecurrenceType(Rule::PeriodMonthly);
    a.setStartDt(berlin(2024, 1, 31, 8));
    a.setByMonthDays({ -1 });
    Rule b(a);
    QVERIFY(a == b);

    // The rule text takes no part in the comparison, so rules that differ only in their text are
    // equal. Tests that care about the text have to compare it separately.
    b.setRRule(QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=-1"));
    QVERIFY(a == b);
    b.setReadOnly(true);
    QVERIFY(a != b);
    b.setReadOnly(false);

    b.setByMonthDays({ -1, -2 });
    QVERIFY(a != b);
    b.setByMonthDays({ -1 });
    QVERIFY(a == b);

    // The same instant in another zone is not the same start.
    b.setStartDt(a.startDt().toUTC());
    // QDateTime itself would call 08:00 in Berlin and 07:00 UTC equal, so the comparison of the
    // start must look at the zone as well as the instant.
    QVERIFY(a != b);
    b.setStartDt(a.startDt());
    b.setWeekStart(7);
    QVERIFY(a != b);
    b.setWeekStart(1);
    b.setAllDay(true);
    QVERIFY(a != b);
}

// Values and observers are treated differently. A copy takes the values, including the read-only
// flag, but no observers. An assignment replaces the target's values, keeps the target's own
// observers and notifies them once, with the target as the sender.
void RecurrenceRuleTest::copyAndAssignment()
{
    Rule source;
    source.setRecurrenceType(Rule::PeriodWeekly);
    source.setStartDt(berlin(2024, 2, 7, 10));
    source.setReadOnly(true);
    RecordingObserver sourceObserver;
    source.addObserver(&sourceObserver);

    Rule copy(source);
    QVERIFY(copy == source);
    QVERIFY(copy.isReadOnly());
    copy.setDirty();
    QVERIFY(sourceObserver.changed.isEmpty()); // the copy has no observers

    Rule target;
    target.setReadOnly(false);
    RecordingObserver targetObserver;
    target.addObserver(&targetObserver);
    target = source;
    QVERIFY(target == source);
    QCOMPARE(targetObserver.changed.size(), 1);
    QCOMPARE(targetObserver.changed.first(), &target);

    // A read-only target is still assigned.
    Rule other;
    other.setRecurrenceType(Rule::PeriodYearly);
    // The target has been read-only since it took the value of source. The assignment overwrites
    // the flag too: equality compares it, and other is writable.
    target = other;
    QVERIFY(target == other);
    QCOMPARE(targetObserver.changed.size(), 2);

    Rule &self = target;
    // Self-assignment must not notify, so the count stays at 2.
    target = self;
    QCOMPARE(targetObserver.changed.size(), 2);
}

// Registering the same observer twice counts once, and a null pointer is ignored. Were duplicates
// kept, first would hold two entries after the first setDirty(). One removal is enough to silence
// it, so it stays at 1 while second goes on to 2.
void RecurrenceRuleTest::observerRegistration()
{
    Rule rule;
    RecordingObserver first;
    RecordingObserver second;
    rule.addObserver(&first);
    rule.addObserver(&first);
    rule.addObserver(nullptr);
    rule.addObserver(&second);
    rule.setDirty();
    QCOMPARE(first.changed.size(), 1);
    QCOMPARE(second.changed.size(), 1);
    rule.removeObserver(&first);
    rule.setDirty();
    QCOMPARE(first.changed.size(), 1);
    QCOMPARE(second.changed.size(), 2);
}

// Expected constraint values, with the same unset marks as the constraint itself: 0 for month, day
// and weekday, -1 for hour, minute and second.
struct Fields
{
    int month;
    int day;
    int hour;
    int minute;
    int second;
    int weekday;
};
Q_DECLARE_METATYPE(Fields)

void RecurrenceRuleTest::constraintFill_data()
{
    QTest::addColumn<Rule::PeriodType>("period");
    QTest::addColumn<QList<int>>("byMonths");
    QTest::addColumn<QList<int>>("byMonthDays");
    QTest::addColumn<bool>("byDay");
    QTest::addColumn<Fields>("expected");

    // The start is Wednesday 7 February 2024, 10:20:30.
    const QList<int> none;
    // With no weekday given, a weekly rule repeats on the weekday of its start, here Wednesday,
    // which is 3. Month and day stay open, or the rule would match in a single week of the year.
    QTest::newRow("weekly takes the weekday")
        << Rule::PeriodWeekly << none << none << false << Fields { 0, 0, 10, 20, 30, 3 };
    // The start fills only the gaps. Month day 1 is given, so just the month comes from the start,
    // giving 1 February; in the next row the month is given and the day, 7, comes from the start.
    QTest::newRow("yearly by month day") << Rule::PeriodYearly << none << QList<int> { 1 } << false
                                         << Fields { 2, 1, 10, 20, 30, 0 };
    QTest::newRow("yearly by month") << Rule::PeriodYearly << QList<int> { 3 } << none << false
                                     << Fields { 3, 7, 10, 20, 30, 0 };
    // A weekday in a yearly rule keeps month and day open, so that each Friday of the year can
    // match instead of only a Friday that falls on 7 February.
    QTest::newRow("yearly by day") << Rule::PeriodYearly << none << none << true << Fields { 0, 0, 10, 20, 30, 5 };
    QTest::newRow("monthly") << Rule::PeriodMonthly << none << none << false << Fields { 0, 7, 10, 20, 30, 0 };
    QTest::newRow("daily") << Rule::PeriodDaily << none << none << false << Fields { 0, 0, 10, 20, 30, 0 };
    // From here on the time fields at the level of the period and above it stay open, because the
    // interval supplies them. An hourly rule keeps 20:30 past the hour, a minutely rule keeps
    // second 30, and a secondly rule keeps nothing.
    QTest::newRow("hourly") << Rule::PeriodHourly << none << none << false << Fields { 0, 0, -1, 20, 30, 0 };
    QTest::newRow("minutely") << Rule::PeriodMinutely << none << none << false << Fields { 0, 0, -1, -1, 30, 0 };
    QTest::newRow("secondly") << Rule::PeriodSecondly << none << none << false << Fields { 0, 0, -1, -1, -1, 0 };
    QTest::newRow("none") << Rule::PeriodNone << none << none << false << Fields { 0, 0, -1, -1, -1, 0 };
}

void RecurrenceRuleTest::constraintFill()
{
    QFETCH(Rule::PeriodType, period);
    QFETCH(QList<int>, byMonths);
    QFETCH(QList<int>, byMonthDays);
    QFETCH(bool, byDay);
    QFETCH(Fields, expected);

    Rule rule;
    rule.setStartDt(berlin(2024, 2, 7, 10, 20, 30));
    rule.setRecurrenceType(period);
    rule.setByMonths(byMonths);
    rule.setByMonthDays(byMonthDays);
    if (byDay) {
        rule.setByDays({ Rule::WDayPos(0, 5) });
    }
    QCOMPARE(constraintsOf(rule).size(), 1);
    // This is a reference into the rule's list, so no setter may run on the rule while the checks
    // below use it.
    const DateTimeConstraint &c = constraintsOf(rule).first();
    QCOMPARE(c.month, expected.month);
    QCOMPARE(c.day, expected.day);
    QCOMPARE(c.hour, expected.hour);
    QCOMPARE(c.minute, expected.minute);
    QCOMPARE(c.second, expected.second);
    QCOMPARE(c.weekday, expected.weekday);
    // The year is not taken from the start in any row, since it would confine the rule to 2024.
    QCOMPARE(c.year, 0);
    QCOMPARE(c.timeZone, QTimeZone("Europe/Berlin"));
}

// The constraints are the product of the BY lists, two months times three weekdays, with the month
// changing slowest. The order is part of the contract, because the stream image writes the list as
// it stands.
void RecurrenceRuleTest::constraintOrder()
{
    Rule rule;
    rule.setRecurrenceType(Rule::PeriodYearly);
    rule.setStartDt(berlin(2024, 2, 7, 10));
    rule.setWeekStart(7);
    rule.setByMonths({ 1, 2 });
    rule.setByDays({ Rule::WDayPos(0, 1), Rule::WDayPos(0, 2), Rule::WDayPos(-1, 3) });
    const QVector<DateTimeConstraint> &constraints = constraintsOf(rule);
    QCOMPARE(constraints.size(), 6);
    // The columns are month, weekday and weekday position. The row 1, 3, -1 stands for the last
    // Wednesday in January; a position of 0 means each such weekday.
    const int expected[6][3] = { { 1, 1, 0 }, { 1, 2, 0 }, { 1, 3, -1 }, { 2, 1, 0 }, { 2, 2, 0 }, { 2, 3, -1 } };
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(constraints.at(i).month, expected[i][0]);
        QCOMPARE(constraints.at(i).weekday, expected[i][1]);
        QCOMPARE(constraints.at(i).weekdayNr, expected[i][2]);
        QCOMPARE(constraints.at(i).weekStart, 7);
    }
    QVERIFY(!RecurrenceRulePrivate::get(&rule)->byListsEmpty);
}

void RecurrenceRuleTest::duplicateValuesDoNotMultiply()
{
    Rule rule;
    rule.setRecurrenceType(Rule::PeriodYearly);
    rule.setByMonths({ 3, 3, 3, 4, 3 });
    rule.setByDays({ Rule::WDayPos(0, 1), Rule::WDayPos(0, 1) });
    // Two distinct months times one distinct weekday give 2. Multiplying the raw lists would give
    // 5 times 2, or 10, and yield the same times repeatedly.
    QCOMPARE(constraintsOf(rule).size(), 2);
    // The lists themselves are kept as given.
    QCOMPARE(rule.byMonths(), (QList<int> { 3, 3, 3, 4, 3 }));
    QCOMPARE(rule.byDays().size(), 2);
}

// The number of combinations is limited: 60 times 60, or 3600, is still built, while 86400 is
// refused. A refused rule keeps its BY lists but has no constraints, so it yields no occurrences
// instead of using up memory and time.
void RecurrenceRuleTest::pathologicalRuleRefused()
{
    QList<int> seconds;
    QList<int> minutes;
    for (int i = 0; i < 60; ++i) {
        seconds.append(i);
        minutes.append(i);
    }
    QList<int> hours;
    for (int i = 0; i < 24; ++i) {
        hours.append(i);
    }

    // An ordinary, if large, product is built in full.
    Rule large;
    large.setRecurrenceType(Rule::PeriodHourly);
    large.setBySeconds(seconds);
    large.setByMinutes(minutes);
    QCOMPARE(constraintsOf(large).size(), 3600);

    LogCapture log;
    Rule rule;
    rule.setRecurrenceType(Rule::PeriodMonthly);
    rule.setStartDt(berlin(2024, 1, 1));
    rule.setBySeconds(seconds);
    rule.setByMinutes(minutes);
    // No warning may exist yet, so that the one found below must come from setByHours().
    QVERIFY(log.texts(QtWarningMsg).isEmpty());
    rule.setByHours(hours); // 60 * 60 * 24 combinations
    QVERIFY(constraintsOf(rule).isEmpty());
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("constraints")));
    QCOMPARE(rule.byHours().size(), 24);
    // The interval contains the start itself, and even that is not returned.
    QVERIFY(rule.timesInInterval(berlin(2024, 1, 1), berlin(2024, 2, 1)).isEmpty());
    QVERIFY(!rule.getNextDate(berlin(2024, 1, 1)).isValid());
}

// The step is the frequency times the length of the unit in seconds, so 15 minutes give 900 and 2
// hours give 7200. Zero means that no fixed step applies: a set position picks among the results
// of an interval, and a local day can last 23 or 25 hours.
void RecurrenceRuleTest::fixedStep_data()
{
    QTest::addColumn<Rule::PeriodType>("period");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<bool>("bySetPos");
    QTest::addColumn<uint>("step");
    QTest::newRow("secondly") << Rule::PeriodSecondly << 7 << false << 7u;
    QTest::newRow("minutely 15") << Rule::PeriodMinutely << 15 << false << 900u;
    QTest::newRow("minutely with set position") << Rule::PeriodMinutely << 15 << true << 0u;
    QTest::newRow("hourly 2") << Rule::PeriodHourly << 2 << false << 7200u;
    QTest::newRow("daily") << Rule::PeriodDaily << 1 << false << 0u;
}

void RecurrenceRuleTest::fixedStep()
{
    QFETCH(Rule::PeriodType, period);
    QFETCH(int, frequency);
    QFETCH(bool, bySetPos);
    QFETCH(uint, step);
    Rule rule;
    rule.setRecurrenceType(period);
    rule.setFrequency(frequency);
    if (bySetPos) {
        rule.setBySetPos({ 1 });
    }
    QCOMPARE(RecurrenceRulePrivate::get(&rule)->fixedStepSeconds, step);
}

void RecurrenceRuleTest::weekdayPositionStream()
{
    const Rule::WDayPos position(-2, 5);
    // The image holds the weekday first, in 16 bits, and then the position in 32 bits, the reverse
    // of the constructor's arguments: 0005 is Friday and fffffffe is -2. The leading colons are
    // needed because the test class has a slot named streamBytes that would hide the helper.
    QCOMPARE(::streamBytes(position).toHex(), QByteArray("0005fffffffe"));
    Rule::WDayPos read;
    QCOMPARE(readStreamBytes(QByteArray::fromHex("0007"
                                                 "00000003"),
                 read),
        QDataStream::Ok);
    QCOMPARE(read, Rule::WDayPos(3, 7));
    QVERIFY(read != position);
}

namespace {

// A rule with one field of each kind, for the image tests.
void fillSample(Rule &rule)
{
    rule.setRRule(QStringLiteral("R"));
    rule.setRecurrenceType(Rule::PeriodMonthly);
    rule.setStartDt(QDateTime(QDate(2024, 1, 15), QTime(9, 30), Qt::UTC));
    rule.setFrequency(2);
    // Setting a valid end also sets the duration to 0, which is the value the image carries after
    // the frequency.
    rule.setEndDt(QDateTime(QDate(2024, 12, 31), QTime(0, 0), Qt::UTC));
    rule.setByHours({ 9 });
    rule.setByDays({ Rule::WDayPos(-1, 5) });
    // Two months with one hour and one weekday give two constraints, so the image shows how a list
    // of several is written.
    rule.setByMonths({ 1, 7 });
    rule.setWeekStart(7);
}

} // namespace

// Writes the image by hand, field by field, so a change in the order or width of a field fails
// here even if reading and writing still agree with each other. Stored data depends on this
// layout.
void RecurrenceRuleTest::streamBytes()
{
    Rule rule;
    fillSample(rule);

    QByteArray expected;
    QDataStream out(&expected, QIODevice::WriteOnly);
    out.setVersion(TestStreamVersion);
    out << QStringLiteral("R") << qint32(6);
    serializeQDateTimeAsHorolog(out, QDateTime(QDate(2024, 1, 15), QTime(9, 30), Qt::UTC));
    out << qint32(2) << qint32(0);
    serializeQDateTimeAsHorolog(out, QDateTime(QDate(2024, 12, 31), QTime(0, 0), Qt::UTC));
    // Each list is a 32-bit count followed by its values, so an empty list still takes four bytes
    // and must not be left out.
    out << quint32(0) << quint32(0); // seconds, minutes
    out << quint32(1) << qint32(9); // hours
    out << quint32(1) << qint16(5) << qint32(-1); // days
    out << quint32(0) << quint32(0) << quint32(0); // month days, year days, week numbers
    out << quint32(2) << qint32(1) << qint32(7); // months
    out << quint32(0); // set positions
    out << qint16(7); // week start
    out << quint32(2); // two constraints, minute and second from the start
    for (int month : { 1, 7 }) {
        // The order is year, month, day, hour, minute, second, weekday, weekday position, two
        // further fields at zero, and the week start. Hour 9 and weekday 5 come from the BY lists,
        // minute 30 and second 0 from the start.
        out << qint32(0) << qint32(month) << qint32(0) << qint32(9) << qint32(30) << qint32(0) << qint32(5)
            << qint32(-1) << qint32(0) << qint32(0) << qint32(7);
        out << qint8('z') << QStringLiteral("UTC") << false;
    }
    out << false << false << qint32(0) << false; // all-day, BY lists empty, fixed step, read-only

    QCOMPARE(::streamBytes(static_cast<const Rule *>(&rule)).toHex(), expected.toHex());
}

void RecurrenceRuleTest::streamRoundTrip()
{
    Rule rule;
    fillSample(rule);
    rule.setAllDay(true);
    rule.setReadOnly(true);
    const QByteArray bytes = ::streamBytes(static_cast<const Rule *>(&rule));

    Rule read;
    RecordingObserver observer;
    read.addObserver(&observer);
    QCOMPARE(readRule(bytes, read), QDataStream::Ok);
    QVERIFY(read == rule);
    // Equality leaves out the text, so it is compared on its own.
    QCOMPARE(read.rrule(), QStringLiteral("R"));
    QVERIFY(read.isReadOnly());
    // Reading replaces the whole rule without telling its observers, so code that reads into an
    // observed rule has to notify them itself.
    QVERIFY(observer.changed.isEmpty());
    // Writing the result again also covers derived data such as the constraints and the fixed
    // step.
    QCOMPARE(::streamBytes(static_cast<const Rule *>(&read)), bytes);
}

// Reading takes the constraints from the image and does not rebuild them from the BY lists. The
// test makes the two disagree and finds both as they were stored.
void RecurrenceRuleTest::streamKeepsStoredConstraints()
{
    Rule rule;
    fillSample(rule);
    QByteArray bytes = ::streamBytes(static_cast<const Rule *>(&rule));
    // Change the stored month of the first constraint from 1 to 3; the BY
    // lists still say 1 and 7.
    Rule read;
    {
        QDataStream in(bytes);
        in.setVersion(TestStreamVersion);
        in >> static_cast<const Rule *>(&read);
    }
    QCOMPARE(constraintsOf(read).size(), 2);
    QCOMPARE(constraintsOf(read).at(0).month, 1);
    QCOMPARE(constraintsOf(read).at(1).month, 7);

    RecurrenceRulePrivate *d = RecurrenceRulePrivate::get(&rule);
    // The change goes straight into the private data, since a setter would rebuild the constraints
    // and bring back month 1.
    d->constraints[0].month = 3;
    bytes = ::streamBytes(static_cast<const Rule *>(&rule));
    QCOMPARE(readRule(bytes, read), QDataStream::Ok);
    QCOMPARE(constraintsOf(read).at(0).month, 3);
    QCOMPARE(read.byMonths(), (QList<int> { 1, 7 }));
}

// A null rule is skipped in both directions: nothing is written, and reading leaves the device at
// position 0, so the four bytes remain for whoever reads next.
void RecurrenceRuleTest::nullRulePointer()
{
    const Rule *null = nullptr;
    QVERIFY(::streamBytes(null).isEmpty());
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end.
    QByteArray bytes("\x00\x00\x00\x01", 4);
    QDataStream in(bytes);
    in >> null;
    QCOMPARE(in.device()->pos(), qint64(0));
}

void RecurrenceRuleTest::damagedStreams()
{
    Rule rule;
    fillSample(rule);
    const QByteArray bytes = ::streamBytes(static_cast<const Rule *>(&rule));
    // Tries each proper prefix of the image, from no bytes up to one byte short, where only the
    // read-only flag is missing. Each must be reported as an error, so no part at the end of the
    // image is optional.
    for (int length = 0; length < bytes.size(); ++length) {
        Rule read;
        const QDataStream::Status status = readRule(bytes.left(length), read);
        QVERIFY2(status != QDataStream::Ok, qPrintable(QString::number(length)));
        // The rule stays usable.
        read.timesInInterval(
            QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC), QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC));
        read.getNextDate(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
    }
}

void RecurrenceRuleTest::hostileCounts()
{
    // An image that claims four billion seconds, then one that claims a huge
    // constraint list: both are refused without allocating for the count.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(TestStreamVersion);
    out << QString() << qint32(4);
    serializeQDateTimeAsHorolog(out, QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
    out << qint32(1) << qint32(-1);
    serializeQDateTimeAsHorolog(out, QDateTime());
    // The count says 4294967295, but only two values, eight bytes, follow. The list must stay
    // empty and not keep even those two.
    out << quint32(0xFFFFFFFF) << qint32(1) << qint32(2);
    Rule read;
    QVERIFY(readRule(bytes, read) != QDataStream::Ok);
    QVERIFY(read.bySeconds().isEmpty());

    QByteArray constraintBytes;
    QDataStream second(&constraintBytes, QIODevice::WriteOnly);
    second.setVersion(TestStreamVersion);
    second << QString() << qint32(4);
    serializeQDateTimeAsHorolog(second, QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
    second << qint32(1) << qint32(-1);
    serializeQDateTimeAsHorolog(second, QDateTime());
    // One empty count for each of the nine BY lists, so the reader gets past them and reaches the
    // constraint count.
    for (int list = 0; list < 9; ++list) {
        second << quint32(0);
    }
    // The week start is followed by a count of 2147483647 constraints and then nothing at all.
    second << qint16(1) << quint32(0x7FFFFFFF);
    Rule read2;
    QVERIFY(readRule(constraintBytes, read2) != QDataStream::Ok);
    // The damaged image leaves a consistent daily rule behind.
    QCOMPARE(read2.recurrenceType(), Rule::PeriodDaily);
    // A single constraint is what empty BY lists produce. An empty list would leave a rule that
    // has a type but no occurrences.
    QCOMPARE(constraintsOf(read2).size(), 1);
    QCOMPARE(read2.getNextDate(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC)),
        QDateTime(QDate(2024, 1, 2), QTime(0, 0), QTimeZone::utc()));
}

TEMPORA_TEST_MAIN_TZ(RecurrenceRuleTest, "Europe/Berlin")

#include "tst_recurrencerule.moc"
