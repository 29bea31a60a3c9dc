#include "formats/vcal/parser/vcallexer_p.h"

#include "formats/vcal/parser/strtab_p.h"
#include "formats/vcal/parser/vcalcontext_p.h"
#include "formats/vcal/parser/vcalparser_p.h"
#include "formats/vcal/parser/vobject_p.h"

#include <cstdlib>
#include <cstring>

namespace Tempora {

namespace {

constexpr std::size_t InitialTokenCapacity = 256;

VCalLexerState &lexer()
{
    return vcal_context().lexer;
}

int readRaw()
{
    if (lexer().hasRawAhead) {
        lexer().hasRawAhead = false;
        return lexer().rawAhead;
    }
    if (lexer().stream) {
        return std::getc(lexer().stream);
    }
    if (lexer().data && lexer().position < lexer().length) {
        return lexer().data[lexer().position++];
    }
    return EOF;
}

// The next character with every line end turned into one line feed: CR LF
// and LF CR are one line end, and so is a lone CR.
int readCharacter()
{
    const int c = readRaw();
    if (c != '\r' && c != '\n') {
        return c;
    }
    const int partner = c == '\r' ? '\n' : '\r';
    const int next = readRaw();
    if (next != partner) {
        lexer().rawAhead = next;
        lexer().hasRawAhead = true;
    }
    return '\n';
}

void beginLexer()
{
    lexer().rawAhead = EOF;
    lexer().hasRawAhead = false;
    lexer().readIndex = 0;
    lexer().count = 0;
    lexer().modes[0] = VCalModeNormal;
    lexer().modeTop = 0;
    lexer().valuesStarting = false;
    lexer().afterEquals = false;
    vcal_lexer_end();
    lexer().token = static_cast<char *>(std::malloc(InitialTokenCapacity));
    lexer().tokenCapacity = lexer().token ? InitialTokenCapacity : 0;
    vcal_token_clear();
    lexer().line = 1;
}

bool isBlank(int c)
{
    return c == ' ' || c == '\t';
}

bool isAsciiLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Ends a name or an object name.
bool isNameDelimiter(int c)
{
    return c == '\t' || c == '\n' || c == ' ' || c == ';' || c == ':' || c == '=' || c == '\0' || c == EOF;
}

// Parameter values need not start with a letter ("ENCODING=8BIT"): any
// character that does not end a name and is no control character may.
bool isParameterValueStart(int c)
{
    return c >= 0x20 && c != 0x7F && !isNameDelimiter(c);
}

// Ends a parameter value, which may hold blanks ("STATUS=NEEDS ACTION").
bool endsParameterValue(int c)
{
    return c == EOF || c == ';' || c == ':' || c == '=' || c == 0x7F || (c < 0x20 && c != '\t');
}

// A parameter value up to the next separator or line end, without the
// blanks at its end.
char *readParameterValue()
{
    vcal_token_clear();
    while (!endsParameterValue(vcal_lexer_peek())) {
        vcal_token_append(vcal_lexer_get());
    }
    char *text = vcal_token_copy();
    if (text) {
        std::size_t length = std::strlen(text);
        while (length > 0 && isBlank(static_cast<unsigned char>(text[length - 1]))) {
            text[--length] = '\0';
        }
    }
    return text;
}

int objectToken(const char *name, bool begin)
{
    if (strtab_equal(name, "vcard")) {
        return begin ? VCalTokenBeginVCard : VCalTokenEndVCard;
    }
    if (strtab_equal(name, "vcalendar")) {
        return begin ? VCalTokenBeginVCal : VCalTokenEndVCal;
    }
    if (strtab_equal(name, "vevent")) {
        return begin ? VCalTokenBeginVEvent : VCalTokenEndVEvent;
    }
    if (strtab_equal(name, "vtodo")) {
        return begin ? VCalTokenBeginVTodo : VCalTokenEndVTodo;
    }
    return VCalEndOfInput;
}

void putBackText(const char *text, int length)
{
    while (length > 0) {
        vcal_lexer_put_back(static_cast<unsigned char>(text[--length]));
    }
}

// Outside values: names and separators.
int lexNormal(char **text)
{
    const bool parameterValue = lexer().afterEquals;
    lexer().afterEquals = false;
    for (;;) {
        const int c = vcal_lexer_get();
        if (isBlank(c)) {
            continue;
        }
        if (c == '\n') {
            vcal_lexer_count_line();
            continue;
        }
        switch (c) {
        case EOF:
            return VCalEndOfInput;
        case '=':
            lexer().afterEquals = true;
            return VCalTokenEq;
        case ';':
            return VCalTokenSemicolon;
        case ':':
            return VCalTokenColon;
        default:
            break;
        }
        vcal_lexer_put_back(c);
        if (parameterValue && isParameterValueStart(c)) {
            *text = readParameterValue();
            return VCalTokenId;
        }
        if (!isAsciiLetter(c)) {
            return VCalEndOfInput;
        }
        vcal_token_clear();
        while (!isNameDelimiter(vcal_lexer_peek())) {
            vcal_token_append(vcal_lexer_get());
        }
        if (strtab_equal(vcal_token_text(), "begin") || strtab_equal(vcal_token_text(), "end")) {
            return vcal_match_begin_end(text);
        }
        *text = vcal_token_copy();
        return VCalTokenId;
    }
}

// Whether this is the first token of a property's values, just after its
// colon.
bool valuesStarting()
{
    const bool starting = lexer().valuesStarting;
    lexer().valuesStarting = false;
    return starting;
}

// With c, a line end or NUL, right after a property's colon: whether the
// value goes on after it. Base64 and quoted-printable data may begin on the
// next line, so every line end there is skipped; a plain value goes on only
// on a folded line, so that an empty value stays empty instead of taking the
// next line as its text.
bool valueGoesOnAfterColon(int c)
{
    if (vcal_mode_below_top(VCalModeBase64) || vcal_mode_below_top(VCalModeQuotedPrintable)) {
        vcal_lexer_count_line();
        while (vcal_lexer_peek() == '\n' || vcal_lexer_peek() == '\0') {
            vcal_lexer_skip();
            vcal_lexer_count_line();
        }
        return true;
    }
    return c == '\n' && isBlank(vcal_lexer_peek());
}

// Passes over a UTF-8 byte order mark at the start of the input, as editors
// on Windows write it. No vCalendar text begins with the mark's first byte,
// so when the other two do not follow, that byte is put back to fail the
// parse where it stands.
void skipByteOrderMark()
{
    const int first = readRaw();
    if (first == 0xEF && readRaw() == 0xBB && readRaw() == 0xBF) {
        return;
    }
    if (first != EOF) {
        lexer().rawAhead = first;
        lexer().hasRawAhead = true;
    }
}

} // namespace

void vcal_lexer_begin_memory(const char *data, std::size_t length)
{
    beginLexer();
    lexer().stream = nullptr;
    lexer().data = reinterpret_cast<const unsigned char *>(data);
    lexer().length = data ? length : 0;
    lexer().position = 0;
    skipByteOrderMark();
}

void vcal_lexer_begin_stream(std::FILE *stream)
{
    beginLexer();
    lexer().stream = stream;
    lexer().data = nullptr;
    lexer().length = 0;
    lexer().position = 0;
    skipByteOrderMark();
}

void vcal_lexer_end()
{
    std::free(lexer().token);
    lexer().token = nullptr;
    lexer().tokenLength = 0;
    lexer().tokenCapacity = 0;
    lexer().stream = nullptr;
    lexer().data = nullptr;
    lexer().length = 0;
    lexer().hasRawAhead = false;
    lexer().count = 0;
}

int vcal_lexer_peek()
{
    if (lexer().count == 0) {
        lexer().ring[lexer().readIndex] = readCharacter();
        lexer().count = 1;
    }
    return lexer().ring[lexer().readIndex];
}

void vcal_lexer_skip()
{
    if (lexer().count > 0 && lexer().ring[lexer().readIndex] != EOF) {
        lexer().readIndex = (lexer().readIndex + 1) % VCalLookAheadSize;
        --lexer().count;
    }
}

int vcal_lexer_get()
{
    const int c = vcal_lexer_peek();
    vcal_lexer_skip();
    return c;
}

void vcal_lexer_put_back(int c)
{
    // The lexer never puts back more than an object name and its colon, far
    // less than the ring holds; a full ring keeps what it has.
    if (lexer().count >= VCalLookAheadSize) {
        return;
    }
    lexer().readIndex = (lexer().readIndex + VCalLookAheadSize - 1) % VCalLookAheadSize;
    lexer().ring[lexer().readIndex] = c;
    ++lexer().count;
}

void vcal_lexer_skip_blanks()
{
    while (isBlank(vcal_lexer_peek())) {
        vcal_lexer_skip();
    }
}

void vcal_lexer_count_line()
{
    ++lexer().line;
}

int vcal_line_number()
{
    return lexer().line;
}

void vcal_token_clear()
{
    lexer().tokenLength = 0;
    if (lexer().token) {
        lexer().token[0] = '\0';
    }
}

void vcal_token_append(int c)
{
    if (lexer().tokenLength + 1 >= lexer().tokenCapacity) {
        // Doubles the buffer; when memory runs out the text is cut here.
        const std::size_t capacity = lexer().tokenCapacity * 2;
        char *grown
            = capacity > lexer().tokenCapacity ? static_cast<char *>(std::realloc(lexer().token, capacity)) : nullptr;
        if (!grown) {
            return;
        }
        lexer().token = grown;
        lexer().tokenCapacity = capacity;
    }
    lexer().token[lexer().tokenLength++] = char(c);
    lexer().token[lexer().tokenLength] = '\0';
}

char *vcal_token_copy()
{
    return vobj_dup_string(vcal_token_text(), lexer().tokenLength);
}

const char *vcal_token_text()
{
    return lexer().token ? lexer().token : "";
}

void vcal_push_mode(int mode)
{
    if (lexer().modeTop >= VCalModeStackSize - 1) {
        vcal_report_error("lexical context stack overflow");
        return;
    }
    lexer().modes[++lexer().modeTop] = mode;
    lexer().valuesStarting = mode == VCalModeValues;
}

void vcal_pop_mode()
{
    if (lexer().modeTop > 0) {
        --lexer().modeTop;
    }
}

void vcal_pop_encoding_modes()
{
    while (vcal_top_mode() == VCalModeBase64 || vcal_top_mode() == VCalModeQuotedPrintable) {
        vcal_pop_mode();
    }
}

int vcal_top_mode()
{
    return lexer().modes[lexer().modeTop];
}

bool vcal_mode_below_top(int mode)
{
    for (int slot = 0; slot < lexer().modeTop; ++slot) {
        if (lexer().modes[slot] == mode) {
            return true;
        }
    }
    return false;
}

int vcal_match_begin_end(char **text)
{
    const bool begin = strtab_equal(vcal_token_text(), "begin");
    vcal_lexer_skip_blanks();
    if (vcal_lexer_peek() != ':') {
        *text = vcal_token_copy();
        return VCalTokenId;
    }
    vcal_lexer_skip();
    vcal_lexer_skip_blanks();
    char name[VCalMaxObjectName + 1];
    int length = 0;
    while (!isNameDelimiter(vcal_lexer_peek())) {
        if (length == VCalMaxObjectName) {
            putBackText(name, length);
            return VCalEndOfInput;
        }
        name[length++] = char(vcal_lexer_get());
    }
    name[length] = '\0';
    if (const int token = objectToken(name, begin)) {
        return token;
    }
    putBackText(name, length);
    vcal_lexer_put_back(':');
    *text = vcal_token_copy();
    return VCalTokenId;
}

int vcal_lex(char **text)
{
    *text = nullptr;
    if (vcal_top_mode() != VCalModeValues) {
        return lexNormal(text);
    }
    const bool starting = valuesStarting();
    const int c = vcal_lexer_get();
    switch (c) {
    case ';':
        vcal_lexer_put_back(c);
        vcal_fold_after_separator();
        vcal_lexer_skip();
        return VCalTokenSemicolon;
    case '\n':
    case '\0':
        if (starting && valueGoesOnAfterColon(c)) {
            return vcal_lex(text);
        }
        vcal_lexer_count_line();
        while (vcal_lexer_peek() == '\n' || vcal_lexer_peek() == '\0') {
            vcal_lexer_skip();
            vcal_lexer_count_line();
        }
        return VCalTokenLineSep;
    case EOF:
        return VCalEndOfInput;
    default:
        vcal_lexer_put_back(c);
        return vcal_lex_value(text);
    }
}

} // namespace Tempora
