// The expansion engine's parts: week numbering, constraint matching and
// combining, the zone conversions (which must agree with QDateTime) and the
// expansion of one interval.

#include <tempora/period.h>
#include <tempora/recurrencerule.h>

#include "common/testmain.h"
#include "rulebuilding.h"
#include "time/recurrencerule_p.h"

using namespace Tempora;
using namespace Tempora::RuleEngine;
using namespace Tempora::RecurrenceCalendar;
using Rule = RecurrenceRule;

// These tests skip the public rule where they can and call the engine's layers directly: calendar
// functions, then DateTimeFields and DateTimeConstraint, then LocalZone, and last the interval
// expansion in RecurrenceRulePrivate. A fault in a lower layer also shows in the later ones, so
// the first failing slot is the one to look at.
class RecurrenceRuleEngineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void civilDates();
    void weekNumbers_data();
    void weekNumbers();
    void weeksInYears();
    void weekStarts();
    void monthDays();
    void negativeWeekNumbers();
    void negativeMonthDayCombines();
    void combineConflicts();
    void expandDateTimes();
    void zoneAgreesWithQDateTime_data();
    void zoneAgreesWithQDateTime();
    void zoneInstantsOfRepeatedTimes();
    void setPositions_data();
    void setPositions();
    void firstIntervalOfCountRule();
};

// The engine's own day arithmetic agrees with QDate: every day from 1582 to
// 2500 (leap centuries included) and every 37th day over the other years.
void RecurrenceRuleEngineTest::civilDates()
{
    // Returns a bool instead of using QVERIFY inside, because that macro would only leave the
    // lambda. The caller can then name the failing day.
    auto check = [](const QDate &date) {
        const CivilDate civil(date);
        return civil.year == date.year() && civil.month == date.month() && civil.day == date.day()
            && civil.dayOfWeek == date.dayOfWeek() && civil.dayOfYear == date.dayOfYear()
            && civil.daysInMonth == date.daysInMonth() && civil.daysInYear == date.daysInYear();
    };
    for (qint64 day = QDate(1582, 1, 1).toJulianDay(); day <= QDate(2500, 12, 31).toJulianDay(); ++day) {
        QVERIFY2(check(QDate::fromJulianDay(day)), qPrintable(QDate::fromJulianDay(day).toString(Qt::ISODate)));
    }
    // 37 is no multiple of 7, so the sparse walk still meets each weekday.
    for (qint64 day = QDate(1, 1, 1).toJulianDay(); day <= QDate(9999, 12, 31).toJulianDay(); day += 37) {
        QVERIFY2(check(QDate::fromJulianDay(day)), qPrintable(QDate::fromJulianDay(day).toString(Qt::ISODate)));
    }
    // The braces are needed: with parentheses the line would declare a function. An invalid date
    // gives year 0, which no valid QDate has.
    const CivilDate invalid { QDate() };
    QCOMPARE(invalid.year, 0);
}

