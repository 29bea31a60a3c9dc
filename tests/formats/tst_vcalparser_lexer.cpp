/*
 * Feeds short byte strings to the vCalendar lexer and compares the tokens, their texts and the
 * line numbers with expected lists written as readable names. The table-driven tests go through
 * one helper that begins a memory input, pushes the lexer modes, reads up to the end of input and
 * ends the lexer again. The lexer is used through free functions without a handle, so its state is
 * shared: modes must be pushed after the begin call, which resets them. Reported errors land in a
 * file-level list that is emptied before each test run.
 */
#include "formats/vcal/parser/strtab_p.h"
#include "formats/vcal/parser/vcallexer_p.h"
#include "formats/vcal/parser/vcalparser_p.h"

#include <QTest>

#include <cstdio>
#include <cstdlib>

using namespace Tempora;

// Lets a mode list be a column type of the test tables, since addColumn and QFETCH store values
// through Qt's meta-type system.
Q_DECLARE_METATYPE(QVector<int>)

namespace {

// At file level because the error handler is a plain function that gets only the message.
QByteArrayList errors;

// The append copies the characters, so the message need not outlive the call.
void recordError(const char *message)
{
    errors.append(message);
}

// The table is indexed by distance from VCalTokenEq, so it must follow the order of the token enum
// without gaps. A token added to the enum but not here would shift the names after it. Numbers
// outside the range come back as "?" and the number, which keeps them visible in a failed
// comparison.
QByteArray tokenName(int token)
{
    static const char *const names[]
        = { "EQ", "COLON", "DOT", "SEMICOLON", "SPACE", "HTAB", "LINESEP", "NEWLINE", "BEGIN_VCARD", "END_VCARD",
              "BEGIN_VCAL", "END_VCAL", "BEGIN_VEVENT", "END_VEVENT", "BEGIN_VTODO", "END_VTODO", "ID", "STRING" };
    if (token == VCalEndOfInput) {
        return "END";
    }
    if (token >= VCalTokenEq && token <= VCalTokenString) {
        return names[token - VCalTokenEq];
    }
    return "?" + QByteArray::number(token);
}

// Every token up to the end of input (at most 50), as NAME or NAME(text),
// read with the given modes pushed first.
QByteArrayList lexAll(const QVector<int> &modes, QByteArrayList *lines = nullptr)
{
    // The last mode in the list ends up on top of the stack.
    for (int mode : modes) {
        vcal_push_mode(mode);
    }
    QByteArrayList tokens;
    // The bound keeps a lexer that never reports the end of input from hanging the test.
    for (int count = 0; count < 50; ++count) {
        char *text = nullptr;
        const int token = vcal_lex(&text);
        QByteArray description = tokenName(token);
        // A null text gives the bare name and an empty text gives "NAME()", so the expected lists
        // tell "STRING" from "STRING()".
        if (text) {
            description += '(' + QByteArray(text) + ')';
        }
        // The caller owns the text. It was copied into the description above, and free accepts the
        // null of tokens without text.
        std::free(text);
        tokens.append(description);
        // Read after the token, so this is the line the lexer has reached, which can be past the
        // line where the token began.
        if (lines) {
            lines->append(QByteArray::number(vcal_line_number()));
        }
        if (token == VCalEndOfInput) {
            break;
        }
    }
    return tokens;
}

// The size is passed along so that NUL bytes inside the input reach the lexer. The input stays
// alive until the lexer is ended.
QByteArrayList lexMemory(const QByteArray &input, const QVector<int> &modes, QByteArrayList *lines = nullptr)
{
    vcal_lexer_begin_memory(input.constData(), std::size_t(input.size()));
    const QByteArrayList tokens = lexAll(modes, lines);
    vcal_lexer_end();
    return tokens;
}

// Pushes nothing, which leaves the normal mode set by the begin call.
const QVector<int> normal;
const QVector<int> values { VCalModeValues };
// The encoding goes in first so that it lies directly beneath the values mode.
const QVector<int> quotedPrintable { VCalModeQuotedPrintable, VCalModeValues };
const QVector<int> base64 { VCalModeBase64, VCalModeValues };

} // namespace

