/*
 * Holds an attachment that is either a URI or inline base64 data, together with a few descriptive
 * fields. Copies share one record, and its binary flag decides which of the two contents uri() and
 * data() show. The decoded bytes and their length are computed on demand and cached, so code that
 * replaces the inline data has to reset both caches. The stream operators write and read the
 * fields in one fixed order.
 */
#include <tempora/attachment.h>

#include <QSharedData>

namespace Tempora {

class AttachmentPrivate : public QSharedData
{
public:
    // The caches hold the decoding of the inline data once computed; they
    // are filled by the const accessors decodedData() and size().
    mutable uint size = 0;
    mutable QByteArray decodedDataCache;
    QString mimeType;
    QString uri;
    QByteArray encodedData;
    QString label;
    // Selects between uri and encodedData. Setting one leaves the other stored but hidden, so both
    // can be filled at once.
    bool binary = false;
    bool local = false;
    bool showInline = false;
};

Attachment::Attachment()
    : d(new AttachmentPrivate)
{
}

Attachment::Attachment(const QString &uri, const QString &mime)
    : d(new AttachmentPrivate)
{
    d->mimeType = mime;
    d->uri = uri;
}

Attachment::Attachment(const QByteArray &base64, const QString &mime)
    : d(new AttachmentPrivate)
{
    d->mimeType = mime;
    d->encodedData = base64;
    d->binary = true;
}

Attachment::Attachment(const Attachment &other) = default;

Attachment::Attachment(Attachment &&other) noexcept = default;

Attachment &Attachment::operator=(Attachment &&other) noexcept = default;

Attachment::~Attachment() = default;

Attachment &Attachment::operator=(const Attachment &other)
{
    d = other.d;
    return *this;
}

bool Attachment::operator==(const Attachment &other) const
{
    // The base64 text itself is not compared: "YWJj" with and without a line break decodes to
    // "abc" both times and counts as equal.
    return uri() == other.uri() && d->label == other.d->label && d->local == other.d->local
        && d->binary == other.d->binary && d->showInline == other.d->showInline && size() == other.size()
        && decodedData() == other.decodedData();
}

bool Attachment::operator!=(const Attachment &other) const
{
    return !operator==(other);
}

bool Attachment::isEmpty() const
{
    // Looks at the stored fields and not at binary, so a hidden URI or hidden data also makes the
    // attachment non-empty.
    return d->mimeType.isEmpty() && d->uri.isEmpty() && d->encodedData.isEmpty();
}

bool Attachment::isUri() const
{
    return !d->binary;
}

QString Attachment::uri() const
{
    return d->binary ? QString() : d->uri;
}

void Attachment::setUri(const QString &uri)
{
    d->uri = uri;
    d->binary = false;
}

bool Attachment::isBinary() const
{
    return d->binary;
}

QByteArray Attachment::data() const
{
    return d->binary ? d->encodedData : QByteArray();
}

void Attachment::setData(const QByteArray &base64)
{
    d->encodedData = base64;
    d->binary = true;
    // A null cache and a size of 0 mean "not computed yet". Without this reset decodedData() and
    // size() would go on describing the old data.
    d->decodedDataCache = QByteArray();
    d->size = 0;
}

QByteArray Attachment::decodedData() const
{
    if (d->decodedDataCache.isNull()) {
        d->decodedDataCache = QByteArray::fromBase64(d->encodedData);
    }
    return d->decodedDataCache;
}

void Attachment::setDecodedData(const QByteArray &data)
{
    // Has to run first, since setData() clears the two caches that are filled below.
    setData(data.toBase64());
    d->decodedDataCache = data;
    d->size = uint(data.size());
}

uint Attachment::size() const
{
    if (isUri()) {
        return 0;
    }
    // Zero doubles as the mark for "not computed", so the length of empty data is worked out again
    // on each call.
    if (d->size == 0) {
        d->size = uint(decodedData().size());
    }
    return d->size;
}

QString Attachment::mimeType() const
{
    return d->mimeType;
}

void Attachment::setMimeType(const QString &mime)
{
    d->mimeType = mime;
}

bool Attachment::showInline() const
{
    return d->showInline;
}

void Attachment::setShowInline(bool showInline)
{
    d->showInline = showInline;
}

QString Attachment::label() const
{
    return d->label;
}

void Attachment::setLabel(const QString &label)
{
    d->label = label;
}

bool Attachment::isLocal() const
{
    return d->local;
}

void Attachment::setLocal(bool local)
{
    d->local = local;
}

QDataStream &operator<<(QDataStream &out, const Attachment &attachment)
{
    // The size written may still be 0 when it was not asked for before; after reading, size()
    // computes it on demand.
    const AttachmentPrivate &record = *attachment.d;
    out << qint32(record.size) << record.mimeType << record.uri << record.encodedData << record.label << record.binary
        << record.local << record.showInline;
    return out;
}

QDataStream &operator>>(QDataStream &in, Attachment &attachment)
{
    qint32 size = 0;
    AttachmentPrivate read;
    in >> size >> read.mimeType >> read.uri >> read.encodedData >> read.label >> read.binary >> read.local
        >> read.showInline;
    // A damaged image leaves the attachment as it was.
    if (in.status() != QDataStream::Ok) {
        return in;
    }
    // Copied member by member because QSharedData, which carries the reference count, cannot be
    // assigned. A new field needs a line here as well as a place in both stream operators.
    AttachmentPrivate &record = *attachment.d;
    record.mimeType = read.mimeType;
    record.uri = read.uri;
    record.encodedData = read.encodedData;
    record.label = read.label;
    record.binary = read.binary;
    record.local = read.local;
    record.showInline = read.showInline;
    record.decodedDataCache = QByteArray();
    // The size is a cache of the decoded length: a value that does not match
    // the data (a damaged image) is dropped and computed again when asked.
    const bool sizeMatches = size > 0 && QByteArray::fromBase64(read.encodedData).size() == size;
    record.size = sizeMatches ? uint(size) : 0;
    return in;
}

} // namespace Tempora
