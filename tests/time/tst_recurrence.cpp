/*
 * Tests Recurrence through its public interface: sorted date lists, rules it owns, observers it
 * tells of changes, the read-only flag, equality, copying and the binary stream. Typical cases
 * build a recurrence, often with fill(), attach a RecurrenceRecorder, make a change, then check
 * the notification count and the remaining state. The recorder is attached after the setup when
 * only the later change should count. Table-driven tests pass a Mutation, a function applied to
 * the recurrence under test. The stream tests write images by hand or through recurrenceBytes(),
 * load them with readInto(), and expect an image that fails to read to leave the target as it was.
 */
#include <tempora/recurrence.h>

#include "common/datetimes.h"
#include "common/logcapture.h"
#include "common/recurrencerecorder.h"
#include "common/streamtesting.h"
#include "common/testmain.h"
#include "time/datetimestream_p.h"
#include "time/recurrence_p.h"

#include <functional>

using namespace Tempora;
using namespace DateTimes;

using Mutation = std::function<void(Recurrence &)>;
// Lets a Mutation travel through QVariant, which QTest::addColumn and QFETCH need. The macro has
// to stand at global scope, before the first use of the type in a test table.
Q_DECLARE_METATYPE(Mutation)

class RecurrenceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void sortedLists();
    void periods();
    // Qt Test calls a slot whose name ends in _data first, to fill the table for the slot named
    // without that ending. The second slot then runs once per row, so the two names must stay in
    // step.
    void notifications_data();
    void notifications();
    void readOnlyRefusesChanges_data();
    void readOnlyRefusesChanges();
    void readOnlyLeavesRuleWithCaller();
    void startAndAllDayReachRules();
    void ruleChangesNotify();
    void copyHasOwnRules();
    void assignmentKeepsObservers();
    void equality();
    void recurs();
    void removeGivesRuleBack();
    void deleteOnlyHeldRule();
    void refusesRuleHeldTwice();
    void unsetRecursAndClear();
    void dump();
    void streamRoundTrip();
    void streamLayout();
    void streamKeysUseQtEncoding_data();
    void streamKeysUseQtEncoding();
    void qtDateTimeReader_data();
    void qtDateTimeReader();
    void qtDateTimeReaderOddSpecs_data();
    void qtDateTimeReaderOddSpecs();
    void streamReplacesRulesSilently();
    void streamTruncated();
    void streamHugeCounts_data();
    void streamHugeCounts();
    void streamRestoresOrder();
    void streamUnknownKeyZone();
};

// Returns a bare pointer: whoever adds the rule to a recurrence hands over ownership, and
// otherwise the caller must delete it. The setters run before the rule is added, so they cause no
// notification in the recurrence that receives it.
static RecurrenceRule *dailyRule(const QDateTime &start, int frequency = 1)
{
    auto *rule = new RecurrenceRule();
    rule->setStartDt(start);
    rule->setRecurrenceType(RecurrenceRule::PeriodDaily);
    rule->setFrequency(frequency);
    return rule;
}

// A recurrence holding something of every kind.
static void fill(Recurrence &recurrence)
{
    // Other tests depend on these exact contents: two recurrence rules, one exception rule, three
    // recurrence date-times (one plain and two period starts), and one entry in each other list.
    // Changing them changes the expected counts in notifications_data(), unsetRecursAndClear() and
    // dump(). The rule frequencies 2, 3 and 7 differ, so rules that were swapped or mixed up would
    // compare unequal.
    const QDateTime start = berlin(2024, 3, 1, 10);
    recurrence.setStartDateTime(start, false);
    recurrence.addRRule(dailyRule(start, 2));
    recurrence.addRRule(dailyRule(start, 3));
    recurrence.addExRule(dailyRule(start, 7));
    recurrence.addRDateTime(berlin(2024, 3, 2, 15));
    // One period is given by duration and the other by its end, so the copy and stream tests cover
    // both forms.
    recurrence.addRDateTimePeriod(Period(berlin(2024, 3, 4, 9), Duration(3600, Duration::Seconds)));
    recurrence.addRDateTimePeriod(Period(berlin(2024, 3, 6, 9), berlin(2024, 3, 6, 12)));
    recurrence.addRDate(QDate(2024, 3, 9));
    recurrence.addExDateTime(berlin(2024, 3, 3, 10));
    recurrence.addExDate(QDate(2024, 3, 5));
}

void RecurrenceTest::defaults()
{
    // Being const, the object only offers its const getters, which is why the default rule is
    // asked for with defaultRRuleConst(): it reports the missing rule as null instead of creating
    // one.
    const Recurrence recurrence;
    QVERIFY(recurrence.startDateTime().isNull());
    QVERIFY(!recurrence.allDay());
    QVERIFY(!recurrence.recurReadOnly());
    QVERIFY(!recurrence.recurs());
    QVERIFY(recurrence.rRules().isEmpty());
    QVERIFY(recurrence.exRules().isEmpty());
    QVERIFY(recurrence.rDateTimes().isEmpty());
    QVERIFY(recurrence.exDates().isEmpty());
    QVERIFY(!recurrence.defaultRRuleConst());
    // QCOMPARE wants both sides to have the same type, hence the cast to ushort.
    QCOMPARE(recurrence.recurrenceType(), ushort(0));
}

