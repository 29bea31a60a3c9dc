// The iCalendar writer of events, to-dos, journals and free/busy records:
// the properties, their order and what writing changes, checked on libical's
// printed text.

#include "formats/ical/icalconverter_p.h"

#include "common/icaltesting.h"
#include "common/logcapture.h"
#include "common/recordingobserver.h"
#include "common/testmain.h"

#include <tempora/event.h>
#include <tempora/freebusy.h>
#include <tempora/journal.h>
#include <tempora/memorycalendar.h>
#include <tempora/todo.h>

#include <QTest>

using namespace Tempora;

// Builds events, to-dos, journals and free/busy records in memory, has ICalConverter turn each
// into a libical component, and compares the printed property lines with literal text. Most tests
// go through the helpers written() and lines(), which keep no state between calls, so what lasts
// from one write to the next lives in the incidence. Writing may change the incidence itself: it
// can mirror the uid into a custom property or stamp a completion time. The later tests therefore
// attach an observer or a calendar once the setup is done, write, and then check both the text and
// the object. Time zones met while writing are collected in a list the caller may pass in.
class ICalWriterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls the private slots by itself, in the order declared here; a test not listed as
    // a slot is never run. Each one builds its own objects, so the order carries no meaning.
    void dispatch();
    void propertyOrder();
    // A slot named after a test with _data appended feeds that test its rows. The pairing is by
    // name alone, so both names have to change together.
    void eventTimes_data();
    void eventTimes();
    void statuses_data();
    void statuses();
    void secrecy_data();
    void secrecy();
    void descriptiveTexts();
    void absentValuesWriteNothing();
    void customProperties_data();
    void customProperties();
    void recurrenceRows();
    void recurrenceId();
    void schedulingId();
    void schedulingIdNotifies();
    void calendarHearsOfWriting();
    void todoTimes();
    void todoCompletion();
    void todoCompletionTimeKept();
    void recurringTodoCompletion();
    void journal();
    void freeBusy();
    void freeBusyTypes_data();
    void freeBusyTypes();
};

namespace {

// A winter date, when Berlin is one hour ahead of UTC. The expected texts rely on that: 09:00 in
// Berlin is 08:00Z. Moving the date past the end of March would shift the UTC values by another
// hour.
const QDate March5(2024, 3, 5);
const QTime Nine(9, 0);

// Built on each call, so no time zone object is created during static initialisation, before the
// application exists.
QTimeZone berlin()
{
    return QTimeZone("Europe/Berlin");
}

// Date and time are the wall clock in Berlin, not UTC, so they show up unchanged next to
// TZID=Europe/Berlin in the output.
QDateTime berlinAt(const QDate &date, const QTime &time)
{
    return QDateTime(date, time, berlin());
}

// The component of the incidence, written with a zone list.
IcalComponentPtr written(const QSharedPointer<IncidenceBase> &incidence, QVector<QTimeZone> *zones = nullptr)
{
    // A new converter for each call, so a test that writes twice sees only the effects kept in the
    // incidence.
    ICalConverter converter(nullptr);
    // The converter returns a raw libical component that the caller owns; the smart pointer takes
    // it over at once. With zones left null, the zones used are not reported.
    return IcalComponentPtr(converter.toComponent(incidence, iTIPPublish, zones));
}

// Gives one entry for each property of that name, so an empty list means the property was not
// written. The component is a temporary that lasts until the texts have been returned as strings,
// hence the lists hold no pointers into libical.
QStringList lines(const QSharedPointer<IncidenceBase> &incidence, const char *name)
{
    return icalPropertyTexts(written(incidence).get(), name);
}

// Keeps order and repeats, so a comparison with the result also checks that a zone used several
// times is listed once and that zones appear in the order they are met.
QStringList zoneIds(const QVector<QTimeZone> &zones)
{
    QStringList ids;
    for (const QTimeZone &zone : zones) {
        ids.append(QString::fromUtf8(zone.id()));
    }
    return ids;
}

// A one-hour event, 09:00 to 10:00 in Berlin, with no scheduling id, alarm or recurrence. Tests
// add just the part they look at.
QSharedPointer<Event> timedEvent()
{
    QSharedPointer<Event> event(new Event);
    event->setDtStart(berlinAt(March5, Nine));
    event->setDtEnd(berlinAt(March5, QTime(10, 0)));
    return event;
}

} // namespace

// The kind of component follows from the class of the incidence alone. Each object is written
// three times, once for each scheduling method, and the method must not change the kind.
void ICalWriterTest::dispatch()
{
    ICalConverter converter(nullptr);
    const QVector<QPair<QSharedPointer<IncidenceBase>, icalcomponent_kind>> cases = {
        { QSharedPointer<IncidenceBase>(new Event), ICAL_VEVENT_COMPONENT },
        { QSharedPointer<IncidenceBase>(new Todo), ICAL_VTODO_COMPONENT },
        { QSharedPointer<IncidenceBase>(new Journal), ICAL_VJOURNAL_COMPONENT },
        { QSharedPointer<IncidenceBase>(new FreeBusy), ICAL_VFREEBUSY_COMPONENT },
    };
    for (const auto &entry : cases) {
        for (iTIPMethod method : { iTIPPublish, iTIPReply, iTIPUnknown }) {
            IcalComponentPtr component(converter.toComponent(entry.first, method, nullptr));
            QVERIFY(component);
            QCOMPARE(icalcomponent_isa(component.get()), entry.second);
        }
    }
    // A null incidence yields a null component rather than a crash or an empty one. The bare
    // pointer can be tested directly, as there is nothing to free.
    QVERIFY(!converter.toComponent(QSharedPointer<IncidenceBase>(), iTIPPublish, nullptr));
}

