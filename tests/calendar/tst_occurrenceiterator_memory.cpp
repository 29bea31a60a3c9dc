/*
 * Fills a MemoryCalendar with events, a to-do and a journal and checks which of them an
 * OccurrenceIterator reports for 11 to 14 March 2024. entries() turns what the iterator delivers
 * into text lines, which are compared with lines built by entry() from the expected times. The
 * event lines are sorted before they are compared, the last two are not, so the test fixes that
 * the to-do precedes the journal but leaves the order of events open.
 */
#include "common/occurrencetesting.h"
#include "common/testmain.h"

#include <tempora/memorycalendar.h>
#include <tempora/occurrenceiterator.h>
#include <tempora/recurrence.h>

#include <QTest>

#include <algorithm>

using namespace Tempora;
using namespace OccurrenceTesting;

using EventPtr = QSharedPointer<Event>;
using IncidencePtr = QSharedPointer<Incidence>;

namespace {

const QTimeZone berlin("Europe/Berlin");

QDateTime at(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, minute), berlin);
}

} // namespace

// The iterator over the library's own calendar: a week view holding a
// weekly meeting with a moved occurrence, a trip that began the week before,
// an event of another week, a to-do and a journal.
class OccurrenceIteratorMemoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void weekView();
};

void OccurrenceIteratorMemoryTest::weekView()
{
    MemoryCalendar calendar(berlin);
    const EventPtr meeting = timed(QStringLiteral("Meeting"), at(3, 4, 10), at(3, 4, 11));
    // Repeats daily from 4 March past the end of the range, so each of the four days has an
    // occurrence.
    meeting->recurrence()->setDaily(1);
    meeting->recurrence()->setDuration(30);
    calendar.addEvent(meeting);
    // The exception keeps 10:00 on the 12th as its recurrence id while its start moves to 15:00;
    // the expected line for that day therefore shows both times.
    const IncidencePtr moved = Calendar::createException(meeting, at(3, 12, 10));
    moved->setSummary(QStringLiteral("Moved"));
    moved->setDtStart(at(3, 12, 15));
    moved->setDateTime(at(3, 12, 16), IncidenceBase::RoleEnd);
    calendar.addIncidence(moved);
    calendar.addEvent(timed(QStringLiteral("Trip"), at(3, 8, 8), at(3, 11, 20)));
    // Starts after the range ends; the count of 7 below fails if it is reported.
    calendar.addEvent(timed(QStringLiteral("Later"), at(3, 20, 8), at(3, 20, 9)));
    QSharedPointer<Todo> todo(new Todo);
    todo->setSummary(QStringLiteral("Report"));
    todo->setDtStart(at(3, 12, 9));
    todo->setDtDue(at(3, 13, 17));
    calendar.addTodo(todo);
    QSharedPointer<Journal> journal(new Journal);
    journal->setSummary(QStringLiteral("Notes"));
    journal->setDtStart(at(3, 14, 18));
    calendar.addJournal(journal);

    // Monday 11 to Thursday 14 March.
    OccurrenceIterator iterator(calendar, at(3, 11, 0), QDate(2024, 3, 14).endOfDay(berlin));
    QStringList expected;
    for (int day = 11; day <= 14; ++day) {
        expected << (day == 12 ? entry(QStringLiteral("Moved"), at(3, 12, 10), at(3, 12, 15), at(3, 12, 16))
                               : entry(QStringLiteral("Meeting"), at(3, day, 10), at(3, day, 10), at(3, day, 11)));
    }
    // An event that does not recur has no recurrence id, which entry() shows as "-".
    const QStringList singles { entry(QStringLiteral("Trip"), QDateTime(), at(3, 8, 8), at(3, 11, 20)) };
    const QStringList actual = entries(iterator);
    // Events come in the calendar's own order; the to-do and journal follow.
    QCOMPARE(actual.size(), 7);
    // The first five lines are the four meeting days and the trip.
    QStringList events = actual.mid(0, 5);
    std::sort(events.begin(), events.end());
    QStringList expectedEvents = expected + singles;
    std::sort(expectedEvents.begin(), expectedEvents.end());
    QCOMPARE(events, expectedEvents);
    QCOMPARE(actual.mid(5),
        (QStringList { entry(QStringLiteral("Report"), QDateTime(), at(3, 12, 9), at(3, 13, 17)),
            entry(QStringLiteral("Notes"), QDateTime(), at(3, 14, 18), QDateTime()) }));
}

TEMPORA_TEST_MAIN_TZ(OccurrenceIteratorMemoryTest, "Europe/Berlin")
#include "tst_occurrenceiterator_memory.moc"
