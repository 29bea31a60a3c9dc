#ifndef TEMPORA_ICALSCHEDULE_P_H
#define TEMPORA_ICALSCHEDULE_P_H

#include <tempora/itipmethod.h>
#include <tempora/schedulemessage.h>

#include <QStringList>

#include <libical/ical.h>

namespace Tempora {
namespace ICalSchedule {

// Whether the method is one of PUBLISH to DECLINECOUNTER.
bool isKnownMethod(iTIPMethod method);
// The METHOD value of a known method.
icalproperty_method icalMethod(iTIPMethod method);
// The method of a METHOD value; iTIPUnknown for any value beyond the known ones.
iTIPMethod methodFromIcal(icalproperty_method method);

// The status of one of libical's classes; Unknown for the classes that have none.
ScheduleMessage::Status statusFromClass(icalproperty_xlicclass messageClass);

// Classifies a parsed message against a VCALENDAR holding its stored
// counterpart, with libical's classifier. libical asserts that the two
// DTSTAMPs are both in UTC or both not, which would end the process on a
// message from outside; the classifier is therefore asked only when both
// first components carry a DTSTAMP in UTC, and the status is Unknown otherwise.
ScheduleMessage::Status classify(icalcomponent *message, icalcomponent *stored);

// The texts of the X-LIC-ERROR properties that libical's restriction check
// left anywhere in the tree (those of type INVALID-ITIP), in tree order.
QStringList restrictionViolations(icalcomponent *root);

} // namespace ICalSchedule
} // namespace Tempora

#endif
