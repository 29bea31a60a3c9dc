/*
 * Counts recurrence notifications and remembers the latest sender. A recurrence passed to the
 * constructor is observed until destruction and must outlive the recorder; without one, the caller
 * does the registering.
 */
#ifndef TEMPORA_TESTS_RECURRENCERECORDER_H
#define TEMPORA_TESTS_RECURRENCERECORDER_H

#include <tempora/recurrence.h>

// A recurrence observer that counts its notifications.
class RecurrenceRecorder : public Tempora::Recurrence::RecurrenceObserver
{
public:
    explicit RecurrenceRecorder(Tempora::Recurrence *recurrence = nullptr)
        : m_recurrence(recurrence)
    {
        if (m_recurrence) {
            m_recurrence->addObserver(this);
        }
    }
    ~RecurrenceRecorder() override
    {
        if (m_recurrence) {
            m_recurrence->removeObserver(this);
        }
    }
    // A copy would share the pointer without being registered itself.
    RecurrenceRecorder(const RecurrenceRecorder &) = delete;
    RecurrenceRecorder &operator=(const RecurrenceRecorder &) = delete;

    void recurrenceUpdated(Tempora::Recurrence *recurrence) override
    {
        ++count;
        last = recurrence;
    }

    int count = 0;
    // Null until the first notification, and not owned.
    Tempora::Recurrence *last = nullptr;

private:
    Tempora::Recurrence *m_recurrence;
};

#endif
