#include "FclReference.h"
#include "FourAxisFixtures.h"

#include <fouraxis/collision/internal/SweepChecks.h>
#include <fouraxis/collision/internal/ToolPoseQuery.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using fouraxis::buildMeshCollisionGeometry;
using fouraxis::checkSweepClearance;
using fouraxis::identityPlanningTransform;
using fouraxis::MachinePose;
using fouraxis::PlanningToolPose;
using fouraxis::SweepCheckResult;
using fouraxis::ToolBody;
using tridexel::CutterShape;

constexpr double kPi = 3.14159265358979323846;

CutterShape flatCutter()
{
    return CutterShape{tridexel::FlatEnd, 1, 2, 4, 30, 10, 0};
}

// A wall 0.01 mm thick across planning X at X = 5, from Y = -20 to 20 and Z = -20 to 20.
fouraxis::MeshCollisionGeometry thinWall()
{
    std::vector<fouraxis::MeshTriangle> mesh;
    const double lo[3] = {5, -20, -20}, hi[3] = {5.01, 20, 20};
    fouraxistest::addBox(mesh, lo, hi);
    return buildMeshCollisionGeometry(mesh, identityPlanningTransform());
}

TEST(SweepClearance, PureTranslationFindsAThinWallBetweenClearEnds)
{
    const auto wall = thinWall();
    const ToolBody tool = flatCutter();
    // At A = 0 the tip is planning (y, z, x) with the axis along planning +Y: machine y moves
    // the tool across the wall, the body spanning planning Y -30 to 0.
    const MachinePose start{0, -10, -30, 0};
    const MachinePose end{0, 20, -30, 0};
    ASSERT_FALSE(fouraxis::machinePoseCollides({wall, tool}, start, 0));
    ASSERT_FALSE(fouraxis::machinePoseCollides({wall, tool}, end, 0));
    const SweepCheckResult r = checkSweepClearance(wall, tool, start, end, 1024, 0);
    EXPECT_EQ(r.status, fouraxis::SweepCollision);
    EXPECT_FALSE(r.endpointCollision);
    // Beside the wall the same move is clear.
    const SweepCheckResult beside =
        checkSweepClearance(wall, tool, {40, -10, -30, 0}, {40, 20, -30, 0}, 1024, 0);
    EXPECT_EQ(beside.status, fouraxis::SweepClear);
}

TEST(SweepClearance, EndPoseContactIsReportedWithoutEvaluations)
{
    const auto wall = thinWall();
    const ToolBody tool = flatCutter();
    const MachinePose touching{0, 5, -30, 0};
    for (std::uint64_t budget : {1u, 1024u}) {
        const SweepCheckResult r =
            checkSweepClearance(wall, tool, {0, -10, -30, 30}, touching, budget, 0);
        EXPECT_EQ(r.status, fouraxis::SweepCollision);
        EXPECT_TRUE(r.endpointCollision);
        EXPECT_EQ(r.count, 0);
    }
}

TEST(SweepClearance, TurnsBeyondHalfATurnAreLeftUndecided)
{
    const auto wall = thinWall();
    const ToolBody tool = flatCutter();
    struct Case
    {
        double a0, a1;
        std::int32_t status;
    } cases[] = {{0, 181, fouraxis::SweepUndecided},
                 {350, 10, fouraxis::SweepUndecided},
                 {0, 180, fouraxis::SweepClear}};
    for (const Case &c : cases) {
        const SweepCheckResult r =
            checkSweepClearance(wall, tool, {100, 0, 10, c.a0}, {100, 0, 10, c.a1}, 1024, 0);
        EXPECT_EQ(r.status, c.status) << c.a0 << " to " << c.a1;
        if (c.status == fouraxis::SweepUndecided)
            EXPECT_EQ(r.count, 0);
        else
            EXPECT_GT(r.count, 0);
    }
}

