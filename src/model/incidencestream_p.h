#ifndef TEMPORA_INCIDENCESTREAM_P_H
#define TEMPORA_INCIDENCESTREAM_P_H

#include "model/incidence_p.h"

#include <QDataStream>

#include <memory>

// The incidence part of an incidence's data-stream image, shared by events,
// to-dos and journals. Reading is in two steps so that a damaged image leaves
// the incidence unchanged: readIncidencePart() fills an IncidencePart and
// stops at the first stream error; the type then reads its own fields and
// calls applyIncidencePart() only when the whole image was read.
namespace Tempora::IncidenceStream {

// The current version of the image format.
constexpr qint32 CurrentVersion = 1;

struct IncidencePart
{
    QDateTime created;
    qint32 revision = 0;
    QString description;
    bool descriptionIsRich = false;
    QString summary;
    bool summaryIsRich = false;
    QString location;
    bool locationIsRich = false;
    QStringList categories;
    QStringList resources;
    QString statusString;
    qint32 priority = 0;
    QString schedulingID;
    float geoLatitude = IncidencePrivate::InvalidGeo;
    float geoLongitude = IncidencePrivate::InvalidGeo;
    QDateTime recurrenceId;
    bool thisAndFuture = false;
    bool localOnly = false;
    qint32 status = 0;
    qint32 secrecy = 0;
    // Null when the image holds no recurrence: the incidence's stays.
    std::unique_ptr<Recurrence> recurrence;
    QVector<Attachment> attachments;
    QVector<QSharedPointer<Alarm>> alarms;
    QVector<Conference> conferences;
    QMap<Incidence::RelType, QString> relatedTo;
};

void writeIncidencePart(QDataStream &out, const Incidence &incidence, const IncidencePrivate &d);

// Reads the incidence part; alarms are created with owner as their parent.
// False, with the stream status telling why, when the part is incomplete.
bool readIncidencePart(QDataStream &in, Incidence *owner, IncidencePart &part);

// Stores what readIncidencePart() read into owner's record d, directly:
// no read-only test, no notification, dirty fields untouched.
void applyIncidencePart(Incidence *owner, IncidencePrivate &d, IncidencePart &part);

} // namespace Tempora::IncidenceStream

#endif
