/*
 * Checks that the value type Attachment keeps its two forms apart, a URI or inline base64 data,
 * and that its cached size and decoded bytes never go stale. The slots share no state but the two
 * constant byte arrays, so they do not depend on the order in which they run. Serialisation is
 * tested with two global helpers: streamBytes turns an attachment into bytes, and readStreamBytes
 * fills one from bytes and returns the stream status. Several tests call size() or decodedData()
 * early, because that fills the caches which a later setter or read has to replace.
 */
#include <tempora/attachment.h>

#include "common/streamtesting.h"

#include <QMetaProperty>
#include <QTest>

using namespace Tempora;

// Qt Test finds the private slots through the meta-object and calls them one by one. A failed
// QCOMPARE or QVERIFY returns from the slot at once, so the checks after it do not run.
class AttachmentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void uriAttachment();
    void inlineAttachment();
    void decodedData();
    void setUriKeepsInlineData();
    void setDataResetsCaches();
    void invalidBase64();
    void copyOnWrite();
    void equality();
    // Inside the class this slot hides the global helper of the same name, hence the leading ::
    // wherever the helper is called.
    void streamBytes();
    void streamRoundTrip();
    void streamedSizeChecked();
    void damagedStream();
    void gadget();
};

// The two constants belong together: 8 base64 characters with one padding sign stand for 8 / 4 * 3
// - 1 = 5 bytes, the size expected throughout.
static const QByteArray hello = QByteArrayLiteral("hello");
static const QByteArray helloBase64 = QByteArrayLiteral("aGVsbG8=");

void AttachmentTest::defaults()
{
    const Attachment attachment;
    QVERIFY(attachment.isEmpty());
    QVERIFY(!attachment.isBinary());
    // The default form is the URI form even though the URI itself is null, so isUri() does not
    // tell whether there is a URI to use.
    QVERIFY(attachment.isUri());
    QCOMPARE(attachment.size(), 0u);
    QVERIFY(attachment.uri().isNull());
    QVERIFY(attachment.data().isNull());
    QVERIFY(attachment.mimeType().isNull());
    QVERIFY(attachment.label().isNull());
    QVERIFY(!attachment.showInline());
    QVERIFY(!attachment.isLocal());

    // A MIME type alone makes it non-empty.
    Attachment typed;
    typed.setMimeType(QStringLiteral("text/plain"));
    QVERIFY(!typed.isEmpty());
}

void AttachmentTest::uriAttachment()
{
    // The type of the first argument picks the form: a QString makes a URI attachment, a
    // QByteArray an inline one.
    const Attachment attachment(QStringLiteral("https://example.com/a.pdf"), QStringLiteral("application/pdf"));
    QVERIFY(attachment.isUri());
    QVERIFY(!attachment.isBinary());
    QVERIFY(!attachment.isEmpty());
    QCOMPARE(attachment.uri(), QStringLiteral("https://example.com/a.pdf"));
    QCOMPARE(attachment.mimeType(), QStringLiteral("application/pdf"));
    QVERIFY(attachment.data().isNull());
    QCOMPARE(attachment.size(), 0u);
}

void AttachmentTest::inlineAttachment()
{
    const Attachment attachment(helloBase64, QStringLiteral("text/plain"));
    QVERIFY(attachment.isBinary());
    QVERIFY(attachment.uri().isNull());
    QCOMPARE(attachment.data(), helloBase64);
    QCOMPARE(attachment.size(), 5u);
    QCOMPARE(attachment.decodedData(), hello);

    // The size is computed once and written as part of the image from then on.
    QCOMPARE(::streamBytes(attachment).left(4), QByteArray::fromHex("00000005"));
    // This temporary was never asked for its size, so its size field is still zero: writing does
    // not compute a missing size.
    QCOMPARE(::streamBytes(Attachment(helloBase64)).left(4), QByteArray::fromHex("00000000"));
}

void AttachmentTest::decodedData()
{
    Attachment attachment;
    attachment.setDecodedData(hello);
    QVERIFY(attachment.isBinary());
    QCOMPARE(attachment.data(), helloBase64);
    QCOMPARE(attachment.decodedData(), hello);
    // The size is known without decoding, so it is written straight away.
    QCOMPARE(::streamBytes(attachment).left(4), QByteArray::fromHex("00000005"));
    // This comes after the write because an earlier size() call could itself have filled the size
    // field.
    QCOMPARE(attachment.size(), 5u);
}

void AttachmentTest::setUriKeepsInlineData()
{
    Attachment attachment(helloBase64);
    // Decoding before the switch fills the cache, so this half covers a decoding that already
    // exists when setUri() is called.
    QCOMPARE(attachment.decodedData(), hello);
    attachment.setUri(QStringLiteral("file:///tmp/a"));
    QVERIFY(attachment.isUri());
    // The data is hidden rather than dropped: data() and size() answer for the URI form, while
    // decodedData() still reaches the old bytes.
    QVERIFY(attachment.data().isNull());
    QCOMPARE(attachment.size(), 0u);
    QCOMPARE(attachment.decodedData(), hello);
    QCOMPARE(attachment.uri(), QStringLiteral("file:///tmp/a"));

    // A URI attachment with leftover data still decodes it.
    Attachment fresh(helloBase64);
    // Nothing has been decoded yet here, so the decoding has to happen after the switch to the URI
    // form.
    fresh.setUri(QStringLiteral("file:///tmp/b"));
    QCOMPARE(fresh.decodedData(), hello);
}

