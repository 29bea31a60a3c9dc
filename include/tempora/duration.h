#ifndef TEMPORA_DURATION_H
#define TEMPORA_DURATION_H

#include <tempora/tempora_export.h>

#include <QDataStream>
#include <QDateTime>
#include <QMetaType>

namespace Tempora {

/**
 * A signed length of time counted either in seconds or in whole days. One
 * day and 86400 seconds are different values: a day-counted duration moves a
 * date-time by calendar days, keeping its clock time across DST changes.
 * Arithmetic saturates at the 32-bit range instead of overflowing. A plain
 * value: copying it copies an int and a flag.
 */
class TEMPORA_EXPORT Duration
{
public:
    enum Type {
        Seconds = 0,
        Days = 1,
    };

    Duration();
    Duration(const QDateTime &start, const QDateTime &end);
    Duration(const QDateTime &start, const QDateTime &end, Type type);
    Duration(int value, Type type);

    explicit operator bool() const;
    bool isNull() const;

    bool operator==(const Duration &other) const;
    bool operator!=(const Duration &other) const { return !operator==(other); }
    bool operator<(const Duration &other) const;

    Duration &operator+=(const Duration &other);
    Duration &operator-=(const Duration &other);
    Duration operator-() const;
    Duration &operator*=(int value);
    // Division by 0 leaves the duration unchanged.
    Duration &operator/=(int value);

    QDateTime end(const QDateTime &start) const;
    Type type() const;
    bool isDaily() const;
    int asSeconds() const;
    int asDays() const;
    int value() const;

private:
    // Stored inline: a duration is a number and a unit, copied freely.
    int m_value = 0;
    bool m_daily = false;

    friend TEMPORA_EXPORT QDataStream &operator<<(QDataStream &out, const Duration &duration);
    friend TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, Duration &duration);
};

TEMPORA_EXPORT QDataStream &operator<<(QDataStream &out, const Duration &duration);
TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, Duration &duration);

} // namespace Tempora

Q_DECLARE_TYPEINFO(Tempora::Duration, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(Tempora::Duration)

#endif
