// Whole calendars through the iCalendar format: load, save and load again
// with every incidence type; the merge by revision, deleted mode and
// notebooks; VERSION codes through text and file; the time zones written.

#include "common/logcapture.h"
#include "common/testmain.h"

#include <tempora/attendee.h>
#include <tempora/event.h>
#include <tempora/exception.h>
#include <tempora/icalformat.h>
#include <tempora/icaltimezoneparser.h>
#include <tempora/journal.h>
#include <tempora/memorycalendar.h>
#include <tempora/recurrence.h>
#include <tempora/todo.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tempora;

// Runs calendars through ICalFormat as text, as files in a temporary directory and as single
// incidences, and checks what comes back. The helpers below build the input, either as objects or
// as literal iCalendar text, and the tests judge the outcome by uid, recurrence id, revision or
// counted lines of the written text. Every test creates the calendars and the format it needs, so
// no result depends on the order in which the tests run. Data functions feed rows to the test they
// are named after. The process runs in the Europe/Helsinki zone given at the end of the file, and
// the tests of floating times rely on it.
class ICalFormatCalendarTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadSaveLoad();
    void versionCodes_data();
    void versionCodes();
    void mergeByRevision_data();
    void mergeByRevision();
    void exceptionMergedApart();
    void deletedModeRemovesStored();
    void deletedModeTracksUnknown();
    void notebookOfText();
    void noNotebookForGroup();
    void loadPutsIncidencesIntoFileNotebook();
    void writtenZones_data();
    void writtenZones();
    void earliestStartDecidesZoneHistory();
    void floatingTimesCountForSystemZone();
    void rawStringWithZone();
    void readIncidencePrefersEvent();
    void incidenceFromText();
};

namespace {

// Both zones are looked up by name before main runs, so the machine's zone data has to know them;
// otherwise they are invalid, and so are the times built from them.
const QTimeZone berlin("Europe/Berlin");
const QTimeZone tokyo("Asia/Tokyo");

// The calendar's own zone is UTC, apart from the system zone Helsinki and from Berlin and Tokyo,
// so a time in one of those cannot match the calendar's zone by chance.
QSharedPointer<MemoryCalendar> newCalendar()
{
    return QSharedPointer<MemoryCalendar>(new MemoryCalendar(QTimeZone::utc()));
}

// Builds a new object at every call, so a test may change its meeting without touching another's.
QSharedPointer<Event> recurringMeeting()
{
    QSharedPointer<Event> event(new Event);
    event->setUid(QStringLiteral("meeting"));
    event->setSummary(QStringLiteral("Weekly meeting"));
    // A newline, commas and a semicolon have to be escaped in iCalendar text, while double quotes
    // stand as they are, so one string takes the round trip through both cases.
    event->setDescription(QStringLiteral("Minutes, figures\nand plans; with \"quotes\", commas."));
    event->setLocation(QStringLiteral("Room 1"));
    event->setDtStart(QDateTime(QDate(2024, 3, 5), QTime(9, 0), berlin));
    event->setDtEnd(QDateTime(QDate(2024, 3, 5), QTime(10, 0), berlin));
    event->setOrganizer(Person(QStringLiteral("Boss"), QStringLiteral("boss@example.com")));
    event->addAttendee(Attendee(QStringLiteral("Ann"), QStringLiteral("ann@example.com"), true, Attendee::Accepted));
    event->recurrence()->setWeekly(1);
    event->recurrence()->setDuration(10);
    // Fourteen days on from 5 March is 19 March, 09:00 in Berlin, which is a day the weekly rule
    // hits. It differs from the 12 March slot that movedOccurrence takes, so the excluded date and
    // the exception do not meet.
    event->recurrence()->addExDateTime(event->dtStart().addDays(14));
    const QSharedPointer<Alarm> alarm = event->newAlarm();
    alarm->setDisplayAlarm(QStringLiteral("Soon"));
    // A negative offset lies before the start: -900 seconds puts the alarm at 08:45 for the 09:00
    // meeting.
    alarm->setStartOffset(Duration(-900, Duration::Seconds));
    alarm->setEnabled(true);
    event->setNonYAXCustomProperty("X-OWN", QStringLiteral("kept"));
    return event;
}

// Makes the exception for the second week of a master. For recurringMeeting the recurrence id is
// 12 March 09:00, and the occurrence moves to 10:00 until 11:00 on the same day.
QSharedPointer<Event> movedOccurrence(const Event &master)
{
    QSharedPointer<Event> exception(master.clone());
    // The clone brings the weekly rule and the excluded date along; left in place, the single
    // moved occurrence would repeat itself.
    exception->clearRecurrence();
    // The recurrence id names the slot the master's rule gives, not the new time, because that is
    // how the exception is matched to the occurrence it replaces.
    exception->setRecurrenceId(master.dtStart().addDays(7));
    exception->setDtStart(master.dtStart().addDays(7).addSecs(3600));
    exception->setDtEnd(master.dtEnd().addDays(7).addSecs(3600));
    return exception;
}

// Fills a calendar with six incidences: the meeting, its moved occurrence, an all-day event, an
// event in a second zone, a to-do and a journal. Apart from the meeting and its exception the uids
// differ, which byIdentity needs, as its key does not hold the type.
QSharedPointer<MemoryCalendar> everyType()
{
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    // This property belongs to the calendar and not to an incidence, so loadSaveLoad checks it
    // separately.
    calendar->setNonYAXCustomProperty("X-WR-CALNAME", QStringLiteral("Everything"));
    const QSharedPointer<Event> meeting = recurringMeeting();
    calendar->addEvent(meeting);
    calendar->addEvent(movedOccurrence(*meeting));

    QSharedPointer<Event> holiday(new Event);
    holiday->setUid(QStringLiteral("holiday"));
    holiday->setSummary(QStringLiteral("Holiday"));
    // An all-day start is a date without a zone, so it is built as local time and not in one of
    // the named zones.
    holiday->setDtStart(QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::LocalTime));
    holiday->setAllDay(true);
    calendar->addEvent(holiday);

