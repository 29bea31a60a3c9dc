// The occurrences of the rule shapes iCalendar defines, against dates worked
// out by hand: every period, every BY list, counts, end date-times, week
// starts and daylight-saving transitions.

#include <tempora/recurrencerule.h>

#include "common/testmain.h"
#include "rulebuilding.h"

using namespace Tempora;
using namespace RuleBuilding;

// Both tests run on the same table. shapes() asks for the whole range in one call, while
// walksAgreeWithCache() has to reach the same list by stepping and then questions the rule about
// each result. Each row fills a new rule, so nothing carries over between rows, and a row added to
// shapes_data() must hold for both tests.
class RecurrenceRuleShapesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shapes_data();
    void shapes();
    void walksAgreeWithCache_data();
    void walksAgreeWithCache();
};

namespace {

// Empty parts are dropped, so the adjacent literals below can end in a space before they are
// joined without adding a blank entry.
QStringList list(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Every day from first to last (inclusive) at the given time.
QStringList everyDay(const QDate &first, const QDate &last, const char *time, int step = 1)
{
    QStringList result;
    // last is included only if a step lands on it: 2 to 30 September by 2 gives 15 days, ending on
    // the 30th. A first later than last gives an empty list, and step must be positive or the loop
    // never ends.
    for (QDate day = first; day <= last; day = day.addDays(step)) {
        result.append(day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('T') + QLatin1String(time));
    }
    return result;
}

} // namespace

// Start, query end and expected entries are wall times in the row's zone, without an offset.
// Entries are in order of time, so a time inside a repeated hour can appear twice. Both ends of
// the queried range count as inside it. A start that does not match the rule is not an occurrence
// and uses up none of its COUNT.
void RecurrenceRuleShapesTest::shapes_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("until"); // end of the queried range
    QTest::addColumn<QStringList>("expected");

    const QString ny = QStringLiteral("America/New_York");
    const QString berlin = QStringLiteral("Europe/Berlin");
    // Values go into the columns by position, so this order must follow the addColumn calls.
    // Start, rule and until are all strings, and swapping two of them would not be caught as a
    // type mismatch.
    auto row = [](const char *name, const QString &zone, const char *start, const char *rule, const char *until,
                   const QStringList &expected) {
        QTest::newRow(name) << zone << QString::fromLatin1(start) << QString::fromLatin1(rule)
                            << QString::fromLatin1(until) << expected;
    };

