/*
 * Splits a stream into lines and turns pieces of those lines into numbers. LineReader reads
 * fixed-size blocks through fill(), and next() hands out views into the block or, for lines that
 * cross blocks or exceed the limit, into a bounded copy. The conversions report a Conversion
 * result and leave the output untouched on failure; the OrThrow forms turn a failure into a
 * GcodeError carrying the line number. Text after a number is not an error, so callers that care
 * must check where it stopped.
 */
#include "GcodeText.h"

#include "../../text/GcodeError.h"
#include "../../internal/GcodeKeys.h"

#include <platform/ExactDecimal.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace GcodeText {

namespace {

// Plain comparisons do not depend on the locale and take negative char values, for which
// std::isspace is undefined.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Leading blanks and a sign, which from_chars does not take; false when what follows cannot
// start a number, so that "inf" and "nan" stay invalid as in G-code.
bool numberStart(std::string_view text, std::size_t &first, bool &negative)
{
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    first = i;
    if (i < text.size() && isDigit(text[i]))
        return true;
    // A point needs a digit right after it: ".5" starts a number, "." and "-." do not.
    return i + 1 < text.size() && text[i] == '.' && isDigit(text[i + 1]);
}

// The plain decimals of G-code ("12.345", ".5", "7."), read without the general conversion as
// their digits over a power of ten, which gives the value from_chars gives. False for anything
// else (an exponent, more digits), left to from_chars.
bool plainDecimal(const char *begin, const char *end, double &value, const char *&stop)
{
    std::uint64_t digits = 0;
    int count = 0;
    int fraction = -1;
    const char *p = begin;
    for (; p != end; ++p) {
        if (isDigit(*p)) {
            // 19 digits cannot overflow 64 bits.
            if (++count > 19)
                return false;
            // The point is dropped from the digits and counted in fraction: "12.345" becomes 12345
            // with fraction 3, so 12345 / 1000.
            digits = digits * 10 + std::uint64_t(*p - '0');
            if (fraction >= 0)
                ++fraction;
        } else if (*p == '.' && fraction < 0) {
            fraction = 0;
        } else {
            // A second point also ends the number: "1.2.3" reads as 1.2 and stops before ".3".
            break;
        }
    }
    // An exponent would change the value already gathered, so such text goes to the general
    // conversion from its start.
    if (count == 0 || (p != end && (*p == 'e' || *p == 'E')) ||
        !ExactDecimal::quotient(digits, fraction > 0 ? fraction : 0, value))
        return false;
    stop = p;
    return true;
}

template <typename T> Conversion convertReal(std::string_view text, T &value, std::size_t *used)
{
    std::size_t first = 0;
    bool negative = false;
    if (!numberStart(text, first, negative))
        return Conversion::Invalid;
    T parsed{};
    // A float skips the short path and is rounded once by from_chars; narrowing a rounded double
    // could round twice.
    if constexpr (std::is_same_v<T, double>) {
        const char *stop = nullptr;
        if (plainDecimal(text.data() + first, text.data() + text.size(), parsed, stop)) {
            value = negative ? -parsed : parsed;
            // Counted from the start of text, so skipped blanks and the sign are included: "
            // -7.5X" gives 5.
            if (used)
                *used = std::size_t(stop - text.data());
            return Conversion::Ok;
        }
    }
    const auto result = std::from_chars(text.data() + first, text.data() + text.size(), parsed,
                                        std::chars_format::general);
    if (result.ec == std::errc::invalid_argument)
        return Conversion::Invalid;
    if (result.ec == std::errc::result_out_of_range)
        return Conversion::OutOfRange;
    value = negative ? -parsed : parsed;
    if (used)
        *used = std::size_t(result.ptr - text.data());
    return Conversion::Ok;
}

} // namespace

LineReader::LineReader(std::istream &in, std::size_t maxLineLength, std::int64_t startOffset,
                       std::size_t blockBytes)
    : m_in(in), m_maxLineLength(maxLineLength), m_block(std::max<std::size_t>(blockBytes, 1)),
      m_offset(startOffset)
{
}

// Overwrites the block, so it may run only when the block is used up, and views into the old block
// end here. False means the end of the stream or a failure, which m_failed tells apart.
bool LineReader::fill()
{
    if (m_eof || m_failed)
        return false;
    m_in.read(m_block.data(), std::streamsize(m_block.size()));
    const std::streamsize got = m_in.gcount();
    if (m_in.bad()) {
        m_failed = true;
        return false;
    }
    // A short read is the last one; marking it here spares the stream another read after its end.
    if (got < std::streamsize(m_block.size()))
        m_eof = true;
    m_pos = 0;
    m_end = std::size_t(got);
    return got > 0;
}

