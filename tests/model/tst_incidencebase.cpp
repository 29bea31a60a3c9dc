/*
 * Exercises how an IncidenceBase reports changes: which setters tell observers, which fields they
 * mark dirty, and which ones a read-only object refuses. The table-driven tests store a mutation
 * as a function, apply it to a prepared object with a recording observer attached, and compare two
 * results, the call sequence and the dirty set. In a sequence, "(" stands for the call before a
 * change and ")" for the call after it, so "()" is one complete change. The remaining tests cover
 * grouped updates, observer registration, copying and equality, time handling, attendee lookup and
 * the properties exposed through the meta-object.
 */
#include "common/logcapture.h"
#include "common/recordingobserver.h"
#include "common/testmain.h"
#include "testincidences.h"

#include <QMetaProperty>
#include <QTest>

#include <functional>

using namespace Tempora;

using BaseMutation = std::function<void(IncidenceBase &)>;
// Qt Test keeps table cells in QVariant, so a type used with addColumn() and QFETCH has to be
// known to the meta-type system.
Q_DECLARE_METATYPE(BaseMutation)
Q_DECLARE_METATYPE(IncidenceBase::Field)

class TestIncidenceBaseClass : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs private slots as test functions. A slot named like another plus "_data" is not
    // a test itself but fills the table for it, so the two names must be kept in step.
    void newBase();
    void mutators_data();
    void mutators();
    void readOnly_data();
    void readOnly();
    void uidPassedBeforeAndAfter();
    void grouping();
    void attendeesAsOneChange_data();
    void attendeesAsOneChange();
    void customPropertiesNotify();
    void observerRegistration();
    void observerRemovedDuringNotification();
    void assignment();
    void equality();
    void lastModifiedStamp();
    void invalidStartWarns();
    void organizerFromText_data();
    void organizerFromText();
    void attendeeLookups();
    void shiftTimes();
    void gadgetProperties();
};

namespace {

// Given in UTC, so the instant is the same whatever local zone the tests run in.
const QDateTime Start(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC);

// Starts each row from a base with a start, one attendee, a comment and a
// contact, whose dirty set is empty.
void prepare(IncidenceBase &base)
{
    base.setDtStart(Start);
    base.addAttendee(Attendee(QStringLiteral("Ann"), QStringLiteral("ann@example.org")));
    base.addComment(QStringLiteral("c"));
    base.addContact(QStringLiteral("k"));
    // Has to come last: the setters above mark their fields dirty, and a new object already starts
    // with FieldUid dirty.
    base.resetDirtyFields();
}

} // namespace

void TestIncidenceBaseClass::newBase()
{
    TestIncidenceBase base;
    // 36 characters is the length of a UUID written without braces: 32 hex digits and 4 hyphens.
    QCOMPARE(base.uid().size(), 36);
    // The generated uid counts as a change, which is why tests that compare dirty sets call
    // resetDirtyFields() first.
    QCOMPARE(base.dirtyFields(), QSet<IncidenceBase::Field> { IncidenceBase::FieldUid });
    QVERIFY(!base.isReadOnly());
    QVERIFY(!base.dtStart().isValid());
    QCOMPARE(base.duration(), Duration(0, Duration::Seconds));
    QVERIFY(!base.hasDuration());
    QCOMPARE(base.uri(), QUrl(QStringLiteral("urn:x-ical:") + base.uid()));
    QCOMPARE(IncidenceBase::magicSerializationIdentifier(), 0xCA1C012Eu);
    TestIncidenceBase other;
    QVERIFY(other.uid() != base.uid());
}

