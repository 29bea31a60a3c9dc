/*
 * Records an incidence's two update notifications in one list, from which the counts and the
 * bracket text are derived. The constructor registers the observer and the destructor undoes it,
 * so the incidence is not left with a dangling pointer.
 */
#include "recordingobserver.h"

RecordingObserver::RecordingObserver(Tempora::IncidenceBase *incidence)
    : m_incidence(incidence)
{
    if (m_incidence) {
        m_incidence->registerObserver(this);
    }
}

RecordingObserver::~RecordingObserver()
{
    if (m_incidence) {
        m_incidence->unRegisterObserver(this);
    }
}

void RecordingObserver::incidenceUpdate(const QString &uid, const QDateTime &recurrenceId)
{
    m_calls.append({ Update, uid, recurrenceId });
}

void RecordingObserver::incidenceUpdated(const QString &uid, const QDateTime &recurrenceId)
{
    m_calls.append({ Updated, uid, recurrenceId });
}

int RecordingObserver::updateCount() const
{
    int count = 0;
    for (const Call &call : m_calls) {
        count += call.kind == Update ? 1 : 0;
    }
    return count;
}

// Kind has two values, so the rest are Updated: five calls with three updates give two.
int RecordingObserver::updatedCount() const
{
    return m_calls.size() - updateCount();
}

// Nested pairs show as "(())", consecutive ones as "()()".
QString RecordingObserver::sequence() const
{
    QString text;
    for (const Call &call : m_calls) {
        text.append(call.kind == Update ? QLatin1Char('(') : QLatin1Char(')'));
    }
    return text;
}
