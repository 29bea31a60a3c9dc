// The plugin class below is linked into this executable as a static plugin.
#define QT_STATICPLUGIN

#include <tempora/calendarplugin.h>
#include <tempora/calendarpluginloader.h>

#include "common/logcapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QTest>
#include <QtPlugin>

using namespace Tempora;

// A calendar plugin whose interface identifier differs from the library's
// only in letter case: the lookup must pass it by.
class LookalikeStaticPlugin : public CalendarPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.ulmo.tempora.calendarplugin")

public:
    QVector<QSharedPointer<Calendar>> calendars() override { return {}; }
};

Q_IMPORT_PLUGIN(LookalikeStaticPlugin)

namespace {

const QString pluginSubdirectory = QStringLiteral("/ulmo5/org.ulmo.tempora.calendars");

bool isLoaded(const QString &path)
{
    return QPluginLoader(path).isLoaded();
}

} // namespace

// Searches two library paths: the first holds a file that is no plugin, a
// plugin of the wrong class and a plugin of another interface, the second two
// copies of a calendar plugin.
class CalendarPluginFilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void firstLoadingCalendarPluginIsTaken();
    void failingFileIsReportedOnce();
    void pluginOfAnotherInterfaceIsNeverLoaded();
    void lookupRunsOnce();

private:
    QString makePluginDirectory(const QString &name);

    QTemporaryDir m_root;
    QString m_first;
    QString m_notAPlugin;
    QString m_plain;
    QString m_foreign;
    QStringList m_calendarPlugins;
    QList<LogCapture::Message> m_lookupMessages;
};

QString CalendarPluginFilesTest::makePluginDirectory(const QString &name)
{
    const QString base = QDir(m_root.path()).canonicalPath() + QLatin1Char('/') + name;
    QDir().mkpath(base + pluginSubdirectory);
    return base;
}

void CalendarPluginFilesTest::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_first = makePluginDirectory(QStringLiteral("first"));
    const QString &first = m_first;
    const QString second = makePluginDirectory(QStringLiteral("second"));

    m_notAPlugin = first + pluginSubdirectory + QStringLiteral("/notaplugin.so");
    QFile garbage(m_notAPlugin);
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write("this is not a shared library\n");
    garbage.close();
    m_plain = first + pluginSubdirectory + QStringLiteral("/plain.so");
    QVERIFY(QFile::copy(QStringLiteral(PLAIN_PLUGIN_FILE), m_plain));
    m_foreign = first + pluginSubdirectory + QStringLiteral("/foreign.so");
    QVERIFY(QFile::copy(QStringLiteral(FOREIGN_PLUGIN_FILE), m_foreign));
    for (const QString &name : { QStringLiteral("/a.so"), QStringLiteral("/b.so") }) {
        m_calendarPlugins.append(second + pluginSubdirectory + name);
        QVERIFY(QFile::copy(QStringLiteral(CALENDAR_PLUGIN_FILE), m_calendarPlugins.last()));
    }
    QCoreApplication::setLibraryPaths({ first, second });

    LogCapture log;
    CalendarPluginLoader::plugin();
    m_lookupMessages = log.messages();
}

void CalendarPluginFilesTest::firstLoadingCalendarPluginIsTaken()
{
    CalendarPlugin *plugin = CalendarPluginLoader::plugin();
    QVERIFY(CalendarPluginLoader::hasPlugin());
    QVERIFY(plugin);
    QCOMPARE(plugin->metaObject()->className(), "FileCalendarPlugin");

    // The first directory was searched to its end; of the second only the
    // file that yielded the plugin was loaded.
    QVERIFY(isLoaded(m_plain));
    const bool firstTaken = isLoaded(m_calendarPlugins.at(0));
    const bool secondTaken = isLoaded(m_calendarPlugins.at(1));
    QVERIFY(firstTaken != secondTaken);
    QCOMPARE(QPluginLoader(m_calendarPlugins.at(firstTaken ? 0 : 1)).instance(), plugin);
}

void CalendarPluginFilesTest::failingFileIsReportedOnce()
{
    QCOMPARE(m_lookupMessages.size(), 1);
    const LogCapture::Message &message = m_lookupMessages.first();
    QCOMPARE(message.type, QtDebugMsg);
    QCOMPARE(message.category, QStringLiteral("default"));
    QVERIFY2(message.text.contains(m_notAPlugin), qPrintable(message.text));
}

void CalendarPluginFilesTest::pluginOfAnotherInterfaceIsNeverLoaded()
{
    QVERIFY(!isLoaded(m_foreign));
    QVERIFY(!qEnvironmentVariableIsSet("TEMPORA_FOREIGN_PLUGIN_LOADED"));
}

void CalendarPluginFilesTest::lookupRunsOnce()
{
    CalendarPlugin *plugin = CalendarPluginLoader::plugin();
    LogCapture log;
    QCoreApplication::setLibraryPaths({ m_first });
    QCOMPARE(CalendarPluginLoader::plugin(), plugin);
    QVERIFY(CalendarPluginLoader::hasPlugin());
    QVERIFY(log.messages().isEmpty());
}

QTEST_GUILESS_MAIN(CalendarPluginFilesTest)

#include "tst_calendarplugin_files.moc"
