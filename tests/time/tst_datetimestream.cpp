/*
 * Holds the binary form of date-times, zone specs and date-time lists to fixed bytes, and checks
 * that what is written reads back the same. A date-time is a date, a clock time, a one-byte tag
 * for its time spec, the data that tag calls for, and a closing flag byte; a bare zone spec is
 * just the tag and its data. Damaged input is made by streaming the fields by hand, often with a
 * good item behind the bad one to show that the reader stopped at the right byte. Every stream is
 * set to TestStreamVersion before use, because QDataStream encodes some Qt types differently from
 * version to version. The last slot stands apart and checks the log category.
 */
#include "time/datetimestream_p.h"
#include "time/logging_p.h"

#include "common/streamtesting.h"
#include "common/testmain.h"

#include <QVariant>

using namespace Tempora;

// The stream slots share no state: each builds its own buffer, so they can run alone or in another
// order.
class DateTimeStreamTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bytes_data();
    void bytes();
    void roundTrip_data();
    void roundTrip();
    void unknownTagKeepsTarget();
    void invalidZone();
    void implausibleOffsetKeepsTarget();
    void timeZoneSpec_data();
    void timeZoneSpec();
    void list();
    void damagedListCount();
    void logCategoryLevels();
};

// Returns exactly the bytes of one date-time. QDataStream writes through to the array at once, so
// the result is complete although the stream is still open.
static QByteArray written(const QDateTime &dateTime)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(TestStreamVersion);
    serializeQDateTimeAsHorolog(out, dateTime);
    return bytes;
}

void DateTimeStreamTest::bytes_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QByteArray>("hex");

    // Julian day 2460311 (0x258a97) is 2024-01-01; 43200000 ms (0x2932e00) is 12:00.
    const QByteArray date = "0000000000258a97";
    const QByteArray noon = "02932e00";
    // The byte after the time is the tag in ASCII: 75 is 'u' for UTC, 63 is 'c' for local time, 6f
    // is 'o' for an offset and 7a is 'z' for a zone. The closing 00 is the flag. The time is the
    // clock reading, not the UTC time, so noon looks the same in each of these rows.
    QTest::newRow("utc") << QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC) << (date + noon + "75" + "00");
    QTest::newRow("local") << QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::LocalTime) << (date + noon + "63" + "00");
    // The offset is a signed 32-bit count of seconds: 3600 is 0xe10.
    QTest::newRow("offset") << QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::OffsetFromUTC, 3600)
                            << (date + noon + "6f" + "00000e10" + "00");
    // A zone given as a QTimeZone keeps the 'z' form even when it is UTC. The id is a streamed
    // QString: its length in bytes, 6, then three UTF-16 units.
    QTest::newRow("zone") << QDateTime(QDate(2024, 1, 1), QTime(12, 0), QTimeZone("UTC"))
                          << (date + noon + "7a" + "00000006" + "005500540043" + "00");
    // A null date-time: null date (Julian day of the null QDate), null time, local time.
    QTest::newRow("null") << QDateTime() << (QByteArray("8000000000000000") + "ffffffff" + "63" + "00");
}

void DateTimeStreamTest::bytes()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(QByteArray, hex);
    QCOMPARE(written(dateTime).toHex(), hex);
}

void DateTimeStreamTest::roundTrip_data()
{
    QTest::addColumn<QDateTime>("dateTime");

    QTest::newRow("utc") << QDateTime(QDate(2024, 6, 1), QTime(8, 30, 15, 250), Qt::UTC);
    // Berlin shows 02:30 twice on this night, so the offset comparison in roundTrip() fails if
    // reading settles on the other pass.
    QTest::newRow("berlin") << QDateTime(QDate(2024, 10, 27), QTime(2, 30), QTimeZone("Europe/Berlin"));
    QTest::newRow("new york") << QDateTime(QDate(2024, 3, 10), QTime(1, 0), QTimeZone("America/New_York"));
    QTest::newRow("offset") << QDateTime(QDate(2024, 6, 1), QTime(8, 30), Qt::OffsetFromUTC, -16200);
    QTest::newRow("fixed-offset zone") << QDateTime(QDate(2024, 6, 1), QTime(8, 30), QTimeZone(3600));
    QTest::newRow("fixed-offset zone with minutes") << QDateTime(QDate(2024, 6, 1), QTime(8, 30), QTimeZone(-16200));
    QTest::newRow("local") << QDateTime(QDate(2024, 6, 1), QTime(8, 30), Qt::LocalTime);
    // Qt sets a null time to midnight when the date is valid, so this row is written and read as
    // 00:00.
    QTest::newRow("date only") << QDateTime(QDate(2024, 6, 1), QTime(), Qt::LocalTime);
}

