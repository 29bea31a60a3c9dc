/*
 * Checks the traits of a journal: its type names, the date that each role yields, the statuses it
 * accepts, and how it is copied and visited. The tests use objects of their own; log captures and
 * an observer show what getters cannot, namely refused calls and notifications. The role test
 * takes its rows from a table that runs through the role values one by one.
 */
#include "common/logcapture.h"
#include "common/recordingobserver.h"
#include "common/testmain.h"

#include <tempora/event.h>
#include <tempora/journal.h>
#include <tempora/visitor.h>

#include <QTest>

using namespace Tempora;

class TestJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newJournal();
    void roles_data();
    void roles();
    void moveAndUnhandledRoles();
    void statuses();
    void copies();
    void visitor();
};

namespace {

// Constructed before main() runs; being in UTC, it does not depend on the local time zone.
const QDateTime Start(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC);

// The using declaration keeps the other visit() overloads visible, which overriding one of them
// would hide. Only journals are taken here, so accept() is expected to return false for an event.
class JournalVisitor : public Visitor
{
public:
    using Visitor::visit;
    bool visit(const QSharedPointer<Journal> &journal) override
    {
        visited = journal;
        return true;
    }
    QSharedPointer<Journal> visited;
};

} // namespace

void TestJournal::newJournal()
{
    Journal journal;
    QCOMPARE(journal.type(), IncidenceBase::TypeJournal);
    QCOMPARE(journal.typeStr(), QByteArray("Journal"));
    QCOMPARE(journal.mimeType(), QLatin1String("application/x-vnd.pelagon.calendar.journal"));
    QCOMPARE(Journal::journalMimeType(), journal.mimeType());
    QCOMPARE(journal.iconName(), QLatin1String("view-pim-journal"));
    QVERIFY(!journal.supportsGroupwareCommunication());
    QVERIFY(journal.dirtyFields().isEmpty());
    // 36 characters is the length of a UUID written without braces.
    QCOMPARE(journal.uid().size(), 36);
}

// Journals have no end: the end roles are invalid, every other role (moving
// included) is the start.
void TestJournal::roles_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("isStart");
    // Goes one value past RoleMove, so a number beyond it has to yield the start as well.
    for (int role = IncidenceBase::RoleAlarmStartOffset; role <= IncidenceBase::RoleMove + 1; ++role) {
        const bool end = role == IncidenceBase::RoleEndTimeZone || role == IncidenceBase::RoleEnd;
        QTest::addRow("role %d", role) << role << !end;
    }
}

void TestJournal::roles()
{
    QFETCH(int, role);
    QFETCH(bool, isStart);
    Journal journal;
    journal.setDtStart(Start);
    QCOMPARE(journal.dateTime(IncidenceBase::DateTimeRole(role)), isStart ? Start : QDateTime());
}

void TestJournal::moveAndUnhandledRoles()
{
    Journal journal;
    journal.setDtStart(Start);
    journal.resetDirtyFields();
    RecordingObserver observer(&journal);
    journal.setDateTime(Start.addDays(1), IncidenceBase::RoleMove);
    QCOMPARE(journal.dtStart(), Start.addDays(1));
    QCOMPARE(observer.sequence(), QStringLiteral("()"));

    LogCapture log;
    journal.setDateTime(Start, IncidenceBase::RoleEnd);
    QCOMPARE(journal.dtStart(), Start.addDays(1));
    QCOMPARE(log.texts(QtDebugMsg), QStringList { QStringLiteral("Unhandled role 7") });
    // The sequence is the same as after the move: the unhandled role left a debug message but
    // notified nobody.
    QCOMPARE(observer.sequence(), QStringLiteral("()"));
}

void TestJournal::statuses()
{
    Journal journal;
    LogCapture log;
    // StatusNone comes last, so the journal has no status when the refused StatusConfirmed arrives
    // below.
    for (Incidence::Status status :
        { Incidence::StatusCanceled, Incidence::StatusDraft, Incidence::StatusFinal, Incidence::StatusNone }) {
        journal.setStatus(status);
        QCOMPARE(journal.status(), status);
    }
    QVERIFY(log.texts(QtWarningMsg).isEmpty());
    journal.setStatus(Incidence::StatusConfirmed);
    QCOMPARE(journal.status(), Incidence::StatusNone);
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Journal")));
}

void TestJournal::copies()
{
    Journal journal;
    journal.setDtStart(Start);
    journal.setDescription(QStringLiteral("Notes"));
    const Journal copy(journal);
    QVERIFY(copy == journal);
    QCOMPARE(copy.uid(), journal.uid());
    // clone() returns a bare pointer, which the scoped pointer deletes.
    QScopedPointer<Journal> clone(journal.clone());
    QVERIFY(*clone == journal);

    Journal target;
    target = journal;
    QVERIFY(target == journal);
    target.setDescription(QStringLiteral("Other"));
    QVERIFY(target != journal);
}

void TestJournal::visitor()
{
    const QSharedPointer<Journal> journal = QSharedPointer<Journal>::create();
    JournalVisitor visitor;
    QVERIFY(journal->accept(visitor, journal));
    QCOMPARE(visitor.visited, journal);

    const QSharedPointer<Event> event = QSharedPointer<Event>::create();
    QVERIFY(!event->accept(visitor, event));
}

TEMPORA_TEST_MAIN_TZ(TestJournal, "Europe/Berlin")

#include "tst_journal.moc"
