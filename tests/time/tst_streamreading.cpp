/*
 * Reads lists and maps back from byte images built in memory and checks that each read either
 * succeeds completely or returns false and leaves the container empty. Writer and reader must use
 * the same stream version, or the bytes would be interpreted differently.
 */
#include "time/streamreading_p.h"

#include "common/streamtesting.h"

#include <QTest>

using namespace Tempora;

class StreamReadingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void list_data();
    void list();
    void map();
};

// The count is written apart from the items so that it can promise more than follows: listImage(5,
// 2) announces five and holds two.
static QByteArray listImage(quint32 count, int written)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(TestStreamVersion);
    out << count;
    for (int i = 0; i < written; ++i) {
        out << qint32(i * 10);
    }
    return bytes;
}

void StreamReadingTest::list_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("ok");

    QTest::newRow("complete") << listImage(3, 3) << 3 << true;
    QTest::newRow("empty") << listImage(0, 0) << 0 << true;
    // The two items that can be read must not remain after the failure.
    QTest::newRow("count beyond data") << listImage(5, 2) << 0 << false;
    QTest::newRow("hostile count") << listImage(0xfffffff0u, 1) << 0 << false;
    QTest::newRow("no count") << QByteArray("\x01", 1) << 0 << false;
}

void StreamReadingTest::list()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, size);
    QFETCH(bool, ok);

    QDataStream in(bytes);
    in.setVersion(TestStreamVersion);
    // The old entry must disappear in every row, even when the image is empty.
    QList<int> items {99};
    QCOMPARE(StreamReading::readList(in, items), ok);
    QCOMPARE(items.size(), size);
    QCOMPARE(in.status() == QDataStream::Ok, ok);
    if (size == 3) {
        QCOMPARE(items, (QList<int> {0, 10, 20}));
    }
}

void StreamReadingTest::map()
{
    QMap<QByteArray, QString> map {{"X-A", QStringLiteral("1")}, {"X-B", QStringLiteral("2")}};
    QByteArray bytes = streamBytes(map);
    QDataStream in(bytes);
    in.setVersion(TestStreamVersion);
    QMap<QByteArray, QString> read;
    QVERIFY(StreamReading::readMap(in, read));
    QCOMPARE(read, map);

    bytes.chop(3);
    QDataStream truncated(bytes);
    truncated.setVersion(TestStreamVersion);
    // The map still holds both entries from the first read, so finding it empty proves that
    // failure clears it.
    QVERIFY(!StreamReading::readMap(truncated, read));
    QVERIFY(read.isEmpty());

    // A failing stream reads nothing further.
    QVERIFY(!StreamReading::readMap(truncated, read));
}

QTEST_GUILESS_MAIN(StreamReadingTest)
#include "tst_streamreading.moc"