    row("daily count", ny, "19970902T090000", "FREQ=DAILY;COUNT=10", "20000101T000000",
        everyDay(QDate(1997, 9, 2), QDate(1997, 9, 11), "090000"));
    // The end is midnight UTC, which is 19:00 on 23 December in New York, so the 23rd is the last
    // day. The wall time stays at 09:00 after the clocks go back in October.
    row("daily until, across the fall-back", ny, "19970902T090000", "FREQ=DAILY;UNTIL=19971224T000000Z",
        "20000101T000000", everyDay(QDate(1997, 9, 2), QDate(1997, 12, 23), "090000"));
    row("every other day", ny, "19970902T090000", "FREQ=DAILY;INTERVAL=2", "19971001T000000",
        everyDay(QDate(1997, 9, 2), QDate(1997, 9, 30), "090000", 2));
    row("every ten days, five times", ny, "19970902T090000", "FREQ=DAILY;INTERVAL=10;COUNT=5", "20000101T000000",
        list("19970902T090000 19970912T090000 19970922T090000 19971002T090000 19971012T090000"));
    // 14:00 UTC is exactly 09:00 in New York in winter, so the occurrence on 31 January 2000 falls
    // on the end itself and is kept.
    row("every day in January, yearly", ny, "19980101T090000",
        "FREQ=YEARLY;UNTIL=20000131T140000Z;BYMONTH=1;BYDAY=SU,MO,TU,WE,TH,FR,SA", "20010101T000000",
        everyDay(QDate(1998, 1, 1), QDate(1998, 1, 31), "090000")
            + everyDay(QDate(1999, 1, 1), QDate(1999, 1, 31), "090000")
            + everyDay(QDate(2000, 1, 1), QDate(2000, 1, 31), "090000"));
    // The same days as the row above, but here BYMONTH filters a daily rule instead of widening a
    // yearly one.
    row("every day in January, daily", ny, "19980101T090000", "FREQ=DAILY;UNTIL=20000131T140000Z;BYMONTH=1",
        "20010101T000000",
        everyDay(QDate(1998, 1, 1), QDate(1998, 1, 31), "090000")
            + everyDay(QDate(1999, 1, 1), QDate(1999, 1, 31), "090000")
            + everyDay(QDate(2000, 1, 1), QDate(2000, 1, 31), "090000"));
    row("weekly count", ny, "19970902T090000", "FREQ=WEEKLY;COUNT=10", "20000101T000000",
        everyDay(QDate(1997, 9, 2), QDate(1997, 11, 4), "090000", 7));
    // The end is 20:00 on 6 October in New York, which shuts out Tuesday the 7th.
    row("weekly on two days until", ny, "19970902T090000", "FREQ=WEEKLY;UNTIL=19971007T000000Z;WKST=SU;BYDAY=TU,TH",
        "20000101T000000",
        list("19970902T090000 19970904T090000 19970909T090000 19970911T090000 19970916T090000 "
             "19970918T090000 19970923T090000 19970925T090000 19970930T090000 19971002T090000"));
    // Weeks begin on Sunday, so the first is that of 31 August and the next one used is that of 14
    // September. The end falls on the evening of 23 December local time, which keeps Monday the
    // 22nd and drops Wednesday the 24th.
    row("every other week on three days", ny, "19970901T090000",
        "FREQ=WEEKLY;INTERVAL=2;UNTIL=19971224T000000Z;WKST=SU;BYDAY=MO,WE,FR", "20000101T000000",
        list("19970901T090000 19970903T090000 19970905T090000 19970915T090000 19970917T090000 "
             "19970919T090000 19970929T090000 19971001T090000 19971003T090000 19971013T090000 "
             "19971015T090000 19971017T090000 19971027T090000 19971029T090000 19971031T090000 "
             "19971110T090000 19971112T090000 19971114T090000 19971124T090000 19971126T090000 "
             "19971128T090000 19971208T090000 19971210T090000 19971212T090000 19971222T090000"));
    row("every other week, count", ny, "19970902T090000", "FREQ=WEEKLY;INTERVAL=2;COUNT=8;WKST=SU;BYDAY=TU,TH",
        "20000101T000000",
        list("19970902T090000 19970904T090000 19970916T090000 19970918T090000 19970930T090000 "
             "19971002T090000 19971014T090000 19971016T090000"));
    // With weeks from Monday, 5 August lies in the week of 4 to 10 August, so Sunday the 10th
    // belongs to it. The next week used is 18 to 24 August, giving the 19th and 24th.
    row("week start Monday", ny, "19970805T090000", "FREQ=WEEKLY;INTERVAL=2;COUNT=4;BYDAY=TU,SU;WKST=MO",
        "20000101T000000", list("19970805T090000 19970810T090000 19970819T090000 19970824T090000"));
    // The same rule with weeks from Sunday: the first week is 3 to 9 August, whose Sunday lies
    // before the start and is dropped. The next is 17 to 23 August, so the 17th comes before the
    // 19th.
    row("week start Sunday", ny, "19970805T090000", "FREQ=WEEKLY;INTERVAL=2;COUNT=4;BYDAY=TU,SU;WKST=SU",
        "20000101T000000", list("19970805T090000 19970817T090000 19970819T090000 19970831T090000"));
    row("first Friday", ny, "19970905T090000", "FREQ=MONTHLY;COUNT=10;BYDAY=1FR", "20000101T000000",
        list("19970905T090000 19971003T090000 19971107T090000 19971205T090000 19980102T090000 "
             "19980206T090000 19980306T090000 19980403T090000 19980501T090000 19980605T090000"));
    row("first and last Sunday, every other month", ny, "19970907T090000",
        "FREQ=MONTHLY;INTERVAL=2;COUNT=10;BYDAY=1SU,-1SU", "20000101T000000",
        list("19970907T090000 19970928T090000 19971102T090000 19971130T090000 19980104T090000 "
             "19980125T090000 19980301T090000 19980329T090000 19980503T090000 19980531T090000"));
    row("second to last Monday", ny, "19970922T090000", "FREQ=MONTHLY;COUNT=6;BYDAY=-2MO", "20000101T000000",
        list("19970922T090000 19971020T090000 19971117T090000 19971222T090000 19980119T090000 "
             "19980216T090000"));
    // Counting from the end depends on the length of the month: the 28th in September, the 29th in
    // October, the 26th in February 1998.
    row("third to last day", ny, "19970928T090000", "FREQ=MONTHLY;BYMONTHDAY=-3", "19980301T000000",
        list("19970928T090000 19971029T090000 19971128T090000 19971229T090000 19980129T090000 "
             "19980226T090000"));
    row("second and fifteenth", ny, "19970902T090000", "FREQ=MONTHLY;COUNT=10;BYMONTHDAY=2,15", "20000101T000000",
        list("19970902T090000 19970915T090000 19971002T090000 19971015T090000 19971102T090000 "
             "19971115T090000 19971202T090000 19971215T090000 19980102T090000 19980115T090000"));
    // 1 September lies before the start, so it is neither returned nor counted, and the ten begin
    // with 30 September.
    row("first and last day", ny, "19970930T090000", "FREQ=MONTHLY;COUNT=10;BYMONTHDAY=1,-1", "20000101T000000",
        list("19970930T090000 19971001T090000 19971031T090000 19971101T090000 19971130T090000 "
             "19971201T090000 19971231T090000 19980101T090000 19980131T090000 19980201T090000"));
    // Eighteen months after September 1997 is March 1999. The first month gives six days, so the
    // count of ten runs out on the fourth day of the second.
    row("every 18 months", ny, "19970910T090000", "FREQ=MONTHLY;INTERVAL=18;COUNT=10;BYMONTHDAY=10,11,12,13,14,15",
        "20010101T000000",
        list("19970910T090000 19970911T090000 19970912T090000 19970913T090000 19970914T090000 "
             "19970915T090000 19990310T090000 19990311T090000 19990312T090000 19990313T090000"));
    row("Tuesdays every other month", ny, "19970902T090000", "FREQ=MONTHLY;INTERVAL=2;BYDAY=TU", "19980115T000000",
        list("19970902T090000 19970909T090000 19970916T090000 19970923T090000 19970930T090000 "
             "19971104T090000 19971111T090000 19971118T090000 19971125T090000 19980106T090000 "
             "19980113T090000"));
    // The rule names no day, so the 10th comes from the start.
    row("June and July", ny, "19970610T090000", "FREQ=YEARLY;COUNT=10;BYMONTH=6,7", "20100101T000000",
        list("19970610T090000 19970710T090000 19980610T090000 19980710T090000 19990610T090000 "
             "19990710T090000 20000610T090000 20000710T090000 20010610T090000 20010710T090000"));
    // January and February 1997 lie before the start, so the first year gives one occurrence and
    // the next three give three each, making ten.
    row("three months every other year", ny, "19970310T090000", "FREQ=YEARLY;INTERVAL=2;COUNT=10;BYMONTH=1,2,3",
        "20100101T000000",
        list("19970310T090000 19990110T090000 19990210T090000 19990310T090000 20010110T090000 "
             "20010210T090000 20010310T090000 20030110T090000 20030210T090000 20030310T090000"));
    // Day 100 is 10 April in 1997 but 9 April in the leap year 2000.
    row("year days every third year", ny, "19970101T090000", "FREQ=YEARLY;INTERVAL=3;COUNT=10;BYYEARDAY=1,100,200",
        "20100101T000000",
        list("19970101T090000 19970410T090000 19970719T090000 20000101T090000 20000409T090000 "
             "20000718T090000 20030101T090000 20030410T090000 20030719T090000 20060101T090000"));
    // Without BYMONTH the number counts Mondays through the year: the first in 1997 is 6 January,
    // and 19 weeks later is 19 May.
    row("twentieth Monday", ny, "19970519T090000", "FREQ=YEARLY;BYDAY=20MO", "19991231T000000",
        list("19970519T090000 19980518T090000 19990517T090000"));
    // Week 20 is not the twentieth Monday. Week 1 of 1997 begins on 30 December 1996, so its
    // twentieth week begins on 12 May, a week earlier than in the row above.
    row("Monday of week 20", ny, "19970512T090000", "FREQ=YEARLY;BYWEEKNO=20;BYDAY=MO", "19991231T000000",
        list("19970512T090000 19980511T090000 19990517T090000"));
    row("Thursdays in March", ny, "19970313T090000", "FREQ=YEARLY;BYMONTH=3;BYDAY=TH", "19991231T000000",
        list("19970313T090000 19970320T090000 19970327T090000 19980305T090000 19980312T090000 "
             "19980319T090000 19980326T090000 19990304T090000 19990311T090000 19990318T090000 "
             "19990325T090000"));
    row("Thursdays in summer", ny, "19970605T090000", "FREQ=YEARLY;BYDAY=TH;BYMONTH=6,7,8", "19971231T000000",
        list("19970605T090000 19970612T090000 19970619T090000 19970626T090000 19970703T090000 "
             "19970710T090000 19970717T090000 19970724T090000 19970731T090000 19970807T090000 "
             "19970814T090000 19970821T090000 19970828T090000"));
    // BYDAY and BYMONTHDAY must both match. The start, 2 September, matches neither and is left
    // out.
    row("Friday the 13th", ny, "19970902T090000", "FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=13", "20001231T000000",
        list("19980213T090000 19980313T090000 19981113T090000 19990813T090000 20001013T090000"));
    // The first Sunday falls on day 1 to 7, so the Saturday six days later falls on day 7 to 13,
    // and that range holds exactly one Saturday.
    row("Saturday after the first Sunday", ny, "19970913T090000", "FREQ=MONTHLY;BYDAY=SA;BYMONTHDAY=7,8,9,10,11,12,13",
        "19980630T000000",
        list("19970913T090000 19971011T090000 19971108T090000 19971213T090000 19980110T090000 "
             "19980207T090000 19980307T090000 19980411T090000 19980509T090000 19980613T090000"));
    row("election day", ny, "19961105T090000", "FREQ=YEARLY;INTERVAL=4;BYMONTH=11;BYDAY=TU;BYMONTHDAY=2,3,4,5,6,7,8",
        "20050101T000000", list("19961105T090000 20001107T090000 20041102T090000"));
    // Positions are counted over the whole month, including days before the start. September's set
    // begins with the 2nd, 3rd and 4th, so the start itself is the third. Counting from the start
    // would pick a later day.
    row("third of three weekdays", ny, "19970904T090000", "FREQ=MONTHLY;COUNT=3;BYDAY=TU,WE,TH;BYSETPOS=3",
        "20000101T000000", list("19970904T090000 19971007T090000 19971106T090000"));
    row("second to last weekday", ny, "19970929T090000", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-2",
        "19980331T000000",
        list("19970929T090000 19971030T090000 19971127T090000 19971230T090000 19980129T090000 "
             "19980226T090000 19980330T090000"));
    // The last weekday need not be the last day: 31 March 2024 is a Sunday, so the 29th is taken.
    row("last working day", berlin, "20240131T170000", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1",
        "20240630T000000",
        list("20240131T170000 20240229T170000 20240329T170000 20240430T170000 20240531T170000 "
             "20240628T170000"));
    // A month has at most five Mondays, so each set is too small for position 6. Lookups on a rule
    // that never yields anything must still return, in the stepping test as well.
    row("sixth Monday never", berlin, "20240101T090000", "FREQ=MONTHLY;BYDAY=MO;BYSETPOS=6", "20260101T000000",
        QStringList());
    // 21:00 UTC is 17:00 in New York, so 15:00 is the last occurrence and 18:00 is past the end.
    row("every three hours until", ny, "19970902T090000", "FREQ=HOURLY;INTERVAL=3;UNTIL=19970902T210000Z",
        "19970903T000000", list("19970902T090000 19970902T120000 19970902T150000"));
    row("every fifteen minutes", ny, "19970902T090000", "FREQ=MINUTELY;INTERVAL=15;COUNT=6", "19970903T000000",
        list("19970902T090000 19970902T091500 19970902T093000 19970902T094500 19970902T100000 "
             "19970902T101500"));
    row("every ninety minutes", ny, "19970902T090000", "FREQ=MINUTELY;INTERVAL=90;COUNT=4", "19970903T000000",
        list("19970902T090000 19970902T103000 19970902T120000 19970902T133000"));
    {
        QStringList day;
        for (int hour = 9; hour <= 16; ++hour) {
            for (int minute : { 0, 20, 40 }) {
                // The seconds are appended separately because "%2" followed directly by "00" would
                // be read as the place marker %20 and a 0.
                day.append(QStringLiteral("19970902T%1%2")
                               .arg(hour, 2, 10, QLatin1Char('0'))
                               .arg(minute, 2, 10, QLatin1Char('0'))
                    + QStringLiteral("00"));
            }
        }
        // Eight hours with three times each make 24 entries, 09:00 to 16:40. The copy for the next
        // day brings the list to 48.
        QStringList twoDays = day;
        // The loop runs over day while twoDays grows, since appending to the list being walked
        // could invalidate its iterators. Each entry is copied first because replace() changes the
        // string in place.
        for (const QString &entry : day) {
            twoDays.append(QString(entry).replace(QStringLiteral("19970902"), QStringLiteral("19970903")));
        }
        row("every twenty minutes in the day, daily", ny, "19970902T090000",
            "FREQ=DAILY;BYHOUR=9,10,11,12,13,14,15,16;BYMINUTE=0,20,40", "19970903T235959", twoDays);
        // Here the hours filter a steady 20-minute step instead of producing times. A day is 72
        // such steps, so the second day begins again at exactly 09:00.
        row("every twenty minutes in the day, minutely", ny, "19970902T090000",
            "FREQ=MINUTELY;INTERVAL=20;BYHOUR=9,10,11,12,13,14,15,16", "19970903T235959", twoDays);
    }
    // February has no 30th. That date is skipped, not moved to another day, and takes nothing from
    // the count, so the fifth occurrence is 30 March.
    row("skipped month days", ny, "20070115T090000", "FREQ=MONTHLY;BYMONTHDAY=15,30;COUNT=5", "20080101T000000",
        list("20070115T090000 20070130T090000 20070215T090000 20070315T090000 20070330T090000"));

