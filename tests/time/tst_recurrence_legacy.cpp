/*
 * Checks how Recurrence boils a whole set of rules down to one number from 0 to 10, and how its
 * shortcut setters and list editors change the default rule underneath. The type table turns a
 * RuleShape into a real rule and compares the number from the static function with the one from a
 * Recurrence holding that rule. The other tests drive a local Recurrence through its setters and
 * read the result back through its getters. Where the number of notifications matters, a
 * RecurrenceRecorder is attached after the setup, so its count covers only the calls that follow.
 */
#include <tempora/recurrence.h>

#include "common/recurrencerecorder.h"
#include "common/streamtesting.h"
#include "common/testmain.h"

using namespace Tempora;

using WDayPos = RecurrenceRule::WDayPos;

// What a rule of the type table is built from.
struct RuleShape
{
    // With this default and the lists left empty, a shape describes a rule without a period or any
    // BY part.
    RecurrenceRule::PeriodType period = RecurrenceRule::PeriodNone;
    QList<int> bySetPos, bySeconds, byWeekNumbers, byMinutes, byHours, byYearDays, byMonths, byMonthDays;
    QList<WDayPos> byDays;
};
// The data column and QFETCH carry the shape inside a QVariant, so it has to be known as a
// metatype. The macro needs the complete struct and must stand outside any function.
Q_DECLARE_METATYPE(RuleShape)

class RecurrenceLegacyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs a slot with the _data suffix before the slot of the same name, then calls that
    // slot once for each row. Renaming one of the two breaks the pairing.
    void typeOfRule_data();
    void typeOfRule();
    void typeIsCached();
    void parametersWithoutRule();
    void setFrequency();
    void shortcuts_data();
    void shortcuts();
    void shortcutKeepsExceptions();
    void sameShortcutTwiceChangesNothing();
    void shortcutNotifications();
    void weeklyDays();
    void weeklyAgainAddsDays();
    void daysListsOnlyEveryWeekday();
    void shortDayArrays();
    void boundsAreIgnored();
    void needsOrCreatesRule();
    void monthlyDateComparesAsSets();
    void monthlyPos();
    void yearlyLists();
    void readOnly();
};

// Every list is passed on, also an empty one, so the rule depends only on the shape plus a fixed
// start and a frequency of 1. The rule is created with new and handed out as a raw pointer;
// typeOfRule gives it to addRRule and does not delete it.
static RecurrenceRule *ruleOf(const RuleShape &shape)
{
    auto *rule = new RecurrenceRule();
    rule->setStartDt(QDateTime(QDate(2024, 1, 10), QTime(9, 0), Qt::UTC));
    rule->setRecurrenceType(shape.period);
    rule->setFrequency(1);
    rule->setBySetPos(shape.bySetPos);
    rule->setBySeconds(shape.bySeconds);
    rule->setByWeekNumbers(shape.byWeekNumbers);
    rule->setByMinutes(shape.byMinutes);
    rule->setByHours(shape.byHours);
    rule->setByYearDays(shape.byYearDays);
    rule->setByMonths(shape.byMonths);
    rule->setByMonthDays(shape.byMonthDays);
    rule->setByDays(shape.byDays);
    return rule;
}

// Gives a table row its starting point: a period with all BY lists empty. The rows then fill in
// only the lists they are about.
static RuleShape shape(RecurrenceRule::PeriodType period)
{
    RuleShape result;
    result.period = period;
    return result;
}