// Each mutator: the notification sequence and the dirty set it leaves.
void TestIncidenceBaseClass::mutators_data()
{
    QTest::addColumn<BaseMutation>("mutation");
    QTest::addColumn<QString>("sequence");
    // Plain ints that mutators() turns into a set, so the order within a row does not matter.
    QTest::addColumn<QList<int>>("fields");

    using B = IncidenceBase;
    const QString pair = QStringLiteral("()");
    // The BaseMutation parameter converts each lambda to the column's declared type. Streaming a
    // bare lambda would not work, since its closure type is not the registered one;
    // readOnly_data() wraps its lambdas explicitly for the same reason.
    const auto row = [](const char *name, BaseMutation mutation, const QString &sequence, QList<int> fields) {
        QTest::newRow(name) << mutation << sequence << fields;
    };
    row("setUid", [](B &b) { b.setUid(QStringLiteral("new")); }, pair, { B::FieldUid });
    // An unchanged uid is dropped silently. Not all setters compare first: "setOrganizer same"
    // below still expects a full notification and a dirty field.
    row("setUid same", [](B &b) { b.setUid(b.uid()); }, QString(), {});
    row("setOrganizer", [](B &b) { b.setOrganizer(Person(QStringLiteral("A"), QStringLiteral("a@b.c"))); }, pair,
        { B::FieldOrganizer });
    row("setOrganizer same", [](B &b) { b.setOrganizer(b.organizer()); }, pair, { B::FieldOrganizer });
    row("setDtStart", [](B &b) { b.setDtStart(Start.addSecs(60)); }, pair, { B::FieldDtStart });
    row("setDtStart identical", [](B &b) { b.setDtStart(Start); }, QString(), {});
    // 10:00 UTC becomes 11:00 at +01:00. QDateTime's == calls these equal because the instant is
    // the same, so the setter must also look at the time spec to see a change here.
    row("setDtStart same instant other zone", [](B &b) { b.setDtStart(Start.toOffsetFromUtc(3600)); }, pair,
        { B::FieldDtStart });
    // There is no separate all-day field in the dirty set; the change is reported as FieldDtStart.
    row("setAllDay", [](B &b) { b.setAllDay(true); }, pair, { B::FieldDtStart });
    row("setAllDay same", [](B &b) { b.setAllDay(false); }, QString(), {});
    // Two changes, hence two pairs: removing the start, then setting the flag. The reset between
    // them discards the mark left by setDtStart(), so the empty set shows that setAllDay()
    // notifies without marking FieldDtStart when the start is invalid.
    row("setAllDay without start",
        [](B &b) {
            b.setDtStart(QDateTime());
            b.resetDirtyFields();
            b.setAllDay(true);
        },
        QStringLiteral("()()"), {});
    row("setDuration", [](B &b) { b.setDuration(Duration(3600, Duration::Seconds)); }, pair, { B::FieldDuration });
    // Neither notifies nor marks anything, although equality() shows that the flag counts when two
    // objects are compared.
    row("setHasDuration", [](B &b) { b.setHasDuration(true); }, QString(), {});
    // Marks the field dirty but stays silent, so observers cannot rely on being called for a new
    // time stamp.
    row("setLastModified", [](B &b) { b.setLastModified(Start); }, QString(), { B::FieldLastModified });
    // An empty comment is stored like any other, whereas an empty contact is ignored, as
    // "addContact empty" shows.
    row("addComment empty", [](B &b) { b.addComment(QString()); }, pair, { B::FieldComment });
    // A failing QVERIFY returns from the lambda, not from mutators(), which still goes on to
    // compare the sequence and the dirty set. The failure is recorded all the same.
    row("removeComment", [](B &b) { QVERIFY(b.removeComment(QStringLiteral("c"))); }, pair, { B::FieldComment });
    row("removeComment absent", [](B &b) { QVERIFY(!b.removeComment(QStringLiteral("x"))); }, QString(), {});
    row("clearComments", [](B &b) { b.clearComments(); }, pair, { B::FieldComment });
    row("addContact", [](B &b) { b.addContact(QStringLiteral("x")); }, pair, { B::FieldContact });
    row("addContact empty", [](B &b) { b.addContact(QString()); }, QString(), {});
    row("removeContact", [](B &b) { QVERIFY(b.removeContact(QStringLiteral("k"))); }, pair, { B::FieldContact });
    row("removeContact absent", [](B &b) { QVERIFY(!b.removeContact(QStringLiteral("x"))); }, QString(), {});
    row("clearContacts", [](B &b) { b.clearContacts(); }, pair, { B::FieldContact });
    row("addAttendee", [](B &b) { b.addAttendee(Attendee(QStringLiteral("B"), QStringLiteral("b@x.org"))); }, pair,
        { B::FieldAttendees });
    // Passing false suppresses the dirty mark together with the notification. setAttendees()
    // treats its flag differently, see attendeesAsOneChange().
    row("addAttendee quiet",
        [](B &b) { b.addAttendee(Attendee(QStringLiteral("B"), QStringLiteral("b@x.org")), false); }, QString(), {});
    row("addAttendee null", [](B &b) { b.addAttendee(Attendee()); }, QString(), {});
    row("clearAttendees", [](B &b) { b.clearAttendees(); }, pair, { B::FieldAttendees });
    row("setUrl", [](B &b) { b.setUrl(QUrl(QStringLiteral("https://example.org"))); }, pair, { B::FieldUrl });
    row("shiftTimes", [](B &b) { b.shiftTimes(QTimeZone::utc(), QTimeZone("Europe/Berlin")); }, pair,
        { B::FieldDtStart });
    row("setFieldDirty", [](B &b) { b.setFieldDirty(B::FieldColor); }, QString(), { B::FieldColor });
    row("setReadOnly", [](B &b) { b.setReadOnly(true); }, QString(), {});
}

