// The plugin class below is linked into this executable as a static plugin.
#define QT_STATICPLUGIN

#include <tempora/calendarplugin.h>
#include <tempora/calendarpluginloader.h>

#include "common/logcapture.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QPluginLoader>
#include <QTest>
#include <QtPlugin>

using namespace Tempora;

// Offers no calendars. It exists so that the loader has an instance to find, and it carries the
// interface identifier from the library's own macro.
class StaticCalendarPlugin : public CalendarPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TEMPORA_CALENDARPLUGIN_IID)

public:
    QVector<QSharedPointer<Calendar>> calendars() override { return {}; }
};

// Registers the plugin with Qt during static initialisation, so it is already listed when the
// first test runs.
Q_IMPORT_PLUGIN(StaticCalendarPlugin)

class CalendarPluginTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void staticPluginIsTakenOnce();
    void pointerTypeIsRegistered();
    void loaderProperties();
    void pluginMetaObject();
    void pluginConstruction();
    // Qt Test runs the slots in the order of declaration. This one destroys the plugin that the
    // earlier ones read through the loader, so it has to stay last.
    void deletedPluginReadsAsNull();
};

void CalendarPluginTest::staticPluginIsTakenOnce()
{
    // Capturing starts before the first lookup in this executable, so messages from the search
    // itself would be caught.
    LogCapture log;
    QVERIFY(CalendarPluginLoader::hasPlugin());
    CalendarPlugin *plugin = CalendarPluginLoader::plugin();
    QVERIFY(qobject_cast<StaticCalendarPlugin *>(plugin));
    QCOMPARE(CalendarPluginLoader::plugin(), plugin);
    // The instance is the one Qt's plugin system holds for the static plugin.
    QVERIFY(QPluginLoader::staticInstances().contains(plugin));
    QVERIFY(log.messages().isEmpty());
}

void CalendarPluginTest::pointerTypeIsRegistered()
{
    // Looked up by name, before anything here asks for the type's id.
    QVERIFY(QMetaType::type("Tempora::CalendarPlugin*") != QMetaType::UnknownType);
    // Must follow the lookup by name: qMetaTypeId() registers the type on demand and would hide a
    // missing registration.
    QCOMPARE(QMetaType::type("Tempora::CalendarPlugin*"), qMetaTypeId<CalendarPlugin *>());
}

void CalendarPluginTest::loaderProperties()
{
    const QMetaObject &meta = CalendarPluginLoader::staticMetaObject;
    QCOMPARE(meta.className(), "Tempora::CalendarPluginLoader");
    // Subtracting the offset leaves out inherited properties and counts only the class's own.
    QCOMPARE(meta.propertyCount() - meta.propertyOffset(), 2);

    const QMetaProperty hasPlugin = meta.property(meta.indexOfProperty("hasPlugin"));
    const QMetaProperty plugin = meta.property(meta.indexOfProperty("plugin"));
    QCOMPARE(hasPlugin.typeName(), "bool");
    QCOMPARE(plugin.typeName(), "Tempora::CalendarPlugin*");
    for (const QMetaProperty &property : { hasPlugin, plugin }) {
        QVERIFY(property.isReadable());
        QVERIFY(!property.isWritable());
        QVERIFY(!property.hasNotifySignal());
    }

    CalendarPluginLoader loader;
    // The loader is a gadget, not a QObject, so its properties are read through readOnGadget().
    QCOMPARE(hasPlugin.readOnGadget(&loader), QVariant(true));
    const QVariant value = plugin.readOnGadget(&loader);
    QCOMPARE(value.userType(), qMetaTypeId<CalendarPlugin *>());
    QCOMPARE(value.value<CalendarPlugin *>(), CalendarPluginLoader::plugin());
}

void CalendarPluginTest::pluginMetaObject()
{
    const QMetaObject &meta = CalendarPlugin::staticMetaObject;
    QCOMPARE(meta.className(), "Tempora::CalendarPlugin");
    QCOMPARE(meta.superClass(), &QObject::staticMetaObject);
    // Equal values mean that the class adds no properties to those of QObject.
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());
    QCOMPARE(meta.methodCount() - meta.methodOffset(), 1);
    const QMetaMethod signal = meta.method(meta.methodOffset());
    QCOMPARE(signal.methodType(), QMetaMethod::Signal);
    QCOMPARE(signal.methodSignature(), QByteArray("calendarsChanged()"));
}

void CalendarPluginTest::pluginConstruction()
{
    struct Plugin : CalendarPlugin
    {
        using CalendarPlugin::CalendarPlugin;
        QVector<QSharedPointer<Calendar>> calendars() override { return {}; }
    };
    QObject owner;
    // The owner is declared first, so the plugin is destroyed before it and leaves its list of
    // children. In the reverse order the owner would delete an object on the stack.
    Plugin plugin(&owner, { QVariant(1), QVariant(QStringLiteral("ignored")) });
    QCOMPARE(plugin.parent(), &owner);
    QCOMPARE(Plugin().parent(), nullptr);
}

void CalendarPluginTest::deletedPluginReadsAsNull()
{
    // The loader owns the plugin, but should it be deleted anyway, the loader
    // reports none rather than a dangling pointer, and does not delete it
    // again at exit.
    delete CalendarPluginLoader::plugin();
    // Null here also shows that no new lookup is made, because Qt would create a fresh instance of
    // the static plugin if asked again.
    QCOMPARE(CalendarPluginLoader::plugin(), nullptr);
    QVERIFY(!CalendarPluginLoader::hasPlugin());
}

QTEST_GUILESS_MAIN(CalendarPluginTest)

#include "tst_calendarplugin.moc"