void RecurrenceLegacyTest::typeOfRule_data()
{
    QTest::addColumn<RuleShape>("rule");
    QTest::addColumn<int>("type");

    using R = RecurrenceRule;
    // Position 0 means every such weekday and day 1 is Monday, so this is a plain BYDAY=MO.
    const QList<WDayPos> monday { WDayPos(0, 1) };
    // A period alone gives one of the numbers 0 to 4, 6, 7 or 10. The numbers 5, 8 and 9 appear
    // only in the later rows, where a BY list refines a monthly or yearly rule. 10 is the result
    // for rules that none of the other numbers describes, and a secondly rule already falls there.
    QTest::newRow("period none") << shape(R::PeriodNone) << 0;
    QTest::newRow("secondly") << shape(R::PeriodSecondly) << 10;
    QTest::newRow("minutely") << shape(R::PeriodMinutely) << 1;
    QTest::newRow("hourly") << shape(R::PeriodHourly) << 2;
    QTest::newRow("daily") << shape(R::PeriodDaily) << 3;
    QTest::newRow("weekly") << shape(R::PeriodWeekly) << 4;
    QTest::newRow("monthly") << shape(R::PeriodMonthly) << 6;
    QTest::newRow("yearly") << shape(R::PeriodYearly) << 7;

    RuleShape s = shape(R::PeriodDaily);
    s.byHours = { 9 };
    QTest::newRow("daily with BYHOUR") << s << 10;
    s = shape(R::PeriodMonthly);
    // BYSETPOS comes with a BYDAY list here, because it picks from the set that other BY parts
    // produce.
    s.bySetPos = { -1 };
    s.byDays = monday;
    QTest::newRow("monthly with BYSETPOS") << s << 10;
    s = shape(R::PeriodYearly);
    s.byWeekNumbers = { 3 };
    QTest::newRow("yearly with BYWEEKNO") << s << 10;
    s = shape(R::PeriodMinutely);
    s.bySeconds = { 5 };
    QTest::newRow("minutely with BYSECOND") << s << 10;
    s = shape(R::PeriodHourly);
    s.byMinutes = { 5 };
    QTest::newRow("hourly with BYMINUTE") << s << 10;
    s = shape(R::PeriodMonthly);
    s.byMonths = { 3 };
    QTest::newRow("monthly with BYMONTH") << s << 10;
    s = shape(R::PeriodDaily);
    s.byYearDays = { 3 };
    QTest::newRow("daily with BYYEARDAY") << s << 10;
    s = shape(R::PeriodDaily);
    // Not every extra list leads to 10: BYMONTHDAY leaves daily at 3 and weekly at 4, while BYDAY
    // turns a daily rule into 10 further down.
    s.byMonthDays = { 15 };
    QTest::newRow("daily with BYMONTHDAY") << s << 3;
    s = shape(R::PeriodWeekly);
    s.byMonthDays = { 15 };
    QTest::newRow("weekly with BYMONTHDAY") << s << 4;
    s = shape(R::PeriodWeekly);
    s.byDays = monday;
    QTest::newRow("weekly with BYDAY") << s << 4;
    s = shape(R::PeriodMonthly);
    // The second Friday: position 2, day 5. Positions turn a monthly rule from 6 into 5.
    s.byDays = { WDayPos(2, 5) };
    QTest::newRow("monthly by position") << s << 5;
    // The shape is not reset here, so it still holds the second Friday from the row above.
    // Position and day of month together fit neither 5 nor 6, hence 10. The row above keeps its
    // own copy and is not affected.
    s.byMonthDays = { 1 };
    QTest::newRow("monthly by position and day") << s << 10;
    s = shape(R::PeriodMonthly);
    s.byMonthDays = { 1, 15 };
    QTest::newRow("monthly by day") << s << 6;
    s = shape(R::PeriodDaily);
    s.byDays = monday;
    QTest::newRow("daily with BYDAY") << s << 10;
    // A weekday list is enough to move a rule without a period from 0 to 10.
    s = shape(R::PeriodNone);
    s.byDays = monday;
    QTest::newRow("period none with BYDAY") << s << 10;
    s = shape(R::PeriodYearly);
    // Month plus day of month is the ordinary yearly date, so the number stays 7.
    s.byMonths = { 3 };
    s.byMonthDays = { 1 };
    QTest::newRow("yearly by month and day") << s << 7;
    s = shape(R::PeriodYearly);
    s.byYearDays = { 100 };
    QTest::newRow("yearly by day of year") << s << 8;
    // Builds on the previous row: day 100 of the year alone gives 8, and the added month makes it
    // 10.
    s.byMonths = { 3 };
    QTest::newRow("yearly by day of year and month") << s << 10;
    s = shape(R::PeriodYearly);
    s.byYearDays = { 100 };
    s.byMonthDays = { 1 };
    QTest::newRow("yearly by day of year and day of month") << s << 10;
    s = shape(R::PeriodYearly);
    s.byDays = { WDayPos(1, 1) };
    s.byMonths = { 3 };
    QTest::newRow("yearly by position") << s << 9;
    // Again added to the shape above, which holds the first Monday of March and gives 9 by itself.
    s.byMonthDays = { 1 };
    QTest::newRow("yearly by position and day of month") << s << 10;
    s = shape(R::PeriodYearly);
    // Without a month the position counts within the year, so 20 is a meaningful value here: the
    // 20th Monday.
    s.byDays = { WDayPos(20, 1) };
    s.byYearDays = { 1 };
    QTest::newRow("yearly by position and day of year") << s << 10;
}

