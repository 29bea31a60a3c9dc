/*
 * These tests pin down the value behaviour of Conference: when it counts as null, how features are
 * added and removed, what equality covers, and how it streams to and from bytes. Each slot builds
 * its own objects, so the slots share no state and can run in any order. Stream tests turn an
 * object into bytes with streamBytes and feed them back through readStreamBytes, which returns the
 * stream status. Custom properties are checked separately wherever two conferences are compared,
 * because the comparison of conferences leaves them out.
 */
#include <tempora/conference.h>
#include <tempora/customproperties.h>

#include "common/streamtesting.h"

#include <QMetaProperty>
#include <QTest>

using namespace Tempora;

class ConferenceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nullConference();
    void constructor();
    void features();
    void copyOnWrite();
    void customProperties();
    void equality();
    void streamBytes();
    void streamRoundTrip();
    void damagedStream();
    void gadget();
};

void ConferenceTest::nullConference()
{
    QVERIFY(Conference().isNull());
    QVERIFY(Conference().features().isEmpty());

    // A label that is empty but not null is enough to end the null state. Nullness therefore
    // depends on whether a field was set, not on whether it holds text.
    Conference labelled;
    labelled.setLabel(QLatin1String(""));
    QVERIFY(!labelled.isNull());

    Conference linked;
    linked.setUri(QUrl(QStringLiteral("https://example.com/join")));
    QVERIFY(!linked.isNull());
}

void ConferenceTest::constructor()
{
    const Conference conference(QUrl(QStringLiteral("tel:+1-555")), QStringLiteral("Dial in"),
        { QStringLiteral("AUDIO"), QStringLiteral("PHONE") }, QStringLiteral("en"));
    QCOMPARE(conference.uri(), QUrl(QStringLiteral("tel:+1-555")));
    QCOMPARE(conference.label(), QStringLiteral("Dial in"));
    QCOMPARE(conference.features(), (QStringList { QStringLiteral("AUDIO"), QStringLiteral("PHONE") }));
    QCOMPARE(conference.language(), QStringLiteral("en"));
}

void ConferenceTest::features()
{
    Conference conference;
    conference.addFeature(QStringLiteral("VIDEO"));
    conference.addFeature(QStringLiteral("AUDIO"));
    // The feature list is not a set: adding VIDEO a second time keeps both entries, so the size is
    // 3 and not 2.
    conference.addFeature(QStringLiteral("VIDEO"));
    QCOMPARE(conference.features().size(), 3);

    // Removal compares case, so "video" matches nothing and the three entries stay.
    conference.removeFeature(QStringLiteral("video"));
    QCOMPARE(conference.features().size(), 3);
    // One call removes every equal entry. VIDEO, AUDIO, VIDEO becomes AUDIO, and the size drops
    // from 3 to 1.
    conference.removeFeature(QStringLiteral("VIDEO"));
    QCOMPARE(conference.features(), QStringList { QStringLiteral("AUDIO") });
    conference.removeFeature(QStringLiteral("ABSENT"));
    QCOMPARE(conference.features(), QStringList { QStringLiteral("AUDIO") });
}

// Runs each setter on a copy and then checks that the source still has its old values. A setter
// that wrote to shared data without detaching first would show up here as a change in the
// original.
void ConferenceTest::copyOnWrite()
{
    Conference original(QUrl(QStringLiteral("https://a.example")), QStringLiteral("A"), { QStringLiteral("AUDIO") },
        QStringLiteral("en"));
    original.setCustomProperty("X-A", QStringLiteral("a"));

    Conference copy = original;
    QCOMPARE(copy, original);
    copy.setUri(QUrl(QStringLiteral("https://b.example")));
    copy.setLabel(QStringLiteral("B"));
    copy.setLanguage(QStringLiteral("de"));
    copy.addFeature(QStringLiteral("VIDEO"));
    copy.removeFeature(QStringLiteral("AUDIO"));
    copy.setCustomProperty("X-A", QStringLiteral("changed"));
    QCOMPARE(original.uri(), QUrl(QStringLiteral("https://a.example")));
    QCOMPARE(original.label(), QStringLiteral("A"));
    QCOMPARE(original.language(), QStringLiteral("en"));
    QCOMPARE(original.features(), QStringList { QStringLiteral("AUDIO") });
    QCOMPARE(original.customProperties().nonYAXCustomProperty("X-A"), QStringLiteral("a"));

    // A second copy covers two further ways to write: replacing the whole feature list, and
    // changing properties through the reference returned by customProperties(). The non-const
    // accessor has to detach as well, or X-B would appear in the original.
    Conference second = original;
    second.setFeatures({});
    second.customProperties().setNonYAXCustomProperty("X-B", QStringLiteral("b"));
    QCOMPARE(original.features().size(), 1);
    QVERIFY(original.customProperties().nonYAXCustomProperty("X-B").isNull());

    // Reading from a stream is also a write. The reader starts as a copy of the original, takes
    // over label "B" from the bytes, and must leave the original at "A".
    Conference reader = original;
    QCOMPARE(readStreamBytes(::streamBytes(copy), reader), QDataStream::Ok);
    QCOMPARE(reader.label(), QStringLiteral("B"));
    QCOMPARE(original.label(), QStringLiteral("A"));
}