    // Daylight-saving transitions.
    row("daily across the spring-forward gap", berlin, "20240329T023000", "FREQ=DAILY", "20240401T235959",
        list("20240329T023000 20240330T023000 20240331T033000 20240401T023000"));
    // 02:30 does not exist on 10 March, so that occurrence moves to 03:30. The next week is back
    // at 02:30, which shows that the shift must not carry into later steps.
    row("weekly across the spring-forward gap", ny, "20240303T023000", "FREQ=WEEKLY", "20240320T000000",
        list("20240303T023000 20240310T033000 20240317T023000"));
    // 02:30 happens twice on 27 October, but a daily rule gives it once. The expected text cannot
    // tell which of the two it is.
    row("daily on the repeated hour", berlin, "20241026T023000", "FREQ=DAILY", "20241028T235959",
        list("20241026T023000 20241027T023000 20241028T023000"));
    // An hourly rule follows elapsed time, unlike the daily one above, so 02:00 and 02:30 appear
    // once for each pass through the repeated hour.
    row("hourly by minute across the fall-back", berlin, "20241027T000000", "FREQ=HOURLY;BYMINUTE=0,30",
        "20241027T033000",
        list("20241027T000000 20241027T003000 20241027T010000 20241027T013000 20241027T020000 "
             "20241027T023000 20241027T020000 20241027T023000 20241027T030000 20241027T033000"));
    // Midnight to 03:00 lasts four hours on this day, hence five occurrences.
    row("hourly across the fall-back", berlin, "20241027T000000", "FREQ=HOURLY", "20241027T030000",
        list("20241027T000000 20241027T010000 20241027T020000 20241027T020000 20241027T030000"));
    // Thirty minutes after the first 01:59 the clock shows 01:29 again, so the wall times run
    // backwards while the instants still rise.
    row("minutely by second across the fall-back", ny, "20241103T005900", "FREQ=MINUTELY;INTERVAL=30;BYSECOND=0",
        "20241103T020000", list("20241103T005900 20241103T012900 20241103T015900 20241103T012900 20241103T015900"));
    // The hour from 02:00 is missing, so 02:15 gives nothing. Moving it on by an hour, as the
    // daily rule does, would produce 03:15 twice.
    row("hourly by minute across the spring-forward", berlin, "20240331T000000", "FREQ=HOURLY;BYMINUTE=15",
        "20240331T050000", list("20240331T001500 20240331T011500 20240331T031500 20240331T041500"));

