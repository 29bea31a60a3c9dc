// The iCalendar reader of events, to-dos, journals and free/busy records:
// times and zones, durations, the shared properties, X properties, the uid
// fallback and the type-specific rules, read from component texts that
// libical parses.

#include "formats/ical/icalconverter_p.h"

#include "common/icaltesting.h"
#include "common/logcapture.h"
#include "common/testmain.h"

#include <tempora/event.h>
#include <tempora/freebusy.h>
#include <tempora/icaltimezonecache.h>
#include <tempora/journal.h>
#include <tempora/todo.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Tempora;

// Drives ICalConverter directly: a test gives the lines of one component, parsed wraps them in
// BEGIN and END and has libical parse them, and the getters of the object that the converter makes
// are compared with what the lines say. readEvent, readTodo and readJournal take this path with a
// new converter each time, so nothing carries over from one read to the next. The tests of
// durations, free/busy records and error texts call the converter themselves. Many cases pair a
// line that has an effect with a near miss that must not have it.
class ICalReaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startTimes_data();
    void startTimes();
    void zoneIdsNeverOpenFiles();
    void recurrenceIdRange_data();
    void recurrenceIdRange();
    void durations_data();
    void durations();
    void oversizedDurationRefused();
    void allDayEnds_data();
    void allDayEnds();
    void endlessEvents();
    void todoAllDayFlag();
    void noStartDate();
    void recurringTodoCompletion();
    void repeatedCustomProperties();
    void customPropertyParameters();
    void categories_data();
    void categories();
    void resources();
    void uidFallback();
    void schedulingIdSwap();
    void statuses_data();
    void statuses();
    void sharedProperties();
    void recurrenceDatesAndPeriods();
    void microsoftAllDay();
    void freeBusyTypes();
    void badPropertiesSkipped();
    void licErrors();
};

namespace {

// The body has to end in CRLF, because END is appended directly after it. libical builds its own
// copy of the text, so the component outlives the local array.
IcalComponentPtr parsed(const QByteArray &body, const char *type = "VEVENT")
{
    const QByteArray text = QByteArray("BEGIN:") + type + "\r\n" + body + "END:" + type + "\r\n";
    return IcalComponentPtr(icalcomponent_new_from_string(text.constData()));
}

// The component and the zone cache end with this call, so the returned event must stand without
// them; the tests read its times and zones only afterwards.
QSharedPointer<Event> readEvent(const QByteArray &body)
{
    ICalConverter converter(nullptr);
    ICalTimeZoneCache cache;
    IcalComponentPtr component = parsed(body);
    return converter.eventFromComponent(component.get(), &cache);
}

QSharedPointer<Todo> readTodo(const QByteArray &body)
{
    ICalConverter converter(nullptr);
    ICalTimeZoneCache cache;
    IcalComponentPtr component = parsed(body, "VTODO");
    return converter.todoFromComponent(component.get(), &cache);
}

// Passes no zone cache, so it suits texts whose times are in UTC, like those the journal tests
// use.
QSharedPointer<Journal> readJournal(const QByteArray &body)
{
    ICalConverter converter(nullptr);
    IcalComponentPtr component = parsed(body, "VJOURNAL");
    return converter.journalFromComponent(component.get(), nullptr);
}

const QDate March5(2024, 3, 5);

} // namespace

