// The queries of a rule: the fixed-step path, the count cache, the interval
// walk, their work limits, and the faults mended in them.

#include <tempora/recurrencerule.h>

#include "common/streamtesting.h"
#include "common/testmain.h"
#include "rulebuilding.h"
#include "time/recurrencerule_p.h"

using namespace Tempora;
using namespace RuleBuilding;
using Rule = RecurrenceRule;

namespace {

// The zone is built on the first call and then handed out by reference, so the starts, the
// arguments and the expected values of all these tests share one zone object.
const QTimeZone &berlinZone()
{
    static const QTimeZone zone("Europe/Berlin");
    return zone;
}

// Left-out time parts are zero, so berlin(2024, 5, 6) is midnight at the start of that day.
// Interval bounds below rely on this.
QDateTime berlin(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), berlinZone());
}

void makeRule(Rule &rule, const char *text, const QDateTime &start)
{
    fill(rule, QString::fromLatin1(text), start);
}

// Wraps the single value in a list so that it goes through the same formatter as the interval
// lists. An invalid date-time therefore reads "null" here just as it does inside a list.
QString text(const QDateTime &dateTime)
{
    return texts({ dateTime }, berlinZone()).first();
}

// Boolean answers become strings because the rows compare every query through one QString column.
QString text(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The answer of one query of the rule, as text: date-times as Berlin
// wall-clock text ("null" when invalid), lists joined by spaces. The argument
// is a Berlin wall-clock time, or "FROM/TO" for timesInInterval; the date
// queries take its date.
QString ask(const Rule &rule, const QString &query, const QString &argument)
{
    // Without a slash the split gives one part, so first() and last() are the same text. Only
    // timesInInterval reads last(), and its rows supply both bounds.
    const QStringList parts = argument.split(QLatin1Char('/'));
    const QDateTime at = RuleBuilding::at(parts.first().toLatin1().constData(), berlinZone());
    if (query == QLatin1String("next")) {
        return text(rule.getNextDate(at));
    }
    if (query == QLatin1String("previous")) {
        return text(rule.getPreviousDate(at));
    }
    if (query == QLatin1String("recursAt")) {
        return text(rule.recursAt(at));
    }
    if (query == QLatin1String("recursOn")) {
        return text(rule.recursOn(at.date(), berlinZone()));
    }
    if (query == QLatin1String("durationTo")) {
        return QString::number(rule.durationTo(at));
    }
    if (query == QLatin1String("end")) {
        // Starts as false, so endDt() itself has to set it to true. Otherwise the answer gets the
        // suffix " unknown" and no longer equals a row's plain date.
        bool known = false;
        const QDateTime end = rule.endDt(&known);
        return text(end) + (known ? QString() : QStringLiteral(" unknown"));
    }
    if (query == QLatin1String("recurTimesOn")) {
        QStringList times;
        for (const QTime &time : rule.recurTimesOn(at.date(), berlinZone())) {
            times.append(time.toString(QStringLiteral("HH:mm")));
        }
        return times.join(QLatin1Char(' '));
    }
    if (query == QLatin1String("timesInInterval")) {
        const QDateTime to = RuleBuilding::at(parts.last().toLatin1().constData(), berlinZone());
        return texts(rule.timesInInterval(at, to), berlinZone()).join(QLatin1Char(' '));
    }
    // A misspelt query name in a row aborts the whole run here, instead of comparing an empty
    // string with the expected text. The return only satisfies the function's signature.
    qFatal("unknown query");
    return QString();
}

} // namespace

// Qt Test runs each private slot as a test and pairs queries() with queries_data() by name, so the
// two must be renamed together. Every test builds its own rules, and no slot depends on another
// having run. Several tests also read the private data through RecurrenceRulePrivate::get(), to
// check the step, the cache or the constraint lists behind the public answers.
class RecurrenceRuleQueriesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void queries_data();
    void queries();
    void fixedStep();
    void fixedStepKeepsTimeSpecification();
    void incompleteCountCache();
    void incompleteCacheMarkerStaysInItsList();
    void setPositionsAndRecursAt();
    void allDayRecursOn();
    void allDayRecursOnFromAnotherZone();
    void recurTimesOnConvertsToTheZone();
    void frequencyZero();
    void previousDateWalkIsBounded();
    void fixedStepCountNeverNegative();
    void fixedStepListLimit();
    void walkIntervalLimit();
    void hugeCount();
    void impossibleConstraintsDropped();
    void workBudget();
    void untilBeforeStart();
    void invalidArguments();
    void dateMatchesRules();
    void streamingDropsTheCache();
    void durationToDate();
    void otherTimeSpecifications();
};

