// The plugin class below is linked into this executable as a static plugin.
#define QT_STATICPLUGIN

#include <tempora/calendarpluginloader.h>

#include "calendar/calendarpluginloader_p.h"
#include "common/logcapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QTest>
#include <QtPlugin>

using namespace Tempora;

// Declares the calendar plugin interface but is no CalendarPlugin.
class PlainStaticPlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TEMPORA_CALENDARPLUGIN_IID)
};

Q_IMPORT_PLUGIN(PlainStaticPlugin)

namespace {

const QString pluginSubdirectory = QStringLiteral("/ulmo5/org.ulmo.tempora.calendars");

} // namespace

class CalendarPluginNoneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchDirectories();
    void emptyBaseDirectoriesAreLeftOut();
    void noPluginFound();
    void lookupRunsOnce();
};

void CalendarPluginNoneTest::searchDirectories()
{
    const QStringList saved = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({ QStringLiteral("/opt/one"), QStringLiteral("/opt/two") });
    const QStringList expected { QCoreApplication::applicationDirPath() + pluginSubdirectory,
        QStringLiteral("/opt/one") + pluginSubdirectory, QStringLiteral("/opt/two") + pluginSubdirectory };
    QCOMPARE(calendarPluginDirectories(), expected);
    QCoreApplication::setLibraryPaths(saved);
}

void CalendarPluginNoneTest::emptyBaseDirectoriesAreLeftOut()
{
    // An empty base would otherwise put the plugin sub-directory at the root.
    const QStringList saved = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({ QString(), QStringLiteral("/opt/one") });
    const QStringList expected { QCoreApplication::applicationDirPath() + pluginSubdirectory,
        QStringLiteral("/opt/one") + pluginSubdirectory };
    QCOMPARE(calendarPluginDirectories(), expected);
    QVERIFY(!calendarPluginDirectories().contains(pluginSubdirectory));
    QCoreApplication::setLibraryPaths(saved);
}

void CalendarPluginNoneTest::noPluginFound()
{
    LogCapture log;
    // The static plugin declares the interface but its instance is skipped.
    QVERIFY(!CalendarPluginLoader::hasPlugin());
    QCOMPARE(CalendarPluginLoader::plugin(), nullptr);
    QVERIFY(log.messages().isEmpty());
    QVERIFY(qobject_cast<PlainStaticPlugin *>(QPluginLoader::staticInstances().value(0)));
}

void CalendarPluginNoneTest::lookupRunsOnce()
{
    // A plugin directory that appears after the first lookup is never searched:
    // its file would have been reported as failing to load.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir().mkpath(root.path() + pluginSubdirectory));
    QFile file(root.path() + pluginSubdirectory + QStringLiteral("/notaplugin.so"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a shared library");
    file.close();
    QCoreApplication::addLibraryPath(root.path());
    QVERIFY(calendarPluginDirectories().contains(QDir(root.path()).canonicalPath() + pluginSubdirectory));

    LogCapture log;
    QVERIFY(!CalendarPluginLoader::hasPlugin());
    QCOMPARE(CalendarPluginLoader::plugin(), nullptr);
    QVERIFY(log.messages().isEmpty());
}

QTEST_GUILESS_MAIN(CalendarPluginNoneTest)

#include "tst_calendarplugin_none.moc"