// A week belongs to the year that holds at least four of its days, and owner is that year. The
// week of 1 January 2021 runs from 28 December to 3 January with only three days in 2021, so it is
// week 53 of 2020.
void RecurrenceRuleEngineTest::weekNumbers_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("weekStart");
    QTest::addColumn<int>("week");
    QTest::addColumn<int>("owner");

    QTest::newRow("1 Jan 2021, a Friday") << QDate(2021, 1, 1) << 1 << 53 << 2020;
    QTest::newRow("3 Jan 2021") << QDate(2021, 1, 3) << 1 << 53 << 2020;
    QTest::newRow("4 Jan 2021") << QDate(2021, 1, 4) << 1 << 1 << 2021;
    QTest::newRow("31 Dec 2018") << QDate(2018, 12, 31) << 1 << 1 << 2019;
    QTest::newRow("29 Dec 2019") << QDate(2019, 12, 29) << 1 << 52 << 2019;
    QTest::newRow("30 Dec 2019") << QDate(2019, 12, 30) << 1 << 1 << 2020;
    QTest::newRow("31 Dec 2020") << QDate(2020, 12, 31) << 1 << 53 << 2020;
    QTest::newRow("leap day") << QDate(2024, 2, 29) << 1 << 9 << 2024;
    // With weeks from Sunday, 3 January 2021 opens a week that lies wholly in 2021 and is
    // therefore week 1, whereas a Monday start puts the same day in week 53 of 2020.
    QTest::newRow("Sunday start, 3 Jan 2021") << QDate(2021, 1, 3) << 7 << 1 << 2021;
    QTest::newRow("Sunday start, 2 Jan 2021") << QDate(2021, 1, 2) << 7 << 53 << 2020;
    QTest::newRow("Sunday start, 31 Dec 2023") << QDate(2023, 12, 31) << 7 << 1 << 2024;
    // Week start 9 is brought into range as 9 - 7 = 2. The week from Tuesday 29 December to Monday
    // 4 January has exactly four days in 2021, just enough to be week 1.
    QTest::newRow("week start 9 reads as Tuesday") << QDate(2021, 1, 4) << 9 << 1 << 2021;
}

void RecurrenceRuleEngineTest::weekNumbers()
{
    QFETCH(QDate, date);
    QFETCH(int, weekStart);
    QFETCH(int, week);
    QFETCH(int, owner);
    int ownerYear = 0;
    QCOMPARE(weekNumberOfDate(date, weekStart, &ownerYear), week);
    QCOMPARE(ownerYear, owner);
    // The owner year is optional, and a null pointer must not change the week number.
    QCOMPARE(weekNumberOfDate(date, weekStart, nullptr), week);
    // Checks the inverse function as well: the start computed from owner and week must lie at most
    // six days before the date and fall on the normalized week start.
    const QDate first = weekStartOfWeekNumber(owner, week, weekStart);
    QVERIFY(first <= date && date < first.addDays(7));
    QCOMPARE(first.dayOfWeek(), normalWeekStart(weekStart));
}

void RecurrenceRuleEngineTest::weeksInYears()
{
    QCOMPARE(weeksInYear(2020, 1), 53);
    QCOMPARE(weeksInYear(2021, 1), 52);
    QCOMPARE(weeksInYear(2015, 1), 53);
    QCOMPARE(weeksInYear(2026, 1), 53);
    QCOMPARE(weeksInYear(2024, 1), 52);
    QCOMPARE(weeksInYear(2022, 7), 52);
    // With weeks from Sunday, week 1 of 2020 begins on 29 December 2019 and week 1 of 2021 on 3
    // January 2021. That is 371 days, or 53 weeks.
    QCOMPARE(weeksInYear(2020, 7), 53);
}

void RecurrenceRuleEngineTest::weekStarts()
{
    // Negative numbers count from the last week of the year. 2020 has 53 weeks, so -1 is week 53
    // and -2 is week 52, one Monday earlier.
    QCOMPARE(weekStartOfWeekNumber(2020, -1, 1), QDate(2020, 12, 28));
    QCOMPARE(weekStartOfWeekNumber(2021, -1, 1), QDate(2021, 12, 27));
    QCOMPARE(weekStartOfWeekNumber(2020, -2, 1), QDate(2020, 12, 21));
    QCOMPARE(weekStartOfWeekNumber(2021, 1, 1), QDate(2021, 1, 4));
    QCOMPARE(weekStartOfWeekNumber(2019, 1, 1), QDate(2018, 12, 31));
    QCOMPARE(weekStartOfWeekNumber(2021, 1, 7), QDate(2021, 1, 3));
    // No week has the number 0, and a year above MaxYear is out of range. Both give an invalid
    // date, which callers have to check for.
    QVERIFY(!weekStartOfWeekNumber(2021, 0, 1).isValid());
    QVERIFY(!weekStartOfWeekNumber(MaxYear + 1, 1, 1).isValid());
    // 12 May 2024 is a Sunday: the last day of a week that starts on Monday, six days back, but
    // the first day of one that starts on Sunday.
    QCOMPARE(startOfWeek(QDate(2024, 5, 12), 1), QDate(2024, 5, 6));
    QCOMPARE(startOfWeek(QDate(2024, 5, 12), 7), QDate(2024, 5, 12));
    QCOMPARE(startOfWeek(QDate(2024, 5, 11), 7), QDate(2024, 5, 5));
}

