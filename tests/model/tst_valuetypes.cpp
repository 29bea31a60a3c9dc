// The implicitly shared values move without allocating or throwing, swap in
// place and hash with a seed, as Qt's own values do.

#include <tempora/attachment.h>
#include <tempora/attendee.h>
#include <tempora/conference.h>
#include <tempora/customproperties.h>
#include <tempora/period.h>
#include <tempora/person.h>

#include "common/testmain.h"

#include <QUrl>

#include <type_traits>
#include <utility>

using namespace Tempora;

class ValueTypesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void movesAndSwaps();
    void customPropertiesMoveAndSwap();
    void hashesTakeSeed();
};

namespace {

template<typename T> constexpr bool isSharedValue()
{
    return std::is_nothrow_move_constructible<T>::value
        && std::is_nothrow_move_assignable<T>::value &&noexcept(std::declval<T &>().swap(std::declval<T &>()))
        && !QTypeInfo<T>::isStatic;
}

static_assert(isSharedValue<Person>(), "Person");
static_assert(isSharedValue<Attendee>(), "Attendee");
static_assert(isSharedValue<Attachment>(), "Attachment");
static_assert(isSharedValue<Conference>(), "Conference");
static_assert(isSharedValue<Period>(), "Period");
static_assert(std::is_nothrow_move_constructible<CustomProperties>::value
        && std::is_nothrow_move_assignable<CustomProperties>::value,
    "CustomProperties");

// Two different values: moving keeps the value, swapping exchanges them, and
// a moved-from object takes a new value by assignment.
template<typename T> void checkMovesAndSwaps(const T &first, const T &second)
{
    QVERIFY(!(first == second));
    T a = first;
    T b = second;
    a.swap(b);
    QVERIFY(a == second);
    QVERIFY(b == first);
    swap(a, b);
    QVERIFY(a == first);

    T moved(std::move(a));
    QVERIFY(moved == first);
    a = second;
    QVERIFY(a == second);
    T target = second;
    target = std::move(moved);
    QVERIFY(target == first);
    moved = first;
    QVERIFY(moved == first);
}

} // namespace

void ValueTypesTest::movesAndSwaps()
{
    const QDateTime start(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);
    checkMovesAndSwaps(Person(QStringLiteral("Ann"), QStringLiteral("ann@example.org")),
        Person(QStringLiteral("Bob"), QStringLiteral("bob@example.org")));
    checkMovesAndSwaps(Attendee(QStringLiteral("Ann"), QStringLiteral("ann@example.org")),
        Attendee(QStringLiteral("Bob"), QStringLiteral("bob@example.org"), true));
    checkMovesAndSwaps(Attachment(QStringLiteral("https://example.org/a")),
        Attachment(QByteArray("aGVsbG8="), QStringLiteral("text/plain")));
    checkMovesAndSwaps(Conference(QUrl(QStringLiteral("https://example.org/a")), QStringLiteral("A")),
        Conference(QUrl(QStringLiteral("https://example.org/b")), QStringLiteral("B")));
    checkMovesAndSwaps(Period(start, start.addSecs(3600)), Period(start, Duration(2, Duration::Days)));
}

void ValueTypesTest::customPropertiesMoveAndSwap()
{
    CustomProperties first;
    first.setCustomProperty("app", "key", QStringLiteral("one"));
    CustomProperties second;
    second.setNonYAXCustomProperty("X-OTHER", QStringLiteral("two"));

    CustomProperties a = first;
    CustomProperties b = second;
    a.swap(b);
    QVERIFY(a == second);
    QVERIFY(b == first);

    CustomProperties moved(std::move(b));
    QVERIFY(moved == first);
    b = second;
    QVERIFY(b == second);
    moved = std::move(a);
    QVERIFY(moved == second);
    // A copy that changes leaves the original as it was.
    CustomProperties copy = first;
    copy.setCustomProperty("app", "key", QStringLiteral("changed"));
    QCOMPARE(first.customProperty("app", "key"), QStringLiteral("one"));
}

void ValueTypesTest::hashesTakeSeed()
{
    const Person person(QStringLiteral("Ann"), QStringLiteral("ann@example.org"));
    QCOMPARE(qHash(person, 7), qHash(person.fullName(), 7));
    QCOMPARE(qHash(person), qHash(person.fullName(), 0));

    const QDateTime start(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);
    const Period byDuration(start, Duration(1, Duration::Days));
    QCOMPARE(qHash(byDuration, 7), qHash(std::make_pair(false, 86400), 7));
    const Period byEnd(start, start.addSecs(60));
    QCOMPARE(qHash(byEnd, 7), qHash(start.toString(Qt::TextDate) + start.addSecs(60).toString(Qt::TextDate), 7));
    QVERIFY(qHash(byEnd, 7) != qHash(byEnd, 8));
}

TEMPORA_TEST_MAIN_TZ(ValueTypesTest, "UTC")

#include "tst_valuetypes.moc"
