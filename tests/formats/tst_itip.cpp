// Building iTIP scheduling messages: the VCALENDAR of each method, what the
// incidence becomes on the way, and that the incidence passed in stays as it is.

#include "common/icaltesting.h"
#include "common/logcapture.h"
#include "common/testmain.h"

#include <tempora/event.h>
#include <tempora/freebusy.h>
#include <tempora/icalformat.h>
#include <tempora/journal.h>
#include <tempora/recurrence.h>
#include <tempora/todo.h>

#include <QTest>

using namespace Tempora;

using IncidenceBasePtr = QSharedPointer<IncidenceBase>;

// The table in everyMethod_data() has a column of this type, and Qt Test stores columns through
// the meta-type system.
Q_DECLARE_METATYPE(iTIPMethod)

namespace {

const QTimeZone berlin("Europe/Berlin");

// The month is fixed to March 2024. The days used here fall before summer time starts on the 31st,
// so Berlin is one hour ahead of UTC in every expected text.
QDateTime berlinAt(int day, int hour)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, 0), berlin);
}

// Builds a new event on each call, so a test may change its own freely. The uid is fixed to make
// the UID line predictable.
QSharedPointer<Event> meeting()
{
    QSharedPointer<Event> event(new Event);
    event->setUid(QStringLiteral("meeting-1"));
    event->setSummary(QStringLiteral("Planning"));
    event->setDtStart(berlinAt(5, 9));
    event->setDtEnd(berlinAt(5, 10));
    event->setOrganizer(Person(QStringLiteral("Olga"), QStringLiteral("olga@example.org")));
    return event;
}

// The message text parsed back; the first event, to-do, journal or free/busy component.
struct Message
{
    // The temporary byte array lives until the end of the full expression, so its data is valid
    // while libical parses it. Text that can't be parsed leaves both members null.
    explicit Message(const QString &text)
        : root(icalparser_parse_string(text.toUtf8().constData()))
        , inner(root ? icalcomponent_get_first_real_component(root.get()) : nullptr)
    {
    }

    QStringList rootLines(const char *name) const { return icalPropertyTexts(root.get(), name); }
    QStringList lines(const char *name) const { return icalPropertyTexts(inner, name); }
    // Counts direct children of the calendar only, which is where events and time zones stand.
    int count(icalcomponent_kind kind) const { return icalcomponent_count_components(root.get(), kind); }

    // Must be declared before inner: members are initialized in this order, and inner is looked up
    // through root.
    IcalComponentPtr root;
    // Borrowed from root's tree and freed with it, so it must not be freed or used on its own. It
    // is null when the calendar holds no such component.
    icalcomponent *inner;
};

} // namespace

class ITipTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyMethod_data();
    void everyMethod();
    void stampedNow();
    void simpleEventSentInUtc();
    void zonedEventKeepsItsZone_data();
    void zonedEventKeepsItsZone();
    void startAndEndZones();
    void schedulingIdSentAsUid();
    void otherTypes();
    void unknownMethod();
    void nullIncidence();
};

void ITipTest::everyMethod_data()
{
    QTest::addColumn<iTIPMethod>("method");
    QTest::addColumn<QString>("value");

    QTest::newRow("publish") << iTIPPublish << QStringLiteral("PUBLISH");
    QTest::newRow("request") << iTIPRequest << QStringLiteral("REQUEST");
    QTest::newRow("reply") << iTIPReply << QStringLiteral("REPLY");
    QTest::newRow("add") << iTIPAdd << QStringLiteral("ADD");
    QTest::newRow("cancel") << iTIPCancel << QStringLiteral("CANCEL");
    QTest::newRow("refresh") << iTIPRefresh << QStringLiteral("REFRESH");
    QTest::newRow("counter") << iTIPCounter << QStringLiteral("COUNTER");
    QTest::newRow("decline counter") << iTIPDeclineCounter << QStringLiteral("DECLINECOUNTER");
}

void ITipTest::everyMethod()
{
    QFETCH(iTIPMethod, method);
    QFETCH(QString, value);

    ICalFormat format;
    const Message message(format.createScheduleMessage(meeting(), method));
    QVERIFY(message.root);
    QCOMPARE(icalcomponent_isa(message.root.get()), ICAL_VCALENDAR_COMPONENT);
    QCOMPARE(message.rootLines("METHOD"), QStringList { QStringLiteral("METHOD:") + value });
    QCOMPARE(message.count(ICAL_VEVENT_COMPONENT), 1);
    QCOMPARE(message.lines("UID"), QStringList { QStringLiteral("UID:meeting-1") });
    // Only a reply reports success on the incidence.
    const QStringList status = message.lines("REQUEST-STATUS");
    // Only the status code is fixed; the wording after "2.0;" is left open.
    if (method == iTIPReply) {
        QCOMPARE(status.size(), 1);
        QVERIFY2(status.first().startsWith(QLatin1String("REQUEST-STATUS:2.0;")), qPrintable(status.first()));
    } else {
        QVERIFY(status.isEmpty());
    }
}