void TestIncidenceBaseClass::mutators()
{
    QFETCH(BaseMutation, mutation);
    QFETCH(QString, sequence);
    QFETCH(QList<int>, fields);

    TestIncidenceBase base;
    prepare(base);
    // Attached after prepare(), so the setup calls do not show up in the sequence.
    RecordingObserver observer(&base);
    mutation(base);
    QCOMPARE(observer.sequence(), sequence);
    // The comparison is exact: a field marked without being listed in the row fails just like a
    // missing one.
    QSet<IncidenceBase::Field> expected;
    for (int field : fields) {
        expected.insert(IncidenceBase::Field(field));
    }
    QCOMPARE(base.dirtyFields(), expected);
}

// Which mutators a read-only incidence base still accepts.
void TestIncidenceBaseClass::readOnly_data()
{
    QTest::addColumn<BaseMutation>("mutation");
    QTest::addColumn<bool>("accepted");

    using B = IncidenceBase;
    QTest::newRow("setUid") << BaseMutation([](B &b) { b.setUid(QStringLiteral("u")); }) << true;
    QTest::newRow("setOrganizer") << BaseMutation([](B &b) { b.setOrganizer(QStringLiteral("a@b.cd")); }) << true;
    QTest::newRow("setDtStart") << BaseMutation([](B &b) { b.setDtStart(Start.addDays(1)); }) << true;
    QTest::newRow("setDuration") << BaseMutation([](B &b) { b.setDuration(Duration(1, Duration::Days)); }) << true;
    QTest::newRow("setUrl") << BaseMutation([](B &b) { b.setUrl(QUrl(QStringLiteral("x:y"))); }) << true;
    // Shifting from UTC to UTC leaves the start as it was, yet a notification and a dirty field
    // are expected: shiftTimes() does not check whether the value really differs.
    QTest::newRow("shiftTimes") << BaseMutation([](B &b) { b.shiftTimes(QTimeZone::utc(), QTimeZone::utc()); }) << true;
    QTest::newRow("addComment") << BaseMutation([](B &b) { b.addComment(QStringLiteral("x")); }) << true;
    QTest::newRow("clearContacts") << BaseMutation([](B &b) { b.clearContacts(); }) << true;
    // The refused calls from here on would all change the prepared object if it were writable, as
    // it has a start that is not all-day and one attendee. No reaction therefore means the
    // read-only check stopped them.
    QTest::newRow("setAllDay") << BaseMutation([](B &b) { b.setAllDay(true); }) << false;
    QTest::newRow("addAttendee") << BaseMutation([](B &b) {
        b.addAttendee(Attendee(QStringLiteral("B"), QStringLiteral("b@x.org")));
    }) << false;
    QTest::newRow("setAttendees") << BaseMutation([](B &b) { b.setAttendees({}); }) << false;
    QTest::newRow("clearAttendees") << BaseMutation([](B &b) { b.clearAttendees(); }) << false;
}

void TestIncidenceBaseClass::readOnly()
{
    QFETCH(BaseMutation, mutation);
    QFETCH(bool, accepted);

    TestIncidenceBase base;
    prepare(base);
    // Must follow prepare(), because a read-only object refuses addAttendee(). The switch itself
    // neither notifies nor marks a field, so it does not disturb the checks below.
    base.setReadOnly(true);
    RecordingObserver observer(&base);
    mutation(base);
    QCOMPARE(observer.sequence(), accepted ? QStringLiteral("()") : QString());
    // A refused mutation must leave no dirty mark behind either.
    QCOMPARE(!base.dirtyFields().isEmpty(), accepted);
}

