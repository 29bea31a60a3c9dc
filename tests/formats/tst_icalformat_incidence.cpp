// Single incidences as text, and the text of recurrence rules and durations.

#include "common/logcapture.h"
#include "common/testmain.h"

#include <tempora/event.h>
#include <tempora/exception.h>
#include <tempora/icalformat.h>
#include <tempora/recurrencerule.h>

#include <QTest>
#include <QTimeZone>

using namespace Tempora;

// Checks ICalFormat on pieces smaller than a calendar: one incidence written bare or inside a
// VCALENDAR, incidence texts that are refused, and recurrence rules and durations read and
// written. A test with a _data partner runs once for each row added there and fetches the columns
// by name, so names and types must match on both sides. The tests build their own ICalFormat, so
// an exception left by a failed read cannot reach another test. Written text is compared with its
// CRLF line ends.
class ICalFormatIncidenceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rawStringHasNoCalendar();
    void icalStringHoldsACopy();
    void readIncidenceRefuses_data();
    void readIncidenceRefuses();
    void ruleText();
    void ruleFromTextNeedsRule();
    void ruleFromText();
    void ruleFromTextRebuildsOnce();
    void durationFromText_data();
    void durationFromText();
    void durationText_data();
    void durationText();
};

namespace {

// Builds a new event on each call, so two calls give separate objects with the same uid, summary
// and times.
QSharedPointer<Event> meeting()
{
    QSharedPointer<Event> event(new Event);
    event->setUid(QStringLiteral("meeting"));
    event->setSummary(QStringLiteral("Meeting"));
    event->setDtStart(QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC));
    event->setDtEnd(QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC));
    return event;
}

} // namespace

void ICalFormatIncidenceTest::rawStringHasNoCalendar()
{
    ICalFormat format;
    const QByteArray text = format.toRawString(meeting());
    QVERIFY(text.startsWith("BEGIN:VEVENT\r\n"));
    QVERIFY(text.endsWith("END:VEVENT\r\n"));
    QVERIFY(!text.contains("VCALENDAR"));
    QVERIFY(text.contains("UID:meeting\r\n"));
    QCOMPARE(format.toString(meeting()), QString::fromUtf8(text));
    // isNull is stricter than isEmpty: for a null incidence an empty but non-null array would fail
    // here.
    QVERIFY(format.toRawString(QSharedPointer<Incidence>()).isNull());
}

void ICalFormatIncidenceTest::icalStringHoldsACopy()
{
    ICalFormat format;
    const QSharedPointer<Event> event = meeting();
    const QString text = format.toICalString(event);
    QVERIFY(text.startsWith(QLatin1String("BEGIN:VCALENDAR\r\nPRODID:")));
    QCOMPARE(text.count(QLatin1String("BEGIN:VEVENT\r\n")), 1);
    QVERIFY(text.contains(QLatin1String("UID:meeting\r\n")));
    QVERIFY(text.endsWith(QLatin1String("END:VCALENDAR\r\n")));
}

void ICalFormatIncidenceTest::readIncidenceRefuses_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("code");
    QTest::newRow("not iCalendar") << QByteArray("nonsense") << int(Exception::NotICalendarText);
    QTest::newRow("no incidence") << QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n")
                                  << int(Exception::NoVCalendarComponent);
    // A lone VEVENT parses as iCalendar, so it gets past the first code and is refused for the
    // lack of a VCALENDAR around it.
    QTest::newRow("no VCALENDAR") << QByteArray("BEGIN:VEVENT\r\nUID:a\r\nEND:VEVENT\r\n")
                                  << int(Exception::NoVCalendarComponent);
}

void ICalFormatIncidenceTest::readIncidenceRefuses()
{
    QFETCH(QByteArray, text);
    QFETCH(int, code);
    LogCapture log;
    ICalFormat format;
    QVERIFY(!format.readIncidence(text));
    // QVERIFY leaves the test when it fails, so the next line never dereferences a null exception.
    QVERIFY(format.exception());
    QCOMPARE(int(format.exception()->code()), code);
}

void ICalFormatIncidenceTest::ruleText()
{
    RecurrenceRule rule;
    rule.setRecurrenceType(RecurrenceRule::PeriodDaily);
    rule.setFrequency(2);
    rule.setDuration(3);
    ICalFormat format;
    // The frequency 2 comes out as INTERVAL and the duration 3 as COUNT, with COUNT first although
    // it was set last.
    QCOMPARE(format.toString(&rule), QStringLiteral("RRULE:FREQ=DAILY;COUNT=3;INTERVAL=2\r\n"));
    QVERIFY(format.toString(static_cast<RecurrenceRule *>(nullptr)).isEmpty());
}

void ICalFormatIncidenceTest::ruleFromTextNeedsRule()
{
    ICalFormat format;
    // The rule text is a good one, so the null target is the only reason left for the refusal.
    QVERIFY(!format.fromString(static_cast<RecurrenceRule *>(nullptr), QStringLiteral("FREQ=DAILY;COUNT=3")));
}