void RecurrenceLegacyTest::typeOfRule()
{
    QFETCH(RuleShape, rule);
    QFETCH(int, type);

    RecurrenceRule *built = ruleOf(rule);
    // The static function is asked first, while the rule belongs to no Recurrence; the member must
    // then give the same number once the rule is added. The casts to int match the type of the
    // column, as QCOMPARE wants both sides to be of one type.
    QCOMPARE(int(Recurrence::recurrenceType(built)), type);
    Recurrence recurrence;
    recurrence.addRRule(built);
    QCOMPARE(int(recurrence.recurrenceType()), type);
}

void RecurrenceLegacyTest::typeIsCached()
{
    // A null rule and a Recurrence without rules both count as type 0.
    QCOMPARE(Recurrence::recurrenceType(nullptr), ushort(0));
    Recurrence recurrence;
    QCOMPARE(recurrence.recurrenceType(), ushort(0));
    // Reading the type after this call fills the cache with 3. Without that read the BYHOUR change
    // below would have no stale value to clear.
    recurrence.setDaily(1);
    QCOMPARE(recurrence.recurrenceType(), ushort(3));

    // A change of the rule clears the cache through the notification.
    recurrence.defaultRRule()->setByHours({ 4 });
    QCOMPARE(recurrence.recurrenceType(), ushort(10));

    // The computed value travels with copies and the stream image.
    const Recurrence copy(recurrence);
    QCOMPARE(copy.recurrenceType(), ushort(10));
    Recurrence read;
    Recurrence *target = &read;
    // The stream status is compared first, so that a failed read is not mistaken for a wrong type.
    QCOMPARE(readStreamBytes(streamBytes(static_cast<const Recurrence *>(&recurrence)), target), QDataStream::Ok);
    QCOMPARE(read.recurrenceType(), ushort(10));

    // Clearing has to reset the cached 10 as well as remove the rules.
    recurrence.clear();
    QCOMPARE(recurrence.recurrenceType(), ushort(0));
}

void RecurrenceLegacyTest::parametersWithoutRule()
{
    // Being const, the object can only be asked through const members, so these getters have to
    // cope with the absence of a rule. The fallbacks are frequency 0, Monday as week start and
    // empty lists.
    const Recurrence recurrence;
    QCOMPARE(recurrence.frequency(), 0);
    QCOMPARE(recurrence.weekStart(), 1);
    QVERIFY(recurrence.days().isEmpty());
    QVERIFY(recurrence.monthDays().isEmpty());
    QVERIFY(recurrence.monthPositions().isEmpty());
    QVERIFY(recurrence.yearDays().isEmpty());
    QVERIFY(recurrence.yearDates().isEmpty());
    QVERIFY(recurrence.yearMonths().isEmpty());
    QVERIFY(recurrence.yearPositions().isEmpty());
}