// One query of a rule per row: (rule, start, query, argument, expected).
void RecurrenceRuleQueriesTest::queries_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected");

    // Keeps each row to plain literals. The name becomes the row's tag in the test output, and the
    // other values fill the columns in the order declared above.
    const auto row = [](const char *name, const char *rule, const char *start, const char *query, const char *argument,
                         const char *expected) {
        QTest::newRow(name) << QString::fromLatin1(rule) << QString::fromLatin1(start) << QString::fromLatin1(query)
                            << QString::fromLatin1(argument) << QString::fromLatin1(expected);
    };
    // clang-format off
    row("daily at midnight", "FREQ=DAILY", "20240501T000000", "timesInInterval", "20240506T000000/20240508T000000", "20240506T000000 20240507T000000 20240508T000000");

    // A timed occurrence belongs to its own day.
    row("tuesdays: on a Tuesday", "FREQ=DAILY;BYDAY=TU", "20240506T000000", "recursOn", "20240507T000000", "true");
    row("tuesdays: not the Monday", "FREQ=DAILY;BYDAY=TU", "20240506T000000", "recursOn", "20240506T000000", "false");
    row("tuesdays: not the Wednesday", "FREQ=DAILY;BYDAY=TU", "20240506T000000", "recursOn", "20240508T000000", "false");
    // The start at 23:30 leaves room for one occurrence on 6 May, since the next is 00:30 on 7
    // May. The day before must stay empty even though the start lies close to midnight.
    row("late hourly: its first day", "FREQ=HOURLY", "20240506T233000", "recursOn", "20240506T000000", "true");
    row("late hourly: not the day before", "FREQ=HOURLY", "20240506T233000", "recursOn", "20240505T000000", "false");
    row("late hourly: its first day's times", "FREQ=HOURLY", "20240506T233000", "recurTimesOn", "20240506T000000", "23:30");

    // UNTIL at an occurrence.
    const char *until = "FREQ=WEEKLY;BYDAY=MO,TH;UNTIL=20240516T090000";
    // The end is inclusive: 6, 9, 13 and 16 May 2024 are Monday, Thursday, Monday and Thursday,
    // and the one at exactly UNTIL still belongs to the rule.
    row("until: every occurrence", until, "20240506T090000", "timesInInterval", "20240501T000000/20240601T000000", "20240506T090000 20240509T090000 20240513T090000 20240516T090000");
    row("until: next is the last", until, "20240506T090000", "next", "20240513T090000", "20240516T090000");
    // The next date is strictly later than the argument, so asking at the last occurrence itself
    // gives nothing.
    row("until: none after the last", until, "20240506T090000", "next", "20240516T090000", "null");
    row("until: count", until, "20240506T090000", "durationTo", "20240601T000000", "4");
    row("until: previous after the end", until, "20240506T090000", "previous", "20240601T000000", "20240516T090000");
    row("until: at the last", until, "20240506T090000", "recursAt", "20240516T090000", "true");
    // 20 May is a Monday at 09:00 and fits BYDAY and the time, so only the end of the rule can
    // make this false.
    row("until: after the last", until, "20240506T090000", "recursAt", "20240520T090000", "false");

    // The last occurrence is both the end and the start of an interval.
    const char *untilMidnight = "FREQ=DAILY;UNTIL=20240506T000000";
    // The day's interval begins at the same instant at which the rule ends. An exclusive
    // comparison on either side would lose this occurrence.
    row("end at midnight: its times", untilMidnight, "20240501T000000", "recurTimesOn", "20240506T000000", "00:00");
    row("end at midnight: its day", untilMidnight, "20240501T000000", "recursOn", "20240506T000000", "true");
    row("end at midnight: the day after", untilMidnight, "20240501T000000", "recursOn", "20240507T000000", "false");
    row("hourly end at midnight: its day", "FREQ=HOURLY;BYMINUTE=0;UNTIL=20240506T000000", "20240501T000000", "recursOn", "20240506T000000", "true");

    // A count rule.
    const char *count = "FREQ=DAILY;COUNT=3";
    // COUNT=3 from 6 May gives 6, 7 and 8 May at 09:00. The "end" rows have no argument of their
    // own.
    row("count: end", count, "20240506T090000", "end", "", "20240508T090000");
    row("count: none after the last", count, "20240506T090000", "next", "20240508T090000", "null");
    row("count: next is the last", count, "20240506T090000", "next", "20240507T090000", "20240508T090000");
    row("count: previous after the end", count, "20240506T090000", "previous", "20240601T000000", "20240508T090000");
    row("count: all counted", count, "20240506T090000", "durationTo", "20300101T000000", "3");
    // The count includes an occurrence at the argument itself: 6 and 7 May make 2.
    row("count: up to the second", count, "20240506T090000", "durationTo", "20240507T090000", "2");
    row("count: not the day after", count, "20240506T090000", "recursOn", "20240509T000000", "false");
    row("count: not after the end", count, "20240506T090000", "recursAt", "20240509T090000", "false");
    row("count: nothing after the end", count, "20240506T090000", "timesInInterval", "20240509T000000/20240601T000000", "");
    // The first interval may hold times before the start; they do not count.
    row("count: hours before the start", "FREQ=DAILY;BYHOUR=8,12,16;COUNT=4", "20240506T100000", "end", "", "20240507T120000");

    // Sub-daily rules align on the start's period.
    const char *halfHours = "FREQ=HOURLY;BYMINUTE=0,30";
    // From a start at 10:30 the occurrences are 10:30, 11:00, 11:30 and so on. The walk must
    // expand whole hours from 10:00, because stepping from 10:30 would miss the minutes before the
    // half hour.
    row("half hours: next in the hour", halfHours, "20240506T103000", "next", "20240506T111000", "20240506T113000");
    row("half hours: next after the start", halfHours, "20240506T103000", "next", "20240506T103000", "20240506T110000");
    row("half hours: on the hour", halfHours, "20240506T103000", "recursAt", "20240506T110000", "true");
    row("half hours: on the half hour", halfHours, "20240506T103000", "recursAt", "20240506T123000", "true");
    // 10:00 fits BYMINUTE=0 and lies in the start's own hour, but it comes before the start at
    // 10:30.
    row("half hours: not before the start", halfHours, "20240506T103000", "recursAt", "20240506T100000", "false");
    row("half hours: previous", halfHours, "20240506T103000", "previous", "20240506T111000", "20240506T110000");
    // The same alignment one unit lower: the periods are whole minutes, so after 10:01:10 comes
    // 10:01:30, although the start is at second 30.
    row("half minutes: next", "FREQ=MINUTELY;BYSECOND=0,30", "20240506T100030", "next", "20240506T100110", "20240506T100130");
    row("half minutes: on the minute", "FREQ=MINUTELY;BYSECOND=0,30", "20240506T100030", "recursAt", "20240506T100100", "true");

    // ISO week 1 of 2019 begins on Monday 31 December 2018.
    const char *weekOne = "FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO,TU";
    // The pair 31 December 2018 and 1 January 2019 belongs to one yearly period, that of 2019, yet
    // falls in two calendar years. Choosing the period by the calendar year of the argument would
    // miss half of it.
    row("week one: next into January", weekOne, "20180101T090000", "next", "20181231T090000", "20190101T090000");
    row("week one: next in December", weekOne, "20180101T090000", "next", "20180601T000000", "20181231T090000");
    row("week one: previous in December", weekOne, "20180101T090000", "previous", "20190101T090000", "20181231T090000");
    // Week 1 of 2018 is the week of 1 January 2018, so its Tuesday, 2 January, is the last
    // occurrence before 31 December 2018.
    row("week one: previous in January", weekOne, "20180101T090000", "previous", "20181231T090000", "20180102T090000");
    row("week one: at 31 December", weekOne, "20180101T090000", "recursAt", "20181231T090000", "true");
    row("week one: on 31 December", weekOne, "20180101T090000", "recursOn", "20181231T000000", "true");
    row("week one: times of 31 December", weekOne, "20180101T090000", "timesInInterval", "20181231T000000/20181231T230000", "20181231T090000");
    const char *everyOther = "FREQ=YEARLY;INTERVAL=2;BYWEEKNO=1;BYDAY=MO";
    // With INTERVAL=2 from 2018 the periods are 2018, 2020 and so on. 31 December 2018 lies in
    // week 1 of 2019, which is skipped, while week 1 of 2020 already begins on Monday 30 December
    // 2019.
    row("every other week one: 31 December is 2019's", everyOther, "20180101T090000", "recursAt", "20181231T090000", "false");
    row("every other week one: week 1 of 2020", everyOther, "20180101T090000", "next", "20180101T090000", "20191230T090000");

    // The interval limit of the forward walk.
    const char *never = "FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30";
    // 30 February does not exist, so no occurrence can end the search; it has to stop by itself
    // and report an invalid date.
    row("never: no next", never, "20240101T090000", "next", "20240101T000000", "null");
    row("never: not on 28 February", never, "20240101T090000", "recursOn", "20240228T000000", "false");
    // Just within reach: 10001 intervals from the first one.
    row("leap day: next within reach", "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29", "20010101T090000", "next", "20010101T000000", "20040229T090000");
    // clang-format on
}

