/*
 * Starts a converter with neutral fix-ups and destroys it where Compat is complete.
 */
#include "formats/ical/icalconverter_p.h"

#include "formats/ical/compat_p.h"

namespace Tempora {

ICalConverter::ICalConverter(ICalFormat *parentFormat)
    : mParentFormat(parentFormat)
    , mCompat(new Compat)
{
}

ICalConverter::~ICalConverter() = default;

} // namespace Tempora