void ICalReaderTest::startTimes_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QDateTime>("expected");
    QTest::addColumn<bool>("allDay");

    const QTime nine(9, 0);
    QTest::newRow("UTC") << QByteArray("DTSTART:20240305T090000Z") << QDateTime(March5, nine, QTimeZone::utc())
                         << false;
    QTest::newRow("system zone") << QByteArray("DTSTART;TZID=Europe/Berlin:20240305T090000")
                                 << QDateTime(March5, nine, QTimeZone("Europe/Berlin")) << false;
    // An unknown zone keeps the clock time and drops the zone: 09:00 stays 09:00 as local time and
    // is not taken for UTC.
    QTest::newRow("unknown zone is floating")
        << QByteArray("DTSTART;TZID=Mars/Olympus_Mons:20240305T090000") << QDateTime(March5, nine) << false;
    QTest::newRow("fixed offset") << QByteArray("DTSTART;TZID=UTC+01:20240305T090000")
                                  << QDateTime(March5, nine, QTimeZone(3600)) << false;
    // 3 hours 30 minutes west are -(3 * 3600 + 30 * 60) = -12600 seconds. The TZID is quoted
    // because a bare colon would end the parameters.
    QTest::newRow("fixed offset with minutes") << QByteArray("DTSTART;TZID=\"UTC-03:30\":20240305T090000")
                                               << QDateTime(March5, nine, QTimeZone(-12600)) << false;
    QTest::newRow("floating") << QByteArray("DTSTART:20240305T090000") << QDateTime(March5, nine) << false;
    QTest::newRow("date") << QByteArray("DTSTART;VALUE=DATE:20240305") << QDateTime(March5, QTime(0, 0)) << true;
    // A date has no clock time to place in a zone, so the TZID has no effect and the result equals
    // that of the row above.
    QTest::newRow("date with zone is floating")
        << QByteArray("DTSTART;VALUE=DATE;TZID=Europe/Berlin:20240305") << QDateTime(March5, QTime(0, 0)) << true;
}

void ICalReaderTest::startTimes()
{
    QFETCH(QByteArray, line);
    QFETCH(QDateTime, expected);
    QFETCH(bool, allDay);
    const QSharedPointer<Event> event = readEvent("UID:1\r\n" + line + "\r\n");
    // QDateTime's own equality compares the moment, so 09:00 local time in Berlin would equal
    // 09:00 in Europe/Berlin. That is why QCOMPARE is not enough here.
    QVERIFY(identical(event->dtStart(), expected));
    QCOMPARE(event->allDay(), allDay);
}

// A TZID names a file of the zone database only when the system lists it: a
// path out of that directory, or one naming a FIFO, would otherwise become a
// zone or block the reader.
void ICalReaderTest::zoneIdsNeverOpenFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray fifo = dir.path().toUtf8() + "/zone";
    // Opening a FIFO for reading waits until something writes to it, so a reader that opened this
    // path would hang instead of failing a check.
    QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
    // Both ids climb from the zone directory to the root and down again. Surplus steps up do no
    // harm, since the parent of the root is the root.
    for (const QByteArray &id : { QByteArray("../../../../etc/localtime"), "../../../../../.." + fifo }) {
        const QSharedPointer<Event> event = readEvent("UID:1\r\nDTSTART;TZID=\"" + id + "\":20240305T090000\r\n");
        // The spec is checked before the time, because a zone with the local offset would compare
        // equal in the next line.
        QCOMPARE(event->dtStart().timeSpec(), Qt::LocalTime);
        QCOMPARE(event->dtStart(), QDateTime(March5, QTime(9, 0)));
    }
}

void ICalReaderTest::recurrenceIdRange_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("thisAndFuture");
    QTest::newRow("range parameter") << QByteArray("RECURRENCE-ID;RANGE=THISANDFUTURE:20240305T090000Z") << true;
    // Here the range stands inside the quoted TZID value. The reader has to find it there and also
    // cut it off, so that Europe/Berlin is left as the zone.
    QTest::newRow("range inside a quoted zone")
        << QByteArray("RECURRENCE-ID;TZID=\"Europe/Berlin;RANGE=THISANDFUTURE\":20240305T090000") << true;
    QTest::newRow("no range") << QByteArray("RECURRENCE-ID;TZID=Europe/Berlin:20240305T090000") << false;
}

void ICalReaderTest::recurrenceIdRange()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, thisAndFuture);
    const QSharedPointer<Event> event = readEvent("UID:1\r\n" + line + "\r\n");
    QVERIFY(event->hasRecurrenceId());
    QCOMPARE(event->thisAndFuture(), thisAndFuture);
    // Two of the three rows name Berlin; the first is in UTC and has no zone to compare.
    if (line.contains("Berlin")) {
        QCOMPARE(event->recurrenceId().timeZone(), QTimeZone("Europe/Berlin"));
    }
}

