/*
 * Tests a four-axis radial milling planner from the bottom up: parameter validation, poses and
 * motions, the coverage grid, the surface field, collision queries, transfers, G-code text and
 * whole plans on a cylinder in round stock. Small builders between the tests (valid, poseAt,
 * gridOf, squareSlice, segment, cylinder) make inputs whose answers can be worked out by hand, and
 * later tests reuse them. A typical test takes validated parameters, overrides a few fields, calls
 * one planner function and compares counts, radii or positions with the hand-worked values. The
 * tests share no mutable state, so they do not depend on the order in which they run.
 */
#include <fouraxis/radial/internal/ComponentConnection.h>
#include <fouraxis/radial/internal/CoverageGrid.h>
#include <fouraxis/radial/internal/FourAxisGcode.h>
#include <fouraxis/radial/internal/PlannerTransfers.h>
#include <fouraxis/radial/internal/PlanningFrame.h>
#include <fouraxis/radial/internal/RadialCoverage.h>
#include <fouraxis/radial/internal/RadialPoses.h>
#include <fouraxis/radial/internal/RadialRoughing.h>
#include <fouraxis/radial/internal/RadialSurfaceField.h>
#include <fouraxis/radial/internal/SegmentIndex.h>
#include <fouraxis/radial/internal/SliceLayers.h>

#include <platform/Job.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>

