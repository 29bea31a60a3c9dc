/*
 * Runs a table-driven shift-reduce parse over the tokens of vcal_lex. vcal_parse repeats advance,
 * which shifts a token or calls reduce to run a grammar action and replace the rule's symbols by
 * its left-hand side; an error from either goes to recover, which finds a state to resume in or
 * gives up. Token texts and objects travel as values on the parse stack, which owns them until an
 * action takes them. The stack is static, so a parse must end before another starts.
 */
#include "formats/vcal/parser/vcalgrammar_p.h"

#include "formats/vcal/parser/vcalactions_p.h"
#include "formats/vcal/parser/vcallexer_p.h"
#include "formats/vcal/parser/vcalparser_p.h"

#include <cstdio>
#include <cstdlib>

namespace Tempora {

namespace {

const char tracePrefix[] = "mime_";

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
int traceLevel = 0;

// The parse stacks: a state and a value per entry, entry 0 for state 0.
struct ParseStack
{
    std::int16_t states[VCalParseStackSize];
    VCalValue values[VCalParseStackSize];
    // Index of the topmost entry, not a count: 0 means that only the start state is left.
    int top = 0;
};

ParseStack parseStack;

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
    // Only the first character counts: "12" sets level 1.
    if (setting && *setting >= '0' && *setting <= '9') {
        traceLevel = *setting - '0';
    }
}

bool push(int state, VCalValue value)
{
    // push owns value from the call on, so a full stack frees it here and callers need not clean
    // up.
    if (parseStack.top >= VCalParseStackSize - 1) {
        vcal_free_value(value);
        return false;
    }
    ++parseStack.top;
    parseStack.states[parseStack.top] = std::int16_t(state);
    parseStack.values[parseStack.top] = value;
    return true;
}

// Drops the top entry with the value it still owns.
void pop()
{
    vcal_free_value(parseStack.values[parseStack.top]);
    // Cleared so that no stale pointer stays behind in the unused part of the stack.
    parseStack.values[parseStack.top] = VCalValue {};
    --parseStack.top;
}

void clearStack()
{
    while (parseStack.top > 0) {
        pop();
    }
}

// The driver's registers between steps.
struct Lookahead
{
    int token = -1; // -1: none read yet
    char *text = nullptr;

    // Overwrites text without freeing it, so it may run only while token is -1; shifting and
    // discard both leave text null then.
    void read()
    {
        token = vcal_lex(&text);
        if (traceLevel) {
            std::printf("%sdebug: state %d, reading %d (%s)\n", tracePrefix, parseStack.states[parseStack.top], token,
                tokenName(token));
        }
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
    if (traceLevel) {
        std::printf("%sdebug: state %d, reducing by rule %d (%s)\n", tracePrefix, parseStack.states[parseStack.top],
            rule, definition.text);
    }
    VCalValue result;
    switch (vcal_run_action(rule, parseStack.values, parseStack.top, &result)) {
    // Nothing has been popped yet, so recovery starts from the stack as it was before the
    // reduction.
    case VCalActionFailed:
        return Step::Error;
    case VCalActionDefaultValue:
        if (definition.length > 0) {
            // With top 7 and a rule of three symbols, the first symbol is entry 5. Its value moves
            // to result and the entry is cleared, or the pops below would free what result still
            // points to. An empty rule pops nothing and keeps an empty result.
            VCalValue &first = parseStack.values[parseStack.top - definition.length + 1];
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
    // The state below the popped symbols, which decides where the left-hand side leads.
    const int exposed = parseStack.states[parseStack.top];
    const int next = vcal_find_goto(exposed, definition.lhs);
    if (traceLevel) {
        std::printf("%sdebug: after reduction, shifting from state %d to state %d\n", tracePrefix, exposed, next);
    }
    if (next < 0 || !push(next, result)) {
        vcal_report_error("yacc stack overflow");
        return Step::Abort;
    }
    return Step::Continue;
}

// One step in the state on top of the stack.
Step advance(Lookahead &lookahead, int &errorFlag)
{
    const int state = parseStack.states[parseStack.top];
    const VCalState &row = vcalStates[state];
    // Must come before the read, because the action may switch the lexer's mode for the next
    // token. After COLON, rule 13 pushes the values mode, and only then may the text behind the
    // colon be read.
    if (row.defaultRule != VCalNoDefault) {
        return reduce(row.defaultRule);
    }
    if (lookahead.token < 0) {
        lookahead.read();
    }
    int target = 0;
    if (!vcal_find_action(state, lookahead.token, &target)) {
        // Errors that follow before three tokens have been shifted are handled without another
        // report.
        if (errorFlag == 0) {
            vcal_report_error("syntax error");
        }
        return Step::Error;
    }
    if (target == VCalAccept) {
        return Step::Accept;
    }
    // The sign tells the two apart: -14 reduces by rule 14, while 14 shifts to state 14.
    if (target < 0) {
        return reduce(-target);
    }
    if (traceLevel) {
        std::printf("%sdebug: state %d, shifting to state %d\n", tracePrefix, state, target);
    }
    VCalValue value;
    value.text = lookahead.text;
    // The text now belongs to value. It is cleared before the push, since a failing push frees it
    // and the final discard would free it again.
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
    // Only a flag of exactly 3, with no token shifted since the last recovery, skips this branch.
    // At 2 or 1 the states are popped again and the count restarts at 3.
    if (errorFlag < 3) {
        errorFlag = 3;
        for (;;) {
            const int state = parseStack.states[parseStack.top];
            int target = 0;
            // A positive target is a shift; a reduction or accept on the error token does not
            // count.
            if (vcal_find_action(state, VCalErrorToken, &target) && target > 0) {
                if (traceLevel) {
                    std::printf("%sdebug: state %d, error recovery shifting to state %d\n", tracePrefix, state, target);
                }
                if (!push(target, VCalValue {})) {
                    vcal_report_error("yacc stack overflow");
                    return Step::Abort;
                }
                // The lookahead token is kept and tried next in the new state.
                return Step::Continue;
            }
            if (traceLevel) {
                std::printf("%sdebug: error recovery discarding state %d\n", tracePrefix, state);
            }
            // Entry 0 must stay, and if even the start state cannot shift the error token, there
            // is nowhere to resume.
            if (parseStack.top == 0) {
                return Step::Abort;
            }
            pop();
        }
    }
    // An error raised by an action can come before any token was read.
    if (lookahead.token < 0) {
        lookahead.read();
    }
    // The end of input cannot be skipped like other tokens, so recovery ends here instead of
    // looping.
    if (lookahead.token == VCalEndOfInput) {
        return Step::Abort;
    }
    if (traceLevel) {
        std::printf("%sdebug: state %d, error recovery discards token %d (%s)\n", tracePrefix,
            parseStack.states[parseStack.top], lookahead.token, tokenName(lookahead.token));
    }
    lookahead.discard();
    return Step::Continue;
}

} // namespace

int vcal_parse()
{
    readTraceLevel();
    parseStack.top = 0;
    parseStack.states[0] = 0;
    parseStack.values[0] = VCalValue {};
    Lookahead lookahead;
    int errorFlag = 0;
    Step step = Step::Continue;
    while (step == Step::Continue) {
        step = advance(lookahead, errorFlag);
        if (step == Step::Error) {
            step = recover(lookahead, errorFlag);
        }
    }
    // Frees the text of a token that was read but never shifted; clearStack then frees the values
    // an aborted parse left on the stack.
    lookahead.discard();
    clearStack();
    if (traceLevel) {
        std::fflush(stdout);
    }
    return step == Step::Accept ? 0 : 1;
}

} // namespace Tempora
