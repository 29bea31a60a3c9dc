/*
 * Makes the abstract incidence classes instantiable with as little behaviour as possible.
 * TestIncidence holds no data itself: its type code and end live in the TestIncidencePrivate that
 * its constructors hand to Incidence, and record() casts the inherited d_ptr back to reach them.
 * State is copied along two paths: the copy constructor, also used by clone(), builds a new
 * private object, while assign() copies the end into the existing one. The type code drives both
 * acceptsStatus() and typeStr().
 */
#ifndef TEMPORA_TESTS_TESTINCIDENCES_H
#define TEMPORA_TESTS_TESTINCIDENCES_H

#include "model/incidence_p.h"

#include <tempora/incidence.h>

// Minimal concrete types for testing the abstract incidence classes before
// the real ones exist. TestIncidence takes its type code at construction and
// accepts the statuses of that type; its end is a plain field (an invalid end
// reads as the start, as for an event).

class TestIncidenceBase : public Tempora::IncidenceBase
{
public:
    TestIncidenceBase() = default;
    TestIncidenceBase(const TestIncidenceBase &other) = default;
    TestIncidenceBase &operator=(const TestIncidenceBase &other)
    {
        IncidenceBase::operator=(other);
        return *this;
    }

    IncidenceType type() const override { return TypeEvent; }
    QByteArray typeStr() const override { return QByteArrayLiteral("Event"); }
    // The role is ignored here and in setDateTime(): whichever is asked for, the start is read or
    // written.
    QDateTime dateTime(DateTimeRole) const override { return dtStart(); }
    void setDateTime(const QDateTime &dateTime, DateTimeRole) override { setDtStart(dateTime); }
    QLatin1String mimeType() const override { return QLatin1String("application/x-test"); }

protected:
    void virtual_hook(VirtualHook, void *) override { }
};

class TestIncidencePrivate : public Tempora::IncidencePrivate
{
public:
    explicit TestIncidencePrivate(Tempora::IncidenceBase::IncidenceType type)
        : mType(type)
    {
    }
    TestIncidencePrivate(const TestIncidencePrivate &other) = default;

    bool acceptsStatus(Tempora::Incidence::Status status) const override
    {
        using I = Tempora::Incidence;
        switch (mType) {
        case Tempora::IncidenceBase::TypeEvent:
            return status == I::StatusNone || status == I::StatusTentative || status == I::StatusConfirmed
                || status == I::StatusCanceled;
        case Tempora::IncidenceBase::TypeTodo:
            return status == I::StatusNone || status == I::StatusCompleted || status == I::StatusNeedsAction
                || status == I::StatusCanceled || status == I::StatusInProcess;
        case Tempora::IncidenceBase::TypeJournal:
            return status == I::StatusNone || status == I::StatusCanceled || status == I::StatusDraft
                || status == I::StatusFinal;
        default:
            return false;
        }
    }

    Tempora::IncidenceBase::IncidenceType mType;
    QDateTime mEnd;
};

class TestIncidence : public Tempora::Incidence
{
public:
    explicit TestIncidence(IncidenceType type = TypeEvent)
        : Incidence(new TestIncidencePrivate(type))
    {
    }
    // The copy gets a private object of its own, so a later setEnd() on one incidence leaves the
    // end of the other alone.
    TestIncidence(const TestIncidence &other)
        : Incidence(other, new TestIncidencePrivate(*other.record()))
    {
    }
    TestIncidence &operator=(const TestIncidence &other)
    {
        Incidence::operator=(other);
        return *this;
    }

    // Writes the field directly, without consulting the read-only flag or telling observers.
    void setEnd(const QDateTime &end) { record()->mEnd = end; }
    QDateTime end() const { return record()->mEnd.isValid() ? record()->mEnd : dtStart(); }

    IncidenceType type() const override { return record()->mType; }
    QByteArray typeStr() const override
    {
        switch (type()) {
        case TypeTodo:
            return QByteArrayLiteral("Todo");
        case TypeJournal:
            return QByteArrayLiteral("Journal");
        default:
            return QByteArrayLiteral("Event");
        }
    }
    QDateTime dateTime(DateTimeRole role) const override
    {
        switch (role) {
        case RoleAlarmEndOffset:
        case RoleEndTimeZone:
        case RoleRecurrenceEnd:
        case RoleEnd:
        case RoleEndOrStart:
            return end();
        // There is no date-time to move, so this role yields an invalid value instead of falling
        // through to the start.
        case RoleMove:
            return QDateTime();
        default:
            return dtStart();
        }
    }
    void setDateTime(const QDateTime &dateTime, DateTimeRole role) override
    {
        // Writing is narrower than reading: RoleEndOrStart reads the end, but setting it, like
        // setting the start through this method, has no effect.
        if (role == RoleEnd) {
            setEnd(dateTime);
        }
    }
    QLatin1String mimeType() const override { return QLatin1String("application/x-test"); }
    Incidence *clone() const override { return new TestIncidence(*this); }
    QLatin1String iconName(const QDateTime &) const override { return QLatin1String("test"); }
    bool supportsGroupwareCommunication() const override { return true; }

protected:
    IncidenceBase &assign(const IncidenceBase &other) override
    {
        if (&other != this) {
            Incidence::assign(other);
            // The cast is unchecked, so other must be a TestIncidence; the base call copies what
            // it knows, and the end has to be added here.
            record()->mEnd = static_cast<const TestIncidence &>(other).record()->mEnd;
        }
        return *this;
    }
    void virtual_hook(VirtualHook, void *) override { }

private:
    // Valid because both constructors pass a TestIncidencePrivate to the base; a new constructor
    // has to do the same.
    TestIncidencePrivate *record() { return static_cast<TestIncidencePrivate *>(d_ptr); }
    const TestIncidencePrivate *record() const { return static_cast<const TestIncidencePrivate *>(d_ptr); }
};

#endif
