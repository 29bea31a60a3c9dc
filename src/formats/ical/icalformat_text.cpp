// Calendar text: reading a whole text into a calendar and writing a calendar
// as one VCALENDAR with the time zones it needs.
#include <tempora/calendar.h>
#include <tempora/event.h>
#include <tempora/exception.h>
#include <tempora/icalformat.h>
#include <tempora/icaltimezoneparser.h>
#include <tempora/journal.h>
#include <tempora/todo.h>

#include "formats/ical/icalformat_p.h"
#include "formats/ical/icalformattext_p.h"
#include "time/datetimemath_p.h"
#include "time/logging_p.h"

#include <QDebug>

namespace Tempora {

namespace ICalFormatText {

ComponentPtr parseText(const QByteArray &text)
{
    ComponentPtr root(icalcomponent_new_from_string(text.constData()));
    if (!root) {
        // Latin-1 up to the first zero byte, as libical saw it, cut short.
        const QByteArray seen(text.constData(), qstrnlen(text.constData(), text.size()));
        QString quoted = QString::fromLatin1(seen.left(LoggedTextPrefix));
        if (seen.size() > LoggedTextPrefix) {
            quoted += QStringLiteral("... (%1 bytes)").arg(seen.size());
        }
        qCritical() << "parse error from icalcomponent_new_from_string. string=" << quoted;
    }
    return root;
}

icalcomponent *firstCalendar(icalcomponent *root)
{
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
        return root;
    }
    if (icalcomponent_isa(root) == ICAL_XROOT_COMPONENT) {
        return icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
    }
    return nullptr;
}

void forEachTimeZone(const QVector<QTimeZone> &usedZones, QHash<QTimeZone, QDateTime> *earliest,
    const std::function<void(icalcomponent *)> &take)
{
    const QTimeZone utc = QTimeZone::utc();
    for (const QTimeZone &zone : usedZones) {
        if (zone == utc) {
            continue;
        }
        if (icalcomponent *vtimezone = ICalTimeZoneParser::icalcomponentFromQTimeZone(zone, (*earliest)[zone])) {
            take(vtimezone);
        } else {
            qCritical() << "bad time zone";
        }
    }
}

QByteArray printed(icalcomponent *component)
{
    char *text = icalcomponent_as_ical_string_r(component);
    QByteArray bytes(text);
    free(text);
    return bytes;
}

void appendPrinted(QByteArray *text, icalcomponent *component)
{
    if (!component) {
        return;
    }
    char *printedText = icalcomponent_as_ical_string_r(component);
    text->append(printedText);
    free(printedText);
    icalcomponent_free(component);
}

QByteArray withComponents(const QByteArray &printedShell, const QByteArray &components)
{
    static const QByteArray end("END:VCALENDAR\r\n");
    if (components.isEmpty() || !printedShell.endsWith(end)) {
        return printedShell;
    }
    QByteArray text;
    text.reserve(printedShell.size() + components.size());
    text.append(printedShell.constData(), printedShell.size() - end.size());
    text.append(components);
    text.append(end);
    return text;
}

} // namespace ICalFormatText

using namespace ICalFormatText;

namespace {

// The error a VCALENDAR's VERSION gives, or -1 for "2.0". The calendar fill
// makes the same test; the group of a multi-calendar text is tested whole
// before any of it is read, so that a refused text leaves the calendar as it was.
int versionError(icalcomponent *calendar)
{
    icalproperty *version = icalcomponent_get_first_property(calendar, ICAL_VERSION_PROPERTY);
    if (!version) {
        return Exception::UnknownFormat;
    }
    const char *value = icalproperty_get_version(version);
    if (!value || !*value) {
        return Exception::EmptyVersionValue;
    }
    if (qstrcmp(value, "1.0") == 0) {
        return Exception::VersionIsVCalendar;
    }
    return qstrcmp(value, "2.0") == 0 ? -1 : Exception::UnknownFormat;
}

int groupVersionError(icalcomponent *root)
{
    for (icalcomponent *child = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); child;
         child = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT)) {
        const int error = versionError(child);
        if (error >= 0) {
            return error;
        }
    }
    return -1;
}

