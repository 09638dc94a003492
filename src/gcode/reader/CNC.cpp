/*
 * Holds the working parts of a read CNC program: tool profiles, the list of moves and the values
 * that go with them, and the entry points that pass a file or text to parseCncProgram. Values that
 * seldom change are kept apart from the moves, as runs that start at a source line. appendMove
 * keeps both lists in line order, and runOfLine and CncRunWalker rely on that order to find the
 * values of a line. Angles are stored only once one of them is not zero.
 */
#include "CNC.h"

#include "../text/GcodeError.h"
#include "MachineVariableTable.h"
#include "internal/CncSteps.h"
#include "internal/GcodeWords.h"
#include "../internal/GcodeKeys.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace gcode {

namespace {

void setProfile(std::vector<float> &radii, std::vector<float> &heights,
                std::initializer_list<float> r, std::initializer_list<float> h)
{
    radii.assign(r);
    heights.assign(h);
}

void addSample(std::vector<float> &radii, std::vector<float> &heights, double radius, double height)
{
    radii.push_back(float(radius));
    heights.push_back(float(height));
}

// Quarter circle of a ball of radius `ball` from the tip up to `top` in 12 steps.
void ballSamples(std::vector<float> &radii, std::vector<float> &heights, double ball, double top)
{
    // Heights are evenly spaced and each radius follows from the circle: with ball and top both 3,
    // step 4 lies at height 1 and radius sqrt(9 - 4), about 2.236. The max keeps a negative number
    // from under the root.
    for (int i = 0; i <= 12; ++i) {
        const double h = i * top / 12.0;
        addSample(radii, heights, std::sqrt(std::max(ball * ball - (ball - h) * (ball - h), 0.0)),
                  h);
    }
}

} // namespace

// Derives the curves from type and dimensions, so it has to run again after any of those change.
// Radii and heights are parallel lists running from the tip upwards. The cutting curve stops at
// the flute length; the outline is a copy of it except for a tapered ball nose with a corner
// radius.
void CncTool::buildToolProfile()
{
    cuttingRadii.clear();
    cuttingHeights.clear();
    outlineRadii.clear();
    outlineHeights.clear();
    const double r = double(diameter) / 2.0;
    double l = double(fluteLength);
    // A missing or unusable flute length becomes a sliver, so the profile still has some height.
    if (!std::isfinite(l) || l <= 0)
        l = 0.0001;

    // Stays true for flat end mills, the laser, unknown types and a tapered ball nose without a
    // corner radius, all of which get a plain cylinder.
    bool flat = true;
    if (type == GcodeKeys::kKindBallNose) {
        flat = false;
        // A flute shorter than the radius cuts the ball off at its length; a longer one gets a
        // straight wall on top.
        ballSamples(cuttingRadii, cuttingHeights, r, std::min(r, l));
        if (r < l)
            addSample(cuttingRadii, cuttingHeights, r, l);
    } else if (type == GcodeKeys::kKindVBit || type == GcodeKeys::kKindEngraving) {
        flat = false;
        const double t = std::tan(double(halfAngle) * kPi / 180.0);
        // A tip of 0 is a sharp bit; only a missing (not finite) tip falls back to the body.
        const double tip = std::isfinite(tipDiameter)
                               ? std::clamp(double(tipDiameter), 0.0, double(diameter)) / 2.0
                               : double(diameter) / 2.0;
        // Height at which the cone reaches the full radius: diameter 6, tip 0 and a half angle of
        // 45 degrees give 3. An angle near zero would make the division blow up, so it counts as
        // no cone.
        double cone = t > 1e-6 ? (r - tip) / t : 0.0;
        // With a flute shorter than the cone, the curve ends before it reaches the full radius.
        cone = std::min(cone, l);
        for (int i = 0; i <= 8; ++i) {
            const double h = i * cone / 8.0;
            addSample(cuttingRadii, cuttingHeights, std::min(h * t + tip, r), h);
        }
        if (cone + 1e-6 < l)
            addSample(cuttingRadii, cuttingHeights, r, l);
    } else if (type == GcodeKeys::kKindTaperedBallNose) {
        const double corner = std::max(double(cornerRadius), 0.0);
        if (corner > 1e-6) {
            const double ball = std::min(r, corner);
            ballSamples(cuttingRadii, cuttingHeights, ball, std::min(ball, l));
            // Starts at 1 because the last ball sample already is the lower end of the taper. With
            // diameter 6, corner radius 1 and flute length 9, the taper runs from radius 1 at
            // height 1 to radius 3 at height 9, while the outline below ends at height 10.
            if (ball + 1e-6 < l)
                for (int i = 1; i <= 8; ++i)
                    addSample(cuttingRadii, cuttingHeights, ball + (r - ball) * i / 8.0,
                              ball + (l - ball) * i / 8.0);
            // The outline shows the whole ball and a taper as long as the flute above it.
            ballSamples(outlineRadii, outlineHeights, ball, ball);
            for (int i = 1; i <= 8; ++i)
                addSample(outlineRadii, outlineHeights, ball + (r - ball) * i / 8.0,
                          ball + l * i / 8.0);
            // Leaving here keeps the copy at the end from overwriting the separate outline.
            return;
        }
    }
    if (flat)
        setProfile(cuttingRadii, cuttingHeights, {float(r), float(r)}, {0.0f, float(l)});
    outlineRadii = cuttingRadii;
    outlineHeights = cuttingHeights;
}

