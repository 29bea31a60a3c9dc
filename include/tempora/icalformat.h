#ifndef TEMPORA_ICALFORMAT_H
#define TEMPORA_ICALFORMAT_H

#include <tempora/calformat.h>
#include <tempora/duration.h>
#include <tempora/itipmethod.h>
#include <tempora/tempora_export.h>

#include <QByteArray>
#include <QSharedPointer>
#include <QString>
#include <QTimeZone>

namespace Tempora {

class FreeBusy;
class ICalFormatPrivate;
class Incidence;
class IncidenceBase;
class RecurrenceRule;
class ScheduleMessage;

/**
 * The iCalendar (RFC 5545) format: loads a calendar from a file and saves it
 * back (atomically, with a backup copy "name~"), reads text into a calendar
 * and writes a calendar as text, reads and writes single incidences, converts
 * recurrence rules and durations to and from their text, and builds and
 * parses iTIP (RFC 5546) scheduling messages.
 *
 * The format's time zone is the zone of the temporary calendars that the
 * single-incidence operations build.
 */
class TEMPORA_EXPORT ICalFormat : public CalFormat
{
public:
    ICalFormat();
    ~ICalFormat() override;

    bool load(const QSharedPointer<Calendar> &calendar, const QString &fileName) override;
    bool save(const QSharedPointer<Calendar> &calendar, const QString &fileName) override;

    using CalFormat::fromString;
    bool fromString(const QSharedPointer<Calendar> &calendar, const QString &string, bool deleted,
        const QString &notebook) override;
    bool fromRawString(const QSharedPointer<Calendar> &calendar, const QByteArray &string, bool deleted = false,
        const QString &notebook = QString()) override;
    QString toString(
        const QSharedPointer<Calendar> &calendar, const QString &notebook = QString(), bool deleted = false) override;

    // The first incidence of a VCALENDAR text, or null.
    QSharedPointer<Incidence> readIncidence(const QByteArray &string);
    // The first incidence of a text read into a temporary calendar, or null.
    QSharedPointer<Incidence> fromString(const QString &string);
    // A VCALENDAR text holding a copy of the incidence.
    QString toICalString(const QSharedPointer<Incidence> &incidence);
    QString toString(const QSharedPointer<Incidence> &incidence);
    // The incidence's component text followed by the VTIMEZONE texts of its zones.
    QByteArray toRawString(const QSharedPointer<Incidence> &incidence);

    // The RRULE property text of the rule.
    QString toString(RecurrenceRule *rule);
    // Fills the rule from recurrence-rule text.
    bool fromString(RecurrenceRule *rule, const QString &string);

    QString toString(const Duration &duration) const;
    // A null duration on error.
    Duration durationFromString(const QString &duration) const;

    // The iTIP message text for the incidence.
    QString createScheduleMessage(const QSharedPointer<IncidenceBase> &incidence, iTIPMethod method);
    // The message classified against the calendar; null on failure. A message
    // that breaks its method's rules is returned, with the error object
    // Exception::MessageRestrictionViolation listing what it breaks.
    QSharedPointer<ScheduleMessage> parseScheduleMessage(
        const QSharedPointer<Calendar> &calendar, const QString &string);
    // Null when the text holds no free/busy component.
    QSharedPointer<FreeBusy> parseFreeBusy(const QString &string);

    void setTimeZone(const QTimeZone &timeZone);
    QTimeZone timeZone() const;
    QByteArray timeZoneId() const;

protected:
    void virtual_hook(int id, void *data) override;

private:
    ICalFormatPrivate *d_func();
    const ICalFormatPrivate *d_func() const;

    Q_DISABLE_COPY(ICalFormat)
};

} // namespace Tempora

#endif
