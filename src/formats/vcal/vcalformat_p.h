#ifndef TEMPORA_VCALFORMAT_P_H
#define TEMPORA_VCALFORMAT_P_H

#include "formats/calformat_p.h"

#include <tempora/attendee.h>
#include <tempora/calendar.h>
#include <tempora/event.h>
#include <tempora/todo.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QTimeZone>
#include <QVector>

namespace Tempora {

class Recurrence;
struct VObject;

class VCalFormatPrivate : public CalFormatPrivate
{
public:
    // The calendar of the current (or last) import.
    QSharedPointer<Calendar> calendar;
    // The incidences read with a RELATED-TO property during the current
    // import; the calendar links them with their parents as they are added,
    // whichever comes first.
    QVector<QSharedPointer<Event>> eventsRelate;
    QVector<QSharedPointer<Todo>> todosRelate;
    // Custom property names that writeCustomProperties() skips.
    QSet<QByteArray> writtenExtensions;

    // The zone of date-times read without "Z": the calendar's.
    QTimeZone zone() const;
};

// Reading the values of a vCalendar parse tree.
namespace VCalReading {

// The bytes of a property's value: a wide string narrowed, base64 data as
// decoded. Null without a value.
QByteArray propertyBytes(const VObject *property);
// The value of a property as text: its bytes read as UTF-8, whether it was
// written plain, quoted-printable or base64. Null without a value.
QString propertyText(const VObject *property);
// The bytes of a property's value in the local 8-bit encoding.
QString propertyLocalText(const VObject *property);
// The text of the named property of node; null when it is absent.
QString childText(const VObject *node, const char *name);
// The value of a parameter (a byte string); null without one.
QByteArray parameterValue(const VObject *property, const char *name);

// "YYYYMMDDTHHMMSS" with an optional trailing "Z"; fields are taken by
// position and a missing or non-numeric one counts as 0. UTC with "Z", else
// in zone; null when the date or time is not valid.
QDateTime dateTimeFromText(const QString &text, const QTimeZone &zone);
QDate dateFromText(const QString &text);

// A zone offset "[+|-]HH[[:]MM]" in seconds east of UTC.
bool offsetFromText(const QString &text, int *seconds);

// The participation status of a vCalendar STATUS parameter (any case);
// NeedsAction, with a debug message, for an unknown one.
Attendee::PartStat statusFromText(const QByteArray &status);

// 0 (Monday) to 6 (Sunday) for "MO" to "SU", else -1.
int weekdayFromText(const QString &word);

// Applies a vCalendar RRULE value (D, W, MP, MD, YM, YD with items, a count
// or an end date-time) to the recurrence of an incidence starting on start.
// zone is that of date-times without "Z". False (with a debug message) for
// a rule of unknown type.
bool applyRecurrenceRule(Recurrence *recurrence, const QString &rule, const QDate &start, const QTimeZone &zone);

} // namespace VCalReading

} // namespace Tempora

#endif
