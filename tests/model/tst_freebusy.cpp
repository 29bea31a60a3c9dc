/*
 * Pins down how FreeBusy keeps its time range and its list of busy periods, and which changes it
 * reports. Times come from small helpers for days in May 2024, and a RecordingObserver attached
 * after the setup logs each update as a pair of calls, written "()". Setting the end, shifting
 * zones and assigning go through that protocol, while adding, sorting and merging in periods
 * change the list silently. The last test sends damaged iTIP text through QDataStream twice and
 * requires the second record to equal the first.
 */
#include <tempora/freebusy.h>
#include <tempora/visitor.h>

#include <QDataStream>

#include "common/recordingobserver.h"
#include "common/testmain.h"

using namespace Tempora;

// The zone columns of shiftTimesIgnoresBadZones_data() store QTimeZone in a QVariant, which needs
// this declaration.
Q_DECLARE_METATYPE(QTimeZone)

class FreeBusyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void rangeConstructor();
    void setDtEnd();
    void addingKeepsPeriodsSorted();
    void periodListConstructorKeepsOrder();
    void addingBypassesChangeProtocol();
    void merge();
    void mergeNarrowerOrNull();
    void shiftTimes();
    void shiftTimesIgnoresBadZones_data();
    void shiftTimesIgnoresBadZones();
    void equality();
    void copyAndAssign();
    void visitor();
    void streamImageReadsBackEqual_data();
    void streamImageReadsBackEqual();
};

static const QTimeZone berlinZone()
{
    return QTimeZone("Europe/Berlin");
}

// The helpers fix year and month, so tests give just day and time. Berlin is two hours ahead of
// UTC in May: berlin(2, 9) and utc(2, 7) are the same instant.
static QDateTime utc(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute), Qt::UTC);
}

static QDateTime berlin(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 5, day), QTime(hour, minute), berlinZone());
}

// Reduces the periods to their starts in list order, so one comparison checks both which periods
// are there and how they are sorted.
static QList<QDateTime> starts(const FreeBusy &freeBusy)
{
    QList<QDateTime> result;
    for (const Period &period : freeBusy.busyPeriods()) {
        result.append(period.start());
    }
    return result;
}

void FreeBusyTest::defaults()
{
    const FreeBusy freeBusy;
    QCOMPARE(freeBusy.type(), IncidenceBase::TypeFreeBusy);
    QCOMPARE(freeBusy.typeStr(), QByteArray("FreeBusy"));
    QCOMPARE(freeBusy.mimeType(), QLatin1String("application/x-vnd.pelagon.calendar.freebusy"));
    QCOMPARE(FreeBusy::freeBusyMimeType(), freeBusy.mimeType());
    QVERIFY(!freeBusy.uid().isEmpty());
    QVERIFY(!freeBusy.dtEnd().isValid());
    QVERIFY(freeBusy.busyPeriods().isEmpty());
    QVERIFY(freeBusy.dirtyFields().isEmpty());
    // The roles are walked as consecutive integers from the first enumerator to the last. A
    // free/busy record without times must answer each of them with an invalid date-time.
    for (int role = IncidenceBase::RoleAlarmStartOffset; role <= IncidenceBase::RoleMove; ++role) {
        QVERIFY(!freeBusy.dateTime(IncidenceBase::DateTimeRole(role)).isValid());
    }

    FreeBusy moved(berlin(2, 9), berlin(2, 17));
    RecordingObserver observer(&moved);
    // Setting a date-time by these roles has no effect, not even for RoleEnd: both ends of the
    // range stay and observers hear nothing. The end is changed with setDtEnd() instead.
    moved.setDateTime(berlin(3, 9), IncidenceBase::RoleMove);
    moved.setDateTime(berlin(3, 9), IncidenceBase::RoleEnd);
    QCOMPARE(moved.dtStart(), berlin(2, 9));
    QCOMPARE(moved.dtEnd(), berlin(2, 17));
    QCOMPARE(observer.sequence(), QString());
}

void FreeBusyTest::rangeConstructor()
{
    const FreeBusy freeBusy(berlin(2, 9), berlin(2, 17));
    // Comparing two QDateTime values compares instants, so the time spec is checked on its own to
    // prove that 09:00 in Berlin was converted to 07:00 UTC.
    QCOMPARE(freeBusy.dtStart().timeSpec(), Qt::UTC);
    QCOMPARE(freeBusy.dtStart(), utc(2, 7));
    // The end is kept as given.
    QVERIFY(identical(freeBusy.dtEnd(), berlin(2, 17)));
    QVERIFY(freeBusy.busyPeriods().isEmpty());
}