void RecurrenceRuleEngineTest::monthDays()
{
    QCOMPARE(dateFromMonthDay(2024, 2, -1), QDate(2024, 2, 29));
    QCOMPARE(dateFromMonthDay(2023, 2, -1), QDate(2023, 2, 28));
    QCOMPARE(dateFromMonthDay(2023, 12, -1), QDate(2023, 12, 31));
    // Day -n is the length of the month plus 1 minus n, so -31 in December is 31 + 1 - 31 = 1.
    QCOMPARE(dateFromMonthDay(2023, 12, -31), QDate(2023, 12, 1));
    QCOMPARE(dateFromMonthDay(2024, 4, 30), QDate(2024, 4, 30));
    // A day or month that does not exist is refused and not carried over into the next month.
    QVERIFY(!dateFromMonthDay(2024, 4, 31).isValid());
    QVERIFY(!dateFromMonthDay(2024, 13, 1).isValid());
    // The largest int must be refused before it enters date arithmetic, where adding one to it
    // would overflow.
    QVERIFY(!dateFromMonthDay(2024, std::numeric_limits<int>::max(), -1).isValid());
    QVERIFY(!dateFromMonthDay(std::numeric_limits<int>::max(), 12, -1).isValid());
}

void RecurrenceRuleEngineTest::negativeWeekNumbers()
{
    DateTimeConstraint constraint(QTimeZone::utc(), 1);
    for (int week = 1; week <= 53; ++week) {
        constraint.weekNumber = -week;
        // 2020 has 53 weeks: week -n is week 54 - n.
        const QDate monday = weekStartOfWeekNumber(2020, 54 - week, 1);
        // Monday and Sunday of the week match, and the Monday after does not. For -1 that next
        // Monday is 4 January 2021, in week 1 of 2021, which is -52 counted from the end.
        QVERIFY2(constraint.matchesDate(monday, Rule::PeriodYearly), qPrintable(QString::number(-week)));
        QVERIFY(constraint.matchesDate(monday.addDays(6), Rule::PeriodYearly));
        QVERIFY(!constraint.matchesDate(monday.addDays(7), Rule::PeriodYearly));
    }
    constraint.weekNumber = -1;
    QVERIFY(constraint.matchesDate(QDate(2021, 1, 3), Rule::PeriodYearly)); // owned by 2020
    constraint.year = 2021;
    // The day lies in calendar year 2021, but the last week of 2021 only starts on 27 December, so
    // fixing the year removes the match.
    QVERIFY(!constraint.matchesDate(QDate(2021, 1, 3), Rule::PeriodYearly));
}

// A positive and a negative value can name the same day or week. Combining has to compare them by
// what they mean for the actual month or year and keep the positive one.
void RecurrenceRuleEngineTest::negativeMonthDayCombines()
{
    DateTimeFields day;
    day.setFromLocal(localMSecs(QDate(2024, 2, 29), QTime(0, 0)), Rule::PeriodDaily);
    DateTimeFields last;
    last.day = -1;
    // combineWith() writes its result into the object it is called on, so the test works on a
    // copy.
    DateTimeFields first = day;
    QVERIFY(first.combineWith(last));
    QCOMPARE(first.day, 29);

    DateTimeFields notLast;
    notLast.setFromLocal(localMSecs(QDate(2024, 2, 28), QTime(0, 0)), Rule::PeriodDaily);
    // 28 February 2024 is day -2 of a month with 29 days, so it conflicts with -1.
    QVERIFY(!notLast.combineWith(last));

    // A negative week number against the week of a weekly interval.
    DateTimeFields week;
    week.setFromLocal(localMSecs(QDate(2020, 12, 29), QTime(0, 0)), Rule::PeriodWeekly);
    QCOMPARE(week.weekNumber, 53);
    DateTimeFields lastWeek;
    lastWeek.weekNumber = -1;
    // 29 December 2020 lies in week 53 of 53, which is also week -1.
    QVERIFY(week.combineWith(lastWeek));
}