void DateTimeStreamTest::roundTrip()
{
    QFETCH(QDateTime, dateTime);
    const QByteArray bytes = written(dateTime);
    QDataStream in(bytes);
    in.setVersion(TestStreamVersion);
    const QDateTime read = deserializeHorologAsQDateTime(in);
    QCOMPARE(in.status(), QDataStream::Ok);
    // Being at the end proves that the closing flag was consumed too. A byte left over would shift
    // whatever follows in a longer stream.
    QVERIFY(in.atEnd());
    QCOMPARE(read, dateTime);
    // Equality of QDateTime looks at the instant alone, so spec, zone id and offset need their own
    // checks.
    QCOMPARE(read.timeSpec(), dateTime.timeSpec());
    QCOMPARE(read.timeZone().id(), dateTime.timeZone().id());
    QCOMPARE(read.offsetFromUtc(), dateTime.offsetFromUtc());
}

void DateTimeStreamTest::unknownTagKeepsTarget()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(TestStreamVersion);
        // An item made by hand whose tag 'x' has no meaning to the reader. It carries no data, so
        // the flag follows at once, and a good item comes after it.
        out << QDate(2024, 1, 1) << QTime(12, 0) << qint8('x') << qint8(1);
        serializeQDateTimeAsHorolog(out, QDateTime(QDate(2025, 2, 2), QTime(2, 0), Qt::UTC));
    }
    QDataStream in(bytes);
    in.setVersion(TestStreamVersion);
    const QDateTime previous(QDate(1999, 9, 9), QTime(9, 9), Qt::UTC);
    QDateTime target = previous;
    // This overload reads into an existing object, which makes "left alone" visible. The returning
    // overload used below has no earlier value to keep.
    deserializeHorologAsQDateTime(in, target);
    QCOMPARE(target, previous);
    // The flag after the unknown tag was consumed: the next item reads cleanly.
    QCOMPARE(deserializeHorologAsQDateTime(in), QDateTime(QDate(2025, 2, 2), QTime(2, 0), Qt::UTC));
    QVERIFY(in.atEnd());
}

// Covers both readers that take an offset, the date-time and the bare zone spec. A refused offset
// is still consumed and the stream status stays Ok, so the items behind it can be read.
void DateTimeStreamTest::implausibleOffsetKeepsTarget()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(TestStreamVersion);
        out << QDate(2024, 1, 1) << QTime(12, 0) << qint8('o') << qint32(0x7fffffff) << qint8(0);
        // A bare zone spec with no date, time or flag. At -86401 it is one second beyond a whole
        // day, the nearest value that is refused, while the item after it uses -86400 and is
        // accepted.
        out << qint8('o') << qint32(-86401);
        serializeQDateTimeAsHorolog(out, QDateTime(QDate(2025, 2, 2), QTime(2, 0), Qt::OffsetFromUTC, -86400));
    }
    QDataStream in(bytes);
    in.setVersion(TestStreamVersion);
    const QDateTime previous(QDate(1999, 9, 9), QTime(9, 9), Qt::UTC);
    QDateTime target = previous;
    deserializeHorologAsQDateTime(in, target);
    QCOMPARE(target, previous);

    QTimeZone zone("Asia/Tokyo");
    deserializeTimeZoneSpec(in, zone);
    QCOMPARE(zone.id(), QByteArray("Asia/Tokyo"));

    // A whole day is still a plausible offset.
    const QDateTime read = deserializeHorologAsQDateTime(in);
    QCOMPARE(read.offsetFromUtc(), -86400);
    QCOMPARE(in.status(), QDataStream::Ok);
}

