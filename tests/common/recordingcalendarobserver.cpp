/*
 * Logs calendar callbacks as entries of kind, uid and calendar, appended as they arrive so tests
 * can check number and order. The callbacks all go through record(), and those that receive no
 * calendar leave that field null. An entry keeps the uid as it was at the time of the call, but
 * just a bare pointer to the calendar, which must still live if it is dereferenced.
 */
#include "common/recordingcalendarobserver.h"

#include <QStringList>

using namespace Tempora;

void RecordingCalendarObserver::record(const QString &kind, const QString &uid, const Calendar *calendar)
{
    m_calls.append({ kind, uid, calendar });
}

void RecordingCalendarObserver::calendarModified(bool modified, Calendar *calendar)
{
    record(QStringLiteral("modified"), modified ? QStringLiteral("1") : QStringLiteral("0"), calendar);
}

void RecordingCalendarObserver::calendarIncidenceAdded(const QSharedPointer<Incidence> &incidence)
{
    record(QStringLiteral("added"), incidence->uid());
}

void RecordingCalendarObserver::calendarIncidenceChanged(const QSharedPointer<Incidence> &incidence)
{
    record(QStringLiteral("changed"), incidence->uid());
}

void RecordingCalendarObserver::calendarIncidenceAboutToBeDeleted(const QSharedPointer<Incidence> &incidence)
{
    record(QStringLiteral("aboutToBeDeleted"), incidence->uid());
}

void RecordingCalendarObserver::calendarIncidenceDeleted(
    const QSharedPointer<Incidence> &incidence, const Calendar *calendar)
{
    record(QStringLiteral("deleted"), incidence->uid(), calendar);
}

void RecordingCalendarObserver::calendarIncidenceAdditionCanceled(const QSharedPointer<Incidence> &incidence)
{
    record(QStringLiteral("canceled"), incidence->uid());
}

// The kind must match exactly; "modified" counts calls with either flag value.
int RecordingCalendarObserver::count(const QString &kind) const
{
    int result = 0;
    for (const Call &call : m_calls) {
        result += call.kind == kind ? 1 : 0;
    }
    return result;
}

// A modified call with true and then an added call for uid a give "modified:1,added:a".
QString RecordingCalendarObserver::sequence() const
{
    QStringList parts;
    for (const Call &call : m_calls) {
        parts.append(call.kind + QLatin1Char(':') + call.uid);
    }
    return parts.join(QLatin1Char(','));
}
