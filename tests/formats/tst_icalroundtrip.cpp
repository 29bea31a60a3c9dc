// Writing and reading iCalendar components are inverse: incidences of every
// type, with every field the writer handles, come back equal after a write
// and a read, and a second write gives the same text.

#include "formats/ical/icalconverter_p.h"

#include "common/icaltesting.h"
#include "common/testmain.h"
#include "model/customproperties_p.h"

#include <tempora/event.h>
#include <tempora/freebusy.h>
#include <tempora/icaltimezonecache.h>
#include <tempora/journal.h>
#include <tempora/recurrencerule.h>
#include <tempora/todo.h>

#include <QTest>


using namespace Tempora;

using IncidencePtr = QSharedPointer<Incidence>;
Q_DECLARE_METATYPE(IncidencePtr)

class ICalRoundTripTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void incidences_data();
    void incidences();
    void freeBusy();
    void customParametersSurviveManyTrips();
};

namespace {

enum class Zone { Berlin, FixedOffset, Floating, Utc };

QDateTime at(const QDate &date, const QTime &time, Zone zone)
{
    switch (zone) {
    case Zone::Berlin:
        return QDateTime(date, time, QTimeZone("Europe/Berlin"));
    case Zone::FixedOffset:
        return QDateTime(date, time, QTimeZone(3600));
    case Zone::Floating:
        return QDateTime(date, time);
    case Zone::Utc:
        return QDateTime(date, time, QTimeZone::utc());
    }
    return QDateTime();
}

const QDate Start(2024, 3, 5);

void addPeople(Incidence &incidence)
{
    incidence.setOrganizer(Person(QStringLiteral("Öda Organizer"), QStringLiteral("organizer@example.com")));
    Attendee chair(QStringLiteral("Chair, The"), QStringLiteral("chair@example.com"), true, Attendee::Accepted,
        Attendee::Chair, QStringLiteral("attendee-uid-1"));
    chair.setCuType(Attendee::Room);
    chair.setDelegate(QStringLiteral("mailto:jürgen@example.com"));
    chair.setDelegator(QStringLiteral("mailto:delegator@example.com"));
    chair.setCustomProperty("X-ROOM-SEAT", QStringLiteral("12; window"));
    incidence.addAttendee(chair);
    const QVector<Attendee::PartStat> statuses { Attendee::NeedsAction, Attendee::Declined, Attendee::Tentative,
        Attendee::Delegated, Attendee::Completed, Attendee::InProcess };
    const QVector<Attendee::Role> roles { Attendee::ReqParticipant, Attendee::OptParticipant,
        Attendee::NonParticipant };
    const QVector<Attendee::CuType> types { Attendee::Individual, Attendee::Group, Attendee::Resource,
        Attendee::Unknown };
    for (int i = 0; i < statuses.size(); ++i) {
        Attendee attendee(QStringLiteral("Person %1").arg(i), QStringLiteral("p%1@example.com").arg(i), i % 2 == 0,
            statuses.at(i), roles.at(i % roles.size()), QStringLiteral("uid-%1").arg(i));
        attendee.setCuType(types.at(i % types.size()));
        incidence.addAttendee(attendee);
    }
    incidence.addContact(QStringLiteral("Front desk; ext. 12"));
    incidence.addComment(QStringLiteral("first, with a comma"));
    incidence.addComment(QStringLiteral("second\nwith a line break"));
    incidence.setUrl(QUrl(QStringLiteral("https://example.com/events?id=7")));
}

void addTexts(Incidence &incidence)
{
    incidence.setSummary(QStringLiteral("<b>Plan</b> the ✓ review"), true);
    incidence.setDescription(QStringLiteral("Line one, two; three\nLine \"four\" \\ five"), false);
    incidence.setLocation(QStringLiteral("Raum 3, Straße 1"), false);
    incidence.setCategories(
        QStringList { QStringLiteral("Work"), QStringLiteral("Ünïcode"), QStringLiteral("Travel") });
    incidence.setResources(QStringList { QStringLiteral("Projector"), QStringLiteral("Raum 3") });
    incidence.setSecrecy(Incidence::SecrecyConfidential);
    incidence.setPriority(3);
    incidence.setColor(QStringLiteral("darkred"));
    incidence.setGeoLatitude(52.5f);
    incidence.setGeoLongitude(13.25f);
    incidence.setHasGeo(true);
    incidence.setRelatedTo(QStringLiteral("parent-uid"));
    incidence.setRevision(4);
    incidence.setCreated(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
    incidence.setLastModified(QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6), Qt::UTC));
}

