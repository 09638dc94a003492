/*
 * Checks the predicates that decide whether a tool pose hits a contour atom, from segment distance
 * up to whole poses. Where a closed form is under test, an independent reference judges it: CGAL's
 * exact kernel for segment distances and a densely sampled solid for the tool shapes. The
 * remaining cases use small hand-placed geometry whose answer can be worked out on paper. Random
 * inputs come from fixed seeds, so a failing case number can be reproduced.
 */
#include "FourAxisFixtures.h"

#include <fouraxis/layer_planner/internal/AngleHelpers.h>
#include <fouraxis/layer_planner/internal/AtomToolTests.h>

#include <gtest/gtest.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/squared_distance_3.h>

#include <cmath>
#include <stdexcept>

namespace atomtooltests_cases {

using namespace fouraxis::layerplanner;
using Exact = CGAL::Exact_predicates_exact_constructions_kernel;

constexpr float kPi = 3.1415927f;

ContourAtom atomFrom(const Vec3f &a, const Vec3f &b)
{
    ContourAtom atom;
    atom.contact_start = a;
    atom.contact_end = b;
    return atom;
}

// The braces evaluate the three draws left to right, so a seed yields the same points with any
// compiler.
Vec3f randomPoint(fouraxistest::Seeded &rng, double spread)
{
    return {float(rng.uniform(-spread, spread)), float(rng.uniform(-spread, spread)),
            float(rng.uniform(-spread, spread))};
}

// The closed-form distance of two segments against CGAL's exact one, degenerate ends included.
TEST(AtomToolTests, SegmentDistanceMatchesCgal)
{
    fouraxistest::Seeded rng(7);
    for (int n = 0; n < 3000; ++n) {
        Vec3f p0 = randomPoint(rng, 5), p1 = randomPoint(rng, 5);
        Vec3f q0 = randomPoint(rng, 5), q1 = randomPoint(rng, 5);
        if (n % 10 == 0)
            p1 = p0; // a point against a segment
        // When n is a multiple of 30 both changes apply: p1 - p0 is zero, so q1 equals q0 and both
        // segments shrink to points. That is why the reference below has a point to point branch.
        if (n % 15 == 0)
            q1 = {q0[0] + 2 * (p1[0] - p0[0]), q0[1] + 2 * (p1[1] - p0[1]),
                  q0[2] + 2 * (p1[2] - p0[2])}; // parallel
        const auto P = [](const Vec3f &v) { return Exact::Point_3(v[0], v[1], v[2]); };
        double reference;
        if (p0 == p1 && q0 == q1)
            reference = CGAL::to_double(CGAL::squared_distance(P(p0), P(q0)));
        else if (p0 == p1)
            reference =
                CGAL::to_double(CGAL::squared_distance(P(p0), Exact::Segment_3(P(q0), P(q1))));
        else
            reference = CGAL::to_double(CGAL::squared_distance(Exact::Segment_3(P(p0), P(p1)),
                                                               Exact::Segment_3(P(q0), P(q1))));
        const float ours = segmentSegmentDistanceSquared(p0, p1, q0, q1);
        // Roots are compared so that the tolerance is a length; an error in the squared value
        // would weigh differently for near and far pairs.
        EXPECT_NEAR(std::sqrt(ours), std::sqrt(reference), 2e-4) << n;
    }
}

struct ToolCase
{
    const char *name;
    ToolShape tool;
};

void PrintTo(const ToolCase &c, std::ostream *os)
{
    *os << c.name;
}

// The solid the shape test models, sampled: the cutter's radius at each height (the cutter
// shape's own profile function), plus the whole tip ball of a tapered ball end.
double bruteForceMargin(const ToolShape &tool, const ToolPose &pose, const ContourAtom &atom,
                        double length, double tol)
{
    // The margin is the smallest value over all samples, so one sample inside the solid is enough
    // to make it negative. Its sign is what counts: it mixes radial and axial gaps and is not a
    // true distance to the surface.
    double margin = 1e9; // < 0: inside the solid
    const int n = 4000;
    ToolShape cut = tool;
    cut.overallLength = length;
    const double rt = tool.tipDiameter / 2;
    for (int k = 0; k <= n; ++k) {
        const double t = double(k) / n;
        double p[3], rel[3];
        for (int i = 0; i < 3; ++i) {
            p[i] =
                atom.contact_start[i] + t * (double(atom.contact_end[i]) - atom.contact_start[i]);
            rel[i] = p[i] - pose.cl[i];
        }
        // The sample is split into its height h along the axis and its distance rho from the axis,
        // which is all a solid of revolution needs.
        const double h = rel[0] * pose.dir[0] + rel[1] * pose.dir[1] + rel[2] * pose.dir[2];
        double rho2 = 0;
        for (int i = 0; i < 3; ++i)
            rho2 += (rel[i] - h * pose.dir[i]) * (rel[i] - h * pose.dir[i]);
        const double rho = std::sqrt(rho2);
        // Within the tool's length the radial gap decides, with the radius reduced by the contact
        // tolerance. Beyond either end only the axial overshoot counts, so a point far to the side
        // but barely past the end gets a small margin and may go unjudged.
        if (h >= 0 && h <= length)
            margin = std::min(margin, rho - (tridexel::cutterRadiusAt(cut, h) - tol));
        else
            margin = std::min(margin, h < 0 ? -h : h - length);
        if (tool.kind == tridexel::TaperedBallEnd) {
            // The ball centre lies one tip radius up the axis, so this is the distance from the
            // sample to that centre.
            const double dc = std::sqrt((h - rt) * (h - rt) + rho2);
            margin = std::min(margin, dc - (rt - tol));
        }
    }
    return margin;
}

class ShapeAgainstBruteForce : public ::testing::TestWithParam<ToolCase>
{
};

// Random atoms around random poses: wherever the sampled solid says clearly in or clearly
// out, the exact shape test agrees; the band model never misses a clear hit.
TEST_P(ShapeAgainstBruteForce, ExactTestAgreesWithTheSampledSolid)
{
    SlicePlannerParams params;
    params.variant = PlannerVariant::Finish;
    params.tool = GetParam().tool;
    params.collision_tool = GetParam().tool;
    params.tool_tip_radius_mm = float(params.tool.tipDiameter / 2);
    params.tool_shank_radius_mm = float(params.tool.shankDiameter / 2);
    const float length = float(params.tool.overallLength);
    // The same tool and lengths are tested under the Middle variant, which uses the band model
    // instead of the exact shape.
    SlicePlannerParams middle = params;
    middle.variant = PlannerVariant::Middle;

    fouraxistest::Seeded rng(11);
    int hits = 0, clears = 0;
    for (int n = 0; n < 1000; ++n) {
        ToolPose pose;
        pose.cl = randomPoint(rng, 1);
        setPoseAngle(pose, float(rng.uniform(0, 2 * kPi)));
        // The atom starts at cylindrical coordinates around the axis: along may fall 1 beyond
        // either end, off is the radius and phi the angle. The axis lies in the XY plane, so side
        // and Z span the plane across it.
        const float along = float(rng.uniform(-1, length + 1));
        const float off = float(rng.uniform(0, 4));
        const float phi = float(rng.uniform(0, 2 * kPi));
        const Vec3f side{-pose.dir[1], pose.dir[0], 0};
        Vec3f centre{pose.cl[0] + along * pose.dir[0] + off * std::cos(phi) * side[0],
                     pose.cl[1] + along * pose.dir[1] + off * std::cos(phi) * side[1],
                     pose.cl[2] + off * std::sin(phi)};
        const Vec3f d = randomPoint(rng, 1.5);
        const ContourAtom atom =
            atomFrom(centre, {centre[0] + d[0], centre[1] + d[1], centre[2] + d[2]});
        const double margin =
            bruteForceMargin(params.tool, pose, atom, length, params.contact_tolerance_mm);
        const bool hit = atomHitsToolAtLength(atom, pose, params, length);
        // Margins within 1e-3 of zero are left unjudged because the reference is sampled. An atom
        // is at most about 2.6 long, so 4000 steps put each of its points within about 0.00033 of
        // a sample.
        if (margin < -1e-3) {
            EXPECT_TRUE(hit) << GetParam().name << " case " << n << " margin " << margin;
            // The band model is checked for missed hits only. Its bands may be wider than the
            // tool, so a hit on a clear atom is allowed and the branch below does not test it.
            EXPECT_TRUE(atomHitsToolAtLength(atom, pose, middle, length))
                << GetParam().name << " bands missed case " << n;
            ++hits;
        } else if (margin > 1e-3) {
            EXPECT_FALSE(hit) << GetParam().name << " case " << n << " margin " << margin;
            ++clears;
        }
    }
    EXPECT_GT(hits, 100);
    EXPECT_GT(clears, 100);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, ShapeAgainstBruteForce,
    ::testing::Values(
        ToolCase{"flat", tridexel::makeFlatCutter(2.0, 12.0)},
        ToolCase{"taperedFlat", tridexel::makeTaperedFlatCutter(1.0, 6.0, 15.0, 10.0)},
        ToolCase{"taperedBall", tridexel::makeTaperedBallCutter(2.0, 6.0, 15.0, 10.0)},
        ToolCase{"taperedBallWide", tridexel::makeTaperedBallCutter(1.0, 3.0, 10.0, 30.0)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AtomToolTests, TouchingAtTheRadiusIsNoHit)
{
    SlicePlannerParams params;
    params.variant = PlannerVariant::Finish;
    params.collision_tool = tridexel::makeBallCutter(2.0, 10.0, 1);
    params.tool = params.collision_tool;
    params.tool_tip_radius_mm = params.tool_shank_radius_mm = 1.0f;
    // With no tolerance taken off the radius, the next check isolates the comparison itself: a
    // distance equal to the radius must not count as a hit.
    params.contact_tolerance_mm = 0.0f;
    ToolPose pose;
    setPoseAngle(pose, 0.0f);
    // A segment across the axis exactly 1 off: the capsule's surface.
    const ContourAtom touching = atomFrom({5, 1, -1}, {5, 1, 1});
    EXPECT_FALSE(atomHitsToolAtLength(touching, pose, params, 10.0f));
    const ContourAtom inside = atomFrom({5, 0.99f, -1}, {5, 0.99f, 1});
    EXPECT_TRUE(atomHitsToolAtLength(inside, pose, params, 10.0f));
    EXPECT_TRUE(poseClearOfAtoms(pose, {}, params));
    // One hitting atom spoils the pose even though the first in the list only touches.
    EXPECT_FALSE(poseClearOfAtoms(pose, {&touching, &inside}, params));
}

TEST(AtomToolTests, BandProfiles)
{
    auto flat = tridexel::makeFlatCutter(2.0, 30.0);
    // The shank is made three times as wide as the cutter, yet the profile stays a single band of
    // the tip radius.
    flat.shankDiameter = 6.0;
    const auto flatBands = buildToolCollisionProfile(flat);
    ASSERT_EQ(flatBands.size(), 1u);
    EXPECT_EQ(flatBands[0].radius, 1.0);

    const auto ball = buildToolCollisionProfile(tridexel::makeBallCutter(6.0, 50.0, 1));
    // Sixteen bands of height 3/16 cover the ball and one more the shank. Each checked radius is a
    // bound: band 0 takes the ball's radius at its top, sqrt(9 - 2.8125 * 2.8125) = 1.044, so it
    // encloses its slice of the ball.
    ASSERT_EQ(ball.size(), 17u);
    EXPECT_NEAR(ball[0].z1, 3.0 / 16, 1e-12);
    EXPECT_NEAR(ball[0].radius, std::sqrt(9.0 - (3.0 / 16 - 3) * (3.0 / 16 - 3)), 1e-12);
    EXPECT_EQ(ball[16].z0, 3.0);
    EXPECT_EQ(ball[16].z1, 50.0);
    EXPECT_EQ(ball[16].radius, 3.0);

    // At 2 degrees the taper would reach the shank radius of 3 only about 72 above the tip, so the
    // cutting length has to end the tapered bands.
    auto steep = tridexel::makeTaperedBallCutter(1.0, 6.0, 20.0, 2.0);
    steep.cuttingLength = 8.0; // the taper meets the shank far above the flutes
    const auto steepBands = buildToolCollisionProfile(steep);
    EXPECT_NEAR(steepBands[15].z1, 8.0, 1e-12);

    auto zeroTaper = tridexel::makeTaperedFlatCutter(1.0, 6.0, 20.0, 10.0);
    zeroTaper.taperHalfAngle = 0.0;
    EXPECT_THROW(buildToolCollisionProfile(zeroTaper), std::invalid_argument);
    zeroTaper.variant = 2;
    EXPECT_NO_THROW(buildToolCollisionProfile(zeroTaper));

    // A bad axis length reaches the caller rather than passing as "clear".
    SlicePlannerParams middle;
    middle.variant = PlannerVariant::Middle;
    middle.tool = tridexel::makeFlatCutter(2.0, 20.0);
    ToolPose pose;
    setPoseAngle(pose, 0.0f);
    const ContourAtom atom = atomFrom({0, 0, -1}, {0, 0, 1});
    EXPECT_THROW(atomHitsToolAtLength(atom, pose, middle, 0.0f), std::invalid_argument);
}

TEST(AtomToolTests, DirectionChangeCosts)
{
    // The table is row-major, 72 directions of 5 degrees (0.08726647 rad) per row, and holds the
    // squared shorter turn. Entry 36 is a half turn, pi squared, and entry 71 is one step
    // backwards, so it costs the same as entry 1.
    const auto &t = directionChangeCostTable();
    EXPECT_EQ(t[0], 0.0f);
    EXPECT_NEAR(t[36], kPi * kPi, 1e-5);
    EXPECT_NEAR(t[1], 0.08726647f * 0.08726647f, 1e-8);
    EXPECT_NEAR(t[71], 0.08726647f * 0.08726647f, 1e-8);
    for (int i = 0; i < kDirectionCount; ++i)
        for (int j = 0; j < kDirectionCount; ++j) {
            EXPECT_NEAR(t[std::size_t(i * 72 + j)], t[std::size_t(j * 72 + i)], 1e-5);
            // The cost depends only on the difference of the directions. Adding 72 keeps the
            // operand of % from going negative: i = 71, j = 0 gives 1.
            EXPECT_NEAR(t[std::size_t(i * 72 + j)], t[std::size_t((j - i + 72) % 72)], 1e-5);
        }
}

// A ball of radius 1 sits at the origin, and a shank of radius 0.5 runs from its centre along X to
// 10, so the shank's first stretch lies inside the ball.
ToolClearanceContext clearanceContext()
{
    ToolClearanceContext c;
    c.ball_centre = {0, 0, 0};
    c.ball_radius_squared = 1.0f;
    c.shank_start = {0, 0, 0};
    c.shank_end = {10, 0, 0};
    c.shank_radius = 0.5f;
    c.query_box = {{-1, -1, -1}, {11, 1, 1}};
    return c;
}

TEST(AtomToolTests, ObstaclesInsideTheBallAreExempt)
{
    // The line at x = -0.5 leaves the ball at y = 0.866, a full 1 from the shank's start. At x =
    // 0.9 it leaves at y = 0.436, which is less than the shank radius of 0.5, so that outer piece
    // hits.
    const ToolClearanceContext c = clearanceContext();
    // Through the ball, both ends well off the shank: only the outer pieces count.
    EXPECT_TRUE(atomClearOfTool(c, atomFrom({-0.5f, -3, 0}, {-0.5f, 3, 0})));
    // The same line further along the shank touches it outside the ball.
    EXPECT_FALSE(atomClearOfTool(c, atomFrom({0.9f, -3, 0}, {0.9f, 3, 0})));
    // Both atoms lie within the shank radius but wholly inside the ball, so they are exempt; the
    // second has no length.
    EXPECT_TRUE(atomClearOfTool(c, atomFrom({0.1f, 0.1f, 0}, {0.2f, 0.1f, 0})));
    EXPECT_TRUE(atomClearOfTool(c, atomFrom({0.1f, 0.1f, 0}, {0.1f, 0.1f, 0})));
    // Outside the ball with a box that misses the query box.
    EXPECT_TRUE(atomClearOfTool(c, atomFrom({20, 0, 0}, {21, 0, 0})));
    // Outside the ball, boxes touching at a face: not disjoint, so the full test decides.
    ToolClearanceContext full = c;
    // The context keeps only a pointer to params, so params must outlive every query made with it.
    SlicePlannerParams params;
    params.variant = PlannerVariant::Middle;
    params.tool = tridexel::makeFlatCutter(1.0, 10.0);
    full.params = &params;
    full.length = 10.0f;
    setPoseAngle(full.pose, 0.0f);
    // The cutter's radius is 0.5: an atom 0.2 off the axis hits and one 1.0 off is clear.
    EXPECT_FALSE(atomClearOfTool(full, atomFrom({5, 0.2f, -1}, {5, 0.2f, 1})));
    EXPECT_TRUE(atomClearOfTool(full, atomFrom({5, 1.0f, -1}, {5, 1.0f, 1})));
}

// The ball of the finish tool's exact profile stands with its centre on the compensated
// contour, r + 0.002 off the wall, and so neither gouges nor cuts air.
TEST(AtomToolTests, ABallPoseTouchesThroughItsClearance)
{
    SlicePlannerParams params;
    params.variant = PlannerVariant::Finish;
    params.tool = tridexel::makeTaperedBallCutter(2.0, 6.0, 20.0, 10.0);
    params.collision_tool = params.tool;
    params.tool_tip_radius_mm = 1.0f;
    params.tool_shank_radius_mm = 3.0f;
    params.tool_length_mm = 20.0f;
    ContourAtom wall = atomFrom({0, -0.1f, 0}, {0, 0.1f, 0});
    wall.contact_mid = {0, 0, 0};
    wall.normal = {1, 0, 0};
    wall.offset_mid = {1.002f, 0, 0};
    // For the finish variant the pose steps back from the offset point by one tip radius along the
    // axis, so cl is at x = 0.002 and the ball centre at 1.002.
    const ToolPose pose = makeAtomPose(wall, 0.0f, 4, params);
    EXPECT_EQ(pose.layer, 4);
    EXPECT_EQ(pose.cc, wall.contact_mid);
    EXPECT_NEAR(pose.cl[0] + 1.0f * pose.dir[0], 1.002f, 1e-6); // the ball centre
    EXPECT_TRUE(poseClearOfAtoms(pose, {&wall}, params));
    ToolPose closer = pose;
    // The centre moves to 0.992, which puts the ball 0.008 into the wall.
    closer.cl[0] -= 0.01f;
    EXPECT_FALSE(poseClearOfAtoms(closer, {&wall}, params));

    params.variant = PlannerVariant::Middle;
    // The Middle variant places cl on the offset point itself, with no step back.
    EXPECT_EQ(makeAtomPose(wall, 0.0f, 4, params).cl, wall.offset_mid);
}

TEST(AtomToolTests, PlanePredicates)
{
    EXPECT_TRUE(pointInTriangle({0.5f, 0.000005f}, {0, 0}, {1, 0}, {0, 1}));
    EXPECT_TRUE(pointInTriangle({0.2f, 0.2f}, {0, 0}, {0, 1}, {1, 0})); // either orientation
    EXPECT_FALSE(pointInTriangle({1, 1}, {0, 0}, {1, 0}, {0, 1}));
    EXPECT_TRUE(pointInQuad({1.5f, 0.5f}, {0, 0}, {2, 0}, {2, 1}, {0, 1}));
    EXPECT_TRUE(segmentsIntersect2d({0, 0}, {2, 0}, {1, 0}, {1, 3})); // touching
    EXPECT_TRUE(segmentsIntersect2d({0, 0}, {2, 2}, {0, 2}, {2, 0}));
    // These segments lie on one line, so every cross product is zero and only their extents tell
    // them apart.
    EXPECT_FALSE(segmentsIntersect2d({0, 0}, {1, 0}, {2, 0}, {3, 0}));

    const Corridor corridor = makeCorridor({{{0, 0}, {4, 0}, {4, 1}, {0, 1}}});
    // A segment wholly inside crosses no edge of the corridor, so testing the edges alone would
    // miss it.
    EXPECT_TRUE(segmentTouchesQuad({1, 0.5f}, {1.5f, 0.5f}, corridor)); // inside
    EXPECT_TRUE(segmentTouchesQuad({2, -1}, {2, 3}, corridor));         // across
    // The segment meets the corridor at (4, 1) and nowhere else.
    EXPECT_TRUE(segmentTouchesQuad({5, 0}, {3, 2}, corridor));          // through a corner only
    EXPECT_FALSE(segmentTouchesQuad({5, 0}, {6, 1}, corridor));
    EXPECT_FALSE(segmentTouchesQuad({-1, 2}, {5, 2}, corridor));
}

} // namespace atomtooltests_cases
