#ifndef TEMPORA_RECURRENCE_P_H
#define TEMPORA_RECURRENCE_P_H

#include <tempora/recurrence.h>

#include <QHash>

#include <algorithm>

namespace Tempora {

// The value of cachedLegacyType while the legacy type is not computed.
constexpr ushort LegacyTypeNotComputed = 255;

class RecurrencePrivate
{
public:
    // Copies everything but the rules and the observers.
    void copyValuesFrom(const RecurrencePrivate &other)
    {
        rDateTimes = other.rDateTimes;
        rdatePeriods = other.rdatePeriods;
        rDates = other.rDates;
        exDateTimes = other.exDateTimes;
        exDates = other.exDates;
        start = other.start;
        cachedLegacyType = other.cachedLegacyType;
        allDay = other.allDay;
        recurReadOnly = other.recurReadOnly;
    }

    // Appends a copy of each of other's rules, recurrence rules first, each
    // copy observed by observer (the owning recurrence).
    void copyRulesFrom(const RecurrencePrivate &other, RecurrenceRule::RuleObserver *observer);
    // Forgets the legacy type and tells the observers of owner.
    void updated(Recurrence *owner);
    bool adoptRule(Recurrence *owner, QList<RecurrenceRule *> &rules, RecurrenceRule *rule);
    bool releaseRule(Recurrence *owner, QList<RecurrenceRule *> &rules, RecurrenceRule *rule);

    // ---- Queries (recurrence_queries.cpp)
    bool isExcluded(const QDateTime &candidate) const;
    QDateTime nextCandidate(const QDateTime &ref) const;
    QDateTime previousCandidate(const QDateTime &ref) const;

    // The expansion work all rules have done so far.
    qint64 rulesWork() const;

    QList<RecurrenceRule *> exRules;
    QList<RecurrenceRule *> rRules;
    QList<QDateTime> rDateTimes;
    QHash<QDateTime, Period> rdatePeriods;
    QList<QDate> rDates;
    QList<QDateTime> exDateTimes;
    QList<QDate> exDates;
    QDateTime start;
    QList<Recurrence::RecurrenceObserver *> observers;
    mutable ushort cachedLegacyType = LegacyTypeNotComputed;
    bool allDay = false;
    bool recurReadOnly = false;
};

namespace RecurrenceLists {

// Sorts ascending and drops duplicates; date-times compare as instants, so two
// at the same instant in different zones are duplicates (the first is kept).
template<typename T> void sortUnique(QList<T> &list)
{
    std::stable_sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

// Date-times in a named zone are costly to compare (each comparison converts
// both to UTC), so they are sorted by instants computed once.
void sortUnique(QList<QDateTime> &list);

template<typename T> QList<T> sortedUnique(QList<T> list)
{
    sortUnique(list);
    return list;
}

// Inserts value at its ordered place unless an equal value is present.
template<typename T> void insertSorted(QList<T> &list, const T &value)
{
    const auto position = std::lower_bound(list.begin(), list.end(), value);
    if (position == list.end() || !(*position == value)) {
        list.insert(position, value);
    }
}

// Whether the sorted list holds a value equal to value.
template<typename T> bool containsSorted(const QList<T> &list, const T &value)
{
    return std::binary_search(list.begin(), list.end(), value);
}

} // namespace RecurrenceLists

// Reads a date-time in Qt's own QDateTime stream encoding (the encoding of the
// period table's keys), building zones only from ids the system knows.
QDateTime readQtDateTime(QDataStream &in);

} // namespace Tempora

#endif
