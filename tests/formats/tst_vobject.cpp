/*
 * Checks the reference-counted string table and the VObject trees whose names are kept in it.
 * Trees are built with the vobj functions, compared as indented text lines through
 * describeVObject, and freed; the counts in the table then show whether each name was given back.
 * The table and the current field list are shared by all calls, so the table is emptied around
 * each test and the order of property lookups matters.
 */
#include "formats/vcal/parser/strtab_p.h"
#include "formats/vcal/parser/vobject_p.h"

#include "common/vobjecttree.h"

#include <QTest>

#include <cstdlib>
#include <cstring>

using namespace Tempora;

class VObjectTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void internSharesOneEntry();
    void internBuckets_data();
    void internBuckets();
    void releaseFreesTheLastReference();
    void clearEmptiesTheTable();
    void lookupProperty_data();
    void lookupProperty();
    void unknownNameClearsFieldList();
    void canonicalNameKeepsFieldList();
    void dupString();
    void widenAndNarrow();
    void narrowKeepsLowBits();
    void iteration();
    void findProperty();
    void groupedProperty_data();
    void groupedProperty();
    void groupedPropertySelectsFields();
    void sizedValue();
    void valuesOfTheWrongKind();
    void settingValuesReplacesThem();
    void listAppend();
    void freeReleasesEveryName();
    void freeDeepTrees();
};

// The tests compare absolute reference counts, which hold only if the table starts out empty.
void VObjectTest::init()
{
    strtab_clear();
}

void VObjectTest::cleanup()
{
    strtab_clear();
}

void VObjectTest::internSharesOneEntry()
{
    const char *first = strtab_intern("DTSTART");
    const char *second = strtab_intern("DTSTART");
    QCOMPARE(first, second);
    // A count of 2 shows that the second call found the existing entry instead of adding another.
    QCOMPARE(strtab_count("DTSTART"), 2);
    // The table holds its own copy.
    char buffer[] = "SUMMARY";
    const char *interned = strtab_intern(buffer);
    QVERIFY(interned != buffer);
    // Changing the caller's buffer must not reach the interned text.
    buffer[0] = 'X';
    QCOMPARE(QByteArray(interned), QByteArray("SUMMARY"));
}

void VObjectTest::internBuckets_data()
{
    QTest::addColumn<QByteArray>("spelling");
    QTest::addColumn<int>("bucket");
    QTest::addColumn<bool>("sharesEntry");

    // The first byte weighs nothing, so only later letters change the bucket.
    QTest::newRow("same") << QByteArray("DTSTART") << 146 << true;
    // Same bucket and equal apart from case, so both spellings end up in one entry.
    QTest::newRow("first letter lower") << QByteArray("dTSTART") << 146 << true;
    // Equal apart from case too, but the later letters move it to bucket 53. A search stays within
    // one bucket, so this spelling gets an entry of its own.
    QTest::newRow("all lower") << QByteArray("dtstart") << 53 << false;
}

void VObjectTest::internBuckets()
{
    QFETCH(QByteArray, spelling);
    QFETCH(int, bucket);
    QFETCH(bool, sharesEntry);

    QCOMPARE(strtab_bucket("DTSTART"), 146);
    QCOMPARE(strtab_bucket(spelling.constData()), bucket);
    // Has to be interned before the other spelling, since the first one decides the stored text.
    const char *original = strtab_intern("DTSTART");
    const char *other = strtab_intern(spelling.constData());
    // Compared with == to test the addresses; QCOMPARE would compare the text of two C strings.
    QCOMPARE(other == original, sharesEntry);
    // The first spelling interned wins within its bucket.
    QCOMPARE(QByteArray(other), sharesEntry ? QByteArray("DTSTART") : spelling);
    QCOMPARE(strtab_count("DTSTART"), sharesEntry ? 2 : 1);
}

