/*
 * Tests which formats FileStorage tries when loading, how it restores the calendar after a failed
 * read, and what saving does to the file and to the calendar's modified flag. ScriptedFormat acts
 * as the save format where a test needs to choose the outcome; other tests write files to a
 * temporary directory and run the iCalendar and vCalendar formats on them. Those tests begin with
 * a REQUIRE_ macro that skips them when the format cannot load a small sample. init() gives each
 * test, and each row of a table, a new empty calendar, while the directory is shared by all.
 */
#include <tempora/calendar.h>
#include <tempora/event.h>
#include <tempora/exception.h>
#include <tempora/filestorage.h>
#include <tempora/icalformat.h>
#include <tempora/memorycalendar.h>
#include <tempora/recurrence.h>
#include <tempora/vcalformat.h>

#include "common/logcapture.h"
#include "formats/filestorage_p.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Tempora;

namespace {

// A save format whose load and save run what the test gives them and end
// with the result and error code it chose.
class ScriptedFormat : public CalFormat
{
public:
    using CalFormat::fromString;

    // destroyed may be null; otherwise the flag it points to must outlive the format, since the
    // destructor writes to it.
    explicit ScriptedFormat(bool *destroyed = nullptr)
        : m_destroyed(destroyed)
    {
    }
    ~ScriptedFormat() override
    {
        if (m_destroyed) {
            *m_destroyed = true;
        }
    }

    bool result = true;
    // Set as the error object when the operation fails; none when negative.
    int errorCode = -1;
    // Runs before the result is returned, so a load that fails can still change the calendar
    // first.
    std::function<void(const QSharedPointer<Calendar> &)> onLoad;
    // The counters show whether the storage called the format at all and how often.
    int loads = 0;
    int saves = 0;

    bool load(const QSharedPointer<Calendar> &calendar, const QString &) override
    {
        ++loads;
        // Removes an error left by an earlier call, so that the error object after this call is
        // the one finish() sets, or none.
        clearException();
        // Calling an empty std::function would throw.
        if (onLoad) {
            onLoad(calendar);
        }
        return finish();
    }
    bool save(const QSharedPointer<Calendar> &, const QString &) override
    {
        ++saves;
        clearException();
        return finish();
    }
    bool fromString(const QSharedPointer<Calendar> &, const QString &, bool, const QString &) override { return false; }
    bool fromRawString(const QSharedPointer<Calendar> &, const QByteArray &, bool, const QString &) override
    {
        return false;
    }
    QString toString(const QSharedPointer<Calendar> &, const QString &, bool) override { return QString(); }

private:
    // With result false and a negative errorCode the operation fails without an error object, a
    // case that saveThroughSaveFormat() checks.
    bool finish()
    {
        if (!result && errorCode >= 0) {
            setException(new Exception(Exception::ErrorCode(errorCode), { QStringLiteral("argument") }));
        }
        return result;
    }

    bool *m_destroyed;
};

QSharedPointer<Event> makeEvent(const QString &uid, const QString &summary)
{
    QSharedPointer<Event> event(new Event);
    event->setUid(uid);
    event->setSummary(summary);
    event->setDtStart(QDateTime(QDate(2026, 5, 4), QTime(9, 0), Qt::UTC));
    event->setDtEnd(QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC));
    return event;
}

// Collects addresses, not uids, so comparing two sets shows whether the very same objects are
// stored; a copy with the same uid would differ. The set does not keep the incidences alive.
QSet<Incidence *> stored(const Calendar &calendar)
{
    QSet<Incidence *> set;
    for (const QSharedPointer<Incidence> &incidence : calendar.rawIncidences()) {
        set.insert(incidence.data());
    }
    return set;
}

// The uid and PRODID are repeated in the tests that load this text, so they have to be changed
// together.
const QByteArray iCalendarText = "BEGIN:VCALENDAR\r\nPRODID:-//Example//Planner 2.1//EN\r\nVERSION:2.0\r\n"
                                 "BEGIN:VEVENT\r\nUID:ical-1\r\nDTSTAMP:20260101T000000Z\r\n"
                                 "DTSTART:20260504T090000Z\r\nDTEND:20260504T100000Z\r\nSUMMARY:Review\r\n"
                                 "END:VEVENT\r\nEND:VCALENDAR\r\n";

