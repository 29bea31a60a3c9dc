// The rule engine on rules built from arbitrary bytes: period, frequency,
// start (in one of a few zones), count or end, the nine BY lists with
// negative and out-of-range values, week start and all-day flag; then every
// query over a bounded window around the start, and the rule's image written
// and read back.

#include <tempora/recurrence.h>
#include <tempora/recurrencerule.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QTimeZone>

#include <cstdint>
#include <cstdlib>

using Tempora::Recurrence;
using Tempora::RecurrenceRule;

namespace {

// Takes values from the input, then zeros once it is used up.
class Bytes
{
public:
    Bytes(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    uint8_t byte() { return m_position < m_size ? m_data[m_position++] : 0; }
    int8_t signedByte() { return int8_t(byte()); }
    int32_t word()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value = (value << 8) | byte();
        }
        return int32_t(value);
    }
    // A small number most of the time, any 32-bit value now and then.
    int number()
    {
        const uint8_t kind = byte();
        return kind < 224 ? int8_t(kind) : word();
    }
    QList<int> list(int limit)
    {
        QList<int> values;
        const int count = byte() % (limit + 1);
        for (int i = 0; i < count; ++i) {
            values.append(number());
        }
        return values;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_position = 0;
};

QTimeZone zoneOf(uint8_t choice)
{
    // Half-hour daylight saving in Lord Howe.
    static const QTimeZone named[] = { QTimeZone::utc(), QTimeZone("Europe/Berlin"), QTimeZone("America/New_York"),
        QTimeZone("Australia/Lord_Howe") };
    if (choice % 5 < 4) {
        return named[choice % 5];
    }
    return QTimeZone((choice % 113 - 56) * 900); // -14 to +14 hours
}

QDateTime startOf(Bytes &bytes)
{
    const int year = 1990 + bytes.byte() % 60;
    const QDate date(year, 1 + bytes.byte() % 12, 1 + bytes.byte() % 28);
    const QTime time(bytes.byte() % 24, bytes.byte() % 60, bytes.byte() % 60);
    return QDateTime(date, time, zoneOf(bytes.byte()));
}

void buildRule(RecurrenceRule &rule, Bytes &bytes)
{
    rule.setRecurrenceType(RecurrenceRule::PeriodType(bytes.byte() % 8));
    const QDateTime start = startOf(bytes);
    rule.setStartDt(start);
    rule.setFrequency(bytes.number());
    const uint8_t end = bytes.byte();
    if (end % 3 == 0) {
        rule.setDuration(bytes.number());
    } else if (end % 3 == 1) {
        rule.setEndDt(start.addSecs(qint64(bytes.word()) * 60));
    }
    rule.setBySeconds(bytes.list(8));
    rule.setByMinutes(bytes.list(8));
    rule.setByHours(bytes.list(8));
    QList<RecurrenceRule::WDayPos> days;
    const int dayCount = bytes.byte() % 9;
    for (int i = 0; i < dayCount; ++i) {
        const int position = bytes.number();
        days.append(RecurrenceRule::WDayPos(position, short(bytes.signedByte())));
    }
    rule.setByDays(days);
    rule.setByMonthDays(bytes.list(8));
    rule.setByYearDays(bytes.list(4));
    rule.setByWeekNumbers(bytes.list(4));
    rule.setByMonths(bytes.list(4));
    rule.setBySetPos(bytes.list(4));
    rule.setWeekStart(short(bytes.signedByte()));
    rule.setAllDay(bytes.byte() % 4 == 0);
}

void askEverything(const RecurrenceRule &rule, Bytes &bytes)
{
    const QDateTime start = rule.startDt();
    const QDateTime at = start.addSecs(qint64(bytes.word()) % (400LL * 86400));
    const QTimeZone zone = zoneOf(bytes.byte());
    bool known = false;
    rule.endDt(&known);
    rule.timesInInterval(at, at.addSecs(bytes.byte() * 3600LL * 24));
    rule.recurTimesOn(at.date(), zone);
    rule.recursOn(at.date(), zone);
    rule.recursAt(at);
    rule.getNextDate(at);
    rule.getPreviousDate(at);
    rule.durationTo(at);
    rule.durationTo(at.date());
    rule.dateMatchesRules(at);
}

void roundTrip(const RecurrenceRule &rule)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << &rule;
    }
    RecurrenceRule read;
    QDataStream in(bytes);
    in >> &read;
    if (in.status() != QDataStream::Ok || !(read == rule)) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Bytes bytes(data, size);
    auto *rule = new RecurrenceRule();
    buildRule(*rule, bytes);
    askEverything(*rule, bytes);
    roundTrip(*rule);

    // The same rule inside a recurrence, with one of its own queries.
    Recurrence recurrence;
    recurrence.setStartDateTime(rule->startDt(), rule->allDay());
    recurrence.addRRule(rule);
    recurrence.getNextDateTime(rule->startDt().addDays(bytes.byte()));
    return 0;
}
