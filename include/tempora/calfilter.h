#ifndef TEMPORA_CALFILTER_H
#define TEMPORA_CALFILTER_H

#include <tempora/tempora_export.h>

#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

namespace Tempora {

class CalFilterPrivate;

class Event;
class Todo;
class Journal;
class Incidence;

/**
 * Decides which incidences a calendar's filtered queries return: a set of
 * criteria, a category list, an attendee e-mail list and a time span for
 * completed to-dos. A switched-off filter passes everything. Setters do no
 * checking and notify nobody.
 */
class TEMPORA_EXPORT CalFilter
{
public:
    enum Criteria {
        // Hide recurring incidences and exceptions (incidences with a recurrence id).
        HideRecurrences = 1,
        // Hide completed to-dos whose completion lies more than completedTimeSpan() days in the past.
        HideDoneTodos = 2,
        // When set, pass only incidences with a listed category; when clear, hide those with one.
        OnlyListedCategories = 4,
        // Hide to-dos that have not started yet, and completed to-dos.
        HideNotActiveTodos = 8,
        // Hide to-dos that have attendees none of whose e-mail addresses is listed.
        HideUnmatchedAttendeeTodos = 16,
    };

    CalFilter();
    explicit CalFilter(const QString &name);
    ~CalFilter();

    CalFilter(const CalFilter &) = delete;
    CalFilter &operator=(const CalFilter &) = delete;

    // Name, criteria, lists and completed span; the enabled flag is not compared.
    bool operator==(const CalFilter &other) const;

    void setName(const QString &name);
    QString name() const;

    // Categories compare exactly, case-sensitively.
    void setCategoryList(const QStringList &categories);
    QStringList categoryList() const;

    // Addresses compare exactly, case-sensitively.
    void setEmailList(const QStringList &emails);
    QStringList emailList() const;

    // A bit set of Criteria; other bits have no effect.
    void setCriteria(int criteria);
    int criteria() const;

    // In days; a negative span moves the cut-off into the future.
    void setCompletedTimeSpan(int timeSpan);
    int completedTimeSpan() const;

    void setEnabled(bool enabled);
    bool isEnabled() const;

    // Whether the incidence passes; reads the current time. A null incidence
    // passes only a switched-off filter.
    bool filterIncidence(const QSharedPointer<Incidence> &incidence) const;

    // Remove, in place, every element that does not pass, keeping the order
    // of the rest. A switched-off filter or a null list pointer leaves
    // everything as it is.
    void apply(QVector<QSharedPointer<Event>> *eventList) const;
    void apply(QVector<QSharedPointer<Todo>> *todoList) const;
    void apply(QVector<QSharedPointer<Journal>> *journalList) const;

private:
    CalFilterPrivate *const d;
};

} // namespace Tempora

#endif
