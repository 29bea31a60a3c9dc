/*
 * Runs the vCalendar parser directly on byte strings, streams and named files, and compares the
 * resulting object trees, written out as lines of text, with the expected ones. Error messages
 * reach a global list through a handler that is set before and removed after each run, so a test
 * can compare the exact messages and their line numbers. Further tests cover recovery from errors,
 * the limits of the stacks, the trace output, the release of shared names and the separation of
 * contexts. Trees belong to the caller and must be freed, or the name counts would not fall back
 * to zero.
 */
#include "formats/vcal/parser/strtab_p.h"
#include "formats/vcal/parser/vcalcontext_p.h"
#include "formats/vcal/parser/vcallexer_p.h"
#include "formats/vcal/parser/vcalparser_p.h"
#include "formats/vcal/parser/vobject_p.h"

#include "common/logcapture.h"
#include "common/vobjecttree.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <unistd.h>

using namespace Tempora;

namespace {

// The handler is a plain function without a data argument, so the messages have to be collected in
// a variable at file level. init() empties it before each run.
QByteArrayList errors;

// Appending makes a QByteArray with its own copy of the text, so the parser may reuse its buffer
// after the call.
void recordError(const char *message)
{
    errors.append(message);
}

// The trees of a parse of text, or "(failed)".
QByteArrayList parse(const QByteArray &text)
{
    // The tree is turned into text before it is freed, so callers have nothing to release. A
    // failed parse gives a null result, which is also passed to vobj_free_list() and must be
    // accepted there.
    VObject *result = vcal_parse_memory(text.constData(), std::size_t(text.size()));
    const QByteArrayList tree = result ? describeVObjectList(result) : QByteArrayList { "(failed)" };
    vobj_free_list(result);
    return tree;
}

QByteArray calendar(const QByteArray &body)
{
    return "BEGIN:VCALENDAR\nVERSION:1.0\n" + body + "END:VCALENDAR\n";
}

QByteArray eventText(const QByteArray &body)
{
    return calendar("BEGIN:VEVENT\n" + body + "END:VEVENT\n");
}

// The lines are indented below the event by four blanks. Parameters and fields bring two more of
// their own, as in "  ENCODING = BASE64", which puts them one level below their property.
QByteArrayList eventTree(const QByteArrayList &lines)
{
    QByteArrayList tree { "VCALENDAR", "  VERSION: 1.0", "  VEVENT" };
    for (const QByteArray &line : lines) {
        tree.append("    " + line);
    }
    return tree;
}

QByteArray repeated(const QByteArray &text, int count)
{
    QByteArray result;
    for (int index = 0; index < count; ++index) {
        result += text;
    }
    return result;
}

} // namespace

// The tables give a text with its tree or its messages. The functions after them handle state that
// outlives a single parse: handler, trace level, string table and context.
class VCalParserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void trees_data();
    void trees();
    void failures_data();
    void failures();
    void lineEndsCountOnce_data();
    void lineEndsCountOnce();
    void recoveryReportsOnce();
    void modeStackOverflow();
    void stackLimits_data();
    void stackLimits();
    void emptyObjectStack();
    void streams();
    void fileNames();
    void trace();
    void namesAreReleased();
    void contextsAreSeparate();
    void hostileInput_data();
    void hostileInput();
};

// Qt Test calls this before every row, so messages of one row can't reach the next. Tests that
// switch the handler off rely on it being set again here.
void VCalParserTest::init()
{
    errors.clear();
    vcal_set_error_handler(recordError);
}

void VCalParserTest::cleanup()
{
    // Removes the handler and empties the string table, so that names left behind by a failing
    // test do not spoil the counts in a later one.
    vcal_set_error_handler(nullptr);
    strtab_clear();
}

