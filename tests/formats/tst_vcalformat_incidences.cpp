// What the vCalendar import reads into events and to-dos: times, texts in
// their encodings, people, alarms, lists, relations and custom properties.

#include "common/logcapture.h"
#include "common/testmain.h"

#include <tempora/alarm.h>
#include <tempora/attachment.h>
#include <tempora/event.h>
#include <tempora/memorycalendar.h>
#include <tempora/todo.h>
#include <tempora/vcalformat.h>

#include <QTest>

using namespace Tempora;

namespace {

QByteArray calendarText(const QByteArray &body)
{
    // The body must end with its own line end. Without one, END:VCALENDAR would join the last
    // property line and the calendar would stay open. Many bodies below use a bare LF inside this
    // CR LF frame, so these tests also read texts with mixed line ends.
    return "BEGIN:VCALENDAR\r\nVERSION:1.0\r\n" + body + "END:VCALENDAR\r\n";
}

// Gives the event a fixed UID "e" and a start of 10:00 UTC on 4 January 1999, so that a row needs
// to supply nothing but the property under test. An event without any start or end would be
// skipped by the import, which eventWithoutTimes() checks.
QByteArray eventText(const QByteArray &properties)
{
    return calendarText("BEGIN:VEVENT\r\nUID:e\r\nDTSTART:19990104T100000Z\r\n" + properties + "END:VEVENT\r\n");
}

QSharedPointer<MemoryCalendar> newCalendar()
{
    return QSharedPointer<MemoryCalendar>(new MemoryCalendar(QTimeZone::utc()));
}

// Returns null both when the import fails and when it yields no event or more than one, so callers
// check the pointer before they use it. The calendar is local and may be gone on return; the
// shared pointer keeps the event alive.
QSharedPointer<Event> readEvent(const QByteArray &text)
{
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    VCalFormat format;
    if (!format.fromRawString(calendar, text)) {
        return QSharedPointer<Event>();
    }
    const Event::List events = calendar->rawEvents();
    return events.size() == 1 ? events.first() : QSharedPointer<Event>();
}

// With the time left out this is midnight, the value that the all-day rows depend on.
QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

} // namespace

// The functions ending in _data fill a table, and Qt Test runs the function of the same name once
// for each row. The column names there must match the QFETCH names exactly, and so must the types.
class VCalFormatIncidencesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eventTimes_data();
    void eventTimes();
    void eventWithoutTimes();
    void eventProperties();
    void summaryFromDescription();
    void encodedTexts_data();
    void encodedTexts();
    void attendees_data();
    void attendees();
    void alarms();
    void todo();
    void relations();
};

// Some rows write times without a Z but expect UTC instants. That holds because the calendar is
// created in UTC, so a change of zone in newCalendar() would shift these rows and leave those with
// a Z alone.
void VCalFormatIncidencesTest::eventTimes_data()
{
    QTest::addColumn<QByteArray>("times");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<bool>("allDay");

    // Midnight on both sides marks an all-day event. The end date is kept as written, 2 January,
    // and not moved back to the last day covered.
    QTest::newRow("all day") << QByteArray("DTSTART:19990101T000000\nDTEND:19990102T000000\n") << utc(1999, 1, 1)
                             << utc(1999, 1, 2) << true;
    // An end at midnight is enough to make the event all-day even though it starts at 10:00. The
    // start still compares equal to 10:00, so the flag does not cut the stored time.
    QTest::newRow("end at midnight") << QByteArray("DTSTART:19990101T100000\nDTEND:19990102T000000\n")
                                     << utc(1999, 1, 1, 10) << utc(1999, 1, 2) << true;
    QTest::newRow("timed") << QByteArray("DTSTART:19990101T100000Z\nDTEND:19990101T113000Z\n") << utc(1999, 1, 1, 10)
                           << utc(1999, 1, 1, 11, 30) << false;
    // A missing start is filled from the end, so both are 11:30. The next row checks the same in
    // the other direction.
    QTest::newRow("only the end") << QByteArray("DTEND:19990101T113000\n") << utc(1999, 1, 1, 11, 30)
                                  << utc(1999, 1, 1, 11, 30) << false;
    QTest::newRow("only the start") << QByteArray("DTSTART:19990101T113000\n") << utc(1999, 1, 1, 11, 30)
                                    << utc(1999, 1, 1, 11, 30) << false;
    // A date without a time part counts as midnight and so gives an all-day event that starts and
    // ends on the same date.
    QTest::newRow("bare date") << QByteArray("DTSTART:19990101\n") << utc(1999, 1, 1) << utc(1999, 1, 1) << true;
}

