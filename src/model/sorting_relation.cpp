#include "model/sorting_p.h"

#include <QTime>

namespace Tempora {

namespace {

// The last moment of an all-day value's date, in the value's own time
// time spec (local time, UTC, offset or zone); a timed value ends where it
// starts.
QDateTime endOf(const QDateTime &dateTime, bool allDay)
{
    if (!allDay) {
        return dateTime;
    }
    QDateTime end = dateTime;
    end.setTime(QTime(23, 59, 59, 999));
    return end;
}

int relationFromSameStart(bool allDay1, const QDateTime &end1, const QDateTime &end2)
{
    if (!allDay1) {
        return RelationAtStart;
    }
    if (end1 == end2) {
        return RelationEqual;
    }
    return end1 < end2 ? RelationAtStart | RelationInside
                       : RelationAtStart | RelationInside | RelationAtEnd | RelationAfterEnd;
}

int relationFromEarlierStart(const QDateTime &start2, const QDateTime &end1, const QDateTime &end2)
{
    if (end1 < start2) {
        return RelationBeforeStart;
    }
    if (end1 == end2) {
        return RelationBeforeStart | RelationEqual;
    }
    if (end1 == start2) {
        return RelationBeforeStart | RelationAtStart;
    }
    if (end1 < end2) {
        return RelationBeforeStart | RelationAtStart | RelationInside;
    }
    return RelationBeforeStart | RelationEqual | RelationAfterEnd;
}

int relationFromLaterStart(const QDateTime &start1, const QDateTime &end1, const QDateTime &end2)
{
    if (end2 < start1) {
        return RelationAfterEnd;
    }
    if (start1 == end2) {
        return end1 == end2 ? RelationAtEnd : RelationAtEnd | RelationAfterEnd;
    }
    if (end1 == end2) {
        return RelationInside | RelationAtEnd;
    }
    return end1 < end2 ? RelationInside : RelationInside | RelationAtEnd | RelationAfterEnd;
}

} // namespace

// QDateTime compares instants whatever the time specs, so the values
// need no conversion to a common time spec; each all-day end is taken
// from the value in its own time spec.
int compareDateTimes(const QDateTime &dateTime1, bool allDay1, const QDateTime &dateTime2, bool allDay2)
{
    if (!allDay1 && !allDay2) {
        if (dateTime1 == dateTime2) {
            return RelationEqual;
        }
        return dateTime1 < dateTime2 ? RelationBeforeStart : RelationAfterEnd;
    }
    const QDateTime end1 = endOf(dateTime1, allDay1);
    const QDateTime end2 = endOf(dateTime2, allDay2);
    if (dateTime1 == dateTime2) {
        return relationFromSameStart(allDay1, end1, end2);
    }
    if (dateTime1 < dateTime2) {
        return relationFromEarlierStart(dateTime2, end1, end2);
    }
    return relationFromLaterStart(dateTime1, end1, end2);
}

} // namespace Tempora