void RecurrenceTest::sortedLists()
{
    Recurrence recurrence;
    RecurrenceRecorder recorder(&recurrence);

    // Three entries, one a duplicate instant in another zone.
    recurrence.setRDateTimes({ berlin(2024, 5, 3, 10), utc(2024, 5, 1, 8), berlin(2024, 5, 1, 10) });
    // Berlin is two hours ahead of UTC in May, so 10:00 there on 1 May is the 08:00 UTC already in
    // the list, and three inputs leave two entries. The extra parentheses keep the commas inside
    // the braces from splitting the macro arguments.
    QCOMPARE(recurrence.rDateTimes(), (QList<QDateTime> { utc(2024, 5, 1, 8), berlin(2024, 5, 3, 10) }));
    recurrence.addRDateTime(berlin(2024, 5, 2, 0));
    recurrence.addRDateTime(utc(2024, 5, 2, 22, 0)); // 2024-05-03 00:00 in Berlin
    QCOMPARE(recurrence.rDateTimes().size(), 4);
    QVERIFY(std::is_sorted(recurrence.rDateTimes().cbegin(), recurrence.rDateTimes().cend()));
    // One notification for the setter and one for each of the two insertions; setting a list of
    // three entries counts once, not three times.
    QCOMPARE(recorder.count, 3);

    // The same instant again: unchanged, but still notified.
    recurrence.addRDateTime(utc(2024, 5, 2, 22));
    QCOMPARE(recurrence.rDateTimes().size(), 4);
    QCOMPARE(recorder.count, 4);

    recurrence.setRDates({ QDate(2024, 1, 3), QDate(2024, 1, 1), QDate(2024, 1, 3) });
    QCOMPARE(recurrence.rDates(), (QList<QDate> { QDate(2024, 1, 1), QDate(2024, 1, 3) }));
    // Goes between the two dates already held; the second, identical call must add nothing.
    recurrence.addRDate(QDate(2024, 1, 2));
    recurrence.addRDate(QDate(2024, 1, 2));
    QCOMPARE(recurrence.rDates(), (QList<QDate> { QDate(2024, 1, 1), QDate(2024, 1, 2), QDate(2024, 1, 3) }));

    recurrence.addExDate(QDate(2024, 2, 2));
    recurrence.addExDate(QDate(2024, 2, 1));
    QCOMPARE(recurrence.exDates(), (QList<QDate> { QDate(2024, 2, 1), QDate(2024, 2, 2) }));

    // Berlin is one hour ahead of UTC in February, so 02:00 there equals 01:00 UTC on the same day
    // and the last entry is a duplicate. The later insertion of 2 February must land at index 1,
    // between the two that remain.
    recurrence.setExDateTimes({ utc(2024, 2, 3, 1), utc(2024, 2, 1, 1), berlin(2024, 2, 1, 2) });
    QCOMPARE(recurrence.exDateTimes(), (QList<QDateTime> { utc(2024, 2, 1, 1), utc(2024, 2, 3, 1) }));
    recurrence.addExDateTime(utc(2024, 2, 2, 1));
    QCOMPARE(recurrence.exDateTimes().at(1), utc(2024, 2, 2, 1));
}

// A period is recorded under its start, and that start also joins the list of recurrence
// date-times. The test follows both sides: adding, looking up, replacing, and losing the periods
// when the list is set anew.
void RecurrenceTest::periods()
{
    Recurrence recurrence;
    const Period first(berlin(2024, 3, 4, 9), Duration(3600, Duration::Seconds));
    const Period second(berlin(2024, 3, 6, 9), berlin(2024, 3, 6, 12));
    recurrence.addRDateTimePeriod(first);
    recurrence.addRDateTimePeriod(second);
    recurrence.addRDateTime(berlin(2024, 3, 5, 9));

    QCOMPARE(recurrence.rDateTimes().size(), 3);
    QCOMPARE(recurrence.rDateTimePeriod(berlin(2024, 3, 4, 9)), first);
    // Looked up by instant.
    QCOMPARE(recurrence.rDateTimePeriod(utc(2024, 3, 6, 8)), second);
    // A date-time added without a period is in the list but yields an invalid Period, which is how
    // a caller tells the two kinds apart.
    QVERIFY(!recurrence.rDateTimePeriod(berlin(2024, 3, 5, 9)).isValid());

    // A period at the same start replaces the one recorded there.
    const Period replacement(berlin(2024, 3, 4, 9), berlin(2024, 3, 4, 18));
    recurrence.addRDateTimePeriod(replacement);
    // The size stays at three because the start was already listed; only the period recorded for
    // it changes, from one hour to nine.
    QCOMPARE(recurrence.rDateTimes().size(), 3);
    QCOMPARE(recurrence.rDateTimePeriod(berlin(2024, 3, 4, 9)), replacement);

    // Setting the list drops every recorded period, even when the new list equals the old one.
    // Code that wants to keep periods must add them again after calling setRDateTimes().
    recurrence.setRDateTimes(recurrence.rDateTimes());
    QVERIFY(!recurrence.rDateTimePeriod(berlin(2024, 3, 4, 9)).isValid());
    QVERIFY(!recurrence.rDateTimePeriod(berlin(2024, 3, 6, 9)).isValid());
}