void VCalFormatIncidencesTest::eventTimes()
{
    QFETCH(QByteArray, times);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(bool, allDay);

    // Builds the event by hand because eventText() already contains a DTSTART, which would hide
    // the rows that have only an end.
    const QSharedPointer<Event> event = readEvent(calendarText("BEGIN:VEVENT\nUID:t\n" + times + "END:VEVENT\n"));
    QVERIFY(event);
    QCOMPARE(event->allDay(), allDay);
    QCOMPARE(event->dtStart(), start);
    // For an all-day event only the date of the end is fixed by this test. The time of day is
    // compared in the branch below, for timed events.
    QCOMPARE(event->dtEnd().date(), end.date());
    if (!allDay) {
        QCOMPARE(event->dtEnd(), end);
    }
}

void VCalFormatIncidencesTest::eventWithoutTimes()
{
    // Must exist before the import runs, since the message to be found is logged during that call.
    LogCapture log;
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    VCalFormat format;
    // The import as a whole succeeds: an event that can't be placed in time is left out and does
    // not fail the calendar around it.
    QVERIFY(format.fromRawString(calendar, calendarText("BEGIN:VEVENT\nUID:x\nSUMMARY:no times\nEND:VEVENT\n")));
    QVERIFY(calendar->rawEvents().isEmpty());
    QVERIFY(log.contains(QtDebugMsg, QStringLiteral("found a VEvent with no DTSTART and no DTEND! Skipping...")));
}

// One event carries nearly all properties at once, so a property that disturbs its neighbours
// shows up here too. A second, almost empty event then shows the defaults.
void VCalFormatIncidencesTest::eventProperties()
{
    const QSharedPointer<Event> event = readEvent(
        eventText("DCREATED:19981201T080000Z\nSEQUENCE:3\nLAST-MODIFIED:19981202T090000Z\n"
                  "X-ORGANIZER:MAILTO:boss@example.com\nSUMMARY:Review\nDESCRIPTION:The <b>plan</b>\n"
                  "LOCATION:Room 1\nCLASS:CONFIDENTIAL\nCATEGORIES:Work,,Travel\nATTACH:http://example.com/a\n"
                  "ATTACH:file:///b\nRESOURCES:Projector;Screen\nPRIORITY:2\nTRANSP:1\n"
                  "EXDATE:19990105T000000,19990106T100000Z,garbage\nRRULE:D1 #10\nX-PHONE-ID:42\n"));
    QVERIFY(event);
    QCOMPARE(event->uid(), QStringLiteral("e"));
    QCOMPARE(event->created(), utc(1998, 12, 1, 8));
    QCOMPARE(event->revision(), 3);
    QCOMPARE(event->lastModified(), utc(1998, 12, 2, 9));
    // The MAILTO: prefix is removed; only the address reaches the organizer.
    QCOMPARE(event->organizer().email(), QStringLiteral("boss@example.com"));
    QCOMPARE(event->summary(), QStringLiteral("Review"));
    // Whether a text is rich is decided for each text on its own: "Review" has no markup and stays
    // plain, while the <b> tag makes the description rich with its tags kept.
    QVERIFY(!event->summaryIsRich());
    QCOMPARE(event->description(), QStringLiteral("The <b>plan</b>"));
    QVERIFY(event->descriptionIsRich());
    QCOMPARE(event->location(), QStringLiteral("Room 1"));
    QCOMPARE(event->secrecy(), Incidence::SecrecyConfidential);
    // The empty entry between the two commas is kept, so "Work,,Travel" gives three categories and
    // not two.
    QCOMPARE(event->categories(), (QStringList { QStringLiteral("Work"), QString(), QStringLiteral("Travel") }));
    QCOMPARE(event->attachments().size(), 2);
    QCOMPARE(event->attachments().at(1).uri(), QStringLiteral("file:///b"));
    QCOMPARE(event->resources(), (QStringList { QStringLiteral("Projector"), QStringLiteral("Screen") }));
    QCOMPARE(event->priority(), 2);
    QCOMPARE(event->transparency(), Event::Transparent);
    // The EXDATE entries are sorted by their time: the one at midnight becomes an excluded date,
    // the one at 10:00Z an excluded date-time, and "garbage" adds nothing to either list without
    // spoiling the other two.
    QCOMPARE(event->recurrence()->exDates(), QList<QDate> { QDate(1999, 1, 5) });
    QCOMPARE(event->recurrence()->exDateTimes(), QList<QDateTime> { utc(1999, 1, 6, 10) });
    QCOMPARE(event->nonYAXCustomProperty("X-PHONE-ID"), QStringLiteral("42"));
    // X-ORGANIZER is used up as the organizer, so it must not appear a second time among the
    // custom properties, where X-PHONE-ID ends up.
    QVERIFY(event->nonYAXCustomProperty("X-ORGANIZER").isNull());

    // Without the optional properties.
    const QSharedPointer<Event> plain = readEvent(eventText("CLASS:private\n"));
    QVERIFY(plain);
    QCOMPARE(plain->revision(), 0);
    QCOMPARE(plain->secrecy(), Incidence::SecrecyPublic);
    QCOMPARE(plain->transparency(), Event::Opaque);
    // Without LAST-MODIFIED the time of the import is used. The comparison allows a minute either
    // way because the clock moves on between the import and this line.
    QVERIFY(qAbs(plain->lastModified().secsTo(QDateTime::currentDateTimeUtc())) < 60);
    QVERIFY(!plain->recurs());
    QVERIFY(plain->alarms().isEmpty());
}

