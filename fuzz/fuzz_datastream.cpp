// Every data-stream reader of the library on arbitrary bytes: the first byte
// picks the reader, the second the stream version, the rest is the image.
// An image that reads without error is written back and read again: that
// must succeed and give the same object (or at least the same image).

#include "time/datetimestream_p.h"

#include <tempora/alarm.h>
#include <tempora/attachment.h>
#include <tempora/attendee.h>
#include <tempora/conference.h>
#include <tempora/customproperties.h>
#include <tempora/duration.h>
#include <tempora/event.h>
#include <tempora/freebusy.h>
#include <tempora/freebusyperiod.h>
#include <tempora/journal.h>
#include <tempora/period.h>
#include <tempora/person.h>
#include <tempora/recurrence.h>
#include <tempora/recurrencerule.h>
#include <tempora/todo.h>

#include <QCoreApplication>
#include <QDataStream>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace Tempora;

namespace {

// The stream versions an image may come with.
const QDataStream::Version Versions[]
    = { QDataStream::Qt_5_15, QDataStream::Qt_5_2, QDataStream::Qt_5_0, QDataStream::Qt_4_0, QDataStream::Qt_3_3 };

// Reads, writes and compares one kind of object.
struct Kind
{
    std::function<std::shared_ptr<void>()> make;
    std::function<void(QDataStream &, void *)> read;
    std::function<void(QDataStream &, const void *)> write;
    std::function<bool(const void *, const void *)> equal; // may be empty: the images are compared
};

template<typename T> Kind valueKind(bool (*equal)(const T &, const T &) = nullptr)
{
    Kind kind;
    kind.make = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    kind.read = [](QDataStream &in, void *object) { in >> *static_cast<T *>(object); };
    kind.write = [](QDataStream &out, const void *object) { out << *static_cast<const T *>(object); };
    if (equal) {
        kind.equal = [equal](const void *a, const void *b) {
            return equal(*static_cast<const T *>(a), *static_cast<const T *>(b));
        };
    }
    return kind;
}

// Objects read and written through a pointer (recurrences, rules).
template<typename T> Kind pointerKind()
{
    Kind kind;
    kind.make = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    kind.read = [](QDataStream &in, void *object) { in >> static_cast<T *>(object); };
    kind.write = [](QDataStream &out, const void *object) { out << static_cast<const T *>(object); };
    kind.equal = [](const void *a, const void *b) { return *static_cast<const T *>(a) == *static_cast<const T *>(b); };
    return kind;
}

// Objects read and written through a shared pointer (alarms, incidences).
template<typename Base, typename T> Kind sharedKind(std::function<QSharedPointer<T>()> create)
{
    using Holder = QSharedPointer<Base>;
    Kind kind;
    kind.make = [create] { return std::static_pointer_cast<void>(std::make_shared<Holder>(create())); };
    kind.read = [](QDataStream &in, void *object) { in >> *static_cast<Holder *>(object); };
    kind.write = [](QDataStream &out, const void *object) { out << *static_cast<const Holder *>(object); };
    kind.equal = [](const void *a, const void *b) {
        return **static_cast<const Holder *>(a) == **static_cast<const Holder *>(b);
    };
    return kind;
}

// The free/busy record: its image is iTIP text stamped at the time of
// writing, so the records are compared, not the images; a text that holds no
// record reads as null.
Kind freeBusyKind()
{
    using Holder = QSharedPointer<FreeBusy>;
    Kind kind;
    kind.make = [] { return std::static_pointer_cast<void>(std::make_shared<Holder>(Holder::create())); };
    kind.read = [](QDataStream &in, void *object) { in >> *static_cast<Holder *>(object); };
    kind.write = [](QDataStream &out, const void *object) { out << *static_cast<const Holder *>(object); };
    kind.equal = [](const void *a, const void *b) {
        const Holder &first = *static_cast<const Holder *>(a);
        const Holder &second = *static_cast<const Holder *>(b);
        return first.isNull() ? second.isNull() : !second.isNull() && *first == *second;
    };
    return kind;
}

// Values read and written by a pair of free functions (date-times, zones).
template<typename T> Kind functionKind(void (*read)(QDataStream &, T &), void (*write)(QDataStream &, const T &))
{
    Kind kind;
    kind.make = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    kind.read = [read](QDataStream &in, void *object) { read(in, *static_cast<T *>(object)); };
    kind.write = [write](QDataStream &out, const void *object) { write(out, *static_cast<const T *>(object)); };
    return kind;
}

template<typename T> bool sameValue(const T &a, const T &b)
{
    return a == b;
}

const std::vector<Kind> &kinds()
{
    static const std::vector<Kind> all = {
        valueKind<Duration>(sameValue<Duration>),
        valueKind<Period>(sameValue<Period>),
        valueKind<Person>(sameValue<Person>),
        valueKind<Attendee>(sameValue<Attendee>),
        valueKind<Attachment>(sameValue<Attachment>),
        valueKind<Conference>(sameValue<Conference>),
        valueKind<CustomProperties>(sameValue<CustomProperties>),
        valueKind<FreeBusyPeriod>(),
        valueKind<RecurrenceRule::WDayPos>(sameValue<RecurrenceRule::WDayPos>),
        sharedKind<Alarm, Alarm>([] { return QSharedPointer<Alarm>::create(nullptr); }),
        sharedKind<IncidenceBase, Event>([] { return QSharedPointer<Event>::create(); }),
        sharedKind<IncidenceBase, Todo>([] { return QSharedPointer<Todo>::create(); }),
        sharedKind<IncidenceBase, Journal>([] { return QSharedPointer<Journal>::create(); }),
        pointerKind<Recurrence>(),
        pointerKind<RecurrenceRule>(),
        functionKind<QDateTime>(deserializeHorologAsQDateTime, serializeQDateTimeAsHorolog),
        functionKind<QList<QDateTime>>(deserializeDateTimeList, serializeDateTimeList),
        functionKind<QTimeZone>(deserializeTimeZoneSpec, serializeTimeZoneSpec),
        freeBusyKind(),
    };
    return all;
}

QByteArray imageOf(const Kind &kind, const void *object, QDataStream::Version version)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(version);
    kind.write(out, object);
    return bytes;
}

bool readImage(const Kind &kind, const QByteArray &bytes, void *object, QDataStream::Version version)
{
    QDataStream in(bytes);
    in.setVersion(version);
    kind.read(in, object);
    return in.status() == QDataStream::Ok;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    const Kind &kind = kinds()[data[0] % kinds().size()];
    const QDataStream::Version version = Versions[data[1] % (sizeof(Versions) / sizeof(Versions[0]))];
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data) + 2, int(size - 2));

    const std::shared_ptr<void> first = kind.make();
    if (!readImage(kind, input, first.get(), version)) {
        // A refused image may still have left a usable target: write it.
        imageOf(kind, first.get(), version);
        return 0;
    }
    const QByteArray written = imageOf(kind, first.get(), version);
    const std::shared_ptr<void> second = kind.make();
    if (!readImage(kind, written, second.get(), version)) {
        std::abort(); // the library's own image must read back
    }
    const QByteArray rewritten = imageOf(kind, second.get(), version);
    if (rewritten != written && !(kind.equal && kind.equal(first.get(), second.get()))) {
        std::abort(); // and give the same object
    }
    return 0;
}
