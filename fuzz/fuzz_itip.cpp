// iTIP scheduling messages and free/busy text from outside, parsed and
// classified against a calendar that holds an event and a to-do under the
// uid the seeds use, both stamped in UTC; whatever is read is written again.

#include <tempora/event.h>
#include <tempora/freebusy.h>
#include <tempora/icalformat.h>
#include <tempora/memorycalendar.h>
#include <tempora/schedulemessage.h>
#include <tempora/todo.h>

#include <QDataStream>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

// One calendar, built on the first call, serves all later inputs, while the formatter and the
// parsed objects are new each time. The same text goes through two parsers in turn, first as a
// scheduling message, then as free/busy, and the second runs whatever the first returned.
void silent(QtMsgType, const QMessageLogContext &, const QString &)
{
}

QSharedPointer<Tempora::MemoryCalendar> storedCalendar()
{
    using namespace Tempora;
    QSharedPointer<MemoryCalendar> calendar(new MemoryCalendar(QTimeZone::utc()));
    // Berlin is at UTC+1 on this date, so the event runs from 08:00 to 09:00 UTC, and the to-do is
    // due at its start.
    const QDateTime start(QDate(2024, 3, 5), QTime(9, 0), QTimeZone("Europe/Berlin"));
    const QDateTime stamp(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC);

    QSharedPointer<Event> event(new Event);
    event->setUid(QStringLiteral("fuzz-uid"));
    event->setDtStart(start);
    event->setDtEnd(start.addSecs(3600));
    // Revision 1 leaves room for messages with a lower, an equal or a higher number.
    event->setRevision(1);
    event->setOrganizer(Person(QStringLiteral("Olga"), QStringLiteral("olga@example.org")));
    event->addAttendee(Attendee(QStringLiteral("Ann"), QStringLiteral("ann@example.org")));
    event->setLastModified(stamp);
    calendar->addEvent(event);

    QSharedPointer<Todo> todo(new Todo);
    todo->setUid(QStringLiteral("fuzz-todo"));
    todo->setDtDue(start);
    todo->setLastModified(stamp);
    calendar->addTodo(todo);
    return calendar;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Installed before the calendar is built, so messages from building it are dropped too.
    static const bool quiet = (qInstallMessageHandler(silent), true);
    static const QSharedPointer<Tempora::MemoryCalendar> calendar = storedCalendar();
    Q_UNUSED(quiet);

    // The explicit length makes a terminator unnecessary and keeps zero bytes in the text; invalid
    // UTF-8 turns into replacement characters.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    Tempora::ICalFormat format;
    const QSharedPointer<Tempora::ScheduleMessage> message = format.parseScheduleMessage(calendar, text);
    if (message && message->event()) {
        format.createScheduleMessage(message->event(), message->method());
    }
    const QSharedPointer<Tempora::FreeBusy> freeBusy = format.parseFreeBusy(text);
    if (freeBusy) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << freeBusy;
        // Writes reach the array at once, so it can be read while the writer still exists. Both
        // streams keep the default version, which the formats need to match.
        QDataStream in(bytes);
        QSharedPointer<Tempora::FreeBusy> read;
        in >> read;
    }
    return 0;
}
