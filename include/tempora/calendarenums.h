#ifndef TEMPORA_CALENDARENUMS_H
#define TEMPORA_CALENDARENUMS_H

#include <tempora/tempora_export.h>

#include <QObject>

// The parameters of calendar queries and a calendar's access mode. They stand
// in the namespace; the namespace's own meta-object carries AccessMode.
namespace Tempora {

Q_NAMESPACE_EXPORT(TEMPORA_EXPORT)

// Stored for the host; nothing in the library refuses a change because of it.
enum AccessMode {
    ReadOnly = 0,
    ReadWrite = 1,
};
Q_ENUM_NS(AccessMode)

// Any value other than SortAscending sorts descending.
enum SortDirection {
    SortAscending = 0,
    SortDescending = 1,
};

// A field outside the listed non-zero values leaves a list in its given order.
enum EventSortField {
    EventSortNone = 0,
    EventSortStart = 1,
    EventSortEnd = 2,
    EventSortSummary = 3,
};

enum TodoSortField {
    TodoSortNone = 0,
    TodoSortStart = 1,
    TodoSortDue = 2,
    TodoSortPriority = 3,
    TodoSortPercent = 4,
    TodoSortSummary = 5,
    TodoSortCreated = 6,
    TodoSortCategories = 7,
};

enum JournalSortField {
    JournalSortNone = 0,
    JournalSortDate = 1,
    JournalSortSummary = 2,
};

} // namespace Tempora

#endif
