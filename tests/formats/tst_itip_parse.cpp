// Parsing iTIP scheduling messages: every method read back, the errors of
// unreadable messages, the classification against a stored calendar, and
// free/busy text with its data-stream form.

#include "common/logcapture.h"
#include "common/testmain.h"

#include <tempora/event.h>
#include <tempora/exception.h>
#include <tempora/freebusy.h>
#include <tempora/icalformat.h>
#include <tempora/journal.h>
#include <tempora/memorycalendar.h>
#include <tempora/recurrence.h>
#include <tempora/schedulemessage.h>
#include <tempora/todo.h>

#include <QTest>

using namespace Tempora;

using CalendarPtr = QSharedPointer<MemoryCalendar>;

// Feeds calendar text to ICalFormat, or to the free/busy stream operators, and checks the message,
// record or exception that comes back. The text comes from createScheduleMessage where both
// directions are tested, and from the string builders below where it must be malformed or oddly
// stamped. Meeting messages from either source carry the uid meeting-1, which ties them to the
// event in calendarWithMeeting and lets them be classified. Test functions share no state, since
// each builds its own format and calendar or streams. The metatype declarations let the enums
// travel as columns of Qt Test tables.
Q_DECLARE_METATYPE(iTIPMethod)
Q_DECLARE_METATYPE(ScheduleMessage::Status)
Q_DECLARE_METATYPE(Exception::ErrorCode)

namespace {

// Fixes the month to March 2024, so a test names just a day and an hour: utcAt(5, 9) is
// 2024-03-05T09:00:00Z. The day must be 1 to 31 and the hour 0 to 23.
QDateTime utcAt(int day, int hour)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, 0), Qt::UTC);
}

// Returns a new event on each call, so a caller can change its copy without touching one that a
// calendar already holds. Uid, summary, times and organizer agree with the text that messageText
// writes.
QSharedPointer<Event> meeting(int revision = 1)
{
    QSharedPointer<Event> event(new Event);
    // Must stay equal to the UID line in messageText. With another uid the parsed message would
    // have no stored counterpart, and the classification tests would get Unknown.
    event->setUid(QStringLiteral("meeting-1"));
    event->setSummary(QStringLiteral("Planning"));
    event->setDtStart(utcAt(5, 9));
    event->setDtEnd(utcAt(5, 10));
    event->setOrganizer(Person(QStringLiteral("Olga"), QStringLiteral("olga@example.org")));
    event->addAttendee(Attendee(QStringLiteral("Ann"), QStringLiteral("ann@example.org")));
    // The revision travels as SEQUENCE in the message text, so it is one of the two values, next
    // to the stamp, that decide whether a message is newer than the stored event.
    event->setRevision(revision);
    return event;
}

// A calendar holding the meeting at revision 1, last changed before now.
CalendarPtr calendarWithMeeting()
{
    CalendarPtr calendar(new MemoryCalendar(QTimeZone::utc()));
    QSharedPointer<Event> stored = meeting();
    // Sets the stored side of the stamp comparison. A message stamped now is a day later than
    // this, and one stamped three days ago is two days earlier.
    stored->setLastModified(QDateTime::currentDateTimeUtc().addDays(-1));
    calendar->addEvent(stored);
    return calendar;
}

// A message for the meeting's uid, with the given lines inside its VEVENT.
QString messageText(const QString &method, const QString &lines)
{
    // The given lines land between UID and DTSTART with nothing added, so each must end in CR LF,
    // or DTSTART would be glued to the last one. An empty string is fine and leaves the event
    // without SEQUENCE and DTSTAMP.
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Peer//EN\r\nMETHOD:") + method
        + QStringLiteral("\r\nBEGIN:VEVENT\r\nUID:meeting-1\r\n") + lines
        + QStringLiteral("DTSTART:20240305T090000Z\r\nDTEND:20240305T100000Z\r\n"
                         "ORGANIZER;CN=Olga:mailto:olga@example.org\r\nSUMMARY:Planning\r\n"
                         "END:VEVENT\r\nEND:VCALENDAR\r\n");
}

// A DTSTAMP line at the given distance from now, in UTC.
QString stampLine(qint64 secondsFromNow)
{
    // The stored event is dated relative to now as well, so the order of the two stamps holds on
    // whatever day the test runs. The quoted Z is literal text and converts nothing: the time has
    // to be in UTC before it is formatted.
    return QStringLiteral("DTSTAMP:")
        + QDateTime::currentDateTimeUtc().addSecs(secondsFromNow).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"))
        + QStringLiteral("\r\n");
}

