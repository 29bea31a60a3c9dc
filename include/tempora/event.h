#ifndef TEMPORA_EVENT_H
#define TEMPORA_EVENT_H

#include <tempora/incidence.h>
#include <tempora/tempora_export.h>

#include <QDate>
#include <QDateTime>
#include <QSharedPointer>
#include <QTimeZone>
#include <QVector>

namespace Tempora {

class EventPrivate;

/**
 * An event (VEVENT): an incidence with an end, a transparency for free/busy
 * purposes and a cached answer to whether it spans several days.
 *
 * The end comes from one of three sources, chosen in this order by dtEnd():
 * the stored end, the duration (when the has-duration flag is set), the start.
 * setDtEnd() with a valid value clears the has-duration flag; setDtEnd() with
 * an invalid value and setDuration() set it.
 *
 * isMultiDay() without a zone caches its answer, also from const calls, so an
 * event is used from one thread at a time. Every change of the start, end,
 * duration, all-day flag or zones empties that cache before observers hear
 * that the change is done.
 */
class TEMPORA_EXPORT Event : public Incidence
{
    Q_GADGET
    Q_PROPERTY(QDateTime dtEnd READ dtEnd WRITE setDtEnd)
    Q_PROPERTY(Tempora::Event::Transparency transparency READ transparency WRITE setTransparency)

public:
    // Whether the event blocks time in free/busy lists.
    enum Transparency {
        Opaque = 0,
        Transparent = 1,
    };
    Q_ENUM(Transparency)

    typedef QVector<QSharedPointer<Event>> List;

    /** A new event: fresh uid, stamps now, no end, opaque. */
    Event();
    /** A copy with every field, the multi-day cache included. */
    Event(const Event &other);
    /** An event with the incidence fields of any incidence; no end, opaque. */
    explicit Event(const Incidence &other);
    ~Event() override;

    /** The whole assignment, bracketed as one change. */
    Event &operator=(const Event &other);

    /** Calls the visitor's event overload with self. */
    bool accept(Visitor &v, const QSharedPointer<IncidenceBase> &self) override;

    /** TypeEvent. */
    IncidenceType type() const override;
    /** "Event". */
    QByteArray typeStr() const override;
    Event *clone() const override;

    /** Also empties the multi-day cache. */
    void setDtStart(const QDateTime &dtStart) override;

    /**
     * Stores the end; an invalid end hands the end over to the duration (the
     * has-duration flag is set exactly when the end is invalid). Nothing on a
     * read-only event, or when neither the end nor that flag would change.
     */
    void setDtEnd(const QDateTime &dtEnd);
    /**
     * The stored end when valid; else the duration's end from the start (for
     * an all-day event one day less, never before the start); else the start.
     */
    virtual QDateTime dtEnd() const;
    /** The date of the last day the event covers, in the start's zone. */
    QDate dateEnd() const;
    /** Whether a valid end is stored. */
    bool hasEndDate() const;

    /** Clears the stored end, then stores the duration. */
    void setDuration(const Duration &duration) override;
    /** Also marks the end dirty; nothing on a read-only event. */
    void setAllDay(bool allDay) override;
    /** Shifts the start, the recurrence, the alarms and the end as one change. */
    void shiftTimes(const QTimeZone &oldZone, const QTimeZone &newZone) override;

    /**
     * Whether the event covers more than one day: its start is before its end
     * and their dates differ, where a timed end at midnight belongs to the day
     * before (an all-day end is the last day covered). With an invalid zone
     * the dates are taken as stored and the answer is cached; otherwise both
     * ends are converted to zone first.
     */
    bool isMultiDay(const QTimeZone &zone = QTimeZone()) const;

    /** Nothing on a read-only event; notifies even when unchanged. */
    void setTransparency(Transparency transparency);
    Transparency transparency() const;

    QDateTime dateTime(DateTimeRole role) const override;
    /** RoleEnd sets the end; RoleMove moves the event keeping its length (an hour when below a second). */
    void setDateTime(const QDateTime &dateTime, DateTimeRole role) override;

    QLatin1String mimeType() const override;
    /** "application/x-vnd.pelagon.calendar.event". */
    static QLatin1String eventMimeType();
    /** "view-calendar-day". */
    QLatin1String iconName(const QDateTime &recurrenceId = QDateTime()) const override;
    /** True. */
    bool supportsGroupwareCommunication() const override;

protected:
    bool equals(const IncidenceBase &other) const override;
    IncidenceBase &assign(const IncidenceBase &other) override;
    void serialize(QDataStream &out) const override;
    void deserialize(QDataStream &in) override;
    void virtual_hook(VirtualHook id, void *data) override;

private:
    Q_DECLARE_PRIVATE(Event)
};

} // namespace Tempora

#endif
