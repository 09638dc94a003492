/*
 * Reads and rewrites single lines of G-code text and keeps no state between calls. One group of
 * functions extracts what a line does (its target, feed, spindle change, or motion that cannot be
 * followed); the other returns a new string with one thing changed and the rest copied. Axis and
 * feed values pass through coordinateValue, so a malformed number throws instead of giving a
 * partial value. rotaryBlockFeed is the one that works on positions rather than text.
 * hasUntrackedMotion depends on parseLinearMove having been run on the same line first.
 */
#include "internal/CombinationLines.h"

#include <gcode/text/GcodeNumbers.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace fouraxis::detail {

namespace {

// Space and the range from tab to carriage return, compared directly so that neither the locale
// nor a negative char can change the answer.
bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool startsComment(char c)
{
    return c == ';' || c == '(';
}

// The code part of a line: everything before its first comment.
std::string_view codePart(std::string_view line)
{
    const std::size_t at = line.find_first_of(";(");
    return at == std::string_view::npos ? line : line.substr(0, at);
}

// The index is the slot used in LinearTarget::value, AxesSet::axis and the position arrays of
// rotaryBlockFeed, so A must stay 3. Lower-case letters give -1 and are left to
// hasUntrackedMotion.
int axisIndex(char c)
{
    switch (c) {
    case 'X':
        return 0;
    case 'Y':
        return 1;
    case 'Z':
        return 2;
    case 'A':
        return 3;
    default:
        return -1;
    }
}

// The number at the start of text as std::stod reads it, in the classic notation whatever
// the process locale; the count of characters it took.
std::size_t leadingNumber(std::string_view text, double &value)
{
    const char *begin = text.data();
    const char *p = begin;
    const char *end = begin + text.size();
    // std::from_chars skips no blanks and takes no leading plus, so both are consumed by hand
    // here.
    while (p < end && isBlank(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // With one sign already consumed, from_chars would still accept a minus, and "+-5" or "--5"
    // would pass as a number.
    if (p < end && (*p == '+' || *p == '-'))
        throw std::invalid_argument("invalid stod argument");
    const auto result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument)
        throw std::invalid_argument("invalid stod argument");
    if (result.ec == std::errc::result_out_of_range)
        throw std::out_of_range("stod argument out of range");
    if (negative)
        value = -value;
    // Measured from the start of the text, so skipped blanks and the sign count as used;
    // coordinateValue relies on this when it compares with the whole length.
    return static_cast<std::size_t>(result.ptr - begin);
}

// The value of a coordinate word's number, which must be the whole rest of the word.
double coordinateValue(std::string_view word)
{
    const std::string_view rest = word.substr(1);
    double value = 0;
    const std::size_t used = leadingNumber(rest, value);
    // In "X1.5mm" only 3 of the 5 characters after the letter are used, so the word is refused.
    // The finite test is needed because from_chars also reads "inf" and "nan".
    if (used != rest.size() || !std::isfinite(value))
        throw std::runtime_error(std::string(kCombineInvalidCoordinate) + std::string(word));
    return value;
}

// The letters whose numbers normaliseGcodeNumbers may shorten. G, M and T are absent, so command
// and tool numbers stay as written.
bool isAddressLetter(char c)
{
    switch (c) {
    case 'X':
    case 'Y':
    case 'Z':
    case 'A':
    case 'B':
    case 'C':
    case 'I':
    case 'J':
    case 'K':
    case 'R':
    case 'F':
        return true;
    default:
        return false;
    }
}

} // namespace

// Accepts "T12 M6" and "T12M6". What follows the digits and blanks must be exactly "M6", so the
// caller has to trim the line first.
bool isToolChangeLine(std::string_view line)
{
    if (line.empty() || line[0] != 'T')
        return false;
    std::size_t i = 1;
    while (i < line.size() && isDigit(line[i]))
        ++i;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    return line.substr(i) == "M6";
}

// Overwrites only the axes the line names, so the caller passes in the last position and gets the
// complete new one. From (1, 2, 3, 0), "G1 X5 F100" gives (5, 2, 3, 0) with only X marked in set.
// A bad coordinate throws after earlier words were stored, so target should be a copy.
bool parseLinearMove(std::string_view line, LinearTarget &target, AxesSet &set)
{
    if (line.size() < 3 || (line.substr(0, 3) != "G0 " && line.substr(0, 3) != "G1 "))
        return false;
    std::size_t i = 3;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i == line.size() || startsComment(line[i]))
            break;
        std::size_t end = i;
        // Only a blank ends a word. "X1Y2" is therefore one word, which coordinateValue refuses
        // because its number stops before the Y.
        while (end < line.size() && !isBlank(line[end]))
            ++end;
        const std::string_view word = line.substr(i, end - i);
        const int axis = axisIndex(word[0]);
        if (axis >= 0) {
            target.value[axis] = coordinateValue(word);
            set.axis[axis] = true;
        }
        i = end;
    }
    return true;
}

