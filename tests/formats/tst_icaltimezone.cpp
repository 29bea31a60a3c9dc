// Reading VTIMEZONEs as other producers write them, matching them to system
// zones, and what the writer gives for zones whose history is awkward.
#include <tempora/event.h>
#include <tempora/icalformat.h>
#include <tempora/icaltimezoneparser.h>

#include "common/icaltesting.h"
#include "common/logcapture.h"
#include "common/testmain.h"
#include "formats/ical/icaltimezoneparser_p.h"

#include <QTest>

using namespace Tempora;

namespace {

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

// A VTIMEZONE (or VCALENDAR) from lines joined with CRLF.
IcalComponentPtr component(const QStringList &lines)
{
    const QByteArray text = lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    return IcalComponentPtr(icalcomponent_new_from_string(text.constData()));
}

QStringList phase(const char *kind, const char *dtstart, const char *from, const char *to, const QStringList &more)
{
    return QStringList { QStringLiteral("BEGIN:%1").arg(QLatin1String(kind)),
        QStringLiteral("DTSTART:%1").arg(QLatin1String(dtstart)),
        QStringLiteral("TZOFFSETFROM:%1").arg(QLatin1String(from)),
        QStringLiteral("TZOFFSETTO:%1").arg(QLatin1String(to)) }
    + more + QStringList { QStringLiteral("END:%1").arg(QLatin1String(kind)) };
}

QStringList vtimezone(const char *tzid, const QStringList &phases)
{
    return QStringList { QStringLiteral("BEGIN:VTIMEZONE"), QStringLiteral("TZID:%1").arg(QLatin1String(tzid)) }
    + phases + QStringList { QStringLiteral("END:VTIMEZONE") };
}

// Central European time as a private zone: last Sundays of March and October.
QStringList centralEuropean(const char *tzid)
{
    return vtimezone(tzid,
        phase("STANDARD", "19961027T030000", "+0200", "+0100",
            { QStringLiteral("TZNAME:CET"), QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU") })
            + phase("DAYLIGHT", "19810329T020000", "+0100", "+0200",
                { QStringLiteral("TZNAME:CEST"), QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU") }));
}

ICalTimeZonePhase parsedPhase(const QStringList &lines, bool *ok = nullptr)
{
    const IcalComponentPtr parsed = component(lines);
    ICalTimeZonePhase result;
    const bool daylight = icalcomponent_isa(parsed.get()) == ICAL_XDAYLIGHT_COMPONENT;
    const bool read = ICalTimeZoneParser::parsePhase(parsed.get(), daylight, result);
    if (ok) {
        *ok = read;
    }
    return result;
}

// The UTC instant libical gives for a wall-clock time of the zone.
QDateTime libicalUtc(icaltimezone *zone, const QDateTime &wallClock)
{
    icaltimetype time = icaltime_null_time();
    time.year = wallClock.date().year();
    time.month = wallClock.date().month();
    time.day = wallClock.date().day();
    time.hour = wallClock.time().hour();
    time.minute = wallClock.time().minute();
    time.zone = zone;
    const icaltimetype converted = icaltime_convert_to_zone(time, icaltimezone_get_utc_timezone());
    return QDateTime(QDate(converted.year, converted.month, converted.day),
        QTime(converted.hour, converted.minute, converted.second), Qt::UTC);
}

QList<icalcomponent *> phases(icalcomponent *vtimezone)
{
    QList<icalcomponent *> list;
    for (icalcomponent *child = icalcomponent_get_first_component(vtimezone, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(vtimezone, ICAL_ANY_COMPONENT)) {
        list.append(child);
    }
    return list;
}

} // namespace

class ICalTimeZoneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Reading.
    void knownIds_data();
    void knownIds();
    void tzidReachesNoFile_data();
    void tzidReachesNoFile();
    void yearlyRule();
    void ruleOnWallClockDays();
    void rdates();
    void untilNotUtc();
    void missingOffset();
    void placeholderNames();
    void denseRuleIsCapped();
    void unknownComponent();
    void parseFillsCache();
    void outlookOneStandardPhase();
    void customZoneWithRDates();
    // Matching.
    void resolvePrivateCentralEuropean();
    void resolveWithoutTransitions();
    void resolveUnknownOffset();
    // Writing.
    void earliestKeepsPhaseInForce_data();
    void earliestKeepsPhaseInForce();
    void constantZones_data();
    void constantZones();
    void endedRuleAddsNoTransition();
    void endlessRuleOnlyWhileKept();
    void oneHistoricalChange();
    void currentStandardPhaseLast_data();
    void currentStandardPhaseLast();
    void textAndLibicalZone();
    void invalidZone();
    void earliestDates();
    void formatRoundTrip_data();
    void formatRoundTrip();
};

void ICalTimeZoneTest::knownIds_data()
{
    QTest::addColumn<QByteArray>("tzid");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("IANA") << QByteArray("Europe/Berlin") << QByteArray("Europe/Berlin");
    QTest::newRow("Windows name") << QByteArray("W. Europe Standard Time") << QByteArray("Europe/Berlin");
    QTest::newRow("Windows name, eastern") << QByteArray("Eastern Standard Time") << QByteArray("America/New_York");
    QTest::newRow("fixed offset listed") << QByteArray("UTC+05:30") << QByteArray("UTC+05:30");
    QTest::newRow("fixed offset, hours only") << QByteArray("UTC-04") << QByteArray("UTC-04:00");
}

// A TZID the system knows gives its zone at once; the phases, which would
// describe Central European time, are not read.
void ICalTimeZoneTest::knownIds()
{
    QFETCH(QByteArray, tzid);
    QFETCH(QByteArray, expected);
    const IcalComponentPtr parsed = component(centralEuropean(tzid.constData()));
    const ICalTimeZone zone = ICalTimeZoneParser::parseTimeZone(parsed.get());
    QCOMPARE(zone.id, tzid);
    QVERIFY(zone.qZone.isValid());
    QCOMPARE(zone.qZone.offsetFromUtc(utc(2021, 1, 1)), QTimeZone(expected).offsetFromUtc(utc(2021, 1, 1)));
    if (!expected.startsWith("UTC")) {
        QCOMPARE(zone.qZone.id(), expected);
    }
    QVERIFY(zone.standard.transitions.isEmpty());
    QVERIFY(zone.daylight.transitions.isEmpty());
}

void ICalTimeZoneTest::tzidReachesNoFile_data()
{
    QTest::addColumn<QByteArray>("tzid");
    QTest::newRow("relative path") << QByteArray("../../../../etc/localtime");
    QTest::newRow("behind UTC") << QByteArray("UTC/../../../../etc/localtime");
    QTest::newRow("UTC with a name") << QByteArray("UTC-Custom");
    QTest::newRow("absolute path") << QByteArray("/etc/localtime");
}

// A TZID the system does not list builds no zone (Qt would open a zone file
// of that name); the phases are read instead.
void ICalTimeZoneTest::tzidReachesNoFile()
{
    QFETCH(QByteArray, tzid);
    const IcalComponentPtr parsed = component(centralEuropean(tzid.constData()));
    const ICalTimeZone zone = ICalTimeZoneParser::parseTimeZone(parsed.get());
    QCOMPARE(zone.id, tzid);
    QVERIFY(!zone.qZone.isValid());
    QCOMPARE(zone.standard.utcOffset, 3600);
    QVERIFY(!zone.standard.transitions.isEmpty());
}

void ICalTimeZoneTest::yearlyRule()
{
    bool ok = false;
    const ICalTimeZonePhase result = parsedPhase(phase("DAYLIGHT", "19810329T020000", "+0100", "+0200",
                                                     { QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU") }),
        &ok);
    QVERIFY(ok);
    QCOMPARE(result.utcOffset, 7200);
    const QDateTime horizon = IcalTimeZones::transitionHorizon();
    int years = 0;
    for (int year = 1981; year <= horizon.date().year(); ++year) {
        const QDate lastDay(year, 3, 31);
        years += QDateTime(lastDay.addDays(-(lastDay.dayOfWeek() % 7)), QTime(1, 0), Qt::UTC) <= horizon ? 1 : 0;
    }
    QCOMPARE(result.transitions.size(), years);
    QCOMPARE(result.transitions.first(), utc(1981, 3, 29, 1));
    QCOMPARE(result.transitions.at(1), utc(1982, 3, 28, 1));
    for (const QDateTime &transition : result.transitions) {
        QCOMPARE(transition.timeSpec(), Qt::UTC);
        QCOMPARE(transition.time(), QTime(1, 0));
        QCOMPARE(transition.date().dayOfWeek(), int(Qt::Sunday));
        QVERIFY(transition.date().addDays(7).month() == 4);
        QVERIFY(transition <= horizon);
    }
}

// New Zealand changes at 02:00 local time on the last Sunday of September,
// which is Saturday in UTC: the rule counts the zone's own days.
void ICalTimeZoneTest::ruleOnWallClockDays()
{
    const ICalTimeZonePhase result = parsedPhase(phase("DAYLIGHT", "20070930T020000", "+1200", "+1300",
        { QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=9;BYDAY=-1SU;UNTIL=20211231T000000Z") }));
    QCOMPARE(result.transitions.size(), 15);
    QCOMPARE(result.transitions.first(), utc(2007, 9, 29, 14));
    QCOMPARE(result.transitions.last(), utc(2021, 9, 25, 14));
    const QTimeZone auckland("Pacific/Auckland");
    for (const QDateTime &transition : result.transitions) {
        QCOMPARE(auckland.offsetFromUtc(transition.addSecs(-1)), 43200);
        QCOMPARE(auckland.offsetFromUtc(transition), 46800);
    }
}

void ICalTimeZoneTest::rdates()
{
    const ICalTimeZonePhase result = parsedPhase(phase("STANDARD", "20201025T030000", "+0200", "+0100",
        { QStringLiteral("RDATE:20211031T030000"), QStringLiteral("RDATE:20221030T010000Z"),
            QStringLiteral("RDATE;VALUE=DATE:20231029"), QStringLiteral("RDATE:20201025T030000") }));
    const QVector<QDateTime> expected
        = { utc(2020, 10, 25, 1), utc(2021, 10, 31, 1), utc(2022, 10, 30, 1), utc(2023, 10, 29, 1) };
    QCOMPARE(result.transitions, expected);
}

void ICalTimeZoneTest::untilNotUtc()
{
    LogCapture log;
    const ICalTimeZonePhase result = parsedPhase(phase("DAYLIGHT", "19810329T020000", "+0100", "+0200",
        { QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU;UNTIL=19900101T000000") }));
    QCOMPARE(result.transitions, QVector<QDateTime> { utc(1981, 3, 29, 1) });
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("UNTIL in RRULE must be specified in UTC")));
}

void ICalTimeZoneTest::missingOffset()
{
    LogCapture log;
    ICalTimeZonePhase result;
    result.utcOffset = 42;
    const IcalComponentPtr parsed
        = component({ QStringLiteral("BEGIN:STANDARD"), QStringLiteral("DTSTART:20201025T030000"),
            QStringLiteral("TZOFFSETFROM:+0200"), QStringLiteral("TZNAME:CET"), QStringLiteral("END:STANDARD") });
    QVERIFY(!ICalTimeZoneParser::parsePhase(parsed.get(), false, result));
    QCOMPARE(result.utcOffset, 42);
    QVERIFY(result.abbrevs.isEmpty());
    QVERIFY(result.transitions.isEmpty());
    QVERIFY(log.contains(QtDebugMsg, QStringLiteral("DTSTART/TZOFFSETFROM/TZOFFSETTO missing")));
}

void ICalTimeZoneTest::placeholderNames()
{
    const ICalTimeZonePhase standard = parsedPhase(phase("STANDARD", "20201025T030000", "+0200", "+0100",
        { QStringLiteral("TZNAME:Standard Time"), QStringLiteral("TZNAME:CET") }));
    QCOMPARE(standard.abbrevs, QSet<QByteArray> { "CET" });
    const ICalTimeZonePhase daylight = parsedPhase(phase("DAYLIGHT", "20200329T020000", "+0100", "+0200",
        { QStringLiteral("TZNAME:Daylight Time"), QStringLiteral("TZNAME:Standard Time") }));
    QCOMPARE(daylight.abbrevs, QSet<QByteArray> { "Standard Time" });
}

// A rule that would give a transition every minute up to the horizon stops
// at the cap, and so does a second such rule in the same phase.
void ICalTimeZoneTest::denseRuleIsCapped()
{
    const QString dense = QStringLiteral("RRULE:FREQ=MINUTELY");
    const ICalTimeZonePhase result = parsedPhase(
        phase("STANDARD", "20200101T000000", "+0100", "+0100", { dense, dense + QStringLiteral(";INTERVAL=7") }));
    // The DTSTART is the first occurrence as well.
    QVERIFY(result.transitions.size() <= IcalTimeZones::MaxPhaseTransitions);
    QVERIFY(result.transitions.size() >= IcalTimeZones::MaxPhaseTransitions - 1);
    QCOMPARE(result.transitions.at(1), utc(2019, 12, 31, 23, 1));
}

void ICalTimeZoneTest::unknownComponent()
{
    LogCapture log;
    QStringList lines = centralEuropean("Private/Zone");
    lines.insert(2, QStringLiteral("BEGIN:VALARM"));
    lines.insert(3, QStringLiteral("END:VALARM"));
    const IcalComponentPtr parsed = component(lines);
    const ICalTimeZone zone = ICalTimeZoneParser::parseTimeZone(parsed.get());
    QVERIFY(log.contains(QtDebugMsg, QStringLiteral("Unknown component:")));
    QCOMPARE(zone.standard.abbrevs, QSet<QByteArray> { "CET" });
    QCOMPARE(zone.daylight.abbrevs, QSet<QByteArray> { "CEST" });
}

// Google writes IANA TZIDs; a VTIMEZONE without TZID is dropped, one that
// matches nothing is dropped with a warning.
void ICalTimeZoneTest::parseFillsCache()
{
    const QStringList lines = QStringList { QStringLiteral("BEGIN:VCALENDAR"), QStringLiteral("VERSION:2.0"),
        QStringLiteral("PRODID:-//Google Inc//Google Calendar 70.9054//EN") }
        + vtimezone("America/New_York",
            QStringList { QStringLiteral("X-LIC-LOCATION:America/New_York") }
                + phase("DAYLIGHT", "19700308T020000", "-0500", "-0400",
                    { QStringLiteral("TZNAME:EDT"), QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU") })
                + phase("STANDARD", "19701101T020000", "-0400", "-0500",
                    { QStringLiteral("TZNAME:EST"), QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU") }))
        + QStringList { QStringLiteral("BEGIN:VTIMEZONE") } + phase("STANDARD", "20200101T000000", "+0100", "+0100", {})
        + QStringList { QStringLiteral("END:VTIMEZONE") }
        + vtimezone("Nowhere", phase("STANDARD", "20200101T000000", "+1745", "+1745", {}))
        + QStringList { QStringLiteral("END:VCALENDAR") };
    const IcalComponentPtr calendar = component(lines);
    QVERIFY(calendar);
    ICalTimeZoneCache cache;
    LogCapture log;
    ICalTimeZoneParser(&cache).parse(calendar.get());
    QCOMPARE(cache.tzForTime(utc(2021, 7, 1), "America/New_York"), QTimeZone("America/New_York"));
    QVERIFY(!cache.tzForTime(utc(2021, 7, 1), "Nowhere").isValid());
    QCOMPARE(
        log.texts(QtWarningMsg), QStringList { QStringLiteral("Failed to map \"Nowhere\" to a known IANA timezone") });
    ICalTimeZoneParser(&cache).parse(nullptr);
    ICalTimeZoneParser(nullptr).parse(calendar.get());
}

// Outlook writes Windows names; one whose default IANA zone the system does
// not list is matched by its one STANDARD phase.
void ICalTimeZoneTest::outlookOneStandardPhase()
{
    const QStringList lines = QStringList { QStringLiteral("BEGIN:VCALENDAR"), QStringLiteral("VERSION:2.0") }
        + vtimezone("Tokyo Standard Time", phase("STANDARD", "16010101T000000", "+0900", "+0900", {}))
        + vtimezone("India Standard Time", phase("STANDARD", "16010101T000000", "+0530", "+0530", {}))
        + QStringList { QStringLiteral("END:VCALENDAR") };
    const IcalComponentPtr calendar = component(lines);
    ICalTimeZoneCache cache;
    ICalTimeZoneParser(&cache).parse(calendar.get());
    QCOMPARE(cache.tzForTime(utc(2021, 7, 1), "Tokyo Standard Time"), QTimeZone("Asia/Tokyo"));
    const QTimeZone india = cache.tzForTime(utc(2021, 7, 1), "India Standard Time");
    QVERIFY(india.isValid());
    for (const QDateTime &instant : { utc(2000, 1, 1), utc(2021, 7, 1), utc(2030, 1, 1) }) {
        QCOMPARE(india.offsetFromUtc(instant), 19800);
    }
}

// A private zone that lists its recent changes as RDATEs.
void ICalTimeZoneTest::customZoneWithRDates()
{
    QStringList standard = { QStringLiteral("TZNAME:CET") };
    QStringList daylight = { QStringLiteral("TZNAME:CEST") };
    for (int year = 2008; year <= 2026; ++year) {
        const auto lastSunday = [year](int month) {
            QDate day(year, month, QDate(year, month, 1).daysInMonth());
            return day.addDays(-(day.dayOfWeek() % 7)).toString(QStringLiteral("yyyyMMdd"));
        };
        standard << QStringLiteral("RDATE:%1T030000").arg(lastSunday(10));
        daylight << QStringLiteral("RDATE:%1T020000").arg(lastSunday(3));
    }
    const IcalComponentPtr parsed = component(vtimezone("Custom Zone",
        phase("STANDARD", "20071028T030000", "+0200", "+0100", standard)
            + phase("DAYLIGHT", "20070325T020000", "+0100", "+0200", daylight)));
    const ICalTimeZone zone = ICalTimeZoneParser::parseTimeZone(parsed.get());
    QCOMPARE(zone.standard.transitions.size(), 20);
    QCOMPARE(zone.daylight.transitions.size(), 20);
    const QTimeZone resolved = ICalTimeZoneParser::resolveICalTimeZone(zone);
    QVERIFY(resolved.isValid());
    const QTimeZone berlin("Europe/Berlin");
    for (const QDateTime &instant : zone.standard.transitions + zone.daylight.transitions) {
        QCOMPARE(resolved.offsetFromUtc(instant), berlin.offsetFromUtc(instant));
        QCOMPARE(resolved.offsetFromUtc(instant.addSecs(-1)), berlin.offsetFromUtc(instant.addSecs(-1)));
    }
}

// Among the +01:00 zones, one whose recent standard changes fall at the same
// instants, with a matching abbreviation, is preferred over the fixed zones.
void ICalTimeZoneTest::resolvePrivateCentralEuropean()
{
    const IcalComponentPtr parsed = component(centralEuropean("Private Central"));
    ICalTimeZone zone = ICalTimeZoneParser::parseTimeZone(parsed.get());
    QVERIFY(!zone.qZone.isValid());
    const QTimeZone resolved = ICalTimeZoneParser::resolveICalTimeZone(zone);
    QVERIFY(resolved.hasTransitions());
    QCOMPARE(resolved.abbreviation(utc(2021, 1, 15)), QStringLiteral("CET"));
    QCOMPARE(resolved.offsetFromUtc(utc(2021, 7, 1)), 7200);
    QCOMPARE(resolved.offsetFromUtc(utc(2021, 10, 31, 0, 59)), 7200);
    QCOMPARE(resolved.offsetFromUtc(utc(2021, 10, 31, 1)), 3600);

    // A name no candidate uses still finds a zone changing at those instants.
    zone.standard.abbrevs = { "XST" };
    const QTimeZone unnamed = ICalTimeZoneParser::resolveICalTimeZone(zone);
    QCOMPARE(unnamed.offsetFromUtc(utc(2021, 10, 31, 0, 59)), 7200);
    QCOMPARE(unnamed.offsetFromUtc(utc(2021, 10, 31, 1)), 3600);
}

void ICalTimeZoneTest::resolveWithoutTransitions()
{
    ICalTimeZone zone;
    zone.id = "Plain";
    zone.standard.utcOffset = 3600;
    const QTimeZone resolved = ICalTimeZoneParser::resolveICalTimeZone(zone);
    QVERIFY(resolved.isValid());
    QVERIFY(!resolved.hasTransitions());
    QCOMPARE(resolved.offsetFromUtc(utc(2021, 7, 1)), 3600);
}

void ICalTimeZoneTest::resolveUnknownOffset()
{
    ICalTimeZone zone;
    zone.standard.utcOffset = 3600 * 17 + 60 * 45;
    zone.standard.transitions = { utc(2020, 1, 1) };
    QVERIFY(!ICalTimeZoneParser::resolveICalTimeZone(zone).isValid());
}

void ICalTimeZoneTest::earliestKeepsPhaseInForce_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QDateTime>("wallClock");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("Berlin in winter") << QByteArray("Europe/Berlin") << utc(2020, 1, 10, 10) << utc(2020, 1, 10, 9);
    QTest::newRow("New York in winter") << QByteArray("America/New_York") << utc(2021, 12, 1, 10)
                                        << utc(2021, 12, 1, 15);
    QTest::newRow("Sydney in winter") << QByteArray("Australia/Sydney") << utc(2021, 6, 1, 10) << utc(2021, 6, 1, 0);
    QTest::newRow("Sydney in summer") << QByteArray("Australia/Sydney") << utc(2021, 1, 10, 10) << utc(2021, 1, 9, 23);
}

// The earliest incidence falls before the first change after it: the phase
// in force then is written, with the offset the zone had before it.
void ICalTimeZoneTest::earliestKeepsPhaseInForce()
{
    QFETCH(QByteArray, id);
    QFETCH(QDateTime, wallClock);
    QFETCH(QDateTime, expected);
    const QTimeZone zone(id);
    const QDateTime earliest(wallClock.date(), wallClock.time(), zone);
    QCOMPARE(earliest.toUTC(), expected);
    const IcalTimeZonePtr written(ICalTimeZoneParser::icaltimezoneFromQTimeZone(zone, earliest));
    QVERIFY(written);
    QCOMPARE(libicalUtc(written.get(), wallClock), expected);
    const IcalComponentPtr vtimezone(ICalTimeZoneParser::icalcomponentFromQTimeZone(zone, earliest));
    for (icalcomponent *child : phases(vtimezone.get())) {
        const int from
            = icalproperty_get_tzoffsetfrom(icalcomponent_get_first_property(child, ICAL_TZOFFSETFROM_PROPERTY));
        QVERIFY(from != 0);
    }
}

void ICalTimeZoneTest::constantZones_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<int>("offset");
    QTest::newRow("Tokyo, unchanged since 1951") << QByteArray("Asia/Tokyo") << 32400;
    QTest::newRow("Kolkata, unchanged since 1945") << QByteArray("Asia/Kolkata") << 19800;
    QTest::newRow("Dubai, a placeholder change in 2038") << QByteArray("Asia/Dubai") << 14400;
    QTest::newRow("fixed offset") << QByteArray("UTC+05:30") << 19800;
    QTest::newRow("Etc zone") << QByteArray("Etc/GMT+10") << -36000;
}

// A zone with no change since 1970 still gets its one STANDARD phase, so
// that readers place its times at its real offset.
void ICalTimeZoneTest::constantZones()
{
    QFETCH(QByteArray, id);
    QFETCH(int, offset);
    const QTimeZone zone(id);
    QVERIFY(zone.isValid());
    const IcalComponentPtr vtimezone(ICalTimeZoneParser::icalcomponentFromQTimeZone(zone, QDateTime()));
    const QList<icalcomponent *> children = phases(vtimezone.get());
    QCOMPARE(children.size(), 1);
    QCOMPARE(icalcomponent_isa(children.first()), ICAL_XSTANDARD_COMPONENT);
    QCOMPARE(icalproperty_get_tzoffsetto(icalcomponent_get_first_property(children.first(), ICAL_TZOFFSETTO_PROPERTY)),
        offset);
    const IcalTimeZonePtr written(ICalTimeZoneParser::icaltimezoneFromQTimeZone(zone, QDateTime()));
    for (const QDateTime &instant : { utc(1970, 1, 1), utc(2000, 7, 1), utc(2037, 6, 1), utc(2040, 1, 1) }) {
        QCOMPARE(icalUtcOffset(written.get(), instant), offset);
    }
}

// Berlin's autumn change moved from the last Sunday of September to that of
// October in 1996: the September rule must not give a change on 29 September
// 1996.
void ICalTimeZoneTest::endedRuleAddsNoTransition()
{
    const QTimeZone berlin("Europe/Berlin");
    const IcalTimeZonePtr written(ICalTimeZoneParser::icaltimezoneFromQTimeZone(berlin, QDateTime()));
    for (const QDateTime &instant :
        { utc(1996, 9, 29, 0, 59), utc(1996, 9, 29, 1), utc(1996, 10, 15), utc(1996, 10, 27, 0, 59) }) {
        QCOMPARE(icalUtcOffset(written.get(), instant), 7200);
    }
    QCOMPARE(icalUtcOffset(written.get(), utc(1996, 10, 27, 1)), 3600);
    const IcalComponentPtr vtimezone(ICalTimeZoneParser::icalcomponentFromQTimeZone(berlin, QDateTime()));
    const QStringList lines = icalComponentLines(vtimezone.get());
    QVERIFY2(lines.contains(QStringLiteral("RRULE:FREQ=YEARLY;UNTIL=19950924T010000Z;BYDAY=-1SU;BYMONTH=9")),
        qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY(lines.contains(QStringLiteral("RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10")));
    QVERIFY(lines.contains(QStringLiteral("RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3")));
}

// Sao Paulo kept summer time until 2019: its last rule ends there.
void ICalTimeZoneTest::endlessRuleOnlyWhileKept()
{
    const QTimeZone saoPaulo("America/Sao_Paulo");
    const IcalComponentPtr vtimezone(ICalTimeZoneParser::icalcomponentFromQTimeZone(saoPaulo, QDateTime()));
    for (const QString &line : icalComponentLines(vtimezone.get())) {
        if (line.startsWith(QLatin1String("RRULE:"))) {
            QVERIFY2(line.contains(QLatin1String("UNTIL=")), qPrintable(line));
        }
    }
    const IcalTimeZonePtr written(ICalTimeZoneParser::icaltimezoneFromQTimeZone(saoPaulo, QDateTime()));
    for (int year = 2020; year <= 2045; ++year) {
        QCOMPARE(icalUtcOffset(written.get(), utc(year, 1, 15)), -10800);
    }
}

// A zone without daylight saving that changed its offset once in the span.
void ICalTimeZoneTest::oneHistoricalChange()
{
    const QTimeZone pyongyang("Asia/Pyongyang");
    const QDateTime earliest = utc(2017, 1, 1);
    const IcalComponentPtr vtimezone(ICalTimeZoneParser::icalcomponentFromQTimeZone(pyongyang, earliest));
    const QList<icalcomponent *> children = phases(vtimezone.get());
    QVERIFY(!children.isEmpty());
    for (icalcomponent *child : children) {
        QCOMPARE(icalcomponent_isa(child), ICAL_XSTANDARD_COMPONENT);
        QVERIFY(icalcomponent_get_first_property(child, ICAL_DTSTART_PROPERTY));
        QVERIFY(!icalcomponent_get_first_property(child, ICAL_RRULE_PROPERTY));
    }
    const IcalTimeZonePtr written(ICalTimeZoneParser::icaltimezoneFromQTimeZone(pyongyang, earliest));
    QCOMPARE(icalUtcOffset(written.get(), utc(2017, 6, 1)), 30600);
    QCOMPARE(icalUtcOffset(written.get(), utc(2019, 6, 1)), 32400);
}

void ICalTimeZoneTest::currentStandardPhaseLast_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::newRow("Moscow, +04 from 2011 to 2014") << QByteArray("Europe/Moscow");
    QTest::newRow("Almaty, +05 since 2024") << QByteArray("Asia/Almaty");
    QTest::newRow("Berlin") << QByteArray("Europe/Berlin");
}

// Components come in order of their last change, so a reader that keeps the
// offset of the last STANDARD component has the zone's present one.
void ICalTimeZoneTest::currentStandardPhaseLast()
{
    QFETCH(QByteArray, id);
    const QTimeZone zone(id);
    const IcalComponentPtr vtimezone(ICalTimeZoneParser::icalcomponentFromQTimeZone(zone, QDateTime()));
    icalproperty_set_tzid(icalcomponent_get_first_property(vtimezone.get(), ICAL_TZID_PROPERTY), "Producer Zone");
    const ICalTimeZone parsed = ICalTimeZoneParser::parseTimeZone(vtimezone.get());
    QCOMPARE(parsed.standard.utcOffset, zone.standardTimeOffset(QDateTime::currentDateTimeUtc()));
}

void ICalTimeZoneTest::textAndLibicalZone()
{
    const QTimeZone berlin("Europe/Berlin");
    const QByteArray text = ICalTimeZoneParser::vcaltimezoneFromQTimeZone(berlin, utc(2020, 1, 1));
    QVERIFY(text.startsWith("BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"));
    QVERIFY(text.endsWith("END:VTIMEZONE\r\n"));
    QVERIFY(text.contains("TZNAME:CEST"));
    const IcalComponentPtr parsed(icalcomponent_new_from_string(text.constData()));
    ICalTimeZoneCache cache;
    const ICalTimeZone zone = ICalTimeZoneParser::parseTimeZone(parsed.get());
    QCOMPARE(zone.qZone, berlin);
    const IcalTimeZonePtr written(ICalTimeZoneParser::icaltimezoneFromQTimeZone(berlin, utc(2020, 1, 1)));
    QCOMPARE(QByteArray(icaltimezone_get_tzid(written.get())), QByteArray("Europe/Berlin"));
}

void ICalTimeZoneTest::invalidZone()
{
    QVERIFY(!ICalTimeZoneParser::icalcomponentFromQTimeZone(QTimeZone(), QDateTime()));
    QVERIFY(!ICalTimeZoneParser::icaltimezoneFromQTimeZone(QTimeZone(), QDateTime()));
    QVERIFY(ICalTimeZoneParser::vcaltimezoneFromQTimeZone(QTimeZone(), QDateTime()).isEmpty());
    QVERIFY(ICalTimeZoneParser::parseTimeZone(nullptr).id.isEmpty());
    ICalTimeZonePhase phase;
    QVERIFY(!ICalTimeZoneParser::parsePhase(nullptr, false, phase));
}

void ICalTimeZoneTest::earliestDates()
{
    const QTimeZone paris("Europe/Paris");
    QHash<QTimeZone, QDateTime> earliest;
    const auto event = [](const QDateTime &start) {
        QSharedPointer<Event> result(new Event);
        result->setDtStart(start);
        return result;
    };
    const QDateTime first(QDate(2020, 5, 1), QTime(10, 0), paris);
    const QDateTime second(QDate(2019, 1, 1), QTime(0, 0), paris);
    ICalTimeZoneParser::updateTzEarliestDate(event(first), &earliest);
    QCOMPARE(earliest.value(paris), first);
    ICalTimeZoneParser::updateTzEarliestDate(event(second), &earliest);
    ICalTimeZoneParser::updateTzEarliestDate(event(first), &earliest);
    QCOMPARE(earliest.value(paris), second);
    ICalTimeZoneParser::updateTzEarliestDate(event(utc(2010, 1, 1)), &earliest);
    QCOMPARE(earliest.size(), 1);
    ICalTimeZoneParser::updateTzEarliestDate(QSharedPointer<Event>(), &earliest);
    ICalTimeZoneParser::updateTzEarliestDate(event(first), nullptr);
    QCOMPARE(qHash(paris, 7), qHash(paris.id()) ^ 7);
}

void ICalTimeZoneTest::formatRoundTrip_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QDateTime>("wallClock");
    QTest::newRow("Berlin in winter") << QByteArray("Europe/Berlin") << utc(2020, 1, 10, 10);
    QTest::newRow("Berlin in summer") << QByteArray("Europe/Berlin") << utc(2020, 7, 10, 10);
    QTest::newRow("Tokyo") << QByteArray("Asia/Tokyo") << utc(2021, 3, 1, 9);
    QTest::newRow("Auckland in summer") << QByteArray("Pacific/Auckland") << utc(2021, 1, 10, 10);
}

// An event written by the format carries the VTIMEZONE of its zone: libical
// places its start at the right instant, and the format reads it back, also
// when the TZID is one of the producer's own.
void ICalTimeZoneTest::formatRoundTrip()
{
    QFETCH(QByteArray, id);
    QFETCH(QDateTime, wallClock);
    const QTimeZone zone(id);
    const QDateTime start(wallClock.date(), wallClock.time(), zone);
    QSharedPointer<Event> event(new Event);
    event->setDtStart(start);
    event->setDtEnd(start.addSecs(3600));
    ICalFormat format;
    const QString text = format.toICalString(event);

    const IcalComponentPtr calendar(icalcomponent_new_from_string(text.toUtf8().constData()));
    QVERIFY(calendar);
    icalcomponent *vtimezone = icalcomponent_get_first_component(calendar.get(), ICAL_VTIMEZONE_COMPONENT);
    QVERIFY2(vtimezone, qPrintable(text));
    const IcalTimeZonePtr libicalZone(icaltimezone_new());
    QVERIFY(icaltimezone_set_component(libicalZone.get(), icalcomponent_new_clone(vtimezone)));
    QCOMPARE(libicalUtc(libicalZone.get(), wallClock), start.toUTC());

    const QSharedPointer<Incidence> read = ICalFormat().fromString(text);
    QVERIFY(read);
    QCOMPARE(read->dtStart(), start);
    QCOMPARE(read->dtStart().timeZone(), zone);

    QString renamed = text;
    renamed.replace(QString::fromUtf8(id), QStringLiteral("Producer Zone"));
    const QSharedPointer<Incidence> producerRead = ICalFormat().fromString(renamed);
    QVERIFY(producerRead);
    QCOMPARE(producerRead->dtStart().toUTC(), start.toUTC());
}

TEMPORA_TEST_MAIN_TZ(ICalTimeZoneTest, "UTC")

#include "tst_icaltimezone.moc"
