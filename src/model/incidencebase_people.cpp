/*
 * Manages the comments, contacts and attendees of an incidence, kept as plain lists in its record.
 * Changes run inside an UpdateGroup and mark their field dirty, while a removal that finds nothing
 * returns before the group opens and so tells no observer. Attendee changes are refused while the
 * incidence is read-only. Lookups go through the attendees in list order and return the first
 * match, or a default-made Attendee when there is none.
 */
#include "model/incidencebase_p.h"

#include <QVariant>

namespace Tempora {

void IncidenceBase::addComment(const QString &comment)
{
    UpdateGroup group(this);
    d_func()->mComments.append(comment);
    setFieldDirty(FieldComment);
}

bool IncidenceBase::removeComment(const QString &comment)
{
    Q_D(IncidenceBase);
    const int index = d->mComments.indexOf(comment);
    if (index < 0) {
        return false;
    }
    UpdateGroup group(this);
    // Takes out the first match only; equal comments further on stay.
    d->mComments.removeAt(index);
    setFieldDirty(FieldComment);
    return true;
}

void IncidenceBase::clearComments()
{
    UpdateGroup group(this);
    d_func()->mComments.clear();
    setFieldDirty(FieldComment);
}

QStringList IncidenceBase::comments() const
{
    return d_func()->mComments;
}

void IncidenceBase::addContact(const QString &contact)
{
    // Empty contacts are dropped without a notice.
    if (contact.isEmpty()) {
        return;
    }
    UpdateGroup group(this);
    d_func()->mContacts.append(contact);
    setFieldDirty(FieldContact);
}

bool IncidenceBase::removeContact(const QString &contact)
{
    Q_D(IncidenceBase);
    const int index = d->mContacts.indexOf(contact);
    if (index < 0) {
        return false;
    }
    UpdateGroup group(this);
    d->mContacts.removeAt(index);
    setFieldDirty(FieldContact);
    return true;
}

void IncidenceBase::clearContacts()
{
    UpdateGroup group(this);
    d_func()->mContacts.clear();
    setFieldDirty(FieldContact);
}

QStringList IncidenceBase::contacts() const
{
    return d_func()->mContacts;
}

void IncidenceBase::addAttendee(const Attendee &attendee, bool doUpdate)
{
    if (isReadOnly() || attendee.isNull()) {
        return;
    }
    // With doUpdate off the group holds null and does nothing: the attendee is added without
    // telling observers or marking the field dirty.
    UpdateGroup group(doUpdate ? this : nullptr);
    d_func()->mAttendees.append(attendee);
    if (doUpdate) {
        setFieldDirty(FieldAttendees);
    }
}

void IncidenceBase::clearAttendees()
{
    if (isReadOnly()) {
        return;
    }
    UpdateGroup group(this);
    d_func()->mAttendees.clear();
    setFieldDirty(FieldAttendees);
}

// Clearing notifies in every case, so the replacement is one change with a
// single update pair, sent once the new attendees are in.
void IncidenceBase::setAttendees(const QVector<Attendee> &attendees, bool doUpdate)
{
    Q_D(IncidenceBase);
    if (isReadOnly()) {
        return;
    }
    UpdateGroup group(this);
    // Its own group nests inside the one above, so it sends no notice while the list is still
    // empty.
    clearAttendees();
    d->mAttendees.reserve(attendees.size());
    for (const Attendee &attendee : attendees) {
        // Null attendees are left out, as in addAttendee(), so the count may be smaller than that
        // of the list passed in.
        if (!attendee.isNull()) {
            d->mAttendees.append(attendee);
        }
    }
    if (doUpdate) {
        setFieldDirty(FieldAttendees);
    }
}

QVector<Attendee> IncidenceBase::attendees() const
{
    return d_func()->mAttendees;
}

int IncidenceBase::attendeeCount() const
{
    return d_func()->mAttendees.size();
}

Attendee IncidenceBase::attendeeByMail(const QString &email) const
{
    for (const Attendee &attendee : d_func()->mAttendees) {
        // An exact comparison, so upper and lower case matter.
        if (attendee.email() == email) {
            return attendee;
        }
    }
    return Attendee();
}

Attendee IncidenceBase::attendeeByMails(const QStringList &emails, const QString &email) const
{
    QStringList addresses = emails;
    // An empty address in the list would match the first attendee that has no address.
    if (!email.isEmpty()) {
        addresses.append(email);
    }
    for (const Attendee &attendee : d_func()->mAttendees) {
        // The order of the attendees decides, not that of the addresses: the result is the first
        // attendee with any of them.
        if (addresses.contains(attendee.email())) {
            return attendee;
        }
    }
    return Attendee();
}

Attendee IncidenceBase::attendeeByUid(const QString &uid) const
{
    for (const Attendee &attendee : d_func()->mAttendees) {
        if (attendee.uid() == uid) {
            return attendee;
        }
    }
    return Attendee();
}

QVariantList IncidenceBase::attendeesVariant() const
{
    QVariantList list;
    const QVector<Attendee> &attendees = d_func()->mAttendees;
    list.reserve(attendees.size());
    for (const Attendee &attendee : attendees) {
        list.append(QVariant::fromValue(attendee));
    }
    return list;
}

} // namespace Tempora
