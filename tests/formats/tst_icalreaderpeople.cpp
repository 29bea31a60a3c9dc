// The iCalendar reader of organizers, attendees, attachments, alarms,
// conferences and recurrence rules, from properties that libical parses.

#include "formats/ical/icalconverter_p.h"

#include "common/icaltesting.h"
#include "common/logcapture.h"
#include "common/testmain.h"

#include <tempora/event.h>
#include <tempora/icaltimezonecache.h>
#include <tempora/recurrencerule.h>

#include <QTest>

using namespace Tempora;

// Parses short iCalendar snippets with libical and compares what ICalConverter makes of them with
// expected values. Single property lines go through parsedProperty to the converter's static
// property readers; whatever depends on a surrounding component goes through readEvent, and
// readAlarm nests its lines one level deeper. Slots with a _data partner run once for each row of
// its table, fetching the columns by name, so names and types must agree in both. The class holds
// no data, so each test parses its own input and can run alone.
class ICalReaderPeopleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void organizer_data();
    void organizer();
    void attendeeParameters_data();
    void attendeeParameters();
    void attendeeCustomParameters();
    void attendeeWithoutValidAddressDropped();
    void attachments();
    void alarmActions();
    void alarmWithoutAction();
    void audioAlarmWithInlineData();
    void alarmTriggers_data();
    void alarmTriggers();
    void alarmEnabledFlag_data();
    void alarmEnabledFlag();
    void alarmLocationRadius();
    void conferences();
    void rules_data();
    void rules();
};

namespace {

// Takes one line without a line end, unlike the bodies given to readEvent. The returned pointer
// owns the property, so callers keep it in a named variable for as long as the raw pointer from
// get() is in use.
IcalPropertyPtr parsedProperty(const QByteArray &line)
{
    return IcalPropertyPtr(icalproperty_new_from_string(line.constData()));
}

// Reads a VEVENT with a fixed UID and a start at 09:00 UTC on 5 March 2024, so the body must not
// bring its own UID or DTSTART. The component, converter and cache all end with this function, and
// callers work with the event after that.
QSharedPointer<Event> readEvent(const QByteArray &body)
{
    // The body is pasted directly before END:VEVENT, so its last line must end in CRLF. Without
    // it, a final TRIGGER:PT0S would run together with the end marker into one line.
    const QByteArray text = "BEGIN:VEVENT\r\nUID:1\r\nDTSTART:20240305T090000Z\r\n" + body + "END:VEVENT\r\n";
    IcalComponentPtr component(icalcomponent_new_from_string(text.constData()));
    ICalConverter converter(nullptr);
    ICalTimeZoneCache cache;
    return converter.eventFromComponent(component.get(), &cache);
}

// Gives the event's first alarm, or null if the reader made none. The local handle on the event
// ends here, so tests that need the event as well as its alarms call readEvent themselves.
QSharedPointer<Alarm> readAlarm(const QByteArray &body)
{
    const QSharedPointer<Event> event = readEvent("BEGIN:VALARM\r\n" + body + "END:VALARM\r\n");
    // Calling first() on an empty list is not allowed in Qt, so the empty case is answered with a
    // null pointer that a test can check.
    return event->alarms().isEmpty() ? QSharedPointer<Alarm>() : event->alarms().first();
}

} // namespace

// The address must come out the same whether the mailto prefix is upper case, lower case or
// absent. A missing CN gives an empty name.
void ICalReaderPeopleTest::organizer_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<Person>("expected");
    const QString address = QStringLiteral("org@example.com");
    QTest::newRow("upper-case prefix") << QByteArray("ORGANIZER;CN=A B:MAILTO:org@example.com")
                                       << Person(QStringLiteral("A B"), address);
    QTest::newRow("lower-case prefix") << QByteArray("ORGANIZER:mailto:org@example.com") << Person(QString(), address);
    // The name holds a comma, which would separate two parameter values if it were not quoted. The
    // quotes themselves are not part of the expected name.
    QTest::newRow("no prefix") << QByteArray("ORGANIZER;CN=\"Ünal, Ö\":org@example.com")
                               << Person(QStringLiteral("Ünal, Ö"), address);
}

