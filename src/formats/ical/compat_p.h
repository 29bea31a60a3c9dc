#ifndef TEMPORA_COMPAT_P_H
#define TEMPORA_COMPAT_P_H

#include <QDate>
#include <QDateTime>
#include <QSharedPointer>
#include <QString>

namespace Tempora {

class Incidence;

/**
 * Corrections for incidences read from iCalendar text of older or faulty
 * producers. The reader asks forProduct() for one object per VCALENDAR and
 * passes every incidence it reads through the fix-ups. This neutral class
 * only fills an empty summary from the description; the subclasses add the
 * corrections each producer needs. None of them keeps state between calls.
 */
class Compat
{
public:
    Compat() = default;
    Compat(const Compat &) = delete;
    Compat &operator=(const Compat &) = delete;
    virtual ~Compat();

    /**
     * The fix-ups for a producer, chosen from the PRODID text and the value
     * of the library's implementation-version property (empty when absent).
     * Never null; the caller owns the object.
     */
    static Compat *forProduct(const QString &productId, const QString &implementationVersion);

    /** Called only for incidences that recur. */
    virtual void adjustRecurrence(const QSharedPointer<Incidence> &incidence);
    /** An empty summary takes the first line of the description. */
    virtual void adjustSummary(const QSharedPointer<Incidence> &incidence);
    virtual void adjustAlarms(const QSharedPointer<Incidence> &incidence);
    /** The end date of an all-day event, already moved back by one day. */
    virtual void adjustAllDayEndDate(QDate &date);
    /** The priority to store for one read from text. */
    virtual int adjustPriority(int priority);
    /** Kept for the producers' table; the library does not consult it. */
    virtual bool legacyFlag() const;
    /** dtstamp is the DTSTAMP read for the incidence, null when there was none. */
    virtual void adjustCreated(const QSharedPointer<Incidence> &incidence, const QDateTime &dtstamp);
};

// Daybrook before 3.5: a recurrence start the rule does not match becomes an exception.
class CompatPre35 : public Compat
{
public:
    void adjustRecurrence(const QSharedPointer<Incidence> &incidence) override;
};

// Daybrook before 3.4: priorities 1 to 5 were written on a scale half as fine.
class CompatPre34 : public CompatPre35
{
public:
    int adjustPriority(int priority) override;
};

// Daybrook before 3.2: the count of a recurrence did not include its exception dates.
class CompatPre32 : public CompatPre34
{
public:
    void adjustRecurrence(const QSharedPointer<Incidence> &incidence) override;
};

// Daybrook before 3.1: counts were numbers of periods, year days stood for
// months, and all-day end dates were inclusive.
class CompatPre31 : public CompatPre32
{
public:
    void adjustRecurrence(const QSharedPointer<Incidence> &incidence) override;
    void adjustAllDayEndDate(QDate &date) override;
};

// Prereleases of Daybrook 3.2.
class Compat32PrereleaseVersions : public Compat
{
public:
    bool legacyFlag() const override;
};

// Outlook 9.0 wrote alarm offsets before the start as positive durations.
class CompatOutlook9 : public Compat
{
public:
    void adjustAlarms(const QSharedPointer<Incidence> &incidence) override;
};

/**
 * Passes every fix-up on to a wrapped object, which it owns. With no wrapped
 * object the fix-ups change nothing.
 */
class CompatDecorator : public Compat
{
public:
    explicit CompatDecorator(Compat *decorated);
    ~CompatDecorator() override;

    void adjustRecurrence(const QSharedPointer<Incidence> &incidence) override;
    void adjustSummary(const QSharedPointer<Incidence> &incidence) override;
    void adjustAlarms(const QSharedPointer<Incidence> &incidence) override;
    void adjustAllDayEndDate(QDate &date) override;
    int adjustPriority(int priority) override;
    bool legacyFlag() const override;
    void adjustCreated(const QSharedPointer<Incidence> &incidence, const QDateTime &dtstamp) override;

private:
    Compat *m_decorated;
};

// Producers that predate the implementation-version property kept the creation
// time in DTSTAMP.
class CompatPre410 : public CompatDecorator
{
public:
    explicit CompatPre410(Compat *decorated);

    void adjustCreated(const QSharedPointer<Incidence> &incidence, const QDateTime &dtstamp) override;
};

} // namespace Tempora

#endif
