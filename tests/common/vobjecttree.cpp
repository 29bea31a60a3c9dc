/*
 * Turns a vCalendar parse tree into text lines by walking it depth first, parent before children,
 * so that a failed comparison points at a single node. The two public functions differ only in
 * whether they follow the next links of the top node.
 */
#include "vobjecttree.h"

#include "formats/vcal/parser/vobject_p.h"

using namespace Tempora;

static QByteArray escaped(QByteArray bytes)
{
    return bytes.replace('\n', "\\n").replace('\r', "\\r");
}

static QByteArray valueText(const VObject *node)
{
    switch (node->valueType) {
    case VObjectStringValue:
        return " = " + escaped(QByteArray(node->value.string));
    case VObjectWideValue: {
        // The narrowed text is a separate buffer that must be freed here, so it is copied into a
        // QByteArray first.
        char *narrow = vobj_narrow(node->value.wide);
        const QByteArray text = ": " + escaped(QByteArray(narrow));
        vobj_free_string(narrow);
        return text;
    }
    case VObjectUInt32Value:
        return " #" + QByteArray::number(node->value.uint32);
    case VObjectUInt64Value:
        return " #" + QByteArray::number(qulonglong(node->value.uint64));
    case VObjectRawValue: {
        const VObject *size = vobj_find_property(node, "DATASIZE");
        // The node holds only a pointer; its length is in the DATASIZE child. Without that child
        // the result is " []", and no byte is read.
        const int length = size ? int(size->value.uint64) : 0;
        const QByteArray bytes(reinterpret_cast<const char *>(node->value.raw), length);
        return " [" + bytes.toHex(' ').toUpper() + ']';
    }
    case VObjectTreeValue:
        return " (tree)";
    default:
        return QByteArray();
    }
}

static void describe(const VObject *node, int depth, QByteArrayList &lines)
{
    lines.append(QByteArray(depth * 2, ' ') + vobj_name(node) + valueText(node));
    VObjectIterator iterator;
    vobj_iter_init(&iterator, node);
    while (const VObject *property = vobj_iter_next(&iterator)) {
        describe(property, depth + 1, lines);
    }
}

QByteArrayList describeVObject(const VObject *node)
{
    QByteArrayList lines;
    if (node) {
        describe(node, 0, lines);
    }
    return lines;
}

QByteArrayList describeVObjectList(const VObject *head)
{
    QByteArrayList lines;
    for (const VObject *node = head; node; node = node->next) {
        describe(node, 0, lines);
    }
    return lines;
}
