/*
 * These tests pin down how CustomProperties checks names, stores values with their parameters, and
 * calls its two virtual hooks around a change. RecordingProperties overrides the hooks and notes
 * the value of one watched name at each call, which shows both that a hook ran and whether it ran
 * before or after the store. Tests clear the recorded calls after their setup, so that only the
 * step under test is counted. Names starting with X-YAX-VOLATILE- follow rules of their own: they
 * can be read like others, but they are neither compared nor streamed and keep no parameters. The
 * data-driven tests take their cases from the matching _data slot.
 */
#include <tempora/customproperties.h>

#include "common/streamtesting.h"
#include "model/customproperties_p.h"

#include <QTest>

using namespace Tempora;

namespace {

// Records the hook calls, with the value of one watched name seen at each.
class RecordingProperties : public CustomProperties
{
public:
    // Grows by one entry for each hook call. Tests clear it by hand between steps.
    QStringList calls;
    // Can be changed during a test to follow another name. As long as the watched name is not
    // stored, the hooks record just "update:" and "updated:" with nothing after the colon.
    QByteArray watched = "X-WATCHED";

protected:
    // Reads the store from inside the hook. Called before the change, it must still see the old
    // value; the other hook must already see the new one.
    void customPropertyUpdate() override { calls << QStringLiteral("update:") + nonYAXCustomProperty(watched); }
    void customPropertyUpdated() override { calls << QStringLiteral("updated:") + nonYAXCustomProperty(watched); }
};

const QStringList noCalls;

// Builds the record of exactly one change: the update hook with the old value, then the updated
// hook with the new one. A missing, repeated or swapped call makes the comparison fail. The
// default null strings stand for a watched name without a value.
QStringList bothHooks(const QString &before = QString(), const QString &after = QString())
{
    return { QStringLiteral("update:") + before, QStringLiteral("updated:") + after };
}

} // namespace

class CustomPropertiesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names_data();
    void names();
    void builtNames();
    void refusedCallsNoHooks();
    void hooksAroundEveryStore();
    void emptyValueStored();
    void parameters();
    void removal();
    void volatileProperties();
    void setCustomProperties();
    void copies();
    void equality_data();
    void equality();
    void streamBytes();
    void streamRoundTrip();
    void damagedStream();
};

void CustomPropertiesTest::names_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("valid");

    // The prefix by itself is enough: nothing has to follow "X-".
    QTest::newRow("prefix alone") << QByteArray("X-") << true;
    QTest::newRow("digits and hyphens") << QByteArray("X-01-2--") << true;
    QTest::newRow("letters") << QByteArray("X-Foo-bar") << true;
    // The prefix must be a capital X, although small letters are accepted after it.
    QTest::newRow("small x") << QByteArray("x-FOO") << false;
    QTest::newRow("underscore") << QByteArray("X-FOO_BAR") << false;
    QTest::newRow("space") << QByteArray("X-FOO BAR") << false;
    // The two bytes are one accented letter in UTF-8. Both are above 127 and fall outside the
    // permitted letters, digits and hyphen.
    QTest::newRow("byte above 127") << QByteArray("X-FO\xc3\xa9") << false;
    QTest::newRow("no hyphen") << QByteArray("XFOO") << false;
    QTest::newRow("X alone") << QByteArray("X") << false;
    QTest::newRow("empty") << QByteArray() << false;
    // The explicit length of 5 keeps the zero byte and the B inside the array. Without it the text
    // would end at "X-A", which is a valid name.
    QTest::newRow("nul byte") << QByteArray("X-A\0B", 5) << false;
}

void CustomPropertiesTest::names()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, valid);

    // Each name is checked twice: by the validity function alone, and by its effect on the setter.
    // An invalid name must leave no value and call no hook, so the two must agree on every row.
    QCOMPARE(isValidCustomPropertyName(name), valid);
    RecordingProperties properties;
    properties.setNonYAXCustomProperty(name, QStringLiteral("v"));
    QCOMPARE(properties.nonYAXCustomProperty(name).isNull(), !valid);
    // None of the names in the table is the watched one, so a successful store records both hooks
    // with empty values.
    QCOMPARE(properties.calls, valid ? bothHooks() : noCalls);
}