void RecurrenceRuleQueriesTest::queries()
{
    QFETCH(QString, rule);
    QFETCH(QString, start);
    QFETCH(QString, query);
    QFETCH(QString, argument);

    // A new rule for each row, so no cached occurrences carry over from the row before.
    Rule tested;
    fill(tested, rule, RuleBuilding::at(start.toLatin1().constData(), berlinZone()));
    // An empty argument is replaced by the start, because ask() parses the argument before it
    // looks at the query. The "end" query then ignores the parsed value.
    QTEST(ask(tested, query, argument.isEmpty() ? start : argument), "expected");
}

void RecurrenceRuleQueriesTest::fixedStep()
{
    Rule rule;
    makeRule(rule, "FREQ=HOURLY;INTERVAL=2", berlin(2024, 5, 6, 10));
    // Two hours are 2 * 3600 = 7200 seconds. This check makes sure that the queries below really
    // exercise the fixed-step path.
    QVERIFY(RecurrenceRulePrivate::get(&rule)->fixedStepSeconds == 7200);
    // Both bounds are inclusive and the first step is found by rounding up: 12:00 is on the grid,
    // 14:00 follows, and 16:00 is past 15:00.
    QCOMPARE(rule.timesInInterval(berlin(2024, 5, 6, 12), berlin(2024, 5, 6, 15)),
        (QList<QDateTime> { berlin(2024, 5, 6, 12), berlin(2024, 5, 6, 14) }));
    // The interval opens two hours before the start. 08:00 would lie on the two-hour grid, but
    // steps before the start do not count.
    QCOMPARE(rule.timesInInterval(berlin(2024, 5, 6, 8), berlin(2024, 5, 6, 11)),
        QList<QDateTime> { berlin(2024, 5, 6, 10) });
    QCOMPARE(rule.getNextDate(berlin(2024, 5, 6, 11, 59, 59)), berlin(2024, 5, 6, 12));
    // For any time before the start the next date is the start itself, whether days or one second
    // earlier.
    QCOMPARE(rule.getNextDate(berlin(2024, 5, 1, 3)), berlin(2024, 5, 6, 10));
    QCOMPARE(rule.getNextDate(berlin(2024, 5, 6, 9, 59, 59)), berlin(2024, 5, 6, 10));
    QCOMPARE(rule.getPreviousDate(berlin(2024, 5, 6, 12)), berlin(2024, 5, 6, 10));
    // The previous date is strictly earlier than the argument, so at the start there is none.
    QVERIFY(!rule.getPreviousDate(berlin(2024, 5, 6, 10)).isValid());
    QVERIFY(rule.recursAt(berlin(2024, 5, 6, 12)));
    QVERIFY(!rule.recursAt(berlin(2024, 5, 6, 13)));
    // The start counts as the first occurrence: 10:00, 12:00 and 14:00 make 3, which is the number
    // of steps plus one.
    QCOMPARE(rule.durationTo(berlin(2024, 5, 6, 14)), 3);
    QCOMPARE(rule.durationTo(berlin(2024, 5, 6, 10)), 1);
    QVERIFY(rule.recursOn(QDate(2024, 5, 7), berlinZone()));
    QCOMPARE(rule.recurTimesOn(QDate(2024, 5, 6), berlinZone()),
        (QList<QTime> {
            QTime(10, 0), QTime(12, 0), QTime(14, 0), QTime(16, 0), QTime(18, 0), QTime(20, 0), QTime(22, 0) }));
}