void ICalReaderPeopleTest::organizer()
{
    QFETCH(QByteArray, line);
    QFETCH(Person, expected);
    IcalPropertyPtr organizer = parsedProperty(line);
    QCOMPARE(ICalConverter::organizerFromProperty(organizer.get()), expected);
}

// The enum values travel as int, a type Qt's meta-type system knows without registration;
// attendeeParameters casts the results the same way before comparing.
void ICalReaderPeopleTest::attendeeParameters_data()
{
    QTest::addColumn<QByteArray>("parameters");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("cuType");
    QTest::addColumn<bool>("rsvp");
    // Without parameters the reader has to supply the defaults itself: needs action, required
    // participant, individual, no reply requested.
    QTest::newRow("none") << QByteArray() << int(Attendee::NeedsAction) << int(Attendee::ReqParticipant)
                          << int(Attendee::Individual) << false;
    QTest::newRow("chair, accepted, room")
        << QByteArray(";PARTSTAT=ACCEPTED;ROLE=CHAIR;CUTYPE=ROOM;RSVP=TRUE") << int(Attendee::Accepted)
        << int(Attendee::Chair) << int(Attendee::Room) << true;
    QTest::newRow("in process spelled as the standard does")
        << QByteArray(";PARTSTAT=IN-PROCESS;ROLE=OPT-PARTICIPANT;CUTYPE=GROUP") << int(Attendee::InProcess)
        << int(Attendee::OptParticipant) << int(Attendee::Group) << false;
    // Values the reader does not map are treated differently by parameter: PARTSTAT and ROLE fall
    // back to the defaults of the row above named none, but CUTYPE becomes Unknown, not
    // Individual.
    QTest::newRow("unknown values") << QByteArray(";PARTSTAT=FAILED;ROLE=X-WATCHER;CUTYPE=X-ROBOT;RSVP=FALSE")
                                    << int(Attendee::NeedsAction) << int(Attendee::ReqParticipant)
                                    << int(Attendee::Unknown) << false;
    QTest::newRow("declined non-participant resource")
        << QByteArray(";PARTSTAT=DECLINED;ROLE=NON-PARTICIPANT;CUTYPE=RESOURCE") << int(Attendee::Declined)
        << int(Attendee::NonParticipant) << int(Attendee::Resource) << false;
}

void ICalReaderPeopleTest::attendeeParameters()
{
    QFETCH(QByteArray, parameters);
    QFETCH(int, status);
    QFETCH(int, role);
    QFETCH(int, cuType);
    QFETCH(bool, rsvp);
    // The parameters are spliced in right after CN=Ann, so a row must be empty or begin with a
    // semicolon. The row ";PARTSTAT=IN-PROCESS" and so on gives
    // "ATTENDEE;CN=Ann;PARTSTAT=IN-PROCESS" and so on.
    IcalPropertyPtr line = parsedProperty("ATTENDEE;CN=Ann" + parameters + ":MAILTO:ann@example.com");
    const Attendee attendee = ICalConverter::attendeeFromProperty(line.get());
    QCOMPARE(attendee.name(), QStringLiteral("Ann"));
    QCOMPARE(attendee.email(), QStringLiteral("ann@example.com"));
    QCOMPARE(int(attendee.status()), status);
    QCOMPARE(int(attendee.role()), role);
    QCOMPARE(int(attendee.cuType()), cuType);
    QCOMPARE(attendee.RSVP(), rsvp);
}