void CustomPropertiesTest::builtNames()
{
    QCOMPARE(CustomProperties::customPropertyName("APP", "KEY"), QByteArray("X-YAX-APP-KEY"));
    // Empty parts are not refused when only building the name.
    QCOMPARE(CustomProperties::customPropertyName("", ""), QByteArray("X-YAX--"));
    // The space would make the whole name invalid, so the builder returns a null name instead of a
    // broken one.
    QVERIFY(CustomProperties::customPropertyName("A B", "KEY").isNull());

    CustomProperties properties;
    properties.setCustomProperty("APP", "KEY", QStringLiteral("value"));
    QCOMPARE(properties.customProperty("APP", "KEY"), QStringLiteral("value"));
    // The app/key functions and the full-name functions work on the same entry: what one stores
    // under APP and KEY, the other finds as X-YAX-APP-KEY.
    QCOMPARE(properties.nonYAXCustomProperty("X-YAX-APP-KEY"), QStringLiteral("value"));
    properties.removeCustomProperty("APP", "KEY");
    QVERIFY(properties.customProperty("APP", "KEY").isNull());
}

// Collects calls that change nothing and so must not call a hook. Observers built on the hooks
// would otherwise be told of changes that never happened.
void CustomPropertiesTest::refusedCallsNoHooks()
{
    RecordingProperties properties;
    // A null value is refused by the single setters, while an empty one is stored; see
    // emptyValueStored.
    properties.setCustomProperty("APP", "KEY", QString());
    // An empty app or key is refused when storing, even though customPropertyName accepts empty
    // parts and would build a valid name.
    properties.setCustomProperty("", "KEY", QStringLiteral("v"));
    properties.setCustomProperty("APP", "", QStringLiteral("v"));
    properties.setCustomProperty("APP", "K_Y", QStringLiteral("v"));
    // The parameters do not rescue the call: with a null value nothing is stored, neither value
    // nor parameters.
    properties.setNonYAXCustomProperty("X-A", QString(), QStringLiteral("P=1"));
    properties.setNonYAXCustomProperty("Y-A", QStringLiteral("v"));
    // Removing a name that is not there counts as no change.
    properties.removeNonYAXCustomProperty("X-ABSENT");
    properties.removeCustomProperty("APP", "ABSENT");
    properties.setCustomProperties({});
    // The map is not empty, but its single entry has an invalid name. The hooks depend on whether
    // something is left to store, not on the size of the map.
    properties.setCustomProperties({ { "bad", QStringLiteral("v") } });
    QCOMPARE(properties.calls, noCalls);
    QVERIFY(properties.customProperties().isEmpty());
}

void CustomPropertiesTest::hooksAroundEveryStore()
{
    RecordingProperties properties;
    properties.setNonYAXCustomProperty("X-WATCHED", QStringLiteral("one"));
    // The update hook sees no value yet and the updated hook sees "one", so the store happens
    // between the two calls.
    QCOMPARE(properties.calls, bothHooks(QString(), QStringLiteral("one")));

    // The same value again still calls both hooks.
    properties.calls.clear();
    properties.setNonYAXCustomProperty("X-WATCHED", QStringLiteral("one"));
    QCOMPARE(properties.calls, bothHooks(QStringLiteral("one"), QStringLiteral("one")));

    properties.calls.clear();
    properties.removeNonYAXCustomProperty("X-WATCHED");
    // Removal runs in the same order: the old value is still readable in the first hook and gone
    // in the second.
    QCOMPARE(properties.calls, bothHooks(QStringLiteral("one"), QString()));

    properties.calls.clear();
    // Watching the full name shows that the app/key setter also stores between the hooks, under
    // the name it builds from the parts.
    properties.watched = "X-YAX-APP-KEY";
    properties.setCustomProperty("APP", "KEY", QStringLiteral("two"));
    QCOMPARE(properties.calls, bothHooks(QString(), QStringLiteral("two")));
}

void CustomPropertiesTest::emptyValueStored()
{
    CustomProperties properties;
    // QLatin1String("") gives a string that is empty but not null. The distinction matters,
    // because a null result from a getter means that the property is absent.
    properties.setCustomProperty("APP", "KEY", QLatin1String(""));
    QVERIFY(!properties.customProperty("APP", "KEY").isNull());
    QVERIFY(properties.customProperty("APP", "KEY").isEmpty());
    QCOMPARE(properties.customProperties().size(), 1);
}

void CustomPropertiesTest::parameters()
{
    CustomProperties properties;
    // The value and the parameter text are stored together by this call but read back through
    // separate getters.
    properties.setNonYAXCustomProperty("X-A", QStringLiteral("v"), QStringLiteral("FMTTYPE=text/html"));
    QCOMPARE(properties.nonYAXCustomPropertyParameters("X-A"), QStringLiteral("FMTTYPE=text/html"));

    // The app/key setter leaves stored parameters as they are.
    properties.setNonYAXCustomProperty("X-YAX-APP-KEY", QStringLiteral("v"), QStringLiteral("P=1"));
    properties.setCustomProperty("APP", "KEY", QStringLiteral("w"));
    QCOMPARE(properties.nonYAXCustomPropertyParameters("X-YAX-APP-KEY"), QStringLiteral("P=1"));

    // Setting with null parameters replaces them by null.
    properties.setNonYAXCustomProperty("X-A", QStringLiteral("v"));
    QVERIFY(properties.nonYAXCustomPropertyParameters("X-A").isNull());

    // Parameters are not part of the property map.
    QCOMPARE(properties.customProperties().value("X-A"), QStringLiteral("v"));
}