// In the expected trees "NAME: value" is a property, "NAME = value" a parameter, "#7" a number and
// "[41 42]" raw bytes. Two blanks of indentation mean one level down.
void VCalParserTest::trees_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArrayList>("tree");

    QTest::newRow("calendar") << QByteArray("BEGIN:VCALENDAR\r\nPRODID:-//x//EN\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\n"
                                            "DTSTART:19990101T100000\r\nSUMMARY:Meeting\r\nEND:VEVENT\r\n"
                                            "BEGIN:VTODO\r\nDUE:19990102T000000\r\nEND:VTODO\r\nEND:VCALENDAR\r\n")
                              << QByteArrayList { "VCALENDAR", "  PRODID: -//x//EN", "  VERSION: 1.0", "  VEVENT",
                                     "    DTSTART: 19990101T100000", "    SUMMARY: Meeting", "  VTODO",
                                     "    DUE: 19990102T000000" };
    QTest::newRow("empty calendar") << QByteArray("BEGIN:VCALENDAR\nEND:VCALENDAR\n") << QByteArrayList { "VCALENDAR" };
    QTest::newRow("empty event") << eventText("") << eventTree({});
    // A known object name gets its standard spelling, VCALENDAR, whatever the text uses. A name
    // the parser does not know, like x-a, keeps its own.
    QTest::newRow("lower-case begin") << QByteArray("begin:vcalendar\nx-a:1\nend:Vcalendar\n")
                                      << QByteArrayList { "VCALENDAR", "  x-a: 1" };
    // The final END line may lack its line end. A property line may not, as the row "last value
    // without line end" in failures_data() shows.
    QTest::newRow("last line without line end")
        << QByteArray("BEGIN:VCALENDAR\nX:1\nEND:VCALENDAR") << QByteArrayList { "VCALENDAR", "  X: 1" };
    QTest::newRow("two objects") << QByteArray("BEGIN:VCARD\nFN:A\nEND:VCARD\nBEGIN:VCALENDAR\nEND:VCALENDAR\n")
                                 << QByteArrayList { "VCARD", "  FN: A", "VCALENDAR" };
    QTest::newRow("empty vcard") << QByteArray("BEGIN:VCARD\nEND:VCARD\n") << QByteArrayList { "VCARD" };
    // The literal is split after \xBF because a hexadecimal escape takes all the hexadecimal
    // digits that follow, and the B and E of BEGIN are such digits.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF"
                                                   "BEGIN:VCALENDAR\nX:1\nEND:VCALENDAR\n")
                                     << QByteArrayList { "VCALENDAR", "  X: 1" };
    // Text after the last object that starts with a digit ends the input quietly. A name there is
    // an error instead; see "text after the object" in failures_data().
    QTest::newRow("input ends at a digit")
        << QByteArray("BEGIN:VCARD\nEND:VCARD\n123 garbage") << QByteArrayList { "VCARD" };
    QTest::newRow("folded value") << eventText("SUMMARY:abc\n def\nDESCRIPTION:x\n\ty\n")
                                  << eventTree({ "SUMMARY: abc def", "DESCRIPTION: x y" });
    QTest::newRow("values joined") << eventText("RESOURCES:a;b;c;d;e\n") << eventTree({ "RESOURCES: a;b;c;d;e" });
    // Empty values are left out when values are joined, at the end as well as in the middle:
    // "a;;b;" becomes "a;b".
    QTest::newRow("empty values joined") << eventText("X-Y:a;;b;\n") << eventTree({ "X-Y: a;b" });
    // An empty value still uses up its field. The third one is empty and adds no line, and "Dr."
    // goes to the fourth field, NPRE, and not to the third.
    QTest::newRow("fields") << eventText("N:Doe;John;;Dr.\n")
                            << eventTree({ "N", "  F: Doe", "  G: John", "  NPRE: Dr." });
    // ORG has five fields. The sixth and seventh values find none left and become the value of the
    // property itself, joined by a semicolon.
    QTest::newRow("values beyond the fields")
        << eventText("ORG:o;u1;u2;u3;u4;rest;more\n")
        << eventTree({ "ORG: rest;more", "  ORGNAME: o", "  OUN: u1", "  OUN2: u2", "  OUN3: u3", "  OUN4: u4" });
    QTest::newRow("alarm fields") << eventText("DALARM:19990101T090000;PT5M;2;Wake up\n")
                                  << eventTree({ "DALARM", "  RUNTIME: 19990101T090000", "  SNOOZETIME: PT5M",
                                         "  REPEATCOUNT: 2", "  DISPLAYSTRING: Wake up" });
    // Known words take their standard spelling, so status turns into STATUS and home into HOME,
    // while "type" and "confirmed" stay as written. RSVP without a value is a parameter with a
    // name alone.
    QTest::newRow("parameters") << eventText("ATTENDEE;ROLE=OWNER;status=confirmed;RSVP;type=home:a@b.c\n")
                                << eventTree({ "ATTENDEE: a@b.c", "  ROLE = OWNER", "  STATUS = confirmed", "  RSVP",
                                       "  type = HOME" });
    // =3D decodes to an equals sign, and the "=" at the end of the line joins "c" to the value
    // without a blank.
    QTest::newRow("quoted-printable") << eventText("DESCRIPTION;ENCODING=QUOTED-PRINTABLE:a=3Db=\nc\n")
                                      << eventTree({ "DESCRIPTION: a=bc", "  ENCODING = QUOTED-PRINTABLE" });
    // QP is stored under the full name QUOTED-PRINTABLE. The line feed from =0A is written as a
    // backslash and an n in the tree text.
    QTest::newRow("quoted-printable alias")
        << eventText("NOTE;QP:x=0Ay\n") << eventTree({ "NOTE: x\\ny", "  QUOTED-PRINTABLE" });
    // An "=" followed by one hexadecimal digit and another character is kept as it stands, and so
    // is the semicolon. An "=" followed by no digit at all fails; see "qp bad escape".
    QTest::newRow("quoted-printable one digit")
        << eventText("NOTE;QP:=4x;\n") << eventTree({ "NOTE: =4x;", "  QUOTED-PRINTABLE" });
    // The encoding holds for one property. In the next line =3D is ordinary text and must not be
    // decoded.
    QTest::newRow("quoted-printable ends with its line")
        << eventText("NOTE;ENCODING=QUOTED-PRINTABLE:a\nSUMMARY:b=3D\n")
        << eventTree({ "NOTE: a", "  ENCODING = QUOTED-PRINTABLE", "SUMMARY: b=3D" });
    // QUJD decodes to 41 42 43 and REVGRw== to 44 45 46 47, seven bytes in all, which DATASIZE
    // records. The empty line ends the data, so SUMMARY is read as a property again.
    QTest::newRow("base64") << eventText("PHOTO;ENCODING=BASE64:\n QUJD\n REVGRw==\n\nSUMMARY:x\n")
                            << eventTree({ "PHOTO [41 42 43 44 45 46 47]", "  ENCODING = BASE64", "  DATASIZE #7",
                                   "SUMMARY: x" });
    QTest::newRow("base64 bare parameter")
        << eventText("PHOTO;BASE64:QUJD\n\n") << eventTree({ "PHOTO [41 42 43]", "  BASE64", "  DATASIZE #3" });
    // The "*" makes the data unusable. The property stays without value and size, the rest up to
    // the empty line is skipped, and no error is reported.
    QTest::newRow("base64 broken") << eventText("PHOTO;ENCODING=BASE64:QU*JD\nQUJD\n\nSUMMARY:x\n")
                                   << eventTree({ "PHOTO", "  ENCODING = BASE64", "SUMMARY: x" });
    // VJOURNAL is no object type here, so its BEGIN and END lines become plain properties of the
    // calendar, and the line between them lands on the same level.
    QTest::newRow("journal is a property")
        << calendar("BEGIN:VJOURNAL\nSUMMARY:j\nEND:VJOURNAL\n")
        << QByteArrayList { "VCALENDAR", "  VERSION: 1.0", "  BEGIN: VJOURNAL", "  SUMMARY: j", "  END: VJOURNAL" };
    // Groups nest from the inside out: in A.B.TEL the nearer prefix B sits below TEL, and A below
    // B.
    QTest::newRow("groups") << QByteArray("BEGIN:VCARD\nA.B.TEL:123\nhome.EMAIL;INTERNET:x@y\nEND:VCARD\n")
                            << QByteArrayList { "VCARD", "  TEL: 123", "    Grouping = B", "      Grouping = A",
                                   "  EMAIL: x@y", "    Grouping = HOME", "    INTERNET" };
    // The first two fields are empty and leave no line, yet they keep "1 Main St" in the third
    // field, STREET. The empty fifth field is passed over in the same way before the postal code.
    QTest::newRow("address") << QByteArray("BEGIN:VCARD\nADR;WORK:;;1 Main St;Town;;12345;Land\nEND:VCARD\n")
                             << QByteArrayList { "VCARD", "  ADR", "    WORK", "    STREET: 1 Main St", "    L: Town",
                                    "    PC: 12345", "    C: Land" };
    QTest::newRow("parameter values of any characters")
        << eventText("DESCRIPTION;ENCODING=8BIT;CHARSET=ISO-8859-1;X-N=2;STATUS=NEEDS ACTION:caf\xE9\n")
        << eventTree({ "DESCRIPTION: caf\xE9", "  ENCODING = 8BIT", "  CHARSET = ISO-8859-1", "  X-N = 2",
               "  STATUS = NEEDS ACTION" });
    // As a signed char, 0xFF has the same value as the usual EOF, -1. The byte has to be read as
    // unsigned, or the value would end early.
    QTest::newRow("high bytes") << eventText("SUMMARY:caf\xE9 \xFF\n") << eventTree({ "SUMMARY: caf\xE9 \xFF" });
    // An empty value stays empty and the next line stays a property.
    QTest::newRow("empty value") << eventText("LOCATION:\nSUMMARY:x\nDESCRIPTION:\r\n")
                                 << eventTree({ "LOCATION", "SUMMARY: x", "DESCRIPTION" });
    // A doubled encoding parameter changes nothing beyond its property.
    QTest::newRow("doubled encoding") << eventText(
        "NOTE;ENCODING=QUOTED-PRINTABLE;QUOTED-PRINTABLE:a=3Db\nURL:http://x/?a=b\n")
                                      << eventTree({ "NOTE: a=b", "  ENCODING = QUOTED-PRINTABLE", "  QUOTED-PRINTABLE",
                                             "URL: http://x/?a=b" });
    // Two base64 parameters each switch the reading of the value, but one empty line ends it for
    // both: SUMMARY must come out as plain text.
    QTest::newRow("doubled base64") << eventText("PHOTO;BASE64;ENCODING=BASE64:QUJD\n\nSUMMARY:Meeting\n")
                                    << eventTree({ "PHOTO [41 42 43]", "  BASE64", "  ENCODING = BASE64",
                                           "  DATASIZE #3", "SUMMARY: Meeting" });
    // A broken property is skipped and the parse goes on.
    QTest::newRow("recovery") << calendar("X Y:1\nSUMMARY:ok\n")
                              << QByteArrayList { "VCALENDAR", "  VERSION: 1.0", "  Y: 1", "  SUMMARY: ok" };
    // The event never opens: its end is skipped as well.
    QTest::newRow("wrong end") << QByteArray("BEGIN:VCALENDAR\nBEGIN:VEVENT\nEND:VTODO\nEND:VCALENDAR\n")
                               << QByteArrayList { "VCALENDAR" };
}

