/*
 * Checks which incidences a CalFilter lets through, singly with filterIncidence() and in place on
 * whole lists with apply(). The rules are laid out as a table in filterIncidence_data(), where
 * each row gives the filter settings, one incidence and the expected answer, and filterIncidence()
 * runs the row on a fresh filter. Completion and start times in the rows are offsets from one
 * timestamp taken at program start. The other tests cover the default settings, a disabled filter,
 * null lists and null incidences, and what counts as equal.
 */
#include <tempora/calfilter.h>
#include <tempora/event.h>
#include <tempora/journal.h>
#include <tempora/recurrence.h>
#include <tempora/todo.h>

#include <QTest>

using namespace Tempora;

using EventPtr = QSharedPointer<Event>;
using TodoPtr = QSharedPointer<Todo>;
using JournalPtr = QSharedPointer<Journal>;
using IncidencePtr = QSharedPointer<Incidence>;

// addColumn() and QFETCH need a metatype for the shared pointer. The declaration has to stand
// outside every namespace and before its first use.
Q_DECLARE_METATYPE(IncidencePtr)

namespace {

// Taken once during static initialisation, so the clock has moved on a little when a row runs. The
// offsets used with it are a second or whole days, which keeps the expected answers on the same
// side of the limit.
const QDateTime now = QDateTime::currentDateTimeUtc();

EventPtr eventIn(const QStringList &categories, const QString &summary = QString())
{
    EventPtr event(new Event);
    event->setDtStart(now);
    event->setCategories(categories);
    event->setSummary(summary);
    return event;
}

// The completion time is what makes the to-do count as done in the rows. It has no start, which
// the rows for not active to-dos rely on.
TodoPtr todoCompleted(const QDateTime &completed)
{
    TodoPtr todo(new Todo);
    todo->setCompleted(completed);
    return todo;
}

// Not completed, so in the rows that use it the start alone decides.
TodoPtr todoStarting(const QDateTime &start)
{
    TodoPtr todo(new Todo);
    todo->setDtStart(start);
    return todo;
}

// An empty list gives a to-do without attendees, which the filter treats differently from one
// whose attendees do not match.
TodoPtr todoWith(const QStringList &emails)
{
    TodoPtr todo(new Todo);
    for (const QString &email : emails) {
        todo->addAttendee(Attendee(QString(), email));
    }
    return todo;
}

// Dereferences every entry, so a list with null pointers must have gone through apply() of an
// enabled filter first.
QStringList summaries(const Event::List &events)
{
    QStringList result;
    for (const EventPtr &event : events) {
        result << event->summary();
    }
    return result;
}

} // namespace

class CalFilterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void construction();
    void filterIncidence_data();
    void filterIncidence();
    void disabledPassesEverything();
    void applyRemovesInPlaceKeepingOrder();
    void applyEveryType();
    void applyNullList();
    void nullIncidence();
    void equality();
};

