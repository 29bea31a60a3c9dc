#include "common/logcapture.h"
#include "common/recordingobserver.h"
#include "common/testmain.h"
#include "testincidences.h"

#include <tempora/todo.h>

#include <QMetaProperty>
#include <QTest>

#include <cmath>
#include <functional>

using namespace Tempora;

using Mutation = std::function<void(Incidence &)>;
// Lets a table row carry the change itself as a callable, so one test body serves a whole list of
// setters.
Q_DECLARE_METATYPE(Mutation)

class TestIncidenceClass : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newIncidence();
    void freshUidKeptByCopies_data();
    void freshUidKeptByCopies();
    void mutators_data();
    void mutators();
    void readOnly_data();
    void readOnly();
    void localOnly();
    void oneNotificationPerChange_data();
    void oneNotificationPerChange();
    void shiftTimesMovesEverything();
    void recurrenceOnFirstUse();
    void recurrenceChangesNotify();
    void status_data();
    void status();
    void invalidValuesKeepOldOnes();
    void geo();
    void categoriesFromText();
    void texts();
    void schedulingId();
    void recurrenceIdAndInstance();
    void attachmentsAndConferences();
    void altDescription();
    void copyClonesAlarmsAndRecurrence();
    void assignmentReparentsAlarms();
    void equality();
    void equalityCreatesRecurrence();
    void alarmParentFollowsOwnership();
    void alarmOutlivesIncidence();
    void startDateTimesForDate();
    void startDateTimesForDateTime();
    void endDateForStart();
    void occurrencesWithoutEnd();
    void mimeTypesAndProperties();
};

namespace {

const QTimeZone Utc = QTimeZone::utc();
// Shared reference time. Berlin is one hour ahead of UTC in March before the clock change, so
// shifting a time at 10:00 UTC to Berlin moves the instant one hour back.
const QDateTime Start(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC);

// An incidence with a start, an end an hour later, and an empty dirty set.
void prepare(TestIncidence &incidence)
{
    incidence.setDtStart(Start);
    incidence.setEnd(Start.addSecs(3600));
    // This has to come last, as setting the start and the end marks fields dirty, which would show
    // up in every expected set.
    incidence.resetDirtyFields();
}

// Table columns hold the fields as plain integers; this turns them back into the set type that
// dirtyFields() returns.
QSet<IncidenceBase::Field> fieldSet(const QList<int> &fields)
{
    QSet<IncidenceBase::Field> set;
    for (int field : fields) {
        set.insert(IncidenceBase::Field(field));
    }
    return set;
}

} // namespace

void TestIncidenceClass::newIncidence()
{
    // The creation time has its milliseconds cut off, so an incidence made at 12:00:00.700 reports
    // 12:00:00. Going back one second keeps that from lying before the lower bound.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    TestIncidence incidence;
    QCOMPARE(incidence.uid().size(), 36);
    // No scheduling id has been set, and in that case the getter answers with the uid.
    QCOMPARE(incidence.schedulingID(), incidence.uid());
    QVERIFY(incidence.created() >= before && incidence.created() <= QDateTime::currentDateTimeUtc());
    QCOMPARE(incidence.created().timeSpec(), Qt::UTC);
    QCOMPARE(incidence.created().time().msec(), 0);
    QCOMPARE(incidence.lastModified(), incidence.created());
    QCOMPARE(incidence.revision(), 0);
    QVERIFY(incidence.dirtyFields().isEmpty());
    QVERIFY(!incidence.recurs());
    QCOMPARE(incidence.recurrenceType(), ushort(0));
    QCOMPARE(incidence.status(), Incidence::StatusNone);
    QCOMPARE(incidence.secrecy(), Incidence::SecrecyPublic);
    QCOMPARE(incidence.priority(), 0);
    QVERIFY(!incidence.hasGeo());
    // Without a position the coordinate getters return 255, a value setGeoLatitude() would not
    // accept.
    QCOMPARE(incidence.geoLatitude(), 255.0f);
    QVERIFY(incidence.customStatus().isNull());
}

// Each mutator: the notification sequence and the dirty set it leaves.
using Duplicate = std::function<std::unique_ptr<Incidence>(const Incidence &)>;
// Holds one way of duplicating an incidence, so that clone and assignment run through the same
// checks.
Q_DECLARE_METATYPE(Duplicate)

// A fresh incidence makes its uid when first asked for: a copy taken before
// that holds the same uid, whichever of the two is asked first.
void TestIncidenceClass::freshUidKeptByCopies_data()
{
    QTest::addColumn<Duplicate>("duplicate");
    QTest::newRow("clone") << Duplicate(
        [](const Incidence &source) { return std::unique_ptr<Incidence>(source.clone()); });
    // Assignment is done between TestIncidence objects, so the source is cast down from the base
    // reference; the test passes nothing but a TestIncidence.
    QTest::newRow("assignment") << Duplicate([](const Incidence &source) {
        auto copy = std::make_unique<TestIncidence>();
        *copy = static_cast<const TestIncidence &>(source);
        return std::unique_ptr<Incidence>(std::move(copy));
    });
}

void TestIncidenceClass::freshUidKeptByCopies()
{
    QFETCH(Duplicate, duplicate);
    const TestIncidence source;
    const std::unique_ptr<Incidence> copy = duplicate(source);
    // The copy is asked first on purpose. Reading the source's uid before duplicating would create
    // it early, and the copy would then merely take over a finished value.
    const QString uid = copy->uid();
    QCOMPARE(uid.size(), 36);
    QCOMPARE(source.uid(), uid);
    QCOMPARE(copy->uid(), uid);
    // Guards against a uid that is shared by unrelated incidences instead of just by a source and
    // its copy.
    QVERIFY(TestIncidence().uid() != uid);
}

