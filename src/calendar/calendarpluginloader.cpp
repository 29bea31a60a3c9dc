#include <tempora/calendarpluginloader.h>

#include "calendar/calendarpluginloader_p.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>
#include <QPointer>

namespace Tempora {

namespace {

const QLatin1String pluginSubdirectory("/ulmo5/org.ulmo.tempora.calendars");

bool declaresCalendarInterface(const QJsonObject &metaData)
{
    return metaData.value(QLatin1String("IID")).toString() == QLatin1String(TEMPORA_CALENDARPLUGIN_IID);
}

// The first statically linked plugin declaring the calendar plugin interface
// whose instance is a CalendarPlugin.
CalendarPlugin *findStaticPlugin()
{
    const QVector<QStaticPlugin> plugins = QPluginLoader::staticPlugins();
    for (const QStaticPlugin &staticPlugin : plugins) {
        if (!declaresCalendarInterface(staticPlugin.metaData())) {
            continue;
        }
        if (auto *plugin = qobject_cast<CalendarPlugin *>(staticPlugin.instance())) {
            return plugin;
        }
    }
    return nullptr;
}

// Loads one plugin file. Its metadata is read from the file first, without
// loading it, and only a file declaring the calendar plugin interface is
// loaded: any other library in the directory never runs code in the host. A
// library that loads stays loaded, whatever its instance is.
CalendarPlugin *loadPluginFile(const QString &path)
{
    QPluginLoader loader(path);
    const QJsonObject metaData = loader.metaData();
    if (metaData.isEmpty()) {
        qDebug() << loader.errorString();
        return nullptr;
    }
    if (!declaresCalendarInterface(metaData)) {
        return nullptr;
    }
    if (!loader.load()) {
        qDebug() << loader.errorString();
        return nullptr;
    }
    return qobject_cast<CalendarPlugin *>(loader.instance());
}

// The first plugin file of directory (not recursive) that yields a CalendarPlugin.
CalendarPlugin *findPluginInDirectory(const QString &directory)
{
    QDirIterator entries(directory, QDir::Files);
    while (entries.hasNext()) {
        entries.next();
        if (auto *plugin = loadPluginFile(entries.fileInfo().absoluteFilePath())) {
            return plugin;
        }
    }
    return nullptr;
}

CalendarPlugin *findPlugin()
{
    if (auto *plugin = findStaticPlugin()) {
        return plugin;
    }
    const QStringList directories = calendarPluginDirectories();
    for (const QString &directory : directories) {
        if (auto *plugin = findPluginInDirectory(directory)) {
            return plugin;
        }
    }
    return nullptr;
}

// The process-wide result of the lookup. The pointer is guarded, so a plugin
// object deleted elsewhere reads as null instead of dangling, and is not
// deleted a second time at exit.
class CalendarPluginHolder
{
public:
    CalendarPluginHolder()
        : m_plugin(findPlugin())
    {
        qRegisterMetaType<CalendarPlugin *>();
    }
    ~CalendarPluginHolder() { delete m_plugin.data(); }
    CalendarPluginHolder(const CalendarPluginHolder &) = delete;
    CalendarPluginHolder &operator=(const CalendarPluginHolder &) = delete;

    CalendarPlugin *plugin() const { return m_plugin.data(); }

private:
    QPointer<CalendarPlugin> m_plugin;
};

// Runs the lookup on first use; the initialisation of the local static is
// safe against concurrent first calls.
const CalendarPluginHolder &holder()
{
    static const CalendarPluginHolder instance;
    return instance;
}

} // namespace

QStringList calendarPluginDirectories()
{
    QStringList bases;
    if (QCoreApplication::instance()) {
        bases.append(QCoreApplication::applicationDirPath());
    }
    bases.append(QCoreApplication::libraryPaths());
    QStringList directories;
    for (const QString &base : qAsConst(bases)) {
        if (!base.isEmpty()) {
            directories.append(base + pluginSubdirectory);
        }
    }
    return directories;
}

bool CalendarPluginLoader::hasPlugin()
{
    return plugin() != nullptr;
}

CalendarPlugin *CalendarPluginLoader::plugin()
{
    return holder().plugin();
}

} // namespace Tempora
