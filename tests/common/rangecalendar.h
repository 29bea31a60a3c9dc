#ifndef TEMPORA_TESTS_RANGECALENDAR_H
#define TEMPORA_TESTS_RANGECALENDAR_H

#include "common/testcalendar.h"

// A test calendar whose date-range queries select the way a calendar with a
// date index does: every recurring event or to-do (its occurrences are the
// caller's business), every other event whose days overlap the range and
// every other to-do whose due (else start) lies within it.
class RangeCalendar : public TestCalendar
{
public:
    using TestCalendar::rawEvents;
    using TestCalendar::rawTodos;
    using TestCalendar::TestCalendar;

    Tempora::Event::List rawEvents(const QDate &start, const QDate &end, const QTimeZone &zone = QTimeZone(),
        bool inclusive = false) const override;
    Tempora::Todo::List rawTodos(const QDate &start, const QDate &end, const QTimeZone &zone = QTimeZone(),
        bool inclusive = false) const override;
};

#endif
