#ifndef TEMPORA_CALENDARPLUGINLOADER_P_H
#define TEMPORA_CALENDARPLUGINLOADER_P_H

#include <QStringList>

namespace Tempora {

// The directories searched for calendar plugin files, in search order: the
// plugin sub-directory of the application directory, then of each Qt library
// path. A base directory that is unknown (empty) is left out, so the
// sub-directory is never looked up from the file-system root instead.
QStringList calendarPluginDirectories();

} // namespace Tempora

#endif