void TestIncidenceBaseClass::uidPassedBeforeAndAfter()
{
    TestIncidenceBase base;
    const QString oldUid = base.uid();
    RecordingObserver observer(&base);
    base.setUid(QStringLiteral("new-uid"));
    QCOMPARE(observer.calls().size(), 2);
    // The call before the change still carries the old uid and the one after it the new uid, so an
    // observer that files objects by uid can drop the old entry and add the new one.
    QCOMPARE(observer.calls().at(0).uid, oldUid);
    QCOMPARE(observer.calls().at(1).uid, QStringLiteral("new-uid"));
    QVERIFY(!observer.calls().at(0).recurrenceId.isValid());
}

void TestIncidenceBaseClass::grouping()
{
    TestIncidenceBase base;
    prepare(base);
    RecordingObserver observer(&base);

    // Opening the outermost group sends the "before" call at once, while the old values are still
    // in place.
    base.startUpdates();
    QCOMPARE(observer.sequence(), QStringLiteral("("));
    base.setDtStart(Start.addDays(1));
    base.setUrl(QUrl(QStringLiteral("x:y")));
    base.startUpdates(); // nested group
    base.addComment(QStringLiteral("n"));
    // Closes just the inner group. The "after" call waits until the nesting depth is back to zero.
    base.endUpdates();
    QCOMPARE(observer.sequence(), QStringLiteral("("));
    base.endUpdates();
    QCOMPARE(observer.sequence(), QStringLiteral("()"));
    // Marks from all changes in the group add up, including the nested one, and closing the group
    // does not clear them. The extra parentheses keep the commas inside the braces from splitting
    // the macro's arguments.
    QCOMPARE(base.dirtyFields(),
        (QSet<IncidenceBase::Field> {
            IncidenceBase::FieldDtStart, IncidenceBase::FieldUrl, IncidenceBase::FieldComment }));

    // A surplus endUpdates() does nothing, and the next change notifies as usual.
    base.endUpdates();
    QCOMPARE(observer.sequence(), QStringLiteral("()"));
    base.setUrl(QUrl());
    QCOMPARE(observer.sequence(), QStringLiteral("()()"));

    // An empty group still brackets itself.
    observer.clear();
    base.startUpdates();
    base.endUpdates();
    QCOMPARE(observer.sequence(), QStringLiteral("()"));
}

// Replacing the attendees clears and refills the list, but observers hear it
// as one change.
void TestIncidenceBaseClass::attendeesAsOneChange_data()
{
    QTest::addColumn<bool>("notify");
    QTest::newRow("notify") << true;
    QTest::newRow("quiet") << false;
}

void TestIncidenceBaseClass::attendeesAsOneChange()
{
    QFETCH(bool, notify);
    TestIncidenceBase base;
    prepare(base);
    RecordingObserver observer(&base);
    const Attendee bob(QStringLiteral("Bob"), QStringLiteral("bob@example.org"));
    // The null attendee is dropped, the duplicate is kept, and Ann from prepare() is gone. Both
    // rows expect the same outcome: even with notify set to false, the replacement is announced
    // once and marks FieldAttendees.
    base.setAttendees({ bob, Attendee(), bob }, notify);
    QCOMPARE(observer.sequence(), QStringLiteral("()"));
    QCOMPARE(base.attendees(), (QVector<Attendee> { bob, bob }));
    QCOMPARE(base.dirtyFields(), QSet<IncidenceBase::Field> { IncidenceBase::FieldAttendees });
}

void TestIncidenceBaseClass::customPropertiesNotify()
{
    TestIncidenceBase base;
    base.resetDirtyFields();
    RecordingObserver observer(&base);
    base.setNonYAXCustomProperty("X-TEST", QStringLiteral("v"));
    QCOMPARE(observer.sequence(), QStringLiteral("()"));
    // Removing a property that is not there is no change, so the sequence stays at the one pair
    // from above.
    base.removeNonYAXCustomProperty("X-ABSENT");
    QCOMPARE(observer.sequence(), QStringLiteral("()"));
    // Custom properties have no mark of their own in the dirty set; the notification is the sign
    // that one was set.
    QVERIFY(base.dirtyFields().isEmpty());
}

