/*
 * Checks that a FreeBusyPeriod carries its time span and its summary, location and type through
 * construction, copying, comparison and QDataStream streaming. detailedPeriod() supplies a period
 * whose details are set, with times built by utc(). The stream tests write with streamBytes() and
 * read with readStreamBytes(), and two of them alter the bytes in between. Those two rely on the
 * layout that streamLayout() pins down: the Period part first, then summary, location and a 32-bit
 * type.
 */
#include <tempora/freebusyperiod.h>

#include "common/streamtesting.h"
#include "common/testmain.h"

using namespace Tempora;

class FreeBusyPeriodTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls constructors() once for each row added here, so a failure is reported with the
    // row's name.
    void constructors_data();
    void constructors();
    void copyAndAssign();
    void equalityIgnoresDetails();
    void streamLayout();
    void streamRoundTrip();
    void damagedStreamLeavesPeriod();
    void unknownTypeReadsUnspecified();
};

// The month is fixed, so tests name just a day and an hour: utc(2, 10, 30) is 2 May 2024, 10:30
// UTC.
static QDateTime utc(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute), Qt::UTC);
}

// The details differ from the unset defaults, so a field lost in copying or streaming shows up.
static FreeBusyPeriod detailedPeriod()
{
    FreeBusyPeriod period(utc(2, 9), utc(2, 10, 30));
    period.setSummary(QStringLiteral("Review"));
    period.setLocation(QStringLiteral("Room 4"));
    period.setType(FreeBusyPeriod::BusyTentative);
    return period;
}

void FreeBusyPeriodTest::constructors_data()
{
    QTest::addColumn<FreeBusyPeriod>("period");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<bool>("hasDuration");

    QTest::newRow("null") << FreeBusyPeriod() << QDateTime() << QDateTime() << false;
    QTest::newRow("start and end") << FreeBusyPeriod(utc(2, 9), utc(2, 11)) << utc(2, 9) << utc(2, 11) << false;
    // 5400 seconds are 90 minutes, so a start at 09:00 must give an end at 10:30.
    QTest::newRow("start and duration") << FreeBusyPeriod(utc(2, 9), Duration(5400, Duration::Seconds)) << utc(2, 9)
                                        << utc(2, 10, 30) << true;
    QTest::newRow("from a period") << FreeBusyPeriod(Period(utc(2, 9), Duration(1, Duration::Days))) << utc(2, 9)
                                   << utc(3, 9) << true;
}

void FreeBusyPeriodTest::constructors()
{
    QFETCH(FreeBusyPeriod, period);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(bool, hasDuration);

    QCOMPARE(period.start(), start);
    QCOMPARE(period.end(), end);
    QCOMPARE(period.hasDuration(), hasDuration);
    // The table has no columns for the details because each constructor must leave them unset.
    QVERIFY(period.summary().isNull());
    QVERIFY(period.location().isNull());
    QCOMPARE(period.type(), FreeBusyPeriod::Unspecified);
}

void FreeBusyPeriodTest::copyAndAssign()
{
    const FreeBusyPeriod original = detailedPeriod();
    const FreeBusyPeriod copy(original);
    QCOMPARE(copy.summary(), QStringLiteral("Review"));
    QCOMPARE(copy.location(), QStringLiteral("Room 4"));
    QCOMPARE(copy.type(), FreeBusyPeriod::BusyTentative);
    QCOMPARE(copy.end(), utc(2, 10, 30));

    FreeBusyPeriod target;
    target = original;
    QCOMPARE(target.summary(), original.summary());
    QCOMPARE(target.type(), original.type());
    QCOMPARE(target.start(), original.start());

    // The copies are deep: changing one leaves the other alone.
    target.setSummary(QStringLiteral("Other"));
    QCOMPARE(original.summary(), QStringLiteral("Review"));

    // Going through a reference makes this a self-assignment, which must not clear the details
    // before copying them.
    FreeBusyPeriod &self = target;
    target = self;
    QCOMPARE(target.summary(), QStringLiteral("Other"));
}

void FreeBusyPeriodTest::equalityIgnoresDetails()
{
    // This period has no summary, location or type, yet equals the detailed one because the times
    // match. Moving the end to 11:00 breaks the equality.
    FreeBusyPeriod plain(utc(2, 9), utc(2, 10, 30));
    QVERIFY(plain == detailedPeriod());
    QVERIFY(!(FreeBusyPeriod(utc(2, 9), utc(2, 11)) == detailedPeriod()));
}

void FreeBusyPeriodTest::streamLayout()
{
    const FreeBusyPeriod period = detailedPeriod();
    // The cast to the base class yields the bytes of the Period part alone, to which the details
    // are then appended.
    QByteArray expected = streamBytes(static_cast<const Period &>(period));
    {
        QDataStream out(&expected, QIODevice::Append);
        out.setVersion(TestStreamVersion);
        // BusyTentative goes into the stream as the number 3, so renumbering the enum would break
        // stored data.
        out << QStringLiteral("Review") << QStringLiteral("Room 4") << qint32(3);
    }
    QCOMPARE(streamBytes(period), expected);
}

void FreeBusyPeriodTest::streamRoundTrip()
{
    const FreeBusyPeriod period = detailedPeriod();
    FreeBusyPeriod read;
    QCOMPARE(readStreamBytes(streamBytes(period), read), QDataStream::Ok);
    QVERIFY(read == period);
    QCOMPARE(read.summary(), period.summary());
    QCOMPARE(read.location(), period.location());
    QCOMPARE(read.type(), period.type());
}

void FreeBusyPeriodTest::damagedStreamLeavesPeriod()
{
    QByteArray bytes = streamBytes(detailedPeriod());
    // Two bytes fewer cut the four-byte type in half. Summary and location can still be read
    // whole, so this shows that nothing is stored in the target until the last field has arrived.
    bytes.chop(2);
    FreeBusyPeriod read(utc(20, 8), utc(20, 9));
    read.setSummary(QStringLiteral("Kept"));
    QVERIFY(readStreamBytes(bytes, read) != QDataStream::Ok);
    QCOMPARE(read.start(), utc(20, 8));
    QCOMPARE(read.summary(), QStringLiteral("Kept"));
    QCOMPARE(read.type(), FreeBusyPeriod::Unspecified);
}

void FreeBusyPeriodTest::unknownTypeReadsUnspecified()
{
    FreeBusyPeriod period = detailedPeriod();
    QByteArray bytes = streamBytes(period);
    // The type is the last four bytes; dropping them lets another number take its place while the
    // rest stays intact.
    bytes.chop(4);
    {
        QDataStream out(&bytes, QIODevice::Append);
        out.setVersion(TestStreamVersion);
        out << qint32(77);
    }
    FreeBusyPeriod read;
    // An unknown type is not a stream error: the read succeeds and the other details are kept.
    QCOMPARE(readStreamBytes(bytes, read), QDataStream::Ok);
    QCOMPARE(read.type(), FreeBusyPeriod::Unspecified);
    QCOMPARE(read.summary(), QStringLiteral("Review"));
}

TEMPORA_TEST_MAIN_TZ(FreeBusyPeriodTest, "UTC")

#include "tst_freebusyperiod.moc"