void RecurrenceRuleQueriesTest::fixedStepKeepsTimeSpecification()
{
    // Plain steps from the start keep the start's own time spec.
    Rule rule;
    makeRule(rule, "FREQ=MINUTELY;INTERVAL=30", QDateTime(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC));
    const QDateTime next = rule.getNextDate(QDateTime(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC));
    QCOMPARE(next, QDateTime(QDate(2024, 1, 1), QTime(8, 30), Qt::UTC));
    // QDateTime's comparison looks at the instant and not at the time spec, so the equality above
    // would also hold for a result in another zone. The spec needs its own check.
    QCOMPARE(next.timeSpec(), Qt::UTC);
    // A count of 3 gives 08:00, 08:30 and 09:00, so the end is a computed date-time, and it must
    // keep UTC as well.
    rule.setDuration(3);
    QCOMPARE(rule.endDt().timeSpec(), Qt::UTC);
    QCOMPARE(rule.timesInInterval(rule.startDt(), rule.endDt()).last().timeSpec(), Qt::UTC);
}

void RecurrenceRuleQueriesTest::incompleteCountCache()
{
    // 29 February comes 7 times in the 10001 days examined: fewer than the count.
    Rule rule;
    makeRule(rule, "FREQ=DAILY;COUNT=100;BYMONTH=2;BYMONTHDAY=29", berlin(2024, 1, 1, 9));
    // The flag is set to true before each call so that only endDt() can make it false. The second
    // call finds the cache already built and must still report the end as unknown.
    bool known = true;
    QVERIFY(!rule.endDt(&known).isValid());
    QVERIFY(!known);
    known = true;
    QVERIFY(!rule.endDt(&known).isValid());
    QVERIFY(!known);

    // The trailing "null" is an invalid date-time that timesInInterval appends when the cache
    // behind the answer is incomplete. The two dates before it are the leap days up to 2030.
    QCOMPARE(texts(rule.timesInInterval(berlin(2024, 1, 1), berlin(2030, 1, 1)), berlinZone()),
        (QStringList { QStringLiteral("20240229T090000"), QStringLiteral("20280229T090000"), QStringLiteral("null") }));
    // After the cache the walk goes on from where it stopped.
    QCOMPARE(texts(rule.timesInInterval(berlin(2060, 1, 1), berlin(2070, 1, 1)), berlinZone()),
        (QStringList {
            QStringLiteral("20600229T090000"), QStringLiteral("20640229T090000"), QStringLiteral("20680229T090000") }));
    // Between two cached occurrences, but none inside: nothing.
    QVERIFY(rule.timesInInterval(berlin(2025, 1, 1), berlin(2026, 1, 1)).isEmpty());
    // The 10001 days from 2024 end in 2051, so this occurrence is not in the cache and has to be
    // recognised without it.
    QVERIFY(rule.recursAt(berlin(2060, 2, 29, 9)));
    QCOMPARE(rule.durationTo(berlin(2030, 1, 1)), 2);

    // Nothing at all in 10001 days: the resume point is the start of the last day examined.
    Rule never;
    makeRule(never, "FREQ=DAILY;COUNT=5;BYMONTH=2;BYMONTHDAY=30", berlin(2024, 1, 1, 9));
    // endDt() has to come first: it builds the cache whose private fields are read below.
    QVERIFY(!never.endDt().isValid());
    const RecurrenceRulePrivate *d = RecurrenceRulePrivate::get(&never);
    QVERIFY(d->occurrenceCache.isEmpty());
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(d->cacheResumePoint, berlinZone()),
        berlin(2024, 1, 1).addDays(RecurrenceRulePrivate::MaxIntervals));
    QVERIFY(!never.getNextDate(berlin(2024, 1, 1)).isValid());
}

void RecurrenceRuleQueriesTest::incompleteCacheMarkerStaysInItsList()
{
    Rule rule;
    makeRule(rule, "FREQ=DAILY;COUNT=100;BYMONTH=2;BYMONTHDAY=29", berlin(2024, 1, 1, 9));
    // timesInInterval marks the incomplete cache; the other queries see only occurrences.
    QCOMPARE(rule.timesInInterval(berlin(2024, 2, 29), berlin(2024, 3, 1)).size(), 2);
    // The interval above holds one leap day but returns two entries, the occurrence and the
    // invalid marker. If the marker passed through here, the day would show an extra invalid time.
    QCOMPARE(rule.recurTimesOn(QDate(2024, 2, 29), berlinZone()), QList<QTime> { QTime(9, 0) });
    QCOMPARE(rule.durationTo(berlin(2024, 3, 1)), 1);
    // The date overload must leave the marker out too: 29 February of 2024 and of 2028 make 2.
    QCOMPARE(rule.durationTo(QDate(2028, 3, 1)), 2);
}

void RecurrenceRuleQueriesTest::setPositionsAndRecursAt()
{
    Rule rule;
    // BYSETPOS=-1 keeps the last of all the weekdays in each month. March 2024 ends on a weekend,
    // so its occurrence is Friday the 29th.
    makeRule(rule, "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", berlin(2024, 1, 1, 17));
    QCOMPARE(rule.timesInInterval(berlin(2024, 1, 1), berlin(2024, 3, 31)),
        (QList<QDateTime> { berlin(2024, 1, 31, 17), berlin(2024, 2, 29, 17), berlin(2024, 3, 29, 17) }));
    // The list above has only the 31st for January, while recursAt is true at 17:00 on each
    // weekday of the month. It matches the date-time against the constraints without applying the
    // set position.
    for (int day = 1; day <= 31; ++day) {
        const QDate date(2024, 1, day);
        QCOMPARE(rule.recursAt(berlin(2024, 1, day, 17)), date.dayOfWeek() <= 5);
    }
    QCOMPARE(rule.getNextDate(berlin(2024, 1, 31, 17)), berlin(2024, 2, 29, 17));
    QCOMPARE(rule.getPreviousDate(berlin(2024, 2, 29, 17)), berlin(2024, 1, 31, 17));
}

