#ifndef TEMPORA_CONFERENCE_H
#define TEMPORA_CONFERENCE_H

#include <tempora/tempora_export.h>

#include <QByteArray>
#include <QDataStream>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace Tempora {

class ConferencePrivate;
class CustomProperties;

/**
 * A way to join an incidence's meeting: a URI, a label, a language, a list of
 * features (such as "AUDIO" or "VIDEO") and its own X- properties. Copies
 * share their record until one of them is changed.
 */
class TEMPORA_EXPORT Conference
{
    Q_GADGET
    Q_PROPERTY(bool isNull READ isNull)
    Q_PROPERTY(QStringList features READ features WRITE setFeatures)
    Q_PROPERTY(QString label READ label WRITE setLabel)
    Q_PROPERTY(QUrl uri READ uri WRITE setUri)
    Q_PROPERTY(QString language READ language WRITE setLanguage)

public:
    Conference();
    Conference(const QUrl &uri, const QString &label, const QStringList &features = QStringList(),
        const QString &language = QString());
    Conference(const Conference &other);
    ~Conference();

    Conference &operator=(const Conference &other);
    Conference(Conference &&other) noexcept;
    Conference &operator=(Conference &&other) noexcept;
    void swap(Conference &other) noexcept { d.swap(other.d); }

    // Equal in label, language, features (in order) and URI; the custom
    // properties are not compared.
    bool operator==(const Conference &other) const;
    bool operator!=(const Conference &other) const;

    // True when the URI is not valid and the label is a null string.
    bool isNull() const;

    QUrl uri() const;
    void setUri(const QUrl &uri);

    QString label() const;
    void setLabel(const QString &label);

    QString language() const;
    void setLanguage(const QString &language);

    QStringList features() const;
    void setFeatures(const QStringList &features);
    // Appends the feature, also when it is already present.
    void addFeature(const QString &feature);
    // Removes every feature equal to the text.
    void removeFeature(const QString &feature);

    void setCustomProperty(const QByteArray &xname, const QString &xvalue);
    CustomProperties &customProperties();
    const CustomProperties &customProperties() const;

private:
    QSharedDataPointer<ConferencePrivate> d;

    friend TEMPORA_EXPORT QDataStream &operator<<(QDataStream &out, const Conference &conference);
    friend TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, Conference &conference);
};

TEMPORA_EXPORT QDataStream &operator<<(QDataStream &out, const Conference &conference);
TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, Conference &conference);

} // namespace Tempora

Q_DECLARE_SHARED(Tempora::Conference)
Q_DECLARE_METATYPE(Tempora::Conference)

#endif
