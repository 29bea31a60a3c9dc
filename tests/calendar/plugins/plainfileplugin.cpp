// A plugin file declaring the calendar plugin interface whose instance is no
// CalendarPlugin, loaded by tst_calendarplugin_files.
#include <tempora/calendarplugin.h>

#include <QtPlugin>

class PlainFilePlugin : public QObject
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TEMPORA_CALENDARPLUGIN_IID)
};

#include "plainfileplugin.moc"
