#ifndef TEMPORA_CALENDARPLUGINLOADER_H
#define TEMPORA_CALENDARPLUGINLOADER_H

#include <tempora/calendarplugin.h>
#include <tempora/tempora_export.h>

#include <QMetaType>

namespace Tempora {

/**
 * Finds the calendar plugin of the process, at most one, on first use.
 *
 * The lookup runs once per process, on the first call of either operation,
 * and is safe against concurrent first calls. It takes the first statically
 * linked plugin whose metadata "IID" is TEMPORA_CALENDARPLUGIN_IID and whose
 * instance is a CalendarPlugin; failing that, it looks at the plugin files of
 * the sub-directory "ulmo5/org.ulmo.tempora.calendars" of the application
 * directory and then of each Qt library path, in that order, until one yields
 * a CalendarPlugin. A file's metadata is read without loading it, and only a
 * file whose "IID" is TEMPORA_CALENDARPLUGIN_IID is loaded. A file that is no
 * plugin or fails to load is reported as a debug message of Qt's default
 * logger.
 *
 * The plugin found is owned by the loader and deleted at process exit.
 */
class TEMPORA_EXPORT CalendarPluginLoader
{
    Q_GADGET
    Q_PROPERTY(bool hasPlugin READ hasPlugin)
    Q_PROPERTY(Tempora::CalendarPlugin *plugin READ plugin)

public:
    /** Whether the lookup found a plugin (and it still exists). */
    static bool hasPlugin();
    /** The plugin found, or null; callers must not delete it. */
    static CalendarPlugin *plugin();
};

} // namespace Tempora

#endif
