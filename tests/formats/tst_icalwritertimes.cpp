// The iCalendar writer's dates, date-times, durations and recurrence rules,
// checked on libical's printed text.

#include "formats/ical/icalconverter_p.h"

#include "common/icaltesting.h"
#include "common/logcapture.h"
#include "common/testmain.h"
#include "time/rulebuilding.h"

#include <tempora/recurrencerule.h>

#include <QTest>

#include <cstdlib>
#include <limits>

using namespace Tempora;

// Each check converts a Qt or Tempora value through ICalConverter and compares either the fields
// of the resulting struct or the text libical prints for it. Qt Test runs a slot that has a _data
// partner once for each row, so the row's name is what identifies a failure. No converter or zone
// list outlives its test, so rows can be added or reordered freely.
class ICalWriterTimesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dateTimeProperties_data();
    void dateTimeProperties();
    void zoneListedOnce();
    void unhandledKindAndInvalidValue();
    void dateValues();
    void durations_data();
    void durations();
    void rules_data();
    void rules();
    void ruleWithoutPeriod();
    void ruleListsBeyondCapacity();
};

namespace {

// Berlin is still on winter time on this day, one hour ahead of UTC, so 09:00 there is 08:00Z. The
// stamp rows rely on that: a date in summer time would change their expected text to 07:00Z.
const QDate March5(2024, 3, 5);
const QTime Nine(9, 0);

QString durationText(const Duration &duration)
{
    // The _r form of the libical call hands over memory that the caller must free, so the text is
    // copied into a QString before the buffer goes.
    char *text = icaldurationtype_as_ical_string_r(ICalConverter::durationToIcal(duration));
    const QString result = QString::fromUtf8(text);
    std::free(text);
    return result;
}

// Puts the converted rule into an RRULE property, since the expected texts include the property
// name. The smart pointer owns the property and frees it after its text has been taken.
QString ruleText(RecurrenceRule &rule)
{
    ICalConverter converter(nullptr);
    IcalPropertyPtr property(icalproperty_new_rrule(converter.ruleToIcal(&rule)));
    return icalPropertyText(property.get());
}

// Reduces the zones to their ids in list order, so that a comparison also catches a duplicate or a
// changed order, and a failure prints readable names.
QStringList zoneIds(const QVector<QTimeZone> &zones)
{
    QStringList ids;
    for (const QTimeZone &zone : zones) {
        ids.append(QString::fromUtf8(zone.id()));
    }
    return ids;
}

} // namespace