void RecurrenceRuleQueriesTest::allDayRecursOn()
{
    Rule rule;
    makeRule(rule, "FREQ=WEEKLY;BYDAY=MO", berlin(2024, 5, 8));
    rule.setAllDay(true);
    // 6 May is a Monday and fits BYDAY, but the rule starts on Wednesday 8 May.
    QVERIFY(!rule.recursOn(QDate(2024, 5, 6), berlinZone())); // before the start
    QVERIFY(rule.recursOn(QDate(2024, 5, 13), berlinZone()));
    QVERIFY(rule.recursOn(QDate(2025, 5, 12), berlinZone()));
    QVERIFY(!rule.recursOn(QDate(2024, 5, 14), berlinZone()));
    // An all-day occurrence has a date but no time, so the list is empty although recursOn is true
    // for the same day.
    QVERIFY(rule.recurTimesOn(QDate(2024, 5, 13), berlinZone()).isEmpty());
    // For an all-day rule recursAt compares dates: 20 May is a Monday, and the 15:00 of the
    // argument does not matter.
    QVERIFY(rule.recursAt(berlin(2024, 5, 20, 15)));

    Rule everyOther;
    makeRule(everyOther, "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO;UNTIL=20240610T000000", berlin(2024, 5, 6));
    everyOther.setAllDay(true);
    QVERIFY(everyOther.recursOn(QDate(2024, 5, 6), berlinZone()));
    // Every second week from 6 May gives 20 May, 3 June and 17 June. 13 May is the right weekday
    // in a skipped week, and 17 June is in step but after the end on 10 June.
    QVERIFY(!everyOther.recursOn(QDate(2024, 5, 13), berlinZone()));
    QVERIFY(everyOther.recursOn(QDate(2024, 5, 20), berlinZone()));
    QVERIFY(everyOther.recursOn(QDate(2024, 6, 3), berlinZone()));
    QVERIFY(!everyOther.recursOn(QDate(2024, 6, 17), berlinZone()));
}

void RecurrenceRuleQueriesTest::allDayRecursOnFromAnotherZone()
{
    // The dates of an all-day rule are the same in every zone.
    const QTimeZone newYork("America/New_York");
    Rule rule;
    // Midnight in New York is already 14:00 in Tokyo. If the occurrence were converted like a
    // timed one, it could land on another date in zones further away; the tests use one zone ahead
    // of New York and one behind.
    makeRule(rule, "FREQ=DAILY", QDateTime(QDate(2024, 1, 1), QTime(0, 0), newYork));
    rule.setAllDay(true);
    const QTimeZone tokyo("Asia/Tokyo");
    QVERIFY(rule.recursOn(QDate(2024, 1, 1), tokyo));
    QVERIFY(rule.recursOn(QDate(2024, 1, 2), tokyo));
    QVERIFY(rule.recursOn(QDate(2024, 6, 30), tokyo));
    QVERIFY(!rule.recursOn(QDate(2023, 12, 31), tokyo));
    QVERIFY(rule.recursOn(QDate(2024, 1, 2), QTimeZone("Pacific/Honolulu")));
}

void RecurrenceRuleQueriesTest::recurTimesOnConvertsToTheZone()
{
    Rule rule;
    // In the window described below lie 23:00 on 2 May and 01:00 on 3 May in Berlin, which are
    // 17:00 and 19:00 on 2 May in New York. 01:00 on 2 May in Berlin still belongs to 1 May there.
    makeRule(rule, "FREQ=DAILY;BYHOUR=1,23", berlin(2024, 5, 1, 1));
    const QTimeZone newYork("America/New_York");
    // 2 May in New York runs from 06:00 on 2 May to 06:00 on 3 May in Berlin.
    QCOMPARE(rule.recurTimesOn(QDate(2024, 5, 2), newYork), (QList<QTime> { QTime(17, 0), QTime(19, 0) }));
    QVERIFY(rule.recursOn(QDate(2024, 5, 2), newYork));
}

void RecurrenceRuleQueriesTest::frequencyZero()
{
    // A new rule has frequency 0; its walks still move on.
    Rule rule;
    // The setters are used directly, without fill(), so that the frequency stays at its initial 0.
    // Taken literally as a step, 0 would keep a walk in the same interval forever.
    rule.setRecurrenceType(Rule::PeriodDaily);
    rule.setStartDt(berlin(2024, 5, 6, 9));
    rule.setByHours({ 9, 18 });
    QCOMPARE(rule.frequency(), 0);
    const QList<QDateTime> found = rule.timesInInterval(berlin(2024, 5, 6), berlin(2024, 5, 8));
    QCOMPARE(found,
        (QList<QDateTime> {
            berlin(2024, 5, 6, 9), berlin(2024, 5, 6, 18), berlin(2024, 5, 7, 9), berlin(2024, 5, 7, 18) }));
    QCOMPARE(rule.getNextDate(berlin(2024, 5, 6, 18)), berlin(2024, 5, 7, 9));
    QCOMPARE(rule.getPreviousDate(berlin(2024, 5, 7, 9)), berlin(2024, 5, 6, 18));
    QVERIFY(rule.recursAt(berlin(2024, 5, 8, 18)));

    Rule counted;
    counted.setRecurrenceType(Rule::PeriodWeekly);
    counted.setStartDt(berlin(2024, 5, 6, 9));
    counted.setDuration(3);
    // With the frequency treated as 1, three weekly occurrences fall on 6, 13 and 20 May.
    QCOMPARE(counted.endDt(), berlin(2024, 5, 20, 9));
}

void RecurrenceRuleQueriesTest::previousDateWalkIsBounded()
{
    // Nothing ever matches: the backward walk gives up instead of walking
    // every second back to the start.
    Rule rule;
    makeRule(rule, "FREQ=SECONDLY;BYMONTHDAY=31;BYMONTH=2", berlin(2000, 1, 1));
    // From 2000 to 2024 there are 8766 days, about 757 million one-second intervals, so an
    // unlimited walk would not finish in reasonable time.
    QVERIFY(!rule.getPreviousDate(berlin(2024, 1, 1)).isValid());
    // An answer within reach is still found.
    Rule minutes;
    makeRule(minutes, "FREQ=MINUTELY;BYSECOND=5", berlin(2000, 1, 1));
    QCOMPARE(minutes.getPreviousDate(berlin(2024, 1, 1)), berlin(2023, 12, 31, 23, 59, 5));
}