void AttachmentTest::setDataResetsCaches()
{
    Attachment attachment(helloBase64);
    // Fills the size cache with 5. If setData() left it alone, the check for 2 below would fail.
    QCOMPARE(attachment.size(), 5u);
    attachment.setData(QByteArrayLiteral("YWI="));
    QCOMPARE(attachment.decodedData(), QByteArrayLiteral("ab"));
    QCOMPARE(attachment.size(), 2u);

    // A URI attachment turned into an inline one.
    Attachment uri(QStringLiteral("https://example.com"));
    uri.setData(helloBase64);
    QVERIFY(uri.isBinary());
    QVERIFY(uri.uri().isNull());
    QCOMPARE(uri.size(), 5u);
}

void AttachmentTest::invalidBase64()
{
    // Not validated: whatever QByteArray::fromBase64 makes of it.
    const Attachment attachment(QByteArrayLiteral("!!!*"));
    // The expected value is taken from Qt itself, which ties the result to the decoder and not to
    // a fixed literal.
    QCOMPARE(attachment.decodedData(), QByteArray::fromBase64("!!!*"));
    QCOMPARE(attachment.size(), uint(QByteArray::fromBase64("!!!*").size()));

    // An empty but non-null array still selects the inline form; its size is then a real 0, not
    // the 0 of a URI attachment.
    const Attachment empty(QByteArray(""));
    QVERIFY(empty.isBinary());
    QCOMPARE(empty.size(), 0u);
    QVERIFY(empty.decodedData().isEmpty());
}

void AttachmentTest::copyOnWrite()
{
    Attachment original(helloBase64, QStringLiteral("text/plain"));
    original.setLabel(QStringLiteral("greeting"));

    Attachment copy = original;
    QCOMPARE(copy, original);
    copy.setDecodedData(QByteArrayLiteral("other"));
    copy.setMimeType(QStringLiteral("text/html"));
    copy.setLabel(QStringLiteral("changed"));
    copy.setShowInline(true);
    copy.setLocal(true);
    QCOMPARE(original.decodedData(), hello);
    QCOMPARE(original.size(), 5u);
    QCOMPARE(original.mimeType(), QStringLiteral("text/plain"));
    QCOMPARE(original.label(), QStringLiteral("greeting"));
    QVERIFY(!original.showInline());
    QVERIFY(!original.isLocal());

    // Starts from a new copy, since the one above has already been written to and has parted from
    // the original.
    Attachment uriCopy = original;
    uriCopy.setUri(QStringLiteral("https://example.com"));
    QVERIFY(original.isBinary());

    Attachment dataCopy = original;
    dataCopy.setData(QByteArrayLiteral("YWI="));
    QCOMPARE(original.data(), helloBase64);

    // The reader begins as a copy of an attachment whose decoding is cached, so the read must
    // replace that cache without reaching the original.
    Attachment reader = original;
    QCOMPARE(readStreamBytes(::streamBytes(copy), reader), QDataStream::Ok);
    QCOMPARE(reader.decodedData(), QByteArrayLiteral("other"));
    QCOMPARE(original.decodedData(), hello);
}

void AttachmentTest::equality()
{
    Attachment a(helloBase64, QStringLiteral("text/plain"));
    // Only the MIME type differs from a, and it takes no part in the comparison.
    Attachment b(helloBase64, QStringLiteral("application/octet-stream"));
    QVERIFY(a == b);

    // Same bytes through another encoding text are equal as well.
    Attachment c;
    c.setDecodedData(hello);
    QVERIFY(a == c);

    // Compares in both directions so that an asymmetric operator would show. The lambdas passed in
    // capture nothing and therefore convert to the plain function pointer.
    const auto differs = [&a](void (*change)(Attachment &)) {
        Attachment changed = a;
        change(changed);
        return changed != a && a != changed;
    };
    // Same length as the original text, so comparing sizes alone would not notice the change.
    QVERIFY(differs([](Attachment &x) { x.setDecodedData(QByteArrayLiteral("hellO")); }));
    QVERIFY(differs([](Attachment &x) { x.setLabel(QStringLiteral("l")); }));
    QVERIFY(differs([](Attachment &x) { x.setLocal(true); }));
    QVERIFY(differs([](Attachment &x) { x.setShowInline(true); }));
    QVERIFY(differs([](Attachment &x) { x.setUri(QStringLiteral("u")); }));

    QVERIFY(Attachment(QStringLiteral("u")) == Attachment(QStringLiteral("u"), QStringLiteral("text/plain")));
    QVERIFY(Attachment(QStringLiteral("u")) != Attachment(QStringLiteral("v")));
}

