// Loading and saving iCalendar files: error codes, the backup copy, the
// atomic replacement of the file, and saves cut short by a full disk or by
// the process being killed.

#include "common/logcapture.h"
#include "common/testmain.h"

#include <tempora/event.h>
#include <tempora/exception.h>
#include <tempora/icalformat.h>
#include <tempora/memorycalendar.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Tempora;

class ICalFormatFilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void loadMissingFile();
    void loadBlankFile();
    void loadRefusedText_data();
    void loadRefusedText();
    void loadLogsBoundedPrefix();
    void saveNewFileLeavesNoBackup();
    void saveKeepsPreviousContentAsBackup();
    void backupKeepsPermissions();
    void saveToUnopenableFile();
    void saveFailsWhenBackupCannotBeWritten();
    void shortWriteFailsAndKeepsFile();
    void killedSaveLeavesWholeFile();

private:
    QString path(const QString &name) const;
    std::unique_ptr<QTemporaryDir> mDir;
};

namespace {

QSharedPointer<MemoryCalendar> calendarOf(int events)
{
    QSharedPointer<MemoryCalendar> calendar(new MemoryCalendar(QTimeZone::utc()));
    const QDateTime start(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < events; ++i) {
        QSharedPointer<Event> event(new Event);
        event->setUid(QStringLiteral("event-%1").arg(i));
        event->setSummary(QStringLiteral("Meeting %1").arg(i));
        event->setDescription(QString(200, QLatin1Char('d')));
        event->setDtStart(start.addSecs(3600 * i));
        event->setDtEnd(start.addSecs(3600 * i + 1800));
        calendar->addEvent(event);
    }
    return calendar;
}

QByteArray contentOf(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &fileName, const QByteArray &content)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
}

// A whole calendar text holds the VCALENDAR from its beginning to its end
// and the number of events it was written with.
bool isWholeCalendar(const QByteArray &content, int events)
{
    return content.startsWith("BEGIN:VCALENDAR\r\n") && content.endsWith("END:VCALENDAR\r\n")
        && content.count("BEGIN:VEVENT\r\n") == events && content.count("END:VEVENT\r\n") == events;
}

} // namespace

void ICalFormatFilesTest::init()
{
    mDir.reset(new QTemporaryDir);
    QVERIFY(mDir->isValid());
}

QString ICalFormatFilesTest::path(const QString &name) const
{
    return mDir->filePath(name);
}

void ICalFormatFilesTest::loadMissingFile()
{
    LogCapture log;
    ICalFormat format;
    const QSharedPointer<MemoryCalendar> calendar(new MemoryCalendar(QTimeZone::utc()));
    QVERIFY(!format.load(calendar, path(QStringLiteral("missing.ics"))));
    QVERIFY(format.exception());
    QCOMPARE(format.exception()->code(), Exception::LoadOpenFailed);
    QVERIFY(log.contains(QtCriticalMsg, QStringLiteral("load error: unable to open")));
    QVERIFY(calendar->notebooks().isEmpty());
}

void ICalFormatFilesTest::loadBlankFile()
{
    const QString fileName = path(QStringLiteral("blank.ics"));
    write(fileName, "\r\n  \n\t\r\n");
    ICalFormat format;
    format.setException(new Exception(Exception::UnknownFormat));
    const QSharedPointer<MemoryCalendar> calendar(new MemoryCalendar(QTimeZone::utc()));
    QVERIFY(format.load(calendar, fileName));
    QVERIFY(!format.exception());
    QVERIFY(calendar->incidences().isEmpty());
    QVERIFY(calendar->notebooks().isEmpty());
}

void ICalFormatFilesTest::loadRefusedText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("not iCalendar") << QByteArray("hello world");
    QTest::newRow("unterminated") << QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\n");
    QTest::newRow("vCalendar version") << QByteArray(
        "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nUID:a\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    QTest::newRow("no VCALENDAR") << QByteArray("BEGIN:VEVENT\r\nUID:a\r\nEND:VEVENT\r\n");
    QTest::newRow("one of two refused") << QByteArray(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"
        "BEGIN:VCALENDAR\r\nVERSION:3.0\r\nEND:VCALENDAR\r\n");
}

