/*
 * Checks the behaviour that the Calendar base class gives its subclasses: properties and their
 * signals, zones, filters, lookups, deletion, sorting, exceptions and change notices. A test
 * creates its own TestCalendar, which records hook calls, change brackets and the last alarm
 * query, and the test then reads these records. Incidences come from small builders that take the
 * uid and the summary separately. Filters and observers are often local objects, so tests detach
 * them from the calendar before they leave scope.
 */
#include <tempora/calendar.h>
#include <tempora/calfilter.h>

#include "common/recordingcalendarobserver.h"
#include "common/testcalendar.h"
#include "common/testmain.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace Tempora;

namespace {

// This zone differs from UTC, where a TestCalendar starts, and from New York, which is set for the
// test program. A mix-up of the three shows up as a wrong time or zone.
const QTimeZone berlin("Europe/Berlin");

QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

// The end is set only when it is valid, so leaving it out gives an event on which setDtEnd() was
// never called.
QSharedPointer<Event> makeEvent(
    const QString &uid, const QString &summary, const QDateTime &start, const QDateTime &end = QDateTime())
{
    QSharedPointer<Event> event(new Event);
    event->setUid(uid);
    event->setSummary(summary);
    event->setDtStart(start);
    if (end.isValid()) {
        event->setDtEnd(end);
    }
    return event;
}

// No due date is ever set here. The exception of a to-do in createExceptionTimed() relies on that.
QSharedPointer<Todo> makeTodo(const QString &uid, const QString &summary, const QDateTime &start = QDateTime())
{
    QSharedPointer<Todo> todo(new Todo);
    todo->setUid(uid);
    todo->setSummary(summary);
    if (start.isValid()) {
        todo->setDtStart(start);
    }
    return todo;
}

QSharedPointer<Journal> makeJournal(const QString &uid, const QString &summary, const QDateTime &start)
{
    QSharedPointer<Journal> journal(new Journal);
    journal->setUid(uid);
    journal->setSummary(summary);
    journal->setDtStart(start);
    return journal;
}

// The order of the list is kept, because the sort tests compare it.
template<typename List> QStringList summaries(const List &list)
{
    QStringList result;
    for (const auto &incidence : list) {
        result.append(incidence->summary());
    }
    return result;
}

template<typename List> QStringList uids(const List &list)
{
    QStringList result;
    for (const auto &incidence : list) {
        result.append(incidence->uid());
    }
    return result;
}

// A calendar whose beginChange() refuses every change.
class RefusingCalendar : public TestCalendar
{
public:
    // The base is still called so that the attempt is recorded in changes. Returning false then
    // makes the calendar give up the change.
    bool beginChange(const QSharedPointer<Incidence> &incidence) override
    {
        TestCalendar::beginChange(incidence);
        return false;
    }
};

} // namespace

class CalendarTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namespaceEnumerations();
    void metaObject();
    void construction();
    void timeZoneId_data();
    void timeZoneId();
    void setTimeZone();
    void propertySignals();
    void ownerMarksModifiedFirst();
    void customPropertyMarksModified();
    void filter();
    void filteredQueries();
    void everyFilteredQueryFilters_data();
    void everyFilteredQueryFilters();
    void addThroughVisitor();
    void deleteReturnsTypedResult();
    void deleteRefusedByBeginChange();
    void lookups();
    void schedulingIdLookups();
    void instances();
    void mergedLists();
    void categories();
    void sortEvents_data();
    void sortEvents();
    void sortTodos_data();
    void sortTodos();
    void sortJournals();
    void createException();
    void createExceptionTimed();
    void createExceptionOfReadOnly();
    void shiftTimesIncludesHidden();
    void changedIncidence();
    void collectsTimeZones();
    void flags();
    void alarmsTo();
};

void CalendarTest::namespaceEnumerations()
{
    const QMetaObject &meta = Tempora::staticMetaObject;
    const int index = meta.indexOfEnumerator("AccessMode");
    // A name that is not registered gives -1, so this check must come before the index is used.
    QVERIFY(index >= 0);
    const QMetaEnum accessMode = meta.enumerator(index);
    // The count is fixed together with both numbers, so a new, removed or renumbered mode makes
    // the test fail.
    QCOMPARE(accessMode.keyCount(), 2);
    QCOMPARE(accessMode.keyToValue("ReadOnly"), 0);
    QCOMPARE(accessMode.keyToValue("ReadWrite"), 1);
    QCOMPARE(QMetaEnum::fromType<AccessMode>().name(), "AccessMode");
}

void CalendarTest::metaObject()
{
    const QMetaObject &meta = Calendar::staticMetaObject;
    QCOMPARE(meta.className(), "Tempora::Calendar");

    const QList<QByteArray> signalNames = { "filterChanged()", "idChanged()", "nameChanged()", "iconChanged()",
        "accessModeChanged()", "ownerChanged()", "isLoadingChanged()" };
    // Signals are looked up by position, starting after the methods inherited from QObject.
    // Reordering the signals, or putting one between them, therefore fails just like renaming one.
    for (int i = 0; i < signalNames.size(); ++i) {
        const QMetaMethod method = meta.method(meta.methodOffset() + i);
        QCOMPARE(method.methodSignature(), signalNames.at(i));
        QCOMPARE(method.methodType(), QMetaMethod::Signal);
    }

    // An empty notify name stands for a property without a change signal, for which Qt returns an
    // invalid method with an empty name.
    struct Expected
    {
        const char *name;
        const char *notify;
        bool writable;
    };
    const QList<Expected> properties = { { "productId", "", true }, { "owner", "ownerChanged", true },
        { "id", "idChanged", true }, { "name", "nameChanged", true }, { "icon", "iconChanged", true },
        { "accessMode", "accessModeChanged", true }, { "isLoading", "isLoadingChanged", false } };
    // The loop below looks only at the listed properties, so the count is what finds an additional
    // one.
    QCOMPARE(meta.propertyCount() - meta.propertyOffset(), properties.size());
    for (int i = 0; i < properties.size(); ++i) {
        const QMetaProperty property = meta.property(meta.propertyOffset() + i);
        QCOMPARE(property.name(), properties.at(i).name);
        QCOMPARE(property.notifySignal().name(), QByteArray(properties.at(i).notify));
        QCOMPARE(property.isWritable(), properties.at(i).writable);
    }

    TestCalendar calendar;
    // Writing through the property system needs the enumeration in a QVariant, so this also shows
    // that its type is known to the meta-object system.
    QVERIFY(calendar.setProperty("accessMode", QVariant::fromValue(ReadOnly)));
    QCOMPARE(calendar.accessMode(), ReadOnly);
    QCOMPARE(calendar.property("owner").value<Person>().name(), QStringLiteral("Unknown Name"));
}

