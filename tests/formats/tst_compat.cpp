/*
 * Tests the fix-ups applied to calendars written by older or differing producers.
 * Compat::forProduct() chooses an object by product id, and wraps it in CompatPre410 for some
 * producers when the second argument is empty; the factory tests check that choice by exact class.
 * The other tests build an event, run one fix-up on it directly and compare the changed fields.
 * Most also run a neutral or later class on similar data, to show where a fix-up stops applying.
 * Start times are in Berlin time, which is the process time zone as well.
 */
#include "formats/ical/compat_p.h"

#include "common/logcapture.h"
#include "common/testmain.h"

#include <tempora/alarm.h>
#include <tempora/event.h>
#include <tempora/recurrence.h>
#include <tempora/recurrencerule.h>

#include <QBitArray>

#include <limits>
#include <memory>
#include <typeinfo>

using namespace Tempora;

class CompatTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void factory_data();
    void factory();
    void factoryDebugMessages();
    void decoratorForwards();
    void decoratorWithoutObject();
    void priorities_data();
    void priorities();
    void summary_data();
    void summary();
    void allDayEndDate();
    void legacyFlag();
    void startFix();
    void countFix();
    void periodCount_data();
    void periodCount();
    void periodCountHostile_data();
    void periodCountHostile();
    void yearDays_data();
    void yearDays();
    void alarmSigns();
    void createdFromStamp();
};

using CompatPtr = std::unique_ptr<Compat>;

// Compares exact dynamic types, which a dynamic_cast would not do: it would also accept a derived
// class where its base is asked for. A class not listed gives "unknown", so it fails a comparison
// instead of passing as a known one.
static QString className(const Compat &compat)
{
    const std::type_info &type = typeid(compat);
    if (type == typeid(CompatPre35))
        return QStringLiteral("CompatPre35");
    if (type == typeid(CompatPre34))
        return QStringLiteral("CompatPre34");
    if (type == typeid(CompatPre32))
        return QStringLiteral("CompatPre32");
    if (type == typeid(CompatPre31))
        return QStringLiteral("CompatPre31");
    if (type == typeid(Compat32PrereleaseVersions))
        return QStringLiteral("Compat32PrereleaseVersions");
    if (type == typeid(CompatOutlook9))
        return QStringLiteral("CompatOutlook9");
    if (type == typeid(CompatPre410))
        return QStringLiteral("CompatPre410");
    if (type == typeid(CompatDecorator))
        return QStringLiteral("CompatDecorator");
    if (type == typeid(Compat))
        return QStringLiteral("Compat");
    return QStringLiteral("unknown");
}

// An Event stands in for every kind of incidence here, since the fix-ups take the base type.
static QSharedPointer<Event> incidenceAt(const QDateTime &start)
{
    QSharedPointer<Event> incidence(new Event);
    incidence->setDtStart(start);
    return incidence;
}

// The default hour of 10 lies well inside the day, so a start is later than midnight of its own
// date. The count conversion depends on that difference.
static QDateTime berlin(int year, int month, int day, int hour = 10)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone("Europe/Berlin"));
}

