/*
 * Keeps a list of busy periods together with a start and an end. The methods that add periods or
 * merge a record finish with sortList(), which orders the list by start; equals() compares it
 * position by position and so depends on that order. The start is converted to UTC when set, while
 * the end is stored as given. Date roles have no effect here: dateTime() returns an invalid time
 * and setDateTime() does nothing.
 */
#include "model/freebusy_p.h"

#include <tempora/visitor.h>

#include <algorithm>

namespace Tempora {

namespace {

bool startsEarlier(const FreeBusyPeriod &a, const FreeBusyPeriod &b)
{
    return a.start() < b.start();
}

} // namespace

FreeBusy::FreeBusy()
    : IncidenceBase(new FreeBusyPrivate)
{
    resetDirtyFields();
}

FreeBusy::FreeBusy(const FreeBusy &other)
    : IncidenceBase(other, new FreeBusyPrivate(*other.d_func()))
{
}

FreeBusy::FreeBusy(const QDateTime &start, const QDateTime &end)
    : IncidenceBase(new FreeBusyPrivate)
{
    setDtStart(start);
    setDtEnd(end);
    // setDtEnd() marks its field as changed; without this call a new record would start out as
    // modified.
    resetDirtyFields();
}

FreeBusy::FreeBusy(const Event::List &events, const QDateTime &start, const QDateTime &end)
    : FreeBusy(start, end)
{
    d_func()->addBusyPeriodsFromEvents(this, events);
}

FreeBusy::FreeBusy(const QVector<Period> &busyPeriods)
    : FreeBusy()
{
    addPeriods(busyPeriods);
}

FreeBusy::FreeBusy(const FreeBusyPeriod::List &busyPeriods)
    : IncidenceBase(new FreeBusyPrivate(busyPeriods))
{
    resetDirtyFields();
}

FreeBusy::~FreeBusy() = default;

FreeBusy &FreeBusy::operator=(const FreeBusy &other)
{
    IncidenceBase::operator=(other);
    return *this;
}

IncidenceBase::IncidenceType FreeBusy::type() const
{
    return TypeFreeBusy;
}

QByteArray FreeBusy::typeStr() const
{
    return QByteArrayLiteral("FreeBusy");
}

void FreeBusy::setDtStart(const QDateTime &start)
{
    IncidenceBase::setDtStart(start.toTimeSpec(Qt::UTC));
}

QDateTime FreeBusy::dtEnd() const
{
    return d_func()->mDtEnd;
}

void FreeBusy::setDtEnd(const QDateTime &end)
{
    update();
    d_func()->mDtEnd = end;
    setFieldDirty(FieldDtEnd);
    updated();
}

QVector<Period> FreeBusy::busyPeriods() const
{
    Q_D(const FreeBusy);
    QVector<Period> periods;
    periods.reserve(d->mBusyPeriods.size());
    for (const FreeBusyPeriod &period : d->mBusyPeriods) {
        // The element is cut down to its Period part; summary, location and kind are available
        // through fullBusyPeriods().
        periods.append(period);
    }
    return periods;
}

FreeBusyPeriod::List FreeBusy::fullBusyPeriods() const
{
    return d_func()->mBusyPeriods;
}

void FreeBusy::addPeriods(const QVector<Period> &list)
{
    Q_D(FreeBusy);
    d->mBusyPeriods.reserve(d->mBusyPeriods.size() + list.size());
    for (const Period &period : list) {
        d->mBusyPeriods.append(FreeBusyPeriod(period));
    }
    sortList();
}

void FreeBusy::addPeriods(const FreeBusyPeriod::List &list)
{
    d_func()->mBusyPeriods += list;
    sortList();
}

void FreeBusy::addPeriod(const QDateTime &start, const QDateTime &end)
{
    d_func()->mBusyPeriods.append(FreeBusyPeriod(start, end));
    sortList();
}

void FreeBusy::addPeriod(const QDateTime &start, const Duration &duration)
{
    d_func()->mBusyPeriods.append(FreeBusyPeriod(start, duration));
    sortList();
}

void FreeBusy::sortList()
{
    Q_D(FreeBusy);
    // Stable, and by start alone: of two periods that both begin at 09:00, the one already first
    // in the list stays first. Two records that received such periods in different orders can
    // therefore compare as unequal.
    std::stable_sort(d->mBusyPeriods.begin(), d->mBusyPeriods.end(), startsEarlier);
}

void FreeBusy::merge(const QSharedPointer<FreeBusy> &other)
{
    if (!other) {
        return;
    }
    // The span is widened and not narrowed: 08:00 to 12:00 merged with 10:00 to 15:00 gives 08:00
    // to 15:00. A setter runs just when its limit moves, so merge() does not mark an unaffected
    // limit as changed.
    if (other->dtStart() < dtStart()) {
        setDtStart(other->dtStart());
    }
    if (dtEnd() < other->dtEnd()) {
        setDtEnd(other->dtEnd());
    }
    Q_D(FreeBusy);
    // A copy, so that merging a record into itself does not append to the list being read.
    const FreeBusyPeriod::List periods = other->d_func()->mBusyPeriods;
    d->mBusyPeriods.reserve(d->mBusyPeriods.size() + periods.size());
    for (const FreeBusyPeriod &period : periods) {
        // Start and end are taken over without the summary, location and kind. Overlapping periods
        // are not joined: 09:00 to 10:00 and 09:30 to 11:00 stay two entries.
        d->mBusyPeriods.append(FreeBusyPeriod(period.start(), period.end()));
    }
    sortList();
}

void FreeBusy::shiftTimes(const QTimeZone &oldZone, const QTimeZone &newZone)
{
    // Returns before update(), so a call without effect leaves no dirty mark.
    if (!oldZone.isValid() || !newZone.isValid() || oldZone == newZone) {
        return;
    }
    IncidenceBase::shiftTimes(oldZone, newZone);
    update();
    Q_D(FreeBusy);
    // The end and the periods are held in FreeBusyPrivate, outside the reach of the base call, and
    // have to be moved here, between update() and updated().
    d->mDtEnd = shiftedDateTime(d->mDtEnd, oldZone, newZone);
    for (FreeBusyPeriod &period : d->mBusyPeriods) {
        period.shiftTimes(oldZone, newZone);
    }
    setFieldDirty(FieldDtEnd);
    updated();
}

QDateTime FreeBusy::dateTime(DateTimeRole role) const
{
    Q_UNUSED(role);
    return QDateTime();
}

void FreeBusy::setDateTime(const QDateTime &dateTime, DateTimeRole role)
{
    Q_UNUSED(dateTime);
    Q_UNUSED(role);
}

QLatin1String FreeBusy::mimeType() const
{
    return freeBusyMimeType();
}

QLatin1String FreeBusy::freeBusyMimeType()
{
    return QLatin1String("application/x-vnd.pelagon.calendar.freebusy");
}

bool FreeBusy::accept(Visitor &v, const QSharedPointer<IncidenceBase> &self)
{
    return v.visit(self.staticCast<FreeBusy>());
}

bool FreeBusy::equals(const IncidenceBase &other) const
{
    if (other.type() != TypeFreeBusy || !IncidenceBase::equals(other)) {
        return false;
    }
    const FreeBusyPrivate *d = d_func();
    const FreeBusyPrivate *o = static_cast<const FreeBusy &>(other).d_func();
    // The sizes must be compared first: std::equal() below gets no end for the second list and
    // would read past it if that list were shorter.
    if (!identical(d->mDtEnd, o->mDtEnd) || d->mBusyPeriods.size() != o->mBusyPeriods.size()) {
        return false;
    }
    // Spans only: summary, location and kind take no part.
    return std::equal(d->mBusyPeriods.cbegin(), d->mBusyPeriods.cend(), o->mBusyPeriods.cbegin(),
        [](const FreeBusyPeriod &a, const FreeBusyPeriod &b) {
            return static_cast<const Period &>(a) == static_cast<const Period &>(b);
        });
}

IncidenceBase &FreeBusy::assign(const IncidenceBase &other)
{
    // A record of another type is refused before the base fields are copied, so the target is not
    // left half copied.
    if (&other == this || other.type() != TypeFreeBusy) {
        return *this;
    }
    IncidenceBase::assign(other);
    Q_D(FreeBusy);
    const FreeBusyPrivate *o = static_cast<const FreeBusy &>(other).d_func();
    d->mDtEnd = o->mDtEnd;
    d->mBusyPeriods = o->mBusyPeriods;
    return *this;
}

void FreeBusy::virtual_hook(VirtualHook id, void *data)
{
    Q_UNUSED(id);
    Q_UNUSED(data);
}

} // namespace Tempora
