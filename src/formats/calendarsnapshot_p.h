#ifndef TEMPORA_CALENDARSNAPSHOT_P_H
#define TEMPORA_CALENDARSNAPSHOT_P_H

#include <tempora/incidence.h>

#include <QByteArray>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVector>

namespace Tempora {

class Calendar;

namespace Storage {

// What reading a file may change in a calendar, taken before the read, so
// that a read that fails can be undone: the stored incidences with their
// notebooks, whether the file's name is a notebook of the calendar (a read
// registers it), the calendar's custom properties and time zone, and the
// modified flag.
class CalendarSnapshot
{
public:
    CalendarSnapshot(const QSharedPointer<Calendar> &calendar, const QString &fileName);

    // Puts the calendar back as it was taken: incidences added since are
    // removed (without tracking them as deleted), incidences removed since are
    // added back and moved back to their notebooks. The calendar's observers
    // hear of each of these changes.
    void restore() const;

private:
    void restoreIncidences() const;
    void restoreNotebooks() const;

    QSharedPointer<Calendar> m_calendar;
    QVector<QSharedPointer<Incidence>> m_incidences;
    // Parallel to m_incidences.
    QStringList m_incidenceNotebooks;
    QString m_fileName;
    bool m_fileNotebook;
    QMap<QByteArray, QString> m_customProperties;
    QTimeZone m_timeZone;
    bool m_modified;
};

} // namespace Storage
} // namespace Tempora

#endif
