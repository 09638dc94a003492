/*
 * Recognises Excellon drill files and reads one into a new layer of holes, moves and cuts.
 * readExcellonFile cuts out the M48 marks and white space, then feeds the text line by line to
 * ExcellonLineReader. Header lines set units, number format and tools; body lines select tools and
 * append commands. Units, format, position and current tool live on the layer, the route state in
 * the reader. Lines must arrive in file order, because a coordinate is decoded with the format in
 * force when it is read.
 */
#include "ExcellonReader.h"

#include "PcbFabricationFile.h"
#include "PcbReadError.h"
#include "internal/FinitePositive.h"
#include "internal/TextRuns.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace PcbText;

namespace {

bool isHeaderFiller(char c)
{
    return isSpace(c) || c == '%';
}

// Where the match of a header "M48" at position p starts: the first line start within the
// white space and '%' before it, or npos when no line start lies there.
std::size_t headerMatchStart(std::string_view text, std::size_t p)
{
    // Walks back over the filler, line feeds included. In "abc\n%\nM48" it stops after "abc" and
    // the result is 4, the start of the '%' line. In "T1 M48" there is no line feed in the filler,
    // so that M48 is no header.
    std::size_t s = p;
    while (s > 0 && isHeaderFiller(text[s - 1]))
        --s;
    if (s == 0)
        return 0;
    const std::size_t newline = text.substr(s, p - s).find('\n');
    if (newline == std::string_view::npos)
        return std::string_view::npos;
    return s + newline + 1;
}

} // namespace

// Returns the position of the M itself, not of the filler before it. An M48 in the middle of a
// line is passed over and the search goes on.
std::size_t findExcellonHeader(std::string_view text)
{
    std::size_t p = text.find("M48");
    while (p != std::string_view::npos) {
        if (headerMatchStart(text, p) != std::string_view::npos)
            return p;
        p = text.find("M48", p + 1);
    }
    return std::string_view::npos;
}

// The result is in the file's own units; unitScale is not applied here.
double decodeExcellonCoordinate(std::string_view text, const FabricationLayer &layer)
{
    const double sign = takeSigns(text);
    if (text == "0")
        return 0.0;
    std::string padded = padDigits(text, layer.totalDigits, layer.leadingZerosOmitted);
    // A written decimal point overrides the layer's format. Without integer digits there is no
    // place to put a point, so the digits are read as they stand.
    if (layer.integerDigits == 0 || padded.find('.') != std::string::npos)
        return sign * parseDouble(padded);
    const std::size_t digits = static_cast<std::size_t>(layer.integerDigits);
    // With two integer digits the padded "015000" becomes "01.5000", which is 1.5.
    if (padded.size() > digits)
        padded.insert(digits, 1, '.');
    return sign * parseDouble(padded);
}

namespace {

// True for "T1C0.8" and also with other codes in between, as in "T1F200C0.8"; false for "T1",
// which merely selects a tool.
bool isToolWithSize(std::string_view line)
{
    if (line.size() < 2 || line[0] != 'T' || !isDigit(line[1]))
        return false;
    std::string_view rest = line.substr(1);
    takeNumberRun(rest);
    const std::size_t c = rest.find('C');
    return c != std::string_view::npos && c + 1 < rest.size() &&
           (isDigit(rest[c + 1]) || rest[c + 1] == '.');
}

bool isCoordinateLine(std::string_view line)
{
    return line.size() > 1 && (line[0] == 'X' || line[0] == 'Y') &&
           (isDigit(line[1]) || line[1] == '-' || line[1] == '+' || line[1] == '.');
}

// Characters of Excellon statements: upper-case codes, numbers and the punctuation of unit
// and format lines. Prose, reports and Gerber ('*') fall outside.
bool isStatementChar(char c)
{
    return (c >= 'A' && c <= 'Z') || isDigit(c) || c == '.' || c == ',' || c == '+' || c == '-' ||
           c == '=' || c == ':' || c == '%' || c == '/' || isSpace(c);
}

// Calls f with each line of text and its 1-based number, without its line feed.
template <typename F> void forEachLine(std::string_view text, F f)
{
    std::size_t start = 0;
    int number = 1;
    // The <= lets the text after the last line feed count as a line even when empty, so empty text
    // calls f once. f returns false to stop early.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (!f(text.substr(start, end - start), number))
            return;
        start = end + 1;
        ++number;
    }
}

} // namespace