void RecurrenceLegacyTest::setFrequency()
{
    Recurrence recurrence;
    RecurrenceRecorder recorder(&recurrence);
    // Frequencies below 1 are refused before a default rule is created, so there is neither a rule
    // nor a notification.
    recurrence.setFrequency(0);
    recurrence.setFrequency(-2);
    QVERIFY(recurrence.rRules().isEmpty());
    QCOMPARE(recorder.count, 0);

    recurrence.setFrequency(3);
    QCOMPARE(recurrence.frequency(), 3);
    QCOMPARE(recurrence.rRules().size(), 1);
    QCOMPARE(recorder.count, 3); // rule added, rule changed, recurrence updated
}

void RecurrenceLegacyTest::shortcuts_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("type");

    // The first column selects the case in applyShortcut, so the two must stay in step. The second
    // is the period of the rule, the third the number derived from it: monthly gives 6 and not 5,
    // since the shortcut sets no positions.
    QTest::newRow("minutely") << 0 << int(RecurrenceRule::PeriodMinutely) << 1;
    QTest::newRow("hourly") << 1 << int(RecurrenceRule::PeriodHourly) << 2;
    QTest::newRow("daily") << 2 << int(RecurrenceRule::PeriodDaily) << 3;
    QTest::newRow("weekly") << 3 << int(RecurrenceRule::PeriodWeekly) << 4;
    QTest::newRow("monthly") << 4 << int(RecurrenceRule::PeriodMonthly) << 6;
    QTest::newRow("yearly") << 5 << int(RecurrenceRule::PeriodYearly) << 7;
}

// Yearly, index 5, is handled by the default branch, so any index outside 0 to 4 ends up there
// too.
static void applyShortcut(Recurrence &recurrence, int which, int frequency)
{
    switch (which) {
    case 0:
        return recurrence.setMinutely(frequency);
    case 1:
        return recurrence.setHourly(frequency);
    case 2:
        return recurrence.setDaily(frequency);
    case 3:
        return recurrence.setWeekly(frequency);
    case 4:
        return recurrence.setMonthly(frequency);
    default:
        return recurrence.setYearly(frequency);
    }
}

void RecurrenceLegacyTest::shortcuts()
{
    QFETCH(int, which);
    QFETCH(int, period);
    QFETCH(int, type);

    Recurrence recurrence;
    const QDateTime start(QDate(2024, 1, 10), QTime(9, 0), Qt::UTC);
    recurrence.setStartDateTime(start, true);
    // Two rules are added so that the size of 1 checked later shows that a shortcut replaces the
    // whole list and does not just edit the default rule.
    recurrence.addRRule(new RecurrenceRule());
    recurrence.addRRule(new RecurrenceRule());
    // The new rule must not take over this count: it starts at -1 again, while start and all-day
    // flag come from the recurrence.
    recurrence.setDuration(4);

    applyShortcut(recurrence, which, 2);
    QCOMPARE(recurrence.rRules().size(), 1);
    // The pointer is kept to show further down that a refused frequency leaves this very rule in
    // place, not an equal new one.
    const RecurrenceRule *rule = recurrence.defaultRRuleConst();
    QCOMPARE(int(rule->recurrenceType()), period);
    QCOMPARE(rule->frequency(), 2);
    QCOMPARE(rule->duration(), -1);
    QVERIFY(identical(rule->startDt(), start));
    QVERIFY(rule->allDay());
    QCOMPARE(int(recurrence.recurrenceType()), type);
    QCOMPARE(recurrence.frequency(), 2);

    // Refused frequencies change nothing.
    applyShortcut(recurrence, which, 0);
    QCOMPARE(recurrence.defaultRRuleConst(), rule);
    QCOMPARE(recurrence.frequency(), 2);
}

