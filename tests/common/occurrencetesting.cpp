/*
 * Writes occurrences as single lines of text, so that a failed comparison shows the summary and
 * times directly. entries() builds its lines with the same entry() that tests use for their
 * expected ones.
 */
#include "common/occurrencetesting.h"

namespace OccurrenceTesting {

QString text(const QDateTime &dateTime)
{
    // For example, 10:00 in Berlin on 4 March 2024 becomes "2024-03-04T10:00:00+01:00".
    return dateTime.isValid() ? dateTime.toOffsetFromUtc(dateTime.offsetFromUtc()).toString(Qt::ISODate)
                              : QStringLiteral("-");
}

QString entry(const QString &summary, const QDateTime &recurrenceId, const QDateTime &start, const QDateTime &end)
{
    return summary + QLatin1Char(' ') + text(recurrenceId) + QLatin1Char(' ') + text(start) + QLatin1Char(' ')
        + text(end);
}

QStringList entries(Tempora::OccurrenceIterator &iterator)
{
    QStringList result;
    // This uses the iterator up: a second call on it returns an empty list.
    while (iterator.hasNext()) {
        iterator.next();
        result << entry(iterator.incidence()->summary(), iterator.recurrenceId(), iterator.occurrenceStartDate(),
            iterator.occurrenceEndDate());
    }
    return result;
}

QSharedPointer<Tempora::Event> timed(const QString &summary, const QDateTime &start, const QDateTime &end)
{
    QSharedPointer<Tempora::Event> event(new Tempora::Event);
    event->setSummary(summary);
    event->setDtStart(start);
    event->setDtEnd(end);
    return event;
}

} // namespace OccurrenceTesting