    QSharedPointer<Event> call(new Event);
    call->setUid(QStringLiteral("call"));
    call->setSummary(QStringLiteral("Call"));
    // 01:00 on 6 March in Tokyo is 16:00 UTC on 5 March, so a lost zone would shift the day as
    // well as the hour.
    call->setDtStart(QDateTime(QDate(2024, 3, 6), QTime(1, 0), tokyo));
    call->setDtEnd(QDateTime(QDate(2024, 3, 6), QTime(2, 0), tokyo));
    calendar->addEvent(call);

    QSharedPointer<Todo> todo(new Todo);
    todo->setUid(QStringLiteral("todo"));
    todo->setSummary(QStringLiteral("Report"));
    // UTC times read back in the UTC zone.
    todo->setDtStart(QDateTime(QDate(2024, 3, 1), QTime(8, 0), QTimeZone::utc()));
    todo->setDtDue(QDateTime(QDate(2024, 3, 8), QTime(17, 0), QTimeZone::utc()));
    todo->setPercentComplete(40);
    todo->setPriority(2);
    todo->setCategories(QStringList { QStringLiteral("Work"), QStringLiteral("Urgent") });
    calendar->addTodo(todo);

    QSharedPointer<Journal> journal(new Journal);
    journal->setUid(QStringLiteral("journal"));
    journal->setSummary(QStringLiteral("Notes"));
    journal->setDtStart(QDateTime(QDate(2024, 3, 2), QTime(0, 0), Qt::LocalTime));
    journal->setAllDay(true);
    calendar->addJournal(journal);
    return calendar;
}

// Gives one VCALENDAR with one event, starting at the same instant as storedEvent, so the two
// differ in revision and summary alone. The placeholders are filled one after another: a uid that
// itself held "%2" would have the revision put into it.
QString eventText(const QString &uid, int revision, const QString &summary)
{
    return QStringLiteral("BEGIN:VCALENDAR\r\nPRODID:-//Test//EN\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:%1\r\n"
                          "SEQUENCE:%2\r\nSUMMARY:%3\r\nDTSTART:20240305T090000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
        .arg(uid)
        .arg(revision)
        .arg(summary);
}

// The object matching eventText, for the side that is already in the calendar. The zone tests
// replace its UTC start with one of their own.
QSharedPointer<Event> storedEvent(const QString &uid, int revision, const QString &summary)
{
    QSharedPointer<Event> event(new Event);
    event->setUid(uid);
    event->setRevision(revision);
    event->setSummary(summary);
    event->setDtStart(QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC));
    return event;
}

