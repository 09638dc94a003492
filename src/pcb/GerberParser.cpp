#include "GerberParser.h"

#include "internal/ApertureDefinition.h"
#include "PcbFabricationFile.h"
#include "PcbReadError.h"
#include "internal/FinitePositive.h"
#include "internal/TextRuns.h"

#include <platform/ExactDecimal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

using namespace PcbText;

namespace {

// Integers up to this many digits are exact in a double.
constexpr std::size_t kExactDigits = 15;

// The coordinate of count plain digits of value n without building the padded text. The
// integer and the power of ten are both exact, so the one division rounds to the same double
// as reading the decimal text does. False for too many digits or an unusual format.
bool plainCoordinate(std::uint64_t n, std::size_t count, const FabricationLayer &layer,
                     double &value)
{
    // The decimals are checked by the quotient.
    if (count == 0 || count > kExactDigits || layer.totalDigits < 0)
        return false;
    const std::size_t total = static_cast<std::size_t>(layer.totalDigits);
    if (!layer.leadingZerosOmitted && count < total) {
        // Trailing zeros omitted: the missing digits are zeros behind.
        if (total > kExactDigits)
            return false;
        n *= static_cast<std::uint64_t>(ExactDecimal::kPowersOfTen[total - count]);
    }
    return ExactDecimal::quotient(n, layer.decimalDigits, value);
}

// The leading digits of text, at most kExactDigits + 1 of them, as an integer; count is how
// many were taken.
std::uint64_t leadingDigits(std::string_view text, std::size_t &count)
{
    std::uint64_t n = 0;
    std::size_t p = 0;
    for (; p < text.size() && p <= kExactDigits && isDigit(text[p]); ++p)
        n = n * 10 + static_cast<std::uint64_t>(text[p] - '0');
    count = p;
    return n;
}

// False for anything but plain digits (a point, stray signs, too many digits).
bool decodePlainDigits(std::string_view text, const FabricationLayer &layer, double &value)
{
    std::size_t count = 0;
    const std::uint64_t n = leadingDigits(text, count);
    return count == text.size() && plainCoordinate(n, count, layer, value);
}

} // namespace

double decodeGerberCoordinate(std::string_view text, const FabricationLayer &layer)
{
    const double sign = takeSigns(text);
    if (text == "0")
        return 0.0;
    double plain = 0.0;
    if (decodePlainDigits(text, layer, plain))
        return sign * plain;
    std::string padded = padDigits(text, layer.totalDigits, layer.leadingZerosOmitted);
    if (layer.decimalDigits > 0 && padded.find('.') == std::string::npos) {
        const std::size_t decimals = static_cast<std::size_t>(layer.decimalDigits);
        if (padded.size() >= decimals)
            padded.insert(padded.size() - decimals, 1, '.');
        else
            padded = "." + std::string(decimals - padded.size(), '0') + padded;
    }
    return sign * parseDouble(padded);
}

namespace {

// The numeric fields of OF, MI, SF, IR and the like: letters become separators.
std::vector<std::string_view> gerberFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    std::size_t p = 0;
    while (p < text.size()) {
        while (p < text.size() && isLetter(text[p]))
            ++p;
        const std::size_t start = p;
        while (p < text.size() && !isLetter(text[p]))
            ++p;
        if (p > start)
            fields.push_back(text.substr(start, p - start));
    }
    return fields;
}

class GerberStatementParser
{
public:
    // text is the file as it is: white space anywhere is no part of a statement, so each
    // statement is read in place, or from a copy without its spaces when it has any.
    GerberStatementParser(FabricationLayer &layer, std::string_view text)
        : layer_(layer), text_(text)
    {
    }

