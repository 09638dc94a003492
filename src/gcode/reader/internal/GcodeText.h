#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// Line reading and number conversion shared by the G-code readers.
namespace GcodeText {

// No G-code or thumbnail line is anywhere near this long; a longer line is skipped without its
// rest being stored, so a file without line ends cannot make a reader hold all of it at once.
constexpr std::size_t kMaxLineLength = std::size_t(1) << 20;

// Coordinates and offsets beyond this (mm or inch, degrees for rotary axes) lie outside every
// machine. The readers refuse them, which keeps sums, turns and distances finite and the
// piece counts of arcs and rotary moves meaningful.
constexpr double kMaxCoordinate = 1.0e6;

// A thumbnail block larger than this is no thumbnail of ours; it is not read into memory.
constexpr std::int64_t kMaxThumbnailBlockBytes = 64 * 1024 * 1024;

// What a line reader reads of its stream at a time, unless told otherwise.
constexpr std::size_t kReadBlockBytes = 64 * 1024;

// Reads a stream line by line (split at "\n"; a "\r" before it stays in the line), in blocks,
// keeping the byte offset of every line. One reader per pass over a stream.
class LineReader
{
public:
    // `blockBytes`: how much of the stream is read at a time.
    explicit LineReader(std::istream &in, std::size_t maxLineLength = kMaxLineLength,
                        std::int64_t startOffset = 0, std::size_t blockBytes = kReadBlockBytes);

    // The next line, valid until the next call; false at the end of the input or on a read
    // error (see failed()).
    bool next(std::string_view &line);
    // The line just returned was longer than the limit: only its first part was returned.
    bool truncated() const { return m_truncated; }
    // Byte offset of the start of the line just returned.
    std::int64_t lineStart() const { return m_lineStart; }
    // Its full length in bytes without the "\n", also when it was truncated.
    std::int64_t lineLength() const { return m_lineLength; }
    // The stream reported an error (not the end of the input).
    bool failed() const { return m_failed; }

private:
    bool fill();

    std::istream &m_in;
    std::size_t m_maxLineLength;
    std::vector<char> m_block;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    std::string m_long;
    std::int64_t m_offset;
    std::int64_t m_lineStart = 0;
    std::int64_t m_lineLength = 0;
    bool m_truncated = false;
    bool m_eof = false;
    bool m_failed = false;
};

// Bytes from the stream's position to its end; -1 when the stream cannot tell (a pipe).
// Leaves the position and a good state as they were.
std::int64_t remainingBytes(std::istream &in);

// Trailing "\r", "\n", blanks, tabs and NUL characters, then leading blanks and tabs.
std::string_view trimLine(std::string_view text);
// Blanks, tabs, "\r" and "\n" at both ends.
std::string_view trimBlanks(std::string_view text);
bool startsWith(std::string_view text, std::string_view prefix);

// A byte: the line pipeline keeps one per line.
enum class Conversion : std::uint8_t
{
    Ok,
    Invalid,
    OutOfRange
};

// The number at the start of `text` after leading blanks, like strtod: sign, digits, point,
// exponent. `used` receives the characters consumed. Infinite and NaN spellings are invalid.
Conversion toDouble(std::string_view text, double &value, std::size_t *used = nullptr);
Conversion toFloat(std::string_view text, float &value);
// A decimal integer after leading blanks, with sign; stops at the first other character.
Conversion toInt(std::string_view text, int &value);

// As the above, throwing GcodeError with the standard conversion messages and the line.
float floatOrThrow(std::string_view text, std::int64_t line);
int intOrThrow(std::string_view text, std::int64_t line);

// The 1-based line of a move as the moves keep it, in 32 bits. Throws GcodeError "program has
// too many lines", with the line, beyond.
std::uint32_t moveLine(std::int64_t line);

// Leading blanks and a sign, then digits up to the first other character; 0 without digits.
// Values beyond the int range saturate.
int lenientInt(std::string_view text);

// A character of a G-code word's number: digits, "+", "-" and ".".
inline bool isNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The value of a G-code letter word: the longest run of digits, "+", "-" and "." right after
// `at`; empty when there is none.
std::string_view numberRun(std::string_view text, std::size_t at);

} // namespace GcodeText
