/*
 * Extends the shared incidence record for journals, adding no fields and overriding only the check
 * of which statuses are accepted.
 */
#ifndef TEMPORA_JOURNAL_P_H
#define TEMPORA_JOURNAL_P_H

#include "model/incidence_p.h"

#include <tempora/journal.h>

namespace Tempora {

class JournalPrivate : public IncidencePrivate
{
public:
    JournalPrivate() = default;
    JournalPrivate(const JournalPrivate &other) = default;

    bool acceptsStatus(Incidence::Status status) const override;
};

} // namespace Tempora

#endif