    // Blocks run between '%'; progress gets 4 before each that holds more than white space.
    void run(const PcbReadProgress &progress)
    {
        const char *p = text_.data();
        const char *const end = p + text_.size();
        while (p < end) {
            const void *percent = std::memchr(p, '%', static_cast<std::size_t>(end - p));
            const char *blockEnd = percent ? static_cast<const char *>(percent) : end;
            block(p, blockEnd, progress);
            // No pointer past the end: the last block has no '%' to step over.
            if (blockEnd == end)
                return;
            p = blockEnd + 1;
        }
    }

private:
    void block(const char *p, const char *end, const PcbReadProgress &progress)
    {
        bool announced = false;
        for (;;) {
            while (p < end && isSpace(*p))
                ++p;
            if (p == end)
                return;
            if (!announced) {
                announced = true;
                if (progress)
                    progress(4);
            }
            // Text after the last terminator (padding, a cut-off statement) is dropped, not
            // the whole block with it.
            const void *found = std::memchr(p, '*', static_cast<std::size_t>(end - p));
            if (!found)
                return;
            const char *const star = static_cast<const char *>(found);
            // Every white space character is at most ' ': one test a character, without a
            // branch, finds the rare statement written across lines.
            bool spaced = false;
            for (const char *c = p; c < star; ++c)
                spaced |= static_cast<unsigned char>(*c) <= ' ';
            const std::string_view raw(p, static_cast<std::size_t>(star - p));
            const std::string_view s = spaced ? withoutSpaces(raw, statement_) : raw;
            if (startsWith(s, "AM")) {
                macro(s, star + 1, end);
                return;
            }
            try {
                statement(s);
            } catch (const std::invalid_argument &) {
                throw PcbNumberError<std::invalid_argument>(lineOf(p),
                                                            PcbNumberContext::shortened(s));
            } catch (const std::out_of_range &) {
                throw PcbNumberError<std::out_of_range>(lineOf(p), PcbNumberContext::shortened(s));
            }
            p = star + 1;
        }
    }

    // A macro takes the rest of its block up to the last terminator, one primitive per
    // statement.
    void macro(std::string_view s, const char *rest, const char *end)
    {
        std::vector<std::string> &body = layer_.macros[std::string(s.substr(2))];
        body.clear();
        const char *last = end;
        while (last > rest && last[-1] != '*')
            --last;
        if (last == rest)
            return;
        std::string text;
        withoutSpaces(std::string_view(rest, static_cast<std::size_t>(last - 1 - rest)), text);
        for (std::string_view line : splitAt(text, '*'))
            body.emplace_back(line);
    }

    // The line of the file (from 1) a statement starting at p is on.
    int lineOf(const char *p) const
    {
        return 1 + static_cast<int>(std::count(text_.data(), p, '\n'));
    }