// Fills in nearly everything an event can carry and compares the full list of names, so a property
// that is missing, added, doubled or moved fails the test. The values of DTSTAMP, CREATED and
// LAST-MODIFIED depend on the clock, so only their names are checked.
void ICalWriterTest::propertyOrder()
{
    QSharedPointer<Event> event(new Event);
    // The first argument is the scheduling id, the second the event's own uid. As they differ, UID
    // carries "scheduling" and the own uid goes to X-YAX-LIBVESK-ID, which is why that name is in
    // the expected list.
    event->setSchedulingID(QStringLiteral("scheduling"), QStringLiteral("uid-1"));
    event->setOrganizer(Person(QStringLiteral("Org"), QStringLiteral("org@example.com")));
    event->addAttendee(Attendee(QStringLiteral("A"), QStringLiteral("a@example.com")));
    event->addContact(QStringLiteral("contact"));
    event->addComment(QStringLiteral("comment"));
    event->setUrl(QUrl(QStringLiteral("https://example.com/e")));
    event->setNonYAXCustomProperty("X-FOO", QStringLiteral("foo"));
    event->setRevision(2);
    event->setDescription(QStringLiteral("description"));
    event->setSummary(QStringLiteral("summary"));
    event->setLocation(QStringLiteral("location"));
    event->setStatus(Incidence::StatusConfirmed);
    event->setSecrecy(Incidence::SecrecyPrivate);
    event->setColor(QStringLiteral("red"));
    // 51.5 and -0.25 are exact in binary floating point, so the six printed decimals show no
    // rounding. A value such as 51.1f could print with stray digits.
    event->setGeoLatitude(51.5f);
    event->setGeoLongitude(-0.25f);
    event->setPriority(3);
    event->setCategories(QStringList { QStringLiteral("a") });
    event->setRelatedTo(QStringLiteral("parent"));
    event->setDtStart(berlinAt(March5, Nine));
    event->setRecurrenceId(berlinAt(March5, Nine));
    event->recurrence()->setDaily(1);
    // Handed to the recurrence as a raw pointer and not deleted here. It needs a period type to be
    // written at all; recurrenceRows() shows a rule without one being dropped.
    RecurrenceRule *exception = new RecurrenceRule;
    exception->setRecurrenceType(RecurrenceRule::PeriodWeekly);
    exception->setStartDt(berlinAt(March5, Nine));
    event->recurrence()->addExRule(exception);
    // One plain date and one date-time for exceptions, then the same for extra dates. Date and
    // date-time values cannot share a property, so EXDATE and RDATE each appear twice in the
    // expected names.
    event->recurrence()->addExDate(March5.addDays(1));
    event->recurrence()->addExDateTime(berlinAt(March5.addDays(2), Nine));
    event->recurrence()->addRDate(March5.addDays(3));
    event->recurrence()->addRDateTime(berlinAt(March5.addDays(4), Nine));
    event->addAttachment(Attachment(QStringLiteral("https://example.com/a")));
    event->newAlarm()->setDisplayAlarm(QStringLiteral("wake up"));
    event->addConference(Conference(QUrl(QStringLiteral("https://example.com/c")), QStringLiteral("call")));
    // With a duration in place of an end, the event is written with DURATION and without DTEND.
    event->setDuration(Duration(3600, Duration::Seconds));

    IcalComponentPtr component = written(event);
    const QStringList expected = { QStringLiteral("ORGANIZER"), QStringLiteral("DTSTAMP"), QStringLiteral("ATTENDEE"),
        QStringLiteral("CONTACT"), QStringLiteral("COMMENT"), QStringLiteral("URL"), QStringLiteral("X-FOO"),
        QStringLiteral("X-YAX-LIBVESK-ID"), QStringLiteral("CREATED"), QStringLiteral("UID"),
        QStringLiteral("SEQUENCE"), QStringLiteral("LAST-MODIFIED"), QStringLiteral("DESCRIPTION"),
        QStringLiteral("SUMMARY"), QStringLiteral("LOCATION"), QStringLiteral("STATUS"), QStringLiteral("CLASS"),
        QStringLiteral("COLOR"), QStringLiteral("GEO"), QStringLiteral("PRIORITY"), QStringLiteral("CATEGORIES"),
        QStringLiteral("RELATED-TO"), QStringLiteral("RECURRENCE-ID"), QStringLiteral("RRULE"),
        QStringLiteral("EXRULE"), QStringLiteral("EXDATE"), QStringLiteral("EXDATE"), QStringLiteral("RDATE"),
        QStringLiteral("RDATE"), QStringLiteral("ATTACH"), QStringLiteral("CONFERENCE"), QStringLiteral("DURATION"),
        QStringLiteral("DTSTART"), QStringLiteral("TRANSP") };
    QCOMPARE(icalPropertyNames(component.get()), expected);
    // An alarm is a nested component and not a property, so the list of names cannot show it and
    // it is counted separately.
    QCOMPARE(icalcomponent_count_components(component.get(), ICAL_VALARM_COMPONENT), 1);
    QCOMPARE(icalPropertyTexts(component.get(), "UID"), QStringList { QStringLiteral("UID:scheduling") });
    QCOMPARE(icalPropertyTexts(component.get(), "SEQUENCE"), QStringList { QStringLiteral("SEQUENCE:2") });
    QCOMPARE(icalPropertyTexts(component.get(), "URL"), QStringList { QStringLiteral("URL:https://example.com/e") });
    QCOMPARE(icalPropertyTexts(component.get(), "GEO"), QStringList { QStringLiteral("GEO:51.500000;-0.250000") });
    QCOMPARE(icalPropertyTexts(component.get(), "PRIORITY"), QStringList { QStringLiteral("PRIORITY:3") });
    QCOMPARE(icalPropertyTexts(component.get(), "COLOR"), QStringList { QStringLiteral("COLOR:red") });
    QCOMPARE(icalPropertyTexts(component.get(), "RELATED-TO"), QStringList { QStringLiteral("RELATED-TO:parent") });
    // 3600 seconds are printed in the largest unit that fits, PT1H and not PT3600S.
    QCOMPARE(icalPropertyTexts(component.get(), "DURATION"), QStringList { QStringLiteral("DURATION:PT1H") });
    // The test never sets transparency; an event is written with TRANSP:OPAQUE by default.
    QCOMPARE(icalPropertyTexts(component.get(), "TRANSP"), QStringList { QStringLiteral("TRANSP:OPAQUE") });
}