void ICalReaderTest::durations_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Duration>("expected");
    // Zero is a length like the others: the call must report success.
    QTest::newRow("zero") << QByteArray("PT0S") << Duration(0, Duration::Seconds);
    QTest::newRow("weeks in days") << QByteArray("P2W") << Duration(14, Duration::Days);
    QTest::newRow("day in days") << QByteArray("P1D") << Duration(1, Duration::Days);
    // One day and two hours are 86400 + 7200 = 93600 seconds. A length with a time part is counted
    // in seconds, and PT24H below stays in seconds although it fills a day.
    QTest::newRow("day and hours in seconds") << QByteArray("P1DT2H") << Duration(93600, Duration::Seconds);
    QTest::newRow("hours in seconds") << QByteArray("PT24H") << Duration(86400, Duration::Seconds);
    QTest::newRow("negative") << QByteArray("-PT15M") << Duration(-900, Duration::Seconds);
    // 24855 days are 2147472000 seconds, and 3:14:07 adds 11647, which gives 2147483647, the
    // largest signed 32-bit number.
    QTest::newRow("largest count of seconds")
        << QByteArray("P24855DT3H14M7S") << Duration(2147483647, Duration::Seconds);
}

void ICalReaderTest::durations()
{
    QFETCH(QByteArray, text);
    QFETCH(Duration, expected);
    // Starts as false so that only the call can make it true; the refusal test below starts from
    // true for the same reason.
    bool ok = false;
    QCOMPARE(ICalConverter::durationFromIcal(icaldurationtype_from_string(text.constData()), &ok), expected);
    QVERIFY(ok);
}

// Days times 86400 plus seconds is computed in 64 bits; a length beyond the
// 32-bit count is refused, not wrapped into some other length.
void ICalReaderTest::oversizedDurationRefused()
{
    bool ok = true;
    // 30000 days and one second are 2592000001 seconds, above 2147483647. Wrapped to 32 bits this
    // would be a negative length.
    ICalConverter::durationFromIcal(icaldurationtype_from_string("P30000DT1S"), &ok);
    QVERIFY(!ok);
    const QSharedPointer<Event> event = readEvent("UID:1\r\nDTSTART:20240305T090000Z\r\nDURATION:P30000DT1S\r\n");
    QVERIFY(!event->hasDuration());
    // The refused DURATION counts as none, so the event ends when it starts, like one that gives
    // no end at all.
    QCOMPARE(event->dtEnd(), event->dtStart());
}

// DTEND of an all-day event names the day after the last one, while dtEnd gives the last day
// itself, so the reader goes back one day.
void ICalReaderTest::allDayEnds_data()
{
    QTest::addColumn<QByteArray>("end");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("next day") << QByteArray("DTEND;VALUE=DATE:20240306") << March5;
    // An end on the start day is taken as it is; a day less would put the end before the start.
    QTest::newRow("same day") << QByteArray("DTEND;VALUE=DATE:20240305") << March5;
    // 5, 6 and 7 March are the three days, and the 8th in the text is the first day after them.
    QTest::newRow("three days") << QByteArray("DTEND;VALUE=DATE:20240308") << QDate(2024, 3, 7);
}

void ICalReaderTest::allDayEnds()
{
    QFETCH(QByteArray, end);
    QFETCH(QDate, expected);
    const QSharedPointer<Event> event = readEvent("UID:1\r\nDTSTART;VALUE=DATE:20240305\r\n" + end + "\r\n");
    QVERIFY(event->allDay());
    QCOMPARE(event->dtEnd(), QDateTime(expected, QTime(0, 0)));
}

void ICalReaderTest::endlessEvents()
{
    const QSharedPointer<Event> bare = readEvent("UID:1\r\nDTSTART:20240305T090000Z\r\n");
    // An event without DTEND and DURATION still reports an end date, equal to its start.
    QVERIFY(bare->hasEndDate());
    QCOMPARE(bare->dtEnd(), bare->dtStart());
    const QSharedPointer<Event> lasting = readEvent("UID:1\r\nDTSTART:20240305T090000Z\r\nDURATION:PT1H\r\n");
    QVERIFY(lasting->hasDuration());
    QCOMPARE(lasting->duration(), Duration(3600, Duration::Seconds));
    QCOMPARE(lasting->dtEnd(), lasting->dtStart().addSecs(3600));
    // A start that is only a date would make the event all-day, but an end with a clock time
    // overrules it.
    const QSharedPointer<Event> timedEnd
        = readEvent("UID:1\r\nDTSTART;VALUE=DATE:20240305\r\nDTEND:20240305T100000Z\r\n");
    QVERIFY(!timedEnd->allDay());
}