    // Days counted from the end.
    row("last day of February", berlin, "20230228T100000", "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1", "20260301T000000",
        list("20230228T100000 20240229T100000 20250228T100000 20260228T100000"));
    row("daily on the last day of the month", berlin, "20240115T080000", "FREQ=DAILY;BYMONTHDAY=-1", "20240501T000000",
        list("20240131T080000 20240229T080000 20240331T080000 20240430T080000"));
    // Six-hour steps from the 30th are filtered by day. Midnight on 1 February is inside the range
    // but is no longer the last day of a month.
    row("hourly on the last day of the month", berlin, "20240130T000000", "FREQ=HOURLY;INTERVAL=6;BYMONTHDAY=-1",
        "20240201T000000", list("20240131T000000 20240131T060000 20240131T120000 20240131T180000"));
    // The range runs into 1 March to show that the filter stops at midnight, on the leap day.
    row("minutely on the last day of the month", berlin, "20240229T235800", "FREQ=MINUTELY;BYMONTHDAY=-1",
        "20240301T000100", list("20240229T235800 20240229T235900"));
    row("day 31 skips short months", berlin, "20240131T090000", "FREQ=MONTHLY;BYMONTHDAY=31", "20240901T000000",
        list("20240131T090000 20240331T090000 20240531T090000 20240731T090000 20240831T090000"));
    // The rule lists -1 before -2, yet the results come in order of date.
    row("last days of the year", berlin, "20230101T120000", "FREQ=YEARLY;BYYEARDAY=-1,-2", "20250101T000000",
        list("20231230T120000 20231231T120000 20241230T120000 20241231T120000"));
    // Only leap years have a day 366, so the search has to pass over years that yield nothing
    // without taking them for the end.
    row("year day 366", berlin, "20230101T120000", "FREQ=YEARLY;BYYEARDAY=366", "20290101T000000",
        list("20241231T120000 20281231T120000"));
    row("last Friday of the year", berlin, "20240101T090000", "FREQ=YEARLY;BYDAY=-1FR", "20260101T000000",
        list("20241227T090000 20251226T090000"));
    row("last Friday of the month", berlin, "20240101T090000", "FREQ=MONTHLY;BYDAY=-1FR", "20240501T000000",
        list("20240126T090000 20240223T090000 20240329T090000 20240426T090000"));
    // With BYMONTH the number counts within that month, not within the year as for the twentieth
    // Monday.
    row("first Monday of March", berlin, "20240101T090000", "FREQ=YEARLY;BYMONTH=3;BYDAY=1MO", "20270101T000000",
        list("20240304T090000 20250303T090000 20260302T090000"));