// VERSION:1.0 is what marks this text as vCalendar; iCalendar uses 2.0.
const QByteArray vCalendarText = "BEGIN:VCALENDAR\r\nPRODID:-//Example//Pocket Organiser 1.0//EN\r\nVERSION:1.0\r\n"
                                 "BEGIN:VEVENT\r\nUID:vcal-1\r\nDTSTART:20260504T090000Z\r\n"
                                 "DTEND:20260504T100000Z\r\nSUMMARY:Dentist\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

// The formats' own file operations, once they are built.
bool iCalendarWorks()
{
    // Success alone is not enough: the event must also be in the calendar, so a load that returns
    // true without reading anything does not count as working.
    QSharedPointer<Calendar> calendar(new MemoryCalendar(QTimeZone::utc()));
    return ICalFormat().fromRawString(calendar, iCalendarText) && calendar->event(QStringLiteral("ical-1"));
}

bool vCalendarWorks()
{
    QSharedPointer<Calendar> calendar(new MemoryCalendar(QTimeZone::utc()));
    return VCalFormat().fromRawString(calendar, vCalendarText) && calendar->event(QStringLiteral("vcal-1"));
}

} // namespace

// These are macros because QSKIP returns from the function it is written in. They must be used
// directly in a test function; inside a helper they would end the helper, and the test would go
// on.
#define REQUIRE_ICALENDAR()                                                                                            \
    if (!iCalendarWorks())                                                                                             \
    QSKIP("needs the iCalendar format's load")
#define REQUIRE_VCALENDAR()                                                                                            \
    if (!vCalendarWorks())                                                                                             \
    QSKIP("needs the vCalendar format's load")

class FileStorageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void fallbackCodes_data();
    void fallbackCodes();
    void emptyFileNameLoad();
    void saveFormatLoadIsRecorded();
    void failedLoadLeavesCalendarAsItWas();
    void saveFormatOwnership();
    void emptyFileNameSave();
    void saveThroughSaveFormat_data();
    void saveThroughSaveFormat();

    void iCalendarFileLoad();
    void vCalendarFileThroughFallback();
    void missingFileIsNotTriedAsVCalendar();
    void unparsableFileFailsAfterBothFormats();
    void emptyFileLoad();
    void fallbackStartsFromCalendarAsItWas();
    void failingSaveFormatFallsBackToICalendar();
    void saveKeepsBackup();
    void saveIntoMissingDirectoryFails();

private:
    QString writeFile(const QString &name, const QByteArray &content);

    // Lives as long as the test object, so files written by one test are still there for the next.
    // Tests that reuse a name, such as planner.ics, overwrite the file.
    QTemporaryDir m_dir;
    QSharedPointer<Calendar> m_calendar;
};

QString FileStorageTest::writeFile(const QString &name, const QByteArray &content)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // A short write counts as a failure too. QVERIFY cannot be used here, as it returns without a
    // value, so the whole run is aborted instead.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

void FileStorageTest::init()
{
    QVERIFY(m_dir.isValid());
    m_calendar.reset(new MemoryCalendar(QTimeZone::utc()));
}

void FileStorageTest::fallbackCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("fallsBack");
    // Goes through each number from the first code to the last, so a code added between them is
    // tested as well and is expected not to fall back.
    for (int code = Exception::LoadOpenFailed; code <= Exception::MessageWithoutMethod; ++code) {
        const bool fallsBack = code == Exception::NotICalendarText || code == Exception::VersionIsVCalendar;
        QTest::addRow("code %d", code) << code << fallsBack;
    }
}

void FileStorageTest::fallbackCodes()
{
    QFETCH(int, code);
    QFETCH(bool, fallsBack);
    QCOMPARE(Storage::fallsBackToVCalendar(Exception::ErrorCode(code)), fallsBack);
}

void FileStorageTest::emptyFileNameLoad()
{
    m_calendar->addEvent(makeEvent(QStringLiteral("kept"), QStringLiteral("Kept")));
    FileStorage storage(m_calendar, QString());
    // Must exist before load() is called, because it collects just the messages sent during its
    // lifetime.
    LogCapture log;
    QVERIFY(!storage.load());
    QVERIFY(log.contains(QtWarningMsg, QStringLiteral("Empty filename while trying to load")));
    // Adding the event set the flag, and a load that fails this early must not clear it.
    QVERIFY(m_calendar->isModified());
    QCOMPARE(m_calendar->rawIncidences().size(), 1);
}

