/*
 * Checks how gaps between finishing poses are closed and how ring poses are tested, turned and
 * counted against the slices they belong to. Small builders make poses, edges and polygon slices;
 * the gap tests send them through one helper that fixes the layer and the tool size, while many of
 * the safety tests start from a shared square plan and add poses or contours to it. Expected
 * counts follow from those fixtures, so a change to the shared plan or to the helper's numbers
 * shifts results in several tests at once.
 */
#include <fouraxis/middletool/internal/FinishingGapBridges.h>
#include <fouraxis/middletool/internal/MiddleSliceSafety.h>

#include <platform/Job.h>

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace middleslicesafetytest {

namespace mt = fouraxis::middletool;
using fouraxis::radial::MotionKind;
using fouraxis::radial::PathKind;
using P2 = std::array<float, 2>;

constexpr float kDeg = 3.14159265f / 180.0f;

// Direction and both angle fields come from the one value in degrees, and the angle is not
// wrapped: 210 is stored as 210 degrees in radians although its direction equals that of -150.
// Tests of the turning sense rely on this. cl and cc get the same position.
mt::CuttingPose pose(std::int32_t layer, float x, float y, float angleDeg,
                     MotionKind motion = MotionKind::Cut, PathKind kind = PathKind::Finishing,
                     float z = 0)
{
    mt::CuttingPose p;
    p.layer = layer;
    p.motion = motion;
    p.path_kind = kind;
    p.cl = {x, y, z};
    p.cc = {x, y, z};
    const float a = angleDeg * kDeg;
    p.dir = {std::cos(a), std::sin(a), 0};
    p.angle = p.angle_unwrapped = a;
    return p;
}

fouraxis::radial::AtomicSegment edge(P2 a, P2 b)
{
    fouraxis::radial::AtomicSegment e;
    e.start = {a[0], a[1], 0};
    e.end = {b[0], b[1], 0};
    return e;
}

// The modulo joins the last point to the first, so four points give four edges and a closed
// contour. Callers list each corner once; repeating the first point at the end would add an edge
// of zero length.
mt::MiddleSlice polygonSlice(std::int32_t layer, const std::vector<P2> &points)
{
    mt::MiddleSlice s;
    s.index = layer;
    std::vector<fouraxis::radial::AtomicSegment> contour;
    for (std::size_t i = 0; i < points.size(); ++i)
        contour.push_back(edge(points[i], points[(i + 1) % points.size()]));
    s.contours.push_back(contour);
    return s;
}

struct Bridged
{
    std::vector<mt::CuttingPose> poses;
    mt::MiddleToolPlan plan;
};

// An empty slice: every direction passes, so the bridges show their sampling alone.
Bridged bridge(std::vector<mt::CuttingPose> poses,
               const mt::SliceSegments &segments = mt::SliceSegments{})
{
    Bridged b;
    b.poses = std::move(poses);
    // Layer 7 is the sole layer listed, paired with the one segment set, so gaps under test must
    // carry layer 7.
    mt::bridgeMiddleGaps(b.poses, {7}, {segments}, b.plan, 1.0f, 10.0f);
    return b;
}

TEST(FinishingGapBridges, CloseGapLosesItsRetractAndFlagsTheEnd)
{
    // The first gap is 0.015 mm, shorter than the 0.02 mm sample step, so the ends are joined with
    // no pose between them and only the retract disappears. The 0.485 mm to the last pose has no
    // other motion between its two cuts and is not taken as a gap.
    const auto b = bridge({pose(7, 0, 0, 0), pose(7, 0.0075f, 0, 0, MotionKind::Retract),
                           pose(7, 0.015f, 0, 0), pose(7, 0.5f, 0, 0)});
    ASSERT_EQ(b.poses.size(), 3u);
    EXPECT_EQ(b.poses[1].motion, MotionKind::Cut);
    EXPECT_EQ(b.poses[1].closing_link, 1);
    EXPECT_FLOAT_EQ(b.poses[1].cl[0], 0.015f);
    EXPECT_EQ(b.poses[2].closing_link, 0);
    EXPECT_EQ(b.plan.bridges, 1u);
    EXPECT_EQ(b.plan.bridgeSamples, 0u);
}

TEST(FinishingGapBridges, GapsBridgedUpToOneMillimetreInOnePlane)
{
    struct Case
    {
        float x;
        float z;
        std::size_t poses; // after bridging
        std::uint64_t bridges;
    };
    // Exactly 1 mm still counts: 1 / 0.02 gives 50 steps, so 49 samples plus the two ends make 51
    // poses. At 1.0001 mm, or with 0.0002 mm of height between the ends, the three poses stay as
    // they were. The transfer's own detour to y = 0.2 plays no part, as the gap is measured from
    // end to end.
    for (const Case c : {Case{1.0f, 0, 51, 1}, Case{1.0001f, 0, 3, 0}, Case{0.5f, 0.0002f, 3, 0}}) {
        const auto b = bridge({pose(7, 0, 0, 0), pose(7, 0.5f, 0.2f, 0, MotionKind::Transfer),
                               pose(7, c.x, 0, 0, MotionKind::Cut, PathKind::Finishing, c.z)});
        EXPECT_EQ(b.poses.size(), c.poses) << c.x;
        EXPECT_EQ(b.plan.bridges, c.bridges) << c.x;
        if (c.bridges) {
            EXPECT_EQ(b.plan.bridgeSamples, 49u);
            for (std::size_t k = 1; k + 1 < b.poses.size(); ++k) {
                EXPECT_NEAR(b.poses[k].cl[0], 0.02f * float(k), 1e-5f);
                EXPECT_EQ(b.poses[k].closing_link, 1);
            }
        }
    }
}

TEST(FinishingGapBridges, ForeignPoseInTheGapStopsTheBridge)
{
    // At 0.4 mm both gaps are short enough to bridge. What stops them is the pose between: one
    // belongs to another layer, the other to the same layer but to a roughing path.
    for (const auto &between : {pose(8, 0.2f, 0, 0, MotionKind::Retract),
                                pose(7, 0.2f, 0, 0, MotionKind::Retract, PathKind::Roughing)}) {
        const auto b = bridge({pose(7, 0, 0, 0), between, pose(7, 0.4f, 0, 0)});
        EXPECT_EQ(b.poses.size(), 3u);
        EXPECT_EQ(b.plan.bridges, 0u);
    }
}

TEST(FinishingGapBridges, RepeatedPoseIsDroppedAnywhere)
{
    // Position decides, not angle: the second pose goes although it points at 30 degrees, and the
    // earlier one survives. The last pose also repeats a position, but it is a retract after a cut
    // and remains.
    const auto b = bridge({pose(7, 0, 0, 0), pose(7, 0, 0, 30), pose(7, 5, 0, 0),
                           pose(7, 5, 0, 0, MotionKind::Retract)});
    ASSERT_EQ(b.poses.size(), 3u);
    EXPECT_FLOAT_EQ(b.poses[0].angle, 0);
    EXPECT_EQ(b.poses[2].motion, MotionKind::Retract);
}

TEST(FinishingGapBridges, TurnsTheShortWayRound)
{
    const auto b = bridge(
        {pose(7, 0, 0, 10), pose(7, 0.2f, 0, 0, MotionKind::Retract), pose(7, 0.4f, 0, 210)});
    // 0.4 mm in steps of 0.02 mm makes 20 steps, hence 19 samples and two ends. Index 19 is
    // therefore the last sample and index 20 the end pose.
    ASSERT_EQ(b.poses.size(), 21u);
    // Every sample takes its first safe direction, the start's own: the turn of -160 degrees
    // is never walked. The last sample before the end still points at 10 degrees.
    EXPECT_NEAR(b.poses[19].angle, 10 * kDeg, 1e-5f);

    // Blocked straight ahead, a sample must turn; it turns through -10, -20 .. not +10, +20.
    mt::SliceSegments wall =
        mt::buildSliceSegments(polygonSlice(7, {{5, -0.3f}, {6, -0.3f}, {6, 0.3f}, {5, 0.3f}}));
    const auto turned = bridge(
        {pose(7, 0, 0, 0), pose(7, 0.2f, 0, 0, MotionKind::Retract), pose(7, 0.4f, 0, 200)}, wall);
    // An empty failure list matters here: it shows that the negative angles below belong to
    // samples that did clear the wall.
    ASSERT_EQ(turned.plan.bridgeFailures.size(), 0u);
    for (std::size_t k = 1; k + 1 < turned.poses.size(); ++k)
        EXPECT_LT(turned.poses[k].angle, 0) << k;
}

TEST(FinishingGapBridges, SampleWithoutSafeDirectionIsRecorded)
{
    // The bridge runs inside a block: nothing there is safe.
    const auto block =
        mt::buildSliceSegments(polygonSlice(7, {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}}));
    const auto b =
        bridge({pose(7, 0, 0, 0), pose(7, 0.02f, 0, 0, MotionKind::Retract), pose(7, 0.06f, 0, 90)},
               block);
    ASSERT_EQ(b.plan.bridgeFailures.size(), 2u);
    EXPECT_EQ(b.plan.bridges, 0u);
    const mt::BridgeSafetyRecord &r = b.plan.bridgeFailures[0];
    EXPECT_EQ(r.gapIndex, 0u);
    EXPECT_EQ(r.sampleIndex, 1);
    // The count is that of the steps, 0.06 / 0.02 = 3, while only samples 1 and 2 lie between the
    // ends. Both are unsafe, which gives the two records.
    EXPECT_EQ(r.sampleCount, 3);
    EXPECT_FLOAT_EQ(r.bs[0], 0.06f);
    EXPECT_FLOAT_EQ(r.aeHit[0], 0); // the block's edges are far; the centre inside blocks it
    // The retract is removed even when the bridge fails, leaving the two ends, but the end pose
    // then gets no closing flag.
    ASSERT_EQ(b.poses.size(), 2u);
    EXPECT_EQ(b.poses[1].closing_link, 0);

    std::vector<mt::CuttingPose> poses{pose(9, 0, 0, 0), pose(9, 0.02f, 0, 0, MotionKind::Retract),
                                       pose(9, 0.06f, 0, 0)};
    mt::MiddleToolPlan plan;
    // Layer 9 is not in the list, so there is no slice to test its gap against and the call throws
    // instead of bridging unchecked.
    EXPECT_THROW(mt::bridgeMiddleGaps(poses, {7}, {block}, plan, 1, 10), std::runtime_error);
}

