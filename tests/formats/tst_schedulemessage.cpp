// The scheduling-message object, the method names and libical's
// classification of a message against its stored counterpart.

#include "formats/ical/icalschedule_p.h"

#include "common/icaltesting.h"
#include "common/testmain.h"

#include <tempora/event.h>
#include <tempora/schedulemessage.h>

#include <QTest>

using namespace Tempora;

Q_DECLARE_METATYPE(iTIPMethod)
Q_DECLARE_METATYPE(ScheduleMessage::Status)

namespace {

// The stored counterpart: sequence 1, stamped 1 March 10:00 UTC.
const char StoredEvent[] = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n"
                           "BEGIN:VEVENT\r\nUID:abc\r\nDTSTAMP:20240301T100000Z\r\nSEQUENCE:1\r\n"
                           "DTSTART:20240305T090000Z\r\nDTEND:20240305T100000Z\r\n"
                           "ORGANIZER:mailto:olga@example.org\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

IcalComponentPtr parsed(const QByteArray &text)
{
    return IcalComponentPtr(icalparser_parse_string(text.constData()));
}

// A message for the stored event's uid; stamp and sequence are whole lines or empty.
QByteArray messageText(const QByteArray &method, const QByteArray &sequence, const QByteArray &stamp,
    const QByteArray &start = "20240305T090000Z")
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Peer//EN\r\nMETHOD:" + method
        + "\r\nBEGIN:VEVENT\r\nUID:abc\r\n" + sequence + stamp + "DTSTART:" + start
        + "\r\nDTEND:20240305T100000Z\r\nORGANIZER:mailto:olga@example.org\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

const QByteArray Sequence0 = "SEQUENCE:0\r\n";
const QByteArray Sequence1 = "SEQUENCE:1\r\n";
const QByteArray Sequence2 = "SEQUENCE:2\r\n";
const QByteArray Later = "DTSTAMP:20240302T100000Z\r\n";
const QByteArray Earlier = "DTSTAMP:20240201T100000Z\r\n";

} // namespace

class ScheduleMessageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void holdsWhatItIsGiven();
    void methodNames_data();
    void methodNames();
    void methodValues();
    void classify_data();
    void classify();
    void classifyAgainstNothing();
    void restrictionViolations_data();
    void restrictionViolations();
};

void ScheduleMessageTest::holdsWhatItIsGiven()
{
    QSharedPointer<Event> event(new Event);
    const ScheduleMessage message(event, iTIPCounter, ScheduleMessage::Obsolete);
    QCOMPARE(message.event(), event.staticCast<IncidenceBase>());
    QCOMPARE(message.method(), iTIPCounter);
    QCOMPARE(message.status(), ScheduleMessage::Obsolete);
    QVERIFY(message.error().isEmpty());
}

void ScheduleMessageTest::methodNames_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("name");

    QTest::newRow("publish") << 0 << QStringLiteral("Publish");
    QTest::newRow("request") << 1 << QStringLiteral("Request");
    QTest::newRow("reply") << 2 << QStringLiteral("Reply");
    QTest::newRow("add") << 3 << QStringLiteral("Add");
    QTest::newRow("cancel") << 4 << QStringLiteral("Cancel");
    QTest::newRow("refresh") << 5 << QStringLiteral("Refresh");
    QTest::newRow("counter") << 6 << QStringLiteral("Counter");
    QTest::newRow("decline counter") << 7 << QStringLiteral("Decline Counter");
    QTest::newRow("unknown") << 8 << QStringLiteral("Unknown");
    QTest::newRow("beyond") << 42 << QStringLiteral("Unknown");
    QTest::newRow("negative") << -1 << QStringLiteral("Unknown");
}

void ScheduleMessageTest::methodNames()
{
    QFETCH(int, method);
    QFETCH(QString, name);
    QCOMPARE(ScheduleMessage::methodName(iTIPMethod(method)), name);
}

void ScheduleMessageTest::methodValues()
{
    for (int method = iTIPPublish; method <= iTIPDeclineCounter; ++method) {
        const icalproperty_method value = ICalSchedule::icalMethod(iTIPMethod(method));
        QCOMPARE(ICalSchedule::methodFromIcal(value), iTIPMethod(method));
    }
    QCOMPARE(ICalSchedule::icalMethod(iTIPDeclineCounter), ICAL_METHOD_DECLINECOUNTER);
    QCOMPARE(ICalSchedule::methodFromIcal(ICAL_METHOD_CREATE), iTIPUnknown);
    QCOMPARE(ICalSchedule::methodFromIcal(ICAL_METHOD_X), iTIPUnknown);
    QCOMPARE(ICalSchedule::methodFromIcal(ICAL_METHOD_NONE), iTIPUnknown);
    QVERIFY(!ICalSchedule::isKnownMethod(iTIPUnknown));
}