void FileStorageTest::saveFormatLoadIsRecorded()
{
    auto *format = new ScriptedFormat;
    // The lambda keeps a plain pointer to the format, which stays valid as long as the storage
    // that owns it.
    format->onLoad = [format](const QSharedPointer<Calendar> &calendar) {
        calendar->addEvent(makeEvent(QStringLiteral("read"), QStringLiteral("Read")));
        format->setLoadedProductId(QStringLiteral("-//Scripted//EN"));
    };
    // Nothing creates this file. The load still succeeds, as the storage leaves it to the format
    // to open the file and this one never does.
    FileStorage storage(m_calendar, m_dir.filePath(QStringLiteral("absent.ics")), format);
    QVERIFY(storage.load());
    QCOMPARE(format->loads, 1);
    // The storage copies the product id from the format to the calendar after a successful load.
    QCOMPARE(m_calendar->productId(), QStringLiteral("-//Scripted//EN"));
    // addEvent() in the callback marks the calendar as modified, so the storage has to clear the
    // flag after the format has finished.
    QVERIFY(!m_calendar->isModified());
    QVERIFY(m_calendar->event(QStringLiteral("read")));
    QVERIFY(storage.errorString().isEmpty());
}

// Whatever the failing read did to the calendar is undone, before the next
// format is tried and after the last one has failed.
void FileStorageTest::failedLoadLeavesCalendarAsItWas()
{
    const QSharedPointer<Event> kept = makeEvent(QStringLiteral("kept"), QStringLiteral("Kept"));
    const QSharedPointer<Event> replaced = makeEvent(QStringLiteral("replaced"), QStringLiteral("Replaced"));
    const QSharedPointer<Event> series = makeEvent(QStringLiteral("series"), QStringLiteral("Daily"));
    series->recurrence()->setDaily(1);
    // Gives the series an exception, so the test can check that restoring a deleted series also
    // brings back what was deleted along with it.
    const QSharedPointer<Incidence> exception
        = Calendar::createException(series, QDateTime(QDate(2026, 5, 6), QTime(9, 0), Qt::UTC));
    m_calendar->addNotebook(QStringLiteral("work"), true);
    m_calendar->addEvent(kept);
    m_calendar->addEvent(replaced);
    m_calendar->addEvent(series);
    m_calendar->addIncidence(exception);
    m_calendar->setNotebook(kept, QStringLiteral("work"));
    m_calendar->setCustomProperty("APP", "KEY", QStringLiteral("before"));
    m_calendar->setProductId(QStringLiteral("-//Before//EN"));
    // Filling the calendar has set the flag. It is cleared here so that the check at the end can
    // tell whether the changes made by the failed load were undone for the flag as well.
    m_calendar->setModified(false);
    const QSet<Incidence *> before = stored(*m_calendar);

    // The storage tries the iCalendar format on this file after the scripted one has failed, and
    // that has to fail too for load() to return false.
    const QString path = writeFile(QStringLiteral("garbage.ics"), "neither iCalendar nor vCalendar\n");
    auto *format = new ScriptedFormat;
    format->result = false;
    format->errorCode = Exception::UnknownFormat;
    // Captures the local variables by reference, which works because the callback runs inside
    // storage.load() below, while they still exist.
    format->onLoad = [&](const QSharedPointer<Calendar> &calendar) {
        calendar->addNotebook(path, true);
        const QSharedPointer<Event> added = makeEvent(QStringLiteral("added"), QStringLiteral("Added"));
        calendar->addEvent(added);
        calendar->setNotebook(added, path);
        calendar->deleteEvent(replaced);
        // Has the uid of the event just deleted but is another object; afterwards a lookup by that
        // uid must return the original again.
        calendar->addEvent(makeEvent(QStringLiteral("replaced"), QStringLiteral("Newer")));
        // Moves an event that was there before the load, so undoing has to restore assignments and
        // not just remove what was added.
        calendar->setNotebook(kept, path);
        calendar->setCustomProperty("APP", "KEY", QStringLiteral("after"));
        // Takes the series' exception with it.
        calendar->deleteEvent(series);
        calendar->setTimeZone(QTimeZone("Europe/Paris"));
    };
    FileStorage storage(m_calendar, path, format);
    LogCapture log;
    QVERIFY(!storage.load());

    // Equal sets mean that "added" and the newer "replaced" are gone and that the deleted
    // originals are back as the same objects.
    QCOMPARE(stored(*m_calendar), before);
    QCOMPARE(m_calendar->event(QStringLiteral("replaced")), replaced);
    QCOMPARE(m_calendar->notebook(kept), QStringLiteral("work"));
    QVERIFY(!m_calendar->hasValidNotebook(path));
    QCOMPARE(m_calendar->customProperty("APP", "KEY"), QStringLiteral("before"));
    QCOMPARE(m_calendar->timeZone(), QTimeZone::utc());
    // Checks that the exception is linked to its series again and not merely stored.
    QCOMPARE(m_calendar->instances(series).size(), 1);
    QCOMPARE(m_calendar->productId(), QStringLiteral("-//Before//EN"));
    QVERIFY(!m_calendar->isModified());

    const QString error = storage.errorString();
    QVERIFY2(error.startsWith(path), qPrintable(error));
    // 7 is the number of Exception::UnknownFormat, which the scripted format reported. The message
    // names each format that was tried, along with its error.
    QVERIFY2(error.contains(QStringLiteral("the save format refused it: error code 7")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("the iCalendar format refused it")), qPrintable(error));
    // The text returned by errorString() is also written to the log as a warning.
    QVERIFY(log.contains(QtWarningMsg, error));
}