// A new calendar is unmodified and writable, tracks deletions and has a filter that is present but
// switched off. Code can therefore ask for the filter without a null check. Texts are expected to
// be null, which is stricter than empty.
void CalendarTest::construction()
{
    TestCalendar calendar;
    QCOMPARE(calendar.timeZone(), QTimeZone::utc());
    QVERIFY(calendar.productId().isNull());
    QCOMPARE(calendar.owner().name(), QStringLiteral("Unknown Name"));
    // The owner has a placeholder name, but the address must still pass the validity check.
    QVERIFY(Person::isValidEmail(calendar.owner().email()));
    QVERIFY(!calendar.isModified());
    QVERIFY(calendar.filter());
    QVERIFY(!calendar.filter()->isEnabled());
    QVERIFY(calendar.deletionTracking());
    QVERIFY(!calendar.batchAdding());
    QVERIFY(!calendar.isLoading());
    QCOMPARE(calendar.accessMode(), ReadWrite);
    QVERIFY(calendar.id().isNull());
    QVERIFY(calendar.name().isNull());
    QVERIFY(calendar.icon().isNull());
    QVERIFY(calendar.notebooks().isEmpty());
    QVERIFY(calendar.defaultNotebook().isNull());
    QVERIFY(calendar.timeZones().isEmpty());

    // An invalid zone gives the system zone.
    TestCalendar invalid { QTimeZone() };
    // This differs from passing no zone at all, which gives UTC as checked above.
    QCOMPARE(invalid.timeZone(), QTimeZone::systemTimeZone());
}

void CalendarTest::timeZoneId_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QByteArray>("expected");

    // The system zone is read at run time, so the rows do not depend on which zone is set.
    const QByteArray system = QTimeZone::systemTimeZoneId();
    QTest::newRow("UTC") << QByteArray("UTC") << QByteArray("UTC");
    // Ids are case-sensitive: "utc" is treated like an unknown name and falls back to the system
    // zone, while "UTC" is kept.
    QTest::newRow("lower-case utc") << QByteArray("utc") << system;
    QTest::newRow("empty") << QByteArray() << system;
    QTest::newRow("unknown") << QByteArray("Nowhere/Atlantis") << system;
    QTest::newRow("named") << QByteArray("Europe/Berlin") << QByteArray("Europe/Berlin");
}

void CalendarTest::timeZoneId()
{
    QFETCH(QByteArray, id);
    QFETCH(QByteArray, expected);

    TestCalendar constructed(id);
    QCOMPARE(constructed.timeZoneId(), expected);
    // The constructor runs before the subclass exists: its hook is not called.
    QCOMPARE(constructed.timeZoneChanges, 0);

    // The starting zone is picked to differ from the expected one, so the call below is a real
    // change. For the row "named" Berlin is expected and the calendar starts in UTC. For the other
    // rows that expect a different zone it starts in Berlin.
    TestCalendar calendar(berlin.id() == expected ? QTimeZone::utc() : berlin);
    calendar.setTimeZoneId(id);
    QCOMPARE(calendar.timeZoneId(), expected);
    QCOMPARE(calendar.timeZoneChanges, 1);
    QCOMPARE(calendar.lastTimeZone, calendar.timeZone());
}

void CalendarTest::setTimeZone()
{
    TestCalendar calendar;
    calendar.setTimeZone(berlin);
    QCOMPARE(calendar.timeZone(), berlin);
    QCOMPARE(calendar.lastTimeZone, berlin);
    // An invalid zone is replaced before the hook runs, so the subclass is told of the system zone
    // and not of the invalid value.
    calendar.setTimeZone(QTimeZone());
    QCOMPARE(calendar.timeZone(), QTimeZone::systemTimeZone());
    QCOMPARE(calendar.lastTimeZone, QTimeZone::systemTimeZone());
    // One hook call for each of the two setter calls.
    QCOMPARE(calendar.timeZoneChanges, 2);
}

// The second call with an equal value must stay silent, so each pair of calls counts as one
// signal. The icon is the exception checked below.
void CalendarTest::propertySignals()
{
    TestCalendar calendar;
    QSignalSpy idSpy(&calendar, &Calendar::idChanged);
    QSignalSpy nameSpy(&calendar, &Calendar::nameChanged);
    QSignalSpy iconSpy(&calendar, &Calendar::iconChanged);
    QSignalSpy accessSpy(&calendar, &Calendar::accessModeChanged);
    QSignalSpy loadingSpy(&calendar, &Calendar::isLoadingChanged);

    calendar.setId(QStringLiteral("cal"));
    calendar.setId(QStringLiteral("cal"));
    QCOMPARE(idSpy.count(), 1);
    calendar.setName(QStringLiteral("Work"));
    calendar.setName(QStringLiteral("Work"));
    QCOMPARE(nameSpy.count(), 1);
    QCOMPARE(calendar.name(), QStringLiteral("Work"));

    // The icon signal is sent on every call.
    calendar.setIcon(QIcon());
    calendar.setIcon(QIcon());
    QCOMPARE(iconSpy.count(), 2);

    // This is already the mode of a new calendar, so no signal is due.
    calendar.setAccessMode(ReadWrite);
    QCOMPARE(accessSpy.count(), 0);
    calendar.setAccessMode(ReadOnly);
    QCOMPARE(accessSpy.count(), 1);

    calendar.setIsLoading(true);
    calendar.setIsLoading(true);
    QCOMPARE(loadingSpy.count(), 1);
    QVERIFY(calendar.isLoading());

    // None of these marks the calendar modified; neither does the product id.
    calendar.setProductId(QStringLiteral("-//Test//EN"));
    QCOMPARE(calendar.productId(), QStringLiteral("-//Test//EN"));
    QVERIFY(!calendar.isModified());
}