void RecurrenceTest::notifications_data()
{
    QTest::addColumn<Mutation>("mutation");
    QTest::addColumn<int>("expected");

    // Captured by value in the lambdas below: they are stored in the table and run later, when
    // this local variable is gone.
    const QDateTime start = berlin(2024, 3, 1, 10);
    // The filled recurrence holds two recurrence rules and one exception rule;
    // every rule a recurrence holds tells it of its own changes too.
    QTest::newRow("setStartDateTime, same all-day flag")
        << Mutation([=](Recurrence &r) { r.setStartDateTime(start.addDays(1), false); }) << 4;
    // The start equals the one fill() set, yet the count is 8, twice the 4 of the row above: a
    // start that is set again is still reported, and the changed flag adds as many again.
    QTest::newRow("setStartDateTime, all-day changes")
        << Mutation([=](Recurrence &r) { r.setStartDateTime(start, true); }) << 8;
    QTest::newRow("setAllDay, same value") << Mutation([](Recurrence &r) { r.setAllDay(false); }) << 0;
    QTest::newRow("setRecurReadOnly") << Mutation([](Recurrence &r) { r.setRecurReadOnly(true); }) << 0;
    QTest::newRow("addRRule") << Mutation([=](Recurrence &r) { r.addRRule(dailyRule(start)); }) << 1;
    // A rule the recurrence does not hold is left alone but still causes one notification. The
    // rule lives on the stack of the lambda, so a recurrence that kept or deleted it would break
    // here.
    QTest::newRow("removeRRule of a foreign rule") << Mutation([=](Recurrence &r) {
        RecurrenceRule foreign;
        r.removeRRule(&foreign);
    }) << 1;
    QTest::newRow("setRDateTimes") << Mutation([](Recurrence &r) { r.setRDateTimes(r.rDateTimes()); }) << 1;
    QTest::newRow("setRDates, same list") << Mutation([](Recurrence &r) { r.setRDates(r.rDates()); }) << 1;
    QTest::newRow("setExDateTimes") << Mutation([](Recurrence &r) { r.setExDateTimes({}); }) << 0;
    // The two equal dates reduce to the single 5 March that fill() stored, so the new list matches
    // the held one and no notification follows. setRDates() above differs: it notifies even for an
    // equal list.
    QTest::newRow("setExDates, same list reordered") << Mutation([](Recurrence &r) {
        r.setExDates({ QDate(2024, 3, 5), QDate(2024, 3, 5) });
    }) << 0;
    QTest::newRow("setExDates, new list") << Mutation([](Recurrence &r) { r.setExDates({}); }) << 1;
    // Unlike setExDates() with an equal list, adding a date that is already there still notifies.
    QTest::newRow("addExDate present") << Mutation([](Recurrence &r) { r.addExDate(QDate(2024, 3, 5)); }) << 1;
    QTest::newRow("addExDateTime present")
        << Mutation([](Recurrence &r) { r.addExDateTime(berlin(2024, 3, 3, 10)); }) << 1;
    // With a recurrence rule already present nothing has to be created, so asking for the default
    // rule changes nothing and stays silent.
    QTest::newRow("defaultRRule(true) with a rule") << Mutation([](Recurrence &r) { r.defaultRRule(true); }) << 0;
    QTest::newRow("unsetRecurs") << Mutation([](Recurrence &r) { r.unsetRecurs(); }) << 1;
    QTest::newRow("clear") << Mutation([](Recurrence &r) { r.clear(); }) << 1;
    QTest::newRow("shiftTimes") << Mutation([](Recurrence &r) {
        r.shiftTimes(berlinZone(), QTimeZone("Europe/Lisbon"));
    }) << 3; // each rule reports its own shift, the recurrence itself does not
}

void RecurrenceTest::notifications()
{
    QFETCH(Mutation, mutation);
    QFETCH(int, expected);

    Recurrence recurrence;
    fill(recurrence);
    // Attached after fill(), whose own notifications would otherwise be counted.
    RecurrenceRecorder recorder(&recurrence);
    mutation(recurrence);
    QCOMPARE(recorder.count, expected);
    // With no notification the recorder has no recurrence to report, so the sender is compared
    // only when one was expected.
    if (expected > 0) {
        QCOMPARE(recorder.last, &recurrence);
    }
}

void RecurrenceTest::readOnlyRefusesChanges_data()
{
    QTest::addColumn<Mutation>("mutation");

    const QDateTime start = berlin(2024, 3, 1, 10);
    QTest::newRow("setStartDateTime") << Mutation([=](Recurrence &r) { r.setStartDateTime(start.addDays(1), true); });
    QTest::newRow("setAllDay") << Mutation([](Recurrence &r) { r.setAllDay(true); });
    // The rule pointers in these rows are looked up inside the lambda, because the recurrence they
    // belong to is built only when the test runs.
    QTest::newRow("removeRRule") << Mutation([](Recurrence &r) { r.removeRRule(r.rRules().first()); });
    QTest::newRow("removeExRule") << Mutation([](Recurrence &r) { r.removeExRule(r.exRules().first()); });
    QTest::newRow("deleteRRule") << Mutation([](Recurrence &r) { r.deleteRRule(r.rRules().first()); });
    QTest::newRow("deleteExRule") << Mutation([](Recurrence &r) { r.deleteExRule(r.exRules().first()); });
    QTest::newRow("setRDateTimes") << Mutation([](Recurrence &r) { r.setRDateTimes({}); });
    QTest::newRow("addRDateTime") << Mutation([](Recurrence &r) { r.addRDateTime(berlin(2025, 1, 1, 1)); });
    QTest::newRow("addRDateTimePeriod") << Mutation(
        [](Recurrence &r) { r.addRDateTimePeriod(Period(berlin(2025, 1, 1, 1), berlin(2025, 1, 1, 2))); });
    QTest::newRow("setRDates") << Mutation([](Recurrence &r) { r.setRDates({}); });
    QTest::newRow("addRDate") << Mutation([](Recurrence &r) { r.addRDate(QDate(2025, 1, 1)); });
    QTest::newRow("setExDateTimes") << Mutation([](Recurrence &r) { r.setExDateTimes({}); });
    QTest::newRow("addExDateTime") << Mutation([](Recurrence &r) { r.addExDateTime(berlin(2025, 1, 1, 1)); });
    QTest::newRow("setExDates") << Mutation([](Recurrence &r) { r.setExDates({}); });
    QTest::newRow("addExDate") << Mutation([](Recurrence &r) { r.addExDate(QDate(2025, 1, 1)); });
    QTest::newRow("unsetRecurs") << Mutation([](Recurrence &r) { r.unsetRecurs(); });
    QTest::newRow("clear") << Mutation([](Recurrence &r) { r.clear(); });
    QTest::newRow("shiftTimes") << Mutation([](Recurrence &r) { r.shiftTimes(berlinZone(), QTimeZone::utc()); });
}

void RecurrenceTest::readOnlyRefusesChanges()
{
    QFETCH(Mutation, mutation);

    Recurrence recurrence;
    // Filling must come before the flag is set, since a read-only recurrence would refuse all of
    // it.
    fill(recurrence);
    recurrence.setRecurReadOnly(true);
    // Copied after the flag is set: equality takes the flag into account, so a copy made earlier
    // would differ even when nothing was changed.
    const Recurrence before(recurrence);
    // Equality compares rules by content. The list of pointers also shows that the very same rule
    // objects are still held in the same order, and not replaced by equal ones.
    const QList<RecurrenceRule *> rules = recurrence.rRules() + recurrence.exRules();
    RecurrenceRecorder recorder(&recurrence);

    mutation(recurrence);
    QCOMPARE(recorder.count, 0);
    QVERIFY(recurrence == before);
    QCOMPARE(recurrence.rRules() + recurrence.exRules(), rules);
}

