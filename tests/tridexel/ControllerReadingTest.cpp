// The simulation's program reader against LinuxCNC's rs274 on the same programs: drilling
// cycles (G98 and G99, R, pecks) and homing run to the same places, rapid where rs274 traverses
// and fed where it feeds, so the simulated tool retracts where a controller's does. Skips where
// rs274 is not installed.
#include "../gcode/ControllerPrograms.h"

#include <tridexel/TriDexelProgram.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace gcodetest;

std::vector<ControllerStep> simulatedSteps(const tridexel::TriDexelProgram &program)
{
    std::vector<ControllerStep> steps;
    for (const tridexel::TriDexelMove &m : program.moves)
        steps.push_back(
            {m.kind == 0, glm::dvec3(m.endPosition[0], m.endPosition[1], m.endPosition[2])});
    return steps;
}

TEST(ControllerReading, CyclesAndHomingRunAsRs274RunsThem)
{
    if (rs274::program().isEmpty())
        GTEST_SKIP() << "rs274 is not installed";
    for (const ControllerProgram &c : kControllerPrograms) {
        SCOPED_TRACE(c.name);
        const rs274::Reading reading = rs274::read(c.text, {0, 0, 0});
        ASSERT_TRUE(reading.ran) << reading.error;
        const std::vector<ControllerStep> expected = controllerSteps(reading);
        std::vector<ControllerStep> simulated;
        try {
            simulated = simulatedSteps(tridexel::parseTriDexelProgram(c.text, {}));
        } catch (const std::exception &e) {
            ADD_FAILURE() << "the simulation refuses the program: " << e.what();
        }
        EXPECT_TRUE(sameSteps(expected, simulated)) << "rs274:\n"
                                                    << described(expected) << "simulation:\n"
                                                    << described(simulated);
    }
}

} // namespace
