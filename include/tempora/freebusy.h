#ifndef TEMPORA_FREEBUSY_H
#define TEMPORA_FREEBUSY_H

#include <tempora/event.h>
#include <tempora/freebusyperiod.h>
#include <tempora/incidencebase.h>
#include <tempora/period.h>
#include <tempora/tempora_export.h>

#include <QDataStream>
#include <QDateTime>
#include <QLatin1String>
#include <QMetaType>
#include <QSharedPointer>
#include <QTimeZone>
#include <QVector>

namespace Tempora {

class FreeBusyPrivate;

/**
 * A free/busy record: the busy periods of someone between a start and an end.
 * It shares the common base of incidences (uid, organizer, attendees, start,
 * custom properties, change protocol) but is not an incidence and is never
 * stored in a calendar.
 *
 * The start is kept in UTC. The busy periods are kept sorted by start, except
 * as given to the constructor that takes free/busy periods. Adding periods
 * and computing them from events bypass the change protocol: no observer is
 * told and no field is marked dirty.
 */
class TEMPORA_EXPORT FreeBusy : public IncidenceBase
{
public:
    FreeBusy();
    FreeBusy(const FreeBusy &other);
    FreeBusy(const QDateTime &start, const QDateTime &end);
    /**
     * The busy periods of the opaque events between start and end: every
     * occurrence that overlaps the range once, clipped to the range. All-day
     * events are busy from 00:00 of their first day to 23:59:59.999 of their
     * last.
     */
    FreeBusy(const Event::List &events, const QDateTime &start, const QDateTime &end);
    /** The periods are added (and sorted) as unspecified periods. */
    explicit FreeBusy(const QVector<Period> &busyPeriods);
    /** The periods are kept in the given order until the next add or sortList(). */
    explicit FreeBusy(const FreeBusyPeriod::List &busyPeriods);
    ~FreeBusy() override;

    /** The base assignment: observers hear one change, the dirty set becomes {FieldUnknown}. */
    FreeBusy &operator=(const FreeBusy &other);

    IncidenceType type() const override;
    QByteArray typeStr() const override;

    /** Stores the start converted to UTC. */
    void setDtStart(const QDateTime &start) override;

    virtual QDateTime dtEnd() const;
    /** Stores the end as given; not refused on a read-only record. */
    void setDtEnd(const QDateTime &end);

    /** The spans of the busy periods, in order. */
    QVector<Period> busyPeriods() const;
    FreeBusyPeriod::List fullBusyPeriods() const;

    void addPeriods(const QVector<Period> &list);
    void addPeriods(const FreeBusyPeriod::List &list);
    void addPeriod(const QDateTime &start, const QDateTime &end);
    void addPeriod(const QDateTime &start, const Duration &duration);
    void sortList();

    /**
     * Widens the range to cover other's and adds its busy periods as
     * unspecified periods (their summaries and kinds are not carried over).
     * A null record is ignored.
     */
    void merge(const QSharedPointer<FreeBusy> &other);

    /** Shifts the start, the end and every busy period; invalid or equal zones change nothing. */
    void shiftTimes(const QTimeZone &oldZone, const QTimeZone &newZone) override;

    /** A free/busy record answers every role with an invalid date-time. */
    QDateTime dateTime(DateTimeRole role) const override;
    /** Does nothing. */
    void setDateTime(const QDateTime &dateTime, DateTimeRole role) override;

    QLatin1String mimeType() const override;
    static QLatin1String freeBusyMimeType();

    bool accept(Visitor &v, const QSharedPointer<IncidenceBase> &self) override;

protected:
    /** The base fields, identical ends and pairwise equal periods (their spans only). */
    bool equals(const IncidenceBase &other) const override;
    IncidenceBase &assign(const IncidenceBase &other) override;
    void virtual_hook(VirtualHook id, void *data) override;

private:
    Q_DECLARE_PRIVATE(FreeBusy)
};

/**
 * A free/busy record streams as one string, its iTIP PUBLISH text: a
 * VCALENDAR with one VFREEBUSY stamped at the time of writing. A null record
 * writes an empty string, which reads back as null.
 */
TEMPORA_EXPORT QDataStream &operator<<(QDataStream &out, const QSharedPointer<FreeBusy> &freeBusy);
/** Replaces the pointer with the record the text holds; null (with debug messages) when it holds none. */
TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, QSharedPointer<FreeBusy> &freeBusy);

} // namespace Tempora

Q_DECLARE_METATYPE(QSharedPointer<Tempora::FreeBusy>)

#endif
