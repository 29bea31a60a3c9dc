#include "formats/vcal/parser/vcalgrammar_p.h"

#include "formats/vcal/parser/vcalactions_p.h"
#include "formats/vcal/parser/vcalcontext_p.h"
#include "formats/vcal/parser/vcallexer_p.h"
#include "formats/vcal/parser/vcalparser_p.h"

#include "time/logging_p.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace Tempora {

namespace {

// Trace lines are cut to fit this buffer, terminator included.
constexpr int TraceLineSize = 256;

// Indexed by token number minus VCalTokenEq, so the order must follow the token numbers without
// gaps.
const char *const tokenNames[] = {
    "EQ",
    "COLON",
    "DOT",
    "SEMICOLON",
    "SPACE",
    "HTAB",
    "LINESEP",
    "NEWLINE",
    "BEGIN_VCARD",
    "END_VCARD",
    "BEGIN_VCAL",
    "END_VCAL",
    "BEGIN_VEVENT",
    "END_VEVENT",
    "BEGIN_VTODO",
    "END_VTODO",
    "ID",
    "STRING",
};

// Kept from parse to parse: a parse that finds "YYDEBUG" unset keeps it.
std::atomic<int> traceLevel { 0 };

VCalParseStack &parseStack()
{
    return vcal_context().stack;
}

// One line of the trace, through the library's logging category.
void trace(const char *format, ...)
{
    if (traceLevel.load(std::memory_order_relaxed) == 0) {
        return;
    }
    char line[TraceLineSize] = "mime_";
    const std::size_t prefixLength = sizeof("mime_") - 1;
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line + prefixLength, sizeof(line) - prefixLength, format, arguments);
    va_end(arguments);
    qCDebug(logCategory).noquote() << line;
}

const char *tokenName(int token)
{
    if (token == VCalEndOfInput) {
        return "end-of-file";
    }
    if (token == VCalErrorToken) {
        return "error";
    }
    if (token >= VCalTokenEq && token <= VCalTokenString) {
        return tokenNames[token - VCalTokenEq];
    }
    return "illegal-symbol";
}

void readTraceLevel()
{
    const char *setting = std::getenv("YYDEBUG");
    if (setting && *setting >= '0' && *setting <= '9') {
        traceLevel.store(*setting - '0', std::memory_order_relaxed);
    }
}

// Makes room for one more entry: the stacks double until they reach their
// limit. False when they cannot grow.
bool reserveEntry()
{
    VCalParseStack &stack = parseStack();
    if (stack.top + 1 < stack.capacity) {
        return true;
    }
    if (stack.capacity >= VCalParseStackLimit) {
        return false;
    }
    const int capacity
        = stack.capacity == 0 ? VCalParseStackInitial : std::min(stack.capacity * 2, VCalParseStackLimit);
    auto *states
        = static_cast<std::int16_t *>(std::realloc(stack.states, std::size_t(capacity) * sizeof(std::int16_t)));
    if (!states) {
        return false;
    }
    stack.states = states;
    auto *values = static_cast<VCalValue *>(std::realloc(stack.values, std::size_t(capacity) * sizeof(VCalValue)));
    if (!values) {
        return false;
    }
    stack.values = values;
    stack.capacity = capacity;
    return true;
}

bool push(int state, VCalValue value)
{
    if (!reserveEntry()) {
        vcal_free_value(value);
        return false;
    }
    ++parseStack().top;
    parseStack().states[parseStack().top] = std::int16_t(state);
    parseStack().values[parseStack().top] = value;
    return true;
}

// Drops the top entry with the value it still owns.
void pop()
{
    vcal_free_value(parseStack().values[parseStack().top]);
    parseStack().values[parseStack().top] = VCalValue {};
    --parseStack().top;
}

void clearStack()
{
    while (parseStack().top > 0) {
        pop();
    }
}

// The driver's registers between steps.
struct Lookahead
{
    int token = -1; // -1: none read yet
    char *text = nullptr;

    void read()
    {
        token = vcal_lex(&text);
        trace("debug: state %d, reading %d (%s)", parseStack().states[parseStack().top], token, tokenName(token));
    }
    void discard()
    {
        std::free(text);
        text = nullptr;
        token = -1;
    }
};

enum class Step { Continue, Accept, Abort, Error };