// The components are pasted in as they are, so each must be complete, from its BEGIN line to the
// CR LF after its END line. Several can be joined in one string.
QString freeBusyText(const QString &components)
{
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Peer//EN\r\nMETHOD:PUBLISH\r\n") + components
        + QStringLiteral("END:VCALENDAR\r\n");
}

// Takes all times as iCalendar text. The busy argument may hold several periods separated by
// commas, each closed by an end time or by a duration such as PT30M. Records built here share the
// uid fb and the same stamp.
QString freeBusyComponent(const QString &start, const QString &end, const QString &busy)
{
    return QStringLiteral("BEGIN:VFREEBUSY\r\nUID:fb\r\nDTSTAMP:20240301T000000Z\r\nDTSTART:") + start
        + QStringLiteral("\r\nDTEND:") + end + QStringLiteral("\r\nFREEBUSY:") + busy
        + QStringLiteral("\r\nEND:VFREEBUSY\r\n");
}

// Busy periods as start/end text, whatever form each period keeps.
QStringList spans(const QVector<Period> &periods)
{
    // A period of 20240304T140000Z/PT30M and one with the end written out both give
    // 2024-03-04T14:00:00Z/2024-03-04T14:30:00Z. The order of the periods is kept, so comparing
    // two lists also checks their order.
    QStringList texts;
    for (const Period &period : periods) {
        texts << period.start().toUTC().toString(Qt::ISODate) + QLatin1Char('/')
                + period.end().toUTC().toString(Qt::ISODate);
    }
    return texts;
}

} // namespace

// Qt Test calls a slot ending in _data before its namesake, which then runs once for each row
// added there. The names must match exactly, and QFETCH finds a column by the name given in
// addColumn.
class ITipParseTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyMethodBothWays_data();
    void everyMethodBothWays();
    void otherTypesBothWays();
    void zonedRecurrenceBothWays();
    void unreadable_data();
    void unreadable();
    void unknownMethod();
    void classification_data();
    void classification();
    void classifiedOnceStored();
    void storedTodoAndJournal();
    void stampsOfEveryKindSurvive_data();
    void stampsOfEveryKindSurvive();
    void restrictionViolations();
    void freeBusyMerged();
    void freeBusyOfManyComponents();
    void freeBusyAbsent_data();
    void freeBusyAbsent();
    void freeBusyStream();
    void freeBusyStreamNothing();
};

void ITipParseTest::everyMethodBothWays_data()
{
    QTest::addColumn<iTIPMethod>("method");
    // Walks the enum by its integer values, so a method placed between the two ends gets a row
    // without a change here. The row is named by the method's own iTIP name, which shows up in the
    // test report.
    for (int method = iTIPPublish; method <= iTIPDeclineCounter; ++method) {
        QTest::newRow(qPrintable(ScheduleMessage::methodName(iTIPMethod(method)))) << iTIPMethod(method);
    }
}

void ITipParseTest::everyMethodBothWays()
{
    QFETCH(iTIPMethod, method);

    LogCapture log;
    ICalFormat format;
    // Revision 3 differs from the default of meeting(), so the check at the end shows that the
    // number came through the text.
    const QString text = format.createScheduleMessage(meeting(3), method);
    // The calendar is left empty, which makes Unknown the expected status for each method,
    // whatever revision and stamp the message has.
    const CalendarPtr calendar(new MemoryCalendar(QTimeZone::utc()));
    const QSharedPointer<ScheduleMessage> message = format.parseScheduleMessage(calendar, text);
    QVERIFY(message);
    // Some methods forbid properties that the whole event carries.
    if (format.exception()) {
        // A message and an exception can come back together: a broken restriction is reported but
        // does not stop the parse. An exception with another code fails the row.
        QCOMPARE(format.exception()->code(), Exception::MessageRestrictionViolation);
    }
    QCOMPARE(message->method(), method);
    // Nothing stored to compare with.
    QCOMPARE(message->status(), ScheduleMessage::Unknown);
    QVERIFY(message->error().isEmpty());
    // The message holds its incidence by the base type. The cast gives null if the text came back
    // as something other than an event, and the check after it stops the test before the pointer
    // is used.
    const QSharedPointer<Event> event = message->event().dynamicCast<Event>();
    QVERIFY(event);
    QCOMPARE(event->uid(), QStringLiteral("meeting-1"));
    QCOMPARE(event->summary(), QStringLiteral("Planning"));
    QCOMPARE(event->dtStart(), utcAt(5, 9));
    QCOMPARE(event->dtEnd(), utcAt(5, 10));
    QCOMPARE(event->revision(), 3);
}