void FreeBusyTest::setDtEnd()
{
    FreeBusy freeBusy(utc(2, 7), utc(2, 15));
    freeBusy.setReadOnly(true);
    RecordingObserver observer(&freeBusy);
    // Neither the read-only flag nor an unchanged value holds it back.
    freeBusy.setDtEnd(utc(2, 15));
    // One pair is expected although the value is the one already stored: setDtEnd() does not
    // compare before it notifies.
    QCOMPARE(observer.sequence(), QStringLiteral("()"));
    QCOMPARE(freeBusy.dirtyFields(), QSet<IncidenceBase::Field>({ IncidenceBase::FieldDtEnd }));
    freeBusy.setDtEnd(berlin(2, 20));
    QVERIFY(identical(freeBusy.dtEnd(), berlin(2, 20)));
    // The observer was not cleared in between, so the sequence holds the pairs of both calls.
    QCOMPARE(observer.sequence(), QStringLiteral("()()"));
}

// Periods arrive out of order through each way of adding them, and the list must be sorted by
// start after every step.
void FreeBusyTest::addingKeepsPeriodsSorted()
{
    FreeBusy freeBusy(utc(2, 0), utc(3, 0));
    freeBusy.addPeriod(utc(2, 12), utc(2, 13));
    // This period is added second but starts first. It was given by length, so it stays a duration
    // period, and its end is derived: 09:00 plus 1800 seconds is 09:30.
    freeBusy.addPeriod(utc(2, 9), Duration(1800, Duration::Seconds));
    QCOMPARE(starts(freeBusy), QList<QDateTime>({ utc(2, 9), utc(2, 12) }));
    QVERIFY(freeBusy.busyPeriods().at(0).hasDuration());
    QCOMPARE(freeBusy.busyPeriods().at(0).end(), utc(2, 9, 30));

    // The batch is itself unsorted, and its periods belong at opposite ends of the existing list.
    freeBusy.addPeriods(QVector<Period>({ Period(utc(2, 15), utc(2, 16)), Period(utc(2, 8), utc(2, 8, 30)) }));
    QCOMPARE(starts(freeBusy), QList<QDateTime>({ utc(2, 8), utc(2, 9), utc(2, 12), utc(2, 15) }));

    FreeBusyPeriod detailed(utc(2, 10), utc(2, 11));
    detailed.setSummary(QStringLiteral("Review"));
    detailed.setType(FreeBusyPeriod::Busy);
    // Passing a FreeBusyPeriod list keeps summary and type, which plain Period values do not have.
    freeBusy.addPeriods(FreeBusyPeriod::List({ detailed }));
    const FreeBusyPeriod::List full = freeBusy.fullBusyPeriods();
    QCOMPARE(full.size(), 5);
    // The starts are now 8, 9, 10, 12 and 15 o'clock, which puts the detailed period at index 2.
    QCOMPARE(full.at(2).start(), utc(2, 10));
    QCOMPARE(full.at(2).summary(), QStringLiteral("Review"));
    QCOMPARE(full.at(2).type(), FreeBusyPeriod::Busy);
    QCOMPARE(full.at(0).type(), FreeBusyPeriod::Unspecified);

    // The constructor taking plain periods sorts them, unlike the one taking a FreeBusyPeriod
    // list, and gives them the type Unspecified.
    const FreeBusy fromPeriods(QVector<Period>({ Period(utc(2, 12), utc(2, 13)), Period(utc(2, 9), utc(2, 10)) }));
    QCOMPARE(starts(fromPeriods), QList<QDateTime>({ utc(2, 9), utc(2, 12) }));
    QCOMPARE(fromPeriods.fullBusyPeriods().at(0).type(), FreeBusyPeriod::Unspecified);
}