void VCalParserTest::trees()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArrayList, tree);

    QCOMPARE(parse(text), tree);
    // Only the rows that recover from an error report one.
    const QByteArray tag = QTest::currentDataTag();
    // In both rows the fault is on the third line: calendar() puts its body there, and the other
    // row spells out its text, with END:VTODO third.
    if (tag == "recovery") {
        QCOMPARE(errors, QByteArrayList { "syntax error at line 3" });
    } else if (tag == "wrong end") {
        QCOMPARE(errors, QByteArrayList { "syntax error at line 3" });
    } else {
        // All other rows have to parse without a message, so a row that reaches the right tree by
        // way of error recovery still fails.
        QCOMPARE(errors, QByteArrayList());
    }
}

void VCalParserTest::failures_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArrayList>("messages");

    QTest::newRow("empty") << QByteArray() << QByteArrayList { "syntax error at line 1" };
    QTest::newRow("no object") << QByteArray("VERSION:1.0\n") << QByteArrayList { "syntax error at line 1" };
    // Only two of the three bytes of the mark are present, so they are not skipped. The literal is
    // split for the same reason as in trees_data().
    QTest::newRow("broken byte order mark") << QByteArray("\xEF\xBB"
                                                          "BEGIN:VCALENDAR\nEND:VCALENDAR\n")
                                            << QByteArrayList { "syntax error at line 1" };
    QTest::newRow("byte order mark alone") << QByteArray("\xEF\xBB\xBF") << QByteArrayList { "syntax error at line 1" };
    QTest::newRow("unknown top-level object")
        << QByteArray("BEGIN:VJOURNAL\nEND:VJOURNAL\n") << QByteArrayList { "syntax error at line 1" };
    QTest::newRow("unterminated calendar")
        << QByteArray("BEGIN:VCALENDAR\nX:1\n") << QByteArrayList { "syntax error at line 3" };
    QTest::newRow("last value without line end")
        << QByteArray("BEGIN:VCALENDAR\nX:1") << QByteArrayList { "syntax error at line 2" };
    QTest::newRow("input ends in a name")
        << QByteArray("BEGIN:VCALENDAR\nDTST") << QByteArrayList { "syntax error at line 2" };
    QTest::newRow("qp at the end of input")
        << QByteArray("BEGIN:VCALENDAR\nX;QP:abc") << QByteArrayList { "syntax error at line 2" };
    QTest::newRow("base64 at the end of input")
        << QByteArray("BEGIN:VCALENDAR\nX;BASE64:QUJD") << QByteArrayList { "syntax error at line 2" };
    QTest::newRow("text after the object")
        << QByteArray("BEGIN:VCALENDAR\nEND:VCALENDAR\nX:1\n") << QByteArrayList { "syntax error at line 3" };
    QTest::newRow("nested calendar") << calendar("BEGIN:VCALENDAR\nEND:VCALENDAR\n")
                                     << QByteArrayList { "syntax error at line 3" };
    QTest::newRow("event in a vcard") << QByteArray("BEGIN:VCARD\nBEGIN:VEVENT\nEND:VEVENT\nEND:VCARD\n")
                                      << QByteArrayList { "syntax error at line 2" };
    // A broken value leaves the values mode on: nothing after it can end.
    QTest::newRow("qp bad escape") << eventText("NOTE;QP:a=Gb\nSUMMARY:x\n")
                                   << QByteArrayList { "syntax error at line 4" };
    // A name of 32 characters after BEGIN: is already too long and fails on its own line, not at
    // some later point in the input.
    QTest::newRow("object name too long") << QByteArray("BEGIN:VCALENDAR\nBEGIN:" + QByteArray(32, 'V') + "\n")
                                          << QByteArrayList { "syntax error at line 2" };
}