// The first line that is neither blank, nor just '%', nor a ';' comment decides: "%\n;note\nM48"
// is accepted. Later lines are not looked at.
bool startsWithExcellonHeader(std::string_view text)
{
    bool found = false;
    std::string compact;
    forEachLine(text, [&found, &compact](std::string_view line, int) {
        std::string_view statement = withoutSpaces(line, compact);
        while (!statement.empty() && statement[0] == '%')
            statement.remove_prefix(1);
        if (statement.empty() || statement[0] == ';')
            return true;
        found = statement.size() >= 3 && (statement[0] == 'M' || statement[0] == 'm') &&
                statement.substr(1, 2) == "48";
        return false;
    });
    return found;
}

HeaderlessDrillBody headerlessDrillBody(std::string_view text)
{
    constexpr std::size_t kHeadBytes = 65536;
    // Judges by the first 64 KiB only, which bounds the work on large files. The last line may be
    // cut off there.
    text = text.substr(0, kHeadBytes);
    bool statements = true;
    bool sizedTool = false;
    bool tool = false;
    bool hit = false;
    std::string room;
    forEachLine(text, [&](std::string_view line, int) {
        const std::string_view compact = withoutSpaces(line, room);
        if (compact.empty() || compact[0] == ';')
            return true;
        // One foreign character outside a ';' comment rules the text out, whatever tools or
        // positions were seen before it.
        for (char c : compact) {
            if (!isStatementChar(c)) {
                statements = false;
                return false;
            }
        }
        sizedTool = sizedTool || isToolWithSize(compact);
        tool = tool || (compact.size() > 1 && compact[0] == 'T' && isDigit(compact[1]));
        hit = hit || isCoordinateLine(compact);
        return true;
    });
    // Statement characters alone prove little, so at least one tool line and one coordinate line
    // are required as well.
    if (!statements || !hit || !tool)
        return HeaderlessDrillBody::None;
    return sizedTool ? HeaderlessDrillBody::WithToolSizes : HeaderlessDrillBody::WithoutToolSizes;
}

bool looksLikeHeaderlessExcellon(std::string_view text)
{
    return headerlessDrillBody(text) == HeaderlessDrillBody::WithToolSizes;
}

namespace {

class ExcellonLineReader
{
public:
    ExcellonLineReader(FabricationLayer &layer, bool headerless)
        : layer_(layer), headerless_(headerless)
    {
        // Without a header there is nothing to end it, so reading starts directly in the body.
        layer_.excellonBodyStarted = headerless;
    }

    void line(std::string_view line, int number)
    {
        // The number parsers know neither line nor context. Their two exception types are turned
        // into one error carrying both, whose last argument tells whether the number was out of
        // range.
        try {
            if (layer_.excellonBodyStarted)
                body(line);
            else
                header(line);
        } catch (const std::invalid_argument &) {
            throw ExcellonNumberError(number, PcbNumberContext::shortened(line), false);
        } catch (const std::out_of_range &) {
            throw ExcellonNumberError(number, PcbNumberContext::shortened(line), true);
        }
    }

    // Units and format of a file without header, before its first line: inches 2.4 with
    // leading zeros omitted, the format's own defaults, unless a tool size rules inches out.
    void setHeaderlessDefaults(bool millimetres)
    {
        // unitsGiven_ stays false here, so the caller can tell these assumed units from units the
        // file states.
        setUnits(millimetres ? 1.0 : 25.4, true, millimetres ? 3 : 2);
    }

    bool unitsGiven() const { return unitsGiven_; }

private:
    // scale is millimetres per file unit. Digits stated by the file survive a later unit line,
    // while scale and zero mode still change. Otherwise metric gets 3+3 digits and inches 2+4.
    void setUnits(double scale, bool leadingOmitted, int integerDigits)
    {
        layer_.unitScale = scale;
        layer_.leadingZerosOmitted = leadingOmitted;
        if (!formatGiven_) {
            layer_.integerDigits = integerDigits;
            layer_.decimalDigits = scale == 1.0 ? 3 : 4;
            layer_.totalDigits = layer_.integerDigits + layer_.decimalDigits;
        }
    }

