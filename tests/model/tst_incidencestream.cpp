#include "common/logcapture.h"
#include "common/recordingobserver.h"
#include "common/streamtesting.h"
#include "common/testmain.h"
#include "time/datetimestream_p.h"

#include <tempora/event.h>
#include <tempora/journal.h>
#include <tempora/todo.h>

#include <QTest>

#include <functional>

using namespace Tempora;

using ImageTail = std::function<void(QDataStream &)>;

// Qt Test runs the private slots in the order declared here; versions_data() is no test itself but
// supplies the rows for versions(). Each test builds its own objects, so none depends on an
// earlier one.
class TestIncidenceStream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nullPointers();
    void headerBytes();
    void journalLayout();
    void eventLayout();
    void todoLayout();
    void eventRoundTrip();
    void todoRoundTrip();
    void journalRoundTrip();
    void versions_data();
    void versions();
    void wrongMagic();
    void wrongType();
    void recurrenceFlag();
    void alarmsBelongToReader();
    void readOnlyTargetIsFilled();
    void truncatedImages();
    void damagedImages();
    void hostileCounts();
    void failedStreamReadsNothing();
    void imagesInSequence();
};

namespace {

// Gives a time in March 2024: utc(5, 10) is 5 March, 10:00. UTC makes it the same instant whatever
// the local time zone.
QDateTime utc(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute), Qt::UTC);
}

// Gives an incidence a value in every field the image carries.
void fill(Incidence &incidence)
{
    incidence.setCustomProperty("APP", "KEY", QStringLiteral("value"));
    incidence.setOrganizer(Person(QStringLiteral("Olga"), QStringLiteral("olga@example.org")));
    incidence.setUrl(QUrl(QStringLiteral("https://example.org/item")));
    incidence.addComment(QStringLiteral("comment"));
    incidence.addContact(QStringLiteral("contact"));
    incidence.addAttendee(Attendee(QStringLiteral("Ann"), QStringLiteral("ann@example.org")));
    incidence.addAttendee(Attendee(QStringLiteral("Bob"), QStringLiteral("bob@example.org"), true));
    incidence.setDescription(QStringLiteral("<b>Bold</b>"), true);
    incidence.setSummary(QStringLiteral("Summary"));
    incidence.setLocation(QStringLiteral("Room 1"));
    incidence.setCategories(QStringList { QStringLiteral("Work"), QStringLiteral("Travel") });
    incidence.setResources(QStringList { QStringLiteral("Projector") });
    incidence.setPriority(4);
    // 52.5 and 13.25 are binary fractions, so a float holds them exactly and the later comparison
    // with 52.5f is free of rounding.
    incidence.setGeoLatitude(52.5f);
    incidence.setGeoLongitude(13.25f);
    incidence.setSecrecy(Incidence::SecrecyConfidential);
    incidence.setRelatedTo(QStringLiteral("parent-uid"));
    incidence.setRevision(7);
    incidence.addAttachment(Attachment(QStringLiteral("https://example.org/a.pdf"), QStringLiteral("application/pdf")));
    incidence.addConference(Conference(QUrl(QStringLiteral("https://meet.example.org/1")), QStringLiteral("Call")));
    QSharedPointer<Alarm> alarm = incidence.newAlarm();
    alarm->setDisplayAlarm(QStringLiteral("Soon"));
    // Minus 900 seconds puts the alarm 15 minutes before the start.
    alarm->setStartOffset(Duration(-900, Duration::Seconds));
    alarm->setEnabled(true);
}

QByteArray image(const QSharedPointer<IncidenceBase> &incidence)
{
    return streamBytes(incidence);
}

// Opens a new stream for each call, so the returned status belongs to this one read. Bytes left
// over behind the image are not reported.
QDataStream::Status read(const QByteArray &bytes, const QSharedPointer<IncidenceBase> &incidence)
{
    QDataStream in(bytes);
    in.setVersion(TestStreamVersion);
    in >> incidence;
    return in.status();
}

