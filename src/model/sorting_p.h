#ifndef TEMPORA_SORTING_P_H
#define TEMPORA_SORTING_P_H

#include <QDateTime>
#include <QVector>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace Tempora {

// Bits of the relation of a first date-time value to a second one, each value
// being a point (timed) or the interval from its date-time to 23:59:59.999 of
// its date (all-day).
enum DateTimeRelation {
    RelationBeforeStart = 1, // part of the first lies before the second's start
    RelationAtStart = 2, // the first covers the second's start
    RelationInside = 4, // the first covers part of the inside of the second
    RelationAtEnd = 8, // the first covers the second's end
    RelationAfterEnd = 16, // part of the first lies after the second's end
    RelationEqual = RelationAtStart | RelationInside | RelationAtEnd,
};

// Where (dateTime1, allDay1) lies against (dateTime2, allDay2), as a set of
// DateTimeRelation bits.
int compareDateTimes(const QDateTime &dateTime1, bool allDay1, const QDateTime &dateTime2, bool allDay2);

/**
 * Sorts a list stably with a merge sort that only ever compares and moves
 * elements inside the list and a buffer of the same size, and always does
 * the same number of passes. Unlike std::sort (and strictly, std::stable_sort)
 * it stays well defined for comparators that are not strict weak orderings,
 * even ones that answer inconsistently: the result is then some permutation
 * of the list.
 */
template<typename T, typename LessThan> void stableSort(QVector<T> &list, LessThan lessThan)
{
    const std::size_t size = static_cast<std::size_t>(list.size());
    if (size < 2) {
        return;
    }
    QVector<T> buffer(list.size());
    T *from = list.data();
    T *to = buffer.data();
    for (std::size_t width = 1; width < size; width *= 2) {
        for (std::size_t low = 0; low < size; low += 2 * width) {
            const std::size_t middle = std::min(low + width, size);
            const std::size_t high = std::min(middle + width, size);
            std::size_t left = low;
            std::size_t right = middle;
            std::size_t out = low;
            while (left < middle && right < high) {
                // Take from the right run only when strictly less: equal
                // elements keep their order.
                if (lessThan(from[right], from[left])) {
                    to[out++] = std::move(from[right++]);
                } else {
                    to[out++] = std::move(from[left++]);
                }
            }
            while (left < middle) {
                to[out++] = std::move(from[left++]);
            }
            while (right < high) {
                to[out++] = std::move(from[right++]);
            }
        }
        std::swap(from, to);
    }
    if (from != list.data()) {
        std::move(from, from + size, list.data());
    }
}

} // namespace Tempora

#endif