void RecurrenceRuleQueriesTest::fixedStepCountNeverNegative()
{
    Rule rule;
    makeRule(rule, "FREQ=HOURLY", berlin(2024, 5, 6, 10));
    // The end lies 130 hours before the start. Counting steps up to the end and adding one would
    // give -130 + 1 = -129, so the count has to stop at 0.
    rule.setEndDt(berlin(2024, 5, 1));
    QCOMPARE(rule.durationTo(berlin(2024, 5, 6, 12)), 0);
    QCOMPARE(rule.durationTo(berlin(2024, 6, 6, 12)), 0);
    QVERIFY(rule.timesInInterval(berlin(2024, 5, 1), berlin(2024, 6, 1)).isEmpty());
}

void RecurrenceRuleQueriesTest::fixedStepListLimit()
{
    Rule rule;
    makeRule(rule, "FREQ=SECONDLY", berlin(2024, 5, 6));
    // One day with both midnights included holds 86401 seconds, more than the list may have. The
    // earliest entries are kept, so the last one is MaxFixedStepEntries - 1 seconds after the
    // start.
    const QList<QDateTime> found = rule.timesInInterval(berlin(2024, 5, 6), berlin(2024, 5, 7));
    QCOMPARE(found.size(), RecurrenceRulePrivate::MaxFixedStepEntries);
    QCOMPARE(found.last(), berlin(2024, 5, 6).addSecs(RecurrenceRulePrivate::MaxFixedStepEntries - 1));
}

void RecurrenceRuleQueriesTest::walkIntervalLimit()
{
    Rule rule;
    makeRule(rule, "FREQ=DAILY;BYHOUR=9", berlin(2000, 1, 1, 9));
    // The interval spans 21915 days with one occurrence each, so it is the walk's limit that ends
    // the list and not the upper bound. The result is cut short without a marker, as the exact
    // size shows.
    const QList<QDateTime> found = rule.timesInInterval(berlin(2000, 1, 1), berlin(2060, 1, 1));
    QCOMPARE(found.size(), RecurrenceRulePrivate::MaxIntervals);
    QCOMPARE(found.last(), berlin(2000, 1, 1, 9).addDays(RecurrenceRulePrivate::MaxIntervals - 1));
    // Counting goes through the same walk.
    QCOMPARE(rule.durationTo(berlin(2060, 1, 1)), RecurrenceRulePrivate::MaxIntervals);
}

void RecurrenceRuleQueriesTest::hugeCount()
{
    // A count of millions with many occurrences per interval: the cache stops
    // at the work limit, after whole intervals, the end stays unknown,
    // queries still answer.
    QList<int> seconds;
    for (int second = 0; second < 60; ++second) {
        seconds.append(second);
    }
    Rule rule;
    makeRule(rule, "FREQ=HOURLY;COUNT=2000000000", berlin(2024, 1, 1));
    // One list of 0 to 59 serves for both seconds and minutes. Each hourly interval then has 60 *
    // 60 = 3600 occurrences.
    rule.setBySeconds(seconds);
    rule.setByMinutes(seconds);
    // This call builds the cache, so it must precede the look at its size.
    QVERIFY(!rule.endDt().isValid());
    const int cached = RecurrenceRulePrivate::get(&rule)->occurrenceCache.size();
    QVERIFY(cached > 0 && cached < RecurrenceRulePrivate::MaxCollected);
    // A size that is no multiple of 3600 would mean an hour was cached in part, and a walk going
    // on from the next hour would lose the rest of it.
    QCOMPARE(cached % 3600, 0);
    QCOMPARE(rule.getNextDate(berlin(2024, 1, 1, 5)), berlin(2024, 1, 1, 5, 0, 1));
    // Seconds 0, 1 and 2 are the three occurrences; the extra entry is the invalid marker of the
    // incomplete cache.
    QCOMPARE(rule.timesInInterval(berlin(2024, 1, 1), berlin(2024, 1, 1, 0, 0, 2)).size(), 3 + 1);
}

namespace {

// Every second 0-4 of every minute of BYMONTH 2 with the given month days:
// 28,800 constraints.
void everySecondInFebruary(Rule &rule, Rule::PeriodType period, const QDateTime &start, const QList<int> &monthDays)
{
    // Each month day contributes 5 seconds * 60 minutes * 24 hours = 7200 constraints, so the list
    // of four days used first below gives 28800 and a single day 7200.
    const QList<int> minutes = RuleBuilding::range(0, 59);
    const QList<int> hours = RuleBuilding::range(0, 23);
    rule.setRecurrenceType(period);
    rule.setStartDt(start);
    // A new rule has frequency 0, and no rule text is parsed here that would set it.
    rule.setFrequency(1);
    rule.setBySeconds({ 0, 1, 2, 3, 4 });
    rule.setByMinutes(minutes);
    rule.setByHours(hours);
    rule.setByMonthDays(monthDays);
    rule.setByMonths({ 2 });
}

} // namespace