// The rows pin the version limits: below 3.1 gives CompatPre31, 3.1 gives CompatPre32, 3.2 to
// 3.3.9 give CompatPre34, 3.4.99 gives CompatPre35, and 3.5 or later the neutral class. The last
// column says whether an empty second argument leads to a CompatPre410 wrapper. That is decided
// apart from the fix-up class: some rows expect a wrapper around a neutral object.
void CompatTest::factory_data()
{
    QTest::addColumn<QString>("productId");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("wrappedWithoutVersion");

    const QString prefix = QStringLiteral("-//K Desktop Environment//NONSGML ");
    QTest::newRow("3.0.5") << prefix + QStringLiteral("Daybrook 3.0.5//EN") << QStringLiteral("CompatPre31") << true;
    QTest::newRow("3.1, slash ends the version")
        << prefix + QStringLiteral("Daybrook 3.1//EN") << QStringLiteral("CompatPre32") << true;
    QTest::newRow("3.2 pre") << prefix + QStringLiteral("Daybrook 3.2 pre//EN")
                             << QStringLiteral("Compat32PrereleaseVersions") << true;
    QTest::newRow("3.2") << prefix + QStringLiteral("Daybrook 3.2//EN") << QStringLiteral("CompatPre34") << true;
    QTest::newRow("3.2 beta") << prefix + QStringLiteral("Daybrook 3.2 beta//EN") << QStringLiteral("CompatPre34")
                              << true;
    // Only the whole word "pre" after the version selects the prerelease class; a longer word that
    // begins with it counts as plain 3.2.
    QTest::newRow("3.2 prerelease is not pre")
        << prefix + QStringLiteral("Daybrook 3.2 prerelease//EN") << QStringLiteral("CompatPre34") << true;
    QTest::newRow("3.2.1") << prefix + QStringLiteral("Daybrook 3.2.1 //EN") << QStringLiteral("CompatPre34") << true;
    QTest::newRow("3.3.9") << prefix + QStringLiteral("Daybrook 3.3.9/") << QStringLiteral("CompatPre34") << true;
    QTest::newRow("3.4.99") << prefix + QStringLiteral("Daybrook 3.4.99 ") << QStringLiteral("CompatPre35") << true;
    QTest::newRow("3.5") << prefix + QStringLiteral("Daybrook 3.5 ") << QStringLiteral("Compat") << true;
    QTest::newRow("4.0") << prefix + QStringLiteral("Daybrook 4.0//EN") << QStringLiteral("Compat") << true;
    QTest::newRow("no space after the name") << QStringLiteral("Daybrook//EN") << QStringLiteral("Compat") << true;
    // The version must be followed by a space or a slash. Here the text ends right after it, so
    // 3.0 is not recognised and the neutral class is expected instead of CompatPre31.
    QTest::newRow("no delimiter after the version")
        << prefix + QStringLiteral("Daybrook 3.0") << QStringLiteral("Compat") << true;
    // Text that is not a number is expected to rank below 3.1.
    QTest::newRow("a word for a version")
        << prefix + QStringLiteral("Daybrook beta//EN") << QStringLiteral("CompatPre31") << true;
    // The major number is the largest 32-bit int, so joining it with the other parts in an int
    // would overflow. It must still rank as a new version.
    QTest::newRow("huge major version") << prefix + QStringLiteral("Daybrook 2147483647.99.99 ")
                                        << QStringLiteral("Compat") << true;
    QTest::newRow("Outlook 9.0") << QStringLiteral("-//Microsoft Corporation//Outlook 9.0 MIMEDIR//EN")
                                 << QStringLiteral("CompatOutlook9") << false;
    // The same product name under another producer gives the same fix-ups but a different answer
    // about the wrapper.
    QTest::newRow("Outlook 9.0 by Bellwether")
        << QStringLiteral("-//Bellwether//Outlook 9.0//EN") << QStringLiteral("CompatOutlook9") << true;
    // Names are matched by case, so this row gets neither fix-ups nor a wrapper.
    QTest::newRow("lower-case name") << prefix + QStringLiteral("daybrook 3.0//EN") << QStringLiteral("Compat")
                                     << false;
    QTest::newRow("libvesk") << QStringLiteral("-//Ulmo//libvesk 0.9//EN") << QStringLiteral("Compat") << true;
    QTest::newRow("other producer") << QStringLiteral("-//Example Corp.//Planner 2.0//EN") << QStringLiteral("Compat")
                                    << false;
    QTest::newRow("empty") << QString() << QStringLiteral("Compat") << false;
}