void CalendarTest::ownerMarksModifiedFirst()
{
    TestCalendar calendar;
    // A signal spy would show only how often the signal came. The slot stores isModified() at the
    // moment of the signal, which proves the order of the two effects.
    QList<bool> modifiedAtSignal;
    connect(&calendar, &Calendar::ownerChanged, this,
        [&calendar, &modifiedAtSignal]() { modifiedAtSignal.append(calendar.isModified()); });

    // Setting an equal owner is no change: it neither signals nor marks the calendar modified.
    calendar.setOwner(calendar.owner());
    QVERIFY(modifiedAtSignal.isEmpty());
    QVERIFY(!calendar.isModified());

    const Person joe(QStringLiteral("Joe"), QStringLiteral("joe@example.com"));
    calendar.setOwner(joe);
    // One entry means one signal, and its value true means that the flag was set before the signal
    // went out.
    QCOMPARE(modifiedAtSignal, QList<bool> { true });
    QCOMPARE(calendar.owner(), joe);
}

void CalendarTest::customPropertyMarksModified()
{
    TestCalendar calendar;
    RecordingCalendarObserver observer;
    calendar.registerObserver(&observer);
    calendar.setNonYAXCustomProperty("X-CALENDAR-COLOR", QStringLiteral("red"));
    QVERIFY(calendar.isModified());
    // The observer hears of one modification and nothing else.
    QCOMPARE(observer.sequence(), QStringLiteral("modified:1"));
    // The observer is declared after the calendar and so is destroyed first. Without this call the
    // calendar would be left with a pointer to a destroyed object.
    calendar.unregisterObserver(&observer);
}

// Follows who owns a filter. The calendar deletes the one in effect at its end, and a filter that
// was replaced is left to whoever made it. Passing null brings back the calendar's own default
// filter, which therefore has to survive being replaced.
void CalendarTest::filter()
{
    TestCalendar calendar;
    CalFilter *defaultFilter = calendar.filter();
    QSignalSpy spy(&calendar, &Calendar::filterChanged);

    // The calendar deletes the filter in effect when it is destroyed.
    auto *filter = new CalFilter(QStringLiteral("mine"));
    calendar.setFilter(filter);
    QCOMPARE(calendar.filter(), filter);
    // Setting the same filter again still signals, so two calls give a count of 2.
    calendar.setFilter(filter);
    QCOMPARE(spy.count(), 2);

    // A replaced filter stays the caller's.
    CalFilter other;
    calendar.setFilter(&other);
    // The local filter must be out of effect before the test ends, otherwise the calendar would
    // delete an object on the stack.
    calendar.setFilter(nullptr);
    QCOMPARE(calendar.filter(), defaultFilter);
    // The local filter and the null add one signal each to the two counted before.
    QCOMPARE(spy.count(), 4);
    // This filter has been replaced, so deleting it here is the test's duty. The one set on the
    // next line stays in effect and is left to the calendar.
    delete filter;
    calendar.setFilter(new CalFilter);
}

// The same filter is applied to the full list, a date, a date-time and a range. The raw lists
// ignore it, which is why they still count two events and three incidences, against one event and
// two incidences in the filtered lists.
void CalendarTest::filteredQueries()
{
    TestCalendar calendar;
    const auto single = makeEvent(QStringLiteral("single"), QStringLiteral("single"), utc(2024, 3, 1, 9));
    const auto recurring = makeEvent(QStringLiteral("recurring"), QStringLiteral("recurring"), utc(2024, 3, 1, 10));
    recurring->recurrence()->setDaily(1);
    calendar.addIncidence(single);
    calendar.addIncidence(recurring);
    calendar.addIncidence(makeTodo(QStringLiteral("todo"), QStringLiteral("todo"), utc(2024, 3, 1, 9)));

    CalFilter filter;
    // Only the event with a daily rule matches this criterion. The single event and the to-do
    // pass.
    filter.setCriteria(CalFilter::HideRecurrences);
    calendar.setFilter(&filter);
    QCOMPARE(uids(calendar.events()), QStringList { QStringLiteral("single") });
    QCOMPARE(uids(calendar.events(QDate(2024, 3, 1))), QStringList { QStringLiteral("single") });
    QCOMPARE(uids(calendar.events(utc(2024, 3, 1, 12))), QStringList { QStringLiteral("single") });
    QCOMPARE(uids(calendar.events(QDate(2024, 3, 1), QDate(2024, 3, 2))), QStringList { QStringLiteral("single") });
    QCOMPARE(calendar.rawEvents().size(), 2);
    QCOMPARE(calendar.incidences().size(), 2);
    QCOMPARE(calendar.rawIncidences().size(), 3);

    // A switched-off filter passes everything.
    filter.setEnabled(false);
    // The filter was changed without another setFilter() call, so the calendar has to consult it
    // at each query and not keep an earlier result.
    QCOMPARE(calendar.events().size(), 2);
    // The filter lives on the stack, so it is taken out of effect before the calendar's destructor
    // would delete it.
    calendar.setFilter(nullptr);
}

void CalendarTest::everyFilteredQueryFilters_data()
{
    QTest::addColumn<QString>("query");
    // Each row name is also the key of a function in the test below. A name without an entry there
    // would give an empty function, and calling it throws.
    for (const char *query : { "events", "events of date", "events of date-time", "events of range", "todos",
             "todos of date", "todos of range", "journals", "journals of date", "incidences", "incidences of date" }) {
        QTest::newRow(query) << QString::fromLatin1(query);
    }
}