void ICalReaderTest::todoAllDayFlag()
{
    QVERIFY(readTodo("UID:1\r\nDTSTART;VALUE=DATE:20240305\r\n")->allDay());
    // As with events, one time of day is enough: the due time clears the flag that the date-only
    // start would set.
    QVERIFY(!readTodo("UID:1\r\nDTSTART;VALUE=DATE:20240305\r\nDUE:20240306T100000Z\r\n")->allDay());
    const QSharedPointer<Todo> todo
        = readTodo("UID:1\r\nDUE;VALUE=DATE:20240306\r\nPERCENT-COMPLETE:40\r\nCOMPLETED:20240306T120000Z\r\n");
    QVERIFY(todo->allDay());
    // The due date stays on the 6th. The step back by one day applies to the end of an all-day
    // event, not to a due date.
    QCOMPARE(todo->dtDue(), QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
    QCOMPARE(todo->completed(), QDateTime(QDate(2024, 3, 6), QTime(12, 0), Qt::UTC));
    // Filling in the fields must not count as changing them, so a to-do just read reports no dirty
    // field.
    QVERIFY(todo->dirtyFields().isEmpty());
}

void ICalReaderTest::noStartDate()
{
    const QSharedPointer<Todo> todo
        = readTodo("UID:1\r\nCOMMENT:NoStartDate\r\nDTSTART:20240305T090000Z\r\nDUE:20240306T090000Z\r\n");
    // This exact comment cancels the DTSTART next to it, while the due date is kept.
    QVERIFY(!todo->hasStartDate());
    QVERIFY(todo->hasDueDate());
    // The comment is compared with its case: in lower case it is an ordinary comment and the start
    // stays.
    QVERIFY(readTodo("UID:1\r\nCOMMENT:nostartdate\r\nDTSTART:20240305T090000Z\r\n")->hasStartDate());
}

// Reading does not complete a recurring to-do (which would move it on and
// raise its revision): it keeps the occurrence and revision the text gives.
void ICalReaderTest::recurringTodoCompletion()
{
    const QSharedPointer<Todo> todo = readTodo("UID:1\r\nSEQUENCE:3\r\nDTSTART:20240305T090000Z\r\n"
                                               "RRULE:FREQ=DAILY\r\nCOMPLETED:20240305T100000Z\r\n"
                                               "X-YAX-LIBVESK-DTRECURRENCE:20240307T090000Z\r\n");
    QCOMPARE(todo->revision(), 3);
    // The rule makes the to-do recurring, so COMPLETED leaves no completion date, while the to-do
    // without a rule at the end keeps its own.
    QVERIFY(!todo->hasCompletedDate());
    // The current occurrence comes from the X property, two days after the start, and is not
    // worked out from the rule.
    QCOMPARE(todo->dtRecurrence(), QDateTime(QDate(2024, 3, 7), QTime(9, 0), Qt::UTC));
    QVERIFY(readTodo("UID:1\r\nCOMPLETED:20240305T100000Z\r\n")->hasCompletedDate());
}

// Repeated names are joined in the order met, also when other names stand
// between them, so that no value is lost; the first one's parameters stay.
void ICalReaderTest::repeatedCustomProperties()
{
    // The last X-FOO stands behind X-BAR. A reader that joined only neighbouring lines would lose
    // "three" or keep it apart.
    const QSharedPointer<Event> event
        = readEvent("UID:1\r\nX-FOO;X-P=1:one\r\nX-FOO:two\r\nX-BAR:bar\r\nX-FOO;X-P=3:three\r\n");
    QCOMPARE(event->nonYAXCustomProperty("X-FOO"), QStringLiteral("one,two,three"));
    QCOMPARE(event->nonYAXCustomPropertyParameters("X-FOO"), QStringLiteral("X-P=1"));
    QCOMPARE(event->nonYAXCustomProperty("X-BAR"), QStringLiteral("bar"));
}

void ICalReaderTest::customPropertyParameters()
{
    // The semicolon and the colon inside quotes must not end a parameter. The caret pairs stay
    // encoded, and LANGUAGE, which iCalendar itself defines, keeps its place among the X
    // parameters.
    const QSharedPointer<Event> event = readEvent("UID:1\r\nX-FOO;X-A=\"a;b\";X-B=^'q^';LANGUAGE=de;X-C=\"x:y\":v\r\n");
    QCOMPARE(event->nonYAXCustomProperty("X-FOO"), QStringLiteral("v"));
    QCOMPARE(event->nonYAXCustomPropertyParameters("X-FOO"),
        QStringLiteral("X-A=\"a;b\";X-B=^'q^';LANGUAGE=de;X-C=\"x:y\""));
}

void ICalReaderTest::categories_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QStringList>("expected");
    // The first "a" keeps its place and the later one is dropped, so the order is that of first
    // appearance.
    QTest::newRow("duplicates dropped") << QByteArray("CATEGORIES:a,b,a\r\n")
                                        << QStringList { QStringLiteral("a"), QStringLiteral("b") };
    // The lists of both properties are joined, and the empty entry between the two commas is left
    // out.
    QTest::newRow("several properties") << QByteArray("CATEGORIES:a\r\nCATEGORIES:b,,c\r\n")
                                        << QStringList { QStringLiteral("a"), QStringLiteral("b"),
                                               QStringLiteral("c") };
    QTest::newRow("case kept apart") << QByteArray("CATEGORIES:a,A\r\n")
                                     << QStringList { QStringLiteral("a"), QStringLiteral("A") };
    QTest::newRow("empty") << QByteArray("CATEGORIES:\r\n") << QStringList();
}