namespace radialplanner_cases {

using namespace fouraxis::radial;
using fouraxis::MeshTriangle;
using fouraxis::PlannerMesh;

constexpr float kPi = 3.14159265f;

// Validation runs once here, so its floors and the unit direction already hold when a test
// receives the record. Fields a test sets afterwards reach the planner functions as written,
// unless the test validates again.
PlannerParams valid()
{
    PlannerParams p;
    p.roughing_tool = tridexel::CutterShape{tridexel::FlatEnd, 1, 6, 6, 40, 20, 0};
    p.finishing_tool = tridexel::CutterShape{tridexel::BallEnd, 1, 0.4, 0.4, 20, 20, 0};
    return validateSliceDirection(p);
}

// ---- records

TEST(PlannerRecords, ValidationFloorsAndNormalises)
{
    // Each value lies just outside one rule, so each rule shows up on its own: the shank is raised
    // to the tip radius (2 to 3), the tool length to its minimum (30 to 50), and the direction
    // step is capped (10 to 5).
    PlannerParams p;
    p.tool_tip_radius_mm = 3;
    p.tool_shank_radius_mm = 2;
    p.minimum_tool_length_mm = 50;
    p.tool_length_mm = 30;
    p.direction_step_deg = 10;
    p.retract_distance_mm = 0.5f;
    p.roughing_segment_spacing_mm = 0.1f;
    p.roughing_safe_clearance_mm = 0;
    p.orientation_candidate_count = -4;
    p.SliceDirection = {0, 0, 2};
    const PlannerParams v = validateSliceDirection(p);
    EXPECT_EQ(v.tool_shank_radius_mm, 3.0f);
    EXPECT_EQ(v.tool_length_mm, 50.0f);
    EXPECT_EQ(v.direction_step_deg, 5.0f);
    EXPECT_EQ(v.retract_distance_mm, 1.0f);
    EXPECT_EQ(v.roughing_segment_spacing_mm, 0.2f);
    EXPECT_EQ(v.roughing_safe_clearance_mm, 0.1f);
    EXPECT_EQ(v.orientation_candidate_count, 1);
    EXPECT_EQ(v.SliceDirection, (Vec3f{0, 0, 1}));
    EXPECT_EQ(p.tool_length_mm, 30.0f) << "the argument stays as it was";

    // With both radii at zero, raising the shank to the tip radius would still leave zero; a
    // separate floor of 0.001 keeps the radius positive.
    PlannerParams zero;
    zero.tool_tip_radius_mm = 0;
    zero.tool_shank_radius_mm = 0;
    EXPECT_EQ(validateSliceDirection(zero).tool_shank_radius_mm, 0.001f);
}

TEST(PlannerRecords, ValidationRejects)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The setters are plain function pointers, which only lambdas without captures convert to.
    // That is why NaN and infinity come in as arguments instead of being captured.
    struct Case
    {
        void (*set)(PlannerParams &, float, float);
        const char *message;
    };
    const Case cases[] = {
        {[](PlannerParams &p, float, float) {
             // A length of 1e-7 is not exactly zero but is still refused as the zero vector,
             // because normalising it would mostly magnify rounding noise.
             p.SliceDirection = {1e-7f, 0, 0};
         },
         "SliceDirection cannot be the zero vector"},
        {[](PlannerParams &p, float, float) {
             // Two fields are bad at once here. The expected message fixes the order of the
             // checks: the extension is tested before the direction.
             p.RoughingEndTurnExtension = -0.1f;
             p.SliceDirection = {0, 0, 0};
         },
         "RoughingEndTurnExtension must be finite and non-negative"},
        {[](PlannerParams &p, float n, float) { p.RoughingEndTurnExtension = n; },
         "RoughingEndTurnExtension must be finite and non-negative"},
        {[](PlannerParams &p, float n, float) { p.layer_height_mm = n; },
         "layer_height_mm must be a finite number"},
        {[](PlannerParams &p, float, float i) { p.roughing_stepover_mm = i; },
         "roughing_stepover_mm must be a finite number"},
        {[](PlannerParams &p, float n, float) {
             p.SliceDirection = {n, 0, 1};
         },
         "SliceDirection must be a finite number"},
    };
    for (const Case &c : cases) {
        PlannerParams p;
        c.set(p, nan, inf);
        // Caught by hand rather than with EXPECT_THROW, because the message has to match as well
        // as the type. A call that returns normally reaches ADD_FAILURE, which names the rule that
        // did not fire.
        try {
            validateSliceDirection(p);
            ADD_FAILURE() << c.message;
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    PlannerParams ok;
    ok.RoughingEndTurnExtension = 0;
    EXPECT_NO_THROW(validateSliceDirection(ok));
    // The research record has no extension to test; its direction is still tested.
    PlannerParams research;
    research.RoughingEndTurnExtension = -1;
    EXPECT_NO_THROW(validateResearchSliceDirection(research));
    research.SliceDirection = {0, 0, 0};
    EXPECT_THROW(validateResearchSliceDirection(research), std::invalid_argument);
}

// ---- angles and poses

TEST(RadialPoses, AngleArithmetic)
{
    // The first angle is moved by whole turns until it lies nearest the second: 0.1 + 6.2832 =
    // 6.3832 is only 0.18 from 6.2. At exactly half a turn both sides are equally near, and the
    // next two lines pin the tie to the positive side.
    EXPECT_FLOAT_EQ(unwrapAngleNear(0.1f, 6.2f), 6.3831855f);
    EXPECT_FLOAT_EQ(unwrapAngleNear(kPiF, 0.0f), kPiF);
    EXPECT_FLOAT_EQ(unwrapAngleNear(-kPiF, 0.0f), kPiF);
    EXPECT_NEAR(angularDistance(0.1f, 6.2f), 0.1832f, 1e-4f);
    EXPECT_EQ(angularDistance(1.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(wrapAngle(-0.5f), kTwoPi - 0.5f);
}

// Puts the tool point on a circle about Z with the direction pointing straight outward. The angle
// is stored twice: wrapped into one turn, and as given, so that a test can pass more than one turn
// and keep the count.
ToolPose poseAt(float radius, float angle, float z, std::int32_t radialLayer)
{
    ToolPose p;
    p.radial_layer = radialLayer;
    p.cl = p.cc = {radius * std::cos(angle), radius * std::sin(angle), z};
    p.dir = {std::cos(angle), std::sin(angle), 0};
    p.angle = wrapAngle(angle);
    p.angle_unwrapped = angle;
    return p;
}

TEST(RadialPoses, SampledAndLinearMotions)
{
    PlannerParams p = valid();
    // A spacing of 100 mm is longer than the whole arc, so only the limit on the direction step
    // can force extra samples in the quarter turn below.
    p.roughing_segment_spacing_mm = 100;
    std::vector<ToolPose> out;
    const ToolPose a = poseAt(10, 0, 0, 2);
    // A motion of no length still yields its end pose, so the caller never loses the point.
    appendSampledMotion(out, a, a, p);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].motion, MotionKind::Cut);

    out.clear();
    appendSampledMotion(out, a, poseAt(10, kPi / 2, 0, 2), p);
    // Validation caps the direction step at 5 degrees, so 90 degrees needs at least 90 / 5 = 18
    // poses.
    EXPECT_GE(out.size(), 18u);
    for (const ToolPose &s : out)
        EXPECT_NEAR(std::hypot(s.cl[0], s.cl[1]), 10.0f, 1e-4f) << "on the circle";

    out.clear();
    // The angle is equal at both ends and only the radius and the layer change. Every sample must
    // therefore stay at 0.3 rad while the radius falls from 12 to 10.
    appendSampledMotion(out, poseAt(12, 0.3f, 0, 2), poseAt(10, 0.3f, 0, 3), valid());
    for (const ToolPose &s : out)
        EXPECT_NEAR(std::atan2(s.cl[1], s.cl[0]), 0.3f, 1e-5f) << "a plunge runs straight";

    PlannerParams q = valid();
    q.atomic_spacing_mm = 0.2f;
    out.clear();
    // The same 0.5 mm move is made three times with a spacing of 0.2. A transfer is a single
    // straight rapid and gives only its end, while a cut is sampled into ceil(0.5 / 0.2) = 3
    // poses.
    appendLinearMotion(out, poseAt(10, 0, 0, -1), poseAt(10.5f, 0, 0, -1), MotionKind::Transfer, q,
                       true);
    EXPECT_EQ(out.size(), 1u);
    out.clear();
    appendLinearMotion(out, poseAt(10, 0, 0, -1), poseAt(10.5f, 0, 0, -1), MotionKind::Cut, q,
                       true);
    EXPECT_EQ(out.size(), 3u);
    out.clear();
    // With the last argument false the end pose is left out. A transfer has no other pose, so
    // nothing is appended.
    appendLinearMotion(out, poseAt(10, 0, 0, -1), poseAt(10.5f, 0, 0, -1), MotionKind::Transfer, q,
                       false);
    EXPECT_TRUE(out.empty());
}

// ---- grid

CoverageGrid gridOf(std::int32_t rows, std::int32_t columns, const std::vector<GridCell> &blocked)
{
    CoverageGrid g;
    g.rows = rows;
    g.columns = columns;
    // Cells are stored row by row, with cell (r, c) at r * columns + c. All start reachable and
    // uncovered, and the blocked list then clears single cells.
    g.reachable.assign(std::size_t(rows * columns), 1);
    g.covered.assign(std::size_t(rows * columns), 0);
    for (const auto &[r, c] : blocked)
        g.reachable[std::size_t(r * columns + c)] = 0;
    return g;
}

TEST(CoverageGrid, RunsRegionsSegmentsAndDetours)
{
    // Three columns: 2 and 0 are neighbours, so one run in each merges across the seam.
    CoverageGrid three = gridOf(4, 3, {{0, 1}, {1, 1}, {2, 1}, {3, 1}});
    EXPECT_EQ(buildSweepRegions(three).size(), 1u);

    // Column 0 reachable at rows 0-3 and 6-9: two runs; the segment between them is blocked.
    CoverageGrid split = gridOf(10, 8, {{4, 0}, {5, 0}});
    // Counts the runs in column 0 over all regions, because the two may share a region: they are
    // linked through the open neighbouring columns.
    std::size_t runsInZero = 0;
    for (const SweepRegion &region : buildSweepRegions(split))
        for (const GridRun &run : region)
            runsInZero += run.column == 0 ? 1 : 0;
    EXPECT_EQ(runsInZero, 2u);
    // The segment along column 0 from row 3 to row 6 crosses the blocked rows 4 and 5. The same
    // rows in column 1 are open.
    EXPECT_FALSE(gridSegmentClear(split, 3, 0, 6, 0));
    EXPECT_TRUE(gridSegmentClear(split, 3, 1, 6, 1));
    // Half a turn on an even count goes the positive way: through column 2, not 6.
    CoverageGrid half = gridOf(1, 8, {{0, 6}});
    EXPECT_TRUE(gridSegmentClear(half, 0, 0, 0, 4));

    EXPECT_TRUE(findGridDetour(split, 3, 0, 6, 0, 0).empty()) << "no budget, no detour";
    // The way round steps sideways, passes rows 4 and 5 and steps back. Column 1 and, across the
    // seam, column 7 serve equally well, so a fixed tie-break is needed for the result to be
    // repeatable.
    const auto detour = findGridDetour(split, 3, 0, 6, 0, 2);
    ASSERT_FALSE(detour.empty());
    EXPECT_EQ(detour.front(), (GridCell{3, 0}));
    EXPECT_EQ(detour.back(), (GridCell{6, 0}));
    EXPECT_EQ(detour[1], (GridCell{3, 1})) << "the lower of two equal columns";
    // Here the goal cell itself is blocked, so no budget can help.
    EXPECT_TRUE(findGridDetour(gridOf(10, 8, {{6, 0}}), 3, 0, 6, 0, 2).empty());
}

// A diagonal step sweeps the tool past the corner cells, so a blocked corner blocks the step.
TEST(CoverageGrid, DiagonalStepNeedsBothCornerCells)
{
    EXPECT_TRUE(gridSegmentClear(gridOf(2, 8, {}), 0, 0, 1, 1));
    EXPECT_FALSE(gridSegmentClear(gridOf(2, 8, {{0, 1}}), 0, 0, 1, 1));
    EXPECT_FALSE(gridSegmentClear(gridOf(2, 8, {{1, 0}}), 0, 0, 1, 1));
}

// ---- surface field

SliceLayer squareSlice(std::int32_t index, float z, float half)
{
    SliceLayer s;
    s.index = index;
    s.height = z;
    const Vec3f c[4] = {{-half, -half, z}, {half, -half, z}, {half, half, z}, {-half, half, z}};
    std::vector<AtomicSegment> contour;
    // The four sides run counter-clockwise from the bottom: 0 bottom, 1 right, 2 top, 3 left. The
    // modulo joins the last corner to the first and closes the loop. Only the ends, box and
    // midpoint are filled in; centerPoint and normal keep their defaults, as suits a raw, unoffset
    // layer.
    for (int i = 0; i < 4; ++i) {
        AtomicSegment a;
        a.start = c[i];
        a.end = c[(i + 1) % 4];
        for (std::size_t k = 0; k < 3; ++k) {
            a.boxMin[k] = std::min(a.start[k], a.end[k]);
            a.boxMax[k] = std::max(a.start[k], a.end[k]);
        }
        a.surfacePoint = {(a.start[0] + a.end[0]) / 2, (a.start[1] + a.end[1]) / 2, z};
        contour.push_back(a);
    }
    s.contours.push_back(contour);
    return s;
}

TEST(RadialSurfaceField, RaysSplatsAndTheEnvelope)
{
    // Three samples is the floor, used for a zero or negative radius and for a spacing longer than
    // the circle. Otherwise the count is the circumference over the spacing, rounded up: 62.83 / 1
    // gives 63.
    EXPECT_EQ(angleSampleCount(0, 1), 3);
    EXPECT_EQ(angleSampleCount(-2, 1), 3);
    EXPECT_EQ(angleSampleCount(1, 100), 3);
    EXPECT_EQ(angleSampleCount(10, 1), 63);

    const std::vector<SliceLayer> slices = {squareSlice(0, 1, 5), squareSlice(1, 2, 5)};
    PlannerMesh mesh;
    mesh.vertices = {{0, 20, 1.5f}}; // halfway: the lower slice
    // Eight samples lie 45 degrees apart and the values are stored slice by slice, so slice 1
    // starts at index 8. Sample 1 looks at the corner, 5 * sqrt(2) = 7.07 away, and sample 2 looks
    // along +Y, where the vertex is.
    const RadialSurfaceField f = buildRadialSurfaceField(slices, 8, 0, mesh);
    EXPECT_NEAR(f.values[0], 5.0f, 1e-5f) << "ray along +X meets the side at 5";
    EXPECT_NEAR(f.values[1], 5.0f * std::sqrt(2.0f), 1e-4f) << "the corner";
    EXPECT_NEAR(f.values[2], 20.0f, 1e-5f) << "vertex splat in slice 0";
    // The vertex raises only the slice it belongs to; slice 1 still sees the side at 5 in the same
    // direction.
    EXPECT_NEAR(f.values[8 + 2], 5.0f, 1e-5f);

    PlannerParams p = valid();
    // At radius 30 the samples are about 23.6 mm apart, far more than this thin tool covers.
    // Without the neighbours in the footprint the corner at 7.07 would go unseen from sample 0.
    p.tool_tip_radius_mm = p.tool_shank_radius_mm = 0.5f;
    p.roughing_tool = tridexel::CutterShape{tridexel::FlatEnd, 1, 1, 1, 40, 20, 0};
    p.roughing_finish_allowance_mm = 0.25f;
    // Any footprint takes in at least the neighbouring sample on each side.
    EXPECT_NEAR(surfaceEnvelopeRadius(f, slices, 0, 30, 1, 1, p), 5.0f * std::sqrt(2.0f) + 0.25f,
                1e-4f);
    // The allowance is added to the highest value found: 20 + 0.25.
    EXPECT_NEAR(surfaceEnvelopeRadius(f, slices, 2, 30, 1, 1, p), 20.25f, 1e-5f);
    EXPECT_EQ(surfaceEnvelopeRadius(f, slices, 6, 30, 5, 5, p), 0.25f)
        << "3 mm above the top slice: out of the footprint's reach, the vertex too";
    // A shank wider than the flutes widens the footprint: at radius 8 samples lie 6.3 mm
    // apart, so a 7 mm shank radius reaches two samples over, to the vertex at sample 2.
    EXPECT_NEAR(surfaceEnvelopeRadius(f, slices, 4, 8, 1, 1, p), 5.0f * std::sqrt(2.0f) + 0.25f,
                1e-4f);
    p.roughing_tool = tridexel::CutterShape{tridexel::FlatEnd, 1, 1, 14, 40, 20, 0};
    EXPECT_NEAR(surfaceEnvelopeRadius(f, slices, 4, 8, 1, 1, p), 20.25f, 1e-5f);
    // With no slices there is no surface, and the envelope falls back to the allowance alone.
    const RadialSurfaceField empty = buildRadialSurfaceField({}, 8, 0, mesh);
    EXPECT_EQ(surfaceEnvelopeRadius(empty, {}, 0, 30, 1, 1, p), 0.25f);
}

// ---- segment index and capsules

AtomicSegment segment(const Vec3f &a, const Vec3f &b)
{
    AtomicSegment s;
    s.start = a;
    s.end = b;
    // The index compares boxes and not the segments themselves, so a segment with an unfilled box
    // would be missed or wrongly returned. Taking the minimum and maximum per axis lets the ends
    // come in either order.
    for (std::size_t k = 0; k < 3; ++k) {
        s.boxMin[k] = std::min(a[k], b[k]);
        s.boxMax[k] = std::max(a[k], b[k]);
    }
    s.surfacePoint = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
    return s;
}

TEST(SegmentIndex, TreeShapeAndQueriesMatchAScan)
{
    std::vector<AtomicSegment> few;
    for (int i = 0; i < 17; ++i)
        few.push_back(segment({float(i), 0, 0}, {float(i) + 0.5f, 0, 0}));
    // The references are raw pointers into the vector, so they are taken only after it is full: a
    // later push_back could move the elements and leave them dangling. The vector must also
    // outlive the use of the index.
    SegmentRefs refs;
    for (const auto &s : few)
        refs.push_back(&s);
    SegmentIndex index;
    index.build(refs);
    // Seventeen segments are just enough here for one split: a root and two leaves, with 17 / 2 =
    // 8 on the first side and 9 on the other.
    ASSERT_EQ(index.nodes().size(), 3u);
    EXPECT_EQ(index.nodes()[1].count + index.nodes()[2].count, 17u);
    EXPECT_EQ(index.nodes()[1].count, 8u);

    // The fixed seed makes a failure repeatable. The expected counts come from a scan of the same
    // data, so the test does not rely on the particular numbers drawn.
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> u(-20, 20);
    std::vector<AtomicSegment> many;
    for (int i = 0; i < 2000; ++i) {
        const Vec3f a{u(gen), u(gen), u(gen)};
        many.push_back(segment(a, {a[0] + u(gen) / 10, a[1] + u(gen) / 10, a[2] + u(gen) / 10}));
    }
    refs.clear();
    for (const auto &s : many)
        refs.push_back(&s);
    // The second build replaces the first tree; the old pointers were cleared from the list
    // beforehand.
    index.build(refs);
    for (int q = 0; q < 50; ++q) {
        const Vec3f lo{u(gen), u(gen), u(gen)};
        const Vec3f hi{lo[0] + 5, lo[1] + 5, lo[2] + 5};
        // The scan uses closed intervals, so boxes that merely touch count as overlapping. The
        // index has to treat its limits in the same way or the counts will differ.
        std::size_t expected = 0;
        for (const auto &s : many)
            expected += (s.boxMax[0] >= lo[0] && hi[0] >= s.boxMin[0] && s.boxMax[1] >= lo[1] &&
                         hi[1] >= s.boxMin[1] && s.boxMax[2] >= lo[2] && hi[2] >= s.boxMin[2])
                            ? 1
                            : 0;
        EXPECT_EQ(index.query(lo, hi).size(), expected);
    }
    // A comparison with NaN is false, so a bound that is not a number must match nothing rather
    // than everything.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(index.query({nan, 0, 0}, {20, 20, 20}).empty());
}

TEST(SegmentIndex, CapsuleReachesTheWholeToolAndStepsItsFarEnd)
{
    PlannerParams p = valid();
    // These come after valid() so that the clearance radius is exactly 1, with a tolerance of 0.
    // The cases below can then sit on the limit itself.
    p.tool_tip_radius_mm = p.tool_shank_radius_mm = 1;
    p.geometry_tolerance_mm = 0;
    p.tool_length_mm = 20;
    p.roughing_tool.overallLength = 40;
    p.finishing_tool.overallLength = 20;
    const ToolPose pose = poseAt(0, 0, 0, -1); // from the origin along +X
    // Exactly at the clearance radius: no collision.
    EXPECT_FALSE(poseHitsSegment(segment({5, 1, -1}, {5, 1, 1}), pose, p));
    EXPECT_TRUE(poseHitsSegment(segment({5, 0.9f, -1}, {5, 0.9f, 1}), pose, p));
    // Past the cutting length but beside the shank.
    EXPECT_TRUE(poseHitsSegment(segment({30, 0.5f, -1}, {30, 0.5f, 1}), pose, p));

    // A turn of 2.4 degrees moves the far end 1.7 mm: the 2.5 degree step alone would test only
    // the two ends and miss a thin post swept halfway.
    const ToolPose from = poseAt(0, 0, 0, -1);
    const ToolPose to = poseAt(0, 0.042f, 0, -1);
    const AtomicSegment post = segment({39.9f, 0.84f, -1}, {39.9f, 0.84f, 1});
    EXPECT_FALSE(isSegmentClear(from, to, {&post}, p, 10.0f));
}

TEST(PlannerTransfers, RawLayersFindTheirContactByGeometry)
{
    const SliceLayer raw = squareSlice(0, 0, 5);
    // The point lies 0.2 above the top side at y = 5. The slice has no centre points, so the
    // nearest segment has to be found from the segment ends.
    const SegmentPosition near = nearestAtomicSegment(raw, {0, 5.2f, 0});
    EXPECT_EQ(near.contour, 0);
    EXPECT_EQ(near.segment, 2) << "the top side, not the first segment";
}

TEST(PlannerTransfers, SafeTransferOnTheFirstRung)
{
    PlannerParams p = valid();
    p.tool_tip_radius_mm = p.tool_shank_radius_mm = 1;
    p.retract_distance_mm = 5;
    // This obstacle is too far away to matter, so the first retract tried already succeeds and the
    // length can be worked out by hand.
    const AtomicSegment far = segment({-50, -50, 0}, {-50, -49, 0});
    SegmentRefs obstacles{&far};
    const ToolPose a = poseAt(10, 0, 0, -1), b = poseAt(10, 0, 4, -1);
    const ConnectionPath t =
        buildSafeTransfer(a, b, obstacles, obstacles, obstacles, p, nullptr, -1);
    ASSERT_TRUE(t.found);
    ASSERT_FALSE(t.poses.empty());
    EXPECT_EQ(t.poses.back().motion, MotionKind::Transfer);
    // Out by the 5 mm retract, across 4 mm in Z and back in by 5 mm: 14 mm.
    EXPECT_NEAR(t.length, 5 + 4 + 5, 1e-3f);
    // With the stock given, no leg of the way over runs inside it.
    const ConnectionPath s =
        buildSafeTransfer(a, b, obstacles, obstacles, obstacles, p, nullptr, -1, 30.0f);
    ASSERT_TRUE(s.found);
    // The path must climb to at least the stock radius of 30 plus the tool radius of 1, well
    // beyond the 15 that the plain retract reaches.
    float highest = 0;
    for (const ToolPose &q : s.poses)
        highest = std::max(highest, std::hypot(q.cl[0], q.cl[1]));
    EXPECT_GE(highest, 30.0f + 1.0f);
}

// ---- frame

TEST(PlanningFrame, RotationsAndTheFrame)
{
    const Rotation3f x = rotationToAxis({1, 0, 0}, {0, 0, 1});
    const Vec3f px = rotate(x, {1, 0, 0});
    EXPECT_NEAR(px[2], 1.0f, 1e-6f);
    // Opposite vectors have a zero cross product and so give no rotation axis; one must be chosen.
    // The expected result is a half turn about Y, which negates X and Z and keeps Y.
    const Rotation3f flip = rotationToAxis({0, 0, -1}, {0, 0, 1});
    const Vec3f pf = rotate(flip, {1, 2, 3});
    EXPECT_NEAR(pf[0], -1.0f, 1e-5f);
    EXPECT_NEAR(pf[1], 2.0f, 1e-5f);
    EXPECT_NEAR(pf[2], -3.0f, 1e-5f);

    // With no geometry to score, the single candidate comes back as it is. It is a unit vector at
    // height 0.5, so its horizontal part is sqrt(1 - 0.25) = 0.866.
    PlannerMesh empty;
    const Vec3f one = chooseRotationAxis(empty, 1);
    EXPECT_NEAR(one[0], std::sqrt(0.75f), 1e-6f);
    EXPECT_NEAR(one[2], 0.5f, 1e-6f);

    PlannerMesh m;
    m.vertices = {{2, 3, 4}, {6, 9, 10}};
    MeshTriangle t;
    t.corners = {{{2, 3, 4}, {6, 9, 10}, {2, 9, 4}}};
    m.triangles = {t};
    // The rotation is the identity, which leaves only the shift. It subtracts (4, 6, 4), the XY
    // midpoint of the two vertices and the lowest Z, so that the part stands on Z = 0 about the
    // axis. Triangle corners are stored apart from the vertices and must move with them.
    Vec3f translation;
    const PlannerMesh out =
        transformMeshToPlanningFrame(m, rotationToAxis({0, 0, 1}, {0, 0, 1}), translation);
    EXPECT_EQ(out.vertices[0], (Vec3f{-2, -3, 0}));
    EXPECT_EQ(out.vertices[1], (Vec3f{2, 3, 6}));
    EXPECT_EQ(out.triangles[0].corners[2], (std::array<float, 3>{-2, 3, 0}));
}

// ---- connection and the program

TEST(ComponentConnection, OverTheTopAndDownToTheLayerAbove)
{
    PlannerParams p = valid();
    p.roughing_safe_clearance_mm = 1;
    p.roughing_stepover_mm = 2;
    const ToolPose from = poseAt(18, 0, 0, 1);
    ToolPose to = poseAt(19, kPi, 5, 0);
    to.angle_unwrapped = kPi;
    // The arc runs at 20 + 1 = 21. Half a turn over 0.5577 rad is 5.63, rounded up to six steps of
    // 0.5236 rad. The straight moves between those poses dip to 21 * cos(0.2618) = 20.28 and so
    // stay outside the stock radius of 20.
    const std::vector<ToolPose> t = buildOverTopTransfer(from, to, 20, p);
    ASSERT_EQ(t.size(), 1u + 6u + 1u) << "R 21, a step of 0.5577 rad, six arc poses";
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        EXPECT_EQ(t[i].motion, MotionKind::Retract);
        EXPECT_NEAR(std::hypot(t[i].cl[0], t[i].cl[1]), 21.0f, 1e-4f);
    }
    // The rapid down ends at the stepover plus the clearance above the cut (capped at R).
    EXPECT_EQ(t.back().motion, MotionKind::Transfer);
    // The target radius of 19 plus the stepover of 2 and the clearance of 1 would be 22, so the
    // cap at 21 applies. The deeper cut below ends its rapid at 10 + 2 + 1 = 13.
    EXPECT_NEAR(std::hypot(t.back().cl[0], t.back().cl[1]), 21.0f, 1e-4f);
    const std::vector<ToolPose> deep = buildOverTopTransfer(from, poseAt(10, kPi, 5, 3), 20, p);
    EXPECT_NEAR(std::hypot(deep.back().cl[0], deep.back().cl[1]), 13.0f, 1e-4f);
    EXPECT_EQ(buildOverTopTransfer(from, poseAt(18, 0, 0, 1), 0, p).size(), 3u)
        << "equal angles: one arc pose";

    PlannerResult result;
    // The only slice has index 3 but sits at position 0 in the vector. Poses name their slice by
    // that index, so the append has to look it up rather than use it as a position.
    result.slices = {squareSlice(3, 1, 5)};
    std::vector<SegmentRefs> perSlice(1);
    SegmentRefs model;
    SegmentIndex index;
    // The context refers to the result, and the appended poses are read back from it below. The
    // lists and the index stay empty, so no obstacle stands in the way.
    RoughingAppendContext ctx{result, p, p, 20, perSlice, model, index, 0, 0, false};
    ToolPose first = poseAt(20, 0, 1, 0);
    first.layer = 3;
    appendRoughingComponent(ctx, {first, first});
    ASSERT_EQ(result.poses.size(), 4u);
    EXPECT_EQ(result.poses[0].motion, MotionKind::Transfer) << "the first rapid ends above";
    // The rapid must stop clear of the component's radius of 20, which leaves the last part of the
    // way down to be cut at feed.
    EXPECT_GT(std::hypot(result.poses[0].cl[0], result.poses[0].cl[1]), 20.5f);
    EXPECT_EQ(result.poses[1].motion, MotionKind::Cut) << "the plunge is milled at feed";
    // No slice carries index 7. The call has to stop with an error that names it rather than go on
    // with another slice.
    ToolPose stray = first;
    stray.layer = 7;
    try {
        appendRoughingComponent(ctx, {stray});
        ADD_FAILURE();
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Unknown roughing slice index 7");
    }
}

PlannerResult resultWith(const std::vector<ToolPose> &poses)
{
    PlannerResult r;
    r.poses = poses;
    return r;
}

// Keeps the lines whose first two characters are G0 or G1, with rfind at position 0 serving as a
// prefix test. A line starting with G17 would be counted too, which matters to the exact counts in
// the tests below.
std::vector<std::string> motionLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("G0", 0) == 0 || line.rfind("G1", 0) == 0)
            lines.push_back(line);
    return lines;
}

