/*
 * Builds, searches and frees the node trees of a parse. A node reaches its properties through the
 * last one in a circular list, which makes both appending and finding the first a single step.
 * Names are counted references into the string table, values are malloc buffers owned by their
 * node, and the nodes themselves come from new. The value setters release the old value before
 * storing another, and freeing uses the same helper, so ownership is settled in one place.
 */
#include "formats/vcal/parser/strtab_p.h"
#include "formats/vcal/parser/vobject_p.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace Tempora {

namespace {

const char groupingName[] = "Grouping";
const char dataSizeName[] = "DATASIZE";

// Frees the value a node owns, leaving it without value. A nested tree is
// handed back for the caller to free, so that freeing needs no recursion.
VObject *releaseValue(VObject *node)
{
    VObject *tree = nullptr;
    switch (node->valueType) {
    case VObjectStringValue:
        vobj_free_string(node->value.string);
        break;
    case VObjectWideValue:
        std::free(node->value.wide);
        break;
    case VObjectRawValue:
        std::free(node->value.raw);
        break;
    case VObjectTreeValue:
        tree = node->value.tree;
        break;
    default:
        break;
    }
    // Clearing the kind and the value keeps a second release from freeing the same buffer again.
    node->valueType = VObjectNoValue;
    node->value.uint64 = 0;
    return tree;
}

void appendToRing(VObject *node, VObject *property)
{
    // With A and B in the ring, lastProperty is B and B's next is A. Adding C points C to A and B
    // to C, then makes C the last. A lone property points to itself.
    if (node->lastProperty) {
        property->next = node->lastProperty->next;
        node->lastProperty->next = property;
    } else {
        property->next = property;
    }
    node->lastProperty = property;
}

// Adds a "Grouping" child to node whose value is the canonical spelling of
// the length bytes at group.
VObject *addGrouping(VObject *node, const char *group, std::size_t length)
{
    // The group is a slice of a longer name with a dot behind it, so it needs its own terminated
    // copy for the lookup.
    auto *copy = static_cast<char *>(std::malloc(length + 1));
    if (!copy) {
        return nullptr;
    }
    std::memcpy(copy, group, length);
    copy[length] = '\0';
    // vobj_lookup_property would replace the current field list, which the property just looked up
    // still needs for its values.
    const char *canonical = vobj_canonical_name(copy);
    VObject *grouping = vobj_add_property(node, groupingName);
    vobj_set_string_value(grouping, canonical);
    // The node holds its own copy of the text, so the reference from the lookup is given back.
    strtab_release(canonical);
    std::free(copy);
    return grouping;
}

} // namespace

VObject *vobj_create(const char *name)
{
    // The empty braces zero every field: no value, no properties, no next.
    auto *node = new (std::nothrow) VObject {};
    if (!node) {
        return nullptr;
    }
    node->name = strtab_intern(name);
    if (!node->name) {
        delete node;
        return nullptr;
    }
    return node;
}

VObject *vobj_add_property(VObject *node, const char *name)
{
    if (!node) {
        return nullptr;
    }
    VObject *property = vobj_create(name);
    if (property) {
        appendToRing(node, property);
    }
    return property;
}

VObject *vobj_add_grouped_property(VObject *node, const char *name)
{
    if (!node || !name) {
        return nullptr;
    }
    const char *lastDot = std::strrchr(name, '.');
    // For "A.B.TEL" this looks up "TEL" and also selects its field list, ready for the values that
    // follow.
    const char *propertyName = vobj_lookup_property(lastDot ? lastDot + 1 : name);
    VObject *property = vobj_add_property(node, propertyName);
    strtab_release(propertyName);
    // Groups from the innermost (just before the name) outwards, each one a
    // "Grouping" child of the node it qualifies.
    VObject *qualified = property;
    // In "A.B.TEL" the first round takes "B" as a child of TEL, the second takes "A" as a child of
    // that Grouping node. The loop ends at the start of the name, or when a node could not be
    // made.
    const char *groupEnd = lastDot;
    while (qualified && groupEnd) {
        const char *groupStart = groupEnd;
        while (groupStart > name && groupStart[-1] != '.') {
            --groupStart;
        }
        qualified = addGrouping(qualified, groupStart, std::size_t(groupEnd - groupStart));
        groupEnd = groupStart > name ? groupStart - 1 : nullptr;
    }
    return property;
}