void TestIncidenceClass::mutators_data()
{
    QTest::addColumn<Mutation>("mutation");
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QList<int>>("fields");

    using I = Incidence;
    const QString pair = QStringLiteral("()");
    // Taking the change as a Mutation converts each lambda to the type of the column. A lambda
    // streamed directly would have its own type and not fit the column.
    const auto row = [](const char *name, Mutation mutation, const QString &sequence, QList<int> fields) {
        QTest::newRow(name) << mutation << sequence << fields;
    };
    row("setCreated", [](I &i) { i.setCreated(Start); }, pair, { I::FieldCreated });
    row("setRevision", [](I &i) { i.setRevision(3); }, pair, { I::FieldRevision });
    // The change is recorded as dirty but observers are not told, which sets it apart from
    // setCreated and setRevision.
    row("setLastModified", [](I &i) { i.setLastModified(Start); }, QString(), { I::FieldLastModified });
    // The description is not compared with the old one, so setting the same text still notifies.
    // The summary and the location do compare.
    row("setDescription same", [](I &i) { i.setDescription(i.description()); }, pair, { I::FieldDescription });
    row("setSummary", [](I &i) { i.setSummary(QStringLiteral("s")); }, pair, { I::FieldSummary });
    row("setSummary same", [](I &i) { i.setSummary(QString(), false); }, QString(), {});
    // Text and rich flag are compared together: a new flag on the same empty text is a change.
    row("setSummary same text, other flag", [](I &i) { i.setSummary(QString(), true); }, pair, { I::FieldSummary });
    row("setLocation", [](I &i) { i.setLocation(QStringLiteral("l"), false); }, pair, { I::FieldLocation });
    row("setLocation same", [](I &i) { i.setLocation(QString()); }, QString(), {});
    row("setCategories", [](I &i) { i.setCategories(QStringList { QStringLiteral("a") }); }, pair,
        { I::FieldCategories });
    row("setCategories text", [](I &i) { i.setCategories(QStringLiteral("a,b")); }, pair, { I::FieldCategories });
    // Setting an empty list on an incidence without resources still notifies, as there is no
    // comparison.
    row("setResources", [](I &i) { i.setResources({}); }, pair, { I::FieldResources });
    row("setRelatedTo", [](I &i) { i.setRelatedTo(QStringLiteral("p")); }, pair, { I::FieldRelatedTo });
    row("setRelatedTo same", [](I &i) { i.setRelatedTo(QString()); }, QString(), {});
    row("setColor", [](I &i) { i.setColor(QStringLiteral("red")); }, pair, { I::FieldColor });
    // A null colour and an empty one count as equal, so nothing happens.
    row("setColor empty on none", [](I &i) { i.setColor(QStringLiteral("")); }, QString(), {});
    // Zero is already the priority of a new incidence, and the call notifies all the same.
    row("setPriority", [](I &i) { i.setPriority(0); }, pair, { I::FieldPriority });
    row("setStatus", [](I &i) { i.setStatus(I::StatusNone); }, pair, { I::FieldStatus });
    row("setCustomStatus", [](I &i) { i.setCustomStatus(QStringLiteral("X-S")); }, pair, { I::FieldStatus });
    row("setSecrecy", [](I &i) { i.setSecrecy(I::SecrecyPublic); }, pair, { I::FieldSecrecy });
    // Asking for a position without giving coordinates has no effect, while false below marks both
    // coordinates dirty even when none were set.
    row("setHasGeo true", [](I &i) { i.setHasGeo(true); }, QString(), {});
    row("setHasGeo false", [](I &i) { i.setHasGeo(false); }, pair, { I::FieldGeoLatitude, I::FieldGeoLongitude });
    row("setGeoLatitude", [](I &i) { i.setGeoLatitude(10.0f); }, pair, { I::FieldGeoLatitude });
    row("setGeoLongitude", [](I &i) { i.setGeoLongitude(10.0f); }, pair, { I::FieldGeoLongitude });
    row("setRecurrenceId", [](I &i) { i.setRecurrenceId(Start); }, pair, { I::FieldRecurrenceId });
    // This flag and the local-only flag change without a notification and without a dirty field.
    row("setThisAndFuture", [](I &i) { i.setThisAndFuture(true); }, QString(), {});
    row("setLocalOnly", [](I &i) { i.setLocalOnly(true); }, QString(), {});
    row("setSchedulingID", [](I &i) { i.setSchedulingID(QStringLiteral("sid")); }, pair, { I::FieldSchedulingId });
    row("setSchedulingID same", [](I &i) { i.setSchedulingID(QString()); }, QString(), {});
    // There is no dirty field for all-day here; the change is recorded under the start.
    row("setAllDay", [](I &i) { i.setAllDay(true); }, pair, { I::FieldDtStart });
    row("setDtStart", [](I &i) { i.setDtStart(Start.addDays(1)); }, pair, { I::FieldDtStart });
    row("setDtStart same", [](I &i) { i.setDtStart(Start); }, QString(), {});
    // With neither a recurrence nor an alarm present, the start is the one field reported. The
    // same shift with an alarm is covered in oneNotificationPerChange_data().
    row("shiftTimes", [](I &i) { i.shiftTimes(Utc, QTimeZone("Europe/Berlin")); }, pair, { I::FieldDtStart });
    row("addAttachment", [](I &i) { i.addAttachment(Attachment(QStringLiteral("http://x"))); }, pair,
        { I::FieldAttachment });
    // An empty attachment is not added, and so nothing is reported.
    row("addAttachment empty", [](I &i) { i.addAttachment(Attachment()); }, QString(), {});
    // Nothing has this MIME type, so nothing is removed or reported. Clearing below always
    // reports, even with an empty list.
    row("deleteAttachments none", [](I &i) { i.deleteAttachments(QStringLiteral("a/b")); }, QString(), {});
    row("clearAttachments", [](I &i) { i.clearAttachments(); }, pair, { I::FieldAttachment });
    row("newAlarm", [](I &i) { i.newAlarm(); }, pair, { I::FieldAlarms });
    // An alarm the incidence does not hold is ignored.
    row("removeAlarm absent", [](I &i) { i.removeAlarm(QSharedPointer<Alarm>::create(nullptr)); }, QString(), {});
    row("clearAlarms", [](I &i) { i.clearAlarms(); }, pair, { I::FieldAlarms });
    row("addConference", [](I &i) { i.addConference(Conference()); }, pair, { I::FieldConferences });
    row("setConferences", [](I &i) { i.setConferences({}); }, pair, { I::FieldConferences });
    row("clearConferences", [](I &i) { i.clearConferences(); }, pair, { I::FieldConferences });
    // Observers are notified, but the dirty set stays empty: the text is kept as a custom property
    // and names no field.
    row("setAltDescription", [](I &i) { i.setAltDescription(QStringLiteral("<b/>")); }, pair, {});
    // No recurrence has been created yet, so there is nothing to clear.
    row("clearRecurrence", [](I &i) { i.clearRecurrence(); }, QString(), {});
}

void TestIncidenceClass::mutators()
{
    QFETCH(Mutation, mutation);
    QFETCH(QString, sequence);
    QFETCH(QList<int>, fields);

    TestIncidence incidence;
    prepare(incidence);
    // Attached after prepare(), so the recorded sequence contains the calls of the mutation alone.
    RecordingObserver observer(&incidence);
    mutation(incidence);
    QCOMPARE(observer.sequence(), sequence);
    QCOMPARE(incidence.dirtyFields(), fieldSet(fields));
}