void RecurrenceLegacyTest::shortcutKeepsExceptions()
{
    Recurrence recurrence;
    recurrence.addExRule(new RecurrenceRule());
    recurrence.addExDate(QDate(2024, 1, 2));
    recurrence.addRDate(QDate(2024, 1, 3));
    // Only the recurrence rules are replaced; the exception rule and both kinds of dates stay.
    QVERIFY(recurrence.setNewRecurrenceType(RecurrenceRule::PeriodDaily, 1));
    QCOMPARE(recurrence.exRules().size(), 1);
    QCOMPARE(recurrence.exDates().size(), 1);
    QCOMPARE(recurrence.rDates().size(), 1);
    // The return value tells whether a new rule was set up. Daily with frequency 1 is already in
    // place, so it is false; frequency 0 is refused; frequency 2 differs from the current rule and
    // gives true again.
    QVERIFY(!recurrence.setNewRecurrenceType(RecurrenceRule::PeriodDaily, 1));
    QVERIFY(!recurrence.setNewRecurrenceType(RecurrenceRule::PeriodDaily, 0));
    QVERIFY(recurrence.setNewRecurrenceType(RecurrenceRule::PeriodDaily, 2));
}

void RecurrenceLegacyTest::sameShortcutTwiceChangesNothing()
{
    Recurrence recurrence;
    recurrence.setDaily(1);
    const RecurrenceRule *rule = recurrence.defaultRRuleConst();
    RecurrenceRecorder recorder(&recurrence);
    // Period and frequency match the existing rule, so it is neither replaced nor touched.
    recurrence.setDaily(1);
    QCOMPARE(recorder.count, 0);
    QCOMPARE(recurrence.defaultRRuleConst(), rule);
}

void RecurrenceLegacyTest::shortcutNotifications()
{
    Recurrence recurrence;
    // There must be a rule to delete, otherwise the first of the notifications listed below would
    // have no cause.
    recurrence.addRRule(new RecurrenceRule());
    RecurrenceRecorder recorder(&recurrence);
    // Rules deleted (1), default rule added (2), its type, frequency and count
    // set (3 to 5), and the shortcut's own notification (6).
    recurrence.setDaily(2);
    QCOMPARE(recorder.count, 6);
    // The daily rule set above is now the one deleted, so the same six notifications come again,
    // plus one for the week start.
    recorder.count = 0;
    // Weekly adds the week start change.
    recurrence.setWeekly(1, 3);
    QCOMPARE(recorder.count, 7);
    QCOMPARE(recurrence.weekStart(), 3);
}

void RecurrenceLegacyTest::weeklyDays()
{
    Recurrence recurrence;
    QBitArray days(7);
    days.setBit(0); // Monday
    days.setBit(4); // Friday
    // Bit n of the array stands for day n + 1: bits 0 and 4 become WDayPos(0, 1) and WDayPos(0,
    // 5). days() converts them back, while monthPositions() shows the same BYDAY list unconverted.
    recurrence.setWeekly(2, days, 7);
    QCOMPARE(recurrence.frequency(), 2);
    QCOMPARE(recurrence.weekStart(), 7);
    QCOMPARE(recurrence.days(), days);
    QCOMPARE(recurrence.monthPositions(), (QList<WDayPos> { WDayPos(0, 1), WDayPos(0, 5) }));
    QCOMPARE(recurrence.recurrenceType(), ushort(4));
}

void RecurrenceLegacyTest::weeklyAgainAddsDays()
{
    Recurrence recurrence;
    QBitArray monday(7);
    monday.setBit(0);
    recurrence.setWeekly(1, monday, 1);
    QBitArray wednesday(7);
    wednesday.setBit(2);
    // Already weekly every week: the week start stays, the day is added.
    recurrence.setWeekly(1, wednesday, 4);
    QCOMPARE(recurrence.weekStart(), 1);
    QCOMPARE(recurrence.monthPositions(), (QList<WDayPos> { WDayPos(0, 1), WDayPos(0, 3) }));

    // Another frequency starts afresh.
    recurrence.setWeekly(2, wednesday, 4);
    QCOMPARE(recurrence.weekStart(), 4);
    QCOMPARE(recurrence.monthPositions(), (QList<WDayPos> { WDayPos(0, 3) }));
}