// Qt Test finds the slots by name: init and cleanup run around every data row, and a slot ending
// in _data fills the table for the test of the same name.
class VCalLexerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void tokens_data();
    void tokens();
    void lineEnds_data();
    void lineEnds();
    void stream();
    void endOfInputStays();
    void longTexts();
    void objectNameLimit();
    void modeStack();
};

void VCalLexerTest::init()
{
    errors.clear();
    vcal_set_error_handler(recordError);
}

// Also runs after a failed comparison has left the test function early, so the handler does not
// stay installed.
void VCalLexerTest::cleanup()
{
    vcal_set_error_handler(nullptr);
    strtab_clear();
}

void VCalLexerTest::tokens_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QVector<int>>("modes");
    QTest::addColumn<QByteArrayList>("tokens");

    // Outside values: names and separators.
    QTest::newRow("separators") << QByteArray("X-FOO;TYPE=a:") << normal
                                << QByteArrayList { "ID(X-FOO)", "SEMICOLON", "ID(TYPE)", "EQ", "ID(a)", "COLON",
                                       "END" };
    QTest::newRow("blanks and lines") << QByteArray("  A \n\tB\n") << normal
                                      << QByteArrayList { "ID(A)", "ID(B)", "END" };
    // Dots inside a name belong to it and give no DOT tokens.
    QTest::newRow("dotted name") << QByteArray("A.B.TEL:") << normal
                                 << QByteArrayList { "ID(A.B.TEL)", "COLON", "END" };
    // A hex escape takes every hex digit that follows, so the character after \x80 must not be one
    // of 0-9 or a-f; "z" is not.
    QTest::newRow("high bytes in a name")
        << QByteArray("A\xFF\x80z=") << normal << QByteArrayList { "ID(A\xFF\x80z)", "EQ", "END" };
    // A name cannot start with a digit here, and the rest of the input is given up. Directly after
    // "=" a digit is fine, as "X=1" below shows.
    QTest::newRow("digit ends the input") << QByteArray("1ABC:x") << normal << QByteArrayList { "END" };
    QTest::newRow("high byte ends the input") << QByteArray("\xFF:x") << normal << QByteArrayList { "END" };
    // The explicit size 3 is needed, as the constructor would otherwise stop at the NUL.
    QTest::newRow("NUL ends the input") << QByteArray("A\0B", 3) << normal << QByteArrayList { "ID(A)", "END" };
    QTest::newRow("begin vcalendar lower case")
        << QByteArray("begin:vcalendar\n") << normal << QByteArrayList { "BEGIN_VCAL", "END" };
    QTest::newRow("objects") << QByteArray("BEGIN : VEVENT\nEnd:vEvent BEGIN:VTODO END:VTODO BEGIN:VCARD\n"
                                           "END:VCARD END:VCALENDAR")
                             << normal
                             << QByteArrayList { "BEGIN_VEVENT", "END_VEVENT", "BEGIN_VTODO", "END_VTODO",
                                    "BEGIN_VCARD", "END_VCARD", "END_VCAL", "END" };
    // With an object name it does not know, the lexer falls back to separate tokens and loses
    // nothing.
    QTest::newRow("unknown object") << QByteArray("BEGIN:VJOURNAL\n") << normal
                                    << QByteArrayList { "ID(BEGIN)", "COLON", "ID(VJOURNAL)", "END" };
    QTest::newRow("begin as a name") << QByteArray("Begin;X=1") << normal
                                     << QByteArrayList { "ID(Begin)", "SEMICOLON", "ID(X)", "EQ", "ID(1)", "END" };
    // After "=" a parameter value may start with any printable character
    // and hold blanks; blanks at its end are dropped.
    QTest::newRow("parameter values") << QByteArray("X;ENCODING=8BIT;CHARSET=-x;P=\xE9t;STATUS= NEEDS  ACTION \t:")
                                      << normal
                                      << QByteArrayList { "ID(X)", "SEMICOLON", "ID(ENCODING)", "EQ", "ID(8BIT)",
                                             "SEMICOLON", "ID(CHARSET)", "EQ", "ID(-x)", "SEMICOLON", "ID(P)", "EQ",
                                             "ID(\xE9t)", "SEMICOLON", "ID(STATUS)", "EQ", "ID(NEEDS  ACTION)", "COLON",
                                             "END" };
    QTest::newRow("parameter value at a line end")
        << QByteArray("P=a b\nQ") << normal << QByteArrayList { "ID(P)", "EQ", "ID(a b)", "ID(Q)", "END" };
    QTest::newRow("control after equals") << QByteArray("P=\x01") << normal << QByteArrayList { "ID(P)", "EQ", "END" };
    QTest::newRow("end without object") << QByteArray("END:\n") << normal
                                        << QByteArrayList { "ID(END)", "COLON", "END" };

    // Plain values.
    QTest::newRow("values") << QByteArray("abc;def\n") << values
                            << QByteArrayList { "STRING(abc)", "SEMICOLON", "STRING(def)", "LINESEP", "END" };
    // Blanks before a value are skipped but those after it are kept, unlike in parameter values.
    QTest::newRow("value blanks") << QByteArray("  a b  ;  c\n") << values
                                  << QByteArrayList { "STRING(a b  )", "SEMICOLON", "STRING(c)", "LINESEP", "END" };
    QTest::newRow("folded with space") << QByteArray("abc\n def\n") << values
                                       << QByteArrayList { "STRING(abc def)", "LINESEP", "END" };
    // The line break goes and both blanks stay, the tab turned into a space, hence two spaces in
    // the result.
    QTest::newRow("folded with tab") << QByteArray("abc\n\t def\n") << values
                                     << QByteArrayList { "STRING(abc  def)", "LINESEP", "END" };
    QTest::newRow("fold after separator") << QByteArray("a; \n  b\n") << values
                                          << QByteArrayList { "STRING(a)", "SEMICOLON", "STRING(b)", "LINESEP", "END" };
    // X is not indented, so it is no continuation. It also lacks a line end and therefore gives no
    // STRING.
    QTest::newRow("separator ends the line")
        << QByteArray("a;  \nX") << values << QByteArrayList { "STRING(a)", "SEMICOLON", "LINESEP", "END" };
    // Empty values give no STRING, so the reader has to infer them from neighbouring separators.
    QTest::newRow("empty values") << QByteArray(";;\n") << values
                                  << QByteArrayList { "SEMICOLON", "SEMICOLON", "LINESEP", "END" };
    QTest::newRow("colons in a value") << QByteArray("http://x:80/\n") << values
                                       << QByteArrayList { "STRING(http://x:80/)", "LINESEP", "END" };
    QTest::newRow("line ends run together") << QByteArray("a\n\n\nb\n") << values
                                            << QByteArrayList { "STRING(a)", "LINESEP", "STRING(b)", "LINESEP", "END" };
    // A plain value is only returned once its line ends; quoted-printable text is returned even
    // without that.
    QTest::newRow("input ends in a value") << QByteArray("abc") << values << QByteArrayList { "END" };
    QTest::newRow("NUL ends a line") << QByteArray("a\n\0b\n", 5) << values
                                     << QByteArrayList { "STRING(a)", "LINESEP", "STRING(b)", "LINESEP", "END" };
    // An empty value stays empty; only a folded line goes on after the colon.
    QTest::newRow("empty value") << QByteArray("\nNEXT:x\n") << values
                                 << QByteArrayList { "LINESEP", "STRING(NEXT:x)", "LINESEP", "END" };
    QTest::newRow("value on a folded line")
        << QByteArray("\n  folded\n") << values << QByteArrayList { "STRING(folded)", "LINESEP", "END" };

    // Quoted-printable values.
    QTest::newRow("qp escapes and soft break")
        << QByteArray("a=3Db=\nc\n") << quotedPrintable << QByteArrayList { "STRING(a=bc)", "LINESEP", "END" };
    QTest::newRow("qp one digit") << QByteArray("=4x\n") << quotedPrintable
                                  << QByteArrayList { "STRING(=4x)", "LINESEP", "END" };
    // Only upper-case hex digits count, so "=3d" stays as text while "=3D" becomes "=".
    QTest::newRow("qp lower-case digit") << QByteArray("=3d\n") << quotedPrintable
                                         << QByteArrayList { "STRING(=3d)", "LINESEP", "END" };
    // "=4" is no full escape and stays; the second "=" then starts a new one, and 0x41 is "A".
    QTest::newRow("qp digit then escape")
        << QByteArray("=4=41\n") << quotedPrintable << QByteArrayList { "STRING(=4A)", "LINESEP", "END" };
    // "G" is neither a hex digit nor a line end. The text so far is returned, empty strings
    // follow, and "Gc" never appears.
    QTest::newRow("qp bad escape") << QByteArray("ab=Gc\n") << quotedPrintable
                                   << QByteArrayList { "STRING(ab)", "STRING()", "STRING()", "END" };
    QTest::newRow("qp keeps separators and blanks")
        << QByteArray(" a;b \n") << quotedPrintable << QByteArrayList { "STRING( a;b )", "LINESEP", "END" };
    QTest::newRow("qp at the end of input")
        << QByteArray("abc") << quotedPrintable << QByteArrayList { "STRING(abc)", "END" };
    QTest::newRow("qp equals at the end")
        << QByteArray("abc=") << quotedPrintable << QByteArrayList { "STRING(abc)", "END" };
    QTest::newRow("qp digit at the end") << QByteArray("a=4") << quotedPrintable
                                         << QByteArrayList { "STRING(a=4)", "END" };
    // The escaped and the raw byte must give the same result. As a signed char, 0xFF is -1, the
    // usual value of EOF, so this row shows that the two are kept apart.
    QTest::newRow("qp high bytes") << QByteArray("=FF\xFF\n") << quotedPrintable
                                   << QByteArrayList { "STRING(\xFF\xFF)", "LINESEP", "END" };
    // Empty lines before the data are skipped here, whereas in plain values a leading line end
    // gives LINESEP.
    QTest::newRow("qp data on the next line")
        << QByteArray("\n\nabc\n") << quotedPrintable << QByteArrayList { "STRING(abc)", "LINESEP", "END" };

    // Base64 data carries no text: it goes to the current property.
    QTest::newRow("base64") << QByteArray("QUJD\n REVG\n\n") << base64 << QByteArrayList { "STRING", "LINESEP", "END" };
    // Bad data still gives the same two tokens, so the parser's view of the line structure does
    // not change.
    QTest::newRow("base64 broken") << QByteArray("QU*JD\nREVG\n\n") << base64
                                   << QByteArrayList { "STRING", "LINESEP", "END" };
    QTest::newRow("base64 at the end of input") << QByteArray("QUJD") << base64 << QByteArrayList { "STRING", "END" };
}

