#ifndef TEMPORA_VCALFORMAT_P_H
#define TEMPORA_VCALFORMAT_P_H

#include "formats/calformat_p.h"

#include <tempora/calendar.h>
#include <tempora/event.h>
#include <tempora/todo.h>

#include <QByteArray>
#include <QSet>
#include <QSharedPointer>
#include <QVector>

namespace Tempora {

class VCalFormatPrivate : public CalFormatPrivate
{
public:
    // The calendar of the current (or last) import.
    QSharedPointer<Calendar> calendar;
    // The incidences read with a RELATED-TO property during the current
    // import; their relations are resolved once every incidence is read.
    QVector<QSharedPointer<Event>> eventsRelate;
    QVector<QSharedPointer<Todo>> todosRelate;
    // Custom property names that writeCustomProperties() skips.
    QSet<QByteArray> writtenExtensions;
};

} // namespace Tempora

#endif
