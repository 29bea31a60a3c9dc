#ifndef TEMPORA_VCALGRAMMAR_P_H
#define TEMPORA_VCALGRAMMAR_P_H

#include <cstdint>

// The LALR(1) tables of the vCalendar grammar:
//
//   mime       : vobjects
//   vobjects   : vobject $$1 vobjects | vobject
//   vobject    : vcard | vcal
//   vcard      : BEGIN_VCARD $$2 items END_VCARD | BEGIN_VCARD $$3 END_VCARD
//   items      : item items | item
//   item       : prop COLON $$4 values LINESEP | error
//   prop       : name $$5 attr_params | name
//   attr_params: attr_param attr_params | attr_param
//   attr_param : SEMICOLON attr
//   attr       : name | name EQ name
//   name       : ID
//   values     : value SEMICOLON $$6 values | value
//   value      : STRING | (empty)
//   vcal       : BEGIN_VCAL $$7 calitems END_VCAL | BEGIN_VCAL $$8 END_VCAL
//   calitems   : calitem calitems | calitem
//   calitem    : eventitem | todoitem | items
//   eventitem  : BEGIN_VEVENT $$9 items END_VEVENT | BEGIN_VEVENT $$10 END_VEVENT
//   todoitem   : BEGIN_VTODO $$11 items END_VTODO | BEGIN_VTODO $$12 END_VTODO
//
// where $$n is an empty rule whose action runs in the middle of the rule
// after it. Consecutive properties of a VCALENDAR (the one conflict of the
// grammar) are shifted into one list of items. A state whose only action is
// one reduction reduces without reading a token, which the lexer's modes rely
// on; every other state reduces only on the tokens that may follow the rule,
// so an unexpected token is an error at once.
//
// The states were derived from the grammar by the LALR(1) construction and
// are numbered in the order it found them; the trace prints these numbers.
// A change to the grammar means deriving the tables anew.
namespace Tempora {

// The grammar's nonterminal symbols, numbered after the tokens.
enum VCalSymbol : std::int16_t {
    SymbolAccept = 300,
    SymbolMime,
    SymbolVObjects,
    SymbolVObject,
    SymbolVCard,
    SymbolVCal,
    SymbolItems,
    SymbolItem,
    SymbolProp,
    SymbolName,
    SymbolAttrParams,
    SymbolAttrParam,
    SymbolAttr,
    SymbolValues,
    SymbolValue,
    SymbolCalItems,
    SymbolCalItem,
    SymbolEventItem,
    SymbolTodoItem,
    SymbolMidRule1,
    SymbolMidRule2,
    SymbolMidRule3,
    SymbolMidRule4,
    SymbolMidRule5,
    SymbolMidRule6,
    SymbolMidRule7,
    SymbolMidRule8,
    SymbolMidRule9,
    SymbolMidRule10,
    SymbolMidRule11,
    SymbolMidRule12,
};

struct VCalRule
{
    std::int16_t lhs;
    std::int16_t length;
    // As the trace prints it.
    const char *text;
};

// On a token: shift to a state (positive), reduce by a rule (negated) or
// accept.
struct VCalAction
{
    std::int16_t token;
    std::int16_t target;
};

struct VCalGoto
{
    std::int16_t symbol;
    std::int16_t state;
};

constexpr int VCalMaxActions = 8;
constexpr int VCalMaxGotos = 8;
constexpr std::int16_t VCalNoDefault = -1;
constexpr std::int16_t VCalAccept = 0;

struct VCalState
{
    // The rule a state reduces by without reading a token, or VCalNoDefault.
    std::int16_t defaultRule;
    std::int16_t actionCount;
    VCalAction actions[VCalMaxActions];
    std::int16_t gotoCount;
    VCalGoto gotos[VCalMaxGotos];
};

constexpr int VCalRuleCount = 47;
constexpr int VCalStateCount = 61;

extern const VCalRule vcalRules[VCalRuleCount];
extern const VCalState vcalStates[VCalStateCount];

// The action of state on token; false when the state has none.
bool vcal_find_action(int state, int token, int *target);
// The state after a reduction to symbol exposes state; -1 when there is none.
int vcal_find_goto(int state, int symbol);

} // namespace Tempora

#endif
