#include "RecordId.h"

#include <QRandomGenerator>
#include <QUuid>

#include <array>
#include <cstdint>

QString newRecordId()
{
    thread_local QRandomGenerator generator = QRandomGenerator::securelySeeded();
    std::array<quint32, 4> words;
    generator.fillRange(words.data(), words.size());
    QByteArray bytes(reinterpret_cast<const char *>(words.data()), 16);
    // Version 4, RFC 4122 variant.
    bytes[6] = char((bytes[6] & 0x0f) | 0x40);
    bytes[8] = char((bytes[8] & 0x3f) | 0x80);
    return QUuid::fromRfc4122(bytes).toString();
}
