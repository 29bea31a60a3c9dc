// Files as real producers write them, loaded through FileStorage into a
// MemoryCalendar: the calendar answers date and occurrence queries as the
// file says, and a save and a second load give the same incidences.

#include "common/testmain.h"

#include <tempora/event.h>
#include <tempora/filestorage.h>
#include <tempora/icalformat.h>
#include <tempora/memorycalendar.h>
#include <tempora/occurrenceiterator.h>
#include <tempora/todo.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tempora;

// Writes a sample calendar to disk, loads it, compares its contents with the expected ones, then
// saves and reloads it twice. The data function pairs each sample with one date and one time
// range, and the helpers below turn the calendar's answers into sorted text that can be compared
// as lists. Each row works in a new temporary directory made by init, so files of one row cannot
// reach another. Objects are compared between successive generations, and the occurrences are
// checked again at the very end.
class RoundTripFilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each row of the table, not just once for the test function.
    void init();
    void loadQuerySaveLoad_data();
    void loadQuerySaveLoad();

private:
    // Owns the directory of the current row. Replacing or destroying the object also removes the
    // directory with the files in it, so paths taken from it are valid for that row only.
    std::unique_ptr<QTemporaryDir> mDir;
};

namespace {

// Outlook: Windows zone names, its own VTIMEZONE, X-MICROSOFT properties,
// a weekly series with one moved and one cancelled occurrence.
const char OutlookFile[] = "BEGIN:VCALENDAR\r\n"
                           "METHOD:PUBLISH\r\n"
                           "PRODID:Microsoft Exchange Server 2010\r\n"
                           "VERSION:2.0\r\n"
                           "X-WR-CALNAME:Calendar\r\n"
                           "BEGIN:VTIMEZONE\r\n"
                           "TZID:W. Europe Standard Time\r\n"
                           "BEGIN:STANDARD\r\n"
                           "DTSTART:16010101T030000\r\n"
                           "TZOFFSETFROM:+0200\r\n"
                           "TZOFFSETTO:+0100\r\n"
                           "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=10\r\n"
                           "END:STANDARD\r\n"
                           "BEGIN:DAYLIGHT\r\n"
                           "DTSTART:16010101T020000\r\n"
                           "TZOFFSETFROM:+0100\r\n"
                           "TZOFFSETTO:+0200\r\n"
                           "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=3\r\n"
                           "END:DAYLIGHT\r\n"
                           "END:VTIMEZONE\r\n"
                           "BEGIN:VEVENT\r\n"
                           "DESCRIPTION:Weekly sync\\nAgenda follows\\, as usual.\r\n"
                           "RRULE:FREQ=WEEKLY;UNTIL=20240430T070000Z;INTERVAL=1;BYDAY=TU;WKST=MO\r\n"
                           "EXDATE;TZID=W. Europe Standard Time:20240409T090000\r\n"
                           "UID:040000008200E00074C5B7101A82E00800000000A0B1C2D3E4F5\r\n"
                           "SUMMARY;LANGUAGE=en-US:Team sync\r\n"
                           "DTSTART;TZID=W. Europe Standard Time:20240402T090000\r\n"
                           "DTEND;TZID=W. Europe Standard Time:20240402T093000\r\n"
                           "CLASS:PUBLIC\r\n"
                           "PRIORITY:5\r\n"
                           "DTSTAMP:20240320T101500Z\r\n"
                           "TRANSP:OPAQUE\r\n"
                           "STATUS:CONFIRMED\r\n"
                           "SEQUENCE:0\r\n"
                           "LOCATION;LANGUAGE=en-US:Room 4.12\r\n"
                           "X-MICROSOFT-CDO-APPT-SEQUENCE:0\r\n"
                           "X-MICROSOFT-CDO-BUSYSTATUS:BUSY\r\n"
                           "X-MICROSOFT-CDO-INTENDEDSTATUS:BUSY\r\n"
                           "X-MICROSOFT-CDO-ALLDAYEVENT:FALSE\r\n"
                           "X-MICROSOFT-CDO-IMPORTANCE:1\r\n"
                           "X-MICROSOFT-CDO-INSTTYPE:1\r\n"
                           "X-MICROSOFT-DONOTFORWARDMEETING:FALSE\r\n"
                           "X-MICROSOFT-DISALLOW-COUNTER:FALSE\r\n"
                           "BEGIN:VALARM\r\n"
                           "DESCRIPTION:REMINDER\r\n"
                           "TRIGGER;RELATED=START:-PT15M\r\n"
                           "ACTION:DISPLAY\r\n"
                           "END:VALARM\r\n"
                           "END:VEVENT\r\n"
                           "BEGIN:VEVENT\r\n"
                           "UID:040000008200E00074C5B7101A82E00800000000A0B1C2D3E4F5\r\n"
                           "RECURRENCE-ID;TZID=W. Europe Standard Time:20240416T090000\r\n"
                           "SUMMARY;LANGUAGE=en-US:Team sync (moved)\r\n"
                           "DTSTART;TZID=W. Europe Standard Time:20240417T140000\r\n"
                           "DTEND;TZID=W. Europe Standard Time:20240417T143000\r\n"
                           "DTSTAMP:20240320T101500Z\r\n"
                           "SEQUENCE:1\r\n"
                           "X-MICROSOFT-CDO-INSTTYPE:3\r\n"
                           "END:VEVENT\r\n"
                           "BEGIN:VEVENT\r\n"
                           "UID:outlook-all-day-1\r\n"
                           "SUMMARY:Company holiday\r\n"
                           "DTSTART;VALUE=DATE:20240410\r\n"
                           "DTEND;VALUE=DATE:20240411\r\n"
                           "DTSTAMP:20240320T101500Z\r\n"
                           "TRANSP:TRANSPARENT\r\n"
                           "X-MICROSOFT-CDO-ALLDAYEVENT:TRUE\r\n"
                           "X-MICROSOFT-CDO-BUSYSTATUS:FREE\r\n"
                           "END:VEVENT\r\n"
                           "END:VCALENDAR\r\n";

// Google and Apple: IANA zone ids, folded lines, X-WR and X-APPLE
// properties, a to-do, and a monthly series counted out.
const char GoogleAppleFile[] = "BEGIN:VCALENDAR\r\n"
                               "PRODID:-//Google Inc//Google Calendar 70.9054//EN\r\n"
                               "VERSION:2.0\r\n"
                               "CALSCALE:GREGORIAN\r\n"
                               "METHOD:PUBLISH\r\n"
                               "X-WR-CALNAME:Home\r\n"
                               "X-WR-TIMEZONE:America/New_York\r\n"
                               "BEGIN:VTIMEZONE\r\n"
                               "TZID:America/New_York\r\n"
                               "X-LIC-LOCATION:America/New_York\r\n"
                               "BEGIN:DAYLIGHT\r\n"
                               "TZOFFSETFROM:-0500\r\n"
                               "TZOFFSETTO:-0400\r\n"
                               "TZNAME:EDT\r\n"
                               "DTSTART:19700308T020000\r\n"
                               "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\n"
                               "END:DAYLIGHT\r\n"
                               "BEGIN:STANDARD\r\n"
                               "TZOFFSETFROM:-0400\r\n"
                               "TZOFFSETTO:-0500\r\n"
                               "TZNAME:EST\r\n"
                               "DTSTART:19701101T020000\r\n"
                               "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\n"
                               "END:STANDARD\r\n"
                               "END:VTIMEZONE\r\n"
                               "BEGIN:VEVENT\r\n"
                               "DTSTART;TZID=America/New_York:20240315T183000\r\n"
                               "DTEND;TZID=America/New_York:20240315T200000\r\n"
                               "RRULE:FREQ=MONTHLY;COUNT=4;BYDAY=3FR\r\n"
                               "DTSTAMP:20240301T120000Z\r\n"
                               "UID:7kukuqrfedlm2f9t3vknr0hbm8@google.com\r\n"
                               "CREATED:20240301T115900Z\r\n"
                               "DESCRIPTION:Bring snacks. A long description that Google folds at seventy-\r\n"
                               " five octets\\, continuing here with ümlauts and a link https://example.c\r\n"
                               " om/club.\r\n"
                               "LAST-MODIFIED:20240301T120000Z\r\n"
                               "LOCATION:Community Hall\\, 12 Main St\r\n"
                               "SEQUENCE:0\r\n"
                               "STATUS:CONFIRMED\r\n"
                               "SUMMARY:Book club\r\n"
                               "TRANSP:OPAQUE\r\n"
                               "ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=REQ-PARTICIPANT;PARTSTAT=ACCEPTED;CN=Ann "
                               "Example;X-NUM-GUESTS=0:mailto:ann@example.com\r\n"
                               "ORGANIZER;CN=Ann Example:mailto:ann@example.com\r\n"
                               "END:VEVENT\r\n"
                               "BEGIN:VTODO\r\n"
                               "UID:B1C2D3E4-0000-4000-8000-APPLEREMINDER1\r\n"
                               "DTSTAMP:20240301T120000Z\r\n"
                               "CREATED:20240301T120000Z\r\n"
                               "SUMMARY:Buy a gift\r\n"
                               "DUE;TZID=America/New_York:20240315T170000\r\n"
                               "PRIORITY:1\r\n"
                               "STATUS:NEEDS-ACTION\r\n"
                               "X-APPLE-SORT-ORDER:12345\r\n"
                               "END:VTODO\r\n"
                               "BEGIN:VEVENT\r\n"
                               "UID:apple-birthday@example.com\r\n"
                               "DTSTAMP:20240301T120000Z\r\n"
                               "DTSTART;VALUE=DATE:20240315\r\n"
                               "DTEND;VALUE=DATE:20240316\r\n"
                               "RRULE:FREQ=YEARLY\r\n"
                               "SUMMARY:Sam's birthday\r\n"
                               "X-APPLE-TRAVEL-ADVISORY-BEHAVIOR:AUTOMATIC\r\n"
                               "END:VEVENT\r\n"
                               "END:VCALENDAR\r\n";

// A phone's vCalendar 1.0 export: quoted-printable text, a daily rule with
// a count, an alarm, a to-do.
const char PhoneVcsFile[] = "BEGIN:VCALENDAR\r\n"
                            "VERSION:1.0\r\n"
                            "PRODID:-//Phone Vendor//Calendar Export 2.1//EN\r\n"
                            "TZ:+01\r\n"
                            "BEGIN:VEVENT\r\n"
                            "UID:phone-1\r\n"
                            "SUMMARY;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Caf=C3=A9 with Lea\r\n"
                            "DESCRIPTION;ENCODING=QUOTED-PRINTABLE:Line one=0D=0ALine two\r\n"
                            "DTSTART:20240311T080000Z\r\n"
                            "DTEND:20240311T090000Z\r\n"
                            "RRULE:D1 #3\r\n"
                            "CATEGORIES:PERSONAL\r\n"
                            "DALARM:20240311T074500Z\r\n"
                            "LAST-MODIFIED:20240301T120000Z\r\n"
                            "END:VEVENT\r\n"
                            "BEGIN:VTODO\r\n"
                            "UID:phone-2\r\n"
                            "SUMMARY:Call the garage\r\n"
                            "DUE:20240312T160000Z\r\n"
                            "STATUS:NEEDS ACTION\r\n"
                            "PRIORITY:2\r\n"
                            "END:VTODO\r\n"
                            "END:VCALENDAR\r\n";

// Gives the events of one day, counted in UTC, as sorted summaries. Two events with the same
// summary give two entries. To-dos are left out, because only events are asked for.
QStringList summariesOn(const MemoryCalendar &calendar, const QDate &date)
{
    QStringList summaries;
    const Event::List events = calendar.events(date, QTimeZone::utc());
    for (const QSharedPointer<Event> &event : events) {
        summaries << event->summary();
    }
    // Sorting makes the result independent of the order in which the calendar lists its events.
    // The expected list in the table must be sorted already, since the test does not sort that
    // one.
    summaries.sort();
    return summaries;
}

// Each occurrence as "start summary", sorted; a to-do with only a due date
// has no start.
QStringList occurrencesOf(const MemoryCalendar &calendar, const QDateTime &start, const QDateTime &end)
{
    QStringList occurrences;
    OccurrenceIterator iterator(calendar, start, end);
    // The iterator stands before the first occurrence at the start, so next() has to come before
    // its start date or incidence is read.
    while (iterator.hasNext()) {
        iterator.next();
        // Times are turned into UTC first, so 09:00 in a zone at +02:00 reads as 07:00:00Z. An
        // invalid start gives an empty text, and the entry then begins with the space, as in " Buy
        // a gift".
        occurrences << iterator.occurrenceStartDate().toUTC().toString(Qt::ISODate) + QLatin1Char(' ')
                + iterator.incidence()->summary();
    }
    // Fixed-width ISO times sort by time when compared as text. Entries without a start come
    // before them, since a space sorts before a digit.
    occurrences.sort();
    return occurrences;
}

bool load(const QSharedPointer<MemoryCalendar> &calendar, const QString &path)
{
    // No format is named here, and the same call loads the iCalendar samples as well as the
    // vCalendar one. The storage lives only for this call, while the incidences stay in the
    // caller's calendar.
    FileStorage storage(calendar, path);
    return storage.load();
}

// The calendar saved as iCalendar to path and loaded into a new calendar;
// null when either step fails.
QSharedPointer<MemoryCalendar> saveAndLoad(const QSharedPointer<MemoryCalendar> &calendar, const QString &path)
{
    // The format is given explicitly, so a calendar that was read from a vCalendar file is written
    // as iCalendar too.
    FileStorage saver(calendar, path, new ICalFormat);
    // Loading goes into a new, empty calendar, so whatever is found there afterwards must have
    // come from the file.
    QSharedPointer<MemoryCalendar> loaded(new MemoryCalendar(QTimeZone::utc()));
    // The order matters: the load runs only after a successful save, because until then there is
    // no complete file at the path.
    if (!saver.save() || !load(loaded, path)) {
        return {};
    }
    return loaded;
}

// Every incidence of one calendar has an equal one, by uid and recurrence
// id, in the other, and neither has more.
void compareCalendars(const MemoryCalendar &loaded, const MemoryCalendar &reloaded)
{
    // The checks here return from this helper when they fail, not from the test that called it. Qt
    // Test still records the failure for the row.
    const Calendar::IncidenceList first = loaded.incidences();
    // Equal sizes close the other direction: the loop only proves that the first calendar's
    // incidences exist in the second, and an extra one there would otherwise go unnoticed.
    QCOMPARE(reloaded.incidences().size(), first.size());
    for (const QSharedPointer<Incidence> &incidence : first) {
        // The uid alone would not do. In the Outlook sample the weekly series and its moved
        // occurrence share one uid and differ by the recurrence id, which the series itself does
        // not have.
        const QSharedPointer<Incidence> other = reloaded.incidence(incidence->uid(), incidence->recurrenceId());
        QVERIFY2(other, qPrintable(incidence->uid()));
        // Compares the contents of the two incidences, not the pointers, which differ because each
        // calendar was loaded on its own. On failure the uid names the incidence in the report.
        QVERIFY2(*other == *incidence, qPrintable(incidence->uid()));
    }
}

} // namespace

