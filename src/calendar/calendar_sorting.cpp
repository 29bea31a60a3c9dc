/*
 * Sorts typed lists of events, to-dos and journals by a chosen field and direction. Each type has
 * two overloads: the one taking a const list copies it and passes the copy on, and the one taking
 * an rvalue sorts that list itself and moves it out. The switch on the sort field picks a pair of
 * comparators, and sortedWith uses the one that fits the direction. A field without a case leaves
 * the order as it came.
 */
#include "calendar/calendar_p.h"

#include "model/sorting_p.h"

#include <tempora/sorting.h>

namespace Tempora {

namespace {

// The comparators are not strict weak orderings (a timed start at midnight
// against an all-day date), so they are used only with the library's merge
// sort, which stays within the list whatever they answer.
template<typename List, typename LessThan, typename MoreThan>
List sortedWith(List &&list, LessThan lessThan, MoreThan moreThan, SortDirection sortDirection)
{
    // Descending order has a comparator of its own. Reversing an ascending result instead would
    // also turn round the entries that compare equal.
    if (sortDirection == SortAscending) {
        stableSort(list, lessThan);
    } else {
        stableSort(list, moreThan);
    }
    // A named rvalue reference is an lvalue, so the move is needed to hand the list on without a
    // copy. Callers have to pass an rvalue: with an lvalue, List would become a reference type and
    // this return would not compile.
    return std::move(list);
}

// The mixed-incidence comparators used on a typed list.
bool todoCategoriesLessThan(const QSharedPointer<Todo> &a, const QSharedPointer<Todo> &b)
{
    return Incidences::categoriesLessThan(a, b);
}

bool todoCategoriesMoreThan(const QSharedPointer<Todo> &a, const QSharedPointer<Todo> &b)
{
    return Incidences::categoriesMoreThan(a, b);
}

} // namespace

Event::List Calendar::sortEvents(const Event::List &events, EventSortField sortField, SortDirection sortDirection)
{
    // The temporary selects the rvalue overload; passing events directly would call this same
    // overload without end. The caller's list stays unchanged.
    return sortEvents(Event::List(events), sortField, sortDirection);
}

Event::List Calendar::sortEvents(Event::List &&events, EventSortField sortField, SortDirection sortDirection)
{
    switch (sortField) {
    case EventSortStart:
        return sortedWith(std::move(events), Events::startDateLessThan, Events::startDateMoreThan, sortDirection);
    case EventSortEnd:
        return sortedWith(std::move(events), Events::endDateLessThan, Events::endDateMoreThan, sortDirection);
    case EventSortSummary:
        return sortedWith(std::move(events), Events::summaryLessThan, Events::summaryMoreThan, sortDirection);
    // EventSortNone ends up here, so callers asking for no particular order pay for no sort.
    default:
        return std::move(events);
    }
}

Todo::List Calendar::sortTodos(const Todo::List &todos, TodoSortField sortField, SortDirection sortDirection)
{
    return sortTodos(Todo::List(todos), sortField, sortDirection);
}

Todo::List Calendar::sortTodos(Todo::List &&todos, TodoSortField sortField, SortDirection sortDirection)
{
    switch (sortField) {
    case TodoSortStart:
        return sortedWith(std::move(todos), Todos::startDateLessThan, Todos::startDateMoreThan, sortDirection);
    case TodoSortDue:
        return sortedWith(std::move(todos), Todos::dueDateLessThan, Todos::dueDateMoreThan, sortDirection);
    case TodoSortPriority:
        return sortedWith(std::move(todos), Todos::priorityLessThan, Todos::priorityMoreThan, sortDirection);
    case TodoSortPercent:
        return sortedWith(std::move(todos), Todos::percentLessThan, Todos::percentMoreThan, sortDirection);
    case TodoSortSummary:
        return sortedWith(std::move(todos), Todos::summaryLessThan, Todos::summaryMoreThan, sortDirection);
    case TodoSortCreated:
        return sortedWith(std::move(todos), Todos::createdLessThan, Todos::createdMoreThan, sortDirection);
    case TodoSortCategories:
        // Goes through the two wrappers above, as the category comparison is written for
        // incidences of mixed types.
        return sortedWith(std::move(todos), todoCategoriesLessThan, todoCategoriesMoreThan, sortDirection);
    default:
        return std::move(todos);
    }
}

Journal::List Calendar::sortJournals(
    const Journal::List &journals, JournalSortField sortField, SortDirection sortDirection)
{
    // As for events, the explicit copy leads to the rvalue overload and leaves the caller's list
    // alone.
    return sortJournals(Journal::List(journals), sortField, sortDirection);
}

Journal::List Calendar::sortJournals(Journal::List &&journals, JournalSortField sortField, SortDirection sortDirection)
{
    switch (sortField) {
    case JournalSortDate:
        return sortedWith(std::move(journals), Journals::dateLessThan, Journals::dateMoreThan, sortDirection);
    case JournalSortSummary:
        return sortedWith(std::move(journals), Journals::summaryLessThan, Journals::summaryMoreThan, sortDirection);
    default:
        return std::move(journals);
    }
}

} // namespace Tempora
