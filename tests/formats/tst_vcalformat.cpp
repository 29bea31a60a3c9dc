// The vCalendar format: loading files and texts into a calendar, the merge
// by revision, the calendar's zone, errors, and imports on several threads.

#include "common/logcapture.h"
#include "common/testmain.h"

#include <tempora/event.h>
#include <tempora/exception.h>
#include <tempora/memorycalendar.h>
#include <tempora/todo.h>
#include <tempora/vcalformat.h>

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace Tempora;

namespace {

QByteArray calendarText(const QByteArray &body)
{
    return "BEGIN:VCALENDAR\r\nPRODID:-//Phone//EN\r\nVERSION:1.0\r\n" + body + "END:VCALENDAR\r\n";
}

QByteArray eventText(const QByteArray &uid, int sequence, const QByteArray &summary)
{
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nSEQUENCE:" + QByteArray::number(sequence)
        + "\r\nDTSTART:19990104T100000Z\r\nSUMMARY:" + summary + "\r\nEND:VEVENT\r\n";
}

QByteArray manyEvents(const QByteArray &prefix, int count)
{
    QByteArray body;
    for (int index = 0; index < count; ++index) {
        body += eventText(prefix + QByteArray::number(index), 0, "Event " + QByteArray::number(index));
    }
    return calendarText(body);
}

QSharedPointer<MemoryCalendar> newCalendar()
{
    return QSharedPointer<MemoryCalendar>(new MemoryCalendar(QTimeZone::utc()));
}

QString writeFile(const QTemporaryDir &directory, const QByteArray &content)
{
    const QString path = directory.filePath(QStringLiteral("calendar.vcs"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QString();
    }
    file.write(content);
    return path;
}

// Opens the conversions a format offers its subclasses.
class OpenVCalFormat : public VCalFormat
{
public:
    using VCalFormat::ISOToQDate;
    using VCalFormat::ISOToQDateTime;
    using VCalFormat::numFromDay;
    using VCalFormat::parseDst;
    using VCalFormat::parseTZ;
    using VCalFormat::parseTZOffsetISO8601;
    using VCalFormat::qDateTimeToISO;
    using VCalFormat::qDateToISO;
    using VCalFormat::readStatus;
    using VCalFormat::writeStatus;
};

} // namespace

class VCalFormatTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void offsets_data();
    void offsets();
    void conversions();
    void loadFile();
    void loadErrors();
    void stringErrors();
    void writingIsUnsupported();
    void productAndVersion();
    void onlyFirstObject();
    void merge_data();
    void merge();
    void mergeDeleted();
    void calendarZoneKept();
    void fileZone();
    void largeCalendar();
    void threads();
};

void VCalFormatTest::offsets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("seconds");

    QTest::newRow("hours") << "+05" << true << 5 * 3600;
    QTest::newRow("negative with minutes") << "-0530" << true << -(5 * 3600 + 30 * 60);
    QTest::newRow("colon") << " -05:30 " << true << -(5 * 3600 + 30 * 60);
    QTest::newRow("no sign") << "01" << true << 3600;
    QTest::newRow("colon alone") << "+01:" << true << 3600;
    QTest::newRow("one digit") << "5" << false << 0;
    QTest::newRow("one minute digit") << "+05:3" << false << 0;
    QTest::newRow("letters") << "EST" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
}

void VCalFormatTest::offsets()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, seconds);

    OpenVCalFormat format;
    int result = 42;
    QCOMPARE(format.parseTZOffsetISO8601(text, result), valid);
    QCOMPARE(result, seconds);
}

