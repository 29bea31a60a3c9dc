#ifndef TEMPORA_CUSTOMPROPERTIES_H
#define TEMPORA_CUSTOMPROPERTIES_H

#include <tempora/tempora_export.h>

#include <QByteArray>
#include <QDataStream>
#include <QMap>
#include <QSharedDataPointer>
#include <QString>

namespace Tempora {

class CustomPropertiesPrivate;

/**
 * The store of non-standard ("X-") properties. A valid name is "X-" followed
 * only by ASCII letters, digits and "-". The library's own keys are named
 * "X-YAX-" + application + "-" + key. Names beginning "X-YAX-VOLATILE" are
 * volatile: they live in memory only, take no parameters, and are neither
 * compared nor streamed.
 *
 * Every change that stores or removes something calls customPropertyUpdate()
 * before and customPropertyUpdated() after it, so that an owning object can
 * turn it into its own change notification. Refused calls call neither.
 */
class TEMPORA_EXPORT CustomProperties
{
public:
    CustomProperties();
    CustomProperties(const CustomProperties &other);
    virtual ~CustomProperties();

    // Copies the properties without calling the hooks.
    CustomProperties &operator=(const CustomProperties &other);
    // Moves the properties without calling the hooks; the moved-from object
    // may only be assigned to or destroyed.
    CustomProperties(CustomProperties &&other) noexcept;
    CustomProperties &operator=(CustomProperties &&other) noexcept;
    void swap(CustomProperties &other) noexcept { d.swap(other.d); }

    // Ignored when the value is null, a part is empty or the built name is
    // not valid. An empty, non-null value is stored.
    void setCustomProperty(const QByteArray &app, const QByteArray &key, const QString &value);
    void removeCustomProperty(const QByteArray &app, const QByteArray &key);
    QString customProperty(const QByteArray &app, const QByteArray &key) const;

    // "X-YAX-" + app + "-" + key, or a null byte array when that is not a
    // valid name.
    static QByteArray customPropertyName(const QByteArray &app, const QByteArray &key);

    // Ignored when the value is null or the name is not valid. The parameter
    // text (iCalendar parameters such as "FMTTYPE=text/html") is stored as is,
    // except for volatile names, which take none.
    void setNonYAXCustomProperty(const QByteArray &name, const QString &value, const QString &parameters = QString());
    void removeNonYAXCustomProperty(const QByteArray &name);
    QString nonYAXCustomProperty(const QByteArray &name) const;
    QString nonYAXCustomPropertyParameters(const QByteArray &name) const;

    // Adds the entries with valid names (a null value is stored as empty);
    // never removes a stored property.
    void setCustomProperties(const QMap<QByteArray, QString> &properties);
    // Every property, volatile ones included, without parameters.
    QMap<QByteArray, QString> customProperties() const;

    // Same properties and same parameters; volatile properties are ignored.
    bool operator==(const CustomProperties &other) const;

protected:
    // Called before a change of the stored properties. Does nothing here.
    virtual void customPropertyUpdate();
    // Called after a change of the stored properties. Does nothing here.
    virtual void customPropertyUpdated();

private:
    QSharedDataPointer<CustomPropertiesPrivate> d;

    friend TEMPORA_EXPORT QDataStream &operator<<(QDataStream &out, const CustomProperties &properties);
    friend TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, CustomProperties &properties);
};

// Writes the properties and their parameters, without volatile properties.
TEMPORA_EXPORT QDataStream &operator<<(QDataStream &out, const CustomProperties &properties);
// Replaces the properties and parameters and drops the volatile ones; calls no
// hook.
TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, CustomProperties &properties);

} // namespace Tempora

#endif