VObject *vobj_add_wide_property(VObject *node, const char *name, const char *text)
{
    VObject *property = vobj_add_property(node, name);
    // Ownership of the widened text passes on here even when the property is null; it is then
    // freed instead of stored.
    vobj_take_wide_value(property, vobj_widen(text));
    return property;
}

void vobj_set_string_value(VObject *node, const char *text)
{
    if (!node) {
        return;
    }
    // The old value goes before text is copied, so text must not point into this node's own value.
    vobj_free(releaseValue(node));
    node->value.string = vobj_dup_string(text, 0);
    node->valueType = node->value.string ? VObjectStringValue : VObjectNoValue;
}

void vobj_take_wide_value(VObject *node, VObjectWideChar *wide)
{
    if (!node) {
        std::free(wide);
        return;
    }
    vobj_free(releaseValue(node));
    node->value.wide = wide;
    node->valueType = wide ? VObjectWideValue : VObjectNoValue;
}

void vobj_set_sized_value(VObject *node, const char *bytes, std::size_t size)
{
    if (!node) {
        return;
    }
    vobj_free(releaseValue(node));
    // A size of 0 would make vobj_dup_string measure the bytes as text, so it is kept away from
    // that call and leaves the node without a value.
    char *copy = size > 0 ? vobj_dup_string(bytes, size) : nullptr;
    node->value.raw = reinterpret_cast<unsigned char *>(copy);
    node->valueType = copy ? VObjectRawValue : VObjectNoValue;
    if (VObject *dataSize = vobj_add_property(node, dataSizeName)) {
        dataSize->valueType = VObjectUInt64Value;
        dataSize->value.uint64 = copy ? size : 0;
    }
}

void vobj_list_append(VObject **head, VObject *node)
{
    if (!head || !node) {
        return;
    }
    // A ring uses the same next field, so a node that is still a property of another must not be
    // appended here.
    node->next = nullptr;
    VObject **link = head;
    while (*link) {
        link = &(*link)->next;
    }
    *link = node;
}

const char *vobj_name(const VObject *node)
{
    return node ? node->name : nullptr;
}

const char *vobj_string_value(const VObject *node)
{
    return node && node->valueType == VObjectStringValue ? node->value.string : nullptr;
}

const VObjectWideChar *vobj_wide_value(const VObject *node)
{
    return node && node->valueType == VObjectWideValue ? node->value.wide : nullptr;
}

void vobj_iter_init(VObjectIterator *iterator, const VObject *node)
{
    // The walk is anchored at the last property, because its next is the first and reaching it
    // again marks the end.
    iterator->start = node ? node->lastProperty : nullptr;
    iterator->returned = nullptr;
}

bool vobj_iter_more(const VObjectIterator *iterator)
{
    return iterator->start && iterator->returned != iterator->start;
}

VObject *vobj_iter_next(VObjectIterator *iterator)
{
    if (!vobj_iter_more(iterator)) {
        return nullptr;
    }
    // For a ring of A and B the start is B: the first call returns B's next, A, the second returns
    // B, and then vobj_iter_more is false.
    iterator->returned = iterator->returned ? iterator->returned->next : iterator->start->next;
    return iterator->returned;
}

VObject *vobj_find_property(const VObject *node, const char *name)
{
    VObjectIterator iterator;
    vobj_iter_init(&iterator, node);
    while (VObject *property = vobj_iter_next(&iterator)) {
        if (strtab_equal(property->name, name)) {
            return property;
        }
    }
    return nullptr;
}

// The node must not still be in a parent's ring, which would keep pointing at it.
void vobj_free(VObject *node)
{
    if (!node) {
        return;
    }
    // The nodes still to free form one list through their next fields: each
    // freed node hands its broken property ring and nested tree to it.
    node->next = nullptr;
    VObject *pending = node;
    while (VObject *current = pending) {
        pending = current->next;
        // Opens the ring and puts it in front of the waiting nodes: with A and B as properties,
        // B's next becomes the old list and A its new head.
        if (VObject *last = current->lastProperty) {
            VObject *first = last->next;
            last->next = pending;
            pending = first;
        }
        if (VObject *tree = releaseValue(current)) {
            tree->next = pending;
            pending = tree;
        }
        strtab_release(current->name);
        delete current;
    }
}

void vobj_free_list(VObject *head)
{
    while (head) {
        // Read first, as vobj_free clears next and deletes the node.
        VObject *next = head->next;
        vobj_free(head);
        head = next;
    }
}

} // namespace Tempora