void CompatTest::factory()
{
    QFETCH(QString, productId);
    QFETCH(QString, chosen);
    QFETCH(bool, wrappedWithoutVersion);

    const CompatPtr versioned(Compat::forProduct(productId, QStringLiteral("1.0")));
    QVERIFY(versioned);
    QCOMPARE(className(*versioned), chosen);

    // The wrapper hides the class inside it, so only its own type can be checked here;
    // decoratorForwards() checks that the inner fix-ups still work.
    const CompatPtr unversioned(Compat::forProduct(productId, QString()));
    QVERIFY(unversioned);
    QCOMPARE(className(*unversioned), wrappedWithoutVersion ? QStringLiteral("CompatPre410") : chosen);
}

void CompatTest::factoryDebugMessages()
{
    // Has to exist before the calls below, so that their messages are captured.
    LogCapture log;
    CompatPtr(Compat::forProduct(QStringLiteral("-//Microsoft Corporation//Outlook 9.0 MIMEDIR//EN"), QString()));
    CompatPtr(Compat::forProduct(QStringLiteral("-//K Desktop Environment//NONSGML Daybrook 3.2 pre//EN"), QString()));
    CompatPtr(Compat::forProduct(QStringLiteral("-//K Desktop Environment//NONSGML Daybrook 3.2//EN"), QString()));
    // Three calls but two messages: plain 3.2 is expected to log nothing, and the wrapper that an
    // empty version brings adds no message of its own.
    const QStringList expected = { QStringLiteral("Generating compat for Outlook < 2000 (Outlook 9.0)"),
        QStringLiteral("Generating compat for Daybrook 3.2 pre") };
    QCOMPARE(log.texts(QtDebugMsg), expected);
}

void CompatTest::decoratorForwards()
{
    // The Pre-3.1 fix-ups chosen for an old producer without version stay in
    // force inside the wrapper.
    const CompatPtr compat(Compat::forProduct(QStringLiteral("Daybrook 3.0.5//EN"), QString()));
    QCOMPARE(className(*compat), QStringLiteral("CompatPre410"));
    QDate date(2024, 5, 15);
    compat->adjustAllDayEndDate(date);
    QCOMPARE(date, QDate(2024, 5, 16));
    QCOMPARE(compat->adjustPriority(2), 3);

    // The prerelease class is the one whose legacyFlag() is false, so a false from the wrapper
    // must have come from the object inside.
    CompatPre410 prerelease(new Compat32PrereleaseVersions);
    QVERIFY(!prerelease.legacyFlag());

    const auto incidence = incidenceAt(berlin(2024, 5, 15));
    incidence->setDescription(QStringLiteral("Only line"));
    // A summary fix-up needs an empty summary and some description; the single line then becomes
    // the summary.
    prerelease.adjustSummary(incidence);
    QCOMPARE(incidence->summary(), QStringLiteral("Only line"));

    // The Outlook fix-up through the wrapper.
    CompatPre410 outlook(new CompatOutlook9);
    const QSharedPointer<Alarm> alarm = incidence->newAlarm();
    // Positive on purpose, since this fix-up turns 300 seconds after the start into 300 seconds
    // before it.
    alarm->setStartOffset(Duration(300, Duration::Seconds));
    outlook.adjustAlarms(incidence);
    QCOMPARE(alarm->startOffset(), Duration(-300, Duration::Seconds));
}

void CompatTest::decoratorWithoutObject()
{
    // With nothing inside, the wrapper must not dereference its null pointer. Each adjustment
    // leaves its input as it was, and legacyFlag() falls back to true.
    CompatDecorator empty(nullptr);
    const auto incidence = incidenceAt(berlin(2024, 5, 15));
    // A neutral object inside would move this text to the summary. The summary is still empty at
    // the end, which shows that nothing was forwarded.
    incidence->setDescription(QStringLiteral("Text"));
    empty.adjustSummary(incidence);
    empty.adjustRecurrence(incidence);
    empty.adjustAlarms(incidence);
    empty.adjustCreated(incidence, berlin(2020, 1, 1));
    QDate date(2024, 5, 15);
    empty.adjustAllDayEndDate(date);
    QCOMPARE(date, QDate(2024, 5, 15));
    QCOMPARE(empty.adjustPriority(4), 4);
    QVERIFY(empty.legacyFlag());
    QVERIFY(incidence->summary().isEmpty());
}