void ITipParseTest::otherTypesBothWays()
{
    QSharedPointer<Todo> todo(new Todo);
    todo->setUid(QStringLiteral("todo-1"));
    todo->setDtDue(utcAt(6, 17));
    QSharedPointer<Journal> journal(new Journal);
    journal->setUid(QStringLiteral("journal-1"));
    journal->setDtStart(utcAt(6, 8));
    // The record covers 1 to 8 March, and the single busy hour on 5 March lies inside that range.
    QSharedPointer<FreeBusy> freeBusy(new FreeBusy(utcAt(1, 0), utcAt(8, 0)));
    freeBusy->setUid(QStringLiteral("fb-1"));
    freeBusy->addPeriod(utcAt(5, 9), utcAt(5, 10));

    LogCapture log;
    ICalFormat format;
    const CalendarPtr calendar(new MemoryCalendar(QTimeZone::utc()));
    // The element type is spelled out so that the three different pointers convert to the common
    // base. The checks in the loop then compare type and uid with the object that was sent, with
    // no case for each type.
    for (const QSharedPointer<IncidenceBase> &incidence :
        QVector<QSharedPointer<IncidenceBase>> { todo, journal, freeBusy }) {
        // Each object is written and read back in one expression. The calendar stays empty
        // throughout, so nothing stored can supply what the text left out.
        const QSharedPointer<ScheduleMessage> message
            = format.parseScheduleMessage(calendar, format.createScheduleMessage(incidence, iTIPPublish));
        QVERIFY(message);
        QCOMPARE(message->event()->type(), incidence->type());
        QCOMPARE(message->event()->uid(), incidence->uid());
        QCOMPARE(message->method(), iTIPPublish);
    }
}

void ITipParseTest::zonedRecurrenceBothWays()
{
    const QTimeZone berlin("Europe/Berlin");
    QSharedPointer<Event> weekly = meeting();
    // Nine o'clock in Berlin is 08:00 UTC on 5 March, but 07:00 UTC from 31 March 2024, when
    // summer time starts. A weekly series keeps its local hour over that change only if the zone
    // itself travels in the message.
    weekly->setDtStart(QDateTime(QDate(2024, 3, 5), QTime(9, 0), berlin));
    weekly->setDtEnd(QDateTime(QDate(2024, 3, 5), QTime(10, 0), berlin));
    weekly->recurrence()->setWeekly(1);
    weekly->recurrence()->setDuration(10);

    LogCapture log;
    ICalFormat format;
    // The receiving calendar is in UTC, so the Berlin zone found below can only have come from the
    // message text.
    const QSharedPointer<ScheduleMessage> message = format.parseScheduleMessage(
        QSharedPointer<MemoryCalendar>::create(QTimeZone::utc()), format.createScheduleMessage(weekly, iTIPRequest));
    QVERIFY(message);
    const QSharedPointer<Event> event = message->event().dynamicCast<Event>();
    QVERIFY(event);
    QCOMPARE(event->dtStart(), weekly->dtStart());
    // Equality of QDateTime compares instants, so 08:00 UTC would pass the check before this one.
    // The zone id needs a check of its own.
    QCOMPARE(event->dtStart().timeZone().id(), QByteArray("Europe/Berlin"));
    QVERIFY(event->recurs());
    QCOMPARE(event->recurrence()->duration(), 10);
}

