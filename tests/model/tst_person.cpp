/*
 * Exercises Person, a value made of a name and an email address: how the two are joined into a
 * full name and parsed back, which addresses count as valid, and how a person is copied, compared,
 * hashed, streamed and reached through the meta-object system. The text rules are tables, each
 * _data() slot supplying the rows for the test it is named after. The ways to set an address
 * differ over a mailto: prefix: setEmail() strips it, while the constructor, fromFullName() and
 * the stream reader keep it.
 */
#include <tempora/person.h>

#include "common/streamtesting.h"

#include <QHash>
#include <QMetaProperty>
#include <QTest>

using namespace Tempora;

class PersonTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void construction();
    void setEmailStripsMailto_data();
    void setEmailStripsMailto();
    void fullName_data();
    void fullName();
    void isValidEmail_data();
    void isValidEmail();
    void fromFullName_data();
    void fromFullName();
    void copyOnWrite();
    void equalityAndHash();
    // Within the class this slot hides the free function of the same name, hence the ::streamBytes
    // calls in the tests.
    void streamBytes();
    void streamRoundTrip();
    void damagedStream();
    void gadget();
};

void PersonTest::construction()
{
    const Person empty;
    QVERIFY(empty.isEmpty());
    // The texts are null, not merely empty. The stream keeps the difference, since QDataStream has
    // an encoding of its own for a null string.
    QVERIFY(empty.name().isNull());
    QVERIFY(empty.email().isNull());
    QVERIFY(empty.fullName().isEmpty());

    // The constructor keeps a mailto: prefix; only setEmail removes it.
    const Person person(QStringLiteral("Joe"), QStringLiteral("MAILTO:joe@example.com"));
    QCOMPARE(person.email(), QStringLiteral("MAILTO:joe@example.com"));
    QVERIFY(!person.isEmpty());
    // Either text alone is enough to make a person non-empty.
    QVERIFY(!Person(QStringLiteral("Joe"), QString()).isEmpty());
    QVERIFY(!Person(QString(), QStringLiteral("x")).isEmpty());
}

// The prefix is matched in any letter case, but only at the very start: in "x mailto:joe" it is
// ordinary text and stays.
void PersonTest::setEmailStripsMailto_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");

    QTest::newRow("upper case") << "MAILTO:joe@example.com"
                                << "joe@example.com";
    QTest::newRow("mixed case") << "Mailto:joe@example.com"
                                << "joe@example.com";
    QTest::newRow("plain") << "joe@example.com"
                           << "joe@example.com";
    QTest::newRow("prefix alone") << "mailto:"
                                  << "";
    QTest::newRow("prefix inside") << "x mailto:joe"
                                   << "x mailto:joe";
}

void PersonTest::setEmailStripsMailto()
{
    QFETCH(QString, given);
    QFETCH(QString, stored);

    Person person;
    person.setEmail(given);
    QCOMPARE(person.email(), stored);

    // The name is stored unchanged.
    person.setName(given);
    QCOMPARE(person.name(), given);
}