// A middle-stage plan: a 20 mm square slice, its finishing contour 1 mm outside it, pointing
// outward, and rings farther out.
fouraxis::radial::PlannerResult squarePlan()
{
    fouraxis::radial::PlannerResult plan;
    plan.slices.push_back(polygonSlice(3, {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}));
    plan.slices.push_back(polygonSlice(4, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}));
    plan.layer_stats.resize(2);
    plan.layer_stats[0].layer = 3;
    plan.layer_stats[1].layer = 4;
    // This makes 41 poses along x = 11, from y = -10 to 10 in steps of 0.5, all on layer 3. Slice
    // 4 gets none, so tests can see an unpopulated slice being dropped.
    for (int i = 0; i <= 40; ++i)
        plan.poses.push_back(pose(3, 11, -10 + 0.5f * float(i), 0));
    return plan;
}

TEST(MiddleSliceSafety, NoFinishingPoseInASliceFails)
{
    fouraxis::radial::PlannerResult plan = squarePlan();
    for (auto &p : plan.poses)
        p.layer = 99;
    // EXPECT_THROW would not compare the message, hence the explicit catch. FAIL covers a call
    // that returns normally, which would otherwise pass unnoticed.
    try {
        mt::planMiddleSliceSafety(plan, 1, 10, true);
        FAIL();
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Middle-tool rotary planning has no populated slices");
    }
}