// The second comparison requires that no row reports an error, the broken inputs included.
void VCalLexerTest::tokens()
{
    QFETCH(QByteArray, input);
    QFETCH(QVector<int>, modes);
    QFETCH(QByteArrayList, tokens);

    QCOMPARE(lexMemory(input, modes), tokens);
    QCOMPARE(errors, QByteArrayList());
}

// The lines column runs parallel to the tokens, with an entry for END as well.
void VCalLexerTest::lineEnds_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QVector<int>>("modes");
    QTest::addColumn<QByteArrayList>("tokens");
    QTest::addColumn<QByteArrayList>("lines");

    // CR LF, LF CR, a lone CR and a lone LF each end one line.
    QTest::newRow("names") << QByteArray("A\r\nB\n\rC\rD\nE\r\n\r\nF") << normal
                           << QByteArrayList { "ID(A)", "ID(B)", "ID(C)", "ID(D)", "ID(E)", "ID(F)", "END" }
                           << QByteArrayList { "1", "2", "3", "4", "5", "7", "7" };
    // "\r\r" is two line ends but one LINESEP, so the number jumps from 2 to 4. "\n\r\n\r" is two
    // LF CR pairs and takes it from 4 to 6.
    QTest::newRow("values") << QByteArray("a\r\nb\r\rc\n\r\n\rd\r\n") << values
                            << QByteArrayList { "STRING(a)", "LINESEP", "STRING(b)", "LINESEP", "STRING(c)", "LINESEP",
                                   "STRING(d)", "LINESEP", "END" }
                            << QByteArrayList { "1", "2", "2", "4", "4", "6", "6", "7", "7" };
    QTest::newRow("folding counts no line")
        << QByteArray("a\r\n b\r\nc") << values << QByteArrayList { "STRING(a b)", "LINESEP", "END" }
        << QByteArrayList { "1", "2", "2" };
    QTest::newRow("qp soft break") << QByteArray("a=\r\nb\r\n") << quotedPrintable
                                   << QByteArrayList { "STRING(ab)", "LINESEP", "END" }
                                   << QByteArrayList { "2", "3", "3" };
    // The data token takes in the line ends of both data lines, giving 3, and the blank line then
    // gives LINESEP.
    QTest::newRow("base64 lines") << QByteArray("QUJD\r\nQUJD\r\n\r\n") << base64
                                  << QByteArrayList { "STRING", "LINESEP", "END" } << QByteArrayList { "3", "4", "4" };
    QTest::newRow("base64 skipped lines")
        << QByteArray("QU*\r\nQUJD\r\n\r\n") << base64 << QByteArrayList { "STRING", "LINESEP", "END" }
        << QByteArrayList { "3", "4", "4" };
}