// The image as the format describes it, built from the public accessors:
// header and base part, the incidence part, then the type's own part.
QByteArray expectedImage(const Incidence &incidence, const ImageTail &tail)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(TestStreamVersion);
    // The three header numbers take four bytes each, twelve in all; versions() and wrongMagic()
    // patch them by these offsets. The cast selects the custom properties base, so that only this
    // part of the incidence is written here.
    out << quint32(0xCA1C012E) << qint32(1) << qint32(incidence.type())
        << static_cast<const CustomProperties &>(incidence);
    // The times of creation and last modification, like the uid, are taken from the incidence,
    // because the fixtures do not set them.
    serializeQDateTimeAsHorolog(out, incidence.lastModified());
    serializeQDateTimeAsHorolog(out, incidence.dtStart());
    // The attendee count goes out before the url and the attendees after it. The qint32 casts fix
    // the width of the numbers at four bytes.
    out << incidence.organizer() << incidence.uid() << incidence.duration() << incidence.allDay()
        << incidence.hasDuration() << incidence.comments() << incidence.contacts() << qint32(incidence.attendeeCount())
        << incidence.url();
    for (const Attendee &attendee : incidence.attendees()) {
        out << attendee;
    }
    serializeQDateTimeAsHorolog(out, incidence.created());
    // The null string behind the priority is a constant, and so is the true before the attachment
    // count further down, which announces a recurrence. The helper therefore fits only incidences
    // that have a recurrence object, and each layout test has to create one first.
    out << qint32(incidence.revision()) << incidence.description() << incidence.descriptionIsRich()
        << incidence.summary() << incidence.summaryIsRich() << incidence.location() << incidence.locationIsRich()
        << incidence.categories() << incidence.resources() << incidence.customStatus() << qint32(incidence.priority())
        << QString() << incidence.geoLatitude() << incidence.geoLongitude() << incidence.hasGeo();
    serializeQDateTimeAsHorolog(out, incidence.recurrenceId());
    // With the relation that fill() sets, the map has the single entry 0 -> "parent-uid".
    QMap<qint32, QString> relations;
    relations.insert(0, incidence.relatedTo());
    out << incidence.thisAndFuture() << incidence.localOnly() << qint32(incidence.status())
        << qint32(incidence.secrecy()) << true << qint32(incidence.attachments().size())
        << qint32(incidence.alarms().size()) << qint32(incidence.conferences().size()) << relations
        << static_cast<const Recurrence *>(incidence.recurrence());
    // The three counts were written together above; the items follow in the same order. fill()
    // adds one of each kind, so exchanging two of these loops would show in the bytes.
    for (const Attachment &attachment : incidence.attachments()) {
        out << attachment;
    }
    for (const QSharedPointer<Alarm> &alarm : incidence.alarms()) {
        out << alarm;
    }
    for (const Conference &conference : incidence.conferences()) {
        out << conference;
    }
    // The type's own part comes last and uses the same stream, hence the same stream version.
    tail(out);
    return bytes;
}

// Checks that the target was left exactly as it was.
void verifyUnchanged(const QSharedPointer<IncidenceBase> &target, const QByteArray &before)
{
    // Only what the image carries is compared; the dirty fields, for example, are not part of it.
    // A failing QCOMPARE returns from this helper alone: the test is marked as failed, but the
    // caller runs on.
    QCOMPARE(image(target), before);
}

// Each call creates a new event, so a test that compares with it must keep the pointer rather than
// call again. The event lasts from 5 March 10:00 to 6 March 12:00 UTC and repeats weekly, with 12
// March, one week after the start, taken out as an exception date.
QSharedPointer<Event> filledEvent()
{
    auto event = QSharedPointer<Event>::create();
    fill(*event);
    event->setDtStart(utc(5, 10));
    event->setDtEnd(utc(6, 12));
    event->setTransparency(Event::Transparent);
    event->recurrence()->setWeekly(1);
    event->recurrence()->addExDate(QDate(2024, 3, 12));
    return event;
}

} // namespace

// A null pointer is written as no bytes at all. Reading into one consumes nothing and sets no
// error, so the position stays at 0 although a whole event lies in the stream.
void TestIncidenceStream::nullPointers()
{
    QCOMPARE(image(QSharedPointer<IncidenceBase>()), QByteArray());
    const QByteArray bytes = image(filledEvent());
    QDataStream in(bytes);
    in.setVersion(TestStreamVersion);
    in >> QSharedPointer<IncidenceBase>();
    QCOMPARE(in.device()->pos(), 0);
    QCOMPARE(in.status(), QDataStream::Ok);
}