void ICalReaderTest::categories()
{
    QFETCH(QByteArray, lines);
    QFETCH(QStringList, expected);
    QCOMPARE(readEvent("UID:1\r\n" + lines)->categories(), expected);
}

void ICalReaderTest::resources()
{
    const QSharedPointer<Event> event = readEvent("UID:1\r\nRESOURCES:Projector,Whiteboard\r\nRESOURCES:Room 2\r\n");
    // The parentheses keep the braced list together; without them the preprocessor would take its
    // commas as separators between macro arguments.
    QCOMPARE(event->resources(),
        (QStringList { QStringLiteral("Projector"), QStringLiteral("Whiteboard"), QStringLiteral("Room 2") }));
}

void ICalReaderTest::uidFallback()
{
    // Has to exist before the first read, so that it holds the warnings looked for at the end.
    LogCapture log;
    const QString uid = readEvent("SUMMARY:s\r\nDTSTART:20240305T090000Z\r\n")->uid();
    QCOMPARE(uid.size(), 32);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(uid).hasMatch());
    // The same properties in another order give the same uid, and another summary gives a
    // different one. The uid is thus made from the content, and reading a text twice does not
    // produce two incidences.
    QCOMPARE(readEvent("DTSTART:20240305T090000Z\r\nSUMMARY:s\r\n")->uid(), uid);
    QVERIFY(readEvent("SUMMARY:t\r\nDTSTART:20240305T090000Z\r\n")->uid() != uid);
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("The incidence didn't have any UID! Report a bug")));
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("to the application that generated this file.")));
}

void ICalReaderTest::schedulingIdSwap()
{
    // When the X property is present it supplies the uid, and the UID line becomes the scheduling
    // id. Without it, UID serves as both.
    const QSharedPointer<Event> event = readEvent("UID:s1\r\nX-YAX-LIBVESK-ID:u1\r\n");
    QCOMPARE(event->uid(), QStringLiteral("u1"));
    QCOMPARE(event->schedulingID(), QStringLiteral("s1"));
    QCOMPARE(readEvent("UID:s1\r\n")->schedulingID(), QStringLiteral("s1"));
}