// Which mutators a read-only incidence still accepts.
void TestIncidenceClass::readOnly_data()
{
    // The refused rows use calls that would notify on a writable incidence, so silence in
    // readOnly() means refusal and not an unchanged value.
    QTest::addColumn<Mutation>("mutation");
    QTest::addColumn<bool>("accepted");

    using I = Incidence;
    const auto row
        = [](const char *name, Mutation mutation, bool accepted) { QTest::newRow(name) << mutation << accepted; };
    row(
        "setDescription", [](I &i) { i.setDescription(QStringLiteral("d")); }, false);
    row(
        "setSummary", [](I &i) { i.setSummary(QStringLiteral("s")); }, false);
    row(
        "setLocation", [](I &i) { i.setLocation(QStringLiteral("l")); }, false);
    row(
        "setCategories", [](I &i) { i.setCategories(QStringLiteral("a")); }, false);
    row(
        "setResources", [](I &i) { i.setResources({ QStringLiteral("r") }); }, false);
    row(
        "setCustomStatus", [](I &i) { i.setCustomStatus(QStringLiteral("X")); }, false);
    row(
        "setSecrecy", [](I &i) { i.setSecrecy(I::SecrecyPrivate); }, false);
    row(
        "setPriority", [](I &i) { i.setPriority(2); }, false);
    // False is used because true does nothing even on a writable incidence and would prove
    // nothing.
    row(
        "setHasGeo", [](I &i) { i.setHasGeo(false); }, false);
    row(
        "setGeoLatitude", [](I &i) { i.setGeoLatitude(1.0f); }, false);
    row(
        "setGeoLongitude", [](I &i) { i.setGeoLongitude(1.0f); }, false);
    row(
        "setColor", [](I &i) { i.setColor(QStringLiteral("red")); }, false);
    row(
        "setCreated", [](I &i) { i.setCreated(Start); }, false);
    row(
        "setRevision", [](I &i) { i.setRevision(4); }, false);
    row(
        "setRecurrenceId", [](I &i) { i.setRecurrenceId(Start); }, false);
    row(
        "setAllDay", [](I &i) { i.setAllDay(true); }, false);
    row(
        "addAttachment", [](I &i) { i.addAttachment(Attachment(QStringLiteral("http://x"))); }, false);
    // From here on the calls get through: the read-only flag does not guard the uid, the start,
    // relations, alarms or conferences.
    row(
        "setUid", [](I &i) { i.setUid(QStringLiteral("u")); }, true);
    row(
        "setDtStart", [](I &i) { i.setDtStart(Start.addDays(2)); }, true);
    row(
        "setRelatedTo", [](I &i) { i.setRelatedTo(QStringLiteral("p")); }, true);
    row(
        "setSchedulingID", [](I &i) { i.setSchedulingID(QStringLiteral("sid")); }, true);
    row(
        "clearAttachments", [](I &i) { i.clearAttachments(); }, true);
    row(
        "newAlarm", [](I &i) { i.newAlarm(); }, true);
    row(
        "addConference", [](I &i) { i.addConference(Conference()); }, true);
    // Equal zones still count as a change here, whereas FreeBusy::shiftTimes() ignores them.
    row(
        "shiftTimes", [](I &i) { i.shiftTimes(Utc, Utc); }, true);
}

void TestIncidenceClass::readOnly()
{
    QFETCH(Mutation, mutation);
    QFETCH(bool, accepted);

    TestIncidence incidence;
    prepare(incidence);
    // The flag is set after prepare(), so the start and end are in place, and before the observer
    // is attached.
    incidence.setReadOnly(true);
    RecordingObserver observer(&incidence);
    mutation(incidence);
    QCOMPARE(observer.sequence(), accepted ? QStringLiteral("()") : QString());
    // A refused change must leave no dirty field either, so this has to agree with the observer's
    // result.
    QCOMPARE(!incidence.dirtyFields().isEmpty(), accepted);
}

void TestIncidenceClass::localOnly()
{
    TestIncidence incidence;
    // Creation time, revision and modification time are set before the flag, because a local-only
    // incidence ignores later changes to them.
    incidence.setCreated(Start);
    incidence.setRevision(2);
    incidence.setLastModified(Start);
    incidence.setLocalOnly(true);
    QVERIFY(incidence.localOnly());
    const QString uid = incidence.uid();
    // Clears what the setup left behind, so the set checked below shows just what recreate() and
    // the refused setters do.
    incidence.resetDirtyFields();

    incidence.recreate();
    QCOMPARE(incidence.created(), Start);
    QCOMPARE(incidence.revision(), 2);
    QCOMPARE(incidence.lastModified(), Start);
    QVERIFY(incidence.uid() != uid); // the uid is renewed all the same
    incidence.setRevision(5);
    incidence.setCreated(Start.addDays(1));
    incidence.setLastModified(Start.addDays(1));
    QCOMPARE(incidence.revision(), 2);
    // The uid comes from recreate(). The three setters called after it were ignored and left no
    // mark.
    QCOMPARE(incidence.dirtyFields(), QSet<IncidenceBase::Field> { IncidenceBase::FieldUid });

    // The flag itself is one a read-only incidence keeps.
    incidence.setReadOnly(true);
    // Once read-only, the incidence stays local-only: the call is dropped and the flag still reads
    // true.
    incidence.setLocalOnly(false);
    QVERIFY(incidence.localOnly());
}

// Changes that go through further notifying calls still reach observers as
// one update pair.
void TestIncidenceClass::oneNotificationPerChange_data()
{
    QTest::addColumn<Mutation>("mutation");
    QTest::addColumn<QList<int>>("fields");

    using I = Incidence;
    const auto row
        = [](const char *name, Mutation mutation, QList<int> fields) { QTest::newRow(name) << mutation << fields; };
    // The call sets two values, each with a setter that notifies by itself, yet just one pair may
    // come out.
    row("scheduling id with uid", [](I &i) { i.setSchedulingID(QStringLiteral("sid"), QStringLiteral("uid")); },
        { I::FieldSchedulingId, I::FieldUid });
    row("recreate", [](I &i) { i.recreate(); },
        { I::FieldCreated, I::FieldUid, I::FieldRevision, I::FieldLastModified });
    // The new start is passed on to the recurrence, which reports its own change back to the
    // incidence. That report has to join the running update instead of opening a second one.
    row("start with recurrence", [](I &i) { i.setDtStart(Start.addDays(1)); }, { I::FieldDtStart, I::FieldRecurrence });
    row("all-day with recurrence", [](I &i) { i.setAllDay(true); }, { I::FieldDtStart, I::FieldRecurrence });
    // The recurrence's times are shifted as well, but the expected set names just the start and
    // the alarms.
    row("shift with alarms", [](I &i) { i.shiftTimes(Utc, QTimeZone("Europe/Berlin")); },
        { I::FieldDtStart, I::FieldAlarms });
    // A change inside an alarm notifies the observers of its incidence without marking any of the
    // incidence's fields dirty.
    row("alarm setter", [](I &i) { i.alarms().constFirst()->setEnabled(true); }, {});
    row("alarm location radius", [](I &i) { i.alarms().constFirst()->setHasLocationRadius(true); }, {});
    row("alarm radius off", [](I &i) { i.alarms().constFirst()->setHasLocationRadius(false); }, {});
    row("alarm custom property",
        [](I &i) { i.alarms().constFirst()->setNonYAXCustomProperty("X-A", QStringLiteral("1")); }, {});
    // Assignment replaces the dirty set with FieldUnknown, whatever fields differ between the two.
    row("assignment", [](I &i) { static_cast<TestIncidence &>(i) = TestIncidence(); }, { I::FieldUnknown });
}

void TestIncidenceClass::oneNotificationPerChange()
{
    QFETCH(Mutation, mutation);
    QFETCH(QList<int>, fields);

    TestIncidence incidence;
    prepare(incidence);
    // The recurrence and the alarm must exist before the mutation runs; without them the nested
    // notifications under test would not arise.
    incidence.recurrence()->addRDateTime(Start.addDays(7));
    QSharedPointer<Alarm> alarm = incidence.newAlarm();
    // A fixed time gives shiftTimes() something to move in the alarm.
    alarm->setTime(Start);
    incidence.resetDirtyFields();
    RecordingObserver observer(&incidence);
    mutation(incidence);
    QCOMPARE(observer.sequence(), QStringLiteral("()"));
    QCOMPARE(incidence.dirtyFields(), fieldSet(fields));
}