    // Week numbers.
    row("last week", berlin, "20200101T090000", "FREQ=YEARLY;BYWEEKNO=-1", "20220105T000000",
        everyDay(QDate(2020, 12, 28), QDate(2021, 1, 3), "090000")
            + everyDay(QDate(2021, 12, 27), QDate(2022, 1, 2), "090000"));
    // 2020 has 53 weeks, so -2 means week 52, beginning on 21 December. 2021 has 52, so it means
    // week 51, beginning on the 20th.
    row("second to last week", berlin, "20200101T090000", "FREQ=YEARLY;BYWEEKNO=-2;BYDAY=MO", "20220101T000000",
        list("20201221T090000 20211220T090000"));
    // Week 53 exists in 2015, 2020 and 2026, and its Friday falls on 1 January of the following
    // year. Dates found for one year must therefore not be cut off at its last day.
    row("week 53", berlin, "20150101T090000", "FREQ=YEARLY;BYWEEKNO=53;BYDAY=FR", "20270102T000000",
        list("20160101T090000 20210101T090000 20270101T090000"));
    // Week 1 can also begin in the year before: that of 2019 starts on 31 December 2018. The year
    // 2018 thus holds two pairs' first days, one from each week 1.
    row("week 1 beginning in December", berlin, "20180101T090000", "FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO,TU",
        "20220101T000000",
        list("20180101T090000 20180102T090000 20181231T090000 20190101T090000 20191230T090000 "
             "20191231T090000 20210104T090000 20210105T090000"));
    // Week 1 is the first with at least four days in the year. The week of 31 December 2023 has
    // six days in 2024, so its Sunday counts, while 2021 has to wait until 3 January.
    row("week 1 with Sunday week start", berlin, "20210101T090000", "FREQ=YEARLY;BYWEEKNO=1;WKST=SU;BYDAY=SU",
        "20240101T000000", list("20210103T090000 20220102T090000 20230101T090000 20231231T090000"));

