/*
 * Checks the value type Attendee: how its setters normalise text, how copies stay independent, and
 * how it is streamed and exposed to the meta-object system. One behaviour shapes many of the
 * tests: uid() on an attendee without a uid generates one and stores it, even through a const
 * object, which changes later comparisons and streamed bytes. Tests that need fixed bytes or plain
 * equality therefore pass a uid or avoid calling uid(). Custom properties are left out of ==, so
 * they are checked separately wherever they matter.
 */
#include <tempora/attendee.h>
#include <tempora/customproperties.h>

#include "common/streamtesting.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>
#include <memory>

using namespace Tempora;

// A slot whose name ends in _data supplies the table for the slot without that ending, which Qt
// Test then runs once per row.
class AttendeeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nullAttendee();
    void constructor();
    void mailtoStripped_data();
    void mailtoStripped();
    void fullName();
    void cuTypeText_data();
    void cuTypeText();
    void cuTypeEnumClearsText();
    void copyOnWrite();
    void generatedUidShared();
    void generatedUidNeverRepeats();
    void customProperties();
    void equality();
    void streamBytes();
    void streamRoundTrip_data();
    void streamRoundTrip();
    void damagedStream();
    void gadget();
};

void AttendeeTest::nullAttendee()
{
    const Attendee attendee;
    // The checks that follow also fix the defaults, which damaged role and status numbers fall
    // back to when read from a stream.
    QVERIFY(attendee.isNull());
    QCOMPARE(attendee.role(), Attendee::ReqParticipant);
    QCOMPARE(attendee.status(), Attendee::NeedsAction);
    QCOMPARE(attendee.cuType(), Attendee::Individual);
    QVERIFY(!attendee.RSVP());

    Attendee withEmptyTexts;
    // QLatin1String("") becomes an empty but non-null QString. An attendee counts as null by null
    // strings, not by empty ones, so an empty name or an empty email alone is enough to make it
    // non-null.
    withEmptyTexts.setName(QLatin1String(""));
    QVERIFY(!withEmptyTexts.isNull());
    QVERIFY(!Attendee(QString(), QLatin1String("")).isNull());
}

void AttendeeTest::constructor()
{
    // The prefix is removed from the name as well as from the email, and the constructor has to do
    // this just as the setters do.
    const Attendee attendee(QStringLiteral("mailto:Joe"), QStringLiteral("MAILTO:joe@example.com"), true,
        Attendee::Tentative, Attendee::Chair, QStringLiteral("uid-1"));
    QCOMPARE(attendee.name(), QStringLiteral("Joe"));
    QCOMPARE(attendee.email(), QStringLiteral("joe@example.com"));
    QVERIFY(attendee.RSVP());
    QCOMPARE(attendee.status(), Attendee::Tentative);
    QCOMPARE(attendee.role(), Attendee::Chair);
    QCOMPARE(attendee.uid(), QStringLiteral("uid-1"));
    // The constructor takes no calendar user type, so the default remains.
    QCOMPARE(attendee.cuType(), Attendee::Individual);
    QCOMPARE(attendee.cuTypeStr(), QStringLiteral("INDIVIDUAL"));
}

void AttendeeTest::mailtoStripped_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");

    QTest::newRow("small") << "mailto:joe@example.com"
                           << "joe@example.com";
    QTest::newRow("capital M") << "Mailto:joe@example.com"
                               << "joe@example.com";
    QTest::newRow("capitals") << "MAILTO:joe@example.com"
                              << "joe@example.com";
    QTest::newRow("none") << "joe@example.com"
                          << "joe@example.com";
    // With 4 characters this is shorter than the 7 of "mailto:", so the prefix test must cope with
    // text that ends too early.
    QTest::newRow("shorter than the prefix") << "mail"
                                             << "mail";
}

