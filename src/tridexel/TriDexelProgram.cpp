/*
 * Turns program text into a list of straight moves, a cutter table, a stock box and a display
 * transform. Each line's records are read before its words, so a record already applies to the
 * moves of its own line. Both work on one ParseState, which carries tool, laser state, source
 * cursor and position from line to line. The closing step runs once after the last line, since
 * fitting the stock box needs all moves and cutters. Arcs and rotary feeds are split into short
 * pieces, and stored positions are already turned by the rotary angle. Input that cannot be used
 * throws TriDexelError.
 */
#include "TriDexelProgram.h"

#include "TriDexelError.h"
#include "TriDexelGeometry.h"
#include "internal/Messages.h"
#include "internal/Numbers.h"

#include <gcode/header/GcodeHeader.h>
#include <gcode/reader/CNC.h>
#include <gcode/reader/GcodeMotionParser.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace tridexel {

namespace {

// Moves one simulation keeps: every move costs about 150 bytes, the grids come on top.
constexpr std::size_t kMaxMoves = 8'000'000;

// The decimal reader of words and record fields: leading blanks and a sign allowed, at least
// one character consumed, anything after the number ignored. Locale-independent, so a
// program reads the same under every user locale.
std::optional<double> readNumber(std::string_view text, std::size_t *used = nullptr)
{
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    const std::size_t start = at;
    if (at < text.size() && text[at] == '+')
        ++at;
    // from_chars takes no "+", and "+-5" is no number.
    if (at > start && at < text.size() && text[at] == '-')
        return std::nullopt;
    double value = 0;
    // from_chars also reads "inf" and "nan", so the callers test the result with isfinite. A
    // number too large for a double is an error here and counts as none.
    const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (ec != std::errc())
        return std::nullopt;
    // Counted from the start of text, blanks and sign included, so a caller can step over the
    // number: " +5.2abc" gives 5.2 and used = 5.
    if (used)
        *used = std::size_t(end - text.data());
    return value;
}

// Nearest integer with halves away from zero, for T, G and tool numbers.
int wordInteger(double value)
{
    // 2.5 gives 3 and -2.5 gives -3. The range is tested before the cast because casting a double
    // outside int's range is undefined; written as a negation, the test refuses NaN as well.
    const double r = std::round(value);
    if (!(r >= double(INT_MIN) && r <= double(INT_MAX)))
        throw TriDexelError(msg::kWordRange);
    return int(r);
}

// One parsed record. number() gives nothing for a field that is absent, unreadable or not finite,
// so a caller's value_or default covers all three.
struct Record
{
    GcodeHeaderRecord fields;

