#ifndef TEMPORA_TESTS_VOBJECTTREE_H
#define TEMPORA_TESTS_VOBJECTTREE_H

#include <QByteArrayList>

namespace Tempora {
struct VObject;
}

// One line per node of a vCalendar parse tree, children indented by two
// spaces under their parent, so tests can compare whole trees:
//   NAME                  no value
//   NAME: text            wide value (line feed shown as \n, CR as \r)
//   NAME = text           byte-string value
//   NAME [41 42 43]       raw bytes, in hexadecimal
//   NAME #5               32- or 64-bit number
QByteArrayList describeVObject(const Tempora::VObject *node);
// The trees of a next-linked list, one after another.
QByteArrayList describeVObjectList(const Tempora::VObject *head);

#endif