void AttendeeTest::mailtoStripped()
{
    QFETCH(QString, given);
    QFETCH(QString, stored);

    Attendee attendee;
    // Both setters get the same input since they follow the same stripping rule.
    attendee.setName(given);
    attendee.setEmail(given);
    QCOMPARE(attendee.name(), stored);
    QCOMPARE(attendee.email(), stored);
}

void AttendeeTest::fullName()
{
    // A comma separates addresses in a mail header, so a name containing one has to be quoted.
    QCOMPARE(Attendee(QStringLiteral("Doe, Joe"), QStringLiteral("joe@example.com")).fullName(),
        QStringLiteral("\"Doe, Joe\" <joe@example.com>"));
    // With one part missing the other stands alone, without angle brackets or stray spaces.
    QCOMPARE(Attendee(QStringLiteral("Joe"), QString()).fullName(), QStringLiteral("Joe"));
    QCOMPARE(Attendee(QString(), QStringLiteral("joe@example.com")).fullName(), QStringLiteral("joe@example.com"));
}

void AttendeeTest::cuTypeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Attendee::CuType>("type");
    QTest::addColumn<QString>("typeText");

    // Known words match in any case and are given back in capitals.
    QTest::newRow("room small") << "room" << Attendee::Room << "ROOM";
    QTest::newRow("room capitalised") << "Room" << Attendee::Room << "ROOM";
    QTest::newRow("room capitals") << "ROOM" << Attendee::Room << "ROOM";
    QTest::newRow("individual") << "individual" << Attendee::Individual << "INDIVIDUAL";
    QTest::newRow("group") << "Group" << Attendee::Group << "GROUP";
    QTest::newRow("resource") << "resource" << Attendee::Resource << "RESOURCE";
    // Texts starting with X- or IANA- have no enum value of their own. The type becomes Unknown,
    // but the text is kept in capitals, so "x-printer" comes back as "X-PRINTER".
    QTest::newRow("x- text") << "x-printer" << Attendee::Unknown << "X-PRINTER";
    QTest::newRow("iana- text") << "iana-thing" << Attendee::Unknown << "IANA-THING";
    // Without such a prefix an unrecognised word is lost: "robot" comes back as "UNKNOWN".
    QTest::newRow("other word") << "robot" << Attendee::Unknown << "UNKNOWN";
    QTest::newRow("unknown") << "UNKNOWN" << Attendee::Unknown << "UNKNOWN";
    QTest::newRow("empty") << "" << Attendee::Unknown << "UNKNOWN";
}

void AttendeeTest::cuTypeText()
{
    QFETCH(QString, text);
    QFETCH(Attendee::CuType, type);
    QFETCH(QString, typeText);

    Attendee attendee;
    attendee.setCuType(text);
    QCOMPARE(attendee.cuType(), type);
    QCOMPARE(attendee.cuTypeStr(), typeText);
}

void AttendeeTest::cuTypeEnumClearsText()
{
    Attendee attendee;
    attendee.setCuType(QStringLiteral("X-PRINTER"));
    attendee.setCuType(Attendee::Group);
    QCOMPARE(attendee.cuTypeStr(), QStringLiteral("GROUP"));
    // While Group is set, a leftover text could stay hidden. Going to Unknown would bring
    // "X-PRINTER" back if the enum setter had kept it.
    attendee.setCuType(Attendee::Unknown);
    QCOMPARE(attendee.cuTypeStr(), QStringLiteral("UNKNOWN"));

    // A known text after an X- text clears it too.
    attendee.setCuType(QStringLiteral("X-PRINTER"));
    attendee.setCuType(QStringLiteral("room"));
    attendee.setCuType(Attendee::Unknown);
    QCOMPARE(attendee.cuTypeStr(), QStringLiteral("UNKNOWN"));
}

