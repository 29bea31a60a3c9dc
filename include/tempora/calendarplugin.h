#ifndef TEMPORA_CALENDARPLUGIN_H
#define TEMPORA_CALENDARPLUGIN_H

#include <tempora/tempora_export.h>

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QVariant>
#include <QVector>

/**
 * The interface identifier of calendar plugins. A plugin class declares it with
 * Q_PLUGIN_METADATA(IID TEMPORA_CALENDARPLUGIN_IID); the loader takes only
 * plugins whose metadata carries exactly this identifier.
 */
#define TEMPORA_CALENDARPLUGIN_IID "org.ulmo.tempora.CalendarPlugin"

namespace Tempora {

class Calendar;

/**
 * The interface of a plugin that provides calendars to the host.
 *
 * The plugin lives outside the library, which finds it through
 * CalendarPluginLoader; the library itself never calls calendars().
 */
class TEMPORA_EXPORT CalendarPlugin : public QObject
{
    Q_OBJECT

public:
    /** Constructs the object with parent; arguments is not used. */
    explicit CalendarPlugin(QObject *parent = nullptr, const QList<QVariant> &arguments = QList<QVariant>());

    /** The calendars the plugin provides. */
    virtual QVector<QSharedPointer<Calendar>> calendars() = 0;

Q_SIGNALS:
    /** For the plugin to emit when the list of its calendars changes. */
    void calendarsChanged();
};

} // namespace Tempora

#endif