void RecurrenceRuleEngineTest::combineConflicts()
{
    DateTimeFields interval;
    // An hourly interval fixes the hour and what lies above it, but leaves the minute open. Were
    // minute 0 set from 10:00, the constraint's minute 30 would be a conflict.
    interval.setFromLocal(localMSecs(QDate(2024, 5, 6), QTime(10, 0)), Rule::PeriodHourly);
    DateTimeFields constraint;
    constraint.minute = 30;
    constraint.second = 0;
    constraint.month = 5;
    DateTimeFields combined = interval;
    QVERIFY(combined.combineWith(constraint));
    QCOMPARE(combined.hour, 10);
    QCOMPARE(combined.minute, 30);
    constraint.month = 6;
    // Starts again from the untouched interval, because the first combination has already filled
    // in its minute and second. A field set on both sides must agree, and May against June does
    // not.
    combined = interval;
    QVERIFY(!combined.combineWith(constraint));
}

void RecurrenceRuleEngineTest::expandDateTimes()
{
    const QTimeZone berlin("Europe/Berlin");
    DateTimeConstraint lastWeek(berlin, 1);
    lastWeek.year = 2021;
    lastWeek.weekNumber = -1;
    lastWeek.hour = 9;
    lastWeek.minute = 0;
    lastWeek.second = 0;
    // No weekday is given, so the week yields its seven days. The year 2021 is the owner of the
    // week, which is why the last two results fall in January 2022.
    const QList<QDateTime> days = lastWeek.expandDateTimes(Rule::PeriodYearly);
    QCOMPARE(days.size(), 7);
    QCOMPARE(days.first(), QDateTime(QDate(2021, 12, 27), QTime(9, 0), berlin));
    QCOMPARE(days.last(), QDateTime(QDate(2022, 1, 2), QTime(9, 0), berlin));

    // Without a time nothing is described.
    DateTimeConstraint noTime(berlin, 1);
    noTime.year = 2021;
    noTime.month = 3;
    noTime.day = 1;
    // A date without hour, minute and second gives an empty list; midnight is not assumed.
    QVERIFY(noTime.expandDateTimes(Rule::PeriodYearly).isEmpty());
}

void RecurrenceRuleEngineTest::zoneAgreesWithQDateTime_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("Berlin") << QByteArray("Europe/Berlin");
    QTest::newRow("New York") << QByteArray("America/New_York");
    QTest::newRow("Lord Howe, half-hour change") << QByteArray("Australia/Lord_Howe");
    // This zone had no 30 December 2011, so a whole day of local times lies in one gap.
    QTest::newRow("Apia, skipped a day") << QByteArray("Pacific/Apia");
    // Clocks go forward at midnight here, so on such a day 00:00 itself does not exist.
    QTest::newRow("Santiago, midnight change") << QByteArray("America/Santiago");
    QTest::newRow("UTC") << QByteArray("UTC");
    // A fixed offset has no transitions, which exercises the conversions without a single change
    // of offset.
    QTest::newRow("fixed offset") << QByteArray("UTC+05:30");
}

