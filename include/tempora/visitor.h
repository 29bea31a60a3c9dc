#ifndef TEMPORA_VISITOR_H
#define TEMPORA_VISITOR_H

#include <tempora/tempora_export.h>

#include <QSharedPointer>

namespace Tempora {

class Event;
class FreeBusy;
class Journal;
class Todo;

/**
 * Double dispatch on the concrete type of an incidence: accept() of each type
 * calls the visit() overload for that type with the incidence's own shared
 * pointer. Every overload here returns false; a concrete visitor overrides
 * the ones it handles.
 */
class TEMPORA_EXPORT Visitor
{
public:
    Visitor();
    virtual ~Visitor();

    virtual bool visit(const QSharedPointer<Event> &event);
    virtual bool visit(const QSharedPointer<Todo> &todo);
    virtual bool visit(const QSharedPointer<Journal> &journal);
    virtual bool visit(const QSharedPointer<FreeBusy> &freebusy);
};

} // namespace Tempora

#endif