// Each row gives a start, an end and the all-day flag, followed by the DTSTART and DTEND lines and
// the zone ids that writing should report.
void ICalWriterTest::eventTimes_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<bool>("allDay");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("zones");

    const QDateTime nine = berlinAt(March5, Nine);
    const QStringList berlinOnly = { QStringLiteral("Europe/Berlin") };
    QTest::newRow("zoned start and end") << nine << berlinAt(March5, QTime(10, 30)) << false
                                         << QStringList { QStringLiteral("DTSTART;TZID=Europe/Berlin:20240305T090000"),
                                                QStringLiteral("DTEND;TZID=Europe/Berlin:20240305T103000") }
                                         << berlinOnly;
    // Start and end keep their own zones. Both are reported, the start's first, since the start is
    // the first to be written.
    QTest::newRow("end in another zone") << nine << QDateTime(March5, QTime(10, 0), QTimeZone("America/New_York"))
                                         << false
                                         << QStringList { QStringLiteral("DTSTART;TZID=Europe/Berlin:20240305T090000"),
                                                QStringLiteral("DTEND;TZID=America/New_York:20240305T100000") }
                                         << QStringList { QStringLiteral("Europe/Berlin"),
                                                QStringLiteral("America/New_York") };
    // An end that equals the start adds nothing, so DTEND is left out and only the start remains.
    QTest::newRow("end equal to start") << nine << nine << false
                                        << QStringList { QStringLiteral("DTSTART;TZID=Europe/Berlin:20240305T090000") }
                                        << berlinOnly;
    // 08:00 UTC is 09:00 in Berlin on this date. The comparison with the start goes by instant and
    // not by wall clock or zone, so DTEND is left out here too.
    QTest::newRow("end at the same instant elsewhere")
        << nine << QDateTime(March5, QTime(8, 0), Qt::UTC) << false
        << QStringList { QStringLiteral("DTSTART;TZID=Europe/Berlin:20240305T090000") } << berlinOnly;
    // UTC times end in Z and have no TZID, so they add nothing to the zone list.
    QTest::newRow("utc") << QDateTime(March5, Nine, Qt::UTC) << QDateTime(March5, QTime(11, 0), Qt::UTC) << false
                         << QStringList { QStringLiteral("DTSTART:20240305T090000Z"),
                                QStringLiteral("DTEND:20240305T110000Z") }
                         << QStringList();
    // A local time without a zone is written as it reads, with neither Z nor TZID, and adds no
    // zone.
    QTest::newRow("floating") << QDateTime(March5, Nine, Qt::LocalTime)
                              << QDateTime(March5, QTime(11, 0), Qt::LocalTime) << false
                              << QStringList { QStringLiteral("DTSTART:20240305T090000"),
                                     QStringLiteral("DTEND:20240305T110000") }
                              << QStringList();
    // An invalid end counts as no end; no DTEND is written.
    QTest::newRow("no end") << nine << QDateTime() << false
                            << QStringList { QStringLiteral("DTSTART;TZID=Europe/Berlin:20240305T090000") }
                            << berlinOnly;
    // The event stores its last day, while DTEND in iCalendar names the first day after it. An
    // event on 5 March alone therefore ends on 20240306. A plain date has no zone, so Berlin is
    // not reported although both values carry it.
    QTest::newRow("all day ending on its start day")
        << QDateTime(March5, QTime(0, 0), berlin()) << QDateTime(March5, QTime(0, 0), berlin()) << true
        << QStringList { QStringLiteral("DTSTART;VALUE=DATE:20240305"), QStringLiteral("DTEND;VALUE=DATE:20240306") }
        << QStringList();
    // The last day is 7 March, two days after the start, so DTEND becomes 20240308.
    QTest::newRow("all day over three days")
        << QDateTime(March5, QTime(0, 0), Qt::LocalTime) << QDateTime(March5.addDays(2), QTime(0, 0), Qt::LocalTime)
        << true
        << QStringList { QStringLiteral("DTSTART;VALUE=DATE:20240305"), QStringLiteral("DTEND;VALUE=DATE:20240308") }
        << QStringList();
}

void ICalWriterTest::eventTimes()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(bool, allDay);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, zones);

    QSharedPointer<Event> event(new Event);
    event->setDtStart(start);
    event->setDtEnd(end);
    event->setAllDay(allDay);
    QVector<QTimeZone> usedZones;
    IcalComponentPtr component = written(event, &usedZones);
    // The two lists are joined by the test, start first, whatever their order in the component. A
    // DTEND that is not written just makes the joined list shorter.
    QCOMPARE(icalPropertyTexts(component.get(), "DTSTART") + icalPropertyTexts(component.get(), "DTEND"), expected);
    QCOMPARE(zoneIds(usedZones), zones);
}

// Type and status travel as plain integers, which Qt Test can hold in a column without registering
// the enumerations. The custom text is used only in rows with StatusX.
void ICalWriterTest::statuses_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<QStringList>("expected");

    // iCalendar allows different status values for events, to-dos and journals, so each status is
    // tried on a type it belongs to.
    const int event = IncidenceBase::TypeEvent;
    const int todo = IncidenceBase::TypeTodo;
    const int journal = IncidenceBase::TypeJournal;
    // No status means no STATUS property at all, not one with an empty value.
    QTest::newRow("none") << event << int(Incidence::StatusNone) << QString() << QStringList();
    QTest::newRow("tentative") << event << int(Incidence::StatusTentative) << QString()
                               << QStringList { QStringLiteral("STATUS:TENTATIVE") };
    QTest::newRow("confirmed") << event << int(Incidence::StatusConfirmed) << QString()
                               << QStringList { QStringLiteral("STATUS:CONFIRMED") };
    // The enumerator is spelled with one L, but the iCalendar value needs two.
    QTest::newRow("canceled") << event << int(Incidence::StatusCanceled) << QString()
                              << QStringList { QStringLiteral("STATUS:CANCELLED") };
    QTest::newRow("needs action") << todo << int(Incidence::StatusNeedsAction) << QString()
                                  << QStringList { QStringLiteral("STATUS:NEEDS-ACTION") };
    QTest::newRow("in process") << todo << int(Incidence::StatusInProcess) << QString()
                                << QStringList { QStringLiteral("STATUS:IN-PROCESS") };
    QTest::newRow("completed") << todo << int(Incidence::StatusCompleted) << QString()
                               << QStringList { QStringLiteral("STATUS:COMPLETED") };
    QTest::newRow("draft") << journal << int(Incidence::StatusDraft) << QString()
                           << QStringList { QStringLiteral("STATUS:DRAFT") };
    QTest::newRow("final") << journal << int(Incidence::StatusFinal) << QString()
                           << QStringList { QStringLiteral("STATUS:FINAL") };
    QTest::newRow("custom") << event << int(Incidence::StatusX) << QStringLiteral("X-ON-HOLD")
                            << QStringList { QStringLiteral("STATUS:X-ON-HOLD") };
    // libical prints an extension status unescaped; a line break would start a new property.
    QTest::newRow("custom with a line break")
        << event << int(Incidence::StatusX) << QStringLiteral("X-ON\r\nATTENDEE:mailto:x@example.com")
        << QStringList { QStringLiteral("STATUS:X-ONATTENDEE:mailto:x@example.com") };
}

