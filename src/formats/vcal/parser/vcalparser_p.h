#ifndef TEMPORA_VCALPARSER_P_H
#define TEMPORA_VCALPARSER_P_H

#include <cstddef>
#include <cstdio>

// The vCalendar 1.0 (and vCard) parser: a table-driven LALR(1) parser fed by
// the lexer of vcallexer_p.h, building trees of VObject nodes (vobject_p.h).
//
// The lexer, the parser, its object stack, the error handler and the string
// table belong to the parse context in use on the calling thread
// (vcalcontext_p.h): each thread has its own, and an import makes its own
// for the time of one parse and the reading and freeing of its trees. Trees
// are read and freed in the context that built them.
//
// The environment variable "YYDEBUG", read at the start of each parse,
// switches on a trace of the parser's steps, sent as debug messages of the
// library's logging category, when it begins with a digit other than 0.
namespace Tempora {

struct VObject;

// Receives every parse error as one NUL-terminated message.
using VCalErrorHandler = void (*)(const char *message);

// The objects of length bytes at data, one tree per top-level object linked
// through next; null when the text does not parse. The caller frees the
// list with vobj_free_list.
VObject *vcal_parse_memory(const char *data, std::size_t length);
// As vcal_parse_memory, reading stream from its position to its end; a
// failed parse moves the stream back to where it was.
VObject *vcal_parse_stream(std::FILE *stream);
// As vcal_parse_stream on the file at path; a file that cannot be opened
// gives null and the message "can't open file '<path>' for reading\n".
VObject *vcal_parse_file_name(const char *path);
// Makes handler (or none, for null) the receiver of parse errors.
void vcal_set_error_handler(VCalErrorHandler handler);

// Runs one parse over the lexer's input as set up: the result list on
// success, null after freeing everything built on failure.
VObject *vcal_parse_common();
// Passes "<message> at line <line>" to the error handler, when one is set.
void vcal_report_error(const char *message);

// The parser driver; 0 when the input was accepted.
int vcal_parse();

// The longest object nesting the object stack holds.
constexpr int VCalObjectStackSize = 11;
// The entries the parser's state and value stacks start with; they double
// as the input needs, up to the limit. The lists of the grammar keep one
// entry per property of an open object and per completed event or to-do,
// so the limit only stops input far larger than any calendar, and reports
// "yacc stack overflow".
constexpr int VCalParseStackInitial = 512;
constexpr int VCalParseStackLimit = 1 << 20;

// The node that parameters and values are attached to.
VObject *vcal_current_property();
// Starts a property of the current object named by name, which may carry
// groups, and makes it the current property; frees the text. Encoding modes
// that an earlier property left (a doubled encoding parameter, or a
// property skipped after an error) are dropped first.
void vcal_begin_property(char *name);
// Appends a completed top-level object to the result list; no object is
// current any more.
void vcal_append_result(VObject *object);

// Saves the current object and makes a new node named name current: a
// property of the current object, or a new top-level node when there is
// none. False when the object stack is full or memory runs out.
bool vcal_push_object(const char *name);
// The current object, whose parent becomes current again; null (with the
// message "pop on empty Object Stack\n") when the stack is empty.
VObject *vcal_pop_object();
// Adds a parameter named name (with value, when given) to the current
// property; a base64 or quoted-printable parameter pushes its mode. Frees
// both texts.
void vcal_enter_param(char *name, char *value);
// Gives value (or none) to the current property: to its next field when
// its name has a field list, else as its value, joined to an earlier one
// with ";". Frees the text.
void vcal_enter_value(char *value);

} // namespace Tempora

#endif
