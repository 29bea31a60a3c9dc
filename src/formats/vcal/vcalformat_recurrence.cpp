/*
 * Translates the text of a vCalendar RRULE into calls on a Recurrence. applyRecurrenceRule() takes
 * the type and frequency from the first word, removes a closing count or end date, hands the words
 * between to the reader for that type, and sets the end last. Where a rule has no items, the
 * readers for weeks, months and years fall back on the start date of the incidence. Words they
 * can't use are skipped, so one bad item doesn't spoil the rule.
 */
#include <tempora/recurrence.h>

#include "formats/vcal/vcalformat_p.h"
#include "time/logging_p.h"

#include <QBitArray>
#include <QStringList>

namespace Tempora {

namespace VCalReading {

namespace {

// Items a rule is read with at most: a yearly rule by day lists up to 366
// days, and more than that is no sound rule.
constexpr int MaxRuleItems = 400;

enum class RuleType { Daily, Weekly, MonthlyByPosition, MonthlyByDay, YearlyByMonth, YearlyByDay, Unknown };

// Sets letters to the length of the type's prefix, so that the caller knows where the frequency
// begins: 1 for "D2", 2 for "MP2". M and Y each begin two types and need their second letter to
// tell them apart.
RuleType ruleType(const QString &rule, int *letters)
{
    *letters = 1;
    if (rule.startsWith(QLatin1Char('D'))) {
        return RuleType::Daily;
    }
    if (rule.startsWith(QLatin1Char('W'))) {
        return RuleType::Weekly;
    }
    *letters = 2;
    const QStringRef type = rule.leftRef(2);
    if (type == QLatin1String("MP")) {
        return RuleType::MonthlyByPosition;
    }
    if (type == QLatin1String("MD")) {
        return RuleType::MonthlyByDay;
    }
    if (type == QLatin1String("YM")) {
        return RuleType::YearlyByMonth;
    }
    if (type == QLatin1String("YD")) {
        return RuleType::YearlyByDay;
    }
    return RuleType::Unknown;
}

// Whether the last word of a rule says when it ends: a count ("#5") or an
// end date-time; a date of eight digits (which sets no end) is no item
// either. Weekdays such as TU are items.
bool isEnd(const QString &word)
{
    if (word.startsWith(QLatin1Char('#'))) {
        return true;
    }
    // Length tells an end from an item: "20240131T000000" is an end, while day numbers such as
    // "31" or "366" are far shorter than eight characters.
    return word.size() >= 8 && word.at(0).isDigit();
}

// Bit 0 is Monday, as in weekdayFromText(), whereas Qt counts weekdays from 1: a Wednesday is 3
// there and sets bit 2. An invalid start gives an array with no day set.
QBitArray startDay(const QDate &start)
{
    QBitArray days(7);
    if (start.isValid()) {
        days.setBit(start.dayOfWeek() - 1);
    }
    return days;
}

// A number with an optional "+" or "-" after it ("5-" counts from the end);
// 0 when the word is no number.
int signedNumber(const QString &word)
{
    QString digits = word;
    int sign = 1;
    // "5-" becomes -5, and "5+" and "5" both become 5. Callers take 0 as "nothing to add", since
    // neither a position nor a day of the month can be 0.
    if (digits.endsWith(QLatin1Char('-')) || digits.endsWith(QLatin1Char('+'))) {
        sign = digits.endsWith(QLatin1Char('-')) ? -1 : 1;
        digits.chop(1);
    }
    bool number = false;
    const int value = digits.toInt(&number);
    return number ? sign * value : 0;
}

// A weekday named twice sets the same bit. If no item is a weekday, the start's own weekday is
// used.
void readWeekly(Recurrence *recurrence, int frequency, const QStringList &items, const QDate &start)
{
    QBitArray days(7);
    for (const QString &item : items) {
        const int day = weekdayFromText(item);
        if (day >= 0) {
            days.setBit(day);
        }
    }
    recurrence->setWeekly(frequency, days.count(true) > 0 ? days : startDay(start), 1);
}

// Positions ("1+", "2-") each followed by the weekdays they apply to.
void readMonthlyByPosition(Recurrence *recurrence, int frequency, const QStringList &items, const QDate &start)
{
    recurrence->setMonthly(frequency);
    if (items.isEmpty()) {
        if (start.isValid()) {
            // The week of the month the start falls in; from the 29th on,
            // the last one.
            const int week = (start.day() - 1) / 7;
            // The 15th gives (15 - 1) / 7 = 2, so position 3; the 30th gives 4, so -1 for the last
            // week.
            recurrence->addMonthlyPos(short(week == 4 ? -1 : week + 1), startDay(start));
        }
        return;
    }
    // 0 means that no position has been read yet. The first flush then adds nothing, and weekdays
    // written before any position are dropped.
    int position = 0;
    QBitArray days(7);
    // Adds the position collected so far with its weekdays, then clears them for the next one. In
    // "1+ MO TU 2- FR", reading "2-" adds position 1 with Monday and Tuesday, and the flush after
    // the loop adds -2 with Friday. A position with no weekdays takes that of the start.
    const auto flush = [&]() {
        if (position != 0) {
            recurrence->addMonthlyPos(short(position), days.count(true) > 0 ? days : startDay(start));
        }
        days.fill(false);
    };
    for (const QString &item : items) {
        const int day = weekdayFromText(item);
        if (day >= 0) {
            days.setBit(day);
        } else if (item.size() <= 2 && item.at(0).isDigit()) {
            flush();
            position = signedNumber(item);
        }
    }
    // No further position follows the last group, so it has to be added here.
    flush();
}

void readMonthlyByDay(Recurrence *recurrence, int frequency, const QStringList &items, const QDate &start)
{
    recurrence->setMonthly(frequency);
    if (items.isEmpty()) {
        if (start.isValid()) {
            recurrence->addMonthlyDate(short(start.day()));
        }
        return;
    }
    for (const QString &item : items) {
        const int day = signedNumber(item);
        // Negative days count from the end of the month: "1 15 5-" adds 1, 15 and -5. Words that
        // are no number arrive as 0 and are dropped.
        if (day >= -31 && day <= 31 && day != 0) {
            recurrence->addMonthlyDate(short(day));
        }
    }
}

// Reads month numbers or days of the year, as months says. The range of 366 suits days; months are
// narrowed to 1 to 12 when they are added.
void readYearly(Recurrence *recurrence, int frequency, const QStringList &items, int defaultValue, bool months)
{
    recurrence->setYearly(frequency);
    QList<int> values;
    for (const QString &item : items) {
        bool number = false;
        const int value = item.toInt(&number);
        if (number && value != 0 && value >= -366 && value <= 366) {
            values.append(value);
        }
    }
    // The default is for a rule without items. When items were given but none was usable, nothing
    // is added in their place.
    if (items.isEmpty() && defaultValue > 0) {
        values.append(defaultValue);
    }
    for (const int value : values) {
        if (months) {
            if (value >= 1 && value <= 12) {
                recurrence->addYearlyMonth(short(value));
            }
        } else {
            recurrence->addYearlyDay(value);
        }
    }
}

// "#5" sets five occurrences; "#0" sets no count. An empty end, or a date without "T", leaves the
// recurrence without an end from here.
void readEnd(Recurrence *recurrence, const QString &end, const QTimeZone &zone)
{
    if (end.startsWith(QLatin1Char('#'))) {
        const int count = end.midRef(1).toInt();
        if (count > 0) {
            recurrence->setDuration(count);
        }
    } else if (end.contains(QLatin1Char('T'))) {
        recurrence->setEndDateTime(dateTimeFromText(end, zone));
    }
}

} // namespace

// The match is exact and expects capitals, which applyRecurrenceRule() ensures for its items.
int weekdayFromText(const QString &word)
{
    static const char *const days[] = { "MO", "TU", "WE", "TH", "FR", "SA", "SU" };
    for (int index = 0; index < 7; ++index) {
        if (word == QLatin1String(days[index])) {
            return index;
        }
    }
    return -1;
}

bool applyRecurrenceRule(Recurrence *recurrence, const QString &rule, const QDate &start, const QTimeZone &zone)
{
    // Capitals let the readers compare words directly, and single spaces mean that the split below
    // yields no empty words, on which at(0) relies.
    const QString text = rule.simplified().toUpper();
    int letters = 0;
    const RuleType type = text.isEmpty() ? RuleType::Unknown : ruleType(text, &letters);
    if (type == RuleType::Unknown) {
        qCDebug(logCategory) << "we don't understand this type of recurrence!";
        return false;
    }
    QStringList items = text.split(QLatin1Char(' '));
    // For "MP2" the two letters are passed over and 2 is read. The reference points into the
    // temporary word, so the number must be taken in the same expression. A missing or zero
    // frequency is refused before the recurrence is touched.
    const int frequency = items.takeFirst().midRef(letters).toInt();
    if (frequency < 1) {
        qCDebug(logCategory) << "we don't understand this type of recurrence!";
        return false;
    }
    QString end;
    // Taken off before the items are counted and read, so that cutting an overlong list can't lose
    // the end.
    if (!items.isEmpty() && isEnd(items.last())) {
        end = items.takeLast();
    }
    if (items.size() > MaxRuleItems) {
        items.erase(items.begin() + MaxRuleItems, items.end());
    }
    switch (type) {
    case RuleType::Daily:
        recurrence->setDaily(frequency);
        break;
    case RuleType::Weekly:
        readWeekly(recurrence, frequency, items, start);
        break;
    case RuleType::MonthlyByPosition:
        readMonthlyByPosition(recurrence, frequency, items, start);
        break;
    case RuleType::MonthlyByDay:
        readMonthlyByDay(recurrence, frequency, items, start);
        break;
    case RuleType::YearlyByMonth:
        // 0 stands for "no default" when the start is invalid; readYearly() then adds no month, or
        // no day in the case below.
        readYearly(recurrence, frequency, items, start.isValid() ? start.month() : 0, true);
        break;
    case RuleType::YearlyByDay:
        readYearly(recurrence, frequency, items, start.isValid() ? start.dayOfYear() : 0, false);
        break;
    case RuleType::Unknown:
        break;
    }
    // From here the result is true even if no item was usable: false is kept for an unknown type
    // or frequency.
    readEnd(recurrence, end, zone);
    return true;
}

} // namespace VCalReading

} // namespace Tempora