std::string renumberToolRecord(std::string_view line, int toolNumber)
{
    constexpr std::string_view prefix = ";@FNK|TOOL|";
    constexpr std::string_view key = "number=";
    const std::size_t at = line.find(key);
    // The prefix ends with a bar, so ";@FNK|TOOLPATH|" records do not match and come back
    // unchanged.
    if (line.substr(0, prefix.size()) != prefix || at == std::string_view::npos)
        return std::string(line);
    std::size_t end = at + key.size();
    while (end < line.size() && isDigit(line[end]))
        ++end;
    // With tool 12, ";@FNK|TOOL|number=7|x" becomes ";@FNK|TOOL|number=12|x"; the old and new
    // numbers may differ in length.
    std::string out(line.substr(0, at + key.size()));
    out += std::to_string(toolNumber);
    out += line.substr(end);
    return out;
}

std::string shiftRotaryWord(std::string_view line, double shift)
{
    // Without a shift the line is returned untouched, which keeps its angle exactly as it was
    // written.
    if (shift == 0)
        return std::string(line);
    const std::string_view code = codePart(line);
    const std::size_t at = code.find('A');
    if (at == std::string_view::npos)
        return std::string(line);
    std::size_t end = at + 1;
    while (end < code.size() && !isBlank(code[end]))
        ++end;
    const double value = coordinateValue(code.substr(at, end - at));
    std::string out(line.substr(0, at + 1));
    // With a shift of 360, A-10.5 is written as 349.5. The offsets found in code also hold in
    // line, because code is a prefix of it, so the rest of the words and the comment follow
    // unchanged.
    out += gcode::fixedNumber(value + shift, 5);
    out += line.substr(end);
    return out;
}

// Returns false and leaves feed alone when there is no F before the comment; a malformed F word
// throws.
bool feedWord(std::string_view line, double &feed)
{
    const std::string_view code = codePart(line);
    const std::size_t at = code.find('F');
    if (at == std::string_view::npos)
        return false;
    std::size_t end = at + 1;
    while (end < code.size() && !isBlank(code[end]))
        ++end;
    feed = coordinateValue(code.substr(at, end - at));
    return true;
}

std::string withFeedWord(std::string_view line, double feed)
{
    const std::string_view code = codePart(line);
    const std::string word = "F" + gcode::fixedNumber(feed, 5);
    const std::size_t at = code.find('F');
    if (at == std::string_view::npos) {
        // The new word goes after the last code character and before any blanks and comment: "G1
        // X5 (cut)" becomes "G1 X5", the F word, then " (cut)". Appended at the very end it would
        // be part of the comment.
        std::size_t end = code.size();
        while (end > 0 && isBlank(code[end - 1]))
            --end;
        std::string out(line.substr(0, end));
        out += ' ';
        out += word;
        out += line.substr(end);
        return out;
    }
    std::size_t end = at + 1;
    while (end < code.size() && !isBlank(code[end]))
        ++end;
    std::string out(line.substr(0, at));
    out += word;
    out += line.substr(end);
    return out;
}

// Finds how long the block takes if the tip travels its path over the part at feed, then the F
// value that gives the axes that time. For Z 100, a turn of 90 degrees and feed 100, the path is
// about 157.08, the time 1.5708 minutes and the result about 57.3.
double rotaryBlockFeed(const double from[4], const double to[4], double feed)
{
    const double turn = to[3] - from[3];
    if (turn == 0 || !(feed > 0))
        return feed;
    // The tool tip in the part's frame, as the machine interpolates the four axes linearly:
    // A turns the part, so the part sees the tip turned by -A.
    const auto tip = [&](double t, double p[3]) {
        const double x = from[0] + t * (to[0] - from[0]);
        const double y = from[1] + t * (to[1] - from[1]);
        const double z = from[2] + t * (to[2] - from[2]);
        const double a = (from[3] + t * turn) * M_PI / 180.0;
        p[0] = x;
        p[1] = std::cos(a) * y + std::sin(a) * z;
        p[2] = -std::sin(a) * y + std::cos(a) * z;
    };
    // Chords of at most 0.25 degrees stand for the curved path, so 180 degrees takes 720 steps. A
    // turn that is not zero gives at least one step, which keeps the division by steps valid; the
    // cap bounds the work for huge turns.
    const int steps = int(std::min(100000.0, std::ceil(std::abs(turn) / 0.25)));
    double over = 0;
    double last[3];
    tip(0, last);
    for (int i = 1; i <= steps; ++i) {
        double p[3];
        tip(double(i) / steps, p);
        over += std::sqrt((p[0] - last[0]) * (p[0] - last[0]) + (p[1] - last[1]) * (p[1] - last[1]) +
                          (p[2] - last[2]) * (p[2] - last[2]));
        std::copy(p, p + 3, last);
    }
    const double linear = std::sqrt((to[0] - from[0]) * (to[0] - from[0]) +
                                    (to[1] - from[1]) * (to[1] - from[1]) +
                                    (to[2] - from[2]) * (to[2] - from[2]));
    // A tip on the axis does not move over the part: the turn's own feed is left as it is.
    if (!(over > 1e-9))
        return feed;
    const double minutes = over / feed;
    // A block that moves X, Y or Z is timed by its straight length, a pure turn by its degrees.
    const double written = (linear > 0 ? linear : std::abs(turn)) / minutes;
    // Where the machine's axes move farther than the tip moves over the part (the tool rides
    // along with the turning part) the block keeps the stage's feed: the tool is then slower
    // over the part, never faster, and no feed above the stage's is asked of the machine.
    // Five decimals are written: never a feed that reads as zero.
    return std::clamp(written, 1e-5, feed);
}