void ITipTest::stampedNow()
{
    // The incidence's own DTSTAMP (its last-modified time) gives way to the time of sending.
    QSharedPointer<Event> event = meeting();
    // A date years back, so that using it for the stamp would miss the time window below by far.
    event->setLastModified(QDateTime(QDate(2020, 1, 1), QTime(8, 0), Qt::UTC));
    // DTSTAMP has whole seconds, so a message built at 12:00:00.700 is stamped 12:00:00, earlier
    // than the clock reading before it. The extra second on this side allows for that.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    ICalFormat format;
    const Message message(format.createScheduleMessage(event, iTIPRequest));
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);

    const QStringList stamps = message.lines("DTSTAMP");
    QCOMPARE(stamps.size(), 1);
    // Skips the eight characters of "DTSTAMP:". The quoted Z is matched as plain text and sets no
    // zone, which is why the stamp is marked as UTC afterwards, without shifting its clock time.
    QDateTime stamp = QDateTime::fromString(stamps.first().mid(8), QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QVERIFY2(stamp.isValid(), qPrintable(stamps.first()));
    stamp.setTimeSpec(Qt::UTC);
    QVERIFY(before <= stamp && stamp <= after);
}

void ITipTest::simpleEventSentInUtc()
{
    // The event has one occurrence and is not all-day, which is what lets its times be sent in
    // UTC: 09:00 in Berlin goes out as 08:00Z and no time zone has to be defined.
    const QSharedPointer<Event> event = meeting();
    ICalFormat format;
    const Message message(format.createScheduleMessage(event, iTIPRequest));
    QCOMPARE(message.lines("DTSTART"), QStringList { QStringLiteral("DTSTART:20240305T080000Z") });
    QCOMPARE(message.lines("DTEND"), QStringList { QStringLiteral("DTEND:20240305T090000Z") });
    QCOMPARE(message.count(ICAL_VTIMEZONE_COMPONENT), 0);
    // The event passed in keeps its zone.
    QCOMPARE(event->dtStart().timeZone(), berlin);
    // QDateTime compares moments, so a start converted to 08:00 UTC would pass this line too; the
    // zone check above is the one that would notice it.
    QCOMPARE(event->dtStart(), berlinAt(5, 9));
}

void ITipTest::zonedEventKeepsItsZone_data()
{
    QTest::addColumn<bool>("allDay");
    QTest::addColumn<QString>("start");

    QTest::newRow("recurring") << false << QStringLiteral("DTSTART;TZID=Europe/Berlin:20240305T090000");
    // A plain date names no zone, yet the test expects one zone definition for this row as well.
    QTest::newRow("all-day") << true << QStringLiteral("DTSTART;VALUE=DATE:20240305");
}

void ITipTest::zonedEventKeepsItsZone()
{
    QFETCH(bool, allDay);
    QFETCH(QString, start);

    const QSharedPointer<Event> event = meeting();
    if (allDay) {
        event->setAllDay(true);
    } else {
        // A series has to keep its zone: 09:00 in Berlin is 08:00 UTC in early March but 07:00 UTC
        // once summer time begins, so a start in UTC would move the later meetings.
        event->recurrence()->setWeekly(1);
    }
    ICalFormat format;
    const Message message(format.createScheduleMessage(event, iTIPPublish));
    QCOMPARE(message.lines("DTSTART"), QStringList { start });
    // The message defines the zone of its start.
    QCOMPARE(message.count(ICAL_VTIMEZONE_COMPONENT), 1);
    icalcomponent *zone = icalcomponent_get_first_component(message.root.get(), ICAL_VTIMEZONE_COMPONENT);
    QCOMPARE(icalPropertyTexts(zone, "TZID"), QStringList { QStringLiteral("TZID:Europe/Berlin") });
}

