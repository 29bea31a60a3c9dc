/*
 * Manages the attachments, alarms and conferences of an incidence, and its HTML description, which
 * is stored as a custom property instead of a record field. Changes to the three lists run inside
 * an UpdateGroup and mark the field they touch. Alarms need more care than the others: they are
 * shared pointers with a parent, so adding one sets the parent and taking one out goes through
 * releaseAlarms(). Getters return implicitly shared copies, so changing a returned list doesn't
 * change the incidence, though the alarms in it are the same objects.
 */
#include "model/incidence_p.h"

#include "model/alarm_p.h"

#include <QVariant>

#include <algorithm>

namespace Tempora {

namespace {

const QByteArray AltDescriptionProperty = QByteArrayLiteral("X-ALT-DESC");
const QString HtmlParameter = QStringLiteral("FMTTYPE=text/html");

// T has to be a type known to QMetaType, or QVariant::fromValue() won't compile.
template<typename T> QVariantList toVariantList(const QVector<T> &values)
{
    QVariantList list;
    list.reserve(values.size());
    for (const T &value : values) {
        list.append(QVariant::fromValue(value));
    }
    return list;
}

} // namespace

void Incidence::addAttachment(const Attachment &attachment)
{
    if (isReadOnly() || attachment.isEmpty()) {
        return;
    }
    UpdateGroup group(this);
    d_func()->mAttachments.append(attachment);
    setFieldDirty(FieldAttachment);
}

void Incidence::deleteAttachments(const QString &mime)
{
    Q_D(Incidence);
    const auto hasMime = [&mime](const Attachment &attachment) { return attachment.mimeType() == mime; };
    // Looking first means that a MIME type with no match marks no field as changed.
    if (std::none_of(d->mAttachments.cbegin(), d->mAttachments.cend(), hasMime)) {
        return;
    }
    UpdateGroup group(this);
    d->mAttachments.erase(
        std::remove_if(d->mAttachments.begin(), d->mAttachments.end(), hasMime), d->mAttachments.end());
    setFieldDirty(FieldAttachment);
}

void Incidence::clearAttachments()
{
    UpdateGroup group(this);
    d_func()->mAttachments.clear();
    setFieldDirty(FieldAttachment);
}

QVector<Attachment> Incidence::attachments() const
{
    return d_func()->mAttachments;
}

QVector<Attachment> Incidence::attachments(const QString &mime) const
{
    QVector<Attachment> result;
    for (const Attachment &attachment : d_func()->mAttachments) {
        if (attachment.mimeType() == mime) {
            result.append(attachment);
        }
    }
    return result;
}

QSharedPointer<Alarm> Incidence::newAlarm()
{
    QSharedPointer<Alarm> alarm = QSharedPointer<Alarm>::create(this);
    addAlarm(alarm);
    return alarm;
}

// The incidence that holds an alarm is its parent, so that the alarm's changes
// reach the observers of the incidence that holds it.
void Incidence::addAlarm(const QSharedPointer<Alarm> &alarm)
{
    if (!alarm) {
        return;
    }
    UpdateGroup group(this);
    // An alarm that another incidence also lists now has this one as parent. When the other lets
    // go of it, releaseAlarms() sees the different parent and keeps this link.
    alarm->setParent(this);
    d_func()->mAlarms.append(alarm);
    setFieldDirty(FieldAlarms);
}

void Incidence::removeAlarm(const QSharedPointer<Alarm> &alarm)
{
    Q_D(Incidence);
    const int index = d->mAlarms.indexOf(alarm);
    if (index < 0) {
        return;
    }
    UpdateGroup group(this);
    // Takes out one entry only, the first. The removal must come before releaseAlarms(), which
    // keeps the parent of an alarm that is still listed.
    d->mAlarms.removeAt(index);
    d->releaseAlarms(this, { alarm });
    setFieldDirty(FieldAlarms);
}

void Incidence::clearAlarms()
{
    Q_D(Incidence);
    UpdateGroup group(this);
    // Holds the alarms until releaseAlarms() has reset their parents; clearing the list could
    // otherwise destroy them first.
    const QVector<QSharedPointer<Alarm>> alarms = d->mAlarms;
    d->mAlarms.clear();
    d->releaseAlarms(this, alarms);
    setFieldDirty(FieldAlarms);
}

QVector<QSharedPointer<Alarm>> Incidence::alarms() const
{
    return d_func()->mAlarms;
}

bool Incidence::hasEnabledAlarms() const
{
    const QVector<QSharedPointer<Alarm>> &alarms = d_func()->mAlarms;
    return std::any_of(
        alarms.cbegin(), alarms.cend(), [](const QSharedPointer<Alarm> &alarm) { return alarm->enabled(); });
}

void Incidence::addConference(const Conference &conference)
{
    UpdateGroup group(this);
    d_func()->mConferences.append(conference);
    setFieldDirty(FieldConferences);
}

void Incidence::setConferences(const QVector<Conference> &conferences)
{
    UpdateGroup group(this);
    d_func()->mConferences = conferences;
    setFieldDirty(FieldConferences);
}

void Incidence::clearConferences()
{
    UpdateGroup group(this);
    d_func()->mConferences.clear();
    setFieldDirty(FieldConferences);
}

QVector<Conference> Incidence::conferences() const
{
    return d_func()->mConferences;
}

void Incidence::setAltDescription(const QString &altdescription)
{
    // An empty text removes the property, so hasAltDescription() turns false.
    if (altdescription.isEmpty()) {
        removeNonYAXCustomProperty(AltDescriptionProperty);
    } else {
        setNonYAXCustomProperty(AltDescriptionProperty, altdescription, HtmlParameter);
    }
}

QString Incidence::altDescription() const
{
    return hasAltDescription() ? nonYAXCustomProperty(AltDescriptionProperty) : QString();
}

// The whole parameter text must match, so a property with a further parameter beside the HTML type
// counts as no alternative description, and altDescription() returns a null string for it.
bool Incidence::hasAltDescription() const
{
    return !nonYAXCustomProperty(AltDescriptionProperty).isEmpty()
        && nonYAXCustomPropertyParameters(AltDescriptionProperty) == HtmlParameter;
}

QVariantList Incidence::attachmentsVariant() const
{
    return toVariantList(d_func()->mAttachments);
}

QVariantList Incidence::conferencesVariant() const
{
    return toVariantList(d_func()->mConferences);
}

} // namespace Tempora