TEST(MiddleSliceSafety, KeepsPopulatedSlicesAndProjectsRings)
{
    fouraxis::radial::PlannerResult plan = squarePlan();
    // A ring 2 mm farther out, pointing anywhere: it takes the contour's direction.
    for (int i = 0; i <= 10; ++i) {
        auto p = pose(3, 13, -5 + float(i), 77, MotionKind::Cut, PathKind::Roughing);
        p.radial_layer = 0;
        plan.poses.push_back(p);
    }
    const mt::MiddleToolPlan safe = mt::planMiddleSliceSafety(plan, 1, 10, true);
    // Slice 4 has no finishing pose, so its layer number, slice and statistics all go together and
    // the three lists stay the same length.
    ASSERT_EQ(safe.layers, std::vector<std::int32_t>{3});
    ASSERT_EQ(safe.slices.size(), 1u);
    ASSERT_EQ(safe.layerStats.size(), 1u);
    EXPECT_EQ(safe.finishingPoseCount, 41u);
    ASSERT_EQ(safe.offsetPoses.size(), 11u);
    for (const auto &p : safe.offsetPoses) {
        EXPECT_NEAR(p.dir[0], 1, 1e-6f);
        EXPECT_NEAR(p.angle, 0, 1e-6f);
    }
    // With the last argument true the 41 finishing poses are not checked: the 11 ring poses are
    // the whole total and the base count stays zero.
    EXPECT_EQ(safe.checked, 11u);
    EXPECT_EQ(safe.offsetChecked, 11u);
    EXPECT_EQ(safe.baseChecked, 0u);
    EXPECT_EQ(safe.offsetUnsafe, 0u);
    EXPECT_EQ(safe.insideCounts, std::vector<std::uint64_t>{0});
}

