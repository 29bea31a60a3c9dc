// A date-time in the system's zone reads back in it, also when the system's
// zone id is one Qt does not list as available ("Etc/UTC" here).

#include "common/streamtesting.h"
#include "common/testmain.h"
#include "time/datetimestream_p.h"

#include <QTest>

using namespace Tempora;

class SystemZoneStreamTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void systemZoneReadsBack();
};

void SystemZoneStreamTest::systemZoneReadsBack()
{
    const QTimeZone system = QTimeZone::systemTimeZone();
    QCOMPARE(system.id(), QByteArray("Etc/UTC"));
    const QDateTime written(QDate(2024, 7, 1), QTime(9, 0), system);

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(TestStreamVersion);
    serializeQDateTimeAsHorolog(out, written);
    serializeTimeZoneSpec(out, system);

    QDataStream in(bytes);
    in.setVersion(TestStreamVersion);
    const QDateTime read = deserializeHorologAsQDateTime(in);
    QTimeZone zone;
    deserializeTimeZoneSpec(in, zone);
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(read.timeZone(), system);
    QCOMPARE(read, written);
    QCOMPARE(zone, system);
    // Other unlisted ids still read as an invalid zone.
    QVERIFY(!timeZoneFromId("Etc/GMT+5").isValid() || QTimeZone::isTimeZoneIdAvailable("Etc/GMT+5"));
}

TEMPORA_TEST_MAIN_TZ(SystemZoneStreamTest, "Etc/UTC")

#include "tst_systemzonestream.moc"
