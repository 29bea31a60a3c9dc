/*
 * Holds the details of one conference (address, label, language, feature names and custom
 * properties) in one shared-data record behind a value class. The full constructor goes through
 * the setters, and the accessors read the same record. The stream operators write and read the
 * fields in one fixed order, which both sides have to keep. Custom properties are left to
 * CustomProperties, whose own rules decide which names and values are accepted.
 */
#include <tempora/conference.h>
#include <tempora/customproperties.h>

#include "time/streamreading_p.h"

#include <QSharedData>

namespace Tempora {

class ConferencePrivate : public QSharedData
{
public:
    QString label;
    QString language;
    QStringList features;
    QUrl uri;
    CustomProperties customProperties;
};

Conference::Conference()
    : d(new ConferencePrivate)
{
}

Conference::Conference(const QUrl &uri, const QString &label, const QStringList &features, const QString &language)
    : d(new ConferencePrivate)
{
    setUri(uri);
    setLabel(label);
    setFeatures(features);
    setLanguage(language);
}

Conference::Conference(const Conference &other) = default;

Conference::Conference(Conference &&other) noexcept = default;

Conference &Conference::operator=(Conference &&other) noexcept = default;

Conference::~Conference() = default;

Conference &Conference::operator=(const Conference &other)
{
    d = other.d;
    return *this;
}

bool Conference::operator==(const Conference &other) const
{
    return d->label == other.d->label && d->language == other.d->language && d->features == other.d->features
        && d->uri == other.d->uri;
}

bool Conference::operator!=(const Conference &other) const
{
    return !operator==(other);
}

bool Conference::isNull() const
{
    // The address or the label alone is enough to make a conference non-null. The label is tested
    // for null, not for empty, so setLabel("") on a fresh object already counts, while language,
    // features and custom properties have no say.
    return !d->uri.isValid() && d->label.isNull();
}

QUrl Conference::uri() const
{
    return d->uri;
}

void Conference::setUri(const QUrl &uri)
{
    d->uri = uri;
}

QString Conference::label() const
{
    return d->label;
}

void Conference::setLabel(const QString &label)
{
    d->label = label;
}

QString Conference::language() const
{
    return d->language;
}

void Conference::setLanguage(const QString &language)
{
    d->language = language;
}

QStringList Conference::features() const
{
    return d->features;
}

void Conference::setFeatures(const QStringList &features)
{
    d->features = features;
}

void Conference::addFeature(const QString &feature)
{
    // Appends without looking for an equal entry, so adding one name twice stores it twice;
    // removeFeature() takes out both copies at once.
    d->features.append(feature);
}

void Conference::removeFeature(const QString &feature)
{
    d->features.removeAll(feature);
}

void Conference::setCustomProperty(const QByteArray &xname, const QString &xvalue)
{
    // The null parameter text replaces parameters stored earlier under this name. A null value or
    // an invalid name is ignored without a report.
    d->customProperties.setNonYAXCustomProperty(xname, xvalue, QString());
}

CustomProperties &Conference::customProperties()
{
    return d->customProperties;
}

const CustomProperties &Conference::customProperties() const
{
    return d->customProperties;
}

QDataStream &operator<<(QDataStream &out, const Conference &conference)
{
    const ConferencePrivate &record = *conference.d;
    return out << record.uri << record.label << record.features << record.language << record.customProperties;
}

QDataStream &operator>>(QDataStream &in, Conference &conference)
{
    Conference read;
    ConferencePrivate &record = *read.d;
    in >> record.uri >> record.label;
    StreamReading::readList(in, record.features);
    in >> record.language >> record.customProperties;
    // A damaged image leaves the conference as it was.
    if (in.status() == QDataStream::Ok) {
        conference = read;
    }
    return in;
}

} // namespace Tempora