void VCalParserTest::failures()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArrayList, messages);

    QCOMPARE(parse(text), QByteArrayList { "(failed)" });
    // Compares the whole list, so a second message after the first one also fails the row.
    QCOMPARE(errors, messages);
}

void VCalParserTest::lineEndsCountOnce_data()
{
    QTest::addColumn<QByteArray>("lineEnd");

    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("LF CR") << QByteArray("\n\r");
    QTest::newRow("CR") << QByteArray("\r");
    QTest::newRow("LF") << QByteArray("\n");
}

// Each kind of line end, one byte or two, must raise the line number by one.
void VCalParserTest::lineEndsCountOnce()
{
    QFETCH(QByteArray, lineEnd);

    QByteArray text = "BEGIN:VCALENDAR|X:1|Y:a;b| c|BEGIN:VEVENT|END:VEVENT|= broken|END:VCALENDAR|";
    text.replace('|', lineEnd);
    parse(text);
    // The folded line is not counted.
    QCOMPARE(errors, QByteArrayList { "syntax error at line 6" });
}

void VCalParserTest::recoveryReportsOnce()
{
    // Errors within three tokens of the last one are not reported again.
    QCOMPARE(parse(calendar("X Y Z:1\nA B:2\nSUMMARY:ok\n")),
        (QByteArrayList { "VCALENDAR", "  VERSION: 1.0", "  Z: 1", "  B: 2", "  SUMMARY: ok" }));
    QCOMPARE(errors, (QByteArrayList { "syntax error at line 3", "syntax error at line 4" }));
}