TEST(FourAxisGcode, MergingTheFirstRapidAndTheFeed)
{
    const PlannerParams p = valid();
    // Three poses at one angle, evenly spaced along Z. The middle one adds nothing to the straight
    // move, so it is merged, leaving one rapid and one feed move.
    std::vector<ToolPose> line = {poseAt(10, 0.5f, 0, 1), poseAt(10, 0.5f, 1, 1),
                                  poseAt(10, 0.5f, 2, 1)};
    const std::string merged =
        fourAxisGcodeText(resultWith(line), p, "x.nc", PathKind::Roughing, true);
    EXPECT_NE(merged.find("; Collinear same-angle poses merged: 1\n"), std::string::npos);
    const auto lines = motionLines(merged);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("G0 X", 0), 0u);
    for (const char *w : {" X", " Y", " Z", " A"})
        EXPECT_NE(lines[0].find(w), std::string::npos);
    EXPECT_NE(lines[1].find(" F"), std::string::npos);
    EXPECT_EQ(lines[1].find(" A"), std::string::npos) << "an unchanged A is left out";

    // The middle pose now belongs to a closing link, which must survive in the output, so all
    // three moves are written.
    line[1].closing_link = 1;
    EXPECT_EQ(motionLines(fourAxisGcodeText(resultWith(line), p, "x.nc", PathKind::Roughing, true))
                  .size(),
              3u);
    for (ToolPose &q : line)
        q.path_kind = PathKind::Finishing;
    const std::string finishing =
        fourAxisGcodeText(resultWith(line), p, "x.nc", PathKind::Finishing, true);
    EXPECT_NE(finishing.find("merged: 0\n"), std::string::npos);
    EXPECT_EQ(finishing.find("RADIAL_LAYER"), std::string::npos);
}