// The zones column holds the ids a row should add to the caller's list. It is empty for values
// written with a Z, for floating values and for stamps, because none of these texts refers to a
// zone by TZID.
void ICalWriterTimesTest::dateTimeProperties_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("zones");

    const QTimeZone berlin("Europe/Berlin");
    const QTimeZone newYork("America/New_York");
    // The kind column is an int, so the libical enum values are stored as int here and cast back
    // to icalproperty_kind in the test.
    const int start = ICAL_DTSTART_PROPERTY;

    QTest::newRow("utc time spec") << start << QDateTime(March5, Nine, Qt::UTC)
                                   << QStringLiteral("DTSTART:20240305T090000Z") << QStringList();
    QTest::newRow("utc zone") << start << QDateTime(March5, Nine, QTimeZone::utc())
                              << QStringLiteral("DTSTART:20240305T090000Z") << QStringList();
    // Qt turns an offset of zero into plain UTC, so this value gets the Z form rather than a TZID.
    QTest::newRow("zero offset") << start << QDateTime(March5, Nine, Qt::OffsetFromUTC, 0)
                                 << QStringLiteral("DTSTART:20240305T090000Z") << QStringList();
    // A named zone keeps its wall-clock time and has no Z: 09:00 in Berlin stays 090000, and the
    // TZID parameter says where that is.
    QTest::newRow("named zone") << start << QDateTime(March5, Nine, berlin)
                                << QStringLiteral("DTSTART;TZID=Europe/Berlin:20240305T090000")
                                << QStringList { QStringLiteral("Europe/Berlin") };
    // Qt names its offset zones itself ("UTC+01" or "UTC+01:00", by version).
    const QString offsetId = QString::fromUtf8(QTimeZone(3600).id());
    QTest::newRow("fixed offset") << start << QDateTime(March5, Nine, Qt::OffsetFromUTC, 3600)
                                  << QStringLiteral("DTSTART;TZID=%1:20240305T090000").arg(offsetId)
                                  << QStringList { offsetId };
    // A floating time has neither Z nor TZID, so a reader takes it as 09:00 wherever it is.
    QTest::newRow("local time is floating") << start << QDateTime(March5, Nine, Qt::LocalTime)
                                            << QStringLiteral("DTSTART:20240305T090000") << QStringList();
    // iCalendar times end at whole seconds. The fraction is cut off, not rounded: 5.789 seconds
    // gives 05, not 06.
    QTest::newRow("milliseconds dropped") << start << QDateTime(March5, QTime(9, 0, 5, 789), Qt::UTC)
                                          << QStringLiteral("DTSTART:20240305T090005Z") << QStringList();
    QTest::newRow("end") << int(ICAL_DTEND_PROPERTY) << QDateTime(March5, Nine, newYork)
                         << QStringLiteral("DTEND;TZID=America/New_York:20240305T090000")
                         << QStringList { QStringLiteral("America/New_York") };
    QTest::newRow("due") << int(ICAL_DUE_PROPERTY) << QDateTime(March5, Nine, berlin)
                         << QStringLiteral("DUE;TZID=Europe/Berlin:20240305T090000")
                         << QStringList { QStringLiteral("Europe/Berlin") };
    QTest::newRow("exception date-time") << int(ICAL_EXDATE_PROPERTY) << QDateTime(March5, Nine, berlin)
                                         << QStringLiteral("EXDATE;TZID=Europe/Berlin:20240305T090000")
                                         << QStringList { QStringLiteral("Europe/Berlin") };
    QTest::newRow("recurrence date-time") << int(ICAL_RDATE_PROPERTY) << QDateTime(March5, Nine, Qt::UTC)
                                          << QStringLiteral("RDATE:20240305T090000Z") << QStringList();
    QTest::newRow("recurrence id") << int(ICAL_RECURRENCEID_PROPERTY) << QDateTime(March5, Nine, berlin)
                                   << QStringLiteral("RECURRENCE-ID;TZID=Europe/Berlin:20240305T090000")
                                   << QStringList { QStringLiteral("Europe/Berlin") };
    // An X property has no value type of its own, so libical prints VALUE=DATE-TIME as well, which
    // the standard date-time properties above do not need.
    QTest::newRow("x property") << int(ICAL_X_PROPERTY) << QDateTime(March5, Nine, berlin)
                                << QStringLiteral("X-TEST;VALUE=DATE-TIME;TZID=Europe/Berlin:20240305T090000")
                                << QStringList { QStringLiteral("Europe/Berlin") };
    // Stamps are converted to UTC whatever their zone, and list no zone.
    QTest::newRow("created in a zone") << int(ICAL_CREATED_PROPERTY) << QDateTime(March5, Nine, berlin)
                                       << QStringLiteral("CREATED:20240305T080000Z") << QStringList();
    // This row needs a known local zone: 09:00 local becomes 08:00Z only because the main macro at
    // the end names Europe/Berlin.
    QTest::newRow("stamp in local time") << int(ICAL_DTSTAMP_PROPERTY) << QDateTime(March5, Nine, Qt::LocalTime)
                                         << QStringLiteral("DTSTAMP:20240305T080000Z") << QStringList();
    QTest::newRow("last modified at an offset")
        << int(ICAL_LASTMODIFIED_PROPERTY) << QDateTime(March5, Nine, Qt::OffsetFromUTC, 3600)
        << QStringLiteral("LAST-MODIFIED:20240305T080000Z") << QStringList();
}

void ICalWriterTimesTest::dateTimeProperties()
{
    QFETCH(int, kind);
    QFETCH(QDateTime, value);
    QFETCH(QString, expected);
    QFETCH(QStringList, zones);

    ICalConverter converter(nullptr);
    QVector<QTimeZone> usedZones;
    // The list is passed by pointer because the converter adds to it: a zone used by a TZID has to
    // be known to the caller as well as printed in the property.
    IcalPropertyPtr property(converter.newDateTimeProperty(icalproperty_kind(kind), value, &usedZones));
    QVERIFY(property);
    // The converter is told only the kind, and an X property is printed under its own name, so the
    // name is set before the text is taken.
    if (kind == ICAL_X_PROPERTY) {
        icalproperty_set_x_name(property.get(), "X-TEST");
    }
    QCOMPARE(icalPropertyText(property.get()), expected);
    QCOMPARE(zoneIds(usedZones), zones);
}

