#include <fouraxis/radial/internal/ClosedLoopOrientation.h>
#include <fouraxis/radial/internal/ClosedRoughingLoops.h>
#include <fouraxis/radial/internal/MiddleSlices.h>
#include <fouraxis/radial/internal/RadialPoses.h>
#include <fouraxis/radial/internal/RoughingLoopConnection.h>
#include <fouraxis/radial/internal/SegmentIndex.h>
#include <fouraxis/radial/internal/SliceLayers.h>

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

// A part circle of radius partR as the slice's contour, with the finishing path one tip radius
// out from it.
struct RoundSlice
{
    ModelFixture model;
    std::vector<ToolPose> path;
    RoundSlice(float partR, float tip, std::int32_t index = 3)
    {
        SliceLayer s;
        s.index = index;
        s.contours.push_back(contourOf(circle(partR, 120, 0.0f)));
        model.slices.push_back(s);
        model.finish();
        for (int i = 0; i <= 120; ++i) {
            const float a = float(2 * kPi * i / 120);
            ToolPose p = radialPose(partR + tip, a, 0.0f, index);
            p.cc = {partR * std::cos(a), partR * std::sin(a), 0.0f};
            p.path_kind = PathKind::Finishing;
            path.push_back(p);
        }
    }
    ClosedLoopModel loopModel(float stockCutter) const
    {
        return {&model.refs, &model.index, 0.0f, 0.0f, stockCutter};
    }
};

TEST(ClosedRoughingLoops, OffsetLevelsRunFromTheStockInwards)
{
    const RoundSlice round(4.0f, 1.0f);
    const PlannerParams params = loopParams(); // stepover 2, allowance 0.5, K 1
    const auto poses =
        planClosedRoughingLoops(round.model.slices[0], round.path, params, 0.0f,
                                round.loopModel(15.0f));
    // u = 10: the stock loop, then levels 8, 6, 4, 2 and the allowance 0.5 from the path.
    const float expected[] = {15.0f, 13.0f, 11.0f, 9.0f, 7.0f, 5.5f};
    std::set<std::int32_t> layers;
    std::int32_t last = 0;
    for (const ToolPose &p : poses) {
        EXPECT_EQ(p.path_kind, PathKind::Roughing);
        if (p.motion != MotionKind::Cut)
            continue;
        ASSERT_GE(p.radial_layer, last);
        last = p.radial_layer;
        layers.insert(p.radial_layer);
        ASSERT_LE(p.radial_layer, 5);
        EXPECT_NEAR(radiusOf(p.cl), expected[p.radial_layer], 0.02f);
        EXPECT_TRUE(isPoseClearInIndex(p, round.model.index, params));
    }
    EXPECT_EQ(layers, (std::set<std::int32_t>{0, 1, 2, 3, 4, 5}));
    for (std::size_t i = 1; i < poses.size(); ++i)
        EXPECT_LE(std::fabs(poses[i].angle_unwrapped - poses[i - 1].angle_unwrapped),
                  float(kPi));
}

// A roughing tool wider than the one the path was planned with still leaves the allowance:
// the offsets start from where its own centre would touch the part.
TEST(ClosedRoughingLoops, WiderRoughingToolKeepsTheAllowance)
{
    const RoundSlice round(4.0f, 0.2f);
    PlannerParams params = loopParams();
    params.tool_tip_radius_mm = params.tool_shank_radius_mm = 2.0f;
    const auto poses = planClosedRoughingLoops(round.model.slices[0], round.path, params, 0.0f,
                                               round.loopModel(15.0f));
    float closest = INFINITY;
    for (const ToolPose &p : poses)
        if (p.motion == MotionKind::Cut)
            closest = std::min(closest, radiusOf(p.cl));
    EXPECT_NEAR(closest, 4.0f + 2.0f + 0.5f, 0.02f);
}

