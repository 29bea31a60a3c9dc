/*
 * Checks how OccurrenceIterator reports to-dos and journals: recurring to-dos with occurrences
 * already done, exceptions of a completed to-do, single to-dos, and journals near the edges of the
 * range. Each test fills a RangeCalendar, in some cases sets a filter that hides done to-dos, and
 * compares the lines from entries() with expected ones. The iterator is built after the calendar
 * and its filter have been set up. Some tests iterate over the whole calendar, others over one
 * to-do passed to the constructor.
 */
#include "common/occurrencetesting.h"
#include "common/rangecalendar.h"
#include "common/testmain.h"

#include <tempora/calfilter.h>
#include <tempora/occurrenceiterator.h>
#include <tempora/recurrence.h>

#include <QTest>

using namespace Tempora;
using namespace OccurrenceTesting;

using TodoPtr = QSharedPointer<Todo>;
using JournalPtr = QSharedPointer<Journal>;
using IncidencePtr = QSharedPointer<Incidence>;

// Lets JournalPtr be the type of a table column; addColumn() and QFETCH handle values through Qt's
// meta-type system.
Q_DECLARE_METATYPE(JournalPtr)

namespace {

const QTimeZone berlin("Europe/Berlin");

// The zone can be given so that journals_data() can place times in UTC against a range that starts
// in Berlin time.
QDateTime at(int month, int day, int hour, int minute = 0, const QTimeZone &zone = berlin)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, minute), zone);
}

// A daily to-do from 4 March, working 09:00 to 17:00, or only due at 17:00;
// its current occurrence is that of currentDay.
TodoPtr dailyTodo(bool withStart, int currentDay)
{
    TodoPtr todo(new Todo);
    todo->setSummary(QStringLiteral("Todo"));
    if (withStart) {
        todo->setDtStart(at(3, 4, 9));
    }
    todo->setDtDue(at(3, 4, 17));
    todo->recurrence()->setDaily(1);
    // An occurrence is named by its start, or by its due time when there is no start, hence 9 or
    // 17. With currentDay 6 the occurrences of the 4th and 5th count as done, and that of the 6th
    // is still open.
    todo->setDtRecurrence(at(3, currentDay, withStart ? 9 : 17));
    return todo;
}

// A disabled filter keeps its criteria, so a test can tell a filter that is switched off from
// having no filter.
CalFilter *hideDoneTodos(bool enabled)
{
    auto *filter = new CalFilter;
    filter->setCriteria(CalFilter::HideDoneTodos);
    filter->setEnabled(enabled);
    return filter;
}

// A journal has a start but no end, so the expected lines show "-" as their last field.
JournalPtr journal(const QDateTime &start, bool allDay = false)
{
    JournalPtr journal(new Journal);
    journal->setSummary(QStringLiteral("Journal"));
    journal->setDtStart(start);
    journal->setAllDay(allDay);
    return journal;
}

} // namespace

class OccurrenceIteratorTodoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void doneOccurrencesOfRecurringTodo_data();
    void doneOccurrencesOfRecurringTodo();
    void exceptionsOfCompletedTodo();
    void singleTodos();
    void journals_data();
    void journals();
};

void OccurrenceIteratorTodoTest::doneOccurrencesOfRecurringTodo_data()
{
    QTest::addColumn<bool>("withStart");
    QTest::addColumn<int>("filter"); // 0 none, 1 hiding done to-dos, 2 the same switched off
    QTest::addColumn<int>("firstDay");

    // The current occurrence is that of the 6th; the range runs from the 4th to the 8th.
    QTest::newRow("start and due, no filter") << true << 0 << 4;
    // The occurrences of the 4th and 5th are done and drop out, which leaves three lines instead
    // of five.
    QTest::newRow("start and due, hiding done") << true << 1 << 6;
    QTest::newRow("start and due, filter off") << true << 2 << 4;
    QTest::newRow("due only, no filter") << false << 0 << 4;
    QTest::newRow("due only, hiding done") << false << 1 << 6;
}

void OccurrenceIteratorTodoTest::doneOccurrencesOfRecurringTodo()
{
    QFETCH(bool, withStart);
    QFETCH(int, filter);
    QFETCH(int, firstDay);

    RangeCalendar calendar;
    calendar.addTodo(dailyTodo(withStart, 6));
    // Code 1 gives an enabled filter and code 2 a disabled one; with 0 the calendar keeps the
    // filter it was created with.
    if (filter != 0) {
        calendar.setFilter(hideDoneTodos(filter == 1));
    }

    QStringList expected;
    for (int day = firstDay; day <= 8; ++day) {
        // Without a start the due time serves as recurrence id and as start too, so all three
        // times in the line are 17:00.
        const QDateTime time = at(3, day, withStart ? 9 : 17);
        expected << entry(QStringLiteral("Todo"), time, time, at(3, day, 17));
    }
    OccurrenceIterator iterator(calendar, at(3, 4, 0), QDate(2024, 3, 8).endOfDay(berlin));
    QCOMPARE(entries(iterator), expected);
}

