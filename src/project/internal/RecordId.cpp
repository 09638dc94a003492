/*
 * Draws 128 random bits from a generator kept per thread, sets the UUID marker bits and formats
 * the text in a fixed buffer.
 */
#include "RecordId.h"

#include <QRandomGenerator>

#include <array>
#include <cstdint>

QString newRecordId()
{
    thread_local QRandomGenerator generator = QRandomGenerator::securelySeeded();
    std::array<quint32, 4> words;
    generator.fillRange(words.data(), words.size());
    std::array<unsigned char, 16> bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(words[i / 4] >> (8 * (i % 4)));
    // Version 4, RFC 4122 variant.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    // Keeps the low six bits: 0xff becomes 0xbf, so this byte's first digit is 8, 9, a or b.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    // Written as QUuid::toString() writes it, without building a QUuid and its text apart.
    static const char kHex[] = "0123456789abcdef";
    // 32 digits, 4 hyphens and 2 braces; there is no terminator, so the length is passed below.
    std::array<char, 38> text;
    std::size_t at = 0;
    text[at++] = '{';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text[at++] = '-';
        text[at++] = kHex[bytes[i] >> 4];
        text[at++] = kHex[bytes[i] & 0xf];
    }
    text[at++] = '}';
    return QString::fromLatin1(text.data(), int(text.size()));
}
