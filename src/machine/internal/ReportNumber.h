#pragma once

#include <QChar>
#include <QtGlobal>

#include <optional>

// Numbers in machine texts: the leading number of an item, read the way the C
// library reads a double but always in the C locale, and checked conversions
// to integers, since every value comes from outside.
namespace Machine::Internal {

// White space as the C locale's isspace() sees it.
inline bool isCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool isCSpace(QChar c)
{
    const ushort u = c.unicode();
    return u < 0x80 && isCSpace(static_cast<char>(u));
}

struct ScannedNumber
{
    enum Status
    {
        Ok,
        NoNumber,
        OutOfRange
    };
    Status status = NoNumber;
    double value = 0.0;
    // First character after the number (meaningful for Ok and OutOfRange).
    const char *end = nullptr;
};

// Leading white space, an optional sign, then a decimal or hexadecimal
// floating-point number, "inf", "infinity" or "nan"; the longest such prefix.
ScannedNumber scanLeadingDouble(const char *begin, const char *end);

// Truncation toward zero; empty when the value is not finite or does not fit.
std::optional<qint32> truncToInt32(double value);
std::optional<qint64> truncToInt64(double value);

// The low 8 or 32 bits of a truncated value, as the machine's own code keeps them.
std::optional<quint8> lowByteOfTrunc(double value);
std::optional<qint32> low32OfTrunc64(double value);

} // namespace Machine::Internal