// Reduces by rule: runs its action, pops its symbols and goes to the state
// for its left-hand side.
Step reduce(int rule)
{
    const VCalRule &definition = vcalRules[rule];
    trace("debug: state %d, reducing by rule %d (%s)", parseStack().states[parseStack().top], rule, definition.text);
    VCalValue result;
    switch (vcal_run_action(rule, parseStack().values, parseStack().top, &result)) {
    case VCalActionFailed:
        return Step::Error;
    case VCalActionDefaultValue:
        if (definition.length > 0) {
            VCalValue &first = parseStack().values[parseStack().top - definition.length + 1];
            result = first;
            first = VCalValue {};
        }
        break;
    case VCalActionValueSet:
        break;
    }
    for (int index = 0; index < definition.length; ++index) {
        pop();
    }
    const int exposed = parseStack().states[parseStack().top];
    const int next = vcal_find_goto(exposed, definition.lhs);
    trace("debug: after reduction, shifting from state %d to state %d", exposed, next);
    if (next < 0 || !push(next, result)) {
        vcal_report_error("yacc stack overflow");
        return Step::Abort;
    }
    return Step::Continue;
}

// One step in the state on top of the stack.
Step advance(Lookahead &lookahead, int &errorFlag)
{
    const int state = parseStack().states[parseStack().top];
    const VCalState &row = vcalStates[state];
    if (row.defaultRule != VCalNoDefault) {
        return reduce(row.defaultRule);
    }
    if (lookahead.token < 0) {
        lookahead.read();
    }
    int target = 0;
    if (!vcal_find_action(state, lookahead.token, &target)) {
        if (errorFlag == 0) {
            vcal_report_error("syntax error");
        }
        return Step::Error;
    }
    if (target == VCalAccept) {
        return Step::Accept;
    }
    if (target < 0) {
        return reduce(-target);
    }
    trace("debug: state %d, shifting to state %d", state, target);
    VCalValue value;
    value.text = lookahead.text;
    lookahead.text = nullptr;
    lookahead.token = -1;
    if (!push(target, value)) {
        vcal_report_error("yacc stack overflow");
        return Step::Abort;
    }
    if (errorFlag > 0) {
        --errorFlag;
    }
    return Step::Continue;
}

// Error recovery: the first error pops states down to one that shifts the
// error token and shifts it; until three tokens have been shifted after
// that, each further error discards the lookahead token instead.
Step recover(Lookahead &lookahead, int &errorFlag)
{
    if (errorFlag < 3) {
        errorFlag = 3;
        for (;;) {
            const int state = parseStack().states[parseStack().top];
            int target = 0;
            if (vcal_find_action(state, VCalErrorToken, &target) && target > 0) {
                trace("debug: state %d, error recovery shifting to state %d", state, target);
                if (!push(target, VCalValue {})) {
                    vcal_report_error("yacc stack overflow");
                    return Step::Abort;
                }
                return Step::Continue;
            }
            trace("debug: error recovery discarding state %d", state);
            if (parseStack().top == 0) {
                return Step::Abort;
            }
            pop();
        }
    }
    // An error raised by an action can come before any token was read.
    if (lookahead.token < 0) {
        lookahead.read();
    }
    if (lookahead.token == VCalEndOfInput) {
        return Step::Abort;
    }
    trace("debug: state %d, error recovery discards token %d (%s)", parseStack().states[parseStack().top],
        lookahead.token, tokenName(lookahead.token));
    lookahead.discard();
    return Step::Continue;
}

} // namespace

int vcal_parse()
{
    readTraceLevel();
    VCalParseStack &stack = parseStack();
    stack.top = -1;
    if (!reserveEntry()) {
        stack.top = 0;
        vcal_report_error("yacc stack overflow");
        return 1;
    }
    stack.top = 0;
    parseStack().states[0] = 0;
    parseStack().values[0] = VCalValue {};
    Lookahead lookahead;
    int errorFlag = 0;
    Step step = Step::Continue;
    while (step == Step::Continue) {
        step = advance(lookahead, errorFlag);
        if (step == Step::Error) {
            step = recover(lookahead, errorFlag);
        }
    }
    lookahead.discard();
    clearStack();
    return step == Step::Accept ? 0 : 1;
}

} // namespace Tempora