// Two references are taken and given back one by one. The first release spells the name with a
// lower-case first letter, which still finds the entry, so the count goes 2, 1, 0.
void VObjectTest::releaseFreesTheLastReference()
{
    strtab_intern("UID");
    strtab_intern("UID");
    strtab_release("uID");
    QCOMPARE(strtab_count("UID"), 1);
    strtab_release("UID");
    QCOMPARE(strtab_count("UID"), 0);
    // Releasing what the table does not hold changes nothing.
    strtab_release("UID");
    strtab_release(nullptr);
    // The surplus releases left no debt behind: a new entry starts at 1 again.
    strtab_intern("UID");
    QCOMPARE(strtab_count("UID"), 1);
}

void VObjectTest::clearEmptiesTheTable()
{
    strtab_intern("DTSTART");
    // Lands in another bucket than the upper-case spelling, so clearing has to go through more
    // than one.
    strtab_intern("dtstart");
    strtab_intern("X-FOO");
    strtab_clear();
    QCOMPARE(strtab_count("DTSTART"), 0);
    QCOMPARE(strtab_count("dtstart"), 0);
    QCOMPARE(strtab_count("X-FOO"), 0);
}

// Each row gives a name, the spelling the lookup returns and the fields it selects. Names are
// found in any case and come back as the table spells them, which need not be upper case; an
// unknown name comes back unchanged, with no fields.
void VObjectTest::lookupProperty_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("spelling");
    QTest::addColumn<QByteArrayList>("fields");

    // An alias returns the long name it stands for, not its own spelling.
    QTest::newRow("alias qp") << QByteArray("qp") << QByteArray("QUOTED-PRINTABLE") << QByteArrayList();
    QTest::newRow("alias cid") << QByteArray("cid") << QByteArray("CONTENT-ID") << QByteArrayList();
    QTest::newRow("known") << QByteArray("dtstart") << QByteArray("DTSTART") << QByteArrayList();
    QTest::newRow("mixed-case row") << QByteArray("ibmmail") << QByteArray("IBMMail") << QByteArrayList();
    QTest::newRow("grouping") << QByteArray("GROUPING") << QByteArray("Grouping") << QByteArrayList();
    QTest::newRow("unknown") << QByteArray("X-FOO") << QByteArray("X-FOO") << QByteArrayList();
    QTest::newRow("unknown keeps case") << QByteArray("x-Foo") << QByteArray("x-Foo") << QByteArrayList();
    QTest::newRow("aalarm") << QByteArray("aalarm") << QByteArray("AALARM")
                            << QByteArrayList { "RUNTIME", "SNOOZETIME", "REPEATCOUNT", "AUDIOCONTENT" };
    // The order matters: it is the order in which the fields are handed out one after another.
    QTest::newRow("adr") << QByteArray("ADR") << QByteArray("ADR")
                         << QByteArrayList { "BOX", "EXT ADD", "STREET", "L", "R", "PC", "C" };
    QTest::newRow("dalarm") << QByteArray("DALARM") << QByteArray("DALARM")
                            << QByteArrayList { "RUNTIME", "SNOOZETIME", "REPEATCOUNT", "DISPLAYSTRING" };
    QTest::newRow("malarm") << QByteArray("MALARM") << QByteArray("MALARM")
                            << QByteArrayList { "RUNTIME", "SNOOZETIME", "REPEATCOUNT", "EMAIL", "NOTE" };
    QTest::newRow("n") << QByteArray("n") << QByteArray("N") << QByteArrayList { "F", "G", "ADDN", "NPRE", "NSUF" };
    QTest::newRow("org") << QByteArray("Org") << QByteArray("ORG")
                         << QByteArrayList { "ORGNAME", "OUN", "OUN2", "OUN3", "OUN4" };
    QTest::newRow("palarm") << QByteArray("PALARM") << QByteArray("PALARM")
                            << QByteArrayList { "RUNTIME", "SNOOZETIME", "REPEATCOUNT", "PROCEDURENAME" };
    // Shows that the search reaches the end of the property table.
    QTest::newRow("last row") << QByteArray("xrule") << QByteArray("XRULE") << QByteArrayList();
    QTest::newRow("with space") << QByteArray("ext add") << QByteArray("EXT ADD") << QByteArrayList();
}