void TestIncidenceBaseClass::observerRegistration()
{
    TestIncidenceBase base;
    RecordingObserver first;
    RecordingObserver second;
    base.registerObserver(nullptr);
    base.registerObserver(&first);
    // A second registration of the same observer must not count, otherwise first would record
    // "()()" for one change.
    base.registerObserver(&first);
    base.registerObserver(&second);
    base.setUrl(QUrl());
    QCOMPARE(first.sequence(), QStringLiteral("()"));
    QCOMPARE(second.sequence(), QStringLiteral("()"));

    base.unRegisterObserver(&first);
    base.unRegisterObserver(&first); // not registered any more: ignored
    // Sets the same empty URL again. It still notifies, because setUrl() does not compare with the
    // old value, and the test relies on that.
    base.setUrl(QUrl());
    QCOMPARE(first.sequence(), QStringLiteral("()"));
    QCOMPARE(second.sequence(), QStringLiteral("()()"));
    base.unRegisterObserver(&second);
}

namespace {

// Unregisters another observer when told of a change.
class UnregisteringObserver : public IncidenceBase::IncidenceObserver
{
public:
    // Both pointers are borrowed, so the base and the victim must outlive any notification sent to
    // this observer.
    UnregisteringObserver(IncidenceBase *base, IncidenceObserver *victim)
        : m_base(base)
        , m_victim(victim)
    {
    }
    // Acts in the call before the change, while the base is still going through its observers. The
    // victim should then miss that call as well as the one after the change.
    void incidenceUpdate(const QString &, const QDateTime &) override { m_base->unRegisterObserver(m_victim); }
    void incidenceUpdated(const QString &, const QDateTime &) override { }

private:
    IncidenceBase *m_base;
    IncidenceObserver *m_victim;
};

} // namespace

void TestIncidenceBaseClass::observerRemovedDuringNotification()
{
    TestIncidenceBase base;
    RecordingObserver victim;
    UnregisteringObserver remover(&base, &victim);
    // Registered first so that it is told before the victim. In the opposite order the victim
    // would already have recorded a call when it is removed.
    base.registerObserver(&remover);
    base.registerObserver(&victim);
    base.setUrl(QUrl());
    QVERIFY(victim.calls().isEmpty());
}

void TestIncidenceBaseClass::assignment()
{
    TestIncidenceBase source;
    prepare(source);
    source.setUrl(QUrl(QStringLiteral("https://example.org")));
    source.setNonYAXCustomProperty("X-A", QStringLiteral("1"));
    // Comes after prepare(), which needs a writable object to add its attendee.
    source.setReadOnly(true);
    RecordingObserver sourceObserver(&source);

    TestIncidenceBase target;
    const QString oldUid = target.uid();
    RecordingObserver targetObserver(&target);
    // The whole assignment counts as one change, and the uid switches from the target's old one to
    // the source's between the two calls.
    target = source;

    QCOMPARE(targetObserver.sequence(), QStringLiteral("()"));
    QCOMPARE(targetObserver.calls().at(0).uid, oldUid);
    QCOMPARE(targetObserver.calls().at(1).uid, source.uid());
    QVERIFY(sourceObserver.calls().isEmpty());
    // FieldUnknown alone replaces whatever was marked before: neither the target's FieldUid nor
    // the marks of the source survive. It tells users of the set that any field may differ.
    QCOMPARE(target.dirtyFields(), QSet<IncidenceBase::Field> { IncidenceBase::FieldUnknown });
    QVERIFY(target.isReadOnly());
    QVERIFY(target == source);
    // Checked separately because == ignores comments, as equality() shows.
    QCOMPARE(target.comments(), source.comments());
    QCOMPARE(target.nonYAXCustomProperty("X-A"), QStringLiteral("1"));

    // The target keeps its observers; a copy starts without observers and
    // with an empty dirty set.
    target.setUid(QStringLiteral("again"));
    QCOMPARE(targetObserver.sequence(), QStringLiteral("()()"));
    TestIncidenceBase copy(source);
    QVERIFY(copy == source);
    QVERIFY(copy.isReadOnly());
    QVERIFY(copy.dirtyFields().isEmpty());
    copy.setUid(QStringLiteral("copy"));
    // Changing the copy's uid would have reached this observer if the copy had taken over the
    // source's observers.
    QVERIFY(sourceObserver.calls().isEmpty());
}