void ICalReaderPeopleTest::attendeeCustomParameters()
{
    // The delegation addresses contain a colon, which outside quotes would end the parameters and
    // start the property's value.
    IcalPropertyPtr line = parsedProperty("ATTENDEE;X-UID=u1;X-Seat=12;DELEGATED-TO=\"mailto:d@example.com\";"
                                          "DELEGATED-FROM=\"mailto:f@example.com\":mailto:ann@example.com");
    const Attendee attendee = ICalConverter::attendeeFromProperty(line.get());
    QCOMPARE(attendee.uid(), QStringLiteral("u1"));
    // Comparing the whole map also shows that X-UID, which became the uid, is not kept a second
    // time as a custom parameter, and that the name X-Seat is turned to upper case. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    QCOMPARE(attendee.customProperties().customProperties(),
        (QMap<QByteArray, QString> { { "X-SEAT", QStringLiteral("12") } }));
    // Delegate and delegator keep their mailto prefix, unlike the attendee's own address, from
    // which it is removed.
    QCOMPARE(attendee.delegate(), QStringLiteral("mailto:d@example.com"));
    QCOMPARE(attendee.delegator(), QStringLiteral("mailto:f@example.com"));
}

// An address the reader does not accept, here one at a host name without a dot, yields a null
// attendee even though a CN is present.
void ICalReaderPeopleTest::attendeeWithoutValidAddressDropped()
{
    IcalPropertyPtr line = parsedProperty("ATTENDEE;CN=Nobody:mailto:nobody@localhost");
    QVERIFY(ICalConverter::attendeeFromProperty(line.get()).isNull());
    // Two attendee lines go in and one attendee comes out: the null result is not added to the
    // event, and it does not stop the line after it from being read.
    const QSharedPointer<Event> event
        = readEvent("ATTENDEE:mailto:nobody@localhost\r\nATTENDEE:mailto:ann@example.com\r\n");
    QCOMPARE(event->attendeeCount(), 1);
}

void ICalReaderPeopleTest::attachments()
{
    // Three extension parameters steer the result: X-LABEL gives the label,
    // X-CONTENT-DISPOSITION=INLINE the inline flag and X-MERIDO-TYPE=Local the local flag.
    IcalPropertyPtr uri = parsedProperty("ATTACH;FMTTYPE=application/pdf;X-LABEL=Agenda;X-CONTENT-DISPOSITION=INLINE;"
                                         "X-MERIDO-TYPE=Local:https://example.com/a.pdf");
    const Attachment fromUri = ICalConverter::attachmentFromProperty(uri.get());
    QVERIFY(fromUri.isUri());
    QCOMPARE(fromUri.uri(), QStringLiteral("https://example.com/a.pdf"));
    QCOMPARE(fromUri.mimeType(), QStringLiteral("application/pdf"));
    QCOMPARE(fromUri.label(), QStringLiteral("Agenda"));
    QVERIFY(fromUri.showInline());
    QVERIFY(fromUri.isLocal());

    IcalPropertyPtr inlined
        = parsedProperty("ATTACH;VALUE=BINARY;ENCODING=BASE64;FMTTYPE=text/plain;FILENAME=h.txt:SGVsbG8=");
    const Attachment fromData = ICalConverter::attachmentFromProperty(inlined.get());
    QVERIFY(fromData.isBinary());
    // The attachment keeps the data in its base64 form and decodes on request: data() gives the 8
    // characters as they stood in the text, decodedData() the 5 bytes of Hello.
    QCOMPARE(fromData.data(), QByteArray("SGVsbG8="));
    QCOMPARE(fromData.decodedData(), QByteArray("Hello"));
    // This line has no X-LABEL, so the label is taken from FILENAME.
    QCOMPARE(fromData.label(), QStringLiteral("h.txt"));
}

