/*
 * Runs stableSort over small structs that pair a sort key with the index the item started at. The
 * helpers build such a list from bare keys and read the indices back after the sort, so the
 * outcome is a plain list of original positions. One test compares that list with a fixed
 * expectation, another feeds in comparators that obey no order, and the last checks a second list
 * that shares the same data.
 */
#include "model/sorting_p.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace Tempora;

namespace {

struct Item
{
    int key = 0;
    // The comparators read only key, so this field shows which of several equal items came first.
    int position = 0;
};

QVector<Item> items(const QVector<int> &keys)
{
    QVector<Item> list;
    for (int i = 0; i < keys.size(); ++i) {
        list.append({ keys.at(i), i });
    }
    return list;
}

QVector<int> positions(const QVector<Item> &list)
{
    QVector<int> result;
    for (const Item &item : list) {
        result.append(item.position);
    }
    return result;
}

} // namespace

// The merge sort the library sorts incidence lists with.
class SortingStableTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sortsStably_data();
    void sortsStably();
    void inconsistentComparators_data();
    void inconsistentComparators();
    void sharedCopyUntouched();
};

void SortingStableTest::sortsStably_data()
{
    QTest::addColumn<QVector<int>>("keys");
    QTest::addColumn<QVector<int>>("expected"); // original positions, in sorted order

    QTest::newRow("empty") << QVector<int>() << QVector<int>();
    QTest::newRow("one") << QVector<int> { 5 } << QVector<int> { 0 };
    QTest::newRow("reversed") << QVector<int> { 3, 2, 1 } << QVector<int> { 2, 1, 0 };
    // The zeros sit at 1 and 3 and the ones at 0, 2 and 4, so a stable sort must give 1, 3, 0, 2,
    // 4.
    QTest::newRow("equal keys keep their order") << QVector<int> { 1, 0, 1, 0, 1 } << QVector<int> { 1, 3, 0, 2, 4 };
    QTest::newRow("odd length") << QVector<int> { 4, 1, 3, 0, 2, 1, 0 } << QVector<int> { 3, 6, 1, 5, 4, 2, 0 };
}

void SortingStableTest::sortsStably()
{
    QFETCH(QVector<int>, keys);
    QFETCH(QVector<int>, expected);

    QVector<Item> list = items(keys);
    stableSort(list, [](const Item &a, const Item &b) { return a.key < b.key; });
    QCOMPARE(positions(list), expected);
}

void SortingStableTest::inconsistentComparators_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("size");

    for (int size : { 2, 3, 17, 64, 1000 }) {
        QTest::addRow("always true, %d", size) << 0 << size;
        QTest::addRow("random answers, %d", size) << 1 << size;
        QTest::addRow("cyclic, %d", size) << 2 << size;
    }
}

// Whatever a comparator answers, the sort stays inside the list and ends with
// every element still present once.
void SortingStableTest::inconsistentComparators()
{
    QFETCH(int, kind);
    QFETCH(int, size);

    QVector<int> keys;
    for (int i = 0; i < size; ++i) {
        keys.append(i % 7);
    }
    QVector<Item> list = items(keys);
    // The fixed seed gives the same answers on each run, so a failing row can be repeated.
    QRandomGenerator random(42);
    switch (kind) {
    case 0:
        stableSort(list, [](const Item &, const Item &) { return true; });
        break;
    case 1:
        stableSort(list, [&random](const Item &, const Item &) { return random.bounded(2) == 1; });
        break;
    default:
        // 0 < 1 < 2 < 0: no order at all.
        stableSort(list, [](const Item &a, const Item &b) { return (a.key + 1) % 3 == b.key % 3; });
        break;
    }

    // Sorting the positions leaves 0 to size - 1 only if no item was lost or doubled.
    QVector<int> sortedPositions = positions(list);
    std::sort(sortedPositions.begin(), sortedPositions.end());
    QVector<int> all;
    for (int i = 0; i < size; ++i) {
        all.append(i);
    }
    QCOMPARE(sortedPositions, all);
}

void SortingStableTest::sharedCopyUntouched()
{
    QVector<Item> list = items({ 2, 1, 0 });
    // The copy shares its buffer with list until one of them is written to, so stableSort has to
    // detach before it moves items.
    const QVector<Item> copy = list;
    stableSort(list, [](const Item &a, const Item &b) { return a.key < b.key; });
    QCOMPARE(positions(list), (QVector<int> { 2, 1, 0 }));
    QCOMPARE(positions(copy), (QVector<int> { 0, 1, 2 }));
}

QTEST_GUILESS_MAIN(SortingStableTest)

#include "tst_sortingstable.moc"
