/*
 * Checks the planner of short tool moves between two poses, first on a slab too far away to matter
 * and then on a real shaft. The slab tests isolate the limits on distance and turn, the plain
 * two-pose path and the filling in of lift directions. The shaft test finds the surface by
 * bisection, starts and ends just above it, and passes each path found through the path validator,
 * dense FCL samples and the sweep proof. An empty pose list means that no transfer was found, so
 * it has to be tested before a path is used.
 */
#include "FclReference.h"
#include "FourAxisFixtures.h"

#include <fouraxis/collision/internal/SafeTransfer.h>
#include <fouraxis/collision/internal/SweepChecks.h>
#include <fouraxis/collision/internal/ToolPoseQuery.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using fouraxis::buildMeshCollisionGeometry;
using fouraxis::MachinePose;
using fouraxis::PlanningToolPose;
using fouraxis::ToolBody;
using fouraxis::TransferPath;
using tridexel::CutterShape;

constexpr double kPi = 3.14159265358979323846;

ToolBody ballTool()
{
    return CutterShape{tridexel::BallEnd, 1, 2, 4, 30, 8, 0};
}

// A slab under planning Z = 0 .. 40, X -20 .. 20, Y -40 .. -30: far from poses above Y = 0.
fouraxis::MeshCollisionGeometry farSlab()
{
    std::vector<fouraxis::MeshTriangle> mesh;
    const double lo[3] = {-20, -40, 0}, hi[3] = {20, -30, 40};
    fouraxistest::addBox(mesh, lo, hi);
    return buildMeshCollisionGeometry(mesh, fouraxis::identityPlanningTransform());
}

// The angle turns the unit axis in the XY plane, so the tool stays square to planning Z. 90
// degrees points along +Y, away from the slab.
PlanningToolPose pose(double x, double y, double z, double thetaDeg)
{
    PlanningToolPose p;
    p.tip[0] = x;
    p.tip[1] = y;
    p.tip[2] = z;
    p.axis[0] = std::cos(thetaDeg * kPi / 180);
    p.axis[1] = std::sin(thetaDeg * kPi / 180);
    p.axis[2] = 0;
    return p;
}

// The slab is out of reach, so a refusal can come only from the limits. A step of 2.5 mm exceeds
// the 2 passed after the lift limit. Turning from 30 to 151 degrees is 121 and is refused, while
// 149 gives 119 and is accepted, which brackets the turn limit from both sides.
TEST(SafeTransfer, RefusesTooFarAndTooMuchTurn)
{
    const auto g = farSlab();
    double a[3] = {0, 1, 0}, b[3] = {0, 1, 0};
    EXPECT_TRUE(fouraxis::planSafeTransfer(g, ballTool(), pose(0, 10, 10, 90),
                                           pose(2.5, 10, 10, 90), a, b, 0.5, 2, true)
                    .poses.empty());
    EXPECT_TRUE(fouraxis::planSafeTransfer(g, ballTool(), pose(0, 10, 10, 30), pose(0, 10, 10, 151),
                                           a, b, 0.5, 2, true)
                    .poses.empty());
    EXPECT_FALSE(fouraxis::planSafeTransfer(g, ballTool(), pose(0, 10, 10, 30),
                                            pose(0, 10, 10, 149), a, b, 0.5, 2, true)
                     .poses.empty());
}

// The step is sqrt(1 + 0.25), about 1.12 mm, and thus within the limit of 2. With no turn and
// nothing in the way, no pose may be inserted and no lift added, even though lifting is allowed.
TEST(SafeTransfer, StraightMoveAtOneOrientationIsTheTwoPoses)
{
    const auto g = farSlab();
    double a[3] = {0, 0, 0}, b[3] = {0, 0, 0};
    const TransferPath t = fouraxis::planSafeTransfer(g, ballTool(), pose(0, 10, 10, 90),
                                                      pose(1, 10, 10.5, 90), a, b, 0.5, 2, true);
    ASSERT_EQ(t.poses.size(), 2u);
    EXPECT_EQ(t.lift, 0);
    EXPECT_EQ(t.poses[1].tip[0], 1);
}

// The direction a has only a Z part, which counts as zero because lifting happens across planning
// Z. The call writes into both arrays: a becomes the axis at 80 degrees and b the one at 100, each
// with its own pose's angle.
TEST(SafeTransfer, ZeroLiftDirectionsBecomeTheAxes)
{
    const auto g = farSlab();
    double a[3] = {0, 0, 5}, b[3] = {0, 0, 0};
    fouraxis::planSafeTransfer(g, ballTool(), pose(0, 10, 10, 80), pose(0.5, 10, 10, 100), a, b,
                               0.5, 2, true);
    EXPECT_NEAR(a[0], std::cos(80 * kPi / 180), 1e-12);
    EXPECT_NEAR(a[1], std::sin(80 * kPi / 180), 1e-12);
    EXPECT_NEAR(b[0], std::cos(100 * kPi / 180), 1e-12);
    EXPECT_NEAR(b[2], 0, 1e-12);
}

