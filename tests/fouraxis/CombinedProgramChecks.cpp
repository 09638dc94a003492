/*
 * Checks multi-tool G-code for a machine with a rotary A axis: how A turns, whether the spindle
 * runs while cutting, and how near the tool comes to the part. The text checks split lines into
 * words with their own tokeniser. The geometric checks take points from GcodeMotionParser, sample
 * the moves between consecutive points of one tool and turn each sample into a pose through
 * planningPoseOfMachine. toolStackInside builds the balls and cylinders used both for FCL queries
 * and for the plain distance formula. Nothing is kept between calls; modal values such as the G
 * mode, A and the spindle state last for one pass.
 */
#include "CombinedProgramChecks.h"

#include <gcode/reader/GcodeMotionParser.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

namespace fouraxistest {

namespace {

struct Word
{
    char letter;
    double value;
};

// The words of a line outside its ";" and "(...)" comments, letters in upper case.
std::vector<Word> lineWords(const std::string &line)
{
    std::string clean;
    // Parentheses nest, and a ";" inside them is comment text that does not end the line, so the
    // depth is needed rather than a flag.
    int depth = 0;
    for (const char c : line) {
        if (c == ';' && depth == 0)
            break;
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (depth == 0)
            clean += char(std::toupper(static_cast<unsigned char>(c)));
    }
    std::vector<Word> words;
    std::size_t i = 0;
    while (i < clean.size()) {
        const char c = clean[i++];
        if (!std::isalpha(static_cast<unsigned char>(c)))
            continue;
        // The number must follow its letter directly: "G1X-2.5 A90" gives G 1, X -2.5 and A 90,
        // while a blank after the letter ends the number before it starts.
        std::string number;
        while (i < clean.size() && (std::isdigit(static_cast<unsigned char>(clean[i])) ||
                                    clean[i] == '.' || clean[i] == '-' || clean[i] == '+'))
            number += clean[i++];
        std::istringstream in(number);
        in.imbue(std::locale::classic());
        // Stays 0 when no number can be read, so a bare letter is still returned as a word with
        // value 0.
        double value = 0;
        in >> value;
        words.push_back({c, value});
    }
    return words;
}

bool isBlockStart(const std::string &line)
{
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. It needs the raw line, since lineWords drops the whole header as a comment.
    return line.rfind("; ===== BEGIN", 0) == 0;
}

// Blank lines are visited too, so a visitor that counts its calls gets the line number in the
// program text.
template <typename Visit> void eachLine(const std::string &program, Visit &&visit)
{
    std::istringstream in(program);
    std::string line;
    while (std::getline(in, line))
        visit(line);
}

} // namespace

RotaryTrace traceRotaryWords(const std::string &program)
{
    RotaryTrace blocks;
    // No G0 or G1 has been read yet; lines with axis words are not counted as moves until one has.
    // The mode is modal and lives outside the lambda, so it carries over lines and block headers.
    int mode = -1;
    // The last A word read, repeated for moves without one: after "G1 A90" a line "X5" adds
    // another 90. It is not reset at a block header.
    double a = 0;
    bool started = false;
    eachLine(program, [&](const std::string &line) {
        if (isBlockStart(line)) {
            // The block is opened at the header, not at its first move, so a block without moves
            // stays in the trace as an empty entry and later blocks keep their index.
            blocks.emplace_back();
            started = true;
            return;
        }
        bool moves = false;
        for (const Word &w : lineWords(line)) {
            if (w.letter == 'G' && (w.value == 0 || w.value == 1))
                mode = int(w.value);
            if (w.letter == 'X' || w.letter == 'Y' || w.letter == 'Z' || w.letter == 'A')
                moves = true;
            if (w.letter == 'A')
                a = w.value;
        }
        // Judged after all words of the line are read, because the G word may stand behind the
        // axis words.
        if (!moves || mode < 0)
            return;
        // Moves ahead of any header, as in a source program, need a block of their own before
        // back() may be used.
        if (!started) {
            blocks.emplace_back();
            started = true;
        }
        blocks.back().push_back(a);
    });
    return blocks;
}

RotaryTrace traceWithProgramReader(const std::string &program)
{
    GcodeMotionParser parser;
    std::istringstream in(program);
    parser.parseProgram(in);
    RotaryTrace blocks;
    // Tool 0 is skipped below, so the first point kept always differs from this value and opens a
    // block before back() is called. Neighbouring blocks that use the same tool come out as one.
    std::int32_t tool = 0;
    for (const GcodePathPoint &p : parser.points) {
        if (p.tool == 0)
            continue;
        if (p.tool != tool) {
            blocks.emplace_back();
            tool = p.tool;
        }
        blocks.back().push_back(p.a);
    }
    return blocks;
}

std::vector<std::string> rotaryProblems(const RotaryTrace &combined,
                                        const std::vector<RotaryTrace> &sources)
{
    std::vector<std::string> problems;
    std::vector<double> expected;
    std::vector<std::size_t> blockOf;
    if (combined.size() != sources.size())
        problems.push_back("block count " + std::to_string(combined.size()) + " for " +
                           std::to_string(sources.size()) + " sources");
    bool moved = false;
    // The program's first move starts from wherever the machine stands: its A is not the
    // program's, so the turn into the second move is not one to check.
    std::size_t seen = 0;
    double last = 0;
    for (std::size_t k = 0; k < combined.size(); ++k) {
        const std::vector<double> &c = combined[k];
        // This check runs over block borders, since `last` is kept from one block to the next, and
        // also for blocks that have no source. The small excess over 180 lets an exact half turn
        // pass despite rounding.
        for (const double a : c) {
            if (++seen > 2 && std::fabs(a - last) > 180.00001)
                problems.push_back("block " + std::to_string(k + 1) + " turns A from " +
                                   std::to_string(last) + " to " + std::to_string(a));
            last = a;
        }
        if (k >= sources.size())
            continue;
        // A source may itself have been traced into several blocks; joined in order, they are
        // compared as one list of angles.
        std::vector<double> s;
        for (const auto &block : sources[k])
            s.insert(s.end(), block.begin(), block.end());
        // With an empty list there is no last angle to take a shift from. Both empty is agreement;
        // just one empty is a problem.
        if (s.empty() || c.empty()) {
            if (s.empty() != c.empty())
                problems.push_back("block " + std::to_string(k + 1) + " moves unlike its source");
            continue;
        }
        // The shift is taken from the last angles and must then hold for the whole block. A source
        // ending at 30 and a block ending at 390 give 360, one whole turn; 400 would give 370 and
        // be reported.
        const double h = c.back() - s.back();
        if (std::fabs(h / 360 - std::round(h / 360)) > 1e-9)
            problems.push_back("block " + std::to_string(k + 1) + " is shifted by " +
                               std::to_string(h) + " degrees, not whole turns");
        // Blocks where neither side moves do not use up this test: `moved` is set only once a
        // block with angles on both sides has been reached.
        if (!moved && std::fabs(h) > 1e-9)
            problems.push_back("the first moving block is shifted by " + std::to_string(h));
        moved = true;
        // Greedy match of the shifted source as a subsequence, so the block may hold extra angles.
        // With source {0, 90}, shift 360 and block {360, 400, 450}, j goes to 1, stays there at
        // 400 and ends at 2. If it stops early, j is the first source angle not found in order.
        std::size_t j = 0;
        for (const double a : c)
            if (j < s.size() && std::fabs(a - (s[j] + h)) < 1e-6)
                ++j;
        if (j != s.size())
            problems.push_back("block " + std::to_string(k + 1) + " lacks source A word " +
                               std::to_string(j + 1) + " shifted by " + std::to_string(h));
    }
    return problems;
}

std::vector<std::string> spindleProblems(const std::string &program)
{
    std::vector<std::string> problems;
    bool on = false;
    int mode = -1;
    int number = 0;
    eachLine(program, [&](const std::string &line) {
        ++number;
        if (isBlockStart(line)) {
            // Each block has to start the spindle itself; a spindle left running by the previous
            // block does not count. The G mode is kept.
            on = false;
            return;
        }
        bool moves = false;
        for (const Word &w : lineWords(line)) {
            if (w.letter == 'M' && (w.value == 3 || w.value == 4))
                on = true;
            if (w.letter == 'M' && w.value == 5)
                on = false;
            if (w.letter == 'G' && (w.value == 0 || w.value == 1))
                mode = int(w.value);
            if (w.letter == 'X' || w.letter == 'Y' || w.letter == 'Z' || w.letter == 'A')
                moves = true;
        }
        // Tested after the whole line is read, so an M3 on the same line as the feed move counts,
        // wherever it stands in the line.
        if (moves && mode == 1 && !on)
            problems.push_back("line " + std::to_string(number) + " cuts with the spindle off");
    });
    return problems;
}

fouraxis::PlanningToolPose planningPoseOfMachine(double x, double y, double z, double aDegrees)
{
    // The part's turn is moved onto the tool. At A = 90 with Y = 1 and Z = 2 the tip is (2, -1, X)
    // and the axis (1, 0, 0). At any A, raising Z moves the tip along the axis, which has unit
    // length.
    const double a = aDegrees * 3.14159265358979323846 / 180;
    fouraxis::PlanningToolPose p;
    p.tip[0] = y * std::cos(a) + z * std::sin(a);
    p.tip[1] = z * std::cos(a) - y * std::sin(a);
    p.tip[2] = x;
    p.axis[0] = std::sin(a);
    p.axis[1] = std::cos(a);
    p.axis[2] = 0;
    return p;
}

FclReference::ToolStack toolStackInside(const fouraxis::ToolBody &tool, double margin)
{
    const tridexel::CutterShape &s = tool.shape;
    const double r = s.tipDiameter / 2;
    FclReference::ToolStack stack;
    double from = 0;
    if (s.kind == tridexel::BallEnd || s.kind == tridexel::TaperedBallEnd) {
        // The ball shrinks about its unchanged centre, so its lowest point rises by the margin.
        stack.ballRadius = r - margin;
        stack.ballCentre = r;
        // Cylinders begin where the ball hands over to the side: at its equator for a plain ball
        // end, at the tangent height for a tapered one. Other tools start at the tip.
        from = s.kind == tridexel::BallEnd ? r : tridexel::ballTaperTangentHeight(s);
    }
    // The profile never narrows upwards, so each piece takes the radius at its lower end.
    const auto radiusAt = [&s](double h) {
        return h <= s.cuttingLength ? tridexel::cutterRadiusAt(s, h) : s.shankDiameter / 2;
    };
    for (double h = from; h < s.overallLength; h += 0.25) {
        const double to = std::min(h + 0.25, s.overallLength);
        const double radius = radiusAt(h) - margin;
        // Where the profile stops widening, one cylinder stands for the rest.
        if (!stack.cylinders.empty() && stack.cylinders.back()[2] == radius)
            stack.cylinders.back()[1] = to;
        else
            stack.cylinders.push_back({h, to, radius});
    }
    double top = s.overallLength;
    // The bounds use the radii without the margin, so they are not smaller than the shrunk pieces
    // for the tip, shank and holder.
    stack.boundRadius = std::max(r, s.shankDiameter / 2);
    if (tool.holderDiameter > 0) {
        top += tool.holderLength;
        stack.cylinders.push_back({s.overallLength, top, tool.holderDiameter / 2 - margin});
        stack.boundRadius = std::max(stack.boundRadius, tool.holderDiameter / 2);
    }
    stack.boundLength = top;
    return stack;
}

namespace {

// The audit's walk over the program; with firstContactEnds, it stops at the first contact.
ProgramAudit walkProgramWithFcl(const std::string &program, const FclReference &reference,
                                const std::map<std::int32_t, fouraxis::ToolBody> &tools,
                                const std::map<std::int32_t, FclReference::ToolStack> &stacks,
                                double safeRadius, std::optional<std::int32_t> onlyTool,
                                bool firstContactEnds)
{
    GcodeMotionParser parser;
    std::istringstream in(program);
    parser.parseProgram(in);
    ProgramAudit audit;
    // Points into parser.points, which is not changed during the walk. Points of tool 0 are passed
    // over without becoming `previous`.
    const GcodePathPoint *previous = nullptr;
    for (const GcodePathPoint &p : parser.points) {
        if (p.tool == 0)
            continue;
        if (previous && previous->tool == p.tool && (!onlyTool || *onlyTool == p.tool)) {
            const double chord = std::sqrt((p.x - previous->x) * (p.x - previous->x) +
                                           (p.y - previous->y) * (p.y - previous->y) +
                                           (p.z - previous->z) * (p.z - previous->z));
            // The finer of the two steps decides: 0.12 mm with 2 degrees asks for 3 and 4 steps,
            // so n is 4 and 5 poses are tested. The 1 keeps a move of no length from dividing by
            // zero.
            const int n = std::max({1, int(std::ceil(chord / 0.05)),
                                    int(std::ceil(std::fabs(p.a - previous->a) / 0.5))});
            for (int i = 0; i <= n; ++i) {
                const double s = double(i) / n;
                const double z = previous->z + s * (p.z - previous->z);
                ++audit.samples;
                // Compared in machine coordinates, because after the turn into the planning frame
                // this height is spread over two components.
                if (z < safeRadius)
                    ++audit.nearPart;
                const fouraxis::PlanningToolPose pose = planningPoseOfMachine(
                    previous->x + s * (p.x - previous->x), previous->y + s * (p.y - previous->y), z,
                    previous->a + s * (p.a - previous->a));
                // A stack under the tool's number takes precedence over the tool body. A tool
                // found in neither map makes at() throw std::out_of_range.
                const auto stack = stacks.find(p.tool);
                if (stack != stacks.end() ? reference.collidesStack(stack->second, pose)
                                          : reference.collides(tools.at(p.tool), pose)) {
                    ++audit.contacts;
                    if (firstContactEnds)
                        return audit;
                }
            }
        }
        previous = &p;
    }
    return audit;
}

// The stacks a margin asks for: every tool shrunk by it, tapers always as stacks.
std::map<std::int32_t, FclReference::ToolStack>
stacksInside(const std::map<std::int32_t, fouraxis::ToolBody> &tools, double margin)
{
    std::map<std::int32_t, FclReference::ToolStack> stacks;
    for (const auto &[number, tool] : tools)
        if (margin > 0 || tool.shape.kind == tridexel::TaperedBallEnd ||
            tool.shape.kind == tridexel::TaperedFlatEnd)
            stacks[number] = toolStackInside(tool, std::max(0.0, margin));
    return stacks;
}

} // namespace

ProgramAudit auditProgramWithFcl(const std::string &program, const FclReference &reference,
                                 const std::map<std::int32_t, fouraxis::ToolBody> &tools,
                                 double safeRadius, std::optional<std::int32_t> onlyTool,
                                 double margin)
{
    return walkProgramWithFcl(program, reference, tools, stacksInside(tools, margin), safeRadius,
                              onlyTool, false);
}

bool programTouchesByFcl(const std::string &program, const FclReference &reference,
                         const std::map<std::int32_t, fouraxis::ToolBody> &tools,
                         std::optional<std::int32_t> onlyTool, double margin)
{
    // The safe radius feeds only the nearPart count, which is not read here, so 0 will do.
    return walkProgramWithFcl(program, reference, tools, stacksInside(tools, margin), 0, onlyTool,
                              true)
               .contacts > 0;
}

FclReference::ToolStack flutesGrownBy(const fouraxis::ToolBody &tool, double grow)
{
    const tridexel::CutterShape &s = tool.shape;
    FclReference::ToolStack stack = toolStackInside(tool, 0);
    // The ball grows about its fixed centre: radius 2 grown by 0.5 reaches 0.5 below the tip.
    if (stack.ballRadius > 0)
        stack.ballRadius += grow;
    else
        stack.cylinders.insert(stack.cylinders.begin(), {-grow, 0.0, s.tipDiameter / 2 + grow});
    for (auto &c : stack.cylinders)
        if (c[0] < s.cuttingLength)
            c[2] += grow;
    // The first whole-stack test stands on the tip; the grown end reaches below it.
    stack.boundRadius = 0;
    return stack;
}

ProgramAudit auditClearanceWithFcl(const std::string &program, const FclReference &reference,
                                   const fouraxis::ToolBody &tool, std::int32_t number,
                                   double clearance, double safeRadius)
{
    // Both maps hold just this number and the walk is limited to it, so moves of other tools are
    // not looked up.
    return walkProgramWithFcl(program, reference, {{number, tool}},
                              {{number, flutesGrownBy(tool, clearance)}}, safeRadius, number,
                              false);
}

namespace {

// Lengths of millimetres: no overflow for std::hypot to guard against, whose care made it most
// of the time of a bar's edge check.
double lengthOf(double a, double b)
{
    return std::sqrt(a * a + b * b);
}

// Distance from q to the stack placed at the pose: outside positive, inside negative.
double distanceToStack(const FclReference::ToolStack &stack,
                       const fouraxis::PlanningToolPose &pose, const std::array<double, 3> &q)
{
    double w[3] = {pose.axis[0], pose.axis[1], pose.axis[2]};
    const double l = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    for (double &c : w)
        c /= l;
    const double v[3] = {q[0] - pose.tip[0], q[1] - pose.tip[1], q[2] - pose.tip[2]};
    // The stack is round about its axis, so the point reduces to a height h along it and a
    // distance rho from it. The clamp on rho keeps rounding from giving the root of a negative
    // number for a point on the axis.
    const double h = v[0] * w[0] + v[1] * w[1] + v[2] * w[2];
    const double rho = std::sqrt(std::max(0.0, v[0] * v[0] + v[1] * v[1] + v[2] * v[2] - h * h));
    double best = std::numeric_limits<double>::infinity();
    if (stack.ballRadius > 0)
        best = lengthOf(rho, h - stack.ballCentre) - stack.ballRadius;
    for (const auto &c : stack.cylinders) {
        // For a cylinder of radius 1 from 0 to 10, a point at h = 12, rho = 4 has dh = 2 and dr =
        // 3, about 3.6 away. At h = 5, rho = 0.25 both are 0 and the nearest wall gives -0.75.
        const double dh = std::max({c[0] - h, 0.0, h - c[1]});
        const double dr = std::max(rho - c[2], 0.0);
        const double d = dh > 0 || dr > 0 ? lengthOf(dh, dr)
                                          : -std::min({c[2] - rho, h - c[0], c[1] - h});
        best = std::min(best, d);
    }
    return best;
}

} // namespace

std::vector<double> leftOnPoints(const std::string &program, const fouraxis::ToolBody &tool,
                                 std::int32_t number,
                                 const std::vector<std::array<double, 3>> &points)
{
    const FclReference::ToolStack stack = toolStackInside(tool, 0);
    // Infinity remains for every point if the tool has no move in the program.
    std::vector<double> left(points.size(), std::numeric_limits<double>::infinity());
    GcodeMotionParser parser;
    std::istringstream in(program);
    parser.parseProgram(in);
    const GcodePathPoint *previous = nullptr;
    for (const GcodePathPoint &p : parser.points) {
        // Both ends must belong to the tool, so the jump from another tool's last point is not
        // sampled as a cut.
        if (previous && previous->tool == number && p.tool == number) {
            const double chord = std::sqrt((p.x - previous->x) * (p.x - previous->x) +
                                           (p.y - previous->y) * (p.y - previous->y) +
                                           (p.z - previous->z) * (p.z - previous->z));
            const int n = std::max({1, int(std::ceil(chord / 0.05)),
                                    int(std::ceil(std::fabs(p.a - previous->a) / 0.5))});
            for (int i = 0; i <= n; ++i) {
                const double s = double(i) / n;
                const fouraxis::PlanningToolPose pose = planningPoseOfMachine(
                    previous->x + s * (p.x - previous->x), previous->y + s * (p.y - previous->y),
                    previous->z + s * (p.z - previous->z), previous->a + s * (p.a - previous->a));
                for (std::size_t k = 0; k < points.size(); ++k)
                    left[k] = std::min(left[k], distanceToStack(stack, pose, points[k]));
            }
        }
        previous = &p;
    }
    return left;
}

} // namespace fouraxistest
