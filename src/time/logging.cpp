/*
 * Creates the category on first use and returns that same instance afterwards.
 */
#include "time/logging_p.h"

namespace Tempora {

const QLoggingCategory &logCategory()
{
    static const QLoggingCategory category("ulmo.tempora", QtInfoMsg);
    return category;
}

} // namespace Tempora