// A refused add must not take ownership. The rule here is a stack object, so a recurrence that
// kept it would later delete memory that never came from new.
void RecurrenceTest::readOnlyLeavesRuleWithCaller()
{
    Recurrence recurrence;
    recurrence.setRecurReadOnly(true);
    RecurrenceRecorder recorder(&recurrence);
    RecurrenceRule rule; // the caller still owns it: deleted at the end of this scope
    recurrence.addRRule(&rule);
    recurrence.addExRule(&rule);
    QVERIFY(recurrence.rRules().isEmpty());
    QVERIFY(recurrence.exRules().isEmpty());
    // Even with true, which asks for a rule to be created, a read-only recurrence returns null, so
    // callers have to check the result.
    QVERIFY(!recurrence.defaultRRule(true));
    QVERIFY(!recurrence.defaultRRuleConst());
    recurrence.addRRule(nullptr);
    QCOMPARE(recorder.count, 0);
}

void RecurrenceTest::startAndAllDayReachRules()
{
    Recurrence recurrence;
    auto *rule = new RecurrenceRule();
    auto *exRule = new RecurrenceRule();
    // The flag is set before the rules are added, so this shows that adding a rule passes the
    // current flag on to it. Further down, setStartDateTime() shows the same for rules already
    // held.
    recurrence.setAllDay(true);
    recurrence.addRRule(rule);
    recurrence.addExRule(exRule);
    QVERIFY(rule->allDay());
    QVERIFY(exRule->allDay());

    const QDateTime start = berlin(2024, 6, 1, 0);
    recurrence.setStartDateTime(start, false);
    QCOMPARE(recurrence.startDateTime(), start);
    // Midnight on 1 June in Berlin is 22:00 UTC on 31 May, so the date must be taken in the
    // start's own zone and not in UTC.
    QCOMPARE(recurrence.startDate(), QDate(2024, 6, 1));
    QVERIFY(!recurrence.allDay());
    QVERIFY(!rule->allDay());
    QVERIFY(!exRule->allDay());
    // Uses identical() because comparing two QDateTime values with == looks only at the instant
    // and would not notice a changed zone.
    QVERIFY(identical(rule->startDt(), start));
    QVERIFY(identical(exRule->startDt(), start));

    // A default rule made on demand starts with the recurrence.
    Recurrence other;
    other.setStartDateTime(start, true);
    RecurrenceRule *created = other.defaultRRule(true);
    QVERIFY(created);
    QCOMPARE(other.defaultRRuleConst(), created);
    QVERIFY(identical(created->startDt(), start));
    QVERIFY(created->allDay());
    // A second request returns the same rule instead of adding another.
    QCOMPARE(other.defaultRRule(true), created);
}

void RecurrenceTest::ruleChangesNotify()
{
    Recurrence recurrence;
    RecurrenceRecorder recorder(&recurrence);
    RecurrenceRecorder second(&recurrence);
    // The recorder registered itself when it was constructed. If this second registration took
    // effect, the count after the two additions below would be 4 instead of 2.
    recurrence.addObserver(&recorder); // registered once only
    recurrence.addRRule(new RecurrenceRule());
    recurrence.addExRule(new RecurrenceRule());
    QCOMPARE(recorder.count, 2);
    recurrence.rRules().first()->setFrequency(4);
    recurrence.exRules().first()->setFrequency(4);
    QCOMPARE(recorder.count, 4);
    QCOMPARE(second.count, 4);

    // Removing one observer must leave the other in place: the next change raises the first count
    // to 5 while the second stays at 4.
    recurrence.removeObserver(&second);
    recurrence.addRDate(QDate(2024, 1, 1));
    QCOMPARE(recorder.count, 5);
    QCOMPARE(second.count, 4);
}

void RecurrenceTest::copyHasOwnRules()
{
    Recurrence original;
    fill(original);
    RecurrenceRecorder originalRecorder(&original);
    // Computes the cached legacy type before the copy is made, so that copying and comparing also
    // run with that cache filled.
    original.recurrenceType();

    Recurrence copy(original);
    RecurrenceRecorder copyRecorder(&copy);
    QVERIFY(copy == original);
    QCOMPARE(copy.rRules().size(), 2);
    QCOMPARE(copy.exRules().size(), 1);
    for (int i = 0; i < 2; ++i) {
        // The pointers must differ while the rules compare equal: a shared pointer would be
        // deleted by both recurrences and would report its changes to the wrong one.
        QVERIFY(copy.rRules().at(i) != original.rRules().at(i));
        QVERIFY(*copy.rRules().at(i) == *original.rRules().at(i));
    }
    QVERIFY(copy.exRules().first() != original.exRules().first());
    QCOMPARE(copy.rDateTimePeriod(berlin(2024, 3, 4, 9)), original.rDateTimePeriod(berlin(2024, 3, 4, 9)));

    // The change must reach the copy's observers only. A count on the original would mean that the
    // copied rule still reported to the recurrence it was copied from.
    copy.rRules().at(1)->setFrequency(9);
    QCOMPARE(copyRecorder.count, 1);
    QCOMPARE(originalRecorder.count, 0);
    QVERIFY(copy != original);
}

void RecurrenceTest::assignmentKeepsObservers()
{
    Recurrence source;
    fill(source);
    RecurrenceRecorder sourceRecorder(&source);

    Recurrence target;
    // Gives the target rules of its own, so the assignment has old rules of both kinds to release
    // as well as new ones to copy.
    target.addRRule(dailyRule(berlin(2020, 1, 1, 1)));
    target.addExRule(dailyRule(berlin(2020, 1, 1, 1)));
    RecurrenceRecorder targetRecorder(&target);

    target = source;
    // Assignment replaces the content without notifying, but the target's observers stay attached,
    // as the two later changes show. The source's observers are not taken over.
    QCOMPARE(targetRecorder.count, 0);
    QVERIFY(target == source);
    QVERIFY(target.rRules().first() != source.rRules().first());

    target.rRules().first()->setFrequency(5);
    target.addRDate(QDate(2030, 1, 1));
    QCOMPARE(targetRecorder.count, 2);
    QCOMPARE(sourceRecorder.count, 0);

    // Self-assignment: releasing the old rules before copying would read rules that were just
    // deleted.
    target = target;
    QCOMPARE(target.rRules().size(), 2);
    // Both are destroyed at the end: each rule is deleted once.
}

