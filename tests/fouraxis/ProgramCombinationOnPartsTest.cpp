#include "CombinedProgramChecks.h"
#include "FclReference.h"
#include "FourAxisFixtures.h"

#include <fouraxis/collision/internal/SweepChecks.h>
#include <fouraxis/collision/internal/ToolPoseQuery.h>
#include <fouraxis/combine/FourAxisProgramCombination.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <map>
#include <sstream>

namespace {

using fouraxis::FourAxisProgramEntry;
using fouraxis::MachinePose;
using fouraxis::ToolBody;

// Stage programs of one rapid each, to starts below the safe radius around a packaged part,
// combined with the job's kind of handoff check (the certified sweep, clear at once over the
// safe radius). Every written move, approach, handoffs and retracts, must be free of contact
// by FCL with the tools at their whole length; A must move by whole-turn shifts only. With a
// check that passes everything and starts whose plunges the sweep refuses, the same audit
// finds the contacts: it can fail.
TEST(ProgramCombinationOnParts, HandoffsClearThePartByAnIndependentCheck)
{
    const auto mesh = fouraxistest::packagedStl("/usr/share/opencascade/data/stl/propeller.stl");
    if (!mesh)
        GTEST_SKIP() << "propeller.stl is not installed (occt-misc)";
    const auto g = fouraxis::buildMeshCollisionGeometry(*mesh, fouraxistest::axisAlongMeshX(*mesh));
    const fouraxistest::FclReference reference(g);
    std::map<std::int32_t, ToolBody> tools;
    tools[1] = tridexel::CutterShape{tridexel::FlatEnd, 1, 6, 6, 40, 15, 0};
    tools[1].holderDiameter = 20;
    tools[1].holderLength = 15;
    tools[2] = tridexel::CutterShape{tridexel::BallEnd, 1, 4, 4, 35, 10, 0};
    tools[3] = tridexel::CutterShape{tridexel::BallEnd, 1, 2, 4, 30, 8, 0};
    tools[3].holderDiameter = 16;
    tools[3].holderLength = 10;
    const double safeRadius = g.maxRadius + 3 + 1;
    const auto sweepCheck = [&](std::int32_t tool, const MachinePose &from, const MachinePose &to) {
        if (std::min(from.z, to.z) >= safeRadius)
            return true;
        const auto it = tools.find(tool);
        return it != tools.end() && fouraxis::isSweepClear(g, it->second, from, to, 1024);
    };

    // Starts the sweep check proves reachable by a plunge from the safe radius, and starts
    // inside the part.
    std::vector<MachinePose> reachable, blocked;
    const auto around = fouraxistest::posesAround(g, 93, 400, 0.6 * g.maxRadius, g.maxRadius + 2);
    for (const MachinePose &p : around) {
        const std::int32_t tool = std::int32_t(reachable.size() % 3) + 1;
        const MachinePose over{p.x, p.y, safeRadius + 0.5, p.a};
        if (reachable.size() < 6 && sweepCheck(tool, over, p))
            reachable.push_back(p);
    }
    for (const MachinePose &p : fouraxistest::posesNearSurface(g, 94, 400, 2)) {
        const std::int32_t tool = std::int32_t(blocked.size() % 3) + 1;
        if (blocked.size() < 6 &&
            reference.collides(tools[tool],
                               fouraxistest::planningPoseOfMachine(p.x, p.y, p.z, p.a)))
            blocked.push_back(p);
    }
    ASSERT_EQ(reachable.size(), 6u);
    ASSERT_EQ(blocked.size(), 6u);

    const char *names[] = {"ROUGHING", "REST_MILLING", "FINISHING"};
    const auto entries = [&](const std::vector<MachinePose> &starts) {
        std::vector<FourAxisProgramEntry> out;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const MachinePose &p = starts[i];
            // Five decimals, as the stages write them.
            std::ostringstream text;
            text << std::fixed;
            text.precision(5);
            // Whole turns away from where the blocks before left A: the shifts take them out.
            text << "S10000 M3\nG0 X" << p.x << " Y" << p.y << " Z" << p.z << " A"
                 << p.a + 720.0 * double(i % 3) - 360.0 << "\n";
            out.push_back({names[i % 3], text.str(), std::int32_t(i % 3) + 1});
        }
        return out;
    };

    const auto good = entries(reachable);
    const std::string program = fouraxis::combineFourAxisPrograms(good, {safeRadius, sweepCheck});
    const fouraxistest::ProgramAudit audit =
        fouraxistest::auditProgramWithFcl(program, reference, tools, safeRadius);
    EXPECT_EQ(audit.contacts, 0);
    EXPECT_GT(audit.nearPart, 500);
    std::vector<fouraxistest::RotaryTrace> sources;
    for (const auto &e : good)
        sources.push_back(fouraxistest::traceRotaryWords(e.program));
    EXPECT_EQ(fouraxistest::rotaryProblems(fouraxistest::traceRotaryWords(program), sources),
              std::vector<std::string>{});
    EXPECT_EQ(fouraxistest::rotaryProblems(fouraxistest::traceWithProgramReader(program), sources),
              std::vector<std::string>{});

    // The real check refuses the blocked starts; a check that passes everything lets them
    // through, and the audit sees it.
    EXPECT_THROW(fouraxis::combineFourAxisPrograms(entries(blocked), {safeRadius, sweepCheck}),
                 std::runtime_error);
    const auto anything = [](std::int32_t, const MachinePose &, const MachinePose &) {
        return true;
    };
    const std::string unsafe =
        fouraxis::combineFourAxisPrograms(entries(blocked), {safeRadius, anything});
    EXPECT_TRUE(fouraxistest::programTouchesByFcl(unsafe, reference, tools));
}

} // namespace