// Constraints that no period can meet (30 and 31 February) are kept in the
// rule's list, which is streamed, but never expanded: every query answers at
// once, with the answers the full walk gives.
void RecurrenceRuleQueriesTest::impossibleConstraintsDropped()
{
    const QDateTime start(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC);
    Rule rule;
    everySecondInFebruary(rule, Rule::PeriodDaily, start, { 30, 31, -30, -31 });
    // The count brings the occurrence cache into play, so the test also covers how its building
    // ends when there is nothing to expand.
    rule.setDuration(500);
    const RecurrenceRulePrivate *d = RecurrenceRulePrivate::get(&rule);
    // The two lists have different uses: constraints is the full list, engineConstraints holds
    // what the walks expand. An empty second list must still lead to the regular answers and not
    // be taken for a rule without conditions.
    QCOMPARE(d->constraints.size(), 28800);
    QVERIFY(d->engineConstraints.isEmpty());

    QVERIFY(!rule.getNextDate(start).isValid());
    // Also fills in the resume point compared next. The start is at 09:00 UTC, so taking off 9
    // hours gives the midnight at which that day's interval begins.
    QVERIFY(!rule.endDt().isValid());
    // The cache stops where the full walk stops: at the 10001st day.
    QCOMPARE(
        d->cacheResumePoint, start.addDays(RecurrenceRulePrivate::MaxIntervals).addSecs(-9 * 3600).toMSecsSinceEpoch());
    QVERIFY(!rule.getPreviousDate(start.addYears(1)).isValid());
    QVERIFY(!rule.recursOn(QDate(2024, 2, 29), QTimeZone::utc()));
    // 01:01:01 fits the hours, minutes and seconds of the rule, so only the day can rule it out.
    QVERIFY(!rule.recursAt(QDateTime(QDate(2024, 2, 29), QTime(1, 1, 1), Qt::UTC)));
    QVERIFY(rule.timesInInterval(start, start.addYears(2)).isEmpty());
    QCOMPARE(rule.durationTo(start.addYears(2)), 0);

    // 29 February is possible: those constraints stay.
    Rule leap;
    // Counted from the end, -29 is 1 February in a leap year and does not exist in other years.
    // Both days can occur, so none of the 2 * 7200 constraints may be dropped.
    everySecondInFebruary(leap, Rule::PeriodDaily, start, { 29, -29 });
    QCOMPARE(RecurrenceRulePrivate::get(&leap)->engineConstraints.size(), 2 * 7200);
}

// A rule of many constraints that rarely match: the walks stop after a fixed
// amount of work, quietly. What lies within it is found as before.
void RecurrenceRuleQueriesTest::workBudget()
{
    Rule near;
    everySecondInFebruary(near, Rule::PeriodDaily, QDateTime(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC), { 29 });
    const QDateTime leapDay(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC);
    // The search starts on 30 January, 30 days before the match, which is close enough for the
    // budget even with 7200 constraints per day.
    QCOMPARE(near.getNextDate(leapDay.addDays(-30)), leapDay);
    // Searching backward gives the last match of the leap day. The rule stops at second 4 of each
    // minute, hence 23:59:04.
    QCOMPARE(near.getPreviousDate(leapDay.addDays(30)), leapDay.addSecs(23 * 3600 + 59 * 60 + 4));
    QVERIFY(near.recursOn(leapDay.date(), QTimeZone::utc()));
    QCOMPARE(near.recurTimesOn(leapDay.date(), QTimeZone::utc()).size(), 7200);

    // The next leap day is three years of intervals away: beyond the budget.
    Rule far;
    everySecondInFebruary(far, Rule::PeriodDaily, QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC), { 29 });
    QVERIFY(!far.getNextDate(QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC)).isValid());
    QVERIFY(far.timesInInterval(far.startDt(), far.startDt().addYears(4)).isEmpty());
    // With a count the occurrences have to be collected from 2025 on. That walk runs out of budget
    // before 2028 as well, so the end stays unknown.
    far.setDuration(3);
    QVERIFY(!far.endDt().isValid());
    // A walk that starts near the leap day still finds it.
    QCOMPARE(far.getNextDate(QDateTime(QDate(2028, 2, 20), QTime(0, 0), Qt::UTC)),
        QDateTime(QDate(2028, 2, 29), QTime(0, 0), Qt::UTC));
}

void RecurrenceRuleQueriesTest::untilBeforeStart()
{
    Rule rule;
    makeRule(rule, "FREQ=DAILY;UNTIL=20240101T000000", berlin(2024, 5, 6, 9));
    QVERIFY(rule.timesInInterval(berlin(2024, 1, 1), berlin(2025, 1, 1)).isEmpty());
    QVERIFY(!rule.getNextDate(berlin(2024, 1, 1)).isValid());
    QVERIFY(!rule.getPreviousDate(berlin(2025, 1, 1)).isValid());
    QVERIFY(!rule.recursOn(QDate(2024, 5, 6), berlinZone()));
    // Even the start itself is no occurrence when the end comes before it.
    QVERIFY(!rule.recursAt(berlin(2024, 5, 6, 9)));
    QCOMPARE(rule.durationTo(berlin(2025, 1, 1)), 0);
}

void RecurrenceRuleQueriesTest::invalidArguments()
{
    Rule rule;
    makeRule(rule, "FREQ=DAILY", berlin(2024, 5, 6, 9));
    QVERIFY(rule.timesInInterval(QDateTime(), berlin(2025, 1, 1)).isEmpty());
    QVERIFY(!rule.getNextDate(QDateTime()).isValid());
    QVERIFY(!rule.getPreviousDate(QDateTime()).isValid());
    QVERIFY(!rule.recursAt(QDateTime()));
    QVERIFY(!rule.recursOn(QDate(), berlinZone()));
    // A default-constructed QTimeZone is invalid, so here the date is fine and only the zone is
    // not.
    QVERIFY(!rule.recursOn(QDate(2024, 5, 7), QTimeZone()));
    QVERIFY(rule.recurTimesOn(QDate(2024, 5, 7), QTimeZone()).isEmpty());
    QCOMPARE(rule.durationTo(QDateTime()), 0);

    // Without a valid start or period nothing recurs.
    Rule noStart;
    // The count is set on purpose: endDt() would have to collect occurrences, and it must not
    // begin to do so from an invalid start.
    noStart.setRecurrenceType(Rule::PeriodDaily);
    noStart.setDuration(3);
    QVERIFY(noStart.timesInInterval(berlin(2024, 1, 1), berlin(2025, 1, 1)).isEmpty());
    QVERIFY(!noStart.endDt().isValid());
    QVERIFY(!noStart.getNextDate(berlin(2024, 1, 1)).isValid());
    // The opposite case: a valid start but no period, so not even the start recurs.
    Rule none;
    none.setStartDt(berlin(2024, 5, 6, 9));
    QVERIFY(none.timesInInterval(berlin(2024, 1, 1), berlin(2025, 1, 1)).isEmpty());
    QVERIFY(!none.recursAt(berlin(2024, 5, 6, 9)));
    // Out-of-range values yield nothing.
    Rule odd;
    makeRule(odd, "FREQ=DAILY;BYHOUR=25;BYMINUTE=61", berlin(2024, 5, 6, 9));
    QVERIFY(odd.timesInInterval(berlin(2024, 1, 1), berlin(2025, 1, 1)).isEmpty());
    Rule farFuture;
    makeRule(farFuture, "FREQ=YEARLY;INTERVAL=1000", berlin(9000, 5, 6, 9));
    // The step after 9000 is the year 10000, outside the interval. The next date is invalid as
    // well, so the search does not go on into five-digit years.
    QCOMPARE(farFuture.timesInInterval(berlin(9000, 1, 1), berlin(9999, 12, 31)).size(), 1);
    QVERIFY(!farFuture.getNextDate(berlin(9000, 5, 6, 9)).isValid());
}

