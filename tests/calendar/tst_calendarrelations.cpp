/*
 * Checks how a calendar links children to parents through the uid text in relatedTo(), whichever
 * side is added first. Each test fills its own TestCalendar and reads the links back through
 * relations(), isAncestorOf() or the child's own relatedTo(). A child added before its parent has
 * to wait and is linked when that uid arrives, so the order of the addIncidence() calls is the
 * real input. Several deletion tests therefore add a parent again at the end, since a stale
 * waiting entry would show up at that moment. Tests that look for a message create the LogCapture
 * before the call that logs it.
 */
#include <tempora/calendar.h>

#include "common/logcapture.h"
#include "common/testcalendar.h"

#include <QTest>

using namespace Tempora;

namespace {

// The uid doubles as the summary. An empty parent skips setRelatedTo() and gives a top-level
// to-do. No link exists yet at this point, because the calendar makes it when the to-do is added.
QSharedPointer<Todo> makeTodo(const QString &uid, const QString &parent = QString())
{
    QSharedPointer<Todo> todo(new Todo);
    todo->setUid(uid);
    todo->setSummary(uid);
    if (!parent.isEmpty()) {
        todo->setRelatedTo(parent);
    }
    return todo;
}

// Keeps the order and any duplicates of the list, so a comparison with the result checks the link
// order and also that no child is listed twice. Entries are dereferenced and must not be null.
QStringList uids(const Calendar::IncidenceList &list)
{
    QStringList result;
    for (const auto &incidence : list) {
        result.append(incidence->uid());
    }
    return result;
}

} // namespace

class CalendarRelationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parentFirst();
    void childFirst_data();
    void childFirst();
    void addingTwiceListsOnce();
    void ownParent();
    void loopOnArrival();
    void ancestorWalkEndsOnCycles();
    void ancestry();
    void removeParent();
    void readdedParentListsChildOnce();
    void removeWaitingChild();
    void removeChild();
    void removeOldParentOfMovedChild();
    void closeClearsRelations();
    void nullIncidence();
};

void CalendarRelationTest::parentFirst()
{
    TestCalendar calendar;
    const auto parent = makeTodo(QStringLiteral("p"));
    const auto first = makeTodo(QStringLiteral("c1"), QStringLiteral("p"));
    const auto second = makeTodo(QStringLiteral("c2"), QStringLiteral("p"));
    calendar.addIncidence(parent);
    calendar.addIncidence(first);
    calendar.addIncidence(second);
    QCOMPARE(
        uids(calendar.relations(QStringLiteral("p"))), (QStringList { QStringLiteral("c1"), QStringLiteral("c2") }));
    QVERIFY(calendar.relations(QStringLiteral("c1")).isEmpty());
    // A uid that was never added gives an empty list, just like a known one without children.
    QVERIFY(calendar.relations(QStringLiteral("never")).isEmpty());
}

// Each row is an order of arrival. The uids must be keys of the parents hash in childFirst(),
// because an unknown one would get an empty parent there and be added as a top-level to-do.
void CalendarRelationTest::childFirst_data()
{
    QTest::addColumn<QStringList>("order");
    QTest::newRow("children, then parent")
        << QStringList { QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("p") };
    QTest::newRow("child, parent, child")
        << QStringList { QStringLiteral("c1"), QStringLiteral("p"), QStringLiteral("c2") };
    // Two levels wait here: g comes before its parent c1, and c1 comes before its parent p. The
    // arrival of c1 has to pick up g although c1 has no parent in the calendar yet.
    QTest::newRow("grandchild first") << QStringList { QStringLiteral("g"), QStringLiteral("c1"), QStringLiteral("p"),
        QStringLiteral("c2") };
}