// A FreeBusyPeriod list is taken over in the order given. Callers that need sorted periods must
// call sortList() themselves, and doing so marks no field dirty.
void FreeBusyTest::periodListConstructorKeepsOrder()
{
    FreeBusy freeBusy(
        FreeBusyPeriod::List({ FreeBusyPeriod(utc(2, 12), utc(2, 13)), FreeBusyPeriod(utc(2, 9), utc(2, 10)) }));
    QCOMPARE(starts(freeBusy), QList<QDateTime>({ utc(2, 12), utc(2, 9) }));
    freeBusy.sortList();
    QCOMPARE(starts(freeBusy), QList<QDateTime>({ utc(2, 9), utc(2, 12) }));
    QVERIFY(freeBusy.dirtyFields().isEmpty());
}

// Code that watches a FreeBusy through observers or its dirty fields does not learn of added or
// sorted periods.
void FreeBusyTest::addingBypassesChangeProtocol()
{
    FreeBusy freeBusy(utc(2, 0), utc(3, 0));
    RecordingObserver observer(&freeBusy);
    freeBusy.addPeriod(utc(2, 12), utc(2, 13));
    freeBusy.addPeriods(QVector<Period>({ Period(utc(2, 9), utc(2, 10)) }));
    freeBusy.sortList();
    QCOMPARE(observer.sequence(), QString());
    QVERIFY(freeBusy.dirtyFields().isEmpty());
}

// Merging widens the range to cover both records, here 08:00 to 16:00 and 06:00 to 20:00 giving
// 06:00 to 20:00, and sorts the other record's periods in.
void FreeBusyTest::merge()
{
    FreeBusy freeBusy(utc(2, 8), utc(2, 16));
    freeBusy.addPeriod(utc(2, 12), utc(2, 13));

    FreeBusyPeriod detailed(utc(2, 9), utc(2, 10));
    detailed.setSummary(QStringLiteral("Review"));
    detailed.setType(FreeBusyPeriod::BusyTentative);
    QSharedPointer<FreeBusy> other(new FreeBusy(FreeBusyPeriod::List({ detailed })));
    // The period list constructor takes no range, so both ends are set by hand.
    other->setDtStart(utc(2, 6));
    other->setDtEnd(utc(2, 20));

    freeBusy.merge(other);
    QCOMPARE(freeBusy.dtStart(), utc(2, 6));
    QCOMPARE(freeBusy.dtEnd(), utc(2, 20));
    QCOMPARE(starts(freeBusy), QList<QDateTime>({ utc(2, 9), utc(2, 12) }));
    const FreeBusyPeriod merged = freeBusy.fullBusyPeriods().at(0);
    // Merged periods keep their times alone; the summary and the BusyTentative type set above do
    // not come along.
    QVERIFY(merged.summary().isNull());
    QCOMPARE(merged.type(), FreeBusyPeriod::Unspecified);
    QCOMPARE(merged.end(), utc(2, 10));
}

void FreeBusyTest::mergeNarrowerOrNull()
{
    FreeBusy freeBusy(utc(2, 8), utc(2, 16));
    QSharedPointer<FreeBusy> narrower(new FreeBusy(utc(2, 9), utc(2, 10)));
    narrower->addPeriod(utc(2, 9), utc(2, 10));
    RecordingObserver observer(&freeBusy);
    // The other range lies inside this one, so neither end changes and no notification is sent,
    // although a period is added.
    freeBusy.merge(narrower);
    QCOMPARE(freeBusy.dtStart(), utc(2, 8));
    QCOMPARE(freeBusy.dtEnd(), utc(2, 16));
    QCOMPARE(observer.sequence(), QString());
    QCOMPARE(freeBusy.busyPeriods().size(), 1);

    // A null pointer is accepted and changes nothing.
    freeBusy.merge(QSharedPointer<FreeBusy>());
    QCOMPARE(freeBusy.busyPeriods().size(), 1);

    // Merging a record into itself doubles its periods once.
    QSharedPointer<FreeBusy> self(new FreeBusy(utc(2, 8), utc(2, 16)));
    self->addPeriod(utc(2, 9), utc(2, 10));
    self->addPeriod(utc(2, 11), utc(2, 12));
    // Source and target share one list here. A merge that appended while walking that list would
    // meet its own additions, so the result must be exactly two entries for each period.
    self->merge(self);
    QCOMPARE(starts(*self), QList<QDateTime>({ utc(2, 9), utc(2, 9), utc(2, 11), utc(2, 11) }));
}

