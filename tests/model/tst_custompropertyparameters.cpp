// The stored parameter text of custom properties: name/value pairs written
// as iCalendar parameter syntax, read back to the same pairs, including the
// texts earlier versions stored as libical printed them.

#include "model/customproperties_p.h"

#include <QTest>

using namespace Tempora;

using Parameters = QVector<CustomPropertyParameter>;
// Test columns keep their values in a QVariant, so the parameter list has to be a known metatype
// before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(Parameters)

class CustomPropertyParametersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void text_data();
    void text();
    void readsOtherTexts_data();
    void readsOtherTexts();
};

// Each row pairs a parameter list with the exact text the writer must produce for it, and text()
// uses the same row in both directions.
void CustomPropertyParametersTest::text_data()
{
    QTest::addColumn<Parameters>("parameters");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << Parameters() << QString();
    QTest::newRow("plain") << Parameters { { "X-A", QStringLiteral("1") }, { "LANGUAGE", QStringLiteral("de") } }
                           << QStringLiteral("X-A=1;LANGUAGE=de");
    // Without the quotes, X-A=a;b would read back as X-A with the value a, and the loose part b
    // would be dropped.
    QTest::newRow("quoted for separators")
        << Parameters { { "X-A", QStringLiteral("a;b") }, { "X-B", QStringLiteral("c:d, e") } }
        << QStringLiteral("X-A=\"a;b\";X-B=\"c:d, e\"");
    // A quote becomes ^', a caret ^^ and a line feed ^n. Spaces and encoded characters do not call
    // for quotes around the value.
    QTest::newRow("encoded quotes, carets and line feeds")
        << Parameters { { "X-Q", QStringLiteral("say \"hi\" ^ now\nthen") } }
        << QStringLiteral("X-Q=say ^'hi^' ^^ now^nthen");
    QTest::newRow("empty value") << Parameters { { "X-E", QString() } } << QStringLiteral("X-E=");
}

void CustomPropertyParametersTest::text()
{
    QFETCH(Parameters, parameters);
    QFETCH(QString, text);
    QCOMPARE(customPropertyParameterText(parameters), text);
    const Parameters read = customPropertyParametersFromText(text);
    // QCOMPARE leaves the function on a mismatch, so the loop below never indexes past the end of
    // parameters.
    QCOMPARE(read.size(), parameters.size());
    for (int i = 0; i < read.size(); ++i) {
        QCOMPARE(read.at(i).first, parameters.at(i).first);
        // A null value and an empty one share the text X-E=, so what comes back is compared with
        // the empty string.
        QCOMPARE(read.at(i).second, parameters.at(i).second.isNull() ? QStringLiteral("") : parameters.at(i).second);
    }
    QCOMPARE(customPropertyParameterText(read), text);
}

void CustomPropertyParametersTest::readsOtherTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Parameters>("expected");
    QTest::newRow("libical's print") << QStringLiteral("FMTTYPE=text/html;X-A=\"a;b\"")
                                     << Parameters { { "FMTTYPE", QStringLiteral("text/html") },
                                            { "X-A", QStringLiteral("a;b") } };
    QTest::newRow("needless quotes") << QStringLiteral("X-A=\"plain\"")
                                     << Parameters { { "X-A", QStringLiteral("plain") } };
    // The text splits into an empty part, =x, NOEQUALS, X-B=2 and another empty part; just X-B=2
    // has both a name and an equals sign.
    QTest::newRow("parts without name or equals dropped")
        << QStringLiteral(";=x;NOEQUALS;X-B=2;") << Parameters { { "X-B", QStringLiteral("2") } };
    // The open quote hides the semicolon, so the value runs to the end of the text and X-B is not
    // seen as a parameter.
    QTest::newRow("unterminated quote") << QStringLiteral("X-A=\"open;X-B=2")
                                        << Parameters { { "X-A", QStringLiteral("open;X-B=2") } };
    // After the first quoted value the reader skips ,"b" up to the next semicolon, and X-C is
    // still found.
    QTest::newRow("list of quoted values keeps the first") << QStringLiteral(
        "MEMBER=\"a\",\"b\";X-C=3") << Parameters { { "MEMBER", QStringLiteral("a") }, { "X-C", QStringLiteral("3") } };
    // Neither ^x nor a caret at the end is one of the encodings, so both carets stay in the value.
    QTest::newRow("lone caret kept") << QStringLiteral("X-A=^x^") << Parameters { { "X-A", QStringLiteral("^x^") } };
}

void CustomPropertyParametersTest::readsOtherTexts()
{
    QFETCH(QString, text);
    QFETCH(Parameters, expected);
    QCOMPARE(customPropertyParametersFromText(text), expected);
}

QTEST_GUILESS_MAIN(CustomPropertyParametersTest)

#include "tst_custompropertyparameters.moc"
