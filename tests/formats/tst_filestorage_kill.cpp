#include <tempora/event.h>
#include <tempora/filestorage.h>
#include <tempora/memorycalendar.h>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Tempora;

namespace {

const int eventCount = 3000;
const int rounds = 30;

// Whether the iCalendar format saves and loads files yet.
bool iCalendarFilesWork(const QString &path)
{
    QSharedPointer<Calendar> calendar(new MemoryCalendar(QTimeZone::utc()));
    QSharedPointer<Event> event(new Event);
    event->setUid(QStringLiteral("probe"));
    event->setDtStart(QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC));
    calendar->addEvent(event);
    QSharedPointer<Calendar> reloaded(new MemoryCalendar(QTimeZone::utc()));
    const bool works = FileStorage(calendar, path).save() && FileStorage(reloaded, path).load()
        && reloaded->event(QStringLiteral("probe"));
    QFile::remove(path);
    QFile::remove(path + QLatin1Char('~'));
    return works;
}

// The generation N of summaries that are all "generation N"; -1 when they
// differ or are not of that form.
int generationOf(const QSet<QString> &texts)
{
    if (texts.size() != 1) {
        return -1;
    }
    const QStringList words = texts.cbegin()->split(QLatin1Char(' '));
    bool number = false;
    const int generation = words.value(1).toInt(&number);
    return words.value(0) == QLatin1String("generation") && number ? generation : -1;
}

int calendarGeneration(const QString &path)
{
    QSharedPointer<Calendar> calendar(new MemoryCalendar(QTimeZone::utc()));
    if (!FileStorage(calendar, path).load()) {
        return -1;
    }
    const Event::List events = calendar->rawEvents();
    QSet<QString> summaries;
    for (const QSharedPointer<Event> &event : events) {
        summaries.insert(event->summary());
    }
    return events.size() == eventCount ? generationOf(summaries) : -1;
}

} // namespace

// A saving process killed at any moment leaves a file that loads whole,
// holding the content of one save, and a whole backup copy.
class FileStorageKillTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void calendarSaveKilledAtRandomMoments();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void FileStorageKillTest::init()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("large.ics"));
}

// The saver runs until it has saved twice (so the file and its backup
// exist), then is started again and killed at random moments, rounds times.
void FileStorageKillTest::calendarSaveKilledAtRandomMoments()
{
    if (!iCalendarFilesWork(m_path)) {
        QSKIP("needs the iCalendar format's load and save");
    }
    const QString backup = m_path + QLatin1Char('~');
    const QStringList arguments { m_path, QString::number(eventCount) };
    QProcess first;
    first.start(QStringLiteral(FILE_STORAGE_SAVER), arguments);
    QVERIFY(first.waitForStarted());
    for (int waited = 0; !QFile::exists(backup) && waited < 600; ++waited) {
        QTest::qWait(100);
    }
    first.kill();
    QVERIFY(first.waitForFinished());
    QVERIFY2(QFile::exists(backup), "the saver did not save twice within a minute");

    QRandomGenerator random(20260103);
    for (int round = 0; round < rounds; ++round) {
        QProcess saver;
        saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        saver.start(QStringLiteral(FILE_STORAGE_SAVER), arguments);
        QVERIFY(saver.waitForStarted());
        QVERIFY2(!saver.waitForFinished(20 + random.bounded(400)), "the saver stopped by itself");
        saver.kill();
        QVERIFY(saver.waitForFinished());

        const QString where = QStringLiteral("after kill %1: ").arg(round);
        QVERIFY2(calendarGeneration(m_path) > 0, qPrintable(where + QStringLiteral("the file is not whole")));
        QVERIFY2(calendarGeneration(backup) > 0, qPrintable(where + QStringLiteral("the backup is not whole")));
    }
}

QTEST_GUILESS_MAIN(FileStorageKillTest)

#include "tst_filestorage_kill.moc"
