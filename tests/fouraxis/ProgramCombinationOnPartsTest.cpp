#include "CombinedProgramChecks.h"
#include "FclReference.h"
#include "FourAxisFixtures.h"

#include <fouraxis/collision/SweepChecks.h>
#include <fouraxis/collision/ToolPoseQuery.h>
#include <fouraxis/combine/FourAxisProgramCombination.h>

#include <gcode/reader/GcodeMotionParser.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <map>
#include <sstream>

namespace {

using fouraxis::FourAxisProgramEntry;
using fouraxis::MachinePose;
using fouraxis::PlanningToolPose;
using fouraxis::ToolBody;

constexpr double kPi = 3.14159265358979323846;

// The machine pose in the planning frame, written out here rather than taken from the code
// under test: tip (Y cos A + Z sin A, Z cos A - Y sin A, X), shank along (sin A, cos A, 0).
PlanningToolPose planningPose(double x, double y, double z, double aDegrees)
{
    const double a = aDegrees * kPi / 180;
    PlanningToolPose p;
    p.tip[0] = y * std::cos(a) + z * std::sin(a);
    p.tip[1] = z * std::cos(a) - y * std::sin(a);
    p.tip[2] = x;
    p.axis[0] = std::sin(a);
    p.axis[1] = std::cos(a);
    p.axis[2] = 0;
    return p;
}

struct Audit
{
    int samples = 0;
    int contacts = 0;
    int nearPart = 0; // samples below the safe radius
};

// Every move of the program as the program reader reads it, sampled every 0.05 mm and 0.5
// degrees, each sample asked of FCL with the block's tool to its holder's top.
Audit auditWithFcl(const std::string &program, const fouraxistest::FclReference &reference,
                   const std::map<std::int32_t, ToolBody> &tools, double safeRadius)
{
    GcodeMotionParser parser;
    std::istringstream in(program);
    parser.parseProgram(in);
    Audit audit;
    const GcodePathPoint *previous = nullptr;
    for (const GcodePathPoint &p : parser.points) {
        if (p.tool == 0)
            continue;
        if (previous && previous->tool == p.tool) {
            const double chord = std::sqrt((p.x - previous->x) * (p.x - previous->x) +
                                           (p.y - previous->y) * (p.y - previous->y) +
                                           (p.z - previous->z) * (p.z - previous->z));
            const int n = std::max({1, int(std::ceil(chord / 0.05)),
                                    int(std::ceil(std::fabs(p.a - previous->a) / 0.5))});
            for (int i = 0; i <= n; ++i) {
                const double s = double(i) / n;
                const double z = previous->z + s * (p.z - previous->z);
                ++audit.samples;
                if (z < safeRadius)
                    ++audit.nearPart;
                const PlanningToolPose pose = planningPose(previous->x + s * (p.x - previous->x),
                                                           previous->y + s * (p.y - previous->y), z,
                                                           previous->a + s * (p.a - previous->a));
                if (reference.collides(tools.at(p.tool), pose))
                    ++audit.contacts;
            }
        }
        previous = &p;
    }
    return audit;
}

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
        if (blocked.size() < 6 && reference.collides(tools[tool], planningPose(p.x, p.y, p.z, p.a)))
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
    const Audit audit = auditWithFcl(program, reference, tools, safeRadius);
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
    EXPECT_GT(auditWithFcl(unsafe, reference, tools, safeRadius).contacts, 0);
}

} // namespace