TEST(SweepClearance, ABudgetOfOneCannotProveAMoveThatNeedsSubdivision)
{
    const auto wall = thinWall();
    const ToolBody tool = flatCutter();
    // Turning 30 degrees 9 mm from the wall: one test inflated by the whole turn's reach
    // (16 mm) cannot prove it, halves of halves can.
    const MachinePose p0{0, -7, -30, 0}, p1{0, -7, -30, 30};
    ASSERT_EQ(checkSweepClearance(wall, tool, p0, p1, 1024, 0).status, fouraxis::SweepClear);
    const SweepCheckResult r = checkSweepClearance(wall, tool, p0, p1, 1, 0);
    EXPECT_EQ(r.status, fouraxis::SweepUndecided);
    EXPECT_EQ(r.count, 1);
}

TEST(SweepClearance, FindsAContactBetweenTheFirstMidpointsOfATurn)
{
    // At machine (0, 0, 20, A) the tool lies on the ray at 90 - A degrees from radius 20 to 50.
    // A 1 mm cube at radius 35 on the ray of A = -8 meets the shank for A in about -12 .. -4,
    // s in 0.2 .. 0.4 of the turn from -20 to 20; the first midpoint (A = 0) is 2.4 mm clear.
    const double theta = 98 * kPi / 180;
    const double c[3] = {35 * std::cos(theta), 35 * std::sin(theta), 0};
    std::vector<fouraxis::MeshTriangle> mesh;
    const double lo[3] = {c[0] - 0.5, c[1] - 0.5, -0.5}, hi[3] = {c[0] + 0.5, c[1] + 0.5, 0.5};
    fouraxistest::addBox(mesh, lo, hi);
    const auto cube = buildMeshCollisionGeometry(mesh, identityPlanningTransform());
    const SweepCheckResult r =
        checkSweepClearance(cube, flatCutter(), {0, 0, 20, -20}, {0, 0, 20, 20}, 1024, 0);
    EXPECT_EQ(r.status, fouraxis::SweepCollision);
    EXPECT_FALSE(r.endpointCollision);
    // Turning the other way round the cube's side of the axis is clear.
    EXPECT_EQ(
        checkSweepClearance(cube, flatCutter(), {0, 0, 20, 0}, {0, 0, 20, 40}, 1024, 0).status,
        fouraxis::SweepClear);
}

TEST(SweepClearance, RefusesABadClearance)
{
    const auto wall = thinWall();
    for (double c : {-0.1, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity()}) {
        try {
            checkSweepClearance(wall, flatCutter(), {}, {}, 16, c);
            FAIL() << c;
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(e.what(), "Invalid sweep clearance");
        }
    }
}

TEST(SweepSampled, IdenticalClearPosesAreOneSample)
{
    const auto wall = thinWall();
    const SweepCheckResult r =
        fouraxis::checkSweepSampled(wall, flatCutter(), {0, 0, 50, 0}, {0, 0, 50, 0});
    EXPECT_EQ(r.status, fouraxis::SweepSampledClear);
    EXPECT_EQ(r.count, 1);
    const SweepCheckResult through =
        fouraxis::checkSweepSampled(wall, flatCutter(), {0, -10, -30, 0}, {0, 20, -30, 0});
    EXPECT_EQ(through.status, fouraxis::SweepCollision);
    EXPECT_FALSE(through.endpointCollision);
}

PlanningToolPose pivotless(const PlanningToolPose &p0, const PlanningToolPose &p1, double s)
{
    const double t0 = std::atan2(p0.axis[1], p0.axis[0]);
    const double turn = std::remainder(std::atan2(p1.axis[1], p1.axis[0]) - t0, 2 * kPi);
    PlanningToolPose p;
    for (int i = 0; i < 3; ++i)
        p.tip[i] = (1 - s) * p0.tip[i] + s * p1.tip[i];
    p.axis[0] = std::cos(t0 + s * turn);
    p.axis[1] = std::sin(t0 + s * turn);
    p.axis[2] = 0;
    return p;
}