void addCustom(Incidence &incidence)
{
    incidence.setNonYAXCustomProperty("X-MICROSOFT-CDO-BUSYSTATUS", QStringLiteral("BUSY"));
    incidence.setNonYAXCustomProperty(
        "X-QUOTED", QStringLiteral("value"), QStringLiteral("X-A=\"semi;colon\";X-B=\"with: colon, comma\";X-C=plain"));
    incidence.setNonYAXCustomProperty("X-ESCAPED", QStringLiteral("v"), QStringLiteral("X-Q=say ^'hi^' ^^ caret"));
    incidence.setCustomProperty("APP", "KEY", QStringLiteral("own value"));
    incidence.setNonYAXCustomProperty("X-MULTI", QStringLiteral("line one\nline two; with, marks \\ and ✓"));
    incidence.setCustomProperty("VOLATILE-APP", "STATE", QStringLiteral("memory only"));
}

void addAttachments(Incidence &incidence)
{
    Attachment uri(QStringLiteral("https://example.com/agenda.pdf"), QStringLiteral("application/pdf"));
    uri.setLabel(QStringLiteral("Agenda, final"));
    uri.setShowInline(true);
    incidence.addAttachment(uri);
    Attachment data(QByteArray("SGVsbG8sIHdvcmxkIQ=="), QStringLiteral("text/plain"));
    data.setLocal(true);
    data.setLabel(QStringLiteral("hello.txt"));
    incidence.addAttachment(data);
}

void addAlarms(Incidence &incidence)
{
    QSharedPointer<Alarm> display = incidence.newAlarm();
    display->setDisplayAlarm(QStringLiteral("Time to go"));
    display->setStartOffset(Duration(-900, Duration::Seconds));
    display->setRepeatCount(2);
    display->setSnoozeTime(Duration(300, Duration::Seconds));
    display->setEnabled(false);

    QSharedPointer<Alarm> procedure = incidence.newAlarm();
    procedure->setProcedureAlarm(QStringLiteral("file:///usr/bin/notify"), QStringLiteral("--now"));
    procedure->setEndOffset(Duration(-1, Duration::Days));

    QSharedPointer<Alarm> email = incidence.newAlarm();
    email->setEmailAlarm(QStringLiteral("Reminder"), QStringLiteral("Do not forget"),
        { Person(QStringLiteral("Ann"), QStringLiteral("ann@example.com")),
            Person(QString(), QStringLiteral("bob@example.com")) },
        { QStringLiteral("file:///tmp/a.txt") });
    email->setTime(QDateTime(QDate(2024, 3, 4), QTime(8, 0), Qt::UTC));

    QSharedPointer<Alarm> audio = incidence.newAlarm();
    audio->setAudioAlarm(QStringLiteral("file:///sounds/bell.ogg"));
    audio->setStartOffset(Duration(2, Duration::Days));
    audio->setRepeatCount(1);
    audio->setSnoozeTime(Duration(1, Duration::Days));
    audio->setLocationRadius(200);
    audio->setHasLocationRadius(true);
}

void addConference(Incidence &incidence)
{
    incidence.addConference(Conference(QUrl(QStringLiteral("https://meet.example.com/room?id=1")),
        QStringLiteral("Daily call"), { QStringLiteral("AUDIO"), QStringLiteral("VIDEO") }, QStringLiteral("de")));
}