const char *motionWord(CncMotion motion)
{
    static constexpr const char *kWords[] = {"G0", "G1", "G2", "G3"};
    // The table is indexed by the enum value, and motionOfWord casts back the same way, so the
    // order of CncMotion and of these words must stay in step.
    return kWords[static_cast<int>(motion)];
}

std::optional<CncMotion> motionOfWord(std::string_view word)
{
    // Only the exact two-character form matches; "G01" and "g1" give no motion.
    if (word.size() != 2 || word[0] != 'G' || word[1] < '0' || word[1] > '3')
        return std::nullopt;
    return static_cast<CncMotion>(word[1] - '0');
}

std::string parseToolKind(std::string_view commentLine)
{
    std::string lower(commentLine);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes beyond ASCII can be.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    struct Rule
    {
        std::string_view text;
        std::string_view kind;
    };
    // The most specific words first: "Tapered Ball Nose" also holds "ball nose", and
    // "Tapered Flat End" (a cone with a flat tip) holds "flat end".
    static constexpr Rule kRules[] = {{"tapered ball", GcodeKeys::kKindTaperedBallNose},
                                      {"tapered flat", GcodeKeys::kKindEngraving},
                                      {"flat end mill", GcodeKeys::kKindFlatEnd},
                                      {"flat end", GcodeKeys::kKindFlatEnd},
                                      {"ball end mill", GcodeKeys::kKindBallNose},
                                      {"ball nose", GcodeKeys::kKindBallNose},
                                      {"v-bit", GcodeKeys::kKindEngraving},
                                      {"engraving", GcodeKeys::kKindEngraving}};
    // The first rule that matches wins. A V-bit is reported as engraving, which buildToolProfile
    // treats alike, and text without a known word counts as a flat end mill.
    for (const Rule &rule : kRules)
        if (lower.find(rule.text) != std::string::npos)
            return std::string(rule.kind);
    return std::string(GcodeKeys::kKindFlatEnd);
}

namespace {

// The values of the lines before any run.
const CncRun kNoRun{};

} // namespace

const CncRun &runOfLine(const std::vector<CncRun> &runs, std::uint32_t line)
{
    const auto after =
        std::upper_bound(runs.begin(), runs.end(), line,
                         [](std::uint32_t l, const CncRun &run) { return l < run.line; });
    return after == runs.begin() ? kNoRun : *(after - 1);
}

void appendMove(std::vector<CncMove> &moves, std::vector<CncRun> &runs, CncMove move,
                const CncRun &values)
{
    // Source lines never decrease along the moves; the lookups by line depend on it.
    if (!moves.empty())
        move.sourceLine = std::max(move.sourceLine, moves.back().sourceLine);
    const CncRun &last = runs.empty() ? kNoRun : runs.back();
    if (!last.sameValues(values)) {
        // The moves before keep their run.
        if (!moves.empty() && move.sourceLine <= moves.back().sourceLine)
            move.sourceLine = moves.back().sourceLine + 1;
        CncRun run = values;
        run.line = move.sourceLine;
        runs.push_back(run);
    }
    moves.push_back(move);
}

namespace {

// Compares bits rather than values, so -0 does not count as zero and is stored as it came.
bool zeroBits(const float *values, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &values[k], sizeof bits);
        if (bits != 0)
            return false;
    }
    return true;
}