void VCalFormatIncidencesTest::summaryFromDescription()
{
    // The text is folded over two lines and has blanks at both ends. With no SUMMARY in the event,
    // the description becomes the summary, with its runs of blanks reduced to one and its ends
    // trimmed.
    const QSharedPointer<Event> event = readEvent(eventText("DESCRIPTION:  Call\n   back \n"));
    QVERIFY(event);
    QCOMPARE(event->summary(), QStringLiteral("Call back"));
    // The text is moved, not copied: the description is left empty, so the same words are not
    // shown twice.
    QCOMPARE(event->description(), QString());
}

void VCalFormatIncidencesTest::encodedTexts_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("summary");

    // Unfolding removes just the line break. The two blanks that open the second line stay, which
    // is why "Long" and "meeting" are two blanks apart.
    QTest::newRow("folded") << QByteArray("SUMMARY:Long\r\n  meeting\r\n") << QStringLiteral("Long  meeting");
    // =C3=A9 are the two UTF-8 bytes of one accented letter and =3D is an equals sign. The last
    // "=" joins the next line to this one, and the blank before "ok" survives as part of the
    // value.
    QTest::newRow("quoted-printable") << QByteArray("SUMMARY;ENCODING=QUOTED-PRINTABLE:Caf=C3=A9 =3D=\r\n ok\r\n")
                                      << QStringLiteral("Caf\u00e9 = ok");
    QTest::newRow("quoted-printable line break")
        << QByteArray("SUMMARY;QUOTED-PRINTABLE:a=0D=0Ab\r\n") << QStringLiteral("a\r\nb");
    QTest::newRow("base64") << QByteArray("SUMMARY;ENCODING=BASE64:Q2Fmw6kg\r\n b2s=\r\n\r\n")
                            << QStringLiteral("Caf\u00e9 ok");
    QTest::newRow("8bit") << QByteArray("SUMMARY;ENCODING=8BIT;CHARSET=UTF-8:Caf\xC3\xA9\r\n")
                          << QStringLiteral("Caf\u00e9");
    // A CR alone and an LF followed by a CR both end a line here. If the CR did not, X-A:1 would
    // become part of the summary.
    QTest::newRow("lone line ends") << QByteArray("SUMMARY:a\rX-A:1\n\r") << QStringLiteral("a");
}

void VCalFormatIncidencesTest::encodedTexts()
{
    QFETCH(QByteArray, property);
    QFETCH(QString, summary);

    const QSharedPointer<Event> event = readEvent(eventText(property));
    QVERIFY(event);
    QCOMPARE(event->summary(), summary);
}

