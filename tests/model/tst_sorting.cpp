/*
 * Checks the ordering functions for events, to-dos, journals and incidences, and a sort that uses
 * them. Small factories build the items, and the _data slots turn them into rows of comparator,
 * two items and expected result, which one generic slot then evaluates. The last two tests sort
 * shuffled lists in which some timed and all-day events are each less, or each more, than the
 * other, so they check the order by position. Most times are local, which makes the process time
 * zone part of the setup.
 */
#include <tempora/event.h>
#include <tempora/journal.h>
#include <tempora/sorting.h>
#include <tempora/todo.h>

#include "model/sorting_p.h"

#include "common/testmain.h"

#include <QRandomGenerator>
#include <QTest>
#include <QTimeZone>

#include <algorithm>

using namespace Tempora;

using EventPtr = QSharedPointer<Event>;
using TodoPtr = QSharedPointer<Todo>;
using JournalPtr = QSharedPointer<Journal>;
using IncidencePtr = QSharedPointer<Incidence>;

namespace {

const QDate day(2024, 3, 14);

// The time is local, so the instant depends on the process time zone: at(day, 10) is 09:00 UTC
// when that zone is Berlin.
QDateTime at(const QDate &date, int hour, int minute = 0)
{
    return QDateTime(date, QTime(hour, minute), Qt::LocalTime);
}

template<typename T> QSharedPointer<T> make(const QDateTime &start, bool allDay, const QString &summary)
{
    QSharedPointer<T> incidence(new T);
    incidence->setDtStart(start);
    incidence->setAllDay(allDay);
    incidence->setSummary(summary);
    return incidence;
}

EventPtr makeEvent(const QDateTime &start, bool allDay, const QString &summary = QString())
{
    return make<Event>(start, allDay, summary);
}

// The start is put at 00:00 on the day before the end. Ends at 00:00 and 10:00 on 14 March
// therefore share a start of 00:00 on 13 March, and a comparator that read the starts by mistake
// would see a tie.
EventPtr eventEnding(const QDateTime &end, bool allDay, const QString &summary = QString())
{
    EventPtr result = make<Event>(QDateTime(end.date().addDays(-1), QTime(0, 0), end.timeSpec()), allDay, summary);
    result->setDtEnd(end);
    return result;
}

TodoPtr makeTodo(const QString &summary = QString())
{
    QSharedPointer<Todo> result(new Todo);
    result->setSummary(summary);
    return result;
}

TodoPtr todoDue(const QDateTime &due, bool allDay, const QString &summary = QString())
{
    TodoPtr result = makeTodo(summary);
    result->setDtDue(due);
    result->setAllDay(allDay);
    return result;
}

using EventComparator = bool (*)(const EventPtr &, const EventPtr &);
using TodoComparator = bool (*)(const TodoPtr &, const TodoPtr &);

} // namespace

// QTest stores column values by meta-type, so these types must be declared, and at global scope.
// The comparator aliases are needed too, because the comma in the parameter list would split the
// macro argument.
Q_DECLARE_METATYPE(EventPtr)
Q_DECLARE_METATYPE(TodoPtr)
Q_DECLARE_METATYPE(EventComparator)
Q_DECLARE_METATYPE(TodoComparator)

class SortingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs a slot named with _data first, then calls its partner once per row. Slots without
    // such a partner run once.
    void eventComparators_data();
    void eventComparators();
    void todoComparators_data();
    void todoComparators();
    void journalComparators();
    void incidenceComparators();
    void mixedMidnightAscending();
    void mixedDayEndDescending();
};

