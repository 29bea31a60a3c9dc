#include "formats/vcal/parser/vcalgrammar_p.h"

#include "formats/vcal/parser/vcallexer_p.h"

namespace Tempora {

const VCalRule vcalRules[VCalRuleCount] = {
    { SymbolAccept, 1, "$accept : mime" },
    { SymbolMime, 1, "mime : vobjects" },
    { SymbolMidRule1, 0, "$$1 :" },
    { SymbolVObjects, 3, "vobjects : vobject $$1 vobjects" },
    { SymbolVObjects, 1, "vobjects : vobject" },
    { SymbolVObject, 1, "vobject : vcard" },
    { SymbolVObject, 1, "vobject : vcal" },
    { SymbolMidRule2, 0, "$$2 :" },
    { SymbolVCard, 4, "vcard : BEGIN_VCARD $$2 items END_VCARD" },
    { SymbolMidRule3, 0, "$$3 :" },
    { SymbolVCard, 3, "vcard : BEGIN_VCARD $$3 END_VCARD" },
    { SymbolItems, 2, "items : item items" },
    { SymbolItems, 1, "items : item" },
    { SymbolMidRule4, 0, "$$4 :" },
    { SymbolItem, 5, "item : prop COLON $$4 values LINESEP" },
    { SymbolItem, 1, "item : error" },
    { SymbolMidRule5, 0, "$$5 :" },
    { SymbolProp, 3, "prop : name $$5 attr_params" },
    { SymbolProp, 1, "prop : name" },
    { SymbolAttrParams, 2, "attr_params : attr_param attr_params" },
    { SymbolAttrParams, 1, "attr_params : attr_param" },
    { SymbolAttrParam, 2, "attr_param : SEMICOLON attr" },
    { SymbolAttr, 1, "attr : name" },
    { SymbolAttr, 3, "attr : name EQ name" },
    { SymbolName, 1, "name : ID" },
    { SymbolMidRule6, 0, "$$6 :" },
    { SymbolValues, 4, "values : value SEMICOLON $$6 values" },
    { SymbolValues, 1, "values : value" },
    { SymbolValue, 1, "value : STRING" },
    { SymbolValue, 0, "value :" },
    { SymbolMidRule7, 0, "$$7 :" },
    { SymbolVCal, 4, "vcal : BEGIN_VCAL $$7 calitems END_VCAL" },
    { SymbolMidRule8, 0, "$$8 :" },
    { SymbolVCal, 3, "vcal : BEGIN_VCAL $$8 END_VCAL" },
    { SymbolCalItems, 2, "calitems : calitem calitems" },
    { SymbolCalItems, 1, "calitems : calitem" },
    { SymbolCalItem, 1, "calitem : eventitem" },
    { SymbolCalItem, 1, "calitem : todoitem" },
    { SymbolCalItem, 1, "calitem : items" },
    { SymbolMidRule9, 0, "$$9 :" },
    { SymbolEventItem, 4, "eventitem : BEGIN_VEVENT $$9 items END_VEVENT" },
    { SymbolMidRule10, 0, "$$10 :" },
    { SymbolEventItem, 3, "eventitem : BEGIN_VEVENT $$10 END_VEVENT" },
    { SymbolMidRule11, 0, "$$11 :" },
    { SymbolTodoItem, 4, "todoitem : BEGIN_VTODO $$11 items END_VTODO" },
    { SymbolMidRule12, 0, "$$12 :" },
    { SymbolTodoItem, 3, "todoitem : BEGIN_VTODO $$12 END_VTODO" },
};

// Each state with its kernel items ("." marks the position reached).
const VCalState vcalStates[VCalStateCount] = {
    // 0: $accept : . mime
    { VCalNoDefault, 2, { { VCalTokenBeginVCard, 1 }, { VCalTokenBeginVCal, 2 } }, 5,
        { { SymbolMime, 3 }, { SymbolVObjects, 4 }, { SymbolVObject, 5 }, { SymbolVCard, 6 }, { SymbolVCal, 7 } } },
    // 1: vcard : BEGIN_VCARD . $$2 items END_VCARD; vcard : BEGIN_VCARD . $$3 END_VCARD
    { VCalNoDefault, 2, { { VCalTokenEndVCard, -9 }, { VCalTokenId, -7 } }, 2,
        { { SymbolMidRule2, 8 }, { SymbolMidRule3, 9 } } },
    // 2: vcal : BEGIN_VCAL . $$7 calitems END_VCAL; vcal : BEGIN_VCAL . $$8 END_VCAL
    { VCalNoDefault, 4,
        { { VCalTokenEndVCal, -32 }, { VCalTokenBeginVEvent, -30 }, { VCalTokenBeginVTodo, -30 },
            { VCalTokenId, -30 } },
        2, { { SymbolMidRule7, 10 }, { SymbolMidRule8, 11 } } },
    // 3: $accept : mime .
    { VCalNoDefault, 1, { { VCalEndOfInput, VCalAccept } }, 0, {} },
    // 4: mime : vobjects .
    { 1, 0, {}, 0, {} },
    // 5: vobjects : vobject . $$1 vobjects; vobjects : vobject .
    { VCalNoDefault, 3, { { VCalEndOfInput, -4 }, { VCalTokenBeginVCard, -2 }, { VCalTokenBeginVCal, -2 } }, 1,
        { { SymbolMidRule1, 12 } } },
    // 6: vobject : vcard .
    { 5, 0, {}, 0, {} },
    // 7: vobject : vcal .
    { 6, 0, {}, 0, {} },
    // 8: vcard : BEGIN_VCARD $$2 . items END_VCARD
    { VCalNoDefault, 2, { { VCalErrorToken, 13 }, { VCalTokenId, 14 } }, 4,
        { { SymbolItems, 15 }, { SymbolItem, 16 }, { SymbolProp, 17 }, { SymbolName, 18 } } },
    // 9: vcard : BEGIN_VCARD $$3 . END_VCARD
    { VCalNoDefault, 1, { { VCalTokenEndVCard, 19 } }, 0, {} },
    // 10: vcal : BEGIN_VCAL $$7 . calitems END_VCAL
    { VCalNoDefault, 4,
        { { VCalErrorToken, 13 }, { VCalTokenBeginVEvent, 20 }, { VCalTokenBeginVTodo, 21 }, { VCalTokenId, 14 } }, 8,
        { { SymbolItems, 22 }, { SymbolItem, 16 }, { SymbolProp, 17 }, { SymbolName, 18 }, { SymbolCalItems, 23 },
            { SymbolCalItem, 24 }, { SymbolEventItem, 25 }, { SymbolTodoItem, 26 } } },
    // 11: vcal : BEGIN_VCAL $$8 . END_VCAL
    { VCalNoDefault, 1, { { VCalTokenEndVCal, 27 } }, 0, {} },
    // 12: vobjects : vobject $$1 . vobjects
    { VCalNoDefault, 2, { { VCalTokenBeginVCard, 1 }, { VCalTokenBeginVCal, 2 } }, 4,
        { { SymbolVObjects, 28 }, { SymbolVObject, 5 }, { SymbolVCard, 6 }, { SymbolVCal, 7 } } },
    // 13: item : error .
    { 15, 0, {}, 0, {} },
    // 14: name : ID .
    { 24, 0, {}, 0, {} },
    // 15: vcard : BEGIN_VCARD $$2 items . END_VCARD
    { VCalNoDefault, 1, { { VCalTokenEndVCard, 29 } }, 0, {} },
    // 16: items : item . items; items : item .
    { VCalNoDefault, 8,
        { { VCalErrorToken, 13 }, { VCalTokenId, 14 }, { VCalTokenEndVCard, -12 }, { VCalTokenEndVCal, -12 },
            { VCalTokenBeginVEvent, -12 }, { VCalTokenEndVEvent, -12 }, { VCalTokenBeginVTodo, -12 },
            { VCalTokenEndVTodo, -12 } },
        4, { { SymbolItems, 30 }, { SymbolItem, 16 }, { SymbolProp, 17 }, { SymbolName, 18 } } },
    // 17: item : prop . COLON $$4 values LINESEP
    { VCalNoDefault, 1, { { VCalTokenColon, 31 } }, 0, {} },
    // 18: prop : name . $$5 attr_params; prop : name .
    { VCalNoDefault, 2, { { VCalTokenColon, -18 }, { VCalTokenSemicolon, -16 } }, 1, { { SymbolMidRule5, 32 } } },
    // 19: vcard : BEGIN_VCARD $$3 END_VCARD .
    { 10, 0, {}, 0, {} },
    // 20: eventitem : BEGIN_VEVENT . $$9 items END_VEVENT; eventitem : BEGIN_VEVENT . $$10 END_VEVENT
    { VCalNoDefault, 2, { { VCalTokenEndVEvent, -41 }, { VCalTokenId, -39 } }, 2,
        { { SymbolMidRule9, 33 }, { SymbolMidRule10, 34 } } },
    // 21: todoitem : BEGIN_VTODO . $$11 items END_VTODO; todoitem : BEGIN_VTODO . $$12 END_VTODO
    { VCalNoDefault, 2, { { VCalTokenEndVTodo, -45 }, { VCalTokenId, -43 } }, 2,
        { { SymbolMidRule11, 35 }, { SymbolMidRule12, 36 } } },
    // 22: calitem : items .
    { 38, 0, {}, 0, {} },
    // 23: vcal : BEGIN_VCAL $$7 calitems . END_VCAL
    { VCalNoDefault, 1, { { VCalTokenEndVCal, 37 } }, 0, {} },
    // 24: calitems : calitem . calitems; calitems : calitem .
    { VCalNoDefault, 5,
        { { VCalErrorToken, 13 }, { VCalTokenBeginVEvent, 20 }, { VCalTokenBeginVTodo, 21 }, { VCalTokenId, 14 },
            { VCalTokenEndVCal, -35 } },
        8,
        { { SymbolItems, 22 }, { SymbolItem, 16 }, { SymbolProp, 17 }, { SymbolName, 18 }, { SymbolCalItems, 38 },
            { SymbolCalItem, 24 }, { SymbolEventItem, 25 }, { SymbolTodoItem, 26 } } },
    // 25: calitem : eventitem .
    { 36, 0, {}, 0, {} },
    // 26: calitem : todoitem .
    { 37, 0, {}, 0, {} },
    // 27: vcal : BEGIN_VCAL $$8 END_VCAL .
    { 33, 0, {}, 0, {} },
    // 28: vobjects : vobject $$1 vobjects .
    { 3, 0, {}, 0, {} },
    // 29: vcard : BEGIN_VCARD $$2 items END_VCARD .
    { 8, 0, {}, 0, {} },
    // 30: items : item items .
    { 11, 0, {}, 0, {} },
    // 31: item : prop COLON . $$4 values LINESEP
    { 13, 0, {}, 1, { { SymbolMidRule4, 39 } } },
    // 32: prop : name $$5 . attr_params
    { VCalNoDefault, 1, { { VCalTokenSemicolon, 40 } }, 2, { { SymbolAttrParams, 41 }, { SymbolAttrParam, 42 } } },
    // 33: eventitem : BEGIN_VEVENT $$9 . items END_VEVENT
    { VCalNoDefault, 2, { { VCalErrorToken, 13 }, { VCalTokenId, 14 } }, 4,
        { { SymbolItems, 43 }, { SymbolItem, 16 }, { SymbolProp, 17 }, { SymbolName, 18 } } },
    // 34: eventitem : BEGIN_VEVENT $$10 . END_VEVENT
    { VCalNoDefault, 1, { { VCalTokenEndVEvent, 44 } }, 0, {} },
    // 35: todoitem : BEGIN_VTODO $$11 . items END_VTODO
    { VCalNoDefault, 2, { { VCalErrorToken, 13 }, { VCalTokenId, 14 } }, 4,
        { { SymbolItems, 45 }, { SymbolItem, 16 }, { SymbolProp, 17 }, { SymbolName, 18 } } },
    // 36: todoitem : BEGIN_VTODO $$12 . END_VTODO
    { VCalNoDefault, 1, { { VCalTokenEndVTodo, 46 } }, 0, {} },
    // 37: vcal : BEGIN_VCAL $$7 calitems END_VCAL .
    { 31, 0, {}, 0, {} },
    // 38: calitems : calitem calitems .
    { 34, 0, {}, 0, {} },
    // 39: item : prop COLON $$4 . values LINESEP
    { VCalNoDefault, 3, { { VCalTokenString, 47 }, { VCalTokenSemicolon, -29 }, { VCalTokenLineSep, -29 } }, 2,
        { { SymbolValues, 48 }, { SymbolValue, 49 } } },
    // 40: attr_param : SEMICOLON . attr
    { VCalNoDefault, 1, { { VCalTokenId, 14 } }, 2, { { SymbolAttr, 50 }, { SymbolName, 51 } } },
    // 41: prop : name $$5 attr_params .
    { 17, 0, {}, 0, {} },
    // 42: attr_params : attr_param . attr_params; attr_params : attr_param .
    { VCalNoDefault, 2, { { VCalTokenSemicolon, 40 }, { VCalTokenColon, -20 } }, 2,
        { { SymbolAttrParams, 52 }, { SymbolAttrParam, 42 } } },
    // 43: eventitem : BEGIN_VEVENT $$9 items . END_VEVENT
    { VCalNoDefault, 1, { { VCalTokenEndVEvent, 53 } }, 0, {} },
    // 44: eventitem : BEGIN_VEVENT $$10 END_VEVENT .
    { 42, 0, {}, 0, {} },
    // 45: todoitem : BEGIN_VTODO $$11 items . END_VTODO
    { VCalNoDefault, 1, { { VCalTokenEndVTodo, 54 } }, 0, {} },
    // 46: todoitem : BEGIN_VTODO $$12 END_VTODO .
    { 46, 0, {}, 0, {} },
    // 47: value : STRING .
    { 28, 0, {}, 0, {} },
    // 48: item : prop COLON $$4 values . LINESEP
    { VCalNoDefault, 1, { { VCalTokenLineSep, 55 } }, 0, {} },
    // 49: values : value . SEMICOLON $$6 values; values : value .
    { VCalNoDefault, 2, { { VCalTokenSemicolon, 56 }, { VCalTokenLineSep, -27 } }, 0, {} },
    // 50: attr_param : SEMICOLON attr .
    { 21, 0, {}, 0, {} },
    // 51: attr : name .; attr : name . EQ name
    { VCalNoDefault, 3, { { VCalTokenEq, 57 }, { VCalTokenColon, -22 }, { VCalTokenSemicolon, -22 } }, 0, {} },
    // 52: attr_params : attr_param attr_params .
    { 19, 0, {}, 0, {} },
    // 53: eventitem : BEGIN_VEVENT $$9 items END_VEVENT .
    { 40, 0, {}, 0, {} },
    // 54: todoitem : BEGIN_VTODO $$11 items END_VTODO .
    { 44, 0, {}, 0, {} },
    // 55: item : prop COLON $$4 values LINESEP .
    { 14, 0, {}, 0, {} },
    // 56: values : value SEMICOLON . $$6 values
    { 25, 0, {}, 1, { { SymbolMidRule6, 58 } } },
    // 57: attr : name EQ . name
    { VCalNoDefault, 1, { { VCalTokenId, 14 } }, 1, { { SymbolName, 59 } } },
    // 58: values : value SEMICOLON $$6 . values
    { VCalNoDefault, 3, { { VCalTokenString, 47 }, { VCalTokenSemicolon, -29 }, { VCalTokenLineSep, -29 } }, 2,
        { { SymbolValues, 60 }, { SymbolValue, 49 } } },
    // 59: attr : name EQ name .
    { 23, 0, {}, 0, {} },
    // 60: values : value SEMICOLON $$6 values .
    { 26, 0, {}, 0, {} },
};

bool vcal_find_action(int state, int token, int *target)
{
    const VCalState &row = vcalStates[state];
    for (int index = 0; index < row.actionCount; ++index) {
        if (row.actions[index].token == token) {
            *target = row.actions[index].target;
            return true;
        }
    }
    return false;
}

int vcal_find_goto(int state, int symbol)
{
    const VCalState &row = vcalStates[state];
    for (int index = 0; index < row.gotoCount; ++index) {
        if (row.gotos[index].symbol == symbol) {
            return row.gotos[index].state;
        }
    }
    return -1;
}

} // namespace Tempora
