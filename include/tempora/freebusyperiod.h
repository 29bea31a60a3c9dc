#ifndef TEMPORA_FREEBUSYPERIOD_H
#define TEMPORA_FREEBUSYPERIOD_H

#include <tempora/duration.h>
#include <tempora/period.h>
#include <tempora/tempora_export.h>

#include <QDataStream>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVector>

namespace Tempora {

class FreeBusyPeriodPrivate;

/**
 * One period of a free/busy record: a span of time with an optional summary,
 * location and kind. Periods compare by their span alone (Period's equality);
 * summary, location and kind take no part.
 */
class TEMPORA_EXPORT FreeBusyPeriod : public Period
{
public:
    // The FBTYPE values; Unspecified means no value and is the default.
    enum FreeBusyType {
        Free = 0,
        Busy = 1,
        BusyUnavailable = 2,
        BusyTentative = 3,
        Unspecified = 4,
    };

    typedef QVector<FreeBusyPeriod> List;

    FreeBusyPeriod();
    FreeBusyPeriod(const QDateTime &start, const QDateTime &end);
    FreeBusyPeriod(const QDateTime &start, const Duration &duration);
    FreeBusyPeriod(const Period &period);
    FreeBusyPeriod(const FreeBusyPeriod &other);
    ~FreeBusyPeriod();

    FreeBusyPeriod &operator=(const FreeBusyPeriod &other);

    QString summary() const;
    void setSummary(const QString &summary);
    QString location() const;
    void setLocation(const QString &location);
    FreeBusyType type() const;
    void setType(FreeBusyType type);

private:
    FreeBusyPeriodPrivate *const d;

    friend TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, FreeBusyPeriod &period);
};

// The period part in Period's stream form, then summary, location and type (qint32).
TEMPORA_EXPORT QDataStream &operator<<(QDataStream &out, const FreeBusyPeriod &period);
// A damaged image leaves the period as it was; an unknown type reads as Unspecified.
TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, FreeBusyPeriod &period);

} // namespace Tempora

Q_DECLARE_METATYPE(Tempora::FreeBusyPeriod)

#endif