    // "T1C0.8" becomes a circle of 0.8 file units stored under the tool number itself, without the
    // offset of 10 that Gerber codes get. A line without 'C' throws InvalidDrillError.
    void defineTool(std::string_view line, bool replace)
    {
        std::string_view rest = line;
        const int tool = parseInt(takeNumberRun(rest));
        const std::size_t c = rest.find('C');
        if (c == std::string_view::npos)
            throw InvalidDrillError();
        rest.remove_prefix(c + 1);
        const double diameter = parseDouble(takeNumberRun(rest));
        if (!pcbvalues::withinFileRange(diameter))
            throw std::out_of_range("tool diameter");
        // The limit applies to new tool numbers; a tool already in the table can be defined again
        // when it is full.
        if (tool < 0 ||
            (layer_.apertures.count(tool) == 0 && layer_.apertures.size() >= kMaxDrillTools)) {
            layer_.noteUnsupported("tool number out of range");
            return;
        }
        // With replace false the first definition wins, so a size repeated in the body does not
        // override the header's.
        if (!replace && layer_.apertures.count(tool) != 0)
            return;
        Aperture aperture;
        aperture.name = "C";
        aperture.params = {diameter};
        layer_.apertures[tool] = aperture;
    }

    // The unit and format lines of a header; false for any other line.
    bool unitsLine(std::string_view line)
    {
        // The ",LZ" forms must be tested before the plain "METRIC" and "INCH", whose prefix tests
        // would match them too and set the opposite zero mode.
        if (startsWith(line, "METRIC,LZ")) {
            setUnits(1.0, false, 3);
            if (line.size() > 10) {
                // Skips the ten characters of "METRIC,LZ,". From "000.000" the point at index 3
                // gives three integer and three decimal digits, which replace the defaults set
                // just above.
                const std::string_view digits = line.substr(10);
                const std::size_t dot = digits.find('.');
                if (dot != std::string_view::npos) {
                    const int integer = static_cast<int>(dot);
                    const int decimal = static_cast<int>(digits.size() - dot - 1);
                    if (integer > 0 && decimal > 0 && integer < 10 && decimal < 10) {
                        layer_.integerDigits = integer;
                        layer_.decimalDigits = decimal;
                        layer_.totalDigits = integer + decimal;
                        formatGiven_ = true;
                    }
                }
            }
            return true;
        }
        // "METRIC" alone means the default zero mode, leading zeros suppressed, as
        // METRIC,TZ does; reading its digits as whole millimetres would scale the board.
        if (startsWith(line, "METRIC") || line == "M71") {
            setUnits(1.0, true, 3);
            return true;
        }
        if (startsWith(line, "INCH,LZ")) {
            setUnits(25.4, false, 2);
            return true;
        }
        if (startsWith(line, "INCH") || line == "M72") {
            setUnits(25.4, true, 2);
            return true;
        }
        if (startsWith(line, ";FILE_FORMAT=")) {
            // The digits stand at the end, so the last seven characters are enough:
            // ";FILE_FORMAT=2:4" leaves "MAT=2:4", giving 2 and 4. Units and zero mode are not
            // touched by this line.
            std::string_view rest = line.size() > 7 ? line.substr(line.size() - 7) : line;
            const std::string_view integer = takeNumberRun(rest);
            const std::string_view decimal = takeNumberRun(rest);
            if (!integer.empty() && !decimal.empty()) {
                const int i = parseInt(integer);
                const int d = parseInt(decimal);
                if (i >= 0 && d >= 0 && i < 10 && d < 10) {
                    formatGiven_ = true;
                    layer_.integerDigits = i;
                    layer_.decimalDigits = d;
                    layer_.totalDigits = i + d;
                }
            }
            return true;
        }
        return false;
    }

    void header(std::string_view line)
    {
        // A tool is T and its number; other T lines (TYPE=PLATED) are comments of some writers.
        if (line.size() > 1 && line[0] == 'T' && isDigit(line[1])) {
            defineTool(line, true);
            return;
        }
        if (unitsLine(line))
            return;
        // M95 ends a header as well as "%": writers use either.
        if (line == "%" || line == "M95")
            layer_.excellonBodyStarted = true;
    }

    // Uses the digits and zero mode of the moment; commands already stored are not decoded again
    // when a later line changes them.
    double coordinate(std::string_view &rest)
    {
        return takeCoordinate(rest, layer_, decodeExcellonCoordinate);
    }

    // Does not move the layer's current position, so callers update currentX and currentY
    // themselves. dCode 1 cuts to the point, 2 moves there and 3 drills a hole.
    void append(double x, double y, int dCode)
    {
        FabricationCommand command;
        command.kind = CommandKind::Operation;
        command.x = x;
        command.y = y;
        command.aperture = layer_.currentAperture;
        command.dCode = dCode;
        command.interpolation = layer_.interpolationMode;
        layer_.commands.push_back(command);
    }