TEST(ClosedRoughingLoops, ThinStockGetsTheStockAndAllowanceLoopsOnly)
{
    const RoundSlice round(4.0f, 1.0f);
    const auto poses = planClosedRoughingLoops(round.model.slices[0], round.path, loopParams(),
                                               0.0f, round.loopModel(8.0f));
    std::set<std::int32_t> layers;
    for (const ToolPose &p : poses)
        if (p.motion == MotionKind::Cut)
            layers.insert(p.radial_layer);
    EXPECT_EQ(layers, (std::set<std::int32_t>{0, 1}));
}

TEST(ClosedRoughingLoops, PathOfTooFewPointsGivesNothing)
{
    const RoundSlice round(4.0f, 1.0f);
    const std::vector<ToolPose> two(round.path.begin(), round.path.begin() + 2);
    EXPECT_TRUE(planClosedRoughingLoops(round.model.slices[0], two, loopParams(), 0.0f,
                                        round.loopModel(15.0f))
                    .empty());
}

TEST(ClosedRoughingLoops, StockDepthIsTheWorstGap)
{
    // A 2 x 2 square inside a circle of radius 5: the gap is largest across from the edges'
    // middles.
    const Clip::PathD square = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    EXPECT_NEAR(radialStockDepth(square, 5.0f), 4.0f, 1e-3f);
    EXPECT_FLOAT_EQ(radialStockDepth({{0, 0}, {1, 0}}, 5.0f), 0.0f);
}

TEST(ClosedRoughingLoops, OffsetLoopsKeepIslandsAndDropHoles)
{
    SliceLayer slice;
    // Two squares 6 apart: grown by 1 they stay two islands.
    const Clip::PathD twin = {{-4, -1}, {-2, -1}, {-2, 1}, {-4, 1}};
    Clip::PathD other = twin;
    for (auto &q : other)
        q.x += 6;
    const Clip::PathsD both = Clip::Union({twin, other}, Clip::FillRule::NonZero, 6);
    ASSERT_EQ(both.size(), 2u);
    // One polygon along both squares and the thin bridge between them.
    const Clip::PathD dumbbell = {{-4, -1}, {-2, -1}, {-2, -0.05}, {2, -0.05}, {2, -1},
                                  {4, -1},  {4, 1},   {2, 1},      {2, 0.05},  {-2, 0.05},
                                  {-2, 1},  {-4, 1}};
    EXPECT_EQ(offsetLoopsInStock(slice, dumbbell, -0.5, 0.2f, 20.0f).size(), 2u);
    // A ring whose inside is a hole: growing it keeps one outer loop.
    const Clip::PathD ring = stockCircle(5.0, 90);
    EXPECT_EQ(offsetLoopsInStock(slice, ring, 1.0, 0.2f, 20.0f).size(), 1u);
    // Entirely outside the stock.
    Clip::PathD far = twin;
    for (auto &q : far)
        q.x += 100;
    EXPECT_TRUE(offsetLoopsInStock(slice, far, 0.5, 0.2f, 20.0f).empty());
}

TEST(ClosedRoughingLoops, AddedToAResultWithoutPosesKeepsItsPoses)
{
    PlannerResult given;
    given.slices.resize(2);
    given.slices[1].index = 1;
    ToolPose stray = radialPose(5, 0, 0, 9);
    given.poses = {stray};
    const PlannerResult r = addClosedRoughingLoops(loopParams(), given);
    EXPECT_EQ(r.roughing_pose_count, 0u);
    EXPECT_EQ(r.finishing_pose_count, 1u);
    ASSERT_EQ(r.poses.size(), 1u);
}

// The research form's middle slices: a C-shaped part with a pocket that opens away from the
// axis's line of sight.
Clip::PathD cShape()
{
    // A ring sector around the axis whose mouth faces +X is hidden behind its own lip.
    return {{-6, -6}, {6, -6}, {6, -4}, {-4, -4}, {-4, 4}, {6, 4}, {6, 6}, {-6, 6}};
}

