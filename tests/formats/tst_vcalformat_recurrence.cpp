// The vCalendar recurrence rules (D, W, MP, MD, YM, YD with their items, a
// count or an end) read into an event's recurrence.

#include "common/testmain.h"

#include <tempora/event.h>
#include <tempora/memorycalendar.h>
#include <tempora/recurrence.h>
#include <tempora/vcalformat.h>

#include <QBitArray>
#include <QTest>

using namespace Tempora;

namespace {

// The event of a one-event calendar with the given start and rule.
QSharedPointer<Event> readEvent(const QByteArray &start, const QByteArray &rule)
{
    // Start and end are the same, so the event takes no time. The rule is inserted as it stands,
    // with its leading and trailing blanks, because some rows test just these.
    const QByteArray text = "BEGIN:VCALENDAR\nVERSION:1.0\nBEGIN:VEVENT\nUID:r\nDTSTART:" + start + "\nDTEND:" + start
        + "\nRRULE:" + rule + "\nEND:VEVENT\nEND:VCALENDAR\n";
    QSharedPointer<MemoryCalendar> calendar(new MemoryCalendar(QTimeZone::utc()));
    VCalFormat format;
    if (!format.fromRawString(calendar, text)) {
        return QSharedPointer<Event>();
    }
    // Looks the event up by the UID written above. The shared pointer keeps it alive after the
    // calendar goes out of scope.
    return calendar->event(QStringLiteral("r"));
}

// The first character is Monday and the last Sunday, so Monday and Wednesday give "1010000".
QString bits(const QBitArray &days)
{
    QString text;
    for (int index = 0; index < days.size(); ++index) {
        text += days.testBit(index) ? QLatin1Char('1') : QLatin1Char('0');
    }
    return text;
}

// The legacy type, frequency, rule lists and end of a recurrence.
QString describe(const Recurrence *recurrence)
{
    // A rule that the import rejects leaves the event without recurrence, so "none" is what the
    // rows with unusable rules expect.
    if (!recurrence->recurs()) {
        return QStringLiteral("none");
    }
    QStringList parts {
        QStringLiteral("type %1 every %2").arg(recurrence->recurrenceType()).arg(recurrence->frequency())
    };
    if (recurrence->days().count(true) > 0) {
        parts << QStringLiteral("days ") + bits(recurrence->days());
    }
    // Positions are read only for type 5, the monthly rule by weekday. For other types an empty
    // list is used, so whatever positions they may hold stay out of the text.
    for (const RecurrenceRule::WDayPos &position :
        recurrence->recurrenceType() == 5 ? recurrence->monthPositions() : QList<RecurrenceRule::WDayPos>()) {
        // A negative position counts from the end of the month: "pos -2 day 5" is the last Friday
        // but one.
        parts << QStringLiteral("pos %1 day %2").arg(position.pos()).arg(position.day());
    }
    for (const int day : recurrence->monthDays()) {
        parts << QStringLiteral("month day %1").arg(day);
    }
    for (const int month : recurrence->yearMonths()) {
        parts << QStringLiteral("month %1").arg(month);
    }
    for (const int day : recurrence->yearDays()) {
        parts << QStringLiteral("year day %1").arg(day);
    }
    if (recurrence->duration() > 0) {
        parts << QStringLiteral("count %1").arg(recurrence->duration());
    }
    // The two conditions exclude each other, so a description names a count or an end but not
    // both. A rule that runs forever, such as D1, has neither.
    if (recurrence->endDateTime().isValid() && recurrence->duration() == 0) {
        parts << QStringLiteral("until ") + recurrence->endDateTime().toString(Qt::ISODate);
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

// Each rule is imported as part of a whole calendar and then compared as one line of text, so a
// failing row shows every difference at once. The second pair of functions checks the dates that
// result and not the stored rule.
class VCalFormatRecurrenceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rules_data();
    void rules();
    void startIsAnOccurrence_data();
    void startIsAnOccurrence();
};

void VCalFormatRecurrenceTest::rules_data()
{
    // The byte columns need an explicit QByteArray in the rows: Qt Test stores a bare literal as a
    // QString, which fits only the expected column.
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("rule");
    QTest::addColumn<QString>("expected");

    // 1999-01-04 is a Monday, 1999-01-07 a Thursday.
    const QByteArray monday("19990104T100000");
    QTest::newRow("daily count") << monday << QByteArray("D2 #10") << "type 3 every 2, count 10";
    QTest::newRow("daily forever") << monday << QByteArray("D1") << "type 3 every 1";
    // "#0" means no limit, so no count is printed.
    QTest::newRow("weekly days, #0") << monday << QByteArray("W1 MO WE #0") << "type 4 every 1, days 1010000";
    // With no weekday in the rule the start supplies it: a Thursday sets the fourth bit.
    QTest::newRow("weekly start day") << QByteArray("19990107T100000") << QByteArray("W1 #5")
                                      << "type 4 every 1, days 0001000, count 5";
    // Every item is read, also the one after the last space.
    QTest::newRow("weekly days, no end") << monday << QByteArray("W1 MO TU") << "type 4 every 1, days 1100000";
    // A weekday in the rule replaces that of the start. The event starts on a Monday, yet only
    // Friday is set.
    QTest::newRow("weekly one day") << monday << QByteArray("W2 FR") << "type 4 every 2, days 0000100";
    QTest::newRow("weekly lower case, blanks")
        << monday << QByteArray("  w1   mo  th   #2 ") << "type 4 every 1, days 1001000, count 2";
    QTest::newRow("monthly days") << monday << QByteArray("MD1 1 15 #3")
                                  << "type 6 every 1, month day 1, month day 15, count 3";
    QTest::newRow("monthly days, no end")
        << monday << QByteArray("MD1 1 15") << "type 6 every 1, month day 1, month day 15";
    // A trailing minus counts from the end of the month, so "5-" is stored as -5.
    QTest::newRow("monthly from the end") << monday << QByteArray("MD1 5- #0") << "type 6 every 1, month day -5";
    QTest::newRow("monthly start day") << monday << QByteArray("MD2 #4") << "type 6 every 2, month day 4, count 4";
    QTest::newRow("monthly position") << monday << QByteArray("MP1 1+ MO #3") << "type 5 every 1, pos 1 day 1, count 3";
    // A position holds for the weekdays after it until the next position: "1+ MO TU 2- FR" gives
    // the first Monday, the first Tuesday and the last Friday but one.
    QTest::newRow("monthly positions") << monday << QByteArray("MP1 1+ MO TU 2- FR")
                                       << "type 5 every 1, pos 1 day 1, pos 1 day 2, pos -2 day 5";
    // The 14th is in the second week of its month (1999-09-14 is a Tuesday).
    QTest::newRow("monthly position of the 14th")
        << QByteArray("19990914T100000") << QByteArray("MP1 #3") << "type 5 every 1, pos 2 day 2, count 3";
    // The 7th is the last day that still belongs to position 1: (7 - 1) / 7 is 0 whole weeks
    // before it, while for the 14th (14 - 1) / 7 is 1, which gives position 2.
    QTest::newRow("monthly position of the 7th")
        << QByteArray("19990907T100000") << QByteArray("MP1 #3") << "type 5 every 1, pos 1 day 2, count 3";
    // The 29th is a fifth Tuesday, which many months lack. It is stored as the last one, -1, so
    // that each month has an occurrence.
    QTest::newRow("monthly position of the 29th")
        << QByteArray("19990629T100000") << QByteArray("MP1") << "type 5 every 1, pos -1 day 2";
    QTest::newRow("yearly months") << monday << QByteArray("YM1 6 7 #4") << "type 7 every 1, month 6, month 7, count 4";
    QTest::newRow("yearly start month") << monday << QByteArray("YM1 #2") << "type 7 every 1, month 1, count 2";
    // 1 February is day 31 + 1 = 32 of the year.
    QTest::newRow("yearly day") << QByteArray("19990201T100000") << QByteArray("YD1 #2")
                                << "type 8 every 1, year day 32, count 2";
    QTest::newRow("yearly days") << monday << QByteArray("YD3 1 100") << "type 8 every 3, year day 1, year day 100";
    // An end without Z is printed with the offset +00:00, and the next row's end with Z. The text
    // thus shows which kind of time was stored, although both are in UTC.
    QTest::newRow("end date-time") << monday << QByteArray("D1 19990110T100000")
                                   << "type 3 every 1, until 1999-01-10T10:00:00+00:00";
    QTest::newRow("end date-time in UTC")
        << monday << QByteArray("W1 MO 19990301T000000Z") << "type 4 every 1, days 1000000, until 1999-03-01T00:00:00Z";
    // A bare date is not taken as an end, so this rule runs forever.
    QTest::newRow("end date without time") << monday << QByteArray("D1 19990110") << "type 3 every 1";
    QTest::newRow("unknown type") << monday << QByteArray("X1 #1") << "none";
    QTest::newRow("empty") << monday << QByteArray("   ") << "none";
    // An interval of 0 would not move forward; the whole rule is dropped, its count included.
    QTest::newRow("frequency 0") << monday << QByteArray("D0 #3") << "none";
    // "x", 99 and 0 are no days of a month and are skipped one by one. "7+" counts from the start
    // of the month and is plain 7.
    QTest::newRow("junk items") << monday << QByteArray("MD1 x 99 0 7+ #2") << "type 6 every 1, month day 7, count 2";
}

void VCalFormatRecurrenceTest::rules()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, rule);
    QFETCH(QString, expected);