// Every conversion of the cached spans gives what QDateTime gives, on both
// sides of every transition and in years past the zone files' tables.
void RecurrenceRuleEngineTest::zoneAgreesWithQDateTime()
{
    QFETCH(QByteArray, zone);
    const QTimeZone timeZone(zone);
    QVERIFY(timeZone.isValid());
    const LocalZone cached(timeZone);

    QStringList failures;
    // Differences are collected and not asserted on the spot, since a QVERIFY in a lambda would
    // leave only the lambda and the loops would run on.
    auto fail = [&failures](const QDate &date, const QTime &time, const char *what) {
        failures.append(date.toString(Qt::ISODate) + QLatin1Char(' ') + time.toString() + QLatin1String(": ")
            + QLatin1String(what));
    };
    auto check = [&](const QDate &date, const QTime &time) {
        const qint64 local = localMSecs(date, time);
        const QDateTime expected(date, time, timeZone);
        qint64 utc = 0;
        const bool resolved = cached.resolve(local, &utc);
        // resolve() must refuse a local time exactly when QDateTime calls it invalid.
        if (resolved != expected.isValid()) {
            return fail(date, time, "validity");
        }
        qint64 instants[2];
        const int count = cached.instants(local, instants);
        // A time in a gap has no instant to compare, so the check ends here once the count is
        // known to be zero.
        if (!resolved) {
            if (count != 0) {
                fail(date, time, "instants in a gap");
            }
            return;
        }
        if (utc != expected.toMSecsSinceEpoch()) {
            return fail(date, time, "instant");
        }
        Occurrence read { 0, 0 };
        if (!cached.occurrenceOf(expected, &read) || read.utc != utc) {
            fail(date, time, "instant read from a date-time");
        }
        const QDateTime atInstant = QDateTime::fromMSecsSinceEpoch(utc, timeZone);
        if (cached.toLocal(utc) != localMSecs(atInstant.date(), atInstant.time())) {
            fail(date, time, "wall-clock time");
        }
        // The strict comparison is used because operator== of QDateTime looks at the instant
        // alone.
        if (!identical(cached.dateTime({ utc, local }), expected)) {
            fail(date, time, "date-time");
        }
        // Past the zone files' tables Qt accepts some skipped times; only
        // times that really exist have instants.
        if (atInstant.time() == time) {
            // A repeated local time has two instants and resolve() picks one of them, so either
            // entry may be the match. Only the first count entries of the array hold values.
            if (count < 1 || (instants[0] != utc && (count < 2 || instants[1] != utc))) {
                fail(date, time, "instants");
            }
            for (int i = 0; i < count; ++i) {
                if (QDateTime::fromMSecsSinceEpoch(instants[i], timeZone).time() != time) {
                    fail(date, time, "instant's time");
                }
            }
        }
    };

    // Every eleven days over 90 years, forwards and then backwards.
    for (QDate day(1970, 1, 1); day < QDate(2060, 1, 1); day = day.addDays(11)) {
        // On days with a change, midnight and 02:30 are the times most likely to be skipped or
        // repeated in these zones.
        check(day, QTime(0, 0));
        check(day, QTime(2, 30));
    }
    for (QDate day(2059, 12, 30); day > QDate(1970, 1, 1); day = day.addDays(-23)) {
        check(day, QTime(12, 0));
    }
    // Every quarter hour around each transition.
    QDateTime at(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime last(QDate(2045, 1, 1), QTime(0, 0), Qt::UTC);
    for (int transitions = 0; transitions < 400; ++transitions) {
        const QTimeZone::OffsetData next = timeZone.nextTransition(at);
        // Zones without transitions end here at once; the others stop after 2044 or at 400
        // transitions.
        if (!next.atUtc.isValid() || next.atUtc > last) {
            break;
        }
        const QDateTime local = next.atUtc.toTimeZone(timeZone);
        for (int quarter = -6; quarter <= 6; ++quarter) {
            // The wall-clock time is relabelled as UTC so that adding seconds moves the clock
            // evenly and can land inside a gap. The factor 1200 puts the thirteen probes twenty
            // minutes apart, from two hours before to two hours after.
            const QDateTime probe = QDateTime(local.date(), local.time(), Qt::UTC).addSecs(quarter * 1200);
            check(probe.date(), probe.time());
        }
        // Moves on by a second so that the search continues beyond the transition just checked.
        at = next.atUtc.addSecs(1);
    }
    QVERIFY2(failures.isEmpty(), qPrintable(QStringList(failures.mid(0, 10)).join(QLatin1Char('\n'))));
}

void RecurrenceRuleEngineTest::zoneInstantsOfRepeatedTimes()
{
    const QTimeZone berlin("Europe/Berlin");
    const LocalZone cached(berlin);
    qint64 instants[2];
    // On this night 02:30 occurs twice, first at UTC+2 and then at UTC+1. The instants come in
    // time order, 00:30 and then 01:30 UTC.
    QCOMPARE(cached.instants(localMSecs(QDate(2024, 10, 27), QTime(2, 30)), instants), 2);
    QCOMPARE(
        QDateTime::fromMSecsSinceEpoch(instants[0], Qt::UTC), QDateTime(QDate(2024, 10, 27), QTime(0, 30), Qt::UTC));
    QCOMPARE(
        QDateTime::fromMSecsSinceEpoch(instants[1], Qt::UTC), QDateTime(QDate(2024, 10, 27), QTime(1, 30), Qt::UTC));
    // The later instance is built from its instant.
    const QDateTime later = cached.dateTime({ instants[1], localMSecs(QDate(2024, 10, 27), QTime(2, 30)) });
    QCOMPARE(later.toUTC().time(), QTime(1, 30));
    QCOMPARE(later.timeZone(), berlin);
    // A skipped time is read with the offset before the gap.
    const qint64 skipped = localMSecs(QDate(2024, 3, 31), QTime(2, 30));
    QCOMPARE(cached.instants(skipped, instants), 0);
    // With the offset before the gap, UTC+1, 02:30 is 01:30 UTC, which the clock shows as 03:30.
    // firstInstantAtOrAfter() instead gives the end of the gap, 03:00.
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(cached.resolveForward(skipped), berlin),
        QDateTime(QDate(2024, 3, 31), QTime(3, 30), berlin));
    QCOMPARE(QDateTime::fromMSecsSinceEpoch(cached.firstInstantAtOrAfter(skipped), berlin),
        QDateTime(QDate(2024, 3, 31), QTime(3, 0), berlin));
    qint64 local = 0;
    // The way back: 03:30 is where the skipped 02:30 ends up, so that local time is returned. The
    // gap is one hour long and covers results from 03:00 up to 04:00, so 04:30 cannot stem from
    // it.
    QVERIFY(cached.skippedLocal(QDateTime(QDate(2024, 3, 31), QTime(3, 30), berlin).toMSecsSinceEpoch(), &local));
    QCOMPARE(local, skipped);
    QVERIFY(!cached.skippedLocal(QDateTime(QDate(2024, 3, 31), QTime(4, 30), berlin).toMSecsSinceEpoch(), &local));
}