void ITipParseTest::unreadable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Exception::ErrorCode>("code");

    QTest::newRow("empty") << QString() << Exception::EmptyMessageText;
    QTest::newRow("not iCalendar") << QStringLiteral("Hello, world") << Exception::UnparsableMessage;
    // The event is there, so METHOD is the part whose absence gives this error.
    QTest::newRow("no METHOD") << QStringLiteral(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:a\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
                               << Exception::MessageWithoutMethod;
    QTest::newRow("no incidence") << QStringLiteral(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nMETHOD:REQUEST\r\nEND:VCALENDAR\r\n")
                                  << Exception::MessageWithoutIncidence;
    // An alarm is a component, but not one that a message can be about. It ends in the same error
    // as the row before, which has no component at all.
    QTest::newRow("only an alarm") << QStringLiteral("BEGIN:VCALENDAR\r\nMETHOD:REQUEST\r\nBEGIN:VALARM\r\n"
                                                     "ACTION:DISPLAY\r\nEND:VALARM\r\nEND:VCALENDAR\r\n")
                                   << Exception::MessageWithoutIncidence;
}

void ITipParseTest::unreadable()
{
    QFETCH(QString, text);
    QFETCH(Exception::ErrorCode, code);

    LogCapture log;
    ICalFormat format;
    const CalendarPtr calendar = calendarWithMeeting();
    // Null is how an unreadable message shows itself; the reason is then read from the format's
    // exception.
    QVERIFY(!format.parseScheduleMessage(calendar, text));
    QVERIFY(format.exception());
    QCOMPARE(format.exception()->code(), code);
    // Both rows with this code also leave a debug line, the empty calendar as well as the one
    // holding just an alarm.
    if (code == Exception::MessageWithoutIncidence) {
        QVERIFY(log.contains(QtDebugMsg, QStringLiteral("object is not a freebusy, event, todo or journal")));
    }
    // The next parse starts without the old error.
    QVERIFY(format.parseScheduleMessage(calendar, format.createScheduleMessage(meeting(), iTIPRequest)));
    // A request for the plain meeting breaks no restriction, so an exception here could only be
    // left over from the failed parse before it.
    QVERIFY(!format.exception());
}

void ITipParseTest::unknownMethod()
{
    LogCapture log;
    ICalFormat format;
    const QSharedPointer<ScheduleMessage> message
        = format.parseScheduleMessage(calendarWithMeeting(), messageText(QStringLiteral("CREATE"), stampLine(0)));
    QVERIFY(message);
    // A METHOD that is present but not known still yields a message, marked iTIPUnknown. That
    // differs from a missing METHOD, which gives null and MessageWithoutMethod.
    QCOMPARE(message->method(), iTIPUnknown);
    QVERIFY(log.contains(QtDebugMsg, QStringLiteral("Unknown method")));
}

void ITipParseTest::classification_data()
{
    // Method and lines are plain text because messageText pastes them into the message. Rows can
    // therefore combine a sequence and a stamp freely, or leave the stamp out.
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<ScheduleMessage::Status>("status");

    // The stored meeting has sequence 1 and was stamped a day ago.
    QTest::newRow("publish") << QStringLiteral("PUBLISH") << QStringLiteral("SEQUENCE:1\r\n") + stampLine(0)
                             << ScheduleMessage::PublishUpdate;
    // Newer on both counts: sequence 2 against the stored 1, and a stamp of now against one from
    // yesterday.
    QTest::newRow("updated request") << QStringLiteral("REQUEST") << QStringLiteral("SEQUENCE:2\r\n") + stampLine(0)
                                     << ScheduleMessage::RequestUpdate;
    // The sequences are equal, so the stamp decides. Three days back, at 86400 seconds a day, is
    // two days before the stored stamp, and the request counts as obsolete.
    QTest::newRow("request stamped before the stored one")
        << QStringLiteral("REQUEST") << QStringLiteral("SEQUENCE:1\r\n") + stampLine(-3 * 86400)
        << ScheduleMessage::Obsolete;
    QTest::newRow("older request") << QStringLiteral("REQUEST")
                                   << QStringLiteral("SEQUENCE:0\r\n") + stampLine(-3 * 86400)
                                   << ScheduleMessage::Obsolete;
    // The higher sequence alone is not enough. Without a DTSTAMP there is nothing to set against
    // the stored stamp, and the message stays unclassified.
    QTest::newRow("request without stamp")
        << QStringLiteral("REQUEST") << QStringLiteral("SEQUENCE:2\r\n") << ScheduleMessage::Unknown;
}

void ITipParseTest::classification()
{
    QFETCH(QString, method);
    QFETCH(QString, lines);
    QFETCH(ScheduleMessage::Status, status);

    LogCapture log;
    ICalFormat format;
    // The rows were stamped when the table was built, slightly before the calendar is made here.
    // The stamps lie a day or more apart, so that gap cannot change their order.
    const QSharedPointer<ScheduleMessage> message
        = format.parseScheduleMessage(calendarWithMeeting(), messageText(method, lines));
    QVERIFY(message);
    QCOMPARE(message->status(), status);
}

void ITipParseTest::classifiedOnceStored()
{
    // The same message is Unknown before the calendar holds its uid and an
    // update once it does.
    LogCapture log;
    ICalFormat format;
    // Written once and parsed twice, so the calendar is the only thing that differs between the
    // two results.
    const QString text = format.createScheduleMessage(meeting(2), iTIPRequest);
    const CalendarPtr calendar(new MemoryCalendar(QTimeZone::utc()));
    QCOMPARE(format.parseScheduleMessage(calendar, text)->status(), ScheduleMessage::Unknown);

    // The stored copy is older in both respects, with revision 1 against 2 and a last change set
    // to yesterday. That makes the second result an update and not Obsolete.
    QSharedPointer<Event> stored = meeting(1);
    stored->setLastModified(QDateTime::currentDateTimeUtc().addDays(-1));
    calendar->addEvent(stored);
    QCOMPARE(format.parseScheduleMessage(calendar, text)->status(), ScheduleMessage::RequestUpdate);
}

void ITipParseTest::storedTodoAndJournal()
{
    // A to-do is classified against the stored to-do; a stored journal is
    // not written for the classifier, so a message of its uid stays Unknown.
    const QDateTime yesterday = QDateTime::currentDateTimeUtc().addDays(-1);
    QSharedPointer<Todo> todo(new Todo);
    todo->setUid(QStringLiteral("todo-1"));
    todo->setDtDue(utcAt(6, 17));
    todo->setLastModified(yesterday);
    QSharedPointer<Journal> journal(new Journal);
    journal->setUid(QStringLiteral("journal-1"));
    journal->setDtStart(utcAt(6, 8));
    journal->setLastModified(yesterday);
    const CalendarPtr calendar(new MemoryCalendar(QTimeZone::utc()));
    calendar->addTodo(todo);
    calendar->addJournal(journal);

    LogCapture log;
    ICalFormat format;
    // The clone keeps the uid, which is needed to find the stored to-do, and raising its revision
    // leaves the stored object as it was.
    QSharedPointer<Todo> updatedTodo(todo->clone());
    updatedTodo->setRevision(1);
    QCOMPARE(format.parseScheduleMessage(calendar, format.createScheduleMessage(updatedTodo, iTIPRequest))->status(),
        ScheduleMessage::RequestUpdate);
    QSharedPointer<Journal> updatedJournal(journal->clone());
    updatedJournal->setRevision(1);
    const QSharedPointer<ScheduleMessage> ofJournal
        = format.parseScheduleMessage(calendar, format.createScheduleMessage(updatedJournal, iTIPPublish));
    // The journal message itself is read normally; only its status shows that no comparison took
    // place.
    QVERIFY(ofJournal);
    QCOMPARE(ofJournal->status(), ScheduleMessage::Unknown);
}

void ITipParseTest::stampsOfEveryKindSurvive_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("lines");

    // By index: 0 has no stamp, 1 a time without a zone, 2 a time in a named zone, 3 a value that
    // is no time, and 4 a UTC stamp followed by a second one without a zone.
    const QStringList stamps { QString(), QStringLiteral("DTSTAMP:20240302T100000\r\n"),
        QStringLiteral("DTSTAMP;TZID=Europe/Berlin:20240302T100000\r\n"), QStringLiteral("DTSTAMP:soon\r\n"),
        QStringLiteral("DTSTAMP:20240302T100000Z\r\nDTSTAMP:20240302T100000\r\n") };
    for (const char *method :
        { "PUBLISH", "REQUEST", "REPLY", "ADD", "CANCEL", "REFRESH", "COUNTER", "DECLINECOUNTER", "CREATE" }) {
        // Nine methods with five stamps each give 45 rows, named like "REPLY, stamp 2". CREATE is
        // among them so that an unknown method meets the same stamps.
        for (int i = 0; i < stamps.size(); ++i) {
            QTest::addRow("%s, stamp %d", method, i)
                << QString::fromLatin1(method) << QStringLiteral("SEQUENCE:2\r\n") + stamps.at(i);
        }
    }
}