void RecurrenceTest::equality()
{
    Recurrence a;
    fill(a);
    Recurrence b(a);
    // One side has an observer and the other has none; observers do not take part in equality.
    RecurrenceRecorder recorder(&b);
    a.recurrenceType(); // only a has a computed legacy type
    QVERIFY(a == b);

    b.setStartDateTime(a.startDateTime().toUTC(), false); // same instant, other zone
    QVERIFY(a != b);

    Recurrence c(a);
    // Same start as a period already held but ending at 13:00 instead of 12:00. The date-time
    // lists stay equal, so only the recorded period can make the difference.
    c.addRDateTimePeriod(Period(berlin(2024, 3, 6, 9), berlin(2024, 3, 6, 13)));
    QVERIFY(a != c);

    Recurrence e(a);
    e.exRules().first()->setFrequency(8);
    QVERIFY(a != e);

    Recurrence f(a);
    f.setRecurReadOnly(true);
    QVERIFY(a != f);

    Recurrence g(a);
    RecurrenceRule *removed = g.rRules().first();
    g.removeRRule(removed); // given back to the caller
    QVERIFY(a != g);
    // removeRRule() handed the rule back, so neither recurrence will delete it.
    delete removed;
}

void RecurrenceTest::recurs()
{
    Recurrence recurrence;
    // Exceptions only take occurrences away, so a recurrence with nothing but exception dates,
    // date-times and rules does not recur. Afterwards each positive source is tried on its own,
    // with the previous one emptied first.
    recurrence.addExDate(QDate(2024, 1, 1));
    recurrence.addExDateTime(berlin(2024, 1, 2, 1));
    recurrence.addExRule(new RecurrenceRule());
    QVERIFY(!recurrence.recurs());
    recurrence.addRDate(QDate(2024, 1, 3));
    QVERIFY(recurrence.recurs());
    recurrence.setRDates({});
    recurrence.addRDateTime(berlin(2024, 1, 3, 1));
    QVERIFY(recurrence.recurs());
    recurrence.setRDateTimes({});
    recurrence.addRRule(new RecurrenceRule());
    QVERIFY(recurrence.recurs());
}

void RecurrenceTest::removeGivesRuleBack()
{
    Recurrence recurrence;
    RecurrenceRecorder recorder(&recurrence);
    auto *rule = new RecurrenceRule();
    recurrence.addRRule(rule);
    recurrence.removeRRule(rule);
    QVERIFY(recurrence.rRules().isEmpty());
    QCOMPARE(recorder.count, 2);

    // No longer observed: its changes do not reach the recurrence.
    rule->setFrequency(3);
    // Still 2, for the add and the remove. A rule that kept its observer would also call into the
    // recurrence after that recurrence was gone.
    QCOMPARE(recorder.count, 2);
    delete rule;

    auto *exRule = new RecurrenceRule();
    recurrence.addExRule(exRule);
    recurrence.removeExRule(exRule);
    QVERIFY(recurrence.exRules().isEmpty());
    exRule->setFrequency(3);
    QCOMPARE(recorder.count, 4);
    delete exRule;
}

// Deleting a rule the list does not hold must leave it alone: deleting it
// would free another owner's rule and leave that owner with a dangling pointer.
void RecurrenceTest::deleteOnlyHeldRule()
{
    // Each recurrence owns its rules and deletes them at the end of the test, so a foreign rule
    // deleted by mistake would be freed twice.
    Recurrence first;
    Recurrence second;
    first.addRRule(new RecurrenceRule());
    first.addExRule(new RecurrenceRule());
    second.addRRule(new RecurrenceRule());
    RecurrenceRecorder recorder(&second);

    RecurrenceRule *foreign = first.rRules().first();
    second.deleteRRule(foreign);
    second.deleteExRule(first.exRules().first());
    QCOMPARE(second.rRules().size(), 1);
    QCOMPARE(first.rRules().first(), foreign);
    foreign->setFrequency(2); // still alive
    QCOMPARE(foreign->frequency(), 2);
    // Both refused deletions notify although nothing was removed. The frequency change on the
    // foreign rule reaches only the first recurrence and adds nothing here.
    QCOMPARE(recorder.count, 2);

    // A recurrence rule is not an exception rule.
    RecurrenceRule *own = second.rRules().first();
    second.deleteExRule(own);
    QCOMPARE(second.rRules(), QList<RecurrenceRule *> { own });

    second.deleteRRule(own);
    QVERIFY(second.rRules().isEmpty());
    // Deleting null must be harmless.
    second.deleteRRule(nullptr);
    // Destroying both recurrences deletes each remaining rule once.
}

// A rule may sit in only one list, and only once: a second entry would be deleted twice on
// destruction and would report each change twice.
void RecurrenceTest::refusesRuleHeldTwice()
{
    Recurrence recurrence;
    RecurrenceRecorder recorder(&recurrence);
    auto *rule = new RecurrenceRule();
    recurrence.addRRule(rule);
    recurrence.addRRule(rule);
    recurrence.addExRule(rule);
    QCOMPARE(recurrence.rRules(), QList<RecurrenceRule *> { rule });
    QVERIFY(recurrence.exRules().isEmpty());
    QCOMPARE(recorder.count, 1);

    rule->setFrequency(2);
    QCOMPARE(recorder.count, 2); // observed once
    recurrence.deleteRRule(rule);
    QVERIFY(recurrence.rRules().isEmpty());
}

