#pragma once

// Hand-written scanners of the fabrication readers. No regular expressions: std::regex
// recurses per character and overflows the stack on long runs of file text.

#include <string>
#include <string_view>
#include <vector>

struct FabricationLayer;

namespace PcbText {

// Inline: the readers test every character of a file with these.
// The white space the readers remove: space, tab, line feed, vertical tab, form feed, CR.
inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A character of a number as the files write it: digits, signs and the point.
inline bool isNumberChar(char c)
{
    return isDigit(c) || c == '+' || c == '-' || c == '.';
}

// The first run of letters; everything before it is dropped, rest continues after it.
std::string_view takeLetterRun(std::string_view &rest);
// The first run of digits, '+', '-' or '.'; everything before it is dropped.
std::string_view takeNumberRun(std::string_view &rest);
// The text before the first ',' from the second character on (all of it when none); rest
// continues after that comma.
std::string_view takeUntilComma(std::string_view &rest);

// Leading white space, then the longest number prefix, as std::stod and std::stoi read it
// but independent of the locale, and no infinity or NaN: no fabrication file writes them.
// Throw std::invalid_argument without a number and std::out_of_range when it does not fit.
double parseDouble(std::string_view text);
int parseInt(std::string_view text);

inline bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Strips the leading '+' and '-' of a coordinate and gives -1.0 for an odd number of '-',
// else 1.0. A loop, not recursion: a run of thousands of signs must not exhaust the stack.
double takeSigns(std::string_view &text);
// Digits filled with zeros up to totalDigits: in front when leading zeros are omitted,
// else behind.
std::string padDigits(std::string_view digits, int totalDigits, bool leadingZerosOmitted);
// The coordinate after the letter at the front of rest, by decode; 0 without a number run.
// Throws PcbReadError beyond pcbvalues::kLargestFileValue.
double takeCoordinate(std::string_view &rest, const FabricationLayer &layer,
                      double (*decode)(std::string_view, const FabricationLayer &));

// The text without its white space, written into out (which keeps its room for the next
// call); the result views out.
std::string_view withoutSpaces(std::string_view text, std::string &out);

// The pieces of text between the separators (empty ones included; no separator: the text).
std::vector<std::string_view> splitAt(std::string_view text, char separator);

std::string upper(std::string_view text);
std::string lower(std::string_view text);
std::string_view trimmed(std::string_view text);

} // namespace PcbText
