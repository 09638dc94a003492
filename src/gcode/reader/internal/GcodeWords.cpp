/*
 * Turns the text of one G-code line into letter and value pairs, and answers questions about those
 * pairs. splitWords does the scanning and either fills the word list or stops at a fault, which
 * faultText turns into a note. The remaining functions work on words already split: codeTenths
 * makes a code an integer, and workOffsetIndex takes that integer. Nothing is kept between calls
 * except the caller's buffers.
 */
#include "GcodeWords.h"

#include "../../internal/GcodeKeys.h"

#include <climits>
#include <cmath>

namespace GcodeText {

namespace {

bool isUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool isLower(char c)
{
    return c >= 'a' && c <= 'z';
}

// "\r" counts as a blank because LineReader leaves it at the end of a line.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

} // namespace

bool splitWords(std::string_view line, std::vector<GcodeWord> &words, WordFault &fault,
                std::string &scratch)
{
    words.clear();
    const std::size_t n = line.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = line[i];
        if (c == ';' || c == '*')
            break;
        if (c == '(') {
            const std::size_t close = line.find(')', i + 1);
            if (close == std::string_view::npos)
                break;
            i = close + 1;
            continue;
        }
        if (!isUpper(c) && !isLower(c)) {
            ++i;
            continue;
        }
        const char letter = isLower(c) ? char(c - 'a' + 'A') : c;
        const std::size_t wordStart = i++;
        // The number runs over number characters and the blanks between them.
        std::size_t first = i;
        while (first < n && isBlank(line[first]))
            ++first;
        // `end` moves only past number characters, so blanks after the last digit stay out of the
        // number.
        std::size_t end = first;
        bool blanks = false;
        bool blankSinceEnd = false;
        for (std::size_t k = first; k < n; ++k) {
            if (isNumberChar(line[k])) {
                blanks = blanks || blankSinceEnd;
                blankSinceEnd = false;
                end = k + 1;
            } else if (isBlank(line[k])) {
                blankSinceEnd = true;
            } else {
                break;
            }
        }
        i = end > first ? end : first;
        std::string_view number = line.substr(first, end - first);
        // Copy only when blanks split the digits; otherwise `number` stays a view into `line`.
        if (blanks) {
            scratch.clear();
            for (const char d : number)
                if (!isBlank(d))
                    scratch.push_back(d);
            number = scratch;
        }
        // Dropped before conversion, so a malformed line number is no fault.
        if (letter == 'N')
            continue;
        double value = 0;
        const Conversion conversion =
            number.empty() ? Conversion::Invalid : toDouble(number, value);
        if (conversion != Conversion::Ok) {
            // Must view `line`, not `scratch`: LinePipeline::fill subtracts line.data() from it to
            // get an offset.
            fault.word = line.substr(wordStart, (end > first ? end : wordStart + 1) - wordStart);
            fault.letter = letter;
            fault.conversion = conversion;
            return false;
        }
        words.push_back(GcodeWord{letter, value});
    }
    return true;
}

std::string faultText(const WordFault &fault)
{
    if (fault.conversion != Conversion::Invalid)
        return floatRangeText(fault.letter);
    return std::string(GcodeKeys::kInvalidFloat) + " (" + fault.letter + ")";
}

std::string floatRangeText(char letter)
{
    return std::string(GcodeKeys::kFloatOutOfRange) + " (" + letter + ")";
}

// The last match wins: "G20 G21" gives 1.0.
double unitScaleAfter(const std::vector<GcodeWord> &words, double scale)
{
    for (const GcodeWord &word : words) {
        if (word.letter != 'G')
            continue;
        if (word.value == 20)
            scale = 25.4;
        else if (word.value == 21)
            scale = 1.0;
    }
    return scale;
}

int codeTenths(double value)
{
    // The negated test also rejects NaN; the upper bound keeps the tenfold value within int.
    if (!(value >= 0) || value > double(INT_MAX / 10))
        return -1;
    const double tenths = value * 10;
    const double rounded = std::round(tenths);
    // Tolerates binary rounding in values like 92.1, while 1.25 gives 12.5 and is refused.
    if (std::fabs(tenths - rounded) > 1e-6)
        return -1;
    return int(rounded);
}

int workOffsetIndex(int tenths)
{
    if (tenths >= 540 && tenths <= 590 && tenths % 10 == 0)
        return (tenths - 540) / 10;
    // G59.1 is 591, giving 6, right after G59 at 5.
    if (tenths >= 591 && tenths <= 593)
        return 5 + tenths - 590;
    return -1;
}

} // namespace GcodeText