void RecurrenceTest::unsetRecursAndClear()
{
    Recurrence recurrence;
    fill(recurrence);
    recurrence.setAllDay(true);
    const QDateTime start = recurrence.startDateTime();

    // Removes the recurrence rules only. The exception rule, the three date-times and the
    // exception date stay, so the recurrence can still have occurrences.
    recurrence.unsetRecurs();
    QVERIFY(recurrence.rRules().isEmpty());
    QCOMPARE(recurrence.exRules().size(), 1);
    QCOMPARE(recurrence.rDateTimes().size(), 3);
    QCOMPARE(recurrence.exDates().size(), 1);

    // unsetRecurs() left no recurrence rule, so one is added to give clear() something of that
    // kind to remove.
    recurrence.addRRule(new RecurrenceRule());
    recurrence.clear();
    QVERIFY(recurrence.rRules().isEmpty());
    QVERIFY(recurrence.exRules().isEmpty());
    QVERIFY(recurrence.rDateTimes().isEmpty());
    QVERIFY(recurrence.rDates().isEmpty());
    QVERIFY(recurrence.exDateTimes().isEmpty());
    QVERIFY(recurrence.exDates().isEmpty());
    QVERIFY(!recurrence.rDateTimePeriod(berlin(2024, 3, 4, 9)).isValid());
    // clear() empties the lists, rules and periods but keeps the start, including its zone, and
    // the all-day flag.
    QVERIFY(identical(recurrence.startDateTime(), start));
    QVERIFY(recurrence.allDay());
}

void RecurrenceTest::dump()
{
    Recurrence recurrence;
    fill(recurrence);
    // Created after fill(), just before the call, so that the captured lines come from dump().
    LogCapture capture;
    recurrence.dump();
    const QStringList lines = capture.texts(QtDebugMsg);
    QVERIFY(lines.contains(QStringLiteral("  -) 2 RRULEs:")));
    QCOMPARE(lines.count(QStringLiteral("    -) RecurrenceRule: ")), 2);
    QVERIFY(lines.contains(QStringLiteral("  -) 1 EXRULEs:")));
    QVERIFY(lines.contains(QStringLiteral("    -) ExceptionRule :")));
    QVERIFY(lines.contains(QStringLiteral("  -) 1 Recurrence Dates:")));
    QVERIFY(lines.contains(QStringLiteral("  -) 3 Recurrence Date/Times:")));
    QVERIFY(lines.contains(QStringLiteral("  -) 1 Exceptions Dates:")));
    QVERIFY(lines.contains(QStringLiteral("  -) 1 Exception Date/Times:")));
    QVERIFY(lines.contains(QStringLiteral("     QDate(\"2024-03-09\")")));
}

static QByteArray recurrenceBytes(const Recurrence &recurrence)
{
    return streamBytes(&recurrence);
}

// Returns the stream status, so a test can tell a refused image from one that loaded, apart from
// what the target holds afterwards.
static QDataStream::Status readInto(const QByteArray &bytes, Recurrence &recurrence)
{
    Recurrence *target = &recurrence;
    return readStreamBytes(bytes, target);
}

void RecurrenceTest::streamRoundTrip()
{
    Recurrence written;
    fill(written);
    // Moves the flag away from its default, so that losing it on the way would show up as a
    // difference. The next call fills the cached legacy type for the same image.
    written.setAllDay(true);
    written.recurrenceType();

    Recurrence read;
    QCOMPARE(readInto(recurrenceBytes(written), read), QDataStream::Ok);
    QVERIFY(read == written);
    QCOMPARE(read.rDateTimes(), written.rDateTimes());
    QCOMPARE(read.rDateTimes().size(), 3);
    QCOMPARE(read.rDateTimePeriod(berlin(2024, 3, 4, 9)), written.rDateTimePeriod(berlin(2024, 3, 4, 9)));
    QCOMPARE(read.rDateTimePeriod(berlin(2024, 3, 6, 9)), written.rDateTimePeriod(berlin(2024, 3, 6, 9)));
    QCOMPARE(read.recurrenceType(), written.recurrenceType());
    QCOMPARE(read.rRules().size(), 2);

    // The rules read are observed by the recurrence.
    RecurrenceRecorder recorder(&read);
    read.rRules().first()->setFrequency(11);
    read.exRules().first()->setFrequency(11);
    QCOMPARE(recorder.count, 2);

    // Null pointers read and write nothing.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << static_cast<const Recurrence *>(nullptr);
    QVERIFY(bytes.isEmpty());
    QDataStream in(recurrenceBytes(written));
    in >> static_cast<Recurrence *>(nullptr);
    // The stream holds a complete image, yet its position stays at 0: a null target does not skip
    // the image, so a caller cannot go on with whatever follows it.
    QCOMPARE(in.device()->pos(), qint64(0));
}

// Pins the order of the fields byte by byte, since stored data depends on it. Exception rules come
// before recurrence rules, and both counts precede the first rule. The rules have frequencies 2
// and 1, so writing them in the wrong order would change the bytes.
void RecurrenceTest::streamLayout()
{
    Recurrence recurrence;
    const QDateTime start = utc(2024, 1, 1, 9);
    recurrence.setStartDateTime(start, false);
    recurrence.addRDateTimePeriod(Period(utc(2024, 1, 2, 9), utc(2024, 1, 2, 10)));
    recurrence.addRDate(QDate(2024, 1, 5));
    recurrence.addExDate(QDate(2024, 1, 6));
    recurrence.addExDateTime(utc(2024, 1, 3, 9));
    recurrence.addExRule(dailyRule(start, 2));
    recurrence.addRRule(dailyRule(start, 1));

    QByteArray expected;
    QDataStream out(&expected, QIODevice::WriteOnly);
    out.setVersion(TestStreamVersion);
    serializeDateTimeList(out, { utc(2024, 1, 2, 9) });
    // The period table is a count followed by pairs of key and period; the key repeats the start
    // that the list before it already contains.
    out << qint32(1) << utc(2024, 1, 2, 9) << Period(utc(2024, 1, 2, 9), utc(2024, 1, 2, 10));
    serializeDateTimeList(out, { utc(2024, 1, 3, 9) });
    out << QList<QDate> { QDate(2024, 1, 5) };
    serializeQDateTimeAsHorolog(out, start);
    out << qint16(255) << false << false;
    out << QList<QDate> { QDate(2024, 1, 6) };
    out << qint32(1) << qint32(1);
    out << static_cast<const RecurrenceRule *>(recurrence.exRules().first());
    out << static_cast<const RecurrenceRule *>(recurrence.rRules().first());

    QCOMPARE(recurrenceBytes(recurrence), expected);
}

