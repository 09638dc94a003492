#include "FclReference.h"
#include "FourAxisFixtures.h"

#include <fouraxis/collision/internal/RetractRuns.h>

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <optional>

namespace {

using fouraxis::FinishPathPoint;
using fouraxis::RetractRunCounts;
using fouraxis::shortenRetractRuns;
using fouraxis::ToolBody;
using tridexel::CutterShape;

constexpr double kPi = 3.14159265358979323846;

const ToolBody kTool = CutterShape{tridexel::BallEnd, 1, 2, 4, 30, 8, 0};

FinishPathPoint radial(double radius, double thetaDeg, double z, bool retract, int tag = 0)
{
    const double t = thetaDeg * kPi / 180;
    FinishPathPoint p;
    p.position[0] = float(radius * std::cos(t));
    p.position[1] = float(radius * std::sin(t));
    p.position[2] = float(z);
    p.direction[0] = float(std::cos(t));
    p.direction[1] = float(std::sin(t));
    p.direction[2] = 0;
    p.retract = retract ? 1 : 0;
    p.tag = tag;
    return p;
}

struct Part
{
    fouraxis::MeshCollisionGeometry geometry;
    double axialLow, axialHigh;
};

std::optional<Part> sh1()
{
    const auto mesh = fouraxistest::packagedStl("/usr/share/opencascade/data/stl/sh1.stl");
    if (!mesh)
        return std::nullopt;
    Part p{fouraxis::buildMeshCollisionGeometry(*mesh, fouraxistest::axisAlongMeshX(*mesh)), 0, 0};
    p.axialLow = p.geometry.nodes[0].boxMin[2];
    p.axialHigh = p.geometry.nodes[0].boxMax[2];
    return p;
}

// Two cuts 1 mm above the part at one angle and axial place, a retract run up by `height`,
// across to the other angle and down, and two cuts there.
void addJump(std::vector<FinishPathPoint> &path, double rho, double z, double from, double to,
             double height, int tag)
{
    path.push_back(radial(rho, from, z, false, tag));
    path.push_back(radial(rho, from, z + 0.5, false, tag));
    path.push_back(radial(rho + height, from, z + 0.5, true, tag));
    path.push_back(radial(rho + height, to, z + 0.5, true, tag));
    path.push_back(radial(rho, to, z + 0.5, true, tag));
    path.push_back(radial(rho, to, z + 1, false, tag));
}

TEST(RetractRuns, PathWithoutRetractsStaysAsItIs)
{
    const auto g = fouraxis::buildMeshCollisionGeometry(fouraxistest::deepSlotBlock(),
                                                        fouraxis::identityPlanningTransform());
    std::vector<FinishPathPoint> path = {radial(50, 0, 0, false), radial(50, 10, 0, false)};
    const RetractRunCounts c = shortenRetractRuns(path, g, kTool, 0.005);
    EXPECT_EQ(c.direct + c.lowered + c.original, 0u);
    EXPECT_EQ(path.size(), 2u);
}

TEST(RetractRuns, RunsAtEitherEndAreNeverReplaced)
{
    const auto g = fouraxis::buildMeshCollisionGeometry(fouraxistest::deepSlotBlock(),
                                                        fouraxis::identityPlanningTransform());
    std::vector<FinishPathPoint> path = {radial(80, 0, 0, true), radial(50, 0, 0, false),
                                         radial(50, 5, 0, false), radial(80, 5, 0, true)};
    const RetractRunCounts c = shortenRetractRuns(path, g, kTool, 0.005);
    EXPECT_EQ(c.direct + c.lowered + c.original, 0u);
    EXPECT_EQ(path.size(), 4u);
}

// On the packaged sh1 shaft, 1.5 mm above it: short jumps become direct links, a 50 degree
// jump whose chord would cut the part becomes a lowered lift, a quarter turn whose retract is
// only 0.3 mm high stays; every replacement is clear under FCL on dense samples of its moves,
// and one thread and four agree.
TEST(RetractRuns, ShortensRetractsRoundARealPart)
{
    const auto part = sh1();
    if (!part)
        GTEST_SKIP() << "sh1.stl is not installed (occt-misc)";
    const auto &g = part->geometry;
    std::vector<FinishPathPoint> path;
    const double z = (part->axialLow + part->axialHigh) / 2;
    auto above = [&g](double at) {
        return fouraxis::maxRadiusInAxialRange(g, at - 2, at + 3) + 1.5;
    };
    addJump(path, above(z - 6), z - 6, 10, 15, 30, 1);   // direct
    addJump(path, above(z - 3), z - 3, 100, 150, 30, 2); // chord into the part: lowered
    addJump(path, above(z), z, 200, 290, 0.3, 3);        // too low to lower: stays
    addJump(path, above(z + 3), z + 3, 300, 302, 30, 4); // direct
    std::vector<FinishPathPoint> four = path;
    const int saved = omp_get_max_threads();
    omp_set_num_threads(1);
    const RetractRunCounts one = shortenRetractRuns(path, g, kTool, 0.005);
    omp_set_num_threads(4);
    const RetractRunCounts many = shortenRetractRuns(four, g, kTool, 0.005);
    omp_set_num_threads(saved);
    EXPECT_EQ(one.direct, 2u);
    EXPECT_EQ(one.lowered, 1u);
    EXPECT_EQ(one.original, 1u);
    EXPECT_EQ(many.direct, one.direct);
    EXPECT_EQ(many.lowered, one.lowered);
    EXPECT_EQ(many.original, one.original);
    ASSERT_EQ(four.size(), path.size());
    for (std::size_t i = 0; i < path.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(four[i].position[k], path[i].position[k]);
    // Direct runs lose their two middle points; the lowered one keeps three for three.
    EXPECT_EQ(path.size(), 4 * 6 - 2 - 2);

    const fouraxistest::FclReference reference(g);
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (!path[i].marker[0])
            continue;
        const FinishPathPoint &a = path[i - 1], &b = path[i];
        const double t0 = std::atan2(a.direction[1], a.direction[0]);
        const double turn =
            std::remainder(std::atan2(b.direction[1], b.direction[0]) - t0, 2 * kPi);
        for (int k = 0; k <= 200; ++k) {
            const double s = k / 200.0;
            fouraxis::PlanningToolPose p;
            for (int c = 0; c < 3; ++c)
                p.tip[c] = (1 - s) * a.position[c] + s * b.position[c];
            p.axis[0] = std::cos(t0 + s * turn);
            p.axis[1] = std::sin(t0 + s * turn);
            p.axis[2] = 0;
            ASSERT_FALSE(reference.collides(kTool, p)) << "move into point " << i << " at " << s;
        }
    }
}

} // namespace