void RecurrenceRuleQueriesTest::dateMatchesRules()
{
    Rule rule;
    // The rule names no weekday or time, so both come from the start: Wednesday at 10:00:00. One
    // second later or one day later no longer matches.
    makeRule(rule, "FREQ=WEEKLY", berlin(2024, 5, 8, 10)); // a Wednesday
    QVERIFY(rule.dateMatchesRules(berlin(2024, 5, 15, 10)));
    // dateMatchesRules looks only at the pattern: 4 January 2023 is a Wednesday too, and neither
    // the start nor the end limits the answer.
    QVERIFY(rule.dateMatchesRules(berlin(2023, 1, 4, 10))); // before the start too
    QVERIFY(!rule.dateMatchesRules(berlin(2024, 5, 15, 10, 0, 1)));
    QVERIFY(!rule.dateMatchesRules(berlin(2024, 5, 16, 10)));
    // Converted to the start's zone first.
    QVERIFY(rule.dateMatchesRules(QDateTime(QDate(2024, 5, 15), QTime(8, 0), Qt::UTC)));
}

void RecurrenceRuleQueriesTest::streamingDropsTheCache()
{
    Rule rule;
    makeRule(rule, "FREQ=DAILY;COUNT=3", berlin(2024, 5, 6, 9));
    // Reading the end here fills the cache with the three occurrences. Without this call there
    // would be nothing stale for the streaming to drop.
    QCOMPARE(rule.endDt(), berlin(2024, 5, 8, 9));

    Rule other;
    makeRule(other, "FREQ=DAILY;COUNT=5", berlin(2024, 5, 6, 9));
    const QByteArray bytes = ::streamBytes(static_cast<const Rule *>(&other));
    // The pointer refers to the existing rule, so the stream is read into that object and replaces
    // its contents in place.
    const Rule *target = &rule;
    QCOMPARE(readStreamBytes(bytes, target), QDataStream::Ok);
    // Five days from 6 May end on 10 May. A cache left from before the read would still answer 8
    // May.
    QCOMPARE(rule.endDt(), berlin(2024, 5, 10, 9));
    QCOMPARE(rule.timesInInterval(berlin(2024, 5, 1), berlin(2024, 6, 1)).size(), 5);
}

void RecurrenceRuleQueriesTest::durationToDate()
{
    Rule rule;
    makeRule(rule, "FREQ=DAILY;BYHOUR=9,23", berlin(2024, 5, 6, 9));
    // A date counts through the end of its day, so 23:00 on 6 May is included and the result is 2,
    // not 1. The day before the start gives 0.
    QCOMPARE(rule.durationTo(QDate(2024, 5, 6)), 2);
    QCOMPARE(rule.durationTo(QDate(2024, 5, 7)), 4);
    QCOMPARE(rule.durationTo(QDate(2024, 5, 5)), 0);
}

void RecurrenceRuleQueriesTest::otherTimeSpecifications()
{
    // A start in local time (Europe/Berlin here) expands in the system zone.
    Rule local;
    // The three days cross the change to summer time on 31 March 2024. The wall-clock time stays
    // at 09:00 while the instant moves from 08:00 to 07:00 UTC, so steps of 24 hours would give
    // 10:00.
    makeRule(local, "FREQ=DAILY;COUNT=3", QDateTime(QDate(2024, 3, 30), QTime(9, 0), Qt::LocalTime));
    const QList<QDateTime> days = local.timesInInterval(berlin(2024, 3, 1), berlin(2024, 4, 30));
    QCOMPARE(days, (QList<QDateTime> { berlin(2024, 3, 30, 9), berlin(2024, 3, 31, 9), berlin(2024, 4, 1, 9) }));
    // The comparison above covers only the instants; this one shows that the results carry the
    // system's zone.
    QCOMPARE(days.first().timeZone(), QTimeZone::systemTimeZone());

    // A fixed offset.
    const QDateTime offsetStart(QDate(2024, 3, 30), QTime(9, 0), Qt::OffsetFromUTC, 5 * 3600);
    Rule offset;
    makeRule(offset, "FREQ=WEEKLY;BYDAY=SA,SU", offsetStart);
    // 30 March 2024 is a Saturday, so the next occurrence is the Sunday. Seven days on is a
    // Saturday again, and two days on is a Monday, which BYDAY leaves out.
    QCOMPARE(offset.getNextDate(offsetStart), offsetStart.addDays(1));
    QVERIFY(offset.recursAt(offsetStart.addDays(7)));
    QVERIFY(!offset.recursAt(offsetStart.addDays(2)));
}

// The test of local time above expects the system zone to be Berlin, so the zone named here must
// stay the same as in berlinZone().
TEMPORA_TEST_MAIN_TZ(RecurrenceRuleQueriesTest, "Europe/Berlin")

#include "tst_recurrencerule_queries.moc"