    std::optional<double> number(std::string_view key) const
    {
        const std::string *v = fields.field(key);
        if (!v)
            return std::nullopt;
        const auto n = readNumber(*v);
        if (!n || !std::isfinite(*n))
            return std::nullopt;
        return n;
    }
    const std::string *text(std::string_view key) const { return fields.field(key); }
};

// The record `name` anywhere in the line, split by the header reader.
std::optional<Record> findRecord(std::string_view line, std::string_view name)
{
    std::string marker = "@FNK|";
    marker += name;
    const std::size_t at = line.find(marker);
    if (at == std::string_view::npos)
        return std::nullopt;
    // The header reader is handed the record as a comment line of its own, whatever stood before
    // it on the line.
    std::string text = ";";
    text += line.substr(at);
    Record record;
    // The search above also matches longer names that begin the same way, as STOCK does in
    // STOCKPILE, so the parsed name must be equal. Only the marker's first place in the line is
    // tried.
    if (!parseGcodeHeaderRecord(text, record.fields) || record.fields.name != name)
        return std::nullopt;
    return record;
}

std::string lowered(std::string text)
{
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

// The part of a source line that the following moves stand for: begin and end are fractions of it
// with 0 <= begin <= end <= 1, and pace is above 0. It holds until the next SOURCE record replaces
// it.
struct SourceCursor
{
    std::uint64_t line = 0;
    double begin = 0;
    double end = 1;
    double pace = 1;
};

constexpr int kLaserTool = gcode::kLaserToolNumber;

// All that one parse carries between lines. options is held by reference and must outlive the
// state; program is moved out only after finish().
struct ParseState
{
    TriDexelProgram program;
    const TriDexelLoadOptions &options;
    // The position, modes and offsets; its own points are not kept.
    GcodeMotionParser motion;
    std::vector<GcodeWord> lineWords;
    int tool = 0;
    // Rotary angle after the last line that got as far as adding moves, in degrees.
    double angle = 0;
    // Set by the options or by the first line that turns or stands at an angle; nothing clears it
    // again. It decides how finish() fits and places the stock.
    bool rotary = false;
    std::optional<SourceCursor> cursor;
    std::optional<TriDexelBox> explicitBounds;
    bool hasTransform = false;
    std::optional<Vec3> origin;
    std::optional<Vec3> stockSize;
    // M321 to M322: the laser is the tool, burning while M3 holds; the tool before it.
    bool laserMode = false;
    bool laserOn = false;
    bool usesLaser = false;
    int toolBeforeLaser = 0;

    explicit ParseState(const TriDexelLoadOptions &o) : options(o)
    {
        program.cylinderStock = o.cylinderStock;
        rotary = o.rotaryProgram;
    }

    void readRecords(std::string_view line);
    void readTool(const Record &r);
    void readStock(const Record &r);
    void readWords(std::string_view line, std::uint64_t lineNumber);
    void finish();
};

void ParseState::readRecords(std::string_view line)
{
    // Cheap way out for the lines without a record, before six separate searches are made.
    if (line.find("@FNK|") == std::string_view::npos)
        return;
    if (const auto r = findRecord(line, "SOURCE")) {
        const double sourceLine = r->number("line").value_or(0);
        const double begin = r->number("begin").value_or(0);
        const double end = r->number("end").value_or(1);
        const double pace = r->number("pace").value_or(1);
        // A missing line number reads as 0 and is refused. The upper bound is 2^64, the first
        // value that no longer fits the cast to uint64 below.
        if (!(sourceLine >= 1 && sourceLine < 18446744073709551616.0 && begin >= 0 &&
              begin <= end && end <= 1 && pace > 0))
            throw TriDexelError(msg::kSourceCursor);
        cursor = SourceCursor{std::uint64_t(sourceLine), begin, end, pace};
    }
    if (const auto r = findRecord(line, "TRIDEXEL_STOCK")) {
        const auto minX = r->number("minx"), maxX = r->number("maxx");
        const auto minY = r->number("miny"), maxY = r->number("maxy");
        const auto minZ = r->number("minz"), maxZ = r->number("maxz");
        // All six bounds must be there, each maximum above its minimum. Unlike an incomplete
        // transform, an incomplete box is an error.
        if (!minX || !maxX || !minY || !maxY || !minZ || !maxZ || !(*maxX > *minX) ||
            !(*maxY > *minY) || !(*maxZ > *minZ))
            throw TriDexelError(msg::kExplicitBounds);
        explicitBounds = TriDexelBox{{*minX, *minY, *minZ}, {*maxX, *maxY, *maxZ}};
    }
    if (const auto r = findRecord(line, "TRIDEXEL_TRANSFORM")) {
        // Field mIJ goes to element 4 * I + J, so m30, m31 and m32 fill elements 12 to 14, the
        // translation finish() also writes. The matrix is gathered in a local and taken only when
        // all 16 fields are read; otherwise the earlier transform stays.
        std::array<double, 16> m{};
        bool all = true;
        for (int i = 0; i < 4 && all; ++i) {
            for (int j = 0; j < 4 && all; ++j) {
                const std::string key = {'m', char('0' + i), char('0' + j)};
                const auto v = r->number(key);
                if (!v)
                    all = false;
                else
                    m[std::size_t(4 * i + j)] = *v;
            }
        }
        if (all) {
            program.displayTransform = m;
            hasTransform = true;
        }
    }
    if (const auto r = findRecord(line, "ORIGIN"))
        origin = Vec3{r->number("x").value_or(0), r->number("y").value_or(0),
                      r->number("z").value_or(0)};
    if (const auto r = findRecord(line, "STOCK"))
        readStock(*r);
    if (const auto r = findRecord(line, "TOOL"))
        readTool(*r);
}

// Sets the stock's size and kind. A cylinder lies along X, so its size is length, diameter,
// diameter. Without a usable size a cuboid record leaves the earlier size as it was, while a
// cylinder one throws.
void ParseState::readStock(const Record &r)
{
    const auto length = r.number("length");
    const auto width = r.number("width");
    const auto height = r.number("height");
    if (length && width && height && *length > 0 && *width > 0 && *height > 0)
        stockSize = Vec3{*length, *width, *height};
    // An id other than these two leaves the kind as the options or an earlier record set it.
    if (const std::string *id = r.text("id")) {
        const std::string kind = lowered(trimmed(*id));
        if (kind == "cylinder")
            program.cylinderStock = true;
        else if (kind == "cuboid")
            program.cylinderStock = false;
    }
    if (!program.cylinderStock)
        return;
    // The diameter field comes first, then the smaller of the positive width and height: width 40
    // and height 50 give 40, and with length 100 the size is 100, 40, 40.
    double d = r.number("diameter").value_or(0);
    if (d <= 0) {
        if (width && *width > 0)
            d = *width;
        if (height && *height > 0)
            d = d <= 0 ? *height : std::min(*height, d);
    }
    if (!length || !(*length > 0) || !(d > 0))
        throw TriDexelError(msg::kCylinderStock);
    stockSize = Vec3{*length, d, d};
}

void ParseState::readTool(const Record &r)
{
    // Missing fields take the default cutter's values. finish() alone changes that default, so one
    // TOOL record never inherits from another.
    TriDexelCutterParams c = program.defaultCutter;
    c.taperFromCorner = false;
    if (const auto v = r.number("diameter"))
        c.radius = *v / 2;
    if (const auto v = r.number("flutelength"))
        c.fluteLength = *v;
    c.holderRadius = r.number("handlediameter").value_or(0) / 2;
    c.shoulderLength = r.number("shoulderlength").value_or(c.fluteLength);
    // Half angle in degrees: halfAngle if positive, else half of the full angle.
    double h = r.number("halfAngle").value_or(0);
    if (h <= 0)
        h = r.number("angle").value_or(0) / 2;
    if (const std::string *t = r.text("type")) {
        const std::string type = lowered(*t);
        c.cuts = type != "laser";
        // An engraving or v-bit type without an angle is not made a taper and ends up flat or
        // ball, like other untapered types. The kinds are 0 ball, 1 flat, 2 tapered ball and 3
        // tapered flat, as cutterShapeOf reads them.
        const bool v = (type == "engraving" || type == "v-bit") && h > 0;
        const bool ball = type.find("ball") != std::string::npos;
        if (type.find("taper") != std::string::npos || v)
            c.kind = ball ? 2 : 3;
        else
            c.kind = ball ? 0 : 1;
    }
    if (c.kind == 2 || c.kind == 3) {
        const double t = r.number("tipdiameter").value_or(0);
        // Without a tip diameter the tip starts as wide as the cutter; the ball kind below may
        // replace that with the corner radius.
        c.tipRadius = t > 0 ? t / 2 : c.radius;
        c.taperHalfAngle = h;
        const double corner = r.number("cornerradius").value_or(0);
        if (c.kind == 2) {
            if (t <= 0 && corner > 1e-6)
                c.tipRadius = std::min(c.radius, corner);
            // No angle was given, so it is derived from a ball of the corner radius m that widens
            // to the full radius over the rest of the flute. Radius 3, corner 1 and flute length
            // 21 give atan(2 / 20), about 5.7 degrees. A flute no longer than the ball leaves no
            // room for a taper, hence 0 instead of a division by zero.
            if (h == 0 && corner > 1e-6) {
                const double m = std::min(c.radius, corner);
                c.taperFromCorner = true;
                c.tipRadius = m;
                c.taperHalfAngle = c.fluteLength - m > 0
                                       ? std::atan((c.radius - m) / (c.fluteLength - m)) * 180 / kPi
                                       : 0;
            }
        }
        validateToolShape(cutterShapeOf(c));
    }
    // A record without a number is tool 0, and a later record of the same number replaces the
    // earlier one. One without a positive radius and flute length is dropped, so the earlier
    // cutter stays.
    const int number = wordInteger(r.number("number").value_or(0));
    if (c.radius > 0 && c.fluteLength > 0)
        program.cutters[number] = c;
}

// Takes one line in a fixed order: tool and laser state, checks of the codes, the motion parser,
// then the moves, and last their source line and share of it.
void ParseState::readWords(std::string_view line, std::uint64_t lineNumber)
{
    const auto words = tokenizeGcodeWords(stripGcodeComments(line));
    if (words.empty())
        return;
    // Done before the M words, whatever their order on the line: with "M321 T5" tool 5 is selected
    // first and then kept as the one to return to.
    if (const auto t = lastWordValue(words, 'T')) {
        tool = wordInteger(*t);
        laserMode = false;
        laserOn = false;
    }
    bool beamOn = false;
    bool beamOff = false;
    for (const auto &[letter, value] : words) {
        if (letter != 'M')
            continue;
        const int m = wordInteger(value);
        if (m == 321) {
            // A second M321 must not overwrite the saved tool with the laser itself, or M322 could
            // not go back to it.
            if (!laserMode)
                toolBeforeLaser = tool;
            tool = kLaserTool;
            laserMode = true;
            laserOn = false;
            usesLaser = true;
        } else if (m == 322) {
            if (tool == kLaserTool)
                tool = toolBeforeLaser;
            laserMode = false;
            laserOn = false;
        }
        beamOn = beamOn || m == 3;
        beamOff = beamOff || m == 5;
    }
    // Applied after the loop, so M321 and M3 on one line start burning in either order. M5 wins
    // over M3 on the same line, and outside laser mode neither has an effect here.
    if (laserMode && (beamOn || beamOff))
        laserOn = !beamOff;
    bool any = false;
    for (const auto &[letter, value] : words) {
        // The motion parser takes codes as integers: out of range, they are refused here (a
        // T or M before the line's last one too).
        if (letter == 'G' || letter == 'L' || letter == 'T' || letter == 'M') {
            const int code = wordInteger(value);
            // Arcs are built around a centre in X and Y only, so the other two planes are refused.
            if (letter == 'G' && (code == 18 || code == 19))
                throw TriDexelError(msg::kArcPlane);
        }
        // Poses turn about X alone, from the A word; there is nothing to carry B or C.
        if (letter == 'B' || letter == 'C')
            throw TriDexelError(msg::kAxes);
        any = any || letter == 'X' || letter == 'Y' || letter == 'Z' || letter == 'A';
    }
    // Modes, units, offsets, drilling cycles and homing as a controller takes them.
    lineWords.clear();
    for (const auto &[letter, value] : words)
        lineWords.push_back(GcodeWord{letter, value});
    // Copied before the words are executed, because motion.current is read again below as the
    // line's end.
    const GcodeAxes start = motion.current;
    motion.executeWords(lineWords);
    const int mode = motion.motionMode;
    const bool arc = (mode == 2 || mode == 3) && any;
    const double arcI = motion.arcOffsetI, arcJ = motion.arcOffsetJ;
    const GcodeAxes arcEnd = motion.target;
    const std::vector<GcodeLineMove> &lineMoves = motion.lineMoves();
    motion.finishMotion();
    const Vec3 next{motion.current.x, motion.current.y, motion.current.z};
    const double nextAngle = motion.current.a;
    // Lines that only change modes or tools end here. One with an axis word but no motion goes on,
    // since a source cursor may still need a move for it.
    if (!any && lineMoves.empty())
        return;
    for (double v : {next[0], next[1], next[2], nextAngle})
        if (!std::isfinite(v))
            throw TriDexelError(msg::kWordRange);
    // Standing at an angle counts as much as turning to it: from then on the stock must be fitted
    // around the X axis.
    if (std::fabs(nextAngle) > 1e-9 || std::fabs(nextAngle - angle) > 1e-9)
        rotary = true;
    std::vector<TriDexelMove> &moves = program.moves;
    const std::size_t first = moves.size();
    // The laser runs on the stock's top: it runs a little into it throughout, so each burn
    // (on, at a power: S is not modal, none is full power) leaves a mark of even depth, and
    // every other of its moves only travels.
    const auto power = lastWordValue(words, 'S');
    const bool laserTravels = laserMode && (!laserOn || (power && !(*power > 0)));
    const double sink = laserMode ? gcode::kLaserMarkDepth : 0.0;
    // Lowers only the points handed to the moves. The parser's own position is untouched, so the
    // depth does not add up from line to line.
    auto at = [sink](const GcodeAxes &p) { return Vec3{p.x, p.y, p.z - sink}; };
    if (arc && !laserTravels) {
        if (!lastWordValue(words, 'I') || !lastWordValue(words, 'J'))
            throw TriDexelError(msg::kArcOffsets);
        appendTriDexelArcMoves(moves, mode == 2, at(start), start.a, at(arcEnd), arcEnd.a, arcI,
                               arcJ, tool);
    } else {
        // One line may give several moves, each starting where the one before ended. An arc the
        // laser only travels along comes this way too and is stored as rapids.
        GcodeAxes from = start;
        for (const GcodeLineMove &m : lineMoves) {
            const bool rapid = !m.feed || laserTravels;
            appendTriDexelLinearMove(moves, rapid ? 1 : 0, at(from), from.a, at(m.to), m.to.a,
                                     tool);
            from = m.to;
        }
    }
    // A line with a source cursor that went nowhere gets one move of no length, so its part of the
    // source still has a move. As a rapid it does not count in the stock fit of finish().
    if (cursor && moves.size() == first) {
        const auto [p, q] = rotaryPose(next, nextAngle);
        TriDexelMove m;
        m.kind = 1;
        m.startPosition = m.endPosition = p;
        m.startRotation = m.endRotation = q;
        m.toolNumber = tool;
        moves.push_back(m);
    }
    const std::size_t k = moves.size() - first;
    for (std::size_t i = 1; i <= k; ++i) {
        TriDexelMove &m = moves[first + i - 1];
        // The line's span is divided evenly by count, not by length. With begin 0.2, end 0.6, pace
        // 2 and four moves, the fractions are 0.3, 0.4, 0.5 and 0.6, each with pace 0.5. Without
        // moves the loop does not run, so k = 0 is never divided by.
        const double share = double(i) / double(k);
        if (cursor) {
            m.sourceLine = cursor->line;
            m.lineFraction = cursor->begin + (cursor->end - cursor->begin) * share;
            m.pace = cursor->pace / double(k);
        } else {
            m.sourceLine = lineNumber;
            m.lineFraction = share;
        }
    }
    if (moves.size() > kMaxMoves)
        throw TriDexelError(msg::kTooManyMoves);
    angle = nextAngle;
}

// Completes the program once all lines are read. The stock box comes from the first source that
// applies: explicit bounds, a cylinder's size, a cuboid's size when nothing is rotary, or else the
// cutting moves.
void ParseState::finish()
{
    TriDexelProgram &p = program;
    // A program without moves is accepted only when its stock is known without them.
    if (p.moves.empty() && !explicitBounds && !(p.cylinderStock && stockSize))
        throw TriDexelError(msg::kNoMovement);
    // Must come before the laser is added below, so that a laser made up here cannot become the
    // default cutter.
    if (!p.cutters.empty())
        p.defaultCutter = p.cutters.begin()->second;
    // The laser of M321 without a record of its own: a 0.4 mm beam, as the program reader's.
    if (usesLaser && !p.cutters.count(kLaserTool)) {
        TriDexelCutterParams laser;
        laser.kind = 1;
        laser.radius = laser.tipRadius = 0.2;
        laser.fluteLength = laser.shoulderLength = 10.0;
        laser.cuts = false;
        p.cutters[kLaserTool] = laser;
    }
    double largest = p.defaultCutter.radius;
    for (const auto &entry : p.cutters)
        largest = std::max(largest, entry.second.radius);
    if (explicitBounds) {
        // Explicit bounds are taken as they are and nothing below places them, so they must bring
        // their own transform.
        if (!hasTransform)
            throw TriDexelError(msg::kBoundsTransform);
        p.stockMin = explicitBounds->min;
        p.stockMax = explicitBounds->max;
    } else if (p.cylinderStock && stockSize) {
        const Vec3 &s = *stockSize;
        // Without an origin the cylinder runs from X 0 to its length, its axis on the X axis. An
        // origin of -50, 0, 0 with length 100 gives centre 50 and the same range.
        const Vec3 centre =
            origin ? Vec3{-(*origin)[0], -(*origin)[1], -(*origin)[2]} : Vec3{s[0] / 2, 0, 0};
        for (std::size_t a = 0; a < 3; ++a) {
            p.stockMin[a] = centre[a] - s[a] / 2;
            p.stockMax[a] = centre[a] + s[a] / 2;
        }
    } else if (!rotary && stockSize) {
        // A cuboid has its corner at X 0, Y 0 and its top at Z 0, with the material below.
        p.stockMin = {0, 0, -(*stockSize)[2]};
        p.stockMax = {(*stockSize)[0], (*stockSize)[1], 0};
    } else {
        std::optional<TriDexelBox> fit;
        for (const TriDexelMove &m : p.moves) {
            // Rapids pass outside the material and would blow up the box, so only feed moves
            // count.
            if (m.kind != 0)
                continue;
            unionBox(fit, {m.startPosition, m.startPosition});
            unionBox(fit, {m.endPosition, m.endPosition});
        }
        if (!fit)
            throw TriDexelError(msg::kNoCutting);
        // The margin covers the widest cutter, since the moves give its centre and not its edge;
        // it is at least 0.5.
        const double g = std::max(0.5, largest);
        if (rotary || p.cylinderStock) {
            // Stock that turns about X needs a box symmetric around that axis. For Y from -3 to 4,
            // Z from -10 to -2 and a margin of 3, Y and Z both run from -13 to 13.
            const double rho = g + std::max({std::fabs(fit->min[1]), std::fabs(fit->max[1]),
                                             std::fabs(fit->min[2]), std::fabs(fit->max[2])});
            p.stockMin = {fit->min[0] - g, -rho, -rho};
            p.stockMax = {fit->max[0] + g, rho, rho};
        } else {
            for (std::size_t a = 0; a < 3; ++a) {
                p.stockMin[a] = fit->min[a] - g;
                p.stockMax[a] = fit->max[a] + g;
            }
        }
    }
    // A transform from the program wins over the placement made here.
    if (!options.placeForDisplay || hasTransform)
        return;
    if (!stockSize) {
        // Without a stock size the box was fitted to the moves; the translation brings its middle
        // to the display's origin.
        for (std::size_t a = 0; a < 3; ++a)
            p.displayTransform[12 + a] = -(p.stockMin[a] + p.stockMax[a]) / 2;
        return;
    }
    const Vec3 &s = *stockSize;
    const Vec3 half{s[0] / 2, s[1] / 2, s[2] / 2};
    // Turning the stock over is left out for rotary programs.
    const bool flipped = options.flipForDisplay && !rotary;
    Vec3 t;
    if (flipped)
        t = {s[0] / 2, -s[1] / 2, -s[2] / 2};
    else if (!rotary && !p.cylinderStock)
        t = {-s[0] / 2, -s[1] / 2, s[2] / 2};
    else
        t = {-s[0] / 2, 0, 0};
    // A given origin replaces the default translation, and the box below follows it.
    if (origin)
        t = *origin;
    Vec3 centre;
    // Negating X and Z is a half turn about Y, so no mirroring occurs. The centre is then the
    // point the transform takes to zero: t[0], -t[1], t[2] when flipped, all three negated when
    // not. Size 100 x 60 x 20 gives centre 50, 30, -10 in both cases, a box from 0, 0, -20 to 100,
    // 60, 0.
    p.displayTransform[0] = p.displayTransform[10] = flipped ? -1.0 : 1.0;
    if (flipped)
        centre = {t[0], -t[1], t[2]};
    else
        centre = {-t[0], -t[1], -t[2]};
    for (std::size_t a = 0; a < 3; ++a) {
        // The box is set again here, even if it was fitted to the moves above, so that it agrees
        // with the translation.
        p.displayTransform[12 + a] = t[a];
        p.stockMin[a] = centre[a] - half[a];
        p.stockMax[a] = centre[a] + half[a];
    }
}

} // namespace

TriDexelLoadOptions triDexelPreviewOptions()
{
    TriDexelLoadOptions options;
    options.placeForDisplay = true;
    options.reuseMeshBlocks = true;
    return options;
}

// Turns a point by minus the angle about X, so the tool goes round a stock that stands still. The
// quaternion has its real part first: 90 degrees give about 0.707, -0.707, 0, 0. If its length is
// not positive, the identity is used.
std::pair<Vec3, Quat> rotaryPose(const Vec3 &p, double angle)
{
    const double theta = angle * kPi / 180;
    Quat q{std::cos(-theta / 2), std::sin(-theta / 2), 0, 0};
    const double n = std::hypot(q[0], q[1]);
    q = n > 0 ? Quat{q[0] / n, q[1] / n, 0, 0} : Quat{1, 0, 0, 0};
    return {rotateByQuaternion(q, p), q};
}

void appendTriDexelLinearMove(std::vector<TriDexelMove> &moves, int kind, const Vec3 &start,
                              double startAngle, const Vec3 &end, double endAngle, int toolNumber)
{
    // Huge words can sum or turn into infinity; no move may carry one into the cutting.
    for (double v : {start[0], start[1], start[2], end[0], end[1], end[2], startAngle, endAngle})
        if (!std::isfinite(v))
            throw TriDexelError(msg::kWordRange);
    // Finite ends can still lie so far apart that their difference overflows, hence the second
    // test.
    const double dist = std::hypot(end[0] - start[0], end[1] - start[1], end[2] - start[2]);
    const double turn = endAngle - startAngle;
    if (!std::isfinite(dist) || !std::isfinite(turn))
        throw TriDexelError(msg::kWordRange);
    // Neither distance nor turn: nothing is appended, so a caller cannot count on one move per
    // call.
    if (dist <= 1e-9 && std::fabs(turn) <= 1e-9)
        return;
    std::size_t n = 1;
    if (kind == 0) {
        // While the stock turns, the tool's path around it is a curve, so a feed is split into
        // pieces of at most 2 degrees up to the cap: 45 degrees give 23. A rapid stays one move
        // however far it turns.
        const double pieces = std::ceil(std::fabs(turn) * 0.5);
        n = pieces >= 65536 ? 65536 : pieces <= 1 ? 1 : std::size_t(pieces);
    }
    // One rotary arc line could ask for 4096 x 65536 pieces: bound before appending.
    if (moves.size() + n > kMaxMoves)
        throw TriDexelError(msg::kTooManyMoves);
    auto [position, rotation] = rotaryPose(start, startAngle);
    for (std::size_t i = 1; i <= n; ++i) {
        const double f = double(i) / double(n);
        // Position and angle are interpolated first and turned afterwards; interpolating the
        // turned ends would cut straight across the curve. Each piece starts from the stored end
        // of the last, so no gap can open.
        const Vec3 p{start[0] + (end[0] - start[0]) * f, start[1] + (end[1] - start[1]) * f,
                     start[2] + (end[2] - start[2]) * f};
        const auto [nextPosition, nextRotation] = rotaryPose(p, startAngle + turn * f);
        TriDexelMove m;
        m.kind = kind;
        m.startPosition = position;
        m.startRotation = rotation;
        m.endPosition = nextPosition;
        m.endRotation = nextRotation;
        m.toolNumber = toolNumber;
        moves.push_back(m);
        position = nextPosition;
        rotation = nextRotation;
    }
}

void appendTriDexelArcMoves(std::vector<TriDexelMove> &moves, bool clockwise, const Vec3 &start,
                            double startAngle, const Vec3 &end, double endAngle, double i, double j,
                            int toolNumber)
{
    const double cx = start[0] + i;
    const double cy = start[1] + j;
    const double r = std::hypot(start[0] - cx, start[1] - cy);
    // With the centre on the start there is no circle to follow, and the arc becomes a straight
    // feed.
    if (!(r > 1e-10)) {
        appendTriDexelLinearMove(moves, 0, start, startAngle, end, endAngle, toolNumber);
        return;
    }
    const double a0 = std::atan2(start[1] - cy, start[0] - cx);
    double sweep = std::atan2(end[1] - cy, end[0] - cx) - a0;
    if (!std::isfinite(sweep))
        return;
    // Brings the sweep to the sign of the direction. Zero is moved on too, so an arc that ends
    // where it starts is a full circle. Clockwise from 0 to 90 degrees, the sweep of 90 becomes
    // -270.
    if (clockwise) {
        while (sweep >= 0)
            sweep -= 2 * kPi;
    } else {
        while (sweep <= 0)
            sweep += 2 * kPi;
    }
    // Chords of about 0.2 along the arc, between 4 and 4096 of them: a quarter circle of radius 10
    // is 15.7 long and gets 79.
    const double pieces = std::ceil(std::fabs(sweep) * r / 0.2);
    const std::size_t n = !(pieces > 4) ? 4 : pieces >= 4096 ? 4096 : std::size_t(pieces);
    Vec3 previous = start;
    double previousAngle = startAngle;
    for (std::size_t k = 1; k <= n; ++k) {
        const double f = double(k) / double(n);
        Vec3 p{cx + r * std::cos(a0 + sweep * f), cy + r * std::sin(a0 + sweep * f),
               start[2] + (end[2] - start[2]) * f};
        double a = startAngle + (endAngle - startAngle) * f;
        // The last point is the programmed end itself, free of rounding, also when it lies not
        // quite on the circle through the start.
        if (k == n) {
            p = end;
            a = endAngle;
        }
        appendTriDexelLinearMove(moves, 0, previous, previousAngle, p, a, toolNumber);
        previous = p;
        previousAngle = a;
    }
}

// Drops text in parentheses, nested ones too, then all from the first semicolon left. A semicolon
// inside parentheses is gone by then and cuts nothing: "G1 (a;b) X5" keeps its X5. An unclosed
// parenthesis hides the rest of its line only.
std::string stripGcodeComments(std::string_view line)
{
    std::string out;
    out.reserve(line.size());
    int depth = 0;
    for (char c : line) {
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth > 0)
                --depth;
        } else if (depth == 0) {
            out.push_back(c);
        }
    }
    const auto semicolon = out.find(';');
    if (semicolon != std::string::npos)
        out.resize(semicolon);
    return out;
}

