// Instants and wall-clock times of the rule's zone. QDateTime resolves every
// wall-clock time through QTimeZone, which costs far more than the calendar
// arithmetic of an expansion; between two transitions the offset is constant,
// so the spans between transitions are cached and wall-clock times well
// inside one are converted by adding or subtracting its offset. Times within
// two days of a transition are resolved by QDateTime itself, so that every
// result equals QDateTime's.

#include "time/recurrencerule_calendar_p.h"
#include "time/recurrencerule_zone_p.h"

#include <algorithm>
#include <limits>

namespace Tempora {

using namespace RecurrenceCalendar;
using namespace RuleEngine;

namespace {

// Wall-clock times this close to a span's edge are resolved by QDateTime:
// more than any difference between two offsets of a zone.
constexpr qint64 EdgeMargin = 2 * MSecsPerDay;
constexpr qint64 Unbounded = std::numeric_limits<qint64>::max() / 4;
constexpr size_t MaxCachedSpans = 512;

} // namespace

LocalZone::LocalZone(const QTimeZone &zone)
    : m_zone(zone)
{
    if (!zone.isValid()) {
        return;
    }
    if (!zone.hasTransitions()) {
        // UTC and fixed offsets; a zone with daylight time but no transition
        // data is left to QTimeZone.
        m_fixed = !zone.hasDaylightTime();
        m_reliable = m_fixed;
        m_fixedOffset = qint64(zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC))) * 1000;
        return;
    }
    m_reliable = true;
}

LocalZone::Span LocalZone::computeSpan(qint64 utc) const
{
    ++m_slowCalls;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(utc, Qt::UTC);
    Span span { utc, utc + 1, qint64(m_zone.offsetFromUtc(at)) * 1000 };
    const QTimeZone::OffsetData previous = m_zone.previousTransition(at.addMSecs(1));
    QTimeZone::OffsetData next = m_zone.nextTransition(at);
    if (!next.atUtc.isValid()) {
        // Qt finds no transition after the very instant of the last one in
        // its table, though rules follow; asking a moment later does.
        next = m_zone.nextTransition(at.addMSecs(1));
    }
    const qint64 begin = previous.atUtc.isValid() ? previous.atUtc.toMSecsSinceEpoch() : -Unbounded;
    const qint64 end = next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch() : Unbounded;
    const auto offsetAt = [this](qint64 instant) {
        return qint64(m_zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC))) * 1000;
    };
    // Qt's transitions and offsets disagree in some zones past the tables of
    // the zone files: the offset must be the same at both ends and between
    // (a span open to the future is sampled a year on).
    const qint64 lastInSpan = end != Unbounded ? end - 1 : utc + 400 * MSecsPerDay;
    const bool consistent = begin <= utc && utc < end
        && (!previous.atUtc.isValid() || qint64(previous.offsetFromUtc) * 1000 == span.offset)
        && (begin == -Unbounded || offsetAt(begin) == span.offset) && offsetAt(lastInSpan) == span.offset
        && offsetAt(utc + (lastInSpan - utc) / 2) == span.offset;
    if (consistent) {
        span.begin = begin;
        span.end = end;
    } else {
        // Transitions that disagree with the offsets: trust only QTimeZone from now on.
        m_reliable = false;
    }
    return span;
}

const LocalZone::Span &LocalZone::spanAt(qint64 utc) const
{
    if (m_lastSpan < m_spans.size()) {
        const Span &last = m_spans[m_lastSpan];
        if (last.begin <= utc && utc < last.end) {
            return last;
        }
    }
    auto found = std::upper_bound(
        m_spans.begin(), m_spans.end(), utc, [](qint64 value, const Span &span) { return value < span.begin; });
    if (found != m_spans.begin() && utc < (found - 1)->end) {
        m_lastSpan = size_t(found - 1 - m_spans.begin());
        return m_spans[m_lastSpan];
    }
    if (m_spans.size() >= MaxCachedSpans) {
        m_spans.clear();
    }
    const Span span = computeSpan(utc);
    found = std::upper_bound(m_spans.begin(), m_spans.end(), span.begin,
        [](qint64 value, const Span &other) { return value < other.begin; });
    const bool overlaps = (found != m_spans.end() && found->begin < span.end)
        || (found != m_spans.begin() && (found - 1)->end > span.begin);
    if (overlaps) {
        m_reliable = false;
    }
    found = m_spans.insert(found, span);
    m_lastSpan = size_t(found - m_spans.begin());
    return m_spans[m_lastSpan];
}

qint64 LocalZone::toLocal(qint64 utc) const
{
    if (m_fixed) {
        return utc + m_fixedOffset;
    }
    if (m_reliable) {
        return utc + spanAt(utc).offset;
    }
    ++m_slowCalls;
    return utc + qint64(m_zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utc, Qt::UTC))) * 1000;
}

bool LocalZone::slowResolve(qint64 local, qint64 *utc) const
{
    ++m_slowCalls;
    const QDateTime dateTime(dateOfLocal(local), timeOfLocal(local), m_zone);
    if (!dateTime.isValid()) {
        return false;
    }
    *utc = local - qint64(dateTime.offsetFromUtc()) * 1000;
    return true;
}

