// Saves a large calendar through file storage over and over, each time with
// a new generation number in every summary, until it is killed; run and
// killed at random moments by tst_filestorage_kill. Arguments: the file name
// and the number of events. It stops by itself after a minute, so that it
// never outlives a test run that lost track of it.
#include <tempora/event.h>
#include <tempora/filestorage.h>
#include <tempora/memorycalendar.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace Tempora;

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: filestoragesaver FILE EVENTS\n");
        return 2;
    }
    QSharedPointer<MemoryCalendar> calendar(new MemoryCalendar(QTimeZone::utc()));
    const int count = arguments.at(2).toInt();
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        QSharedPointer<Event> event(new Event);
        event->setUid(QStringLiteral("event-%1").arg(i));
        event->setDtStart(start.addSecs(3600 * i));
        event->setDtEnd(start.addSecs(3600 * i + 1800));
        event->setDescription(QStringLiteral("A description long enough to make the file large. ").repeated(4));
        calendar->addEvent(event);
    }
    FileStorage storage(calendar, arguments.at(1));
    QElapsedTimer running;
    running.start();
    for (int generation = 1; running.elapsed() < 60000; ++generation) {
        for (const QSharedPointer<Event> &event : calendar->rawEvents()) {
            event->setSummary(QStringLiteral("generation %1").arg(generation));
        }
        if (!storage.save()) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(storage.errorString()));
            return 1;
        }
    }
    return 0;
}
