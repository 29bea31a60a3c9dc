// Filling a calendar from a VCALENDAR parsed by libical: producer and fix-ups,
// the version checks with their error codes, the calendar's X properties,
// the merge rule by uid, recurrence id, revision and the deleted flag, and
// the notebook of the text; and the one incidence of a VCALENDAR.

#include "formats/ical/icalconverter_p.h"

#include "common/icaltesting.h"
#include "common/logcapture.h"
#include "common/testmain.h"

#include <tempora/event.h>
#include <tempora/exception.h>
#include <tempora/icalformat.h>
#include <tempora/icaltimezonecache.h>
#include <tempora/journal.h>
#include <tempora/memorycalendar.h>
#include <tempora/todo.h>

#include <QTest>

using namespace Tempora;

// Most tests build VCALENDAR text from the helpers below, run it through a converter and then
// query the calendar. Converters, calendars and log captures are locals of the test functions, so
// no slot depends on what another one left behind. Versions and revision merging are table driven:
// Qt Test runs the function once per row of its _data partner.
class ICalCalendarFillTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nullComponent();
    void versions_data();
    void versions();
    void emptyVersion();
    void producerAndFixUps();
    void fixUpsResetWithoutProductId();
    void calendarCustomProperties();
    void everyTypeRead();
    void revisionMerge_data();
    void revisionMerge();
    void exceptionsMergedApart();
    void deletedMode();
    void notebook();
    void oneIncidence();
};

namespace {

// Ends after VERSION:2.0, so calendar properties or components can follow directly, and Tail must
// close the text. Tests about the producer or the version write their own header instead, since
// this one fixes both.
const QByteArray Head = "BEGIN:VCALENDAR\r\nPRODID:-//Example//Test//EN\r\nVERSION:2.0\r\n";
const QByteArray Tail = "END:VCALENDAR\r\n";

// The returned pointer owns the tree, and callers lend it to the converter with get(). libical
// returns null for text it can't parse, which would reach the converter as the null component
// case.
IcalComponentPtr parsedCalendar(const QByteArray &text)
{
    return IcalComponentPtr(icalparser_parse_string(text.constData()));
}

// The revision becomes SEQUENCE, which the merge rule compares. The extra text is pasted right
// before END:VEVENT, so it must consist of whole content lines, each with its own CRLF; without
// the last one, END:VEVENT would run into the property and the event would not be closed.
QByteArray vevent(const QByteArray &uid, int revision, const QByteArray &summary, const QByteArray &extra = {})
{
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nSEQUENCE:" + QByteArray::number(revision)
        + "\r\nDTSTART:20240305T090000Z\r\nSUMMARY:" + summary + "\r\n" + extra + "END:VEVENT\r\n";
}

QSharedPointer<MemoryCalendar> newCalendar()
{
    return QSharedPointer<MemoryCalendar>(new MemoryCalendar(QTimeZone::utc()));
}

// The parsed tree lives until this function returns. A test that wants to look at the tree after
// the fill has to hold it itself and call fillCalendar directly.
bool fill(ICalConverter &converter, const QSharedPointer<Calendar> &calendar, const QByteArray &text,
    bool deleted = false, const QString &notebook = QString())
{
    IcalComponentPtr component = parsedCalendar(text);
    return converter.fillCalendar(calendar, component.get(), deleted, notebook);
}

} // namespace

void ICalCalendarFillTest::nullComponent()
{
    LogCapture log;
    ICalFormat format;
    ICalConverter converter(&format);
    QVERIFY(!converter.fillCalendar(newCalendar(), nullptr, false, QString()));
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Populate called with empty calendar")));
    // A null component is reported by the false result and a warning alone; the format is left
    // without an exception, unlike the version errors below.
    QVERIFY(!format.exception());
}

void ICalCalendarFillTest::versions_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // An empty version leaves the VERSION line out of the text altogether. In the code column a
    // negative number means the fill succeeds, so this works as long as the exception codes used
    // here are not negative.
    QTest::newRow("none") << QByteArray() << int(Exception::UnknownFormat)
                          << QStringLiteral("No VERSION property found");
    QTest::newRow("vCalendar") << QByteArray("VERSION:1.0\r\n") << int(Exception::VersionIsVCalendar)
                               << QStringLiteral("Expected iCalendar, got vCalendar");
    QTest::newRow("unknown") << QByteArray("VERSION:3.0\r\n") << int(Exception::UnknownFormat)
                             << QStringLiteral("Expected iCalendar, got unknown format");
    QTest::newRow("iCalendar") << QByteArray("VERSION:2.0\r\n") << -1 << QString();
}