void TestIncidenceStream::headerBytes()
{
    QCOMPARE(image(QSharedPointer<Event>::create()).left(12), QByteArray::fromHex("ca1c012e0000000100000000"));
    QCOMPARE(image(QSharedPointer<Todo>::create()).left(12), QByteArray::fromHex("ca1c012e0000000100000001"));
    QCOMPARE(image(QSharedPointer<Journal>::create()).left(12), QByteArray::fromHex("ca1c012e0000000100000002"));
}

// A journal's image is the header, the base part and the incidence part,
// with nothing after it.
void TestIncidenceStream::journalLayout()
{
    auto journal = QSharedPointer<Journal>::create();
    fill(*journal);
    journal->setDtStart(utc(5, 10));
    // Also creates the recurrence object that expectedImage() takes for granted.
    journal->recurrence()->setDaily(2);
    QCOMPARE(image(journal), expectedImage(*journal, [](QDataStream &) {}));
}

void TestIncidenceStream::eventLayout()
{
    const QSharedPointer<Event> event = filledEvent();
    QVERIFY(event->isMultiDay()); // fills the cache, which the image carries
    // The tail consists of constants instead of accessor calls, so it has to be kept in step with
    // filledEvent().
    const QByteArray expected = expectedImage(*event, [](QDataStream &out) {
        serializeQDateTimeAsHorolog(out, utc(6, 12));
        out << true << qint32(1) << true << true;
    });
    QCOMPARE(image(event), expected);
}

void TestIncidenceStream::todoLayout()
{
    auto todo = QSharedPointer<Todo>::create();
    fill(*todo);
    todo->setDtStart(utc(5, 10));
    todo->setDtDue(utc(6, 10));
    todo->setPercentComplete(30);
    todo->setCompleted(utc(6, 9));
    // The call alone creates an empty recurrence object, enough to match the flag that
    // expectedImage() writes as true.
    todo->recurrence();
    // Of the three times the middle one is invalid, because nothing in this test sets it.
    const QByteArray expected = expectedImage(*todo, [](QDataStream &out) {
        serializeQDateTimeAsHorolog(out, utc(6, 10));
        serializeQDateTimeAsHorolog(out, QDateTime());
        serializeQDateTimeAsHorolog(out, utc(6, 9));
        out << qint32(100);
    });
    QCOMPARE(image(todo), expected);
}

void TestIncidenceStream::eventRoundTrip()
{
    const QSharedPointer<Event> event = filledEvent();
    event->setLocalOnly(true);
    auto copy = QSharedPointer<Event>::create();
    // Attached before the read, so the empty sequence checked further down means that filling the
    // object notified nobody.
    RecordingObserver observer(copy.data());
    QCOMPARE(read(image(event), copy), QDataStream::Ok);
    // Every stored field comes back, those that equality ignores included.
    QCOMPARE(image(copy), image(event));
    QVERIFY(*copy == *event);
    QCOMPARE(copy->uid(), event->uid());
    QCOMPARE(copy->dtStart(), utc(5, 10));
    QCOMPARE(copy->dtEnd(), utc(6, 12));
    QCOMPARE(copy->transparency(), Event::Transparent);
    QCOMPARE(copy->revision(), 7);
    QVERIFY(copy->localOnly());
    QCOMPARE(copy->created(), event->created());
    QCOMPARE(copy->lastModified(), event->lastModified());
    QCOMPARE(copy->comments(), event->comments());
    QCOMPARE(copy->contacts(), event->contacts());
    QCOMPARE(copy->attendeeCount(), 2);
    QCOMPARE(copy->alarms().size(), 1);
    QCOMPARE(copy->categories(), event->categories());
    QCOMPARE(copy->relatedTo(), QStringLiteral("parent-uid"));
    QCOMPARE(copy->geoLatitude(), 52.5f);
    QVERIFY(copy->recurs());
    // isMultiDay() can fill a cache that the image carries, so it is called only after the two
    // images were compared.
    QVERIFY(copy->isMultiDay());
    QCOMPARE(copy->customProperty("APP", "KEY"), QStringLiteral("value"));
    QCOMPARE(observer.sequence(), QString());

    // A scheduling id that falls back to the uid stays a fallback; a set one is kept.
    QCOMPARE(copy->schedulingID(), copy->uid());
    // This read goes into the copy that is already filled, and the stored id has to replace the
    // fallback.
    event->setSchedulingID(QStringLiteral("sid"));
    QCOMPARE(read(image(event), copy), QDataStream::Ok);
    QCOMPARE(copy->schedulingID(), QStringLiteral("sid"));
}