void AttendeeTest::copyOnWrite()
{
    // The uid is given here, so the uid() checks below compare stored values and generate nothing.
    Attendee original(QStringLiteral("A"), QStringLiteral("a@example.com"), false, Attendee::Accepted,
        Attendee::OptParticipant, QStringLiteral("u"));
    original.setCustomProperty("X-A", QStringLiteral("a"));

    Attendee copy = original;
    QCOMPARE(copy, original);
    copy.setName(QStringLiteral("B"));
    copy.setEmail(QStringLiteral("b@example.com"));
    copy.setRSVP(true);
    copy.setStatus(Attendee::Declined);
    copy.setRole(Attendee::Chair);
    copy.setUid(QStringLiteral("v"));
    copy.setDelegate(QStringLiteral("d"));
    copy.setDelegator(QStringLiteral("e"));
    copy.setCuType(Attendee::Room);
    copy.setCustomProperty("X-A", QStringLiteral("changed"));
    QCOMPARE(original.name(), QStringLiteral("A"));
    QCOMPARE(original.email(), QStringLiteral("a@example.com"));
    QVERIFY(!original.RSVP());
    QCOMPARE(original.status(), Attendee::Accepted);
    QCOMPARE(original.role(), Attendee::OptParticipant);
    QCOMPARE(original.uid(), QStringLiteral("u"));
    // These two were never set on the original, so they must still be null, not merely empty.
    QVERIFY(original.delegate().isNull());
    QVERIFY(original.delegator().isNull());
    QCOMPARE(original.cuType(), Attendee::Individual);
    QCOMPARE(original.customProperties().nonYAXCustomProperty("X-A"), QStringLiteral("a"));

    // The non-const store access copies the record as well.
    Attendee second = original;
    // The write goes through the returned reference and not through a setter of Attendee, so the
    // records must part at the moment the store is handed out.
    second.customProperties().setNonYAXCustomProperty("X-B", QStringLiteral("b"));
    QVERIFY(original.customProperties().nonYAXCustomProperty("X-B").isNull());

    // Reading an image into a sharer leaves the other holder alone.
    Attendee reader = original;
    // The image carries all the changes made to the first copy, so the name is enough to show
    // which record was read.
    QCOMPARE(readStreamBytes(::streamBytes(copy), reader), QDataStream::Ok);
    QCOMPARE(reader.name(), QStringLiteral("B"));
    QCOMPARE(original.name(), QStringLiteral("A"));
}

void AttendeeTest::generatedUidShared()
{
    const Attendee original(QStringLiteral("A"), QStringLiteral("a@example.com"));
    const Attendee copy = original;
    // The first call is made on the copy, yet the original must report the same uid: the generated
    // value goes into the record both share, although both objects are const.
    const QString uid = copy.uid();
    // A generated uid consists of decimal digits alone.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9]+$")).match(uid).hasMatch());
    QCOMPARE(original.uid(), uid);
    QCOMPARE(copy.uid(), uid);

    // The generated uid stays with the record and is written with it.
    Attendee read;
    // Streaming happens after uid() was called; before that the image would hold a null uid and
    // the reader would generate a different one.
    QCOMPARE(readStreamBytes(::streamBytes(original), read), QDataStream::Ok);
    QCOMPARE(read.uid(), uid);

    // Copies that separated before the first uid() get their own.
    const Attendee first(QStringLiteral("A"), QStringLiteral("a@example.com"));
    Attendee second = first;
    // Any write parts the two records. As neither has a uid yet, each generates its own
    // afterwards.
    second.setRSVP(true);
    QVERIFY(first.uid() != second.uid());

    // A stored uid is returned unchanged.
    QCOMPARE(
        Attendee(QString(), QString(), false, Attendee::NeedsAction, Attendee::ReqParticipant, QStringLiteral("given"))
            .uid(),
        QStringLiteral("given"));
}

