// The iCalendar writer of organizers, attendees, attachments, alarms and
// conferences, checked on libical's printed text.

#include "formats/ical/icalconverter_p.h"

#include "common/icaltesting.h"
#include "common/logcapture.h"
#include "common/recordingobserver.h"
#include "common/testmain.h"

#include <tempora/alarm.h>
#include <tempora/attachment.h>
#include <tempora/attendee.h>
#include <tempora/conference.h>
#include <tempora/event.h>
#include <tempora/person.h>

#include <QTest>

using namespace Tempora;

// QTest::addColumn and QFETCH need a type known to Qt's meta-type system, and the two alarm tables
// hold their alarms by shared pointer.
Q_DECLARE_METATYPE(QSharedPointer<Tempora::Alarm>)

class ICalWriterPeopleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls a slot ending in _data to fill the table and then runs the slot of the same
    // name once per row. The _data slot is no test itself, so the two names must stay in step.
    void organizer_data();
    void organizer();
    void attendee_data();
    void attendee();
    void attendeeWithoutAddress();
    void lineBreaksInAddresses();
    void attachment_data();
    void attachment();
    void alarmTypes_data();
    void alarmTypes();
    void alarmTriggers_data();
    void alarmTriggers();
    void alarmCustomProperties();
    void alarmWritingNotifiesParent();
    void conference_data();
    void conference();
};

namespace {

QString propertyText(icalproperty *property)
{
    // Takes over the property, so a test can pass the converter's fresh result straight in without
    // leaking it. The text is made before the owner frees the property at return. For an organizer
    // without an address the caller expects an empty string from here.
    IcalPropertyPtr owned(property);
    return icalPropertyText(owned.get());
}

// The VALARM's lines between its BEGIN and END.
QStringList alarmLines(const QSharedPointer<Alarm> &alarm)
{
    ICalConverter converter(nullptr);
    // The component is owned here and freed at return; the lines are strings of their own by then.
    IcalComponentPtr component(converter.alarmToComponent(alarm));
    QStringList lines = icalComponentLines(component.get());
    // Both removals need a non-empty list, so the component must print at least its BEGIN and END.
    // The rest stays in printed order, and tests that compare the whole list therefore check the
    // order of properties too.
    lines.removeFirst();
    lines.removeLast();
    return lines;
}

} // namespace

// Each expected text serves two checks in organizer(): the property made on its own and the
// ORGANIZER line of a whole event. An empty text means that no line is written.
void ICalWriterPeopleTest::organizer_data()
{
    QTest::addColumn<Person>("person");
    QTest::addColumn<QString>("expected");

    QTest::newRow("name and address") << Person(QStringLiteral("A B"), QStringLiteral("ab@example.com"))
                                      << QStringLiteral("ORGANIZER;CN=A B:MAILTO:ab@example.com");
    QTest::newRow("address only") << Person(QString(), QStringLiteral("ab@example.com"))
                                  << QStringLiteral("ORGANIZER:MAILTO:ab@example.com");
    // A comma separates parameter values in iCalendar, so a name that holds one has to be quoted.
    // The plain name in the first row goes without quotes.
    QTest::newRow("name with a comma") << Person(QStringLiteral("B, A"), QStringLiteral("ab@example.com"))
                                       << QStringLiteral("ORGANIZER;CN=\"B, A\":MAILTO:ab@example.com");
    // A name alone does not make an organizer: without an address nothing is written, and the name
    // is dropped with it.
    QTest::newRow("name without address") << Person(QStringLiteral("A B"), QString()) << QString();
}

void ICalWriterPeopleTest::organizer()
{
    QFETCH(Person, person);
    QFETCH(QString, expected);

    ICalConverter converter(nullptr);
    QCOMPARE(propertyText(converter.organizerToProperty(person)), expected);

    // The same person now goes through the conversion of a complete event, which must give the
    // same line as the direct call above.
    QSharedPointer<Event> event(new Event);
    event->setOrganizer(person);
    IcalComponentPtr component(converter.toComponent(event, iTIPRequest, nullptr));
    // No organizer has to compare as an empty list. A list holding one empty string has size 1 and
    // would not match a component without the property.
    QCOMPARE(
        icalPropertyTexts(component.get(), "ORGANIZER"), expected.isEmpty() ? QStringList() : QStringList { expected });
}