void ICalWriterTest::statuses()
{
    QFETCH(int, type);
    QFETCH(int, status);
    QFETCH(QString, custom);
    QFETCH(QStringList, expected);

    QSharedPointer<Incidence> incidence;
    switch (type) {
    case IncidenceBase::TypeTodo:
        incidence.reset(new Todo);
        break;
    case IncidenceBase::TypeJournal:
        incidence.reset(new Journal);
        break;
    // Events take the default branch, so a row with an unexpected type would be tested as an
    // event.
    default:
        incidence.reset(new Event);
    }
    // StatusX means "see the custom text", so it is set through setCustomStatus(), which also
    // switches the status to StatusX.
    if (status == Incidence::StatusX) {
        incidence->setCustomStatus(custom);
    } else {
        incidence->setStatus(Incidence::Status(status));
    }
    // Confirms that the incidence took the status before its text is looked at, so that a wrong
    // STATUS line points to the writer and not to the setter.
    QCOMPARE(incidence->status(), Incidence::Status(status));
    QCOMPARE(lines(incidence, "STATUS"), expected);
}

void ICalWriterTest::secrecy_data()
{
    QTest::addColumn<int>("secrecy");
    QTest::addColumn<QStringList>("expected");

    // PUBLIC is what a reader assumes when CLASS is absent, so it is not written.
    QTest::newRow("public") << int(Incidence::SecrecyPublic) << QStringList();
    QTest::newRow("private") << int(Incidence::SecrecyPrivate) << QStringList { QStringLiteral("CLASS:PRIVATE") };
    QTest::newRow("confidential") << int(Incidence::SecrecyConfidential)
                                  << QStringList { QStringLiteral("CLASS:CONFIDENTIAL") };
    // 3 is the one value outside the enumeration that its type can hold.
    QTest::newRow("outside the enumeration") << 3 << QStringList { QStringLiteral("CLASS:PRIVATE") };
}

void ICalWriterTest::secrecy()
{
    QFETCH(int, secrecy);
    QFETCH(QStringList, expected);

    QSharedPointer<Event> event(new Event);
    // The cast lets the row with 3 through. Such a value comes out as PRIVATE, so an unknown
    // secrecy does not end up as public by omission.
    event->setSecrecy(Incidence::Secrecy(secrecy));
    QCOMPARE(lines(event, "CLASS"), expected);
}

// Checks how text is escaped and marked as rich, and how lists are laid out: categories share one
// property, while each comment gets its own.
void ICalWriterTest::descriptiveTexts()
{
    QSharedPointer<Event> event(new Event);
    // The second argument marks the text as rich. The markup is written as it is, and the
    // X-YAX-TEXTFORMAT parameter tells a reader that it is HTML.
    event->setDescription(QStringLiteral("<b>bold</b>"), true);
    // Semicolon, comma and line break have a meaning in iCalendar text, so each is written with a
    // backslash. The expected literal doubles the backslashes only because it is C++ source.
    event->setSummary(QStringLiteral("Lunch; then, a walk\nhome"), false);
    event->setLocation(QStringLiteral("<i>Café</i>"), true);
    event->setCategories(QStringList { QStringLiteral("a"), QStringLiteral("b") });
    event->addComment(QStringLiteral("first"));
    event->addComment(QStringLiteral("second"));
    IcalComponentPtr component = written(event);
    QCOMPARE(icalPropertyTexts(component.get(), "DESCRIPTION"),
        QStringList { QStringLiteral("DESCRIPTION;X-YAX-TEXTFORMAT=HTML:<b>bold</b>") });
    QCOMPARE(icalPropertyTexts(component.get(), "SUMMARY"),
        QStringList { QStringLiteral("SUMMARY:Lunch\\; then\\, a walk\\nhome") });
    QCOMPARE(icalPropertyTexts(component.get(), "LOCATION"),
        QStringList { QStringLiteral("LOCATION;X-YAX-TEXTFORMAT=HTML:<i>Café</i>") });
    // The comma between a and b separates two values and is therefore not escaped, unlike the
    // comma inside the summary.
    QCOMPARE(icalPropertyTexts(component.get(), "CATEGORIES"), QStringList { QStringLiteral("CATEGORIES:a,b") });
    QCOMPARE(icalPropertyTexts(component.get(), "COMMENT"),
        QStringList({ QStringLiteral("COMMENT:first"), QStringLiteral("COMMENT:second") }));
}

void ICalWriterTest::absentValuesWriteNothing()
{
    QSharedPointer<Event> event(new Event);
    // Setting a null text must have the same effect as never setting one.
    event->setSummary(QString());
    IcalComponentPtr component = written(event);
    const QStringList names = icalPropertyNames(component.get());
    // Naming the properties one by one gives a failure message that says which one appeared. The
    // comparison of the full list below then catches a property nobody thought of here.
    for (const char *name : { "PRIORITY", "SEQUENCE", "SUMMARY", "DESCRIPTION", "LOCATION", "CATEGORIES", "CLASS",
             "STATUS", "COLOR", "GEO", "RELATED-TO", "RECURRENCE-ID", "URL", "ORGANIZER", "ATTENDEE", "DURATION",
             "DTSTART", "DTEND", "RRULE", "EXDATE", "RDATE", "X-YAX-LIBVESK-ID" }) {
        QVERIFY2(!names.contains(QLatin1String(name)), name);
    }
    // These five are written even for an event nobody has filled in: the time stamps, a uid the
    // event already has, and the default transparency.
    QCOMPARE(names,
        QStringList({ QStringLiteral("DTSTAMP"), QStringLiteral("CREATED"), QStringLiteral("UID"),
            QStringLiteral("LAST-MODIFIED"), QStringLiteral("TRANSP") }));
}