void ITipTest::startAndEndZones()
{
    // A flight: leaves Berlin, lands in New York; each zone is defined once.
    const QSharedPointer<Event> event = meeting();
    // Noon in New York is 17:00 UTC on this day, well after the start at 08:00 UTC. The weekly
    // rule set next keeps the event from being sent in UTC.
    event->setDtEnd(QDateTime(QDate(2024, 3, 5), QTime(12, 0), QTimeZone("America/New_York")));
    event->recurrence()->setWeekly(1);
    ICalFormat format;
    const Message message(format.createScheduleMessage(event, iTIPRequest));
    QStringList zones;
    // libical keeps the position of this walk inside the root component, so the loop body must not
    // start another walk over root's components.
    for (icalcomponent *zone = icalcomponent_get_first_component(message.root.get(), ICAL_VTIMEZONE_COMPONENT); zone;
         zone = icalcomponent_get_next_component(message.root.get(), ICAL_VTIMEZONE_COMPONENT)) {
        zones << icalPropertyTexts(zone, "TZID");
    }
    // The comparison fixes the order as well: the zone of the start comes before that of the end.
    QCOMPARE(zones, (QStringList { QStringLiteral("TZID:Europe/Berlin"), QStringLiteral("TZID:America/New_York") }));

    // Floating times name no zone, so none is defined.
    const QSharedPointer<Event> floating = meeting();
    // Without a zone argument the time is local time, and it is written with neither a Z nor a
    // TZID.
    floating->setDtStart(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    floating->setDtEnd(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    floating->recurrence()->setWeekly(1);
    const Message ofFloating(format.createScheduleMessage(floating, iTIPRequest));
    QCOMPARE(ofFloating.lines("DTSTART"), QStringList { QStringLiteral("DTSTART:20240305T090000") });
    QCOMPARE(ofFloating.count(ICAL_VTIMEZONE_COMPONENT), 0);
}

void ITipTest::schedulingIdSentAsUid()
{
    const QSharedPointer<Event> event = meeting();
    event->setSchedulingID(QStringLiteral("shared-id"));
    ICalFormat format;
    // The scheduling id takes the place of the uid in the message only; the event still has both
    // of its ids afterwards.
    const Message message(format.createScheduleMessage(event, iTIPRequest));
    QCOMPARE(message.lines("UID"), QStringList { QStringLiteral("UID:shared-id") });
    QVERIFY(message.lines("X-YAX-LIBVESK-ID").isEmpty());
    QCOMPARE(event->uid(), QStringLiteral("meeting-1"));
    QCOMPARE(event->schedulingID(), QStringLiteral("shared-id"));

    // A recurring one is copied as well, so it keeps its ids too.
    event->recurrence()->setDaily(1);
    // The first message took the route of a single event sent in UTC, this one that of a series
    // that keeps its zone.
    const Message recurring(format.createScheduleMessage(event, iTIPRequest));
    QCOMPARE(recurring.lines("UID"), QStringList { QStringLiteral("UID:shared-id") });
    QCOMPARE(event->uid(), QStringLiteral("meeting-1"));
}

void ITipTest::otherTypes()
{
    QSharedPointer<Todo> todo(new Todo);
    todo->setUid(QStringLiteral("todo-1"));
    // A to-do with nothing but a due time is converted like a single event: 17:00 in Berlin
    // becomes 16:00Z.
    todo->setDtDue(berlinAt(6, 17));
    QSharedPointer<Journal> journal(new Journal);
    journal->setUid(QStringLiteral("journal-1"));
    journal->setDtStart(berlinAt(6, 8));
    // The range spans a week and holds a single busy period, hence the one FREEBUSY line expected
    // below.
    QSharedPointer<FreeBusy> freeBusy(new FreeBusy(berlinAt(1, 0), berlinAt(8, 0)));
    freeBusy->addPeriod(berlinAt(5, 9), berlinAt(5, 10));

    ICalFormat format;
    const Message ofTodo(format.createScheduleMessage(todo, iTIPRequest));
    QCOMPARE(ofTodo.count(ICAL_VTODO_COMPONENT), 1);
    QCOMPARE(ofTodo.lines("DUE"), QStringList { QStringLiteral("DUE:20240306T160000Z") });
    // A journal is sent as it stands, in its zone.
    const Message ofJournal(format.createScheduleMessage(journal, iTIPPublish));
    QCOMPARE(ofJournal.count(ICAL_VJOURNAL_COMPONENT), 1);
    QCOMPARE(ofJournal.lines("DTSTART"), QStringList { QStringLiteral("DTSTART;TZID=Europe/Berlin:20240306T080000") });
    const Message ofFreeBusy(format.createScheduleMessage(freeBusy, iTIPPublish));
    QCOMPARE(ofFreeBusy.count(ICAL_VFREEBUSY_COMPONENT), 1);
    QCOMPARE(ofFreeBusy.rootLines("METHOD"), QStringList { QStringLiteral("METHOD:PUBLISH") });
    QCOMPARE(ofFreeBusy.lines("FREEBUSY").size(), 1);
}

void ITipTest::unknownMethod()
{
    LogCapture log;
    ICalFormat format;
    const Message message(format.createScheduleMessage(meeting(), iTIPUnknown));
    // An unknown method still gives a calendar that can be parsed, but one without METHOD and
    // without the event, plus a debug message.
    QVERIFY(message.root);
    QVERIFY(message.rootLines("METHOD").isEmpty());
    QCOMPARE(message.count(ICAL_VEVENT_COMPONENT), 0);
    QVERIFY(log.contains(QtDebugMsg, QStringLiteral("Unknown method")));
}

void ITipTest::nullIncidence()
{
    LogCapture log;
    ICalFormat format;
    // The method is a valid one, yet no METHOD line is written, because there is no incidence it
    // could apply to. What comes back is an empty calendar, not an empty string.
    const Message message(format.createScheduleMessage(IncidenceBasePtr(), iTIPRequest));
    QVERIFY(message.root);
    QCOMPARE(icalcomponent_isa(message.root.get()), ICAL_VCALENDAR_COMPONENT);
    QVERIFY(message.rootLines("METHOD").isEmpty());
    QVERIFY(!message.inner);
    QVERIFY(log.contains(QtDebugMsg, QStringLiteral("No incidence")));
}

// The process zone differs from the meeting's on purpose of the checks: if the conversion used the
// system's zone, 09:00 would go out as 09:00Z instead of 08:00Z.
TEMPORA_TEST_MAIN_TZ(ITipTest, "UTC")
#include "tst_itip.moc"
