// Real-world shapes of iCalendar text read into a calendar: texts in the
// manner of Outlook and of Google and Apple calendars with their extension
// properties, both line ends, folded lines and UTF-8 characters split by a
// fold. What was read writes back to text that reads to the same.

#include "formats/ical/icalconverter_p.h"

#include "common/icaltesting.h"
#include "common/testmain.h"

#include <tempora/event.h>
#include <tempora/icaltimezonecache.h>
#include <tempora/memorycalendar.h>
#include <tempora/todo.h>

#include <QTest>


using namespace Tempora;

// Runs whole calendar texts through the converter in both directions. The helper filled parses a
// text into a memory calendar, and written turns a calendar's incidences back into text with a
// fixed header and order, so two results can be compared as strings. Some tests inspect what was
// read, while others chain the helpers to show that a second pass changes nothing. The two large
// texts are constants shared by several tests, so an edit to one of them affects each test that
// reads it.
class ICalReaderShapesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outlook();
    void googleAndApple();
    void lineEndsAndFolds_data();
    void lineEndsAndFolds();
    void stableThroughWriting_data();
    void stableThroughWriting();
    void writingUnchangedCalendarChangesNothing();
};

namespace {

// The zone has a Windows name and is defined in the text itself, with the last Sundays of March
// and October as its changes. The events quote that name while the definition does not, and both
// must be matched. A doubled backslash before n is C++ spelling for the iCalendar escape of a line
// break.
const QByteArray Outlook = "BEGIN:VCALENDAR\r\n"
                           "PRODID:-//Microsoft Corporation//Outlook 16.0 MIMEDIR//EN\r\n"
                           "VERSION:2.0\r\n"
                           "METHOD:PUBLISH\r\n"
                           "X-MS-OLK-FORCEINSPECTOROPEN:TRUE\r\n"
                           "BEGIN:VTIMEZONE\r\n"
                           "TZID:W. Europe Standard Time\r\n"
                           "BEGIN:STANDARD\r\n"
                           "DTSTART:16011028T030000\r\n"
                           "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\n"
                           "TZOFFSETFROM:+0200\r\n"
                           "TZOFFSETTO:+0100\r\n"
                           "END:STANDARD\r\n"
                           "BEGIN:DAYLIGHT\r\n"
                           "DTSTART:16010325T020000\r\n"
                           "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\n"
                           "TZOFFSETFROM:+0100\r\n"
                           "TZOFFSETTO:+0200\r\n"
                           "END:DAYLIGHT\r\n"
                           "END:VTIMEZONE\r\n"
                           "BEGIN:VEVENT\r\n"
                           "CLASS:PUBLIC\r\n"
                           "CREATED:20240301T101010Z\r\n"
                           "DESCRIPTION:Agenda:\\n1. Budget\\n2. Plan\\n\r\n"
                           "DTEND;TZID=\"W. Europe Standard Time\":20240305T100000\r\n"
                           "DTSTAMP:20240302T101010Z\r\n"
                           "DTSTART;TZID=\"W. Europe Standard Time\":20240305T090000\r\n"
                           "LAST-MODIFIED:20240302T101010Z\r\n"
                           "LOCATION:Besprechungsraum 1\r\n"
                           "PRIORITY:5\r\n"
                           "SEQUENCE:0\r\n"
                           "SUMMARY;LANGUAGE=de-de:Planung\r\n"
                           "TRANSP:OPAQUE\r\n"
                           "UID:040000008200E00074C5B7101A82E00800000000B0E1E5A5\r\n"
                           "X-ALT-DESC;FMTTYPE=text/html:<html><body><p>Agenda</p></body></html>\r\n"
                           "X-MICROSOFT-CDO-BUSYSTATUS:BUSY\r\n"
                           "X-MICROSOFT-CDO-IMPORTANCE:1\r\n"
                           "X-MICROSOFT-DISALLOW-COUNTER:FALSE\r\n"
                           "X-MS-OLK-CONFTYPE:0\r\n"
                           "BEGIN:VALARM\r\n"
                           "TRIGGER:-PT15M\r\n"
                           "ACTION:DISPLAY\r\n"
                           "DESCRIPTION:Reminder\r\n"
                           "END:VALARM\r\n"
                           "END:VEVENT\r\n"
                           "BEGIN:VEVENT\r\n"
                           "DTSTART;VALUE=DATE:20240308\r\n"
                           "DTEND;VALUE=DATE:20240309\r\n"
                           "SUMMARY:Feiertag\r\n"
                           "UID:outlook-all-day\r\n"
                           "X-MICROSOFT-CDO-ALLDAYEVENT:TRUE\r\n"
                           "END:VEVENT\r\n"
                           "END:VCALENDAR\r\n";

// Folds cut through the attendee's CN and through X-TITLE, so both must be rejoined before
// parameters are split. UNTIL is in UTC: 07:59:59 on 2 April is 09:59:59 in Berlin, where summer
// time began on 31 March, so the 09:00 meeting that day still belongs to the series. The Tuesdays
// are thus 5, 12, 19 and 26 March and 2 April, of which EXDATE takes out the 19th.
const QByteArray Google = "BEGIN:VCALENDAR\r\n"
                          "PRODID:-//Google Inc//Google Calendar 70.9054//EN\r\n"
                          "VERSION:2.0\r\n"
                          "CALSCALE:GREGORIAN\r\n"
                          "METHOD:PUBLISH\r\n"
                          "X-WR-CALNAME:Team\r\n"
                          "X-WR-TIMEZONE:Europe/Berlin\r\n"
                          "BEGIN:VEVENT\r\n"
                          "DTSTART;TZID=Europe/Berlin:20240305T090000\r\n"
                          "DTEND;TZID=Europe/Berlin:20240305T100000\r\n"
                          "RRULE:FREQ=WEEKLY;BYDAY=TU;UNTIL=20240402T075959Z\r\n"
                          "EXDATE;TZID=Europe/Berlin:20240319T090000\r\n"
                          "DTSTAMP:20240301T120000Z\r\n"
                          "ORGANIZER;CN=Team:mailto:team@example.com\r\n"
                          "UID:7kukuqrfedlm2f9t0vr42b0q5c@google.com\r\n"
                          "ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=REQ-PARTICIPANT;PARTSTAT=ACCEPTED;CN=ann@exa\r\n"
                          " mple.com;X-NUM-GUESTS=0:mailto:ann@example.com\r\n"
                          "X-GOOGLE-CONFERENCE:https://meet.example.com/abc-defg-hij\r\n"
                          "X-APPLE-TRAVEL-ADVISORY-BEHAVIOR:AUTOMATIC\r\n"
                          "X-APPLE-STRUCTURED-LOCATION;VALUE=URI;X-APPLE-RADIUS=70;X-TITLE=\"Alexanderp\r\n"
                          " latz 1, Berlin\":geo:52.52,13.41\r\n"
                          "CREATED:20240201T120000Z\r\n"
                          "DESCRIPTION:Weekly sync\\, bring notes\r\n"
                          "LAST-MODIFIED:20240301T120000Z\r\n"
                          "LOCATION:Alexanderplatz 1\\, Berlin\r\n"
                          "SEQUENCE:1\r\n"
                          "STATUS:CONFIRMED\r\n"
                          "SUMMARY:Sync\r\n"
                          "TRANSP:OPAQUE\r\n"
                          "BEGIN:VALARM\r\n"
                          "ACTION:EMAIL\r\n"
                          "DESCRIPTION:This is an event reminder\r\n"
                          "SUMMARY:Alarm notification\r\n"
                          "ATTENDEE:mailto:ann@example.com\r\n"
                          "TRIGGER:-P0DT0H30M0S\r\n"
                          "END:VALARM\r\n"
                          "END:VEVENT\r\n"
                          "BEGIN:VTODO\r\n"
                          "UID:apple-todo-1\r\n"
                          "DTSTAMP:20240301T120000Z\r\n"
                          "SUMMARY:Buy milk\r\n"
                          "X-APPLE-SORT-ORDER:12\r\n"
                          "STATUS:NEEDS-ACTION\r\n"
                          "END:VTODO\r\n"
                          "END:VCALENDAR\r\n";

// Returns null if the converter reports failure, so tests verify the result before looking into
// it. The parsed component is freed on return; the calendar has to stand without it.
QSharedPointer<MemoryCalendar> filled(const QByteArray &text)
{
    // The calendar itself is in UTC, so a Berlin time found in an event cannot stem from the
    // calendar's zone.
    QSharedPointer<MemoryCalendar> calendar(new MemoryCalendar(QTimeZone::utc()));
    IcalComponentPtr component(icalparser_parse_string(text.constData()));
    ICalConverter converter(nullptr);
    if (!converter.fillCalendar(calendar, component.get(), false, QString())) {
        return {};
    }
    return calendar;
}

// The calendar's incidences written as components inside one VCALENDAR,
// in a fixed order.
QString written(const Calendar &calendar)
{
    IcalComponentPtr shell(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    // Product id and version are fixed, so the header never causes a difference between two
    // written texts. Properties of the calendar itself, such as X-WR-CALNAME, are not added here,
    // so comparing these texts says nothing about them.
    icalcomponent_add_property(shell.get(), icalproperty_new_prodid("-//Example//Shapes//EN"));
    icalcomponent_add_property(shell.get(), icalproperty_new_version("2.0"));
    ICalConverter converter(nullptr);
    QVector<QSharedPointer<Incidence>> incidences = calendar.rawIncidences();
    // Sorting by UID makes the text independent of the order in which the calendar hands out its
    // incidences. This relies on the UIDs within one text being distinct, and it sorts the local
    // list, not the calendar.
    std::sort(incidences.begin(), incidences.end(),
        [](const QSharedPointer<Incidence> &a, const QSharedPointer<Incidence> &b) { return a->uid() < b->uid(); });
    for (const QSharedPointer<Incidence> &incidence : incidences) {
        // Adding a component makes the shell its parent, and it is freed together with the shell,
        // so the raw pointer from toComponent needs no release here.
        icalcomponent_add_component(shell.get(), converter.toComponent(incidence, iTIPPublish, nullptr));
    }
    return icalComponentText(shell.get());
}

} // namespace

void ICalReaderShapesTest::outlook()
{
    const QSharedPointer<MemoryCalendar> calendar = filled(Outlook);
    QVERIFY(calendar);
    const QSharedPointer<Event> meeting
        = calendar->event(QStringLiteral("040000008200E00074C5B7101A82E00800000000B0E1E5A5"));
    QVERIFY(meeting);
    QCOMPARE(meeting->summary(), QStringLiteral("Planung"));
    QCOMPARE(meeting->description(), QStringLiteral("Agenda:\n1. Budget\n2. Plan\n"));
    // 5 March lies before the last Sunday of March, so the standard offset of +0100 applies and
    // 09:00 on the wall clock is 08:00 in UTC.
    QCOMPARE(meeting->dtStart().date(), QDate(2024, 3, 5));
    QCOMPARE(meeting->dtStart().time(), QTime(9, 0));
    // The zone comes from the text's own definition of its Windows name.
    QCOMPARE(meeting->dtStart().toUTC(), QDateTime(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC));
    QCOMPARE(meeting->dtEnd().time(), QTime(10, 0));
    QCOMPARE(meeting->priority(), 5);
    QCOMPARE(meeting->nonYAXCustomProperty("X-MICROSOFT-CDO-BUSYSTATUS"), QStringLiteral("BUSY"));
    QCOMPARE(meeting->nonYAXCustomProperty("X-ALT-DESC"), QStringLiteral("<html><body><p>Agenda</p></body></html>"));
    // Value and parameters of an extension property are kept apart: the value is fetched by name,
    // and the parameters come back as text in the form NAME=value.
    QCOMPARE(meeting->nonYAXCustomPropertyParameters("X-ALT-DESC"), QStringLiteral("FMTTYPE=text/html"));
    QCOMPARE(meeting->alarms().size(), 1);
    // A trigger without RELATED counts from the start, so -PT15M becomes a start offset of -900
    // seconds.
    QCOMPARE(meeting->alarms().first()->startOffset(), Duration(-900, Duration::Seconds));
    // This property stands outside the events in the text and is therefore found on the calendar,
    // not on an event.
    QCOMPARE(calendar->nonYAXCustomProperty("X-MS-OLK-FORCEINSPECTOROPEN"), QStringLiteral("TRUE"));

    const QSharedPointer<Event> holiday = calendar->event(QStringLiteral("outlook-all-day"));
    QVERIFY(holiday->allDay());
    // In iCalendar the DTEND of an all-day event is the first day after it, while dtEnd() names
    // the last day it covers. So 9 March in the text reads as 8 March, and a one-day event starts
    // and ends on the same date.
    QCOMPARE(holiday->dtEnd().date(), QDate(2024, 3, 8));
}

void ICalReaderShapesTest::googleAndApple()
{
    const QSharedPointer<MemoryCalendar> calendar = filled(Google);
    QVERIFY(calendar);
    QCOMPARE(calendar->nonYAXCustomProperty("X-WR-CALNAME"), QStringLiteral("Team"));
    const QSharedPointer<Event> sync = calendar->event(QStringLiteral("7kukuqrfedlm2f9t0vr42b0q5c@google.com"));
    QVERIFY(sync);
    // QDateTime equality compares moments, so this checks for 08:00 UTC and not for the name of
    // the zone.
    QCOMPARE(sync->dtStart(), QDateTime(QDate(2024, 3, 5), QTime(9, 0), QTimeZone("Europe/Berlin")));
    QCOMPARE(sync->location(), QStringLiteral("Alexanderplatz 1, Berlin"));
    QVERIFY(sync->recurs());
    QCOMPARE(sync->recurrence()->exDateTimes().size(), 1);
    // The text of this event has two ATTENDEE lines, but the second stands inside the alarm and is
    // its mail recipient, so it must not be counted here.
    QCOMPARE(sync->attendeeCount(), 1);
    const Attendee ann = sync->attendees().first();
    // The fold after "ann@exa" is undone by dropping the line end and the one space that follows
    // it, which leaves no gap in the name.
    QCOMPARE(ann.name(), QStringLiteral("ann@example.com"));
    QCOMPARE(ann.customProperties().customProperties().value("X-NUM-GUESTS"), QStringLiteral("0"));
    QCOMPARE(
        sync->nonYAXCustomProperty("X-GOOGLE-CONFERENCE"), QStringLiteral("https://meet.example.com/abc-defg-hij"));
    QCOMPARE(sync->nonYAXCustomProperty("X-APPLE-STRUCTURED-LOCATION"), QStringLiteral("geo:52.52,13.41"));
    // The parameters keep the order of the text, joined by semicolons. The quotes around X-TITLE
    // stay, because its value contains a comma that would otherwise split it.
    QCOMPARE(sync->nonYAXCustomPropertyParameters("X-APPLE-STRUCTURED-LOCATION"),
        QStringLiteral("VALUE=URI;X-APPLE-RADIUS=70;X-TITLE=\"Alexanderplatz 1, Berlin\""));
    QCOMPARE(sync->alarms().first()->type(), Alarm::Email);
    // Zero parts of a duration add nothing: -P0DT0H30M0S is -30 * 60 = -1800 seconds.
    QCOMPARE(sync->alarms().first()->startOffset(), Duration(-1800, Duration::Seconds));

    const QSharedPointer<Todo> todo = calendar->todo(QStringLiteral("apple-todo-1"));
    QCOMPARE(todo->nonYAXCustomProperty("X-APPLE-SORT-ORDER"), QStringLiteral("12"));
    QCOMPARE(todo->status(), Incidence::StatusNeedsAction);
}

// One text in three spellings, all of which lineEndsAndFolds expects to read to the same summary
// and description.
void ICalReaderShapesTest::lineEndsAndFolds_data()
{
    QTest::addColumn<QByteArray>("text");
    // Two folds fall inside a character: ü is split as c3 and bc, and the check mark as e2 9c and
    // 93. Lines must therefore be joined as bytes before UTF-8 is decoded. When editing, note that
    // a hex escape in C++ takes in each hex digit that follows, so a letter such as e directly
    // after one would become part of it.
    const QByteArray crlf = "BEGIN:VCALENDAR\r\nPRODID:-//Example//Folds//EN\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\n"
                            "UID:fold-1\r\nDTSTART:20240305T090000Z\r\n"
                            "SUMMARY:Gr\xc3\r\n \xbc\xc3\x9f\r\n e aus K\xc3\xb6ln \xe2\x9c\r\n \x93 fertig\r\n"
                            "DESCRIPTION:A long description that goes on past the line length and is \r\n"
                            " folded\\, twice\\, for good measure\r\n"
                            "END:VEVENT\r\nEND:VCALENDAR\r\n";
    // The other rows are derived from the first, so their content cannot drift apart when the text
    // is edited.
    QByteArray lf = crlf;
    lf.replace("\r\n", "\n");
    QByteArray tabs = lf;
    // A line end followed by a space occurs in this text just at folds, so spaces between words
    // are left alone.
    tabs.replace("\n ", "\n\t");
    QTest::newRow("CRLF") << crlf;
    QTest::newRow("LF") << lf;
    QTest::newRow("folds with tabs") << tabs;
}

void ICalReaderShapesTest::lineEndsAndFolds()
{
    QFETCH(QByteArray, text);
    const QSharedPointer<MemoryCalendar> calendar = filled(text);
    QVERIFY(calendar);
    const QSharedPointer<Event> event = calendar->event(QStringLiteral("fold-1"));
    QVERIFY(event);
    QCOMPARE(event->summary(), QStringLiteral("Grüße aus Köln ✓ fertig"));
    // The first line of the description ends in a space that belongs to the text, while the space
    // opening the next line belongs to the fold. Exactly one must remain between "is" and
    // "folded".
    QCOMPARE(event->description(),
        QStringLiteral("A long description that goes on past the line length and is folded, twice, for good measure"));
}

void ICalReaderShapesTest::stableThroughWriting_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("Outlook") << Outlook;
    QTest::newRow("Google and Apple") << Google;
}