// The incidences of a calendar by uid and recurrence id.
QMap<QString, QSharedPointer<Incidence>> byIdentity(const QSharedPointer<Calendar> &calendar)
{
    QMap<QString, QSharedPointer<Incidence>> found;
    for (const QSharedPointer<Incidence> &incidence : calendar->incidences()) {
        // Without a recurrence id the second half is empty, so the master's key is "meeting|" and
        // its exception's is "meeting|2024-03-12T09:00:00+01:00". With the uid alone the later of
        // the two would overwrite the other in the map.
        found.insert(incidence->uid() + QLatin1Char('|') + incidence->recurrenceId().toString(Qt::ISODate), incidence);
    }
    return found;
}

// The line break pins the end of the line, so "TZID:Europe/Berlin" does not count a longer zone
// name. The beginning is not pinned: a line that merely ends in the given text counts too.
int count(const QString &text, const QString &line)
{
    return text.count(line + QLatin1String("\r\n"));
}

} // namespace

// Saved, loaded and saved again, a calendar of every incidence type reads
// back field for field and writes the same incidences again.
void ICalFormatCalendarTest::loadSaveLoad()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.ics"));
    const QString second = dir.filePath(QStringLiteral("second.ics"));
    const QSharedPointer<MemoryCalendar> original = everyType();
    ICalFormat format;
    QVERIFY(format.save(original, first));

    const QSharedPointer<MemoryCalendar> loaded = newCalendar();
    QVERIFY(format.load(loaded, first));
    QCOMPARE(format.loadedProductId(), CalFormat::productId());
    QCOMPARE(loaded->nonYAXCustomProperty("X-WR-CALNAME"), QStringLiteral("Everything"));
    const auto expected = byIdentity(original);
    const auto read = byIdentity(loaded);
    // The keys are compared before the loop because value() gives a null pointer for a missing
    // key, and the loop dereferences it. A failed QCOMPARE leaves the function, so the loop is not
    // reached then.
    QCOMPARE(read.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QVERIFY2(*read.value(it.key()) == *it.value(), qPrintable(it.key()));
    }

    QVERIFY(format.save(loaded, second));
    // The second file is held against the original, not against the first load, so that a change
    // made by either round shows.
    const QSharedPointer<MemoryCalendar> again = newCalendar();
    QVERIFY(format.load(again, second));
    const auto reread = byIdentity(again);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QVERIFY2(*reread.value(it.key()) == *it.value(), qPrintable(it.key()));
    }
}

void ICalFormatCalendarTest::versionCodes_data()
{
    QTest::addColumn<QByteArray>("versionLine");
    // The code travels as an int, which the test data can hold without the enumeration being
    // registered as a meta type.
    QTest::addColumn<int>("code");
    QTest::newRow("vCalendar") << QByteArray("VERSION:1.0\r\n") << int(Exception::VersionIsVCalendar);
    // An empty line leaves VERSION out altogether. That counts as an unknown format and is not
    // taken for 2.0.
    QTest::newRow("none") << QByteArray() << int(Exception::UnknownFormat);
    QTest::newRow("unknown") << QByteArray("VERSION:3.0\r\n") << int(Exception::UnknownFormat);
}

// The text operations report the version's own code; a file load reports
// every refused text as not iCalendar.
void ICalFormatCalendarTest::versionCodes()
{
    QFETCH(QByteArray, versionLine);
    QFETCH(int, code);
    const QByteArray text = "BEGIN:VCALENDAR\r\nPRODID:-//Old//EN\r\n" + versionLine
        + "BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20240305T090000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    ICalFormat format;
    QVERIFY(!format.fromRawString(calendar, text));
    QCOMPARE(int(format.exception()->code()), code);
    QVERIFY(calendar->incidences().isEmpty());
    // The text does carry a PRODID, but a refused text leaves no product id in the format.
    QVERIFY(format.loadedProductId().isEmpty());

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("old.ics")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    // Closing flushes the buffered text to disk; load opens the file by name and could otherwise
    // find it empty.
    file.close();
    // The same text and the same format object are used again, so the code checked next must have
    // replaced the one fromRawString left.
    QVERIFY(!format.load(calendar, file.fileName()));
    QCOMPARE(format.exception()->code(), Exception::NotICalendarText);
    QVERIFY(calendar->incidences().isEmpty());
}