// Every VCALENDAR of a multi-calendar text, read into no notebook.
bool fillFromGroup(ICalFormat *format, ICalConverter &converter, const QSharedPointer<Calendar> &calendar,
    icalcomponent *root, bool deleted)
{
    const int refused = groupVersionError(root);
    if (refused >= 0) {
        qCDebug(logCategory) << "Could not populate calendar";
        format->setException(new Exception(Exception::ErrorCode(refused)));
        return false;
    }
    bool filled = true;
    for (icalcomponent *child = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT); child;
         child = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT)) {
        if (converter.fillCalendar(calendar, child, deleted, QString())) {
            format->setLoadedProductId(converter.loadedProductId());
            continue;
        }
        qCritical() << "Could not populate calendar";
        if (!format->exception()) {
            format->setException(new Exception(Exception::CalendarFillFailed));
        }
        filled = false;
    }
    return filled;
}

// Writes a calendar's incidences of each type, collecting the zones they
// use and the earliest date-time each zone is needed at. Each component is
// printed and freed as soon as it is built: the text is the same as that of
// one tree holding them all, but a small tree prints from the cache and
// frees at once, where a tree of the whole calendar costs as much again to
// print and to free as to build.
class CalendarWriter
{
public:
    CalendarWriter(
        ICalConverter &converter, const QSharedPointer<Calendar> &calendar, const QString &notebook, bool deleted)
        : mConverter(converter)
        , mCalendar(calendar)
        , mNotebook(notebook)
        , mDeleted(deleted)
    {
    }

    template<typename T> using Lookup = QSharedPointer<T> (Calendar::*)(const QString &, const QDateTime &) const;
    template<typename T>
    using Writer = icalcomponent *(ICalConverter::*)(const QSharedPointer<T> &, QVector<QTimeZone> *);

    template<typename T> void add(const QVector<QSharedPointer<T>> &list, Lookup<T> live, Writer<T> write)
    {
        mFetchedAny = mFetchedAny || !list.isEmpty();
        for (const QSharedPointer<T> &incidence : list) {
            if (mDeleted && ((*mCalendar).*live)(incidence->uid(), incidence->recurrenceId())) {
                continue;
            }
            if (!inNotebook(incidence)) {
                continue;
            }
            appendPrinted(&mBody, (mConverter.*write)(incidence, &mUsedZones));
            noteEarliest(incidence);
        }
    }

    // The VTIMEZONEs: of the zones the written incidences use or, when the
    // calendar listed no incidence at all, of the zones it collected.
    void addTimeZones()
    {
        addEarliestLocal();
        if (!mFetchedAny) {
            mUsedZones = mCalendar->timeZones();
        }
        forEachTimeZone(mUsedZones, &mEarliest, [this](icalcomponent *vtimezone) { appendPrinted(&mBody, vtimezone); });
    }

    // The components' text, in the order written.
    const QByteArray &body() const { return mBody; }

private:
    // An incidence whose times are all local (floating) counts only for the
    // system zone. Asking each local time for its zone builds the system zone
    // every time, so these are gathered apart and counted once at the end.
    static bool isLocalOnly(const Incidence &incidence)
    {
        const QDateTime start = incidence.dtStart();
        if (!start.isValid() || start.timeSpec() != Qt::LocalTime) {
            return false;
        }
        for (const auto role : { IncidenceBase::RoleStartTimeZone, IncidenceBase::RoleEndTimeZone }) {
            const QDateTime dateTime = incidence.dateTime(role);
            if (dateTime.isValid() && dateTime.timeSpec() != Qt::LocalTime) {
                return false;
            }
        }
        return true;
    }

    void noteEarliest(const QSharedPointer<Incidence> &incidence)
    {
        if (isLocalOnly(*incidence)) {
            if (!mEarliestLocal.isValid() || incidence->dtStart() < mEarliestLocal) {
                mEarliestLocal = incidence->dtStart();
            }
            return;
        }
        // The table changes only for the zone of the start, and only when the
        // start comes before the earliest date-time entered for it. Most starts
        // do not, and comparing date-times of a zone converts both through the
        // zone each time, so the entries are also kept as instants.
        const QDateTime start = incidence->dtStart();
        const bool zoned = start.isValid() && start.timeSpec() == Qt::TimeZone;
        const QTimeZone zone = zoned ? start.timeZone() : QTimeZone();
        if (zoned) {
            const auto known = mEarliestInstants.constFind(zone);
            if (known != mEarliestInstants.cend() && DateTimeMath::msecsOf(start) >= *known) {
                return;
            }
        }
        ICalTimeZoneParser::updateTzEarliestDate(incidence, &mEarliest);
        if (zoned) {
            const auto entry = mEarliest.constFind(zone);
            if (entry != mEarliest.cend() && entry->isValid()) {
                mEarliestInstants.insert(zone, DateTimeMath::msecsOf(*entry));
            }
        }
    }

