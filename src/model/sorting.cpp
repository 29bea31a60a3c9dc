/*
 * Supplies the ascending and descending comparison functions for sorting events, journals, to-dos
 * and mixed incidences. Each one picks a value from both items and hands it to a shared helper,
 * which decides by that value and falls back to the summary on a tie. Dates go through
 * compareDateTimes, which treats an all-day value as a span, so the date comparisons are not
 * strict weak orderings and belong with stableSort rather than std::sort. The pointers are
 * dereferenced directly and must not be null.
 */
#include <tempora/sorting.h>

#include <tempora/event.h>
#include <tempora/incidence.h>
#include <tempora/journal.h>
#include <tempora/todo.h>

#include "model/sorting_p.h"

namespace Tempora {

namespace {

int compareSummaries(const Incidence &incidence1, const Incidence &incidence2)
{
    // Case is ignored, so "Lunch" and "lunch" tie; both summaryLess and summaryMore are then
    // false, and a stable sort keeps their order.
    return QString::compare(incidence1.summary(), incidence2.summary(), Qt::CaseInsensitive);
}

bool summaryLess(const Incidence &incidence1, const Incidence &incidence2)
{
    return compareSummaries(incidence1, incidence2) < 0;
}

bool summaryMore(const Incidence &incidence1, const Incidence &incidence2)
{
    return compareSummaries(incidence1, incidence2) > 0;
}

// Less when the first value starts before or at the second; equal values fall
// back to the summaries.
bool dateLess(
    const QDateTime &dateTime1, const QDateTime &dateTime2, const Incidence &incidence1, const Incidence &incidence2)
{
    const int relation = compareDateTimes(dateTime1, incidence1.allDay(), dateTime2, incidence2.allDay());
    // This needs an exact match, not a mask test: an all-day value that starts before the second
    // and ends with it also contains all the bits of RelationEqual.
    if (relation == RelationEqual) {
        return summaryLess(incidence1, incidence2);
    }
    // An all-day 5 May starting at 00:00 against 10:00 that day yields 1 + 14 + 16 = 31, so it is
    // less. Swapped, the relation is 4 (RelationInside), so the timed value is not less.
    return (relation & (RelationBeforeStart | RelationAtStart)) != 0;
}

// More when the first value covers or passes the second's end; equal values
// fall back to the summaries.
bool dateMore(
    const QDateTime &dateTime1, const QDateTime &dateTime2, const Incidence &incidence1, const Incidence &incidence2)
{
    const int relation = compareDateTimes(dateTime1, incidence1.allDay(), dateTime2, incidence2.allDay());
    if (relation == RelationEqual) {
        return summaryMore(incidence1, incidence2);
    }
    // This is not the negation of dateLess. In the case of an all-day 5 May against 10:00 that
    // day, the relation 31 also holds the end bits, so the all-day value is both less and more,
    // while the timed one is neither.
    return (relation & (RelationAtEnd | RelationAfterEnd)) != 0;
}

bool numberLess(int number1, int number2, const Incidence &incidence1, const Incidence &incidence2)
{
    // The summary decides only between equal numbers, and equal numbers with equal summaries give
    // false in both directions.
    return number1 == number2 ? summaryLess(incidence1, incidence2) : number1 < number2;
}

bool numberMore(int number1, int number2, const Incidence &incidence1, const Incidence &incidence2)
{
    // Gives the same answer as numberLess with the two sides swapped, so descending order mirrors
    // ascending order, ties included.
    return number1 == number2 ? summaryMore(incidence1, incidence2) : number1 > number2;
}

} // namespace

namespace Events {

bool startDateLessThan(const QSharedPointer<Event> &e1, const QSharedPointer<Event> &e2)
{
    return dateLess(e1->dtStart(), e2->dtStart(), *e1, *e2);
}

bool startDateMoreThan(const QSharedPointer<Event> &e1, const QSharedPointer<Event> &e2)
{
    return dateMore(e1->dtStart(), e2->dtStart(), *e1, *e2);
}

bool endDateLessThan(const QSharedPointer<Event> &e1, const QSharedPointer<Event> &e2)
{
    // The all-day flag is taken from the events themselves, so an all-day end reaches to the last
    // millisecond of its date.
    return dateLess(e1->dtEnd(), e2->dtEnd(), *e1, *e2);
}

bool endDateMoreThan(const QSharedPointer<Event> &e1, const QSharedPointer<Event> &e2)
{
    return dateMore(e1->dtEnd(), e2->dtEnd(), *e1, *e2);
}

bool summaryLessThan(const QSharedPointer<Event> &e1, const QSharedPointer<Event> &e2)
{
    return summaryLess(*e1, *e2);
}

bool summaryMoreThan(const QSharedPointer<Event> &e1, const QSharedPointer<Event> &e2)
{
    return summaryMore(*e1, *e2);
}

} // namespace Events

namespace Journals {

bool dateLessThan(const QSharedPointer<Journal> &j1, const QSharedPointer<Journal> &j2)
{
    return dateLess(j1->dtStart(), j2->dtStart(), *j1, *j2);
}

bool dateMoreThan(const QSharedPointer<Journal> &j1, const QSharedPointer<Journal> &j2)
{
    return dateMore(j1->dtStart(), j2->dtStart(), *j1, *j2);
}

bool summaryLessThan(const QSharedPointer<Journal> &j1, const QSharedPointer<Journal> &j2)
{
    return summaryLess(*j1, *j2);
}

bool summaryMoreThan(const QSharedPointer<Journal> &j1, const QSharedPointer<Journal> &j2)
{
    return summaryMore(*j1, *j2);
}

} // namespace Journals

namespace Todos {

bool startDateLessThan(const QSharedPointer<Todo> &t1, const QSharedPointer<Todo> &t2)
{
    // For a recurring to-do, dtStart() gives the start of the current occurrence once one is set,
    // not that of the first.
    return dateLess(t1->dtStart(), t2->dtStart(), *t1, *t2);
}

bool startDateMoreThan(const QSharedPointer<Todo> &t1, const QSharedPointer<Todo> &t2)
{
    return dateMore(t1->dtStart(), t2->dtStart(), *t1, *t2);
}

bool dueDateLessThan(const QSharedPointer<Todo> &t1, const QSharedPointer<Todo> &t2)
{
    // To-dos without a due date go last in ascending order. This test has to come first: with
    // neither side dated, the answer is false both ways, and the summaries are not consulted.
    if (!t1->hasDueDate()) {
        return false;
    }
    if (!t2->hasDueDate()) {
        return true;
    }
    // The argument false asks for the due date of the current occurrence, so a recurring to-do
    // moves in the list as it advances.
    return dateLess(t1->dtDue(false), t2->dtDue(false), *t1, *t2);
}

bool dueDateMoreThan(const QSharedPointer<Todo> &t1, const QSharedPointer<Todo> &t2)
{
    // The tests are swapped against dueDateLessThan, so to-dos without a due date come first in
    // descending order and the two orders mirror each other.
    if (!t2->hasDueDate()) {
        return false;
    }
    if (!t1->hasDueDate()) {
        return true;
    }
    return dateMore(t1->dtDue(false), t2->dtDue(false), *t1, *t2);
}

bool priorityLessThan(const QSharedPointer<Todo> &t1, const QSharedPointer<Todo> &t2)
{
    // Priorities compare as plain integers: 1 comes before 5, and 0 before both.
    return numberLess(t1->priority(), t2->priority(), *t1, *t2);
}

bool priorityMoreThan(const QSharedPointer<Todo> &t1, const QSharedPointer<Todo> &t2)
{
    return numberMore(t1->priority(), t2->priority(), *t1, *t2);
}

bool percentLessThan(const QSharedPointer<Todo> &t1, const QSharedPointer<Todo> &t2)
{
    return numberLess(t1->percentComplete(), t2->percentComplete(), *t1, *t2);
}

bool percentMoreThan(const QSharedPointer<Todo> &t1, const QSharedPointer<Todo> &t2)
{
    return numberMore(t1->percentComplete(), t2->percentComplete(), *t1, *t2);
}

bool createdLessThan(const QSharedPointer<Todo> &t1, const QSharedPointer<Todo> &t2)
{
    return dateLess(t1->created(), t2->created(), *t1, *t2);
}

bool createdMoreThan(const QSharedPointer<Todo> &t1, const QSharedPointer<Todo> &t2)
{
    return dateMore(t1->created(), t2->created(), *t1, *t2);
}

bool summaryLessThan(const QSharedPointer<Todo> &t1, const QSharedPointer<Todo> &t2)
{
    return summaryLess(*t1, *t2);
}

bool summaryMoreThan(const QSharedPointer<Todo> &t1, const QSharedPointer<Todo> &t2)
{
    return summaryMore(*t1, *t2);
}

} // namespace Todos

namespace Incidences {

bool dateLessThan(const QSharedPointer<Incidence> &i1, const QSharedPointer<Incidence> &i2)
{
    // The role lets each incidence type choose its own sorting date; a to-do answers with its due
    // date if it has one and with its start otherwise.
    return dateLess(i1->dateTime(IncidenceBase::RoleSort), i2->dateTime(IncidenceBase::RoleSort), *i1, *i2);
}

bool dateMoreThan(const QSharedPointer<Incidence> &i1, const QSharedPointer<Incidence> &i2)
{
    return dateMore(i1->dateTime(IncidenceBase::RoleSort), i2->dateTime(IncidenceBase::RoleSort), *i1, *i2);
}

bool createdLessThan(const QSharedPointer<Incidence> &i1, const QSharedPointer<Incidence> &i2)
{
    return dateLess(i1->created(), i2->created(), *i1, *i2);
}

bool createdMoreThan(const QSharedPointer<Incidence> &i1, const QSharedPointer<Incidence> &i2)
{
    return dateMore(i1->created(), i2->created(), *i1, *i2);
}

bool categoriesLessThan(const QSharedPointer<Incidence> &i1, const QSharedPointer<Incidence> &i2)
{
    // Case counts here, unlike in the summaries: "Work" sorts before "home", because capital
    // letters have lower character codes. Only identical category texts fall back to the summary.
    const int comparison = QString::compare(i1->categoriesStr(), i2->categoriesStr(), Qt::CaseSensitive);
    return comparison == 0 ? summaryLess(*i1, *i2) : comparison < 0;
}

bool categoriesMoreThan(const QSharedPointer<Incidence> &i1, const QSharedPointer<Incidence> &i2)
{
    const int comparison = QString::compare(i1->categoriesStr(), i2->categoriesStr(), Qt::CaseSensitive);
    return comparison == 0 ? summaryMore(*i1, *i2) : comparison > 0;
}

bool summaryLessThan(const QSharedPointer<Incidence> &i1, const QSharedPointer<Incidence> &i2)
{
    return summaryLess(*i1, *i2);
}

bool summaryMoreThan(const QSharedPointer<Incidence> &i1, const QSharedPointer<Incidence> &i2)
{
    return summaryMore(*i1, *i2);
}

} // namespace Incidences

} // namespace Tempora
