/*
 * Decides which incidences pass a filter and removes the others from typed lists. The apply
 * overloads share removeFailing, which asks filterIncidence about each entry. There the to-do
 * criteria come first, then recurrence, then categories, and the first failed test rejects the
 * incidence.
 */
#include "calendar/calfilter_p.h"

#include <tempora/event.h>
#include <tempora/incidence.h>
#include <tempora/journal.h>
#include <tempora/todo.h>

#include <QDateTime>

#include <algorithm>

namespace Tempora {

namespace {

bool hasListedAttendee(const Incidence &incidence, const QStringList &emails)
{
    const QVector<Attendee> attendees = incidence.attendees();
    return std::any_of(attendees.cbegin(), attendees.cend(),
        [&emails](const Attendee &attendee) { return emails.contains(attendee.email()); });
}

bool hasListedCategory(const Incidence &incidence, const QStringList &categories)
{
    const QStringList own = incidence.categories();
    // An empty category list matches nothing, so the result is then false.
    return std::any_of(
        categories.cbegin(), categories.cend(), [&own](const QString &category) { return own.contains(category); });
}

// The to-do criteria: completion age, not yet started or completed, and
// attendees not listed.
bool todoPasses(const Todo &todo, int criteria, int completedTimeSpan, const QStringList &emails)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // With a span of 3 days, a to-do completed on 1 May at 10:00 passes until 4 May at 10:00 and
    // is hidden after that.
    if ((criteria & CalFilter::HideDoneTodos) && todo.isCompleted()
        && todo.completed().addDays(completedTimeSpan) < now) {
        return false;
    }
    if (criteria & CalFilter::HideNotActiveTodos) {
        if (todo.hasStartDate() && now < todo.dtStart()) {
            return false;
        }
        if (todo.isCompleted()) {
            return false;
        }
    }
    // A to-do without attendees passes. With an empty email list, each to-do that has attendees is
    // hidden.
    if ((criteria & CalFilter::HideUnmatchedAttendeeTodos) && !todo.attendees().isEmpty()
        && !hasListedAttendee(todo, emails)) {
        return false;
    }
    return true;
}

template<typename T> void removeFailing(const CalFilter &filter, QVector<QSharedPointer<T>> *list)
{
    if (!list || !filter.isEnabled()) {
        return;
    }
    const auto failing = [&filter](const QSharedPointer<T> &incidence) { return !filter.filterIncidence(incidence); };
    // remove_if moves the passing entries forward in their order, and erase cuts off the rest.
    list->erase(std::remove_if(list->begin(), list->end(), failing), list->end());
}

} // namespace

bool CalFilter::filterIncidence(const QSharedPointer<Incidence> &incidence) const
{
    // Tested before the null check, so a disabled filter lets even a null incidence pass.
    if (!d->enabled) {
        return true;
    }
    if (!incidence) {
        return false;
    }
    const Todo *todo = dynamic_cast<const Todo *>(incidence.data());
    if (todo && !todoPasses(*todo, d->criteria, d->completedTimeSpan, d->emailList)) {
        return false;
    }
    // Hides both a recurring series and the single exceptions that carry a recurrence id.
    if ((d->criteria & HideRecurrences) && (incidence->recurs() || incidence->hasRecurrenceId())) {
        return false;
    }
    const bool found = hasListedCategory(*incidence, d->categoryList);
    // The flag turns the list from a block list into an allow list. With an empty list, everything
    // passes this step without the flag and nothing passes with it.
    return (d->criteria & OnlyListedCategories) ? found : !found;
}

void CalFilter::apply(QVector<QSharedPointer<Event>> *eventList) const
{
    removeFailing(*this, eventList);
}

void CalFilter::apply(QVector<QSharedPointer<Todo>> *todoList) const
{
    removeFailing(*this, todoList);
}

void CalFilter::apply(QVector<QSharedPointer<Journal>> *journalList) const
{
    removeFailing(*this, journalList);
}

} // namespace Tempora
