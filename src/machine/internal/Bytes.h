#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <string>
#include <vector>

// Conversions between the byte and text types the streams, the Qt side and
// the module log use.
namespace Machine::Internal {

// The byte at index as the unsigned value it is on the wire.
inline quint8 byteAt(const QByteArray &bytes, int index)
{
    return static_cast<quint8>(bytes.at(index));
}

inline QByteArray toBytes(const std::vector<uint8_t> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<int>(bytes.size()));
}

inline std::vector<uint8_t> toVector(const QByteArray &bytes)
{
    return std::vector<uint8_t>(bytes.cbegin(), bytes.cend());
}

// UTF-8 text for the module log.
inline std::string text(const QString &value)
{
    return value.toStdString();
}

} // namespace Machine::Internal
