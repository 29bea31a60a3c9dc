#ifndef TEMPORA_TESTS_OCCURRENCETESTING_H
#define TEMPORA_TESTS_OCCURRENCETESTING_H

#include <tempora/event.h>
#include <tempora/occurrenceiterator.h>

#include <QDateTime>
#include <QSharedPointer>
#include <QStringList>

// Builders and texts shared by the occurrence iterator's tests.
namespace OccurrenceTesting {

// A date-time as its offset from UTC shows it, so that both the instant and
// the zone's offset are compared; "-" for an invalid one.
QString text(const QDateTime &dateTime);

// "summary recurrenceId start end", each date-time as text() writes it.
QString entry(const QString &summary, const QDateTime &recurrenceId, const QDateTime &start, const QDateTime &end);

// The entries of everything the iterator has left, in its order.
QStringList entries(Tempora::OccurrenceIterator &iterator);

// A timed event from start to end.
QSharedPointer<Tempora::Event> timed(const QString &summary, const QDateTime &start, const QDateTime &end);

} // namespace OccurrenceTesting

#endif
