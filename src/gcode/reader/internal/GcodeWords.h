#pragma once

#include "../GcodeMotionParser.h"
#include "GcodeText.h"

#include <string>
#include <string_view>
#include <vector>

// How the G-code readers see the words of a line, in one place so that they cannot disagree on
// what a line says.
namespace GcodeText {

// The word that stopped a line: as written (letter, then its number text) and why.
struct WordFault
{
    std::string_view word;
    char letter = 0;
    // Invalid: no number after the letter; OutOfRange: beyond a double.
    Conversion conversion = Conversion::Ok;
};

// Splits one line into its words as a controller reads them: comments in parentheses (an
// unclosed one runs to the end) and from ";" out, a "*" checksum and what follows it out,
// letters upper-cased, blanks and tabs outside comments ignored ("X 1 0" is X10), line numbers
// (N) dropped. Other characters are passed over. False at the first word whose number does not
// convert; `fault` names it and `words` is then incomplete. `scratch` is storage the caller
// keeps between lines.
bool splitWords(std::string_view line, std::vector<GcodeWord> &words, WordFault &fault,
                std::string &scratch);

// The skip note of a fault, as the program reader and the scan give it: "invalid stof
// argument (X)" or "stof argument out of range (X)".
std::string faultText(const WordFault &fault);
// The note of a word whose value lies beyond a float: "stof argument out of range (X)".
std::string floatRangeText(char letter);

// Millimetres per program unit after the G20 / G21 words of a line, starting from `scale`.
double unitScaleAfter(const std::vector<GcodeWord> &words, double scale);

// A G or M code in tenths (G92.1 is 921, G1 is 10); -1 for what is no such code (negative,
// beyond the int range or finer than a tenth).
int codeTenths(double value);

// Index 0..8 of the work offsets G54..G59.3 for a G code in tenths; -1 for any other code.
int workOffsetIndex(int tenths);

} // namespace GcodeText
