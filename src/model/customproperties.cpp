/*
 * Stores custom properties as name and text pairs in three maps: lasting values, their parameter
 * texts, and volatile values. Setters check the name, then store() picks the map from the name's
 * prefix, and the lookup of a single value repeats that prefix test to find the right map. Changes
 * made through the setters and removers are framed by customPropertyUpdate() and
 * customPropertyUpdated(), which are not called when nothing is stored or removed. Volatile values
 * can be read back but take no part in comparison or in the stream form.
 */
#include <tempora/customproperties.h>

#include "model/customproperties_p.h"
#include "time/streamreading_p.h"

#include <QSharedData>

namespace Tempora {

class CustomPropertiesPrivate : public QSharedData
{
public:
    // Stores the value of a valid name among the volatile properties or the
    // others; false for a volatile name, which takes no parameters.
    bool store(const QByteArray &name, const QString &value);

    QMap<QByteArray, QString> properties;
    QMap<QByteArray, QString> parameters;
    QMap<QByteArray, QString> volatileProperties;
};

bool isValidCustomPropertyName(const QByteArray &name)
{
    if (name.size() < 2 || !name.startsWith("X-")) {
        return false;
    }
    for (int i = 2; i < name.size(); ++i) {
        const char c = name.at(i);
        // These ranges do not depend on the locale, and a byte above 127 fails whether char is
        // signed or not. X-FOO-1 passes, X-FOO_1 fails at the underscore.
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

bool isVolatileCustomPropertyName(const QByteArray &name)
{
    return name.startsWith("X-YAX-VOLATILE");
}

bool CustomPropertiesPrivate::store(const QByteArray &name, const QString &value)
{
    if (isVolatileCustomPropertyName(name)) {
        volatileProperties[name] = value;
        return false;
    }
    properties[name] = value;
    return true;
}

static QByteArray buildName(const QByteArray &app, const QByteArray &key)
{
    return QByteArray("X-YAX-") + app + '-' + key;
}

CustomProperties::CustomProperties()
    : d(new CustomPropertiesPrivate)
{
}

CustomProperties::CustomProperties(const CustomProperties &other) = default;

CustomProperties::~CustomProperties() = default;

CustomProperties &CustomProperties::operator=(const CustomProperties &other) = default;

CustomProperties::CustomProperties(CustomProperties &&other) noexcept = default;

CustomProperties &CustomProperties::operator=(CustomProperties &&other) noexcept = default;

void CustomProperties::setCustomProperty(const QByteArray &app, const QByteArray &key, const QString &value)
{
    // A null value is ignored and does not erase an earlier one; an empty, non-null text is a
    // value and is stored. An empty app or key has to be refused here, as a name like X-YAX--ID
    // would pass the character check.
    if (value.isNull() || app.isEmpty() || key.isEmpty()) {
        return;
    }
    const QByteArray name = buildName(app, key);
    if (!isValidCustomPropertyName(name)) {
        return;
    }
    customPropertyUpdate();
    // The result is not needed: parameters set earlier for this name stay as they are.
    d->store(name, value);
    customPropertyUpdated();
}

void CustomProperties::removeCustomProperty(const QByteArray &app, const QByteArray &key)
{
    removeNonYAXCustomProperty(buildName(app, key));
}

QString CustomProperties::customProperty(const QByteArray &app, const QByteArray &key) const
{
    return nonYAXCustomProperty(buildName(app, key));
}

QByteArray CustomProperties::customPropertyName(const QByteArray &app, const QByteArray &key)
{
    const QByteArray name = buildName(app, key);
    return isValidCustomPropertyName(name) ? name : QByteArray();
}

void CustomProperties::setNonYAXCustomProperty(const QByteArray &name, const QString &value, const QString &parameters)
{
    if (value.isNull() || !isValidCustomPropertyName(name)) {
        return;
    }
    customPropertyUpdate();
    // A volatile name makes store() return false, so its parameters are dropped. For other names
    // the text is replaced even when the new one is empty.
    if (d->store(name, value)) {
        d->parameters[name] = parameters;
    }
    customPropertyUpdated();
}

void CustomProperties::removeNonYAXCustomProperty(const QByteArray &name)
{
    if (d->properties.contains(name)) {
        customPropertyUpdate();
        // Value and parameters go together; a parameter text left behind would still count in
        // operator==() and be written to the stream.
        d->properties.remove(name);
        d->parameters.remove(name);
        customPropertyUpdated();
    } else if (d->volatileProperties.contains(name)) {
        customPropertyUpdate();
        d->volatileProperties.remove(name);
        customPropertyUpdated();
    }
}

QString CustomProperties::nonYAXCustomProperty(const QByteArray &name) const
{
    const QMap<QByteArray, QString> &map = isVolatileCustomPropertyName(name) ? d->volatileProperties : d->properties;
    return map.value(name);
}

QString CustomProperties::nonYAXCustomPropertyParameters(const QByteArray &name) const
{
    return d->parameters.value(name);
}

void CustomProperties::setCustomProperties(const QMap<QByteArray, QString> &properties)
{
    bool changed = false;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const QByteArray &name = it.key();
        if (!isValidCustomPropertyName(name)) {
            continue;
        }
        // The first valid name opens the update, so a map of five valid names gives one pair of
        // calls and a map with none gives no call.
        if (!changed) {
            customPropertyUpdate();
            changed = true;
        }
        // Null becomes empty text here, whereas the single setters skip a null value. Names absent
        // from the given map keep their values, and parameters are untouched.
        d->store(name, it.value().isNull() ? QStringLiteral("") : it.value());
    }
    if (changed) {
        customPropertyUpdated();
    }
}

QMap<QByteArray, QString> CustomProperties::customProperties() const
{
    QMap<QByteArray, QString> result = d->properties;
    for (auto it = d->volatileProperties.cbegin(); it != d->volatileProperties.cend(); ++it) {
        result.insert(it.key(), it.value());
    }
    return result;
}

// Symmetric: every name of either map has an equal text in the other, a
// missing entry counting as an empty text (a property set without parameters
// equals one read back with empty parameters, in both directions).
static bool sameParameters(const QMap<QByteArray, QString> &a, const QMap<QByteArray, QString> &b)
{
    const auto containedIn = [](const QMap<QByteArray, QString> &from, const QMap<QByteArray, QString> &to) {
        for (auto it = from.cbegin(); it != from.cend(); ++it) {
            if (it.value() != to.value(it.key())) {
                return false;
            }
        }
        return true;
    };
    // One direction is not enough: with the first map empty and the second holding P=1 for X-A,
    // the first check has nothing to compare and succeeds, and the second finds the difference.
    return containedIn(a, b) && containedIn(b, a);
}

bool CustomProperties::operator==(const CustomProperties &other) const
{
    return d->properties == other.d->properties && sameParameters(d->parameters, other.d->parameters);
}

void CustomProperties::customPropertyUpdate()
{
}

void CustomProperties::customPropertyUpdated()
{
}

QDataStream &operator<<(QDataStream &out, const CustomProperties &properties)
{
    return out << properties.d->properties << properties.d->parameters;
}

// Qt's map encoding, read with a bounded count. A name met twice keeps its
// last value, so the map stays one value per name; a damaged map reads empty.
static void readPropertyMap(QDataStream &in, QMap<QByteArray, QString> &map)
{
    map.clear();
    quint32 count;
    if (!StreamReading::readCount(in, count)) {
        return;
    }
    const bool complete = StreamReading::readItems(in, count, [&map](QDataStream &stream) {
        QByteArray name;
        QString value;
        stream >> name >> value;
        // Tested before the insert, so a pair cut off halfway does not enter the map.
        if (stream.status() != QDataStream::Ok) {
            return false;
        }
        map.insert(name, value);
        return true;
    });
    if (!complete) {
        map.clear();
    }
}

QDataStream &operator>>(QDataStream &in, CustomProperties &properties)
{
    // The stream carries no volatile values, so those of the target are dropped. The other two
    // maps are emptied before they are filled, so after a failed read the old content is gone too.
    properties.d->volatileProperties.clear();
    readPropertyMap(in, properties.d->properties);
    readPropertyMap(in, properties.d->parameters);
    return in;
}

} // namespace Tempora