TEST(MiddleSliceSafety, WithoutSeparateBaseTheOuterRingIsTheBase)
{
    fouraxis::radial::PlannerResult plan = squarePlan();
    for (int ring = 0; ring < 2; ++ring)
        for (int i = 0; i <= 4; ++i) {
            auto p = pose(3, 12 + float(ring), float(i), 0, MotionKind::Cut, PathKind::Roughing);
            p.radial_layer = ring;
            plan.poses.push_back(p);
        }
    // A finishing pose inside the square, counted and found unsafe.
    plan.poses.push_back(pose(3, 5, 5, 0, MotionKind::Transfer));
    plan.poses.push_back(pose(3, 5, 5.5f, 0));
    const mt::MiddleToolPlan safe = mt::planMiddleSliceSafety(plan, 1, 10, false);
    EXPECT_EQ(safe.insideCounts, std::vector<std::uint64_t>{1});
    EXPECT_EQ(safe.offsetChecked, 5u); // ring 0 alone: ring 1 is level 0
    // The 41 contour poses and the cut at (5, 5.5) make 42. The transfer at (5, 5) is inside the
    // square too but is not checked, which is also why the inside count is 1 and not 2.
    EXPECT_EQ(safe.baseChecked, 42u);
    EXPECT_EQ(safe.baseUnsafe, 1u);
    ASSERT_EQ(safe.safetyRecords.size(), 1u);
    EXPECT_EQ(safe.safetyRecords[0].offsetLevel, 0);
    // The index runs over the finishing poses alone, transfers included and rings left out: 0 to
    // 40 are the contour, 41 the transfer, 42 the unsafe cut.
    EXPECT_EQ(safe.safetyRecords[0].index, 42u);
}