void RecurrenceLegacyTest::daysListsOnlyEveryWeekday()
{
    Recurrence recurrence;
    // Of these three entries only the first sets a bit in days(): the second has a position other
    // than 0, and day 9 of the third is no weekday. monthPositions() still returns all three.
    recurrence.setMonthlyPos({ WDayPos(0, 1), WDayPos(2, 5), WDayPos(0, 9) });
    QBitArray expected(7);
    expected.setBit(0);
    QCOMPARE(recurrence.days(), expected);
    QCOMPARE(recurrence.monthPositions().size(), 3);
}

void RecurrenceLegacyTest::shortDayArrays()
{
    Recurrence recurrence;
    recurrence.setWeekly(1);
    // Days beyond the end of a short array count as not set, so two bits are enough for Tuesday
    // and an empty array adds nothing.
    QBitArray tuesday(2);
    tuesday.setBit(1);
    recurrence.addWeeklyDays(tuesday);
    recurrence.addMonthlyPos(1, QBitArray());
    // Bits 7 to 11 are set too but have no weekday. Only seven entries may come from this array,
    // which makes eight with the Tuesday.
    QBitArray long_(12, true);
    recurrence.addMonthlyPos(-1, long_);
    QList<WDayPos> expected { WDayPos(0, 2) };
    for (short day = 1; day <= 7; ++day) {
        expected.append(WDayPos(-1, day));
    }
    QCOMPARE(recurrence.monthPositions(), expected);
}

void RecurrenceLegacyTest::boundsAreIgnored()
{
    Recurrence recurrence;
    // The rule has to exist already: several of these calls do nothing without one, and the
    // silence below would then say nothing about the bounds.
    recurrence.setMonthly(1);
    RecurrenceRecorder recorder(&recurrence);
    QBitArray monday(7);
    monday.setBit(0);
    recurrence.addMonthlyPos(54, monday);
    recurrence.addMonthlyPos(-54, monday);
    // The ushort argument selects the overload for a single day number instead of a bit array.
    recurrence.addMonthlyPos(54, ushort(1));
    recurrence.addYearlyPos(60, monday);
    recurrence.addMonthlyDate(32);
    recurrence.addMonthlyDate(-32);
    recurrence.addYearlyDate(40);
    recurrence.addYearlyMonth(0);
    recurrence.addYearlyMonth(13);
    QCOMPARE(recorder.count, 0);
    QVERIFY(recurrence.monthPositions().isEmpty());
    QVERIFY(recurrence.monthDays().isEmpty());

    // The accepted limits are 53 and -53 for positions, -31 for month days and 12 for months. Day
    // 0 lies inside the range and is stored like any other value.
    recurrence.addMonthlyPos(53, monday);
    recurrence.addMonthlyPos(-53, ushort(7));
    recurrence.addMonthlyDate(0);
    recurrence.addMonthlyDate(-31);
    recurrence.addYearlyMonth(12);
    QCOMPARE(recurrence.monthPositions(), (QList<WDayPos> { WDayPos(53, 1), WDayPos(-53, 7) }));
    QCOMPARE(recurrence.monthDays(), (QList<int> { 0, -31 }));
    QCOMPARE(recurrence.yearMonths(), QList<int> { 12 });
}