void ICalReaderTest::statuses_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("custom");
    QTest::newRow("tentative") << QByteArray("VEVENT") << QByteArray("TENTATIVE") << int(Incidence::StatusTentative)
                               << QString();
    QTest::newRow("confirmed") << QByteArray("VEVENT") << QByteArray("CONFIRMED") << int(Incidence::StatusConfirmed)
                               << QString();
    QTest::newRow("cancelled") << QByteArray("VEVENT") << QByteArray("CANCELLED") << int(Incidence::StatusCanceled)
                               << QString();
    QTest::newRow("needs action") << QByteArray("VTODO") << QByteArray("NEEDS-ACTION")
                                  << int(Incidence::StatusNeedsAction) << QString();
    QTest::newRow("completed") << QByteArray("VTODO") << QByteArray("COMPLETED") << int(Incidence::StatusCompleted)
                               << QString();
    QTest::newRow("in process") << QByteArray("VTODO") << QByteArray("IN-PROCESS") << int(Incidence::StatusInProcess)
                                << QString();
    QTest::newRow("draft") << QByteArray("VJOURNAL") << QByteArray("DRAFT") << int(Incidence::StatusDraft) << QString();
    QTest::newRow("final") << QByteArray("VJOURNAL") << QByteArray("FINAL") << int(Incidence::StatusFinal) << QString();
    // A value without a status of its own becomes StatusX, and its text is kept in customStatus.
    // For the known values that text is empty.
    QTest::newRow("extension") << QByteArray("VEVENT") << QByteArray("X-MOVED") << int(Incidence::StatusX)
                               << QStringLiteral("X-MOVED");
    // libical knows this value but Incidence has no status for it, so it is handled like an
    // extension and its name is kept.
    QTest::newRow("libical's own extra value")
        << QByteArray("VTODO") << QByteArray("DELETED") << int(Incidence::StatusX) << QStringLiteral("DELETED");
}

void ICalReaderTest::statuses()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, value);
    QFETCH(int, status);
    QFETCH(QString, custom);
    const QByteArray body = "UID:1\r\nSTATUS:" + value + "\r\n";
    // Held as the base class because status and customStatus are the only getters needed. The type
    // column picks the reader, and whatever is neither VEVENT nor VTODO is read as a journal.
    QSharedPointer<Incidence> incidence;
    if (type == "VEVENT") {
        incidence = readEvent(body);
    } else if (type == "VTODO") {
        incidence = readTodo(body);
    } else {
        incidence = readJournal(body);
    }
    QCOMPARE(int(incidence->status()), status);
    QCOMPARE(incidence->customStatus(), custom);
}

void ICalReaderTest::sharedProperties()
{
    // One journal carries all the shared properties at once, which also shows that reading one
    // does not disturb another.
    const QSharedPointer<Journal> journal = readJournal("UID:j1\r\n"
                                                        "CREATED:20240101T100000Z\r\n"
                                                        "LAST-MODIFIED:20240102T100000Z\r\n"
                                                        "SEQUENCE:7\r\n"
                                                        "SUMMARY;X-YAX-TEXTFORMAT=html:<b>s</b>\r\n"
                                                        "DESCRIPTION:\r\n"
                                                        "LOCATION:Room\\, 1\r\n"
                                                        "CLASS:X-SECRET\r\n"
                                                        "GEO:52.5;13.25\r\n"
                                                        "PRIORITY:4\r\n"
                                                        "COLOR:teal\r\n"
                                                        "RELATED-TO:parent\r\n"
                                                        "URL:https://example.com/j\r\n"
                                                        "CONTACT:desk\r\n"
                                                        "COMMENT:c1\r\nCOMMENT:c2\r\n"
                                                        "ORGANIZER;CN=Org:mailto:org@example.com\r\n");
    QCOMPARE(journal->created(), QDateTime(QDate(2024, 1, 1), QTime(10, 0), Qt::UTC));
    QCOMPARE(journal->lastModified(), QDateTime(QDate(2024, 1, 2), QTime(10, 0), Qt::UTC));
    QCOMPARE(journal->revision(), 7);
    // The X-YAX-TEXTFORMAT=html parameter marks the summary as rich; the tags in the value alone
    // are not what is tested.
    QVERIFY(journal->summaryIsRich());
    QVERIFY(journal->description().isEmpty());
    // iCalendar escapes a comma in text with a backslash, which is doubled here for the C++
    // literal. The reader removes it.
    QCOMPARE(journal->location(), QStringLiteral("Room, 1"));
    // A CLASS value that is not known is read as private, so an unclear marking never makes the
    // entry public.
    QCOMPARE(journal->secrecy(), Incidence::SecrecyPrivate);
    QVERIFY(journal->hasGeo());
    // The f suffix matters: QCOMPARE wants the same type on both sides, and 52.5 has an exact
    // float value.
    QCOMPARE(journal->geoLatitude(), 52.5f);
    QCOMPARE(journal->priority(), 4);
    QCOMPARE(journal->color(), QStringLiteral("teal"));
    QCOMPARE(journal->relatedTo(), QStringLiteral("parent"));
    QCOMPARE(journal->url(), QUrl(QStringLiteral("https://example.com/j")));
    QCOMPARE(journal->contacts(), QStringList { QStringLiteral("desk") });
    QCOMPARE(journal->comments(), (QStringList { QStringLiteral("c1"), QStringLiteral("c2") }));
    // The address is stored without its mailto: scheme, and the CN parameter gives the name.
    QCOMPARE(journal->organizer(), Person(QStringLiteral("Org"), QStringLiteral("org@example.com")));
    QVERIFY(journal->dirtyFields().isEmpty());
}