// The lowest clear machine z over (x, 0, A) for the tool, found by bisection.
double surfaceHeight(const fouraxis::MeshCollisionGeometry &g, const ToolBody &tool, double x,
                     double a)
{
    const fouraxis::MachinePoseContext context{g, tool};
    // Bisection keeps lo at a height that collides and hi at one that is clear, so returning hi
    // errs on the clear side. It relies on the tool being clear at maxRadius + 1 and on a single
    // change from hit to clear. Forty halvings shrink a 50 mm range to under 1e-10 mm, far below
    // the 0.0005 added by the caller.
    double lo = 0, hi = g.maxRadius + 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        (fouraxis::machinePoseCollides(context, {x, 0, mid, a}, 0.0002) ? lo : hi) = mid;
    }
    return hi;
}

// Grazing transfers over the packaged sh1 part, each end 0.5 um above the surface: every
// transfer found is clear as written (rounded machine poses joined by linear XYZA moves) by
// FCL on dense samples, and the sweep proof finds no contact in it; a maximum lift is kept.
TEST(SafeTransfer, WrittenTransfersOverARealPartStayClear)
{
    const auto mesh = fouraxistest::packagedStl("/usr/share/opencascade/data/stl/sh1.stl");
    if (!mesh)
        GTEST_SKIP() << "sh1.stl is not installed (occt-misc)";
    const auto g = buildMeshCollisionGeometry(*mesh, fouraxistest::axisAlongMeshX(*mesh));
    const fouraxistest::FclReference reference(g);
    const ToolBody tool = ballTool();
    const auto &root = g.nodes.front();
    // A fixed seed repeats the same forty transfers on every run, so the minimum counts at the end
    // are stable.
    fouraxistest::Seeded random(21);
    int found = 0, lifted = 0;
    for (int i = 0; i < 40; ++i) {
        // Machine X runs along planning Z, hence the index 2. Staying 3 mm inside the box keeps
        // the start over the part, and the end lies at most 1 mm further.
        const double x0 = random.uniform(root.boxMin[2] + 3, root.boxMax[2] - 3);
        const double a0 = random.uniform(0, 360);
        const double x1 = x0 + random.uniform(-1, 1);
        const double a1 = a0 + random.uniform(-3, 3);
        const MachinePose m0{x0, 0, surfaceHeight(g, tool, x0, a0) + 0.0005, a0};
        const MachinePose m1{x1, 0, surfaceHeight(g, tool, x1, a1) + 0.0005, a1};
        const PlanningToolPose p0 = fouraxis::planningToolPoseFromMachine(m0);
        const PlanningToolPose p1 = fouraxis::planningToolPoseFromMachine(m1);
        double a[3] = {p0.axis[0], p0.axis[1], 0}, b[3] = {p1.axis[0], p1.axis[1], 0};
        // Alternating between a tight and a loose limit makes the bound on t.lift matter in both
        // cases.
        const double maxLift = i % 2 ? 0.5 : 0.1;
        const TransferPath t = fouraxis::planSafeTransfer(g, tool, p0, p1, a, b, maxLift, 2, true);
        // A refusal is a valid answer for a grazing pair, so it is skipped here and limited only
        // by the final count of transfers found.
        if (t.poses.empty())
            continue;
        ++found;
        lifted += t.lift > 0;
        EXPECT_LE(t.lift, maxLift + 1e-12);
        ASSERT_TRUE(fouraxis::validateTransferPath(g, tool, t.poses));
        for (std::size_t j = 1; j < t.poses.size(); ++j) {
            const auto &q0 = t.poses[j - 1];
            const auto &q1 = t.poses[j];
            // Rounding can shift a pose towards the surface, so the checks use the rounded poses,
            // not the planned ones. A comes back from atan2 and may jump by a full turn: from 359
            // to 1 the remainder is 2, so the end becomes 361 and the move does not swing back
            // through 358 degrees.
            MachinePose w0 = fouraxis::roundedMachinePoseFromPlanning(
                q0.tip, std::atan2(q0.axis[1], q0.axis[0]));
            MachinePose w1 = fouraxis::roundedMachinePoseFromPlanning(
                q1.tip, std::atan2(q1.axis[1], q1.axis[0]));
            // The writer keeps A continuous along a move.
            w1.a = w0.a + std::remainder(w1.a - w0.a, 360.0);
            for (int k = 0; k <= 50; ++k)
                ASSERT_FALSE(
                    reference.collides(tool, fouraxis::interpolateMachineMove(w0, w1, k / 50.0)))
                    << "transfer " << i << " move " << j << " sample " << k;
            // A grazing move may run the proof out of budget, but never into a contact.
            EXPECT_NE(fouraxis::checkSweepClearance(g, tool, w0, w1, 1024, 0).status,
                      fouraxis::SweepCollision)
                << "transfer " << i << " move " << j;
        }
    }
    // Without these minimums the test would pass if every transfer were refused, or if none had
    // needed a lift.
    EXPECT_GT(found, 10);
    EXPECT_GT(lifted, 3);
}

} // namespace