void FileStorageTest::saveFormatOwnership()
{
    bool firstDestroyed = false;
    bool secondDestroyed = false;
    auto *first = new ScriptedFormat(&firstDestroyed);
    auto *second = new ScriptedFormat(&secondDestroyed);
    {
        FileStorage storage(m_calendar, QStringLiteral("name.ics"), first);
        QVERIFY(storage.open());
        QVERIFY(storage.close());
        QCOMPARE(storage.calendar(), m_calendar);
        // Setting the format that is already in place must not delete it, or the storage would be
        // left with a dangling pointer.
        storage.setSaveFormat(first);
        QVERIFY(!firstDestroyed);
        QCOMPARE(storage.saveFormat(), first);
        // Replacing a format deletes the old one at once, not when the storage is destroyed.
        storage.setSaveFormat(second);
        QVERIFY(firstDestroyed);
        QCOMPARE(storage.saveFormat(), second);
        QVERIFY(!secondDestroyed);
    }
    // The storage went out of scope with the block above and took its current format with it.
    QVERIFY(secondDestroyed);
}

void FileStorageTest::emptyFileNameSave()
{
    auto *format = new ScriptedFormat;
    FileStorage storage(m_calendar, QString(), format);
    m_calendar->setModified(true);
    QVERIFY(!storage.save());
    // An empty name is refused before the format is asked to save.
    QCOMPARE(format->saves, 0);
    QVERIFY(m_calendar->isModified());
}

void FileStorageTest::saveThroughSaveFormat_data()
{
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QString>("debugMessage");
    QTest::newRow("saved") << true << -1 << QString();
    // On failure the storage logs the number of the error code as a debug message, here 12. The
    // cast is needed because the column holds int, and a row must supply exactly the type of its
    // column.
    QTest::newRow("write failed") << false << int(Exception::SaveWriteFailed) << QStringLiteral("12");
    // Here errorCode is -1, so the format fails without an error object and the storage logs this
    // fixed text in place of a number.
    QTest::newRow("no error object") << false << -1 << QStringLiteral("Error. There should be an exception set.");
}

void FileStorageTest::saveThroughSaveFormat()
{
    QFETCH(bool, result);
    QFETCH(int, errorCode);
    QFETCH(QString, debugMessage);
    auto *format = new ScriptedFormat;
    format->result = result;
    format->errorCode = errorCode;
    FileStorage storage(m_calendar, m_dir.filePath(QStringLiteral("saved.ics")), format);
    m_calendar->setModified(true);
    LogCapture log;
    QCOMPARE(storage.save(), result);
    QCOMPARE(format->saves, 1);
    // Saving clears the flag just when it succeeds; after a failure the changes still count as
    // unsaved.
    QCOMPARE(m_calendar->isModified(), !result);
    QCOMPARE(storage.errorString().isEmpty(), result);
    if (!result) {
        QVERIFY(log.texts(QtDebugMsg).contains(debugMessage));
    }
}

void FileStorageTest::iCalendarFileLoad()
{
    REQUIRE_ICALENDAR();
    FileStorage storage(m_calendar, writeFile(QStringLiteral("planner.ics"), iCalendarText));
    QVERIFY(storage.load());
    QVERIFY(m_calendar->event(QStringLiteral("ical-1")));
    QCOMPARE(m_calendar->productId(), QStringLiteral("-//Example//Planner 2.1//EN"));
    QVERIFY(!m_calendar->isModified());
}