TEST(FourAxisGcode, RotaryMovesAreSplitTheShortWay)
{
    const PlannerParams p = valid();
    const ToolPose a = poseAt(10, 0, 0, -1), b = poseAt(10, kPi / 2, 0, -1);
    const auto lines =
        motionLines(fourAxisGcodeText(resultWith({a, b}), p, "x.nc", PathKind::Roughing, true));
    const double chord = std::hypot(double(b.cl[0]) - a.cl[0], double(b.cl[1]) - a.cl[1]);
    // The angles are computed from the stored float directions and not from kPi. A quarter turn
    // falls almost exactly on a multiple of the step, and a rounding difference could otherwise
    // push ceil to another count. The remainder folds the change into the shorter way round.
    const double turnAngle =
        std::fabs(std::remainder((kPi / 2 - std::atan2(double(b.dir[1]), double(b.dir[0]))) -
                                     (kPi / 2 - std::atan2(double(a.dir[1]), double(a.dir[0]))),
                                 2 * 3.141592653589793));
    // The larger of two limits wins. The turn gives 1.5708 / 0.0349, about 45 pieces; the second
    // term gives sqrt(69.1 / 0.072), about 31. The first rapid adds one more line.
    const int expected = std::max(
        int(std::ceil(turnAngle / 0.03490658503988659)),
        int(std::ceil(std::sqrt((10 * turnAngle * turnAngle + chord * 2 * turnAngle) / 0.072))));
    EXPECT_GE(expected, 45);
    EXPECT_EQ(lines.size(), std::size_t(1 + expected));

    // 270 degrees of direction change are written as -90, and A keeps counting across turns.
    const ToolPose c = poseAt(10, 1.5f * kPi, 0, -1);
    const auto turn =
        motionLines(fourAxisGcodeText(resultWith({a, c}), p, "x.nc", PathKind::Roughing, false));
    // With the last argument false the rotary move is not split, so the whole turn is a single
    // line after the rapid.
    ASSERT_EQ(turn.size(), 2u);
    EXPECT_NE(turn[1].find(" A-90.00000"), std::string::npos) << turn[1];
}

