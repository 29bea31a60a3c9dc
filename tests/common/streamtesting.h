#ifndef TEMPORA_TESTS_STREAMTESTING_H
#define TEMPORA_TESTS_STREAMTESTING_H

#include <QByteArray>
#include <QDataStream>

// The data-stream version every byte comparison in the tests uses.
constexpr QDataStream::Version TestStreamVersion = QDataStream::Qt_5_15;

// Writes value with operator<< on a stream of the test version.
template<typename T>
QByteArray streamBytes(const T &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(TestStreamVersion);
    out << value;
    return bytes;
}

// Reads value back from bytes with operator>>; returns the stream status.
template<typename T>
QDataStream::Status readStreamBytes(const QByteArray &bytes, T &value)
{
    QDataStream in(bytes);
    in.setVersion(TestStreamVersion);
    in >> value;
    return in.status();
}

#endif