    const QSharedPointer<Event> event = readEvent(start, rule);
    QVERIFY(event);
    QCOMPARE(describe(event->recurrence()), expected);
}

void VCalFormatRecurrenceTest::startIsAnOccurrence_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("rule");

    // Covers every day a month can have, including the 29th to 31st, where counting weeks from the
    // start of the month gives a fifth one. Day 7 gives the start 19990307T100000.
    for (int day = 1; day <= 31; ++day) {
        // March 1999 has 31 days.
        const QByteArray start = QByteArray("199903") + QByteArray::number(day).rightJustified(2, '0') + "T100000";
        QTest::newRow(start.constData()) << start << QByteArray("MP1 #12");
    }
    QTest::newRow("weekly") << QByteArray("19990107T100000") << QByteArray("W1 #5");
    // The 31st and, in the next row, the last day of the year are the largest values the start can
    // supply.
    QTest::newRow("monthly by day") << QByteArray("19990131T100000") << QByteArray("MD1 #5");
    QTest::newRow("yearly by day") << QByteArray("19991231T100000") << QByteArray("YD1 #5");
}

// A rule made from the start alone has the start among its occurrences.
void VCalFormatRecurrenceTest::startIsAnOccurrence()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, rule);

    const QSharedPointer<Event> event = readEvent(start, rule);
    QVERIFY(event);
    QVERIFY(event->recurs());
    // Asks for the date in UTC, the zone the event was read in; in another zone 10:00 could fall
    // on a neighbouring date.
    QVERIFY(event->recursOn(event->dtStart().date(), QTimeZone::utc()));
}

TEMPORA_TEST_MAIN_TZ(VCalFormatRecurrenceTest, "UTC")

#include "tst_vcalformat_recurrence.moc"
