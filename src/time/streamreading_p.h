#ifndef TEMPORA_STREAMREADING_P_H
#define TEMPORA_STREAMREADING_P_H

#include <QDataStream>
#include <QHash>
#include <QList>
#include <QMap>
#include <QVector>

// Bounded reading of counts and containers from data streams. Qt's own
// container readers reserve room for whatever count the stream claims; these
// read item by item, refuse counts above a limit and stop at the first stream
// error, so a damaged or hostile image cannot exhaust memory or loop for long.
namespace Tempora::StreamReading {

// The most items any one list, map or table of an image may hold.
constexpr quint32 MaxItems = 1u << 20;

namespace Detail {

// Reads one count of type T unless the stream is already failing.
template<typename T>
bool readRawCount(QDataStream &in, T &count)
{
    count = 0;
    if (in.status() != QDataStream::Ok) {
        return false;
    }
    in >> count;
    if (in.status() != QDataStream::Ok) {
        count = 0;
        return false;
    }
    return true;
}

// Refuses a count above limit: zero count, stream marked corrupt.
template<typename T>
bool withinLimit(QDataStream &in, T &count, quint32 limit)
{
    if (count > 0 && quint32(count) > limit) {
        count = 0;
        in.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    return true;
}

} // namespace Detail

// Reads a 32-bit count. Returns false, and marks the stream corrupt, when the
// stream is already failing or the count exceeds limit.
inline bool readCount(QDataStream &in, quint32 &count, quint32 limit = MaxItems)
{
    return Detail::readRawCount(in, count) && Detail::withinLimit(in, count, limit);
}

// Same for a count stored as a signed 32-bit value; a negative count reads as 0.
inline bool readSignedCount(QDataStream &in, qint32 &count, quint32 limit = MaxItems)
{
    if (!Detail::readRawCount(in, count) || !Detail::withinLimit(in, count, limit)) {
        return false;
    }
    count = qMax(count, 0);
    return true;
}

// Calls readItem(in) count times, stopping early at a stream error. readItem
// returns false to stop as well. Returns true when every item was read.
template<typename ReadItem>
bool readItems(QDataStream &in, quint32 count, ReadItem readItem)
{
    for (quint32 i = 0; i < count; ++i) {
        if (in.status() != QDataStream::Ok || !readItem(in)) {
            return false;
        }
    }
    return in.status() == QDataStream::Ok;
}

// Reads a list in Qt's container encoding (count, then items). On any error
// the list is left empty, as Qt's own reader leaves it.
template<typename Container>
bool readSequence(QDataStream &in, Container &items, quint32 limit = MaxItems)
{
    items.clear();
    quint32 count;
    if (!readCount(in, count, limit)) {
        return false;
    }
    const bool complete = readItems(in, count, [&items](QDataStream &stream) {
        typename Container::value_type item;
        stream >> item;
        if (stream.status() != QDataStream::Ok) {
            return false;
        }
        items.append(item);
        return true;
    });
    if (!complete) {
        items.clear();
    }
    return complete;
}

template<typename T>
bool readList(QDataStream &in, QList<T> &items, quint32 limit = MaxItems)
{
    return readSequence(in, items, limit);
}

template<typename T>
bool readVector(QDataStream &in, QVector<T> &items, quint32 limit = MaxItems)
{
    return readSequence(in, items, limit);
}

// Reads an associative container in Qt's encoding (count, then key and value
// pairs). A repeated key keeps its last value.
template<typename Map>
bool readAssociative(QDataStream &in, Map &map, quint32 limit = MaxItems)
{
    map.clear();
    quint32 count;
    if (!readCount(in, count, limit)) {
        return false;
    }
    const bool complete = readItems(in, count, [&map](QDataStream &stream) {
        typename Map::key_type key;
        typename Map::mapped_type value;
        stream >> key >> value;
        if (stream.status() != QDataStream::Ok) {
            return false;
        }
        map.insert(key, value);
        return true;
    });
    if (!complete) {
        map.clear();
    }
    return complete;
}

template<typename K, typename V>
bool readMap(QDataStream &in, QMap<K, V> &map, quint32 limit = MaxItems)
{
    return readAssociative(in, map, limit);
}

template<typename K, typename V>
bool readHash(QDataStream &in, QHash<K, V> &hash, quint32 limit = MaxItems)
{
    return readAssociative(in, hash, limit);
}

} // namespace Tempora::StreamReading

#endif