// The changed rows follow 2n - 1: 2 becomes 3, 3 becomes 5 and 5 becomes 9, while 1 stays 1. Zero,
// negative values and those from 6 up are outside the old scale and pass through unchanged.
void CompatTest::priorities_data()
{
    QTest::addColumn<int>("priority");
    QTest::addColumn<int>("remapped");

    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("2") << 2 << 3;
    QTest::newRow("3") << 3 << 5;
    QTest::newRow("5") << 5 << 9;
    QTest::newRow("6") << 6 << 6;
    QTest::newRow("9") << 9 << 9;
    QTest::newRow("negative") << -3 << -3;
}

void CompatTest::priorities()
{
    QFETCH(int, priority);
    QFETCH(int, remapped);

    // The remapping holds for the classes up to CompatPre34 and ends with CompatPre35.
    QCOMPARE(CompatPre34().adjustPriority(priority), remapped);
    QCOMPARE(CompatPre32().adjustPriority(priority), remapped);
    QCOMPARE(CompatPre31().adjustPriority(priority), remapped);
    QCOMPARE(Compat().adjustPriority(priority), priority);
    QCOMPARE(CompatPre35().adjustPriority(priority), priority);
}

// An empty summary is filled from the description. If the trimmed description is one line, it
// moves over and the description is emptied; if it has several, the first line is copied and the
// description stays whole. An existing summary stops all of this.
void CompatTest::summary_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("fixedSummary");
    QTest::addColumn<QString>("fixedDescription");

    QTest::newRow("one padded line") << QString() << QStringLiteral("  Lunch with Ana \t")
                                     << QStringLiteral("Lunch with Ana") << QStringLiteral("");
    QTest::newRow("two lines") << QString() << QStringLiteral("Lunch\nwith Ana") << QStringLiteral("Lunch")
                               << QStringLiteral("Lunch\nwith Ana");
    // Trimming comes before looking for a line break, so the blank first line disappears and the
    // rest counts as a single line.
    QTest::newRow("leading blank line") << QString() << QStringLiteral(" \n Lunch") << QStringLiteral("Lunch")
                                        << QStringLiteral("");
    // Lines end at the line feed alone, so the carriage return before it stays in the summary.
    QTest::newRow("carriage return stays on the line")
        << QString() << QStringLiteral("Lunch\r\nwith Ana") << QStringLiteral("Lunch\r")
        << QStringLiteral("Lunch\r\nwith Ana");
    QTest::newRow("empty description") << QString() << QString() << QString() << QString();
    QTest::newRow("summary present") << QStringLiteral("Title") << QStringLiteral("Text") << QStringLiteral("Title")
                                     << QStringLiteral("Text");
}

void CompatTest::summary()
{
    QFETCH(QString, summary);
    QFETCH(QString, description);
    QFETCH(QString, fixedSummary);
    QFETCH(QString, fixedDescription);

    const auto incidence = incidenceAt(berlin(2024, 5, 15));
    incidence->setSummary(summary);
    incidence->setDescription(description);
    Compat().adjustSummary(incidence);
    // QString treats null and empty as equal, so these checks do not tell a cleared text from one
    // that was never set.
    QCOMPARE(incidence->summary(), fixedSummary);
    QCOMPARE(incidence->description(), fixedDescription);

    Compat().adjustSummary(QSharedPointer<Incidence>()); // a null incidence is ignored
}

void CompatTest::allDayEndDate()
{
    // The last day of a year, so that adding one day has to carry into month and year. The date is
    // changed in place, and the two later calls must leave the result alone.
    QDate date(2024, 12, 31);
    CompatPre31().adjustAllDayEndDate(date);
    QCOMPARE(date, QDate(2025, 1, 1));
    CompatPre32().adjustAllDayEndDate(date);
    Compat().adjustAllDayEndDate(date);
    QCOMPARE(date, QDate(2025, 1, 1));
}