    // Seconds and minutes.
    row("secondly by second", berlin, "20240101T000000", "FREQ=SECONDLY;INTERVAL=10;BYSECOND=0,30", "20240101T000200",
        list("20240101T000000 20240101T000030 20240101T000100 20240101T000130 20240101T000200"));
    // The start, at second 0, is not in the list of seconds. Minutes 0, 2 and 4 give two
    // occurrences each.
    row("minutely by second", berlin, "20240101T100000", "FREQ=MINUTELY;INTERVAL=2;BYSECOND=15,45", "20240101T100500",
        list("20240101T100015 20240101T100045 20240101T100215 20240101T100245 20240101T100415 "
             "20240101T100445"));
    // Hours are stepped whole, not from half past: 10:00 is dropped as earlier than the start, but
    // 11:00 is kept.
    row("hourly by minute from half past", berlin, "20240101T103000", "FREQ=HOURLY;BYMINUTE=0,30", "20240101T123000",
        list("20240101T103000 20240101T110000 20240101T113000 20240101T120000 20240101T123000"));
    // The hours used are 10, 12 and 14. 10:00 is before the start, so the first result is 10:45.
    row("every other hour by minute from half past", berlin, "20240101T103000", "FREQ=HOURLY;INTERVAL=2;BYMINUTE=0,45",
        "20240101T150000", list("20240101T104500 20240101T120000 20240101T124500 20240101T140000 20240101T144500"));

