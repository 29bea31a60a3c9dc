/*
 * Extends Period with a summary, a location and a kind, kept in a heap record that each object
 * owns alone. Copying and assigning therefore duplicate that record along with the base part.
 */
#include <tempora/freebusyperiod.h>

namespace Tempora {

class FreeBusyPeriodPrivate
{
public:
    QString summary;
    QString location;
    FreeBusyPeriod::FreeBusyType type = FreeBusyPeriod::Unspecified;
};

FreeBusyPeriod::FreeBusyPeriod()
    : d(new FreeBusyPeriodPrivate)
{
}

FreeBusyPeriod::FreeBusyPeriod(const QDateTime &start, const QDateTime &end)
    : Period(start, end)
    , d(new FreeBusyPeriodPrivate)
{
}

FreeBusyPeriod::FreeBusyPeriod(const QDateTime &start, const Duration &duration)
    : Period(start, duration)
    , d(new FreeBusyPeriodPrivate)
{
}

// Takes the span and leaves the details at their defaults.
FreeBusyPeriod::FreeBusyPeriod(const Period &period)
    : Period(period)
    , d(new FreeBusyPeriodPrivate)
{
}

FreeBusyPeriod::FreeBusyPeriod(const FreeBusyPeriod &other)
    : Period(other)
    , d(new FreeBusyPeriodPrivate(*other.d))
{
}

FreeBusyPeriod::~FreeBusyPeriod()
{
    delete d;
}

FreeBusyPeriod &FreeBusyPeriod::operator=(const FreeBusyPeriod &other)
{
    if (&other != this) {
        // The span belongs to the base class and has to be assigned separately from the record.
        Period::operator=(other);
        *d = *other.d;
    }
    return *this;
}

QString FreeBusyPeriod::summary() const
{
    return d->summary;
}

void FreeBusyPeriod::setSummary(const QString &summary)
{
    d->summary = summary;
}

QString FreeBusyPeriod::location() const
{
    return d->location;
}

void FreeBusyPeriod::setLocation(const QString &location)
{
    d->location = location;
}

FreeBusyPeriod::FreeBusyType FreeBusyPeriod::type() const
{
    return d->type;
}

void FreeBusyPeriod::setType(FreeBusyType type)
{
    d->type = type;
}

QDataStream &operator<<(QDataStream &out, const FreeBusyPeriod &period)
{
    out << static_cast<const Period &>(period);
    // The kind is written as a 32-bit number, the width operator>> reads.
    return out << period.summary() << period.location() << qint32(period.type());
}

QDataStream &operator>>(QDataStream &in, FreeBusyPeriod &period)
{
    // Everything is read into locals, so a failed read leaves the period as it was.
    Period span = period;
    QString summary;
    QString location;
    qint32 type = FreeBusyPeriod::Unspecified;
    in >> span >> summary >> location >> type;
    if (in.status() != QDataStream::Ok) {
        return in;
    }
    static_cast<Period &>(period) = span;
    period.d->summary = summary;
    period.d->location = location;
    // Relies on Free and Unspecified being the lowest and highest kinds. A number outside them
    // reads as Unspecified.
    const bool known = type >= FreeBusyPeriod::Free && type <= FreeBusyPeriod::Unspecified;
    period.d->type = known ? FreeBusyPeriod::FreeBusyType(type) : FreeBusyPeriod::Unspecified;
    return in;
}

} // namespace Tempora