void TestIncidenceBaseClass::equality()
{
    TestIncidenceBase a;
    prepare(a);
    TestIncidenceBase b(a);
    // Comments, contacts, the last-modified stamp and the read-only flag are left out of the
    // comparison, so b still equals a after all four have been changed.
    b.addComment(QStringLiteral("other"));
    b.addContact(QStringLiteral("other"));
    b.setLastModified(Start.addDays(3));
    b.setReadOnly(true);
    QVERIFY(a == b);
    QVERIFY(!(a != b));

    // From here on each copy differs from a in a single respect, so a failing line names the part
    // that the comparison misses.
    TestIncidenceBase c(a);
    c.setUrl(QUrl(QStringLiteral("x:y")));
    QVERIFY(a != c);
    TestIncidenceBase d(a);
    d.setDtStart(Start.toOffsetFromUtc(3600)); // the same instant, another time spec
    QVERIFY(a != d);
    TestIncidenceBase e(a);
    e.addAttendee(Attendee(QStringLiteral("Bob"), QStringLiteral("bob@example.org")));
    QVERIFY(a != e);
    TestIncidenceBase f(a);
    f.setHasDuration(true);
    QVERIFY(a != f);
    TestIncidenceBase g(a);
    g.setNonYAXCustomProperty("X-B", QStringLiteral("1"));
    QVERIFY(a != g);
}

void TestIncidenceBaseClass::lastModifiedStamp()
{
    TestIncidenceBase base;
    base.resetDirtyFields();
    RecordingObserver observer(&base);
    // In March Berlin is one hour ahead of UTC, so 10:15:30.250 local time is stored as 09:15:30
    // UTC: converted, with the milliseconds cut off.
    const QDateTime local(QDate(2024, 3, 5), QTime(10, 15, 30, 250), QTimeZone("Europe/Berlin"));
    base.setLastModified(local);
    QCOMPARE(base.lastModified(), QDateTime(QDate(2024, 3, 5), QTime(9, 15, 30), Qt::UTC));
    // Needed besides the line above, since comparing two QDateTime values looks at the instant and
    // would accept a local time too.
    QCOMPARE(base.lastModified().timeSpec(), Qt::UTC);
    QVERIFY(observer.calls().isEmpty());
    QCOMPARE(base.dirtyFields(), QSet<IncidenceBase::Field> { IncidenceBase::FieldLastModified });
}

void TestIncidenceBaseClass::invalidStartWarns()
{
    TestIncidenceBase base;
    // A valid start first, so that the invalid one below is a real change; setting an identical
    // start does nothing.
    base.setDtStart(Start);
    LogCapture log;
    base.setDtStart(QDateTime());
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Invalid dtStart")));
    // The warning does not reject the value: the start is invalid afterwards.
    QVERIFY(!base.dtStart().isValid());

    // A to-do may have no start.
    log.clear();
    TestIncidence todo(IncidenceBase::TypeTodo);
    todo.setDtStart(Start);
    todo.setDtStart(QDateTime());
    QVERIFY(log.messages().isEmpty());
}

void TestIncidenceBaseClass::organizerFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    // The prefix is recognised in either case and removed before parsing. A bare address yields an
    // empty name.
    QTest::newRow("prefix") << QStringLiteral("MAILTO:ann@example.org") << QString()
                            << QStringLiteral("ann@example.org");
    QTest::newRow("prefix lower case") << QStringLiteral("mailto:Ann <ann@example.org>") << QStringLiteral("Ann")
                                       << QStringLiteral("ann@example.org");
    QTest::newRow("no prefix") << QStringLiteral("Ann <ann@example.org>") << QStringLiteral("Ann")
                               << QStringLiteral("ann@example.org");
}

void TestIncidenceBaseClass::organizerFromText()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, email);
    TestIncidenceBase base;
    base.resetDirtyFields();
    base.setOrganizer(text);
    QCOMPARE(base.organizer().name(), name);
    QCOMPARE(base.organizer().email(), email);
    QCOMPARE(base.dirtyFields(), QSet<IncidenceBase::Field> { IncidenceBase::FieldOrganizer });
}

