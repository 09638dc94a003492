#pragma once

#include <QByteArray>

#include <string>
#include <string_view>
#include <vector>

// The words of one program line as the machine reads them: case-insensitive, blanks allowed
// between a letter and its number ("T 3"), comments in parentheses or after ';' skipped.
namespace monitor::programwords {

struct Word
{
    // Upper case.
    char letter = 0;
    // The letter and its number as written ("G028", "X-1.5").
    std::string text;
    // The number; NaN when it is none ("X", "X-", "X1.2.3").
    double value = 0;
    // What a lenient reading takes of it: the integer part (sign dropped, bounded), whether a
    // fraction other than zeros follows (M331.1 is not M331, M3.0 is M3) and whether there
    // is a digit at all.
    long long whole = 0;
    bool fraction = false;
    bool hasNumber = false;
};

// Every word must carry a number and one of `letters`, and nothing but blanks may lie between
// words: false at the first thing that does not, which `bad` gets as written.
bool readStrictWords(const QByteArray &line, std::string_view letters, std::vector<Word> &words,
                     std::string &bad);

// What is no letter is skipped; a letter without a number is a word with none.
void readWords(const QByteArray &line, std::vector<Word> &words);

} // namespace monitor::programwords