// Every failure to read a readable file is reported as text that is not
// iCalendar, and leaves the calendar as it was, without the file's notebook.
void ICalFormatFilesTest::loadRefusedText()
{
    QFETCH(QByteArray, text);
    const QString fileName = path(QStringLiteral("refused.ics"));
    write(fileName, text);
    ICalFormat format;
    const QSharedPointer<MemoryCalendar> calendar(new MemoryCalendar(QTimeZone::utc()));
    QVERIFY(!format.load(calendar, fileName));
    QVERIFY(format.exception());
    QCOMPARE(format.exception()->code(), Exception::NotICalendarText);
    QVERIFY(calendar->incidences().isEmpty());
    QVERIFY(!calendar->hasValidNotebook(fileName));
}

// An unparsable text may be private and huge: the log quotes its beginning only.
void ICalFormatFilesTest::loadLogsBoundedPrefix()
{
    const QString fileName = path(QStringLiteral("large.ics"));
    write(fileName, "secret-beginning " + QByteArray(1 << 20, 'x'));
    LogCapture log;
    ICalFormat format;
    const QSharedPointer<MemoryCalendar> calendar(new MemoryCalendar(QTimeZone::utc()));
    QVERIFY(!format.load(calendar, fileName));
    const QStringList critical = log.texts(QtCriticalMsg);
    QCOMPARE(critical.size(), 1);
    QVERIFY(critical.first().startsWith(QStringLiteral("parse error from icalcomponent_new_from_string. string=")));
    QVERIFY(critical.first().contains(QStringLiteral("secret-beginning")));
    QVERIFY(critical.first().size() < 200);
}

void ICalFormatFilesTest::saveNewFileLeavesNoBackup()
{
    const QString fileName = path(QStringLiteral("new.ics"));
    ICalFormat format;
    QVERIFY(format.save(calendarOf(2), fileName));
    QVERIFY(!format.exception());
    QVERIFY(isWholeCalendar(contentOf(fileName), 2));
    QVERIFY(!QFile::exists(fileName + QLatin1Char('~')));
}

void ICalFormatFilesTest::saveKeepsPreviousContentAsBackup()
{
    const QString fileName = path(QStringLiteral("cal.ics"));
    write(fileName, "previous content");
    write(fileName + QLatin1Char('~'), "older backup");
    ICalFormat format;
    QVERIFY(format.save(calendarOf(3), fileName));
    QCOMPARE(contentOf(fileName + QLatin1Char('~')), QByteArray("previous content"));
    QVERIFY(isWholeCalendar(contentOf(fileName), 3));
    QCOMPARE(mDir->path().isEmpty(), false);
    // Nothing but the file and its backup is left behind.
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files).size(), 2);
}

void ICalFormatFilesTest::backupKeepsPermissions()
{
    const QString fileName = path(QStringLiteral("private.ics"));
    write(fileName, "private content");
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QVERIFY(QFile::setPermissions(fileName, owner));
    ICalFormat format;
    QVERIFY(format.save(calendarOf(1), fileName));
    // Owner, group and others; the flags of the current user repeat the owner's.
    const QFileDevice::Permissions bits(0x7077);
    QCOMPARE(QFile::permissions(fileName + QLatin1Char('~')) & bits, owner);
    QCOMPARE(QFile::permissions(fileName) & bits, owner);
}

void ICalFormatFilesTest::saveToUnopenableFile()
{
    const QString fileName = path(QStringLiteral("no/such/dir/cal.ics"));
    LogCapture log;
    ICalFormat format;
    QVERIFY(!format.save(calendarOf(1), fileName));
    QVERIFY(format.exception());
    QCOMPARE(format.exception()->code(), Exception::SaveOpenFailed);
    QCOMPARE(format.exception()->arguments(), QStringList { fileName });
    QVERIFY(log.contains(QtCriticalMsg, QStringLiteral("file open error: ")));
}