// Shifting moves the start, the recurrence's times and the alarms' fixed
// times alike: each keeps its clock time and takes the new zone.
void TestIncidenceClass::shiftTimesMovesEverything()
{
    TestIncidence incidence;
    prepare(incidence);
    incidence.recurrence()->addRDateTime(Start.addDays(1));
    const QSharedPointer<Alarm> alarm = incidence.newAlarm();
    alarm->setTime(Start.addSecs(-600));
    const QTimeZone berlin("Europe/Berlin");
    incidence.shiftTimes(Utc, berlin);

    // Builds the expected value by reading the UTC clock time as Berlin time: 10:00 UTC becomes
    // 10:00 in Berlin, an instant one hour earlier.
    const auto inBerlin = [&berlin](const QDateTime &utc) { return QDateTime(utc.date(), utc.time(), berlin); };
    QCOMPARE(incidence.dtStart(), inBerlin(Start));
    QCOMPARE(incidence.recurrence()->startDateTime(), inBerlin(Start));
    QCOMPARE(incidence.recurrence()->rDateTimes(), QList<QDateTime> { inBerlin(Start.addDays(1)) });
    // The alarm is held by pointer from before the shift, so this also shows that it was changed
    // in place.
    QCOMPARE(alarm->time(), inBerlin(Start.addSecs(-600)));
}

void TestIncidenceClass::recurrenceOnFirstUse()
{
    TestIncidence incidence;
    prepare(incidence);
    incidence.setAllDay(true);
    incidence.setReadOnly(true);
    // Asking whether the incidence recurs is answered without a recurrence having been requested,
    // and the answer is no.
    QVERIFY(!incidence.recurs());
    QVERIFY(!incidence.recursAt(Start));

    // The recurrence is made on the first request, even for a read-only incidence, and takes over
    // its start, all-day flag and read-only flag. Later requests return the same object.
    Recurrence *recurrence = incidence.recurrence();
    QVERIFY(recurrence);
    QCOMPARE(incidence.recurrence(), recurrence);
    QCOMPARE(recurrence->startDateTime(), Start);
    QVERIFY(recurrence->allDay());
    QVERIFY(recurrence->recurReadOnly());
    // The flag is passed on to a recurrence that already exists; otherwise it would stay locked
    // after the incidence became writable.
    incidence.setReadOnly(false);
    QVERIFY(!recurrence->recurReadOnly());

    // After clearing, recurrence() hands out an object again, now without dates. The pointer
    // fetched earlier is not used past this point, and callers should fetch it anew too.
    incidence.clearRecurrence();
    QVERIFY(incidence.recurrence() != nullptr);
    QVERIFY(!incidence.recurs());
}

void TestIncidenceClass::recurrenceChangesNotify()
{
    TestIncidence incidence;
    prepare(incidence);
    Recurrence *recurrence = incidence.recurrence();
    // Clears what the setup marked, so that FieldRecurrence below stems from the added date.
    incidence.resetDirtyFields();
    RecordingObserver observer(&incidence);
    recurrence->addRDateTime(Start.addDays(1));
    QCOMPARE(observer.sequence(), QStringLiteral("()"));
    QCOMPARE(incidence.dirtyFields(), QSet<IncidenceBase::Field> { IncidenceBase::FieldRecurrence });
    QVERIFY(incidence.recurs());
    QVERIFY(incidence.recursAt(Start.addDays(1)));
    QVERIFY(incidence.recursOn(Start.date().addDays(1), Utc));

    // Another recurrence that names the incidence as observer is not its own.
    observer.clear();
    // The incidence checks which recurrence is reporting and reacts to its own alone, so the null
    // pointer is ignored.
    incidence.recurrenceUpdated(nullptr);
    QVERIFY(observer.calls().isEmpty());

    // A moved start moves the recurrence's start.
    incidence.setDtStart(Start.addSecs(600));
    // The pointer fetched at the beginning is still valid here: moving the start updates the
    // recurrence in place.
    QCOMPARE(recurrence->startDateTime(), Start.addSecs(600));
}

// Each incidence type accepts its own set of statuses. Type and status are stored as integers,
// which need no metatype declaration.
void TestIncidenceClass::status_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("accepted");

    using I = Incidence;
    const int event = I::TypeEvent;
    const int todo = I::TypeTodo;
    const int journal = I::TypeJournal;
    QTest::newRow("event tentative") << event << int(I::StatusTentative) << true;
    QTest::newRow("event confirmed") << event << int(I::StatusConfirmed) << true;
    QTest::newRow("event canceled") << event << int(I::StatusCanceled) << true;
    QTest::newRow("event draft") << event << int(I::StatusDraft) << false;
    QTest::newRow("event completed") << event << int(I::StatusCompleted) << false;
    // StatusX cannot be set directly; it results from setCustomStatus(), which supplies the text
    // that belongs to it.
    QTest::newRow("event X") << event << int(I::StatusX) << false;
    QTest::newRow("todo needs action") << todo << int(I::StatusNeedsAction) << true;
    QTest::newRow("todo in process") << todo << int(I::StatusInProcess) << true;
    QTest::newRow("todo completed") << todo << int(I::StatusCompleted) << true;
    QTest::newRow("todo final") << todo << int(I::StatusFinal) << false;
    QTest::newRow("journal draft") << journal << int(I::StatusDraft) << true;
    QTest::newRow("journal final") << journal << int(I::StatusFinal) << true;
    QTest::newRow("journal confirmed") << journal << int(I::StatusConfirmed) << false;
}

void TestIncidenceClass::status()
{
    QFETCH(int, type);
    QFETCH(int, status);
    QFETCH(bool, accepted);

    TestIncidence incidence { IncidenceBase::IncidenceType(type) };
    // Starting from a custom status makes a refusal visible twice, as both the status and its text
    // have to survive. A start from StatusNone would leave no text to check.
    incidence.setCustomStatus(QStringLiteral("X-OLD"));
    QCOMPARE(incidence.status(), Incidence::StatusX);
    QCOMPARE(incidence.customStatus(), QStringLiteral("X-OLD"));
    incidence.resetDirtyFields();
    LogCapture log;
    incidence.setStatus(Incidence::Status(status));
    if (accepted) {
        QCOMPARE(int(incidence.status()), status);
        // An accepted status replaces the custom one completely, including its text.
        QVERIFY(incidence.customStatus().isNull());
        QVERIFY(log.messages().isEmpty());
    } else {
        QCOMPARE(incidence.status(), Incidence::StatusX);
        QCOMPARE(incidence.customStatus(), QStringLiteral("X-OLD"));
        // A refusal logs exactly one warning, which must name the type of the incidence, since the
        // same status may be valid for another type.
        QCOMPARE(log.texts(QtWarningMsg).size(), 1);
        const QString warning = log.texts(QtWarningMsg).constFirst();
        QVERIFY2(warning.startsWith(QLatin1String("Ignoring invalid status")), qPrintable(warning));
        QVERIFY2(warning.contains(QString::fromLatin1(incidence.typeStr())), qPrintable(warning));
        QVERIFY(incidence.dirtyFields().isEmpty());
    }

    // An empty custom status sets StatusNone.
    incidence.setCustomStatus(QString());
    // This runs after both branches, so it covers leaving a standard status as well as leaving a
    // custom one.
    QCOMPARE(incidence.status(), Incidence::StatusNone);
}