// Each row gives a property name, its value and its parameters as one text separated by
// semicolons, which the writer has to split again.
void ICalWriterTest::customProperties_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("plain") << QByteArray("X-FOO") << QStringLiteral("v") << QString()
                           << QStringList { QStringLiteral("X-FOO:v") };
    // A name with the library's own prefix is written like any other, as long as it is not marked
    // volatile.
    QTest::newRow("library key") << QByteArray("X-YAX-APP-KEY") << QStringLiteral("v") << QString()
                                 << QStringList { QStringLiteral("X-YAX-APP-KEY:v") };
    // Properties with the X-YAX-VOLATILE prefix live in memory only, so nothing is written for
    // them.
    QTest::newRow("volatile") << QByteArray("X-YAX-VOLATILE-APP-KEY") << QStringLiteral("v") << QString()
                              << QStringList();
    QTest::newRow("standard parameters") << QByteArray("X-FOO") << QStringLiteral("v") << QStringLiteral("A=1;B=2")
                                         << QStringList { QStringLiteral("X-FOO;A=1;B=2:v") };
    // LANGUAGE is a parameter libical knows and X-P an extension. Both are printed, in the order
    // given.
    QTest::newRow("known and extension parameters")
        << QByteArray("X-FOO") << QStringLiteral("v") << QStringLiteral("LANGUAGE=de;X-P=q")
        << QStringList { QStringLiteral("X-FOO;LANGUAGE=de;X-P=q:v") };
    // A semicolon inside quotes does not end a parameter. Splitting at every semicolon would tear
    // this text into three pieces instead of two and lose the quoted value.
    QTest::newRow("quoted value holding a semicolon")
        << QByteArray("X-FOO") << QStringLiteral("v") << QStringLiteral("X-P=\"a;b\";X-Q=c")
        << QStringList { QStringLiteral("X-FOO;X-P=\"a;b\";X-Q=c:v") };
    // The text splits into "garbage", an empty piece, "=x", "X-P=q" and "B@D=1". Pieces without an
    // equals sign, without a name or with a character not allowed in a name are skipped one by
    // one; the good parameter among them and the property itself survive.
    QTest::newRow("parts that do not parse")
        << QByteArray("X-FOO") << QStringLiteral("v") << QStringLiteral("garbage;;=x;X-P=q;B@D=1")
        << QStringList { QStringLiteral("X-FOO;X-P=q:v") };
    // The value is escaped as text, so a line break inside it cannot end the property.
    QTest::newRow("escaped value") << QByteArray("X-FOO") << QStringLiteral("a\nb") << QString()
                                   << QStringList { QStringLiteral("X-FOO:a\\nb") };
}

void ICalWriterTest::customProperties()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, value);
    QFETCH(QString, parameters);
    QFETCH(QStringList, expected);

    QSharedPointer<Journal> journal(new Journal);
    journal->setNonYAXCustomProperty(name, value, parameters);
    QCOMPARE(lines(journal, name.constData()), expected);
}

// Covers each form a recurrence can take: rule, date, date-time, and period with either a duration
// or an end. It also covers a rule that cannot be written.
void ICalWriterTest::recurrenceRows()
{
    QSharedPointer<Event> event = timedEvent();
    Recurrence *recurrence = event->recurrence();
    // An interval of 1 is the iCalendar default and is left out, so the rule reads FREQ=WEEKLY
    // with nothing after it.
    recurrence->setWeekly(1);
    recurrence->addExDate(QDate(2024, 3, 12));
    recurrence->addExDateTime(berlinAt(QDate(2024, 3, 19), Nine));
    recurrence->addRDate(QDate(2024, 3, 14));
    recurrence->addRDateTime(QDateTime(QDate(2024, 3, 15), Nine, Qt::UTC));
    // A period made from a start and a duration keeps the duration: 3600 seconds become /PT1H
    // after the start.
    recurrence->addRDateTimePeriod(Period(berlinAt(QDate(2024, 3, 16), Nine), Duration(3600, Duration::Seconds)));
    // The end is given in UTC but the property can carry only one TZID. 10:00 UTC is therefore
    // converted to Berlin and written as 110000.
    recurrence->addRDateTimePeriod(
        Period(berlinAt(QDate(2024, 3, 17), Nine), QDateTime(QDate(2024, 3, 17), QTime(10, 0), Qt::UTC)));
    RecurrenceRule *empty = new RecurrenceRule;
    recurrence->addExRule(empty);

    // Has to exist before the writing starts, or the message about the dropped rule would go
    // unseen.
    LogCapture log;
    QVector<QTimeZone> usedZones;
    IcalComponentPtr component = written(event, &usedZones);
    QCOMPARE(icalPropertyTexts(component.get(), "RRULE"), QStringList { QStringLiteral("RRULE:FREQ=WEEKLY") });
    // A rule without period type has no text libical could read back.
    QCOMPARE(icalPropertyTexts(component.get(), "EXRULE"), QStringList());
    QVERIFY(log.contains(QtDebugMsg, QStringLiteral("no recurrence")));
    QCOMPARE(icalPropertyTexts(component.get(), "EXDATE"),
        QStringList({ QStringLiteral("EXDATE;VALUE=DATE:20240312"),
            QStringLiteral("EXDATE;TZID=Europe/Berlin:20240319T090000") }));
    // A period keeps its zone: both ends are written under the start's TZID.
    QCOMPARE(icalPropertyTexts(component.get(), "RDATE"),
        QStringList({ QStringLiteral("RDATE;VALUE=DATE:20240314"), QStringLiteral("RDATE:20240315T090000Z"),
            QStringLiteral("RDATE;VALUE=PERIOD;TZID=Europe/Berlin:20240316T090000/PT1H"),
            QStringLiteral("RDATE;VALUE=PERIOD;TZID=Europe/Berlin:20240317T090000/20240317T110000") }));
    // Several rows use Berlin, yet it is listed once; the UTC row adds no zone.
    QCOMPARE(zoneIds(usedZones), QStringList { QStringLiteral("Europe/Berlin") });
}

void ICalWriterTest::recurrenceId()
{
    QSharedPointer<Event> event = timedEvent();
    event->setRecurrenceId(berlinAt(March5, Nine));
    QCOMPARE(lines(event, "RECURRENCE-ID"),
        QStringList { QStringLiteral("RECURRENCE-ID;TZID=Europe/Berlin:20240305T090000") });
    // Changes only the RANGE parameter; the date-time and its zone stay the same.
    event->setThisAndFuture(true);
    QCOMPARE(lines(event, "RECURRENCE-ID"),
        QStringList { QStringLiteral("RECURRENCE-ID;TZID=Europe/Berlin;RANGE=THISANDFUTURE:20240305T090000") });

    // An all-day exception keeps the date-time of its recurrence id.
    QSharedPointer<Event> allDay(new Event);
    allDay->setDtStart(QDateTime(March5, QTime(0, 0), Qt::LocalTime));
    allDay->setAllDay(true);
    allDay->setRecurrenceId(QDateTime(March5, QTime(0, 0), Qt::LocalTime));
    // DTSTART of an all-day event is a plain date, but the recurrence id is written with its time,
    // midnight, and with no zone because it is a local time.
    QCOMPARE(lines(allDay, "RECURRENCE-ID"), QStringList { QStringLiteral("RECURRENCE-ID:20240305T000000") });
}