void ITipParseTest::stampsOfEveryKindSurvive()
{
    // libical's classifier aborts on these against a stored counterpart
    // stamped in UTC; they are left unclassified.
    QFETCH(QString, method);
    QFETCH(QString, lines);

    LogCapture log;
    ICalFormat format;
    const QSharedPointer<ScheduleMessage> message
        = format.parseScheduleMessage(calendarWithMeeting(), messageText(method, lines));
    QVERIFY(message);
    // Searches only the inserted lines, not the whole message, whose DTSTART ends in Z too. Stamps
    // 0 to 3 do not match and must be Unknown. Stamp 4 does match, and for it the test asks just
    // that a message comes back.
    if (!lines.contains(QLatin1String("Z\r\n"))) {
        QCOMPARE(message->status(), ScheduleMessage::Unknown);
    }
}

void ITipParseTest::restrictionViolations()
{
    LogCapture log;
    ICalFormat format;
    // messageText already writes UID:meeting-1, so this line makes a second UID in the same event.
    const QString twoUids = messageText(QStringLiteral("REQUEST"), QStringLiteral("UID:other\r\n") + stampLine(0));
    const QSharedPointer<ScheduleMessage> message = format.parseScheduleMessage(calendarWithMeeting(), twoUids);
    QVERIFY(message);
    QVERIFY(format.exception());
    QCOMPARE(format.exception()->code(), Exception::MessageRestrictionViolation);
    const QStringList arguments = format.exception()->arguments();
    // Looks for one whole argument among those of the exception, so further violations reported
    // alongside it do not fail the test.
    QVERIFY(arguments.contains(
        QStringLiteral("Failed iTIP restrictions for UID property. Expected 1 instances of the property and got 2")));
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("vesper library reported a problem while parsing:")));
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Failed iTIP restrictions for UID property")));
}