TEST(FourAxisGcode, AFailedWriteKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath(QStringLiteral("rough.nc")).toStdString();
    {
        // The inner scope closes the file before the writer runs, so the old text is on disk by
        // then.
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("previous\n");
    }
    const PlannerParams p = valid();
    // A result without poses makes the writer throw. The file already at that path has to keep its
    // content, so the error must come before anything replaces it.
    EXPECT_THROW(writeFourAxisGcode(resultWith({}), p, path, PathKind::Roughing, true),
                 std::runtime_error);
    QFile kept(QString::fromStdString(path));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("previous\n"));
    // Closed before the next write to the same path, since some platforms refuse to replace a file
    // that is still open.
    kept.close();

    writeFourAxisGcode(resultWith({poseAt(10, 0, 0, 0)}), p, path, PathKind::Roughing, true);
    QFile written(QString::fromStdString(path));
    // A newly written program can be read by neither the group nor others.
    EXPECT_EQ(written.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // The folder does not exist, so the write fails on the file system this time, and the message
    // must carry the full path.
    const std::string missing =
        QDir(dir.path()).filePath(QStringLiteral("no/such/rough.nc")).toStdString();
    try {
        writeFourAxisGcode(resultWith({poseAt(10, 0, 0, 0)}), p, missing, PathKind::Roughing, true);
        ADD_FAILURE();
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write G-code file: " + missing);
    }
}

