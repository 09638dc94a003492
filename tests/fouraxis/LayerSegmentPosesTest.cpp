/*
 * Checks how a segment of contour atoms becomes a path of tool poses: which direction each atom
 * gets, how a whole contour is closed and which inputs are refused. Most cases use a synthetic
 * ring of atoms with chosen direction intervals, turned into an MdsSegment and passed to
 * buildSegmentPoses. The direction choice is also tested alone, against an exhaustive search. A
 * tapered ball on a square and sections of a packaged part run through the planner's own layer
 * building.
 */
#include "FourAxisFixtures.h"
#include "LayerPlannerFixtures.h"

#include <fouraxis/layer_planner/internal/AtomAccessibility.h>
#include <fouraxis/layer_planner/internal/AngleHelpers.h>
#include <fouraxis/layer_planner/internal/AtomLayers.h>
#include <fouraxis/layer_planner/internal/MdsDecomposition.h>
#include <fouraxis/layer_planner/internal/PoseInterpolation.h>
#include <fouraxis/layer_planner/internal/SegmentPoses.h>
#include <fouraxis/layer_planner/internal/SliceFrame.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace layersegmentposes_cases {

namespace lp = fouraxis::layerplanner;

// Five degrees in radians, one of the 72 steps of the circle: direction j stands at j * kStep.
constexpr float kStep = 0.08726647f;

// Both ends are included and the run may pass through 0: arcOf(70, 2) sets 70, 71, 0, 1 and 2, and
// arcOf(0, 71) the full circle. Both arguments must lie in 0 to 71, since the loop ends only on
// meeting last.
lp::DirectionInterval arcOf(int first, int last)
{
    std::array<bool, 72> flags{};
    for (int j = first;; j = (j + 1) % 72) {
        flags[std::size_t(j)] = true;
        if (j == last)
            break;
    }
    return lp::intervalsFromMask(flags).front();
}

// A ring of n atoms of radius 10, normals outward, each with the given interval.
lp::AtomLayer ring(std::size_t n, const std::function<lp::DirectionInterval(std::size_t)> &interval)
{
    lp::AtomLayer layer;
    // A value other than zero, so that the poses can be seen to take their layer from here.
    layer.slice_index = 3;
    layer.contours.emplace_back();
    for (std::size_t k = 0; k < n; ++k) {
        const float a = 6.2831855f * float(k) / float(n);
        lp::ContourAtom atom;
        atom.normal = {std::cos(a), std::sin(a), 0};
        atom.offset_mid = atom.contact_mid = {10 * std::cos(a), 10 * std::sin(a), 0};
        atom.accessibility = {interval(k)};
        layer.contours[0].push_back(atom);
    }
    return layer;
}

// Keeps directions parallel to atoms, entry for entry, with the first interval of each atom. The
// atoms must exist in contour 0 and have an interval. The loop reads s.atoms because the parameter
// has been moved from.
lp::MdsSegment segmentOver(const lp::AtomLayer &layer, std::vector<std::int32_t> atoms)
{
    lp::MdsSegment s;
    s.layer = layer.slice_index;
    s.atoms = std::move(atoms);
    for (std::int32_t a : s.atoms)
        s.directions.push_back(layer.contours[0][std::size_t(a)].accessibility.front());
    return s;
}

// The radii and lengths repeat the cutter's dimensions by hand, so a test that changes the tool
// must change them too.
lp::SlicePlannerParams ballParams()
{
    lp::SlicePlannerParams p;
    p.variant = lp::PlannerVariant::Finish;
    p.tool = p.collision_tool = tridexel::makeBallCutter(2, 30, 1);
    p.tool_tip_radius_mm = p.tool_shank_radius_mm = 1;
    p.tool_length_mm = p.accessibility_length_mm = 30;
    return p;
}

// Direction j of atom k's normal, +-3 steps.
lp::DirectionInterval aroundNormal(std::size_t k, std::size_t n)
{
    // Adding 69 is stepping back 3 without going negative. Atom 23 of 24 has j = 69 and gets 66 to
    // 0; atom 0 gets 69 to 3.
    const int j = int(std::lround(72.0 * double(k) / double(n))) % 72;
    return arcOf((j + 69) % 72, (j + 3) % 72);
}

