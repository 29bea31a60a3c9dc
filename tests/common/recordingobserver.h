#ifndef TEMPORA_TESTS_RECORDINGOBSERVER_H
#define TEMPORA_TESTS_RECORDINGOBSERVER_H

#include <tempora/incidencebase.h>

#include <QDateTime>
#include <QList>
#include <QString>

// An incidence observer that records every call it receives, in order, with
// the uid and recurrence id passed. sequence() renders the calls as a text of
// "(" for incidenceUpdate and ")" for incidenceUpdated, so a test can assert
// that a change reached observers as exactly one pair: "()".
class RecordingObserver : public Tempora::IncidenceBase::IncidenceObserver
{
public:
    enum Kind {
        Update,
        Updated,
    };

    struct Call
    {
        Kind kind;
        QString uid;
        QDateTime recurrenceId;
    };

    // Registers itself with incidence when one is given, and unregisters from
    // it again on destruction; the incidence must outlive the observer.
    explicit RecordingObserver(Tempora::IncidenceBase *incidence = nullptr);
    ~RecordingObserver() override;
    RecordingObserver(const RecordingObserver &) = delete;
    RecordingObserver &operator=(const RecordingObserver &) = delete;

    void incidenceUpdate(const QString &uid, const QDateTime &recurrenceId) override;
    void incidenceUpdated(const QString &uid, const QDateTime &recurrenceId) override;

    const QList<Call> &calls() const { return m_calls; }
    int updateCount() const;
    int updatedCount() const;
    QString sequence() const;
    void clear() { m_calls.clear(); }

private:
    Tempora::IncidenceBase *m_incidence;
    QList<Call> m_calls;
};

#endif