void ITipParseTest::freeBusyMerged()
{
    // The first record takes the range and periods of the later ones.
    const QString first = freeBusyComponent(QStringLiteral("20240305T000000Z"), QStringLiteral("20240306T000000Z"),
        QStringLiteral("20240305T090000Z/20240305T100000Z"));
    // Starts a day before the first record and ends inside it, so it can move the merged start but
    // not the end.
    const QString second = freeBusyComponent(QStringLiteral("20240304T000000Z"), QStringLiteral("20240305T120000Z"),
        QStringLiteral("20240304T140000Z/PT30M"));
    // Its busy periods are listed latest first, one with an end and one with a duration, so the
    // sorted result cannot come from text order alone.
    const QString third = freeBusyComponent(QStringLiteral("20240305T000000Z"), QStringLiteral("20240307T000000Z"),
        QStringLiteral("20240306T080000Z/20240306T083000Z,20240305T070000Z/PT1H"));
    ICalFormat format;
    const QSharedPointer<FreeBusy> freeBusy = format.parseFreeBusy(freeBusyText(first + second + third));
    QVERIFY(freeBusy);
    // The merged range runs from the earliest start, 4 March in the second record, to the latest
    // end, 7 March in the third.
    QCOMPARE(freeBusy->dtStart(), utcAt(4, 0));
    QCOMPARE(freeBusy->dtEnd(), utcAt(7, 0));
    // The periods are expected in order of their start. The parentheses around the list keep the
    // macro from splitting it at its commas.
    QCOMPARE(spans(freeBusy->busyPeriods()),
        (QStringList { QStringLiteral("2024-03-04T14:00:00Z/2024-03-04T14:30:00Z"),
            QStringLiteral("2024-03-05T07:00:00Z/2024-03-05T08:00:00Z"),
            QStringLiteral("2024-03-05T09:00:00Z/2024-03-05T10:00:00Z"),
            QStringLiteral("2024-03-06T08:00:00Z/2024-03-06T08:30:00Z") }));
}