void CalendarTest::everyFilteredQueryFilters()
{
    QFETCH(QString, query);
    TestCalendar calendar;
    const QDateTime start = utc(2024, 3, 1, 9);
    const QStringList hidden = { QStringLiteral("hidden") };
    // Each kind comes as a visible and a hidden incidence with the same start. Date queries
    // therefore match both, and only the filter can tell them apart.
    const Calendar::IncidenceList all = { makeEvent(QStringLiteral("event"), QString(), start),
        makeEvent(QStringLiteral("hidden event"), QString(), start), makeTodo(QStringLiteral("todo"), QString(), start),
        makeTodo(QStringLiteral("hidden todo"), QString(), start),
        makeJournal(QStringLiteral("journal"), QString(), start),
        makeJournal(QStringLiteral("hidden journal"), QString(), start) };
    for (const auto &incidence : all) {
        if (incidence->uid().startsWith(QLatin1String("hidden"))) {
            incidence->setCategories(hidden);
        }
        calendar.addIncidence(incidence);
    }
    // Without OnlyListedCategories, the listed categories are hidden. The
    // calendar deletes the filter in effect when it goes.
    auto *filter = new CalFilter;
    // The uid prefix and the category go together, so the check below can recognise a hidden
    // incidence by its uid alone.
    filter->setCategoryList(hidden);
    calendar.setFilter(filter);

    const QDate date = start.date();
    // The functions refer to the local calendar and dates, so they must be called inside this
    // test. Only the one named by the row runs.
    const QHash<QString, std::function<QStringList()>> queries = {
        { QStringLiteral("events"), [&] { return uids(calendar.events()); } },
        { QStringLiteral("events of date"), [&] { return uids(calendar.events(date)); } },
        { QStringLiteral("events of date-time"), [&] { return uids(calendar.events(start)); } },
        { QStringLiteral("events of range"), [&] { return uids(calendar.events(date, date.addDays(1))); } },
        { QStringLiteral("todos"), [&] { return uids(calendar.todos()); } },
        { QStringLiteral("todos of date"), [&] { return uids(calendar.todos(date)); } },
        { QStringLiteral("todos of range"), [&] { return uids(calendar.todos(date, date.addDays(1))); } },
        { QStringLiteral("journals"), [&] { return uids(calendar.journals()); } },
        { QStringLiteral("journals of date"), [&] { return uids(calendar.journals(date)); } },
        { QStringLiteral("incidences"), [&] { return uids(calendar.incidences()); } },
        { QStringLiteral("incidences of date"), [&] { return uids(calendar.incidences(date)); } },
    };
    const QStringList found = queries.value(query)();
    // An empty result would pass the loop below without testing anything, so the visible incidence
    // has to be there.
    QVERIFY(!found.isEmpty());
    for (const QString &uid : found) {
        QVERIFY2(!uid.startsWith(QLatin1String("hidden")), qPrintable(uid));
    }
    // The raw lists keep everything.
    QCOMPARE(calendar.rawIncidences().size(), all.size());
}

// Incidences are passed by their base type, and their real type decides which of the three lists
// they enter. A null pointer is refused with false, and a to-do without any date is accepted.
void CalendarTest::addThroughVisitor()
{
    TestCalendar calendar;
    QVERIFY(!calendar.addIncidence(QSharedPointer<Incidence>()));
    QVERIFY(calendar.addIncidence(makeEvent(QStringLiteral("e"), QString(), utc(2024, 1, 1))));
    QVERIFY(calendar.addIncidence(makeTodo(QStringLiteral("t"), QString())));
    QVERIFY(calendar.addIncidence(makeJournal(QStringLiteral("j"), QString(), utc(2024, 1, 1))));
    QCOMPARE(uids(calendar.rawEvents()), QStringList { QStringLiteral("e") });
    QCOMPARE(uids(calendar.rawTodos()), QStringList { QStringLiteral("t") });
    QCOMPARE(uids(calendar.rawJournals()), QStringList { QStringLiteral("j") });
    QVERIFY(calendar.isModified());
}

// The result tells whether the incidence was really removed. A stranger, a null pointer and a
// second delete of the same event all give false, though the event was held before.
void CalendarTest::deleteReturnsTypedResult()
{
    TestCalendar calendar;
    const auto held = makeEvent(QStringLiteral("held"), QString(), utc(2024, 1, 1));
    const auto stranger = makeEvent(QStringLiteral("stranger"), QString(), utc(2024, 1, 1));
    const auto todo = makeTodo(QStringLiteral("todo"), QString());
    calendar.addIncidence(held);
    calendar.addIncidence(todo);

    QVERIFY(!calendar.deleteIncidence(QSharedPointer<Incidence>()));
    // An incidence the calendar does not hold is not reported as deleted.
    QVERIFY(!calendar.deleteIncidence(stranger));
    QVERIFY(calendar.deleteIncidence(held));
    QVERIFY(!calendar.deleteIncidence(held));
    QVERIFY(calendar.deleteIncidence(todo));
    QVERIFY(calendar.rawIncidences().isEmpty());
    // Each delete is bracketed by a change, also one that finds nothing.
    QCOMPARE(calendar.changes,
        (QStringList { QStringLiteral("begin:stranger"), QStringLiteral("end:stranger"), QStringLiteral("begin:held"),
            QStringLiteral("end:held"), QStringLiteral("begin:held"), QStringLiteral("end:held"),
            QStringLiteral("begin:todo"), QStringLiteral("end:todo") }));
}

// The event must stay in the calendar when the change is refused, and the caller learns of the
// refusal through the false result.
void CalendarTest::deleteRefusedByBeginChange()
{
    RefusingCalendar calendar;
    const auto event = makeEvent(QStringLiteral("e"), QString(), utc(2024, 1, 1));
    calendar.addIncidence(event);
    QVERIFY(!calendar.deleteIncidence(event));
    QCOMPARE(calendar.rawEvents().size(), 1);
    // A refused change is not ended.
    QCOMPARE(calendar.changes, QStringList { QStringLiteral("begin:e") });
}