std::string normaliseGcodeNumbers(std::string_view line)
{
    if (line.empty() || line[0] == ';')
        return std::string(line);
    std::string out;
    out.reserve(line.size());
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (startsComment(c)) {
            out += line.substr(i);
            break;
        }
        out += c;
        ++i;
        // Only the number straight after one of these letters is rewritten; other characters and
        // whole comments are copied through.
        if (!isAddressLetter(c))
            continue;
        const std::size_t start = i;
        std::string number;
        if (i < line.size() && (line[i] == '+' || line[i] == '-'))
            number += line[i++];
        while (i < line.size() && isDigit(line[i]))
            number += line[i++];
        if (i < line.size() && line[i] == '.') {
            number += line[i++];
            while (i < line.size() && isDigit(line[i]))
                number += line[i++];
            // Zeros are dropped only after a decimal point, so X100 stays X100 while X10.500
            // becomes X10.5. The loop stops at the point at the latest, so the string cannot run
            // empty here.
            while (number.back() == '0')
                number.pop_back();
            if (number.back() == '.')
                number.pop_back();
        }
        // A letter with no number after it is left as written.
        if (i == start)
            continue;
        // A number such as ".000" has lost all its characters by now, and "-.0" has only its sign
        // left; the zero keeps the word readable.
        if (number.empty() || number == "+" || number == "-")
            number += '0';
        out += number;
    }
    return out;
}

// Finds motion that would make the caller's tracked position wrong. Axis words are accepted only
// on a line parseLinearMove understood, so a bare "X5" or an arc with X is reported, as are
// lower-case axis words.
bool hasUntrackedMotion(std::string_view line, bool linearMove)
{
    const std::string_view code = codePart(line);
    for (std::size_t i = 0; i + 1 < code.size(); ++i) {
        const char c = code[i];
        const char next = code[i + 1];
        if (!(isDigit(next) || next == '+' || next == '-' || next == '.'))
            continue;
        if (c == 'x' || c == 'y' || c == 'z' || c == 'a')
            return true;
        if (axisIndex(c) >= 0 && !linearMove)
            return true;
        if (c == 'G' || c == 'g') {
            std::size_t end = i + 1;
            while (end < code.size() && (isDigit(code[end]) || code[end] == '.'))
                ++end;
            const std::string_view number = code.substr(i + 1, end - i - 1);
            // Read as a decimal so that G91.1 is not taken for G91, the switch to incremental
            // coordinates; G28 and G30 are the reference returns.
            double value = -1;
            if (!number.empty() &&
                std::from_chars(number.data(), number.data() + number.size(), value).ec ==
                    std::errc())
                if (value == 91 || value == 28 || value == 30)
                    return true;
        }
    }
    return false;
}

// Gives 1 for spindle on, -1 for off and 0 for no change; the last matching word wins, so "M3 M5"
// gives -1. All digits are read together, so M30 is not taken for M3, while M03 is.
int spindleChange(std::string_view line)
{
    const std::string_view code = codePart(line);
    int change = 0;
    for (std::size_t i = 0; i + 1 < code.size(); ++i) {
        if (code[i] != 'M' && code[i] != 'm')
            continue;
        std::size_t end = i + 1;
        while (end < code.size() && isDigit(code[end]))
            ++end;
        if (end == i + 1 || (end < code.size() && code[end] == '.'))
            continue;
        int value = -1;
        std::from_chars(code.data() + i + 1, code.data() + end, value);
        if (value == 3 || value == 4)
            change = 1;
        else if (value == 5)
            change = -1;
    }
    return change;
}

} // namespace fouraxis::detail
