#ifndef TEMPORA_ALARM_H
#define TEMPORA_ALARM_H

#include <tempora/customproperties.h>
#include <tempora/duration.h>
#include <tempora/person.h>
#include <tempora/tempora_export.h>

#include <QDataStream>
#include <QDateTime>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVector>

namespace Tempora {

class AlarmPrivate;
class Incidence;

/**
 * A reminder of an incidence: what it does (show a text, run a program, send
 * an e-mail, play a sound), when it first fires (a fixed time, or an offset
 * from the start or the end of its incidence) and how often it repeats after
 * that (repeatCount more times, snoozeTime apart). For a recurring incidence
 * every occurrence has its own first trigger and repetitions.
 *
 * The alarm keeps a non-owning pointer to the incidence that holds it and
 * reports each change through that incidence's change notification (one
 * update pair per change); it marks no dirty field and does not look at the
 * incidence's read-only flag.
 *
 * The program of a procedure alarm, its arguments, the sound file of an audio
 * alarm and the attachments of an e-mail alarm are plain data: they arrive
 * from any iCalendar or vCalendar text the host reads, and the library never
 * runs, opens or sends them. A host that acts on an alarm must decide itself
 * whether it trusts what the alarm names (a procedure alarm from a received
 * invitation, for one, names a program chosen by its sender).
 */
class TEMPORA_EXPORT Alarm : public CustomProperties
{
public:
    enum Type {
        Invalid = 0,
        Display = 1,
        Procedure = 2,
        Email = 3,
        Audio = 4,
    };

    /** A disabled alarm of type Invalid with a 5-second snooze time. */
    explicit Alarm(Incidence *parent);
    /** Copies every field and the X- properties, the parent pointer included. */
    Alarm(const Alarm &other);
    ~Alarm() override;

    /** Copies every field and the X- properties; keeps its own parent. Notifies nobody. */
    Alarm &operator=(const Alarm &other);

    /** Equal in the fields the type uses; the parent and the X- properties are not compared. */
    bool operator==(const Alarm &other) const;
    bool operator!=(const Alarm &other) const;

    /** Stores the parent without notifying. */
    void setParent(Incidence *parent);
    /** The parent's uid, or a null text without parent. */
    QString parentUid() const;

    /** Changes the type and clears the fields the new type uses; nothing when unchanged. */
    void setType(Type type);
    Type type() const;

    /** Makes it a display alarm; a null text keeps the previous one. */
    void setDisplayAlarm(const QString &text = QString());
    /** Display alarms only. */
    void setText(const QString &text);
    QString text() const;

    void setAudioAlarm(const QString &audioFile = QString());
    /** Audio alarms only. */
    void setAudioFile(const QString &audioFile);
    QString audioFile() const;

    void setProcedureAlarm(const QString &programFile, const QString &arguments = QString());
    // Procedure alarms only.
    void setProgramFile(const QString &programFile);
    QString programFile() const;
    void setProgramArguments(const QString &arguments);
    QString programArguments() const;

    void setEmailAlarm(const QString &subject, const QString &text, const QVector<Person> &addressees,
        const QStringList &attachments = QStringList());
    // E-mail alarms only.
    /** Replaces the addresses by the one person. */
    void setMailAddress(const Person &mailAlarmAddress);
    /** Appends the persons to the stored addresses. */
    void setMailAddresses(const QVector<Person> &mailAlarmAddresses);
    void addMailAddress(const Person &mailAlarmAddress);
    QVector<Person> mailAddresses() const;
    void setMailSubject(const QString &mailAlarmSubject);
    QString mailSubject() const;
    void setMailAttachment(const QString &mailAttachFile);
    void setMailAttachments(const QStringList &mailAttachFiles);
    void addMailAttachment(const QString &mailAttachFile);
    QStringList mailAttachments() const;
    void setMailText(const QString &text);
    QString mailText() const;

    /** A fixed trigger time, used in place of the offset. */
    void setTime(const QDateTime &alarmTime);
    /** The first trigger: the fixed time, or the offset applied to the parent's start or end. */
    QDateTime time() const;
    bool hasTime() const;
    /** The time of the last repetition after time(). */
    QDateTime endTime() const;

    void setStartOffset(const Duration &offset);
    Duration startOffset() const;
    bool hasStartOffset() const;
    void setEndOffset(const Duration &offset);
    Duration endOffset() const;
    bool hasEndOffset() const;

    /** Keeps the fixed time's clock time as seen in oldZone and relabels it with newZone. */
    void shiftTimes(const QTimeZone &oldZone, const QTimeZone &newZone);

    /** Ignored when the value is below 1. */
    void setSnoozeTime(const Duration &alarmSnoozeTime);
    Duration snoozeTime() const;
    void setRepeatCount(int alarmRepeatCount);
    int repeatCount() const;
    /** The span from the first trigger to the last repetition. */
    Duration duration() const;

    /**
     * The first trigger of the alarm after preTime. For a recurring parent this
     * is the first trigger of the earliest occurrence firing after preTime;
     * unless ignoreRepetitions is set, the first trigger of an occurrence whose
     * repetitions are still running at preTime is returned instead (it may lie
     * at or before preTime).
     */
    QDateTime nextTime(const QDateTime &preTime, bool ignoreRepetitions = false) const;
    /** The next firing, first trigger or repetition, strictly after preTime. */
    QDateTime nextRepetition(const QDateTime &preTime) const;
    /** The latest firing, first trigger or repetition, strictly before afterTime. */
    QDateTime previousRepetition(const QDateTime &afterTime) const;

    void setEnabled(bool enable);
    void toggleAlarm();
    bool enabled() const;

    /** Also mirrors the radius into the "X-LOCATION-RADIUS" property, or removes it. */
    void setHasLocationRadius(bool hasLocationRadius);
    bool hasLocationRadius() const;
    void setLocationRadius(int locationRadius);
    int locationRadius() const;

protected:
    void customPropertyUpdated() override;
    virtual void virtual_hook(int id, void *data);

private:
    AlarmPrivate *const d;
    friend class AlarmPrivate;

    friend TEMPORA_EXPORT QDataStream &operator<<(QDataStream &out, const QSharedPointer<Alarm> &alarm);
    friend TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, const QSharedPointer<Alarm> &alarm);
};

/** Writes the alarm's fields, without parent and X- properties; nothing for a null pointer. */
TEMPORA_EXPORT QDataStream &operator<<(QDataStream &out, const QSharedPointer<Alarm> &alarm);
/** Reads the fields into the alarm without notifying; nothing for a null pointer. */
TEMPORA_EXPORT QDataStream &operator>>(QDataStream &in, const QSharedPointer<Alarm> &alarm);

} // namespace Tempora

#endif
