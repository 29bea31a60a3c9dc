// Calendar text: the VCALENDAR written for a calendar (shell, incidence
// order, notebook and deleted selection, time zones) and the codes of texts
// that cannot be read into a calendar.

#include "common/icaltesting.h"
#include "common/logcapture.h"
#include "common/testmain.h"

#include <tempora/calformat.h>
#include <tempora/event.h>
#include <tempora/exception.h>
#include <tempora/icalformat.h>
#include <tempora/journal.h>
#include <tempora/memorycalendar.h>
#include <tempora/todo.h>

#include <QTest>

using namespace Tempora;

// Writes calendars built in memory with ICalFormat::toString and checks the text, then gives
// refused texts to fromRawString and checks both the code and that the calendar stayed empty.
// newCalendar and incidence build the input. linesOf undoes the folding and values picks one
// property out of the lines, so most checks compare lists in written order. The exception is read
// from the same ICalFormat right after the call that failed.
class ICalFormatTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shell();
    void incidenceOrder();
    void textIsLibicalsPrinting();
    void notebookSelection_data();
    void notebookSelection();
    void deletedSelection();
    void nullCalendar();
    void refusedText_data();
    void refusedText();
    void refusedGroupLeavesCalendar_data();
    void refusedGroupLeavesCalendar();
};

namespace {

QSharedPointer<MemoryCalendar> newCalendar()
{
    return QSharedPointer<MemoryCalendar>(new MemoryCalendar(QTimeZone::utc()));
}

template<typename T> QSharedPointer<T> incidence(const QString &uid)
{
    QSharedPointer<T> result(new T);
    result->setUid(uid);
    result->setSummary(uid);
    result->setDtStart(QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC));
    return result;
}