void addRecurrence(Incidence &incidence, Zone zone, bool allDay)
{
    Recurrence *recurrence = incidence.recurrence();
    auto *weekly = new RecurrenceRule;
    weekly->setStartDt(incidence.dtStart());
    weekly->setRecurrenceType(RecurrenceRule::PeriodWeekly);
    weekly->setFrequency(2);
    weekly->setByDays({ RecurrenceRule::WDayPos(0, 2), RecurrenceRule::WDayPos(0, 4) });
    weekly->setWeekStart(7);
    weekly->setDuration(10);
    recurrence->addRRule(weekly);
    auto *monthly = new RecurrenceRule;
    monthly->setStartDt(incidence.dtStart());
    monthly->setRecurrenceType(RecurrenceRule::PeriodMonthly);
    monthly->setFrequency(1);
    monthly->setByDays({ RecurrenceRule::WDayPos(-1, 5) });
    monthly->setEndDt(allDay ? QDateTime(QDate(2025, 3, 1), QTime(0, 0))
                             : QDateTime(QDate(2025, 3, 1), QTime(9, 0), QTimeZone::utc()));
    recurrence->addRRule(monthly);
    auto *exception = new RecurrenceRule;
    exception->setStartDt(incidence.dtStart());
    exception->setRecurrenceType(RecurrenceRule::PeriodYearly);
    exception->setFrequency(1);
    exception->setByMonths({ 12 });
    exception->setByMonthDays({ 24, -1 });
    recurrence->addExRule(exception);
    if (allDay) {
        recurrence->addRDate(QDate(2024, 4, 1));
        recurrence->addExDate(QDate(2024, 3, 19));
        return;
    }
    recurrence->addExDateTime(at(QDate(2024, 3, 19), QTime(9, 0), zone));
    recurrence->addRDateTime(at(QDate(2024, 4, 1), QTime(14, 30), zone));
    // A period is written under its start's TZID, which the reader applies
    // to both ends.
    recurrence->addRDateTimePeriod(
        Period(at(QDate(2024, 4, 2), QTime(9, 0), zone), at(QDate(2024, 4, 2), QTime(11, 0), zone)));
    recurrence->addRDateTimePeriod(Period(at(QDate(2024, 4, 3), QTime(9, 0), zone), Duration(5400, Duration::Seconds)));
}

void fill(Incidence &incidence, Zone zone, bool allDay, bool recurs)
{
    incidence.setUid(QStringLiteral("uid-%1").arg(int(zone)));
    incidence.setDtStart(allDay ? QDateTime(Start, QTime(0, 0)) : at(Start, QTime(9, 0), zone));
    incidence.setAllDay(allDay);
    addPeople(incidence);
    addTexts(incidence);
    addCustom(incidence);
    addAttachments(incidence);
    addAlarms(incidence);
    addConference(incidence);
    if (recurs) {
        addRecurrence(incidence, zone, allDay);
    }
}

IncidencePtr newEvent(Zone zone, bool allDay, bool recurs)
{
    QSharedPointer<Event> event(new Event);
    fill(*event, zone, allDay, recurs);
    event->setDtEnd(allDay ? QDateTime(Start.addDays(2), QTime(0, 0)) : at(Start, QTime(10, 30), zone));
    event->setTransparency(Event::Transparent);
    event->setStatus(Incidence::StatusTentative);
    return event;
}

IncidencePtr newTodo(Zone zone, bool allDay, bool recurs)
{
    QSharedPointer<Todo> todo(new Todo);
    fill(*todo, zone, allDay, recurs);
    todo->setDtDue(allDay ? QDateTime(Start.addDays(3), QTime(0, 0)) : at(Start.addDays(1), QTime(17, 0), zone), true);
    todo->setPercentComplete(40);
    todo->setStatus(Incidence::StatusInProcess);
    return todo;
}

IncidencePtr newJournal(Zone zone, bool allDay)
{
    QSharedPointer<Journal> journal(new Journal);
    fill(*journal, zone, allDay, false);
    journal->setCustomStatus(QStringLiteral("X-REVIEWED"));
    return journal;
}

IncidencePtr readBack(ICalConverter &converter, icalcomponent *component, ICalTimeZoneCache *cache)
{
    switch (icalcomponent_isa(component)) {
    case ICAL_VEVENT_COMPONENT:
        return converter.eventFromComponent(component, cache);
    case ICAL_VTODO_COMPONENT:
        return converter.todoFromComponent(component, cache);
    case ICAL_VJOURNAL_COMPONENT:
        return converter.journalFromComponent(component, cache);
    default:
        return {};
    }
}