// Puts one alarm of each action into a single event and checks them by position, so the reader
// must also keep the order of the text.
void ICalReaderPeopleTest::alarmActions()
{
    const QSharedPointer<Event> event
        = readEvent("BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Go\r\n"
                    "TRIGGER:-PT5M\r\nEND:VALARM\r\n"
                    "BEGIN:VALARM\r\nACTION:PROCEDURE\r\nATTACH:file:///bin/echo\r\n"
                    "DESCRIPTION:hello\r\nTRIGGER:PT0S\r\nEND:VALARM\r\n"
                    "BEGIN:VALARM\r\nACTION:EMAIL\r\nATTENDEE;CN=Ann:MAILTO:ann@example.com\r\n"
                    "SUMMARY:Subject\r\nDESCRIPTION:Body\r\nATTACH:file:///tmp/a\r\n"
                    "TRIGGER:PT0S\r\nEND:VALARM\r\n"
                    "BEGIN:VALARM\r\nACTION:AUDIO\r\nATTACH:file:///bell.ogg\r\n"
                    "TRIGGER:PT0S\r\nREPEAT:3\r\nDURATION:PT10M\r\nEND:VALARM\r\n");
    const QVector<QSharedPointer<Alarm>> alarms = event->alarms();
    QCOMPARE(alarms.size(), 4);
    QCOMPARE(alarms.at(0)->type(), Alarm::Display);
    QCOMPARE(alarms.at(0)->text(), QStringLiteral("Go"));
    QCOMPARE(alarms.at(1)->type(), Alarm::Procedure);
    QCOMPARE(alarms.at(1)->programFile(), QStringLiteral("file:///bin/echo"));
    // What DESCRIPTION means depends on the action: the text of a display alarm, the arguments of
    // a procedure, the body of an e-mail.
    QCOMPARE(alarms.at(1)->programArguments(), QStringLiteral("hello"));
    QCOMPARE(alarms.at(2)->type(), Alarm::Email);
    QCOMPARE(alarms.at(2)->mailAddresses(),
        QVector<Person> { Person(QStringLiteral("Ann"), QStringLiteral("ann@example.com")) });
    QCOMPARE(alarms.at(2)->mailSubject(), QStringLiteral("Subject"));
    QCOMPARE(alarms.at(2)->mailText(), QStringLiteral("Body"));
    QCOMPARE(alarms.at(2)->mailAttachments(), QStringList { QStringLiteral("file:///tmp/a") });
    QCOMPARE(alarms.at(3)->type(), Alarm::Audio);
    QCOMPARE(alarms.at(3)->audioFile(), QStringLiteral("file:///bell.ogg"));
    QCOMPARE(alarms.at(3)->repeatCount(), 3);
    // DURATION is the pause between repetitions and becomes the snooze time: PT10M is 10 * 60 =
    // 600 seconds.
    QCOMPARE(alarms.at(3)->snoozeTime(), Duration(600, Duration::Seconds));
    // None of the four carries an enabled flag, so an alarm without one has to count as enabled.
    for (const QSharedPointer<Alarm> &alarm : alarms) {
        QVERIFY(alarm->enabled());
    }
}

void ICalReaderPeopleTest::alarmWithoutAction()
{
    // The capture must exist before readAlarm runs, because the message is written while the alarm
    // is being read.
    LogCapture log;
    const QSharedPointer<Alarm> alarm = readAlarm("DESCRIPTION:text\r\nTRIGGER:PT0S\r\n");
    QVERIFY(alarm);
    QCOMPARE(alarm->type(), Alarm::Display);
    QVERIFY(log.contains(QtDebugMsg, QStringLiteral("Unknown type of alarm, using default")));
}

// Sound data inside the text is not taken over: the alarm keeps its audio type but has no file,
// and a debug message says why.
void ICalReaderPeopleTest::audioAlarmWithInlineData()
{
    LogCapture log;
    const QSharedPointer<Alarm> alarm
        = readAlarm("ACTION:AUDIO\r\nATTACH;VALUE=BINARY;ENCODING=BASE64:SGVsbG8=\r\nTRIGGER:PT0S\r\n");
    QCOMPARE(alarm->type(), Alarm::Audio);
    QVERIFY(alarm->audioFile().isEmpty());
    QVERIFY(log.contains(QtDebugMsg, QStringLiteral("Alarm attachments currently only support URIs,")));
}

