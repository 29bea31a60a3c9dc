#ifndef TEMPORA_VCALCONTEXT_P_H
#define TEMPORA_VCALCONTEXT_P_H

#include "formats/vcal/parser/strtab_p.h"
#include "formats/vcal/parser/vcalactions_p.h"
#include "formats/vcal/parser/vcallexer_p.h"
#include "formats/vcal/parser/vcalparser_p.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>

// The state of one vCalendar parse and of the trees it builds: the lexer,
// the parser with its stacks, the error handler, the string table and the
// current field list. The parser's functions work on the context in use on
// the calling thread (see VCalContextScope), so parses on different threads,
// each in its own context, do not meet.
namespace Tempora {

struct VCalLexerState
{
    // The input: a buffer with its read position, or a stream.
    const unsigned char *data = nullptr;
    std::size_t length = 0;
    std::size_t position = 0;
    std::FILE *stream = nullptr;
    // One raw character read ahead to pair the two characters of a line end.
    int rawAhead = EOF;
    bool hasRawAhead = false;

    int ring[VCalLookAheadSize] = {};
    int readIndex = 0;
    int count = 0;

    int modes[VCalModeStackSize] = {};
    int modeTop = 0;
    // Set when the values mode is pushed, until the first value token.
    bool valuesStarting = false;
    // Set after an "=", where a parameter value is read, until the next token.
    bool afterEquals = false;

    char *token = nullptr;
    std::size_t tokenLength = 0;
    std::size_t tokenCapacity = 0;

    int line = 1;
};

struct VCalParserState
{
    // The objects enclosing the current one, outermost first; the first
    // entry is null for a top-level object.
    VObject *objects[VCalObjectStackSize] = {};
    int objectTop = -1;
    VObject *currentObject = nullptr;
    VObject *currentProperty = nullptr;
    VObject *results = nullptr;
    VCalErrorHandler handler = nullptr;
};

// The parse stacks: a state and a value per entry, entry 0 for state 0.
// They grow with the input up to VCalParseStackLimit entries.
struct VCalParseStack
{
    std::int16_t *states = nullptr;
    VCalValue *values = nullptr;
    int capacity = 0;
    int top = 0;
};

struct VCalStringTableEntry
{
    char *text;
    std::int32_t count;
};

class VCalContext
{
public:
    VCalContext() = default;
    // Frees the parse stacks and every interned name: no tree built in the
    // context may outlive it.
    ~VCalContext();
    VCalContext(const VCalContext &) = delete;
    VCalContext &operator=(const VCalContext &) = delete;

    VCalLexerState lexer;
    VCalParserState parser;
    VCalParseStack stack;
    // The interned names by strtab's entry key (strtab.cpp), hashed so that
    // a text with many distinct names interns in time proportional to them.
    std::unordered_map<std::string, VCalStringTableEntry> strings;
    // The field list of the last property name looked up; null when it had
    // none.
    const char *const *fields = nullptr;
};

// The context in use on the calling thread: that of the innermost scope, or
// else the thread's own.
VCalContext &vcal_context();

// Makes a context the one in use on the calling thread while it lives.
class VCalContextScope
{
public:
    explicit VCalContextScope(VCalContext &context);
    ~VCalContextScope();
    VCalContextScope(const VCalContextScope &) = delete;
    VCalContextScope &operator=(const VCalContextScope &) = delete;

private:
    VCalContext *m_previous;
};

} // namespace Tempora

#endif