void CustomPropertiesTest::removal()
{
    RecordingProperties properties;
    properties.setNonYAXCustomProperty("X-A", QStringLiteral("v"), QStringLiteral("P=1"));
    properties.calls.clear();
    // Removing the property must take its parameters with it. If they stayed behind, a later
    // property of the same name could pick them up.
    properties.removeNonYAXCustomProperty("X-A");
    QCOMPARE(properties.calls.size(), 2);
    QVERIFY(properties.nonYAXCustomProperty("X-A").isNull());
    QVERIFY(properties.nonYAXCustomPropertyParameters("X-A").isNull());

    // A volatile property is removed through the same call and calls both hooks like any other,
    // even though it is never written to a stream.
    properties.setNonYAXCustomProperty("X-YAX-VOLATILE-A", QStringLiteral("v"));
    properties.calls.clear();
    properties.removeNonYAXCustomProperty("X-YAX-VOLATILE-A");
    QCOMPARE(properties.calls.size(), 2);
    QVERIFY(properties.customProperties().isEmpty());
}

void CustomPropertiesTest::volatileProperties()
{
    CustomProperties properties;
    properties.setCustomProperty("VOLATILE", "KEY", QStringLiteral("memory"));
    // Parameters passed along with a volatile name are dropped, while the value itself is kept.
    properties.setNonYAXCustomProperty("X-YAX-VOLATILE-P", QStringLiteral("v"), QStringLiteral("P=1"));
    properties.setNonYAXCustomProperty("X-A", QStringLiteral("kept"));
    QCOMPARE(properties.customProperty("VOLATILE", "KEY"), QStringLiteral("memory"));
    QVERIFY(properties.nonYAXCustomPropertyParameters("X-YAX-VOLATILE-P").isNull());

    // The property map joins volatile and ordinary entries, so callers that list properties see
    // all three.
    const QMap<QByteArray, QString> expected { { "X-A", QStringLiteral("kept") },
        { "X-YAX-VOLATILE-KEY", QStringLiteral("memory") }, { "X-YAX-VOLATILE-P", QStringLiteral("v") } };
    QCOMPARE(properties.customProperties(), expected);

    // Not compared.
    CustomProperties plain;
    // Holds only the ordinary property. Both directions of the comparison must ignore the two
    // volatile extras, whichever side has them.
    plain.setNonYAXCustomProperty("X-A", QStringLiteral("kept"));
    QVERIFY(properties == plain);
    QVERIFY(plain == properties);

    // Not written, and gone after reading.
    QCOMPARE(::streamBytes(properties), ::streamBytes(plain));
    // Reading replaces the whole contents. The bytes carry no volatile entries, so those held in
    // memory before are cleared and only X-A is left.
    QCOMPARE(readStreamBytes(::streamBytes(plain), properties), QDataStream::Ok);
    QVERIFY(properties.customProperty("VOLATILE", "KEY").isNull());
    QCOMPARE(properties.customProperties().keys(), QList<QByteArray> { "X-A" });

    // Case matters in the volatile prefix.
    properties.setNonYAXCustomProperty("X-YAX-Volatile-A", QStringLiteral("v"), QStringLiteral("P=1"));
    QCOMPARE(properties.nonYAXCustomPropertyParameters("X-YAX-Volatile-A"), QStringLiteral("P=1"));
}