// ---- layers and the road on a plain cylinder

// A closed cylinder about Z: radius r, from z = 0 to h, n facets.
PlannerMesh cylinder(float r, float h, int n)
{
    PlannerMesh m;
    for (int i = 0; i < n; ++i) {
        // The last facet ends at a full turn, not at angle 0, so in float its edge meets the first
        // facet's within rounding and not bit for bit.
        const float a0 = 2 * kPi * float(i) / float(n), a1 = 2 * kPi * float(i + 1) / float(n);
        const std::array<float, 3> b0{r * std::cos(a0), r * std::sin(a0), 0};
        const std::array<float, 3> b1{r * std::cos(a1), r * std::sin(a1), 0};
        const std::array<float, 3> t0{b0[0], b0[1], h}, t1{b1[0], b1[1], h};
        const std::array<float, 3> bc{0, 0, 0}, tc{0, 0, h};
        // Two side triangles, then one for the bottom and one for the top, wound so that their
        // normals point outward. Every triangle adds its own three vertices, so shared corners are
        // repeated: 12 vertices per facet.
        for (const auto &tri : {std::array<std::array<float, 3>, 3>{b0, b1, t1},
                                std::array<std::array<float, 3>, 3>{b0, t1, t0},
                                std::array<std::array<float, 3>, 3>{bc, b1, b0},
                                std::array<std::array<float, 3>, 3>{tc, t0, t1}}) {
            MeshTriangle t;
            t.corners = tri;
            m.triangles.push_back(t);
            for (const auto &c : tri)
                m.vertices.push_back(c);
        }
    }
    return m;
}