// Puts `value` at `i` of `count` in `list`, made where it is not held yet and `value` is not 0.
template <typename T>
void setHeld(std::vector<T> &list, std::size_t count, std::size_t i, const T &value, bool zero,
             std::size_t room)
{
    // An empty list stands for zeros throughout, so nothing is allocated until the first other
    // value arrives. The resize below then fills the earlier entries with zeros.
    if (list.empty()) {
        if (zero)
            return;
        // Those before are 0.
        list.reserve(std::max(count, room));
    }
    if (list.size() < count)
        list.resize(count);
    list[i] = value;
}

} // namespace

void CncAngles::set(std::size_t count, std::size_t i, const std::array<float, 3> &value,
                    std::size_t room)
{
    // A is held apart from B and C, so a program that turns only A never allocates the second
    // list.
    setHeld(m_a, count, i, value[0], zeroBits(&value[0], 1), room);
    setHeld(m_bc, count, i, std::array<float, 2>{value[1], value[2]}, zeroBits(&value[1], 2), room);
}

void CncAngles::resize(std::size_t count)
{
    // A list that is still empty stays so, since it already reads as zeros for any count.
    if (!m_a.empty()) {
        m_a.reserve(count);
        m_a.resize(count);
    }
    if (!m_bc.empty()) {
        m_bc.reserve(count);
        m_bc.resize(count);
    }
}

// Gives the same answer as runOfLine but starts from the run found last, which makes lines asked
// for in rising order cheap. It can also step back.
const CncRun &CncRunWalker::ofLine(std::uint32_t line)
{
    // Lines before the first run are settled here, so the backward loop below always stops at a
    // run that covers the line.
    if (m_runs.empty() || line < m_runs.front().line)
        return kNoRun;
    while (m_at + 1 < m_runs.size() && m_runs[m_at + 1].line <= line)
        ++m_at;
    while (m_at > 0 && m_runs[m_at].line > line)
        --m_at;
    return m_runs[m_at];
}

void CNC::ensureLaserTool()
{
    // Makes repeated calls harmless: the laser is added once.
    if (toolIndex.count(GcodeKeys::kLaserToolNumber))
        return;
    CncTool laser;
    laser.number = GcodeKeys::kLaserToolNumber;
    laser.id = "M321";
    laser.name = "Laser";
    laser.type = std::string(GcodeKeys::kKindLaser);
    laser.stickLength = 10;
    laser.fluteLength = 10;
    laser.diameter = 0.4f;
    laser.tipDiameter = 0.4f;
    // Must follow the dimensions above. The laser type has no branch of its own, so it becomes a
    // cylinder of radius 0.2 and height 10.
    laser.buildToolProfile();
    tools.push_back(std::move(laser));
    // The map holds positions, not pointers, so entries stay good when `tools` grows.
    toolIndex[GcodeKeys::kLaserToolNumber] = tools.size() - 1;
}

void CNC::openCncFile(const std::string &path)
{
    rotary = false;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Empty the record as a read would, so no earlier program is mistaken for this one.
        std::istringstream none;
        parseCncProgram(*this, none, path);
        throw GcodeError(std::string(GcodeKeys::kOpenCncFileFailed) + path);
    }
    parseCncProgram(*this, in, path);
}

void CNC::readCncText(const std::string &text, const std::string &name)
{
    std::istringstream in(text);
    parseCncProgram(*this, in, name);
}

MachineVariableTable &CNC::vars()
{
    // One table for the whole process, made at the first call and shared by every CNC object.
    static MachineVariableTable table;
    return table;
}

std::string CncSkippedLine::why() const
{
    // Only the letter and one flag are kept per skipped line; the wording is rebuilt from them on
    // demand.
    GcodeText::WordFault fault;
    fault.letter = letter;
    fault.conversion =
        outOfRange ? GcodeText::Conversion::OutOfRange : GcodeText::Conversion::Invalid;
    return GcodeText::faultText(fault);
}

std::vector<std::string> CNC::notes() const
{
    std::vector<std::string> texts;
    texts.reserve(skipped.size());
    for (const CncSkippedLine &line : skipped)
        texts.push_back("line " + std::to_string(line.line) + ": skipped: " + line.why());
    return texts;
}

} // namespace gcode