// Setting a map merges it into what is there: names not in the map keep their value and
// parameters, and entries with invalid names are skipped without stopping the rest.
void CustomPropertiesTest::setCustomProperties()
{
    RecordingProperties properties;
    properties.setNonYAXCustomProperty("X-OLD", QStringLiteral("old"), QStringLiteral("P=1"));
    properties.calls.clear();

    properties.setCustomProperties({ { "invalid_name", QStringLiteral("x") }, { "X-NEW", QStringLiteral("new") },
        { "X-NULL", QString() }, { "X-YAX-VOLATILE-V", QStringLiteral("v") }, { "X-WATCHED", QStringLiteral("w") } });
    // Each hook exactly once, the update hook before anything was stored.
    QCOMPARE(properties.calls, bothHooks(QString(), QStringLiteral("w")));

    QCOMPARE(properties.nonYAXCustomProperty("X-OLD"), QStringLiteral("old"));
    QCOMPARE(properties.nonYAXCustomPropertyParameters("X-OLD"), QStringLiteral("P=1"));
    QCOMPARE(properties.nonYAXCustomProperty("X-NEW"), QStringLiteral("new"));
    // A null value inside a map is stored as a non-null one, so the property counts as present.
    // The single setters refuse a null value instead.
    QVERIFY(!properties.nonYAXCustomProperty("X-NULL").isNull());
    QCOMPARE(properties.nonYAXCustomProperty("X-YAX-VOLATILE-V"), QStringLiteral("v"));
    QVERIFY(properties.nonYAXCustomProperty("invalid_name").isNull());
    // X-OLD from before plus four accepted entries make 5; invalid_name is not counted.
    QCOMPARE(properties.customProperties().size(), 5);
}

void CustomPropertiesTest::copies()
{
    RecordingProperties source;
    source.setNonYAXCustomProperty("X-A", QStringLiteral("a"), QStringLiteral("P=1"));
    source.setNonYAXCustomProperty("X-YAX-VOLATILE-V", QStringLiteral("v"));
    source.calls.clear();

    // Copies just the CustomProperties part of the recording object, including volatile values and
    // parameters.
    CustomProperties copy(source);
    QCOMPARE(copy.customProperties(), source.customProperties());
    QCOMPARE(copy.nonYAXCustomPropertyParameters("X-A"), QStringLiteral("P=1"));

    RecordingProperties assigned;
    assigned.setNonYAXCustomProperty("X-B", QStringLiteral("b"));
    assigned.calls.clear();
    // The cast picks the assignment of the base class. Without it the assignment of
    // RecordingProperties would run and copy the recorded calls and the watched name too.
    static_cast<CustomProperties &>(assigned) = source;
    // Assignment replaces the contents without calling a hook. The next check shows that X-B is
    // gone and that the volatile entry was taken over.
    QCOMPARE(assigned.calls, noCalls);
    QCOMPARE(assigned.customProperties(), source.customProperties());

    copy.setNonYAXCustomProperty("X-A", QStringLiteral("changed"));
    QCOMPARE(source.nonYAXCustomProperty("X-A"), QStringLiteral("a"));

    // Assigning an object to itself, here through a reference, must not lose its contents.
    CustomProperties &alias = copy;
    copy = alias;
    QCOMPARE(copy.nonYAXCustomProperty("X-A"), QStringLiteral("changed"));
}

void CustomPropertiesTest::equality_data()
{
    // Each store: property name, value and parameter text (a null text means
    // no parameter entry at all).
    using Entries = QList<QStringList>;
    QTest::addColumn<Entries>("first");
    QTest::addColumn<Entries>("second");
    QTest::addColumn<bool>("equal");

    // fromLatin1("") gives an empty string that is not null, so an empty parameter text stays
    // distinct from a null pointer. The build step in equality() relies on that difference.
    const auto entry = [](const char *name, const char *value, const char *parameters) {
        // A null parameters pointer means no parameter entry at all.
        return QStringList { QString::fromLatin1(name), QString::fromLatin1(value),
            parameters ? QString::fromLatin1(parameters) : QString() };
    };
    const auto one = [entry](const char *name, const char *value, const char *parameters) {
        return Entries { entry(name, value, parameters) };
    };
    QTest::newRow("both empty") << Entries() << Entries() << true;
    QTest::newRow("same") << one("X-A", "1", "P=1") << one("X-A", "1", "P=1") << true;
    QTest::newRow("other value") << one("X-A", "1", nullptr) << one("X-A", "2", nullptr) << false;
    QTest::newRow("extra property") << one("X-A", "1", nullptr)
                                    << Entries { entry("X-A", "1", nullptr), entry("X-B", "1", nullptr) } << false;
    QTest::newRow("other parameters") << one("X-A", "1", "P=1") << one("X-A", "1", "P=2") << false;
    // A parameter text on one side only makes the two unequal. The reversed comparison in
    // equality() covers the case where the extra text is on the other side.
    QTest::newRow("parameters only on one side") << one("X-A", "1", nullptr) << one("X-A", "1", "P=1") << false;
    // The exception to the row above: a missing parameter entry equals an empty text, so having an
    // entry does not count by itself.
    QTest::newRow("no parameters against empty parameters") << one("X-A", "1", nullptr) << one("X-A", "1", "") << true;
}

