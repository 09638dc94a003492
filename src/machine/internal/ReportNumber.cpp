/*
 * Reads a number from the front of a character range and narrows doubles to integers without an
 * undefined cast. The scan reports a status and where it stopped, so a caller can go on behind the
 * number. The narrowing functions build on truncToInt32 and truncToInt64, which refuse what
 * doesn't fit; the low-bits forms then mask the checked integer, and an empty optional passes
 * straight through.
 */
#include "internal/ReportNumber.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace Machine::Internal {

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

ScannedNumber scanLeadingDouble(const char *begin, const char *end)
{
    ScannedNumber result;
    const char *p = begin;
    while (p != end && isCSpace(*p))
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // from_chars takes its own '-', which would let "+-1" or "--1" through.
    if (p == end || *p == '+' || *p == '-')
        return result;

    double value = 0.0;
    // Starts as a failure, so a prefix without digits, which skips the hexadecimal read, still has
    // a defined state.
    std::from_chars_result read{p, std::errc::invalid_argument};
    const bool hexPrefix = end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    if (hexPrefix) {
        // from_chars takes hexadecimal digits without their "0x", so the prefix is stepped over
        // here. "0x.8" reads as 0.5; "0x." falls back to 0 with the end at the x.
        const char *digits = p + 2;
        const bool hasDigits =
            digits != end &&
            (isHexDigit(*digits) || (*digits == '.' && digits + 1 != end && isHexDigit(digits[1])));
        if (hasDigits)
            read = std::from_chars(digits, end, value, std::chars_format::hex);
        if (!hasDigits || read.ec == std::errc::invalid_argument) {
            // "0x" without hexadecimal digits reads as the 0 in front of the x.
            value = 0.0;
            read = {p + 1, std::errc()};
        }
    } else {
        read = std::from_chars(p, end, value, std::chars_format::general);
    }

    if (read.ec == std::errc::invalid_argument)
        return result;
    // Set before the range check, so a number too large or too small for a double can still be
    // skipped; its value stays 0.
    result.end = read.ptr;
    if (read.ec == std::errc::result_out_of_range) {
        result.status = ScannedNumber::OutOfRange;
        return result;
    }
    result.status = ScannedNumber::Ok;
    result.value = negative ? -value : value;
    return result;
}

std::optional<qint32> truncToInt32(double value)
{
    // NaN compares false with both limits below and would reach the cast, which is undefined for
    // it.
    if (!std::isfinite(value))
        return std::nullopt;
    // Truncating before comparing lets 2147483647.9 through as 2147483647, while 2147483648.0 is
    // refused.
    const double t = std::trunc(value);
    if (t < -2147483648.0 || t > 2147483647.0)
        return std::nullopt;
    return static_cast<qint32>(t);
}

std::optional<qint64> truncToInt64(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double t = std::trunc(value);
    // 2^63 itself is not representable; -2^63 is.
    if (t < -9223372036854775808.0 || t >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(t);
}

std::optional<quint8> lowByteOfTrunc(double value)
{
    const std::optional<qint32> t = truncToInt32(value);
    if (!t)
        return std::nullopt;
    // Going through quint32 wraps negatives modulo 2^32: -1 becomes 0xFFFFFFFF and gives 255, and
    // 300 gives 44.
    return static_cast<quint8>(static_cast<quint32>(*t) & 0xFFu);
}

std::optional<qint32> low32OfTrunc64(double value)
{
    const std::optional<qint64> t = truncToInt64(value);
    if (!t)
        return std::nullopt;
    // 4294967295.0 leaves 0xFFFFFFFF, which is above 0x7FFFFFFF, so 2^32 is subtracted and the
    // result is -1; 4294967301.0 gives 5.
    const quint32 low = static_cast<quint32>(static_cast<quint64>(*t) & 0xFFFFFFFFu);
    // Two's complement reinterpretation without relying on implementation-defined casts.
    return low <= 0x7FFFFFFFu ? static_cast<qint32>(low)
                              : static_cast<qint32>(static_cast<qint64>(low) - 0x100000000LL);
}

} // namespace Machine::Internal
