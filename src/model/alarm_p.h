#ifndef TEMPORA_ALARM_P_H
#define TEMPORA_ALARM_P_H

#include <tempora/alarm.h>

namespace Tempora {

class AlarmPrivate
{
public:
    explicit AlarmPrivate(Incidence *parent)
        : mParent(parent)
    {
    }

    // The record of an alarm, for the incidence that keeps the parent
    // pointers of its alarms up to date.
    static AlarmPrivate *get(Alarm *alarm) { return alarm->d; }

    Incidence *mParent = nullptr;
    Alarm::Type mType = Alarm::Invalid;
    QString mDescription; // display text, program arguments or mail body
    QString mFile; // program file or sound file
    QString mMailSubject;
    QStringList mMailAttachFiles;
    QVector<Person> mMailAddresses;
    QDateTime mAlarmTime;
    Duration mAlarmSnoozeTime = Duration(5, Duration::Seconds);
    int mAlarmRepeatCount = 0;
    Duration mOffset;
    bool mEndOffset = false;
    bool mHasTime = false;
    bool mAlarmEnabled = false;
    bool mHasLocationRadius = false;
    int mLocationRadius = 0;
};

} // namespace Tempora

#endif