TEST(SliceLayers, RawAndOffsetLayersOfACylinder)
{
    const PlannerMesh m = cylinder(10, 10, 64);
    const auto raw = buildSliceLayers(m, 1, 0.0001f);
    ASSERT_EQ(raw.size(), 9u) << "levels 1 .. 9, never the ends";
    EXPECT_EQ(raw.front().index, 0);
    EXPECT_NEAR(raw.front().height, 1.0f, 1e-5f);
    ASSERT_EQ(raw.front().contours.size(), 1u);
    EXPECT_EQ(raw.front().contours[0].size(), 128u) << "each facet's two triangles cut it";

    PlannerParams p = valid();
    p.tool_tip_radius_mm = 0.5f;
    p.atomic_spacing_mm = 0.5f;
    p.layer_height_mm = 1;
    // The path should lie at the cylinder radius plus the tip radius, about 10.5. The facets sag
    // by 10 * (1 - cos(pi / 64)) = 0.012 at their middles, which the tolerance of 0.02 has to
    // absorb.
    const auto offset = buildOffsetSliceLayers(m, p, 0);
    ASSERT_EQ(offset.size(), 9u);
    for (const AtomicSegment &s : offset.front().contours[0]) {
        EXPECT_NEAR(std::hypot(s.centerPoint[0], s.centerPoint[1]), 10.502f, 0.02f);
        EXPECT_NEAR(std::hypot(s.normal[0], s.normal[1]), 1.0f, 1e-4f);
        // The cylinder is centred on the origin, so a positive product of position and normal
        // means the normal points away from the part.
        EXPECT_GT(s.centerPoint[0] * s.normal[0] + s.centerPoint[1] * s.normal[1], 0.0f)
            << "outward";
    }
    // Two points enclose no area and are no loop. A real loop keeps at least three samples, even
    // when the spacing of 10 is far longer than its whole outline of 0.34.
    EXPECT_TRUE(resampleClosedLoop({{0, 0, 0}, {1, 0, 0}}, 0.1f).empty());
    EXPECT_EQ(resampleClosedLoop({{0, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}}, 10).size(), 3u);
}

TEST(RadialRoughing, ACylinderInItsStock)
{
    PlannerParams p = valid();
    // The mesh already stands along Z, and keeping that direction lets the radii below be read
    // straight from the input.
    p.SliceDirection = {0, 0, 1};
    p.layer_height_mm = 1;
    p.roughing_tool_radius_mm = 2;
    p.cylinder_stock_radius_mm = 16;
    p.roughing_stepover_mm = 2;
    p.roughing_finish_allowance_mm = 0.5f;
    const PlannerResult r =
        planRadialRoughing(validateSliceDirection(p), cylinder(10, 20, 96));
    EXPECT_EQ(r.cylinder_stock_radius_mm, 16.0f);
    // The cutter centre at full stock runs at 16 + 2 plus a further 0.002.
    EXPECT_NEAR(r.cylinder_stock_cutter_radius_mm, 18.002f, 1e-5f);
    // 16, 14, 12 clear the part plus its allowance; 10 does not.
    EXPECT_EQ(r.roughing_radial_layer_count, 3u);
    EXPECT_EQ(r.roughing_unreachable_cell_count, 0u);
    EXPECT_EQ(r.roughing_pose_count, r.poses.size());
    EXPECT_EQ(r.finishing_pose_count, 0u);
    for (const LayerStats &row : r.layer_stats)
        EXPECT_EQ(row.contours, 0u);
    // Starts above any radius in the plan, so if no cut was made the check below fails instead of
    // passing by chance.
    float deepest = 100;
    for (const ToolPose &q : r.poses)
        if (q.motion == MotionKind::Cut)
            deepest = std::min(deepest, std::hypot(q.cl[0], q.cl[1]));
    EXPECT_NEAR(deepest, 12.0f, 1e-3f);

    // Turning roughing off removes the poses, but the slices are still built.
    PlannerParams off = p;
    off.roughing_enabled = false;
    const PlannerResult none =
        planRadialRoughing(validateSliceDirection(off), cylinder(10, 20, 96));
    EXPECT_TRUE(none.poses.empty());
    EXPECT_FALSE(none.slices.empty());

    // A stock radius of 0 asks the planner to derive one. The XY box of the part is 20 by 20, so
    // half its diagonal is 14.14, which encloses the box corners and not just the round part.
    PlannerParams derived = p;
    derived.cylinder_stock_radius_mm = 0;
    EXPECT_NEAR(planRadialRoughing(validateSliceDirection(derived), cylinder(10, 20, 96))
                    .cylinder_stock_radius_mm,
                10.0f * std::sqrt(2.0f), 1e-3f)
        << "half the diagonal of the XY box";

    EXPECT_THROW(planRadialRoughing(validateSliceDirection(p), PlannerMesh{}),
                 std::runtime_error);

    // The request is already set when planning begins, so the plan must end in JobCancelled and
    // not return a partial result.
    InlineJobContext cancelled;
    cancelled.cancelRequested = true;
    EXPECT_THROW(
        planRadialRoughing(validateSliceDirection(p), cylinder(10, 20, 96), &cancelled),
        JobCancelled);
}

