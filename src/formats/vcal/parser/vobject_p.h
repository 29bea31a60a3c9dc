#ifndef TEMPORA_VOBJECT_P_H
#define TEMPORA_VOBJECT_P_H

#include <cstddef>
#include <cstdint>

// The parse tree of vCalendar and vCard text: plain records and free
// functions, built by the vCalendar parser and walked by the import. Objects
// (VCALENDAR, VEVENT), properties and parameters are all nodes. Names are
// interned in the string table (strtab_p.h); the table, like the current
// field list below, belongs to the parse context in use, so a tree is read
// and freed in the context that built it. Every operation accepts null nodes and does nothing
// with them; whoever receives a tree frees it.
namespace Tempora {

// The kinds of value a node holds.
enum VObjectValueType : std::uint16_t {
    VObjectNoValue = 0,
    VObjectStringValue = 1, // NUL-terminated bytes, owned
    VObjectWideValue = 2, // zero-terminated 32-bit units, owned
    VObjectUInt32Value = 3,
    VObjectUInt64Value = 4,
    VObjectRawValue = 5, // bytes counted by the child "DATASIZE" (kind 4), owned
    VObjectTreeValue = 6, // a nested tree, owned
};

// One unit of a wide string: a byte value 0 to 255, with a line feed kept as
// U+2028 and a carriage return as U+2029.
using VObjectWideChar = std::uint32_t;

struct VObject
{
    // The next property in the parent's ring, or the next top-level object.
    VObject *next;
    // Interned; the node holds one reference to it.
    const char *name;
    // The last property of the ring (whose next is the first); null when the
    // node has no properties.
    VObject *lastProperty;
    std::uint16_t valueType;
    union {
        char *string;
        VObjectWideChar *wide;
        std::uint32_t uint32;
        std::uint64_t uint64;
        unsigned char *raw;
        VObject *tree;
    } value;
};

// Walks the properties of one node in the order they were added.
struct VObjectIterator
{
    VObject *start;
    VObject *returned;
};

// Strings and memory. Buffers are allocated with malloc.

// A new buffer of length bytes copied from bytes plus a NUL; a length of 0
// copies the NUL-terminated text at bytes. Null when memory is exhausted.
char *vobj_dup_string(const char *bytes, std::size_t length);
// Frees a buffer of this family (null is ignored); returns null.
char *vobj_free_string(char *buffer);
// The wide string of text; size, when given, receives its size in bytes
// (four per unit including the terminator). Null for a null text.
VObjectWideChar *vobj_widen(const char *text, std::size_t *size = nullptr);
// The bytes of a wide string: U+2028 and U+2029 give back the line feed and
// carriage return, every other unit its low 8 bits. Null for a null string.
char *vobj_narrow(const VObjectWideChar *wide);
// The number of units before the terminator.
std::size_t vobj_wide_length(const VObjectWideChar *wide);

// Names of the fixed property table.

// The interned table spelling of name (its alias for "CID" and "QP"), or
// name itself interned when the table lacks it; selects the row's field list
// as the current one (none without a match). The caller owns one reference
// of the result.
const char *vobj_lookup_property(const char *name);
// As vobj_lookup_property, leaving the current field list alone.
const char *vobj_canonical_name(const char *name);
// The field name the next value of a property with a field list goes to;
// null when the list is used up or there is none.
const char *vobj_current_field();
// Moves the current field list on by one name.
void vobj_next_field();

// Building trees.

// A new node holding name (interned); null when memory runs out.
VObject *vobj_create(const char *name);
// A new property named name, appended to node's ring.
VObject *vobj_add_property(VObject *node, const char *name);
// A property for a name that may carry groups ("A.B.TEL"): the part after
// the last dot, looked up in the property table, names the property; each
// group is a "Grouping" child of the node it qualifies, the innermost group
// first.
VObject *vobj_add_grouped_property(VObject *node, const char *name);
// A property named name whose value is the widened text.
VObject *vobj_add_wide_property(VObject *node, const char *name, const char *text);
// The node's value becomes a copy of text (kind 1).
void vobj_set_string_value(VObject *node, const char *text);
// The node takes wide as its value without copying (kind 2).
void vobj_take_wide_value(VObject *node, VObjectWideChar *wide);
// The node's value becomes a copy of size bytes (kind 5) and a child
// "DATASIZE" (kind 4) records size, or 0 when the copy failed.
void vobj_set_sized_value(VObject *node, const char *bytes, std::size_t size);
// Appends node at the end of the null-terminated list at head.
void vobj_list_append(VObject **head, VObject *node);

// Reading trees.

const char *vobj_name(const VObject *node);
// The value as bytes when it is of kind 1, else null.
const char *vobj_string_value(const VObject *node);
// The value as a wide string when it is of kind 2, else null.
const VObjectWideChar *vobj_wide_value(const VObject *node);
void vobj_iter_init(VObjectIterator *iterator, const VObject *node);
bool vobj_iter_more(const VObjectIterator *iterator);
VObject *vobj_iter_next(VObjectIterator *iterator);
// The first property whose name equals name ignoring ASCII case, or null.
VObject *vobj_find_property(const VObject *node, const char *name);

// Freeing.

// Frees node with all its properties and values and releases their names;
// the node's next is not followed. Nesting of any depth is freed without
// recursion.
void vobj_free(VObject *node);
// Frees every node of a next-linked list.
void vobj_free_list(VObject *head);

} // namespace Tempora

#endif