// With no email the result is the bare name, with no name the bare email. With both, the name is
// quoted if it holds a character that is not plain. Letters, digits, spaces and non-ASCII
// characters up to U+FFFF are plain; a comma, a full stop or a parenthesis is not.
void PersonTest::fullName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("fullName");

    QTest::newRow("empty") << QString() << QString() << QString();
    QTest::newRow("address only") << QString() << "joe@example.com"
                                  << "joe@example.com";
    QTest::newRow("name only, never quoted") << "Doe, Joe" << QString() << "Doe, Joe";
    QTest::newRow("plain name") << "Joe Doe 2"
                                << "joe@example.com"
                                << "Joe Doe 2 <joe@example.com>";
    QTest::newRow("non-ASCII name") << QString::fromUtf8("Jörg Müller") << "j@example.com"
                                    << QString::fromUtf8("Jörg Müller <j@example.com>");
    // A character above U+FFFF (here an emoji, a surrogate pair) is outside
    // the plain range.
    QTest::newRow("character above U+FFFF") << QString::fromUtf8("Anna \xF0\x9F\x98\x80") << "a@example.com"
                                            << QString::fromUtf8("\"Anna \xF0\x9F\x98\x80\" <a@example.com>");
    QTest::newRow("U+FFFD is plain") << QString(QChar(0xFFFD)) << "a@example.com"
                                     << QString(QChar(0xFFFD)) + QStringLiteral(" <a@example.com>");
    QTest::newRow("comma") << "Doe, Joe"
                           << "joe@example.com"
                           << "\"Doe, Joe\" <joe@example.com>";
    QTest::newRow("full stop") << "J. Doe"
                               << "joe@example.com"
                               << "\"J. Doe\" <joe@example.com>";
    QTest::newRow("parenthesis") << "Joe (work)"
                                 << "joe@example.com"
                                 << "\"Joe (work)\" <joe@example.com>";
    QTest::newRow("already quoted") << "\"Doe, Joe\""
                                    << "joe@example.com"
                                    << "\"Doe, Joe\" <joe@example.com>";
    // Each end is looked at separately and only the missing quote is added, so a name quoted on
    // one side does not get a second quote there.
    QTest::newRow("leading quote only") << "\"Doe, Joe"
                                        << "joe@example.com"
                                        << "\"Doe, Joe\" <joe@example.com>";
    QTest::newRow("trailing quote only") << "Doe, Joe\""
                                         << "joe@example.com"
                                         << "\"Doe, Joe\" <joe@example.com>";
    // Quotes inside the name are copied as they are, so the result holds four of them, none
    // escaped.
    QTest::newRow("inner quote not escaped") << "Joe \"JD\" Doe"
                                             << "joe@example.com"
                                             << "\"Joe \"JD\" Doe\" <joe@example.com>";
    // A single character is both the first and the last, so the name passes for one quoted at both
    // ends and nothing is added.
    QTest::newRow("a lone quote") << "\""
                                  << "joe@example.com"
                                  << "\" <joe@example.com>";
}

void PersonTest::fullName()
{
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, fullName);

    QCOMPARE(Person(name, email).fullName(), fullName);
}

void PersonTest::isValidEmail_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("valid");

    QTest::newRow("plain") << "joe@example.com" << true;
    QTest::newRow("four after the at-sign") << "j@a.bc" << true;
    QTest::newRow("three after the at-sign") << "j@a.b" << false;
    QTest::newRow("at-sign first") << "@example.com" << false;
    // The full stop in joe.doe does not help, because it stands before the at-sign.
    QTest::newRow("no full stop after the at-sign") << "joe.doe@example" << false;
    QTest::newRow("last at-sign counts") << "a@b.c@example.com" << true;
    QTest::newRow("no at-sign") << "example.com" << false;
    QTest::newRow("empty") << "" << false;
}

void PersonTest::isValidEmail()
{
    QFETCH(QString, email);
    QFETCH(bool, valid);

    QCOMPARE(Person::isValidEmail(email), valid);
}