// A toothed ring round an axis off its centre: many pockets, edges of every direction.
Clip::PathD gearRing()
{
    Clip::PathD gear;
    for (int i = 0; i < 720; ++i) {
        const double a = 2 * 3.14159265358979323846 * i / 720;
        const double r = 12 + (i % 24 < 12 ? 3.0 : 0.0) + 0.4 * std::sin(7 * a);
        gear.push_back({3 + r * std::cos(a), -2 + r * std::sin(a)});
    }
    return gear;
}

TEST(ResearchClosedLoops, StarShapedPathHasNoHiddenPocket)
{
    const Clip::PathD square = {{-3, -2}, {4, -2}, {4, 3}, {-3, 3}};
    EXPECT_TRUE(radialShadowRegion(square).empty());
}

TEST(ResearchClosedLoops, PocketBehindALipIsHidden)
{
    // The C around an axis at (-5, 0): the axis lies outside the part, left of its back wall.
    Clip::PathD c = cShape();
    for (auto &q : c)
        q.x += 10;
    const Clip::PathsD region = radialShadowRegion(c);
    ASSERT_FALSE(region.empty());
    // Inside the C, behind an arm's far end as seen from the axis, is hidden; the middle of
    // the mouth is seen straight through it.
    EXPECT_GT(std::fabs(Clip::Area(region)), 10.0);
    const auto hidden = edgeIntervalsInRegion({7, 3, 0}, {11, 3, 0}, region);
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_NEAR(hidden[0].first, 0.0f, 1e-5f);
    EXPECT_NEAR(hidden[0].second, 1.0f, 1e-5f);
    EXPECT_TRUE(edgeIntervalsInRegion({9, -0.5f, 0}, {9, 0.5f, 0}, region).empty());
}

TEST(ResearchClosedLoops, EdgeThroughTwoPiecesGivesTwoIntervals)
{
    const Clip::PathsD region = {{{1, -1}, {2, -1}, {2, 1}, {1, 1}}, {{3, -1}, {4, -1}, {4, 1}, {3, 1}}};
    const auto runs = edgeIntervalsInRegion({0, 0, 0}, {5, 0, 0}, region);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NEAR(runs[0].first, 0.2f, 1e-5f);
    EXPECT_NEAR(runs[0].second, 0.4f, 1e-5f);
    EXPECT_NEAR(runs[1].first, 0.6f, 1e-5f);
    EXPECT_NEAR(runs[1].second, 0.8f, 1e-5f);
    // On the boundary within 0.001 counts as inside.
    EXPECT_EQ(edgeIntervalsInRegion({1.0005f, -0.5f, 0}, {1.0005f, 0.5f, 0}, region).size(), 1u);
}