void OccurrenceIteratorTodoTest::exceptionsOfCompletedTodo()
{
    RangeCalendar calendar;
    // The current occurrence is the first one, so nothing counts as done until the master is
    // completed below.
    const TodoPtr master = dailyTodo(true, 4);
    calendar.addTodo(master);
    // Only the summary of the exception is changed, so it keeps the times of the occurrence it
    // replaces, 09:00 to 17:00 on the 5th.
    const IncidencePtr moved = Calendar::createException(master, at(3, 5, 9));
    moved->setSummary(QStringLiteral("Moved"));
    calendar.addIncidence(moved);
    calendar.setFilter(hideDoneTodos(true));

    const QString movedEntry = entry(QStringLiteral("Moved"), at(3, 5, 9), at(3, 5, 9), at(3, 5, 17));
    const QString masterEntry = entry(QStringLiteral("Todo"), at(3, 6, 9), at(3, 6, 9), at(3, 6, 17));
    // Passing the master limits the iteration to this to-do and its exceptions.
    OccurrenceIterator open(calendar, master, at(3, 5, 0), QDate(2024, 3, 6).endOfDay(berlin));
    QCOMPARE(entries(open), (QStringList { movedEntry, masterEntry }));

    // Once the master is completed its exceptions count as done.
    master->setCompleted(true);
    OccurrenceIterator completed(calendar, master, at(3, 5, 0), QDate(2024, 3, 6).endOfDay(berlin));
    // The exception of the 5th disappears and the master does not fill the gap on that day; its
    // own occurrence of the 6th is still reported.
    QCOMPARE(entries(completed), QStringList { masterEntry });
}

void OccurrenceIteratorTodoTest::singleTodos()
{
    // A to-do that does not recur is reported with its start and due; one
    // without a start has none.
    RangeCalendar calendar;
    TodoPtr started(new Todo);
    started->setSummary(QStringLiteral("Started"));
    // Begins the day before the range and is due within it, so it is reported with a start that
    // lies outside the range.
    started->setDtStart(at(3, 11, 9));
    started->setDtDue(at(3, 12, 17));
    calendar.addTodo(started);
    TodoPtr due(new Todo);
    due->setSummary(QStringLiteral("Due"));
    due->setDtDue(at(3, 12, 12));
    due->setCompleted(true);
    calendar.addTodo(due);

    // The lines follow the order in which the two were added.
    const QStringList both { entry(QStringLiteral("Started"), QDateTime(), at(3, 11, 9), at(3, 12, 17)),
        entry(QStringLiteral("Due"), QDateTime(), QDateTime(), at(3, 12, 12)) };
    OccurrenceIterator all(calendar, at(3, 12, 0), at(3, 12, 23));
    QCOMPARE(entries(all), both);

    // The filter drops the completed one; asked for by itself, it is reported.
    calendar.setFilter(hideDoneTodos(true));
    OccurrenceIterator filtered(calendar, at(3, 12, 0), at(3, 12, 23));
    QCOMPARE(entries(filtered), QStringList { both.first() });
    OccurrenceIterator alone(calendar, due, at(3, 12, 0), at(3, 12, 23));
    QCOMPARE(entries(alone), QStringList { both.last() });
}

void OccurrenceIteratorTodoTest::journals_data()
{
    QTest::addColumn<JournalPtr>("incidence");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QStringList>("expected");

    // The range covers the 10th to the 12th in the zone of its start.
    const QDateTime start = at(3, 10, 0);
    // The end is in another zone than the start: 11:00 UTC is 12:00 in Berlin.
    const QDateTime end = at(3, 12, 11, 0, QTimeZone::utc());
    const QString name = QStringLiteral("Journal");
    // In Berlin time these three are 11:30 and 23:30 on the 12th and 00:30 on the 13th. The last
    // one still falls on the 12th in UTC, so it tells whether days are counted in the right zone.
    const QDateTime lastMorning = at(3, 12, 10, 30, QTimeZone::utc());
    const QDateTime lastEvening = at(3, 12, 22, 30, QTimeZone::utc());
    const QDateTime nextMorning = at(3, 12, 23, 30, QTimeZone::utc());
    QTest::newRow("last day, before the range end")
        << journal(lastMorning) << start << end << QStringList { entry(name, QDateTime(), lastMorning, QDateTime()) };
    // On the last day in the zone of the start, but after the range's end time.
    QTest::newRow("last day, after the range end") << journal(lastEvening) << start << end << QStringList {};
    QTest::newRow("the day after") << journal(nextMorning) << start << end << QStringList {};
    // Half an hour before the range starts.
    QTest::newRow("the day before") << journal(at(3, 9, 23, 30)) << start << end << QStringList {};

    // Midnight in the process time zone, which the main macro sets to Berlin. That is 23:00 UTC on
    // the 9th, an hour before the range of the next row begins, yet the journal is expected
    // because an all-day one is matched by its date.
    const QDateTime day = QDate(2024, 3, 10).startOfDay();
    QTest::newRow("all-day, range in UTC") << journal(day, true) << at(3, 10, 0, 0, QTimeZone::utc()) << end
                                           << QStringList { entry(name, QDateTime(), day, QDateTime()) };

    // Starts nine days before the range. Its last expected occurrence, 08:00 in Berlin on the
    // 12th, is 07:00 UTC and so lies before the end at 11:00 UTC.
    JournalPtr daily = journal(at(3, 1, 8));
    daily->recurrence()->setDaily(1);
    QTest::newRow("recurring, from before the range")
        << daily << start << end
        << QStringList { entry(name, at(3, 10, 8), at(3, 10, 8), QDateTime()),
               entry(name, at(3, 11, 8), at(3, 11, 8), QDateTime()),
               entry(name, at(3, 12, 8), at(3, 12, 8), QDateTime()) };
}

void OccurrenceIteratorTodoTest::journals()
{
    QFETCH(JournalPtr, incidence);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QStringList, expected);

    RangeCalendar calendar;
    calendar.addJournal(incidence);
    OccurrenceIterator iterator(calendar, start, end);
    QCOMPARE(entries(iterator), expected);
}

// The zone matters here because journals_data() calls startOfDay() without one, which uses local
// time.
TEMPORA_TEST_MAIN_TZ(OccurrenceIteratorTodoTest, "Europe/Berlin")
#include "tst_occurrenceiterator_todos.moc"