void VCalParserTest::modeStackOverflow()
{
    // The event's mode and eight encoding modes fill the stack: the ninth
    // parameter's mode and the values mode no longer fit. The value is then
    // read as a name, which recovery skips; the next property is read
    // normally.
    const QByteArray text = eventText("NOTE" + repeated(";QP", 9) + ":v\nSUMMARY:ok\n");
    // All nine parameters stay in the tree even though the last one's mode was not stored, and
    // only the value is lost.
    QCOMPARE(parse(text),
        eventTree({ "NOTE", "  QUOTED-PRINTABLE", "  QUOTED-PRINTABLE", "  QUOTED-PRINTABLE", "  QUOTED-PRINTABLE",
            "  QUOTED-PRINTABLE", "  QUOTED-PRINTABLE", "  QUOTED-PRINTABLE", "  QUOTED-PRINTABLE",
            "  QUOTED-PRINTABLE", "SUMMARY: ok" }));
    QCOMPARE(errors,
        (QByteArrayList { "lexical context stack overflow at line 4", "lexical context stack overflow at line 4",
            "syntax error at line 4" }));
}

void VCalParserTest::stackLimits_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("parses");

    // The stacks grow with the input: long lists of any kind parse.
    const QByteArray oneEvent("BEGIN:VEVENT\nX:1\nEND:VEVENT\n");
    QTest::newRow("10000 events") << calendar(repeated(oneEvent, 10000)) << true;
    QTest::newRow("10000 event properties") << eventText(repeated("X:1\n", 10000)) << true;
    const QByteArray card("BEGIN:VCARD\nFN:x\nEND:VCARD\n");
    QTest::newRow("10000 vcards") << repeated(card, 10000) << true;
    const QByteArray oneProperty("BEGIN:VCALENDAR\nBEGIN:VEVENT\nX:%1\nEND:VEVENT\nEND:VCALENDAR\n");
    // replace() changes the array it is called on, so it works on a copy and leaves the constant
    // for the next row. 9999 times "v;" and a last "v" make 10000 values.
    QTest::newRow("10000 values") << QByteArray(oneProperty).replace("%1", repeated("v;", 9999) + "v") << true;
    // Three entries a value: a list this long reaches the limit.
    const int tooMany = VCalParseStackLimit / 3 + 1;
    // Division rounds down, so one is added to get past the limit for certain. With a limit of
    // 30000, say, the count would be 10001 values and 30003 entries.
    QTest::newRow("values beyond the limit")
        << QByteArray(oneProperty).replace("%1", QByteArray(tooMany, ';')) << false;
}

void VCalParserTest::stackLimits()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, parses);

    // Calls the parser directly and not through parse(), since writing out trees this large is not
    // needed to tell whether they were built.
    VObject *result = vcal_parse_memory(text.constData(), std::size_t(text.size()));
    QCOMPARE(result != nullptr, parses);
    if (parses) {
        QCOMPARE(errors, QByteArrayList());
        // The rows build different objects, so one of three names is enough: VERSION from
        // calendar(), VEVENT where the text has no version, FN for the cards.
        QVERIFY(vobj_find_property(result, "VERSION") || vobj_find_property(result, "VEVENT")
            || vobj_find_property(result, "FN"));
    } else {
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first(), QByteArray("yacc stack overflow at line 3"));
    }
    vobj_free_list(result);
    // The parser is ready for the next text.
    QCOMPARE(parse(eventText("SUMMARY:after\n")), eventTree({ "SUMMARY: after" }));
}

// Calls the lexer without the parser. It has to be started first, because the message names a
// line, and ended afterwards so that the next parse finds it unused.
void VCalParserTest::emptyObjectStack()
{
    vcal_lexer_begin_memory("", 0);
    QCOMPARE(vcal_pop_object(), nullptr);
    vcal_lexer_end();
    // The line feed in the middle belongs to the message itself; the line number is added after
    // it.
    QCOMPARE(errors, QByteArrayList { "pop on empty Object Stack\n at line 1" });
}