void DateTimeStreamTest::invalidZone()
{
    // An unknown id gives an invalid QTimeZone with an empty id, yet the date-time still reports
    // Qt::TimeZone. The round trip must keep that state and not fall back to local time or UTC.
    const QDateTime inInvalidZone(QDate(2024, 1, 1), QTime(12, 0), QTimeZone("No/Such_Zone"));
    const QByteArray bytes = written(inInvalidZone);
    QVERIFY(bytes.toHex().contains("7affffffff")); // tag 'z', null string
    QDataStream in(bytes);
    in.setVersion(TestStreamVersion);
    const QDateTime read = deserializeHorologAsQDateTime(in);
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(read.timeSpec(), Qt::TimeZone);
    QVERIFY(!read.timeZone().isValid());
}

void DateTimeStreamTest::timeZoneSpec_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("id");

    // Builds a bare zone spec. The type of the payload decides what follows the tag: an int
    // becomes 32 bits, a string a streamed QString, and no payload leaves the tag alone.
    auto make = [](qint8 tag, const QVariant &data = QVariant()) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(TestStreamVersion);
        out << tag;
        if (data.type() == QVariant::Int) {
            out << qint32(data.toInt());
        } else if (data.type() == QVariant::String) {
            out << data.toString();
        }
        return bytes;
    };
    QTest::newRow("utc") << make('u') << QByteArray("UTC");
    QTest::newRow("offset") << make('o', 7200) << QTimeZone(7200).id();
    QTest::newRow("local") << make('c') << QTimeZone::systemTimeZoneId();
    QTest::newRow("zone") << make('z', QStringLiteral("Europe/Berlin")) << QByteArray("Europe/Berlin");
    // An unknown tag leaves the zone that timeZoneSpec() puts in beforehand. An empty id in other
    // rows means something else: the zone was replaced by an invalid one.
    QTest::newRow("unknown tag") << make('q') << QByteArray("Asia/Tokyo");
    QTest::newRow("path-like id") << make('z', QStringLiteral("../../etc/passwd")) << QByteArray();
    // Qt names its fixed-offset zones in a form it does not list as available.
    QTest::newRow("fixed-offset id") << make('z', QStringLiteral("UTC+02")) << QByteArray("UTC+02");
    QTest::newRow("fixed-offset id with minutes") << make('z', QStringLiteral("UTC-04:30")) << QByteArray("UTC-04:30");
    // The accepted form is "UTC", a sign and two-digit hours, then optionally ":mm" and after that
    // ":ss", with minutes and seconds below 60. Hours are bounded as well, so "UTC+15" gives an
    // invalid zone, as do the misspelt rows below.
    QTest::newRow("fixed-offset id beyond 14 hours") << make('z', QStringLiteral("UTC+15")) << QByteArray();
    QTest::newRow("fixed-offset id, one digit") << make('z', QStringLiteral("UTC+2")) << QByteArray();
    QTest::newRow("fixed-offset id with seconds")
        << make('z', QStringLiteral("UTC+06:04:49")) << QByteArray("UTC+06:04:49");
    QTest::newRow("fixed-offset id, bad seconds") << make('z', QStringLiteral("UTC+06:04:60")) << QByteArray();
    QTest::newRow("fixed-offset id, no colon") << make('z', QStringLiteral("UTC+06-04")) << QByteArray();
    QTest::newRow("fixed-offset id, bad minutes") << make('z', QStringLiteral("UTC+02:60")) << QByteArray();
    QTest::newRow("fixed-offset id, trailing text") << make('z', QStringLiteral("UTC+02:00x")) << QByteArray();
    QTest::newRow("fixed-offset id, not digits") << make('z', QStringLiteral("UTC+0a")) << QByteArray();
}