void CompatTest::legacyFlag()
{
    QVERIFY(Compat().legacyFlag());
    QVERIFY(CompatPre31().legacyFlag());
    QVERIFY(CompatOutlook9().legacyFlag());
    QVERIFY(!Compat32PrereleaseVersions().legacyFlag());
}

// Takes days as 1 for Monday to 7 for Sunday and stores them from bit 0, so { 1, 3 } sets bits 0
// and 2. A day outside 1 to 7 would fall outside the array.
static QBitArray weekdays(std::initializer_list<int> days)
{
    QBitArray bits(7);
    for (int day : days) {
        bits.setBit(day - 1);
    }
    return bits;
}

void CompatTest::startFix()
{
    // Wednesday 15 May 2024; the rule lists Mondays only.
    const auto incidence = incidenceAt(berlin(2024, 5, 15));
    incidence->recurrence()->setWeekly(1, weekdays({ 1 }));
    CompatPre35().adjustRecurrence(incidence);
    // The start itself is excluded, with its time, because the rule would never produce that
    // Wednesday.
    QCOMPARE(incidence->recurrence()->exDateTimes(), QList<QDateTime>({ berlin(2024, 5, 15) }));

    const auto matching = incidenceAt(berlin(2024, 5, 15));
    // With Wednesday in the rule the start is a regular occurrence, so no exclusion is added.
    matching->recurrence()->setWeekly(1, weekdays({ 1, 3 }));
    CompatPre34().adjustRecurrence(matching);
    QVERIFY(matching->recurrence()->exDateTimes().isEmpty());

    // Without a start there is nothing to exclude.
    const QSharedPointer<Event> noStart(new Event);
    noStart->recurrence()->setWeekly(1, weekdays({ 1 }));
    CompatPre35().adjustRecurrence(noStart);
    QVERIFY(noStart->recurrence()->exDateTimes().isEmpty());

    // Without a rule there is nothing to match.
    const auto datesOnly = incidenceAt(berlin(2024, 5, 15));
    datesOnly->recurrence()->addRDate(QDate(2024, 5, 20));
    CompatPre35().adjustRecurrence(datesOnly);
    QVERIFY(datesOnly->recurrence()->exDateTimes().isEmpty());
    // Also shows that the fix-up did not create a rule while looking for one.
    QVERIFY(!datesOnly->recurrence()->defaultRRuleConst());
}

void CompatTest::countFix()
{
    const auto incidence = incidenceAt(berlin(2024, 5, 15));
    Recurrence *recurrence = incidence->recurrence();
    recurrence->setDaily(1);
    // The old count leaves out excluded days, so the two exception dates are added to it: 5 + 2 =
    // 7.
    recurrence->setDuration(5);
    recurrence->addExDate(QDate(2024, 5, 16));
    recurrence->addExDate(QDate(2024, 5, 17));
    recurrence->addExDateTime(berlin(2024, 5, 18));
    CompatPre32().adjustRecurrence(incidence);
    QCOMPARE(recurrence->duration(), 7); // exception date-times are not counted

    // Later producers counted the exceptions themselves.
    const auto later = incidenceAt(berlin(2024, 5, 15));
    later->recurrence()->setDaily(1);
    later->recurrence()->setDuration(5);
    later->recurrence()->addExDate(QDate(2024, 5, 16));
    CompatPre34().adjustRecurrence(later);
    QCOMPARE(later->recurrence()->duration(), 5);

    // A daily count through the oldest fix-ups keeps its length, plus the exceptions.
    const auto oldest = incidenceAt(berlin(2024, 5, 15));
    oldest->recurrence()->setDaily(1);
    oldest->recurrence()->setDuration(5);
    oldest->recurrence()->addExDate(QDate(2024, 5, 16));
    CompatPre31().adjustRecurrence(oldest);
    // Both steps apply here: the period conversion leaves a daily count at 5, then the one
    // exception date makes it 6.
    QCOMPARE(oldest->recurrence()->duration(), 6);

    // An endless recurrence stays endless.
    const auto endless = incidenceAt(berlin(2024, 5, 15));
    endless->recurrence()->setDaily(1);
    endless->recurrence()->addExDate(QDate(2024, 5, 16));
    CompatPre32().adjustRecurrence(endless);
    // Adding the exception to -1 would give 0, so the fix-up must leave rules without a count
    // alone.
    QCOMPARE(endless->recurrence()->duration(), -1);
}