// Uses one list for all seven values, as a caller writing several properties would. Berlin and the
// one-hour offset each occur twice but are listed once, in order of first use, and the UTC and
// local values add nothing.
void ICalWriterTimesTest::zoneListedOnce()
{
    ICalConverter converter(nullptr);
    const QTimeZone berlin("Europe/Berlin");
    const QVector<QDateTime> values = { QDateTime(March5, Nine, berlin), QDateTime(March5, Nine, Qt::UTC),
        QDateTime(March5.addDays(200), Nine, berlin), QDateTime(March5, Nine, QTimeZone("America/New_York")),
        QDateTime(March5, Nine, Qt::OffsetFromUTC, 3600), QDateTime(March5, QTime(10, 0), Qt::OffsetFromUTC, 3600),
        QDateTime(March5, Nine, Qt::LocalTime) };
    QVector<QTimeZone> usedZones;
    for (const QDateTime &value : values) {
        IcalPropertyPtr property(converter.newDateTimeProperty(ICAL_DTSTART_PROPERTY, value, &usedZones));
        QVERIFY(property);
    }
    QCOMPARE(zoneIds(usedZones),
        QStringList({ QStringLiteral("Europe/Berlin"), QStringLiteral("America/New_York"),
            QString::fromUtf8(QTimeZone(3600).id()) }));
}

// A null result means that no property was made, either because the kind is not handled or because
// the value is invalid. The list must then stay empty, even though the first two calls pass a
// value in a real zone.
void ICalWriterTimesTest::unhandledKindAndInvalidValue()
{
    ICalConverter converter(nullptr);
    QVector<QTimeZone> usedZones;
    const QDateTime berlinNine(March5, Nine, QTimeZone("Europe/Berlin"));
    QVERIFY(!converter.newDateTimeProperty(ICAL_SUMMARY_PROPERTY, berlinNine, &usedZones));
    // COMPLETED holds a date-time in iCalendar too, yet newDateTimeProperty does not take it; the
    // kinds it accepts are a fixed set.
    QVERIFY(!converter.newDateTimeProperty(ICAL_COMPLETED_PROPERTY, berlinNine, &usedZones));
    QVERIFY(!converter.newDateTimeProperty(ICAL_DTSTART_PROPERTY, QDateTime(), &usedZones));
    QVERIFY(!converter.newDateTimeProperty(ICAL_DTSTAMP_PROPERTY, QDateTime(), &usedZones));
    QVERIFY(usedZones.isEmpty());
}

void ICalWriterTimesTest::dateValues()
{
    IcalPropertyPtr start(icalproperty_new_dtstart(ICalConverter::dateToIcal(March5)));
    QCOMPARE(icalPropertyText(start.get()), QStringLiteral("DTSTART;VALUE=DATE:20240305"));
    // With true as the second argument the value becomes a date: the hour is 0 although the input
    // says 09:00.
    const icaltimetype value = ICalConverter::dateTimeToIcal(QDateTime(March5, Nine, Qt::UTC), true);
    QVERIFY(value.is_date);
    QCOMPARE(value.hour, 0);
    // London has the same clock as UTC in March but is still not UTC. The zone itself counts, not
    // its offset on the day, since London's offset changes in summer.
    QVERIFY(!ICalConverter::isUtcDateTime(QDateTime(March5, Nine, QTimeZone("Europe/London"))));
    QVERIFY(ICalConverter::isUtcDateTime(QDateTime(March5, Nine, QTimeZone("UTC"))));
}

// Weeks are used only when nothing is left over, because an iCalendar duration cannot mix weeks
// with other units: 14 days is P2W, but 13 days stays P13D and not a week and six days.
void ICalWriterTimesTest::durations_data()
{
    QTest::addColumn<Duration>("duration");
    QTest::addColumn<QString>("expected");

    QTest::newRow("two weeks of days") << Duration(14, Duration::Days) << QStringLiteral("P2W");
    QTest::newRow("thirteen days") << Duration(13, Duration::Days) << QStringLiteral("P13D");
    QTest::newRow("a day in days") << Duration(1, Duration::Days) << QStringLiteral("P1D");
    QTest::newRow("a week back in days") << Duration(-7, Duration::Days) << QStringLiteral("-P1W");
    // 90061 is 86400 + 3600 + 60 + 1, one of each unit, so a slip in any of the divisions shows.
    QTest::newRow("every unit in seconds") << Duration(90061, Duration::Seconds) << QStringLiteral("P1DT1H1M1S");
    QTest::newRow("a week of seconds") << Duration(604800, Duration::Seconds) << QStringLiteral("P1W");
    QTest::newRow("a day of seconds") << Duration(86400, Duration::Seconds) << QStringLiteral("P1D");
    QTest::newRow("fifteen minutes back") << Duration(-900, Duration::Seconds) << QStringLiteral("-PT15M");
    QTest::newRow("zero") << Duration(0, Duration::Seconds) << QStringLiteral("PT0S");
    // The magnitude 2147483648 does not fit an int, so negating the value as an int would
    // overflow. It splits into 24855 days (2147472000 seconds) and a rest of 11648 seconds, which
    // is 3 hours, 14 minutes and 8 seconds.
    QTest::newRow("most negative seconds")
        << Duration(std::numeric_limits<int>::min(), Duration::Seconds) << QStringLiteral("-P24855DT3H14M8S");
}