bool LocalZone::resolve(qint64 local, qint64 *utc) const
{
    if (m_fixed) {
        *utc = local - m_fixedOffset;
        return true;
    }
    if (m_reliable) {
        const Span &span = spanAt(local);
        const qint64 guess = local - span.offset;
        if (guess >= span.begin + EdgeMargin && guess < span.end - EdgeMargin) {
            *utc = guess;
            return true;
        }
        const Span &other = spanAt(guess);
        const qint64 second = local - other.offset;
        if (second >= other.begin + EdgeMargin && second < other.end - EdgeMargin) {
            *utc = second;
            return true;
        }
    }
    return m_zone.isValid() && slowResolve(local, utc);
}

int LocalZone::instants(qint64 local, qint64 result[2]) const
{
    qint64 utc = 0;
    if (m_fixed) {
        result[0] = local - m_fixedOffset;
        return 1;
    }
    if (!m_zone.isValid()) {
        return 0;
    }
    if (m_reliable) {
        const Span &span = spanAt(local);
        const qint64 guess = local - span.offset;
        if (guess >= span.begin + EdgeMargin && guess < span.end - EdgeMargin) {
            result[0] = guess;
            return 1;
        }
        // Near a transition: try the offset of every span that can hold an
        // instant within a day of the wall-clock time.
        int count = 0;
        qint64 at = local - EdgeMargin;
        while (at < local + EdgeMargin && count < 2) {
            const Span &candidate = spanAt(at);
            if (!m_reliable) {
                break;
            }
            const qint64 instant = local - candidate.offset;
            if (instant >= candidate.begin && instant < candidate.end && (count == 0 || result[count - 1] != instant)) {
                result[count++] = instant;
            }
            at = candidate.end;
        }
        if (m_reliable) {
            std::sort(result, result + count);
            return count;
        }
    }
    if (!slowResolve(local, &utc)) {
        return 0;
    }
    result[0] = utc;
    return 1;
}

qint64 LocalZone::firstInstantAtOrAfter(qint64 local) const
{
    qint64 found[2];
    if (instants(local, found) > 0) {
        return found[0];
    }
    // A skipped wall-clock time: the transition that skips it, the first
    // instant whose wall-clock time is later.
    if (m_reliable && !m_fixed) {
        qint64 at = local - EdgeMargin;
        while (at < local + EdgeMargin) {
            const Span &span = spanAt(at);
            if (!m_reliable) {
                break;
            }
            if (span.begin + span.offset > local && span.begin > -Unbounded) {
                return span.begin;
            }
            at = span.end;
        }
    }
    // Without cached spans: the first whole minute after the gap.
    for (int minutes = 1; minutes <= 48 * 60; ++minutes) {
        qint64 utc = 0;
        if (resolve(local + minutes * MSecsPerMinute, &utc)) {
            return utc;
        }
    }
    return local - m_fixedOffset;
}

qint64 LocalZone::resolveForward(qint64 local) const
{
    qint64 utc = 0;
    if (resolve(local, &utc)) {
        return utc;
    }
    const qint64 transition = firstInstantAtOrAfter(local);
    const qint64 offsetBefore = toLocal(transition - 1) - (transition - 1);
    return local - offsetBefore;
}

bool LocalZone::skippedLocal(qint64 utc, qint64 *local) const
{
    if (m_fixed || !m_zone.isValid()) {
        return false;
    }
    // The transition at or before utc, within a day.
    const QTimeZone::OffsetData previous = m_zone.previousTransition(QDateTime::fromMSecsSinceEpoch(utc + 1, Qt::UTC));
    if (!previous.atUtc.isValid()) {
        return false;
    }
    const qint64 transition = previous.atUtc.toMSecsSinceEpoch();
    const qint64 after = toLocal(transition) - transition;
    const qint64 before = toLocal(transition - 1) - (transition - 1);
    if (after <= before || utc - transition >= after - before) {
        return false;
    }
    *local = utc + before;
    return true;
}

QDateTime LocalZone::dateTime(const Occurrence &occurrence) const
{
    const QDateTime dateTime(dateOfLocal(occurrence.local), timeOfLocal(occurrence.local), m_zone);
    if (dateTime.isValid() && occurrence.local - qint64(dateTime.offsetFromUtc()) * 1000 == occurrence.utc) {
        return dateTime;
    }
    // The later of two instants that show the same wall-clock time.
    return QDateTime::fromMSecsSinceEpoch(occurrence.utc, m_zone);
}

bool LocalZone::occurrenceOf(const QDateTime &dateTime, Occurrence *occurrence) const
{
    if (!dateTime.isValid() || !m_zone.isValid()) {
        return false;
    }
    if (dateTime.timeSpec() == Qt::TimeZone) {
        // QDateTime keeps the offset it resolved its wall-clock time with;
        // toMSecsSinceEpoch would resolve it through the zone once more.
        occurrence->utc = localMSecs(dateTime.date(), dateTime.time()) - qint64(dateTime.offsetFromUtc()) * 1000;
    } else {
        occurrence->utc = dateTime.toMSecsSinceEpoch();
    }
    occurrence->local = toLocal(occurrence->utc);
    return true;
}

} // namespace Tempora