// Splits text into letters and numbers, blanks allowed between them: "g1 x -2.5" gives G 1 and X
// -2.5. A letter without a number is skipped, so "XY5" gives Y 5 alone; other characters are
// passed over.
std::vector<std::pair<char, double>> tokenizeGcodeWords(std::string_view text)
{
    std::vector<std::pair<char, double>> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (!std::isalpha(c)) {
            ++at;
            continue;
        }
        const char letter = char(std::toupper(c));
        std::size_t used = 0;
        const auto value = readNumber(text.substr(at + 1), &used);
        // Non-finite values count as no number, so no position ever becomes NaN.
        if (value && std::isfinite(*value)) {
            words.emplace_back(letter, *value);
            at += 1 + used;
        } else {
            ++at;
        }
    }
    return words;
}

// Searches from the back, so the later of two words with the same letter counts.
std::optional<double> lastWordValue(const std::vector<std::pair<char, double>> &words, char letter)
{
    for (auto it = words.rbegin(); it != words.rend(); ++it) {
        if (it->first == letter)
            return it->second;
    }
    return std::nullopt;
}

// Gives the shape in diameters where the parameters hold radii. Kinds other than 0, 2 and 3 are
// flat; for an untapered cutter the tip is as wide as the shank and the angle 0, whatever the
// taper fields say.
CutterShape cutterShapeOf(const TriDexelCutterParams &c)
{
    CutterShape s;
    switch (c.kind) {
    case 0:
        s.kind = BallEnd;
        break;
    case 2:
        s.kind = TaperedBallEnd;
        s.variant = c.taperFromCorner ? 2 : 1;
        break;
    case 3:
        s.kind = TaperedFlatEnd;
        break;
    default:
        s.kind = FlatEnd;
        break;
    }
    const bool tapered = c.kind == 2 || c.kind == 3;
    s.shankDiameter = 2 * c.radius;
    s.tipDiameter = tapered ? 2 * c.tipRadius : 2 * c.radius;
    s.overallLength = s.cuttingLength = c.fluteLength;
    s.taperHalfAngle = tapered ? c.taperHalfAngle : 0;
    return s;
}

TriDexelProgram parseTriDexelProgram(std::string_view text, const TriDexelLoadOptions &options)
{
    ParseState state(options);
    std::uint64_t lineNumber = 0;
    std::size_t at = 0;
    // Lines are numbered from 1. The test lets at equal the text's size, so empty text or text
    // after a final newline is read as one empty line before the break; empty text then ends in
    // finish() with kNoMovement.
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(at, end - at);
        ++lineNumber;
        state.readRecords(line);
        state.readWords(line, lineNumber);
        if (end == text.size())
            break;
        at = end + 1;
    }
    state.finish();
    return std::move(state.program);
}

} // namespace tridexel
