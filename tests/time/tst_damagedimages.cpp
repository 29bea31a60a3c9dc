// Images that once read without complaint and then crashed the process when
// the object was written back: a period-table key in a zone the system does
// not know, or at an offset Qt's zones do not reach.

#include "common/streamtesting.h"
#include "common/testmain.h"
#include "time/datetimestream_p.h"

#include <tempora/event.h>
#include <tempora/recurrence.h>

#include <QFile>
#include <QTest>

using namespace Tempora;

class DamagedImagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recurrenceImages_data();
    void recurrenceImages();
    void eventImage();
    void hostKeyInInvalidZoneWritesSafely();
};

namespace {

QByteArray dataFile(const QString &name)
{
    QFile file(QFINDTESTDATA(QStringLiteral("data/") + name));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("missing test image %s", qPrintable(name));
    }
    return file.readAll();
}

QDataStream::Status readRecurrence(const QByteArray &bytes, Recurrence &recurrence)
{
    Recurrence *target = &recurrence;
    return readStreamBytes(bytes, target);
}

QByteArray recurrenceImage(const Recurrence &recurrence)
{
    return streamBytes(&recurrence);
}

Recurrence filledRecurrence()
{
    Recurrence recurrence;
    recurrence.setStartDateTime(QDateTime(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC), false);
    recurrence.addRDate(QDate(2000, 1, 1));
    recurrence.addRDateTimePeriod(Period(
        QDateTime(QDate(2024, 2, 1), QTime(9, 0), Qt::UTC), QDateTime(QDate(2024, 2, 1), QTime(10, 0), Qt::UTC)));
    return recurrence;
}

} // namespace

void DamagedImagesTest::recurrenceImages_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("unknown zone") << QStringLiteral("recurrence-period-key-unknown-zone.bin");
    QTest::newRow("offset beyond 14 hours") << QStringLiteral("recurrence-period-key-bad-offset.bin");
}

// The image is refused as damage and the target keeps what it held, so
// writing it back is safe and reads back equal.
void DamagedImagesTest::recurrenceImages()
{
    QFETCH(QString, file);
    const QByteArray bytes = dataFile(file);

    Recurrence target = filledRecurrence();
    const Recurrence before(target);
    QCOMPARE(readRecurrence(bytes, target), QDataStream::ReadCorruptData);
    QVERIFY(target == before);

    Recurrence again;
    QCOMPARE(readRecurrence(recurrenceImage(target), again), QDataStream::Ok);
    QVERIFY(again == target);
}

void DamagedImagesTest::eventImage()
{
    const QByteArray bytes = dataFile(QStringLiteral("event-period-key-unknown-zone.bin"));

    auto event = QSharedPointer<Event>::create();
    event->setSummary(QStringLiteral("kept"));
    QSharedPointer<IncidenceBase> target(event);
    const QByteArray before = streamBytes(target);
    QCOMPARE(readStreamBytes(bytes, target), QDataStream::ReadCorruptData);
    QCOMPARE(streamBytes(target), before);
    QCOMPARE(event->summary(), QStringLiteral("kept"));
}

// A host may record a period at a date-time in an invalid zone. Qt's own
// writer cannot write such a key; the recurrence writes it with an empty zone
// id, an image the reader refuses, and the rest of the image stays in place.
void DamagedImagesTest::hostKeyInInvalidZoneWritesSafely()
{
    const QDateTime key(QDate(2024, 3, 1), QTime(9, 0), QTimeZone());
    Recurrence recurrence;
    recurrence.addRDateTimePeriod(Period(key, Duration(600, Duration::Seconds)));
    const QByteArray bytes = recurrenceImage(recurrence);

    QDataStream in(bytes);
    in.setVersion(TestStreamVersion);
    QList<QDateTime> dateTimes;
    deserializeDateTimeList(in, dateTimes);
    QCOMPARE(dateTimes.size(), 1);
    qint32 tableCount = -1;
    QDate date;
    QTime time;
    qint8 spec = 0;
    QString id = QStringLiteral("x");
    in >> tableCount >> date >> time >> spec >> id;
    QCOMPARE(tableCount, 1);
    QCOMPARE(date, key.date());
    QCOMPARE(time, key.time());
    QCOMPARE(spec, qint8(Qt::TimeZone));
    QVERIFY(id.isEmpty());

    Recurrence target;
    QCOMPARE(readRecurrence(bytes, target), QDataStream::ReadCorruptData);
    QVERIFY(target == Recurrence());
}

TEMPORA_TEST_MAIN_TZ(DamagedImagesTest, "Europe/Berlin")

#include "tst_damagedimages.moc"