// Without a rule, adding weekdays or positions and changing year days or months has no effect.
// Adding or setting dates, and setting a whole list of positions, creates the default rule first.
// Each block uses a new object, so no rule is left over from the block before.
void RecurrenceLegacyTest::needsOrCreatesRule()
{
    QBitArray monday(7);
    monday.setBit(0);
    {
        Recurrence recurrence;
        recurrence.addMonthlyPos(1, monday);
        recurrence.addMonthlyPos(1, ushort(1));
        recurrence.addWeeklyDays(monday);
        recurrence.addYearlyPos(1, monday);
        recurrence.addYearlyDay(5);
        recurrence.setYearlyDay({ 5 });
        recurrence.addYearlyMonth(5);
        recurrence.setYearlyMonth({ 5 });
        QVERIFY(recurrence.rRules().isEmpty());
    }
    {
        Recurrence recurrence;
        recurrence.addMonthlyDate(15);
        QCOMPARE(recurrence.rRules().size(), 1);
        QCOMPARE(recurrence.monthDays(), QList<int> { 15 });
    }
    {
        Recurrence recurrence;
        recurrence.setMonthlyPos({ WDayPos(1, 1) });
        QCOMPARE(recurrence.rRules().size(), 1);
    }
    {
        Recurrence recurrence;
        recurrence.addYearlyDate(3);
        QCOMPARE(recurrence.yearDates(), QList<int> { 3 });
    }
    {
        Recurrence recurrence;
        recurrence.setYearlyPos({ WDayPos(-1, 5) });
        QCOMPARE(recurrence.yearPositions(), QList<WDayPos> { WDayPos(-1, 5) });
    }
    {
        Recurrence recurrence;
        recurrence.setYearlyDate({ 9, 1 });
        QCOMPARE(recurrence.yearDates(), (QList<int> { 9, 1 }));
    }
}

void RecurrenceLegacyTest::monthlyDateComparesAsSets()
{
    Recurrence recurrence;
    recurrence.setMonthly(1);
    recurrence.setMonthlyDate({ 15, 1 });
    RecurrenceRecorder recorder(&recurrence);
    // Neither order nor repetition makes a difference: 1, 15 and 1, 15, 15 are the same set as the
    // stored 15, 1. The stored order therefore stays as it was.
    recurrence.setMonthlyDate({ 1, 15 });
    recurrence.setMonthlyDate({ 1, 15, 15 });
    recurrence.addMonthlyDate(15);
    QCOMPARE(recorder.count, 0);
    QCOMPARE(recurrence.monthDays(), (QList<int> { 15, 1 }));

    // The 20 is new, so the whole list is replaced. An edit of an existing rule costs two
    // notifications, one for the rule and one for the recurrence.
    recurrence.setMonthlyDate({ 20, 1, 15 });
    QCOMPARE(recurrence.monthDays(), (QList<int> { 20, 1, 15 })); // the caller's order
    QCOMPARE(recorder.count, 2);

    // The daily rule keeps its type with BYMONTHDAY.
    Recurrence daily;
    daily.setDaily(2);
    daily.addMonthlyDate(15);
    QCOMPARE(daily.recurrenceType(), ushort(3));
    QCOMPARE(int(daily.defaultRRuleConst()->recurrenceType()), int(RecurrenceRule::PeriodDaily));
}

void RecurrenceLegacyTest::monthlyPos()
{
    Recurrence recurrence;
    recurrence.setMonthly(1);
    RecurrenceRecorder recorder(&recurrence);
    recurrence.addMonthlyPos(2, ushort(5));
    QCOMPARE(recorder.count, 2);
    // A position already in the list is skipped, whether it comes as a day number or as a bit
    // array, and setting an identical list is no change either.
    recurrence.addMonthlyPos(2, ushort(5)); // present: no change
    QBitArray friday(7);
    friday.setBit(4);
    recurrence.addMonthlyPos(2, friday);
    QCOMPARE(recorder.count, 2);
    recurrence.setMonthlyPos({ WDayPos(2, 5) });
    QCOMPARE(recorder.count, 2);
    // The order counts for the positions.
    recurrence.addMonthlyPos(-1, ushort(1));
    // The list holds 2/5 and then -1/1. The append raised the count from 2 to 4, and setting the
    // same two entries in reverse order is a change here, unlike for month days, which makes 6.
    recurrence.setMonthlyPos({ WDayPos(-1, 1), WDayPos(2, 5) });
    QCOMPARE(recorder.count, 6);
    QCOMPARE(recurrence.recurrenceType(), ushort(5));
}