void ITipParseTest::freeBusyOfManyComponents()
{
    // Thousands of records in one text are merged at once, not one by one.
    const int count = 5000;
    QString components;
    for (int minute = 0; minute < count; ++minute) {
        // Minute 4999 starts at 2024-03-08T11:19:00Z, still inside the range of 5 to 10 March that
        // each record states.
        const QDateTime start = utcAt(5, 0).addSecs(60 * minute);
        components += freeBusyComponent(QStringLiteral("20240305T000000Z"), QStringLiteral("20240310T000000Z"),
            start.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")) + QStringLiteral("/PT1M"));
    }
    ICalFormat format;
    const QSharedPointer<FreeBusy> freeBusy = format.parseFreeBusy(freeBusyText(components));
    QVERIFY(freeBusy);
    const QVector<Period> periods = freeBusy->busyPeriods();
    // Each one-minute period begins where the one before it ends. The full count shows that
    // periods which merely touch are not joined into one.
    QCOMPARE(periods.size(), count);
    QCOMPARE(periods.last().start(), utcAt(5, 0).addSecs(60 * (count - 1)));
}

void ITipParseTest::freeBusyAbsent_data()
{
    QTest::addColumn<QString>("text");
    // Tells apart the two ways of finding nothing: text that is no calendar passes without this
    // log line, while a calendar holding something else is logged.
    QTest::addColumn<bool>("logged");

    QTest::newRow("empty") << QString() << false;
    QTest::newRow("not iCalendar") << QStringLiteral("Hello") << false;
    QTest::newRow("an event") << QStringLiteral("BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nEND:VEVENT\r\n"
                                                "END:VCALENDAR\r\n")
                              << true;
}

void ITipParseTest::freeBusyAbsent()
{
    QFETCH(QString, text);
    QFETCH(bool, logged);

    LogCapture log;
    ICalFormat format;
    // Puts an error in place first, so the check after the parse shows that parseFreeBusy clears
    // it, and that finding no record leaves no exception either.
    format.setException(new Exception(Exception::UnknownFormat));
    QVERIFY(!format.parseFreeBusy(text));
    QVERIFY(!format.exception());
    QCOMPARE(log.contains(QtDebugMsg, QStringLiteral("object is not a freebusy.")), logged);
}

void ITipParseTest::freeBusyStream()
{
    QSharedPointer<FreeBusy> written(new FreeBusy(utcAt(1, 0), utcAt(8, 0)));
    written->setUid(QStringLiteral("fb-1"));
    written->addPeriod(utcAt(5, 9), utcAt(5, 10));
    written->addPeriod(utcAt(6, 14), utcAt(6, 15));

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Writer and both readers are set to the same version, since the encoding of a stream can
    // depend on it.
    out.setVersion(QDataStream::Qt_5_15);
    out << written;

    // One string: the PUBLISH message.
    QDataStream text(bytes);
    text.setVersion(QDataStream::Qt_5_15);
    QString message;
    text >> message;
    // Nothing may follow the string, or a reader taking just one string would leave bytes behind
    // for whatever comes next in the stream.
    QVERIFY(text.atEnd());
    QVERIFY(message.contains(QLatin1String("METHOD:PUBLISH")));
    QVERIFY(message.contains(QLatin1String("BEGIN:VFREEBUSY")));

    // A second stream over the same bytes starts at the beginning again; the first one has been
    // read to its end.
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    QSharedPointer<FreeBusy> read;
    in >> read;
    QVERIFY(read);
    // Compares the pointers, not the contents: reading has to create a record of its own.
    QVERIFY(read != written);
    QCOMPARE(read->uid(), written->uid());
    QCOMPARE(read->dtStart(), written->dtStart());
    QCOMPARE(read->dtEnd(), written->dtEnd());
    QCOMPARE(spans(read->busyPeriods()), spans(written->busyPeriods()));
}

void ITipParseTest::freeBusyStreamNothing()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The stream form of a record is a single string, so a plain string can stand in its place.
    // This one is a calendar without a free/busy component.
    out << QStringLiteral("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    // A null record writes an empty string, which reads back as null.
    out << QSharedPointer<FreeBusy>();

    LogCapture log;
    QDataStream in(bytes);
    // Starts out non-null, as before each read below, so a null afterwards proves that the
    // operator reset the pointer and did not just leave it alone.
    QSharedPointer<FreeBusy> read(new FreeBusy);
    in >> read;
    QVERIFY(!read);
    QVERIFY(log.contains(QtDebugMsg, QStringLiteral("Error parsing free/busy")));
    read.reset(new FreeBusy);
    in >> read;
    QVERIFY(!read);
    // Both strings are used up, so a record that fails to parse does not leave the stream out of
    // step for the next one.
    QVERIFY(in.atEnd());
    // A stream that has run out gives null as well.
    read.reset(new FreeBusy);
    in >> read;
    QVERIFY(!read);
}

// The class with Q_OBJECT is declared in this source file and not in a header, which is why the
// generated moc code is included right after this line.
TEMPORA_TEST_MAIN_TZ(ITipParseTest, "UTC")
#include "tst_itip_parse.moc"
