// The simulation's program reader against LinuxCNC's rs274 on the same programs: drilling
// cycles (G98 and G99, R, pecks) and homing run to the same places, rapid where rs274 traverses
// and fed where it feeds, so the simulated tool retracts where a controller's does. Skips where
// rs274 is not installed.
#include "../gcode/Rs274Reader.h"

#include <tridexel/TriDexelProgram.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace tridexel;

struct ControllerStep
{
    bool feed = false;
    glm::dvec3 to{0.0};
};

std::string described(const std::vector<ControllerStep> &steps)
{
    std::ostringstream out;
    for (const ControllerStep &s : steps)
        out << (s.feed ? "feed " : "rapid ") << s.to.x << ' ' << s.to.y << ' ' << s.to.z << '\n';
    return out.str();
}

// rs274's motions, those that go somewhere.
std::vector<ControllerStep> controllerSteps(const gcodetest::rs274::Reading &reading)
{
    std::vector<ControllerStep> steps;
    glm::dvec3 at(0.0);
    for (const gcodetest::rs274::Motion &m : reading.moves) {
        if (glm::length(m.to - at) > 1e-9)
            steps.push_back({m.kind != gcodetest::rs274::Kind::Traverse, m.to});
        at = m.to;
    }
    return steps;
}

std::vector<ControllerStep> simulatedSteps(const TriDexelProgram &program)
{
    std::vector<ControllerStep> steps;
    for (const TriDexelMove &m : program.moves)
        steps.push_back(
            {m.kind == 0, glm::dvec3(m.endPosition[0], m.endPosition[1], m.endPosition[2])});
    return steps;
}

struct ControllerCase
{
    const char *name;
    const char *program;
};

const ControllerCase kControllerCases[] = {
    {"G81 back to the initial level, then to R",
     "G21 G90 G17\nG0 Z10\nG0 X5 Y5\nG98 G81 X10 Y10 Z-3 R2 F100\nX20\nG99 X30\nG80\n"
     "G0 Z10\n"},
    {"G81 below the R plane climbs to it first",
     "G21 G90\nG0 X0 Y0 Z0.5\nG99 G81 X10 Y0 Z-2 R1 F100\nY10\nG80\nG0 Z5\n"},
    {"G81 incremental repeats", "G21 G90\nG0 Z5\nG91 G99 G81 X5 Z-3 R-1 L3 F100\nG90 G80\nG0 Z5\n"},
    {"G83 and G73 pecks",
     "G21 G90\nG0 Z5\nG99 G83 X40 Y10 Z-3 R1 Q1 F100\nG73 X50 Z-2 R1 Q0.8\nG80\n"},
    {"G28 G91 Z0 retracts before the next cut",
     "G21 G90\nG0 X10 Y10 Z5\nG1 Z-1 F100\nG1 X20\nG28 G91 Z0\nG90\nG1 X30 F100\nG0 Z5\n"},
    {"G28 by a point", "G21 G90\nG0 X10 Y10 Z5\nG1 Z-1 F100\nG28 X15 Z2\nG1 Y20 F100\n"},
};

TEST(ControllerReading, CyclesAndHomingRunAsRs274RunsThem)
{
    if (gcodetest::rs274::program().isEmpty())
        GTEST_SKIP() << "rs274 is not installed";
    for (const ControllerCase &c : kControllerCases) {
        SCOPED_TRACE(c.name);
        // Home at the machine's zero, as the simulation knows no other.
        const std::string program = std::string(c.program) + "M2\n";
        const gcodetest::rs274::Reading reading = gcodetest::rs274::read(program, {0, 0, 0});
        ASSERT_TRUE(reading.ran) << reading.error;
        const std::vector<ControllerStep> expected = controllerSteps(reading);
        std::vector<ControllerStep> simulated;
        try {
            simulated = simulatedSteps(parseTriDexelProgram(program, {}));
        } catch (const std::exception &e) {
            ADD_FAILURE() << "the simulation refuses the program: " << e.what();
        }
        bool same = expected.size() == simulated.size();
        for (std::size_t i = 0; same && i < expected.size(); ++i)
            same = expected[i].feed == simulated[i].feed &&
                   glm::length(expected[i].to - simulated[i].to) < 1e-6;
        EXPECT_TRUE(same) << "rs274:\n"
                          << described(expected) << "simulation:\n"
                          << described(simulated);
    }
}

} // namespace