// The first occurrence starts on 1 March at 9:00 and is due at 17:00; the recurrence time moves
// the current one to 4 March. Without an argument dtStart() and dtDue() give the current
// occurrence, 4 March 9:00 and 17:00, eight hours apart as before. With true they give the first
// one.
void TestIncidenceStream::todoRoundTrip()
{
    auto todo = QSharedPointer<Todo>::create();
    fill(*todo);
    todo->setDtStart(utc(1, 9));
    todo->setDtDue(utc(1, 17), true);
    todo->setCompleted(utc(3, 8));
    todo->recurrence()->setDaily(1);
    todo->setDtRecurrence(utc(4, 9));
    auto copy = QSharedPointer<Todo>::create();
    QCOMPARE(read(image(todo), copy), QDataStream::Ok);
    QCOMPARE(image(copy), image(todo));
    QVERIFY(*copy == *todo);
    QCOMPARE(copy->dtStart(), utc(4, 9));
    QCOMPARE(copy->dtStart(true), utc(1, 9));
    QCOMPARE(copy->dtDue(true), utc(1, 17));
    QCOMPARE(copy->dtDue(), utc(4, 17));
    QCOMPARE(copy->completed(), utc(3, 8));
    QCOMPARE(copy->percentComplete(), 100);
}

void TestIncidenceStream::journalRoundTrip()
{
    auto journal = QSharedPointer<Journal>::create();
    fill(*journal);
    journal->setDtStart(utc(5, 10));
    // The image holds the status as a number, so this checks that the number turns back into the
    // same enum value.
    journal->setStatus(Incidence::StatusFinal);
    auto copy = QSharedPointer<Journal>::create();
    QCOMPARE(read(image(journal), copy), QDataStream::Ok);
    QVERIFY(*copy == *journal);
    QCOMPARE(copy->status(), Incidence::StatusFinal);
    QCOMPARE(image(copy), image(journal));
}

// Versions 0 and 1 are accepted, 2 is the first one refused. The last row is unsigned here, but
// the format writes the version as a qint32, in which 0xffffffff is -1; a reader checking only the
// upper limit would let it pass.
void TestIncidenceStream::versions_data()
{
    QTest::addColumn<quint32>("version");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0") << 0u << true;
    QTest::newRow("1") << 1u << true;
    QTest::newRow("2") << 2u << false;
    QTest::newRow("negative") << 0xffffffffu << false;
}

void TestIncidenceStream::versions()
{
    QFETCH(quint32, version);
    QFETCH(bool, accepted);
    QByteArray bytes = image(filledEvent());
    QDataStream patch(&bytes, QIODevice::ReadWrite);
    // Offset 4 is the version, right behind the four-byte magic. ReadWrite lets the patch
    // overwrite just these four bytes, so the body is alike in every row and the number alone
    // decides.
    patch.device()->seek(4);
    patch << version;
    auto target = QSharedPointer<Event>::create();
    const QByteArray before = image(target);
    // Created after the images, so that it holds only what the read logs.
    LogCapture log;
    const QDataStream::Status status = read(bytes, target);
    if (accepted) {
        QCOMPARE(status, QDataStream::Ok);
        QCOMPARE(target->summary(), QStringLiteral("Summary"));
        QVERIFY(log.texts(QtWarningMsg).isEmpty());
    } else {
        QCOMPARE(status, QDataStream::ReadCorruptData);
        QCOMPARE(log.texts(QtWarningMsg), QStringList { QStringLiteral("Invalid version on serialized data") });
        verifyUnchanged(target, before);
    }
}

void TestIncidenceStream::wrongMagic()
{
    QByteArray bytes = image(filledEvent());
    // Turns the magic CA1C012E into CA1C012F, a difference of a single bit.
    bytes[3] = 0x2f;
    auto target = QSharedPointer<Event>::create();
    const QByteArray before = image(target);
    LogCapture log;
    QCOMPARE(read(bytes, target), QDataStream::ReadCorruptData);
    QCOMPARE(log.texts(QtWarningMsg), QStringList { QStringLiteral("Invalid magic on serialized data") });
    verifyUnchanged(target, before);
}