void ICalReaderPeopleTest::alarmTriggers_data()
{
    QTest::addColumn<QByteArray>("trigger");
    QTest::addColumn<bool>("hasTime");
    QTest::addColumn<bool>("hasEndOffset");
    QTest::addColumn<Duration>("offset");
    // RELATED=END makes the offset count from the event's end, and the minus sign puts it before:
    // -PT15M is -15 * 60 = -900 seconds.
    QTest::newRow("before the end") << QByteArray("TRIGGER;RELATED=END:-PT15M") << false << true
                                    << Duration(-900, Duration::Seconds);
    // A duration in whole days is expected in days, not as 86400 seconds.
    QTest::newRow("after the start") << QByteArray("TRIGGER;RELATED=START:P1D") << false << false
                                     << Duration(1, Duration::Days);
    // An absolute trigger has no offset; the empty Duration just fills the column, and
    // alarmTriggers does not compare it.
    QTest::newRow("absolute") << QByteArray("TRIGGER;VALUE=DATE-TIME:20240305T080000Z") << true << false << Duration();
}

void ICalReaderPeopleTest::alarmTriggers()
{
    QFETCH(QByteArray, trigger);
    QFETCH(bool, hasTime);
    QFETCH(bool, hasEndOffset);
    QFETCH(Duration, offset);
    const QSharedPointer<Alarm> alarm = readAlarm("ACTION:DISPLAY\r\n" + trigger + "\r\n");
    QCOMPARE(alarm->hasTime(), hasTime);
    QCOMPARE(alarm->hasEndOffset(), hasEndOffset);
    if (hasTime) {
        QCOMPARE(alarm->time(), QDateTime(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC));
    } else {
        // hasEndOffset was compared just above, so it is known to be right when it picks which of
        // the two offsets to check.
        QCOMPARE(hasEndOffset ? alarm->endOffset() : alarm->startOffset(), offset);
    }
}

void ICalReaderPeopleTest::alarmEnabledFlag_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("FALSE") << QByteArray("FALSE") << false;
    // Only the exact spelling FALSE among these rows switches the alarm off; the same word in
    // lower case leaves it enabled.
    QTest::newRow("lower case") << QByteArray("false") << true;
    QTest::newRow("TRUE") << QByteArray("TRUE") << true;
}

void ICalReaderPeopleTest::alarmEnabledFlag()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, enabled);
    const QSharedPointer<Alarm> alarm
        = readAlarm("ACTION:DISPLAY\r\nTRIGGER:PT0S\r\nX-YAX-VESPER-ENABLED:" + value + "\r\n");
    QCOMPARE(alarm->enabled(), enabled);
}

void ICalReaderPeopleTest::alarmLocationRadius()
{
    const QSharedPointer<Alarm> alarm = readAlarm("ACTION:DISPLAY\r\nTRIGGER:PT0S\r\nX-LOCATION-RADIUS:200\r\n");
    QVERIFY(alarm->hasLocationRadius());
    QCOMPARE(alarm->locationRadius(), 200);
    // An alarm without the property must report that it has no radius.
    QVERIFY(!readAlarm("ACTION:DISPLAY\r\nTRIGGER:PT0S\r\n")->hasLocationRadius());
}

