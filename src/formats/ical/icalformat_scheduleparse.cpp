// Parsing iTIP scheduling messages and free/busy text. Both come from
// outside: any text gives a result or null with an error, and every tree
// libical builds is freed on the way out.

#include <tempora/calendar.h>
#include <tempora/event.h>
#include <tempora/exception.h>
#include <tempora/freebusy.h>
#include <tempora/icalformat.h>
#include <tempora/icaltimezonecache.h>
#include <tempora/icaltimezoneparser.h>
#include <tempora/journal.h>
#include <tempora/schedulemessage.h>
#include <tempora/todo.h>

#include "formats/ical/icalformat_p.h"
#include "formats/ical/icalformattext_p.h"
#include "formats/ical/icalschedule_p.h"
#include "time/logging_p.h"

#include <QDebug>

namespace Tempora {

using namespace ICalFormatText;

namespace {

ComponentPtr parseMessageText(const QString &text)
{
    return ComponentPtr(icalparser_parse_string(text.toUtf8().constData()));
}

// The incidence of the message: its first event, else its first to-do,
// journal or free/busy record; *source is the component it was read from.
QSharedPointer<IncidenceBase> messageIncidence(
    ICalConverter &converter, icalcomponent *root, ICalTimeZoneCache *cache, icalcomponent **source)
{
    if ((*source = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT))) {
        if (const QSharedPointer<Event> event = converter.eventFromComponent(*source, cache)) {
            return event;
        }
    }
    if ((*source = icalcomponent_get_first_component(root, ICAL_VTODO_COMPONENT))) {
        if (const QSharedPointer<Todo> todo = converter.todoFromComponent(*source, cache)) {
            return todo;
        }
    }
    if ((*source = icalcomponent_get_first_component(root, ICAL_VJOURNAL_COMPONENT))) {
        if (const QSharedPointer<Journal> journal = converter.journalFromComponent(*source, cache)) {
            return journal;
        }
    }
    if ((*source = icalcomponent_get_first_component(root, ICAL_VFREEBUSY_COMPONENT))) {
        if (const QSharedPointer<FreeBusy> freeBusy = converter.freeBusyFromComponent(*source)) {
            return freeBusy;
        }
    }
    *source = nullptr;
    return {};
}

iTIPMethod messageMethod(icalproperty *methodProperty)
{
    const iTIPMethod method = ICalSchedule::methodFromIcal(icalproperty_get_method(methodProperty));
    if (method == iTIPUnknown) {
        qCDebug(logCategory) << "Unknown method";
    }
    return method;
}

// The stored counterpart written into a VCALENDAR of the calendar, for the
// classifier; null when the calendar holds nothing of that uid. A journal
// is not written: its shell stays empty, and the message unclassified.
ComponentPtr storedCounterpart(ICalConverter &converter, const QSharedPointer<Calendar> &calendar, const QString &uid)
{
    const QSharedPointer<Incidence> stored = calendar ? calendar->incidence(uid, QDateTime()) : nullptr;
    if (!stored) {
        return nullptr;
    }
    ComponentPtr shell(converter.newCalendarComponent(calendar));
    icalcomponent *component = nullptr;
    if (stored->type() == IncidenceBase::TypeEvent) {
        component = converter.eventToComponent(stored.staticCast<Event>(), nullptr);
    } else if (stored->type() == IncidenceBase::TypeTodo) {
        component = converter.todoToComponent(stored.staticCast<Todo>(), nullptr);
    }
    if (component) {
        icalcomponent_add_component(shell.get(), component);
    }
    return shell;
}

// The records after the first, gathered into one so that the first takes
// them in a single merge: merging each in turn sorts the growing list every
// time, which a text of many VFREEBUSY components makes quadratic.
class LaterFreeBusy
{
public:
    void add(const FreeBusy &freeBusy)
    {
        if (m_count++ == 0) {
            m_start = freeBusy.dtStart();
            m_end = freeBusy.dtEnd();
        } else {
            // The same comparisons as a merge makes.
            if (freeBusy.dtStart() < m_start) {
                m_start = freeBusy.dtStart();
            }
            if (m_end < freeBusy.dtEnd()) {
                m_end = freeBusy.dtEnd();
            }
        }
        m_periods += freeBusy.fullBusyPeriods();
    }