void VCalParserTest::streams()
{
    std::FILE *file = std::tmpfile();
    QVERIFY(file);
    const QByteArray text("junk;BEGIN:VCARD\nFN:A\nEND:VCARD\n");
    std::fwrite(text.constData(), 1, std::size_t(text.size()), file);

    // Parsed from where the stream stands.
    std::fseek(file, 5, SEEK_SET);
    // "junk;" is five bytes long, so the stream stands exactly at BEGIN. Reading from the start of
    // the file would fail.
    VObject *result = vcal_parse_stream(file);
    QCOMPARE(describeVObjectList(result), (QByteArrayList { "VCARD", "  FN: A" }));
    vobj_free_list(result);

    // A failed parse leaves the stream where it was.
    std::fseek(file, 2, SEEK_SET);
    // From offset 2 the input starts with "nk;", which opens no object. The position is then
    // checked to be 2 again, so a caller can try another reader on the same stream.
    QCOMPARE(vcal_parse_stream(file), nullptr);
    QCOMPARE(std::ftell(file), 2L);
    // One message in all, which also shows that the first, successful parse reported nothing.
    QCOMPARE(errors, QByteArrayList { "syntax error at line 1" });
    std::fclose(file);
    QCOMPARE(vcal_parse_stream(nullptr), nullptr);
}

void VCalParserTest::fileNames()
{
    QTemporaryDir directory;
    // The parser takes the name as bytes, so the path is converted with QFile's own encoding and
    // the same bytes are used to create the file.
    const QByteArray path = QFile::encodeName(directory.filePath(QStringLiteral("calendar.vcs")));
    QFile file(QFile::decodeName(path));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nEND:VCALENDAR\r\n");
    // Closing writes out what is buffered; the parser opens the file anew by its name and would
    // otherwise miss it.
    file.close();
    VObject *result = vcal_parse_file_name(path.constData());
    QCOMPARE(describeVObjectList(result), (QByteArrayList { "VCALENDAR", "  VERSION: 1.0" }));
    vobj_free_list(result);
    QCOMPARE(errors, QByteArrayList());

    const QByteArray missing = QFile::encodeName(directory.filePath(QStringLiteral("missing.vcs")));
    QCOMPARE(vcal_parse_file_name(missing.constData()), nullptr);
    QCOMPARE(errors, QByteArrayList { "can't open file '" + missing + "' for reading\n" });

    // Messages are cut at 255 characters.
    errors.clear();
    const QByteArray longPath = "/" + QByteArray(400, 'x');
    QCOMPARE(vcal_parse_file_name(longPath.constData()), nullptr);
    QCOMPARE(errors.size(), 1);
    // The opening words take 17 characters, which leaves room for 238 of the path's 401. The
    // closing quote and the rest of the message are cut away.
    QCOMPARE(errors.first(), QByteArray("can't open file '" + longPath).left(255));

    // Without a handler nothing is reported, and nothing fails for it.
    vcal_set_error_handler(nullptr);
    QCOMPARE(vcal_parse_file_name(missing.constData()), nullptr);
    QCOMPARE(parse("junk"), QByteArrayList { "(failed)" });
    // The single message is the one from the long path above: the two failures without a handler
    // have added none.
    QCOMPARE(errors.size(), 1);
}

// The trace lines of one parse of text with "YYDEBUG" set to setting, sent
// as debug messages of the library category; the standard output stays
// untouched.
static QByteArrayList traceOf(const QByteArray &setting, const QByteArray &text)
{
    // The setting must be in the environment before the parse starts, as that is where the parser
    // looks for it.
    qputenv("YYDEBUG", setting);
    // Writes out what earlier tests left in the buffer. Otherwise it would go to the temporary
    // file after the switch and be mistaken for trace output.
    std::fflush(stdout);
    std::FILE *capture = std::tmpfile();
    // Keeps a second descriptor for the real standard output, without which it could not be put
    // back afterwards.
    const int saved = dup(fileno(stdout));
    dup2(fileno(capture), fileno(stdout));
    QByteArrayList lines;
    {
        // The capture lives only for this block, so it covers the parse and the release of the
        // tree and ends before standard output is restored.
        LogCapture log;
        VObject *result = vcal_parse_memory(text.constData(), std::size_t(text.size()));
        vobj_free_list(result);
        for (const LogCapture::Message &message : log.messages()) {
            if (message.type == QtDebugMsg && message.category == QLatin1String("ulmo.tempora")) {
                lines.append(message.text.toUtf8());
            }
        }
    }
    // Anything the parse printed may still be in the buffer. It has to reach the temporary file
    // before the descriptor is switched back, or it would go unnoticed.
    std::fflush(stdout);
    dup2(saved, fileno(stdout));
    close(saved);
    qunsetenv("YYDEBUG");

    // The size of the temporary file tells whether anything was printed; its content is of no
    // interest.
    std::fseek(capture, 0, SEEK_END);
    const long written = std::ftell(capture);
    std::fclose(capture);
    if (written != 0) {
        return { "(standard output written)" };
    }
    return lines;
}