// Values out of range are refused with a warning and the previous value stays. Setting valid
// values first makes it possible to tell keeping from resetting.
void TestIncidenceClass::invalidValuesKeepOldOnes()
{
    TestIncidence incidence;
    incidence.setPriority(3);
    incidence.setGeoLatitude(10.0f);
    incidence.setGeoLongitude(20.0f);
    LogCapture log;
    incidence.setPriority(10);
    incidence.setPriority(-1);
    QCOMPARE(incidence.priority(), 3);
    QCOMPARE(log.texts(QtWarningMsg),
        (QStringList {
            QStringLiteral("Ignoring invalid priority 10"), QStringLiteral("Ignoring invalid priority -1") }));
    // Nine is the highest priority accepted, and ten was refused above.
    incidence.setPriority(9);
    QCOMPARE(incidence.priority(), 9);

    log.clear();
    incidence.setGeoLatitude(90.5f);
    incidence.setGeoLongitude(-180.5f);
    QCOMPARE(incidence.geoLatitude(), 10.0f);
    QCOMPARE(incidence.geoLongitude(), 20.0f);
    // The two spaces after "invalid" are part of the expected message, since the texts are
    // compared exactly.
    QCOMPARE(log.texts(QtWarningMsg),
        (QStringList {
            QStringLiteral("Ignoring invalid  latitude 90.5"), QStringLiteral("Ignoring invalid  longitude -180.5") }));

    log.clear();
    incidence.setReadOnly(true);
    // On a read-only incidence setStatus() leaves the status alone and logs a warning about the
    // attempt.
    incidence.setStatus(Incidence::StatusConfirmed);
    QCOMPARE(incidence.status(), Incidence::StatusNone);
    QCOMPARE(log.texts(QtWarningMsg), QStringList { QStringLiteral("Attempt to set status of read-only incidence") });
}

void TestIncidenceClass::geo()
{
    TestIncidence incidence;
    // The limits themselves are valid: 90 and -180 are accepted, while 90.5 and -180.5 are refused
    // in invalidValuesKeepOldOnes().
    incidence.setGeoLatitude(90.0f);
    incidence.setGeoLongitude(-180.0f);
    QVERIFY(incidence.hasGeo());
    QCOMPARE(incidence.geoLatitude(), 90.0f);
    QCOMPARE(incidence.geoLongitude(), -180.0f);

    // NaN unsets a coordinate instead of being refused as out of range.
    incidence.setGeoLatitude(std::nanf(""));
    QVERIFY(!incidence.hasGeo());
    QCOMPARE(incidence.geoLatitude(), 255.0f);
    QCOMPARE(incidence.geoLongitude(), 255.0f); // read as unset while the latitude is
    incidence.setGeoLatitude(1.5f);
    // The stored longitude was never lost. As soon as the latitude is valid again, the old -180
    // shows.
    QCOMPARE(incidence.geoLongitude(), -180.0f);

    incidence.setHasGeo(false);
    QVERIFY(!incidence.hasGeo());
    // setHasGeo(false) dropped both coordinates, so a latitude alone does not make a position.
    incidence.setGeoLatitude(1.5f);
    QVERIFY(!incidence.hasGeo());
}

void TestIncidenceClass::categoriesFromText()
{
    TestIncidence incidence;
    // The text is cut at commas and each piece is trimmed: " work ", "", " home" and "x " become
    // four entries. The empty one in the middle is kept.
    incidence.setCategories(QStringLiteral(" work ,, home,x "));
    QCOMPARE(incidence.categories(),
        (QStringList { QStringLiteral("work"), QString(), QStringLiteral("home"), QStringLiteral("x") }));
    QCOMPARE(incidence.categoriesStr(), QStringLiteral("work,,home,x"));
    // A null text gives an empty list, not a list with one empty entry.
    incidence.setCategories(QString());
    QVERIFY(incidence.categories().isEmpty());
}

void TestIncidenceClass::texts()
{
    TestIncidence incidence;
    // Without a flag the setter guesses from the text. A lone "<" does not make it rich, so the
    // rich form escapes it and turns the line feed into a break.
    incidence.setDescription(QStringLiteral("a < b\nc"));
    QVERIFY(!incidence.descriptionIsRich());
    QCOMPARE(incidence.richDescription(), QStringLiteral("a &lt; b<br/>c"));
    incidence.setSummary(QStringLiteral("<b>bold</b>"));
    QVERIFY(incidence.summaryIsRich());
    QCOMPARE(incidence.richSummary(), QStringLiteral("<b>bold</b>"));
    // The explicit flag overrules the guess, so what looks like markup is treated as plain text
    // and escaped.
    incidence.setLocation(QStringLiteral("<i>x</i>"), false);
    QCOMPARE(incidence.richLocation(), QStringLiteral("&lt;i&gt;x&lt;/i&gt;"));

    // Through the gadget property, the flag is guessed from the text.
    const QMetaObject &meta = Incidence::staticMetaObject;
    const int summaryIndex = meta.indexOfProperty("summary");
    QVERIFY(meta.property(summaryIndex).writeOnGadget(&incidence, QStringLiteral("plain")));
    QCOMPARE(incidence.summary(), QStringLiteral("plain"));
    QVERIFY(!incidence.summaryIsRich());
}

void TestIncidenceClass::schedulingId()
{
    TestIncidence incidence;
    // While no scheduling id is stored, the uid stands in for it.
    QCOMPARE(incidence.schedulingID(), incidence.uid());
    incidence.setSchedulingID(QStringLiteral("sid"));
    QCOMPARE(incidence.schedulingID(), QStringLiteral("sid"));
    const QString uid = incidence.uid();
    // The second argument replaces the uid in the same call, so both identifiers change together.
    incidence.setSchedulingID(QStringLiteral("sid2"), QStringLiteral("new-uid"));
    QCOMPARE(incidence.uid(), QStringLiteral("new-uid"));
    QCOMPARE(incidence.schedulingID(), QStringLiteral("sid2"));
    QVERIFY(uid != incidence.uid());

    // An empty stored scheduling id is returned as such; recreate() brings back
    // the null one, which stands for the uid.
    incidence.setSchedulingID(QStringLiteral(""));
    QVERIFY(incidence.schedulingID().isEmpty());
    incidence.recreate();
    QCOMPARE(incidence.schedulingID(), incidence.uid());
}

void TestIncidenceClass::recurrenceIdAndInstance()
{
    TestIncidence incidence;
    incidence.setUid(QStringLiteral("uid"));
    QCOMPARE(incidence.instanceIdentifier(), QStringLiteral("uid"));
    QVERIFY(!incidence.hasRecurrenceId());

    RecordingObserver observer(&incidence);
    incidence.setRecurrenceId(Start);
    QVERIFY(incidence.hasRecurrenceId());
    // The identifier is the uid followed directly by the recurrence id in ISO form, without a
    // separator. With no recurrence id it is the bare uid.
    QCOMPARE(incidence.instanceIdentifier(), QStringLiteral("uid2024-03-05T10:00:00Z"));
    // Observers hear the recurrence id before and after the change.
    QVERIFY(!observer.calls().at(0).recurrenceId.isValid());
    // The observer notes the recurrence id current at each call, so call 0 shows the old invalid
    // value and call 1 the new one. This depends on the incidence notifying on both sides of the
    // change.
    QCOMPARE(observer.calls().at(1).recurrenceId, Start);

    incidence.setThisAndFuture(true);
    QVERIFY(incidence.thisAndFuture());
}