void ICalReaderPeopleTest::conferences()
{
    // The first colon outside quotes starts the value, so the address itself may contain colons,
    // and its query is not mistaken for a parameter. The comma in FEATURE separates two list
    // entries.
    IcalPropertyPtr full = parsedProperty(
        "CONFERENCE;VALUE=URI;FEATURE=AUDIO,VIDEO;LABEL=Daily call;LANGUAGE=en:https://meet.example.com/r?id=1");
    const Conference conference = ICalConverter::conferenceFromProperty(full.get());
    QCOMPARE(conference.uri(), QUrl(QStringLiteral("https://meet.example.com/r?id=1")));
    QCOMPARE(conference.features(), (QStringList { QStringLiteral("AUDIO"), QStringLiteral("VIDEO") }));
    QCOMPARE(conference.label(), QStringLiteral("Daily call"));
    QCOMPARE(conference.language(), QStringLiteral("en"));
    IcalPropertyPtr bare = parsedProperty("CONFERENCE;VALUE=URI:tel:+1-555-0100");
    // Without FEATURE the list is not empty but holds one empty string, so code that asks whether
    // features were given cannot rely on isEmpty().
    QCOMPARE(ICalConverter::conferenceFromProperty(bare.get()).features(), QStringList { QString() });
    QCOMPARE(readEvent("CONFERENCE;VALUE=URI:tel:1\r\nCONFERENCE;VALUE=URI:tel:2\r\n")->conferences().size(), 2);
}

// The duration column follows the rule class: a positive number is a count, -1 means endless and 0
// means that an end date applies. Week days run from 1 for Monday to 7 for Sunday.
void ICalReaderPeopleTest::rules_data()
{
    QTest::addColumn<QByteArray>("rule");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("weekStart");
    QTest::addColumn<QList<RecurrenceRule::WDayPos>>("days");
    // A WDayPos is a position followed by a week day. Plain MO has position 0 and stands for every
    // Monday, while -1FR counts from the end and becomes (-1, 5).
    QTest::newRow("count, week start Sunday")
        << QByteArray("FREQ=WEEKLY;COUNT=5;WKST=SU;BYDAY=MO,-1FR") << int(RecurrenceRule::PeriodWeekly) << 5 << 7
        << QList<RecurrenceRule::WDayPos> { RecurrenceRule::WDayPos(0, 1), RecurrenceRule::WDayPos(-1, 5) };
    // With neither COUNT nor UNTIL the duration is -1, and with no WKST the week starts on Monday.
    QTest::newRow("endless") << QByteArray("FREQ=DAILY") << int(RecurrenceRule::PeriodDaily) << -1 << 1
                             << QList<RecurrenceRule::WDayPos>();
    QTest::newRow("until") << QByteArray("FREQ=MONTHLY;UNTIL=20250101T000000Z;BYDAY=2TU")
                           << int(RecurrenceRule::PeriodMonthly) << 0 << 1
                           << QList<RecurrenceRule::WDayPos> { RecurrenceRule::WDayPos(2, 2) };
}

void ICalReaderPeopleTest::rules()
{
    QFETCH(QByteArray, rule);
    QFETCH(int, period);
    QFETCH(int, duration);
    QFETCH(int, weekStart);
    QFETCH(QList<RecurrenceRule::WDayPos>, days);
    // The rule is read as part of an event, not as a lone property, because its start must equal
    // the event's start, which is checked below.
    const QSharedPointer<Event> event = readEvent("RRULE:" + rule + "\r\n");
    QCOMPARE(event->recurrence()->rRules().size(), 1);
    const RecurrenceRule *read = event->recurrence()->rRules().first();
    QCOMPARE(int(read->recurrenceType()), period);
    QCOMPARE(read->duration(), duration);
    QCOMPARE(int(read->weekStart()), weekStart);
    QCOMPARE(read->byDays(), days);
    QCOMPARE(read->startDt(), event->dtStart());
    // Of the rows, the one with UNTIL has duration 0, so the end date is compared for that row
    // alone.
    if (duration == 0) {
        QCOMPARE(read->endDt(), QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC));
    }
}

// Berlin time differs from UTC, so a UTC value wrongly taken as local time, such as the 08:00
// trigger in alarmTriggers, would fail its comparison.
TEMPORA_TEST_MAIN_TZ(ICalReaderPeopleTest, "Europe/Berlin")

#include "tst_icalreaderpeople.moc"
