/*
 * Passes the parent to QObject and ignores the plugin arguments.
 */
#include <tempora/calendarplugin.h>

namespace Tempora {

CalendarPlugin::CalendarPlugin(QObject *parent, const QList<QVariant> &arguments)
    : QObject(parent)
{
    Q_UNUSED(arguments)
}

} // namespace Tempora