// The custom property LIBVESK/ID mirrors the uid while a separate scheduling id is in use. Writing
// brings it up to date in the to-do itself, not just in the output, and removes it when the two
// ids agree.
void ICalWriterTest::schedulingId()
{
    QSharedPointer<Todo> todo(new Todo);
    todo->setUid(QStringLiteral("uid-1"));
    // A leftover value from outside the writer. With no separate scheduling id it must disappear
    // from both the to-do and the text.
    todo->setCustomProperty("LIBVESK", "ID", QStringLiteral("stale"));
    IcalComponentPtr component = written(todo);
    QCOMPARE(todo->customProperty("LIBVESK", "ID"), QString());
    QCOMPARE(icalPropertyTexts(component.get(), "UID"), QStringList { QStringLiteral("UID:uid-1") });
    QCOMPARE(icalPropertyTexts(component.get(), "X-YAX-LIBVESK-ID"), QStringList());

    // With one argument the uid stays uid-1. From here on UID carries the scheduling id, and the
    // mirror is the only place in the text that still holds the uid.
    todo->setSchedulingID(QStringLiteral("sid-1"));
    component = written(todo);
    QCOMPARE(todo->customProperty("LIBVESK", "ID"), QStringLiteral("uid-1"));
    QCOMPARE(icalPropertyTexts(component.get(), "UID"), QStringList { QStringLiteral("UID:sid-1") });
    QCOMPARE(icalPropertyTexts(component.get(), "X-YAX-LIBVESK-ID"),
        QStringList { QStringLiteral("X-YAX-LIBVESK-ID:uid-1") });
}

// The changes writing makes go through the change protocol: observers hear
// of the uid mirror once, when it is first set; writing again changes
// nothing, and nothing either once the ids agree and the property is gone.
void ICalWriterTest::schedulingIdNotifies()
{
    QSharedPointer<Event> event = timedEvent();
    event->setSchedulingID(QStringLiteral("sid-1"), QStringLiteral("uid-1"));
    event->resetDirtyFields();
    // Attached after the setup, so what it records comes from writing alone.
    RecordingObserver observer(event.data());
    written(event);
    QCOMPARE(observer.sequence(), QStringLiteral("()"));
    // Observers are told the event's own uid, not the scheduling id that is written as UID.
    QCOMPARE(observer.calls().first().uid, QStringLiteral("uid-1"));
    written(event);
    // The record was not cleared after the first write, so the same text as before means that the
    // second write reported nothing.
    QCOMPARE(observer.sequence(), QStringLiteral("()"));

    event->setSchedulingID(QString());
    // This write removes the mirror property, which is a change of its own. The record is cleared
    // afterwards, so that only the write that follows, with nothing left to remove, is judged.
    written(event);
    observer.clear();
    written(event);
    QCOMPARE(observer.sequence(), QString());
}

// A calendar that stamps changes hears of what writing changes: the
// scheduling-id property is set before the stamps are written, so they carry
// the time of writing; an alarm is written after them, so its change moves
// the stamp on without the text showing it.
void ICalWriterTest::calendarHearsOfWriting()
{
    MemoryCalendar calendar(QTimeZone::utc());
    // The rest of the test depends on this setting; without it a change would not move the
    // last-modified time.
    QVERIFY(calendar.updateLastModifiedOnChange());
    // Far enough in the past that an old stamp cannot be mistaken for one made during the test.
    const QDateTime old(QDate(2020, 1, 1), QTime(12, 0), Qt::UTC);

    QSharedPointer<Event> scheduled = timedEvent();
    scheduled->setSchedulingID(QStringLiteral("sid-1"), QStringLiteral("uid-1"));
    QVERIFY(calendar.addEvent(scheduled));
    scheduled->setLastModified(old);
    // Cleared last, since adding the event and setting its stamp may mark the calendar as modified
    // too. After this only writing can set the flag again.
    calendar.setModified(false);
    // One second of slack, so that a stamp cut to whole seconds does not fall before the time
    // taken here.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    IcalComponentPtr component = written(scheduled);
    QVERIFY(calendar.isModified());
    QVERIFY(scheduled->lastModified() >= before);
    // The Z is literal text in the format, not a conversion, so the line holds because the
    // last-modified time is kept in UTC.
    const QString stamp = scheduled->lastModified().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QCOMPARE(icalPropertyTexts(component.get(), "DTSTAMP"), QStringList { QStringLiteral("DTSTAMP:") + stamp });
    QCOMPARE(
        icalPropertyTexts(component.get(), "LAST-MODIFIED"), QStringList { QStringLiteral("LAST-MODIFIED:") + stamp });

    QSharedPointer<Event> withAlarm = timedEvent();
    withAlarm->newAlarm()->setDisplayAlarm(QStringLiteral("x"));
    QVERIFY(calendar.addEvent(withAlarm));
    withAlarm->setLastModified(old);
    calendar.setModified(false);
    component = written(withAlarm);
    QVERIFY(calendar.isModified());
    QVERIFY(withAlarm->lastModified() >= before);
    // The text still shows the old stamp while the event already has a new one. Writing the alarm
    // before the stamps would change this line.
    QCOMPARE(icalPropertyTexts(component.get(), "LAST-MODIFIED"),
        QStringList { QStringLiteral("LAST-MODIFIED:20200101T120000Z") });

    // An incidence whose ids agree and that has no alarm writes unchanged.
    QSharedPointer<Event> plain = timedEvent();
    QVERIFY(calendar.addEvent(plain));
    plain->setLastModified(old);
    calendar.setModified(false);
    written(plain);
    QVERIFY(!calendar.isModified());
    QCOMPARE(plain->lastModified(), old);
}