void ICalCalendarFillTest::versions()
{
    QFETCH(QByteArray, version);
    QFETCH(int, code);
    QFETCH(QString, message);
    LogCapture log;
    ICalFormat format;
    ICalConverter converter(&format);
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    // Head can't be used here because it already has a VERSION. The event is valid in every row,
    // so whether it arrives in the calendar depends on the version alone.
    const QByteArray text
        = "BEGIN:VCALENDAR\r\nPRODID:-//Example//Versions//EN\r\n" + version + vevent("e1", 0, "s") + Tail;
    // The fill must return true exactly for the row with code -1.
    QCOMPARE(fill(converter, calendar, text), code < 0);
    // The producer is taken before the version is checked.
    QCOMPARE(converter.loadedProductId(), QStringLiteral("-//Example//Versions//EN"));
    if (code < 0) {
        QCOMPARE(calendar->rawEvents().size(), 1);
        return;
    }
    // A refused version must stop the fill before any component is read, so the valid event e1 is
    // not added.
    QVERIFY(calendar->rawEvents().isEmpty());
    // This check has to come before the next line, which dereferences the exception; QVERIFY
    // leaves the function when it fails.
    QVERIFY(format.exception());
    QCOMPARE(int(format.exception()->code()), code);
    QVERIFY(log.contains(QtDebugMsg, message));
}

// libical drops a VERSION without value from text, so the case arises only
// for a tree built in code.
void ICalCalendarFillTest::emptyVersion()
{
    ICalFormat format;
    ICalConverter converter(&format);
    IcalComponentPtr calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    // The component takes ownership of the added property, so freeing the tree frees it too.
    icalcomponent_add_property(calendar.get(), icalproperty_new_version(""));
    QVERIFY(!converter.fillCalendar(newCalendar(), calendar.get(), false, QString()));
    QCOMPARE(format.exception()->code(), Exception::EmptyVersionValue);
}

// The fix-ups are chosen from the producer: a Daybrook 3.3 text gets its
// priorities remapped (3 becomes 5) and its creation time from DTSTAMP.
void ICalCalendarFillTest::producerAndFixUps()
{
    ICalConverter converter(nullptr);
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    const QByteArray text = "BEGIN:VCALENDAR\r\nPRODID:-//K//Daybrook 3.3.1//EN\r\nVERSION:2.0\r\n"
        + vevent("e1", 0, "s", "PRIORITY:3\r\nDTSTAMP:20200101T100000Z\r\n") + Tail;
    QVERIFY(fill(converter, calendar, text));
    const QSharedPointer<Event> read = calendar->event(QStringLiteral("e1"));
    QCOMPARE(read->priority(), 5);
    // The text has no CREATED, so the 10:00 UTC of its DTSTAMP is what shows up as creation time.
    QCOMPARE(read->created(), QDateTime(QDate(2020, 1, 1), QTime(10, 0), Qt::UTC));

    // The library's own implementation version marks a text without the old
    // creation-time habit, and is taken out of the tree.
    IcalComponentPtr own = parsedCalendar("BEGIN:VCALENDAR\r\nPRODID:-//K//Daybrook 3.3.1//EN\r\nVERSION:2.0\r\n"
                                          "X-YAX-ICAL-IMPLEMENTATION-VERSION:1.0\r\n"
        + vevent("e2", 0, "s", "PRIORITY:3\r\nDTSTAMP:20200101T100000Z\r\nCREATED:20190101T000000Z\r\n") + Tail);
    // Called directly instead of through fill(), because the next check reads the tree after the
    // converter has changed it.
    QVERIFY(converter.fillCalendar(calendar, own.get(), false, QString()));
    QCOMPARE(icalPropertyTexts(own.get(), "X-YAX-ICAL-IMPLEMENTATION-VERSION"), QStringList());
    // DTSTAMP says 2020 and CREATED says 2019. Getting 2019 shows that the DTSTAMP correction was
    // not applied, although the producer is the same as for e1.
    QCOMPARE(calendar->event(QStringLiteral("e2"))->created(), QDateTime(QDate(2019, 1, 1), QTime(0, 0), Qt::UTC));
    QVERIFY(calendar->nonYAXCustomProperty("X-YAX-ICAL-IMPLEMENTATION-VERSION").isNull());
}

