#ifndef TEMPORA_TODO_P_H
#define TEMPORA_TODO_P_H

#include "model/incidence_p.h"

#include <tempora/todo.h>

namespace Tempora {

// The to-do's fields. The setters store without notifying and mark the
// field dirty only when the value changes; the to-do brackets them.
class TodoPrivate : public IncidencePrivate
{
public:
    TodoPrivate() = default;
    TodoPrivate(const TodoPrivate &other) = default;
    // The incidence fields of any incidence, the to-do fields at their defaults.
    explicit TodoPrivate(const IncidencePrivate &other);

    bool acceptsStatus(Incidence::Status status) const override;

    void copyTodoFieldsFrom(const TodoPrivate &other);
    void setDtDue(const QDateTime &dtDue);
    void setDtRecurrence(const QDateTime &dtRecurrence);
    // Stored in UTC; unchanged when it is the same instant.
    void setCompleted(const QDateTime &completed);
    void setPercentComplete(int percent);

    QDateTime mDtDue;
    QDateTime mDtRecurrence;
    QDateTime mCompleted;
    int mPercentComplete = 0;
};

} // namespace Tempora

#endif
