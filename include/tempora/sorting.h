#ifndef TEMPORA_SORTING_H
#define TEMPORA_SORTING_H

#include <tempora/tempora_export.h>

#include <QSharedPointer>

/**
 * Comparators for lists of events, to-dos, journals and incidences of mixed
 * type. Each comes as a less-than form for ascending order and a more-than
 * form for descending order.
 *
 * The date comparators treat an all-day value as the whole of its day, from
 * its date-time to 23:59:59.999 of its date, and a timed value as a point, so
 * a timed value and an all-day value compare as a point against an interval.
 * Values that come out equal fall back to the summary, compared without
 * regard to case.
 *
 * Where a timed value lies exactly at the start or end of an all-day value,
 * the date comparators are not strict weak orderings (both directions may be
 * less). The library sorts with them only through a merge sort that stays
 * within the list whatever a comparator answers; hosts that sort with them
 * should do the same rather than use std::sort.
 */
namespace Tempora {

class Event;
class Todo;
class Journal;
class Incidence;

namespace Events {
TEMPORA_EXPORT bool startDateLessThan(const QSharedPointer<Event> &e1, const QSharedPointer<Event> &e2);
TEMPORA_EXPORT bool startDateMoreThan(const QSharedPointer<Event> &e1, const QSharedPointer<Event> &e2);
TEMPORA_EXPORT bool endDateLessThan(const QSharedPointer<Event> &e1, const QSharedPointer<Event> &e2);
TEMPORA_EXPORT bool endDateMoreThan(const QSharedPointer<Event> &e1, const QSharedPointer<Event> &e2);
TEMPORA_EXPORT bool summaryLessThan(const QSharedPointer<Event> &e1, const QSharedPointer<Event> &e2);
TEMPORA_EXPORT bool summaryMoreThan(const QSharedPointer<Event> &e1, const QSharedPointer<Event> &e2);
} // namespace Events

namespace Journals {
TEMPORA_EXPORT bool dateLessThan(const QSharedPointer<Journal> &j1, const QSharedPointer<Journal> &j2);
TEMPORA_EXPORT bool dateMoreThan(const QSharedPointer<Journal> &j1, const QSharedPointer<Journal> &j2);
TEMPORA_EXPORT bool summaryLessThan(const QSharedPointer<Journal> &j1, const QSharedPointer<Journal> &j2);
TEMPORA_EXPORT bool summaryMoreThan(const QSharedPointer<Journal> &j1, const QSharedPointer<Journal> &j2);
} // namespace Journals

namespace Todos {
TEMPORA_EXPORT bool startDateLessThan(const QSharedPointer<Todo> &t1, const QSharedPointer<Todo> &t2);
TEMPORA_EXPORT bool startDateMoreThan(const QSharedPointer<Todo> &t1, const QSharedPointer<Todo> &t2);
// To-dos without a due date come after those with one.
TEMPORA_EXPORT bool dueDateLessThan(const QSharedPointer<Todo> &t1, const QSharedPointer<Todo> &t2);
// To-dos without a due date come before those with one.
TEMPORA_EXPORT bool dueDateMoreThan(const QSharedPointer<Todo> &t1, const QSharedPointer<Todo> &t2);
TEMPORA_EXPORT bool priorityLessThan(const QSharedPointer<Todo> &t1, const QSharedPointer<Todo> &t2);
TEMPORA_EXPORT bool priorityMoreThan(const QSharedPointer<Todo> &t1, const QSharedPointer<Todo> &t2);
TEMPORA_EXPORT bool percentLessThan(const QSharedPointer<Todo> &t1, const QSharedPointer<Todo> &t2);
TEMPORA_EXPORT bool percentMoreThan(const QSharedPointer<Todo> &t1, const QSharedPointer<Todo> &t2);
TEMPORA_EXPORT bool createdLessThan(const QSharedPointer<Todo> &t1, const QSharedPointer<Todo> &t2);
TEMPORA_EXPORT bool createdMoreThan(const QSharedPointer<Todo> &t1, const QSharedPointer<Todo> &t2);
TEMPORA_EXPORT bool summaryLessThan(const QSharedPointer<Todo> &t1, const QSharedPointer<Todo> &t2);
TEMPORA_EXPORT bool summaryMoreThan(const QSharedPointer<Todo> &t1, const QSharedPointer<Todo> &t2);
} // namespace Todos

namespace Incidences {
// By the sort date-time (IncidenceBase::RoleSort) of each incidence.
TEMPORA_EXPORT bool dateLessThan(const QSharedPointer<Incidence> &i1, const QSharedPointer<Incidence> &i2);
TEMPORA_EXPORT bool dateMoreThan(const QSharedPointer<Incidence> &i1, const QSharedPointer<Incidence> &i2);
TEMPORA_EXPORT bool createdLessThan(const QSharedPointer<Incidence> &i1, const QSharedPointer<Incidence> &i2);
TEMPORA_EXPORT bool createdMoreThan(const QSharedPointer<Incidence> &i1, const QSharedPointer<Incidence> &i2);
// The categories texts are compared case-sensitively.
TEMPORA_EXPORT bool categoriesLessThan(const QSharedPointer<Incidence> &i1, const QSharedPointer<Incidence> &i2);
TEMPORA_EXPORT bool categoriesMoreThan(const QSharedPointer<Incidence> &i1, const QSharedPointer<Incidence> &i2);
TEMPORA_EXPORT bool summaryLessThan(const QSharedPointer<Incidence> &i1, const QSharedPointer<Incidence> &i2);
TEMPORA_EXPORT bool summaryMoreThan(const QSharedPointer<Incidence> &i1, const QSharedPointer<Incidence> &i2);
} // namespace Incidences

} // namespace Tempora

#endif