// Less and more are not opposites when a timed event meets an all-day one. The all-day event
// counts as its whole day, so it is both less and more than 10:00 within it, while the 10:00 event
// is neither. When both cover the same time, the summary decides, in reverse for the descending
// comparators.
void SortingTest::eventComparators_data()
{
    QTest::addColumn<EventComparator>("comparator");
    QTest::addColumn<EventPtr>("first");
    QTest::addColumn<EventPtr>("second");
    QTest::addColumn<bool>("expected");

    const QDateTime ten = at(day, 10);
    const QDateTime midnight = at(day, 0);
    // In Berlin time, ten is 09:00 UTC and 18:00 in Tokyo, three clock readings of one instant.
    const QDateTime tenUtc = ten.toUTC();
    const QDateTime tenTokyo = ten.toTimeZone(QTimeZone("Asia/Tokyo"));
    const EventComparator startLess = Events::startDateLessThan;
    const EventComparator startMore = Events::startDateMoreThan;
    const EventComparator endLess = Events::endDateLessThan;
    const EventComparator endMore = Events::endDateMoreThan;

    // By character code B (66) would come before a (97), so this row passes only if case is
    // ignored.
    QTest::newRow("same instant: apple before Banana") << startLess << makeEvent(ten, false, QStringLiteral("apple"))
                                                       << makeEvent(ten, false, QStringLiteral("Banana")) << true;
    QTest::newRow("same instant: Banana not before apple")
        << startLess << makeEvent(ten, false, QStringLiteral("Banana"))
        << makeEvent(ten, false, QStringLiteral("apple")) << false;
    QTest::newRow("same instant descending: Banana after apple")
        << startMore << makeEvent(ten, false, QStringLiteral("Banana"))
        << makeEvent(ten, false, QStringLiteral("apple")) << true;
    QTest::newRow("same instant in other zones: equal, by summary")
        << startLess << makeEvent(tenUtc, false, QStringLiteral("a")) << makeEvent(tenTokyo, false, QStringLiteral("b"))
        << true;
    QTest::newRow("same instant in other zones, reversed")
        << startLess << makeEvent(tenTokyo, false, QStringLiteral("b")) << makeEvent(tenUtc, false, QStringLiteral("a"))
        << false;
    QTest::newRow("same all-day date: by summary") << startLess << makeEvent(midnight, true, QStringLiteral("a"))
                                                   << makeEvent(midnight, true, QStringLiteral("B")) << true;
    QTest::newRow("same all-day date, reversed") << startLess << makeEvent(midnight, true, QStringLiteral("B"))
                                                 << makeEvent(midnight, true, QStringLiteral("a")) << false;
    QTest::newRow("all-day before a timed value of its day")
        << startLess << makeEvent(midnight, true) << makeEvent(ten, false) << true;
    QTest::newRow("timed value not before its all-day day")
        << startLess << makeEvent(ten, false) << makeEvent(midnight, true) << false;
    QTest::newRow("timed value inside the day is not more")
        << startMore << makeEvent(ten, false) << makeEvent(midnight, true) << false;
    QTest::newRow("all-day is more than a timed value inside it")
        << startMore << makeEvent(midnight, true) << makeEvent(ten, false) << true;
    // Here and in the next row, each of the two is less than the other. The summaries z and a
    // would give false, so the summary must not be consulted for such a pair.
    QTest::newRow("timed midnight before the day") << startLess << makeEvent(midnight, false, QStringLiteral("z"))
                                                   << makeEvent(midnight, true, QStringLiteral("a")) << true;
    QTest::newRow("the day before a timed midnight") << startLess << makeEvent(midnight, true, QStringLiteral("z"))
                                                     << makeEvent(midnight, false, QStringLiteral("a")) << true;
    // QTime counts in milliseconds, so this is the last value still inside the day. It mirrors the
    // midnight case for descending order: this value and the day are each more than the other, but
    // only the day is less.
    const QDateTime lastMoment(day, QTime(23, 59, 59, 999), Qt::LocalTime);
    QTest::newRow("the day's last moment is more than the day")
        << startMore << makeEvent(lastMoment, false) << makeEvent(midnight, true) << true;
    QTest::newRow("the day is more than its last moment")
        << startMore << makeEvent(midnight, true) << makeEvent(lastMoment, false) << true;
    QTest::newRow("the day is less than its last moment")
        << startLess << makeEvent(midnight, true) << makeEvent(lastMoment, false) << true;
    QTest::newRow("the day's last moment is not less than the day")
        << startLess << makeEvent(lastMoment, false) << makeEvent(midnight, true) << false;
    // A sort comparator has to be strict, so of two equal events neither may be less.
    QTest::newRow("event is not less than an equal copy") << startLess << makeEvent(ten, false, QStringLiteral("same"))
                                                          << makeEvent(ten, false, QStringLiteral("same")) << false;
    QTest::newRow("earlier start") << startLess << makeEvent(midnight, false) << makeEvent(ten, false) << true;
    QTest::newRow("later start is more") << startMore << makeEvent(ten, false) << makeEvent(midnight, false) << true;
    QTest::newRow("earlier end") << endLess << eventEnding(midnight, false) << eventEnding(ten, false) << true;
    QTest::newRow("later end not less") << endLess << eventEnding(ten, false) << eventEnding(midnight, false) << false;
    QTest::newRow("later end is more") << endMore << eventEnding(ten, false) << eventEnding(midnight, false) << true;
    QTest::newRow("ends equal: by summary") << endMore << eventEnding(ten, false, QStringLiteral("b"))
                                            << eventEnding(ten, false, QStringLiteral("A")) << true;
    // alpha has the later start and comes after Beta by character code, so only a summary
    // comparison without case gives true.
    QTest::newRow("summary less") << EventComparator(Events::summaryLessThan)
                                  << makeEvent(ten, false, QStringLiteral("alpha"))
                                  << makeEvent(midnight, false, QStringLiteral("Beta")) << true;
    QTest::newRow("summary more") << EventComparator(Events::summaryMoreThan)
                                  << makeEvent(ten, false, QStringLiteral("alpha"))
                                  << makeEvent(midnight, false, QStringLiteral("Beta")) << false;
}