// The address is built around the first at-sign outside quotes and parentheses; quoted text and
// comments in parentheses go to the name. Without a usable at-sign the text becomes the name,
// except that a word behind an opening angle bracket is still returned as the email, whether it
// looks like an address or not.
void PersonTest::fromFullName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");

    QTest::newRow("name and address") << "Joe Doe <joe@example.com>"
                                      << "Joe Doe"
                                      << "joe@example.com";
    QTest::newRow("address and comment") << "joe@example.com (Joe Doe)"
                                         << "Joe Doe"
                                         << "joe@example.com";
    QTest::newRow("nested comment") << "joe@example.com (a (b) c)"
                                    << "a (b) c"
                                    << "joe@example.com";
    QTest::newRow("comment before the address") << "(Joe) joe@example.com"
                                                << "Joe"
                                                << "joe@example.com";
    QTest::newRow("quoted name with comma") << "\"Doe, Joe\" <joe@example.com>"
                                            << "Doe, Joe"
                                            << "joe@example.com";
    // After C++ escaping the text holds two backslashes in a row, and both are gone from the name.
    QTest::newRow("backslash in quotes dropped") << "\"Doe\\\\ Joe\" <joe@example.com>"
                                                 << "Doe Joe"
                                                 << "joe@example.com";
    // Only the first address is taken; what follows the comma is dropped and not added to the
    // name.
    QTest::newRow("two addresses") << "a@example.com, b@example.com"
                                   << ""
                                   << "a@example.com";
    QTest::newRow("two named addresses") << "A <a@example.com>, B <b@example.com>"
                                         << "A"
                                         << "a@example.com";
    QTest::newRow("no at-sign") << "  Joe   Doe "
                                << "Joe Doe"
                                << "";
    // An at-sign at index 0 counts as none, so the whole text ends up as the name.
    QTest::newRow("at-sign first") << "@example.com"
                                   << "@example.com"
                                   << "";
    QTest::newRow("no at-sign, angle brackets") << "Joe <word>"
                                                << "Joe"
                                                << "word";
    QTest::newRow("no at-sign, open bracket first") << "<word"
                                                    << ""
                                                    << "word";
    // Spaces within an address are removed, whereas in a name a run of them shrinks to one and
    // those at the ends go, as the row "no at-sign" shows.
    QTest::newRow("inner spaces") << "joe @ example . com"
                                  << ""
                                  << "joe@example.com";
    QTest::newRow("text after the address") << "Joe <joe@example.com> Smith"
                                            << "Joe Smith"
                                            << "joe@example.com";
    QTest::newRow("mailto kept") << "mailto:joe@example.com"
                                 << ""
                                 << "mailto:joe@example.com";
    // Parsing does not validate: joe@ is returned as the address, although isValidEmail() demands
    // four characters behind the at-sign.
    QTest::newRow("at-sign last") << "joe@"
                                  << ""
                                  << "joe@";
    // Here the at-sign is at index 1, so the text does not become the name as it does for a
    // leading at-sign, yet there is nothing to put before it: both results are empty.
    QTest::newRow("nothing before the at-sign but a bracket") << "<@example.com>"
                                                              << ""
                                                              << "";
    QTest::newRow("quoted at-sign") << "\"a@b\" <joe@example.com>"
                                    << "a@b"
                                    << "joe@example.com";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    // The depth goes negative, so the at-sign is never at depth 0.
    QTest::newRow("unbalanced parentheses") << ")) joe@example.com"
                                            << ")) joe@example.com"
                                            << "";
}

void PersonTest::fromFullName()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, email);

    const Person person = Person::fromFullName(text);
    QCOMPARE(person.name(), name);
    QCOMPARE(person.email(), email);
}

// A copy has to be independent of its source. The setters are tried first, then the stream reader;
// if one of them wrote into data shared with the original without detaching, the original would
// change as well.
void PersonTest::copyOnWrite()
{
    Person original(QStringLiteral("A"), QStringLiteral("a@example.com"));
    Person copy = original;
    QCOMPARE(copy, original);

    copy.setName(QStringLiteral("B"));
    copy.setEmail(QStringLiteral("b@example.com"));
    QCOMPARE(original.name(), QStringLiteral("A"));
    QCOMPARE(original.email(), QStringLiteral("a@example.com"));

    // Reading an image into a copy leaves the other holder alone.
    Person reader = original;
    QCOMPARE(readStreamBytes(::streamBytes(Person(QStringLiteral("C"), QStringLiteral("c"))), reader), QDataStream::Ok);
    QCOMPARE(reader.name(), QStringLiteral("C"));
    QCOMPARE(original.name(), QStringLiteral("A"));

    // The reference makes this a self-assignment, which the name has to survive.
    Person &alias = original;
    original = alias;
    QCOMPARE(original.name(), QStringLiteral("A"));
}

void PersonTest::equalityAndHash()
{
    const Person a(QStringLiteral("Joe"), QStringLiteral("joe@example.com"));
    QVERIFY(a == Person(QStringLiteral("Joe"), QStringLiteral("joe@example.com")));
    // Letter case counts in the name as well as in the address.
    QVERIFY(a != Person(QStringLiteral("joe"), QStringLiteral("joe@example.com")));
    QVERIFY(a != Person(QStringLiteral("Joe"), QStringLiteral("Joe@example.com")));
    // A null and an empty text are equal.
    QVERIFY(Person() == Person(QLatin1String(""), QLatin1String("")));

    QCOMPARE(qHash(a), qHash(a.fullName(), 0));
    QSet<Person> set { a, Person(QStringLiteral("Joe"), QStringLiteral("joe@example.com")) };
    QCOMPARE(set.size(), 1);
}