void ICalReaderTest::recurrenceDatesAndPeriods()
{
    const QSharedPointer<Event> event = readEvent("UID:1\r\nDTSTART;TZID=Europe/Berlin:20240305T090000\r\n"
                                                  "RRULE:FREQ=DAILY;COUNT=5\r\n"
                                                  "EXDATE;VALUE=DATE:20240306\r\n"
                                                  "EXDATE;TZID=Europe/Berlin:20240307T090000\r\n"
                                                  "RDATE;VALUE=DATE:20240401\r\n"
                                                  "RDATE;TZID=Europe/Berlin:20240402T090000\r\n"
                                                  "RDATE;VALUE=PERIOD:20240403T090000Z/PT2H\r\n"
                                                  "RDATE;VALUE=PERIOD;TZID=Europe/Berlin:20240404T090000/"
                                                  "20240404T100000\r\n");
    const Recurrence *recurrence = event->recurrence();
    const QTimeZone berlin("Europe/Berlin");
    // Exceptions given as dates and as times go into separate lists, so each list has one entry
    // although the text has two EXDATE lines. RDATE is split in the same way.
    QCOMPARE(recurrence->exDates(), QList<QDate> { QDate(2024, 3, 6) });
    QCOMPARE(recurrence->exDateTimes(), QList<QDateTime> { QDateTime(QDate(2024, 3, 7), QTime(9, 0), berlin) });
    QCOMPARE(recurrence->rDates(), QList<QDate> { QDate(2024, 4, 1) });
    // The plain RDATE time and the starts of the two periods make three; the date is in the other
    // list.
    QCOMPARE(recurrence->rDateTimes().size(), 3);
    const QDateTime period(QDate(2024, 4, 3), QTime(9, 0), QTimeZone::utc());
    // A period is looked up by its start, and the PT2H form comes back as a duration of 7200
    // seconds.
    QCOMPARE(recurrence->rDateTimePeriod(period).duration(), Duration(7200, Duration::Seconds));
    const QDateTime zoned(QDate(2024, 4, 4), QTime(9, 0), berlin);
    // The TZID applies to both halves of the period, so the end is 10:00 in Berlin as well.
    QCOMPARE(recurrence->rDateTimePeriod(zoned).end(), QDateTime(QDate(2024, 4, 4), QTime(10, 0), berlin));
    // COUNT stays at 5 as written; the two exceptions and the added dates do not change it.
    QCOMPARE(recurrence->rRules().first()->duration(), 5);
}