void AttendeeTest::generatedUidNeverRepeats()
{
    // Records die and new ones take their memory; every generated uid is
    // still new, also while a copy keeps an old value.
    QSet<QString> seen;
    // Lives through the whole loop, so its uid must stay unique against all those generated later.
    const Attendee keeper(QStringLiteral("K"), QString());
    seen.insert(keeper.uid());
    for (int i = 0; i < 1000; ++i) {
        // Allocated on the heap and freed in every round, so the next attendee may well get the
        // same address. A uid derived from the address would then repeat.
        const auto attendee = std::make_unique<Attendee>(QStringLiteral("A"), QString());
        const QString uid = attendee->uid();
        // Prints the repeated uid on failure, since a plain QVERIFY would not show which value it
        // was.
        QVERIFY2(!seen.contains(uid), qPrintable(uid));
        seen.insert(uid);
    }
}

void AttendeeTest::customProperties()
{
    Attendee attendee;
    attendee.setCustomProperty("X-A", QStringLiteral("a"));
    // A name without the X- prefix is ignored silently, so the key list below holds X-A alone.
    attendee.setCustomProperty("bad", QStringLiteral("b"));
    QCOMPARE(attendee.customProperties().customProperties().keys(), QList<QByteArray> { "X-A" });
    // setCustomProperty() takes no parameters, so none are stored and the lookup gives a null
    // string.
    QVERIFY(attendee.customProperties().nonYAXCustomPropertyParameters("X-A").isNull());

    // The const reference selects the const overload of customProperties(), which the calls above
    // do not use.
    const Attendee &constAttendee = attendee;
    QCOMPARE(constAttendee.customProperties().nonYAXCustomProperty("X-A"), QStringLiteral("a"));
}

void AttendeeTest::equality()
{
    const Attendee base(QStringLiteral("A"), QStringLiteral("a@example.com"), true, Attendee::Accepted, Attendee::Chair,
        QStringLiteral("u"));

    Attendee other = base;
    // Attendees that differ in custom properties alone are still equal.
    other.setCustomProperty("X-A", QStringLiteral("differs"));
    QVERIFY(other == base);

    // Each change is applied to a new copy of base, so a difference comes from that one change,
    // and it is tested in both directions.
    const auto differs = [&base](const std::function<void(Attendee &)> &change) {
        Attendee changed = base;
        change(changed);
        return changed != base && base != changed;
    };
    // Email, name and uid are compared with regard to case; no address folding takes place.
    QVERIFY(differs([](Attendee &a) { a.setEmail(QStringLiteral("A@example.com")); }));
    QVERIFY(differs([](Attendee &a) { a.setName(QStringLiteral("a")); }));
    QVERIFY(differs([](Attendee &a) { a.setRSVP(false); }));
    QVERIFY(differs([](Attendee &a) { a.setStatus(Attendee::Declined); }));
    QVERIFY(differs([](Attendee &a) { a.setRole(Attendee::OptParticipant); }));
    QVERIFY(differs([](Attendee &a) { a.setUid(QStringLiteral("U")); }));
    QVERIFY(differs([](Attendee &a) { a.setDelegate(QStringLiteral("d")); }));
    QVERIFY(differs([](Attendee &a) { a.setDelegator(QStringLiteral("d")); }));
    QVERIFY(differs([](Attendee &a) { a.setCuType(QStringLiteral("X-PRINTER")); }));

    // Comparing does not generate uids.
    const Attendee a;
    const Attendee b;
    QVERIFY(a == b);
    // The pattern is a zero status followed by ffffffff, a null string in the place of the uid. It
    // shows that neither == nor writing generated one.
    QVERIFY(::streamBytes(a).contains(QByteArray::fromHex("00000000ffffffff")));
    // The result is dropped on purpose: the call stores a uid in a, and that alone makes it differ
    // from b.
    a.uid();
    QVERIFY(a != b);
}