void CalendarTest::lookups()
{
    TestCalendar calendar;
    const auto event = makeEvent(QStringLiteral("same"), QStringLiteral("event"), utc(2024, 1, 1));
    // The to-do shares its uid with the event, so a lookup by uid has to choose between the two
    // kinds.
    const auto todo = makeTodo(QStringLiteral("same"), QStringLiteral("todo"));
    const auto journal = makeJournal(QStringLiteral("journal"), QStringLiteral("journal"), utc(2024, 1, 1));
    // The to-do is added before the event, so finding the event first shows that the kind decides
    // and not the order of adding.
    calendar.addIncidence(todo);
    calendar.addIncidence(event);
    calendar.addIncidence(journal);

    // Events are asked first, then to-dos, then journals.
    QCOMPARE(calendar.incidence(QStringLiteral("same")), event.staticCast<Incidence>());
    QCOMPARE(calendar.incidence(QStringLiteral("journal")), journal.staticCast<Incidence>());
    QVERIFY(!calendar.incidence(QStringLiteral("none")));
    // With a recurrence id the lookup wants an exception of that date. The event starts at that
    // moment but is no exception, so it is not found.
    QVERIFY(!calendar.incidence(QStringLiteral("same"), utc(2024, 1, 1)));

    // With the event gone the same uid leads to the to-do, while the deleted event can still be
    // fetched through deleted().
    calendar.deleteIncidence(event);
    QCOMPARE(calendar.incidence(QStringLiteral("same")), todo.staticCast<Incidence>());
    QCOMPARE(calendar.deleted(QStringLiteral("same")), event.staticCast<Incidence>());
    calendar.deleteIncidence(todo);
    // Deleted incidences follow the same precedence: the event wins although the to-do was deleted
    // later.
    QCOMPARE(calendar.deleted(QStringLiteral("same")), event.staticCast<Incidence>());
    QVERIFY(!calendar.deleted(QStringLiteral("journal")));
}

void CalendarTest::schedulingIdLookups()
{
    TestCalendar calendar;
    const auto first = makeEvent(QStringLiteral("a"), QString(), utc(2024, 1, 1));
    const auto second = makeTodo(QStringLiteral("b"), QString());
    // This to-do is now known under "a" for scheduling, although its uid is "b". A search for "b"
    // therefore finds nothing, since its own scheduling id takes the place of the uid.
    second->setSchedulingID(QStringLiteral("a"));
    const auto other = makeJournal(QStringLiteral("c"), QString(), utc(2024, 1, 1));
    calendar.addIncidence(second);
    calendar.addIncidence(first);
    calendar.addIncidence(other);

    // Without its own scheduling id an incidence is found by its uid.
    QCOMPARE(uids(calendar.incidencesFromSchedulingID(QStringLiteral("a"))),
        (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
    // Of the two matches the single lookup returns the first in the list, the event, although the
    // to-do was added earlier.
    QCOMPARE(calendar.incidenceFromSchedulingID(QStringLiteral("a")), first.staticCast<Incidence>());
    // The comparison is case-sensitive.
    QVERIFY(calendar.incidencesFromSchedulingID(QStringLiteral("A")).isEmpty());
    QVERIFY(!calendar.incidenceFromSchedulingID(QStringLiteral("b")));
}

void CalendarTest::instances()
{
    TestCalendar calendar;
    const auto master = makeEvent(QStringLiteral("m"), QStringLiteral("master"), utc(2024, 1, 1, 9));
    master->recurrence()->setDaily(1);
    calendar.addIncidence(master);
    const auto exception = Calendar::createException(master, utc(2024, 1, 3, 9));
    // Master and exception share a uid and are both held by the calendar. The recurrence id tells
    // them apart, so adding the exception does not replace the master.
    calendar.addIncidence(exception);

    // The master itself is not among its instances.
    QCOMPARE(calendar.instances(master), Calendar::IncidenceList { exception });
    QVERIFY(calendar.instances(QSharedPointer<Incidence>()).isEmpty());

    // Exceptions are listed whatever the filter hides.
    CalFilter filter;
    filter.setCriteria(CalFilter::HideRecurrences);
    calendar.setFilter(&filter);
    QCOMPARE(calendar.instances(master).size(), 1);
    calendar.setFilter(nullptr);
}

// Events come first, then to-dos, then journals, whatever the order of adding, which is reversed
// here on purpose. Within a kind the order of adding is kept: "e2" stays before "e1" although "e1"
// starts a year earlier.
void CalendarTest::mergedLists()
{
    TestCalendar calendar;
    calendar.addIncidence(makeJournal(QStringLiteral("j"), QString(), utc(2024, 1, 1)));
    calendar.addIncidence(makeTodo(QStringLiteral("t"), QString(), utc(2024, 1, 1)));
    calendar.addIncidence(makeEvent(QStringLiteral("e2"), QString(), utc(2024, 1, 1)));
    calendar.addIncidence(makeEvent(QStringLiteral("e1"), QString(), utc(2023, 1, 1)));

    const QStringList expected
        = { QStringLiteral("e2"), QStringLiteral("e1"), QStringLiteral("t"), QStringLiteral("j") };
    QCOMPARE(uids(calendar.incidences()), expected);
    QCOMPARE(uids(calendar.rawIncidences()), expected);
    // The event from 2023 drops out, and the others keep their order by kind.
    QCOMPARE(uids(calendar.incidences(QDate(2024, 1, 1))),
        (QStringList { QStringLiteral("e2"), QStringLiteral("t"), QStringLiteral("j") }));
    QCOMPARE(uids(Calendar::mergeIncidenceList({}, {}, {})), QStringList());
}

// Categories are listed once, in the order they are first met, and are not sorted. The event gives
// "b" and "a". The to-do then adds "c" and "A", because its "a" is already known and "A" counts as
// a different text.
void CalendarTest::categories()
{
    TestCalendar calendar;
    const auto first = makeEvent(QStringLiteral("1"), QString(), utc(2024, 1, 1));
    first->setCategories(QStringList { QStringLiteral("b"), QStringLiteral("a") });
    const auto second = makeTodo(QStringLiteral("2"), QString());
    second->setCategories(QStringList { QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("A") });
    calendar.addIncidence(first);
    calendar.addIncidence(second);
    QCOMPARE(calendar.categories(),
        (QStringList { QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("A") }));
}

void CalendarTest::sortEvents_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QStringList>("expected");

    // Given order: b (start 2, end 5), a (start 3, end 4), C (start 1, end 6).
    const QStringList given = { QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("C") };
    // Without a sort field the direction has no effect, and the given order comes back.
    QTest::newRow("none") << int(EventSortNone) << int(SortDescending) << given;
    // A number outside the enumeration is treated like no sorting, not as an error.
    QTest::newRow("unknown field") << 9 << int(SortAscending) << given;
    QTest::newRow("start ascending") << int(EventSortStart) << int(SortAscending)
                                     << QStringList { QStringLiteral("C"), QStringLiteral("b"), QStringLiteral("a") };
    QTest::newRow("start descending") << int(EventSortStart) << int(SortDescending)
                                      << QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("C") };
    QTest::newRow("end ascending") << int(EventSortEnd) << int(SortAscending)
                                   << QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("C") };
    // "C" comes last, so the summaries are not compared by character codes, where upper case would
    // precede "a".
    QTest::newRow("summary ascending") << int(EventSortSummary) << int(SortAscending)
                                       << QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("C") };
    // Only the ascending value sorts upwards. Any other direction, such as 7, gives the descending
    // order.
    QTest::newRow("summary, any other direction")
        << int(EventSortSummary) << 7 << QStringList { QStringLiteral("C"), QStringLiteral("b"), QStringLiteral("a") };
}

