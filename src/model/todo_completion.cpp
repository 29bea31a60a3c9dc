#include "model/todo_p.h"

#include <tempora/recurrence.h>

namespace Tempora {

namespace {

// Steps allowed after the passed occurrences have been skipped; the first
// occurrence ahead normally qualifies at once.
constexpr int MaxOccurrenceSteps = 1000;

// now is in the occurrence's zone. An all-day occurrence lies ahead from the
// start of its day on, a timed one when it is after now.
bool liesAhead(const QDateTime &occurrence, const QDateTime &now, bool allDay)
{
    return allDay ? occurrence.date() >= now.date() : now < occurrence;
}

// The last instant whose occurrences have passed.
QDateTime lastPassedInstant(const QDateTime &now, bool allDay)
{
    return allDay ? now.date().startOfDay(now.timeZone()).addMSecs(-1) : now;
}

} // namespace

bool Todo::isCompleted() const
{
    Q_D(const Todo);
    return d->mPercentComplete == 100 || status() == StatusCompleted || hasCompletedDate();
}

void Todo::setCompleted(bool completed)
{
    Q_D(Todo);
    {
        UpdateGroup group(this);
        if (completed) {
            d->setPercentComplete(100);
        } else {
            d->setPercentComplete(0);
            d->setCompleted(QDateTime());
        }
    }
    setStatus(completed ? StatusCompleted : StatusNone);
}

QDateTime Todo::completed() const
{
    Q_D(const Todo);
    return d->mCompleted.isValid() ? d->mCompleted : QDateTime();
}

// The whole completion, a move to the next occurrence included, is one
// change: observers hear of it before any field changes and see every new
// date once it is done.
void Todo::setCompleted(const QDateTime &completionDate)
{
    Q_D(Todo);
    UpdateGroup group(this);
    if (!moveToNextOccurrence()) {
        d->setPercentComplete(100);
        d->setCompleted(completionDate);
    }
    if (status() != StatusNone) {
        setStatus(StatusCompleted);
    }
}

bool Todo::hasCompletedDate() const
{
    return d_func()->mCompleted.isValid();
}

int Todo::percentComplete() const
{
    return d_func()->mPercentComplete;
}

void Todo::setPercentComplete(int percent)
{
    Q_D(Todo);
    {
        UpdateGroup group(this);
        d->setPercentComplete(qBound(0, percent, 100));
        if (percent >= 100) {
            return;
        }
        d->setCompleted(QDateTime());
    }
    if (status() == StatusCompleted) {
        setStatus(StatusNone);
    }
}

bool Todo::isOverdue() const
{
    const QDateTime due = dtDue(false);
    if (!due.isValid() || isCompleted()) {
        return false;
    }
    if (allDay()) {
        return due.date() < QDate::currentDate();
    }
    return due < QDateTime::currentDateTimeUtc();
}

bool Todo::isInProgress(bool first) const
{
    if (isOverdue()) {
        return false;
    }
    if (percentComplete() > 0) {
        return true;
    }
    if (!hasStartDate() || !hasDueDate()) {
        return false;
    }
    const QDateTime start = dtStart(first);
    const QDateTime due = dtDue(first);
    if (allDay()) {
        const QDate today = QDate::currentDate();
        return start.date() <= today && today < due.date();
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return start <= now && now < due;
}

bool Todo::isNotStarted(bool first) const
{
    if (percentComplete() > 0 || !hasStartDate()) {
        return false;
    }
    const QDateTime start = dtStart(first);
    if (allDay()) {
        return start.date() < QDate::currentDate();
    }
    return start < QDateTime::currentDateTimeUtc();
}

bool Todo::isOpenEnded() const
{
    return !hasDueDate() && !isCompleted();
}

// A recurring to-do moves on to the first occurrence after the current one
// that lies ahead, if the recurrence has one. The occurrences that have
// passed cannot qualify, so they are skipped with one query instead of being
// walked one by one (a frequent rule started long ago has millions).
bool Todo::moveToNextOccurrence()
{
    Q_D(Todo);
    if (!recurs()) {
        return false;
    }
    const Recurrence *rule = recurrence();
    const bool endless = rule->duration() == -1;
    const QDateTime end = rule->endDateTime();
    QDateTime next = rule->getNextDateTime(dtStart());
    if (!next.isValid() || (!endless && !(end.isValid() && next <= end))) {
        return false;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc().toTimeZone(next.timeZone());
    const QDateTime passed = lastPassedInstant(now, allDay());
    if (next <= passed) {
        next = rule->getNextDateTime(passed);
    }
    for (int step = 0; step < MaxOccurrenceSteps; ++step) {
        if (recursAt(next) && liesAhead(next, now, allDay())) {
            d->setDtRecurrence(next);
            setCompleted(false);
            setRevision(revision() + 1);
            return true;
        }
        if (!next.isValid() || (!endless && next > end)) {
            return false;
        }
        next = rule->getNextDateTime(next);
    }
    return false;
}

} // namespace Tempora