// The lines of a text, unfolded, without line ends.
QStringList linesOf(const QString &text)
{
    QString unfolded = text;
    // Folding puts a CRLF and a space inside a long line. It has to be undone before the split at
    // CRLF, or the continuation would count as a line of its own.
    unfolded.replace(QLatin1String("\r\n "), QString());
    QStringList lines = unfolded.split(QLatin1String("\r\n"));
    // A text that ends in CRLF splits into one empty piece too many: "A\r\nB\r\n" gives A, B and
    // an empty string. An empty text gives just that empty piece, so its result is an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

// The values of a property in a text, in order.
QStringList values(const QString &text, const QString &name)
{
    QStringList found;
    for (const QString &line : linesOf(text)) {
        // The colon must follow the name directly, so UID does not match a longer name, and a
        // property with parameters, such as DTSTART;TZID=..., is passed over.
        if (line.startsWith(name + QLatin1Char(':'))) {
            found << line.mid(name.size() + 1);
        }
    }
    return found;
}

// The accepted half of the two-calendar texts. Its PRODID, X-OWN and event each leave a trace in
// the calendar or the format if it is read, which refusedGroupLeavesCalendar looks for.
const QByteArray GoodCalendar("BEGIN:VCALENDAR\r\nPRODID:-//Good//EN\r\nVERSION:2.0\r\nX-OWN:one\r\n"
                              "BEGIN:VEVENT\r\nUID:good\r\nDTSTART:20240305T090000Z\r\nEND:VEVENT\r\n"
                              "END:VCALENDAR\r\n");

// versionLine has to bring its own CRLF; an empty one leaves VERSION out altogether.
QByteArray calendarWithVersion(const QByteArray &versionLine)
{
    return "BEGIN:VCALENDAR\r\nPRODID:-//Other//EN\r\n" + versionLine
        + "BEGIN:VEVENT\r\nUID:other\r\nDTSTART:20240305T090000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

} // namespace

// PRODID (the process-wide one, not the calendar's), VERSION, the
// implementation version, then the calendar's own X properties without
// the volatile ones.
void ICalFormatTextTest::shell()
{
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    calendar->setProductId(QStringLiteral("-//Loaded from//EN"));
    calendar->setNonYAXCustomProperty("X-OWN", QStringLiteral("value"));
    calendar->setCustomProperty("VOLATILE", "KEPT-IN-MEMORY", QStringLiteral("x"));
    ICalFormat format;
    const QStringList lines = linesOf(format.toString(calendar));
    const QStringList expected { QStringLiteral("BEGIN:VCALENDAR"), QLatin1String("PRODID:") + CalFormat::productId(),
        QStringLiteral("VERSION:2.0"), QStringLiteral("X-YAX-ICAL-IMPLEMENTATION-VERSION:1.0"),
        QStringLiteral("X-OWN:value"), QStringLiteral("END:VCALENDAR") };
    // The calendar has no incidences, so these six lines are the whole text. Comparing the full
    // list also catches an extra line, such as the volatile property or the loaded product id.
    QCOMPARE(lines, expected);
}

void ICalFormatTextTest::incidenceOrder()
{
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    // The incidences are added in the reverse of the expected order, so the result cannot come
    // from the order of adding.
    calendar->addJournal(incidence<Journal>(QStringLiteral("journal")));
    calendar->addEvent(incidence<Event>(QStringLiteral("event")));
    calendar->addTodo(incidence<Todo>(QStringLiteral("todo")));
    ICalFormat format;
    const QString text = format.toString(calendar);
    QCOMPARE(values(text, QStringLiteral("BEGIN")),
        QStringList({ QStringLiteral("VCALENDAR"), QStringLiteral("VTODO"), QStringLiteral("VEVENT"),
            QStringLiteral("VJOURNAL") }));
    QCOMPARE(values(text, QStringLiteral("UID")),
        QStringList({ QStringLiteral("todo"), QStringLiteral("event"), QStringLiteral("journal") }));
}

// The components are printed one by one; the text is what libical prints
// for the whole calendar.
void ICalFormatTextTest::textIsLibicalsPrinting()
{
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    for (int i = 0; i < 5; ++i) {
        const QSharedPointer<Event> event = incidence<Event>(QStringLiteral("event-%1").arg(i));
        // 150 characters do not fit the 75 octets of an iCalendar line, so the text has folded
        // lines, and the alarm adds a component nested in each event.
        event->setDescription(QString(150, QLatin1Char('x')));
        event->newAlarm()->setDisplayAlarm(QStringLiteral("soon"));
        calendar->addEvent(event);
    }
    ICalFormat format;
    const QByteArray text = format.toString(calendar).toUtf8();
    IcalComponentPtr parsed(icalcomponent_new_from_string(text.constData()));
    QVERIFY(parsed);
    // Parsing the text and printing it again must give the same bytes, so folding, nesting and
    // property order all have to agree with libical.
    QCOMPARE(icalComponentText(parsed.get()).toUtf8(), text);
}

void ICalFormatTextTest::notebookSelection_data()
{
    QTest::addColumn<QString>("notebook");
    QTest::addColumn<QStringList>("uids");
    // A null notebook means no selection. The expected uids stand in alphabetical order because
    // the test sorts what it finds.
    QTest::newRow("every incidence") << QString() << QStringList({ QStringLiteral("free"), QStringLiteral("work") });
    QTest::newRow("one notebook") << QStringLiteral("work") << QStringList({ QStringLiteral("work") });
    // The selection only has to end in the notebook's name; it need not be equal to it.
    QTest::newRow("ending in its name") << QStringLiteral("/calendars/work") << QStringList({ QStringLiteral("work") });
    QTest::newRow("matching none") << QStringLiteral("home") << QStringList();
}

void ICalFormatTextTest::notebookSelection()
{
    QFETCH(QString, notebook);
    QFETCH(QStringList, uids);
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    QVERIFY(calendar->addNotebook(QStringLiteral("work"), true));
    const QSharedPointer<Event> work = incidence<Event>(QStringLiteral("work"));
    // The Berlin start gives this event a zone that the text may have to describe. The other event
    // is in UTC and in no notebook.
    work->setDtStart(QDateTime(QDate(2024, 3, 5), QTime(9, 0), QTimeZone("Europe/Berlin")));
    calendar->addEvent(work);
    QVERIFY(calendar->setNotebook(work, QStringLiteral("work")));
    calendar->addEvent(incidence<Event>(QStringLiteral("free")));
    ICalFormat format;
    const QString text = format.toString(calendar, notebook);
    QStringList written = values(text, QStringLiteral("UID"));
    written.sort();
    QCOMPARE(written, uids);
    if (uids.isEmpty()) {
        // With no incidence written, the zone of the event left out must not appear either.
        QVERIFY(!text.contains(QLatin1String("BEGIN:VTIMEZONE")));
    }
}

// The deleted incidences are written, except one that was deleted and then
// added again under the same uid and recurrence id.
void ICalFormatTextTest::deletedSelection()
{
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    // Tracking is switched on before the first deletion, so that the calendar has deleted
    // incidences to write.
    calendar->setDeletionTracking(true);
    const QSharedPointer<Event> gone = incidence<Event>(QStringLiteral("gone"));
    const QSharedPointer<Event> back = incidence<Event>(QStringLiteral("back"));
    const QSharedPointer<Todo> todo = incidence<Todo>(QStringLiteral("todo"));
    calendar->addEvent(gone);
    calendar->addEvent(back);
    calendar->addTodo(todo);
    QVERIFY(calendar->deleteEvent(gone));
    QVERIFY(calendar->deleteEvent(back));
    QVERIFY(calendar->deleteTodo(todo));
    // This is a new object with the uid of the deleted one, so the match cannot rest on the
    // pointer.
    calendar->addEvent(incidence<Event>(QStringLiteral("back")));
    ICalFormat format;
    const QString text = format.toString(calendar, QString(), true);
    // With the third argument true the living "back" is not written, and its deleted namesake is
    // left out as well. To-dos still come before events.
    QCOMPARE(values(text, QStringLiteral("UID")), QStringList({ QStringLiteral("todo"), QStringLiteral("gone") }));
    QCOMPARE(values(format.toString(calendar), QStringLiteral("UID")), QStringList { QStringLiteral("back") });
}

void ICalFormatTextTest::nullCalendar()
{
    ICalFormat format;
    QVERIFY(format.toString(QSharedPointer<Calendar>()).isEmpty());
    QVERIFY(format.exception());
    QCOMPARE(format.exception()->code(), Exception::EmptyCalendarText);
    // The text is good, so only the missing calendar can make the read fail. The format still
    // holds the exception of the write above, which the new one must replace.
    QVERIFY(!format.fromRawString(QSharedPointer<Calendar>(), GoodCalendar));
    QCOMPARE(format.exception()->code(), Exception::CalendarFillFailed);
}

void ICalFormatTextTest::refusedText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("code");
    QTest::newRow("not iCalendar") << QByteArray("hello") << int(Exception::NotICalendarText);
    QTest::newRow("empty") << QByteArray() << int(Exception::NotICalendarText);
    // The last 15 bytes are the line END:VCALENDAR with its CRLF, so everything but the closing
    // line is there.
    QTest::newRow("unterminated") << GoodCalendar.left(GoodCalendar.size() - 15) << int(Exception::NotICalendarText);
    QTest::newRow("no VCALENDAR") << QByteArray("BEGIN:VEVENT\r\nUID:a\r\nEND:VEVENT\r\n")
                                  << int(Exception::NoVCalendarComponent);
}