void ICalReaderTest::microsoftAllDay()
{
    // Both times are written as midnight without VALUE=DATE, so only the X property can make this
    // event all-day.
    QVERIFY(readEvent("UID:1\r\nDTSTART:20240305T000000\r\nDTEND:20240306T000000\r\n"
                      "X-MICROSOFT-CDO-ALLDAYEVENT:TRUE\r\n")
                ->allDay());
    // The property also overrules a date-only start, and its value is compared with case: "true"
    // is not TRUE and so means not all-day.
    QVERIFY(!readEvent("UID:1\r\nDTSTART;VALUE=DATE:20240305\r\nX-MICROSOFT-CDO-ALLDAYEVENT:true\r\n")->allDay());
}

void ICalReaderTest::freeBusyTypes()
{
    // The type is passed because parsed builds a VEVENT by default. All times are in UTC, as this
    // reader takes no zone cache.
    IcalComponentPtr component
        = parsed("UID:fb\r\n"
                 "DTSTART:20240305T080000Z\r\nDTEND:20240306T080000Z\r\n"
                 "FREEBUSY:20240305T090000Z/PT1H\r\n"
                 "FREEBUSY;FBTYPE=FREE:20240305T110000Z/20240305T120000Z\r\n"
                 "FREEBUSY;FBTYPE=BUSY-UNAVAILABLE;X-LOCATION=UmF1bQ==:20240305T130000Z/PT1H\r\n",
            "VFREEBUSY");
    ICalConverter converter(nullptr);
    const QSharedPointer<FreeBusy> freeBusy = converter.freeBusyFromComponent(component.get());
    // The FREEBUSY lines are already in order of time, so the indexes below fit whether the list
    // keeps the order of the text or sorts by start.
    const FreeBusyPeriod::List periods = freeBusy->fullBusyPeriods();
    QCOMPARE(periods.size(), 3);
    // Without FBTYPE the period keeps the type of a default-built one, so the test follows that
    // default and does not name it.
    QCOMPARE(periods.at(0).type(), FreeBusyPeriod().type());
    QCOMPARE(periods.at(1).type(), FreeBusyPeriod::Free);
    QCOMPARE(periods.at(2).type(), FreeBusyPeriod::BusyUnavailable);
    // The parameter holds the location in encoded form, and the getter returns it decoded.
    QCOMPARE(periods.at(2).location(), QStringLiteral("Raum"));
    QCOMPARE(freeBusy->dtEnd(), QDateTime(QDate(2024, 3, 6), QTime(8, 0), Qt::UTC));
}

// What cannot be read is skipped; the rest stays.
void ICalReaderTest::badPropertiesSkipped()
{
    // The summary comes last on purpose: it is read only if none of the bad lines before it ends
    // the reading.
    const QSharedPointer<Event> event = readEvent("UID:1\r\n"
                                                  "DTSTART:not a time\r\n"
                                                  "DTEND:20241399T990000\r\n"
                                                  "DURATION:forever\r\n"
                                                  "SEQUENCE:many\r\n"
                                                  "RRULE:FREQ=SOMETIMES\r\n"
                                                  "ATTENDEE:mailto:no-at-sign\r\n"
                                                  "SUMMARY:kept\r\n");
    QCOMPARE(event->summary(), QStringLiteral("kept"));
    QCOMPARE(event->uid(), QStringLiteral("1"));
    // A start that cannot be read leaves the date invalid; no other time is put in its place.
    QVERIFY(!event->dtStart().isValid());
    // An address without an at sign adds no attendee, not even one with an empty address.
    QCOMPARE(event->attendeeCount(), 0);
    QVERIFY(!event->hasDuration());
}

void ICalReaderTest::licErrors()
{
    IcalComponentPtr component = parsed("UID:1\r\nDTSTART:not a time\r\nDTEND:nor this\r\n");
    const QString text = ICalConverter::licErrorText(component.get());
    // Two properties cannot be parsed, and each gives one line that ends in a newline, the last
    // one included.
    QCOMPARE(text.count(QLatin1Char('\n')), 2);
    QVERIFY(text.endsWith(QLatin1Char('\n')));
    // The temporary component lives until the comparison is done. Keeping only the pointer from
    // get() in a variable would leave it dangling. A component without errors gives an empty text.
    QCOMPARE(ICalConverter::licErrorText(parsed("UID:1\r\n").get()), QString());
}

TEMPORA_TEST_MAIN_TZ(ICalReaderTest, "Europe/Berlin")

#include "tst_icalreader.moc"