void FileStorageTest::vCalendarFileThroughFallback()
{
    REQUIRE_ICALENDAR();
    REQUIRE_VCALENDAR();
    const QString path = writeFile(QStringLiteral("organiser.vcs"), vCalendarText);
    // Reads the same file directly with the vCalendar format, so the product id expected below
    // comes from that format and is not written out here. It uses a calendar of its own to keep
    // m_calendar empty.
    VCalFormat reference;
    QSharedPointer<Calendar> scratch(new MemoryCalendar(QTimeZone::utc()));
    QVERIFY(reference.load(scratch, path));

    FileStorage storage(m_calendar, path);
    LogCapture log;
    QVERIFY(storage.load());
    // Shows that the event came by way of the fallback, not from the first format.
    QVERIFY(log.texts(QtDebugMsg).contains(QStringLiteral("Try to load it as a vCalendar")));
    const QSharedPointer<Event> event = m_calendar->event(QStringLiteral("vcal-1"));
    QVERIFY(event);
    QCOMPARE(event->summary(), QStringLiteral("Dentist"));
    QCOMPARE(m_calendar->productId(), reference.loadedProductId());
    QVERIFY(!m_calendar->isModified());
}

void FileStorageTest::missingFileIsNotTriedAsVCalendar()
{
    REQUIRE_ICALENDAR();
    const QString path = m_dir.filePath(QStringLiteral("missing.ics"));
    FileStorage storage(m_calendar, path);
    LogCapture log;
    QVERIFY(!storage.load());
    // Failing to open the file is not one of the two codes that lead to the vCalendar format,
    // which would have no file to read either.
    QVERIFY(!log.texts(QtDebugMsg).contains(QStringLiteral("Try to load it as a vCalendar")));
    QVERIFY2(storage.errorString().contains(QStringLiteral("the iCalendar format refused it: error code 0")),
        qPrintable(storage.errorString()));
    QVERIFY(!storage.errorString().contains(QStringLiteral("vCalendar")));
}

void FileStorageTest::unparsableFileFailsAfterBothFormats()
{
    REQUIRE_ICALENDAR();
    REQUIRE_VCALENDAR();
    m_calendar->addEvent(makeEvent(QStringLiteral("kept"), QStringLiteral("Kept")));
    m_calendar->setModified(false);
    const QSet<Incidence *> before = stored(*m_calendar);
    // Opens a calendar and an event without closing them, and its last line has no property name,
    // so neither format accepts it.
    const QString path = writeFile(QStringLiteral("broken.ics"), "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n:::\r\n");
    FileStorage storage(m_calendar, path);
    LogCapture log;
    QVERIFY(!storage.load());
    QVERIFY(log.texts(QtDebugMsg).contains(QStringLiteral("Try to load it as a vCalendar")));
    const QString error = storage.errorString();
    // The first code has to be one that falls back, or the vCalendar format would not have been
    // tried; the second is the number of UnknownFormat again.
    QVERIFY2(error.contains(QStringLiteral("the iCalendar format refused it: error code 2")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("the vCalendar format refused it: error code 7")), qPrintable(error));
    QCOMPARE(stored(*m_calendar), before);
    QVERIFY(!m_calendar->hasValidNotebook(path));
    QVERIFY(!m_calendar->isModified());
}

void FileStorageTest::emptyFileLoad()
{
    REQUIRE_ICALENDAR();
    m_calendar->addEvent(makeEvent(QStringLiteral("kept"), QStringLiteral("Kept")));
    m_calendar->setProductId(QStringLiteral("-//Before//EN"));
    // A file with nothing but blanks and line breaks loads as an empty calendar. The event already
    // present stays, but the product id is cleared and the calendar counts as unmodified, although
    // adding the event had set the flag.
    FileStorage storage(m_calendar, writeFile(QStringLiteral("blank.ics"), "\r\n  \r\n"));
    QVERIFY(storage.load());
    QCOMPARE(m_calendar->rawIncidences().size(), 1);
    QCOMPARE(m_calendar->productId(), QString());
    QVERIFY(!m_calendar->isModified());
}

