// Whole calendars from arbitrary text: read into an in-memory calendar,
// written back and read as a single incidence. Nothing may crash, hang or
// grow without bound.
#include <tempora/icalformat.h>
#include <tempora/memorycalendar.h>

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &)
{
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QtMessageHandler previous = qInstallMessageHandler(quiet);
    Q_UNUSED(previous);
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    const QSharedPointer<Tempora::MemoryCalendar> calendar(new Tempora::MemoryCalendar(QTimeZone::utc()));
    Tempora::ICalFormat format;
    if (format.fromRawString(calendar, text)) {
        const QString written = format.toString(calendar);
        Tempora::ICalFormat reread;
        const QSharedPointer<Tempora::MemoryCalendar> again(new Tempora::MemoryCalendar(QTimeZone::utc()));
        reread.fromString(again, written);
    }
    format.readIncidence(text);
    return 0;
}