    // Counts, ends and set positions.
    row("29 February, five times", berlin, "20240229T120000", "FREQ=YEARLY;COUNT=5", "20500101T000000",
        list("20240229T120000 20280229T120000 20320229T120000 20360229T120000 20400229T120000"));
    // An occurrence exactly at the end belongs to the rule, so 5 January is the fifth and last.
    row("until exactly at an occurrence", berlin, "20240101T090000", "FREQ=DAILY;UNTIL=20240105T090000",
        "20240110T000000", everyDay(QDate(2024, 1, 1), QDate(2024, 1, 5), "090000"));
    row("first weekday of June", berlin, "20240101T090000", "FREQ=YEARLY;BYMONTH=6;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1",
        "20270101T000000", list("20240603T090000 20250602T090000 20260601T090000"));
    // Each week's set is Monday, Wednesday and Friday, and only the Friday remains. The start, a
    // Monday, is not an occurrence.
    row("last of three days a week", berlin, "20240101T090000", "FREQ=WEEKLY;BYDAY=MO,WE,FR;BYSETPOS=-1",
        "20240121T000000", list("20240105T090000 20240112T090000 20240119T090000"));
    // The start at 08:00 has the wrong minute and uses up none of the count, so the three begin at
    // 08:15.
    row("by hour and minute, count", berlin, "20240101T080000", "FREQ=DAILY;BYHOUR=8,18;BYMINUTE=15;COUNT=3",
        "20250101T000000", list("20240101T081500 20240101T181500 20240102T081500"));
}