    // Null when there were none.
    QSharedPointer<FreeBusy> record() const
    {
        if (m_count == 0) {
            return {};
        }
        QSharedPointer<FreeBusy> record(new FreeBusy(m_periods));
        record->setDtStart(m_start);
        record->setDtEnd(m_end);
        return record;
    }

private:
    int m_count = 0;
    QDateTime m_start;
    QDateTime m_end;
    FreeBusyPeriod::List m_periods;
};

// libical's restriction check marks what breaks the method's rules. The
// message is still returned, but the violations go into the error object as
// well as into the log, so that a host can refuse it.
void checkRestrictions(ICalFormat &format, icalcomponent *root, iTIPMethod method, icalcomponent *source)
{
    if (icalrestriction_check(root)) {
        return;
    }
    qCWarning(logCategory) << "\nvesper library reported a problem while parsing:";
    qCWarning(logCategory) << ScheduleMessage::methodName(method) << ":" << ICalConverter::licErrorText(source);
    format.setException(
        new Exception(Exception::MessageRestrictionViolation, ICalSchedule::restrictionViolations(root)));
}

} // namespace

QSharedPointer<ScheduleMessage> ICalFormat::parseScheduleMessage(
    const QSharedPointer<Calendar> &calendar, const QString &string)
{
    StringRingRelease ringRelease;
    if (calendar) {
        setTimeZone(calendar->timeZone());
    }
    clearException();
    if (string.isEmpty()) {
        setException(new Exception(Exception::EmptyMessageText));
        return {};
    }
    const ComponentPtr root = parseMessageText(string);
    if (!root) {
        setException(new Exception(Exception::UnparsableMessage));
        return {};
    }
    icalproperty *methodProperty = icalcomponent_get_first_property(root.get(), ICAL_METHOD_PROPERTY);
    if (!methodProperty) {
        setException(new Exception(Exception::MessageWithoutMethod));
        return {};
    }

    ICalTimeZoneCache cache;
    ICalTimeZoneParser(&cache).parse(root.get());
    ICalConverter &converter = d_func()->converter;
    icalcomponent *source = nullptr;
    const QSharedPointer<IncidenceBase> incidence = messageIncidence(converter, root.get(), &cache, &source);
    if (!incidence) {
        qCDebug(logCategory) << "object is not a freebusy, event, todo or journal";
        setException(new Exception(Exception::MessageWithoutIncidence));
        return {};
    }
    const iTIPMethod method = messageMethod(methodProperty);
    checkRestrictions(*this, root.get(), method, source);

    const ComponentPtr stored = storedCounterpart(converter, calendar, incidence->uid());
    const ScheduleMessage::Status status
        = stored ? ICalSchedule::classify(root.get(), stored.get()) : ScheduleMessage::Unknown;
    return QSharedPointer<ScheduleMessage>::create(incidence, method, status);
}

QSharedPointer<FreeBusy> ICalFormat::parseFreeBusy(const QString &string)
{
    StringRingRelease ringRelease;
    clearException();
    const ComponentPtr root = parseMessageText(string);
    if (!root) {
        return {};
    }
    ICalConverter &converter = d_func()->converter;
    QSharedPointer<FreeBusy> result;
    LaterFreeBusy later;
    for (icalcomponent *component = icalcomponent_get_first_component(root.get(), ICAL_VFREEBUSY_COMPONENT); component;
         component = icalcomponent_get_next_component(root.get(), ICAL_VFREEBUSY_COMPONENT)) {
        const QSharedPointer<FreeBusy> freeBusy = converter.freeBusyFromComponent(component);
        if (!result) {
            result = freeBusy;
        } else {
            later.add(*freeBusy);
        }
    }
    if (result) {
        result->merge(later.record());
    }
    if (!result) {
        qCDebug(logCategory) << "object is not a freebusy.";
    }
    return result;
}

} // namespace Tempora