void RecurrenceLegacyTest::yearlyLists()
{
    Recurrence recurrence;
    recurrence.setYearly(1);
    recurrence.addYearlyMonth(3);
    recurrence.addYearlyMonth(1);
    // Month 3 is already there, so the list keeps its two entries in the order they were added.
    recurrence.addYearlyMonth(3);
    QCOMPARE(recurrence.yearMonths(), (QList<int> { 3, 1 }));
    RecurrenceRecorder recorder(&recurrence);
    // Months are compared as sets, so the reversed list is no change. Dropping month 3 afterwards
    // is one, with two notifications.
    recurrence.setYearlyMonth({ 1, 3 });
    QCOMPARE(recorder.count, 0);
    recurrence.setYearlyMonth({ 1 });
    QCOMPARE(recurrence.yearMonths(), QList<int> { 1 });
    QCOMPARE(recorder.count, 2);

    Recurrence byDay;
    byDay.setYearly(1);
    byDay.addYearlyDay(100);
    // Negative year days are accepted and kept as given. With only year days set, the yearly rule
    // moves from 7 to 8.
    byDay.addYearlyDay(-1);
    byDay.addYearlyDay(100);
    QCOMPARE(byDay.yearDays(), (QList<int> { 100, -1 }));
    QCOMPARE(byDay.recurrenceType(), ushort(8));
}

void RecurrenceLegacyTest::readOnly()
{
    Recurrence recurrence;
    // The rule is set up before the lock, because setters such as this one are refused afterwards.
    recurrence.setYearly(1);
    recurrence.setRecurReadOnly(true);
    RecurrenceRecorder recorder(&recurrence);

    QBitArray monday(7);
    monday.setBit(0);
    recurrence.setFrequency(4);
    recurrence.setDaily(1);
    recurrence.setWeekly(1, monday);
    recurrence.addMonthlyPos(1, monday);
    recurrence.addMonthlyPos(1, ushort(1));
    recurrence.setMonthlyPos({ WDayPos(1, 1) });
    recurrence.addMonthlyDate(1);
    recurrence.setMonthlyDate({ 1 });
    recurrence.addYearlyDate(1);
    recurrence.setYearlyDate({ 1 });
    recurrence.addYearlyMonth(4);
    recurrence.setYearlyMonth({ 4 });
    recurrence.addYearlyPos(1, monday);
    recurrence.setYearlyPos({ WDayPos(1, 1) });
    // A daily rule would differ from the yearly one, so the false comes from the lock and not from
    // an equal rule.
    QVERIFY(!recurrence.setNewRecurrenceType(RecurrenceRule::PeriodDaily, 1));
    QCOMPARE(recorder.count, 0);
    QCOMPARE(int(recurrence.defaultRRuleConst()->recurrenceType()), int(RecurrenceRule::PeriodYearly));
    QCOMPARE(recurrence.frequency(), 1);
    QVERIFY(recurrence.monthDays().isEmpty());
    QVERIFY(recurrence.yearMonths().isEmpty());
    QVERIFY(recurrence.monthPositions().isEmpty());

    // The two yearly-day operations still act.
    recurrence.addYearlyDay(32);
    QCOMPARE(recurrence.yearDays(), QList<int> { 32 });
    recurrence.setYearlyDay({ 60, 32 });
    QCOMPARE(recurrence.yearDays(), (QList<int> { 60, 32 }));
    QCOMPARE(recorder.count, 4);
}

// The generated moc code is included after this because the Q_OBJECT class is declared in this
// source file and not in a header.
TEMPORA_TEST_MAIN_TZ(RecurrenceLegacyTest, "UTC")

#include "tst_recurrence_legacy.moc"
