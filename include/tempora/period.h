#ifndef TEMPORA_PERIOD_H
#define TEMPORA_PERIOD_H

#include <tempora/duration.h>
#include <tempora/tempora_export.h>

#include <QDataStream>
#include <QDateTime>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QTimeZone>

namespace Tempora {

class PeriodPrivate;

/**
 * A span of time given by its start and end, or by its start and a duration
 * (the end is then computed once, at construction). An end before the start
 * is kept as given. Implicitly shared: copies share the data until one of
 * them changes.
 */
class TEMPORA_EXPORT Period
{
public:
    Period();
    Period(const QDateTime &start, const QDateTime &end);
    Period(const QDateTime &start, const Duration &duration);
    Period(const Period &other);
    ~Period();

    Period &operator=(const Period &other);
    Period(Period &&other) noexcept;
    Period &operator=(Period &&other) noexcept;
    void swap(Period &other) noexcept { d.swap(other.d); }

    bool operator<(const Period &other) const;
    bool operator==(const Period &other) const;
    bool operator!=(const Period &other) const { return !operator==(other); }

    bool isValid() const;
    QDateTime start() const;
    QDateTime end() const;
    bool hasDuration() const;
    Duration duration() const;
    Duration duration(Duration::Type type) const;

    // Keeps the clock time seen in oldZone and relabels it with newZone.
    void shiftTimes(const QTimeZone &oldZone, const QTimeZone &newZone);

private:
    QSharedDataPointer<PeriodPrivate> d;

    friend TEMPORA_EXPORT QDataStream &operator<<(QDataStream &out, const Period &period);
    friend TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, Period &period);
};

TEMPORA_EXPORT QDataStream &operator<<(QDataStream &out, const Period &period);
TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, Period &period);

// Agrees with operator==: periods that compare equal hash equally.
TEMPORA_EXPORT uint qHash(const Period &period, uint seed = 0);

/**
 * Strict identity of two date-times: the same instant, the same time
 * time spec and the same zone. The same instant in two zones, or UTC
 * against a zero offset, is not identical.
 */
TEMPORA_EXPORT bool identical(QDateTime a, QDateTime b);

} // namespace Tempora

Q_DECLARE_SHARED(Tempora::Period)
Q_DECLARE_METATYPE(Tempora::Period)

#endif