void VCalParserTest::trace()
{
    const QByteArray text("BEGIN:VCARD\nFN:A\nEND:VCARD\n");
    QCOMPARE(traceOf("0", text), QByteArrayList());
    const QByteArrayList lines = traceOf("1", text);
    QVERIFY(lines.size() > 10);
    // The state, rule and token numbers come from the parser's tables. A change to the grammar can
    // renumber them, and these lines then have to be adapted.
    QCOMPARE(lines.first(), QByteArray("mime_debug: state 0, reading 265 (BEGIN_VCARD)"));
    QCOMPARE(lines.at(1), QByteArray("mime_debug: state 0, shifting to state 1"));
    QVERIFY(lines.contains("mime_debug: state 1, reading 273 (ID)"));
    QVERIFY(lines.contains("mime_debug: state 1, reducing by rule 7 ($$2 :)"));
    QVERIFY(lines.contains("mime_debug: after reduction, shifting from state 1 to state 8"));
    QVERIFY(lines.contains("mime_debug: state 39, reading 274 (STRING)"));
    QVERIFY(lines.contains("mime_debug: state 5, reading 0 (end-of-file)"));
    QCOMPARE(lines.last(), QByteArray("mime_debug: after reduction, shifting from state 0 to state 3"));
    for (const QByteArray &line : lines) {
        QVERIFY2(line.startsWith("mime_debug: "), line.constData());
    }

    // A letter leaves the level as it was: still on.
    QCOMPARE(traceOf("x", text), lines);
    // Error recovery, traced.
    const QByteArrayList recovery = traceOf("1", "BEGIN:VCARD\nX Y:1\nEND:VCARD\n");
    // Covers two ways to recover: states are taken off the stack until one accepts an error, and,
    // in the next text, tokens that fit nowhere are thrown away.
    QVERIFY(recovery.contains("mime_debug: error recovery discarding state 18"));
    QVERIFY(recovery.contains("mime_debug: state 8, error recovery shifting to state 13"));
    const QByteArrayList discarding = traceOf("1", "BEGIN:VCARD\nX;=:1\nEND:VCARD\n");
    QVERIFY(discarding.contains("mime_debug: state 16, error recovery discards token 257 (EQ)"));
    // The level outlasts a parse, as the run with a letter shows. This last run sets it back to 0,
    // so the tests that follow are not traced.
    QCOMPARE(traceOf("0", text), QByteArrayList());
}

void VCalParserTest::namesAreReleased()
{
    // The text brings in names by several routes: objects, properties, a parameter and its value,
    // groups, fields and the data size.
    const QByteArray text = eventText("ATTENDEE;ROLE=OWNER:a\nA.B.TEL:1\nN:a;b\nPHOTO;BASE64:QUJD\n\n");
    VObject *result = vcal_parse_memory(text.constData(), std::size_t(text.size()));
    QVERIFY(result);
    // Shows that the names are counted while the tree exists; without this the zeros below would
    // prove nothing.
    QVERIFY(strtab_count("VCALENDAR") > 0);
    vobj_free_list(result);
    for (const char *name : { "VCALENDAR", "VEVENT", "VERSION", "ATTENDEE", "ROLE", "OWNER", "TEL", "Grouping", "A",
             "B", "N", "F", "G", "PHOTO", "BASE64", "DATASIZE" }) {
        // Checked before cleanup() empties the table, so a zero can come only from freeing the
        // tree. A name left above zero means that a part of the tree kept its reference.
        QCOMPARE(strtab_count(name), 0);
    }
}

// A tree stays valid while another context parses, fails and clears its
// string table: each context has its own state and names.
void VCalParserTest::contextsAreSeparate()
{
    const QByteArray text = eventText("SUMMARY:first\n");
    // This tree stays alive through the whole inner block and is compared only after the other
    // context is gone.
    VObject *first = vcal_parse_memory(text.constData(), std::size_t(text.size()));
    QVERIFY(first);
    {
        VCalContext other;
        // Makes the new context current until the end of the block. The context is declared first,
        // so it is destroyed last and outlives the scope that uses it.
        VCalContextScope scope(other);
        QCOMPARE(parse("BEGIN:VCALENDAR\nX:1"), QByteArrayList { "(failed)" });
        QCOMPARE(parse(eventText("SUMMARY:second\n")), eventTree({ "SUMMARY: second" }));
        // The first tree still holds this name, but in the outer context's table. Both trees
        // parsed here are freed, so this table counts none.
        QCOMPARE(strtab_count("VCALENDAR"), 0);
        // Errors go to the handler of the context: none here.
        QCOMPARE(errors, QByteArrayList());
        VObject *kept = vcal_parse_memory(text.constData(), std::size_t(text.size()));
        QVERIFY(kept);
        // One tree that is still alive gives a count of 1. A table shared with the outer context
        // would give 2.
        QCOMPARE(strtab_count("VCALENDAR"), 1);
        vobj_free_list(kept);
        // Empties this context's table while the outer tree is in use. The checks after the block
        // show that the outer names were not touched.
        strtab_clear();
    }
    // Back in the outer context, the count is still that of the first tree, neither raised by the
    // parses in between nor lost when their table was cleared.
    QCOMPARE(strtab_count("VCALENDAR"), 1);
    QCOMPARE(describeVObjectList(first), eventTree({ "SUMMARY: first" }));
    vobj_free_list(first);
    QCOMPARE(strtab_count("VCALENDAR"), 0);
}