void VCalLexerTest::lineEnds()
{
    QFETCH(QByteArray, input);
    QFETCH(QVector<int>, modes);
    QFETCH(QByteArrayList, tokens);
    QFETCH(QByteArrayList, lines);

    QByteArrayList seen;
    QCOMPARE(lexMemory(input, modes, &seen), tokens);
    QCOMPARE(seen, lines);
}

void VCalLexerTest::stream()
{
    std::FILE *file = std::tmpfile();
    QVERIFY(file);
    const QByteArray input("skip-me BEGIN:VEVENT\r\nX;Y=z:");
    QCOMPARE(std::fwrite(input.constData(), 1, std::size_t(input.size()), file), std::size_t(input.size()));
    // Skips the 8 bytes of "skip-me " to show that reading starts at the current position. C also
    // requires a repositioning call between writing and reading the same stream.
    std::fseek(file, 8, SEEK_SET);
    vcal_lexer_begin_stream(file);
    // The extra parentheses keep the commas inside the braces from splitting the macro arguments.
    QCOMPARE(lexAll(normal),
        (QByteArrayList { "BEGIN_VEVENT", "ID(X)", "SEMICOLON", "ID(Y)", "EQ", "ID(z)", "COLON", "END" }));
    QCOMPARE(vcal_line_number(), 2);
    vcal_lexer_end();
    // The test closes the file itself, after the lexer has ended.
    std::fclose(file);
}

