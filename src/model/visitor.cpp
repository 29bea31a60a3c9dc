/*
 * Supplies fallback visit functions for events, to-dos, journals and free-busy items; each ignores
 * its argument and returns false, leaving the item untouched.
 */
#include <tempora/visitor.h>

namespace Tempora {

Visitor::Visitor() = default;

Visitor::~Visitor() = default;

bool Visitor::visit(const QSharedPointer<Event> &event)
{
    Q_UNUSED(event);
    return false;
}

bool Visitor::visit(const QSharedPointer<Todo> &todo)
{
    Q_UNUSED(todo);
    return false;
}

bool Visitor::visit(const QSharedPointer<Journal> &journal)
{
    Q_UNUSED(journal);
    return false;
}

bool Visitor::visit(const QSharedPointer<FreeBusy> &freebusy)
{
    Q_UNUSED(freebusy);
    return false;
}

} // namespace Tempora