// The expected texts are compared whole, so they fix the order of the parameters as well as their
// values: CN, RSVP, PARTSTAT, ROLE, CUTYPE, then X-UID.
void ICalWriterPeopleTest::attendee_data()
{
    QTest::addColumn<Attendee>("attendee");
    QTest::addColumn<QString>("expected");

    const QString address = QStringLiteral("a@example.com");
    // The end of the line for rows where nothing follows X-UID. The last two rows put more
    // parameters between X-UID and the address, so they spell out their own ending.
    const QString uid = QStringLiteral(";X-UID=u1:mailto:a@example.com");
    // The uid is fixed to u1 because an attendee without one gets a made-up value, which no
    // expected text could name.
    auto make = [&](bool rsvp, Attendee::PartStat status, Attendee::Role role, Attendee::CuType cuType) {
        Attendee attendee(QStringLiteral("Ann"), address, rsvp, status, role, QStringLiteral("u1"));
        attendee.setCuType(cuType);
        return attendee;
    };
    const QString prefix = QStringLiteral("ATTENDEE;CN=Ann;");

    QTest::newRow("defaults") << make(false, Attendee::NeedsAction, Attendee::ReqParticipant, Attendee::Individual)
                              << prefix
            + QStringLiteral("RSVP=FALSE;PARTSTAT=NEEDS-ACTION;ROLE=REQ-PARTICIPANT;"
                             "CUTYPE=INDIVIDUAL")
            + uid;
    QTest::newRow("accepted chair group") << make(true, Attendee::Accepted, Attendee::Chair,
        Attendee::Group) << prefix + QStringLiteral("RSVP=TRUE;PARTSTAT=ACCEPTED;ROLE=CHAIR;CUTYPE=GROUP") + uid;
    QTest::newRow("declined optional resource")
        << make(false, Attendee::Declined, Attendee::OptParticipant, Attendee::Resource)
        << prefix + QStringLiteral("RSVP=FALSE;PARTSTAT=DECLINED;ROLE=OPT-PARTICIPANT;CUTYPE=RESOURCE") + uid;
    QTest::newRow("tentative non-participant room")
        << make(false, Attendee::Tentative, Attendee::NonParticipant, Attendee::Room)
        << prefix + QStringLiteral("RSVP=FALSE;PARTSTAT=TENTATIVE;ROLE=NON-PARTICIPANT;CUTYPE=ROOM") + uid;
    QTest::newRow("delegated unknown") << make(false, Attendee::Delegated, Attendee::ReqParticipant, Attendee::Unknown)
                                       << prefix
            + QStringLiteral("RSVP=FALSE;PARTSTAT=DELEGATED;ROLE=REQ-PARTICIPANT;"
                             "CUTYPE=UNKNOWN")
            + uid;
    QTest::newRow("completed") << make(false, Attendee::Completed, Attendee::ReqParticipant, Attendee::Individual)
                               << prefix
            + QStringLiteral("RSVP=FALSE;PARTSTAT=COMPLETED;ROLE=REQ-PARTICIPANT;"
                             "CUTYPE=INDIVIDUAL")
            + uid;
    QTest::newRow("in process") << make(false, Attendee::InProcess, Attendee::ReqParticipant, Attendee::Individual)
                                << prefix
            + QStringLiteral("RSVP=FALSE;PARTSTAT=IN-PROCESS;ROLE=REQ-PARTICIPANT;"
                             "CUTYPE=INDIVIDUAL")
            + uid;
    // None has no text of its own and is written as NEEDS-ACTION, so this row expects exactly what
    // the defaults row does. The two values can't be told apart in the output.
    QTest::newRow("status none") << make(false, Attendee::None, Attendee::ReqParticipant, Attendee::Individual)
                                 << prefix
            + QStringLiteral("RSVP=FALSE;PARTSTAT=NEEDS-ACTION;ROLE=REQ-PARTICIPANT;"
                             "CUTYPE=INDIVIDUAL")
            + uid;
    // The calendar-user type is the one enumeration whose type holds values beyond its enumerators.
    QTest::newRow("calendar-user type outside the enumeration")
        << make(false, Attendee::NeedsAction, Attendee::ReqParticipant, Attendee::CuType(6))
        << prefix + QStringLiteral("RSVP=FALSE;PARTSTAT=NEEDS-ACTION;ROLE=REQ-PARTICIPANT;CUTYPE=INDIVIDUAL") + uid;

    // Delegate and delegator are set with their mailto: prefix already in place and are written as
    // given. The quotes are needed because a parameter value with a colon must be quoted;
    // otherwise the colon would end the parameters.
    Attendee delegation = make(false, Attendee::Delegated, Attendee::ReqParticipant, Attendee::Individual);
    delegation.setDelegate(QStringLiteral("mailto:b@example.com"));
    delegation.setDelegator(QStringLiteral("mailto:c@example.com"));
    QTest::newRow("delegation") << delegation
                                << prefix
            + QStringLiteral("RSVP=FALSE;PARTSTAT=DELEGATED;ROLE=REQ-PARTICIPANT;"
                             "CUTYPE=INDIVIDUAL;X-UID=u1;"
                             "DELEGATED-TO=\"mailto:b@example.com\";"
                             "DELEGATED-FROM=\"mailto:c@example.com\":mailto:a@example.com");
    // A null name leaves out the CN parameter altogether instead of writing an empty one, so the
    // shared prefix with CN=Ann can't be used here. The attendee's own X-OWN property follows
    // X-UID as a further parameter.
    Attendee nameless(QString(), address, false, Attendee::NeedsAction, Attendee::ReqParticipant, QStringLiteral("u1"));
    nameless.setCustomProperty("X-OWN", QStringLiteral("kept"));
    QTest::newRow("no name, own properties as X parameters")
        << nameless
        << QStringLiteral("ATTENDEE;RSVP=FALSE;PARTSTAT=NEEDS-ACTION;ROLE=REQ-PARTICIPANT;CUTYPE=INDIVIDUAL;X-UID=u1;"
                          "X-OWN=kept:mailto:a@example.com");
}