// A reused converter does not carry one producer's corrections over to a
// text that names no producer.
void ICalCalendarFillTest::fixUpsResetWithoutProductId()
{
    LogCapture log;
    ICalConverter converter(nullptr);
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    QVERIFY(fill(converter, calendar,
        "BEGIN:VCALENDAR\r\nPRODID:-//K//Daybrook 3.3.1//EN\r\nVERSION:2.0\r\n" + vevent("e1", 0, "s", "PRIORITY:3\r\n")
            + Tail));
    // Proves the remapping was active after the first text. Without this, the unchanged 3 of the
    // second text would say nothing about a reset.
    QCOMPARE(calendar->event(QStringLiteral("e1"))->priority(), 5);
    QVERIFY(fill(
        converter, calendar, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + vevent("e2", 0, "s", "PRIORITY:3\r\n") + Tail));
    QCOMPARE(calendar->event(QStringLiteral("e2"))->priority(), 3);
    // The product id is reset along with the fix-ups, rather than still naming the producer of the
    // first text.
    QVERIFY(converter.loadedProductId().isEmpty());
    QVERIFY(log.contains(QtDebugMsg, QStringLiteral("No PRODID property found")));
}

void ICalCalendarFillTest::calendarCustomProperties()
{
    ICalConverter converter(nullptr);
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    // The text has no components at all, and the fill still counts as a success.
    QVERIFY(fill(converter, calendar, Head + "X-WR-CALNAME:Team\r\nX-WR-TIMEZONE:Europe/Berlin\r\n" + Tail));
    QCOMPARE(calendar->nonYAXCustomProperty("X-WR-CALNAME"), QStringLiteral("Team"));
    QCOMPARE(calendar->nonYAXCustomProperty("X-WR-TIMEZONE"), QStringLiteral("Europe/Berlin"));
}

void ICalCalendarFillTest::everyTypeRead()
{
    ICalConverter converter(nullptr);
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    QVERIFY(fill(converter, calendar,
        Head + vevent("e1", 0, "event") + "BEGIN:VTODO\r\nUID:t1\r\nSUMMARY:todo\r\nEND:VTODO\r\n"
            + "BEGIN:VJOURNAL\r\nUID:j1\r\nSUMMARY:journal\r\nEND:VJOURNAL\r\n"
            + "BEGIN:VFREEBUSY\r\nUID:f1\r\nEND:VFREEBUSY\r\n" + Tail));
    QCOMPARE(calendar->rawEvents().size(), 1);
    QCOMPARE(calendar->rawTodos().size(), 1);
    QCOMPARE(calendar->rawJournals().size(), 1);
    // Four components are read but three incidences result: the VFREEBUSY is accepted without
    // failing the fill and is not stored as an incidence.
    QCOMPARE(calendar->rawIncidences().size(), 3);
    QVERIFY(calendar->todo(QStringLiteral("t1"))->dirtyFields().isEmpty());
}

void ICalCalendarFillTest::revisionMerge_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("read");
    QTest::addColumn<QString>("summary");
    QTest::newRow("higher revision replaces") << 1 << 2 << QStringLiteral("read");
    // On a tie the stored incidence wins, so reading the same revision again does not overwrite
    // it.
    QTest::newRow("equal revision keeps") << 2 << 2 << QStringLiteral("stored");
    QTest::newRow("lower revision keeps") << 3 << 2 << QStringLiteral("stored");
}

void ICalCalendarFillTest::revisionMerge()
{
    QFETCH(int, stored);
    QFETCH(int, read);
    QFETCH(QString, summary);
    ICalConverter converter(nullptr);
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    QVERIFY(fill(converter, calendar, Head + vevent("e1", stored, "stored") + Tail));
    QVERIFY(fill(converter, calendar, Head + vevent("e1", read, "read") + Tail));
    // The second text must replace or be dropped, never be added beside the first, as both carry
    // the uid e1.
    QCOMPARE(calendar->rawEvents().size(), 1);
    QCOMPARE(calendar->event(QStringLiteral("e1"))->summary(), summary);
}

void ICalCalendarFillTest::exceptionsMergedApart()
{
    ICalConverter converter(nullptr);
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    // The exception stands for the second of the daily occurrences on 5, 6 and 7 March. It shares
    // uid and revision 0 with the master, so a merge by uid alone would treat it as an equal
    // revision and drop it.
    QVERIFY(fill(converter, calendar,
        Head + vevent("e1", 0, "master", "RRULE:FREQ=DAILY;COUNT=3\r\n")
            + vevent("e1", 0, "exception", "RECURRENCE-ID:20240306T090000Z\r\n") + Tail));
    QCOMPARE(calendar->rawEvents().size(), 2);
    const QDateTime id(QDate(2024, 3, 6), QTime(9, 0), Qt::UTC);
    QCOMPARE(calendar->event(QStringLiteral("e1"), id)->summary(), QStringLiteral("exception"));
    // Without a recurrence id the lookup gives the master, not the exception.
    QCOMPARE(calendar->event(QStringLiteral("e1"))->summary(), QStringLiteral("master"));
}