TEST(LayerSegmentPoses, OnePosePerAtomFacingOut)
{
    const lp::AtomLayer layer = ring(24, [](std::size_t k) { return aroundNormal(k, 24); });
    // The run passes from atom 23 to atom 0, so the plain angle can jump by a whole turn there
    // while the unwrapped one must not.
    const lp::MdsSegment open = segmentOver(layer, {20, 21, 22, 23, 0, 1});
    for (const bool reverse : {false, true}) {
        const lp::Path4d poses = lp::buildSegmentPoses(layer, open, reverse, ballParams(), true);
        ASSERT_EQ(poses.size(), 6u); // open: no closing even when asked
        for (std::size_t i = 0; i < poses.size(); ++i) {
            // Reversed, pose 0 belongs to the last entry, atom 1, and pose 5 to atom 20.
            const std::int32_t a = open.atoms[reverse ? 5 - i : i];
            const lp::ContourAtom &atom = layer.contours[0][std::size_t(a)];
            EXPECT_EQ(poses[i].cc, atom.contact_mid);
            EXPECT_EQ(poses[i].cl, atom.offset_mid);
            EXPECT_EQ(poses[i].layer, 3);
            EXPECT_EQ(poses[i].motion, lp::PoseMotion::Cut);
            // A positive product with the normal means the tool points out of the part; the small
            // threshold also rules out running along the surface.
            EXPECT_GT(poses[i].dir[0] * atom.normal[0] + poses[i].dir[1] * atom.normal[1], 1e-4f);
            EXPECT_TRUE(lp::intervalContains(open.directions[std::size_t(reverse ? 5 - i : i)],
                                             poses[i].angle));
            if (i > 0)
                EXPECT_NEAR(poses[i].angle_unwrapped - poses[i - 1].angle_unwrapped,
                            lp::wrapPi(poses[i].angle - poses[i - 1].angle), 1e-5f);
        }
    }
}

TEST(LayerSegmentPoses, ClosingAWholeContour)
{
    // Ends that agree close by the loop: n poses and the first again.
    const lp::AtomLayer agree = ring(72, [](std::size_t k) { return aroundNormal(k, 72); });
    std::vector<std::int32_t> all(72);
    for (int i = 0; i < 72; ++i)
        all[std::size_t(i)] = i;
    lp::Path4d loop =
        lp::buildSegmentPoses(agree, segmentOver(agree, all), false, ballParams(), true);
    ASSERT_EQ(loop.size(), 73u);
    EXPECT_EQ(loop.back().cl, loop.front().cl);
    // Back at the first position, the unwrapped angle has gained one whole turn instead of
    // returning to its start.
    EXPECT_NEAR(loop.back().angle_unwrapped - loop.front().angle_unwrapped, 6.2831855f, 1e-4f);
    EXPECT_EQ(
        lp::buildSegmentPoses(agree, segmentOver(agree, all), false, ballParams(), false).size(),
        72u);

    // One atom: its interval meets itself, two poses.
    const lp::AtomLayer single = ring(1, [](std::size_t) { return arcOf(70, 2); });
    EXPECT_EQ(
        lp::buildSegmentPoses(single, segmentOver(single, {0}), false, ballParams(), true).size(),
        2u);

    // First and last intervals disjoint, or ends 15 degrees apart: the tool runs back, n + n - 1
    // poses ending on the first.
    lp::AtomLayer apart = agree;
    // Atom 0 allows 69 to 3, so 66 to 68 leaves the two ends no common direction.
    apart.contours[0][71].accessibility = {arcOf(66, 68)};
    const lp::Path4d back =
        lp::buildSegmentPoses(apart, segmentOver(apart, all), false, ballParams(), true);
    // 72 poses out and 71 back. Index 71 is the turning point, so 72 and 70 are the same atom.
    ASSERT_EQ(back.size(), 143u);
    EXPECT_EQ(back.back().cl, back.front().cl);
    EXPECT_EQ(back[72].cl, back[70].cl);
    // Here the end intervals do overlap, 66 to 0 with 69 to 3, yet the spacing of the atoms alone
    // forces the way back: 24 + 23 = 47 poses.
    const lp::AtomLayer coarse = ring(24, [](std::size_t k) { return aroundNormal(k, 24); });
    std::vector<std::int32_t> all24(all.begin(), all.begin() + 24);
    EXPECT_EQ(
        lp::buildSegmentPoses(coarse, segmentOver(coarse, all24), false, ballParams(), true).size(),
        47u);
}

