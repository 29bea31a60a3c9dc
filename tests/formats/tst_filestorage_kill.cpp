#include <tempora/event.h>
#include <tempora/filestorage.h>
#include <tempora/icalformat.h>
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
const int rounds = 15;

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

// The generation every event of the file carries, or -1 when the file does
// not load, misses events or mixes generations.
int generationOf(const QString &path)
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
    if (events.size() != eventCount || summaries.size() != 1) {
        return -1;
    }
    const QString summary = *summaries.cbegin();
    bool number = false;
    const int generation = summary.mid(summary.indexOf(QLatin1Char(' ')) + 1).toInt(&number);
    return number ? generation : -1;
}

} // namespace

// A saving process killed at any moment leaves a file that loads completely,
// holding the content of one save; so does the backup copy when there is one.
class FileStorageKillTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saveKilledAtRandomMoments();
};

void FileStorageKillTest::saveKilledAtRandomMoments()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("large.ics"));
    if (!iCalendarFilesWork(path)) {
        QSKIP("needs the iCalendar format's load and save");
    }
    QRandomGenerator random(20260103);
    int lastGeneration = 0;
    // Each saver counts its generations from 1; only a whole, uniform
    // content proves the file is one save's and not a mix.
    int killedBeforeFirstSave = 0;
    for (int round = 0; round < rounds; ++round) {
        QProcess saver;
        saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        saver.start(QStringLiteral(FILE_STORAGE_SAVER), { path, QString::number(eventCount) });
        QVERIFY(saver.waitForStarted());
        QVERIFY2(!saver.waitForFinished(200 + random.bounded(1500)), "the saver stopped by itself");
        saver.kill();
        QVERIFY(saver.waitForFinished());

        if (!QFile::exists(path)) {
            // Killed before its first save had replaced anything.
            ++killedBeforeFirstSave;
            continue;
        }
        const int generation = generationOf(path);
        QVERIFY2(generation > 0, qPrintable(QStringLiteral("round %1: the file does not load whole").arg(round)));
        const QString backup = path + QLatin1Char('~');
        if (QFile::exists(backup)) {
            const int backupGeneration = generationOf(backup);
            QVERIFY2(backupGeneration > 0,
                qPrintable(QStringLiteral("round %1: the backup does not load whole").arg(round)));
        }
        lastGeneration = generation;
    }
    QVERIFY(lastGeneration > 0);
    QVERIFY(killedBeforeFirstSave < rounds);
}

QTEST_GUILESS_MAIN(FileStorageKillTest)

#include "tst_filestorage_kill.moc"