void CalendarRelationTest::childFirst()
{
    QFETCH(QStringList, order);
    TestCalendar calendar;
    const QHash<QString, QString> parents
        = { { QStringLiteral("c1"), QStringLiteral("p") }, { QStringLiteral("c2"), QStringLiteral("p") },
              { QStringLiteral("g"), QStringLiteral("c1") }, { QStringLiteral("p"), QString() } };
    for (const QString &uid : order) {
        calendar.addIncidence(makeTodo(uid, parents.value(uid)));
    }
    // Sorted because the order in which waiting children are linked is not part of this check.
    QStringList children = uids(calendar.relations(QStringLiteral("p")));
    children.sort();
    QCOMPARE(children, (QStringList { QStringLiteral("c1"), QStringLiteral("c2") }));
    if (order.contains(QStringLiteral("g"))) {
        QCOMPARE(uids(calendar.relations(QStringLiteral("c1"))), QStringList { QStringLiteral("g") });
    }
}

// The child is added twice after its parent, the orphan twice before its parent. The first case
// would show a repeated list entry, the second a repeated waiting entry that turns into two links
// when q arrives.
void CalendarRelationTest::addingTwiceListsOnce()
{
    TestCalendar calendar;
    const auto parent = makeTodo(QStringLiteral("p"));
    const auto child = makeTodo(QStringLiteral("c"), QStringLiteral("p"));
    const auto orphan = makeTodo(QStringLiteral("o"), QStringLiteral("q"));
    calendar.addIncidence(parent);
    calendar.addIncidence(child);
    calendar.addIncidence(child);
    calendar.addIncidence(orphan);
    calendar.addIncidence(orphan);
    calendar.addIncidence(makeTodo(QStringLiteral("q")));
    QCOMPARE(uids(calendar.relations(QStringLiteral("p"))), QStringList { QStringLiteral("c") });
    QCOMPARE(uids(calendar.relations(QStringLiteral("q"))), QStringList { QStringLiteral("o") });
}

void CalendarRelationTest::ownParent()
{
    TestCalendar calendar;
    const auto todo = makeTodo(QStringLiteral("self"), QStringLiteral("self"));
    // The capture has to exist before the add, since the warning is logged during that call.
    LogCapture log;
    calendar.addIncidence(todo);
    // The quotes and doubled spaces are matched literally, so this text has to change together
    // with the message.
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("hierarchy loop between  \"self\"  and  \"self\"")));
    // The link is refused by clearing the parent on the very object that was passed in, which is
    // why the test keeps its pointer.
    QVERIFY(todo->relatedTo().isEmpty());
    QVERIFY(calendar.relations(QStringLiteral("self")).isEmpty());
}

void CalendarRelationTest::loopOnArrival()
{
    // a names b, b names c; c arriving with a as parent would close a loop.
    TestCalendar calendar;
    calendar.addIncidence(makeTodo(QStringLiteral("a"), QStringLiteral("b")));
    calendar.addIncidence(makeTodo(QStringLiteral("b"), QStringLiteral("c")));
    // By now a is linked below b, and b waits for c. Walking up from a gives b and then c, the
    // to-do that is arriving, so accepting a as its parent would close the circle.
    const auto c = makeTodo(QStringLiteral("c"), QStringLiteral("a"));
    LogCapture log;
    calendar.addIncidence(c);
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("hierarchy loop between  \"c\"  and  \"a\"")));
    QVERIFY(c->relatedTo().isEmpty());
    // b waited for c and is linked; c itself is linked nowhere.
    QCOMPARE(uids(calendar.relations(QStringLiteral("c"))), QStringList { QStringLiteral("b") });
    QVERIFY(!uids(calendar.relations(QStringLiteral("a"))).contains(QStringLiteral("c")));
}