void FreeBusyTest::shiftTimes()
{
    FreeBusy freeBusy(utc(2, 8), utc(2, 16));
    freeBusy.addPeriod(utc(2, 9), utc(2, 10));
    RecordingObserver observer(&freeBusy);

    // Shifting keeps the clock time and swaps the zone: 08:00 UTC becomes 08:00 in Berlin, which
    // is 06:00 UTC and so another instant.
    freeBusy.shiftTimes(QTimeZone::utc(), berlinZone());
    QVERIFY(identical(freeBusy.dtStart(), berlin(2, 8)));
    QVERIFY(identical(freeBusy.dtEnd(), berlin(2, 16)));
    QVERIFY(identical(freeBusy.busyPeriods().at(0).start(), berlin(2, 9)));
    QVERIFY(identical(freeBusy.busyPeriods().at(0).end(), berlin(2, 10)));
    QVERIFY(freeBusy.dirtyFields().contains(IncidenceBase::FieldDtStart));
    QVERIFY(freeBusy.dirtyFields().contains(IncidenceBase::FieldDtEnd));
    // How many pairs a shift sends is left open; what counts is that at least one arrives and that
    // every opening call has its closing one.
    QVERIFY(observer.updatedCount() >= 1);
    QCOMPARE(observer.updateCount(), observer.updatedCount());
}

void FreeBusyTest::shiftTimesIgnoresBadZones_data()
{
    QTest::addColumn<QTimeZone>("oldZone");
    QTest::addColumn<QTimeZone>("newZone");

    QTest::newRow("equal") << berlinZone() << berlinZone();
    QTest::newRow("invalid old") << QTimeZone() << berlinZone();
    QTest::newRow("invalid new") << QTimeZone::utc() << QTimeZone();
}

// With equal or invalid zones the call must have no effect at all: the times, the observers and
// the dirty set are each checked.
void FreeBusyTest::shiftTimesIgnoresBadZones()
{
    QFETCH(QTimeZone, oldZone);
    QFETCH(QTimeZone, newZone);

    FreeBusy freeBusy(utc(2, 8), utc(2, 16));
    freeBusy.addPeriod(utc(2, 9), utc(2, 10));
    RecordingObserver observer(&freeBusy);
    freeBusy.shiftTimes(oldZone, newZone);
    QVERIFY(identical(freeBusy.dtStart(), utc(2, 8)));
    QVERIFY(identical(freeBusy.dtEnd(), utc(2, 16)));
    QVERIFY(identical(freeBusy.busyPeriods().at(0).start(), utc(2, 9)));
    QCOMPARE(observer.sequence(), QString());
    QVERIFY(freeBusy.dirtyFields().isEmpty());
}

// Equality covers the uid, the range and the times of the periods. Both records therefore need the
// same uid and range before the periods can decide the result.
void FreeBusyTest::equality()
{
    FreeBusyPeriod first(utc(2, 9), utc(2, 10));
    first.setSummary(QStringLiteral("One"));
    FreeBusyPeriod second(utc(2, 9), utc(2, 10));
    second.setSummary(QStringLiteral("Two"));
    second.setType(FreeBusyPeriod::Busy);

    FreeBusy a(FreeBusyPeriod::List({ first }));
    a.setDtStart(utc(2, 8));
    a.setDtEnd(utc(2, 16));
    FreeBusy b(a);
    QVERIFY(a == b);
    b = FreeBusy(FreeBusyPeriod::List({ second }));
    // A newly constructed record has a uid of its own, which would make the two differ whatever
    // their periods are.
    b.setUid(a.uid());
    b.setDtStart(utc(2, 8));
    b.setDtEnd(utc(2, 16));
    QVERIFY(a == b); // the periods differ only in summary and kind

    // 18:00 in Berlin is 16:00 UTC, yet the records differ: the end is compared together with its
    // zone, not just as an instant.
    b.setDtEnd(berlin(2, 18)); // the same instant in another zone
    QVERIFY(a != b);
    // Restoring the end makes the added period the one remaining difference.
    b.setDtEnd(utc(2, 16));
    b.addPeriod(utc(2, 12), utc(2, 13));
    QVERIFY(a != b);
}