void SortingTest::eventComparators()
{
    QFETCH(EventComparator, comparator);
    QFETCH(EventPtr, first);
    QFETCH(EventPtr, second);
    QFETCH(bool, expected);

    QCOMPARE(comparator(first, second), expected);
}

// A missing due date counts as later than a set one, so it comes last in ascending order and first
// in descending. Two missing ones are equivalent, even when their summaries differ.
void SortingTest::todoComparators_data()
{
    QTest::addColumn<TodoComparator>("comparator");
    QTest::addColumn<TodoPtr>("first");
    QTest::addColumn<TodoPtr>("second");
    QTest::addColumn<bool>("expected");

    const QDateTime ten = at(day, 10);
    const QDateTime noon = at(day, 12);
    const TodoComparator dueLess = Todos::dueDateLessThan;
    const TodoComparator dueMore = Todos::dueDateMoreThan;

    QTest::newRow("due: both without due")
        << dueLess << makeTodo(QStringLiteral("a")) << makeTodo(QStringLiteral("b")) << false;
    QTest::newRow("due: both without due, reversed")
        << dueLess << makeTodo(QStringLiteral("b")) << makeTodo(QStringLiteral("a")) << false;
    QTest::newRow("due: without due comes last") << dueLess << makeTodo() << todoDue(ten, false) << false;
    QTest::newRow("due: with due comes first") << dueLess << todoDue(ten, false) << makeTodo() << true;
    QTest::newRow("due descending: without due first") << dueMore << makeTodo() << todoDue(ten, false) << true;
    QTest::newRow("due descending: with due after") << dueMore << todoDue(ten, false) << makeTodo() << false;
    QTest::newRow("due: earlier") << dueLess << todoDue(ten, false) << todoDue(noon, false) << true;
    QTest::newRow("due: equal by summary")
        << dueLess << todoDue(ten, false, QStringLiteral("a")) << todoDue(ten, false, QStringLiteral("B")) << true;
    QTest::newRow("due descending: later") << dueMore << todoDue(noon, false) << todoDue(ten, false) << true;

    // Priorities compare as plain numbers, so 0 comes before 1 although the summaries b and a
    // point the other way. Between the two with priority 1, a comes before c.
    TodoPtr priorityZero = makeTodo(QStringLiteral("b"));
    priorityZero->setPriority(0);
    TodoPtr priorityOne = makeTodo(QStringLiteral("a"));
    priorityOne->setPriority(1);
    TodoPtr priorityOneToo = makeTodo(QStringLiteral("c"));
    priorityOneToo->setPriority(1);
    QTest::newRow("priority 0 before 1") << TodoComparator(Todos::priorityLessThan) << priorityZero << priorityOne
                                         << true;
    QTest::newRow("priority 1 more than 0")
        << TodoComparator(Todos::priorityMoreThan) << priorityOne << priorityZero << true;
    QTest::newRow("equal priorities by summary")
        << TodoComparator(Todos::priorityLessThan) << priorityOne << priorityOneToo << true;

    TodoPtr half = makeTodo(QStringLiteral("z"));
    half->setPercentComplete(50);
    TodoPtr quarter = makeTodo(QStringLiteral("a"));
    quarter->setPercentComplete(25);
    QTest::newRow("percent less") << TodoComparator(Todos::percentLessThan) << quarter << half << true;
    QTest::newRow("percent more") << TodoComparator(Todos::percentMoreThan) << quarter << half << false;

    // The older to-do has the later summary, so ordering by summary alone would fail both rows.
    TodoPtr older = makeTodo(QStringLiteral("z"));
    older->setCreated(at(day, 8).toUTC());
    TodoPtr newer = makeTodo(QStringLiteral("a"));
    newer->setCreated(at(day, 9).toUTC());
    QTest::newRow("created less") << TodoComparator(Todos::createdLessThan) << older << newer << true;
    QTest::newRow("created more") << TodoComparator(Todos::createdMoreThan) << newer << older << true;

    QTest::newRow("start less") << TodoComparator(Todos::startDateLessThan)
                                << make<Todo>(at(day, 0), true, QStringLiteral("z"))
                                << make<Todo>(ten, false, QStringLiteral("a")) << true;
    QTest::newRow("start more") << TodoComparator(Todos::startDateMoreThan)
                                << make<Todo>(ten, false, QStringLiteral("a"))
                                << make<Todo>(at(day, 0), true, QStringLiteral("z")) << false;
}

