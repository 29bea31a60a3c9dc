// The vCalendar import on arbitrary text: VCalFormat reads it into an
// in-memory calendar, which is then queried.

#include <tempora/event.h>
#include <tempora/memorycalendar.h>
#include <tempora/todo.h>
#include <tempora/vcalformat.h>

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>

using namespace Tempora;

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool silenced = (qInstallMessageHandler(quiet), true);
    (void)silenced;

    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    const QSharedPointer<MemoryCalendar> calendar(new MemoryCalendar(QTimeZone::utc()));
    VCalFormat format;
    const bool read = format.fromRawString(calendar, text);
    // A failed import adds nothing and sets no error.
    if (!read && (!calendar->rawEvents().isEmpty() || !calendar->rawTodos().isEmpty() || format.exception())) {
        __builtin_trap();
    }
    for (const QSharedPointer<Event> &event : calendar->rawEvents()) {
        (void)event->dtEnd();
        (void)event->recursOn(QDate(1999, 1, 4), QTimeZone::utc());
    }
    for (const QSharedPointer<Todo> &todo : calendar->rawTodos()) {
        (void)todo->dtDue();
    }
    return 0;
}