void CalendarRelationTest::ancestorWalkEndsOnCycles()
{
    TestCalendar calendar;
    const auto a = makeTodo(QStringLiteral("a"));
    const auto b = makeTodo(QStringLiteral("b"), QStringLiteral("a"));
    calendar.addIncidence(a);
    calendar.addIncidence(b);
    // Changed after adding: a and b now name each other.
    a->setRelatedTo(QStringLiteral("b"));

    const auto e = makeTodo(QStringLiteral("e"), QStringLiteral("a"));
    // From a the parent uids run b, a, b and so on without reaching e. The walk has to notice the
    // repetition, or this call would not return.
    QVERIFY(!calendar.isAncestorOf(e, a));
    // Adding e looks at the same circular ancestors. As e is not part of the circle, it keeps its
    // parent and is listed below a.
    calendar.addIncidence(e);
    QCOMPARE(e->relatedTo(), QStringLiteral("a"));
    QVERIFY(uids(calendar.relations(QStringLiteral("a"))).contains(QStringLiteral("e")));
    // Inside a circle of two, each one is found as an ancestor of the other.
    QVERIFY(calendar.isAncestorOf(a, b));
    QVERIFY(calendar.isAncestorOf(b, a));
}

void CalendarRelationTest::ancestry()
{
    TestCalendar calendar;
    const auto root = makeTodo(QStringLiteral("root"));
    const auto middle = makeTodo(QStringLiteral("middle"), QStringLiteral("root"));
    const auto leaf = makeTodo(QStringLiteral("leaf"), QStringLiteral("middle"));
    const auto lost = makeTodo(QStringLiteral("lost"), QStringLiteral("absent"));
    for (const auto &todo : { root, middle, leaf, lost }) {
        calendar.addIncidence(todo);
    }
    QVERIFY(calendar.isAncestorOf(root, leaf));
    QVERIFY(calendar.isAncestorOf(middle, leaf));
    QVERIFY(!calendar.isAncestorOf(leaf, root));
    // Without a circle, an incidence is not its own ancestor.
    QVERIFY(!calendar.isAncestorOf(leaf, leaf));
    // The parent named by lost is not in the calendar, so the walk ends there with a negative
    // answer.
    QVERIFY(!calendar.isAncestorOf(root, lost));
    QVERIFY(!calendar.isAncestorOf(root, QSharedPointer<Incidence>()));
    QVERIFY(!calendar.isAncestorOf(QSharedPointer<Incidence>(), leaf));
    // The parent uid is compared case-sensitively.
    QVERIFY(!calendar.isAncestorOf(makeTodo(QStringLiteral("ROOT")), middle));
}

void CalendarRelationTest::removeParent()
{
    TestCalendar calendar;
    const auto parent = makeTodo(QStringLiteral("p"));
    const auto child = makeTodo(QStringLiteral("c"), QStringLiteral("p"));
    calendar.addIncidence(parent);
    calendar.addIncidence(child);
    calendar.deleteIncidence(parent);

    // The child keeps its list entry and its related-to text, and waits.
    QCOMPARE(uids(calendar.relations(QStringLiteral("p"))), QStringList { QStringLiteral("c") });
    QCOMPARE(child->relatedTo(), QStringLiteral("p"));
}

void CalendarRelationTest::readdedParentListsChildOnce()
{
    TestCalendar calendar;
    const auto parent = makeTodo(QStringLiteral("p"));
    const auto child = makeTodo(QStringLiteral("c"), QStringLiteral("p"));
    calendar.addIncidence(parent);
    calendar.addIncidence(child);
    calendar.deleteIncidence(parent);
    // This is a new object under the old uid. The child still has its list entry from before and
    // is also waiting, so linking it without a look at the list would name it twice.
    calendar.addIncidence(makeTodo(QStringLiteral("p")));
    QCOMPARE(uids(calendar.relations(QStringLiteral("p"))), QStringList { QStringLiteral("c") });
}

void CalendarRelationTest::removeWaitingChild()
{
    TestCalendar calendar;
    const auto child = makeTodo(QStringLiteral("c"), QStringLiteral("p"));
    const auto sibling = makeTodo(QStringLiteral("s"), QStringLiteral("p"));
    calendar.addIncidence(child);
    calendar.addIncidence(sibling);
    // The child is deleted while it still waits for p. It has to leave the waiting entries too,
    // and without taking its sibling along, or the arrival of p would list a deleted to-do.
    calendar.deleteIncidence(child);
    calendar.addIncidence(makeTodo(QStringLiteral("p")));
    QCOMPARE(uids(calendar.relations(QStringLiteral("p"))), QStringList { QStringLiteral("s") });
}