void RecurrenceTest::streamKeysUseQtEncoding_data()
{
    QTest::addColumn<QDateTime>("key");
    QTest::newRow("named zone") << berlin(2024, 7, 1, 9);
    QTest::newRow("UTC") << utc(2024, 7, 1, 9);
    // Minus 16200 seconds is an offset of minus 4:30, so an encoding that kept only whole hours
    // would fail.
    QTest::newRow("offset") << QDateTime(QDate(2024, 7, 1), QTime(9, 0), Qt::OffsetFromUTC, -16200);
    QTest::newRow("local") << QDateTime(QDate(2024, 7, 1), QTime(9, 0), Qt::LocalTime);
}

void RecurrenceTest::streamKeysUseQtEncoding()
{
    QFETCH(QDateTime, key);

    Recurrence recurrence;
    const Period period(key, Duration(600, Duration::Seconds));
    recurrence.addRDateTimePeriod(period);
    const QByteArray bytes = recurrenceBytes(recurrence);

    // Written exactly as Qt writes a date-time.
    QDataStream in(bytes);
    in.setVersion(TestStreamVersion);
    QList<QDateTime> list;
    // The period's start was written in the date-time list too, so that list has to be read past
    // before the period table begins.
    deserializeDateTimeList(in, list);
    qint32 count = 0;
    QDateTime qtKey;
    in >> count >> qtKey;
    QCOMPARE(count, 1);
    QVERIFY(identical(qtKey, key));

    // And read back into the same zone.
    Recurrence read;
    QCOMPARE(readInto(bytes, read), QDataStream::Ok);
    QVERIFY(read == recurrence);
}

void RecurrenceTest::qtDateTimeReader_data()
{
    // Reuses the rows above and adds time zones made from an offset, plus a null date-time.
    streamKeysUseQtEncoding_data();
    QTest::newRow("offset zone") << QDateTime(QDate(2024, 7, 1), QTime(9, 0), QTimeZone(7200));
    QTest::newRow("offset zone with a known id") << QDateTime(QDate(2024, 7, 1), QTime(9, 0), QTimeZone("UTC+03:00"));
    QTest::newRow("null") << QDateTime();
}

void RecurrenceTest::qtDateTimeReader()
{
    QFETCH(QDateTime, key);

    for (const QDataStream::Version version : { QDataStream::Qt_5_0, QDataStream::Qt_5_2, TestStreamVersion }) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(version);
        // The number 77 is a marker after the date-time. Reading it back shows that the reader
        // consumed exactly the bytes of the date-time, no more and no fewer.
        out << key << qint32(77);
        QDataStream in(bytes);
        in.setVersion(version);
        const QDateTime read = readQtDateTime(in);
        qint32 after = 0;
        in >> after;
        QCOMPARE(after, qint32(77));
        QCOMPARE(read, key);
        // For Qt_5_0 only the instant has to survive; from Qt_5_2 on the zone or offset must come
        // back as well.
        if (version >= QDataStream::Qt_5_2) {
            QVERIFY(identical(read, key));
        }
    }

    // Older encodings lose zones and offsets; the reader gives what Qt's own
    // reader gives for what Qt wrote.
    for (const QDataStream::Version version :
        { QDataStream::Qt_3_3, QDataStream::Qt_4_0, QDataStream::Qt_4_6, QDataStream::Qt_5_0, QDataStream::Qt_5_1 }) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(version);
        out << key << qint32(77);
        QDataStream qtIn(bytes);
        qtIn.setVersion(version);
        QDateTime qtRead;
        qtIn >> qtRead;
        QDataStream in(bytes);
        in.setVersion(version);
        const QDateTime read = readQtDateTime(in);
        qint32 after = 0;
        in >> after;
        QCOMPARE(after, qint32(77));
        QVERIFY2(identical(read, qtRead), qPrintable(QString::number(version)));
    }
}

// The time-spec number of a damaged image is not handed to QDateTime
// unchecked (Qt's own reader crashes on some): the date-time reads as local
// time and the rest of the image from the right place.
void RecurrenceTest::qtDateTimeReaderOddSpecs_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("spec");
    // The value is written as a qint8, so -128 and 127 are the ends of its range. Six values in
    // four stream versions give 24 rows, each with its own name.
    for (const int spec : { -128, -2, 5, 7, 100, 127 }) {
        for (const QDataStream::Version version :
            { QDataStream::Qt_4_0, QDataStream::Qt_5_0, QDataStream::Qt_5_1, QDataStream::Qt_5_15 }) {
            QTest::addRow("version %d, spec %d", int(version), spec) << int(version) << spec;
        }
    }
}

void RecurrenceTest::qtDateTimeReaderOddSpecs()
{
    QFETCH(int, version);
    QFETCH(int, spec);

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(version);
    // Writes date, time and spec separately, because a QDateTime cannot be made to write a spec
    // number it does not know.
    out << QDate(2024, 7, 1) << QTime(9, 0) << qint8(spec) << qint32(77);
    QDataStream in(bytes);
    in.setVersion(version);
    const QDateTime read = readQtDateTime(in);
    qint32 after = 0;
    in >> after;
    // The odd number is tolerated instead of reported as an error, so reading goes on and the
    // marker still follows in its place.
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(after, qint32(77));
    QVERIFY(read.isValid());
    QCOMPARE(read.timeSpec(), Qt::LocalTime);
}

void RecurrenceTest::streamReplacesRulesSilently()
{
    Recurrence source;
    source.addRRule(dailyRule(berlin(2024, 1, 1, 1)));
    const QByteArray bytes = recurrenceBytes(source);

    Recurrence target;
    fill(target);
    // Loading is not refused by the read-only flag, unlike the setters. It replaces everything,
    // the flag included, and notifies nobody.
    target.setRecurReadOnly(true);
    RecurrenceRecorder recorder(&target);
    QCOMPARE(readInto(bytes, target), QDataStream::Ok);
    QCOMPARE(recorder.count, 0);
    QVERIFY(target == source); // the read-only flag came from the image as well
    QCOMPARE(target.rRules().size(), 1);
    QVERIFY(target.exRules().isEmpty());
    // The rules target held before were deleted (the sanitizer build checks for leaks).
}