// The read event wins with a higher SEQUENCE and not with an equal one: 2 replaces 1, but loses
// against 2 and against 3.
void ICalFormatCalendarTest::mergeByRevision_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("read");
    QTest::addColumn<QString>("kept");
    QTest::newRow("newer read") << 1 << 2 << QStringLiteral("read");
    QTest::newRow("same revision") << 2 << 2 << QStringLiteral("stored");
    QTest::newRow("older read") << 3 << 2 << QStringLiteral("stored");
}

void ICalFormatCalendarTest::mergeByRevision()
{
    QFETCH(int, stored);
    QFETCH(int, read);
    QFETCH(QString, kept);
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    calendar->addEvent(storedEvent(QStringLiteral("a"), stored, QStringLiteral("stored")));
    ICalFormat format;
    QVERIFY(format.fromString(calendar, eventText(QStringLiteral("a"), read, QStringLiteral("read"))));
    // Whichever side wins, one event remains: the read one takes the stored one's place and is not
    // added beside it.
    QCOMPARE(calendar->rawEvents().size(), 1);
    QCOMPARE(calendar->event(QStringLiteral("a"))->summary(), kept);
}

// A master and its exception share a uid and are merged each by itself.
void ICalFormatCalendarTest::exceptionMergedApart()
{
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    const QSharedPointer<Event> master = recurringMeeting();
    calendar->addEvent(master);
    const QSharedPointer<Event> exception = movedOccurrence(*master);
    // Revision 5 is higher than the master's, so a merge that went by uid alone would replace the
    // master with the exception.
    exception->setRevision(5);
    exception->setSummary(QStringLiteral("Moved, newer"));
    // The exception is written from a calendar of its own, so the text holds no master and the
    // merge meets the exception by itself.
    QSharedPointer<MemoryCalendar> source = newCalendar();
    source->addEvent(exception);
    ICalFormat format;
    QVERIFY(format.fromString(calendar, format.toString(source)));
    QCOMPARE(calendar->rawEvents().size(), 2);
    QCOMPARE(calendar->event(master->uid())->summary(), master->summary());
    QCOMPARE(calendar->event(master->uid(), exception->recurrenceId())->summary(), QStringLiteral("Moved, newer"));
}

void ICalFormatCalendarTest::deletedModeRemovesStored()
{
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    calendar->addEvent(storedEvent(QStringLiteral("a"), 0, QStringLiteral("stored")));
    ICalFormat format;
    // The third argument switches on deleted mode. Both revisions are 0, so a deletion does not
    // need the higher revision that a replacement does.
    QVERIFY(format.fromString(calendar, eventText(QStringLiteral("a"), 0, QStringLiteral("read")), true, QString()));
    QVERIFY(!calendar->event(QStringLiteral("a")));
}

// A deleted incidence the calendar does not know is added and deleted at
// once, so that the calendar lists it among its deleted ones.
void ICalFormatCalendarTest::deletedModeTracksUnknown()
{
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    // Tracking is switched on before the text is read, because the deletion it has to record
    // happens inside fromString.
    calendar->setDeletionTracking(true);
    ICalFormat format;
    QVERIFY(format.fromString(calendar, eventText(QStringLiteral("b"), 0, QStringLiteral("gone")), true, QString()));
    QVERIFY(!calendar->event(QStringLiteral("b")));
    QVERIFY(calendar->deletedEvent(QStringLiteral("b")));
    QCOMPARE(calendar->deletedEvents().size(), 1);
}

// Every incidence that ends up stored goes into the notebook, also a stored
// one that won the revision test.
void ICalFormatCalendarTest::notebookOfText()
{
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    QVERIFY(calendar->addNotebook(QStringLiteral("nb"), true));
    // Revision 9 against 1 in the text: the stored event stays, and the notebook is still expected
    // to be set on this very object.
    const QSharedPointer<Event> stored = storedEvent(QStringLiteral("a"), 9, QStringLiteral("stored"));
    calendar->addEvent(stored);
    ICalFormat format;
    // The single END:VCALENDAR is replaced by a VTODO followed by that line again, so the to-do
    // lands inside the same VCALENDAR as the event. It is new to the calendar and covers the added
    // case beside the kept one.
    const QString text = eventText(QStringLiteral("a"), 1, QStringLiteral("read"))
                             .replace(QLatin1String("END:VCALENDAR"),
                                 QLatin1String("BEGIN:VTODO\r\nUID:t\r\nEND:VTODO\r\nEND:VCALENDAR"));
    QVERIFY(format.fromString(calendar, text, false, QStringLiteral("nb")));
    QCOMPARE(calendar->notebook(stored), QStringLiteral("nb"));
    QCOMPARE(calendar->notebook(QStringLiteral("t")), QStringLiteral("nb"));
}