void VCalFormatTest::conversions()
{
    OpenVCalFormat format;
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    QVERIFY(format.fromRawString(calendar, calendarText(QByteArray())));

    QCOMPARE(format.ISOToQDateTime(QStringLiteral("19990104T103000Z")),
        QDateTime(QDate(1999, 1, 4), QTime(10, 30), Qt::UTC));
    QCOMPARE(
        format.ISOToQDateTime(QStringLiteral("19990104")), QDateTime(QDate(1999, 1, 4), QTime(0, 0), QTimeZone::utc()));
    QVERIFY(format.ISOToQDateTime(QStringLiteral("19991304T103000")).isNull());
    QVERIFY(format.ISOToQDateTime(QStringLiteral("19990104T256000")).isNull());
    QCOMPARE(format.ISOToQDate(QStringLiteral("19990229")), QDate());
    QCOMPARE(format.ISOToQDate(QStringLiteral("20000229T1")), QDate(2000, 2, 29));

    QCOMPARE(format.qDateToISO(QDate(1999, 1, 4)), QStringLiteral("19990104"));
    QVERIFY(format.qDateToISO(QDate()).isNull());
    const QDateTime berlin(QDate(1999, 7, 4), QTime(12, 0), QTimeZone("Europe/Berlin"));
    QCOMPARE(format.qDateTimeToISO(berlin), QStringLiteral("19990704T100000Z"));
    QCOMPARE(format.qDateTimeToISO(berlin, false), QStringLiteral("19990704T100000"));
    QVERIFY(format.qDateTimeToISO(QDateTime()).isNull());

    QCOMPARE(format.numFromDay(QStringLiteral("MO ")), 0);
    QCOMPARE(format.numFromDay(QStringLiteral("SU ")), 6);
    QCOMPARE(format.numFromDay(QStringLiteral("MO")), -1);
    QCOMPARE(format.readStatus("confirmed"), Attendee::Accepted);
    QCOMPARE(format.readStatus("X-ACTION"), Attendee::NeedsAction);
    QCOMPARE(format.writeStatus(Attendee::Tentative), QByteArray("TENTATIVE"));
    QCOMPARE(format.writeStatus(Attendee::InProcess), QByteArray("NEEDS ACTION"));

    QByteArray zone("BEGIN:VTIMEZONE\r\nTZID:VCAL-05\r\nBEGIN:STANDARD\r\nTZNAME:EST\r\nEND:STANDARD\r\n"
                    "BEGIN:DAYLIGHT\r\nTZNAME:EDT\r\nCOMMENT:x\r\nTZOFFSETTO:-0400\r\nDTSTART:19990404T020000\r\n"
                    "TZNAME:EST\r\nCOMMENT:y\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n");
    QCOMPARE(format.parseTZ(zone), QStringLiteral("-05\r"));
    QCOMPARE(format.parseDst(zone), QStringLiteral("TRUE;-04:00;EDT;EST;;"));
    QByteArray standardOnly("BEGIN:VTIMEZONE\r\nEND:VTIMEZONE\r\n");
    QVERIFY(format.parseDst(standardOnly).isNull());
}

void VCalFormatTest::loadFile()
{
    QTemporaryDir directory;
    const QString path = writeFile(directory, manyEvents("e", 3) + "\r\n");
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    VCalFormat format;
    format.setException(new Exception(Exception::LoadOpenFailed));
    QVERIFY(format.load(calendar, path));
    QCOMPARE(format.exception(), nullptr);
    QCOMPARE(calendar->rawEvents().size(), 3);
    QCOMPARE(calendar->event(QStringLiteral("e2"))->summary(), QStringLiteral("Event 2"));
}

void VCalFormatTest::loadErrors()
{
    QTemporaryDir directory;
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    VCalFormat format;
    {
        LogCapture log;
        QVERIFY(!format.load(calendar, directory.filePath(QStringLiteral("missing.vcs"))));
        QVERIFY(format.exception());
        QCOMPARE(format.exception()->code(), Exception::UnknownFormat);
        QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Error parsing vCalendar file: can't open file '")));
    }
    {
        LogCapture log;
        const QString path = writeFile(directory, "BEGIN:VCALENDAR\nVERSION:1.0\nBEGIN:VEVENT\nX:1\n");
        QVERIFY(!format.load(calendar, path));
        QCOMPARE(format.exception()->code(), Exception::UnknownFormat);
        QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Error parsing vCalendar file: syntax error at line 5")));
    }
    QVERIFY(calendar->rawEvents().isEmpty());
}

void VCalFormatTest::stringErrors()
{
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    VCalFormat format;
    LogCapture log;
    QVERIFY(!format.fromRawString(calendar, QByteArray()));
    QVERIFY(!format.fromString(calendar, QStringLiteral("BEGIN:VCALENDAR\nX:1")));
    QVERIFY(!format.fromRawString(calendar, "not a calendar at all"));
    QCOMPARE(format.exception(), nullptr);
    // No handler is installed for texts: nothing is logged as a warning.
    QVERIFY(log.texts(QtWarningMsg).isEmpty());
    QVERIFY(calendar->rawEvents().isEmpty());
}