void VObjectTest::lookupProperty()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, spelling);
    QFETCH(QByteArrayList, fields);

    const char *result = vobj_lookup_property(name.constData());
    QCOMPARE(QByteArray(result), spelling);
    // Interning the expected spelling adds a reference that the test does not release; cleanup
    // clears it.
    QCOMPARE(result, strtab_intern(spelling.constData()));
    QByteArrayList walked;
    // The longest list, that of ADR, has 7 fields, so the limit of 10 is reached only if a list
    // fails to end.
    for (int guard = 0; vobj_current_field() && guard < 10; ++guard) {
        walked.append(vobj_current_field());
        vobj_next_field();
    }
    QCOMPARE(walked, fields);
    vobj_next_field(); // a used-up list stays used up
    QCOMPARE(vobj_current_field(), nullptr);
}

// The field list belongs to the latest lookup. An unknown name and a known one without fields both
// empty it, so the fields of an earlier property cannot leak into a later one.
void VObjectTest::unknownNameClearsFieldList()
{
    vobj_lookup_property("AALARM");
    QCOMPARE(QByteArray(vobj_current_field()), QByteArray("RUNTIME"));
    vobj_lookup_property("X-FOO");
    QCOMPARE(vobj_current_field(), nullptr);
    vobj_lookup_property("ORG");
    vobj_lookup_property("SUMMARY");
    QCOMPARE(vobj_current_field(), nullptr);
}

// Gives the same spellings as the property lookup but leaves the field list alone, so other names
// can be translated while the fields of a property are still in use.
void VObjectTest::canonicalNameKeepsFieldList()
{
    vobj_lookup_property("ADR");
    QCOMPARE(QByteArray(vobj_canonical_name("qp")), QByteArray("QUOTED-PRINTABLE"));
    QCOMPARE(QByteArray(vobj_canonical_name("x-y")), QByteArray("x-y"));
    QCOMPARE(QByteArray(vobj_current_field()), QByteArray("BOX"));
}

void VObjectTest::dupString()
{
    // A size of 0 means the whole string; any other size here copies that many bytes and adds the
    // terminator.
    char *whole = vobj_dup_string("abcdef", 0);
    QCOMPARE(QByteArray(whole), QByteArray("abcdef"));
    char *part = vobj_dup_string("abcdef", 3);
    QCOMPARE(QByteArray(part), QByteArray("abc"));
    // Freeing returns null, so a caller can clear its pointer in the same statement. Null itself
    // is accepted.
    QCOMPARE(vobj_free_string(whole), nullptr);
    vobj_free_string(part);
    QCOMPARE(vobj_free_string(nullptr), nullptr);
}

void VObjectTest::widenAndNarrow()
{
    std::size_t size = 0;
    VObjectWideChar *wide = vobj_widen("a\r\nb\xFF", &size);
    // CR becomes the paragraph separator U+2029 and LF the line separator U+2028. The byte 0xFF
    // must stay 0xFF, without sign extension.
    const VObjectWideChar expected[] = { 'a', 0x2029, 0x2028, 'b', 0xFF, 0 };
    // The size is in bytes and includes the terminator, while the length below counts 5 characters
    // without it.
    QCOMPARE(size, sizeof(expected));
    QVERIFY(std::memcmp(wide, expected, sizeof(expected)) == 0);
    QCOMPARE(vobj_wide_length(wide), std::size_t(5));
    char *narrow = vobj_narrow(wide);
    // Narrowing maps both separators back, so the round trip gives the original bytes.
    QCOMPARE(QByteArray(narrow), QByteArray("a\r\nb\xFF"));
    vobj_free_string(narrow);
    std::free(wide);

    VObjectWideChar *empty = vobj_widen("", &size);
    QCOMPARE(size, std::size_t(4));
    QCOMPARE(empty[0], VObjectWideChar(0));
    std::free(empty);
    QCOMPARE(vobj_widen(nullptr), nullptr);
    QCOMPARE(vobj_narrow(nullptr), nullptr);
}

