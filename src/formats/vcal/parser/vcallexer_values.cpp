#include "formats/vcal/parser/vcallexer_p.h"

#include "formats/vcal/parser/vcalparser_p.h"
#include "formats/vcal/parser/vobject_p.h"

#include <cstdint>
#include <cstdlib>

namespace Tempora {

namespace {

constexpr std::size_t InitialBase64Capacity = 1024;

bool isBlank(int c)
{
    return c == ' ' || c == '\t';
}

// The value of a base64 symbol, -1 for any other character; "=" is 0.
int base64Value(int c)
{
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    switch (c) {
    case '+':
        return 62;
    case '/':
        return 63;
    case '=':
        return 0;
    default:
        return -1;
    }
}

// The value of a hexadecimal digit (upper-case letters only), -1 otherwise.
int hexValue(int c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Decoded base64 bytes, in a buffer that grows fourfold when a group does
// not fit. Once it cannot grow, further bytes are dropped.
struct Base64Bytes
{
    unsigned char *data = nullptr;
    std::size_t length = 0;
    std::size_t capacity = 0;
    bool full = false;

    ~Base64Bytes() { std::free(data); }

    void append(const unsigned char *bytes, std::size_t count)
    {
        if (full || count == 0) {
            return;
        }
        if (length + count > capacity && !grow()) {
            full = true;
            vcal_report_error("out of memory while processing BASE64 data\n");
            return;
        }
        for (std::size_t index = 0; index < count; ++index) {
            data[length++] = bytes[index];
        }
    }

    bool grow()
    {
        const std::size_t wanted = capacity == 0 ? InitialBase64Capacity : capacity * 4;
        if (wanted / 4 < capacity) {
            return false;
        }
        auto *grown = static_cast<unsigned char *>(std::realloc(data, wanted));
        if (!grown) {
            return false;
        }
        data = grown;
        capacity = wanted;
        return true;
    }
};

// Skips the rest of broken base64 data: up to and including the next line
// feed that another line feed follows, or to the end of input.
void skipBrokenBase64()
{
    for (;;) {
        const int c = vcal_lexer_get();
        if (c == EOF) {
            return;
        }
        if (c == '\n') {
            vcal_lexer_count_line();
            if (vcal_lexer_peek() == '\n') {
                return;
            }
        }
    }
}

// Base64 data up to a blank line; the bytes become the current property's
// value with their size. Data with a character outside the alphabet is
// dropped whole, as is data that the input ends in.
int lexBase64(char **text)
{
    *text = nullptr;
    Base64Bytes bytes;
    std::uint32_t group = 0;
    int symbols = 0;
    int padding = 0;
    for (;;) {
        const int c = vcal_lexer_get();
        if (isBlank(c)) {
            continue;
        }
        if (c == '\n') {
            vcal_lexer_count_line();
            if (vcal_lexer_peek() == '\n') {
                break;
            }
            continue;
        }
        const int value = base64Value(c);
        if (value < 0) {
            if (c != EOF) {
                skipBrokenBase64();
            }
            return VCalTokenString;
        }
        padding += c == '=' ? 1 : 0;
        group = (group << 6) | std::uint32_t(value);
        if (++symbols == 4) {
            const unsigned char decoded[3] = { static_cast<unsigned char>(group >> 16),
                static_cast<unsigned char>(group >> 8), static_cast<unsigned char>(group) };
            bytes.append(decoded, std::size_t(padding < 3 ? 3 - padding : 0));
            group = 0;
            symbols = 0;
        }
    }
    if (bytes.length > 0) {
        vobj_set_sized_value(vcal_current_property(), reinterpret_cast<const char *>(bytes.data), bytes.length);
    }
    return VCalTokenString;
}

// A quoted-printable value up to the line end (";" is an ordinary
// character): "=" with two hexadecimal digits is that byte, "=" at a line
// end joins the next line, "=" with one digit stays as it is. An "=" before
// any other character ends the value there; that character is dropped and
// the "=" starts the next value.
int lexQuotedPrintable(char **text)
{
    vcal_token_clear();
    for (;;) {
        const int c = vcal_lexer_get();
        if (c == EOF) {
            break;
        }
        if (c == '\n') {
            vcal_lexer_put_back(c);
            break;
        }
        if (c != '=') {
            vcal_token_append(c);
            continue;
        }
        const int first = vcal_lexer_get();
        if (first == '\n') {
            vcal_lexer_count_line();
            continue;
        }
        if (first == EOF) {
            break;
        }
        const int high = hexValue(first);
        if (high < 0) {
            vcal_lexer_put_back('=');
            break;
        }
        const int second = vcal_lexer_get();
        const int low = hexValue(second);
        if (low >= 0) {
            vcal_token_append(high * 16 + low);
            continue;
        }
        vcal_token_append('=');
        if (second != EOF) {
            vcal_lexer_put_back(second);
        }
        vcal_lexer_put_back(first);
    }
    *text = vcal_token_copy();
    return VCalTokenString;
}

// A plain value up to ";" or the line end; a line end followed by a blank
// is a folded line and reads as one space. The input ending inside the
// value drops it.
int lexPlainValue(char **text)
{
    vcal_lexer_skip_blanks();
    vcal_token_clear();
    for (;;) {
        const int c = vcal_lexer_get();
        if (c == EOF) {
            return VCalEndOfInput;
        }
        if (c == '\n') {
            if (isBlank(vcal_lexer_peek())) {
                vcal_lexer_skip();
                vcal_token_append(' ');
                continue;
            }
            vcal_lexer_put_back(c);
            break;
        }
        if (c == ';') {
            vcal_lexer_put_back(c);
            vcal_fold_after_separator();
            break;
        }
        vcal_token_append(c);
    }
    *text = vcal_token_copy();
    return VCalTokenString;
}

} // namespace

void vcal_fold_after_separator()
{
    vcal_lexer_skip(); // the ";"
    vcal_lexer_skip_blanks();
    if (vcal_lexer_peek() == '\n') {
        vcal_lexer_skip();
        if (isBlank(vcal_lexer_peek())) {
            vcal_lexer_skip_blanks();
        } else {
            vcal_lexer_put_back('\n');
        }
    }
    vcal_lexer_put_back(';');
}

int vcal_lex_value(char **text)
{
    *text = nullptr;
    if (vcal_mode_below_top(VCalModeBase64)) {
        return lexBase64(text);
    }
    if (vcal_mode_below_top(VCalModeQuotedPrintable)) {
        return lexQuotedPrintable(text);
    }
    return lexPlainValue(text);
}

} // namespace Tempora