// The region's edges read through the grid give every edge the plain scan's pieces, bit for
// bit: across pockets, along and beside the region's own edges, from its corners, near and far.
TEST(ResearchClosedLoops, IndexedEdgeIntervalsEqualThePlainScan)
{
    Clip::PathD c = cShape();
    for (auto &q : c)
        q.x += 10;
    const Clip::PathD gear = gearRing();
    const Clip::PathsD regions[] = {
        radialShadowRegion(c), radialShadowRegion(gear),
        {{{1, -1}, {2, -1}, {2, 1}, {1, 1}}, {{3, -1}, {4, -1}, {4, 1}, {3, 1}}}};
    std::uint32_t seed = 5;
    auto uniform = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
    };
    int inside = 0, split = 0;
    for (const Clip::PathsD &region : regions) {
        ASSERT_FALSE(region.empty());
        const RegionEdgeGrid grid(region);
        std::vector<std::pair<Vec3f, Vec3f>> edges;
        float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
        for (const Clip::PathD &path : region)
            for (const Clip::PointD &q : path) {
                lo[0] = std::min(lo[0], float(q.x) - 2), hi[0] = std::max(hi[0], float(q.x) + 2);
                lo[1] = std::min(lo[1], float(q.y) - 2), hi[1] = std::max(hi[1], float(q.y) + 2);
            }
        for (const float length : {0.02f, 0.3f, 3.0f, 40.0f})
            for (int i = 0; i < 150; ++i) {
                const Vec3f p0{uniform(lo[0], hi[0]), uniform(lo[1], hi[1]), 0};
                const float a = uniform(0, 6.2831853f);
                edges.push_back({p0, {p0[0] + length * std::cos(a), p0[1] + length * std::sin(a), 0}});
            }
        for (const Clip::PathD &path : region)
            for (std::size_t j = 0; j < path.size(); j += 3) {
                const Clip::PointD &q = path[j], &r = path[(j + 1) % path.size()];
                const float ex = float(r.x - q.x), ey = float(r.y - q.y);
                auto along = [&](float s0, float s1, float side) {
                    edges.push_back({{float(q.x) + s0 * ex - side * ey, float(q.y) + s0 * ey + side * ex, 0},
                                     {float(q.x) + s1 * ex - side * ey, float(q.y) + s1 * ey + side * ex, 0}});
                };
                along(-0.3f, 1.3f, 0);    // over the edge
                along(4.0f, 5.0f, 0);     // on its line, far off
                along(0.2f, 0.8f, 1e-4f); // just beside it
                along(0, 1, 0);           // the edge itself
                edges.push_back({{float(q.x), float(q.y), 0}, {float(q.x) + 1, float(q.y) + 0.5f, 0}});
            }
        for (const auto &[p0, p1] : edges) {
            const auto plain = edgeIntervalsInRegion(p0, p1, region);
            ASSERT_EQ(edgeIntervalsInRegion(p0, p1, grid), plain)
                << p0[0] << ", " << p0[1] << " to " << p1[0] << ", " << p1[1];
            inside += !plain.empty();
            split += !plain.empty() && (plain.front().first > 0 || plain.back().second < 1);
        }
    }
    EXPECT_GT(inside, 200);
    EXPECT_GT(split, 100);
}

TEST(ResearchClosedLoops, RunsFollowTheOutwardNormalAndJoinAtVertices)
{
    SliceLayer slice;
    slice.index = 4;
    const Clip::PathsD region = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
    // A CCW square loop partly inside: its corner at (5, 5) lies within the region.
    const std::vector<Vec3f> loop = {{5, -5, 0}, {15, -5, 0}, {15, 5, 0}, {5, 5, 0}};
    const auto poses = loopRunsInRegion(slice, loop, region, 2);
    // The top edge enters the region at (10, 5) and the left leaves it at (5, 0): one run over
    // the corner, a start and two cuts.
    ASSERT_EQ(poses.size(), 3u);
    EXPECT_EQ(poses[0].motion, MotionKind::Transfer);
    for (const ToolPose &p : poses) {
        EXPECT_EQ(p.radial_layer, 2);
        EXPECT_EQ(p.layer, 4);
        EXPECT_GT(p.angle, -float(kPi) - 1e-6f);
        EXPECT_LE(p.angle, float(kPi) + 1e-6f);
    }
    EXPECT_NEAR(poses[0].cl[0], 10.0f, 1e-4f);
    EXPECT_NEAR(poses[0].cl[1], 5.0f, 1e-4f);
    EXPECT_NEAR(poses[1].dir[1], 1.0f, 1e-5f);  // the top edge faces +Y
    EXPECT_NEAR(poses[2].dir[0], -1.0f, 1e-5f); // the left edge faces -X
    EXPECT_EQ(poses[1].motion, MotionKind::Cut);
    EXPECT_NEAR(poses[2].cl[1], 0.0f, 1e-4f);
}