// Only the low 8 bits of each character survive: 0x1E9 becomes 0xE9.
void VObjectTest::narrowKeepsLowBits()
{
    const VObjectWideChar wide[] = { 0x1E9, 'x', 0 };
    char *narrow = vobj_narrow(wide);
    QCOMPARE(QByteArray(narrow), QByteArray("\xE9x"));
    vobj_free_string(narrow);
}

void VObjectTest::iteration()
{
    VObject *node = vobj_create("VEVENT");
    VObjectIterator iterator;
    // A node without properties has no ring to walk, so the iterator must cope with a null last
    // property.
    vobj_iter_init(&iterator, node);
    QVERIFY(!vobj_iter_more(&iterator));
    QCOMPARE(vobj_iter_next(&iterator), nullptr);

    VObject *first = vobj_add_property(node, "P1");
    QCOMPARE(first->next, first); // a ring of one
    VObject *second = vobj_add_property(node, "P2");
    VObject *third = vobj_add_property(node, "P3");
    // The node points only at its last property, and that one links back to the first. Appending
    // and finding the first property therefore both take one step.
    QCOMPARE(node->lastProperty, third);
    QCOMPARE(third->next, first);

    // Set up again because the iterator was started while the node was still empty.
    vobj_iter_init(&iterator, node);
    QList<VObject *> walked;
    while (vobj_iter_more(&iterator)) {
        walked.append(vobj_iter_next(&iterator));
    }
    QCOMPARE(walked, (QList<VObject *> { first, second, third }));
    // Although the properties form a ring, the walk stops after the last one instead of starting
    // over.
    QCOMPARE(vobj_iter_next(&iterator), nullptr);
    vobj_free(node);
}

void VObjectTest::findProperty()
{
    VObject *node = vobj_create("VEVENT");
    vobj_add_property(node, "SUMMARY");
    VObject *description = vobj_add_property(node, "description");
    vobj_add_property(node, "DESCRIPTION");
    // The search ignores case and returns the first match in the order of adding, so the
    // lower-case property wins over the later one.
    QCOMPARE(vobj_find_property(node, "Description"), description);
    QCOMPARE(vobj_find_property(node, "LOCATION"), nullptr);
    QCOMPARE(vobj_find_property(nullptr, "LOCATION"), nullptr);
    vobj_free(node);
}

// The part after the last dot names the property. The groups before it become nested Grouping
// properties, the nearest one outermost: A.B.TEL gives TEL, below it B, and below that A.
void VObjectTest::groupedProperty_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArrayList>("tree");

    QTest::newRow("plain") << QByteArray("tel") << QByteArrayList { "VCARD", "  TEL" };
    // Group names get their canonical spelling too, so home turns into HOME.
    QTest::newRow("one group") << QByteArray("home.tel") << QByteArrayList { "VCARD", "  TEL", "    Grouping = HOME" };
    QTest::newRow("two groups") << QByteArray("A.B.TEL")
                                << QByteArrayList { "VCARD", "  TEL", "    Grouping = B", "      Grouping = A" };
    // Two dots in a row still make a group, with an empty value, so the nesting depth equals the
    // number of dots.
    QTest::newRow("empty group") << QByteArray("A..TEL")
                                 << QByteArrayList { "VCARD", "  TEL", "    Grouping = ", "      Grouping = A" };
    QTest::newRow("empty name") << QByteArray("A.") << QByteArrayList { "VCARD", "  ", "    Grouping = A" };
}