// Checks the property on its own. That attendees also reach the component of an event is checked
// in attendeeWithoutAddress().
void ICalWriterPeopleTest::attendee()
{
    QFETCH(Attendee, attendee);
    QFETCH(QString, expected);

    ICalConverter converter(nullptr);
    QCOMPARE(propertyText(converter.attendeeToProperty(attendee)), expected);
}

void ICalWriterPeopleTest::attendeeWithoutAddress()
{
    ICalConverter converter(nullptr);
    // The result must be a null pointer, not a property with an empty value, so there is nothing
    // to free here.
    QVERIFY(!converter.attendeeToProperty(Attendee(QStringLiteral("Ann"), QString())));

    // An attendee without uid gets one made up, and it is written.
    const QString text
        = propertyText(converter.attendeeToProperty(Attendee(QString(), QStringLiteral("a@example.com"))));
    // The made-up uid is not known in advance, so only the presence of the parameter can be
    // checked. On failure the whole line is printed.
    QVERIFY2(text.contains(QStringLiteral(";X-UID=")), qPrintable(text));

    QSharedPointer<Event> event(new Event);
    event->addAttendee(Attendee(QStringLiteral("Ann"), QStringLiteral("a@example.com")));
    event->addAttendee(Attendee(QStringLiteral("Bob"), QStringLiteral("b@example.com")));
    IcalComponentPtr component(converter.toComponent(event, iTIPRequest, nullptr));
    // Each attendee gets a line of its own; the count is enough here because the rows of
    // attendee_data() check the text.
    QCOMPARE(icalPropertyTexts(component.get(), "ATTENDEE").size(), 2);
}

