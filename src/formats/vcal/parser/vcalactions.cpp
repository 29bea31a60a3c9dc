#include "formats/vcal/parser/vcalactions_p.h"

#include "formats/vcal/parser/strtab_p.h"
#include "formats/vcal/parser/vcallexer_p.h"
#include "formats/vcal/parser/vcalparser_p.h"
#include "formats/vcal/parser/vobject_p.h"

#include <cstdlib>

namespace Tempora {

namespace {

// Takes the text out of a stack entry.
char *takeText(VCalValue &value)
{
    char *text = value.text;
    value.text = nullptr;
    return text;
}

// The current property's wide value followed by ";" and text.
void joinValue(VObject *property, const char *text)
{
    const VObjectWideChar *old = property->value.wide;
    const std::size_t oldLength = vobj_wide_length(old);
    VObjectWideChar *added = vobj_widen(text);
    const std::size_t addedLength = vobj_wide_length(added);
    auto *joined
        = static_cast<VObjectWideChar *>(std::malloc((oldLength + 1 + addedLength + 1) * sizeof(VObjectWideChar)));
    if (joined && added) {
        for (std::size_t index = 0; index < oldLength; ++index) {
            joined[index] = old[index];
        }
        joined[oldLength] = ';';
        for (std::size_t index = 0; index <= addedLength; ++index) {
            joined[oldLength + 1 + index] = added[index];
        }
        vobj_take_wide_value(property, joined);
        joined = nullptr;
    }
    std::free(joined);
    std::free(added);
}

// Opens an object of one kind of the grammar: its lexical mode (none for a
// VCALENDAR), then the node.
VCalActionResult openObject(int mode, const char *name)
{
    if (mode != VCalModeNormal) {
        vcal_push_mode(mode);
    }
    return vcal_push_object(name) ? VCalActionDefaultValue : VCalActionFailed;
}

// Closes an object: its lexical mode (none for a VCALENDAR) and the node,
// which becomes the rule's value when it is a top-level one.
VCalActionResult closeObject(bool popMode, bool topLevel, VCalValue *result)
{
    if (popMode) {
        vcal_pop_encoding_modes();
        vcal_pop_mode();
    }
    VObject *object = vcal_pop_object();
    if (topLevel) {
        result->object = object;
    }
    return VCalActionValueSet;
}

} // namespace

void vcal_free_value(VCalValue value)
{
    std::free(value.text);
    vobj_free(value.object);
}

void vcal_enter_param(char *name, char *value)
{
    const char *canonicalName = vobj_canonical_name(name);
    const char *canonicalValue = value ? vobj_canonical_name(value) : nullptr;
    VObject *parameter = vobj_add_property(vcal_current_property(), canonicalName);
    if (value) {
        vobj_set_string_value(parameter, canonicalValue);
    }
    if (strtab_equal(canonicalName, "BASE64") || strtab_equal(canonicalValue, "BASE64")) {
        vcal_push_mode(VCalModeBase64);
    } else if (strtab_equal(canonicalName, "QUOTED-PRINTABLE") || strtab_equal(canonicalValue, "QUOTED-PRINTABLE")) {
        vcal_push_mode(VCalModeQuotedPrintable);
    }
    strtab_release(canonicalName);
    strtab_release(canonicalValue);
    std::free(name);
    std::free(value);
}

void vcal_enter_value(char *value)
{
    VObject *property = vcal_current_property();
    if (const char *field = vobj_current_field()) {
        if (value) {
            vobj_add_wide_property(property, field, value);
        }
        vobj_next_field();
    } else if (value && property) {
        if (property->valueType == VObjectNoValue) {
            vobj_take_wide_value(property, vobj_widen(value));
        } else if (property->valueType == VObjectWideValue) {
            joinValue(property, value);
        }
    }
    std::free(value);
}

VCalActionResult vcal_run_action(int rule, VCalValue *values, int top, VCalValue *result)
{
    switch (rule) {
    case 2: // $$1 :
    case 4: // vobjects : vobject
        vcal_append_result(values[top].object);
        values[top].object = nullptr;
        return VCalActionDefaultValue;
    case 7: // $$2 :
    case 9: // $$3 :
        return openObject(VCalModeVCard, "VCARD");
    case 8: // vcard : BEGIN_VCARD $$2 items END_VCARD
    case 10: // vcard : BEGIN_VCARD $$3 END_VCARD
        return closeObject(true, true, result);
    case 13: // $$4 :
        vcal_push_mode(VCalModeValues);
        return VCalActionDefaultValue;
    case 14: // item : prop COLON $$4 values LINESEP
        // The values mode, then every encoding mode of the property.
        vcal_pop_mode();
        vcal_pop_encoding_modes();
        return VCalActionDefaultValue;
    case 16: // $$5 :
    case 18: // prop : name
        vcal_begin_property(takeText(values[top]));
        return VCalActionDefaultValue;
    case 22: // attr : name
        vcal_enter_param(takeText(values[top]), nullptr);
        return VCalActionDefaultValue;
    case 23: // attr : name EQ name
        vcal_enter_param(takeText(values[top - 2]), takeText(values[top]));
        return VCalActionDefaultValue;
    case 25: // $$6 :
        vcal_enter_value(takeText(values[top - 1]));
        return VCalActionDefaultValue;
    case 27: // values : value
        vcal_enter_value(takeText(values[top]));
        return VCalActionDefaultValue;
    case 30: // $$7 :
    case 32: // $$8 :
        return openObject(VCalModeNormal, "VCALENDAR");
    case 31: // vcal : BEGIN_VCAL $$7 calitems END_VCAL
    case 33: // vcal : BEGIN_VCAL $$8 END_VCAL
        return closeObject(false, true, result);
    case 39: // $$9 :
    case 41: // $$10 :
        return openObject(VCalModeEvent, "VEVENT");
    case 43: // $$11 :
    case 45: // $$12 :
        return openObject(VCalModeTodo, "VTODO");
    case 40: // eventitem : BEGIN_VEVENT $$9 items END_VEVENT
    case 42: // eventitem : BEGIN_VEVENT $$10 END_VEVENT
    case 44: // todoitem : BEGIN_VTODO $$11 items END_VTODO
    case 46: // todoitem : BEGIN_VTODO $$12 END_VTODO
        return closeObject(true, false, result);
    default:
        return VCalActionDefaultValue;
    }
}

} // namespace Tempora