void AttendeeTest::streamBytes()
{
    Attendee attendee(
        QStringLiteral("A"), QStringLiteral("b"), true, Attendee::Accepted, Attendee::Chair, QStringLiteral("u"));
    // Role comes before status here, although the constructor takes them the other way round. The
    // type is written as text, "ROOM" in 8 bytes of UTF-16, not as a number. The custom properties
    // are two maps, values first and parameters second, each with its entry count in front; X-A
    // has no parameters, hence the closing ffffffff.
    const QByteArray expected = QByteArray::fromHex("00000002"
                                                    "0041"
                                                    "00000002"
                                                    "0062"
                                                    "00000000" // person
                                                    "01" // rsvp
                                                    "00000003" // role
                                                    "00000001" // status
                                                    "00000002"
                                                    "0075" // uid
                                                    "ffffffff" // delegate
                                                    "ffffffff" // delegator
                                                    "00000008"
                                                    "0052004f004f004d" // type
                                                    "00000001"
                                                    "00000003"
                                                    "582d41"
                                                    "00000002"
                                                    "0076"
                                                    "00000001"
                                                    "00000003"
                                                    "582d41"
                                                    "ffffffff"); // custom properties
    attendee.setCuType(Attendee::Room);
    attendee.setCustomProperty("X-A", QStringLiteral("v"));
    // This property must leave no trace: both maps above have the count 1, for X-A alone.
    attendee.customProperties().setCustomProperty("VOLATILE", "X", QStringLiteral("not written"));
    QCOMPARE(::streamBytes(attendee), expected);
}

void AttendeeTest::streamRoundTrip_data()
{
    QTest::addColumn<QString>("typeText");
    QTest::addColumn<Attendee::CuType>("type");

    QTest::newRow("group") << "GROUP" << Attendee::Group;
    // The type by itself would read back as Unknown, so this row shows that the text survives the
    // stream.
    QTest::newRow("x- text") << "X-PRINTER" << Attendee::Unknown;
    QTest::newRow("unknown") << "unknown" << Attendee::Unknown;
}

void AttendeeTest::streamRoundTrip()
{
    QFETCH(QString, typeText);
    QFETCH(Attendee::CuType, type);

    Attendee written(QStringLiteral("Joe"), QStringLiteral("joe@example.com"), true, Attendee::Delegated,
        Attendee::NonParticipant, QStringLiteral("uid"));
    written.setDelegate(QStringLiteral("other@example.com"));
    written.setDelegator(QStringLiteral("third@example.com"));
    written.setCuType(typeText);
    // Parameters can be given through the store, which fills the second map of the image as well.
    written.customProperties().setNonYAXCustomProperty("X-A", QStringLiteral("a"), QStringLiteral("P=1"));

    Attendee read;
    QCOMPARE(readStreamBytes(::streamBytes(written), read), QDataStream::Ok);
    QCOMPARE(read, written);
    QCOMPARE(read.cuType(), type);
    QCOMPARE(read.cuTypeStr(), written.cuTypeStr());
    QCOMPARE(read.role(), Attendee::NonParticipant);
    QCOMPARE(read.status(), Attendee::Delegated);
    QCOMPARE(read.delegate(), QStringLiteral("other@example.com"));
    QCOMPARE(read.delegator(), QStringLiteral("third@example.com"));
    // Needed in addition to the == above, which would not notice lost or altered custom
    // properties.
    QVERIFY(read.customProperties() == written.customProperties());
    QCOMPARE(read.customProperties().nonYAXCustomPropertyParameters("X-A"), QStringLiteral("P=1"));
    // Writing the read attendee again gives the same bytes.
    QCOMPARE(::streamBytes(read), ::streamBytes(written));
}

