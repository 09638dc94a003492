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

} // namespace closedloopstest