void ICalWriterTimesTest::durations()
{
    QFETCH(Duration, duration);
    QFETCH(QString, expected);
    QCOMPARE(durationText(duration), expected);
}

// The expected text follows libical's order of parts. A part that is at its default is not
// printed: the rows without WKST or INTERVAL show none.
void ICalWriterTimesTest::rules_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<bool>("allDay");
    QTest::addColumn<QString>("expected");

    const QDateTime berlinNine(QDate(2024, 1, 8), Nine, QTimeZone("Europe/Berlin"));
    const QDateTime localMidnight(QDate(2024, 1, 8), QTime(0, 0), Qt::LocalTime);

    QTest::newRow("weekly on days and positions") << QStringLiteral("FREQ=WEEKLY;BYDAY=MO,-1FR") << berlinNine << false
                                                  << QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=MO,-1FR");
    QTest::newRow("monthly positions") << QStringLiteral("FREQ=MONTHLY;BYDAY=2TU,-3SU,SA") << berlinNine << false
                                       << QStringLiteral("RRULE:FREQ=MONTHLY;BYDAY=2TU,-3SU,SA");
    QTest::newRow("week starts on Sunday")
        << QStringLiteral("FREQ=WEEKLY;WKST=SU") << berlinNine << false << QStringLiteral("RRULE:FREQ=WEEKLY;WKST=SU");
    QTest::newRow("hours") << QStringLiteral("FREQ=DAILY;BYHOUR=9,17") << berlinNine << false
                           << QStringLiteral("RRULE:FREQ=DAILY;BYHOUR=9,17");
    QTest::newRow("count") << QStringLiteral("FREQ=DAILY;COUNT=10") << berlinNine << false
                           << QStringLiteral("RRULE:FREQ=DAILY;COUNT=10");
    QTest::newRow("endless") << QStringLiteral("FREQ=YEARLY") << berlinNine << false
                             << QStringLiteral("RRULE:FREQ=YEARLY");
    QTest::newRow("interval") << QStringLiteral("FREQ=HOURLY;INTERVAL=3") << berlinNine << false
                              << QStringLiteral("RRULE:FREQ=HOURLY;INTERVAL=3");
    // The UNTIL here has no Z and is read in the start's zone, Berlin. The writer gives it in UTC,
    // so 10:00 in January becomes 09:00Z.
    QTest::newRow("timed until in UTC") << QStringLiteral("FREQ=DAILY;UNTIL=20240131T100000") << berlinNine << false
                                        << QStringLiteral("RRULE:FREQ=DAILY;UNTIL=20240131T090000Z");
    // An all-day rule ends on a date. Written as a UTC time, local midnight in Berlin would fall
    // on 30 January.
    QTest::newRow("all-day until as a date") << QStringLiteral("FREQ=DAILY;UNTIL=20240131T000000") << localMidnight
                                             << true << QStringLiteral("RRULE:FREQ=DAILY;UNTIL=20240131");
    // Negative entries count from the end of their period and must keep their sign through the
    // conversion, as in BYMONTHDAY=1,-1 for the first and the last day.
    QTest::newRow("every list") << QStringLiteral(
        "FREQ=YEARLY;BYSECOND=0,30;BYMINUTE=15;BYMONTHDAY=1,-1;BYYEARDAY=100,-5;BYWEEKNO=2,-1;"
        "BYMONTH=2,12;BYSETPOS=-1")
                                << berlinNine << false
                                << QStringLiteral(
                                       "RRULE:FREQ=YEARLY;BYSECOND=0,30;BYMINUTE=15;BYMONTHDAY=1,-1;BYYEARDAY=100,-5;"
                                       "BYWEEKNO=2,-1;BYMONTH=2,12;BYSETPOS=-1");
    QTest::newRow("secondly") << QStringLiteral("FREQ=SECONDLY") << berlinNine << false
                              << QStringLiteral("RRULE:FREQ=SECONDLY");
    QTest::newRow("minutely") << QStringLiteral("FREQ=MINUTELY") << berlinNine << false
                              << QStringLiteral("RRULE:FREQ=MINUTELY");
}