void CalendarTest::sortEvents()
{
    QFETCH(int, field);
    QFETCH(int, direction);
    QFETCH(QStringList, expected);

    const Event::List list = { makeEvent(QStringLiteral("1"), QStringLiteral("b"), utc(2024, 1, 2), utc(2024, 1, 5)),
        makeEvent(QStringLiteral("2"), QStringLiteral("a"), utc(2024, 1, 3), utc(2024, 1, 4)),
        makeEvent(QStringLiteral("3"), QStringLiteral("C"), utc(2024, 1, 1), utc(2024, 1, 6)) };
    // The casts let numbers through that name no enumerator, which the rows with 9 and 7 need.
    const auto sortField = EventSortField(field);
    const auto sortDirection = SortDirection(direction);
    QCOMPARE(summaries(Calendar::sortEvents(list, sortField, sortDirection)), expected);
    // The constant form leaves its argument alone; the moving form sorts the list it is given.
    QCOMPARE(summaries(list), (QStringList { QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("C") }));
    Event::List copy = list;
    // The list is a copy because the moving form may change its argument. The constant original
    // was already checked above to be untouched.
    QCOMPARE(summaries(Calendar::sortEvents(std::move(copy), sortField, sortDirection)), expected);
}

void CalendarTest::sortTodos_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QStringList>("expected");

    // Given order: x (priority 3, "Work"), y (priority 1, "home"), z (priority 2, "Work").
    QTest::newRow("priority ascending") << int(TodoSortPriority) << int(SortAscending)
                                        << QStringList { QStringLiteral("y"), QStringLiteral("z"),
                                               QStringLiteral("x") };
    // The numbers are compared as they are, so descending gives 3, 2, 1, which is x, z, y.
    QTest::newRow("priority descending") << int(TodoSortPriority) << int(SortDescending)
                                         << QStringList { QStringLiteral("x"), QStringLiteral("z"),
                                                QStringLiteral("y") };
    // Upper-case categories first; equal texts fall back on the summary.
    QTest::newRow("categories ascending")
        << int(TodoSortCategories) << int(SortAscending)
        << QStringList { QStringLiteral("x"), QStringLiteral("z"), QStringLiteral("y") };
    // The fallback on the summary is reversed as well: "home" comes first, and of the two "Work"
    // entries z now stands before x.
    QTest::newRow("categories descending")
        << int(TodoSortCategories) << int(SortDescending)
        << QStringList { QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("x") };
    QTest::newRow("summary descending") << int(TodoSortSummary) << int(SortDescending)
                                        << QStringList { QStringLiteral("z"), QStringLiteral("y"),
                                               QStringLiteral("x") };
    QTest::newRow("unknown field") << 8 << int(SortAscending)
                                   << QStringList { QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z") };
}

void CalendarTest::sortTodos()
{
    QFETCH(int, field);
    QFETCH(int, direction);
    QFETCH(QStringList, expected);

    const auto x = makeTodo(QStringLiteral("1"), QStringLiteral("x"));
    x->setPriority(3);
    x->setCategories(QStringList { QStringLiteral("Work") });
    const auto y = makeTodo(QStringLiteral("2"), QStringLiteral("y"));
    y->setPriority(1);
    y->setCategories(QStringList { QStringLiteral("home") });
    const auto z = makeTodo(QStringLiteral("3"), QStringLiteral("z"));
    z->setPriority(2);
    z->setCategories(QStringList { QStringLiteral("Work") });
    QCOMPARE(summaries(Calendar::sortTodos(Todo::List { x, y, z }, TodoSortField(field), SortDirection(direction))),
        expected);
}

// Two journals share a date, so sorting by date needs the summary to decide: "also early" comes
// before "early". A field number without a meaning, 3, returns the list as given.
void CalendarTest::sortJournals()
{
    const Journal::List list = { makeJournal(QStringLiteral("1"), QStringLiteral("late"), utc(2024, 5, 1)),
        makeJournal(QStringLiteral("2"), QStringLiteral("early"), utc(2024, 1, 1)),
        makeJournal(QStringLiteral("3"), QStringLiteral("also early"), utc(2024, 1, 1)) };
    QCOMPARE(summaries(Calendar::sortJournals(list, JournalSortDate, SortAscending)),
        (QStringList { QStringLiteral("also early"), QStringLiteral("early"), QStringLiteral("late") }));
    QCOMPARE(summaries(Calendar::sortJournals(list, JournalSortSummary, SortDescending)),
        (QStringList { QStringLiteral("late"), QStringLiteral("early"), QStringLiteral("also early") }));
    QCOMPARE(summaries(Calendar::sortJournals(list, JournalSortField(3), SortAscending)), summaries(list));
}