// Rings grown past the reach bound are left out of the middle loops unplanned, so none of
// them may have a run in the pockets: grown in fine steps, the last ring with runs lies within
// the bound, and the bound stays near it.
TEST(ResearchClosedLoops, NoRingPastTheReachBoundHasRuns)
{
    Clip::PathD c = cShape();
    for (auto &q : c)
        q.x += 10;
    const Clip::PathD gear = gearRing();
    // A deep slot turned away from the axis: its far end lies deepest from the walls.
    const Clip::PathD slot = {{2, -8}, {12, -8}, {12, 8}, {2, 8}, {2, 1}, {10, 1}, {10, -1},
                              {2, -1}};
    struct Case
    {
        const char *name;
        Clip::PathD polygon;
        float spacing;
    };
    const Case cases[] = {{"c", c, 0.0999f}, {"gear", gear, 0.0999f}, {"slot", slot, 0.5f}};
    SliceLayer slice;
    for (const Case &k : cases) {
        const Clip::PathsD region = radialShadowRegion(k.polygon);
        ASSERT_FALSE(region.empty()) << k.name;
        const RegionEdgeGrid grid(region);
        const double reach = regionReachBound(k.polygon, region, grid, k.spacing, 30.0f);
        ASSERT_TRUE(std::isfinite(reach)) << k.name;
        double last = 0;
        for (double d = 0.05; d < reach + 1.0; d += 0.02)
            for (const auto &loop : offsetLoopsInStock(slice, k.polygon, d, k.spacing, 30.0f))
                if (!loopRunsInRegion(slice, loop, grid, 1).empty())
                    last = d;
        EXPECT_GT(last, 0.5) << k.name;
        EXPECT_LE(last, reach) << k.name;
        EXPECT_LT(reach, last + 1.5) << k.name;
    }
}

// Where the shortcut's reasoning does not hold, nothing is left out.
TEST(ResearchClosedLoops, ReachBoundGivesUpOnCrossedPathsAndPocketsAtTheStock)
{
    Clip::PathD c = cShape();
    for (auto &q : c)
        q.x += 10;
    const Clip::PathsD region = radialShadowRegion(c);
    const RegionEdgeGrid grid(region);
    // The pockets reach 16 from the axis: a stock circle just round them is too near.
    EXPECT_EQ(regionReachBound(c, region, grid, 0.1f, 16.2f), INFINITY);
    // Two corners swapped: the arm's edges cross.
    Clip::PathD crossed = c;
    std::swap(crossed[5], crossed[6]);
    EXPECT_EQ(regionReachBound(crossed, region, grid, 0.1f, 30.0f), INFINITY);
    EXPECT_EQ(regionReachBound(c, {}, RegionEdgeGrid({}), 0.1f, 30.0f), -INFINITY);
}