void ConferenceTest::customProperties()
{
    Conference conference;
    conference.setCustomProperty("X-A", QStringLiteral("a"));
    // The name lacks the "X-" prefix, so the call stores nothing and X-A stays the only key.
    conference.setCustomProperty("not-x", QStringLiteral("b"));
    QCOMPARE(conference.customProperties().customProperties().keys(), QList<QByteArray> { "X-A" });
    // The const reference selects the const accessor, so reading through it is tested apart from
    // the writable one.
    const Conference &constConference = conference;
    QCOMPARE(constConference.customProperties().nonYAXCustomProperty("X-A"), QStringLiteral("a"));
}

void ConferenceTest::equality()
{
    const Conference base(QUrl(QStringLiteral("https://a.example")), QStringLiteral("A"),
        { QStringLiteral("AUDIO"), QStringLiteral("VIDEO") }, QStringLiteral("en"));
    Conference other = base;
    // Custom properties take no part in the comparison: a property that only one side has leaves
    // the two equal.
    other.setCustomProperty("X-A", QStringLiteral("differs"));
    QVERIFY(other == base);

    Conference reordered = base;
    // The order of features counts, so the same two features in reverse make the conferences
    // unequal.
    reordered.setFeatures({ QStringLiteral("VIDEO"), QStringLiteral("AUDIO") });
    QVERIFY(reordered != base);

    // Applies one change to a fresh copy of base and asks for inequality in both directions, so
    // that a one-sided comparison cannot pass. The parameter is a plain function pointer, so the
    // lambdas passed in must not capture anything.
    const auto differs = [&base](void (*change)(Conference &)) {
        Conference changed = base;
        change(changed);
        return changed != base && base != changed;
    };
    // The label goes from "A" to "a", which shows that case counts.
    QVERIFY(differs([](Conference &c) { c.setLabel(QStringLiteral("a")); }));
    QVERIFY(differs([](Conference &c) { c.setLanguage(QStringLiteral("de")); }));
    // AUDIO is already in the list. The repeated entry alone, three features against two, has to
    // make the difference.
    QVERIFY(differs([](Conference &c) { c.addFeature(QStringLiteral("AUDIO")); }));
    QVERIFY(differs([](Conference &c) { c.setUri(QUrl(QStringLiteral("https://b.example"))); }));
}

void ConferenceTest::streamBytes()
{
    Conference conference(
        QUrl(QStringLiteral("https://a.b")), QStringLiteral("L"), { QStringLiteral("AUDIO") }, QStringLiteral("en"));
    conference.setCustomProperty("X-A", QStringLiteral("v"));
    // Pins the byte layout, which stored data depends on: URI, label, features, language, then
    // custom properties. Each length counts bytes, not characters. The URI has 11 bytes
    // (0000000b), while "AUDIO" takes 10 (0000000a) because strings are written as two-byte UTF-16
    // units. The closing ffffffff is a null string: the parameter entry of X-A is written even
    // though no parameters were given.
    const QByteArray expected = QByteArray::fromHex("0000000b"
                                                    "68747470733a2f2f612e62" // URI
                                                    "00000002"
                                                    "004c" // label
                                                    "00000001"
                                                    "0000000a"
                                                    "0041005500440049004f" // features
                                                    "00000004"
                                                    "0065006e" // language
                                                    "00000001"
                                                    "00000003"
                                                    "582d41"
                                                    "00000002"
                                                    "0076"
                                                    "00000001"
                                                    "00000003"
                                                    "582d41"
                                                    "ffffffff"); // custom properties
    QCOMPARE(::streamBytes(conference), expected);
}