// Positions count within one interval, here a month with four Mondays. Those beyond either end,
// such as 6 or -5, select nothing.
void RecurrenceRuleEngineTest::setPositions_data()
{
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QList<int>>("days"); // days of May 2024 (Mondays: 6, 13, 20, 27)
    QTest::newRow("first") << QList<int> { 1 } << QList<int> { 6 };
    QTest::newRow("zero selects the first") << QList<int> { 0 } << QList<int> { 6 };
    QTest::newRow("last") << QList<int> { -1 } << QList<int> { 27 };
    QTest::newRow("sixth is none") << QList<int> { 6 } << QList<int> {};
    QTest::newRow("minus fifth is none") << QList<int> { -5 } << QList<int> {};
    // The result is in date order with each day once, whatever the order of the positions: -1, 2,
    // 1, 2 give 27, 13, 6 and 13 again, which become 6, 13, 27.
    QTest::newRow("several, unsorted and repeated") << QList<int> { -1, 2, 1, 2 } << QList<int> { 6, 13, 27 };
}

void RecurrenceRuleEngineTest::setPositions()
{
    QFETCH(QList<int>, positions);
    QFETCH(QList<int>, days);
    const QTimeZone berlin("Europe/Berlin");
    Rule rule;
    RuleBuilding::fill(
        rule, QStringLiteral("FREQ=MONTHLY;BYDAY=MO"), QDateTime(QDate(2024, 5, 1), QTime(9, 0), berlin));
    rule.setBySetPos(positions);
    const RecurrenceRulePrivate *d = RecurrenceRulePrivate::get(&rule);
    QVector<Occurrence> found;
    // Expands only the interval that holds the start. The start is a Wednesday and does not match
    // BYDAY=MO, so it is not in the result.
    d->expandInterval(d->firstIntervalAtOrAfter(d->start), found);
    QList<int> foundDays;
    for (const Occurrence &occurrence : found) {
        foundDays.append(dateOfLocal(occurrence.local).day());
    }
    QCOMPARE(foundDays, days);
}