// Covers a to-do with both times, the same to-do as an all-day one, and a recurring one that has
// moved on from its first occurrence.
void ICalWriterTest::todoTimes()
{
    QSharedPointer<Todo> todo(new Todo);
    todo->setDtStart(berlinAt(March5, Nine));
    todo->setDtDue(berlinAt(March5.addDays(1), Nine));
    todo->setPercentComplete(40);
    QVector<QTimeZone> usedZones;
    IcalComponentPtr component = written(todo, &usedZones);
    const QStringList names = icalPropertyNames(component.get());
    // A missing DUE would give index -1 and pass this check; the comparison of its text right
    // after rules that out.
    QVERIFY(names.indexOf(QStringLiteral("DUE")) < names.indexOf(QStringLiteral("DTSTART")));
    QCOMPARE(icalPropertyTexts(component.get(), "DUE"),
        QStringList { QStringLiteral("DUE;TZID=Europe/Berlin:20240306T090000") });
    QCOMPARE(icalPropertyTexts(component.get(), "DTSTART"),
        QStringList { QStringLiteral("DTSTART;TZID=Europe/Berlin:20240305T090000") });
    QCOMPARE(
        icalPropertyTexts(component.get(), "PERCENT-COMPLETE"), QStringList { QStringLiteral("PERCENT-COMPLETE:40") });
    // At 40 percent the to-do is not completed, so no completion time is made up or written.
    QCOMPARE(icalPropertyTexts(component.get(), "COMPLETED"), QStringList());
    QCOMPARE(zoneIds(usedZones), QStringList { QStringLiteral("Europe/Berlin") });

    todo->setAllDay(true);
    component = written(todo);
    // The due date is written as it stands, 6 March. Unlike the end of an all-day event, it gets
    // no extra day.
    QCOMPARE(icalPropertyTexts(component.get(), "DUE"), QStringList { QStringLiteral("DUE;VALUE=DATE:20240306") });
    QCOMPARE(
        icalPropertyTexts(component.get(), "DTSTART"), QStringList { QStringLiteral("DTSTART;VALUE=DATE:20240305") });

    // A recurring to-do carries the start of its current occurrence.
    QSharedPointer<Todo> recurring(new Todo);
    recurring->setDtStart(berlinAt(March5, Nine));
    recurring->recurrence()->setDaily(1);
    // DTSTART keeps the first start, 5 March, so that the rule still counts from there. The
    // current occurrence, 7 March, travels in a custom property with its own value type and zone.
    recurring->setDtRecurrence(berlinAt(March5.addDays(2), Nine));
    component = written(recurring);
    QCOMPARE(icalPropertyTexts(component.get(), "DTSTART"),
        QStringList { QStringLiteral("DTSTART;TZID=Europe/Berlin:20240305T090000") });
    QCOMPARE(icalPropertyTexts(component.get(), "X-YAX-LIBVESK-DTRECURRENCE"),
        QStringList {
            QStringLiteral("X-YAX-LIBVESK-DTRECURRENCE;VALUE=DATE-TIME;TZID=Europe/Berlin:20240307T090000") });
}

// A to-do that is completed but has no completion time gets one during writing. The time is stored
// in the to-do and reported as a single change, and the text shows that same time.
void ICalWriterTest::todoCompletion()
{
    QSharedPointer<Todo> todo(new Todo);
    todo->setStatus(Incidence::StatusInProcess);
    // Reaching 100 percent makes the to-do count as completed, although its status was set to in
    // process just before. The written STATUS is COMPLETED.
    todo->setPercentComplete(100);
    QVERIFY(todo->isCompleted());
    // The missing date is the condition under which writing adds a stamp; with a date present the
    // test would prove nothing.
    QVERIFY(!todo->hasCompletedDate());
    todo->resetDirtyFields();
    RecordingObserver observer(todo.data());

    // The stamp is the current time, so it is checked against a window with a second of slack on
    // each side.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    IcalComponentPtr component = written(todo);
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);

    QVERIFY(todo->hasCompletedDate());
    QVERIFY(todo->completed() >= before && todo->completed() <= after);
    QCOMPARE(observer.sequence(), QStringLiteral("()"));
    QVERIFY(todo->dirtyFields().contains(IncidenceBase::FieldCompleted));
    const QString stamp = todo->completed().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QCOMPARE(icalPropertyTexts(component.get(), "COMPLETED"), QStringList { QStringLiteral("COMPLETED:") + stamp });
    QCOMPARE(icalPropertyTexts(component.get(), "STATUS"), QStringList { QStringLiteral("STATUS:COMPLETED") });
    QCOMPARE(
        icalPropertyTexts(component.get(), "PERCENT-COMPLETE"), QStringList { QStringLiteral("PERCENT-COMPLETE:100") });
}

void ICalWriterTest::todoCompletionTimeKept()
{
    QSharedPointer<Todo> todo(new Todo);
    const QDateTime done(March5, Nine, Qt::UTC);
    // 10:00 in Berlin is 09:00 UTC, so the value compared below is the same instant, and COMPLETED
    // is printed in UTC.
    todo->setCompleted(QDateTime(March5, QTime(10, 0), berlin()));
    QCOMPARE(todo->completed(), done);
    RecordingObserver observer(todo.data());
    IcalComponentPtr component = written(todo);
    QCOMPARE(todo->completed(), done);
    QCOMPARE(observer.sequence(), QString());
    QCOMPARE(
        icalPropertyTexts(component.get(), "COMPLETED"), QStringList { QStringLiteral("COMPLETED:20240305T090000Z") });
    // Written a second time, the stamp made by the first write stays.
    QSharedPointer<Todo> stamped(new Todo);
    // Completed without a time, so the first write supplies one. The observer is attached after
    // that write and must hear nothing from the second.
    stamped->setCompleted(true);
    written(stamped);
    const QDateTime first = stamped->completed();
    QVERIFY(first.isValid());
    RecordingObserver stampedObserver(stamped.data());
    written(stamped);
    QCOMPARE(stamped->completed(), first);
    QCOMPARE(stampedObserver.sequence(), QString());
}

// Stamping a completion time on a recurring to-do would move it on to its
// next occurrence and reopen it; writing leaves it as it is.
void ICalWriterTest::recurringTodoCompletion()
{
    QSharedPointer<Todo> todo(new Todo);
    // Three days back with a daily rule leaves later occurrences to move to, so a wrongly stamped
    // completion would show as a changed start, percentage or revision.
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-3);
    todo->setDtStart(start);
    todo->recurrence()->setDaily(1);
    todo->setCompleted(true);
    const int revision = todo->revision();
    RecordingObserver observer(todo.data());

    IcalComponentPtr component = written(todo);
    QCOMPARE(observer.sequence(), QString());
    QVERIFY(todo->isCompleted());
    QCOMPARE(todo->percentComplete(), 100);
    QCOMPARE(todo->revision(), revision);
    QCOMPARE(todo->dtStart(false), start);
    // The text says COMPLETED as a status but gives no time, because no time was stamped.
    QCOMPARE(icalPropertyTexts(component.get(), "COMPLETED"), QStringList());
    QCOMPARE(icalPropertyTexts(component.get(), "STATUS"), QStringList { QStringLiteral("STATUS:COMPLETED") });
}

