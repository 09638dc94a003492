/*
 * Scans and converts file text held in string views. The take functions hand back a piece and move
 * the caller's view past it, so repeated calls walk along a text without copying, and their pieces
 * stay valid only as long as the text behind them. The number parsers build on std::from_chars and
 * turn its error codes into exceptions, while padding and case changes return strings of their
 * own.
 */
#include "internal/TextRuns.h"

#include "PcbReadError.h"
#include "internal/FinitePositive.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace PcbText {

namespace {

// With no matching character the run is empty and rest is used up too. With isNumberChar, "X-12Y3"
// gives "-12" and leaves "Y3".
template <typename Pred> std::string_view takeRun(std::string_view &rest, Pred pred)
{
    std::size_t start = 0;
    while (start < rest.size() && !pred(rest[start]))
        ++start;
    std::size_t end = start;
    while (end < rest.size() && pred(rest[end]))
        ++end;
    const std::string_view run = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return run;
}

std::string_view numberStart(std::string_view text)
{
    std::size_t p = 0;
    while (p < text.size() && isSpace(text[p]))
        ++p;
    text.remove_prefix(p);
    // from_chars takes no '+'; stod and stoi do.
    if (!text.empty() && text[0] == '+' && !(text.size() > 1 && text[1] == '-'))
        text.remove_prefix(1);
    return text;
}

} // namespace

std::string_view takeLetterRun(std::string_view &rest)
{
    return takeRun(rest, isLetter);
}

std::string_view takeNumberRun(std::string_view &rest)
{
    return takeRun(rest, isNumberChar);
}

std::string_view takeUntilComma(std::string_view &rest)
{
    // The search skips the first character, so a comma there stays in the piece: ",a,b" gives ",a"
    // and leaves "b".
    const std::size_t comma = rest.size() > 1 ? rest.find(',', 1) : std::string_view::npos;
    if (comma == std::string_view::npos) {
        const std::string_view all = rest;
        rest = std::string_view();
        return all;
    }
    const std::string_view before = rest.substr(0, comma);
    rest.remove_prefix(comma + 1);
    return before;
}

double takeSigns(std::string_view &text)
{
    double sign = 1.0;
    // "-+-5" flips the sign twice: the result is 1.0 and text is left as "5".
    while (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        if (text[0] == '-')
            sign = -sign;
        text.remove_prefix(1);
    }
    return sign;
}

std::string padDigits(std::string_view digits, int totalDigits, bool leadingZerosOmitted)
{
    std::string padded(digits);
    // Digits already long enough pass unchanged, never cut. "15" to four digits becomes "0015"
    // with leading zeros omitted, else "1500".
    if (padded.size() < static_cast<std::size_t>(totalDigits)) {
        const std::string zeros(static_cast<std::size_t>(totalDigits) - padded.size(), '0');
        padded = leadingZerosOmitted ? zeros + padded : padded + zeros;
    }
    return padded;
}

double takeCoordinate(std::string_view &rest, const FabricationLayer &layer,
                      double (*decode)(std::string_view, const FabricationLayer &))
{
    // Drops the letter unseen, so rest must not be empty.
    rest.remove_prefix(1);
    const std::string_view run = takeNumberRun(rest);
    if (run.empty())
        return 0.0;
    const double value = decode(run, layer);
    if (!pcbvalues::withinFileRange(value))
        throw PcbReadError("coordinate out of range");
    return value;
}

double parseDouble(std::string_view text)
{
    text = numberStart(text);
    double value = 0.0;
    // Parsing stops at the first character that cannot continue the number, and what follows is
    // ignored: "1.5mm" gives 1.5.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::invalid_argument)
        throw std::invalid_argument("stod");
    if (result.ec == std::errc::result_out_of_range)
        throw std::out_of_range("stod");
    // from_chars reads "inf" and "nan"; every later computation would carry them.
    if (!std::isfinite(value))
        throw std::invalid_argument("stod");
    return value;
}

int parseInt(std::string_view text)
{
    text = numberStart(text);
    int value = 0;
    // Stops at a decimal point, so "12.7" gives 12.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::invalid_argument)
        throw std::invalid_argument("stoi");
    if (result.ec == std::errc::result_out_of_range)
        throw std::out_of_range("stoi");
    return value;
}

std::string_view withoutSpaces(std::string_view text, std::string &out)
{
    // Cleared before text is read, so text must not view out.
    out.clear();
    for (char c : text)
        if (!isSpace(c))
            out.push_back(c);
    return out;
}

std::vector<std::string_view> splitAt(std::string_view text, char separator)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        pieces.push_back(text.substr(
            start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return pieces;
        // At most the text's size, where substr still gives an empty piece: "a,,b," splits into
        // "a", "", "b" and "".
        start = at + 1;
    }
}

std::string upper(std::string_view text)
{
    // Changes ASCII letters only, whatever the locale; other bytes stay as they are.
    std::string out(text);
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view trimmed(std::string_view text)
{
    // Text of white space alone is emptied here, and the second loop then has nothing to do.
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace PcbText
