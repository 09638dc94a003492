/*
 * Turns what three readers make of a program into the same list of RapidStep, so that one check
 * can judge them all. Each conversion keeps whether a move is a rapid, where it ends and which
 * tool is in force; arcs and feeds alike become steps that are not rapid. A step holds no start
 * point, so expectSafeRapids walks the list in order from the given start and takes each end as
 * the next beginning.
 */
#include "RapidChecks.h"

#include "GcodeInterpreter.h"

#include <gcode/reader/CNC.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace gcodetest {

std::vector<RapidStep> programReaderSteps(const std::string &program)
{
    gcode::CNC cnc;
    std::istringstream in(program);
    gcode::parseCncProgram(cnc, in, "rapids.nc");
    EXPECT_EQ(cnc.skippedLines, 0);
    std::vector<RapidStep> steps;
    for (const gcode::CncMove &m : cnc.moves)
        steps.push_back({m.command == gcode::CncMotion::G0,
                         {cnc.localPosition(m)[0], cnc.localPosition(m)[1], cnc.localPosition(m)[2]},
                         cnc.runOf(m).toolNumber});
    return steps;
}

std::vector<RapidStep> interpreterSteps(const std::string &program, glm::dvec3 start)
{
    const std::vector<std::string> lines = splitLines(program);
    // Indexed by line number counted from 1: a "T3 M6" in lines[4] sets entry 5 and those after it
    // to 3, up to the next change.
    std::vector<int> toolAtLine(lines.size() + 2, 0);
    int tool = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].size() > 4 && lines[i][0] == 'T' && lines[i].find(" M6") != std::string::npos)
            tool = std::stoi(lines[i].substr(1));
        toolAtLine[i + 1] = tool;
    }
    const Program read = interpret(program, start);
    EXPECT_TRUE(read.faults.empty()) << read.faults.front();
    std::vector<RapidStep> steps;
    for (const Move &m : read.moves)
        steps.push_back({m.motion == Motion::Rapid, m.to, toolAtLine.at(std::size_t(m.line))});
    return steps;
}

std::vector<RapidStep> rs274Steps(const rs274::Reading &reading)
{
    std::vector<RapidStep> steps;
    for (const rs274::Motion &m : reading.moves)
        steps.push_back({m.kind == rs274::Kind::Traverse, m.to, m.tool});
    return steps;
}

int expectSafeRapids(const std::vector<RapidStep> &steps, double safeZ, double stockTop,
                     glm::dvec3 start, const char *reader)
{
    SCOPED_TRACE(reader);
    int changes = 0;
    int tool = 0;
    glm::dvec3 at = start;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const RapidStep &s = steps[i];
        const bool xy = std::fabs(s.to.x - at.x) > 1e-6 || std::fabs(s.to.y - at.y) > 1e-6;
        // The first step with a new tool number stands for the change, so a change with no move
        // after it is not counted.
        if (s.tool != tool) {
            ++changes;
            tool = s.tool;
            EXPECT_TRUE(s.rapid) << "move " << i << " after the change to T" << tool;
            EXPECT_FALSE(xy) << "move " << i << ": T" << tool << " moves in XY before Z";
            EXPECT_NEAR(s.to.z, safeZ, 1e-3) << "move " << i << " after the change to T" << tool;
        }
        if (s.rapid && xy) {
            // The lower end of the move decides, so a rapid that slants down to the stock's top
            // fails even if it starts high.
            EXPECT_GT(std::min(at.z, s.to.z), stockTop)
                << "move " << i << ": a rapid through the stock";
        }
        at = s.to;
    }
    return changes;
}

} // namespace gcodetest
