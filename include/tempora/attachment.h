#ifndef TEMPORA_ATTACHMENT_H
#define TEMPORA_ATTACHMENT_H

#include <tempora/tempora_export.h>

#include <QByteArray>
#include <QDataStream>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>

namespace Tempora {

class AttachmentPrivate;

/**
 * A file attached to an incidence: either a URI pointing to it or its bytes
 * held inline as base64 text, with a MIME type, a label and two presentation
 * flags. Copies share their record until one of them is changed.
 */
class TEMPORA_EXPORT Attachment
{
    Q_GADGET
    Q_PROPERTY(bool isEmpty READ isEmpty)
    Q_PROPERTY(QString uri READ uri WRITE setUri)
    Q_PROPERTY(bool isUri READ isUri)
    Q_PROPERTY(bool isBinary READ isBinary)
    Q_PROPERTY(uint size READ size)
    Q_PROPERTY(QString mimeType READ mimeType WRITE setMimeType)
    Q_PROPERTY(bool showInline READ showInline WRITE setShowInline)
    Q_PROPERTY(QString label READ label WRITE setLabel)
    Q_PROPERTY(bool isLocal READ isLocal WRITE setLocal)

public:
    Attachment();
    // A URI attachment.
    explicit Attachment(const QString &uri, const QString &mime = QString());
    // An inline attachment holding the given base64 text (not validated).
    explicit Attachment(const QByteArray &base64, const QString &mime = QString());
    Attachment(const Attachment &other);
    ~Attachment();

    Attachment &operator=(const Attachment &other);
    Attachment(Attachment &&other) noexcept;
    Attachment &operator=(Attachment &&other) noexcept;
    void swap(Attachment &other) noexcept { d.swap(other.d); }

    // Equal in URI, label, flags, size and decoded bytes; the MIME type is
    // not compared.
    bool operator==(const Attachment &other) const;
    bool operator!=(const Attachment &other) const;

    // True when MIME type, URI and inline data are all empty.
    bool isEmpty() const;

    bool isUri() const;
    // The URI of a URI attachment; null for an inline one.
    QString uri() const;
    // Makes it a URI attachment; the inline data stays behind.
    void setUri(const QString &uri);

    bool isBinary() const;
    // The base64 text of an inline attachment; null for a URI attachment.
    QByteArray data() const;
    void setData(const QByteArray &base64);

    // The decoded inline data, decoded once and cached in the shared record
    // (a const accessor that fills the record).
    QByteArray decodedData() const;
    void setDecodedData(const QByteArray &data);

    // The number of decoded bytes; 0 for a URI attachment (cached like
    // decodedData()).
    uint size() const;

    QString mimeType() const;
    void setMimeType(const QString &mime);

    bool showInline() const;
    void setShowInline(bool showInline);

    QString label() const;
    void setLabel(const QString &label);

    bool isLocal() const;
    void setLocal(bool local);

private:
    QSharedDataPointer<AttachmentPrivate> d;

    friend TEMPORA_EXPORT QDataStream &operator<<(QDataStream &out, const Attachment &attachment);
    friend TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, Attachment &attachment);
};

TEMPORA_EXPORT QDataStream &operator<<(QDataStream &out, const Attachment &attachment);
TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, Attachment &attachment);

} // namespace Tempora

Q_DECLARE_SHARED(Tempora::Attachment)
Q_DECLARE_METATYPE(Tempora::Attachment)

#endif