void CalFilterTest::construction()
{
    const CalFilter unnamed;
    // The default name is null and not merely empty.
    QVERIFY(unnamed.name().isNull());
    QVERIFY(unnamed.categoryList().isEmpty());
    QVERIFY(unnamed.emailList().isEmpty());
    QCOMPARE(unnamed.criteria(), 0);
    QCOMPARE(unnamed.completedTimeSpan(), 0);
    QVERIFY(unnamed.isEnabled());

    CalFilter named(QStringLiteral("Work"));
    QCOMPARE(named.name(), QStringLiteral("Work"));
    named.setCategoryList({ QStringLiteral("a"), QStringLiteral("b") });
    named.setEmailList({ QStringLiteral("x@example.com") });
    // The additional bit 64 has to be read back unchanged, so the setter must not mask the value.
    // The negative time span below is likewise kept as given.
    named.setCriteria(CalFilter::HideDoneTodos | 64);
    named.setCompletedTimeSpan(-3);
    named.setEnabled(false);
    QCOMPARE(named.categoryList(), (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
    QCOMPARE(named.emailList(), QStringList { QStringLiteral("x@example.com") });
    QCOMPARE(named.criteria(), CalFilter::HideDoneTodos | 64);
    QCOMPARE(named.completedTimeSpan(), -3);
    QVERIFY(!named.isEnabled());
}

void CalFilterTest::filterIncidence_data()
{
    QTest::addColumn<int>("criteria");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QStringList>("emails");
    QTest::addColumn<int>("span");
    QTest::addColumn<IncidencePtr>("incidence");
    QTest::addColumn<bool>("passes");

    const QStringList none;
    const int onlyListed = CalFilter::OnlyListedCategories;
    // With no criteria and empty lists nothing is hidden, not even a to-do completed 100 days ago.
    QTest::newRow("new filter passes an event")
        << 0 << none << none << 0 << IncidencePtr(eventIn({ QStringLiteral("x") })) << true;
    QTest::newRow("new filter passes a journal") << 0 << none << none << 0 << IncidencePtr(new Journal) << true;
    QTest::newRow("new filter passes a done to-do")
        << 0 << none << none << 0 << IncidencePtr(todoCompleted(now.addDays(-100))) << true;

    // Categories are compared with case, so Work does not match the listed work.
    QTest::newRow("only listed: case differs") << onlyListed << QStringList { QStringLiteral("work") } << none << 0
                                               << IncidencePtr(eventIn({ QStringLiteral("Work") })) << false;
    QTest::newRow("only listed: one of several")
        << onlyListed << QStringList { QStringLiteral("work") } << none << 0
        << IncidencePtr(eventIn({ QStringLiteral("home"), QStringLiteral("work") })) << true;
    // With this criterion an empty category list lets no event through, where without it an empty
    // list hides nothing.
    QTest::newRow("only listed, empty list: nothing passes")
        << onlyListed << none << none << 0 << IncidencePtr(eventIn({ QStringLiteral("work") })) << false;
    // Without OnlyListedCategories the list works the other way round and names what to hide. One
    // match is enough, even though the event also has the unlisted category work.
    QTest::newRow("listed category hidden")
        << 0 << QStringList { QStringLiteral("private") } << none << 0
        << IncidencePtr(eventIn({ QStringLiteral("work"), QStringLiteral("private") })) << false;
    QTest::newRow("unlisted category passes") << 0 << QStringList { QStringLiteral("private") } << none << 0
                                              << IncidencePtr(eventIn({ QStringLiteral("work") })) << true;

    const int hideDone = CalFilter::HideDoneTodos;
    // The span counts days back from the present: 3 days ago lies within 7 and passes, 8 days ago
    // lies outside and is hidden.
    QTest::newRow("done 3 days ago, span 7")
        << hideDone << none << none << 7 << IncidencePtr(todoCompleted(now.addDays(-3))) << true;
    QTest::newRow("done 8 days ago, span 7")
        << hideDone << none << none << 7 << IncidencePtr(todoCompleted(now.addDays(-8))) << false;
    QTest::newRow("done a second ago, span 0")
        << hideDone << none << none << 0 << IncidencePtr(todoCompleted(now.addSecs(-1))) << false;
    // This row and the next share a completion one day ahead and differ only in the span. With -2
    // it is hidden and with 0 it passes, which fits a limit that lies the span before now, here
    // two days ahead.
    QTest::newRow("negative span hides a completion tomorrow")
        << hideDone << none << none << -2 << IncidencePtr(todoCompleted(now.addDays(1))) << false;
    QTest::newRow("completion tomorrow, span 0")
        << hideDone << none << none << 0 << IncidencePtr(todoCompleted(now.addDays(1))) << true;
    QTest::newRow("not done") << hideDone << none << none << 0 << IncidencePtr(new Todo) << true;
    QTest::newRow("events are not to-dos") << hideDone << none << none << 7 << IncidencePtr(eventIn({})) << true;

    const int hideNotActive = CalFilter::HideNotActiveTodos;
    QTest::newRow("starting tomorrow") << hideNotActive << none << none << 0
                                       << IncidencePtr(todoStarting(now.addDays(1))) << false;
    QTest::newRow("started yesterday") << hideNotActive << none << none << 0
                                       << IncidencePtr(todoStarting(now.addDays(-1))) << true;
    QTest::newRow("no start, not done") << hideNotActive << none << none << 0 << IncidencePtr(new Todo) << true;
    // Without a start date the completion decides: the open to-do of the row above counts as
    // active, this one does not.
    QTest::newRow("no start, done") << hideNotActive << none << none << 0
                                    << IncidencePtr(todoCompleted(now.addDays(-1))) << false;

    const int hideUnmatched = CalFilter::HideUnmatchedAttendeeTodos;
    // With attendees present and no address listed, nothing can match and the to-do is hidden. The
    // next row shows that a to-do without attendees passes under the same settings.
    QTest::newRow("attendees, empty e-mail list")
        << hideUnmatched << none << none << 0 << IncidencePtr(todoWith({ QStringLiteral("a@example.com") })) << false;
    QTest::newRow("no attendees") << hideUnmatched << none << none << 0 << IncidencePtr(todoWith({})) << true;
    QTest::newRow("one attendee listed") << hideUnmatched << none << QStringList { QStringLiteral("b@example.com") }
                                         << 0
                                         << IncidencePtr(todoWith(
                                                { QStringLiteral("a@example.com"), QStringLiteral("b@example.com") }))
                                         << true;
    QTest::newRow("address case differs") << hideUnmatched << none << QStringList { QStringLiteral("A@example.com") }
                                          << 0 << IncidencePtr(todoWith({ QStringLiteral("a@example.com") })) << false;

    const int hideRecurrences = CalFilter::HideRecurrences;
    EventPtr recurring = eventIn({});
    recurring->recurrence()->setDaily(1);
    // The exception has no recurrence rule of its own. Its recurrence id alone is enough for
    // HideRecurrences to hide it.
    EventPtr exception = eventIn({});
    exception->setRecurrenceId(now);
    QTest::newRow("recurring") << hideRecurrences << none << none << 0 << IncidencePtr(recurring) << false;
    QTest::newRow("exception") << hideRecurrences << none << none << 0 << IncidencePtr(exception) << false;
    QTest::newRow("single") << hideRecurrences << none << none << 0 << IncidencePtr(eventIn({})) << true;
    // Uses the same recurring event that HideRecurrences hides, so a bit that was mistaken for
    // that criterion would show here.
    QTest::newRow("other bits have no effect")
        << (32 | 64 | 1024) << none << none << 0 << IncidencePtr(recurring) << true;
    // The open to-do gets past HideDoneTodos but has no listed category. Passing one criterion
    // does not excuse an incidence from the others.
    QTest::newRow("to-do criteria and then categories")
        << (hideDone | onlyListed) << QStringList { QStringLiteral("x") } << none << 7 << IncidencePtr(new Todo)
        << false;
}

void CalFilterTest::filterIncidence()
{
    QFETCH(int, criteria);
    QFETCH(QStringList, categories);
    QFETCH(QStringList, emails);
    QFETCH(int, span);
    QFETCH(IncidencePtr, incidence);
    QFETCH(bool, passes);

    CalFilter filter;
    filter.setCriteria(criteria);
    filter.setCategoryList(categories);
    filter.setEmailList(emails);
    filter.setCompletedTimeSpan(span);
    QCOMPARE(filter.filterIncidence(incidence), passes);
}

void CalFilterTest::disabledPassesEverything()
{
    CalFilter filter;
    // Enabled, these criteria would hide both incidences: the category is not in the empty list,
    // and the to-do is done without a start date.
    filter.setCriteria(CalFilter::OnlyListedCategories | CalFilter::HideNotActiveTodos);
    filter.setEnabled(false);
    QVERIFY(filter.filterIncidence(eventIn({ QStringLiteral("a") })));
    QVERIFY(filter.filterIncidence(todoCompleted(now)));

    Event::List events { eventIn({ QStringLiteral("a") }, QStringLiteral("one")), eventIn({}, QStringLiteral("two")) };
    // The comparison at the end is by pointer, so it demands the same objects in the same order.
    const Event::List before = events;
    filter.apply(&events);
    QCOMPARE(events, before);
}

void CalFilterTest::applyRemovesInPlaceKeepingOrder()
{
    CalFilter filter;
    filter.setCategoryList({ QStringLiteral("private") });
    Event::List events { eventIn({}, QStringLiteral("one")),
        eventIn({ QStringLiteral("private") }, QStringLiteral("two")),
        eventIn({ QStringLiteral("work") }, QStringLiteral("three")),
        eventIn({ QStringLiteral("private") }, QStringLiteral("four")), eventIn({}, QStringLiteral("five")) };
    // An implicitly shared copy. apply() has to detach the list it edits, so that this one keeps
    // all five events.
    const Event::List shared = events;
    filter.apply(&events);
    QCOMPARE(
        summaries(events), (QStringList { QStringLiteral("one"), QStringLiteral("three"), QStringLiteral("five") }));
    QCOMPARE(shared.size(), 5);
}

void CalFilterTest::applyEveryType()
{
    CalFilter filter;
    // The criterion applies to every incidence type. The entry to remove comes first in the to-do
    // list and last in the journal list.
    filter.setCriteria(CalFilter::HideRecurrences);
    TodoPtr recurringTodo(new Todo);
    recurringTodo->setDtStart(now);
    recurringTodo->recurrence()->setDaily(1);
    const TodoPtr plainTodo(new Todo);
    Todo::List todos { recurringTodo, plainTodo };
    filter.apply(&todos);
    QCOMPARE(todos, Todo::List { plainTodo });

    JournalPtr exception(new Journal);
    exception->setRecurrenceId(now);
    const JournalPtr plainJournal(new Journal);
    Journal::List journals { plainJournal, exception };
    filter.apply(&journals);
    QCOMPARE(journals, Journal::List { plainJournal });
}

// A missing list is left alone rather than dereferenced.
void CalFilterTest::applyNullList()
{
    CalFilter filter;
    filter.setCriteria(CalFilter::OnlyListedCategories);
    // The casts choose the overload, which a bare nullptr could not do.
    filter.apply(static_cast<Event::List *>(nullptr));
    filter.apply(static_cast<Todo::List *>(nullptr));
    filter.apply(static_cast<Journal::List *>(nullptr));
    // The disabled filter takes a different way through apply(), which has to cope with null as
    // well.
    filter.setEnabled(false);
    filter.apply(static_cast<Event::List *>(nullptr));
}

void CalFilterTest::nullIncidence()
{
    CalFilter filter;
    QVERIFY(!filter.filterIncidence(IncidencePtr()));
    // apply() drops the null entry, and summaries() relies on that when it dereferences what is
    // left.
    Event::List events { EventPtr(), eventIn({}, QStringLiteral("kept")) };
    filter.apply(&events);
    QCOMPARE(summaries(events), QStringList { QStringLiteral("kept") });
    filter.setEnabled(false);
    QVERIFY(filter.filterIncidence(IncidencePtr()));
}

void CalFilterTest::equality()
{
    CalFilter first(QStringLiteral("f"));
    CalFilter second(QStringLiteral("f"));
    // The enabled flag is not part of the comparison. The second filter stays disabled to the end
    // of this test.
    second.setEnabled(false);
    QVERIFY(first == second);

    const auto configure = [](CalFilter &filter) {
        filter.setCriteria(CalFilter::HideDoneTodos);
        filter.setCategoryList({ QStringLiteral("a"), QStringLiteral("b") });
        filter.setEmailList({ QStringLiteral("x@example.com") });
        filter.setCompletedTimeSpan(5);
    };
    configure(first);
    configure(second);
    QVERIFY(first == second);

    // From here on one property differs at a time and is restored before the next is changed, so
    // each failed comparison has a single cause. The order of the categories counts, and so does
    // case.
    second.setCategoryList({ QStringLiteral("b"), QStringLiteral("a") });
    QVERIFY(!(first == second));
    second.setCategoryList({ QStringLiteral("a"), QStringLiteral("B") });
    QVERIFY(!(first == second));
    second.setCategoryList({ QStringLiteral("a"), QStringLiteral("b") });
    second.setEmailList({ QStringLiteral("X@example.com") });
    QVERIFY(!(first == second));
    second.setEmailList({ QStringLiteral("x@example.com") });
    second.setCompletedTimeSpan(6);
    QVERIFY(!(first == second));
    second.setCompletedTimeSpan(5);
    second.setCriteria(CalFilter::HideDoneTodos | CalFilter::HideRecurrences);
    QVERIFY(!(first == second));
    second.setCriteria(CalFilter::HideDoneTodos);
    second.setName(QStringLiteral("g"));
    QVERIFY(!(first == second));
}

QTEST_GUILESS_MAIN(CalFilterTest)

#include "tst_calfilter.moc"
