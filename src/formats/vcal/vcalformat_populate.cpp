#include <tempora/calformat.h>
#include <tempora/event.h>
#include <tempora/todo.h>
#include <tempora/vcalformat.h>

#include "formats/vcal/parser/vobject_p.h"
#include "formats/vcal/vcalformat_p.h"
#include "time/logging_p.h"

#include <QStringList>

#include <cstring>
#include <utility>

namespace Tempora {

using namespace VCalReading;

namespace {

// The calendar operations of the merge, by kind of incidence.
QSharedPointer<Event> stored(Calendar &calendar, const QSharedPointer<Event> &event)
{
    return calendar.event(event->uid(), event->recurrenceId());
}

QSharedPointer<Todo> stored(Calendar &calendar, const QSharedPointer<Todo> &todo)
{
    return calendar.todo(todo->uid(), todo->recurrenceId());
}

bool storedDeleted(Calendar &calendar, const QSharedPointer<Event> &event)
{
    return !calendar.deletedEvent(event->uid(), event->recurrenceId()).isNull();
}

bool storedDeleted(Calendar &calendar, const QSharedPointer<Todo> &todo)
{
    return !calendar.deletedTodo(todo->uid(), todo->recurrenceId()).isNull();
}

void add(Calendar &calendar, const QSharedPointer<Event> &event)
{
    calendar.addEvent(event);
}

void add(Calendar &calendar, const QSharedPointer<Todo> &todo)
{
    calendar.addTodo(todo);
}

void remove(Calendar &calendar, const QSharedPointer<Event> &event)
{
    calendar.deleteEvent(event);
}

void remove(Calendar &calendar, const QSharedPointer<Todo> &todo)
{
    calendar.deleteTodo(todo);
}

// Merges a read incidence into the calendar by uid, recurrence id and
// revision: a stored one is replaced only by a higher revision. With
// deleted set, the stored one is deleted, or the read one is recorded as
// deleted when the calendar knows it neither way.
template<typename T>
void merge(Calendar &calendar, const QSharedPointer<T> &incidence, bool deleted, QVector<QSharedPointer<T>> &related)
{
    const QSharedPointer<T> old = stored(calendar, incidence);
    if (old) {
        if (deleted || old->revision() < incidence->revision()) {
            remove(calendar, old);
            related.removeAll(old);
            if (!deleted) {
                add(calendar, incidence);
            }
        }
        return;
    }
    if (!deleted) {
        add(calendar, incidence);
    } else if (!storedDeleted(calendar, incidence)) {
        add(calendar, incidence);
        remove(calendar, incidence);
    }
}

// A start in UTC keeps its clock time and takes the zone of the file.
QDateTime inZone(const QDateTime &dateTime, const QTimeZone &zone)
{
    QDateTime moved = dateTime;
    moved.setTimeZone(zone);
    return moved;
}

void takeZone(const QSharedPointer<Event> &event, const QTimeZone &zone)
{
    if (!event->allDay() && event->dtStart().timeSpec() == Qt::UTC) {
        const QDateTime end = event->dtEnd();
        event->setDtStart(inZone(event->dtStart(), zone));
        event->setDtEnd(inZone(end, zone));
    }
}

void takeZone(const QSharedPointer<Todo> &todo, const QTimeZone &zone)
{
    if (!todo->allDay() && todo->dtStart().timeSpec() == Qt::UTC) {
        todo->setDtStart(inZone(todo->dtStart(), zone));
        if (todo->hasDueDate()) {
            todo->setDtDue(inZone(todo->dtDue(), zone));
        }
    }
}

// The descriptions of the zone phases of a file, for the debug output.
QStringList phaseDescriptions(const VObject *vcal, int standardOffset, const QTimeZone &zone)
{
    QStringList phases { QStringLiteral("STD;") + QString::number(standardOffset) + QStringLiteral(";false;")
        + QDateTime(QDate(1900, 1, 1), QTime(0, 0)).toString() };
    VObjectIterator iterator;
    vobj_iter_init(&iterator, vcal);
    while (vobj_iter_more(&iterator)) {
        const VObject *property = vobj_iter_next(&iterator);
        if (std::strcmp(vobj_name(property), "DAYLIGHT") != 0) {
            continue;
        }
        const QStringList parts = QString::fromLatin1(propertyBytes(property)).split(QLatin1Char(','));
        if (parts.size() < 4 || parts.at(0) != QLatin1String("TRUE")) {
            continue;
        }
        int daylightOffset = 0;
        if (!offsetFromText(parts.at(1), &daylightOffset)) {
            qCDebug(logCategory) << "unable to parse dst" << parts.at(1);
            continue;
        }
        QDateTime first = dateTimeFromText(parts.at(2), zone);
        QDateTime second = dateTimeFromText(parts.at(3), zone);
        if (first > second) {
            std::swap(first, second);
        }
        phases << QStringLiteral("%1;%2;false;%3").arg(second.toString()).arg(standardOffset).arg(second.toString())
               << QStringLiteral("%1;%2;true;%3").arg(first.toString()).arg(daylightOffset).arg(first.toString());
    }
    return phases;
}

// Applies the zone a TZ property names, when the system knows a zone of its
// id; the calendar's zone is kept aside for the end of the import.
bool applyFileZone(const VObject *vcal, Calendar &calendar, QTimeZone *kept)
{
    const VObject *property = vobj_find_property(vcal, "TZ");
    if (!property) {
        return false;
    }
    const QString value = propertyText(property);
    int offset = 0;
    if (!offsetFromText(value, &offset)) {
        qCDebug(logCategory) << "unable to parse tzoffset" << value;
        return false;
    }
    const QStringList phases = phaseDescriptions(vcal, offset, calendar.timeZone());
    const QByteArray id = "VCAL" + value.toUtf8();
    if (!QTimeZone::isTimeZoneIdAvailable(id)) {
        qCDebug(logCategory) << "zone is not valid, parsing error" << phases;
        return false;
    }
    *kept = calendar.timeZone();
    calendar.setTimeZoneId(id);
    return true;
}

// Notes the product that wrote the file; files of other products and
// versions are read all the same.
void readProductAndVersion(const VObject *vcal, CalFormat &format)
{
    if (const VObject *product = vobj_find_property(vcal, "PRODID")) {
        const QByteArray value = propertyBytes(product);
        if (value != CalFormat::productId().toUtf8()) {
            qCDebug(logCategory) << "This vCalendar file was not created by Daybrook or"
                                 << "any other product we support. Loading anyway...";
        }
        format.setLoadedProductId(QString::fromUtf8(value));
    }
    if (const VObject *version = vobj_find_property(vcal, "VERSION")) {
        const QString value = propertyText(version);
        if (value != QLatin1String("1.0")) {
            qCDebug(logCategory) << "This vCalendar file has version" << value << "We only support"
                                 << "1.0";
        }
    }
}

} // namespace

void VCalFormat::populateAndFree(VObject *vcal, bool deleted)
{
    VCalFormatPrivate *d = d_func();
    // The zone itself is kept: one the system does not know by its id would
    // be lost if only the id were restored.
    const QTimeZone zone = d->calendar ? d->calendar->timeZone() : QTimeZone();
    populate(vcal, deleted);
    if (d->calendar && d->calendar->timeZone() != zone) {
        d->calendar->setTimeZone(zone);
    }
    vobj_free_list(vcal);
}

void VCalFormat::populate(VObject *vcal, bool deleted, const QString &notebook)
{
    Q_UNUSED(notebook);
    VCalFormatPrivate *d = d_func();
    if (!vcal || !d->calendar) {
        return;
    }
    Calendar &calendar = *d->calendar;
    readProductAndVersion(vcal, *this);
    QTimeZone keptZone;
    const bool zoneApplied = applyFileZone(vcal, calendar, &keptZone);

    d->eventsRelate.clear();
    d->todosRelate.clear();
    VObjectIterator iterator;
    vobj_iter_init(&iterator, vcal);
    while (vobj_iter_more(&iterator)) {
        VObject *property = vobj_iter_next(&iterator);
        const char *name = vobj_name(property);
        if (std::strcmp(name, "VEVENT") == 0) {
            if (!vobj_find_property(property, "DTSTART") && !vobj_find_property(property, "DTEND")) {
                qCDebug(logCategory) << "found a VEvent with no DTSTART and no DTEND! Skipping...";
                continue;
            }
            const QSharedPointer<Event> event = VEventToEvent(property);
            if (zoneApplied) {
                takeZone(event, calendar.timeZone());
            }
            merge(calendar, event, deleted, d->eventsRelate);
        } else if (std::strcmp(name, "VTODO") == 0) {
            const QSharedPointer<Todo> todo = VTodoToEvent(property);
            if (zoneApplied) {
                takeZone(todo, calendar.timeZone());
            }
            merge(calendar, todo, deleted, d->todosRelate);
        } else if (std::strcmp(name, "VERSION") != 0 && std::strcmp(name, "PRODID") != 0 && std::strcmp(name, "TZ") != 0
            && std::strcmp(name, "DAYLIGHT") != 0) {
            qCDebug(logCategory) << "Ignoring unknown vObject\"" << name << "\"";
        }
    }
    if (zoneApplied) {
        calendar.setTimeZone(keptZone);
    }
}

} // namespace Tempora