// Here "count" is a number of periods, and "converted" is the number of occurrences up to midnight
// at the start of the last period's final day. In the first row these are 15, 17, 20, 22, 24, 27,
// 29 and 31 May, which makes 8.
void CompatTest::periodCount_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<QList<int>>("lists"); // week days, month days or months, by period
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("converted");

    // Wednesday 15 May: three weeks end on Sunday 2 June.
    QTest::newRow("weekly, Mon Wed Fri") << berlin(2024, 5, 15) << int(RecurrenceRule::PeriodWeekly) << 1
                                         << QList<int>({ 1, 3, 5 }) << 3 << 8;
    // The frequency stretches the span: two periods of two weeks hold 15 and 29 May, so 2
    // occurrences.
    QTest::newRow("every second week") << berlin(2024, 5, 15) << int(RecurrenceRule::PeriodWeekly) << 2
                                       << QList<int>({ 3 }) << 2 << 2;
    // Two months from January end on the last day of February.
    QTest::newRow("monthly, leap year") << berlin(2024, 1, 10) << int(RecurrenceRule::PeriodMonthly) << 1
                                        << QList<int>({ 10, 28 }) << 2 << 4;
    // February 2023 ends on the 28th, and the occurrence at 10:00 that day is past the midnight
    // limit. That leaves 10 and 28 January and 10 February. In the leap year the limit is the
    // 29th, so 28 February counts too.
    QTest::newRow("monthly, common year")
        << berlin(2023, 1, 10) << int(RecurrenceRule::PeriodMonthly) << 1 << QList<int>({ 10, 28 }) << 2 << 3;
    // November, December and January with two days each give 6, so the end month has to carry into
    // 2024.
    QTest::newRow("monthly across the year")
        << berlin(2023, 11, 10) << int(RecurrenceRule::PeriodMonthly) << 1 << QList<int>({ 10, 20 }) << 3 << 6;
    // 1 March and 1 June, in 2024 and again in 2025.
    QTest::newRow("yearly, two months") << berlin(2024, 3, 1) << int(RecurrenceRule::PeriodYearly) << 1
                                        << QList<int>({ 3, 6 }) << 2 << 4;
    QTest::newRow("daily stays") << berlin(2024, 5, 15) << int(RecurrenceRule::PeriodDaily) << 1 << QList<int>() << 5
                                 << 5;
    // One period ending on the day of the start: nothing lies before midnight
    // of that day, and the old count stands rather than a count of 0, which
    // would make the rule endless.
    QTest::newRow("one week from a Sunday")
        << berlin(2024, 5, 19) << int(RecurrenceRule::PeriodWeekly) << 1 << QList<int>({ 7 }) << 1 << 1;
    QTest::newRow("one month from its last day")
        << berlin(2024, 1, 31) << int(RecurrenceRule::PeriodMonthly) << 1 << QList<int>({ 31 }) << 1 << 1;
    QTest::newRow("one year from 31 December")
        << berlin(2023, 12, 31) << int(RecurrenceRule::PeriodYearly) << 1 << QList<int>({ 12 }) << 1 << 1;
}

