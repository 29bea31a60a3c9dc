#ifndef TEMPORA_RECURRENCERULEBATCH_P_H
#define TEMPORA_RECURRENCERULEBATCH_P_H

#include <QtGlobal>

namespace Tempora {

class RecurrenceRule;

/**
 * Sets many fields of a rule with one rebuild of its engine: while a batch
 * lasts, the setters only record their values, and the rebuild (with its
 * notification) runs once when the outermost batch ends. A rule that has
 * observers is not deferred, so none of them misses a change. The rule must
 * not be queried while the batch lasts.
 */
class RecurrenceRuleBatch
{
public:
    explicit RecurrenceRuleBatch(RecurrenceRule *rule);
    ~RecurrenceRuleBatch();

private:
    Q_DISABLE_COPY(RecurrenceRuleBatch)
    RecurrenceRule *m_rule;
};

} // namespace Tempora

#endif