TEST(MiddleSliceSafety, EqualDistancesGoToTheLowerPose)
{
    // Four poses form an open path of three segments, and (1, 1) lies exactly 1 mm from the middle
    // of each. The tie must go to pose 0, whatever order the tree visits its boxes in.
    std::vector<mt::CuttingPose> list{pose(1, 0, 0, 0), pose(1, 0, 2, 0), pose(1, 2, 2, 0),
                                      pose(1, 2, 0, 0)};
    const mt::SegmentBoxTree tree = mt::buildSegmentBoxTree(list);
    ASSERT_EQ(tree.segments.size(), 3u);
    const auto near = mt::findNearestFinishingSegment(tree, {1, 1});
    ASSERT_TRUE(near.found);
    EXPECT_EQ(near.pose, 0u);
    EXPECT_FLOAT_EQ(near.distance2, 1);
    EXPECT_FLOAT_EQ(near.t, 0.5f);

    // Many segments: the tree answers as a scan does.
    std::vector<mt::CuttingPose> ring;
    for (int i = 0; i < 400; ++i) {
        // 400 steps of 0.0157 rad come just short of a full turn, and the sine term ripples x by
        // up to 0.3 mm so that the path is no plain circle.
        const float a = float(i) * 0.0157f;
        ring.push_back(pose(1, 10 * std::cos(a) + 0.3f * std::sin(7 * a), 10 * std::sin(a), 0));
    }
    const mt::SegmentBoxTree big = mt::buildSegmentBoxTree(ring);
    for (int q = 0; q < 50; ++q) {
        const P2 p{float(q % 7) * 3 - 9, float(q / 7) * 3 - 10};
        float best = INFINITY;
        for (std::size_t k = 0; k + 1 < ring.size(); ++k)
            best =
                std::min(best, mt::segmentDistanceSquared(p, p, {ring[k].cl[0], ring[k].cl[1]},
                                                          {ring[k + 1].cl[0], ring[k + 1].cl[1]}));
        // The tolerance grows with the squared distance: 0.001 at zero, 0.051 at 50.
        EXPECT_NEAR(mt::findNearestFinishingSegment(big, p).distance2, best, 1e-3f * (1 + best));
    }
}

// A ring pose 3 mm out whose own direction runs into a post: the repair turns it to the
// first safe half degree, clockwise first; a pose boxed in keeps its direction.
TEST(MiddleSliceSafety, RepairTurnsToTheFirstSafeDirection)
{
    fouraxis::radial::PlannerResult plan = squarePlan();
    plan.slices[0].contours.push_back(
        polygonSlice(3, {{17, -0.3f}, {18, -0.3f}, {18, 0.3f}, {17, 0.3f}}).contours[0]);
    auto p = pose(3, 13, 0, 0, MotionKind::Cut, PathKind::Roughing);
    p.radial_layer = 0;
    plan.poses.push_back(p);
    const mt::MiddleToolPlan safe = mt::planMiddleSliceSafety(plan, 1, 10, true);
    EXPECT_EQ(safe.repaired, 1u);
    EXPECT_EQ(safe.offsetUnsafe, 0u);
    const auto &r = safe.offsetPoses[0];
    // The post's near corner lies 4 mm ahead and 0.3 mm to the side of the turn, so a tool of
    // radius 1 gets past it only at about 19 degrees, here with a negative sign.
    EXPECT_LT(r.angle, 0);
    EXPECT_EQ(r.angle, r.angle_unwrapped);
    // One half degree less would still meet the post.
    const float back = r.angle + 0.5f * kDeg;
    EXPECT_FALSE(mt::checkToolPoseInSlice({13, 0}, {std::cos(back), std::sin(back)},
                                          mt::buildSliceSegments(safe.slices[0]), 1, 10));

    fouraxis::radial::PlannerResult boxed = squarePlan();
    // This block surrounds the pose's centre at (13, 0), so turning cannot help and the search
    // runs out of directions.
    boxed.slices[0].contours.push_back(
        polygonSlice(3, {{11.5f, -3}, {16, -3}, {16, 3}, {11.5f, 3}}).contours[0]);
    boxed.poses.push_back(p);
    const mt::MiddleToolPlan stuck = mt::planMiddleSliceSafety(boxed, 1, 10, true);
    EXPECT_EQ(stuck.offsetUnsafe, 1u);
    ASSERT_EQ(stuck.safetyRecords.size(), 1u);
    // The only ring is the outermost, which has level 1 when the base is separate; level 0 is left
    // for the base itself.
    EXPECT_EQ(stuck.safetyRecords[0].offsetLevel, 1);
    EXPECT_NEAR(stuck.offsetPoses[0].angle, 0, 1e-6f);
}

