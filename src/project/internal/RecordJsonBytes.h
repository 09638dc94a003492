#pragma once

// The byte work the document's parser and its readers share: escapes and the order of keys.

#include <QtEndian>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace RecordJson {

inline int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Byte order, as the parser checks an object's keys; keys are short, so eight bytes at a
// time in place beat a call out.
inline int compareBytes(const char *a, int aLength, const char *b, int bLength)
{
    const int common = std::min(aLength, bLength);
    int i = 0;
    for (; i + 8 <= common; i += 8) {
        quint64 x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) {
            x = qFromBigEndian(x);
            y = qFromBigEndian(y);
            return x < y ? -1 : 1;
        }
    }
    for (; i < common; ++i) {
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    }
    return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

// A plain key as compared: its length, its first sixteen bytes as two numbers and where
// its bytes are, reached only when all sixteen tie.
struct KeyBytes
{
    std::uint32_t length;
    quint64 prefix;
    quint64 second;
    const char *text;
};

// Byte order of two plain keys, first by their prefixes.
Q_ALWAYS_INLINE int compareKeys(const KeyBytes &a, const KeyBytes &b)
{
    if (a.prefix != b.prefix)
        return a.prefix < b.prefix ? -1 : 1;
    // A key that ends inside a prefix is the start of the other, or equal to it.
    if (a.length <= 8 || b.length <= 8)
        return a.length < b.length ? -1 : (a.length > b.length ? 1 : 0);
    if (a.second != b.second)
        return a.second < b.second ? -1 : 1;
    if (a.length <= 16 || b.length <= 16)
        return a.length < b.length ? -1 : (a.length > b.length ? 1 : 0);
    return compareBytes(a.text + 16, int(a.length - 16), b.text + 16, int(b.length - 16));
}

// Objects of up to this many members are searched key by key, by prefix.
constexpr std::uint32_t kScannedMembers = 48;

} // namespace RecordJson