void ICalFormatIncidenceTest::ruleFromText()
{
    RecurrenceRule rule;
    ICalFormat format;
    // Reading takes the bare value, without the RRULE: name and the line end that toString writes.
    QVERIFY(format.fromString(&rule, QStringLiteral("FREQ=DAILY;COUNT=3")));
    QCOMPARE(rule.recurrenceType(), RecurrenceRule::PeriodDaily);
    QCOMPARE(rule.duration(), 3);
    QVERIFY(!format.fromString(&rule, QStringLiteral("FREQ=SOMETIMES")));
}

namespace {

class RuleChanges : public RecurrenceRule::RuleObserver
{
public:
    void recurrenceChanged(RecurrenceRule *) override { ++count; }
    int count = 0;
};

} // namespace

// The fields are set with one rebuild of the rule's engine, which answers
// for all of them afterwards; a rule with an observer still tells it of each.
void ICalFormatIncidenceTest::ruleFromTextRebuildsOnce()
{
    const QDateTime start(QDate(2024, 3, 4), QTime(9, 0), QTimeZone("Europe/Berlin"));
    ICalFormat format;
    RecurrenceRule rule;
    rule.setStartDt(start);
    QVERIFY(format.fromString(&rule, QStringLiteral("FREQ=WEEKLY;COUNT=3;BYDAY=MO,WE")));
    // The start is a Monday, so MO,WE with COUNT=3 gives 4, 6 and 11 March, and the last one is
    // seven days after the start.
    QCOMPARE(rule.endDt(), start.addDays(7));
    QVERIFY(rule.recursAt(start.addDays(2)));
    QVERIFY(!rule.recursAt(start.addDays(1)));

    RecurrenceRule observed;
    observed.setStartDt(start);
    RuleChanges changes;
    observed.addObserver(&changes);
    QVERIFY(format.fromString(&observed, QStringLiteral("FREQ=WEEKLY;COUNT=3;BYDAY=MO,WE")));
    // Only a lower bound is checked: the text sets several fields, and one single notification
    // would mean that the observer missed some.
    QVERIFY(changes.count > 1);
    QCOMPARE(observed.endDt(), start.addDays(7));
}

void ICalFormatIncidenceTest::durationFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Duration>("duration");
    QTest::newRow("two weeks") << QStringLiteral("P2W") << Duration(14, Duration::Days);
    QTest::newRow("an hour") << QStringLiteral("PT1H") << Duration(3600, Duration::Seconds);
    QTest::newRow("a day back") << QStringLiteral("-P1D") << Duration(-1, Duration::Days);
    // A time part turns the whole length into seconds: 86400 + 3600 = 90000. Without one, as in
    // P2W, the result counts days.
    QTest::newRow("a day and an hour") << QStringLiteral("P1DT1H") << Duration(90000, Duration::Seconds);
    QTest::newRow("not a duration") << QStringLiteral("soon") << Duration();
    // 3000000 days are 259200000000 seconds, far above the 32-bit limit of 2147483647, so the
    // result is a null duration.
    QTest::newRow("beyond 32 bits") << QStringLiteral("P3000000DT1S") << Duration();
}

void ICalFormatIncidenceTest::durationFromText()
{
    QFETCH(QString, text);
    QFETCH(Duration, duration);
    ICalFormat format;
    const Duration read = format.durationFromString(text);
    QCOMPARE(read, duration);
    // Null is compared on its own, so that a zero length cannot pass for a refused text should the
    // two compare equal.
    QCOMPARE(read.isNull(), duration.isNull());
}

void ICalFormatIncidenceTest::durationText_data()
{
    QTest::addColumn<Duration>("duration");
    QTest::addColumn<QString>("text");
    // 14 days divide evenly by 7 and are written as weeks, while a single day stays in days.
    QTest::newRow("two weeks") << Duration(14, Duration::Days) << QStringLiteral("P2W");
    QTest::newRow("a day back") << Duration(-1, Duration::Days) << QStringLiteral("-P1D");
    QTest::newRow("an hour") << Duration(3600, Duration::Seconds) << QStringLiteral("PT1H");
    // Whole days are split off a count of seconds: 90000 is one day of 86400 and a rest of 3600,
    // written as 1H.
    QTest::newRow("a day and an hour") << Duration(90000, Duration::Seconds) << QStringLiteral("P1DT1H");
}

void ICalFormatIncidenceTest::durationText()
{
    QFETCH(Duration, duration);
    QFETCH(QString, text);
    ICalFormat format;
    QCOMPARE(format.toString(duration), text);
}

TEMPORA_TEST_MAIN_TZ(ICalFormatIncidenceTest, "UTC")

#include "tst_icalformat_incidence.moc"