void CompatTest::periodCount()
{
    QFETCH(QDateTime, start);
    QFETCH(int, period);
    QFETCH(int, frequency);
    QFETCH(QList<int>, lists);
    QFETCH(int, count);
    QFETCH(int, converted);

    const auto incidence = incidenceAt(start);
    RecurrenceRule *rule = incidence->recurrence()->setNewRecurrenceType(RecurrenceRule::PeriodType(period), frequency);
    QVERIFY(rule);
    // One list column serves all periods, so its numbers are read as week days, month days or
    // months here. A daily rule takes no list.
    if (period == RecurrenceRule::PeriodWeekly) {
        QList<RecurrenceRule::WDayPos> days;
        for (int day : lists) {
            days.append(RecurrenceRule::WDayPos(0, short(day)));
        }
        rule->setByDays(days);
    } else if (period == RecurrenceRule::PeriodMonthly) {
        rule->setByMonthDays(lists);
    } else if (period == RecurrenceRule::PeriodYearly) {
        rule->setByMonths(lists);
    }
    rule->setDuration(count);

    // The event has no exception dates, so a change of the duration can only come from the period
    // conversion.
    CompatPre31().adjustRecurrence(incidence);
    QCOMPARE(rule->duration(), converted);
    bool ended = false;
    // A valid end with the flag set shows that the rule still finishes and has not become endless.
    QVERIFY(rule->endDt(&ended).isValid());
    QVERIFY(ended);
}

// Together with the count set in the test, the huge frequency gives about 4.6e18 weeks. In days
// that is beyond even a 64-bit integer, so multiplying first and checking later would not work.
void CompatTest::periodCountHostile_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("frequency");

    QTest::newRow("weekly") << int(RecurrenceRule::PeriodWeekly) << 1;
    QTest::newRow("monthly") << int(RecurrenceRule::PeriodMonthly) << 1;
    QTest::newRow("yearly") << int(RecurrenceRule::PeriodYearly) << 1;
    QTest::newRow("weekly, huge frequency") << int(RecurrenceRule::PeriodWeekly) << std::numeric_limits<int>::max();
    QTest::newRow("yearly, huge frequency") << int(RecurrenceRule::PeriodYearly) << std::numeric_limits<int>::max();
}

void CompatTest::periodCountHostile()
{
    QFETCH(int, period);
    QFETCH(int, frequency);

    // Counts of periods that lead past every date: the conversion ends and
    // leaves a counted rule.
    const auto incidence = incidenceAt(berlin(2024, 5, 15));
    RecurrenceRule *rule = incidence->recurrence()->setNewRecurrenceType(RecurrenceRule::PeriodType(period), frequency);
    QVERIFY(rule);
    rule->setDuration(std::numeric_limits<int>::max());
    CompatPre31().adjustRecurrence(incidence);
    // The exact number is left open; it must only not be 0 or negative, since such a rule would no
    // longer be limited by a count.
    QVERIFY(rule->duration() > 0);
}

// Each day of the year is replaced by the month it falls in, using the year of the start. Day 32
// is 1 February; day 60 is 1 March in 2023 but 29 February in 2024, so the leap year yields
// February once and not twice.
void CompatTest::yearDays_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QList<int>>("months");
    QTest::addColumn<QList<int>>("yearDays");
    QTest::addColumn<QList<int>>("convertedMonths");

    QTest::newRow("common year") << berlin(2023, 1, 1) << QList<int>() << QList<int>({ 32, 60 })
                                 << QList<int>({ 2, 3 });
    QTest::newRow("leap year") << berlin(2024, 1, 1) << QList<int>() << QList<int>({ 32, 60 }) << QList<int>({ 2 });
    // Months already in the rule stay in front and new ones follow in order of the year days,
    // unsorted: 1 gives January, 365 December, and 2 gives January again, which is dropped.
    QTest::newRow("months kept first") << berlin(2023, 1, 1) << QList<int>({ 7 }) << QList<int>({ 1, 365, 2 })
                                       << QList<int>({ 7, 1, 12 });
}