// Fixed-seed four-axis moves starting near the packaged sh1 part: no move proven clear has a
// contact that FCL finds on 200 samples of the same motion (a few on 10,000), for the
// machine-move proof and the planning-pose proof alike; and the moves the proof refuses
// include real contacts.
TEST(SweepClearance, NoProvenMoveTouchesTheReferenceOnARealPart)
{
    const auto mesh = fouraxistest::packagedStl("/usr/share/opencascade/data/stl/sh1.stl");
    if (!mesh)
        GTEST_SKIP() << "sh1.stl is not installed (occt-misc)";
    const auto g = buildMeshCollisionGeometry(*mesh, fouraxistest::axisAlongMeshX(*mesh));
    const fouraxistest::FclReference reference(g);
    ToolBody tool = CutterShape{tridexel::BallEnd, 1, 2, 4, 30, 8, 0};
    tool.holderDiameter = 16;
    tool.holderLength = 10;
    // Moves between clear poses near the surface, so that contacts lie inside the moves.
    const fouraxis::MachinePoseContext context{g, tool};
    std::vector<std::pair<MachinePose, MachinePose>> moves;
    fouraxistest::Seeded random(12);
    for (const MachinePose &p0 : fouraxistest::posesNearSurface(g, 11, 1500, 5)) {
        if (moves.size() == 150)
            break;
        const MachinePose p1{p0.x + random.uniform(-8, 8), p0.y + random.uniform(-8, 8),
                             p0.z + random.uniform(-8, 8), p0.a + random.uniform(-40, 40)};
        if (!fouraxis::machinePoseCollides(context, p0, 0) &&
            !fouraxis::machinePoseCollides(context, p1, 0))
            moves.emplace_back(p0, p1);
    }
    ASSERT_EQ(moves.size(), 150u);
    int proven = 0, contacts = 0, planningProven = 0;
    std::vector<std::size_t> provenMoves;
    constexpr int kSamples = 200;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const auto [p0, p1] = moves[i];
        const SweepCheckResult r = checkSweepClearance(g, tool, p0, p1, 1024, 0);
        bool touched = false;
        for (int k = 0; k <= kSamples && !touched; ++k)
            touched = reference.collides(
                tool, fouraxis::interpolateMachineMove(p0, p1, double(k) / kSamples));
        if (r.status == fouraxis::SweepClear) {
            ++proven;
            provenMoves.push_back(i);
            ASSERT_FALSE(touched) << "move " << i << " proven clear but touches";
        }
        if (touched) {
            ++contacts;
            EXPECT_NE(r.status, fouraxis::SweepClear);
        }

        const PlanningToolPose q0 = fouraxis::planningToolPoseFromMachine(p0);
        const PlanningToolPose q1 = fouraxis::planningToolPoseFromMachine(p1);
        if (fouraxis::checkPlanningPoseSweep(g, tool, q0, q1, false, 1024)) {
            ++planningProven;
            for (int k = 0; k <= kSamples; ++k)
                ASSERT_FALSE(reference.collides(tool, pivotless(q0, q1, double(k) / kSamples)))
                    << "planning move " << i << " proven clear but touches at " << k;
        }
    }
    // A few proven moves again, densely: a contact between two of the samples above would
    // show here.
    constexpr int kDense = 10000;
    for (std::size_t n = 0; n < std::min<std::size_t>(provenMoves.size(), 8); ++n) {
        const auto [p0, p1] = moves[provenMoves[n]];
        for (int k = 0; k <= kDense; ++k)
            ASSERT_FALSE(reference.collides(
                tool, fouraxis::interpolateMachineMove(p0, p1, double(k) / kDense)))
                << "move " << provenMoves[n] << " proven clear but touches at " << k;
    }
    RecordProperty("proven", proven);
    RecordProperty("contacts", contacts);
    // The set must hold both kinds for the check to mean anything.
    EXPECT_GT(proven, 20);
    EXPECT_GT(planningProven, 20);
    EXPECT_GT(contacts, 5);
}

} // namespace