// In the C's mouth the loops' outward normals face the opposite arm: unchecked, the tool would
// run into it, so those runs break off.
TEST(ResearchClosedLoops, MiddleRunsStopWhereTheToolMeetsThePart)
{
    Clip::PathD c = cShape();
    for (auto &q : c)
        q.x += 10;
    std::vector<Vec3f> outline;
    for (const auto &q : c)
        outline.push_back({float(q.x), float(q.y), 0.0f});
    ModelFixture model;
    SliceLayer slice;
    slice.index = 1;
    slice.contours.push_back(contourOf(outline));
    model.slices.push_back(slice);
    model.finish();
    // The finishing path on the part itself (a contact-free path: centre = contact).
    std::vector<ToolPose> path;
    for (const Vec3f &v : outline) {
        ToolPose p;
        p.layer = 1;
        p.path_kind = PathKind::Finishing;
        p.cc = p.cl = v;
        path.push_back(p);
    }
    PlannerParams params = loopParams();
    params.roughing_stepover_mm = 0.5f;
    params.roughing_finish_allowance_mm = 0.5f;
    params.roughing_segment_spacing_mm = 0.25f;
    const ClosedLoopModel loops{&model.refs, &model.index, 17.0f, 0.0f, 17.0f};
    const auto poses = planClosedRoughingLoops(model.slices[0], path, params, 0.0f, loops,
                                               ClosedLoopForm::MiddleSlices);
    ASSERT_GT(poses.size(), 4u);
    for (const ToolPose &p : poses) {
        EXPECT_TRUE(isPoseClearOfSegments(p, model.refs, params))
            << p.cl[0] << ", " << p.cl[1];
        // One tool radius off the part: at the allowance from where the centre touches it.
        for (const AtomicSegment *s : model.refs)
            EXPECT_GE(std::sqrt(segmentDistanceSquared(p.cl, p.cl, s->start, s->end)), 1.5f - 1e-3f);
    }
    for (std::size_t i = 1; i < poses.size(); ++i)
        if (poses[i].motion == MotionKind::Cut)
            EXPECT_TRUE(isSegmentClear(poses[i - 1], poses[i], model.refs, params, 0.05f)) << i;

    // The same pieces unchecked do run into the far arm.
    const Clip::PathsD region = radialShadowRegion(c);
    bool hit = false;
    for (const auto &loop : offsetLoopsInStock(model.slices[0], c, 1.5, 0.25f, 17.0f))
        for (const ToolPose &p : loopRunsInRegion(model.slices[0], loop, region, 1))
            hit = hit || !isPoseClearOfSegments(p, model.refs, params);
    EXPECT_TRUE(hit);
}

TEST(MiddleSlices, SelectedSlicesAloneGetLoopsAndPreparedPosesFollow)
{
    Clip::PathD c = cShape();
    for (auto &q : c)
        q.x += 10;
    PlannerResult prepared;
    for (std::int32_t k = 0; k < 3; ++k) {
        SliceLayer slice;
        slice.index = k;
        slice.height = float(k) * 0.5f;
        std::vector<Vec3f> outline;
        for (const auto &q : c)
            outline.push_back({float(q.x), float(q.y), slice.height});
        slice.contours.push_back(contourOf(outline));
        prepared.slices.push_back(slice);
        for (const Vec3f &v : outline) {
            ToolPose p;
            p.layer = k;
            // Slice 2's path is roughing: not a loop input, still carried over.
            p.path_kind = k == 2 ? PathKind::Roughing : PathKind::Finishing;
            p.cc = p.cl = v;
            prepared.poses.push_back(p);
        }
    }
    prepared.layer_stats.resize(3);
    prepared.roughing_grid_seconds = 1.5;
    PlannerParams params = loopParams();
    params.roughing_stepover_mm = 0.5f;
    params.roughing_segment_spacing_mm = 0.25f;
    params.middle_tool_innermost_contour = true; // cleared for the loops

    const PlannerResult none = planMiddleSlices(params, prepared, std::unordered_set<std::int32_t>{});
    EXPECT_EQ(none.roughing_pose_count, 0u);
    EXPECT_EQ(none.poses.size(), prepared.poses.size());

    const PlannerResult all = planMiddleSlices(params, prepared);
    EXPECT_GT(all.roughing_pose_count, 0u);
    EXPECT_EQ(all.finishing_pose_count, prepared.poses.size());
    EXPECT_EQ(all.poses.size(), all.roughing_pose_count + prepared.poses.size());
    EXPECT_DOUBLE_EQ(all.roughing_grid_seconds, 1.5);
    std::set<std::int32_t> layers;
    for (std::size_t i = 0; i < all.roughing_pose_count; ++i)
        layers.insert(all.poses[i].layer);
    EXPECT_EQ(layers, (std::set<std::int32_t>{0, 1}));

    const PlannerResult one =
        planMiddleSlices(params, prepared, std::unordered_set<std::int32_t>{1});
    for (std::size_t i = 0; i < one.roughing_pose_count; ++i)
        EXPECT_EQ(one.poses[i].layer, 1);
    EXPECT_EQ(one.roughing_pose_count * 2, all.roughing_pose_count);
}

} // namespace closedloopstest