// Two VCALENDARs in one text form a group. Both events are stored, but the notebook is not applied
// to them, even though it exists and is passed in.
void ICalFormatCalendarTest::noNotebookForGroup()
{
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    QVERIFY(calendar->addNotebook(QStringLiteral("nb"), true));
    ICalFormat format;
    const QString text = eventText(QStringLiteral("a"), 0, QStringLiteral("one"))
        + eventText(QStringLiteral("b"), 0, QStringLiteral("two"));
    QVERIFY(format.fromString(calendar, text, false, QStringLiteral("nb")));
    QCOMPARE(calendar->rawEvents().size(), 2);
    QVERIFY(calendar->notebook(QStringLiteral("a")).isEmpty());
    QVERIFY(calendar->notebook(QStringLiteral("b")).isEmpty());
}

void ICalFormatCalendarTest::loadPutsIncidencesIntoFileNotebook()
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("cal.ics"));
    ICalFormat format;
    QVERIFY(format.save(everyType(), fileName));
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    QVERIFY(format.load(calendar, fileName));
    // The notebook's id is the file name itself. The test does not add it beforehand, so load has
    // to create it.
    QVERIFY(calendar->hasValidNotebook(fileName));
    QVERIFY(calendar->isVisible(fileName));
    // The sizes match when no loaded incidence was left outside the file's notebook, whatever its
    // type.
    QCOMPARE(calendar->incidences(fileName).size(), calendar->incidences().size());
}

void ICalFormatCalendarTest::writtenZones_data()
{
    QTest::addColumn<QByteArray>("deletedZone");
    QTest::addColumn<bool>("liveInBerlin");
    // With no incidences to write, the zones the calendar collected are written.
    QTest::newRow("collected zones of an empty calendar") << QByteArray("Europe/Berlin") << false;
    // Otherwise only the zones the written incidences use.
    QTest::newRow("used zones only") << QByteArray("Asia/Tokyo") << true;
}

// Both rows expect the same text, one VTIMEZONE for Berlin, by different ways: in the first the
// zone comes from a deleted event, in the second from a live one while the deleted event's Tokyo
// is left out.
void ICalFormatCalendarTest::writtenZones()
{
    QFETCH(QByteArray, deletedZone);
    QFETCH(bool, liveInBerlin);
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    const QSharedPointer<Event> gone = storedEvent(QStringLiteral("gone"), 0, QString());
    // The zone has to be set before the event is added, as the calendar is to collect it from the
    // event.
    gone->setDtStart(QDateTime(QDate(2024, 3, 5), QTime(9, 0), QTimeZone(deletedZone)));
    calendar->addEvent(gone);
    QVERIFY(calendar->deleteEvent(gone));
    if (liveInBerlin) {
        const QSharedPointer<Event> kept = storedEvent(QStringLiteral("kept"), 0, QString());
        kept->setDtStart(QDateTime(QDate(2024, 3, 5), QTime(9, 0), berlin));
        calendar->addEvent(kept);
    }
    ICalFormat format;
    const QString text = format.toString(calendar);
    // The two counts belong together: one block in all, and that one Berlin's, rules out a block
    // for Tokyo.
    QCOMPARE(count(text, QStringLiteral("BEGIN:VTIMEZONE")), 1);
    QCOMPARE(count(text, QStringLiteral("TZID:Europe/Berlin")), 1);
}

// A zone's VTIMEZONE reaches back to the earliest start in it, whatever
// order the incidences are written in.
void ICalFormatCalendarTest::earliestStartDecidesZoneHistory()
{
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    const QDateTime earliest(QDate(2003, 7, 1), QTime(9, 0), berlin);
    // The earliest year stands in the middle, so neither the first nor the last event added gives
    // the right answer by accident.
    for (int year : { 2024, 2011, 2003, 2019, 2007 }) {
        const QSharedPointer<Event> event = storedEvent(QStringLiteral("in-%1").arg(year), 0, QString());
        event->setDtStart(QDateTime(QDate(year, 7, 1), QTime(9, 0), berlin));
        calendar->addEvent(event);
    }
    ICalFormat format;
    const QString text = format.toString(calendar);
    QCOMPARE(count(text, QStringLiteral("BEGIN:VTIMEZONE")), 1);
    // Looks for the parser's block for 1 July 2003 word for word, so the history must begin where
    // that start demands, not just name the zone.
    QVERIFY(text.contains(QString::fromUtf8(ICalTimeZoneParser::vcaltimezoneFromQTimeZone(berlin, earliest))));
}