void TestIncidenceClass::attachmentsAndConferences()
{
    TestIncidence incidence;
    const Attachment pdf(QStringLiteral("http://a"), QStringLiteral("application/pdf"));
    const Attachment png(QStringLiteral("http://b"), QStringLiteral("image/png"));
    const Attachment pdf2(QStringLiteral("http://c"), QStringLiteral("application/pdf"));
    incidence.addAttachment(pdf);
    incidence.addAttachment(png);
    incidence.addAttachment(pdf2);
    // Filtering by MIME type keeps the order in which the attachments were added.
    QCOMPARE(incidence.attachments(QStringLiteral("application/pdf")), (QVector<Attachment> { pdf, pdf2 }));
    // Both PDF entries go, the first and the last in the list, and the image between them stays.
    incidence.deleteAttachments(QStringLiteral("application/pdf"));
    QCOMPARE(incidence.attachments(), QVector<Attachment> { png });

    const Conference conference(QUrl(QStringLiteral("https://meet.example.org/1")), QStringLiteral("Meet"));
    incidence.addConference(conference);
    QCOMPARE(incidence.conferences(), QVector<Conference> { conference });
    incidence.clearConferences();
    QVERIFY(incidence.conferences().isEmpty());
}

void TestIncidenceClass::altDescription()
{
    TestIncidence incidence;
    QVERIFY(!incidence.hasAltDescription());
    incidence.setAltDescription(QStringLiteral("<p>x</p>"));
    QVERIFY(incidence.hasAltDescription());
    QCOMPARE(incidence.altDescription(), QStringLiteral("<p>x</p>"));
    // The text is stored as the custom property X-ALT-DESC, and its FMTTYPE parameter marks it as
    // HTML.
    QCOMPARE(incidence.nonYAXCustomPropertyParameters("X-ALT-DESC"), QStringLiteral("FMTTYPE=text/html"));

    // The same property with another FMTTYPE is not taken for an alternative description, so both
    // getters behave as if none were set.
    incidence.setNonYAXCustomProperty("X-ALT-DESC", QStringLiteral("<p>y</p>"), QStringLiteral("FMTTYPE=text/plain"));
    QVERIFY(!incidence.hasAltDescription());
    QVERIFY(incidence.altDescription().isEmpty());
    // A null text removes the property, even though it currently holds a plain text the getters do
    // not show.
    incidence.setAltDescription(QString());
    QVERIFY(incidence.nonYAXCustomProperty("X-ALT-DESC").isNull());
}

void TestIncidenceClass::copyClonesAlarmsAndRecurrence()
{
    // Held on the heap so that the source can be destroyed before its copy further down.
    auto source = std::make_unique<TestIncidence>();
    prepare(*source);
    source->setSummary(QStringLiteral("s"));
    source->setRevision(4);
    source->setLocalOnly(true);
    source->recurrence()->addRDateTime(Start.addDays(1));
    // The recurrence date had to be added before this, since the read-only flag is passed on to
    // the recurrence. New alarms are accepted even afterwards.
    source->setReadOnly(true);
    source->newAlarm()->setDisplayAlarm(QStringLiteral("one"));
    source->newAlarm()->setAudioAlarm(QStringLiteral("two.wav"));
    auto sourceObserver = std::make_unique<RecordingObserver>(source.get());

    std::unique_ptr<Incidence> copy(source->clone());
    QVERIFY(*copy == *source);
    QCOMPARE(copy->uid(), source->uid());
    QCOMPARE(copy->revision(), 4);
    QVERIFY(copy->localOnly());
    QVERIFY(copy->isReadOnly());
    // The setters above left dirty fields in the source; the clone starts with none.
    QVERIFY(copy->dirtyFields().isEmpty());
    QCOMPARE(copy->alarms().size(), 2);
    for (int i = 0; i < 2; ++i) {
        // The alarms must be different objects with equal content, each naming the copy as its
        // parent. Shared alarms would report changes to the wrong incidence.
        QVERIFY(copy->alarms().at(i) != source->alarms().at(i));
        QVERIFY(*copy->alarms().at(i) == *source->alarms().at(i));
        QCOMPARE(copy->alarms().at(i)->parentUid(), copy->uid());
    }
    QVERIFY(copy->recurrence() != source->recurrence());
    QVERIFY(copy->recursAt(Start.addDays(1)));

    // The copy's alarms and recurrence report to the copy only.
    RecordingObserver copyObserver(copy.get());
    // The copy is still read-only at this point, and the change to its alarm notifies
    // nevertheless.
    copy->alarms().constFirst()->setEnabled(true);
    copy->setReadOnly(false);
    copy->recurrence()->addRDateTime(Start.addDays(2));
    // One pair comes from the alarm and one from the added date, so setReadOnly() between them
    // sent nothing.
    QCOMPARE(copyObserver.sequence(), QStringLiteral("()()"));
    QVERIFY(sourceObserver->calls().isEmpty());

    // The source going away leaves the copy's alarms intact.
    const QSharedPointer<Alarm> alarm = copy->alarms().constFirst();
    // The observer is destroyed first, while the incidence it watches still exists.
    sourceObserver.reset();
    source.reset();
    QCOMPARE(alarm->text(), QStringLiteral("one"));
    QCOMPARE(alarm->parentUid(), copy->uid());
}

void TestIncidenceClass::assignmentReparentsAlarms()
{
    TestIncidence source;
    prepare(source);
    source.newAlarm()->setDisplayAlarm(QStringLiteral("new"));
    source.recurrence()->addRDateTime(Start.addDays(1));

    TestIncidence target;
    // Held from outside, so its parent can still be asked for after the assignment has dropped it
    // from the target.
    const QSharedPointer<Alarm> old = target.newAlarm();
    // Gives the target a recurrence of its own, which the assignment then has to replace and not
    // merely fill in for a missing one.
    target.recurrence();
    RecordingObserver observer(&target);
    target = source;

    QCOMPARE(observer.sequence(), QStringLiteral("()"));
    QVERIFY(target == source);
    QCOMPARE(target.dirtyFields(), QSet<IncidenceBase::Field> { IncidenceBase::FieldUnknown });
    // The replaced alarm lives on through the pointer held here and must have let go of the
    // target.
    QVERIFY(old->parentUid().isNull());
    QCOMPARE(target.alarms().size(), 1);
    QVERIFY(target.alarms().constFirst() != source.alarms().constFirst());
    QCOMPARE(target.alarms().constFirst()->parentUid(), target.uid());

    observer.clear();
    // The new date must notify the target's observer and stay out of the source, which shows that
    // the recurrence was cloned and connected to its new owner.
    target.recurrence()->addRDateTime(Start.addDays(3));
    QCOMPARE(observer.sequence(), QStringLiteral("()"));
    QVERIFY(!source.recursAt(Start.addDays(3)));

    // Assigning an incidence of another type is refused.
    TestIncidence journal(IncidenceBase::TypeJournal);
    LogCapture log;
    target = journal;
    // The uid serves as evidence: had the assignment gone through, the target would now carry the
    // journal's uid.
    QVERIFY(target.uid() != journal.uid());
    QCOMPARE(log.texts(QtWarningMsg).size(), 1);
}