void AttendeeTest::damagedStream()
{
    Attendee written(QStringLiteral("Joe"), QStringLiteral("joe@example.com"), true, Attendee::Accepted,
        Attendee::Chair, QStringLiteral("uid"));
    written.setCustomProperty("X-A", QStringLiteral("a"));
    const QByteArray full = ::streamBytes(written);
    // Has no uid, and comparing does not generate one, so the loop can compare against it again
    // and again.
    const Attendee before(QStringLiteral("Keep"), QStringLiteral("keep@example.com"));
    for (int length = 0; length < full.size(); ++length) {
        Attendee target = before;
        QVERIFY(readStreamBytes(full.left(length), target) != QDataStream::Ok);
        QCOMPARE(target, before);
        // Compares with a literal because target and before start out sharing a record: a failed
        // read that wrote into it would change both, and they would still be equal.
        QCOMPARE(target.name(), QStringLiteral("Keep"));
    }

    // Role and status numbers outside their enumerations read as defaults.
    QByteArray bytes = full;
    const int roleAt = 4 + 6 + 4 + 30 + 4 + 1;
    // Confirms the offset by finding Chair (3) and Accepted (1) there. If the layout changes, the
    // test stops here instead of overwriting other fields.
    QCOMPARE(bytes.mid(roleAt, 8), QByteArray::fromHex("0000000300000001"));
    // Puts in 99 for the role and -1 for the status, one above and one below the valid range. The
    // length stays 8, so the fields behind them keep their places.
    bytes.replace(roleAt, 8, QByteArray::fromHex("00000063ffffffff"));
    Attendee target;
    // Bad numbers are replaced, not reported: the status is Ok and the other fields are read as
    // usual.
    QCOMPARE(readStreamBytes(bytes, target), QDataStream::Ok);
    QCOMPARE(target.role(), Attendee::ReqParticipant);
    QCOMPARE(target.status(), Attendee::NeedsAction);
    QCOMPARE(target.name(), QStringLiteral("Joe"));
}

void AttendeeTest::gadget()
{
    const QMetaObject &meta = Attendee::staticMetaObject;
    QStringList names;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        names << QString::fromLatin1(meta.property(i).name());
    }
    QCOMPARE(names.join(QLatin1Char(' ')),
        QStringLiteral("isNull name fullName email role uid status cuType rsvp delegate delegator"));

    const QMetaEnum partStat = QMetaEnum::fromType<Attendee::PartStat>();
    // Role and status are streamed as numbers, so renumbering these enumerators would change what
    // existing images mean. The key counts make an added or removed value show up here.
    QCOMPARE(partStat.keyCount(), 8);
    QCOMPARE(partStat.keyToValue("None"), 7);
    QCOMPARE(partStat.keyToValue("InProcess"), 6);
    const QMetaEnum role = QMetaEnum::fromType<Attendee::Role>();
    QCOMPARE(role.keyCount(), 4);
    QCOMPARE(role.keyToValue("Chair"), 3);
    const QMetaEnum cuType = QMetaEnum::fromType<Attendee::CuType>();
    QCOMPARE(cuType.keyCount(), 5);
    QCOMPARE(cuType.keyToValue("Unknown"), 4);

    Attendee attendee;
    attendee.setCuType(QStringLiteral("X-PRINTER"));
    // Writing the property must have the effect of the enum setter and clear the X- text set
    // before.
    QVERIFY(
        meta.property(meta.indexOfProperty("cuType")).writeOnGadget(&attendee, QVariant::fromValue(Attendee::Room)));
    QCOMPARE(attendee.cuTypeStr(), QStringLiteral("ROOM"));
    QVERIFY(meta.property(meta.indexOfProperty("rsvp")).writeOnGadget(&attendee, true));
    QVERIFY(attendee.RSVP());
    // Reading uid through the property generates it like uid() does.
    const QString uid = meta.property(meta.indexOfProperty("uid")).readOnGadget(&attendee).toString();
    QVERIFY(!uid.isEmpty());
    // The uid generated through the property was stored, so a direct call returns it and does not
    // generate another.
    QCOMPARE(attendee.uid(), uid);

    QCOMPARE(QMetaType::typeName(qMetaTypeId<Attendee>()), "Tempora::Attendee");
    // The attendee has its uid by now, so the copy taken out of the variant must carry it too in
    // order to be equal.
    QCOMPARE(QVariant::fromValue(attendee).value<Attendee>(), attendee);
}

// As this main() creates no GUI application, the test can run without a display. The moc output
// has to be included after the class it belongs to.
QTEST_GUILESS_MAIN(AttendeeTest)
#include "tst_attendee.moc"
