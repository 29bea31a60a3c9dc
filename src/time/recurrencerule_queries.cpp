// The public queries of a rule.

#include "time/recurrencerule_p.h"

namespace Tempora {

QDateTime RecurrenceRule::endDt(bool *result) const
{
    if (result) {
        *result = false;
    }
    if (d->period == PeriodNone || d->duration < 0) {
        return QDateTime();
    }
    if (d->duration == 0) {
        if (result) {
            *result = true;
        }
        return d->dateEnd;
    }
    return QDateTime();
}

QList<QDateTime> RecurrenceRule::timesInInterval(const QDateTime &, const QDateTime &) const
{
    return {};
}

QList<QTime> RecurrenceRule::recurTimesOn(const QDate &, const QTimeZone &) const
{
    return {};
}

bool RecurrenceRule::recursOn(const QDate &, const QTimeZone &) const
{
    return false;
}

bool RecurrenceRule::recursAt(const QDateTime &) const
{
    return false;
}

QDateTime RecurrenceRule::getNextDate(const QDateTime &) const
{
    return {};
}

QDateTime RecurrenceRule::getPreviousDate(const QDateTime &) const
{
    return {};
}

int RecurrenceRule::durationTo(const QDateTime &) const
{
    return 0;
}

int RecurrenceRule::durationTo(const QDate &) const
{
    return 0;
}

bool RecurrenceRule::dateMatchesRules(const QDateTime &) const
{
    return false;
}

} // namespace Tempora