void TestIncidenceClass::equality()
{
    TestIncidence a;
    prepare(a);
    a.setSummary(QStringLiteral("s"));
    a.newAlarm()->setDisplayAlarm(QStringLiteral("x"));
    TestIncidence b(a);
    // The revision, the local-only flag and comments do not take part in the comparison.
    b.setRevision(7);
    b.setLocalOnly(true);
    b.addComment(QStringLiteral("c"));
    b.setLastModified(Start);
    QVERIFY(a == b);

    // Every change is applied to a new copy of a, so each check rests on a single difference and
    // not on those made before.
    const auto differs = [&a](const Mutation &mutation) {
        TestIncidence other(a);
        mutation(other);
        return a != other;
    };
    QVERIFY(differs([](Incidence &i) { i.alarms().constFirst()->setText(QStringLiteral("y")); }));
    QVERIFY(differs([](Incidence &i) { i.newAlarm(); }));
    // The text is the same as in a; the rich flag alone makes the difference.
    QVERIFY(differs([](Incidence &i) { i.setSummary(QStringLiteral("s"), true); }));
    QVERIFY(differs([](Incidence &i) { i.setCategories(QStringLiteral("a")); }));
    QVERIFY(differs([](Incidence &i) { i.setRelatedTo(QStringLiteral("p")); }));
    QVERIFY(differs([](Incidence &i) { i.setCustomStatus(QStringLiteral("X-A")); }));
    QVERIFY(differs([](Incidence &i) { i.setSecrecy(Incidence::SecrecyPrivate); }));
    QVERIFY(differs([](Incidence &i) { i.setColor(QStringLiteral("red")); }));
    QVERIFY(differs([](Incidence &i) { i.setSchedulingID(QStringLiteral("sid")); }));
    QVERIFY(differs([](Incidence &i) { i.setRecurrenceId(Start); }));
    QVERIFY(differs([](Incidence &i) { i.setThisAndFuture(true); }));
    // Both coordinates are needed, because one alone does not give the incidence a position.
    QVERIFY(differs([](Incidence &i) {
        i.setGeoLatitude(1.0f);
        i.setGeoLongitude(1.0f);
    }));
    QVERIFY(differs([](Incidence &i) { i.addConference(Conference()); }));
    QVERIFY(differs([](Incidence &i) { i.setCreated(Start); }));
    QVERIFY(differs([](Incidence &i) { i.recurrence()->addRDateTime(Start.addDays(1)); }));

    // Different types never compare equal.
    TestIncidence journal(IncidenceBase::TypeJournal);
    QVERIFY(journal != a);
}

// One side has an empty recurrence object and the other has none yet. That must not count as a
// difference, whichever side the comparison starts from.
void TestIncidenceClass::equalityCreatesRecurrence()
{
    TestIncidence a;
    prepare(a);
    a.recurrence();
    TestIncidence b;
    // The uid and the creation time are particular to each new incidence and would make the two
    // differ by themselves.
    b.setUid(a.uid());
    b.setCreated(a.created());
    prepare(b);
    QVERIFY(a == b);
    QVERIFY(b == a);
}

void TestIncidenceClass::alarmParentFollowsOwnership()
{
    TestIncidence incidence;
    TestIncidence other;
    const QSharedPointer<Alarm> alarm = QSharedPointer<Alarm>::create(&other);
    QCOMPARE(alarm->parentUid(), other.uid());

    // Adding an alarm makes the incidence its parent.
    incidence.addAlarm(alarm);
    QCOMPARE(alarm->parentUid(), incidence.uid());
    // A null alarm is ignored and not stored as an entry.
    incidence.addAlarm(QSharedPointer<Alarm>());
    QCOMPARE(incidence.alarms().size(), 1);

    incidence.removeAlarm(alarm);
    QVERIFY(alarm->parentUid().isNull());

    // An alarm held twice keeps its parent until its last entry goes.
    incidence.addAlarm(alarm);
    incidence.addAlarm(alarm);
    // Removes one of the two entries; the alarm is still in the list, so its parent has to stay.
    incidence.removeAlarm(alarm);
    QCOMPARE(alarm->parentUid(), incidence.uid());
    incidence.clearAlarms();
    QVERIFY(alarm->parentUid().isNull());

    // Released alarms no longer notify the incidence.
    RecordingObserver observer(&incidence);
    alarm->setEnabled(true);
    QVERIFY(observer.calls().isEmpty());

    const QSharedPointer<Alarm> own = incidence.newAlarm();
    // A new alarm starts out disabled, so its presence alone does not count as an enabled alarm.
    QVERIFY(incidence.hasEnabledAlarms() == false);
    own->setEnabled(true);
    QVERIFY(incidence.hasEnabledAlarms());
}

// An alarm outliving its incidence must not reach it: the sanitizer build
// catches any use of the destroyed incidence here.
void TestIncidenceClass::alarmOutlivesIncidence()
{
    // Three ways to lose the parent: its destruction, removal from the list, and an assignment
    // that replaces the alarms. The pointers are declared outside the block so that they outlive
    // both incidences.
    QSharedPointer<Alarm> held;
    QSharedPointer<Alarm> removed;
    QSharedPointer<Alarm> assignedAway;
    {
        TestIncidence incidence;
        held = incidence.newAlarm();
        removed = incidence.newAlarm();
        incidence.removeAlarm(removed);
        TestIncidence replaced;
        assignedAway = replaced.newAlarm();
        replaced = incidence;
        // An alarm set by offset works out its time from the parent's start, so it is the one
        // tempted to reach for the parent after the block ends.
        held->setStartOffset(Duration(-60, Duration::Seconds));
    }
    for (const QSharedPointer<Alarm> &alarm : { held, removed, assignedAway }) {
        QVERIFY(alarm->parentUid().isNull());
        alarm->setEnabled(true);
        alarm->setHasLocationRadius(true);
        // Without a parent there is no start to count from, so the result is an invalid time.
        QVERIFY(!alarm->time().isValid());
        QVERIFY(!alarm->nextRepetition(Start).isValid());
    }
}