void CompatTest::yearDays()
{
    QFETCH(QDateTime, start);
    QFETCH(QList<int>, months);
    QFETCH(QList<int>, yearDays);
    QFETCH(QList<int>, convertedMonths);

    const auto incidence = incidenceAt(start);
    RecurrenceRule *rule = incidence->recurrence()->setNewRecurrenceType(RecurrenceRule::PeriodYearly, 1);
    QVERIFY(rule);
    rule->setByMonths(months);
    rule->setByYearDays(yearDays);

    CompatPre31().adjustRecurrence(incidence);
    QCOMPARE(rule->byMonths(), convertedMonths);
    // The year days have to go, because left beside the months they would restrict the rule
    // further.
    QVERIFY(rule->byYearDays().isEmpty());
    QCOMPARE(rule->duration(), -1);

    // Later producers leave year days alone.
    const auto later = incidenceAt(start);
    RecurrenceRule *laterRule = later->recurrence()->setNewRecurrenceType(RecurrenceRule::PeriodYearly, 1);
    laterRule->setByYearDays(yearDays);
    CompatPre32().adjustRecurrence(later);
    QCOMPARE(laterRule->byYearDays(), yearDays);
}

// Only a positive offset from the start is turned round. The alarms cover the other cases, which
// must stay as they are: an offset already before the start, one from the end, and a fixed time.
void CompatTest::alarmSigns()
{
    const auto incidence = incidenceAt(berlin(2024, 5, 15));
    const QSharedPointer<Alarm> seconds = incidence->newAlarm();
    seconds->setStartOffset(Duration(900, Duration::Seconds));
    const QSharedPointer<Alarm> days = incidence->newAlarm();
    days->setStartOffset(Duration(1, Duration::Days));
    const QSharedPointer<Alarm> before = incidence->newAlarm();
    before->setStartOffset(Duration(-600, Duration::Seconds));
    const QSharedPointer<Alarm> fromEnd = incidence->newAlarm();
    fromEnd->setEndOffset(Duration(300, Duration::Seconds));
    const QSharedPointer<Alarm> fixed = incidence->newAlarm();
    fixed->setTime(berlin(2024, 5, 14));

    // The neutral class runs first on the same alarms, so the change seen afterwards belongs to
    // CompatOutlook9.
    Compat().adjustAlarms(incidence);
    QCOMPARE(seconds->startOffset(), Duration(900, Duration::Seconds));

    CompatOutlook9().adjustAlarms(incidence);
    QCOMPARE(seconds->startOffset(), Duration(-900, Duration::Seconds));
    // An offset in days comes back in seconds: one day is 86400.
    QCOMPARE(days->startOffset(), Duration(-86400, Duration::Seconds));
    QCOMPARE(before->startOffset(), Duration(-600, Duration::Seconds));
    QCOMPARE(fromEnd->endOffset(), Duration(300, Duration::Seconds));
    QVERIFY(fromEnd->hasEndOffset());
    QCOMPARE(fixed->time(), berlin(2024, 5, 14));
    // Negating an offset that was never set could turn the fixed time into a relative one, so its
    // absence is checked too.
    QVERIFY(!fixed->hasStartOffset());

    CompatOutlook9().adjustAlarms(QSharedPointer<Incidence>());
}

void CompatTest::createdFromStamp()
{
    const auto incidence = incidenceAt(berlin(2024, 5, 15));
    const QDateTime created = incidence->created();
    // A date in the past, which cannot be mistaken for a creation time set when the event was
    // made.
    const QDateTime stamp(QDate(2019, 3, 4), QTime(5, 6, 7), Qt::UTC);

    // The wrapped object's own slot is not used, and the neutral one does nothing.
    Compat().adjustCreated(incidence, stamp);
    QCOMPARE(incidence->created(), created);

    CompatPre410 compat(new Compat);
    // An invalid stamp must not wipe the existing time. This is checked before the valid stamp,
    // while the original value is still there to compare with.
    compat.adjustCreated(incidence, QDateTime());
    QCOMPARE(incidence->created(), created);
    compat.adjustCreated(incidence, stamp);
    QCOMPARE(incidence->created(), stamp);
}

// The process zone is the same as in berlin(), so dates worked out in local time fall on the same
// days as the start times above.
TEMPORA_TEST_MAIN_TZ(CompatTest, "Europe/Berlin")

#include "tst_compat.moc"