void CustomPropertiesTest::equality()
{
    using Entries = QList<QStringList>;
    QFETCH(Entries, first);
    QFETCH(Entries, second);
    QFETCH(bool, equal);

    const auto build = [](const Entries &entries) {
        CustomProperties properties;
        for (const QStringList &entry : entries) {
            // The choice of setter decides whether a parameter entry exists. Setting through a map
            // writes none, while setNonYAXCustomProperty writes one even for an empty text.
            if (entry.at(2).isNull()) {
                properties.setCustomProperties({ { entry.at(0).toLatin1(), entry.at(1) } });
            } else {
                properties.setNonYAXCustomProperty(entry.at(0).toLatin1(), entry.at(1), entry.at(2));
            }
        }
        return properties;
    };
    const CustomProperties a = build(first);
    const CustomProperties b = build(second);
    // The comparison gives the same answer both ways.
    QCOMPARE(a == b, equal);
    QCOMPARE(b == a, equal);
}

void CustomPropertiesTest::streamBytes()
{
    CustomProperties properties;
    properties.setNonYAXCustomProperty("X-A", QStringLiteral("v"), QStringLiteral("P"));
    // Two maps follow one another: names with values, then names with parameters. Each starts with
    // its entry count. The name takes 3 bytes ("X-A" is 582d41), while the one-character strings
    // take 2 bytes each (0076 for "v", 0050 for "P").
    const QByteArray expected = QByteArray::fromHex("00000001"
                                                    "00000003"
                                                    "582d41"
                                                    "00000002"
                                                    "0076"
                                                    "00000001"
                                                    "00000003"
                                                    "582d41"
                                                    "00000002"
                                                    "0050");
    QCOMPARE(::streamBytes(properties), expected);
    // An empty object still writes both counts, which gives eight zero bytes.
    QCOMPARE(::streamBytes(CustomProperties()), QByteArray::fromHex("0000000000000000"));
}

void CustomPropertiesTest::streamRoundTrip()
{
    CustomProperties written;
    written.setNonYAXCustomProperty("X-A", QStringLiteral("a"), QStringLiteral("P=1"));
    // The empty value has to survive the trip as well; it must come back as a stored entry and not
    // as a missing one.
    written.setNonYAXCustomProperty("X-B", QLatin1String(""));
    written.setCustomProperty("APP", "KEY", QStringLiteral("k"));

    // Reading into a recording object shows that the stream operator fills the store without
    // calling the hooks. X-GONE shows that old entries are replaced.
    RecordingProperties read;
    read.setNonYAXCustomProperty("X-GONE", QStringLiteral("replaced"));
    read.calls.clear();
    QCOMPARE(readStreamBytes(::streamBytes(written), read), QDataStream::Ok);
    QCOMPARE(read.calls, noCalls);
    QVERIFY(read == written);
    QVERIFY(written == read);
    QCOMPARE(read.customProperties(), written.customProperties());
    QCOMPARE(read.nonYAXCustomPropertyParameters("X-A"), QStringLiteral("P=1"));
    QVERIFY(read.nonYAXCustomProperty("X-GONE").isNull());
}

void CustomPropertiesTest::damagedStream()
{
    CustomProperties written;
    written.setNonYAXCustomProperty("X-A", QStringLiteral("a"), QStringLiteral("P=1"));
    const QByteArray full = ::streamBytes(written);
    // Every cut, from no bytes up to one byte short, must be reported as a failure. That includes
    // cuts right between the two maps, where the values are complete but the parameter count is
    // missing.
    for (int length = 0; length < full.size(); ++length) {
        CustomProperties read;
        QVERIFY(readStreamBytes(full.left(length), read) != QDataStream::Ok);
    }

    // A count far beyond the data is refused without reading on.
    CustomProperties read;
    // Gives the object some contents first, so that the check after the failed read shows they
    // were cleared and not kept.
    read.setNonYAXCustomProperty("X-A", QStringLiteral("a"));
    QCOMPARE(readStreamBytes(QByteArray::fromHex("7fffffff00000000"), read), QDataStream::ReadCorruptData);
    QVERIFY(read.customProperties().isEmpty());

    // A name met twice keeps one entry.
    const QByteArray twice = QByteArray::fromHex("00000002"
                                                 "00000003582d41000000020031"
                                                 "00000003582d41000000020032"
                                                 "00000000");
    QCOMPARE(readStreamBytes(twice, read), QDataStream::Ok);
    QCOMPARE(read.customProperties().size(), 1);
    QCOMPARE(read.nonYAXCustomProperty("X-A"), QStringLiteral("2"));
}

QTEST_GUILESS_MAIN(CustomPropertiesTest)
#include "tst_customproperties.moc"