// Floating times need no VTIMEZONE, yet count for the system zone's when
// that zone is written: its history reaches back to the earliest of them.
void ICalFormatCalendarTest::floatingTimesCountForSystemZone()
{
    const QTimeZone helsinki("Europe/Helsinki");
    // Stops the test early if the process runs in another zone, since the floating time below
    // would then count for that zone and not for Helsinki.
    QCOMPARE(QTimeZone::systemTimeZone(), helsinki);
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    const QSharedPointer<Event> floating = storedEvent(QStringLiteral("floating"), 0, QString());
    const QDateTime early(QDate(2001, 6, 1), QTime(9, 0), Qt::LocalTime);
    floating->setDtStart(early);
    calendar->addEvent(floating);
    const QSharedPointer<Event> zoned = storedEvent(QStringLiteral("zoned"), 0, QString());
    // This event is what gets the Helsinki zone written at all; the floating one of 2001 then
    // moves its history back from 2024.
    zoned->setDtStart(QDateTime(QDate(2024, 3, 5), QTime(9, 0), helsinki));
    calendar->addEvent(zoned);
    ICalFormat format;
    const QString text = format.toString(calendar);
    QCOMPARE(count(text, QStringLiteral("BEGIN:VTIMEZONE")), 1);
    QVERIFY(text.contains(QString::fromUtf8(ICalTimeZoneParser::vcaltimezoneFromQTimeZone(helsinki, early))));
    // The counter-check: the block that the 2024 start alone would give must not appear, which
    // shows that the floating time was counted.
    QVERIFY(
        !text.contains(QString::fromUtf8(ICalTimeZoneParser::vcaltimezoneFromQTimeZone(helsinki, zoned->dtStart()))));
}

// An incidence written by itself comes without a VCALENDAR around it: the VEVENT first, then the
// zone it uses. Start, end and excluded date share Berlin, yet one VTIMEZONE is written.
void ICalFormatCalendarTest::rawStringWithZone()
{
    ICalFormat format;
    const QString text = format.toString(recurringMeeting());
    QVERIFY(text.startsWith(QLatin1String("BEGIN:VEVENT\r\n")));
    QVERIFY(!text.contains(QLatin1String("VCALENDAR")));
    QCOMPARE(count(text, QStringLiteral("BEGIN:VTIMEZONE")), 1);
    QVERIFY(text.indexOf(QLatin1String("END:VEVENT")) < text.indexOf(QLatin1String("BEGIN:VTIMEZONE")));
}

void ICalFormatCalendarTest::readIncidencePrefersEvent()
{
    ICalFormat format;
    const QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:todo\r\nEND:VTODO\r\n"
                            "BEGIN:VEVENT\r\nUID:event\r\nDTSTART:20240305T090000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    // The to-do comes first in the text, so getting the event shows that the choice goes by type
    // and not by position.
    const QSharedPointer<Incidence> incidence = format.readIncidence(text);
    QVERIFY(incidence);
    QCOMPARE(incidence->uid(), QStringLiteral("event"));
    QCOMPARE(incidence->type(), IncidenceBase::TypeEvent);
}

// Writes one incidence to text and reads it back through the fromString overload that returns the
// incidence and takes no calendar.
void ICalFormatCalendarTest::incidenceFromText()
{
    ICalFormat format;
    const QSharedPointer<Event> meeting = recurringMeeting();
    const QSharedPointer<Incidence> read = format.fromString(format.toICalString(meeting));
    QVERIFY(read);
    // Compares the values behind the pointers; the pointers themselves differ, since reading
    // creates a new object.
    QVERIFY(*read == *meeting);
    // Text that cannot be parsed gives a null pointer, so a caller has to test the result before
    // using it.
    QVERIFY(!format.fromString(QStringLiteral("nothing")));
}

// The zone named here has to agree with the one floatingTimesCountForSystemZone expects as the
// system zone; changing one without the other fails that test.
TEMPORA_TEST_MAIN_TZ(ICalFormatCalendarTest, "Europe/Helsinki")

#include "tst_icalformat_calendar.moc"