void TestIncidenceClass::startDateTimesForDate()
{
    TestIncidence single;
    prepare(single);
    QCOMPARE(single.startDateTimesForDate(QDate(2024, 3, 5), Utc), QList<QDateTime> { Start });
    QVERIFY(single.startDateTimesForDate(QDate(2024, 3, 6), Utc).isEmpty());
    QVERIFY(single.startDateTimesForDate(QDate(2024, 3, 4), Utc).isEmpty());

    // From 23:00 to 01:00, on 5, 6 and 7 March.
    TestIncidence overnight;
    const QDateTime evening(QDate(2024, 3, 5), QTime(23, 0), Qt::UTC);
    overnight.setDtStart(evening);
    overnight.setEnd(evening.addSecs(7200));
    overnight.recurrence()->addRDateTime(evening.addDays(1));
    overnight.recurrence()->addRDateTime(evening.addDays(2));
    // On 6 March the occurrence begun the evening before still runs until 01:00 and the next one
    // starts at 23:00, so both are returned, the earlier first.
    QCOMPARE(
        overnight.startDateTimesForDate(QDate(2024, 3, 6), Utc), (QList<QDateTime> { evening, evening.addDays(1) }));
    // No occurrence starts on 8 March. The one from 7 March is found because its last hour reaches
    // into that day.
    QCOMPARE(overnight.startDateTimesForDate(QDate(2024, 3, 8), Utc), QList<QDateTime> { evening.addDays(2) });
    QVERIFY(overnight.startDateTimesForDate(QDate(2024, 3, 4), Utc).isEmpty());

    LogCapture log;
    // An invalid date gives an empty list and a warning instead of matching anything.
    QVERIFY(single.startDateTimesForDate(QDate(), Utc).isEmpty());
    QCOMPARE(log.texts(QtWarningMsg), QStringList { QStringLiteral("Invalid date encountered") });

    TestIncidence empty;
    QVERIFY(empty.startDateTimesForDate(QDate(2024, 3, 5), Utc).isEmpty());
}

void TestIncidenceClass::startDateTimesForDateTime()
{
    TestIncidence single;
    prepare(single);
    QCOMPARE(single.startDateTimesForDateTime(Start.addSecs(1800)), QList<QDateTime> { Start });
    // The end belongs to the occurrence: 11:00:00 still matches, one second later no longer does.
    QCOMPARE(single.startDateTimesForDateTime(Start.addSecs(3600)), QList<QDateTime> { Start });
    QVERIFY(single.startDateTimesForDateTime(Start.addSecs(3601)).isEmpty());

    TestIncidence overnight;
    const QDateTime evening(QDate(2024, 3, 5), QTime(23, 0), Qt::UTC);
    overnight.setDtStart(evening);
    overnight.setEnd(evening.addSecs(7200));
    overnight.recurrence()->addRDateTime(evening.addDays(1));
    // At 00:30 on 7 March the occurrence that began at 23:00 on the 6th is running. Its start lies
    // on the day before, so looking at the day asked for would not be enough.
    QCOMPARE(overnight.startDateTimesForDateTime(QDateTime(QDate(2024, 3, 7), QTime(0, 30), Qt::UTC)),
        QList<QDateTime> { evening.addDays(1) });
    QVERIFY(overnight.startDateTimesForDateTime(QDateTime(QDate(2024, 3, 7), QTime(1, 30), Qt::UTC)).isEmpty());

    LogCapture log;
    QVERIFY(single.startDateTimesForDateTime(QDateTime()).isEmpty());
    QCOMPARE(log.texts(QtWarningMsg), QStringList { QStringLiteral("Invalid datetime encountered") });
}

void TestIncidenceClass::endDateForStart()
{
    TestIncidence incidence;
    prepare(incidence);
    // The incidence lasts an hour, and that length is carried over to the start given.
    QCOMPARE(incidence.endDateForStart(Start.addDays(2)), Start.addDays(2).addSecs(3600));
    TestIncidence noStart;
    noStart.setEnd(Start);
    // Without a start there is no length to carry over, so the stored end is returned whatever
    // start is asked about.
    QCOMPARE(noStart.endDateForStart(Start.addDays(2)), Start);
}

// A to-do with a start but no due date: every occurrence, not only the first,
// is found on its own day and at its own start.
void TestIncidenceClass::occurrencesWithoutEnd()
{
    Todo todo;
    todo.setDtStart(Start);
    QCOMPARE(todo.startDateTimesForDate(Start.date(), Utc), QList<QDateTime> { Start });
    QCOMPARE(todo.startDateTimesForDateTime(Start), QList<QDateTime> { Start });
    // An occurrence without an end has no length, so it matches its own start and not even one
    // second more.
    QVERIFY(todo.startDateTimesForDateTime(Start.addSecs(1)).isEmpty());

    const QDateTime later = Start.addDays(2);
    todo.recurrence()->addRDateTime(later);
    // The end of a later occurrence is its own start. Falling back to the first start would place
    // the end two days before the beginning, and the searches below would find nothing.
    QCOMPARE(todo.endDateForStart(later), later);
    QCOMPARE(todo.startDateTimesForDate(later.date(), Utc), QList<QDateTime> { later });
    QCOMPARE(todo.startDateTimesForDateTime(later), QList<QDateTime> { later });
    QVERIFY(todo.startDateTimesForDate(later.date().addDays(-1), Utc).isEmpty());
}

void TestIncidenceClass::mimeTypesAndProperties()
{
    QCOMPARE(Incidence::mimeTypes(),
        (QStringList { QStringLiteral("text/calendar"), QStringLiteral("application/x-vnd.pelagon.calendar.event"),
            QStringLiteral("application/x-vnd.pelagon.calendar.todo"),
            QStringLiteral("application/x-vnd.pelagon.calendar.journal") }));

    const QMetaObject &meta = Incidence::staticMetaObject;
    // Incidence extends the property list of IncidenceBase, so the loop below starts at
    // propertyOffset() to leave out the inherited entries.
    QCOMPARE(meta.superClass(), &IncidenceBase::staticMetaObject);
    const QStringList expected { QStringLiteral("description"), QStringLiteral("summary"), QStringLiteral("location"),
        QStringLiteral("hasGeo"), QStringLiteral("geoLatitude"), QStringLiteral("geoLongitude"),
        QStringLiteral("categories"), QStringLiteral("priority"), QStringLiteral("created"), QStringLiteral("secrecy"),
        QStringLiteral("status"), QStringLiteral("attachments"), QStringLiteral("conferences") };
    // The count is compared first, which catches an additional property and keeps the loop within
    // both lists.
    QCOMPARE(meta.propertyCount() - meta.propertyOffset(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(QString::fromLatin1(meta.property(meta.propertyOffset() + i).name()), expected.at(i));
    }
    QVERIFY(meta.property(meta.indexOfProperty("status")).isEnumType());
    // Finding the key by its value works just when the enum is registered with the meta-object
    // system.
    QCOMPARE(QByteArray(QMetaEnum::fromType<Incidence::Status>().valueToKey(Incidence::StatusDraft)),
        QByteArrayLiteral("StatusDraft"));
    QCOMPARE(QByteArray(QMetaEnum::fromType<Incidence::Secrecy>().name()), QByteArrayLiteral("Secrecy"));

    TestIncidence incidence;
    const Attachment attachment(QStringLiteral("http://a"));
    incidence.addAttachment(attachment);
    // The property yields a QVariantList instead of the typed vector, and each entry must convert
    // back to an Attachment.
    const QVariantList attachments
        = meta.property(meta.indexOfProperty("attachments")).readOnGadget(&incidence).toList();
    QCOMPARE(attachments.size(), 1);
    QCOMPARE(attachments.at(0).value<Attachment>(), attachment);
}

TEMPORA_TEST_MAIN_TZ(TestIncidenceClass, "Europe/Berlin")

#include "tst_incidence.moc"