// An exception is a single, changed occurrence of a recurring incidence. Without a recurring
// source or a valid date there is nothing to derive, so the result is null. Otherwise the copy
// keeps the uid and summary, takes the date as its recurrence id and new start, and loses the
// recurrence and the revision number.
void CalendarTest::createException()
{
    const auto plain = makeEvent(QStringLiteral("plain"), QString(), utc(2024, 3, 1));
    QVERIFY(!Calendar::createException(plain, utc(2024, 3, 10)));
    QVERIFY(!Calendar::createException(QSharedPointer<Incidence>(), utc(2024, 3, 10)));

    const QDateTime start(QDate(2024, 3, 1), QTime(0, 0), berlin);
    const auto master = makeEvent(QStringLiteral("m"), QStringLiteral("all day"), start, start.addDays(1));
    master->setAllDay(true);
    master->setRevision(4);
    master->recurrence()->setDaily(1);
    QVERIFY(!Calendar::createException(master, QDateTime()));

    const QDateTime recurrenceId(QDate(2024, 3, 10), QTime(0, 0), berlin);
    // The second of slack lets the check of the creation time pass even if that time is held in
    // whole seconds.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const auto exception = Calendar::createException(master, recurrenceId, true);
    QVERIFY(exception);
    QVERIFY(exception != master);
    QCOMPARE(exception->uid(), master->uid());
    QCOMPARE(exception->summary(), master->summary());
    QCOMPARE(exception->recurrenceId(), recurrenceId);
    QVERIFY(exception->thisAndFuture());
    QCOMPARE(exception->dtStart(), recurrenceId);
    // The end moves along with the start, so the length of one day is kept.
    QCOMPARE(exception.staticCast<Event>()->dtEnd(), recurrenceId.addDays(1));
    QCOMPARE(exception->revision(), 0);
    QVERIFY(!exception->recurs());
    QVERIFY(exception->created() >= before);
    // Both times are set afresh to the same value, so the exception counts as new and unchanged
    // since.
    QCOMPARE(exception->created(), exception->lastModified());
    // The master is untouched.
    QVERIFY(master->recurs());
    QCOMPARE(master->revision(), 4);
}

// The event lasts 90 minutes, so an exception starting at 09:00 on 5 March ends at 10:30 that day.
// The third argument of createException() is left out here, which must mean that only this one
// occurrence is affected.
void CalendarTest::createExceptionTimed()
{
    const auto master = makeEvent(QStringLiteral("m"), QString(), utc(2024, 3, 1, 9), utc(2024, 3, 1, 10, 30));
    master->recurrence()->setDaily(1);
    const auto exception = Calendar::createException(master, utc(2024, 3, 5, 9));
    QVERIFY(!exception->thisAndFuture());
    QCOMPARE(exception.staticCast<Event>()->dtEnd(), utc(2024, 3, 5, 10, 30));

    // A to-do without a due date keeps the end it was cloned with.
    const auto todo = makeTodo(QStringLiteral("t"), QString(), utc(2024, 3, 1, 9));
    todo->recurrence()->setDaily(1);
    const auto todoException = Calendar::createException(todo, utc(2024, 3, 2, 9));
    QVERIFY(todoException);
    // The copy must not gain a due date that its source never had.
    QVERIFY(!todoException.staticCast<Todo>()->hasDueDate());
}

void CalendarTest::createExceptionOfReadOnly()
{
    const auto master = makeEvent(QStringLiteral("m"), QString(), utc(2024, 3, 1, 9), utc(2024, 3, 1, 10));
    master->setRevision(2);
    master->recurrence()->setDaily(1);
    // The flag is set last, so preparing the master does not depend on what a read-only incidence
    // accepts.
    master->setReadOnly(true);

    // The exception is complete, not a second master of the uid, and
    // read-only like the incidence it comes from.
    const auto exception = Calendar::createException(master, utc(2024, 3, 4, 9), true);
    QVERIFY(exception);
    QCOMPARE(exception->recurrenceId(), utc(2024, 3, 4, 9));
    QVERIFY(exception->thisAndFuture());
    QCOMPARE(exception->revision(), 0);
    QVERIFY(!exception->recurs());
    QCOMPARE(exception->dtStart(), utc(2024, 3, 4, 9));
    QCOMPARE(exception.staticCast<Event>()->dtEnd(), utc(2024, 3, 4, 10));
    QCOMPARE(exception->created(), exception->lastModified());
    QVERIFY(exception->isReadOnly());
    QVERIFY(master->isReadOnly());
    QVERIFY(master->recurs());
}

// Each kind of incidence must be shifted, so the test holds one of each and an additional
// recurring event. The filter hides that one from the filtered lists, which would make it miss the
// shift if the calendar walked those.
void CalendarTest::shiftTimesIncludesHidden()
{
    TestCalendar calendar;
    const auto single = makeEvent(QStringLiteral("single"), QString(), utc(2024, 3, 1, 9));
    const auto recurring = makeEvent(QStringLiteral("recurring"), QString(), utc(2024, 3, 1, 10));
    recurring->recurrence()->setDaily(1);
    const auto todo = makeTodo(QStringLiteral("todo"), QString(), utc(2024, 3, 1, 11));
    const auto journal = makeJournal(QStringLiteral("journal"), QString(), utc(2024, 3, 1, 12));
    for (const QSharedPointer<Incidence> &incidence : Calendar::IncidenceList { single, recurring, todo, journal }) {
        calendar.addIncidence(incidence);
    }
    CalFilter filter;
    filter.setCriteria(CalFilter::HideRecurrences);
    calendar.setFilter(&filter);

    // An event at 09:00 UTC becomes one at 09:00 in Berlin. On 1 March that is 08:00 UTC, so the
    // instant moves an hour earlier while the clock time stays. The calendar's own zone changes
    // too.
    calendar.shiftTimes(QTimeZone::utc(), berlin);
    QCOMPARE(calendar.timeZone(), berlin);
    // Clock times stay, the zone changes: also for the event the filter hides.
    QCOMPARE(single->dtStart(), QDateTime(QDate(2024, 3, 1), QTime(9, 0), berlin));
    QCOMPARE(recurring->dtStart(), QDateTime(QDate(2024, 3, 1), QTime(10, 0), berlin));
    QCOMPARE(todo->dtStart(), QDateTime(QDate(2024, 3, 1), QTime(11, 0), berlin));
    QCOMPARE(journal->dtStart(), QDateTime(QDate(2024, 3, 1), QTime(12, 0), berlin));
    calendar.setFilter(nullptr);
}

