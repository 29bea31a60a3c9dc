#ifndef TEMPORA_JOURNAL_H
#define TEMPORA_JOURNAL_H

#include <tempora/incidence.h>
#include <tempora/tempora_export.h>

#include <QSharedPointer>
#include <QVector>

namespace Tempora {

class JournalPrivate;

/**
 * A journal entry (VJOURNAL): an incidence with a start and no end. It
 * accepts the statuses none, canceled, draft and final.
 */
class TEMPORA_EXPORT Journal : public Incidence
{
public:
    typedef QVector<QSharedPointer<Journal>> List;

    /** A new journal: fresh uid, stamps now. */
    Journal();
    Journal(const Journal &other);
    ~Journal() override;

    /** The whole assignment, bracketed as one change. */
    Journal &operator=(const Journal &other);

    /** Calls the visitor's journal overload with self. */
    bool accept(Visitor &v, const QSharedPointer<IncidenceBase> &self) override;

    /** TypeJournal. */
    IncidenceType type() const override;
    /** "Journal". */
    QByteArray typeStr() const override;
    Journal *clone() const override;

    /** Invalid for RoleEndTimeZone and RoleEnd; the start for every other role. */
    QDateTime dateTime(DateTimeRole role) const override;
    /** RoleMove moves the start; other roles change nothing. */
    void setDateTime(const QDateTime &dateTime, DateTimeRole role) override;

    QLatin1String mimeType() const override;
    /** "application/x-vnd.pelagon.calendar.journal". */
    static QLatin1String journalMimeType();
    /** "view-pim-journal". */
    QLatin1String iconName(const QDateTime &recurrenceId = QDateTime()) const override;
    /** False. */
    bool supportsGroupwareCommunication() const override;

protected:
    bool equals(const IncidenceBase &other) const override;
    IncidenceBase &assign(const IncidenceBase &other) override;
    void serialize(QDataStream &out) const override;
    void deserialize(QDataStream &in) override;
    void virtual_hook(VirtualHook id, void *data) override;

private:
    Q_DECLARE_PRIVATE(Journal)
};

} // namespace Tempora

#endif