// Deleted mode removes what is stored and records what is not, by adding
// it and deleting it at once.
void ICalCalendarFillTest::deletedMode()
{
    ICalConverter converter(nullptr);
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    QVERIFY(fill(converter, calendar, Head + vevent("e1", 0, "stored") + Tail));
    // The read e1 has revision 0 like the stored one. In a normal fill that tie would keep the
    // stored event; with the deleted flag it is removed all the same.
    QVERIFY(fill(converter, calendar,
        Head + vevent("e1", 0, "gone") + vevent("e2", 0, "never stored") + "BEGIN:VTODO\r\nUID:t1\r\nEND:VTODO\r\n"
            + Tail,
        true));
    QVERIFY(calendar->rawEvents().isEmpty());
    QVERIFY(calendar->rawTodos().isEmpty());
    QVERIFY(calendar->deletedEvent(QStringLiteral("e1")));
    QVERIFY(calendar->deletedEvent(QStringLiteral("e2")));
    QVERIFY(calendar->deletedTodo(QStringLiteral("t1")));
    QCOMPARE(calendar->deletedEvents().size(), 2);
    // Reading the same deletions again records nothing twice.
    QVERIFY(fill(converter, calendar, Head + vevent("e2", 0, "never stored") + Tail, true));
    QCOMPARE(calendar->deletedEvents().size(), 2);
}

void ICalCalendarFillTest::notebook()
{
    ICalConverter converter(nullptr);
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    const QString notebook = QStringLiteral("/tmp/file.ics");
    // The notebook is made known to the calendar before a fill assigns incidences to it.
    QVERIFY(calendar->addNotebook(notebook, true));
    QVERIFY(fill(converter, calendar, Head + vevent("e1", 3, "stored") + Tail));
    QVERIFY(fill(converter, calendar,
        Head + vevent("e1", 1, "older") + vevent("e2", 0, "new") + "BEGIN:VJOURNAL\r\nUID:j1\r\nEND:VJOURNAL\r\n"
            + Tail,
        false, notebook));
    QCOMPARE(calendar->event(QStringLiteral("e1"))->summary(), QStringLiteral("stored"));
    // The older revision 1 loses against the stored 3, so the summary stays, yet the stored event
    // still moves to the notebook of the text just read.
    QCOMPARE(calendar->notebook(QStringLiteral("e1")), notebook);
    QCOMPARE(calendar->notebook(QStringLiteral("e2")), notebook);
    QCOMPARE(calendar->notebook(QStringLiteral("j1")), notebook);
}

void ICalCalendarFillTest::oneIncidence()
{
    ICalConverter converter(nullptr);
    ICalTimeZoneCache cache;
    IcalComponentPtr both
        = parsedCalendar(Head + "BEGIN:VTODO\r\nUID:t1\r\nEND:VTODO\r\n" + vevent("e1", 0, "s") + Tail);
    const QSharedPointer<Incidence> first = converter.incidenceFromCalendar(both.get(), &cache);
    QVERIFY(first);
    QCOMPARE(first->type(), IncidenceBase::TypeEvent);
    IcalComponentPtr journal = parsedCalendar(Head + "BEGIN:VJOURNAL\r\nUID:j1\r\nEND:VJOURNAL\r\n" + Tail);
    QCOMPARE(converter.incidenceFromCalendar(journal.get(), &cache)->type(), IncidenceBase::TypeJournal);

    LogCapture log;
    IcalComponentPtr empty = parsedCalendar(Head + "BEGIN:VFREEBUSY\r\nUID:f1\r\nEND:VFREEBUSY\r\n" + Tail);
    // A VFREEBUSY does not count as an incidence, so a calendar holding nothing else gives null
    // and a warning.
    QVERIFY(!converter.incidenceFromCalendar(empty.get(), &cache));
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Found no incidence")));
    QVERIFY(!converter.incidenceFromCalendar(nullptr, &cache));
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Populate called with empty calendar")));
}

TEMPORA_TEST_MAIN_TZ(ICalCalendarFillTest, "Europe/Berlin")

#include "tst_icalcalendarfill.moc"