// The rows have no expected result: they may parse or fail. What counts is that each one returns
// and leaves the parser usable. The sizes are large so that work or recursion that grows badly
// with the input becomes visible.
void VCalParserTest::hostileInput_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("deep calendars") << repeated("BEGIN:VCALENDAR\n", 10000);
    QTest::newRow("deep events") << "BEGIN:VCALENDAR\n" + repeated("BEGIN:VEVENT\n", 10000);
    QTest::newRow("many ends") << "BEGIN:VCALENDAR\n" + repeated("END:VEVENT\nEND:VCALENDAR\n", 5000);
    QTest::newRow("huge line") << eventText("SUMMARY:" + QByteArray(2000000, 'x') + "\n");
    QTest::newRow("huge name") << eventText(QByteArray(1000000, 'X') + ":1\n");
    // Each prefix is a group of its own, so the tree may become very deep; freeing it has to cope
    // with that depth as much as parsing does.
    QTest::newRow("many groups") << eventText(repeated("g.", 300000) + "TEL:1\n");
    QTest::newRow("many parameters") << eventText("X" + repeated(";P=v", 100000) + ":1\n");
    QTest::newRow("unterminated value") << QByteArray("BEGIN:VCALENDAR\nX:") + QByteArray(100000, 'v');
    QTest::newRow("unterminated fold") << QByteArray("BEGIN:VCALENDAR\nX:a\n \n \n \n");
    // The length is given because a QByteArray made from a literal alone would stop at the first
    // NUL.
    QTest::newRow("NUL bytes") << QByteArray("BEGIN:VCALENDAR\nX:a\0b\0\0\nY\0:1\nEND:VCALENDAR\n", 42);
    QTest::newRow("0xFF bytes") << QByteArray(5000, '\xFF');
    QTest::newRow("0xFF values") << eventText("X:" + QByteArray(5000, '\xFF') + "\n" + "Y;QP:=FF\xFF=\xFF\n");
    QTest::newRow("broken base64") << eventText("P;BASE64:" + repeated("Q*==\n", 1000));
    QTest::newRow("base64 padding") << eventText("P;BASE64:====QUJD====\n\n");
    // Eight characters decode to six bytes, so the value holds 1,200,000 bytes and its buffer has
    // to grow many times.
    QTest::newRow("large base64") << eventText("P;BASE64:" + repeated("QUJDREVG", 200000) + "\n\n");
    QTest::newRow("broken qp") << eventText("X;QP:" + repeated("=G=4=", 10000) + "\n");
    QTest::newRow("qp soft breaks") << eventText("X;QP:" + repeated("=\n", 10000) + "\n");
    QTest::newRow("many values") << eventText("X:" + repeated(";", 100000) + "\n");
    QTest::newRow("many errors") << calendar(repeated("X Y Z;=:\n", 10000));
    QTest::newRow("colons") << calendar(repeated(":\n", 10000));
    QTest::newRow("line ends only") << repeated("\r\n\n\r\r", 10000);
    // A hundred encoding parameters on one property, where nine are enough to fill the mode stack
    // in modeStackOverflow().
    QTest::newRow("many encodings") << eventText("X" + repeated(";BASE64;QP", 50) + ":QUJD\n\nY:1\n");
}

void VCalParserTest::hostileInput()
{
    QFETCH(QByteArray, text);

    // Some rows may report very many errors, which are of no interest here. The comparison at the
    // end therefore checks the tree and not the messages.
    vcal_set_error_handler(nullptr);
    VObject *result = vcal_parse_memory(text.constData(), std::size_t(text.size()));
    vobj_free_list(result);
    // The parser is ready for the next text.
    QCOMPARE(parse(eventText("SUMMARY:after\n")), eventTree({ "SUMMARY: after" }));
}

// Needs no graphical session. Unlike the two format tests no time zone is set, because the parser
// hands on times as plain text.
QTEST_GUILESS_MAIN(VCalParserTest)

#include "tst_vcalparser.moc"