void VCalLexerTest::endOfInputStays()
{
    vcal_lexer_begin_memory("A", 1);
    char *text = nullptr;
    QCOMPARE(vcal_lex(&text), int(VCalTokenId));
    std::free(text);
    for (int count = 0; count < 3; ++count) {
        QCOMPARE(vcal_lex(&text), int(VCalEndOfInput));
        // Before the first pass the pointer still holds the freed text, so null here shows that
        // the lexer resets it.
        QCOMPARE(text, nullptr);
    }
    // Changing the mode does not bring a finished input back to life.
    vcal_push_mode(VCalModeValues);
    QCOMPARE(vcal_lex(&text), int(VCalEndOfInput));
    vcal_lexer_end();
    // Nothing set up: the end of input at once.
    QCOMPARE(vcal_lex(&text), int(VCalEndOfInput));
    // A null pointer counts as empty input, whatever the length says.
    vcal_lexer_begin_memory(nullptr, 10);
    QCOMPARE(vcal_lex(&text), int(VCalEndOfInput));
    vcal_lexer_end();
}

void VCalLexerTest::longTexts()
{
    // The token buffer grows as far as the text needs.
    const QByteArray name(100000, 'N');
    // Both lengths in this test exceed 65535, so a 16-bit size would not be enough.
    QCOMPARE(lexMemory(name + ":", normal), (QByteArrayList { "ID(" + name + ')', "COLON", "END" }));
    const QByteArray value(70000, 'v');
    QCOMPARE(lexMemory(value + "\n", values), (QByteArrayList { "STRING(" + value + ')', "LINESEP", "END" }));
    QCOMPARE(lexMemory(value + "\n", quotedPrintable), (QByteArrayList { "STRING(" + value + ')', "LINESEP", "END" }));
}