void ICalWriterTimesTest::rules()
{
    QFETCH(QString, rule);
    QFETCH(QDateTime, start);
    QFETCH(bool, allDay);
    QFETCH(QString, expected);

    RecurrenceRule recurrenceRule;
    RuleBuilding::fill(recurrenceRule, rule, start);
    // The rule text has no part for all-day, so the flag is set separately, after the rule has
    // been filled.
    recurrenceRule.setAllDay(allDay);
    QCOMPARE(ruleText(recurrenceRule), expected);
}

// A rule that was never given a period still converts: the hours are copied, the frequency is
// libical's "none", and the only notice is a debug message. The capture has to exist before the
// conversion to see it.
void ICalWriterTimesTest::ruleWithoutPeriod()
{
    RecurrenceRule rule;
    rule.setByHours({ 9 });
    ICalConverter converter(nullptr);
    LogCapture log;
    const icalrecurrencetype recurrence = converter.ruleToIcal(&rule);
    QCOMPARE(recurrence.freq, ICAL_NO_RECURRENCE);
    QCOMPARE(recurrence.by_hour[0], short(9));
    QVERIFY(log.contains(QtDebugMsg, QStringLiteral("no recurrence")));
}

// Values a 16-bit entry cannot hold are left out rather than wrapped, out of
// range weekdays still give a weekday, and lists stop at libical's capacity.
void ICalWriterTimesTest::ruleListsBeyondCapacity()
{
    RecurrenceRule rule;
    RuleBuilding::fill(rule, QStringLiteral("FREQ=WEEKLY"), QDateTime(March5, Nine, Qt::UTC));
    // 70009 would wrap to 4473 in 16 bits. ICAL_RECURRENCE_ARRAY_MAX does fit, but it is libical's
    // end mark and would hide the 17 behind it. Both are dropped and the rest closes up to 9, 17
    // and the end mark.
    rule.setByHours({ 70009, 9, ICAL_RECURRENCE_ARRAY_MAX, 17 });
    // Weekday 0 is taken as Sunday and 8 as Monday, counting round the week. Position 5000 is
    // dropped because libical packs position and weekday into one number, eight times the position
    // plus the day, which passes 32767.
    rule.setByDays({ RecurrenceRule::WDayPos(0, 0), RecurrenceRule::WDayPos(5000, 1), RecurrenceRule::WDayPos(-1, 8) });
    // Counting back from 0 for Sunday, -1 is Saturday, hence WKST=SA below.
    rule.setWeekStart(-1);
    // The interval is capped at the largest short instead of being dropped, since a missing
    // interval would mean 1.
    rule.setFrequency(100000);
    QList<int> yearDays;
    for (int day = 1; day <= 400; ++day) {
        yearDays.append(day);
    }
    rule.setByYearDays(yearDays);

    ICalConverter converter(nullptr);
    const icalrecurrencetype recurrence = converter.ruleToIcal(&rule);
    QCOMPARE(recurrence.by_hour[0], short(9));
    QCOMPARE(recurrence.by_hour[1], short(17));
    QCOMPARE(recurrence.by_hour[2], short(ICAL_RECURRENCE_ARRAY_MAX));
    // The last slot is kept for the end mark, so a list holds one entry fewer than its array. Day
    // 1 is at index 0, which puts day SIZE - 1 at index SIZE - 2; the printed list ends at 385.
    QCOMPARE(recurrence.by_year_day[ICAL_BY_YEARDAY_SIZE - 2], short(ICAL_BY_YEARDAY_SIZE - 1));
    QCOMPARE(recurrence.by_year_day[ICAL_BY_YEARDAY_SIZE - 1], short(ICAL_RECURRENCE_ARRAY_MAX));
    QCOMPARE(recurrence.interval, std::numeric_limits<short>::max());

    const QString text = ruleText(rule);
    // The semicolons on both sides show that the list holds these two entries and nothing else.
    QVERIFY2(text.contains(QStringLiteral(";BYDAY=SU,-1MO;")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral(";WKST=SA")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral(",384,385;WKST=SA")), qPrintable(text.right(40)));
}

// The zone is fixed so that the rows with Qt::LocalTime give the same text on every machine.
TEMPORA_TEST_MAIN_TZ(ICalWriterTimesTest, "Europe/Berlin")

#include "tst_icalwritertimes.moc"