    void statement(std::string_view s)
    {
        // Most statements are coordinates and codes: no extended statement starts with X, Y
        // or D, and of those starting with G only comments.
        const char first = s.empty() ? '\0' : upperLetter(s[0]);
        if (first == 'X' || first == 'Y' || first == 'D' ||
            (first == 'G' && !startsWith(s, "G04"))) {
            functionCode(s);
            return;
        }
        if (startsWith(s, "G04"))
            return;
        if (startsWith(s, "FS")) {
            formatStatement(s.substr(2));
            return;
        }
        if (startsWith(s, "MO")) {
            if (s == "MOIN")
                layer_.unitScale = 25.4;
            else if (s == "MOMM")
                layer_.unitScale = 1.0;
            return;
        }
        if (startsWith(s, "IR")) {
            const auto f = gerberFields(s.substr(2));
            if (!f.empty() && parseDouble(f[0]) != 0.0)
                layer_.noteUnsupported("image rotation");
            return;
        }
        if (startsWith(s, "IP")) {
            // The image polarity holds for the whole file: the last statement wins.
            if (s == "IPNEG")
                layer_.imageNegative = true;
            else if (s == "IPPOS")
                layer_.imageNegative = false;
            return;
        }
        if (startsWith(s, "OF")) {
            for (std::string_view f : gerberFields(s.substr(2)))
                if (parseDouble(f) != 0.0)
                    layer_.noteUnsupported("image offset");
            return;
        }
        if (startsWith(s, "MI")) {
            for (std::string_view f : gerberFields(s.substr(2)))
                if (parseInt(f) != 0)
                    layer_.noteUnsupported("mirroring");
            return;
        }
        if (startsWith(s, "SF")) {
            for (std::string_view f : gerberFields(s.substr(2)))
                if (parseDouble(f) != 1.0)
                    layer_.noteUnsupported("scaling");
            return;
        }
        if (startsWith(s, "SR")) {
            stepAndRepeat(s.substr(2));
            return;
        }
        if (startsWith(s, "AB")) {
            if (s.size() > 2)
                layer_.noteUnsupported("block aperture");
            return;
        }
        if (startsWith(s, "LM")) {
            if (s != "LMN")
                layer_.noteUnsupported("mirroring");
            return;
        }
        if (startsWith(s, "LR")) {
            const auto f = gerberFields(s.substr(2));
            if (!f.empty() && parseDouble(f[0]) != 0.0)
                layer_.noteUnsupported("rotation");
            return;
        }
        if (startsWith(s, "LS")) {
            const auto f = gerberFields(s.substr(2));
            if (!f.empty() && parseDouble(f[0]) != 1.0)
                layer_.noteUnsupported("scaling");
            return;
        }
        if (startsWith(s, "ADD")) {
            defineAperture(layer_, s);
            return;
        }
        if (startsWith(s, "LP")) {
            if (s.size() >= 3 && (s[2] == 'C' || s[2] == 'D')) {
                layer_.clearPolarity = s[2] == 'C';
                FabricationCommand command;
                command.kind = CommandKind::PolarityChange;
                command.value = layer_.clearPolarity ? 1 : 0;
                layer_.commands.push_back(command);
            }
            // The selected aperture stays: polarity does not change the pen.
            return;
        }
        if (isWordAddress(s))
            functionCode(s);
    }

    // Function-code statements start with a code or coordinate letter; extended statements
    // this reader does not act on (attributes, IN, IJ, LN ...) start otherwise.
    static bool isWordAddress(std::string_view s)
    {
        if (s.empty())
            return false;
        const char c = upperLetter(s[0]);
        if (c == 'G' || c == 'X' || c == 'Y' || c == 'D' || c == 'M' || c == 'N')
            return true;
        return (c == 'I' || c == 'J') && s.size() > 1 &&
               (isDigit(s[1]) || s[1] == '+' || s[1] == '-' || s[1] == '.');
    }

    void stepAndRepeat(std::string_view rest)
    {
        double counts[2] = {1.0, 1.0};
        double steps[2] = {0.0, 0.0};
        while (!rest.empty()) {
            const char letter = upperLetter(rest[0]);
            rest.remove_prefix(1);
            const std::string_view digits = takeDigits(rest);
            if (digits.empty())
                continue;
            if (letter == 'X' || letter == 'Y')
                counts[letter == 'Y'] = parseDouble(digits);
            else if (letter == 'I' || letter == 'J')
                steps[letter == 'J'] = parseDouble(digits);
        }
        FabricationCommand command;
        command.kind = CommandKind::StepRepeat;
        command.x = 1.0;
        command.y = 1.0;
        const bool valid = counts[0] >= 1.0 && counts[1] >= 1.0 && std::isfinite(steps[0]) &&
                           std::isfinite(steps[1]) && std::fabs(steps[0]) < 1e9 &&
                           std::fabs(steps[1]) < 1e9;
        if (valid && std::floor(counts[0]) * std::floor(counts[1]) <= kMaxRepeatCopies) {
            // Copies a zero step lays on one another add nothing to the image (the block
            // drawn over itself leaves what one draw leaves), while every stacked copy costs
            // the merge more than the one before: one copy stands for them.
            command.x = steps[0] == 0.0 ? 1.0 : std::floor(counts[0]);
            command.y = steps[1] == 0.0 ? 1.0 : std::floor(counts[1]);
            command.i = steps[0];
            command.j = steps[1];
        } else {
            layer_.noteUnsupported("step and repeat");
        }
        layer_.commands.push_back(command);
    }