// An image of one type read into another would be misread from the type's
// own part on: it is refused and the target stays as it was.
void TestIncidenceStream::wrongType()
{
    const QByteArray eventImage = image(filledEvent());
    auto todo = QSharedPointer<Todo>::create();
    // Gives the target something to lose, so that a reader which clears it before refusing would
    // be noticed.
    todo->setSummary(QStringLiteral("Mine"));
    const QByteArray before = image(todo);
    LogCapture log;
    QCOMPARE(read(eventImage, todo), QDataStream::ReadCorruptData);
    QCOMPARE(log.texts(QtWarningMsg), QStringList { QStringLiteral("Invalid type on serialized data 0 for 1") });
    verifyUnchanged(todo, before);

    auto journal = QSharedPointer<Journal>::create();
    QCOMPARE(read(eventImage, journal), QDataStream::ReadCorruptData);
    QVERIFY(journal->summary().isEmpty());
}

// Without a recurrence object the image says so and carries none, and the
// reader keeps the target's own; an empty recurrence object is carried.
void TestIncidenceStream::recurrenceFlag()
{
    auto plain = QSharedPointer<Event>::create();
    plain->setDtStart(utc(5, 10));
    // Cloned before recurrence() is called, so that the recurrence object is the only difference
    // and accounts for the larger image.
    auto empty = QSharedPointer<Event>(plain->clone());
    empty->recurrence();
    const QByteArray plainImage = image(plain);
    const QByteArray emptyImage = image(empty);
    QVERIFY(emptyImage.size() > plainImage.size());

    auto target = QSharedPointer<Event>::create();
    // The daily rule outlasts the plain image and is then replaced by the empty recurrence. The
    // order matters: the other way round, the rule would be gone before the plain image could show
    // that it is kept.
    target->recurrence()->setDaily(1);
    QCOMPARE(read(plainImage, target), QDataStream::Ok);
    QVERIFY(target->recurs());
    QCOMPARE(read(emptyImage, target), QDataStream::Ok);
    QVERIFY(!target->recurs());

    // The read recurrence reports its changes to the target.
    RecordingObserver observer(target.data());
    target->recurrence()->setDaily(1);
    QVERIFY(!observer.sequence().isEmpty());
}

void TestIncidenceStream::alarmsBelongToReader()
{
    const QSharedPointer<Event> event = filledEvent();
    auto target = QSharedPointer<Event>::create();
    // Holding this pointer keeps the alarm alive after the target drops it, so the last check can
    // see that a replaced alarm no longer names a parent.
    QSharedPointer<Alarm> old = target->newAlarm();
    QCOMPARE(read(image(event), target), QDataStream::Ok);
    QCOMPARE(target->alarms().size(), 1);
    QCOMPARE(target->alarms().first()->parentUid(), target->uid());
    QCOMPARE(*target->alarms().first(), *event->alarms().first());
    QVERIFY(old->parentUid().isNull());
}

// Reading is not an edit: it fills the target despite setReadOnly(true) and leaves the dirty
// fields exactly as they were. Fields that the image brings along, such as start and location, are
// not added to them.
void TestIncidenceStream::readOnlyTargetIsFilled()
{
    auto target = QSharedPointer<Event>::create();
    target->setSummary(QStringLiteral("Old"));
    target->setReadOnly(true);
    const QSet<IncidenceBase::Field> dirty = target->dirtyFields();
    QVERIFY(!dirty.isEmpty());
    QCOMPARE(read(image(filledEvent()), target), QDataStream::Ok);
    QCOMPARE(target->summary(), QStringLiteral("Summary"));
    QCOMPARE(target->dirtyFields(), dirty);
    QVERIFY(target->isReadOnly());
}

// Every truncation of an image fails and leaves the target as it was.
void TestIncidenceStream::truncatedImages()
{
    const QByteArray full = image(filledEvent());
    // One target serves for every length, because each failure has to leave it as it was. The
    // closing read of the full image must then succeed on this same object.
    auto target = QSharedPointer<Event>::create();
    target->setSummary(QStringLiteral("Mine"));
    const QByteArray before = image(target);
    for (int length = 0; length < full.size(); ++length) {
        // The length is printed on failure, since all reads share this line. Length 0, an empty
        // stream, has to fail as well.
        QVERIFY2(read(full.left(length), target) != QDataStream::Ok, qPrintable(QString::number(length)));
        verifyUnchanged(target, before);
    }
    QCOMPARE(read(full, target), QDataStream::Ok);
}