    // Plunge and retract of a route: between M15 and M16 (or M17) the tool cuts.
    bool routeCode(std::string_view code)
    {
        if (code == "M15") {
            routing_ = true;
            toolDown_ = true;
            return true;
        }
        // Retracting ends the route as well, so a bare position after it is a hole again until M15
        // or G00 to G03 starts the next one.
        if (code == "M16" || code == "M17") {
            routing_ = false;
            toolDown_ = false;
            return true;
        }
        return false;
    }

    void body(std::string_view line)
    {
        if (line.empty())
            return;
        if (line[0] == 'T') {
            if (line.size() > 1 && isDigit(line[1])) {
                // A body may define its tools where it selects them (T1C0.8); one without
                // header has no other place for them.
                if (line.find('C') != std::string_view::npos &&
                    (headerless_ || isToolWithSize(line)))
                    defineTool(line, headerless_);
                layer_.currentAperture = parseInt(line.substr(1));
            }
            return;
        }
        if (routeCode(line))
            return;
        // Unit codes may follow the header too.
        if (line == "M71" || line == "M72") {
            setUnits(line == "M71" ? 1.0 : 25.4, true, line == "M71" ? 3 : 2);
            unitsGiven_ = true;
            return;
        }
        if (headerless_ && line[0] != 'X' && line[0] != 'Y' && unitsLine(line)) {
            // The ';' line states a digit format, not units, so it must not count as units given.
            unitsGiven_ = unitsGiven_ || line[0] != ';';
            return;
        }
        if (line[0] == 'R') {
            std::string_view rest = line.substr(1);
            const std::string_view countText = takeNumberRun(rest);
            if (countText.empty())
                return;
            const int count = parseInt(countText);
            double dx = 0.0;
            double dy = 0.0;
            if (!rest.empty() && rest[0] == 'X')
                dx = coordinate(rest);
            if (!rest.empty() && rest[0] == 'Y')
                dy = coordinate(rest);
            // The limit covers all repeats of the file together. repeatHits_ grows by accepted
            // counts alone and so never exceeds the limit, which keeps the unsigned subtraction
            // from wrapping. A refused repeat leaves the position unmoved.
            if (count < 0 || static_cast<std::size_t>(count) > kMaxRepeatHits - repeatHits_) {
                layer_.noteUnsupported("repeat count over the limit");
                return;
            }
            repeatHits_ += static_cast<std::size_t>(count);
            // Each step starts from the previous hit: from X = 1, "R3X0.5" drills at 1.5, 2.0 and
            // 2.5, and the last one becomes the current position.
            for (int k = 0; k < count; ++k) {
                layer_.currentX += dx;
                layer_.currentY += dy;
                append(layer_.currentX, layer_.currentY, 3);
            }
            return;
        }
        std::string_view rest = line;
        // A position alone drills a hole, except on a route: there it moves the tool, cutting
        // while the tool is down.
        int dCode = routing_ ? (toolDown_ && !arcMode_ ? 1 : 2) : 3;
        if (rest[0] == 'G') {
            const char kind = rest.size() > 2 ? rest[2] : '\0';
            dCode = kind == '1' ? 1 : 2;
            if (rest[1] == '0' && kind >= '0' && kind <= '3') {
                routing_ = true;
                // Arcs are not reproduced. While this is set, bare positions are stored as moves,
                // so the tool's position stays right but no straight cut replaces the arc.
                arcMode_ = kind == '2' || kind == '3';
                if (arcMode_)
                    layer_.noteUnsupported("routed arc");
            } else if (rest[1] == '0' && kind == '5') {
                // Drill mode: positions are holes again.
                routing_ = false;
                toolDown_ = false;
            }
            rest.remove_prefix(std::min<std::size_t>(3, rest.size()));
        }
        // An axis that is not given keeps its last value: after X1Y2, "Y5" means (1, 5).
        double x = layer_.currentX;
        double y = layer_.currentY;
        bool any = false;
        if (!rest.empty() && rest[0] == 'X') {
            x = coordinate(rest);
            any = true;
        }
        if (!rest.empty() && rest[0] == 'Y') {
            y = coordinate(rest);
            any = true;
        }
        // A line without a position, such as "G05", has done its work by changing the mode.
        if (!any)
            return;
        rest = trimmed(rest);
        if (!rest.empty() && rest[0] == 'M') {
            // X..Y..M16: the position, then the plunge or retract.
            append(x, y, dCode);
            layer_.currentX = x;
            layer_.currentY = y;
            // Must come after the append, since the position belongs to the state before the
            // plunge or retract.
            routeCode(rest);
            return;
        }
        if (!rest.empty()) {
            // X..Y..G85X..Y..: a slot from the first point to the second.
            if (takeNumberRun(rest).empty() || rest.empty())
                return;
            const double ex = coordinate(rest);
            if (rest.empty())
                return;
            const double ey = coordinate(rest);
            // Stored as a move and a cut whatever the route state, and only once both end
            // coordinates are there. "X1.0Y1.0G85X2.0Y1.0" moves to (1, 1), cuts to (2, 1) and
            // leaves the position at the second point.
            append(x, y, 2);
            append(ex, ey, 1);
            layer_.currentX = ex;
            layer_.currentY = ey;
            return;
        }
        append(x, y, dCode);
        layer_.currentX = x;
        layer_.currentY = y;
    }