// Writes, prints, parses and reads the incidence; text is the printed form.
IncidencePtr trip(const QSharedPointer<IncidenceBase> &incidence, QString *text)
{
    ICalConverter converter(nullptr);
    icalcomponent *written = converter.toComponent(incidence, iTIPPublish, nullptr);
    *text = icalComponentText(written);
    icalcomponent_free(written);
    icalcomponent *parsed = icalcomponent_new_from_string(text->toUtf8().constData());
    ICalTimeZoneCache cache;
    IncidencePtr read = parsed ? readBack(converter, parsed, &cache) : IncidencePtr();
    if (parsed) {
        icalcomponent_free(parsed);
    }
    return read;
}

QStringList unfoldedLines(const QString &text)
{
    QString unfolded = text;
    unfolded.remove(QStringLiteral("\r\n "));
    return unfolded.split(QStringLiteral("\r\n"));
}

// The lines of one text missing from the other, each marked with its side.
QStringList differentLines(const QString &actual, const QString &expected)
{
    const QStringList a = unfoldedLines(actual);
    const QStringList e = unfoldedLines(expected);
    QStringList result;
    for (const QString &line : a) {
        if (!e.contains(line)) {
            result.append(QStringLiteral("+ ") + line);
        }
    }
    for (const QString &line : e) {
        if (!a.contains(line)) {
            result.append(QStringLiteral("- ") + line);
        }
    }
    return result;
}

// Names the parts that differ, so that a failing comparison says where.
void explainDifferences(const Incidence &a, const Incidence &b)
{
    const auto check = [](const char *what, bool same) {
        if (!same) {
            qWarning("differs: %s", what);
        }
    };
    check("uid", a.uid() == b.uid());
    check("dtStart", a.dtStart() == b.dtStart() && a.dtStart().timeSpec() == b.dtStart().timeSpec());
    check("allDay", a.allDay() == b.allDay());
    check("organizer", a.organizer() == b.organizer());
    check("attendees", a.attendees() == b.attendees());
    check("comments", a.comments() == b.comments());
    check("contacts", a.contacts() == b.contacts());
    check("url", a.url() == b.url());
    check("custom", static_cast<const CustomProperties &>(a) == static_cast<const CustomProperties &>(b));
    check("created", a.created() == b.created());
    check("lastModified", a.lastModified() == b.lastModified());
    check("revision", a.revision() == b.revision());
    check("summary", a.summary() == b.summary() && a.summaryIsRich() == b.summaryIsRich());
    check("description", a.description() == b.description());
    check("location", a.location() == b.location());
    check("status", a.status() == b.status() && a.customStatus() == b.customStatus());
    check("categories", a.categories() == b.categories());
    check("resources", a.resources() == b.resources());
    check("geo", a.hasGeo() == b.hasGeo() && a.geoLatitude() == b.geoLatitude());
    check("recurrence", *a.recurrence() == *b.recurrence());
    {
        const Recurrence &x = *a.recurrence();
        const Recurrence &y = *b.recurrence();
        check("r start", identical(x.startDateTime(), y.startDateTime()));
        check("r allday", x.allDay() == y.allDay());
        check("r exdates", x.exDates() == y.exDates() && x.exDateTimes() == y.exDateTimes());
        check("r rdates", x.rDates() == y.rDates() && x.rDateTimes() == y.rDateTimes());
        check("r rules", x.rRules().size() == y.rRules().size() && x.exRules().size() == y.exRules().size());
        for (int i = 0; i < qMin(x.rRules().size(), y.rRules().size()); ++i) {
            const RecurrenceRule &r = *x.rRules().at(i);
            const RecurrenceRule &q = *y.rRules().at(i);
            check("rule", r == q);
            check("rule start", identical(r.startDt(), q.startDt()));
            check("rule end", identical(r.endDt(), q.endDt()));
            check("rule duration", r.duration() == q.duration());
            check("rule allday", r.allDay() == q.allDay());
            check("rule wkst", r.weekStart() == q.weekStart());
            check("rule days", r.byDays() == q.byDays());
            check("rule freq", r.frequency() == q.frequency());
        }
        for (int i = 0; i < qMin(x.exRules().size(), y.exRules().size()); ++i) {
            check("exrule", *x.exRules().at(i) == *y.exRules().at(i));
        }
    }
    check("attachments", a.attachments() == b.attachments());
    check("conferences", a.conferences() == b.conferences());
    check("alarm count", a.alarms().size() == b.alarms().size());
    for (int i = 0; i < qMin(a.alarms().size(), b.alarms().size()); ++i) {
        const Alarm &x = *a.alarms().at(i);
        const Alarm &y = *b.alarms().at(i);
        check("alarm", x == y);
        check("alarm type", x.type() == y.type());
        check("alarm time", x.time() == y.time() && x.hasTime() == y.hasTime());
        check("alarm offsets",
            x.startOffset() == y.startOffset() && x.endOffset() == y.endOffset()
                && x.hasEndOffset() == y.hasEndOffset());
        check("alarm repeat", x.repeatCount() == y.repeatCount() && x.snoozeTime() == y.snoozeTime());
        check("alarm enabled", x.enabled() == y.enabled());
        check("alarm text",
            x.text() == y.text() && x.programFile() == y.programFile() && x.programArguments() == y.programArguments()
                && x.audioFile() == y.audioFile());
        check("alarm mail",
            x.mailAddresses() == y.mailAddresses() && x.mailSubject() == y.mailSubject() && x.mailText() == y.mailText()
                && x.mailAttachments() == y.mailAttachments());
        check("alarm custom", static_cast<const CustomProperties &>(x) == static_cast<const CustomProperties &>(y));
        check(
            "alarm radius", x.hasLocationRadius() == y.hasLocationRadius() && x.locationRadius() == y.locationRadius());
    }
    check("duration", a.duration() == b.duration() && a.hasDuration() == b.hasDuration());
    check("recurrenceId", a.recurrenceId() == b.recurrenceId() && a.thisAndFuture() == b.thisAndFuture());
    check("schedulingId", a.schedulingID() == b.schedulingID());
    check("relatedTo", a.relatedTo() == b.relatedTo());
    check("secrecy", a.secrecy() == b.secrecy());
    check("priority", a.priority() == b.priority());
    check("color", a.color() == b.color());
}

} // namespace