void DateTimeStreamTest::timeZoneSpec()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, id);

    QDataStream in(bytes);
    in.setVersion(TestStreamVersion);
    QTimeZone zone("Asia/Tokyo");
    deserializeTimeZoneSpec(in, zone);
    QCOMPARE(zone.id(), id);

    // An id that was read must be written back byte for byte, so "UTC+02" may not turn into
    // "UTC+02:00". The first byte of a bare spec is its tag, which limits this check to named
    // zones.
    if (bytes.at(0) == 'z' && zone.isValid()) {
        QByteArray rewritten;
        QDataStream out(&rewritten, QIODevice::WriteOnly);
        out.setVersion(TestStreamVersion);
        serializeTimeZoneSpec(out, zone);
        QCOMPARE(rewritten, bytes);
    }
}

void DateTimeStreamTest::list()
{
    const QDateTime first(QDate(2024, 1, 1), QTime(1, 0), Qt::UTC);
    const QDateTime third(QDate(2024, 1, 3), QTime(3, 0), QTimeZone("Europe/Berlin"));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(TestStreamVersion);
        // Two lists go into one stream. The empty one is read into a list that already holds an
        // entry, to show that reading replaces the contents and does not append.
        serializeDateTimeList(out, {});
        out << qint32(3);
        serializeQDateTimeAsHorolog(out, first);
        // The second list is written field by field, count first, because its middle entry needs a
        // tag the serializer would not produce.
        out << QDate(2024, 1, 2) << QTime(2, 0) << qint8('?') << qint8(0);
        serializeQDateTimeAsHorolog(out, third);
    }
    QDataStream in(bytes);
    in.setVersion(TestStreamVersion);
    QList<QDateTime> list { first };
    deserializeDateTimeList(in, list);
    QVERIFY(list.isEmpty());
    deserializeDateTimeList(in, list);
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(0), first);
    // An entry with an unknown tag stays in the list as a null date-time, so the later entries
    // keep their positions and the size matches the count.
    QVERIFY(list.at(1).isNull());
    QCOMPARE(list.at(2), third);
}

void DateTimeStreamTest::damagedListCount()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(TestStreamVersion);
        // The count claims 2147483647 entries while one follows. The reader must neither trust it
        // for the size of the list nor finish with status Ok.
        out << qint32(0x7fffffff);
        serializeQDateTimeAsHorolog(out, QDateTime(QDate(2024, 1, 1), QTime(1, 0), Qt::UTC));
    }
    QDataStream in(bytes);
    in.setVersion(TestStreamVersion);
    QList<QDateTime> list;
    deserializeDateTimeList(in, list);
    QVERIFY(list.size() <= 1);
    QVERIFY(in.status() != QDataStream::Ok);

    QByteArray truncated = bytes;
    // The first four bytes are the count. Lowering it to 5 makes it believable, so the reader
    // takes the one entry present and then runs out of data.
    truncated.replace(0, 4, QByteArray::fromHex("00000005"));
    QDataStream shortStream(truncated);
    shortStream.setVersion(TestStreamVersion);
    deserializeDateTimeList(shortStream, list);
    QCOMPARE(list.size(), 1);
    QCOMPARE(shortStream.status(), QDataStream::ReadPastEnd);
}

void DateTimeStreamTest::logCategoryLevels()
{
    const QLoggingCategory &category = logCategory();
    QCOMPARE(QByteArray(category.categoryName()), QByteArray("ulmo.tempora"));
    QVERIFY(!category.isDebugEnabled());
    QVERIFY(category.isInfoEnabled());
    QVERIFY(category.isWarningEnabled());
    QVERIFY(category.isCriticalEnabled());
    // Repeated calls must hand out the same object, so a reference to it can be kept and a level
    // set on it holds for later callers.
    QCOMPARE(&logCategory(), &category);
}

TEMPORA_TEST_MAIN_TZ(DateTimeStreamTest, "Europe/Berlin")
#include "tst_datetimestream.moc"
