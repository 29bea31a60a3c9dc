/*
 * Links incidences to their parents through the parent uid in their related-to text, whatever
 * order they arrive in. setupRelations() adopts the children already waiting for an incidence,
 * then links it to its own parent or makes it wait. removeRelations() does the reverse, sending
 * the children back to waiting. Both rely on wait() and stopWaiting() to keep the two orphan
 * records in step, and isAncestorOf() keeps setupRelations() from closing a loop.
 */
#include "calendar/calendar_p.h"

#include "time/logging_p.h"

#include <QSet>

#include <algorithm>

namespace Tempora {

void CalendarPrivate::Children::append(const QSharedPointer<Incidence> &child)
{
    if (!members.contains(child.data())) {
        members.insert(child.data());
        list.append(child);
    }
}

void CalendarPrivate::Children::remove(const Incidence *child)
{
    if (members.remove(child)) {
        // The scan runs only for a listed child; remove_if keeps the remaining children in their
        // order.
        list.erase(std::remove_if(list.begin(), list.end(),
                       [child](const QSharedPointer<Incidence> &listed) { return listed.data() == child; }),
            list.end());
    }
}

void CalendarPrivate::wait(const QSharedPointer<Incidence> &child, const QString &parentUid)
{
    const auto waitsFor = orphanParent.constFind(child.data());
    if (waitsFor != orphanParent.constEnd()) {
        // The multi-hash would accept a second equal entry, so a repeated call has to stop here.
        if (*waitsFor == parentUid) {
            return;
        }
        // A child waits for one parent at a time: if its parent changes from P to Q, the entry
        // under P goes before the one under Q is added.
        stopWaiting(child.data());
    }
    orphans.insert(parentUid, child);
    orphanParent.insert(child.data(), parentUid);
}

void CalendarPrivate::stopWaiting(const Incidence *child)
{
    const auto waitsFor = orphanParent.find(child);
    if (waitsFor == orphanParent.end()) {
        return;
    }
    // Removes the entry by object identity; the hash holds shared pointers.
    for (auto it = orphans.find(*waitsFor); it != orphans.end() && it.key() == *waitsFor;) {
        // Other children waiting for the same uid share the key, so the walk passes over them and
        // erases only the entry of this object.
        it = it.value().data() == child ? orphans.erase(it) : std::next(it);
    }
    orphanParent.erase(waitsFor);
}

void Calendar::setupRelations(const QSharedPointer<Incidence> &incidence)
{
    if (!incidence) {
        return;
    }
    const QString uid = incidence->uid();

    // Children that arrived before this incidence now find their parent.
    const IncidenceList waiting = d->orphans.values(uid).toVector();
    if (!waiting.isEmpty()) {
        // The copy in waiting keeps the children alive while their entries are dropped.
        d->orphans.remove(uid);
        CalendarPrivate::Children &children = d->incidenceRelations[uid];
        children.list.reserve(children.list.size() + waiting.size());
        for (const auto &child : waiting) {
            // A child may still be listed from before its parent was removed; append() then leaves
            // the list as it is.
            children.append(child);
            d->orphanParent.remove(child.data());
        }
    }

    const QString parentUid = incidence->relatedTo(Incidence::RelTypeParent);
    if (parentUid.isEmpty()) {
        return;
    }
    // The invalid recurrence id asks for the master, so a child hangs on the series and not on one
    // of its exceptions.
    const QSharedPointer<Incidence> parent = this->incidence(parentUid, QDateTime());
    if (!parent) {
        d->wait(incidence, parentUid);
        return;
    }
    d->stopWaiting(incidence.data());
    // Example: A names B as parent and waits. B arrives naming A, and A is linked under B above. B
    // is now an ancestor of A, so B loses its parent text and A stays its child.
    if (isAncestorOf(incidence, parent)) {
        incidence->setRelatedTo(QString(), Incidence::RelTypeParent);
        qCWarning(logCategory) << "hierarchy loop between " << uid << " and " << parent->uid();
    } else {
        d->incidenceRelations[parent->uid()].append(incidence);
    }
}

void Calendar::removeRelations(const QSharedPointer<Incidence> &incidence)
{
    if (!incidence) {
        qCDebug(logCategory) << "Warning: incidence is 0";
        return;
    }
    const QString uid = incidence->uid();

    // The children wait for a new parent of this uid; their list stays.
    const auto children = d->incidenceRelations.constFind(uid);
    if (children != d->incidenceRelations.constEnd()) {
        for (const auto &child : children->list) {
            // A child that has been given another parent meanwhile does not wait here.
            if (child->relatedTo(Incidence::RelTypeParent) != uid || d->orphanParent.contains(child.data())) {
                continue;
            }
            // wait() changes only the orphan records, so the list being walked stays valid.
            d->wait(child, uid);
        }
    }

    const QString parentUid = incidence->relatedTo(Incidence::RelTypeParent);
    if (!parentUid.isEmpty()) {
        // The parent's list is found through the current related-to text, so this must run before
        // that text changes, or the incidence stays listed under its former parent.
        const auto siblings = d->incidenceRelations.find(parentUid);
        if (siblings != d->incidenceRelations.end()) {
            siblings->remove(incidence.data());
        }
    }

    // An incidence that was itself waiting stops waiting.
    d->stopWaiting(incidence.data());
}

bool Calendar::isAncestorOf(const QSharedPointer<Incidence> &ancestor, const QSharedPointer<Incidence> &incidence) const
{
    if (!ancestor) {
        return false;
    }
    const QString ancestorUid = ancestor->uid();
    // Related-to texts can change after incidences were added, so the chain
    // may hold a cycle: each uid is visited once at most.
    QSet<QString> visited;
    QSharedPointer<Incidence> current = incidence;
    while (current) {
        const QString parentUid = current->relatedTo(Incidence::RelTypeParent);
        if (parentUid.isEmpty()) {
            return false;
        }
        // Compared before the lookup, so the ancestor itself need not be stored. The walk gives
        // false at a missing parent or an empty parent uid.
        if (parentUid == ancestorUid) {
            return true;
        }
        if (visited.contains(parentUid)) {
            return false;
        }
        visited.insert(parentUid);
        current = this->incidence(parentUid, QDateTime());
    }
    return false;
}

Calendar::IncidenceList Calendar::relations(const QString &uid) const
{
    // Looks up without inserting, so asking about an unknown uid leaves no empty entry behind.
    const auto children = d->incidenceRelations.constFind(uid);
    return children != d->incidenceRelations.constEnd() ? children->list : IncidenceList();
}

void Calendar::clearRelations()
{
    // Both orphan records go together. The related-to texts of the incidences are untouched.
    d->orphans.clear();
    d->orphanParent.clear();
    d->incidenceRelations.clear();
}

} // namespace Tempora