// libical prints addresses and URIs as they stand: a line break would start
// a property of the sender's choosing, so line breaks are removed.
void ICalWriterPeopleTest::lineBreaksInAddresses()
{
    ICalConverter converter(nullptr);
    // The part after the line break is a complete ATTACH line. If CR and LF reached the output,
    // the printed text would hold two properties where one was asked for.
    const QString hostile = QStringLiteral("a@example.com\r\nATTACH:file:///etc/passwd");
    // Only the line breaks go: the characters on both sides are joined, and "ATTACH:" stays as
    // harmless text within the address. Comparing the whole text shows that nothing else is lost.
    QCOMPARE(propertyText(converter.organizerToProperty(Person(QString(), hostile))),
        QStringLiteral("ORGANIZER:MAILTO:a@example.comATTACH:file:///etc/passwd"));
    const QString attendee = propertyText(converter.attendeeToProperty(
        Attendee(QString(), hostile, false, Attendee::NeedsAction, Attendee::ReqParticipant, QStringLiteral("u"))));
    // The parameters in front of the address are covered by attendee_data(), so only the end of
    // the line is compared.
    QVERIFY2(attendee.endsWith(QStringLiteral(":mailto:a@example.comATTACH:file:///etc/passwd")), qPrintable(attendee));
    // A lone LF has to go as well, not just the pair of CR and LF: "/\nX-EVIL:1" becomes
    // "/X-EVIL:1".
    QCOMPARE(propertyText(converter.attachmentToProperty(Attachment(QStringLiteral("https://a.example/\nX-EVIL:1")))),
        QStringLiteral("ATTACH:https://a.example/X-EVIL:1"));

    // An email alarm writes addresses and attachment paths inside the VALARM, so the same rule is
    // checked there for its recipients and its files.
    QSharedPointer<Alarm> alarm(new Alarm(nullptr));
    alarm->setEmailAlarm(QString(), QString(), { Person(QString(), hostile) }, { QStringLiteral("/tmp/a\nX-EVIL:1") });
    const QStringList lines = alarmLines(alarm);
    QVERIFY2(lines.contains(QStringLiteral("ATTENDEE:MAILTO:a@example.comATTACH:file:///etc/passwd")),
        qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY2(lines.contains(QStringLiteral("ATTACH:/tmp/aX-EVIL:1")), qPrintable(lines.join(QLatin1Char('|'))));
}

void ICalWriterPeopleTest::attachment_data()
{
    QTest::addColumn<Attachment>("attachment");
    QTest::addColumn<QString>("expected");

    QTest::newRow("uri") << Attachment(QStringLiteral("https://example.com/a.pdf"))
                         << QStringLiteral("ATTACH:https://example.com/a.pdf");
    // Every optional setting turns into a parameter, in the order type, disposition, label, local.
    // The label keeps its space without quotes.
    Attachment labelled(QStringLiteral("file:///home/a/notes.txt"), QStringLiteral("text/plain"));
    labelled.setLabel(QStringLiteral("My notes"));
    labelled.setShowInline(true);
    labelled.setLocal(true);
    QTest::newRow("uri with every parameter")
        << labelled
        << QStringLiteral("ATTACH;FMTTYPE=text/plain;X-CONTENT-DISPOSITION=inline;X-LABEL=My notes;"
                          "X-MERIDO-TYPE=local:file:///home/a/notes.txt");
    // The byte array passed to the constructor is taken as base64 already and printed unchanged;
    // setDecodedData() further down takes raw bytes instead.
    QTest::newRow("inline") << Attachment(QByteArray("aGVsbG8="), QStringLiteral("text/plain"))
                            << QStringLiteral("ATTACH;VALUE=BINARY;FMTTYPE=text/plain;ENCODING=BASE64:aGVsbG8=");
    // Line breaks inside the base64 text are taken out, so "aGVs\r\nbG8=\n" is written as one run.
    // Without a MIME type there is no FMTTYPE parameter.
    QTest::newRow("inline with line breaks")
        << Attachment(QByteArray("aGVs\r\nbG8=\n")) << QStringLiteral("ATTACH;VALUE=BINARY;ENCODING=BASE64:aGVsbG8=");
    Attachment decoded;
    // Raw bytes are encoded on the way: 11 bytes make four groups of three, the last one short by
    // a byte, hence 16 characters with one "=" at the end.
    decoded.setDecodedData(QByteArray("hello world"));
    QTest::newRow("inline from bytes") << decoded
                                       << QStringLiteral("ATTACH;VALUE=BINARY;ENCODING=BASE64:aGVsbG8gd29ybGQ=");
}

void ICalWriterPeopleTest::attachment()
{
    QFETCH(Attachment, attachment);
    QFETCH(QString, expected);

    ICalConverter converter(nullptr);
    QCOMPARE(propertyText(converter.attachmentToProperty(attachment)), expected);
}

void ICalWriterPeopleTest::alarmTypes_data()
{
    QTest::addColumn<QSharedPointer<Alarm>>("alarm");
    QTest::addColumn<QStringList>("expected");

    // The text of the offset that make() gives every alarm: -900 seconds are 15 minutes before the
    // start.
    const QString trigger = QStringLiteral("TRIGGER:-PT15M");
    // make() never enables the alarm, so each row ends with FALSE. The line is written for
    // disabled alarms too, not left out.
    const QString disabled = QStringLiteral("X-YAX-VESPER-ENABLED:FALSE");
    // The parameter is a plain function pointer, so a row can pass only a lambda without captures.
    // The lambda chooses the type; the offset is the same for all rows, which leaves the type as
    // the one thing that differs.
    auto make = [](void (*setUp)(Alarm &)) {
        QSharedPointer<Alarm> alarm(new Alarm(nullptr));
        setUp(*alarm);
        alarm->setStartOffset(Duration(-900, Duration::Seconds));
        return alarm;
    };

    QTest::newRow("display") << make([](Alarm &a) {
        a.setDisplayAlarm(QStringLiteral("Wake up"));
    }) << QStringList { QStringLiteral("DESCRIPTION:Wake up"), QStringLiteral("ACTION:DISPLAY"), trigger, disabled };
    // A display alarm keeps its DESCRIPTION line even when the text is null, while a procedure
    // alarm without arguments, two rows down, has none.
    QTest::newRow("display without text")
        << make([](Alarm &a) { a.setDisplayAlarm(QString()); })
        << QStringList { QStringLiteral("DESCRIPTION:"), QStringLiteral("ACTION:DISPLAY"), trigger, disabled };
    QTest::newRow("procedure") << make(
        [](Alarm &a) { a.setProcedureAlarm(QStringLiteral("/usr/bin/notify"), QStringLiteral("-u now")); })
                               << QStringList { QStringLiteral("ATTACH:/usr/bin/notify"),
                                      QStringLiteral("DESCRIPTION:-u now"), QStringLiteral("ACTION:PROCEDURE"), trigger,
                                      disabled };
    QTest::newRow("procedure without arguments")
        << make([](Alarm &a) { a.setProcedureAlarm(QStringLiteral("/usr/bin/notify")); })
        << QStringList { QStringLiteral("ATTACH:/usr/bin/notify"), QStringLiteral("ACTION:PROCEDURE"), trigger,
               disabled };
    // Three recipients give two ATTENDEE lines, because the one without an address is skipped.
    // Recipients are written with the name at most, without the RSVP, PARTSTAT and other
    // parameters of an event's attendee.
    QTest::newRow("email") << make([](Alarm &a) {
        a.setEmailAlarm(QStringLiteral("Subject"), QStringLiteral("Text"),
            { Person(QStringLiteral("Ann"), QStringLiteral("ann@example.com")),
                Person(QStringLiteral("Nobody"), QString()), Person(QString(), QStringLiteral("bob@example.com")) },
            { QStringLiteral("/tmp/agenda.pdf") });
    })
                           << QStringList { QStringLiteral("ATTENDEE;CN=Ann:MAILTO:ann@example.com"),
                                  QStringLiteral("ATTENDEE:MAILTO:bob@example.com"), QStringLiteral("SUMMARY:Subject"),
                                  QStringLiteral("DESCRIPTION:Text"), QStringLiteral("ATTACH:/tmp/agenda.pdf"),
                                  QStringLiteral("ACTION:EMAIL"), trigger, disabled };
    // Subject and text are written even when empty, but with no recipients and no files there is
    // neither an ATTENDEE nor an ATTACH line.
    QTest::newRow("email with empty texts") << make([](Alarm &a) { a.setEmailAlarm(QString(), QString(), {}); })
                                            << QStringList { QStringLiteral("SUMMARY:"), QStringLiteral("DESCRIPTION:"),
                                                   QStringLiteral("ACTION:EMAIL"), trigger, disabled };
    QTest::newRow("audio") << make([](Alarm &a) { a.setAudioAlarm(QStringLiteral("/usr/share/sounds/bell.ogg")); })
                           << QStringList { QStringLiteral("ATTACH:/usr/share/sounds/bell.ogg"),
                                  QStringLiteral("ACTION:AUDIO"), trigger, disabled };
    QTest::newRow("audio without file") << make([](Alarm &a) { a.setAudioAlarm(); })
                                        << QStringList { QStringLiteral("ACTION:AUDIO"), trigger, disabled };
    // An alarm whose type was never set is still written, with an empty ACTION and its trigger.
    // This is the one row for which alarmTypes() expects the debug message.
    QTest::newRow("invalid") << make([](Alarm &) {}) << QStringList { QStringLiteral("ACTION:"), trigger, disabled };
}

void ICalWriterPeopleTest::alarmTypes()
{
    QFETCH(QSharedPointer<Alarm>, alarm);
    QFETCH(QStringList, expected);

    // Must exist before the alarm is converted, since the message is logged during the conversion.
    LogCapture log;
    QCOMPARE(alarmLines(alarm), expected);
    // Works in both directions: an invalid alarm has to log the message, and an alarm of any other
    // type must not.
    QCOMPARE(log.contains(QtDebugMsg, QStringLiteral("Unknown type of alarm")), alarm->type() == Alarm::Invalid);
}

void ICalWriterPeopleTest::alarmTriggers_data()
{
    QTest::addColumn<QSharedPointer<Alarm>>("alarm");
    QTest::addColumn<QStringList>("expected");

    // Unlike make() in alarmTypes_data(), this enables the alarm and leaves the trigger to the
    // row, so the expected lists end with TRUE.
    auto display = []() {
        QSharedPointer<Alarm> alarm(new Alarm(nullptr));
        alarm->setDisplayAlarm(QStringLiteral("x"));
        alarm->setEnabled(true);
        return alarm;
    };
    const QStringList head = { QStringLiteral("DESCRIPTION:x"), QStringLiteral("ACTION:DISPLAY") };
    const QString enabled = QStringLiteral("X-YAX-VESPER-ENABLED:TRUE");

    QSharedPointer<Alarm> before = display();
    before->setStartOffset(Duration(-900, Duration::Seconds));
    QTest::newRow("before the start") << before << head + QStringList { QStringLiteral("TRIGGER:-PT15M"), enabled };
    QSharedPointer<Alarm> beforeEnd = display();
    // An offset from the end needs RELATED=END, because a trigger without that parameter counts
    // from the start.
    beforeEnd->setEndOffset(Duration(-900, Duration::Seconds));
    QTest::newRow("before the end") << beforeEnd
                                    << head + QStringList { QStringLiteral("TRIGGER;RELATED=END:-PT15M"), enabled };
    QSharedPointer<Alarm> daysBefore = display();
    // A duration in days stays in days: -P2D, not 48 hours. The two differ when the clocks change
    // in between.
    daysBefore->setStartOffset(Duration(-2, Duration::Days));
    QTest::newRow("days before") << daysBefore << head + QStringList { QStringLiteral("TRIGGER:-P2D"), enabled };
    QSharedPointer<Alarm> fixed = display();
    // 09:00 in Berlin on 5 March is UTC+1 and so becomes 08:00 UTC. VALUE=DATE-TIME is needed
    // because a trigger holds a duration by default.
    fixed->setTime(QDateTime(QDate(2024, 3, 5), QTime(9, 0), QTimeZone("Europe/Berlin")));
    QTest::newRow("fixed time in a zone")
        << fixed << head + QStringList { QStringLiteral("TRIGGER;VALUE=DATE-TIME:20240305T080000Z"), enabled };
    QSharedPointer<Alarm> repeating = display();
    // A zero offset is a real trigger at the start itself and is written as PT0S. The repeat count
    // and the 300 seconds between repeats add REPEAT:3 and DURATION:PT5M after it.
    repeating->setStartOffset(Duration(0, Duration::Seconds));
    repeating->setRepeatCount(3);
    repeating->setSnoozeTime(Duration(300, Duration::Seconds));
    QTest::newRow("repeating") << repeating
                               << head
            + QStringList { QStringLiteral("TRIGGER:PT0S"), QStringLiteral("REPEAT:3"), QStringLiteral("DURATION:PT5M"),
                  enabled };
    // The snooze time is set but the repeat count is not. DURATION has a meaning only together
    // with REPEAT, so neither of them is written.
    QSharedPointer<Alarm> once = display();
    once->setStartOffset(Duration(0, Duration::Seconds));
    once->setSnoozeTime(Duration(300, Duration::Seconds));
    QTest::newRow("repeat count 0") << once << head + QStringList { QStringLiteral("TRIGGER:PT0S"), enabled };
}

// The lists are compared whole, so a stray REPEAT or DURATION line fails a row just as a missing
// one does.
void ICalWriterPeopleTest::alarmTriggers()
{
    QFETCH(QSharedPointer<Alarm>, alarm);
    QFETCH(QStringList, expected);
    QCOMPARE(alarmLines(alarm), expected);
}

void ICalWriterPeopleTest::alarmCustomProperties()
{
    QSharedPointer<Alarm> alarm(new Alarm(nullptr));
    alarm->setDisplayAlarm(QStringLiteral("x"));
    alarm->setEnabled(false);
    // The third argument holds the parameters as text; they are printed between the name and the
    // value, as in "X-FOO;X-P=1:foo".
    alarm->setNonYAXCustomProperty("X-FOO", QStringLiteral("foo"), QStringLiteral("X-P=1"));
    alarm->setCustomProperty("VOLATILE-APP", "KEY", QStringLiteral("kept in memory"));
    // Writing changes the alarm: the enabled state is stored in it as a custom property, so the
    // check on the next line holds only after this call. The first three lines, description,
    // action and trigger, are skipped below.
    const QStringList lines = alarmLines(alarm);
    QCOMPARE(alarm->customProperty("VESPER", "ENABLED"), QStringLiteral("FALSE"));
    // Volatile properties stay in memory; the others keep their parameters.
    QCOMPARE(
        lines.mid(3), QStringList({ QStringLiteral("X-FOO;X-P=1:foo"), QStringLiteral("X-YAX-VESPER-ENABLED:FALSE") }));

    // The FALSE stored by the first write must not win over the new state: the next write replaces
    // it, in the output and in the alarm.
    alarm->setEnabled(true);
    QVERIFY(alarmLines(alarm).contains(QStringLiteral("X-YAX-VESPER-ENABLED:TRUE")));
    QCOMPARE(alarm->customProperty("VESPER", "ENABLED"), QStringLiteral("TRUE"));
}

// The alarm's new custom property reaches the parent incidence's observers
// as one change per alarm when it is set; a second write changes nothing.
void ICalWriterPeopleTest::alarmWritingNotifiesParent()
{
    QSharedPointer<Event> event(new Event);
    event->newAlarm()->setDisplayAlarm(QStringLiteral("one"));
    event->newAlarm()->setAudioAlarm();
    // Only the first alarm is enabled, so the two stored values differ and a mix-up between the
    // alarms would show.
    event->alarms().first()->setEnabled(true);
    // Created after the event is complete, so that it records just the changes made by writing and
    // not those from adding the alarms.
    RecordingObserver observer(event.data());
    ICalConverter converter(nullptr);
    IcalComponentPtr component(converter.toComponent(event, iTIPPublish, nullptr));
    QCOMPARE(icalcomponent_count_components(component.get(), ICAL_VALARM_COMPONENT), 2);
    // Two alarms, two changes, including the alarm that was enabled beforehand: setEnabled() alone
    // does not store the property.
    QCOMPARE(observer.sequence(), QStringLiteral("()()"));
    QCOMPARE(event->alarms().at(0)->customProperty("VESPER", "ENABLED"), QStringLiteral("TRUE"));
    QCOMPARE(event->alarms().at(1)->customProperty("VESPER", "ENABLED"), QStringLiteral("FALSE"));
    // The first component is freed when the new one takes its place. The stored values already
    // match, so the recorded sequence stays as it was.
    component.reset(converter.toComponent(event, iTIPPublish, nullptr));
    QCOMPARE(observer.sequence(), QStringLiteral("()()"));
}

void ICalWriterPeopleTest::conference_data()
{
    QTest::addColumn<Conference>("conference");
    QTest::addColumn<QString>("expected");

    Conference full(QUrl(QStringLiteral("https://meet.example.com/room?id=1")), QStringLiteral("Daily call"),
        { QStringLiteral("AUDIO"), QStringLiteral("VIDEO") }, QStringLiteral("en"));
    // A conference's own properties are left out, whereas those of an attendee become parameters.
    full.setCustomProperty("X-OWN", QStringLiteral("not written"));
    // Several features are joined by commas into one quoted value; a single feature, as in the
    // next row, stands without quotes.
    QTest::newRow("features and label")
        << full
        << QStringLiteral("CONFERENCE;VALUE=URI;FEATURE=\"AUDIO,VIDEO\";LABEL=Daily call;LANGUAGE=en:"
                          "https://meet.example.com/room?id=1");
    QTest::newRow("one feature") << Conference(
        QUrl(QStringLiteral("tel:+1-555-0100")), QStringLiteral("Dial in"), { QStringLiteral("PHONE") })
                                 << QStringLiteral("CONFERENCE;VALUE=URI;FEATURE=PHONE;LABEL=Dial in:tel:+1-555-0100");
    // FEATURE and LABEL are written even when empty, as a pair of quotes, but an unset language
    // leaves out its parameter.
    QTest::newRow("no features, no label") << Conference(QUrl(QStringLiteral("https://meet.example.com/x")),
        QString()) << QStringLiteral("CONFERENCE;VALUE=URI;FEATURE=\"\";LABEL=\"\":https://meet.example.com/x");
}

void ICalWriterPeopleTest::conference()
{
    QFETCH(Conference, conference);
    QFETCH(QString, expected);

    ICalConverter converter(nullptr);
    QCOMPARE(propertyText(converter.conferenceToProperty(conference)), expected);
}

// The test process runs in Berlin time. The fixed alarm time names its zone itself, so its
// expected UTC value does not depend on this setting.
TEMPORA_TEST_MAIN_TZ(ICalWriterPeopleTest, "Europe/Berlin")

#include "tst_icalwriterpeople.moc"
