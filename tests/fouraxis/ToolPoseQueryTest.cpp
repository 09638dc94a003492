#include "FclReference.h"
#include "FourAxisFixtures.h"

#include <fouraxis/collision/internal/ToolPoseQuery.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using fouraxis::buildMeshCollisionGeometry;
using fouraxis::identityPlanningTransform;
using fouraxis::MeshTriangle;
using fouraxis::PlanningToolPose;
using fouraxis::ToolBody;
using fouraxis::toolPoseCollides;
using tridexel::CutterShape;

// kind, taper mode, tip and shank diameter, overall and cutting length, half-angle.
CutterShape cutter(int kind, double tip, double shank, double overall, double cutting,
                   double angle = 0)
{
    return CutterShape{kind, 1, tip, shank, overall, cutting, angle};
}

PlanningToolPose upright(double x = 0, double y = 0, double z = 0)
{
    PlanningToolPose p;
    p.tip[0] = x;
    p.tip[1] = y;
    p.tip[2] = z;
    return p;
}

fouraxis::MeshCollisionGeometry single(const MeshTriangle &t)
{
    return buildMeshCollisionGeometry({t}, identityPlanningTransform());
}

TEST(ToolPoseQuery, ContactsShallowerThanTheToleranceDoNotCount)
{
    const ToolBody flat = cutter(tridexel::FlatEnd, 6, 6, 20, 20);
    // A large floor 0.05 um below the tip.
    const auto floor =
        single({{{{-50, -50, -0.00005f}, {50, -50, -0.00005f}, {0, 50, -0.00005f}}}});
    EXPECT_FALSE(toolPoseCollides(floor, flat, upright(), 0));
    EXPECT_TRUE(toolPoseCollides(floor, flat, upright(), 0.001));

    // A wall 3.00005 mm from the axis at height 5.
    const auto wall = single({{{{3.00005f, -5, 0}, {3.00005f, 5, 5}, {3.00005f, 5, 10}}}});
    EXPECT_FALSE(toolPoseCollides(wall, flat, upright(), 0));
    EXPECT_TRUE(toolPoseCollides(wall, flat, upright(), 0.001));
}

TEST(ToolPoseQuery, BallZoneGrowsWithTheClearance)
{
    const ToolBody ball = cutter(tridexel::BallEnd, 4, 4, 20, 20);
    const auto point = single({{{{0, 0, -0.5f}, {0, 0, -0.5f}, {0, 0, -0.5f}}}});
    EXPECT_FALSE(toolPoseCollides(point, ball, upright(), 0.1));
    EXPECT_TRUE(toolPoseCollides(point, ball, upright(), 0.6));
    // Beside the ball's lower half, where the cylinder of a flat tool would reach.
    const auto side = single({{{{1.9f, 0, 0.3f}, {1.9f, 0.01f, 0.3f}, {1.9f, 0, 0.31f}}}});
    EXPECT_FALSE(toolPoseCollides(side, ball, upright(), 0));
    EXPECT_TRUE(toolPoseCollides(side, cutter(tridexel::FlatEnd, 4, 4, 20, 20), upright(), 0));
}