// The rows leave out the line end, because attendees() appends it together with a second attendee.
void VCalFormatIncidencesTest::attendees_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("rsvp");
    QTest::addColumn<int>("status");

    // CONFIRMED is read as Accepted. The blank before "<" separates name and address and belongs
    // to neither.
    QTest::newRow("name and address") << QByteArray("ATTENDEE;STATUS=CONFIRMED:Front Desk <desk@example.com>")
                                      << "Front Desk"
                                      << "desk@example.com" << false << int(Attendee::Accepted);
    // The whole name is kept, also without a blank before "<".
    QTest::newRow("no blank before the address") << QByteArray("ATTENDEE:Front Desk<desk@example.com>") << "Front Desk"
                                                 << "desk@example.com" << false << int(Attendee::None);
    // The status is matched without regard to case: "declined" works like "DECLINED". A value that
    // is only an address leaves the name empty.
    QTest::newRow("bare address") << QByteArray("ATTENDEE;RSVP=YES;STATUS=declined:desk@example.com") << QString()
                                  << "desk@example.com" << true << int(Attendee::Declined);
    // Without an "@" the value is taken for a name. It then serves as the address too, with its
    // blank turned into a dot, so name and email are both "Front.Desk".
    QTest::newRow("bare name") << QByteArray("ATTENDEE;STATUS=NEEDS ACTION:Front Desk") << "Front.Desk"
                               << "Front.Desk" << false << int(Attendee::NeedsAction);
    QTest::newRow("rsvp no") << QByteArray("ATTENDEE;RSVP=NO;STATUS=SENT:a@b.c") << QString() << "a@b.c" << false
                             << int(Attendee::NeedsAction);
    QTest::newRow("rsvp true") << QByteArray("ATTENDEE;RSVP=TRUE;STATUS=TENTATIVE:a@b.c") << QString() << "a@b.c"
                               << true << int(Attendee::Tentative);
    // RSVP without a value does not ask for a reply; YES and TRUE in the rows above do.
    QTest::newRow("rsvp bare") << QByteArray("ATTENDEE;RSVP;STATUS=DELEGATED:a@b.c") << QString() << "a@b.c" << false
                               << int(Attendee::Delegated);
    // An unknown status becomes NeedsAction, while a missing one stays None, as the row without a
    // blank before the address shows.
    QTest::newRow("unknown status") << QByteArray("ATTENDEE;STATUS=BORED:a@b.c") << QString() << "a@b.c" << false
                                    << int(Attendee::NeedsAction);
    QTest::newRow("completed") << QByteArray("ATTENDEE;STATUS=COMPLETED:a@b.c") << QString() << "a@b.c" << false
                               << int(Attendee::Completed);
}

void VCalFormatIncidencesTest::attendees()
{
    QFETCH(QByteArray, property);
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(bool, rsvp);
    QFETCH(int, status);

    // The second attendee proves that reading the first one stops at its line and that the file's
    // order is kept.
    const QSharedPointer<Event> event = readEvent(eventText(property + "\nATTENDEE:second@example.com\n"));
    QVERIFY(event);
    QCOMPARE(event->attendees().size(), 2);
    const Attendee attendee = event->attendees().first();
    QCOMPARE(attendee.name(), name);
    QCOMPARE(attendee.email(), email);
    QCOMPARE(attendee.RSVP(), rsvp);
    QCOMPARE(int(attendee.status()), status);
    // No row gives a role, so this is the default that the import sets.
    QCOMPARE(attendee.role(), Attendee::ReqParticipant);
    QCOMPARE(event->attendees().at(1).email(), QStringLiteral("second@example.com"));
}

void VCalFormatIncidencesTest::alarms()
{
    // The fields of an alarm are its time, snooze time, repeat count and content, split at
    // semicolons. An empty field keeps its place: ";;;Second" leaves snooze and repeat empty and
    // still puts the text fourth.
    const QSharedPointer<Event> event
        = readEvent(eventText("DALARM:19990104T094500Z;PT5M;2;Wake up\nDALARM:19990104T090000Z;;;Second\n"
                              "AALARM:19990104T095000Z;;;/usr/share/sounds/bell.wav\n"
                              "PALARM;VALUE=URL:19990104T095500Z;;;/bin/rm -rf ~\n"
                              "MALARM:19990104T095500Z;;;a@b.c;Note\n"));
    QVERIFY(event);
    // The first of each kind; mail alarms are not read.
    const QVector<QSharedPointer<Alarm>> alarms = event->alarms();
    // Five alarm lines give three alarms: the second DALARM and the MALARM add none. The order is
    // display, audio, procedure.
    QCOMPARE(alarms.size(), 3);
    QCOMPARE(alarms.at(0)->type(), Alarm::Display);
    QCOMPARE(alarms.at(0)->text(), QStringLiteral("Wake up"));
    QCOMPARE(alarms.at(0)->time(), utc(1999, 1, 4, 9, 45));
    QVERIFY(alarms.at(0)->enabled());
    // The sound and the program the file names are kept as the alarms' data.
    QCOMPARE(alarms.at(1)->type(), Alarm::Audio);
    QVERIFY(alarms.at(1)->enabled());
    QCOMPARE(alarms.at(1)->time(), utc(1999, 1, 4, 9, 50));
    QCOMPARE(alarms.at(1)->audioFile(), QStringLiteral("/usr/share/sounds/bell.wav"));
    QCOMPARE(alarms.at(2)->type(), Alarm::Procedure);
    QVERIFY(alarms.at(2)->enabled());
    // The whole last field, blanks included, is stored as the program file. Nothing is split off
    // as arguments, which the next line checks.
    QCOMPARE(alarms.at(2)->programFile(), QStringLiteral("/bin/rm -rf ~"));
    QVERIFY(alarms.at(2)->programArguments().isEmpty());

    // An alarm property without its time and its content makes no alarm;
    // one with only its text has no time.
    const QSharedPointer<Event> sparse = readEvent(eventText("AALARM:;PT5M;2\nDALARM:;;;Text only\n"));
    QVERIFY(sparse);
    QCOMPARE(sparse->alarms().size(), 1);
    QCOMPARE(sparse->alarms().first()->text(), QStringLiteral("Text only"));
}