    void addEarliestLocal()
    {
        const QTimeZone system = QTimeZone::systemTimeZone();
        if (!mEarliestLocal.isValid() || system == QTimeZone::utc()) {
            return;
        }
        const auto entry = mEarliest.constFind(system);
        if (entry == mEarliest.cend() || !entry->isValid() || mEarliestLocal < *entry) {
            mEarliest.insert(system, mEarliestLocal);
        }
    }

    bool inNotebook(const QSharedPointer<Incidence> &incidence) const
    {
        if (mNotebook.isEmpty()) {
            return true;
        }
        const QString own = mCalendar->notebook(incidence);
        return !own.isEmpty() && mNotebook.endsWith(own);
    }

    ICalConverter &mConverter;
    const QSharedPointer<Calendar> &mCalendar;
    QByteArray mBody;
    const QString &mNotebook;
    const bool mDeleted;
    bool mFetchedAny = false;
    QVector<QTimeZone> mUsedZones;
    QHash<QTimeZone, QDateTime> mEarliest;
    QDateTime mEarliestLocal;
    QHash<QTimeZone, qint64> mEarliestInstants;
};

} // namespace

bool ICalFormat::fromString(
    const QSharedPointer<Calendar> &calendar, const QString &string, bool deleted, const QString &notebook)
{
    return fromRawString(calendar, string.toUtf8(), deleted, notebook);
}

bool ICalFormat::fromRawString(
    const QSharedPointer<Calendar> &calendar, const QByteArray &string, bool deleted, const QString &notebook)
{
    StringRingRelease ringRelease;
    const ComponentPtr root = parseText(string);
    if (!root) {
        setException(new Exception(Exception::NotICalendarText));
        return false;
    }
    if (!calendar) {
        qCWarning(logCategory) << "Populate called with empty calendar";
        setException(new Exception(Exception::CalendarFillFailed));
        return false;
    }
    switch (icalcomponent_isa(root.get())) {
    case ICAL_XROOT_COMPONENT:
        return fillFromGroup(this, d_func()->converter, calendar, root.get(), deleted);
    case ICAL_VCALENDAR_COMPONENT:
        if (!d_func()->converter.fillCalendar(calendar, root.get(), deleted, notebook)) {
            qCDebug(logCategory) << "Could not populate calendar";
            if (!exception()) {
                setException(new Exception(Exception::CalendarFillFailed));
            }
            return false;
        }
        setLoadedProductId(d_func()->converter.loadedProductId());
        return true;
    default:
        qCDebug(logCategory) << "No VCALENDAR component found";
        setException(new Exception(Exception::NoVCalendarComponent));
        return false;
    }
}

QByteArray ICalFormatText::calendarText(ICalFormat *format, ICalConverter &converter,
    const QSharedPointer<Calendar> &calendar, const QString &notebook, bool deleted)
{
    StringRingRelease ringRelease;
    QByteArray text;
    if (calendar) {
        const ComponentPtr vcalendar(converter.newCalendarComponent(calendar));
        CalendarWriter writer(converter, calendar, notebook, deleted);
        writer.add<Todo>(deleted ? calendar->deletedTodos() : calendar->rawTodos(), &Calendar::todo,
            &ICalConverter::todoToComponent);
        writer.add<Event>(deleted ? calendar->deletedEvents() : calendar->rawEvents(), &Calendar::event,
            &ICalConverter::eventToComponent);
        writer.add<Journal>(deleted ? calendar->deletedJournals() : calendar->rawJournals(), &Calendar::journal,
            &ICalConverter::journalToComponent);
        writer.addTimeZones();
        text = withComponents(printed(vcalendar.get()), writer.body());
    }
    if (text.isEmpty()) {
        format->setException(new Exception(Exception::EmptyCalendarText));
    }
    return text;
}

QString ICalFormat::toString(const QSharedPointer<Calendar> &calendar, const QString &notebook, bool deleted)
{
    return QString::fromUtf8(calendarText(this, d_func()->converter, calendar, notebook, deleted));
}

} // namespace Tempora