void CalendarTest::changedIncidence()
{
    TestCalendar calendar;
    const auto event = makeEvent(QStringLiteral("e"), QStringLiteral("before"), utc(2024, 3, 1, 9));
    // A date far in the past makes the later update of this time visible. It is set before the
    // event is added, so the calendar does not take part in it.
    event->setLastModified(utc(2000, 1, 1));
    calendar.addIncidence(event);
    // Adding marked the calendar as modified. Clearing the flag lets the test see it being set
    // again by the change alone.
    calendar.setModified(false);
    RecordingCalendarObserver observer;
    calendar.registerObserver(&observer);

    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    event->setSummary(QStringLiteral("after"));
    // Observers hear of the changed incidence first and of the modified calendar after it.
    QCOMPARE(observer.sequence(), QStringLiteral("changed:e,modified:1"));
    QVERIFY(calendar.isModified());
    QVERIFY(event->lastModified() >= before);

    // A change of an incidence the calendar no longer finds is ignored.
    const auto stranger = makeEvent(QStringLiteral("s"), QString(), utc(2024, 3, 1));
    // The calendar is registered by hand as an observer of an event it does not hold. The notice
    // therefore reaches it, but the event cannot be found and nothing is passed on.
    stranger->registerObserver(&calendar);
    // Earlier calls are dropped, so the empty check below covers only the stranger's change.
    observer.clear();
    stranger->setSummary(QStringLiteral("x"));
    QVERIFY(observer.calls().isEmpty());
    stranger->unRegisterObserver(&calendar);
    calendar.unregisterObserver(&observer);
}

// Zones are gathered from the start and end of added events. Each is listed once, in the order
// first met, although Berlin is used twice.
void CalendarTest::collectsTimeZones()
{
    TestCalendar calendar;
    const QTimeZone tokyo("Asia/Tokyo");
    calendar.addIncidence(makeEvent(
        QStringLiteral("1"), QString(), QDateTime(QDate(2024, 1, 1), QTime(9, 0), berlin), utc(2024, 1, 1, 12)));
    calendar.addIncidence(makeEvent(QStringLiteral("2"), QString(), QDateTime(QDate(2024, 1, 2), QTime(9, 0), berlin),
        QDateTime(QDate(2024, 1, 2), QTime(18, 0), tokyo)));
    // The first event ends in UTC, yet UTC is not in the list.
    QCOMPARE(calendar.timeZones(), (QVector<QTimeZone> { berlin, tokyo }));
    // Local date-times stand for the system zone.
    const QDateTime local(QDate(2024, 1, 4), QTime(9, 0), Qt::LocalTime);
    calendar.addIncidence(makeEvent(QStringLiteral("4"), QString(), local, local.addSecs(3600)));
    // A second event in local time adds nothing, because the system zone is then already listed.
    calendar.addIncidence(makeEvent(QStringLiteral("5"), QString(), local));
    QCOMPARE(calendar.timeZones(), (QVector<QTimeZone> { berlin, tokyo, QTimeZone::systemTimeZone() }));

    // Nothing is collected while notifications are off.
    calendar.setObserversEnabled(false);
    calendar.addIncidence(
        makeEvent(QStringLiteral("3"), QString(), QDateTime(QDate(2024, 1, 3), QTime(9, 0), QTimeZone("Asia/Dubai"))));
    calendar.setObserversEnabled(true);
    // Turning notifications on again does not catch up on the event added meanwhile, so the count
    // stays at 3 without its zone.
    QCOMPARE(calendar.timeZones().size(), 3);
}

// Covers the plain switches and the default answers a backend gets without doing anything: saving,
// reloading and both ends of a change report success, even for a null incidence.
void CalendarTest::flags()
{
    TestCalendar calendar;
    calendar.startBatchAdding();
    QVERIFY(calendar.batchAdding());
    calendar.endBatchAdding();
    QVERIFY(!calendar.batchAdding());
    // Tracking is switched off before the event is deleted below, since it decides at that moment
    // whether the event is kept.
    calendar.setDeletionTracking(false);
    QVERIFY(!calendar.deletionTracking());
    QVERIFY(calendar.save());
    QVERIFY(calendar.reload());
    QVERIFY(!calendar.isSaving());
    QVERIFY(calendar.beginChange(QSharedPointer<Incidence>()));
    QVERIFY(calendar.endChange(QSharedPointer<Incidence>()));

    // Without tracking, deleted incidences are not kept.
    const auto event = makeEvent(QStringLiteral("e"), QString(), utc(2024, 1, 1));
    calendar.addIncidence(event);
    calendar.deleteIncidence(event);
    QVERIFY(!calendar.deleted(QStringLiteral("e")));
}

// The calendar turns a query with only an end into one with a start and an end. TestCalendar
// stores the arguments it receives, so the test reads those and needs no alarms.
void CalendarTest::alarmsTo()
{
    TestCalendar calendar;
    const QDateTime to = utc(2024, 6, 1, 12);
    calendar.alarmsTo(to);
    // From the first moment of 1900 in local time, blocked alarms included.
    QCOMPARE(calendar.lastAlarmsQuery.from, QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::LocalTime));
    // Date-times are equal when they mean the same instant, whatever their time specification, so
    // that local time is used has to be checked separately.
    QCOMPARE(calendar.lastAlarmsQuery.from.timeSpec(), Qt::LocalTime);
    QCOMPARE(calendar.lastAlarmsQuery.to, to);
    QVERIFY(!calendar.lastAlarmsQuery.excludeBlockedAlarms);
}

// In New York local time differs from both UTC and Berlin, so the checks of local and system zones
// cannot pass by coincidence.
TEMPORA_TEST_MAIN_TZ(CalendarTest, "America/New_York")

#include "tst_calendar.moc"