TEST(ToolPoseQuery, TheBodyEndsAtTheHolderTopNotAtTheCuttingLength)
{
    // Cutting length 10, shank 6 mm to 30 mm, holder 20 mm wide for 15 mm more.
    ToolBody tool = cutter(tridexel::FlatEnd, 4, 6, 30, 10);
    tool.holderDiameter = 20;
    tool.holderLength = 15;
    auto ringAt = [](float radius, float z) {
        return single({{{{radius, -1, z}, {radius, 1, z}, {radius, 0, z + 0.5f}}}});
    };
    struct Case
    {
        float radius, z;
        bool touches;
        const char *what;
    } cases[] = {
        {1.9f, 5, true, "flutes"},
        {2.1f, 5, false, "beside the flutes"},
        {2.9f, 15, true, "shank above the cutting length"},
        {3.1f, 15, false, "beside the shank"},
        {9.9f, 35, true, "holder"},
        {10.1f, 35, false, "beside the holder"},
        {0.5f, 45.2f, false, "above the holder"},
        {0.5f, -1, false, "below the tip"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toolPoseCollides(ringAt(c.radius, c.z), tool, upright(), 0), c.touches) << c.what;
}

TEST(ToolPoseQuery, TaperedToolsFollowTheirCone)
{
    // Tapered flat: tip 2, shank 6, 10 degrees: the cone reaches the shank at 11.34 mm.
    const ToolBody cone = cutter(tridexel::TaperedFlatEnd, 2, 6, 30, 20, 10);
    auto pointAt = [](float radius, float z) {
        return single({{{{radius, 0, z}, {radius, 0, z}, {radius, 0, z}}}});
    };
    const double t = std::tan(10 * 3.14159265358979323846 / 180);
    EXPECT_TRUE(toolPoseCollides(pointAt(float(1 + 5 * t - 0.01), 5), cone, upright(), 0));
    EXPECT_FALSE(toolPoseCollides(pointAt(float(1 + 5 * t + 0.01), 5), cone, upright(), 0));
    EXPECT_TRUE(toolPoseCollides(pointAt(2.99f, 15), cone, upright(), 0));
    EXPECT_FALSE(toolPoseCollides(pointAt(3.01f, 15), cone, upright(), 0));
    // Tapered ball: r = 1, the taper leaves the ball at (1 - sin a) r.
    const ToolBody taperedBall = cutter(tridexel::TaperedBallEnd, 2, 6, 30, 20, 10);
    EXPECT_TRUE(toolPoseCollides(pointAt(0.5f, 0.2f), taperedBall, upright(), 0));
    EXPECT_FALSE(toolPoseCollides(pointAt(0.7f, 0.2f), taperedBall, upright(), 0));
}

// Slivers standing along the tool, each near the body at one end only: the cone widens
// upwards, so a sliver just inside its top radius touches, one just outside does not; the ball
// is widest at its centre's height, so a sliver that reaches that height from below touches
// there. Either side of the axis, and with a clearance that grows the body past them.
TEST(ToolPoseQuery, SliversNearTheBodyAtOneEndOnly)
{
    // Tip radius 1, shank 3, 10 degrees: the taper leaves the ball at (1 - sin a) and meets
    // the shank at 11.34 mm.
    const ToolBody tool = cutter(tridexel::TaperedBallEnd, 2, 6, 30, 20, 10);
    const double a = 10 * 3.14159265358979323846 / 180;
    const double ballTop = 1 - std::sin(a);
    const auto coneRadius = [&](double z) { return std::cos(a) + (z - ballTop) * std::tan(a); };
    const auto ballRadius = [](double z) { return std::sqrt(1 - (1 - z) * (1 - z)); };
    const auto sliver = [](double x, double z0, double z1) {
        return single({{{{float(x), -0.001f, float(z0)},
                         {float(x), 0.001f, float(z0)},
                         {float(x), 0.0f, float(z1)}}}});
    };
    struct Case
    {
        const char *what;
        double radius, z0, z1, clearance;
        bool touches;
    };
    const Case cases[] = {
        {"inside the cone's top", coneRadius(8) - 0.01, 3, 8, 0, true},
        {"outside the cone's top", coneRadius(8) + 0.01, 3, 8, 0, false},
        {"inside the cone's top, standing down", coneRadius(8) - 0.01, 8, 3, 0, true},
        {"outside, within the clearance", coneRadius(8) + 0.1, 3, 8, 0.2, true},
        {"inside the ball below its top", ballRadius(0.7) - 0.01, -0.3, 0.7, 0, true},
        {"outside the ball below its top", ballRadius(0.7) + 0.01, -0.3, 0.7, 0, false},
        {"inside the ball at its tip", 0.3, -0.5, 0.1, 0, true},
        {"outside the ball, within the clearance", ballRadius(0.7) + 0.1, -0.3, 0.7, 0.2, true},
    };
    for (const Case &c : cases)
        for (const double side : {1.0, -1.0}) {
            SCOPED_TRACE(testing::Message() << c.what << (side < 0 ? ", across the axis" : ""));
            EXPECT_EQ(toolPoseCollides(sliver(side * c.radius, c.z0, c.z1), tool, upright(),
                                       c.clearance),
                      c.touches);
        }
}

TEST(ToolPoseQuery, OnlyTheShankTouchesTheDeepSlot)
{
    // Flutes 4 mm wide in a 5 mm slot at 20 mm depth; the 6 mm shank above 8 mm meets the walls.
    const auto block =
        buildMeshCollisionGeometry(fouraxistest::deepSlotBlock(), identityPlanningTransform());
    const ToolBody tool = cutter(tridexel::FlatEnd, 4, 6, 40, 8);
    const PlanningToolPose pose = upright(0, 0, -20);
    EXPECT_TRUE(toolPoseCollides(block, tool, pose, 0));
    // The reference says the same, and that the flutes alone would pass: the fixture is
    // about the shank.
    const fouraxistest::FclReference reference(block);
    EXPECT_TRUE(reference.collides(tool, pose));
    EXPECT_FALSE(reference.collides(tool, pose, true));
    // A shank that fits the slot passes.
    EXPECT_FALSE(toolPoseCollides(block, cutter(tridexel::FlatEnd, 4, 4.8, 40, 8), pose, 0));
}

TEST(ToolPoseQuery, MachinePoseQuickRejectOnlyAboveTheAxis)
{
    const auto block =
        buildMeshCollisionGeometry(fouraxistest::deepSlotBlock(), identityPlanningTransform());
    const ToolBody tool = cutter(tridexel::FlatEnd, 4, 6, 40, 8);
    const fouraxis::MachinePoseContext context{block, tool};
    // Far out above the axis: clear without a walk.
    EXPECT_FALSE(fouraxis::machinePoseCollides(context, {0, 0, 200, 0}, 0));
    // Below the axis the shank reaches back up into the part: no quick answer there.
    EXPECT_TRUE(fouraxis::machinePoseCollides(context, {0, 0, -50, 0}, 0));
}

TEST(ToolPoseQuery, PlanningPoseOfAMachinePose)
{
    const auto p = fouraxis::planningToolPoseFromMachine({1, 2, 3, 90});
    EXPECT_NEAR(p.tip[0], 3, 1e-12);
    EXPECT_NEAR(p.tip[1], -2, 1e-12);
    EXPECT_NEAR(p.tip[2], 1, 1e-12);
    EXPECT_NEAR(p.axis[0], 1, 1e-12);
    EXPECT_NEAR(p.axis[1], 0, 1e-12);
    // A of 450 is A of 90; the written form inverts it up to the rounding.
    const auto q = fouraxis::planningToolPoseFromMachine({1, 2, 3, 450});
    EXPECT_NEAR(q.tip[0], 3, 1e-12);
    const auto m =
        fouraxis::roundedMachinePoseFromPlanning(p.tip, std::atan2(p.axis[1], p.axis[0]));
    EXPECT_DOUBLE_EQ(m.x, 1);
    EXPECT_DOUBLE_EQ(m.y, 2);
    EXPECT_DOUBLE_EQ(m.z, 3);
    EXPECT_DOUBLE_EQ(m.a, 90);
    EXPECT_DOUBLE_EQ(fouraxis::roundToProgram(0.000015), 0.00002);
    EXPECT_DOUBLE_EQ(fouraxis::roundToProgram(-0.000015), -0.00002);
}

struct RealPart
{
    const char *file;
};

class ToolPoseAgainstFcl : public ::testing::TestWithParam<RealPart>
{
};

// Fixed-seed poses around a packaged part (STL, or STEP meshed by OpenCASCADE), flat and ball tools
// with shank and holder: FCL's answer for the true body is ours, except within 1 um of contact,
// where ours at clearance 0.001 must still see every contact FCL sees and ours at clearance 0 none
// that FCL does not.
TEST_P(ToolPoseAgainstFcl, SameAnswerForEveryPose)
{
    const auto mesh = fouraxistest::packagedPart(GetParam().file);
    if (!mesh)
        GTEST_SKIP() << GetParam().file << " is not installed (occt-misc)";
    const auto g = buildMeshCollisionGeometry(*mesh, fouraxistest::axisAlongMeshX(*mesh));
    const fouraxistest::FclReference reference(g);
    ToolBody flat = cutter(tridexel::FlatEnd, 3, 6, 40, 12);
    flat.holderDiameter = 20;
    flat.holderLength = 15;
    const ToolBody ball = cutter(tridexel::BallEnd, 2, 4, 30, 8);
    int hits = 0, misses = 0, nearContact = 0;
    std::uint32_t seed = 7;
    for (const ToolBody *tool : {static_cast<const ToolBody *>(&flat), &ball}) {
        auto poses = fouraxistest::posesAround(g, seed++, 300, 0, g.maxRadius + 5);
        const auto near = fouraxistest::posesNearSurface(g, seed++, 600, 3);
        poses.insert(poses.end(), near.begin(), near.end());
        for (std::size_t i = 0; i < poses.size(); ++i) {
            const PlanningToolPose pose = fouraxis::planningToolPoseFromMachine(poses[i]);
            const bool ours = toolPoseCollides(g, *tool, pose, 0);
            const bool grown = toolPoseCollides(g, *tool, pose, 0.001);
            const bool fcl = reference.collides(*tool, pose);
            ASSERT_TRUE(!fcl || grown) << "missed a contact at pose " << i;
            ASSERT_TRUE(!ours || fcl) << "contact FCL does not see at pose " << i;
            if (ours == grown)
                ASSERT_EQ(ours, fcl) << "pose " << i;
            else
                ++nearContact;
            (fcl ? hits : misses) += 1;
        }
    }
    // Both answers must occur for the comparison to mean anything.
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 100);
    RecordProperty("near_contact", nearContact);
}

INSTANTIATE_TEST_SUITE_P(Packaged, ToolPoseAgainstFcl,
                         ::testing::Values(RealPart{"/usr/share/opencascade/data/stl/sh1.stl"},
                                           RealPart{
                                               "/usr/share/opencascade/data/stl/propeller.stl"},
                                           RealPart{"/usr/share/opencascade/data/step/screw.step"}),
                         [](const auto &info) {
                             const std::string f = info.param.file;
                             if (f.find("sh1") != std::string::npos)
                                 return std::string("Sh1");
                             return f.find("screw") != std::string::npos ? std::string("ScrewStep")
                                                                         : std::string("Propeller");
                         });

} // namespace