void RoundTripFilesTest::init()
{
    // The previous row's directory is deleted at this point, as the pointer lets go of it.
    mDir.reset(new QTemporaryDir);
    // If the directory could not be created, the failure is reported here and Qt Test does not run
    // the test function for that row.
    QVERIFY(mDir->isValid());
}

void RoundTripFilesTest::loadQuerySaveLoad_data()
{
    // The samples are held as bytes and not as QString, so they reach the disk exactly as written,
    // including a byte order mark.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("incidenceCount");
    QTest::addColumn<QDate>("date");
    // Events only, in sorted order. The occurrences column, by contrast, may be in any order,
    // since the test sorts it before comparing.
    QTest::addColumn<QStringList>("eventsOnDate");
    QTest::addColumn<QDateTime>("rangeStart");
    QTest::addColumn<QDateTime>("rangeEnd");
    QTest::addColumn<QStringList>("occurrences");

    const QDateTime april(QDate(2024, 4, 1), QTime(0, 0), Qt::UTC);
    // Three incidences: the series, its moved occurrence and the all-day event. Tuesdays from 2 to
    // 30 April would give five dates. EXDATE removes the 9th, and the one on the 16th moves to the
    // 17th at 14:00 local time, or 12:00 UTC. The rest start at 09:00 in summer time, +02:00,
    // hence 07:00 UTC. UNTIL is exactly the start on the 30th, which still counts.
    QTest::newRow("outlook") << QByteArray(OutlookFile) << QStringLiteral("outlook.ics") << 3 << QDate(2024, 4, 10)
                             << QStringList { QStringLiteral("Company holiday") } << april << april.addMonths(1)
                             << QStringList { QStringLiteral("2024-04-02T07:00:00Z Team sync"),
                                    QStringLiteral("2024-04-10T00:00:00Z Company holiday"),
                                    QStringLiteral("2024-04-17T12:00:00Z Team sync (moved)"),
                                    QStringLiteral("2024-04-23T07:00:00Z Team sync"),
                                    QStringLiteral("2024-04-30T07:00:00Z Team sync") };
    // Used as the range start by the remaining rows. The Google and Apple row runs a full year
    // from here, up to 1 March 2025, which takes in the birthday of 15 March once and not a second
    // time.
    const QDateTime march(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC);
    // The third Fridays are 15 March, 19 April, 17 May and 21 June, and COUNT=4 ends the series
    // there although the range goes on. New York is at -04:00 on all four, so 18:30 becomes 22:30
    // UTC. The to-do is the third incidence; it is due on 15 March but is missing from that day's
    // list, which holds events only.
    QTest::newRow("google-apple") << QByteArray(GoogleAppleFile) << QStringLiteral("home.ics") << 3
                                  << QDate(2024, 3, 15)
                                  << QStringList { QStringLiteral("Book club"), QStringLiteral("Sam's birthday") }
                                  << march << march.addYears(1)
                                  << QStringList { QStringLiteral("2024-03-15T00:00:00Z Sam's birthday"),
                                         QStringLiteral("2024-03-15T22:30:00Z Book club"),
                                         QStringLiteral(" Buy a gift"),
                                         QStringLiteral("2024-04-19T22:30:00Z Book club"),
                                         QStringLiteral("2024-05-17T22:30:00Z Book club"),
                                         QStringLiteral("2024-06-21T22:30:00Z Book club") };
    // The rule D1 #3 means every day, three times: 11, 12 and 13 March. The date asked about is
    // the 12th, so the event is found through its recurrence and not through its own start. The
    // bytes C3 A9 in the quoted-printable summary are the UTF-8 form of the accented letter, which
    // tests the decoding as well.
    QTest::newRow("phone-vcs") << QByteArray(PhoneVcsFile) << QStringLiteral("phone.vcs") << 2 << QDate(2024, 3, 12)
                               << QStringList { QStringLiteral("Café with Lea") } << march << march.addMonths(1)
                               << QStringList { QStringLiteral("2024-03-11T08:00:00Z Café with Lea"),
                                      QStringLiteral("2024-03-12T08:00:00Z Café with Lea"),
                                      QStringLiteral(" Call the garage"),
                                      QStringLiteral("2024-03-13T08:00:00Z Café with Lea") };
    // Editors on Windows put a byte order mark first.
    QTest::newRow("phone-vcs with byte order mark")
        << QByteArray("\xEF\xBB\xBF") + PhoneVcsFile << QStringLiteral("phone.vcs") << 2 << QDate(2024, 3, 12)
        << QStringList { QStringLiteral("Café with Lea") } << march << march.addMonths(1)
        << QStringList { QStringLiteral("2024-03-11T08:00:00Z Café with Lea"),
               QStringLiteral("2024-03-12T08:00:00Z Café with Lea"), QStringLiteral(" Call the garage"),
               QStringLiteral("2024-03-13T08:00:00Z Café with Lea") };
}

