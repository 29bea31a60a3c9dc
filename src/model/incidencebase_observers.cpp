#include "model/incidencebase_p.h"

namespace Tempora {

void IncidenceBase::registerObserver(IncidenceObserver *observer)
{
    Q_D(IncidenceBase);
    if (observer && !d->mObservers.contains(observer)) {
        d->mObservers.append(observer);
    }
}

void IncidenceBase::unRegisterObserver(IncidenceObserver *observer)
{
    d_func()->mObservers.removeAll(observer);
}

// Observers are called from a copy of the list, each only while it is still
// registered, so that one that unregisters itself or another one during the
// call is never reached afterwards.
namespace {

// Tells every registered observer through the given member function, with
// the incidence's uid and recurrence id.
void tellObservers(IncidenceBasePrivate &d, const QDateTime &recurrenceId,
    void (IncidenceBase::IncidenceObserver::*tell)(const QString &, const QDateTime &))
{
    const QString uid = d.uid();
    const QList<IncidenceBase::IncidenceObserver *> observers = d.mObservers;
    for (IncidenceBase::IncidenceObserver *observer : observers) {
        if (d.mObservers.contains(observer)) {
            (observer->*tell)(uid, recurrenceId);
        }
    }
}

} // namespace

void IncidenceBase::update()
{
    Q_D(IncidenceBase);
    if (d->mUpdateLevel != 0) {
        return;
    }
    d->mUpdatePending = true;
    if (!d->mObservers.isEmpty()) {
        tellObservers(*d, recurrenceId(), &IncidenceObserver::incidenceUpdate);
    }
}

void IncidenceBase::updated()
{
    Q_D(IncidenceBase);
    if (d->mUpdateLevel != 0) {
        d->mUpdatePending = true;
        return;
    }
    if (!d->mObservers.isEmpty()) {
        tellObservers(*d, recurrenceId(), &IncidenceObserver::incidenceUpdated);
    }
}

void IncidenceBase::startUpdates()
{
    // Must precede the increment: at level 0 it reaches observers while the old values still
    // stand, and sets the pending flag. With two nested groups the level runs 0, 1, 2, 1, 0, and
    // only the last step calls updated().
    update();
    ++d_func()->mUpdateLevel;
}

void IncidenceBase::endUpdates()
{
    Q_D(IncidenceBase);
    if (d->mUpdateLevel <= 0) {
        return;
    }
    --d->mUpdateLevel;
    if (d->mUpdateLevel == 0 && d->mUpdatePending) {
        d->mUpdatePending = false;
        updated();
    }
}

void IncidenceBase::setFieldDirty(Field field)
{
    d_func()->mDirtyFields.insert(field);
}

QSet<IncidenceBase::Field> IncidenceBase::dirtyFields() const
{
    return d_func()->mDirtyFields;
}

void IncidenceBase::setDirtyFields(const QSet<Field> &fields)
{
    d_func()->mDirtyFields = fields;
}

void IncidenceBase::resetDirtyFields()
{
    d_func()->mDirtyFields.clear();
}

} // namespace Tempora
