/*
 * Specialises Incidence for journals, which have a start but no end and accept only a few
 * statuses. Comparison and assignment take part only with another journal. A journal adds no
 * fields of its own to the stream, so its image is the base part followed by the shared incidence
 * part.
 */
#include "model/journal_p.h"

#include "model/incidencestream_p.h"
#include "time/logging_p.h"

#include <tempora/visitor.h>

namespace Tempora {

bool JournalPrivate::acceptsStatus(Incidence::Status status) const
{
    switch (status) {
    case Incidence::StatusNone:
    case Incidence::StatusCanceled:
    case Incidence::StatusDraft:
    case Incidence::StatusFinal:
        return true;
    default:
        return false;
    }
}

Journal::Journal()
    : Incidence(new JournalPrivate)
{
}

Journal::Journal(const Journal &other)
    : Incidence(other, new JournalPrivate(*other.d_func()))
{
}

Journal::~Journal() = default;

Journal &Journal::operator=(const Journal &other)
{
    Incidence::operator=(other);
    return *this;
}

bool Journal::accept(Visitor &v, const QSharedPointer<IncidenceBase> &self)
{
    // The cast is not checked at run time, so self must point to a journal, normally this one. The
    // visitor receives self, not this.
    return v.visit(self.staticCast<Journal>());
}

IncidenceBase::IncidenceType Journal::type() const
{
    return TypeJournal;
}

QByteArray Journal::typeStr() const
{
    return QByteArrayLiteral("Journal");
}

Journal *Journal::clone() const
{
    return new Journal(*this);
}

QDateTime Journal::dateTime(DateTimeRole role) const
{
    // Both end roles give an invalid date-time; other roles, including ones not named here, fall
    // back to the start.
    switch (role) {
    case RoleEndTimeZone:
    case RoleEnd:
        return QDateTime();
    default:
        return dtStart();
    }
}

void Journal::setDateTime(const QDateTime &dateTime, DateTimeRole role)
{
    // Moving is the only role that changes a journal; others are logged and leave it as it was.
    if (role == RoleMove) {
        setDtStart(dateTime);
        return;
    }
    qCDebug(logCategory) << "Unhandled role" << int(role);
}

QLatin1String Journal::mimeType() const
{
    return journalMimeType();
}

QLatin1String Journal::journalMimeType()
{
    return QLatin1String("application/x-vnd.pelagon.calendar.journal");
}

QLatin1String Journal::iconName(const QDateTime &recurrenceId) const
{
    Q_UNUSED(recurrenceId);
    return QLatin1String("view-pim-journal");
}

bool Journal::supportsGroupwareCommunication() const
{
    return false;
}

bool Journal::equals(const IncidenceBase &other) const
{
    return other.type() == TypeJournal && Incidence::equals(other);
}

IncidenceBase &Journal::assign(const IncidenceBase &other)
{
    // Assigning to itself or from another type changes nothing and gives no warning here;
    // IncidenceBase::operator= tests the type before it calls assign().
    if (&other != this && other.type() == TypeJournal) {
        Incidence::assign(other);
    }
    return *this;
}

void Journal::serialize(QDataStream &out) const
{
    IncidenceStream::writeIncidencePart(out, *this, *d_func());
}

void Journal::deserialize(QDataStream &in)
{
    IncidenceStream::IncidencePart part;
    // On failure the part is discarded with the alarms and recurrence it holds. The caller,
    // operator>>, learns of it from the stream's status and then leaves the base fields alone too.
    if (IncidenceStream::readIncidencePart(in, this, part)) {
        IncidenceStream::applyIncidencePart(this, *d_func(), part);
    }
}

void Journal::virtual_hook(VirtualHook id, void *data)
{
    Q_UNUSED(id);
    Q_UNUSED(data);
}

} // namespace Tempora