    void quadrant(bool multi)
    {
        FabricationCommand command;
        command.kind = CommandKind::QuadrantMode;
        command.value = multi ? 1 : 0;
        layer_.commands.push_back(command);
    }

    void formatStatement(std::string_view rest)
    {
        // Zero suppression (L, T or D) may be left out, and old writers put sequence and
        // code digit counts (N2, G2, D2, M2) before X: the format is the digit pair after X.
        if (rest.find('X') == std::string_view::npos)
            return;
        bool zeroLetter = false;
        bool absolute = false;
        bool incremental = false;
        std::size_t p = 0;
        for (; p < rest.size() && rest[p] != 'X'; ++p) {
            const char c = rest[p];
            if (c == 'L' || c == 'T' || c == 'D') {
                zeroLetter = true;
                layer_.leadingZerosOmitted = c == 'L';
            } else if (c == 'A') {
                absolute = true;
            } else if (c == 'I') {
                incremental = true;
            }
        }
        if (incremental && !absolute)
            throw PcbReadError("relative coordinate isnot supported");
        if (!zeroLetter) {
            layer_.leadingZerosOmitted = true;
            layer_.note(kNoteFormatWithoutZeroSuppression);
        }
        if (p + 2 >= rest.size() || !isDigit(rest[p + 1]) || !isDigit(rest[p + 2]))
            return;
        layer_.integerDigits = rest[p + 1] - '0';
        layer_.decimalDigits = rest[p + 2] - '0';
        layer_.totalDigits = layer_.integerDigits + layer_.decimalDigits;
    }

    // A word-address statement: G codes, then X, Y, I and J in any order, then a D code.
    // Writers join codes freely ("G75G03X..D01*", "G54D11*") and order coordinates as they
    // like ("Y6200X9000D03*"), so every word is read whatever its place.
    void functionCode(std::string_view s)
    {
        double x = layer_.currentX;
        double y = layer_.currentY;
        double i = 0.0;
        double j = 0.0;
        bool givenX = false;
        bool givenY = false;
        bool movedX = false;
        bool movedY = false;
        int dCode = 0;
        bool selected = false;
        while (!s.empty()) {
            const char letter = upperLetter(s[0]);
            if (letter == 'X' || letter == 'Y' || letter == 'I' || letter == 'J') {
                const double value = coordinate(s);
                if (letter == 'X') {
                    x = value;
                    givenX = true;
                    movedX = x != layer_.currentX;
                } else if (letter == 'Y') {
                    y = value;
                    givenY = true;
                    movedY = y != layer_.currentY;
                } else if (letter == 'I') {
                    i = value;
                } else {
                    j = value;
                }
                continue;
            }
            s.remove_prefix(1);
            const std::string_view digits = takeDigits(s);
            if (letter == 'G') {
                if (!digits.empty())
                    gCode(parseInt(digits));
            } else if (letter == 'D') {
                const int code = parseInt(digits);
                if (code >= 10) {
                    layer_.currentAperture = code - 10;
                    selected = true;
                    if (layer_.apertures.count(layer_.currentAperture) == 0)
                        layer_.noteUnsupported("undefined aperture");
                } else {
                    dCode = code;
                }
            }
            // N (sequence numbers), M (program stops) and anything else carry no geometry.
        }
        // Coordinates without an operation repeat the last one (a move before any): older
        // writers flash rows of pads after one D03 and end a file with a bare "X0Y0*".
        if (dCode == 0 && !selected &&
            (movedX || movedY || (lastOperation_ == 3 && (givenX || givenY))))
            dCode = lastOperation_;
        if (dCode >= 1 && dCode <= 3)
            lastOperation_ = dCode;
        if (dCode == 1 && !inRegion_ && layer_.currentAperture < 0)
            layer_.noteUnsupported("draw without an aperture");
        if (dCode != 0) {
            FabricationCommand command;
            command.kind = CommandKind::Operation;
            command.value = layer_.clearPolarity ? 1 : 0;
            command.x = x;
            command.y = y;
            command.i = i;
            command.j = j;
            command.aperture = layer_.currentAperture;
            command.dCode = dCode;
            command.interpolation = layer_.interpolationMode;
            layer_.commands.push_back(command);
        }
        layer_.currentX = x;
        layer_.currentY = y;
    }