void ICalWriterTest::journal()
{
    QSharedPointer<Journal> journal(new Journal);
    journal->setDtStart(QDateTime(March5, QTime(0, 0), Qt::LocalTime));
    journal->setAllDay(true);
    QCOMPARE(lines(journal, "DTSTART"), QStringList { QStringLiteral("DTSTART;VALUE=DATE:20240305") });
    // The same journal is then switched to a timed one, so the start has to change from a plain
    // date to a date-time with a zone.
    journal->setAllDay(false);
    journal->setDtStart(berlinAt(March5, Nine));
    QVector<QTimeZone> usedZones;
    IcalComponentPtr component = written(journal, &usedZones);
    QCOMPARE(icalPropertyTexts(component.get(), "DTSTART"),
        QStringList { QStringLiteral("DTSTART;TZID=Europe/Berlin:20240305T090000") });
    // A journal has a start but no end.
    QCOMPARE(icalPropertyTexts(component.get(), "DTEND"), QStringList());
    QCOMPARE(zoneIds(usedZones), QStringList { QStringLiteral("Europe/Berlin") });
}

// Free/busy records are written in UTC throughout. Start, end, stamp and periods are all given in
// Berlin time and come out an hour earlier, for example 09:00 to 18:00 as 080000Z to 170000Z.
void ICalWriterTest::freeBusy()
{
    QSharedPointer<FreeBusy> freeBusy(new FreeBusy(berlinAt(March5, Nine), berlinAt(March5, QTime(18, 0))));
    freeBusy->setUid(QStringLiteral("fb-1"));
    // The record's DTSTAMP is taken from this time, so it can be checked exactly: 07:00 in Berlin
    // is 060000Z.
    freeBusy->setLastModified(QDateTime(March5, QTime(7, 0), berlin()));
    freeBusy->setOrganizer(Person(QStringLiteral("Org"), QStringLiteral("org@example.com")));
    FreeBusyPeriod meeting(berlinAt(March5, QTime(10, 0)), berlinAt(March5, QTime(11, 0)));
    meeting.setType(FreeBusyPeriod::Busy);
    meeting.setSummary(QStringLiteral("Café"));
    meeting.setLocation(QStringLiteral("Room 1"));
    // Given by its length, so it is written as a start and a duration, PT30M for 1800 seconds. The
    // meeting above has an end and is written as start and end.
    FreeBusyPeriod call(berlinAt(March5, QTime(14, 0)), Duration(1800, Duration::Seconds));
    call.setType(FreeBusyPeriod::BusyTentative);
    freeBusy->addPeriods(FreeBusyPeriod::List { meeting, call });

    QVector<QTimeZone> usedZones;
    ICalConverter converter(nullptr);
    IcalComponentPtr component(converter.toComponent(freeBusy, iTIPPublish, &usedZones));
    QCOMPARE(icalPropertyNames(component.get()),
        QStringList({ QStringLiteral("ORGANIZER"), QStringLiteral("DTSTAMP"), QStringLiteral("DTSTART"),
            QStringLiteral("DTEND"), QStringLiteral("UID"), QStringLiteral("FREEBUSY"), QStringLiteral("FREEBUSY") }));
    QCOMPARE(icalPropertyTexts(component.get(), "DTSTAMP"), QStringList { QStringLiteral("DTSTAMP:20240305T060000Z") });
    QCOMPARE(icalPropertyTexts(component.get(), "DTSTART"), QStringList { QStringLiteral("DTSTART:20240305T080000Z") });
    QCOMPARE(icalPropertyTexts(component.get(), "DTEND"), QStringList { QStringLiteral("DTEND:20240305T170000Z") });
    QCOMPARE(icalPropertyTexts(component.get(), "UID"), QStringList { QStringLiteral("UID:fb-1") });
    // Summary and location go into parameters as Base64 of their UTF-8 bytes, so characters a
    // parameter could not hold do no harm. "Room 1" becomes Um9vbSAx.
    const QString summary = QString::fromLatin1(QStringLiteral("Café").toUtf8().toBase64());
    QCOMPARE(icalPropertyTexts(component.get(), "FREEBUSY"),
        QStringList({ QStringLiteral("FREEBUSY;FBTYPE=BUSY;X-SUMMARY=%1;X-LOCATION=Um9vbSAx:"
                                     "20240305T090000Z/20240305T100000Z")
                          .arg(summary),
            QStringLiteral("FREEBUSY;FBTYPE=BUSY-TENTATIVE:20240305T130000Z/PT30M") }));
    // Times converted to UTC need no zone definition, so Berlin is not reported.
    QVERIFY(usedZones.isEmpty());

    // A record without stamp, start or end writes none of them rather than
    // a value libical could not read back.
    QSharedPointer<FreeBusy> bare(new FreeBusy);
    bare->setUid(QStringLiteral("fb-2"));
    component.reset(converter.toComponent(bare, iTIPPublish, nullptr));
    QCOMPARE(icalPropertyNames(component.get()), QStringList { QStringLiteral("UID") });
}

// The rows use the raw numbers of the enumeration, so changing the order of its values would show
// up here as a wrong FBTYPE.
void ICalWriterTest::freeBusyTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");

    QTest::newRow("free") << 0 << QStringLiteral("FREEBUSY;FBTYPE=FREE:20240305T090000Z/PT1H");
    QTest::newRow("busy") << 1 << QStringLiteral("FREEBUSY;FBTYPE=BUSY:20240305T090000Z/PT1H");
    QTest::newRow("unavailable") << 2 << QStringLiteral("FREEBUSY;FBTYPE=BUSY-UNAVAILABLE:20240305T090000Z/PT1H");
    QTest::newRow("tentative") << 3 << QStringLiteral("FREEBUSY;FBTYPE=BUSY-TENTATIVE:20240305T090000Z/PT1H");
    // libical's extension value without a text of its own.
    QTest::newRow("unspecified") << 4 << QStringLiteral("FREEBUSY;FBTYPE=:20240305T090000Z/PT1H");
    // For a number with no matching type the parameter is left out, but the period is still
    // written.
    QTest::newRow("outside the enumeration") << 7 << QStringLiteral("FREEBUSY:20240305T090000Z/PT1H");
}

void ICalWriterTest::freeBusyTypes()
{
    QFETCH(int, type);
    QFETCH(QString, expected);

    FreeBusyPeriod period(QDateTime(March5, Nine, Qt::UTC), Duration(3600, Duration::Seconds));
    period.setType(FreeBusyPeriod::FreeBusyType(type));
    // Built from the periods alone, with no start or end for the record; the FREEBUSY line does
    // not need them.
    QSharedPointer<FreeBusy> freeBusy(new FreeBusy(FreeBusyPeriod::List { period }));
    QCOMPARE(lines(freeBusy, "FREEBUSY"), QStringList { expected });
}

// Times given as Qt::LocalTime depend on the zone of the process, so the test program names one
// instead of relying on the machine's setting.
TEMPORA_TEST_MAIN_TZ(ICalWriterTest, "Europe/Berlin")

#include "tst_icalwriter.moc"