// Damage at any byte never crashes; when the reader notices it, the target
// stays as it was.
void TestIncidenceStream::damagedImages()
{
    auto todo = QSharedPointer<Todo>::create();
    fill(*todo);
    todo->setDtDue(utc(6, 10));
    const QByteArray full = image(todo);
    LogCapture log;
    for (int position = 0; position < full.size(); ++position) {
        QByteArray damaged = full;
        // Where the byte is 0xff already, as in the length of a null string, nothing changes.
        // Elsewhere the result may still be valid, such as another character in a text, so success
        // is allowed and only a failed read has its target checked.
        damaged[position] = char(0xff);
        // A new target for each position, because a damaged image that is accepted changes it.
        auto target = QSharedPointer<Todo>::create();
        const QByteArray before = image(target);
        if (read(damaged, target) != QDataStream::Ok) {
            verifyUnchanged(target, before);
        }
    }
}

// Counts far beyond the data are refused without reserving room for them.
void TestIncidenceStream::hostileCounts()
{
    auto event = QSharedPointer<Event>::create();
    event->setUid(QStringLiteral("u"));
    // An ordinary image, read last to show that the target still accepts one after the refusals.
    const QByteArray full = image(event);
    auto target = QSharedPointer<Event>::create();
    const QByteArray before = image(target);

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(TestStreamVersion);
    // Follows the order of expectedImage() with empty values up to the comments. The last number
    // is the length of that list, 2147483647 entries, with not one entry behind it.
    out << quint32(0xCA1C012E) << qint32(1) << qint32(0) << CustomProperties();
    serializeQDateTimeAsHorolog(out, QDateTime());
    serializeQDateTimeAsHorolog(out, QDateTime());
    out << Person() << QString() << Duration() << false << false << quint32(0x7fffffff);
    // The status asked for is ReadCorruptData, QDataStream's code for bad data, and not
    // ReadPastEnd, its code for running out of bytes.
    QCOMPARE(read(bytes, target), QDataStream::ReadCorruptData);
    verifyUnchanged(target, before);

    // Cuts off the four bytes of the comment count and goes on with two empty lists, so that the
    // read gets past comments and contacts to the attendee count. The url has to follow, as it
    // stands between that count and the attendees.
    QByteArray attendees = bytes.left(bytes.size() - 4);
    QDataStream more(&attendees, QIODevice::Append);
    more.setVersion(TestStreamVersion);
    more << QStringList() << QStringList() << qint32(0x7fffffff) << QUrl();
    QCOMPARE(read(attendees, target), QDataStream::ReadCorruptData);
    verifyUnchanged(target, before);
    QVERIFY(read(full, target) == QDataStream::Ok);
}

// The operator has to look at the status before it takes any byte: position 0 shows that the
// stream was left alone, though its content is a valid image.
void TestIncidenceStream::failedStreamReadsNothing()
{
    const QByteArray bytes = image(filledEvent());
    QDataStream in(bytes);
    in.setVersion(TestStreamVersion);
    in.setStatus(QDataStream::ReadCorruptData);
    auto target = QSharedPointer<Event>::create();
    const QByteArray before = image(target);
    in >> QSharedPointer<IncidenceBase>(target);
    QCOMPARE(in.device()->pos(), 0);
    verifyUnchanged(target, before);
}

void TestIncidenceStream::imagesInSequence()
{
    auto todo = QSharedPointer<Todo>::create();
    todo->setSummary(QStringLiteral("Second"));
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(TestStreamVersion);
    out << QSharedPointer<IncidenceBase>(filledEvent()) << QSharedPointer<IncidenceBase>(todo);

    QDataStream in(bytes);
    in.setVersion(TestStreamVersion);
    auto event = QSharedPointer<Event>::create();
    auto second = QSharedPointer<Todo>::create();
    in >> event >> second;
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(in.atEnd());
    QCOMPARE(event->summary(), QStringLiteral("Summary"));
    QCOMPARE(second->summary(), QStringLiteral("Second"));
}

// The test class is declared in a .cpp file, so the .moc include below has to bring in the code
// that moc generates for Q_OBJECT; without it the program does not link.
TEMPORA_TEST_MAIN_TZ(TestIncidenceStream, "Europe/Berlin")

#include "tst_incidencestream.moc"