void ICalRoundTripTest::incidences_data()
{
    QTest::addColumn<IncidencePtr>("incidence");
    const QVector<QPair<const char *, Zone>> zones { { "Berlin", Zone::Berlin }, { "fixed offset", Zone::FixedOffset },
        { "floating", Zone::Floating }, { "UTC", Zone::Utc } };
    for (const auto &zone : zones) {
        for (bool recurs : { false, true }) {
            const QByteArray suffix = QByteArray(zone.first) + (recurs ? ", recurring" : "");
            QTest::newRow("event, " + suffix) << newEvent(zone.second, false, recurs);
            QTest::newRow("to-do, " + suffix) << newTodo(zone.second, false, recurs);
        }
        QTest::newRow("journal, " + QByteArray(zone.first)) << newJournal(zone.second, false);
    }
    for (bool recurs : { false, true }) {
        const QByteArray suffix = recurs ? ", recurring" : "";
        QTest::newRow("all-day event" + suffix) << newEvent(Zone::Floating, true, recurs);
        QTest::newRow("all-day to-do" + suffix) << newTodo(Zone::Floating, true, recurs);
    }
    QTest::newRow("all-day journal") << newJournal(Zone::Floating, true);

    IncidencePtr exception = newEvent(Zone::Berlin, false, false);
    exception->setRecurrenceId(at(Start, QTime(9, 0), Zone::Berlin));
    exception->setThisAndFuture(true);
    QTest::newRow("exception, this and future") << exception;

    IncidencePtr scheduled = newTodo(Zone::Utc, false, false);
    scheduled->setSchedulingID(QStringLiteral("scheduling-id"), QStringLiteral("own-uid"));
    QTest::newRow("scheduling id") << scheduled;

    QSharedPointer<Todo> done = newTodo(Zone::Utc, false, false).staticCast<Todo>();
    done->setCompleted(QDateTime(QDate(2024, 3, 6), QTime(12, 0), Qt::UTC));
    QTest::newRow("completed to-do") << IncidencePtr(done);

    QSharedPointer<Event> lasting = newEvent(Zone::Utc, false, false).staticCast<Event>();
    lasting->setDtEnd(QDateTime());
    lasting->setDuration(Duration(5400, Duration::Seconds));
    QTest::newRow("event with duration") << IncidencePtr(lasting);
}

