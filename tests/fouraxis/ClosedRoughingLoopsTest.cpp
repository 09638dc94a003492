#include <fouraxis/radial/ClosedLoopOrientation.h>
#include <fouraxis/radial/ClosedRoughingLoops.h>
#include <fouraxis/radial/RadialPoses.h>
#include <fouraxis/radial/RoughingLoopConnection.h>
#include <fouraxis/radial/SegmentIndex.h>
#include <fouraxis/radial/SliceLayers.h>

#include <geometry/Clipper.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

namespace closedloopstest {

using namespace fouraxis::radial;

constexpr double kPi = 3.14159265358979323846;

AtomicSegment segmentOf(const Vec3f &a, const Vec3f &b)
{
    AtomicSegment s;
    s.start = a;
    s.end = b;
    for (std::size_t i = 0; i < 3; ++i) {
        s.boxMin[i] = std::min(a[i], b[i]);
        s.boxMax[i] = std::max(a[i], b[i]);
        s.surfacePoint[i] = 0.5f * (a[i] + b[i]);
    }
    return s;
}

std::vector<AtomicSegment> contourOf(const std::vector<Vec3f> &points)
{
    std::vector<AtomicSegment> out;
    for (std::size_t i = 0; i < points.size(); ++i)
        out.push_back(segmentOf(points[i], points[(i + 1) % points.size()]));
    return out;
}

std::vector<Vec3f> circle(float r, int n, float z, bool ccw = true)
{
    std::vector<Vec3f> out;
    for (int i = 0; i < n; ++i) {
        const double a = (ccw ? 1 : -1) * 2 * kPi * i / n;
        out.push_back({float(r * std::cos(a)), float(r * std::sin(a)), z});
    }
    return out;
}

PlannerParams loopParams()
{
    PlannerParams p;
    p.tool_tip_radius_mm = 1.0f;
    p.tool_shank_radius_mm = 1.0f;
    p.roughing_tool_radius_mm = 1.0f;
    p.tool_length_mm = 10.0f;
    p.finishing_tool = tridexel::CutterShape{tridexel::FlatEnd, 1, 2, 2, 10, 10, 0};
    p.roughing_tool = p.finishing_tool;
    p.roughing_stepover_mm = 2.0f;
    p.roughing_finish_allowance_mm = 0.5f;
    p.roughing_segment_spacing_mm = 1.0f;
    p.retract_distance_mm = 5.0f;
    p.geometry_tolerance_mm = 0.0001f;
    return validateSliceDirection(p);
}

float radiusOf(const Vec3f &p)
{
    return std::hypot(p[0], p[1]);
}

TEST(ClosedLoopOrientation, FreeCircleTurnsOnceOutwards)
{
    const SliceLayer slice;
    SegmentIndex empty;
    empty.build({});
    for (bool ccw : {true, false}) {
        const std::vector<Vec3f> loop = circle(10.0f, 100, 0.0f, ccw);
        const float ref = 1.0f;
        const auto poses = orientClosedLoop(slice, loop, ref, loopParams(), empty, false);
        ASSERT_EQ(poses.size(), loop.size() + 2);
        EXPECT_EQ(poses.front().motion, MotionKind::Transfer);
        for (std::size_t i = 1; i < poses.size(); ++i) {
            const ToolPose &p = poses[i];
            EXPECT_EQ(p.motion, MotionKind::Cut);
            const float radial = wrapAngle(std::atan2(p.cl[1], p.cl[0]));
            // The nearest of the 5-degree directions to the outward one.
            EXPECT_LE(angularDistance(p.angle, radial), 2.5f * float(kPi) / 180.0f + 1e-4f);
            EXPECT_NEAR(std::fmod(p.angle / (5.0 * kPi / 180.0), 1.0), 0.0, 1e-3);
        }
        EXPECT_LE(angularDistance(poses[1].angle, ref), 5.0f * float(kPi) / 180.0f);
        const float turn = poses.back().angle_unwrapped - poses[1].angle_unwrapped;
        EXPECT_NEAR(turn, ccw ? 2 * kPi : -2 * kPi, 1e-3) << "ccw " << ccw;
    }
}

TEST(ClosedLoopOrientation, StartsWithinHalfATurnOfTheReference)
{
    const SliceLayer slice;
    SegmentIndex empty;
    empty.build({});
    const float ref = float(7 * kPi);
    const auto poses = orientClosedLoop(slice, circle(10.0f, 60, 0.0f), ref, loopParams(), empty,
                                        false);
    ASSERT_FALSE(poses.empty());
    EXPECT_LE(std::fabs(poses[1].angle_unwrapped - ref), float(kPi) + 1e-4f);
}

// A wall beside one point blocks its outward direction; the next free grid direction wins,
// and every other point still points outwards.
TEST(ClosedLoopOrientation, BlockedDirectionTurnsToTheNearestFreeOne)
{
    SliceLayer slice;
    // A short wall 3 mm out from the loop point at (10, 0), across the radial direction.
    slice.contours.push_back(contourOf({{13.0f, -0.5f, 0.0f}, {13.0f, 0.5f, 0.0f}}));
    SegmentRefs refs;
    for (const auto &s : slice.contours[0])
        refs.push_back(&s);
    SegmentIndex index;
    index.build(refs);
    const PlannerParams params = loopParams();
    const auto poses = orientClosedLoop(slice, circle(10.0f, 72, 0.0f), 0.0f, params, index, false);
    ASSERT_FALSE(poses.empty());
    bool found = false;
    for (const ToolPose &p : poses) {
        EXPECT_TRUE(isPoseClearOfSegments(p, refs, params));
        if (std::fabs(p.cl[0] - 10.0f) < 1e-4f && std::fabs(p.cl[1]) < 1e-4f) {
            found = true;
            EXPECT_GT(angularDistance(p.angle, 0.0f), 0.01f);
        }
    }
    EXPECT_TRUE(found);
}

// A point boxed in on every side cannot be oriented, so the whole loop fails.
TEST(ClosedLoopOrientation, OneEnclosedPointFailsTheLoop)
{
    SliceLayer slice;
    slice.contours.push_back(contourOf(circle(0.5f, 16, 0.0f)));
    for (auto &s : slice.contours[0])
        for (Vec3f *v : {&s.start, &s.end, &s.boxMin, &s.boxMax})
            (*v)[0] += 10.0f;
    SegmentRefs refs;
    for (const auto &s : slice.contours[0])
        refs.push_back(&s);
    SegmentIndex index;
    index.build(refs);
    EXPECT_TRUE(orientClosedLoop(slice, circle(10.0f, 72, 0.0f), 0.0f, loopParams(), index, false)
                    .empty());
}

// The tool reaches its radius past its own slice: a flange in the next slice, 0.5 mm along
// the axis, must turn the direction just as one in the slice itself does.
TEST(ClosedLoopOrientation, NeighbouringSliceBlocksToo)
{
    SliceLayer slice;
    SliceLayer next;
    next.contours.push_back(contourOf({{13.0f, -0.5f, 0.5f}, {13.0f, 0.5f, 0.5f}}));
    SegmentRefs model;
    for (const auto &s : next.contours[0])
        model.push_back(&s);
    SegmentIndex index;
    index.build(model);
    const PlannerParams params = loopParams();
    const auto poses = orientClosedLoop(slice, circle(10.0f, 72, 0.0f), 0.0f, params, index, false);
    ASSERT_FALSE(poses.empty());
    for (const ToolPose &p : poses)
        EXPECT_TRUE(isPoseClearOfSegments(p, model, params));
}

TEST(ClosedLoopOrientation, DuplicatePointsAreSkippedUntilTooFewRemain)
{
    const SliceLayer slice;
    SegmentIndex empty;
    empty.build({});
    std::vector<Vec3f> loop = circle(10.0f, 8, 0.0f);
    // A point whose two neighbours coincide has no tangent.
    loop.insert(loop.begin() + 4, loop[2]); // point 3 now sits between two copies of point 2
    EXPECT_EQ(orientClosedLoop(slice, loop, 0.0f, loopParams(), empty, false).size(), 8u + 2u);
    const std::vector<Vec3f> flat = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    EXPECT_TRUE(orientClosedLoop(slice, flat, 0.0f, loopParams(), empty, false).empty());
}

ToolPose radialPose(float r, float a, float z, std::int32_t layer = 0)
{
    ToolPose p;
    p.layer = layer;
    p.motion = MotionKind::Cut;
    p.cc = p.cl = {r * std::cos(a), r * std::sin(a), z};
    p.dir = {std::cos(a), std::sin(a), 0.0f};
    p.angle = p.angle_unwrapped = wrapAngle(a);
    return p;
}

struct ModelFixture
{
    std::vector<SliceLayer> slices;
    SegmentRefs refs;
    SegmentIndex index;
    void finish()
    {
        refs.clear();
        for (const SliceLayer &s : slices)
            for (const auto &c : s.contours)
                for (const auto &a : c)
                    refs.push_back(&a);
        index.build(refs);
    }
};

TEST(RoughingLoopConnection, FirstLoopGoesInAsItIs)
{
    RoughingLoopState state;
    SliceLayer slice;
    state.slice = &slice;
    state.params = loopParams();
    std::vector<ToolPose> loop = {radialPose(10, 0, 0), radialPose(10, 0, 0)};
    loop[0].motion = MotionKind::Transfer;
    loop[0].angle_unwrapped = loop[1].angle_unwrapped = float(4 * kPi);
    appendRoughingLoop(state, loop, false);
    ASSERT_EQ(state.path.size(), 2u);
    EXPECT_FLOAT_EQ(state.path[0].angle_unwrapped, float(4 * kPi));
    EXPECT_FLOAT_EQ(state.currentAngle, float(4 * kPi));
}

// With nothing in the way the next loop starts within half a turn of where the last ended,
// shifted by whole turns.
TEST(RoughingLoopConnection, NextLoopTurnsOnFromThePreviousEnd)
{
    ModelFixture model;
    model.finish();
    RoughingLoopState state;
    SliceLayer slice;
    state.slice = &slice;
    state.params = loopParams();
    state.modelSegments = &model.refs;
    state.modelIndex = &model.index;
    state.path = {radialPose(12, 1.0f, 0)};
    state.path[0].angle_unwrapped = 1.0f + float(6 * kPi);
    std::vector<ToolPose> loop = {radialPose(10, 1.2f, 0), radialPose(10, 1.2f, 0)};
    loop[0].motion = MotionKind::Transfer;
    appendRoughingLoop(state, loop, false);
    ASSERT_GE(state.path.size(), 3u);
    const ToolPose &first = state.path[state.path.size() - 2];
    EXPECT_NEAR(first.angle_unwrapped, 1.2 + 6 * kPi, 1e-4);
    EXPECT_NEAR(state.currentAngle, 1.2 + 6 * kPi, 1e-4);
    for (std::size_t i = 1; i < state.path.size(); ++i)
        EXPECT_LE(std::fabs(state.path[i].angle_unwrapped - state.path[i - 1].angle_unwrapped),
                  float(kPi));
}

TEST(RoughingLoopConnection, LiftOnTheAxisStartsAtAngleZero)
{
    ModelFixture model;
    model.finish();
    ToolPose p = radialPose(0, 0.7f, 0);
    p.cl = p.cc = {0, 0, 0};
    const RetractLift lift = findRetractLift(p, 5.0f, model.index, loopParams());
    ASSERT_TRUE(lift.found);
    EXPECT_FLOAT_EQ(lift.turned.angle, 0.0f);
    EXPECT_NEAR(lift.lifted.cl[0], 5.0f, 1e-5);
}

// A ring of part around the slice closes the radial way out above one side; the retract leaves
// along the axis beyond the part's end, each leg clear, and stays outside the stock.
TEST(RoughingLoopConnection, RetractTransferLeavesAlongTheAxisOutsideTheStock)
{
    ModelFixture model;
    for (int k = 0; k < 5; ++k) {
        SliceLayer s;
        s.index = k;
        s.height = float(k);
        s.contours.push_back(contourOf(circle(5.0f, 48, float(k))));
        model.slices.push_back(s);
    }
    model.finish();
    const PlannerParams params = loopParams();
    const float topZ = 4.0f;
    const float clearRadius = 20.0f;
    const ToolPose from = radialPose(8, 0.3f, 2, 2);
    const ToolPose to = radialPose(8, 2.5f, 2, 2);
    const RetractTransfer t = buildRetractTransfer(from, to, model.index, params, topZ, clearRadius);
    ASSERT_TRUE(t.found);
    for (const ToolPose &p : t.poses)
        EXPECT_EQ(p.motion, MotionKind::Retract);
    EXPECT_FLOAT_EQ(t.poses[2].cl[2], topZ + 1.0f + 1.0f);
    EXPECT_FLOAT_EQ(t.poses[3].cl[2], topZ + 1.0f + 1.0f);
    for (int i : {1, 2, 3, 4})
        EXPECT_GE(radiusOf(t.poses[std::size_t(i)].cl), clearRadius - 1e-3f);
    std::vector<ToolPose> legs = {from};
    legs.insert(legs.end(), t.poses.begin(), t.poses.end());
    legs.push_back(to);
    for (std::size_t i = 1; i < legs.size(); ++i)
        EXPECT_TRUE(isSegmentClear(legs[i - 1], legs[i], model.refs, params, 0.05f)) << i;
}

TEST(RoughingLoopConnection, NoWayOutNamesTheSlice)
{
    ModelFixture model;
    SliceLayer s;
    s.index = 7;
    // A closed box round the two loop starts, taller than the tool reaches.
    for (float z = -12.0f; z <= 12.0f; z += 0.5f)
        s.contours.push_back(contourOf(circle(14.0f, 64, z)));
    model.slices.push_back(s);
    model.finish();
    RoughingLoopState state;
    state.slice = &model.slices[0];
    state.params = loopParams();
    state.params.tool_length_mm = 3.0f;
    state.params.retract_distance_mm = 1.0f;
    state.modelSegments = &model.refs;
    state.modelIndex = &model.index;
    state.topZ = 30.0f;
    state.path = {radialPose(10, 0.0f, 0, 7)};
    std::vector<ToolPose> loop = {radialPose(10, 3.0f, 0, 7), radialPose(10, 3.0f, 0, 7)};
    loop[0].motion = MotionKind::Transfer;
    try {
        appendRoughingLoop(state, loop, false);
        FAIL() << "connected through the wall";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Unable to connect roughing loops in slice 7");
    }
    state.modelIndex = nullptr;
    EXPECT_THROW(appendRoughingLoop(state, loop, false), std::runtime_error);
}

} // namespace closedloopstest