void AttachmentTest::streamBytes()
{
    Attachment attachment(helloBase64, QStringLiteral("t"));
    attachment.setLabel(QStringLiteral("L"));
    attachment.setShowInline(true);
    // The image has 35 bytes, numbers big-endian. A string is its length in bytes followed by
    // UTF-16, so one letter gives length 2, and a null string is ffffffff with nothing after it.
    // The data is written as base64 text, 8 bytes, not decoded.
    const QByteArray expected = QByteArray::fromHex("00000000" // size cache, not computed
                                                    "00000002"
                                                    "0074" // MIME type
                                                    "ffffffff" // URI
                                                    "00000008"
                                                    "614756736247383d" // data
                                                    "00000002"
                                                    "004c" // label
                                                    "01" // binary
                                                    "00" // local
                                                    "01"); // show inline
    QCOMPARE(::streamBytes(attachment), expected);
}

void AttachmentTest::streamRoundTrip()
{
    Attachment written(helloBase64, QStringLiteral("text/plain"));
    written.setLabel(QStringLiteral("greeting"));
    written.setLocal(true);
    written.setShowInline(true);
    QCOMPARE(written.size(), 5u);

    // Reading replaces a cached decoding by that of the read data.
    Attachment read;
    // The old content has 8 bytes and the new one 5, so a leftover from either cache would be
    // visible.
    read.setDecodedData(QByteArrayLiteral("previous"));
    QCOMPARE(readStreamBytes(::streamBytes(written), read), QDataStream::Ok);
    QCOMPARE(read, written);
    // Needs its own check because == ignores the MIME type.
    QCOMPARE(read.mimeType(), QStringLiteral("text/plain"));
    QCOMPARE(read.decodedData(), hello);
    QCOMPARE(::streamBytes(read), ::streamBytes(written));

    const Attachment uri(QStringLiteral("https://example.com/a"), QStringLiteral("text/html"));
    Attachment readUri;
    QCOMPARE(readStreamBytes(::streamBytes(uri), readUri), QDataStream::Ok);
    QCOMPARE(readUri, uri);
    QCOMPARE(readUri.mimeType(), uri.mimeType());
}

void AttachmentTest::streamedSizeChecked()
{
    Attachment written(helloBase64);
    QByteArray bytes = ::streamBytes(written);
    // A size that does not match the data is not trusted.
    bytes.replace(0, 4, QByteArray::fromHex("00000400"));
    Attachment read;
    // A wrong size field is no stream error. Here it claims 1024 bytes, yet size() must give the 5
    // that the data decodes to.
    QCOMPARE(readStreamBytes(bytes, read), QDataStream::Ok);
    QCOMPARE(read.size(), 5u);

    bytes.replace(0, 4, QByteArray::fromHex("ffffffff"));
    QCOMPARE(readStreamBytes(bytes, read), QDataStream::Ok);
    QCOMPARE(read.size(), 5u);
}

void AttachmentTest::damagedStream()
{
    Attachment written(helloBase64, QStringLiteral("text/plain"));
    written.setLabel(QStringLiteral("greeting"));
    const QByteArray full = ::streamBytes(written);
    const Attachment before(QStringLiteral("https://keep.example.com"));
    // Cuts the image at every length short of the full one. A failed read must leave the target as
    // it was, so fields may be taken over only once all of them have been read.
    for (int length = 0; length < full.size(); ++length) {
        Attachment target = before;
        QVERIFY(readStreamBytes(full.left(length), target) != QDataStream::Ok);
        QCOMPARE(target, before);
    }

    // A data length far beyond the stream does not allocate it.
    Attachment target = before;
    // The 16 bytes are a zero size, a null MIME type, a null URI and a data length of 0x7ffffff0,
    // almost 2 GiB, with no data behind it.
    QVERIFY(readStreamBytes(QByteArray::fromHex("00000000ffffffffffffffff7ffffff0"), target) != QDataStream::Ok);
    QCOMPARE(target, before);
}

void AttachmentTest::gadget()
{
    const QMetaObject &meta = Attachment::staticMetaObject;
    QStringList names;
    // Starting at propertyOffset() leaves out inherited properties. The names come in declaration
    // order, so moving a property breaks the comparison too.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        names << QString::fromLatin1(meta.property(i).name());
    }
    QCOMPARE(names.join(QLatin1Char(' ')),
        QStringLiteral("isEmpty uri isUri isBinary size mimeType showInline label isLocal"));

    Attachment attachment(helloBase64);
    QCOMPARE(meta.property(meta.indexOfProperty("size")).readOnGadget(&attachment).toUInt(), 5u);
    QVERIFY(!meta.property(meta.indexOfProperty("size")).isWritable());
    QVERIFY(meta.property(meta.indexOfProperty("isLocal")).writeOnGadget(&attachment, true));
    QVERIFY(attachment.isLocal());

    // The registered name must carry the namespace.
    QCOMPARE(QMetaType::typeName(qMetaTypeId<Attachment>()), "Tempora::Attachment");
    QCOMPARE(QVariant::fromValue(attachment).value<Attachment>(), attachment);
}

// Provides a main() without GUI, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(AttachmentTest)
#include "tst_attachment.moc"