void ScheduleMessageTest::classify_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<ScheduleMessage::Status>("status");

    QTest::newRow("publish") << messageText("PUBLISH", Sequence1, Later) << ScheduleMessage::PublishUpdate;
    QTest::newRow("request, same times, later sequence")
        << messageText("REQUEST", Sequence2, Later) << ScheduleMessage::RequestUpdate;
    QTest::newRow("request, same sequence, later stamp")
        << messageText("REQUEST", Sequence1, Later) << ScheduleMessage::RequestUpdate;
    QTest::newRow("request, same sequence, earlier stamp")
        << messageText("REQUEST", Sequence1, Earlier) << ScheduleMessage::Obsolete;
    QTest::newRow("request, lower sequence, earlier stamp")
        << messageText("REQUEST", Sequence0, Earlier) << ScheduleMessage::Obsolete;
    // libical's other classes have no status of their own.
    QTest::newRow("request, lower sequence, later stamp")
        << messageText("REQUEST", Sequence0, Later) << ScheduleMessage::Unknown;
    QTest::newRow("request, moved") << messageText("REQUEST", Sequence2, Later, "20240305T080000Z")
                                    << ScheduleMessage::Unknown;
    QTest::newRow("cancel") << messageText("CANCEL", Sequence1, Later) << ScheduleMessage::Unknown;

    // libical aborts the process on these unless they are kept from it.
    QTest::newRow("request without stamp") << messageText("REQUEST", Sequence2, "") << ScheduleMessage::Unknown;
    QTest::newRow("request, floating stamp")
        << messageText("REQUEST", Sequence2, "DTSTAMP:20240302T100000\r\n") << ScheduleMessage::Unknown;
    QTest::newRow("request, zoned stamp")
        << messageText("REQUEST", Sequence2, "DTSTAMP;TZID=Europe/Berlin:20240302T100000\r\n")
        << ScheduleMessage::Unknown;
    QTest::newRow("publish without stamp") << messageText("PUBLISH", Sequence1, "") << ScheduleMessage::Unknown;
    QTest::newRow("request, unreadable stamp")
        << messageText("REQUEST", Sequence2, "DTSTAMP:tomorrow\r\n") << ScheduleMessage::Unknown;
}

void ScheduleMessageTest::classify()
{
    QFETCH(QByteArray, message);
    QFETCH(ScheduleMessage::Status, status);

    const IcalComponentPtr parsedMessage = parsed(message);
    const IcalComponentPtr stored = parsed(StoredEvent);
    QVERIFY(parsedMessage && stored);
    QCOMPARE(ICalSchedule::classify(parsedMessage.get(), stored.get()), status);
}

void ScheduleMessageTest::classifyAgainstNothing()
{
    // A stored counterpart without DTSTAMP, an empty VCALENDAR, or none.
    const IcalComponentPtr message = parsed(messageText("REQUEST", Sequence1, Later));
    QByteArray unstamped = StoredEvent;
    unstamped.replace("DTSTAMP:20240301T100000Z\r\n", "");
    const IcalComponentPtr stored = parsed(unstamped);
    QCOMPARE(ICalSchedule::classify(message.get(), stored.get()), ScheduleMessage::Unknown);
    const IcalComponentPtr empty(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    QCOMPARE(ICalSchedule::classify(message.get(), empty.get()), ScheduleMessage::Unknown);
    QCOMPARE(ICalSchedule::classify(message.get(), nullptr), ScheduleMessage::Unknown);
    QCOMPARE(ICalSchedule::classify(nullptr, stored.get()), ScheduleMessage::Unknown);
}

void ScheduleMessageTest::restrictionViolations_data()
{
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<QStringList>("violations");

    const QByteArray common = "DTSTAMP:20240302T100000Z\r\nDTSTART:20240305T090000Z\r\nSEQUENCE:0\r\n";
    const QByteArray people = "ORGANIZER:mailto:olga@example.org\r\nATTENDEE:mailto:ann@example.org\r\n";
    QTest::newRow("complete") << "UID:abc\r\nSUMMARY:Planning\r\n" + common + people << QStringList {};
    QTest::newRow("two uids") << "UID:abc\r\nUID:def\r\nSUMMARY:Planning\r\n" + common + people
                              << QStringList { QStringLiteral("Failed iTIP restrictions for UID property. "
                                                              "Expected 1 instances of the property and got 2") };
    QTest::newRow("nobody invited") << "UID:abc\r\nSUMMARY:Planning\r\n" + common
                                    << QStringList { QStringLiteral("Failed iTIP restrictions for ATTENDEE property. "
                                                                    "Expected one or more instances of the property "
                                                                    "and got 0"),
                                           QStringLiteral("Failed iTIP restrictions for ORGANIZER property. "
                                                          "Expected 1 instances of the property and got 0") };
}

void ScheduleMessageTest::restrictionViolations()
{
    QFETCH(QByteArray, properties);
    QFETCH(QStringList, violations);

    const IcalComponentPtr message = parsed("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Peer//EN\r\n"
                                            "METHOD:REQUEST\r\nBEGIN:VEVENT\r\n"
        + properties + "END:VEVENT\r\nEND:VCALENDAR\r\n");
    QCOMPARE(icalrestriction_check(message.get()) != 0, violations.isEmpty());
    QCOMPARE(ICalSchedule::restrictionViolations(message.get()), violations);
}

TEMPORA_TEST_MAIN_TZ(ScheduleMessageTest, "UTC")
#include "tst_schedulemessage.moc"