void ICalRoundTripTest::incidences()
{
    QFETCH(IncidencePtr, incidence);
    QString first;
    const IncidencePtr read = trip(incidence, &first);
    QVERIFY(read);
    QString second;
    trip(read, &second);
    const QStringList lines = differentLines(second, first);
    QVERIFY2(lines.isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
    QCOMPARE(second, first);
    explainDifferences(*read, *incidence);
    QVERIFY(read->dirtyFields().isEmpty());
    // Volatile properties live in memory only.
    QVERIFY(!first.contains(QLatin1String("X-YAX-VOLATILE")));
    QVERIFY(*read == *incidence);
}

void ICalRoundTripTest::freeBusy()
{
    const QDateTime start(Start, QTime(8, 0), QTimeZone::utc());
    QSharedPointer<FreeBusy> original(new FreeBusy(start, start.addDays(1)));
    original->setUid(QStringLiteral("fb-1"));
    original->setOrganizer(Person(QStringLiteral("Org"), QStringLiteral("org@example.com")));
    original->setLastModified(start);
    FreeBusyPeriod busy(start.addSecs(3600), start.addSecs(7200));
    busy.setType(FreeBusyPeriod::BusyTentative);
    busy.setSummary(QStringLiteral("Zahnärzt; 2"));
    busy.setLocation(QStringLiteral("Praxis"));
    FreeBusyPeriod free(start.addSecs(9000), Duration(1800, Duration::Seconds));
    free.setType(FreeBusyPeriod::Free);
    original->addPeriods(FreeBusyPeriod::List { busy, free });

    ICalConverter converter(nullptr);
    icalcomponent *written = converter.toComponent(original, iTIPPublish, nullptr);
    const QString text = icalComponentText(written);
    icalcomponent_free(written);
    icalcomponent *parsed = icalcomponent_new_from_string(text.toUtf8().constData());
    const QSharedPointer<FreeBusy> read = converter.freeBusyFromComponent(parsed);
    icalcomponent_free(parsed);
    QVERIFY(*read == *original);
    const FreeBusyPeriod::List periods = read->fullBusyPeriods();
    QCOMPARE(periods.size(), 2);
    QCOMPARE(periods.at(0).type(), FreeBusyPeriod::BusyTentative);
    QCOMPARE(periods.at(0).summary(), busy.summary());
    QCOMPARE(periods.at(0).location(), busy.location());
    QCOMPARE(periods.at(1).type(), FreeBusyPeriod::Free);
    QCOMPARE(periods.at(1).duration(), Duration(1800, Duration::Seconds));
}

// Quoted values holding ";", encoded quotes and carets stay as they were
// through any number of writes and reads.
void ICalRoundTripTest::customParametersSurviveManyTrips()
{
    IncidencePtr incidence(new Event);
    incidence->setUid(QStringLiteral("x"));
    const QString value = QStringLiteral("value; with, all: kinds");
    incidence->setNonYAXCustomProperty(
        "X-P", value, QStringLiteral("X-A=\"a;b\";X-B=^'quoted^';X-C=\"caret ^^ and ^n line\""));
    const QVector<CustomPropertyParameter> expected { { "X-A", QStringLiteral("a;b") },
        { "X-B", QStringLiteral("\"quoted\"") }, { "X-C", QStringLiteral("caret ^ and \n line") } };
    QString text;
    QString stored;
    for (int i = 0; i < 4; ++i) {
        incidence = trip(incidence, &text);
        const QString parameters = incidence->nonYAXCustomPropertyParameters("X-P");
        QCOMPARE(customPropertyParametersFromText(parameters), expected);
        QCOMPARE(incidence->nonYAXCustomProperty("X-P"), value);
        if (i > 0) {
            QCOMPARE(parameters, stored);
        }
        stored = parameters;
    }
}

TEMPORA_TEST_MAIN_TZ(ICalRoundTripTest, "Europe/Berlin")

#include "tst_icalroundtrip.moc"
