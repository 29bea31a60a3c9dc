#ifndef TEMPORA_VCALLEXER_P_H
#define TEMPORA_VCALLEXER_P_H

#include <cstddef>
#include <cstdio>

// The lexer of the vCalendar parser. It reads a byte buffer or a file stream
// through a 64-character look-ahead ring that turns every line end (CR LF,
// LF CR, CR or LF) into one line feed, and works in the lexical mode on top
// of a small mode stack: names and separators normally, values while the
// values mode is on top, decoded as base64 or quoted-printable while such a
// mode stands below it. Its state belongs to the parse context (see
// vcalparser_p.h).
namespace Tempora {

// Token numbers, as the parser's trace prints them.
enum VCalToken {
    VCalEndOfInput = 0,
    VCalErrorToken = 256,
    VCalTokenEq = 257,
    VCalTokenColon,
    VCalTokenDot, // never produced
    VCalTokenSemicolon,
    VCalTokenSpace, // never produced
    VCalTokenHTab, // never produced
    VCalTokenLineSep,
    VCalTokenNewLine, // never produced
    VCalTokenBeginVCard,
    VCalTokenEndVCard,
    VCalTokenBeginVCal,
    VCalTokenEndVCal,
    VCalTokenBeginVEvent,
    VCalTokenEndVEvent,
    VCalTokenBeginVTodo,
    VCalTokenEndVTodo,
    VCalTokenId,
    VCalTokenString,
};

// Lexical modes; only the last three change how text is read.
enum VCalLexMode {
    VCalModeNormal = 0,
    VCalModeVCard = 1,
    VCalModeEvent = 3,
    VCalModeTodo = 4,
    VCalModeValues = 5,
    VCalModeBase64 = 6,
    VCalModeQuotedPrintable = 7,
};

// Slots of the mode stack; slot 0 always holds the normal mode.
constexpr int VCalModeStackSize = 10;
// Characters the look-ahead ring holds.
constexpr int VCalLookAheadSize = 64;
// The longest object name BEGIN: and END: accept.
constexpr int VCalMaxObjectName = 31;

// Sets the lexer up on length bytes at data, or on a stream from its current
// position: empty look-ahead, only the normal mode, a new token buffer, line 1.
void vcal_lexer_begin_memory(const char *data, std::size_t length);
void vcal_lexer_begin_stream(std::FILE *stream);
// Frees the token buffer; the lexer reads nothing more.
void vcal_lexer_end();

// The next token. ID and STRING tokens put a new text (malloc) in *text for
// the caller to free; a STRING of base64 data carries none.
int vcal_lex(char **text);
// After a name equal to BEGIN or END (in the token buffer): the object
// token for ":" and a known object name, else ID with the name as written,
// or 0 for an object name longer than VCalMaxObjectName.
int vcal_match_begin_end(char **text);

// The mode stack. A push onto a full stack reports "lexical context stack
// overflow" and pushes nothing; a pop never removes slot 0.
void vcal_push_mode(int mode);
void vcal_pop_mode();
// Pops every base64 and quoted-printable mode on top of the stack.
void vcal_pop_encoding_modes();
int vcal_top_mode();
// Whether mode stands in the stack below its top.
bool vcal_mode_below_top(int mode);

// The line counter of the text being read.
int vcal_line_number();

// Character input shared by the lexer's parts: EOF (-1) stands for the end
// of input, which is never consumed.
int vcal_lexer_peek();
void vcal_lexer_skip();
int vcal_lexer_get();
void vcal_lexer_put_back(int c);
void vcal_lexer_skip_blanks();
void vcal_lexer_count_line();

// The token buffer holding the text being read.
void vcal_token_clear();
void vcal_token_append(int c);
// A new copy of the token buffer's text.
char *vcal_token_copy();
const char *vcal_token_text();

// Reads the value starting at the next character in the value encoding in
// effect; returns STRING (with or without text) or 0.
int vcal_lex_value(char **text);
// With ";" as the next character: drops the blanks after it and a folded
// line break right after them, leaving the ";" to be read next.
void vcal_fold_after_separator();

} // namespace Tempora

#endif