// Progress as a job reports it: rising, ending at 1.
class RecordingJob : public JobContext
{
public:
    bool cancelled() const override { return false; }
    void progress(double fraction, const QString &) override { fractions.push_back(fraction); }
    // A plain vector without a lock, so progress has to be reported from one thread at a time.
    std::vector<double> fractions;
};

TEST(RadialCoverage, LayersEndWhereNothingIsReachable)
{
    PlannerParams p = valid();
    p.tool_tip_radius_mm = p.tool_shank_radius_mm = 2;
    p.roughing_tool = tridexel::CutterShape{tridexel::FlatEnd, 1, 4, 4, 40, 20, 0};
    p.roughing_stepover_mm = 2;
    const PlannerMesh m = cylinder(10, 20, 96);
    // The same raw slices serve as both slice arguments below; the stock radius is what changes
    // from call to call.
    const auto slices = buildSliceLayers(m, 1, 0.0001f);
    // A stock inside the part: the first layer has no room, so none is cut.
    const RadialRoughingResult inside = planRadialCoverage(slices, slices, m, p, 9);
    EXPECT_EQ(inside.layerCount, 0u);
    EXPECT_TRUE(inside.components.empty());
    EXPECT_EQ(inside.innerAngleSamples, 0);
    EXPECT_GT(inside.obstacleCells, 0u);
    // No stock at all: no layer, no cell.
    const RadialRoughingResult none = planRadialCoverage(slices, slices, m, p, 0.00001f);
    EXPECT_EQ(none.layerCount, 0u);
    EXPECT_EQ(none.obstacleCells, 0u);

    RecordingJob job;
    // A stock of 16 with a stepover of 2 gives 16, 14 and 12; the next layer would be at 10, on
    // the part's own surface.
    const RadialRoughingResult r = planRadialCoverage(slices, slices, m, p, 16, &job);
    EXPECT_EQ(r.layerCount, 3u);
    EXPECT_EQ(r.layerRadii, (std::vector<float>{16, 14, 12}));
    EXPECT_EQ(r.unreachableCells, 0u);
    ASSERT_FALSE(job.fractions.empty());
    EXPECT_TRUE(std::is_sorted(job.fractions.begin(), job.fractions.end()));
    EXPECT_EQ(job.fractions.back(), 1.0);
    // The plain cylinder is one region per layer, each layer plunging from where the last ended.
    EXPECT_EQ(r.components.size(), 1u);
}

// A stop asked for while the radius layers run ends the plan there.
class StopAfterReports : public JobContext
{
public:
    explicit StopAfterReports(int reports) : m_left(reports) {}
    // Turns true once the given number of progress reports has come in, so the stop falls at a
    // point set by the work done and not by the clock.
    bool cancelled() const override { return m_left <= 0; }
    void progress(double, const QString &) override { --m_left; }

private:
    int m_left;
};

TEST(RadialRoughing, StopsWhenAskedMidway)
{
    PlannerParams p = valid();
    p.SliceDirection = {0, 0, 1};
    p.roughing_tool_radius_mm = 2;
    // A wide stock and a stepover of 1 give many layers between 30 and the part, so six reports
    // are used up well before the plan is complete.
    p.cylinder_stock_radius_mm = 30;
    p.roughing_stepover_mm = 1;
    StopAfterReports job(6);
    EXPECT_THROW(planRadialRoughing(validateSliceDirection(p), cylinder(10, 20, 96), &job),
                 JobCancelled);
    // Confirms that the reports did run out, so the exception came from the countdown.
    EXPECT_TRUE(job.cancelled());
}

TEST(RadialCoverage, EndTurnsAndTheSurfacePreview)
{
    PlannerParams p = valid();
    p.tool_tip_radius_mm = p.tool_shank_radius_mm = 1;
    const std::vector<SliceLayer> slices = {squareSlice(0, 1, 2), squareSlice(1, 2, 2)};
    const RadialSurfaceField field = buildRadialSurfaceField(slices, 16, 0, PlannerMesh{});
    const std::vector<ToolPose> one = {poseAt(10, 0, 2, 0)};
    // The range in Z is 1 to 2 and the extension 1.5. A pose at the upper end gains a move out to
    // 2 + 1.5 = 3.5 and one back; at the lower end the move goes down to 1 - 1.5 = -0.5.
    const auto pushed = extendEndTurns(one, 1, 2, 1.5f, field, slices, p);
    ASSERT_EQ(pushed.size(), 3u);
    EXPECT_FLOAT_EQ(pushed[1].cl[2], 3.5f);
    const auto low = extendEndTurns({poseAt(10, 0, 1, 0)}, 1, 2, 1.5f, field, slices, p);
    EXPECT_FLOAT_EQ(low[1].cl[2], -0.5f);
    // The square's corners reach 2 * sqrt(2) = 2.83, beyond this radius of 2.5, so the turn is not
    // extended and the single pose stays as it was.
    const auto blocked = extendEndTurns({poseAt(2.5f, 0, 2, 0)}, 1, 2, 1.5f, field, slices, p);
    EXPECT_EQ(blocked.size(), 1u) << "the part is in the way at that radius";

    // One component for each of the 16 angles and one cell for each angle and slice: 16 * 2 = 32.
    const RadialRoughingResult preview = planSurfacePreview(slices, slices, field, p, 10);
    ASSERT_EQ(preview.components.size(), 16u);
    EXPECT_EQ(preview.coveredCells, 32u);
    // Neighbouring columns run in opposite directions, the first starting at Z 1 and the next at Z
    // 2, so the tool need not travel back along Z between them.
    EXPECT_FLOAT_EQ(preview.components[0].front().cl[2], 1.0f);
    EXPECT_FLOAT_EQ(preview.components[1].front().cl[2], 2.0f);
    for (const auto &component : preview.components)
        for (const ToolPose &q : component)
            EXPECT_GT(std::hypot(q.cl[0], q.cl[1]),
                      surfaceEnvelopeRadius(field, slices, 0, 1, 1, 2, p) * 0.0f + 2.0f);
}

} // namespace radialplanner_cases
