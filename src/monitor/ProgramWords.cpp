/*
 * Splits one program line into words, a letter with the number behind it. A shared walk skips
 * blanks and comments and hands each word and each stray character to callbacks, which decide
 * whether it goes on. The strict reader stops at the first thing it can't accept and reports it;
 * the lenient one keeps each word, even without a valid number, and passes over strays.
 */
#include "internal/ProgramWords.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace monitor::programwords {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The word whose letter is at line[i]; i ends behind its number.
Word readWord(const QByteArray &line, int &i)
{
    const int n = line.size();
    Word word;
    word.letter = char(std::toupper(static_cast<unsigned char>(line[i])));
    word.text.push_back(word.letter);
    ++i;
    while (i < n && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    const std::size_t numberAt = word.text.size();
    if (i < n && (line[i] == '+' || line[i] == '-'))
        word.text.push_back(line[i++]);
    while (i < n && (std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == '.'))
        word.text.push_back(line[i++]);

    // Taken only now that text is complete, since push_back may move its buffer.
    const char *first = word.text.data() + numberAt;
    const char *last = word.text.data() + word.text.size();
    const char *digits = first < last && (*first == '+' || *first == '-') ? first + 1 : first;
    // from_chars reads '-' but not '+', and never the locale's decimal mark.
    const char *from = first < last && *first == '+' ? first + 1 : first;
    const auto parsed = std::from_chars(from, last, word.value);
    // A partly read number counts as none: "X1.2.3" parses 1.2 and stops at the second point, so
    // value becomes NaN. The same goes for a bare letter or sign.
    if (from == last || parsed.ec != std::errc() || parsed.ptr != last || !std::isfinite(word.value))
        word.value = std::numeric_limits<double>::quiet_NaN();

    const char *p = digits;
    for (; p < last && *p != '.'; ++p) {
        // Further digits are dropped once ten significant ones are in, which keeps the product
        // from overflowing: 12345678901 ends as 1234567890.
        if (word.whole < 1000000000LL)
            word.whole = word.whole * 10 + (*p - '0');
        word.hasNumber = true;
    }
    // A second point ends the number, as any other character would.
    if (p < last) {
        for (++p; p < last && *p != '.'; ++p) {
            // Set by a nonzero digit only, so 1.50 has a fraction and 1.00 has none.
            word.fraction = word.fraction || *p != '0';
            word.hasNumber = true;
        }
    }
    return word;
}

// Calls word(Word&&) for each word and stray(char, position) for each other character outside
// comments and blanks; stops where either returns false. False when stopped.
template <typename OnWord, typename OnStray>
bool forEachWord(const QByteArray &line, OnWord onWord, OnStray onStray)
{
    const int n = line.size();
    int i = 0;
    while (i < n) {
        const char c = line[i];
        if (c == ';')
            break;
        if (c == '(') {
            // The first ')' ends the comment, without nesting; an unclosed one swallows the rest
            // of the line.
            while (i < n && line[i] != ')')
                ++i;
            ++i;
            continue;
        }
        if (isBlank(c)) {
            ++i;
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            if (!onStray(c))
                return false;
            ++i;
            continue;
        }
        // readWord moves i past at least the letter, so this branch needs no step of its own.
        if (!onWord(readWord(line, i)))
            return false;
    }
    return true;
}

} // namespace

// On failure, words keeps what was read before the bad word or character; on success, bad is left
// untouched.
bool readStrictWords(const QByteArray &line, std::string_view letters, std::vector<Word> &words,
                     std::string &bad)
{
    words.clear();
    return forEachWord(
        line,
        [&](Word &&word) {
            if (std::isnan(word.value) || letters.find(word.letter) == std::string_view::npos) {
                bad = word.text;
                return false;
            }
            words.push_back(std::move(word));
            return true;
        },
        [&](char c) {
            bad = std::string(1, c);
            return false;
        });
}

void readWords(const QByteArray &line, std::vector<Word> &words)
{
    words.clear();
    forEachWord(
        line,
        [&](Word &&word) {
            words.push_back(std::move(word));
            return true;
        },
        [](char) { return true; });
}

} // namespace monitor::programwords