void CalendarRelationTest::removeChild()
{
    TestCalendar calendar;
    calendar.addIncidence(makeTodo(QStringLiteral("p")));
    const auto first = makeTodo(QStringLiteral("c1"), QStringLiteral("p"));
    calendar.addIncidence(first);
    calendar.addIncidence(makeTodo(QStringLiteral("c2"), QStringLiteral("p")));
    calendar.addIncidence(makeTodo(QStringLiteral("c3"), QStringLiteral("p")));
    // The local pointer keeps the to-do alive after the deletion, so that the same object can be
    // added again below. It is the middle child, so the order of the remaining two is checked as
    // well.
    const auto second = calendar.incidence(QStringLiteral("c2"));
    calendar.deleteIncidence(second);
    QCOMPARE(
        uids(calendar.relations(QStringLiteral("p"))), (QStringList { QStringLiteral("c1"), QStringLiteral("c3") }));

    // Added again, it is linked again, at the end.
    calendar.addIncidence(second);
    QCOMPARE(uids(calendar.relations(QStringLiteral("p"))),
        (QStringList { QStringLiteral("c1"), QStringLiteral("c3"), QStringLiteral("c2") }));
}

void CalendarRelationTest::removeOldParentOfMovedChild()
{
    TestCalendar calendar;
    calendar.addIncidence(makeTodo(QStringLiteral("old")));
    calendar.addIncidence(makeTodo(QStringLiteral("new")));
    const auto child = makeTodo(QStringLiteral("c"), QStringLiteral("old"));
    calendar.addIncidence(child);
    // Given another parent after it was linked.
    child->setRelatedTo(QStringLiteral("new"));

    // Removing the old parent neither takes the new one away nor makes the
    // child wait for the old uid.
    calendar.deleteIncidence(calendar.incidence(QStringLiteral("old")));
    QCOMPARE(child->relatedTo(), QStringLiteral("new"));
    calendar.addIncidence(makeTodo(QStringLiteral("old")));
    QCOMPARE(child->relatedTo(), QStringLiteral("new"));
    QVERIFY(calendar.isAncestorOf(calendar.incidence(QStringLiteral("new")), child));
}

void CalendarRelationTest::closeClearsRelations()
{
    TestCalendar calendar;
    calendar.addIncidence(makeTodo(QStringLiteral("p")));
    calendar.addIncidence(makeTodo(QStringLiteral("c"), QStringLiteral("p")));
    // Held by the test, so the object outlives close() and a waiting entry left behind would still
    // have something to link.
    const auto orphan = makeTodo(QStringLiteral("o"), QStringLiteral("q"));
    calendar.addIncidence(orphan);
    calendar.close();

    QVERIFY(calendar.relations(QStringLiteral("p")).isEmpty());
    // The orphan of the closed contents does not come back with a new parent.
    calendar.addIncidence(makeTodo(QStringLiteral("q")));
    QVERIFY(calendar.relations(QStringLiteral("q")).isEmpty());
    // A closed calendar links anew.
    calendar.addIncidence(makeTodo(QStringLiteral("c"), QStringLiteral("q")));
    QCOMPARE(uids(calendar.relations(QStringLiteral("q"))), QStringList { QStringLiteral("c") });
}

void CalendarRelationTest::nullIncidence()
{
    TestCalendar calendar;
    LogCapture log;
    // Both functions are called directly with null and have to return without touching it.
    calendar.setupRelations(QSharedPointer<Incidence>());
    calendar.removeRelations(QSharedPointer<Incidence>());
    // Looked up at debug level, although the text begins with the word Warning.
    QVERIFY(log.contains(QtDebugMsg, QStringLiteral("Warning: incidence is 0")));
}

// The moc include below is needed because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(CalendarRelationTest)

#include "tst_calendarrelations.moc"
