/*
 * Holds what an alarm does, when it goes off and how it repeats, and reports changes to the
 * incidence it belongs to. The type decides which of the content fields count: the file and the
 * description are shared by several types, so the accessors test the type before they touch them.
 * The trigger is either a fixed time or an offset from the start or the end, told apart by two
 * flags. Fields that the present type or trigger does not use may keep old contents, and both the
 * getters and the comparison pass over them.
 */
#include "model/alarm_p.h"
#include "model/incidencebase_p.h"

#include <tempora/incidence.h>

namespace Tempora {

namespace {

// Setting and removing the property both use this name, so they reach the same entry.
const QByteArray LocationRadiusProperty = QByteArrayLiteral("X-LOCATION-RADIUS");

} // namespace

// Every notifying mutator is one change of the parent (an UpdateGroup), so the
// parent's observers hear one update pair, also when the change goes through
// further notifying calls such as those of the X- properties.

Alarm::Alarm(Incidence *parent)
    : d(new AlarmPrivate(parent))
{
}

Alarm::Alarm(const Alarm &other)
    : CustomProperties(other)
    , d(new AlarmPrivate(*other.d))
{
}

Alarm::~Alarm()
{
    delete d;
}

// The parent records which incidence holds this alarm, so it stays; every
// other field is taken, so that the assigned alarm equals its source.
Alarm &Alarm::operator=(const Alarm &other)
{
    // Assigning an alarm to itself skips all the copying below.
    if (&other != this) {
        Incidence *parent = d->mParent;
        *d = *other.d;
        d->mParent = parent;
        CustomProperties::operator=(other);
    }
    return *this;
}

// Compares what is in effect, not every stored field; the parent and the custom properties take no
// part.
bool Alarm::operator==(const Alarm &other) const
{
    const AlarmPrivate *o = other.d;
    if (d->mType != o->mType || d->mAlarmSnoozeTime != o->mAlarmSnoozeTime
        || d->mAlarmRepeatCount != o->mAlarmRepeatCount || d->mAlarmEnabled != o->mAlarmEnabled
        || d->mHasTime != o->mHasTime || d->mHasLocationRadius != o->mHasLocationRadius
        || d->mLocationRadius != o->mLocationRadius) {
        return false;
    }
    // The flags are known to be equal here, so testing one side is enough. Two alarms with the
    // same fixed time are equal even if one still stores an offset from before.
    if (d->mHasTime) {
        if (d->mAlarmTime != o->mAlarmTime) {
            return false;
        }
    } else if (d->mOffset != o->mOffset || d->mEndOffset != o->mEndOffset) {
        return false;
    }
    // Both types are the same by now, and only the content that type uses is compared: a leftover
    // file does not make two display alarms differ.
    switch (d->mType) {
    case Display:
        return d->mDescription == o->mDescription;
    case Procedure:
        return d->mFile == o->mFile && d->mDescription == o->mDescription;
    case Email:
        return d->mDescription == o->mDescription && d->mMailAttachFiles == o->mMailAttachFiles
            && d->mMailAddresses == o->mMailAddresses && d->mMailSubject == o->mMailSubject;
    case Audio:
        return d->mFile == o->mFile;
    case Invalid:
        break;
    }
    return true;
}

bool Alarm::operator!=(const Alarm &other) const
{
    return !operator==(other);
}

// Only the pointer changes: neither the old nor the new parent is notified.
void Alarm::setParent(Incidence *parent)
{
    d->mParent = parent;
}

QString Alarm::parentUid() const
{
    return d->mParent ? d->mParent->uid() : QString();
}

void Alarm::setType(Type type)
{
    // Setting the same type again must keep the contents, which the switch below would clear.
    if (type == d->mType) {
        return;
    }
    UpdateGroup change(d->mParent);
    // Clears the fields the new type is about to use, since they may hold another type's contents.
    // Going from Procedure to Display, the description still holds the program arguments and would
    // otherwise show up as the alarm text.
    switch (type) {
    case Display:
        d->mDescription.clear();
        break;
    case Procedure:
        d->mFile.clear();
        d->mDescription.clear();
        break;
    case Audio:
        d->mFile.clear();
        break;
    case Email:
        d->mMailSubject.clear();
        d->mDescription.clear();
        d->mMailAddresses.clear();
        d->mMailAttachFiles.clear();
        break;
    case Invalid:
        break;
    default:
        return; // not a type: nothing changes
    }
    d->mType = type;
}

Alarm::Type Alarm::type() const
{
    return d->mType;
}

void Alarm::setDisplayAlarm(const QString &text)
{
    UpdateGroup change(d->mParent);
    d->mType = Display;
    // A null text keeps the stored description, whichever type wrote it; an empty text that is not
    // null replaces it.
    if (!text.isNull()) {
        d->mDescription = text;
    }
}

void Alarm::setText(const QString &text)
{
    // The description also stores program arguments and mail text, so without this test a call on
    // another type would overwrite those.
    if (d->mType == Display) {
        UpdateGroup change(d->mParent);
        d->mDescription = text;
    }
}

QString Alarm::text() const
{
    return d->mType == Display ? d->mDescription : QString();
}

void Alarm::setAudioAlarm(const QString &audioFile)
{
    UpdateGroup change(d->mParent);
    // Set directly rather than through setType, as the one field this type uses is replaced on the
    // next line.
    d->mType = Audio;
    d->mFile = audioFile;
}

void Alarm::setAudioFile(const QString &audioFile)
{
    // An alarm of another type is left alone and its parent hears nothing.
    if (d->mType == Audio) {
        UpdateGroup change(d->mParent);
        d->mFile = audioFile;
    }
}

QString Alarm::audioFile() const
{
    return d->mType == Audio ? d->mFile : QString();
}

void Alarm::setProcedureAlarm(const QString &programFile, const QString &arguments)
{
    UpdateGroup change(d->mParent);
    d->mType = Procedure;
    d->mFile = programFile;
    // The arguments share the description field with the display and mail texts.
    d->mDescription = arguments;
}

void Alarm::setProgramFile(const QString &programFile)
{
    if (d->mType == Procedure) {
        UpdateGroup change(d->mParent);
        d->mFile = programFile;
    }
}

QString Alarm::programFile() const
{
    // A null string for the other types, even though an audio alarm has its file in the same
    // field.
    return d->mType == Procedure ? d->mFile : QString();
}

void Alarm::setProgramArguments(const QString &arguments)
{
    if (d->mType == Procedure) {
        UpdateGroup change(d->mParent);
        d->mDescription = arguments;
    }
}

QString Alarm::programArguments() const
{
    return d->mType == Procedure ? d->mDescription : QString();
}

void Alarm::setEmailAlarm(
    const QString &subject, const QString &text, const QVector<Person> &addressees, const QStringList &attachments)
{
    UpdateGroup change(d->mParent);
    // All four mail fields are replaced below, so nothing from an earlier mail alarm remains.
    d->mType = Email;
    d->mMailSubject = subject;
    d->mDescription = text;
    d->mMailAddresses = addressees;
    d->mMailAttachFiles = attachments;
}

void Alarm::setMailAddress(const Person &mailAlarmAddress)
{
    if (d->mType == Email) {
        UpdateGroup change(d->mParent);
        // The whole list gives way to this one address; addMailAddress keeps the others.
        d->mMailAddresses = { mailAlarmAddress };
    }
}

void Alarm::setMailAddresses(const QVector<Person> &mailAlarmAddresses)
{
    if (d->mType == Email) {
        UpdateGroup change(d->mParent);
        d->mMailAddresses += mailAlarmAddresses;
    }
}

void Alarm::addMailAddress(const Person &mailAlarmAddress)
{
    if (d->mType == Email) {
        UpdateGroup change(d->mParent);
        d->mMailAddresses.append(mailAlarmAddress);
    }
}

QVector<Person> Alarm::mailAddresses() const
{
    return d->mType == Email ? d->mMailAddresses : QVector<Person>();
}

void Alarm::setMailSubject(const QString &mailAlarmSubject)
{
    if (d->mType == Email) {
        UpdateGroup change(d->mParent);
        d->mMailSubject = mailAlarmSubject;
    }
}

QString Alarm::mailSubject() const
{
    return d->mType == Email ? d->mMailSubject : QString();
}

void Alarm::setMailAttachment(const QString &mailAttachFile)
{
    if (d->mType == Email) {
        UpdateGroup change(d->mParent);
        // Earlier attachments are dropped, where addMailAttachment would keep them.
        d->mMailAttachFiles = QStringList { mailAttachFile };
    }
}

void Alarm::setMailAttachments(const QStringList &mailAttachFiles)
{
    if (d->mType == Email) {
        UpdateGroup change(d->mParent);
        d->mMailAttachFiles = mailAttachFiles;
    }
}

void Alarm::addMailAttachment(const QString &mailAttachFile)
{
    if (d->mType == Email) {
        UpdateGroup change(d->mParent);
        d->mMailAttachFiles.append(mailAttachFile);
    }
}

QStringList Alarm::mailAttachments() const
{
    return d->mType == Email ? d->mMailAttachFiles : QStringList();
}

void Alarm::setMailText(const QString &text)
{
    if (d->mType == Email) {
        UpdateGroup change(d->mParent);
        d->mDescription = text;
    }
}

QString Alarm::mailText() const
{
    return d->mType == Email ? d->mDescription : QString();
}

void Alarm::setTime(const QDateTime &alarmTime)
{
    UpdateGroup change(d->mParent);
    d->mAlarmTime = alarmTime;
    // The flag makes the time win over any stored offset, which stays in place unused.
    d->mHasTime = true;
}

bool Alarm::hasTime() const
{
    return d->mHasTime;
}

void Alarm::setStartOffset(const Duration &offset)
{
    UpdateGroup change(d->mParent);
    d->mOffset = offset;
    d->mEndOffset = false;
    // Without clearing this flag an earlier setTime would still hide the offset.
    d->mHasTime = false;
}

Duration Alarm::startOffset() const
{
    // A zero duration also stands for "no start offset", so only hasStartOffset tells the two
    // apart.
    return hasStartOffset() ? d->mOffset : Duration(0, Duration::Seconds);
}

bool Alarm::hasStartOffset() const
{
    // Of hasTime, hasStartOffset and hasEndOffset exactly one is true at any moment.
    return !d->mHasTime && !d->mEndOffset;
}

void Alarm::setEndOffset(const Duration &offset)
{
    UpdateGroup change(d->mParent);
    d->mOffset = offset;
    // Both kinds of offset share one field and this flag picks its meaning, so setting an end
    // offset replaces a start offset.
    d->mEndOffset = true;
    d->mHasTime = false;
}

Duration Alarm::endOffset() const
{
    return hasEndOffset() ? d->mOffset : Duration(0, Duration::Seconds);
}

bool Alarm::hasEndOffset() const
{
    return !d->mHasTime && d->mEndOffset;
}

void Alarm::shiftTimes(const QTimeZone &oldZone, const QTimeZone &newZone)
{
    UpdateGroup change(d->mParent);
    // Only the stored time is shifted, whether or not it is the trigger in use; offsets stay as
    // they are.
    d->mAlarmTime = shiftedDateTime(d->mAlarmTime, oldZone, newZone);
}

void Alarm::setSnoozeTime(const Duration &alarmSnoozeTime)
{
    // Zero and negative durations are ignored without a notification, and the earlier snooze time
    // stays.
    if (alarmSnoozeTime.value() > 0) {
        UpdateGroup change(d->mParent);
        d->mAlarmSnoozeTime = alarmSnoozeTime;
    }
}

Duration Alarm::snoozeTime() const
{
    return d->mAlarmSnoozeTime;
}

void Alarm::setRepeatCount(int alarmRepeatCount)
{
    UpdateGroup change(d->mParent);
    // Stored as given, with no check of its range.
    d->mAlarmRepeatCount = alarmRepeatCount;
}

int Alarm::repeatCount() const
{
    return d->mAlarmRepeatCount;
}

void Alarm::setEnabled(bool enable)
{
    UpdateGroup change(d->mParent);
    d->mAlarmEnabled = enable;
}

void Alarm::toggleAlarm()
{
    UpdateGroup change(d->mParent);
    d->mAlarmEnabled = !d->mAlarmEnabled;
}

bool Alarm::enabled() const
{
    return d->mAlarmEnabled;
}

void Alarm::setHasLocationRadius(bool hasLocationRadius)
{
    UpdateGroup change(d->mParent);
    d->mHasLocationRadius = hasLocationRadius;
    if (hasLocationRadius) {
        // The property receives the radius stored at this moment, so setLocationRadius has to come
        // first: with 250 stored, the text written is "250".
        setNonYAXCustomProperty(LocationRadiusProperty, QString::number(d->mLocationRadius), QString());
    } else {
        removeNonYAXCustomProperty(LocationRadiusProperty);
    }
}

bool Alarm::hasLocationRadius() const
{
    return d->mHasLocationRadius;
}

void Alarm::setLocationRadius(int locationRadius)
{
    UpdateGroup change(d->mParent);
    // Changes the number only; the flag and the custom property are left to setHasLocationRadius.
    d->mLocationRadius = locationRadius;
}

int Alarm::locationRadius() const
{
    return d->mLocationRadius;
}

void Alarm::customPropertyUpdated()
{
    // An alarm without a parent has no one to tell. Otherwise both halves of the notification go
    // out together, which keeps them paired for the parent.
    if (d->mParent) {
        d->mParent->update();
        d->mParent->updated();
    }
}

void Alarm::virtual_hook(int id, void *data)
{
    // No id has a meaning here, so both arguments are ignored.
    Q_UNUSED(id);
    Q_UNUSED(data);
}

} // namespace Tempora