// A backup that cannot be made fails the save before the file is touched,
// rather than replacing the file with nothing to go back to.
void ICalFormatFilesTest::saveFailsWhenBackupCannotBeWritten()
{
    const QString fileName = path(QStringLiteral("cal.ics"));
    write(fileName, "previous content");
    QVERIFY(QDir(mDir->path()).mkdir(QStringLiteral("cal.ics~")));
    ICalFormat format;
    QVERIFY(!format.save(calendarOf(1), fileName));
    QVERIFY(format.exception());
    QCOMPARE(format.exception()->code(), Exception::SaveOpenFailed);
    QCOMPARE(format.exception()->arguments(), QStringList { fileName + QLatin1Char('~') });
    QCOMPARE(contentOf(fileName), QByteArray("previous content"));
}

// A file-size limit stops the write part way without an error from the
// device; the save notices, fails and leaves the old file untouched.
void ICalFormatFilesTest::shortWriteFailsAndKeepsFile()
{
    const QString fileName = path(QStringLiteral("cal.ics"));
    write(fileName, "previous content");
    const QSharedPointer<MemoryCalendar> calendar = calendarOf(400);

    ICalFormat format;
    rlimit previous;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    limited.rlim_cur = 32 * 1024;
    const sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool saved = format.save(calendar, fileName);
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, oldHandler);

    QVERIFY(!saved);
    QVERIFY(format.exception());
    QCOMPARE(format.exception()->code(), Exception::SaveWriteFailed);
    QCOMPARE(format.exception()->arguments(), QStringList { fileName });
    QCOMPARE(contentOf(fileName), QByteArray("previous content"));
    QCOMPARE(QDir(mDir->path()).entryList(QDir::Files).size(), 2);
}

namespace {

// True once the save under way has begun writing the new text: a file
// other than the backup has grown past the old file's size, or the file
// itself has changed size.
bool newTextBeingWritten(const QDir &dir, const QString &name, qint64 oldSize)
{
    const QFileInfoList entries = dir.entryInfoList(QDir::Files);
    for (const QFileInfo &entry : entries) {
        if (entry.fileName() == name) {
            if (entry.size() != oldSize) {
                return true;
            }
        } else if (entry.fileName() != name + QLatin1Char('~') && entry.size() > oldSize) {
            return true;
        }
    }
    return false;
}

} // namespace

// A child process saves a large calendar and is killed as soon as it is
// writing the new text; the file and its backup hold a whole calendar each.
void ICalFormatFilesTest::killedSaveLeavesWholeFile()
{
    const QString name = QStringLiteral("cal.ics");
    const QString fileName = path(name);
    ICalFormat format;
    QVERIFY(format.save(calendarOf(1), fileName));
    const qint64 oldSize = QFileInfo(fileName).size();
    const int events = 6000;
    const QSharedPointer<MemoryCalendar> calendar = calendarOf(events);

    for (int round = 0; round < 3; ++round) {
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ICalFormat childFormat;
            childFormat.save(calendar, fileName);
            _exit(0);
        }
        QElapsedTimer timer;
        timer.start();
        while (!newTextBeingWritten(QDir(mDir->path()), name, oldSize) && timer.elapsed() < 30000) { }
        QCOMPARE(kill(child, SIGKILL), 0);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);

        const QByteArray content = contentOf(fileName);
        QVERIFY(isWholeCalendar(content, 1) || isWholeCalendar(content, events));
        QVERIFY(isWholeCalendar(contentOf(fileName + QLatin1Char('~')), 1));
    }
    // Uninterrupted, the save completes.
    QVERIFY(format.save(calendar, fileName));
    QVERIFY(isWholeCalendar(contentOf(fileName), events));
}

TEMPORA_TEST_MAIN_TZ(ICalFormatFilesTest, "UTC")

#include "tst_icalformat_files.moc"