void FreeBusyTest::copyAndAssign()
{
    FreeBusy original(utc(2, 8), utc(2, 16));
    original.addPeriod(utc(2, 9), utc(2, 10));
    original.setReadOnly(true);

    const FreeBusy copy(original);
    QCOMPARE(copy.uid(), original.uid());
    QVERIFY(identical(copy.dtEnd(), original.dtEnd()));
    QCOMPARE(copy.busyPeriods(), original.busyPeriods());
    QVERIFY(copy.isReadOnly());
    QVERIFY(copy == original);

    FreeBusy target;
    RecordingObserver observer(&target);
    // Assignment reaches observers as a single pair and leaves FieldUnknown in the dirty set
    // instead of naming the fields that changed.
    target = original;
    QCOMPARE(observer.sequence(), QStringLiteral("()"));
    QVERIFY(target == original);
    QCOMPARE(target.dirtyFields(), QSet<IncidenceBase::Field>({ IncidenceBase::FieldUnknown }));

    // The copies are independent.
    target.addPeriod(utc(2, 11), utc(2, 12));
    QCOMPARE(original.busyPeriods().size(), 1);
}

// Overrides the overload for FreeBusy and keeps the pointer it was given, so the test can tell
// that the very same object arrived.
class FreeBusyVisitor : public Visitor
{
public:
    bool visit(const QSharedPointer<FreeBusy> &freeBusy) override
    {
        visited = freeBusy;
        return true;
    }
    QSharedPointer<FreeBusy> visited;
};

void FreeBusyTest::visitor()
{
    const QSharedPointer<FreeBusy> freeBusy(new FreeBusy);
    FreeBusyVisitor visitor;
    QVERIFY(freeBusy->accept(visitor, freeBusy));
    QCOMPARE(visitor.visited, freeBusy);

    // The base visitor does not handle a FreeBusy, and accept() passes its refusal on as false.
    Visitor plain;
    QVERIFY(!freeBusy->accept(plain, freeBusy));
}

// The stream image is iTIP text: what a record read from damaged text holds
// must survive its own image unchanged.
void FreeBusyTest::streamImageReadsBackEqual_data()
{
    // Each row holds a whole property line with its line break, ready to be placed in front of the
    // UID line.
    QTest::addColumn<QString>("people");
    QTest::newRow("control character ending a name")
        << QStringLiteral("ORGANIZER;CN=An\x03:MAILTO:ann@example.com\r\n");
    QTest::newRow("control character inside a name")
        << QStringLiteral("ORGANIZER;CN=A\x7fnn\x01\t:MAILTO:ann@example.com\r\n");
    QTest::newRow("carriage return inside an address")
        << QStringLiteral("ORGANIZER;CN=Ann:MAILTO:ann\r@example.com\r\n");
    QTest::newRow("damaged custom property")
        << QStringLiteral("X-YRGANIZER;CN=An\x03;X-NOTE=a\x1f\t:\r MAILTO:ann\r@example.com\r\n");
    QTest::newRow("damaged attendee") << QStringLiteral("ATTENDEE;CN=Bob\x02:mailto:bob\r@example.com\x0b\r\r\n");
}

void FreeBusyTest::streamImageReadsBackEqual()
{
    QFETCH(QString, people);
    const QString text = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nMETHOD:PUBLISH\r\nBEGIN:VFREEBUSY\r\n")
        + people + QStringLiteral("UID:fb-1\r\nEND:VFREEBUSY\r\nEND:VCALENDAR\r\n");
    // The stream format of a record is its text written as a QString, so a hand-made text can be
    // fed to the reading operator.
    QByteArray image;
    QDataStream textOut(&image, QIODevice::WriteOnly);
    textOut << text;
    QSharedPointer<FreeBusy> first;
    QDataStream firstIn(image);
    firstIn >> first;
    QVERIFY(first);

    QByteArray written;
    QDataStream out(&written, QIODevice::WriteOnly);
    out << first;
    QSharedPointer<FreeBusy> second;
    QDataStream secondIn(written);
    secondIn >> second;
    QVERIFY(second);
    // The first record is the reference here, not the damaged text. Reading may drop or alter
    // characters once, but writing and reading again must not change anything further.
    QCOMPARE(second->organizer(), first->organizer());
    QCOMPARE(second->attendees(), first->attendees());
    QVERIFY(*second == *first);
}

TEMPORA_TEST_MAIN_TZ(FreeBusyTest, "Europe/Berlin")

#include "tst_freebusy.moc"
