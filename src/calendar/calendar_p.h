#ifndef TEMPORA_CALENDAR_P_H
#define TEMPORA_CALENDAR_P_H

#include <tempora/calendar.h>
#include <tempora/calfilter.h>

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QSet>

#include <memory>

namespace Tempora {

class CalendarPrivate
{
public:
    using CalendarObserver = Calendar::CalendarObserver;

    explicit CalendarPrivate(const QTimeZone &zone);

    QString productId;
    Person owner;
    QTimeZone timeZone;
    QVector<QTimeZone> timeZones;
    bool localZoneCollected = false;
    bool modified = false;
    bool newObserver = false;
    bool observersEnabled = true;
    QList<CalendarObserver *> observers;
    std::unique_ptr<CalFilter> defaultFilter;
    CalFilter *filter = nullptr;

    // Relations. A child waiting for a parent that is not stored yet is in
    // orphans under the parent uid and in orphanParent under its own object;
    // the two always change together.
    QMultiHash<QString, QSharedPointer<Incidence>> orphans;
    QHash<const Incidence *, QString> orphanParent;
    // The known children of one parent uid, in the order they were linked,
    // each at most once; members answers "listed already?" without a scan,
    // so that linking many children to one parent stays linear.
    struct Children
    {
        Calendar::IncidenceList list;
        QSet<const Incidence *> members;

        void append(const QSharedPointer<Incidence> &child);
        void remove(const Incidence *child);
    };
    QHash<QString, Children> incidenceRelations;

    // Notebooks. Each placed incidence object is in exactly one notebook:
    // notebookIncidences holds it under that id (set semantics), and
    // incidenceNotebook names the id. uidToNotebook gives the notebook of a
    // uid, shared by a master and its exceptions.
    QHash<QString, QHash<const Incidence *, QSharedPointer<Incidence>>> notebookIncidences;
    QHash<const Incidence *, QString> incidenceNotebook;
    QHash<QString, QString> uidToNotebook;
    QHash<QString, bool> notebooks;
    QString defaultNotebook;

    bool batchAdding = false;
    bool deletionTracking = true;
    bool isLoading = false;
    QString id;
    QString name;
    QIcon icon;
    AccessMode accessMode = ReadWrite;

    // Calls call(observer) for every registered observer, in registration
    // order. The walk runs over a copy and skips an observer unregistered by
    // an earlier callback of the same walk, which may have destroyed it.
    template<typename Call> void forEachObserver(Call call) const
    {
        const QList<CalendarObserver *> registered = observers;
        for (CalendarObserver *observer : registered) {
            if (observers.contains(observer)) {
                call(observer);
            }
        }
    }

    // Adds the zone of a start or end to timeZones unless it is UTC or known.
    void collectZone(const QDateTime &dateTime);

    // Notebook placement of one incidence object; an empty id takes it out.
    void place(const QSharedPointer<Incidence> &incidence, const QString &notebook);
    void unplace(const Incidence *incidence);

    // A child starts or stops waiting for its parent.
    void wait(const QSharedPointer<Incidence> &child, const QString &parentUid);
    void stopWaiting(const Incidence *child);
};

// The zone a calendar uses for a requested one: the system zone stands in for
// an invalid zone.
QTimeZone validZoneOrSystem(const QTimeZone &zone);

} // namespace Tempora

#endif