// QDataStream writes a string as its length in bytes, a four-byte number, followed by the UTF-16
// units in big-endian order: "A" becomes 00000002 0041 and "bc" becomes 00000004 0062 0063. The
// length ffffffff marks a null string, as opposed to 0 for an empty one. The last four bytes are a
// number that is written as 0.
void PersonTest::streamBytes()
{
    const QByteArray expected = QByteArray::fromHex("00000002"
                                                    "0041"
                                                    "00000004"
                                                    "0062"
                                                    "0063"
                                                    "00000000");
    QCOMPARE(::streamBytes(Person(QStringLiteral("A"), QStringLiteral("bc"))), expected);

    // Null texts are written as null strings.
    QCOMPARE(::streamBytes(Person()),
        QByteArray::fromHex("ffffffff"
                            "ffffffff"
                            "00000000"));
}

void PersonTest::streamRoundTrip()
{
    const Person written(QStringLiteral("Doe, Joe"), QStringLiteral("mailto:joe@example.com"));
    Person read;
    QCOMPARE(readStreamBytes(::streamBytes(written), read), QDataStream::Ok);
    QCOMPARE(read, written);
    // The mailto: prefix is not stripped when reading.
    QCOMPARE(read.email(), written.email());

    // The trailing number is consumed whatever its value.
    QByteArray bytes = ::streamBytes(written);
    // Makes the trailing number 127 and puts one more byte behind it. Reading that byte as 1 shows
    // that the reader took all four bytes of the number and nothing beyond.
    bytes[bytes.size() - 1] = char(0x7f);
    bytes.append(char(0x01));
    QDataStream in(bytes);
    in.setVersion(TestStreamVersion);
    qint8 next = 0;
    in >> read >> next;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(read, written);
    QCOMPARE(next, qint8(1));
}

void PersonTest::damagedStream()
{
    const Person before(QStringLiteral("Keep"), QStringLiteral("keep@example.com"));
    const QByteArray full = ::streamBytes(Person(QStringLiteral("New"), QStringLiteral("new@example.com")));
    // The image has 48 bytes: 4 + 6 for "New", 4 + 30 for the address and 4 for the trailing
    // number. From length 44 on both texts are complete and only the number is cut, yet the read
    // must fail and keep the target. So the reader may store nothing before it has the whole
    // image.
    for (int length = 0; length < full.size(); ++length) {
        Person target = before;
        QVERIFY(readStreamBytes(full.left(length), target) != QDataStream::Ok);
        QCOMPARE(target, before);
    }

    // A text length far beyond the data neither allocates it nor succeeds.
    Person target = before;
    // The length claims 2147483646 bytes, an even number as UTF-16 requires, but only the two
    // bytes of one character follow.
    QVERIFY(readStreamBytes(QByteArray::fromHex("7ffffffe0041"), target) != QDataStream::Ok);
    QCOMPARE(target, before);
}

void PersonTest::gadget()
{
    const QMetaObject &meta = Person::staticMetaObject;
    QStringList names;
    // Starting at propertyOffset() leaves out properties of a base class. The names come in the
    // order in which Person declares them, so moving a declaration changes the list below.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        names << QString::fromLatin1(meta.property(i).name());
    }
    // The list needs parentheses of its own, because the preprocessor would otherwise take the
    // commas between the braces as separating macro arguments.
    QCOMPARE(names,
        (QStringList {
            QStringLiteral("isEmpty"), QStringLiteral("fullName"), QStringLiteral("name"), QStringLiteral("email") }));
    QVERIFY(!meta.property(meta.indexOfProperty("fullName")).isWritable());
    QVERIFY(meta.property(meta.indexOfProperty("email")).isWritable());

    Person person(QStringLiteral("Joe"), QStringLiteral("joe@example.com"));
    QCOMPARE(meta.property(meta.indexOfProperty("fullName")).readOnGadget(&person).toString(),
        QStringLiteral("Joe <joe@example.com>"));
    // Writing through the property strips the prefix just as setEmail() does, so users of the
    // meta-object system get the same rule.
    QVERIFY(meta.property(meta.indexOfProperty("email")).writeOnGadget(&person, QStringLiteral("mailto:x@y.org")));
    QCOMPARE(person.email(), QStringLiteral("x@y.org"));

    // The registered name includes the namespace; a lookup of the type by name needs exactly this
    // text.
    QCOMPARE(QMetaType::typeName(qMetaTypeId<Person>()), "Tempora::Person");
    QCOMPARE(QVariant::fromValue(person).value<Person>(), person);
}

// Person needs no window system, so this main() creates a QCoreApplication and the test also runs
// without a display.
QTEST_GUILESS_MAIN(PersonTest)
#include "tst_person.moc"