// A damaged (here: cut short) image must neither crash nor leave a
// half-replaced recurrence: the target keeps what it had.
void RecurrenceTest::streamTruncated()
{
    Recurrence source;
    fill(source);
    const QByteArray bytes = recurrenceBytes(source);

    Recurrence pristine;
    pristine.addRDate(QDate(2000, 1, 1));
    // Gives the target a rule as well, so a read that gave up after deleting or replacing the old
    // rules would be noticed.
    pristine.addRRule(new RecurrenceRule());
    // Cuts the image at every possible length, from empty to one byte short, so each field is
    // interrupted at each of its bytes. Every round starts from a new copy, so one failure cannot
    // hide another.
    for (int length = 0; length < bytes.size(); ++length) {
        Recurrence target(pristine);
        const QDataStream::Status status = readInto(bytes.left(length), target);
        QVERIFY2(status != QDataStream::Ok, qPrintable(QString::number(length)));
        QVERIFY2(target == pristine, qPrintable(QString::number(length)));
    }
}

void RecurrenceTest::streamHugeCounts_data()
{
    QTest::addColumn<int>("item");
    // Which count of the image is replaced by a huge value.
    QTest::newRow("recurrence date-times") << 0;
    QTest::newRow("period table") << 1;
    QTest::newRow("exception date-times") << 2;
    QTest::newRow("recurrence dates") << 3;
    QTest::newRow("exception dates") << 4;
    QTest::newRow("exception rules") << 5;
    QTest::newRow("recurrence rules") << 6;
}

void RecurrenceTest::streamHugeCounts()
{
    QFETCH(int, item);
    // The largest qint32. Reserving memory for that many entries before reading them would ask for
    // gigabytes, so the count cannot be trusted until the entries have been read.
    const qint32 huge = 0x7fffffff;
    // Exactly one count is huge and the rest are zero. For item 2 the reader passes two empty
    // tables and meets the huge count at the exception date-times.
    const qint32 counts[7] = { item == 0 ? huge : 0, item == 1 ? huge : 0, item == 2 ? huge : 0, item == 3 ? huge : 0,
        item == 4 ? huge : 0, item == 5 ? huge : 0, item == 6 ? huge : 0 };

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(TestStreamVersion);
    // An empty list is written as just its count, so plain numbers can stand in for whole lists
    // here. The order is the one streamLayout() checks.
    out << counts[0] << counts[1] << counts[2] << counts[3];
    serializeQDateTimeAsHorolog(out, utc(2024, 1, 1, 1));
    out << qint16(255) << false << false << counts[4] << counts[5] << counts[6];
    // Lets the reader find some bytes for the first entries, so it has to cope with running out in
    // the middle and not only right after the count.
    out << QByteArray(64, '\x01'); // some data after the counts

    Recurrence target;
    target.addRDate(QDate(2000, 1, 1));
    const Recurrence before(target);
    QVERIFY(readInto(bytes, target) != QDataStream::Ok);
    QVERIFY(target == before);
}

void RecurrenceTest::streamRestoresOrder()
{
    // An image whose lists are out of order and hold duplicates.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(TestStreamVersion);
    // Three entries with 3 January twice, so two must remain, in ascending order. Lookups and
    // insertions rely on sorted lists, so loading has to restore that order itself.
    serializeDateTimeList(out, { utc(2024, 1, 3, 1), utc(2024, 1, 1, 1), utc(2024, 1, 3, 1) });
    out << qint32(0);
    serializeDateTimeList(out, { utc(2024, 2, 3, 1), utc(2024, 2, 1, 1) });
    out << QList<QDate> { QDate(2024, 3, 3), QDate(2024, 3, 1), QDate(2024, 3, 1) };
    serializeQDateTimeAsHorolog(out, utc(2024, 1, 1, 1));
    out << qint16(1234) << false << false;
    out << QList<QDate> { QDate(2024, 4, 3), QDate(2024, 4, 1) };
    out << qint32(0) << qint32(0);

    Recurrence read;
    QCOMPARE(readInto(bytes, read), QDataStream::Ok);
    QCOMPARE(read.rDateTimes(), (QList<QDateTime> { utc(2024, 1, 1, 1), utc(2024, 1, 3, 1) }));
    QCOMPARE(read.exDateTimes(), (QList<QDateTime> { utc(2024, 2, 1, 1), utc(2024, 2, 3, 1) }));
    QCOMPARE(read.rDates(), (QList<QDate> { QDate(2024, 3, 1), QDate(2024, 3, 3) }));
    QCOMPARE(read.exDates(), (QList<QDate> { QDate(2024, 4, 1), QDate(2024, 4, 3) }));
    // A cached legacy type outside the known values is recomputed.
    QCOMPARE(read.recurrenceType(), ushort(0));
}

void RecurrenceTest::streamUnknownKeyZone()
{
    // A period key naming a zone the system does not know is refused without
    // consulting the zone database (a key in an invalid zone could not be
    // written back), and the target keeps what it held.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(TestStreamVersion);
    serializeDateTimeList(out, {});
    // The key is written by hand in Qt's layout for a date-time in a named zone: date, time, spec,
    // then the zone id. A valid period follows, so the zone id is the only thing wrong with the
    // entry.
    out << qint32(1) << QDate(2024, 1, 1) << QTime(1, 0) << qint8(Qt::TimeZone) << QStringLiteral("../../../etc/passwd")
        << Period(utc(2024, 1, 1, 1), utc(2024, 1, 1, 2));
    serializeDateTimeList(out, {});
    out << QList<QDate>();
    serializeQDateTimeAsHorolog(out, utc(2024, 1, 1, 1));
    out << qint16(255) << true << false << QList<QDate> { QDate(2024, 5, 5) } << qint32(0) << qint32(0);

    Recurrence read;
    read.addRDate(QDate(2000, 1, 1));
    const Recurrence before(read);
    // The exact status matters here: the bytes are complete, so the failure must be reported as
    // corrupt data and not as a stream that ended early.
    QCOMPARE(readInto(bytes, read), QDataStream::ReadCorruptData);
    QVERIFY(read == before);
}

TEMPORA_TEST_MAIN_TZ(RecurrenceTest, "Europe/Berlin")

#include "tst_recurrence.moc"