TEST(LayerSegmentPoses, NoOutwardDirectionIsAnError)
{
    lp::AtomLayer layer = ring(4, [](std::size_t) { return arcOf(0, 0); });
    // Atom 1's normal is +Y: direction 0 runs along it, never into the open.
    try {
        lp::buildSegmentPoses(layer, segmentOver(layer, {0, 1}), false, ballParams(), false);
        FAIL() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), lp::kCuttingDirectionIntoModel);
    }
    lp::MdsSegment stray = segmentOver(layer, {0});
    // Swapped in afterwards, because segmentOver would itself look up atom 7 in a ring of four.
    stray.atoms = {7};
    EXPECT_THROW(lp::buildSegmentPoses(layer, stray, false, ballParams(), false),
                 std::runtime_error);
}

TEST(LayerSegmentPoses, TheTaperedBallCentreStandsOnTheCompensatedContour)
{
    // A 10 mm square; a tapered ball of radius 1: its centre keeps r + 0.002 from the square,
    // its tip one radius back along the tool.
    auto params = ballParams();
    params.tool = params.collision_tool = tridexel::makeTaperedBallCutter(2, 6, 30, 10);
    params.tool_shank_radius_mm = 3;
    params.atomic_spacing_mm = 0.5f;
    // The layer and the poses are both built from the validated copy.
    params = lp::validateSliceDirection(params);
    const std::vector<lp::Vec3f> square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    lp::AtomLayer layer = lp::BuildPlanningLayer(0, {square}, params);
    ASSERT_EQ(layer.contours.size(), 1u);
    // With every direction open, accessibility cannot limit the choice, and only the contour
    // offset is tested.
    for (auto &a : layer.contours[0])
        a.accessibility = {arcOf(0, 71)};
    lp::MdsSegment s;
    s.contour = 0;
    for (std::size_t k = 0; k < layer.contours[0].size(); ++k) {
        s.atoms.push_back(std::int32_t(k));
        s.directions.push_back(layer.contours[0][k].accessibility.front());
    }
    const lp::Path4d poses = lp::buildSegmentPoses(layer, s, false, params, false);
    // Distance from the square's outside, 0 within it: (13, 14) gives dx = 3, dy = 4 and so 5.
    const auto squareDistance = [](float x, float y) {
        const float dx = std::fmax(std::fmax(-x, x - 10), 0.0f),
                    dy = std::fmax(std::fmax(-y, y - 10), 0.0f);
        return std::hypot(dx, dy);
    };
    for (const lp::ToolPose &p : poses) {
        // The ball has radius 1, so its centre is the tip plus the direction itself.
        const float cx = p.cl[0] + p.dir[0], cy = p.cl[1] + p.dir[1];
        EXPECT_NEAR(squareDistance(cx, cy), 1.002f, 2e-3f);
    }
}

TEST(LayerSegmentPoses, DirectionChoiceRules)
{
    // A full circle first gives the chain reference 0: direction 0 where all are equal.
    const std::vector<lp::DirectionInterval> free{arcOf(0, 71), arcOf(0, 71)};
    EXPECT_EQ(lp::chooseSegmentDirections(free, 200), (std::vector<float>{0, 0}));
    EXPECT_TRUE(lp::chooseSegmentDirections({}, 200).empty());
    // Preferred angles: the nearest member, 0 for an empty set.
    const std::vector<float> preferred{2.2f * kStep, 0.0f};
    const std::vector<lp::DirectionInterval> sets{arcOf(2, 3), lp::DirectionInterval{}};
    const auto nearest = lp::chooseSegmentDirections(sets, 0, &preferred);
    EXPECT_FLOAT_EQ(nearest[0], 2 * kStep);
    EXPECT_FLOAT_EQ(nearest[1], 0.0f);
    // Two atoms are never smoothed; three are, off the grid but inside their intervals.
    const std::vector<lp::DirectionInterval> three{arcOf(0, 0), arcOf(0, 20), arcOf(10, 10)};
    const auto smooth = lp::chooseSegmentDirections(three, 200);
    EXPECT_FLOAT_EQ(smooth[0], 0.0f);
    EXPECT_FLOAT_EQ(smooth[2], 10 * kStep);
    EXPECT_NEAR(smooth[1], 5 * kStep, 1e-4f);
    const auto unsmoothed = lp::chooseSegmentDirections(three, 0);
    // Rounding to the nearest step must give the same angle back, which holds only for an angle on
    // the grid.
    EXPECT_FLOAT_EQ(unsmoothed[1], float(int(unsmoothed[1] / kStep + 0.5f)) * kStep);
}

