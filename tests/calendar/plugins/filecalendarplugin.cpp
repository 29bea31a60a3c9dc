// A calendar plugin built as a plugin file, loaded by tst_calendarplugin_files.
// Its CalendarPlugin symbols are resolved against the test executable.
#include <tempora/calendarplugin.h>

#include <QtPlugin>

class FileCalendarPlugin : public Tempora::CalendarPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TEMPORA_CALENDARPLUGIN_IID)

public:
    QVector<QSharedPointer<Tempora::Calendar>> calendars() override { return {}; }
};

#include "filecalendarplugin.moc"