// A thin post 8 mm straight ahead: the tool's axis clears it from 3 degrees either way, not
// at 2.5; the repair takes the clockwise one.
TEST(MiddleSliceSafety, SymmetricBlockIsRepairedClockwiseFirst)
{
    fouraxis::radial::PlannerResult plan;
    plan.slices.push_back(
        polygonSlice(0, {{7.99f, -0.01f}, {8.01f, -0.01f}, {8.01f, 0.01f}, {7.99f, 0.01f}}));
    plan.poses.push_back(pose(0, -1, -1, 0));
    plan.poses.push_back(pose(0, -1, 1, 0));
    auto p = pose(0, 0, 0, 0, MotionKind::Cut, PathKind::Roughing);
    plan.poses.push_back(p);
    // At 3 degrees the axis passes the post's nearest corner at 7.99 sin 3 - 0.01 cos 3, about
    // 0.408 mm, more than the radius of 0.382. At 2.5 degrees it is about 0.339 mm and still
    // blocked. Both sides are equal, so the sign shows the search order alone.
    const mt::MiddleToolPlan safe = mt::planMiddleSliceSafety(plan, 0.382f, 10, true);
    ASSERT_EQ(safe.repaired, 1u);
    EXPECT_NEAR(safe.offsetPoses[0].angle / kDeg, -3, 1e-4);
    EXPECT_EQ(safe.offsetPoses[0].angle, safe.offsetPoses[0].angle_unwrapped);
}

TEST(MiddleSliceSafety, UnwrapsAcrossTheHalfTurn)
{
    fouraxis::radial::PlannerResult plan;
    plan.slices.push_back(polygonSlice(0, {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}));
    plan.poses.push_back(pose(0, -2, 0.1f, 179));
    plan.poses.push_back(pose(0, -2, -0.1f, -179));
    for (const float y : {0.1f, -0.1f}) {
        auto p = pose(0, -4, y, 0, MotionKind::Cut, PathKind::Roughing);
        p.radial_layer = 0;
        plan.poses.push_back(p);
    }
    const mt::MiddleToolPlan safe = mt::planMiddleSliceSafety(plan, 0.5f, 5, true);
    ASSERT_EQ(safe.offsetPoses.size(), 2u);
    EXPECT_NEAR(safe.offsetPoses[0].angle_unwrapped / kDeg, 179, 1e-3);
    // The wrapped angle goes from 179 to -179, a jump of -358 degrees; the unwrapped one adds a
    // full turn and moves on by 2 to 181. The ring poses must be added in this order for the
    // second to follow the first.
    EXPECT_NEAR(safe.offsetPoses[1].angle_unwrapped / kDeg, 181, 1e-3);
    EXPECT_NEAR(safe.offsetPoses[1].angle / kDeg, -179, 1e-3);
}

TEST(MiddleSliceSafety, ProjectionWithoutFinishingSegmentNamesTheSlice)
{
    fouraxis::radial::PlannerResult plan = squarePlan();
    // One pose is enough to keep slice 4, but a segment needs two, so the ring pose has nothing to
    // project onto. The finishing path of slice 3 is not borrowed, and the message gives the layer
    // number, not the position in the list.
    plan.poses.push_back(pose(4, 5, 0, 0, MotionKind::Cut)); // a lone finishing pose
    auto p = pose(4, 6, 0, 0, MotionKind::Cut, PathKind::Roughing);
    plan.poses.push_back(p);
    try {
        mt::planMiddleSliceSafety(plan, 1, 10, true);
        FAIL();
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "No middle-tool finishing segment for offset pose in slice 4");
    }
}

TEST(MiddleSliceSafety, StopsWhenTheJobIsCancelled)
{
    fouraxis::radial::PlannerResult plan = squarePlan();
    auto p = pose(3, 13, 0, 0, MotionKind::Cut, PathKind::Roughing);
    plan.poses.push_back(p);
    InlineJobContext job;
    // The request is set before planning begins, so the call must end in the exception and return
    // no plan.
    job.cancelRequested = true;
    EXPECT_THROW(mt::planMiddleSliceSafety(plan, 1, 10, true, &job), JobCancelled);
}

} // namespace middleslicesafetytest