void RecurrenceRuleShapesTest::shapes()
{
    QFETCH(QString, zone);
    QFETCH(QString, start);
    QFETCH(QString, rule);
    QFETCH(QString, until);
    QFETCH(QStringList, expected);

    const QTimeZone timeZone(zone.toLatin1());
    RecurrenceRule recurrence;
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid for the call but must not be stored beyond it.
    const QDateTime startDt = at(start.toLatin1().constData(), timeZone);
    // The start is passed along with the text because rules take from it what they leave out, such
    // as the time of day or the weekday.
    fill(recurrence, rule, startDt);
    const QList<QDateTime> found = recurrence.timesInInterval(startDt, at(until.toLatin1().constData(), timeZone));
    QCOMPARE(texts(found, timeZone), expected);
    // The expected texts name no zone, so each result is also checked to carry the zone of its
    // row.
    for (const QDateTime &occurrence : found) {
        QCOMPARE(occurrence.timeZone(), timeZone);
    }
}

void RecurrenceRuleShapesTest::walksAgreeWithCache_data()
{
    shapes_data();
}

// The same occurrences come from getNextDate stepping, getPreviousDate
// stepping back, recursAt and durationTo.
void RecurrenceRuleShapesTest::walksAgreeWithCache()
{
    QFETCH(QString, zone);
    QFETCH(QString, start);
    QFETCH(QString, rule);
    QFETCH(QString, until);
    QFETCH(QStringList, expected);

    const QTimeZone timeZone(zone.toLatin1());
    RecurrenceRule recurrence;
    const QDateTime startDt = at(start.toLatin1().constData(), timeZone);
    fill(recurrence, rule, startDt);
    const QDateTime last = at(until.toLatin1().constData(), timeZone);

    QList<QDateTime> forward;
    // Starting one second early lets the start itself be found. Each call must return something
    // later than its argument or the walk would stand still. Rules without an end are stopped by
    // the range, those with one by an invalid result.
    for (QDateTime next = recurrence.getNextDate(startDt.addSecs(-1)); next.isValid() && next <= last;
         next = recurrence.getNextDate(next)) {
        forward.append(next);
        // One entry too many is enough to fail the comparison below, so a walk that repeats itself
        // or never ends is cut off there instead of hanging the test.
        if (forward.size() > expected.size()) {
            break;
        }
    }
    QCOMPARE(texts(forward, timeZone), expected);

    QList<QDateTime> backward;
    // One second past the range lets an occurrence exactly at its end be found. There is no lower
    // bound here: the rule itself has to return an invalid date once nothing earlier is left.
    for (QDateTime previous = recurrence.getPreviousDate(last.addSecs(1)); previous.isValid();
         previous = recurrence.getPreviousDate(previous)) {
        // Prepending turns the descending walk into the ascending order of the expected list.
        backward.prepend(previous);
        if (backward.size() > expected.size()) {
            break;
        }
    }
    QCOMPARE(texts(backward, timeZone), expected);

    for (int i = 0; i < forward.size(); ++i) {
        // Both lists are known to be equal by now, so one index serves both. Rules with set
        // positions are exempt from this check, though not from those below.
        QVERIFY2(recurrence.recursAt(forward.at(i)) || !recurrence.bySetPos().isEmpty(), qPrintable(expected.at(i)));
        // This relies on the table's occurrences being at least 30 seconds apart. A row with
        // occurrences in neighbouring seconds would fail here.
        QVERIFY(!recurrence.recursAt(forward.at(i).addSecs(1)));
        // The count includes the occurrence itself, so the first gives 1. The two 02:00 entries of
        // the hourly fall-back row must give 3 and 4, which works only if they are told apart as
        // instants.
        QCOMPARE(recurrence.durationTo(forward.at(i)), i + 1);
        QVERIFY(recurrence.recursOn(forward.at(i).date(), timeZone));
    }
}

TEMPORA_TEST_MAIN_TZ(RecurrenceRuleShapesTest, "UTC")

#include "tst_recurrencerule_shapes.moc"
