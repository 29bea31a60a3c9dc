/*
 * Checks how a cache of iCalendar zones answers for an id at a given time. A system zone name wins
 * over an inserted zone, an inserted zone answers with its qZone, and a fixed-offset qZone gives
 * way to summer time according to the transitions of the two phases. An id that resolves to
 * nothing gives an invalid QTimeZone. Each test fills its own cache, several of them from one
 * shared zone builder.
 */
#include <tempora/icaltimezonecache.h>

#include <QTest>

using namespace Tempora;

namespace {

QDateTime utc(int year, int month, int day, int hour = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC);
}

// A zone the system does not know by name, resolved to a fixed offset of one
// hour, with summer time at two hours.
ICalTimeZone fixedOffsetZone(int daylightOffset = 7200)
{
    ICalTimeZone zone;
    zone.id = "Custom Central";
    zone.qZone = QTimeZone("UTC+01:00");
    zone.standard.utcOffset = 3600;
    zone.standard.abbrevs = { "CET" };
    // Hours are in UTC: 01:00 UTC on 25 October 2020 is 02:00 at the standard offset of 3600
    // seconds. The 2021 entry is the last transition of the whole zone, so later times stay
    // standard.
    zone.standard.transitions = { utc(2020, 10, 25, 1), utc(2021, 10, 31, 1) };
    zone.daylight.utcOffset = daylightOffset;
    zone.daylight.abbrevs = { "CEST" };
    zone.daylight.transitions = { utc(2020, 3, 29, 1), utc(2021, 3, 28, 1) };
    return zone;
}

} // namespace

class ICalTimeZoneCacheTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyCache();
    void systemZoneFirst();
    void cachedZone();
    void invalidCachedZone();
    void fixedOffsetPhases_data();
    void fixedOffsetPhases();
    void daylightOffsetWithoutFixedZone();
    void insertReplaces();
};

void ICalTimeZoneCacheTest::emptyCache()
{
    const ICalTimeZoneCache cache;
    const QDateTime dt = utc(2021, 6, 1);
    QCOMPARE(cache.tzForTime(dt, "Europe/Berlin"), QTimeZone("Europe/Berlin"));
    QVERIFY(!cache.tzForTime(dt, "Nowhere/Atlantis").isValid());
    QVERIFY(!cache.tzForTime(dt, QByteArray()).isValid());
    QVERIFY(!cache.tzForTime(dt, "../../etc/passwd").isValid());
    // Asking again gives the same answers.
    QCOMPARE(cache.tzForTime(dt, "Europe/Berlin"), QTimeZone("Europe/Berlin"));
    QVERIFY(!cache.tzForTime(dt, "Nowhere/Atlantis").isValid());
}

void ICalTimeZoneCacheTest::systemZoneFirst()
{
    ICalTimeZoneCache cache;
    ICalTimeZone zone;
    zone.id = "Europe/Berlin";
    // The inserted zone differs from the system zone of the same id, so the answer shows which of
    // the two was used.
    zone.qZone = QTimeZone("America/New_York");
    cache.insert(zone.id, zone);
    QCOMPARE(cache.tzForTime(utc(2021, 6, 1), "Europe/Berlin"), QTimeZone("Europe/Berlin"));
}

void ICalTimeZoneCacheTest::cachedZone()
{
    ICalTimeZoneCache cache;
    ICalTimeZone zone;
    zone.id = "Romance Standard Time (custom)";
    zone.qZone = QTimeZone("Europe/Paris");
    zone.daylight.transitions = { utc(2020, 3, 29, 1) };
    zone.standard.transitions = { utc(2019, 10, 27, 1) };
    cache.insert(zone.id, zone);
    // Only fixed-offset zones look at the phases.
    QCOMPARE(cache.tzForTime(utc(2020, 6, 1), zone.id), QTimeZone("Europe/Paris"));
}

void ICalTimeZoneCacheTest::invalidCachedZone()
{
    ICalTimeZoneCache cache;
    ICalTimeZone zone = fixedOffsetZone();
    // The phases stay filled in, which shows that they do not stand in for a missing qZone.
    zone.qZone = QTimeZone();
    cache.insert(zone.id, zone);
    QVERIFY(!cache.tzForTime(utc(2021, 6, 1), zone.id).isValid());
}

void ICalTimeZoneCacheTest::fixedOffsetPhases_data()
{
    QTest::addColumn<QDateTime>("dt");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("before every transition") << utc(2020, 1, 1) << QByteArray("UTC+01:00");
    // The daylight change of 29 March 2020 lies before this time, but the first standard one, of
    // 25 October, does not. With no earlier standard transition, the zone's own offset is
    // expected.
    QTest::newRow("daylight, before every standard transition") << utc(2020, 6, 1) << QByteArray("UTC+01:00");
    QTest::newRow("standard after daylight") << utc(2020, 12, 1) << QByteArray("UTC+01:00");
    // The latest earlier changes are 25 October 2020 for standard and 28 March 2021 for daylight;
    // the later one decides.
    QTest::newRow("daylight after standard") << utc(2021, 6, 1) << QByteArray("UTC+02:00");
    // A transition counts only for times after it: at exactly 01:00 UTC standard time still holds,
    // one second later daylight.
    QTest::newRow("at the daylight transition") << utc(2021, 3, 28, 1) << QByteArray("UTC+01:00");
    QTest::newRow("just after it") << utc(2021, 3, 28, 1).addSecs(1) << QByteArray("UTC+02:00");
    QTest::newRow("after the last standard transition") << utc(2022, 1, 1) << QByteArray("UTC+01:00");
    QTest::newRow("same instant in another zone")
        << QDateTime(QDate(2021, 6, 1), QTime(12, 0), QTimeZone("Asia/Tokyo")) << QByteArray("UTC+02:00");
}

void ICalTimeZoneCacheTest::fixedOffsetPhases()
{
    QFETCH(QDateTime, dt);
    QFETCH(QByteArray, expected);

    ICalTimeZoneCache cache;
    const ICalTimeZone zone = fixedOffsetZone();
    cache.insert(zone.id, zone);
    QCOMPARE(cache.tzForTime(dt, zone.id).id(), expected);
}

void ICalTimeZoneCacheTest::daylightOffsetWithoutFixedZone()
{
    // No system zone has this offset and an id starting with "UTC".
    ICalTimeZoneCache cache;
    // With 7217 seconds the daylight phase applies on 1 June 2021, yet the expected answer falls
    // back to qZone.
    const ICalTimeZone zone = fixedOffsetZone(7200 + 17);
    cache.insert(zone.id, zone);
    QCOMPARE(cache.tzForTime(utc(2021, 6, 1), zone.id), QTimeZone("UTC+01:00"));
}

void ICalTimeZoneCacheTest::insertReplaces()
{
    ICalTimeZoneCache cache;
    ICalTimeZone zone = fixedOffsetZone();
    cache.insert(zone.id, zone);
    zone.qZone = QTimeZone("Asia/Tokyo");
    cache.insert(zone.id, zone);
    QCOMPARE(cache.tzForTime(utc(2021, 6, 1), zone.id), QTimeZone("Asia/Tokyo"));
    // Other ids are not affected.
    QVERIFY(!cache.tzForTime(utc(2021, 6, 1), "Custom Other").isValid());
}

QTEST_GUILESS_MAIN(ICalTimeZoneCacheTest)
#include "tst_icaltimezonecache.moc"