void VCalFormatTest::writingIsUnsupported()
{
    QTemporaryDir directory;
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    VCalFormat format;
    LogCapture log;
    QVERIFY(!format.save(calendar, directory.filePath(QStringLiteral("out.vcs"))));
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Saving VCAL is not supported")));
    QVERIFY(format.toString(calendar).isNull());
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Exporting into VCAL is not supported")));
    QVERIFY(!QFile::exists(directory.filePath(QStringLiteral("out.vcs"))));
}

void VCalFormatTest::productAndVersion()
{
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    VCalFormat format;
    LogCapture log;
    QVERIFY(format.fromRawString(calendar,
        QByteArray("BEGIN:VCALENDAR\nPRODID:-//Palm//EN\nVERSION:2.0\n") + eventText("a", 0, "x") + "END:VCALENDAR\n"));
    QCOMPARE(format.loadedProductId(), QStringLiteral("-//Palm//EN"));
    QVERIFY(log.contains(QtDebugMsg,
        QStringLiteral("This vCalendar file was not created by Daybrook or any other product we support. "
                       "Loading anyway...")));
    QVERIFY(log.contains(QtDebugMsg, QStringLiteral("This vCalendar file has version \"2.0\" We only support 1.0")));
    // The import goes on.
    QCOMPARE(calendar->rawEvents().size(), 1);
}

void VCalFormatTest::onlyFirstObject()
{
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    VCalFormat format;
    LogCapture log;
    // A vCard first: nothing is imported, and the calendar after it is not
    // read.
    QVERIFY(format.fromRawString(
        calendar, QByteArray("BEGIN:VCARD\nVERSION:2.1\nFN:Someone\nEND:VCARD\n") + manyEvents("e", 1)));
    QVERIFY(calendar->rawEvents().isEmpty());
    QVERIFY(log.contains(QtDebugMsg, QStringLiteral("Ignoring unknown vObject\" FN \"")));
    QVERIFY(!log.contains(QtDebugMsg, QStringLiteral("Ignoring unknown vObject\" VERSION \"")));
    // A journal inside a calendar is read as unknown properties.
    log.clear();
    QVERIFY(format.fromRawString(calendar, calendarText("BEGIN:VJOURNAL\nSUMMARY:j\nEND:VJOURNAL\n")));
    QVERIFY(log.contains(QtDebugMsg, QStringLiteral("Ignoring unknown vObject\" BEGIN \"")));
}

void VCalFormatTest::merge_data()
{
    QTest::addColumn<int>("secondSequence");
    QTest::addColumn<QString>("summary");

    QTest::newRow("higher revision replaces") << 2 << "second";
    QTest::newRow("equal revision keeps") << 1 << "first";
    QTest::newRow("lower revision keeps") << 0 << "first";
}

void VCalFormatTest::merge()
{
    QFETCH(int, secondSequence);
    QFETCH(QString, summary);

    // Within one text and across two imports.
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    VCalFormat format;
    QVERIFY(format.fromRawString(
        calendar, calendarText(eventText("u", 1, "first") + eventText("u", secondSequence, "second"))));
    QCOMPARE(calendar->rawEvents().size(), 1);
    QCOMPARE(calendar->event(QStringLiteral("u"))->summary(), summary);

    const QSharedPointer<MemoryCalendar> other = newCalendar();
    QVERIFY(format.fromRawString(other, calendarText(eventText("u", 1, "first"))));
    QVERIFY(format.fromRawString(other, calendarText(eventText("u", secondSequence, "second"))));
    QCOMPARE(other->rawEvents().size(), 1);
    QCOMPARE(other->event(QStringLiteral("u"))->summary(), summary);
}