void TestIncidenceBaseClass::attendeeLookups()
{
    TestIncidenceBase base;
    Attendee ann(QStringLiteral("Ann"), QStringLiteral("ann@example.org"));
    ann.setUid(QStringLiteral("uid-ann"));
    const Attendee bob(QStringLiteral("Bob"), QStringLiteral("bob@example.org"));
    base.addAttendee(ann);
    base.addAttendee(bob);
    QCOMPARE(base.attendeeCount(), 2);

    QCOMPARE(base.attendeeByMail(QStringLiteral("bob@example.org")), bob);
    // The lookup is case-sensitive, and a miss gives a null Attendee.
    QVERIFY(base.attendeeByMail(QStringLiteral("BOB@example.org")).isNull());
    // The second argument is one more address to try besides the list, so an empty list can still
    // find someone.
    QCOMPARE(base.attendeeByMails({}, QStringLiteral("bob@example.org")), bob);
    QCOMPARE(base.attendeeByMails({ QStringLiteral("x@y.z"), QStringLiteral("ann@example.org") }), ann);
    QVERIFY(base.attendeeByMails({ QStringLiteral("x@y.z") }).isNull());
    QCOMPARE(base.attendeeByUid(QStringLiteral("uid-ann")), ann);
    QVERIFY(base.attendeeByUid(QStringLiteral("none")).isNull());
}

void TestIncidenceBaseClass::shiftTimes()
{
    TestIncidenceBase base;
    base.setDtStart(Start);
    const QTimeZone berlin("Europe/Berlin");
    // Keeps the clock time and swaps the zone: 10:00 UTC becomes 10:00 in Berlin, which is 09:00
    // UTC, an hour earlier as an instant.
    base.shiftTimes(QTimeZone::utc(), berlin);
    QCOMPARE(base.dtStart(), QDateTime(QDate(2024, 3, 5), QTime(10, 0), berlin));

    // An invalid zone keeps the start rather than wiping it out.
    base.shiftTimes(berlin, QTimeZone());
    QCOMPARE(base.dtStart(), QDateTime(QDate(2024, 3, 5), QTime(10, 0), berlin));
}

void TestIncidenceBaseClass::gadgetProperties()
{
    const QMetaObject &meta = IncidenceBase::staticMetaObject;
    const QStringList expected { QStringLiteral("uid"), QStringLiteral("lastModified"), QStringLiteral("dtStart"),
        QStringLiteral("allDay"), QStringLiteral("organizer"), QStringLiteral("attendees"), QStringLiteral("url") };
    // Subtracting the offset leaves out properties inherited from a base class, so adding or
    // removing one in IncidenceBase itself fails here until the list is updated.
    QCOMPARE(meta.propertyCount() - meta.propertyOffset(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        // The order is pinned too, and the checks below depend on it: index 4 is organizer and
        // index 5 is attendees.
        QCOMPARE(QString::fromLatin1(meta.property(meta.propertyOffset() + i).name()), expected.at(i));
    }
    QCOMPARE(QByteArray(meta.property(meta.propertyOffset() + 4).typeName()), QByteArrayLiteral("Tempora::Person"));
    QVERIFY(!meta.property(meta.propertyOffset() + 5).isWritable());

    TestIncidenceBase base;
    const Attendee ann(QStringLiteral("Ann"), QStringLiteral("ann@example.org"));
    base.addAttendee(ann);
    // The attendees arrive as a list of QVariant, each of which has to convert back to an Attendee
    // equal to the one added.
    const QVariantList attendees = meta.property(meta.propertyOffset() + 5).readOnGadget(&base).toList();
    QCOMPARE(attendees.size(), 1);
    QCOMPARE(attendees.at(0).value<Attendee>(), ann);
    // writeOnGadget() merely reports whether the write went through, so the uid is read back as
    // well.
    QVERIFY(meta.property(meta.propertyOffset()).writeOnGadget(&base, QStringLiteral("via-property")));
    QCOMPARE(base.uid(), QStringLiteral("via-property"));
}

TEMPORA_TEST_MAIN_TZ(TestIncidenceBaseClass, "Europe/Berlin")

#include "tst_incidencebase.moc"