void ConferenceTest::streamRoundTrip()
{
    Conference written(QUrl(QStringLiteral("https://example.com/join?id=1")), QStringLiteral("Join"),
        { QStringLiteral("VIDEO"), QStringLiteral("CHAT") }, QStringLiteral("fr"));
    written.customProperties().setNonYAXCustomProperty("X-A", QStringLiteral("a"), QStringLiteral("P=1"));

    // The target starts with other contents, so the test also shows that reading replaces old
    // values and does not merge into them. X-GONE must have disappeared afterwards.
    Conference read(QUrl(QStringLiteral("https://other.example")), QStringLiteral("Other"));
    read.setCustomProperty("X-GONE", QStringLiteral("x"));
    QCOMPARE(readStreamBytes(::streamBytes(written), read), QDataStream::Ok);
    QCOMPARE(read, written);
    // Equality of the conferences says nothing about their custom properties, so these are
    // compared on their own.
    QVERIFY(read.customProperties() == written.customProperties());
    QCOMPARE(read.customProperties().nonYAXCustomPropertyParameters("X-A"), QStringLiteral("P=1"));
    QVERIFY(read.customProperties().nonYAXCustomProperty("X-GONE").isNull());

    // Null strings keep their own marker in the stream, so a null conference comes back as null
    // and not as one with empty fields.
    Conference readNull(QUrl(QStringLiteral("https://other.example")), QStringLiteral("Other"));
    QCOMPARE(readStreamBytes(::streamBytes(Conference()), readNull), QDataStream::Ok);
    QVERIFY(readNull.isNull());
}

void ConferenceTest::damagedStream()
{
    Conference written(QUrl(QStringLiteral("https://a.example")), QStringLiteral("A"), { QStringLiteral("AUDIO") },
        QStringLiteral("en"));
    written.setCustomProperty("X-A", QStringLiteral("a"));
    const QByteArray full = ::streamBytes(written);
    const Conference before(QUrl(QStringLiteral("https://keep.example")), QStringLiteral("Keep"));
    // Cuts the stream at every length short of the full one, including 0. Each cut must give a
    // status other than Ok and leave the target equal to what it was, so a reader may hand over
    // its result only after everything was read.
    for (int length = 0; length < full.size(); ++length) {
        Conference target = before;
        QVERIFY(readStreamBytes(full.left(length), target) != QDataStream::Ok);
        QCOMPARE(target, before);
    }

    // A feature count far beyond the data is refused without reserving room.
    Conference target = before;
    // By the field order in streamBytes, the first two ffffffff are a null URI and a null label.
    // The feature count that follows is 7fffffff, or 2147483647, with no data behind it.
    QVERIFY(readStreamBytes(QByteArray::fromHex("ffffffffffffffff7fffffff"), target) != QDataStream::Ok);
    QCOMPARE(target, before);
}

void ConferenceTest::gadget()
{
    const QMetaObject &meta = Conference::staticMetaObject;
    QStringList names;
    // Starting at propertyOffset() leaves out inherited properties. The joined names pin both the
    // set of properties and their declaration order, so adding or moving one needs a change here.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        names << QString::fromLatin1(meta.property(i).name());
    }
    QCOMPARE(names.join(QLatin1Char(' ')), QStringLiteral("isNull features label uri language"));

    Conference conference;
    // Writing through the meta-object has to reach the real setter: afterwards the conference is
    // no longer null.
    QVERIFY(meta.property(meta.indexOfProperty("uri"))
                .writeOnGadget(&conference, QUrl(QStringLiteral("https://example.com"))));
    QVERIFY(!conference.isNull());

    // The type name must include the namespace, since lookups by name use this exact text.
    QCOMPARE(QMetaType::typeName(qMetaTypeId<Conference>()), "Tempora::Conference");
    QCOMPARE(QVariant::fromValue(conference).value<Conference>(), conference);
}

QTEST_GUILESS_MAIN(ConferenceTest)
#include "tst_conference.moc"
