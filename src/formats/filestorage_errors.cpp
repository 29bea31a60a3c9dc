/*
 * Turns a format's error into text for the user and decides which errors allow a second try as
 * vCalendar. describeError() builds its text from the numeric code, the phrase meaning() finds for
 * it and the error's own arguments, leaving out the parts that are empty.
 */
#include "formats/filestorage_p.h"

namespace Tempora {
namespace Storage {

namespace {

QString meaning(Exception::ErrorCode code)
{
    switch (code) {
    case Exception::LoadOpenFailed:
        return QStringLiteral("the file cannot be opened");
    case Exception::NotICalendarText:
        return QStringLiteral("the text is not valid iCalendar");
    case Exception::CalendarFillFailed:
        return QStringLiteral("the calendar could not be filled");
    case Exception::NoVCalendarComponent:
        return QStringLiteral("the text holds no VCALENDAR");
    case Exception::VersionIsVCalendar:
        return QStringLiteral("the text is vCalendar 1.0");
    case Exception::UnknownFormat:
        return QStringLiteral("the text cannot be parsed");
    case Exception::SaveOpenFailed:
        return QStringLiteral("the file cannot be opened for writing");
    case Exception::SaveWriteFailed:
        return QStringLiteral("the file cannot be written");
    case Exception::EmptyCalendarText:
        return QStringLiteral("the calendar gave no text");
    case Exception::EmptyVersionValue:
        return QStringLiteral("the VERSION value is empty");
    // A code without a phrase gives an empty string, which makes describeError() drop the
    // parentheses and show the number alone.
    default:
        return QString();
    }
}

} // namespace

bool fallsBackToVCalendar(Exception::ErrorCode code)
{
    // Other failures, such as CalendarFillFailed or NoVCalendarComponent, end the load with the
    // iCalendar refusal.
    return code == Exception::NotICalendarText || code == Exception::VersionIsVCalendar;
}

QString describeError(const Exception *error)
{
    // Callers pass a format's exception() straight in, so null has to be accepted here.
    if (!error) {
        return QStringLiteral("no error was set");
    }
    QString text = QStringLiteral("error code %1").arg(int(error->code()));
    const QString what = meaning(error->code());
    if (!what.isEmpty()) {
        text += QStringLiteral(" (%1)").arg(what);
    }
    // With the arguments "a" and "b" the text ends in ": a, b".
    const QStringList arguments = error->arguments();
    if (!arguments.isEmpty()) {
        text += QStringLiteral(": ") + arguments.join(QStringLiteral(", "));
    }
    return text;
}

} // namespace Storage
} // namespace Tempora