// Without smoothing the open chain costs what the cheapest assignment of grid directions costs.
TEST(LayerSegmentPoses, ChainMatchesEveryAssignment)
{
    fouraxistest::Seeded rng(25);
    for (int trial = 0; trial < 30; ++trial) {
        std::vector<lp::DirectionInterval> intervals;
        std::vector<std::vector<int>> members;
        for (int k = 0; k < 4; ++k) {
            // Truncation gives a first direction of 0 to 71 and a width of 0 to 6, so an interval
            // has at most 7 members and a trial at most 7^4 = 2401 assignments.
            const int first = int(rng.uniform(0, 71.99));
            const int width = int(rng.uniform(0, 6.99));
            intervals.push_back(arcOf(first, (first + width) % 72));
            members.emplace_back();
            for (int j = 0; j <= width; ++j)
                members.back().push_back((first + j) % 72);
        }
        // The smaller angle between two directions. fmod keeps the sign of the difference, hence
        // the first correction; 350 against 10 degrees gives 340, then -20, and so 20.
        const auto gap = [](double a, double b) {
            double d = std::fmod(a - b, 2 * M_PI);
            if (d < 0)
                d += 2 * M_PI;
            if (d > M_PI)
                d -= 2 * M_PI;
            return std::fabs(d);
        };
        const double reference = lp::intervalMidAngle(intervals[0]);
        const auto cost = [&](const std::vector<double> &angles) {
            // The light pull towards the middle of the first interval decides between chains that
            // turn equally little.
            double c = 0.001 * std::pow(gap(angles[0], reference), 2);
            for (std::size_t i = 1; i < angles.size(); ++i)
                c += std::pow(gap(angles[i], angles[i - 1]), 2);
            return c;
        };
        const auto chosen = lp::chooseSegmentDirections(intervals, 0);
        double best = 1e300;
        std::vector<double> pick(4);
        // Goes through every choice depth first, overwriting slot k for each member. It is a
        // std::function because it has to call itself.
        std::function<void(std::size_t)> walk = [&](std::size_t k) {
            if (k == 4) {
                best = std::min(best, cost(pick));
                return;
            }
            for (int j : members[k]) {
                pick[k] = j * 5.0 * M_PI / 180.0;
                walk(k + 1);
            }
        };
        walk(0);
        // Costs are compared rather than angles, since different assignments can cost the same.
        EXPECT_NEAR(cost({chosen.begin(), chosen.end()}), best, 1e-5 * (1 + best)) << trial;
    }
}

// The segments of real sections: every pose faces out of its atom through a direction of its
// interval, and the poses' turns stay continuous.
TEST(LayerSegmentPoses, PosesOfRealSections)
{
    auto params = ballParams();
    params.layer_height_mm = 4;
    params.atomic_spacing_mm = 0.8f;
    auto layers = fouraxistest::packagedPlanningLayers("/usr/share/opencascade/data/stl/motor.stl",
                                                       params, 3);
    if (!layers)
        GTEST_SKIP() << "motor.stl is not installed";
    std::size_t poses = 0;
    for (lp::AtomLayer &layer : *layers) {
        // Accessibility is computed in the layer before the segments, with their direction sets,
        // are built from that layer.
        lp::computeAtomAccessibility(layer, params);
        std::uint64_t unmachinable = 0;
        for (const lp::MdsSegment &s : lp::buildLayerMdsSegments(layer, unmachinable)) {
            // Closing is off, so pose i pairs with atom i and interval i of the segment.
            const lp::Path4d path = lp::buildSegmentPoses(layer, s, false, params, false);
            ASSERT_EQ(path.size(), s.atoms.size());
            for (std::size_t i = 0; i < path.size(); ++i) {
                const lp::ContourAtom &atom =
                    layer.contours[std::size_t(s.contour)][std::size_t(s.atoms[i])];
                EXPECT_GT(path[i].dir[0] * atom.normal[0] + path[i].dir[1] * atom.normal[1], 1e-4f);
                // Smoothing can leave an angle between steps, so the nearest one is tested. An
                // angle of 359 degrees rounds to 72, which the remainder brings back to 0.
                const int j = int(std::lround(path[i].angle / kStep)) % 72;
                EXPECT_TRUE(lp::directionInMask(s.directions[i].mask, j));
                if (i > 0)
                    EXPECT_LE(std::fabs(path[i].angle_unwrapped - path[i - 1].angle_unwrapped),
                              3.1415927f);
                ++poses;
            }
        }
    }
    // Keeps the test from passing on sections that yield hardly any poses.
    EXPECT_GT(poses, 100u);
}

} // namespace layersegmentposes_cases