// Checks the loaded calendar against the table first, so an error in reading the sample shows up
// before any saving is involved. A fault found later then lies in writing or in reading back.
void RoundTripFilesTest::loadQuerySaveLoad()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, fileName);
    QFETCH(int, incidenceCount);
    QFETCH(QDate, date);
    QFETCH(QStringList, eventsOnDate);
    QFETCH(QDateTime, rangeStart);
    QFETCH(QDateTime, rangeEnd);
    QFETCH(QStringList, occurrences);

    // The sample keeps its own file name and extension. The saves below go to first.ics and
    // second.ics, names no row uses, so the source file is not overwritten.
    const QString path = mDir->filePath(fileName);
    QFile file(path);
    // Opened without the text flag, so the line ends of the sample are not translated on any
    // platform.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    // Closing flushes what is still buffered. Without it the load could find an incomplete file.
    file.close();

    // The calendar is in UTC while the samples use other zones, so correct times depend on the
    // zones read from the file.
    QSharedPointer<MemoryCalendar> calendar(new MemoryCalendar(QTimeZone::utc()));
    QVERIFY(load(calendar, path));
    // Counts stored incidences, not occurrences: a series is one however often it repeats, and a
    // changed occurrence counts as one more.
    QCOMPARE(calendar->incidences().size(), incidenceCount);
    QCOMPARE(summariesOn(*calendar, date), eventsOnDate);
    // Brings the expected list into the order that occurrencesOf returns. The sorted list is used
    // again for the final check.
    occurrences.sort();
    QCOMPARE(occurrencesOf(*calendar, rangeStart, rangeEnd), occurrences);

    // vCalendar text reads UTC as Qt::UTC and its line breaks as CR LF, where
    // iCalendar gives the UTC zone and LF: such a calendar is compared from
    // its first save on.
    const QSharedPointer<MemoryCalendar> saved = saveAndLoad(calendar, mDir->filePath(QStringLiteral("first.ics")));
    // Null means that the save or the load failed. The test stops here, since the pointer is
    // dereferenced below.
    QVERIFY(saved);
    // Decided by the name of the sample. The rows ending in .vcs skip this step and have their
    // first comparison between the two saved generations.
    if (fileName.endsWith(QLatin1String(".ics"))) {
        compareCalendars(*calendar, *saved);
    }
    // Saves the reloaded calendar, not the original one, so the second file is made purely from
    // what the first file preserved.
    const QSharedPointer<MemoryCalendar> again = saveAndLoad(saved, mDir->filePath(QStringLiteral("second.ics")));
    QVERIFY(again);
    // Applies to all rows: once a calendar has been through iCalendar text, another save and load
    // must not change it.
    compareCalendars(*saved, *again);
    // Covers the whole way from the sample through two saves. For the vCalendar rows this is the
    // check that ties the saved data back to the table, because their first load is not compared
    // object by object.
    QCOMPARE(occurrencesOf(*again, rangeStart, rangeEnd), occurrences);
}

// The moc output is included below because the class with Q_OBJECT is declared in this source
// file. It has to come after the class, whose definition it needs.
TEMPORA_TEST_MAIN_TZ(RoundTripFilesTest, "UTC")

#include "tst_roundtrip_files.moc"
