#ifndef TEMPORA_RECURRENCERULE_ZONE_P_H
#define TEMPORA_RECURRENCERULE_ZONE_P_H

#include <QDateTime>
#include <QTimeZone>

#include <vector>

namespace Tempora {

namespace RuleEngine {

// An instant and its wall-clock time in the rule's zone.
struct Occurrence
{
    qint64 utc;
    qint64 local;
};

/**
 * Conversions between instants and wall-clock times of one zone, with the
 * results QDateTime gives, but cheap where the offset is known: the spans of
 * constant offset between two transitions are cached, and only wall-clock
 * times near a transition are resolved through QTimeZone.
 */
class LocalZone
{
public:
    LocalZone() = default;
    explicit LocalZone(const QTimeZone &zone);

    const QTimeZone &zone() const { return m_zone; }
    bool isValid() const { return m_zone.isValid(); }

    qint64 toLocal(qint64 utc) const;
    // The instant of QDateTime(date, time, zone) for this wall-clock time;
    // false when QDateTime makes it invalid (a time skipped by a transition).
    bool resolve(qint64 local, qint64 *utc) const;
    // Every instant that shows this wall-clock time, ascending: 0 in a gap,
    // 2 in a repeated hour. Returns the count.
    int instants(qint64 local, qint64 result[2]) const;
    // The first instant whose wall-clock time is local or later.
    qint64 firstInstantAtOrAfter(qint64 local) const;
    // As resolve, but a wall-clock time skipped by a transition is read with
    // the offset in effect before it (02:30 in a gap from 02:00 to 03:00
    // becomes 03:30), as iCalendar reads such times.
    qint64 resolveForward(qint64 local) const;
    // How many conversions so far went through QTimeZone, each costing
    // thousands of times a cached one.
    qint64 slowCalls() const { return m_slowCalls; }
    // For an instant just after a transition that skips wall-clock times:
    // the skipped wall-clock time that resolveForward maps to it.
    bool skippedLocal(qint64 utc, qint64 *local) const;
    // The occurrence as a date-time in the zone.
    QDateTime dateTime(const Occurrence &occurrence) const;
    // The instant and wall-clock time of dateTime; false when it is invalid.
    bool occurrenceOf(const QDateTime &dateTime, Occurrence *occurrence) const;

private:
    struct Span
    {
        qint64 begin; // first instant, UTC milliseconds
        qint64 end; // first instant after the span
        qint64 offset; // milliseconds
    };

    const Span &spanAt(qint64 utc) const;
    Span computeSpan(qint64 utc) const;
    bool slowResolve(qint64 local, qint64 *utc) const;

    QTimeZone m_zone;
    // Without transitions the offset is m_fixedOffset everywhere.
    bool m_fixed = false;
    // False when the zone's transitions disagree with its offsets: every
    // conversion then goes through QTimeZone.
    mutable bool m_reliable = false;
    qint64 m_fixedOffset = 0;
    mutable std::vector<Span> m_spans;
    mutable size_t m_lastSpan = 0;
    mutable qint64 m_slowCalls = 0;
};

} // namespace RuleEngine

} // namespace Tempora

#endif