void VObjectTest::groupedProperty()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArrayList, tree);

    VObject *card = vobj_create("VCARD");
    VObject *property = vobj_add_grouped_property(card, name.constData());
    // The property is appended to the card, and the returned pointer is that of the property, not
    // of its innermost group.
    QCOMPARE(property, card->lastProperty);
    QCOMPARE(describeVObject(card), tree);
    vobj_free(card);
    // Only the names of the table remain: every lookup reference was released.
    QCOMPARE(strtab_count("TEL"), 0);
    QCOMPARE(strtab_count("Grouping"), 0);
}

void VObjectTest::groupedPropertySelectsFields()
{
    VObject *card = vobj_create("VCARD");
    vobj_add_grouped_property(card, "work.qp.ADR");
    // The groups are translated without touching the field list, so the fields of ADR are still
    // selected after work and qp were handled.
    QCOMPARE(QByteArray(vobj_current_field()), QByteArray("BOX"));
    QCOMPARE(describeVObject(card),
        (QByteArrayList { "VCARD", "  ADR", "    Grouping = QUOTED-PRINTABLE", "      Grouping = WORK" }));
    vobj_free(card);
}

void VObjectTest::sizedValue()
{
    VObject *node = vobj_create("PHOTO");
    // The length is passed because the bytes contain a NUL, where a string function would stop.
    vobj_set_sized_value(node, "ab\0cd", 5);
    QCOMPARE(node->valueType, std::uint16_t(VObjectRawValue));
    QVERIFY(std::memcmp(node->value.raw, "ab\0cd", 5) == 0);
    QCOMPARE(describeVObject(node), (QByteArrayList { "PHOTO [61 62 00 63 64]", "  DATASIZE #5" }));
    // The length is kept as a child property, since the raw bytes carry no end mark of their own.
    VObject *size = vobj_find_property(node, "DATASIZE");
    QCOMPARE(size->valueType, std::uint16_t(VObjectUInt64Value));
    QCOMPARE(size->value.uint64, std::uint64_t(5));
    vobj_free(node);
}

void VObjectTest::valuesOfTheWrongKind()
{
    // The readers look at the kind, so raw bytes are never read as text.
    VObject *node = vobj_create("PHOTO");
    QCOMPARE(vobj_wide_value(node), nullptr);
    QCOMPARE(vobj_string_value(node), nullptr);
    vobj_set_sized_value(node, "abc", 3);
    QCOMPARE(vobj_wide_value(node), nullptr);
    QCOMPARE(vobj_string_value(node), nullptr);
    // Setting a string over the raw bytes changes the kind along with the value, so from here on
    // the string reader answers.
    vobj_set_string_value(node, "text");
    QCOMPARE(QByteArray(vobj_string_value(node)), QByteArray("text"));
    QCOMPARE(vobj_wide_value(node), nullptr);
    // The node takes over the widened string, so the test must not free it.
    vobj_take_wide_value(node, vobj_widen("wide"));
    QCOMPARE(vobj_string_value(node), nullptr);
    QCOMPARE(vobj_wide_length(vobj_wide_value(node)), std::size_t(4));
    vobj_free(node);
}

void VObjectTest::settingValuesReplacesThem()
{
    VObject *node = vobj_create("X");
    vobj_set_string_value(node, "one");
    vobj_set_string_value(node, "two");
    // The description writes a narrow string after " = " and a wide one after a colon. A line
    // break in the wide text is shown as a backslash and n, to keep one line per node.
    QCOMPARE(describeVObject(node), QByteArrayList { "X = two" });
    VObject *property = vobj_add_wide_property(node, "SUMMARY", "line\none");
    QCOMPARE(describeVObject(node), (QByteArrayList { "X = two", "  SUMMARY: line\\none" }));
    vobj_take_wide_value(property, vobj_widen("other"));
    QCOMPARE(describeVObject(property), QByteArrayList { "SUMMARY: other" });
    // Nothing to attach to: the wide string is freed, not leaked.
    vobj_take_wide_value(nullptr, vobj_widen("lost"));
    // Without a parent there is no property to return.
    QCOMPARE(vobj_add_wide_property(nullptr, "SUMMARY", "lost"), nullptr);
    vobj_free(node);
}