void RecurrenceRuleEngineTest::firstIntervalOfCountRule()
{
    // Five leap days need five leap years: the cache is complete.
    Rule rule;
    RuleBuilding::fill(
        rule, QStringLiteral("FREQ=YEARLY;COUNT=5"), QDateTime(QDate(2024, 2, 29), QTime(9, 0), Qt::UTC));
    const RecurrenceRulePrivate *d = RecurrenceRulePrivate::get(&rule);
    // The cache must be filled before it is read. Years without a 29 February do not use up the
    // count, so the five entries are 2024, 2028, 2032, 2036 and 2040.
    QVERIFY(d->fillCountCache());
    QCOMPARE(d->occurrenceCache.size(), 5);
    QCOMPARE(dateOfLocal(d->occurrenceCache.last().local), QDate(2040, 2, 29));

    // Intervals are aligned with the start's period.
    Rule hourly;
    RuleBuilding::fill(hourly, QStringLiteral("FREQ=HOURLY;INTERVAL=3;BYMINUTE=0"),
        QDateTime(QDate(2024, 5, 6), QTime(10, 30), Qt::UTC));
    const RecurrenceRulePrivate *h = RecurrenceRulePrivate::get(&hourly);
    // The rule is in UTC, so the same number serves as the instant and as the local time of the
    // occurrence passed in.
    const auto intervalAt = [h](int hour, int minute) {
        const qint64 local = localMSecs(QDate(2024, 5, 6), QTime(hour, minute));
        return timeOfLocal(h->firstIntervalAtOrAfter({ local, local }).startLocal);
    };
    // The start at 10:30 with a step of three hours gives intervals at 10:00, 13:00 and 16:00. A
    // time before the start yields the first of them.
    QCOMPARE(intervalAt(9, 0), QTime(10, 0));
    // An interval counts as long as the time lies in its hour, so 10:40 still finds 10:00. 14:10
    // is past the hour of 13:00 and moves on to 16:00.
    QCOMPARE(intervalAt(10, 40), QTime(10, 0));
    QCOMPARE(intervalAt(13, 10), QTime(13, 0));
    QCOMPARE(intervalAt(14, 10), QTime(16, 0));
    const qint64 local = localMSecs(QDate(2024, 5, 6), QTime(15, 10));
    // Searching backwards from 15:10, between two intervals, gives the earlier one.
    QCOMPARE(timeOfLocal(h->lastIntervalAtOrBefore({ local, local }).startLocal), QTime(13, 0));
}

TEMPORA_TEST_MAIN_TZ(RecurrenceRuleEngineTest, "Europe/Berlin")

#include "tst_recurrencerule_engine.moc"
