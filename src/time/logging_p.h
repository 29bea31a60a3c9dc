#ifndef TEMPORA_LOGGING_P_H
#define TEMPORA_LOGGING_P_H

#include <QLoggingCategory>

namespace Tempora {

// The library's logging category "ulmo.tempora"; info is its lowest enabled
// level, so debug messages show only when the host's logging rules ask.
const QLoggingCategory &logCategory();

} // namespace Tempora

#endif