void VObjectTest::listAppend()
{
    VObject *head = nullptr;
    VObject *first = vobj_create("VCALENDAR");
    VObject *second = vobj_create("VCARD");
    second->next = first; // a stale link is cut
    // The head is passed by address because the first append has to set it.
    vobj_list_append(&head, first);
    vobj_list_append(&head, second);
    QCOMPARE(head, first);
    QCOMPARE(first->next, second);
    QCOMPARE(second->next, nullptr);
    QCOMPARE(describeVObjectList(head), (QByteArrayList { "VCALENDAR", "VCARD" }));
    // Frees every object on the list, so the name of the second one is gone as well.
    vobj_free_list(head);
    QCOMPARE(strtab_count("VCARD"), 0);
}

void VObjectTest::freeReleasesEveryName()
{
    // An extra reference held by the test. It must survive the freeing of the tree: the count goes
    // from 2 to 1, not to 0.
    strtab_intern("DTSTART");
    VObject *event = vobj_create("VEVENT");
    vobj_add_property(event, "DTSTART");
    VObject *summary = vobj_add_wide_property(event, "SUMMARY", "text");
    // A property below a property, with a string value, so that freeing has to go down more than
    // one level.
    vobj_set_string_value(vobj_add_property(summary, "ENCODING"), "QUOTED-PRINTABLE");
    // Adds DATASIZE as well, which is why that name is checked below.
    vobj_set_sized_value(vobj_add_property(event, "PHOTO"), "xyz", 3);
    QCOMPARE(strtab_count("DTSTART"), 2);
    vobj_free(event);
    QCOMPARE(strtab_count("DTSTART"), 1);
    for (const char *name : { "VEVENT", "SUMMARY", "ENCODING", "PHOTO", "DATASIZE" }) {
        QCOMPARE(strtab_count(name), 0);
    }
    vobj_free(nullptr);
    vobj_free_list(nullptr);
}

void VObjectTest::freeDeepTrees()
{
    // A name with many groups nests as deep as it has dots; freeing such a
    // tree must not recurse.
    const int groups = 200000;
    // Builds "g.g.g." and so on up to "TEL", with one dot for each group.
    QByteArray name;
    for (int index = 0; index < groups; ++index) {
        name += "g.";
    }
    name += "TEL";
    VObject *card = vobj_create("VCARD");
    VObject *property = vobj_add_grouped_property(card, name.constData());
    int depth = 0;
    // Each Grouping holds just the next one, so its last property is its only one and the walk
    // counts the levels.
    for (const VObject *node = property->lastProperty; node; node = node->lastProperty) {
        ++depth;
    }
    QCOMPARE(depth, groups);

    // Nested trees as values are freed the same way.
    VObject *outer = vobj_create("OUTER");
    VObject *level = outer;
    for (int index = 0; index < 100000; ++index) {
        VObject *inner = vobj_create("INNER");
        // No setter is used here, so the kind and the pointer are set by hand and have to agree.
        // The inner tree then belongs to the node above it, and freeing the outermost one is
        // enough.
        level->valueType = VObjectTreeValue;
        level->value.tree = inner;
        level = inner;
    }
    vobj_free(outer);
    vobj_free(card);
    // A count of 0 means that each of the 200000 groups gave back its reference, and likewise the
    // 100000 nested trees below.
    QCOMPARE(strtab_count("Grouping"), 0);
    QCOMPARE(strtab_count("INNER"), 0);
}

QTEST_GUILESS_MAIN(VObjectTest)

#include "tst_vobject.moc"