    void gCode(int code)
    {
        switch (code) {
        case 1:
        case 2:
        case 3:
            layer_.interpolationMode = code;
            break;
        case 36:
        case 37: {
            inRegion_ = code == 36;
            FabricationCommand command;
            command.kind = CommandKind::RegionMode;
            command.value = code == 36 ? 1 : 0;
            layer_.commands.push_back(command);
            break;
        }
        case 70:
            layer_.unitScale = 25.4;
            break;
        case 71:
            layer_.unitScale = 1.0;
            break;
        case 74:
        case 75:
            quadrant(code == 75);
            break;
        case 91:
            layer_.noteUnsupported("incremental coordinates");
            break;
        default:
            // G54/G55 (aperture prepare), G90 and the like change nothing here.
            break;
        }
    }

    static char upperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

    // The digits (with sign) right after a code letter; the rest continues after them.
    static std::string_view takeDigits(std::string_view &s)
    {
        std::size_t p = 0;
        while (p < s.size() && isNumberChar(s[p]))
            ++p;
        const std::string_view digits = s.substr(0, p);
        s.remove_prefix(p);
        return digits;
    }

    // The number right after the coordinate letter at the front of s; a letter without a
    // number keeps the modal value.
    double coordinate(std::string_view &s)
    {
        const char letter = upperLetter(s[0]);
        s.remove_prefix(1);
        // Plain digits, nearly every coordinate, are read in the pass that finds their end.
        std::size_t count = 0;
        const std::uint64_t n = leadingDigits(s, count);
        double value = 0.0;
        if ((count == s.size() || !isNumberChar(s[count])) &&
            plainCoordinate(n, count, layer_, value)) {
            s.remove_prefix(count);
        } else {
            const std::string_view digits = takeDigits(s);
            if (digits.empty())
                return letter == 'X' ? layer_.currentX : letter == 'Y' ? layer_.currentY : 0.0;
            value = decodeGerberCoordinate(digits, layer_);
        }
        if (!pcbvalues::withinFileRange(value))
            throw PcbReadError("coordinate out of range");
        return value;
    }

    FabricationLayer &layer_;
    bool inRegion_ = false;
    // The operation code coordinates alone repeat.
    int lastOperation_ = 2;
    std::string_view text_;
    // The last statement that held white space, without it.
    std::string statement_;
};

} // namespace

void parseGerberText(PcbFabricationFile &file, std::string_view text,
                     const PcbReadProgress &progress)
{
    file.layers.emplace_back();
    file.currentLayer = static_cast<std::int32_t>(file.layers.size()) - 1;
    FabricationLayer &layer = file.layers.back();
    // A file that never states its unit is in inches, as the format has always defaulted.
    layer.unitScale = 25.4;

    // Every command ends with its own '*': their count bounds the commands. Capped, since a
    // file of bare terminators makes no commands at all.
    constexpr std::size_t kMaxReservedCommands = 1 << 20;
    layer.commands.reserve(std::min<std::size_t>(
        static_cast<std::size_t>(std::count(text.begin(), text.end(), '*')), kMaxReservedCommands));
    GerberStatementParser(layer, text).run(progress);
}