    FabricationLayer &layer_;
    const bool headerless_;
    bool formatGiven_ = false;
    bool unitsGiven_ = false;
    bool routing_ = false;
    bool toolDown_ = false;
    bool arcMode_ = false;
    std::size_t repeatHits_ = 0;
};

// Whether every tool size of a file without header is too large for inches: a drill over a
// quarter inch is rare, a board without any hole under 0.25 mm is not.
bool toolSizesAreMillimetres(std::string_view compact)
{
    constexpr double kLargestInchDrill = 0.25;
    bool anyOver = false;
    forEachLine(compact, [&anyOver](std::string_view line, int) {
        if (!isToolWithSize(line))
            return true;
        std::string_view rest = line.substr(1);
        takeNumberRun(rest);
        rest.remove_prefix(rest.find('C') + 1);
        const std::string_view run = takeNumberRun(rest);
        try {
            // A single size over the limit settles it and ends the search: 0.1 followed by 0.8
            // means millimetres, while 0.02 and 0.125 leave inches.
            anyOver = parseDouble(run) > kLargestInchDrill;
        } catch (const std::exception &) {
            // The reader reports it with its line.
        }
        return !anyOver;
    });
    return anyOver;
}

} // namespace

bool readExcellonFile(PcbFabricationFile &file, std::string_view text, ExcellonReadInfo *info)
{
    const bool headerless = findExcellonHeader(text) == std::string_view::npos;
    // Drop the header's M48 with the white space and '%' before it on its line(s), keeping
    // their line feeds so that messages give the lines of the file.
    std::string prepared;
    prepared.reserve(text.size());
    std::size_t copied = 0;
    std::size_t p = text.find("M48");
    while (p != std::string_view::npos) {
        const std::size_t start = headerMatchStart(text, p);
        // start >= copied keeps a match from reaching back into text that has already been copied
        // or dropped.
        if (start != std::string_view::npos && start >= copied) {
            prepared.append(text.substr(copied, start - copied));
            prepared.append(static_cast<std::size_t>(
                                std::count(text.begin() + static_cast<std::ptrdiff_t>(start),
                                           text.begin() + static_cast<std::ptrdiff_t>(p), '\n')),
                            '\n');
            copied = p + 3;
        }
        p = text.find("M48", p + 3);
    }
    prepared.append(text.substr(copied));

    // The reader compares whole lines such as "M71", so inner blanks and carriage returns must be
    // gone: "T1 C0.8\r" becomes "T1C0.8". Line feeds stay for the numbering.
    std::string compact;
    compact.reserve(prepared.size());
    for (char c : prepared)
        if (c == '\n' || !isSpace(c))
            compact.push_back(c);

    file.layers.emplace_back();
    file.currentLayer = static_cast<std::int32_t>(file.layers.size()) - 1;
    // The reader holds a reference to the layer just added; adding another layer while it reads
    // could move that one.
    ExcellonLineReader reader(file.layers.back(), headerless);
    // The units must be guessed from the whole text beforehand, because the first coordinate may
    // come before any unit line.
    const bool millimetres = headerless && toolSizesAreMillimetres(compact);
    if (headerless)
        reader.setHeaderlessDefaults(millimetres);
    forEachLine(compact, [&reader](std::string_view line, int number) {
        reader.line(line, number);
        return true;
    });
    // info may be null. unitsFromToolSizes is set only if millimetres were inferred and no unit
    // line turned up while reading, which is why this is filled in last.
    if (info) {
        info->headerMissing = headerless;
        info->unitsGiven = headerless && reader.unitsGiven();
        info->unitsFromToolSizes = headerless && millimetres && !reader.unitsGiven();
    }
    return true;
}
