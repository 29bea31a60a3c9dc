#ifndef TEMPORA_VCALACTIONS_P_H
#define TEMPORA_VCALACTIONS_P_H

// The actions the vCalendar parser runs when it reduces by a rule of its
// grammar (vcalgrammar_p.h), and the values its stack carries.
namespace Tempora {

struct VObject;

// The value of one parse stack entry: a token's text, or a completed
// top-level object not yet in the result list. Both are owned by the entry
// until an action takes them.
struct VCalValue
{
    char *text = nullptr;
    VObject *object = nullptr;
};

// Frees what value still owns.
void vcal_free_value(VCalValue value);

enum VCalActionResult {
    // The rule's value is the value of its first symbol.
    VCalActionDefaultValue,
    // The action gave the rule its value.
    VCalActionValueSet,
    // The action failed; the parser recovers as from a syntax error.
    VCalActionFailed,
};

// Runs the action of rule with the stack's values (values[top] the value
// of the last symbol before the reduction); an action that takes a value
// clears its entry.
VCalActionResult vcal_run_action(int rule, VCalValue *values, int top, VCalValue *result);

} // namespace Tempora

#endif