void ICalFormatTextTest::refusedText()
{
    QFETCH(QByteArray, text);
    QFETCH(int, code);
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    ICalFormat format;
    QVERIFY(!format.fromRawString(calendar, text));
    QVERIFY(format.exception());
    QCOMPARE(int(format.exception()->code()), code);
    QVERIFY(calendar->incidences().isEmpty());
}

void ICalFormatTextTest::refusedGroupLeavesCalendar_data()
{
    QTest::addColumn<QByteArray>("refused");
    QTest::addColumn<int>("code");
    // Version 1.0 is known as vCalendar and gets a code of its own, while 3.0 gets the same code
    // as a missing version.
    QTest::newRow("vCalendar") << calendarWithVersion("VERSION:1.0\r\n") << int(Exception::VersionIsVCalendar);
    QTest::newRow("no VERSION") << calendarWithVersion(QByteArray()) << int(Exception::UnknownFormat);
    // libical drops a VERSION without value, so it reads as none.
    QTest::newRow("VERSION without value") << calendarWithVersion("VERSION:\r\n") << int(Exception::UnknownFormat);
    QTest::newRow("unknown VERSION") << calendarWithVersion("VERSION:3.0\r\n") << int(Exception::UnknownFormat);
}

// A text of several VCALENDARs one of which is refused is not read at all,
// so the calendar does not keep half of it; the code says why.
void ICalFormatTextTest::refusedGroupLeavesCalendar()
{
    QFETCH(QByteArray, refused);
    QFETCH(int, code);
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    ICalFormat format;
    // The good calendar stands first. A reader that filled the calendar as it went would have
    // added its event before meeting the refused one.
    QVERIFY(!format.fromRawString(calendar, GoodCalendar + refused));
    QVERIFY(format.exception());
    QCOMPARE(int(format.exception()->code()), code);
    QVERIFY(calendar->incidences().isEmpty());
    // X-OWN and the PRODID of the good half must be absent too, not only its event.
    QVERIFY(calendar->customProperties().isEmpty());
    QVERIFY(format.loadedProductId().isEmpty());
}

TEMPORA_TEST_MAIN_TZ(ICalFormatTextTest, "UTC")

#include "tst_icalformat_text.moc"
