#ifndef TEMPORA_VCALFORMAT_H
#define TEMPORA_VCALFORMAT_H

#include <tempora/attendee.h>
#include <tempora/calformat.h>
#include <tempora/tempora_export.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QSharedPointer>
#include <QString>

namespace Tempora {

class Event;
class Incidence;
class Todo;
class VCalFormatPrivate;
struct VObject;

/**
 * The vCalendar 1.0 format: reads the files of older organisers and phones
 * (".vcs") into a calendar. Events and to-dos are merged into the calendar
 * by uid, recurrence id and revision: a stored incidence is replaced only by
 * one of a higher revision. Only the first top-level object of a text is
 * read.
 *
 * The format cannot write: save() and toString() log a warning and fail.
 *
 * Each import parses with its own parser state, so imports may run on
 * several threads at once (each with its own format and calendar).
 */
class TEMPORA_EXPORT VCalFormat : public CalFormat
{
public:
    VCalFormat();
    ~VCalFormat() override;

    // Error code UnknownFormat when the file cannot be opened or parsed.
    bool load(const QSharedPointer<Calendar> &calendar, const QString &fileName) override;
    // Not supported: logs a warning and returns false.
    bool save(const QSharedPointer<Calendar> &calendar, const QString &fileName) override;

    using CalFormat::fromString;
    // The UTF-8 bytes of the text through fromRawString().
    bool fromString(const QSharedPointer<Calendar> &calendar, const QString &string, bool deleted,
        const QString &notebook) override;
    // False for empty or unparsable text (no error object is set).
    bool fromRawString(const QSharedPointer<Calendar> &calendar, const QByteArray &string, bool deleted = false,
        const QString &notebook = QString()) override;
    // Not supported: logs a warning and returns a null string.
    QString toString(
        const QSharedPointer<Calendar> &calendar, const QString &notebook = QString(), bool deleted = false) override;

protected:
    // Reads the first top-level object of a parsed list into the calendar
    // of the current import.
    void populate(VObject *vcal, bool deleted = false, const QString &notebook = QString());
    QSharedPointer<Event> VEventToEvent(VObject *vevent);
    QSharedPointer<Todo> VTodoToEvent(VObject *vtodo);

    // "YYYYMMDDTHHMMSS" with an optional trailing "Z" (UTC); otherwise in the
    // calendar's zone. Null when the date or time is not valid.
    QDateTime ISOToQDateTime(const QString &dtStr);
    QDate ISOToQDate(const QString &dtStr);
    // "YYYYMMDD", null for an invalid date.
    QString qDateToISO(const QDate &date);
    // "YYYYMMDDTHHMMSS", in UTC with "Z" when zulu is set, else in the
    // calendar's zone; null for an invalid date-time.
    QString qDateTimeToISO(const QDateTime &date, bool zulu = true);

    // A vCalendar STATUS parameter as participation status.
    Attendee::PartStat readStatus(const char *s) const;
    QByteArray writeStatus(Attendee::PartStat status) const;

    // 0 (Monday) to 6 (Sunday) for "MO " to "SU ", else -1.
    int numFromDay(const QString &day);
    // "[+|-]HH[[:]MM]" as seconds east of UTC.
    bool parseTZOffsetISO8601(const QString &s, int &result);

    // The X- properties of the node (but X-ORGANIZER) as custom properties.
    void readCustomProperties(VObject *o, const QSharedPointer<Incidence> &i);
    void writeCustomProperties(VObject *o, const QSharedPointer<Incidence> &i);

    // The zone id after "TZID:VCAL" in iCalendar text.
    QString parseTZ(const QByteArray &timezone) const;
    // A vCalendar DAYLIGHT value from the first daylight phase of iCalendar
    // text; timezone is cut in place. Null without a daylight phase.
    QString parseDst(QByteArray &timezone) const;

    void virtual_hook(int id, void *data) override;

private:
    // Reads a parsed list into the calendar, restores the calendar's zone
    // and frees the list.
    void populateAndFree(VObject *vcal, bool deleted);

    VCalFormatPrivate *d_func();
    const VCalFormatPrivate *d_func() const;

    Q_DISABLE_COPY(VCalFormat)
};

} // namespace Tempora

#endif