// The iCalendar read of the first of two calendars succeeds before the
// second is refused; the vCalendar import, which reads only the first and no
// journals, then starts from the calendar as it was.
void FileStorageTest::fallbackStartsFromCalendarAsItWas()
{
    REQUIRE_ICALENDAR();
    REQUIRE_VCALENDAR();
    const QByteArray text = "BEGIN:VCALENDAR\r\nPRODID:-//Example//Two//EN\r\nVERSION:2.0\r\n"
                            "BEGIN:VJOURNAL\r\nUID:journal-1\r\nDTSTAMP:20260101T000000Z\r\n"
                            "DTSTART:20260504T090000Z\r\nSUMMARY:Notes\r\nEND:VJOURNAL\r\n"
                            "BEGIN:VEVENT\r\nUID:event-1\r\nDTSTAMP:20260101T000000Z\r\n"
                            "DTSTART:20260504T090000Z\r\nDTEND:20260504T100000Z\r\nSUMMARY:Review\r\n"
                            "END:VEVENT\r\nEND:VCALENDAR\r\n"
                            "BEGIN:VCALENDAR\r\nPRODID:-//Example//Two//EN\r\nVERSION:1.0\r\nEND:VCALENDAR\r\n";
    const QString path = writeFile(QStringLiteral("two.ics"), text);
    FileStorage storage(m_calendar, path);
    QVERIFY(storage.load());
    QVERIFY(m_calendar->event(QStringLiteral("event-1")));
    // The iCalendar read had already added this journal when the second calendar was refused.
    // Without undoing that read it would still be here, because the vCalendar import does not
    // remove anything.
    QVERIFY(!m_calendar->journal(QStringLiteral("journal-1")));
    QVERIFY(!m_calendar->hasValidNotebook(path));
}

void FileStorageTest::failingSaveFormatFallsBackToICalendar()
{
    REQUIRE_ICALENDAR();
    auto *format = new ScriptedFormat;
    format->result = false;
    // This code is not among those in fallbackCodes(). They decide the step from iCalendar to
    // vCalendar, while a failing save format leads on to iCalendar even with this one.
    format->errorCode = Exception::UnknownFormat;
    FileStorage storage(m_calendar, writeFile(QStringLiteral("planner.ics"), iCalendarText), format);
    QVERIFY(storage.load());
    QCOMPARE(format->loads, 1);
    QVERIFY(m_calendar->event(QStringLiteral("ical-1")));
    QCOMPARE(m_calendar->productId(), QStringLiteral("-//Example//Planner 2.1//EN"));
}

void FileStorageTest::saveKeepsBackup()
{
    REQUIRE_ICALENDAR();
    const QString path = m_dir.filePath(QStringLiteral("round.ics"));
    m_calendar->addEvent(makeEvent(QStringLiteral("first"), QStringLiteral("First")));
    FileStorage storage(m_calendar, path);
    QVERIFY(storage.save());
    QVERIFY(!m_calendar->isModified());
    // The first save finds no earlier file, so there is nothing to back up.
    QVERIFY(!QFile::exists(path + QLatin1Char('~')));
    m_calendar->addEvent(makeEvent(QStringLiteral("second"), QStringLiteral("Second")));
    QVERIFY(storage.save());

    QSharedPointer<Calendar> backup(new MemoryCalendar(QTimeZone::utc()));
    // The backup, named with a trailing "~", holds the state of the first save with one event,
    // while the file itself holds both. Each is read into a calendar of its own, since loading
    // keeps what a calendar already contains.
    QVERIFY(FileStorage(backup, path + QLatin1Char('~')).load());
    QCOMPARE(backup->rawIncidences().size(), 1);
    QVERIFY(backup->event(QStringLiteral("first")));
    QSharedPointer<Calendar> reloaded(new MemoryCalendar(QTimeZone::utc()));
    QVERIFY(FileStorage(reloaded, path).load());
    QCOMPARE(reloaded->rawIncidences().size(), 2);
    QCOMPARE(reloaded->event(QStringLiteral("second"))->summary(), QStringLiteral("Second"));
}

void FileStorageTest::saveIntoMissingDirectoryFails()
{
    REQUIRE_ICALENDAR();
    m_calendar->addEvent(makeEvent(QStringLiteral("first"), QStringLiteral("First")));
    // None of these directories exist, and save() is expected to fail rather than create them.
    const QString path = m_dir.filePath(QStringLiteral("no/such/directory/out.ics"));
    FileStorage storage(m_calendar, path);
    QVERIFY(!storage.save());
    // The event has not reached a file, so the calendar must still count as modified.
    QVERIFY(m_calendar->isModified());
    QVERIFY2(storage.errorString().contains(QStringLiteral("error code 11")), qPrintable(storage.errorString()));
    QVERIFY(storage.errorString().contains(path));
}

// Sets no process time zone, as the dates in these tests are given in UTC.
QTEST_GUILESS_MAIN(FileStorageTest)

#include "tst_filestorage.moc"
