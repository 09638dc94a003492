// A console line read into a block of words: comments, text commands, the G and M groups.
#include "../internal/MdiLineParts.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace mdiline {

// Counts the characters after the letter, sign and point included.
constexpr std::size_t kMaxNumberText = 24;

// Upper case, comments and blanks out; false for a comment left open or nested.
bool normalise(const std::string &line, std::string &out)
{
    out.clear();
    bool inComment = false;
    for (const char raw : line) {
        const char c = char(std::toupper(static_cast<unsigned char>(raw)));
        if (inComment) {
            // Comments do not nest. A semicolon in here is plain comment text, because this branch
            // comes before the test for it.
            if (c == '(')
                return false;
            if (c == ')')
                inComment = false;
            continue;
        }
        if (c == '(') {
            inComment = true;
            continue;
        }
        if (c == ')')
            return false;
        if (c == ';')
            break;
        // Only the space is dropped, so "X1 0" reads as X10. A tab stays in and readWords()
        // refuses it as malformed.
        if (c == ' ')
            continue;
        out.push_back(c);
    }
    return !inComment;
}

// Splits text that normalise() has cleaned, so letters must already be upper case. "G1X-2.5" gives
// G with 1 and X with -2.5, each word ending where the next letter starts. On failure the words
// read so far stay in the list, so the caller must look at the result first.
Result readWords(const std::string &text, std::vector<Word> &words)
{
    static const std::string kLetters = "GMXYZAIJKRFSTPLN";
    // Parameters, expressions, O-word subroutines and block deletes.
    const std::size_t programming = text.find_first_of("#[]=*/O%<>");
    // Searched over the whole line before any word is read, so this verdict wins over a malformed
    // word further left.
    if (programming != std::string::npos)
        return fail(Verdict::Programming, std::string(1, text[programming]));
    std::size_t at = 0;
    while (at < text.size()) {
        const char letter = text[at];
        if (letter < 'A' || letter > 'Z')
            return fail(Verdict::Malformed, std::string(1, letter));
        std::size_t end = at + 1;
        if (end < text.size() && (text[end] == '+' || text[end] == '-'))
            ++end;
        std::size_t digits = 0;
        bool point = false;
        while (end < text.size()) {
            const char c = text[end];
            if (std::isdigit(static_cast<unsigned char>(c))) {
                ++digits;
            } else if (c == '.' && !point) {
                point = true;
            } else {
                break;
            }
            ++end;
        }
        const std::string wordText = text.substr(at, end - at);
        // Tested after the number is collected, so that the verdict can show the whole word, such
        // as "E12.5", and not just its letter.
        if (kLetters.find(letter) == std::string::npos)
            return fail(Verdict::UnknownWord, wordText);
        // Catches "X", "X-" and "X." alike.
        if (digits == 0)
            return fail(Verdict::Malformed, wordText);
        if (end - at - 1 > kMaxNumberText)
            return fail(Verdict::NumberOutOfRange, wordText);
        const char *first = text.data() + at + 1;
        if (*first == '+')
            ++first;
        double value = 0;
        const auto parsed = std::from_chars(first, text.data() + end, value);
        if (parsed.ec != std::errc() || parsed.ptr != text.data() + end || !std::isfinite(value)
            || std::abs(value) > kMaxNumber)
            return fail(Verdict::NumberOutOfRange, wordText);
        words.push_back({letter, value, wordText});
        at = end;
    }
    return Result{};
}

// The machine's own text commands (suspend, ls, play ...) start with a word of letters; a
// G-code word has its number right behind its letter.
bool isTextCommand(const std::string &line, std::string &verb, std::string &rest)
{
    // Works on the raw line, because normalise() removes the spaces that separate the verb from
    // the rest.
    const std::size_t begin = line.find_first_not_of(' ');
    if (begin == std::string::npos)
        return false;
    const std::size_t end = std::min(line.find(' ', begin), line.size());
    verb = line.substr(begin, end - begin);
    rest = end < line.size() ? line.substr(end + 1) : std::string();
    // "ls" and "play" qualify; "G1" fails on its digit and "G 1" on its length.
    return verb.size() >= 2 && std::isalpha(static_cast<unsigned char>(verb[0]))
           && std::isalpha(static_cast<unsigned char>(verb[1]));
}

Result parse(const std::string &line, Block &block, bool buffered)
{
    std::string verb, rest;
    if (isTextCommand(line, verb, rest)) {
        std::transform(verb.begin(), verb.end(), verb.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        // The machine queues what follows as a program line.
        if (verb == "buffer" && !buffered)
            return parse(rest, block, true);
        if (!buffered) {
            block.kind = Kind::Text;
            return Result{};
        }
    }
    std::string text;
    if (!normalise(line, text))
        return fail(Verdict::Malformed, "(");
    // A line holding nothing but a comment also ends up here.
    if (text.empty()) {
        block.kind = Kind::Empty;
        return Result{};
    }
    if (text[0] == '$') {
        if (text.rfind("$J=", 0) == 0) {
            block.kind = Kind::Jog;
            return readWords(text.substr(3), block.words);
        }
        if (text == "$H") {
            block.kind = Kind::Home;
            return Result{};
        }
        // The whole text must match, so "$G" is a query while "$130=200" falls through to the
        // refusal below.
        for (const char *query : {"$", "$$", "$#", "$G", "$I", "$N", "$X"}) {
            if (text == query) {
                block.kind = Kind::Query;
                return Result{};
            }
        }
        return fail(Verdict::SettingChange, text.substr(0, std::min<std::size_t>(text.size(), 16)));
    }
    block.kind = Kind::Gcode;
    return readWords(text, block.words);
}

// Codes are kept times ten so that those with a decimal stay whole: 38.2 becomes 382. The
// tolerance absorbs the rounding of the multiplication; 17.25 gives 172.5, which is no code, hence
// -1.
int codeOf(double value)
{
    const double tens = value * 10.0;
    const double rounded = std::round(tens);
    if (value < 0 || std::abs(tens - rounded) > 1e-6)
        return -1;
    return int(rounded);
}

// Expects codeOf() values: 30 is G3 and 300 is G30. The -1 of a bad code reaches the default and
// stays -1, so callers need a single test for both cases.
int groupOf(int g)
{
    switch (g) {
    case 0: case 10: case 20: case 30: case 382: case 383: case 384: case 385: case 800:
        return GMotion;
    case 40: case 100: case 280: case 281: case 300: case 301: case 530: case 920: case 921:
        return GNonModal;
    case 170: case 180: case 190:
        return GPlane;
    case 200: case 210:
        return GUnits;
    case 900: case 910:
        return GDistance;
    case 540: case 550: case 560: case 570: case 580: case 590:
        return GSystem;
    case 431: case 490:
        return GToolLength;
    case 400:
        return GCutterComp;
    case 610:
        return GPath;
    case 940:
        return GFeedMode;
    default:
        return -1;
    }
}

// Same times-ten scale as groupOf(): 30 is M3, 300 is M30.
int mGroupOf(int m)
{
    switch (m) {
    case 0: case 10: case 20: case 300:
        return MStop;
    case 30: case 40: case 50:
        return MSpindle;
    case 70: case 80: case 90:
        return MCoolant;
    case 60:
        return MToolChange;
    default:
        return -1;
    }
}

// k must be 0 to 3, in the axis order of Axes; 4 would give the string's closing null.
char axisLetter(std::size_t k)
{
    return "XYZA"[k];
}

} // namespace mdiline
