// The data-stream image of a rule and of a BYDAY entry.

#include "time/datetimestream_p.h"
#include "time/recurrencerule_p.h"
#include "time/streamreading_p.h"

namespace Tempora {

using namespace RuleEngine;

namespace {

using Private = RecurrenceRulePrivate;

// The most values one BY list of an image may hold.
constexpr quint32 MaxListValues = 1u << 16;

// Writes the count and then each value with explicit widths, so the image does not depend on the
// size of int. readIntList must use the same widths.
void writeIntList(QDataStream &out, const QList<int> &values)
{
    out << quint32(values.size());
    for (int value : values) {
        out << qint32(value);
    }
}

// Leaves either the complete list or an empty one. A count above MaxListValues is refused before
// any value is read.
bool readIntList(QDataStream &in, QList<int> &values)
{
    values.clear();
    quint32 count;
    if (!StreamReading::readCount(in, count, MaxListValues)) {
        return false;
    }
    const bool complete = StreamReading::readItems(in, count, [&values](QDataStream &stream) {
        qint32 value = 0;
        stream >> value;
        // Checked before appending, since a failed read would otherwise add a value that was never
        // in the stream.
        if (stream.status() != QDataStream::Ok) {
            return false;
        }
        values.append(value);
        return true;
    });
    if (!complete) {
        values.clear();
    }
    return complete;
}

// The order of the eleven numbers is part of the format: readConstraint takes them by position, so
// a change here needs the same change there.
void writeConstraint(QDataStream &out, const DateTimeConstraint &c)
{
    out << qint32(c.year) << qint32(c.month) << qint32(c.day) << qint32(c.hour) << qint32(c.minute) << qint32(c.second)
        << qint32(c.weekday) << qint32(c.weekdayNr) << qint32(c.weekNumber) << qint32(c.yearDay) << qint32(c.weekStart);
    serializeTimeZoneSpec(out, c.timeZone);
    // A fixed closing flag. The reader discards its value but must still consume it, or the next
    // constraint would start one byte early.
    out << false;
}

bool readConstraint(QDataStream &in, QVector<DateTimeConstraint> &constraints)
{
    qint32 fields[11] = {};
    for (qint32 &field : fields) {
        in >> field;
    }
    QTimeZone zone;
    deserializeTimeZoneSpec(in, zone);
    bool ignored = false;
    in >> ignored;
    // One check after all reads is enough, because QDataStream keeps its first error status until
    // it is reset.
    if (in.status() != QDataStream::Ok) {
        return false;
    }
    // The week start is written last but needed first, as a constructor argument; the other ten
    // fields are assigned afterwards.
    DateTimeConstraint c(zone, fields[10]);
    c.year = fields[0];
    c.month = fields[1];
    c.day = fields[2];
    c.hour = fields[3];
    c.minute = fields[4];
    c.second = fields[5];
    c.weekday = fields[6];
    c.weekdayNr = fields[7];
    c.weekNumber = fields[8];
    c.yearDay = fields[9];
    constraints.append(c);
    return true;
}

// As with the integer lists, a failure part way through drops the constraints already read, so no
// half-filled set remains.
bool readConstraints(QDataStream &in, QVector<DateTimeConstraint> &constraints)
{
    constraints.clear();
    quint32 count;
    if (!StreamReading::readCount(in, count, Private::MaxConstraints)) {
        return false;
    }
    const bool complete = StreamReading::readItems(
        in, count, [&constraints](QDataStream &stream) { return readConstraint(stream, constraints); });
    if (!complete) {
        constraints.clear();
    }
    return complete;
}

} // namespace

QDataStream &operator<<(QDataStream &out, const RecurrenceRule::WDayPos &position)
{
    return out << qint16(position.day()) << qint32(position.pos());
}

QDataStream &operator>>(QDataStream &in, RecurrenceRule::WDayPos &position)
{
    // The locals have the exact widths the writer used, as the overload of >> chosen for their
    // types decides how many bytes are read.
    qint16 day = 0;
    qint32 pos = 0;
    in >> day >> pos;
    // On a failed read the position keeps its former value.
    if (in.status() == QDataStream::Ok) {
        position.setDay(day);
        position.setPos(pos);
    }
    return in;
}

QDataStream &operator<<(QDataStream &out, const RecurrenceRule *rule)
{
    // A null rule writes nothing at all, not even a marker. The reader must also be given a null
    // pointer at this place, or it would take the following data for a rule.
    if (!rule) {
        return out;
    }
    const Private *d = Private::get(rule);
    out << d->rruleText << qint32(d->period);
    serializeQDateTimeAsHorolog(out, d->dateStart);
    out << qint32(d->frequency) << qint32(d->duration);
    serializeQDateTimeAsHorolog(out, d->dateEnd);
    writeIntList(out, d->bySeconds);
    writeIntList(out, d->byMinutes);
    writeIntList(out, d->byHours);
    out << quint32(d->byDays.size());
    for (const RecurrenceRule::WDayPos &position : d->byDays) {
        out << position;
    }
    writeIntList(out, d->byMonthDays);
    writeIntList(out, d->byYearDays);
    writeIntList(out, d->byWeekNumbers);
    writeIntList(out, d->byMonths);
    writeIntList(out, d->bySetPos);
    out << qint16(d->weekStart);
    out << quint32(d->constraints.size());
    for (const DateTimeConstraint &constraint : d->constraints) {
        writeConstraint(out, constraint);
    }
    // The step is written as a signed number and cast back to uint on reading, which restores the
    // same value.
    out << d->allDay << d->byListsEmpty << qint32(d->fixedStepSeconds) << d->readOnly;
    return out;
}

QDataStream &operator>>(QDataStream &in, const RecurrenceRule *rule)
{
    if (!rule) {
        return in;
    }
    // The pointer is to a const rule, yet the rule it points to is overwritten in place; no new
    // rule is created.
    Private *d = Private::get(rule);
    // The enum and the plain integers are read through locals of fixed width and assigned only
    // after the last read.
    qint32 period = 0;
    qint32 frequency = 0;
    qint32 duration = 0;
    qint16 weekStart = 0;
    qint32 fixedStep = 0;

    in >> d->rruleText >> period;
    deserializeHorologAsQDateTime(in, d->dateStart);
    in >> frequency >> duration;
    deserializeHorologAsQDateTime(in, d->dateEnd);
    readIntList(in, d->bySeconds);
    readIntList(in, d->byMinutes);
    readIntList(in, d->byHours);
    StreamReading::readList(in, d->byDays, MaxListValues);
    readIntList(in, d->byMonthDays);
    readIntList(in, d->byYearDays);
    readIntList(in, d->byWeekNumbers);
    readIntList(in, d->byMonths);
    readIntList(in, d->bySetPos);
    in >> weekStart;
    readConstraints(in, d->constraints);
    in >> d->allDay >> d->byListsEmpty >> fixedStep >> d->readOnly;

    // A number outside the enum's range becomes PeriodNone, so that no invalid period reaches the
    // code that branches on it.
    d->period = (period >= RecurrenceRule::PeriodNone && period <= RecurrenceRule::PeriodYearly)
        ? RecurrenceRule::PeriodType(period)
        : RecurrenceRule::PeriodNone;
    d->frequency = frequency;
    d->duration = duration;
    d->weekStart = weekStart;
    d->fixedStepSeconds = uint(fixedStep);
    // Taken from the start just read, not from the rule's former one, because the engine's state
    // has to be prepared for the new zone.
    const QTimeZone startZone = d->dateStart.timeZone();
    if (in.status() != QDataStream::Ok) {
        // A damaged image: derive the engine's state from what was read,
        // so that the rule stays consistent.
        d->buildConstraints(startZone);
    }
    // Occurrences cached from the rule's former settings would be stale.
    d->prepareEngine(startZone);
    d->dropCache();
    return in;
}

} // namespace Tempora