// The view lasts until the next call, which may refill the block or clear m_long. The newline is
// left out but a carriage return stays. A last line without a newline is still returned, while a
// final newline adds no empty line.
bool LineReader::next(std::string_view &line)
{
    m_long.clear();
    m_truncated = false;
    m_lineStart = m_offset;
    m_lineLength = 0;
    bool any = false;
    for (;;) {
        if (m_pos >= m_end && !fill()) {
            // After a stream failure the part of a line gathered so far is dropped rather than
            // returned as if complete.
            if (!any || m_failed)
                return false;
            line = m_long;
            return true;
        }
        any = true;
        const char *begin = m_block.data() + m_pos;
        const std::size_t available = m_end - m_pos;
        const void *found = std::memchr(begin, '\n', available);
        const std::size_t take =
            found ? std::size_t(static_cast<const char *>(found) - begin) : available;
        m_pos += take + (found ? 1 : 0);
        // The offset counts the newline, the line length does not: "G0 X1" and its newline at
        // offset 100 give length 5 and a next start of 106.
        m_offset += std::int64_t(take + (found ? 1 : 0));
        m_lineLength += std::int64_t(take);
        // m_truncated is tested as well because with a limit of 0 the start of a line split over
        // blocks leaves m_long empty.
        if (found && m_long.empty() && !m_truncated && take <= m_maxLineLength) {
            // The common case: the whole line sits in the block.
            line = std::string_view(begin, take);
            return true;
        }
        // m_long never grows past the limit, so this cannot wrap. The rest of an overlong line is
        // still read and counted, which keeps the offsets right and starts the next call on a new
        // line.
        const std::size_t room = m_maxLineLength - m_long.size();
        if (take > room)
            m_truncated = true;
        m_long.append(begin, take < room ? take : room);
        if (found) {
            line = m_long;
            return true;
        }
    }
}

// Strips NUL characters at the end too, unlike trimBlanks(), but at the front takes off only
// spaces and tabs.
std::string_view trimLine(std::string_view text)
{
    std::size_t end = text.size();
    while (end > 0) {
        const char c = text[end - 1];
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t' && c != '\0')
            break;
        --end;
    }
    std::size_t begin = 0;
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    return text.substr(begin, end - begin);
}

std::string_view trimBlanks(std::string_view text)
{
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' ||
                       text[end - 1] == '\n'))
        --end;
    std::size_t begin = 0;
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t' || text[begin] == '\r' ||
                           text[begin] == '\n'))
        ++begin;
    return text.substr(begin, end - begin);
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

Conversion toDouble(std::string_view text, double &value, std::size_t *used)
{
    return convertReal(text, value, used);
}

// Gives no stop position, so "1.5mm" reads as 1.5 without a sign of the rest.
Conversion toFloat(std::string_view text, float &value)
{
    return convertReal(text, value, nullptr);
}

Conversion toInt(std::string_view text, int &value)
{
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    // from_chars takes a minus but no plus. The plus is skipped only before a digit, so "+-5"
    // stays invalid.
    if (i < text.size() && text[i] == '+' && i + 1 < text.size() && isDigit(text[i + 1]))
        ++i;
    int parsed = 0;
    // Stops at the first character that is not a digit: "12.7" gives 12.
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), parsed);
    if (result.ec == std::errc::invalid_argument)
        return Conversion::Invalid;
    if (result.ec == std::errc::result_out_of_range)
        return Conversion::OutOfRange;
    value = parsed;
    return Conversion::Ok;
}

float floatOrThrow(std::string_view text, std::int64_t line)
{
    float value = 0;
    switch (toFloat(text, value)) {
    case Conversion::Ok:
        return value;
    case Conversion::Invalid:
        throw GcodeError(std::string(GcodeKeys::kInvalidFloat), line);
    case Conversion::OutOfRange:
        break;
    }
    throw GcodeError(std::string(GcodeKeys::kFloatOutOfRange), line);
}

int intOrThrow(std::string_view text, std::int64_t line)
{
    int value = 0;
    switch (toInt(text, value)) {
    case Conversion::Ok:
        return value;
    case Conversion::Invalid:
        throw GcodeError(std::string(GcodeKeys::kInvalidInt), line);
    case Conversion::OutOfRange:
        break;
    }
    throw GcodeError(std::string(GcodeKeys::kIntOutOfRange), line);
}

// Narrows a line number to 32 bits and throws where a plain cast would wrap, turning 4294967296
// into 0.
std::uint32_t moveLine(std::int64_t line)
{
    if (line < 0 || line > std::int64_t(UINT32_MAX))
        throw GcodeError(std::string(GcodeKeys::kTooManyLines), line);
    return std::uint32_t(line);
}

// Cannot fail: text without leading digits gives 0, "12-End" gives 12, and values beyond int stop
// at its limits.
int lenientInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so value cannot overflow long long however long the digits
        // run. For -2147483648 this already returns INT_MIN, the exact value.
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return int(negative ? -value : value);
}

// Measures by seeking to the end and back; -1 when the stream is not good or cannot tell its
// position.
std::int64_t remainingBytes(std::istream &in)
{
    if (!in.good())
        return -1;
    const std::istream::pos_type at = in.tellg();
    if (at == std::istream::pos_type(-1))
        return -1;
    std::int64_t bytes = -1;
    if (in.seekg(0, std::ios::end)) {
        const std::istream::pos_type end = in.tellg();
        if (end != std::istream::pos_type(-1))
            bytes = std::int64_t(end - at);
    }
    // A failed seek leaves the fail bit set, and seekg does nothing on such a stream, so the flags
    // are cleared before going back. The stream was good on entry, so no earlier error is lost.
    in.clear();
    in.seekg(at);
    return bytes;
}

// Collects characters without checking their order, so "1-2.3.4" comes back whole and "1e5" gives
// "1". `at` may equal the size, for an empty view; beyond it substr throws std::out_of_range.
std::string_view numberRun(std::string_view text, std::size_t at)
{
    std::size_t end = at;
    while (end < text.size() &&
           (isDigit(text[end]) || text[end] == '+' || text[end] == '-' || text[end] == '.'))
        ++end;
    return text.substr(at, end - at);
}

} // namespace GcodeText