void VCalLexerTest::objectNameLimit()
{
    // A name of exactly the limit is still read, and being unknown it comes back as separate
    // tokens.
    const QByteArray longest(VCalMaxObjectName, 'X');
    QCOMPARE(lexMemory("BEGIN:" + longest + "\n", normal),
        (QByteArrayList { "ID(BEGIN)", "COLON", "ID(" + longest + ')', "END" }));
    // One letter more gives the end of input, with the name left unread.
    const QByteArray tooLong = "BEGIN:" + longest + "Y";
    // Lexed by hand, because lexAll would stop at the first END and miss the name that follows.
    vcal_lexer_begin_memory(tooLong.constData(), std::size_t(tooLong.size()));
    char *text = nullptr;
    QCOMPARE(vcal_lex(&text), int(VCalEndOfInput));
    QCOMPARE(text, nullptr);
    // This END is not final: "BEGIN:" is gone, but the next call continues with the whole name.
    QCOMPARE(vcal_lex(&text), int(VCalTokenId));
    QCOMPARE(QByteArray(text), longest + "Y");
    std::free(text);
    vcal_lexer_end();
}

void VCalLexerTest::modeStack()
{
    vcal_lexer_begin_memory("", 0);
    QCOMPARE(vcal_top_mode(), int(VCalModeNormal));
    vcal_pop_mode(); // slot 0 stays
    QCOMPARE(vcal_top_mode(), int(VCalModeNormal));
    // Slot 0 already holds the normal mode, so one push less than the stack size fills it without
    // an error.
    for (int count = 0; count < VCalModeStackSize - 1; ++count) {
        vcal_push_mode(VCalModeQuotedPrintable);
    }
    QCOMPARE(errors, QByteArrayList());
    // The push on a full stack is reported and dropped, leaving the top as it was.
    vcal_push_mode(VCalModeValues);
    QCOMPARE(errors, QByteArrayList { "lexical context stack overflow at line 1" });
    QCOMPARE(vcal_top_mode(), int(VCalModeQuotedPrintable));
    QVERIFY(vcal_mode_below_top(VCalModeQuotedPrintable));
    QVERIFY(!vcal_mode_below_top(VCalModeBase64));
    // One call removes the whole run of encoding modes, down to the normal mode.
    vcal_pop_encoding_modes();
    QCOMPARE(vcal_top_mode(), int(VCalModeNormal));
    vcal_push_mode(VCalModeEvent);
    vcal_push_mode(VCalModeBase64);
    // Only the encoding mode on top goes; the event mode beneath it stops the removal.
    vcal_pop_encoding_modes();
    QCOMPARE(vcal_top_mode(), int(VCalModeEvent));
    // A new input starts with the normal mode alone.
    vcal_lexer_begin_memory("", 0);
    QCOMPARE(vcal_top_mode(), int(VCalModeNormal));
    QVERIFY(!vcal_mode_below_top(VCalModeEvent));
    vcal_lexer_end();
}

// Runs under a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(VCalLexerTest)

#include "tst_vcalparser_lexer.moc"