// Read, written, read again and written again: the two texts agree, so
// nothing the first reading kept is lost or changed by the next one.
void ICalReaderShapesTest::stableThroughWriting()
{
    QFETCH(QByteArray, text);
    const QSharedPointer<MemoryCalendar> first = filled(text);
    const QString once = written(*first);
    // The written text is a QString and the parser wants bytes, so it goes back as UTF-8, the
    // encoding of the original texts.
    const QSharedPointer<MemoryCalendar> second = filled(once.toUtf8());
    QVERIFY(second);
    QCOMPARE(written(*second), once);
    // Equal texts alone would not reveal something lost in the first writing, since it would be
    // missing from both. So each incidence of the first reading is also compared with its
    // counterpart, found by UID, from the second.
    for (const QSharedPointer<Incidence> &incidence : first->rawIncidences()) {
        const QSharedPointer<Incidence> again = second->incidence(incidence->uid());
        QVERIFY(again);
        QVERIFY(*again == *incidence);
    }
}

// Writing sets its bookkeeping properties only when their value changes:
// writing a calendar twice gives the same text, and a calendar that stamps
// changes keeps every stamp and stays unmodified.
void ICalReaderShapesTest::writingUnchangedCalendarChangesNothing()
{
    const QSharedPointer<MemoryCalendar> calendar = filled(Google);
    // A precondition for the rest: if the calendar did not stamp changes, unchanged stamps at the
    // end would prove nothing.
    QVERIFY(calendar->updateLastModifiedOnChange());
    const QSharedPointer<Event> sync = calendar->event(QStringLiteral("7kukuqrfedlm2f9t0vr42b0q5c@google.com"));
    // The scheduling id, which differs from the UID, and a further alarm give the writer more to
    // record than the text alone does.
    sync->setSchedulingID(QStringLiteral("scheduling-id"));
    sync->newAlarm()->setDisplayAlarm(QStringLiteral("also"));
    const QString first = written(*calendar);
    // The order matters here. The first writing may still set properties and so count as a change,
    // so the flag is cleared and the stamps are taken after it. From then on, any change comes
    // from the second writing.
    calendar->setModified(false);
    QHash<QString, QDateTime> stamps;
    for (const QSharedPointer<Incidence> &incidence : calendar->rawIncidences()) {
        stamps.insert(incidence->uid(), incidence->lastModified());
    }
    // This comparison is also the second writing itself, whose effects on the calendar are checked
    // below.
    QCOMPARE(written(*calendar), first);
    QVERIFY(!calendar->isModified());
    for (const QSharedPointer<Incidence> &incidence : calendar->rawIncidences()) {
        // A UID without a recorded stamp would yield an invalid date and time here, so an
        // incidence that appeared during writing would not pass with a valid stamp.
        QCOMPARE(incidence->lastModified(), stamps.value(incidence->uid()));
    }
}

// The process runs in Berlin time while the calendars made by filled are in UTC, so mixing up the
// two zones shifts a time by an hour in early March and shows in the checks.
TEMPORA_TEST_MAIN_TZ(ICalReaderShapesTest, "Europe/Berlin")

#include "tst_icalreadershapes.moc"