void SortingTest::todoComparators()
{
    QFETCH(TodoComparator, comparator);
    QFETCH(TodoPtr, first);
    QFETCH(TodoPtr, second);
    QFETCH(bool, expected);

    QCOMPARE(comparator(first, second), expected);
}

void SortingTest::journalComparators()
{
    // Both journals have the same date, so the summary decides, again without regard to case.
    const JournalPtr first = make<Journal>(at(day, 0), true, QStringLiteral("apple"));
    const JournalPtr second = make<Journal>(at(day, 0), true, QStringLiteral("Banana"));
    QVERIFY(Journals::dateLessThan(first, second));
    QVERIFY(!Journals::dateLessThan(second, first));
    QVERIFY(!Journals::dateLessThan(first, first));
    QVERIFY(Journals::dateMoreThan(second, first));
    QVERIFY(!Journals::dateMoreThan(first, first));
    QVERIFY(Journals::summaryLessThan(first, second));
    QVERIFY(Journals::summaryMoreThan(second, first));

    // The summary a sorts before Banana, so these checks pass only if the date is compared first.
    const JournalPtr nextDay = make<Journal>(at(day.addDays(1), 0), true, QStringLiteral("a"));
    QVERIFY(Journals::dateLessThan(second, nextDay));
    QVERIFY(Journals::dateMoreThan(nextDay, second));
}

void SortingTest::incidenceComparators()
{
    // A to-do sorts by its due date-time, an event by its start.
    TodoPtr dueAtNine = todoDue(at(day, 9), false, QStringLiteral("z"));
    // The event at 08:00 lies between this start and the due time at 09:00, so reading the start
    // instead would turn the result round.
    dueAtNine->setDtStart(at(day, 7));
    const IncidencePtr todoIncidence = dueAtNine;
    const IncidencePtr eventAtEight = makeEvent(at(day, 8), false, QStringLiteral("a"));
    QVERIFY(Incidences::dateLessThan(eventAtEight, todoIncidence));
    QVERIFY(!Incidences::dateLessThan(todoIncidence, eventAtEight));
    QVERIFY(Incidences::dateMoreThan(todoIncidence, eventAtEight));

    // Without a due date, a to-do sorts by its start.
    const IncidencePtr startingAtSeven = make<Todo>(at(day, 7), false, QStringLiteral("z"));
    QVERIFY(Incidences::dateLessThan(startingAtSeven, eventAtEight));

    // Categories are compared with case, unlike summaries: W (87) comes before h (104), so Work is
    // less than home. The summaries b and a would give the opposite result.
    const IncidencePtr work = makeEvent(at(day, 8), false, QStringLiteral("b"));
    work->setCategories(QStringList { QStringLiteral("Work") });
    const IncidencePtr home = makeEvent(at(day, 8), false, QStringLiteral("a"));
    home->setCategories(QStringList { QStringLiteral("home") });
    QVERIFY(Incidences::categoriesLessThan(work, home));
    QVERIFY(!Incidences::categoriesLessThan(home, work));
    QVERIFY(Incidences::categoriesMoreThan(home, work));
    const IncidencePtr workToo = makeEvent(at(day, 8), false, QStringLiteral("A"));
    workToo->setCategories(QStringList { QStringLiteral("Work") });
    QVERIFY(Incidences::categoriesLessThan(workToo, work));
    QVERIFY(Incidences::categoriesMoreThan(work, workToo));

    // This pair gives opposite results by creation time and by summary, so neither comparator can
    // pass for the other.
    const IncidencePtr older = makeEvent(at(day, 8), false, QStringLiteral("z"));
    older->setCreated(at(day, 1).toUTC());
    const IncidencePtr newer = makeEvent(at(day, 8), false, QStringLiteral("a"));
    newer->setCreated(at(day, 2).toUTC());
    QVERIFY(Incidences::createdLessThan(older, newer));
    QVERIFY(Incidences::createdMoreThan(newer, older));
    QVERIFY(Incidences::summaryLessThan(newer, older));
    QVERIFY(Incidences::summaryMoreThan(older, newer));
}