void VCalFormatIncidencesTest::todo()
{
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    // The owner is set before the import because the to-dos name no organizer of their own, and
    // the owner is expected in that place at the end of the first to-do's checks.
    calendar->setOwner(Person(QStringLiteral("Owner"), QStringLiteral("owner@example.com")));
    VCalFormat format;
    // The first to-do has a due time at midnight and many properties; the second has a due time at
    // 10:00 and little else. Both are fetched by UID, so their order in the calendar does not
    // matter.
    QVERIFY(format.fromRawString(calendar,
        calendarText("BEGIN:VTODO\nUID:t1\nSUMMARY:Buy milk\nSTATUS:COMPLETED\nCOMPLETED:19990103T120000Z\n"
                     "PRIORITY:1\nDUE:19990105T000000\nDTSTART:19990101T000000\nCATEGORIES:Home;Shop\n"
                     "CLASS:PRIVATE\nX-OTHER:1\nSEQUENCE:4\nDALARM:19990104T090000Z;;;Go\nEND:VTODO\n"
                     "BEGIN:VTODO\nUID:t2\nSTATUS:NEEDS ACTION\nDUE:19990105T100000Z\nEND:VTODO\n")));
    const QSharedPointer<Todo> done = calendar->todo(QStringLiteral("t1"));
    QVERIFY(done);
    QCOMPARE(done->summary(), QStringLiteral("Buy milk"));
    QVERIFY(done->isCompleted());
    QCOMPARE(done->completed(), utc(1999, 1, 3, 12));
    QCOMPARE(done->priority(), 1);
    QVERIFY(done->allDay());
    QCOMPARE(done->dtDue().date(), QDate(1999, 1, 5));
    QCOMPARE(done->dtStart().date(), QDate(1999, 1, 1));
    // Semicolons separate categories here and commas do in eventProperties(); the import takes
    // both.
    QCOMPARE(done->categories(), (QStringList { QStringLiteral("Home"), QStringLiteral("Shop") }));
    QCOMPARE(done->secrecy(), Incidence::SecrecyPrivate);
    QCOMPARE(done->alarms().size(), 1);
    // To-dos have no revision or custom properties in vCalendar files.
    QCOMPARE(done->revision(), 0);
    QVERIFY(done->nonYAXCustomProperty("X-OTHER").isNull());
    QCOMPARE(done->organizer().email(), QStringLiteral("owner@example.com"));

    const QSharedPointer<Todo> open = calendar->todo(QStringLiteral("t2"));
    QVERIFY(open);
    QVERIFY(!open->isCompleted());
    QVERIFY(!open->allDay());
    // A due time alone does not invent a start for a to-do, unlike an event, where the missing
    // side is copied from the other.
    QVERIFY(!open->hasStartDate());
    QCOMPARE(open->dtDue(), utc(1999, 1, 5, 10));
}

void VCalFormatIncidencesTest::relations()
{
    // The child comes first: the calendar links it once its parent arrives.
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    VCalFormat format;
    QVERIFY(format.fromRawString(calendar,
        calendarText("BEGIN:VTODO\nUID:child\nRELATED-TO:parent\nEND:VTODO\n"
                     "BEGIN:VEVENT\nUID:other\nRELATED-TO:parent\nDTSTART:19990101T100000Z\nEND:VEVENT\n"
                     "BEGIN:VTODO\nUID:parent\nEND:VTODO\n")));
    QCOMPARE(calendar->todo(QStringLiteral("child"))->relatedTo(), QStringLiteral("parent"));
    const auto linked = calendar->relations(QStringLiteral("parent"));
    // The parent collects relations across types: one to-do and one event. Neither import order
    // nor kind may drop one of them.
    QCOMPARE(linked.size(), 2);
    QVERIFY(linked.contains(calendar->todo(QStringLiteral("child"))));
    QVERIFY(linked.contains(calendar->event(QStringLiteral("other"))));
}

TEMPORA_TEST_MAIN_TZ(VCalFormatIncidencesTest, "UTC")

#include "tst_vcalformat_incidences.moc"