void VCalFormatTest::mergeDeleted()
{
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    VCalFormat format;
    QVERIFY(format.fromRawString(calendar, calendarText(eventText("kept", 0, "k") + eventText("gone", 0, "g"))));
    // Deleting: a known incidence is deleted, an unknown one is recorded as
    // deleted.
    QVERIFY(format.fromRawString(calendar,
        calendarText(eventText("gone", 0, "g") + eventText("new", 0, "n") + "BEGIN:VTODO\r\nUID:todo\r\nEND:VTODO\r\n"),
        true));
    QVERIFY(calendar->event(QStringLiteral("kept")));
    QVERIFY(!calendar->event(QStringLiteral("gone")));
    QVERIFY(calendar->deletedEvent(QStringLiteral("gone")));
    QVERIFY(!calendar->event(QStringLiteral("new")));
    QVERIFY(calendar->deletedEvent(QStringLiteral("new")));
    QVERIFY(!calendar->todo(QStringLiteral("todo")));
    QVERIFY(calendar->deletedTodo(QStringLiteral("todo")));
}

void VCalFormatTest::calendarZoneKept()
{
    // A zone the system does not know by its id survives the import.
    const QTimeZone custom("Tempora/Test", 5400, QStringLiteral("Test time"), QStringLiteral("TT"));
    QVERIFY(custom.isValid());
    QVERIFY(!QTimeZone::isTimeZoneIdAvailable(custom.id()));
    const QSharedPointer<MemoryCalendar> calendar(new MemoryCalendar(custom));
    QTemporaryDir directory;
    VCalFormat format;
    QVERIFY(format.load(calendar, writeFile(directory, manyEvents("e", 1))));
    QCOMPARE(calendar->timeZone(), custom);
    QVERIFY(format.fromRawString(calendar, calendarText("TZ:-05\r\n") + "\r\n"));
    QCOMPARE(calendar->timeZone(), custom);
    // Times without "Z" are in the calendar's zone.
    QVERIFY(format.fromRawString(
        calendar, calendarText("BEGIN:VEVENT\r\nUID:local\r\nDTSTART:19990104T100000\r\nEND:VEVENT\r\n")));
    QCOMPARE(calendar->event(QStringLiteral("local"))->dtStart(), QDateTime(QDate(1999, 1, 4), QTime(10, 0), custom));
}

void VCalFormatTest::fileZone()
{
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    VCalFormat format;
    LogCapture log;
    QVERIFY(format.fromRawString(calendar,
        calendarText("TZ:-05:00\r\nDAYLIGHT:TRUE,-04,19990404T020000,19991031T020000\r\n" + eventText("a", 0, "x"))));
    // The system knows no zone "VCAL-05:00": the import goes on in the
    // calendar's zone.
    QVERIFY(log.contains(QtDebugMsg, QStringLiteral("zone is not valid, parsing error")));
    QCOMPARE(calendar->timeZone(), QTimeZone::utc());
    QCOMPARE(calendar->rawEvents().size(), 1);
    log.clear();
    QVERIFY(format.fromRawString(calendar, calendarText("TZ:EST\r\n")));
    QVERIFY(log.contains(QtDebugMsg, QStringLiteral("unable to parse tzoffset \"EST\"")));
}

void VCalFormatTest::largeCalendar()
{
    const QSharedPointer<MemoryCalendar> calendar = newCalendar();
    VCalFormat format;
    QVERIFY(format.fromRawString(calendar, manyEvents("e", 10000)));
    QCOMPARE(calendar->rawEvents().size(), 10000);
    QCOMPARE(calendar->event(QStringLiteral("e9999"))->summary(), QStringLiteral("Event 9999"));
}

// Imports on several threads at once, each into its own calendar: every one
// reads its own text whole.
void VCalFormatTest::threads()
{
    constexpr int threadCount = 8;
    constexpr int rounds = 10;
    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;
    for (int thread = 0; thread < threadCount; ++thread) {
        threads.emplace_back([thread, &failures]() {
            const QByteArray prefix = "t" + QByteArray::number(thread) + "-";
            const QByteArray text = manyEvents(prefix, 50 + thread);
            for (int round = 0; round < rounds; ++round) {
                const QSharedPointer<MemoryCalendar> calendar = newCalendar();
                VCalFormat format;
                if (!format.fromRawString(calendar, text) || calendar->rawEvents().size() != 50 + thread
                    || !calendar->event(QString::fromLatin1(prefix + "7"))) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    QCOMPARE(failures.load(), 0);
}

TEMPORA_TEST_MAIN_TZ(VCalFormatTest, "UTC")

#include "tst_vcalformat.moc"
