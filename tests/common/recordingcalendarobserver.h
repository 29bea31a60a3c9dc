#ifndef TEMPORA_TESTS_RECORDINGCALENDAROBSERVER_H
#define TEMPORA_TESTS_RECORDINGCALENDAROBSERVER_H

#include <tempora/calendar.h>

#include <QList>
#include <QString>

// A calendar observer that records every callback it receives, in order.
// sequence() renders the calls as a comma-separated text of short names
// ("modified:1", "added:uid", "changed:uid", "aboutToBeDeleted:uid",
// "deleted:uid", "canceled:uid") for compact assertions.
class RecordingCalendarObserver : public Tempora::Calendar::CalendarObserver
{
public:
    struct Call
    {
        QString kind;
        QString uid; // of the incidence, or "0"/"1" for calendarModified
        const Tempora::Calendar *calendar = nullptr;
    };

    void calendarModified(bool modified, Tempora::Calendar *calendar) override;
    void calendarIncidenceAdded(const QSharedPointer<Tempora::Incidence> &incidence) override;
    void calendarIncidenceChanged(const QSharedPointer<Tempora::Incidence> &incidence) override;
    void calendarIncidenceAboutToBeDeleted(const QSharedPointer<Tempora::Incidence> &incidence) override;
    void calendarIncidenceDeleted(
        const QSharedPointer<Tempora::Incidence> &incidence, const Tempora::Calendar *calendar) override;
    void calendarIncidenceAdditionCanceled(const QSharedPointer<Tempora::Incidence> &incidence) override;

    const QList<Call> &calls() const { return m_calls; }
    int count(const QString &kind) const;
    QString sequence() const;
    void clear() { m_calls.clear(); }

private:
    void record(const QString &kind, const QString &uid, const Tempora::Calendar *calendar = nullptr);
    QList<Call> m_calls;
};

#endif