// Timed events at midnight and all-day events of the same days are each less
// than the other; the merge sort still orders the days and keeps every event.
void SortingTest::mixedMidnightAscending()
{
    Event::List events;
    for (int offset = 0; offset < 60; ++offset) {
        const QDate date = day.addDays(offset);
        // Each day adds four events, 240 in all. Three start at 00:00: the all-day event and
        // either timed one are each less than the other, and the timed two tie because their
        // summaries differ only in case.
        events << makeEvent(at(date, 0), true, QStringLiteral("all day"))
               << makeEvent(at(date, 0), false, QStringLiteral("midnight"))
               << makeEvent(at(date, 0), false, QStringLiteral("Midnight"))
               << makeEvent(at(date, 10), false, QStringLiteral("ten"));
    }
    QRandomGenerator random(7);
    std::shuffle(events.begin(), events.end(), random);
    // The copy keeps the shuffled order but shares the event objects, so the result can be checked
    // by pointer.
    const Event::List original = events;

    // std::sort and std::stable_sort need a strict weak ordering; with pairs that are each less
    // than the other, their behaviour is undefined. This sort has to cope with such pairs.
    stableSort(events, Events::startDateLessThan);

    QCOMPARE(events.size(), original.size());
    for (const EventPtr &item : original) {
        // Shared pointers compare by address, so this finds the object itself and not a
        // look-alike. With the equal size, it rules out lost and doubled events.
        QCOMPARE(events.count(item), 1);
    }
    for (int i = 1; i < events.size(); ++i) {
        QVERIFY(events.at(i - 1)->dtStart() <= events.at(i)->dtStart());
    }
    // Within each day, the ten o'clock event comes after all three at midnight.
    for (int i = 3; i < events.size(); i += 4) {
        // Day n takes the indices 4n to 4n + 3, so these events belong at 3, 7, 11 and on to 239.
        QCOMPARE(events.at(i)->summary(), QStringLiteral("ten"));
    }
}

// In descending order a timed value at the last moment of a day and the
// all-day event of that day are each more than the other.
void SortingTest::mixedDayEndDescending()
{
    Event::List events;
    for (int offset = 0; offset < 60; ++offset) {
        const QDate date = day.addDays(offset);
        // Three events a day give 180. The first two may come in either order, but the timed
        // midnight is not more than either of them, so its place is fixed.
        events << makeEvent(at(date, 0), true, QStringLiteral("all day"))
               << makeEvent(
                      QDateTime(date, QTime(23, 59, 59, 999), Qt::LocalTime), false, QStringLiteral("last moment"))
               << makeEvent(at(date, 0), false, QStringLiteral("midnight"));
    }
    QRandomGenerator random(7);
    std::shuffle(events.begin(), events.end(), random);

    Event::List sorted = events;
    stableSort(sorted, Events::startDateMoreThan);

    QCOMPARE(sorted.size(), events.size());
    for (const EventPtr &item : events) {
        QCOMPARE(sorted.count(item), 1);
    }
    for (int i = 1; i < sorted.size(); ++i) {
        // Only dates are compared, because the all-day event at 00:00 may precede the last moment
        // at 23:59:59.999, which a descending check of times would reject.
        QVERIFY(sorted.at(i - 1)->dtStart().date() >= sorted.at(i)->dtStart().date());
    }
    // Within each day, the timed midnight event comes last.
    for (int i = 2; i < sorted.size(); i += 3) {
        QCOMPARE(sorted.at(i)->summary(), QStringLiteral("midnight"));
        QVERIFY(!sorted.at(i)->allDay());
    }
}

// The 60 days cross Berlin's change to summer time on 31 March 2024, when the clock skips from
// 02:00 to 03:00. The times used in the sorting tests exist on that day too.
TEMPORA_TEST_MAIN_TZ(SortingTest, "Europe/Berlin")

#include "tst_sorting.moc"
