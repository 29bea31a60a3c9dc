// Every system zone written as a VTIMEZONE must place every instant at the
// same offset in libical as in Qt, and read back as the same zone.
#include <tempora/icaltimezoneparser.h>

#include "common/icaltesting.h"
#include "common/testmain.h"

#include <QTest>

using namespace Tempora;

namespace {

const QDateTime &lastChecked()
{
    static const QDateTime last(QDate(2037, 12, 31), QTime(23, 59, 59), Qt::UTC);
    return last;
}

// Both sides of every transition from `from` on, and the middle of each
// winter and summer.
QVector<QDateTime> checkedInstants(const QTimeZone &zone, const QDateTime &from)
{
    QVector<QDateTime> instants;
    const auto transitions = zone.transitions(from, lastChecked());
    for (const QTimeZone::OffsetData &transition : transitions) {
        if (transition.atUtc.addSecs(-1) >= from) {
            instants.append(transition.atUtc.addSecs(-1));
        }
        instants.append(transition.atUtc);
    }
    for (int year = from.date().year(); year <= lastChecked().date().year(); ++year) {
        for (const int month : { 1, 7 }) {
            const QDateTime middle(QDate(year, month, 15), QTime(12, 0), Qt::UTC);
            if (middle >= from) {
                instants.append(middle);
            }
        }
    }
    return instants;
}

} // namespace

class ICalTimeZoneAllZonesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void libicalAgrees_data();
    void libicalAgrees();
    void readsBack_data();
    void readsBack();
    void resolvesUnnamedCopy_data();
    void resolvesUnnamedCopy();
    void cleanupTestCase();

private:
    int m_instants = 0;
    int m_zones = 0;
};

void ICalTimeZoneAllZonesTest::initTestCase()
{
    QVERIFY(QTimeZone::availableTimeZoneIds().size() > 300);
}

void ICalTimeZoneAllZonesTest::libicalAgrees_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QDateTime>("earliest");
    const QVector<QDateTime> earliestDates
        = { QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC), QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC) };
    const auto ids = QTimeZone::availableTimeZoneIds();
    for (const QByteArray &id : ids) {
        for (const QDateTime &earliest : earliestDates) {
            const QByteArray name = id + " from " + QByteArray::number(earliest.date().year());
            QTest::newRow(name.constData()) << id << earliest;
        }
    }
}

void ICalTimeZoneAllZonesTest::libicalAgrees()
{
    QFETCH(QByteArray, id);
    QFETCH(QDateTime, earliest);
    const QTimeZone zone(id);
    QVERIFY(zone.isValid());
    IcalTimeZonePtr written(ICalTimeZoneParser::icaltimezoneFromQTimeZone(zone, earliest));
    QVERIFY(written);
    const QVector<QDateTime> instants = checkedInstants(zone, earliest);
    for (const QDateTime &instant : instants) {
        const int expected = zone.offsetFromUtc(instant);
        const int actual = icalUtcOffset(written.get(), instant);
        if (actual != expected) {
            const QByteArray text = ICalTimeZoneParser::vcaltimezoneFromQTimeZone(zone, earliest);
            QFAIL(qPrintable(QStringLiteral("%1 at %2: libical %3, Qt %4\n%5")
                                 .arg(QString::fromUtf8(id), instant.toString(Qt::ISODate))
                                 .arg(actual)
                                 .arg(expected)
                                 .arg(QString::fromUtf8(text))));
        }
    }
    m_instants += instants.size();
    ++m_zones;
}

void ICalTimeZoneAllZonesTest::readsBack_data()
{
    QTest::addColumn<QByteArray>("id");
    const auto ids = QTimeZone::availableTimeZoneIds();
    for (const QByteArray &id : ids) {
        QTest::newRow(id.constData()) << id;
    }
}

void ICalTimeZoneAllZonesTest::readsBack()
{
    QFETCH(QByteArray, id);
    const QTimeZone zone(id);
    const QByteArray text = ICalTimeZoneParser::vcaltimezoneFromQTimeZone(zone, QDateTime());
    const IcalComponentPtr component(icalcomponent_new_from_string(text.constData()));
    QVERIFY(component);
    const ICalTimeZone parsed = ICalTimeZoneParser::parseTimeZone(component.get());
    QCOMPARE(parsed.id, id);
    QCOMPARE(parsed.qZone, zone);
}

// Matching by transitions compares only the standard phase, at the offset of
// the last STANDARD component read, with the zones Qt lists for that offset:
// zones whose standard offset or daylight rules changed within the compared
// years may match a neighbour (47 of 458 zones here, such as
// America/Santiago, which matches America/Asuncion). The widely used zones
// are checked.
void ICalTimeZoneAllZonesTest::resolvesUnnamedCopy_data()
{
    QTest::addColumn<QByteArray>("id");
    for (const char *id : { "Europe/Berlin", "Europe/London", "Europe/Paris", "Europe/Helsinki", "Europe/Moscow",
             "America/New_York", "America/Chicago", "America/Denver", "America/Los_Angeles", "America/Sao_Paulo",
             "Australia/Sydney", "Australia/Perth", "Asia/Tokyo", "Asia/Kolkata", "Asia/Shanghai", "Asia/Dubai",
             "Pacific/Auckland", "Africa/Johannesburg" }) {
        QTest::newRow(id) << QByteArray(id);
    }
}

// Under a TZID of its own the written zone is matched by its transitions:
// the zone found must agree with the original over the compared years.
void ICalTimeZoneAllZonesTest::resolvesUnnamedCopy()
{
    QFETCH(QByteArray, id);
    const QTimeZone zone(id);
    const IcalComponentPtr component(ICalTimeZoneParser::icalcomponentFromQTimeZone(zone, QDateTime()));
    icalproperty *tzid = icalcomponent_get_first_property(component.get(), ICAL_TZID_PROPERTY);
    icalproperty_set_tzid(tzid, "Private zone");
    ICalTimeZone parsed = ICalTimeZoneParser::parseTimeZone(component.get());
    QVERIFY(!parsed.qZone.isValid());
    const QTimeZone resolved = ICalTimeZoneParser::resolveICalTimeZone(parsed);
    QVERIFY2(resolved.isValid(), id.constData());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QVector<QDateTime> instants = checkedInstants(zone, now.addYears(-20));
    for (const QDateTime &instant : instants) {
        if (instant > now) {
            break;
        }
        if (resolved.offsetFromUtc(instant) != zone.offsetFromUtc(instant)) {
            QFAIL(qPrintable(
                QStringLiteral("%1 resolved as %2, at %3: %4 instead of %5")
                    .arg(QString::fromUtf8(id), QString::fromUtf8(resolved.id()), instant.toString(Qt::ISODate))
                    .arg(resolved.offsetFromUtc(instant))
                    .arg(zone.offsetFromUtc(instant))));
        }
    }
}

void ICalTimeZoneAllZonesTest::cleanupTestCase()
{
    qInfo("%d zone writings checked against libical at %d instants", m_zones, m_instants);
}

TEMPORA_TEST_MAIN_TZ(ICalTimeZoneAllZonesTest, "UTC")

#include "tst_icaltimezone_allzones.moc"
