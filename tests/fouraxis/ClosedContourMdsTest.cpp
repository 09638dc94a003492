/*
 * Checks how a contour of atoms is cut into segments and how one of 72 directions is chosen per
 * atom. Synthetic rings with hand-picked reachability pin down the walk, and random five-atom runs
 * are compared with an exhaustive search over a separately written cost. Sections of packaged
 * parts then go through accessibility, decomposition and a local optimality check, in that order,
 * since decomposition reads the accessibility stored in the layer. The finish and middle variants
 * share the segment rules but weigh turning and tilt differently, so the cost checks treat them
 * apart.
 */
#include "FourAxisFixtures.h"
#include "LayerPlannerFixtures.h"

#include <fouraxis/layer_planner/internal/AtomAccessibility.h>
#include <fouraxis/layer_planner/internal/AngleHelpers.h>
#include <fouraxis/layer_planner/internal/ClosedContourMds.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace closedcontourmds_cases {

namespace lp = fouraxis::layerplanner;

// Members are direction indices 0 to 71, five degrees apart, so index 18 stands for 90 degrees.
// They index a fixed array directly and must stay in that range; order and duplicates make no
// difference.
std::vector<lp::DirectionInterval> directionsOf(const std::vector<int> &members)
{
    std::array<bool, 72> flags{};
    for (int j : members)
        flags[std::size_t(j)] = true;
    return lp::intervalsFromMask(flags);
}

// Atoms on a circle of radius 10, normals outward; a false entry has no accessibility.
lp::AtomLayer ringLayer(const std::vector<bool> &reachable)
{
    lp::AtomLayer layer;
    // A value other than zero, so the walk test can tell that the slice index is really carried
    // into the segments.
    layer.slice_index = 2;
    layer.contours.emplace_back();
    const std::size_t n = reachable.size();
    for (std::size_t k = 0; k < n; ++k) {
        const float a = 6.2831855f * float(k) / float(n);
        lp::ContourAtom atom;
        atom.normal = {std::cos(a), std::sin(a), 0};
        atom.offset_mid = {10 * std::cos(a), 10 * std::sin(a), 0};
        atom.contact_mid = atom.offset_mid;
        // Reachable atoms share one set made of three separate runs, 0 to 7, 30 to 38 and 60 to
        // 61. An unreachable atom keeps its default accessibility, which is what the decomposition
        // must treat as a gap.
        if (reachable[k])
            atom.accessibility =
                directionsOf({0, 1, 2, 3, 4, 5, 6, 7, 30, 31, 32, 33, 34, 35, 36, 37, 38, 60, 61});
        layer.contours[0].push_back(atom);
    }
    return layer;
}

// One row of the walk table. The expected segments list atom indices in walking order, so a run
// over the start of the contour reads 3, 4, 0, 1 and not sorted. The closed flag is compared with
// every segment of the row.
struct WalkCase
{
    const char *name;
    std::vector<bool> reachable;
    std::vector<std::vector<std::int32_t>> segments;
    bool closed;
    std::uint64_t unmachinable;
};

class ClosedContourWalk : public ::testing::TestWithParam<WalkCase>
{
};

TEST_P(ClosedContourWalk, RunsStopAtUnreachableAtoms)
{
    const WalkCase &c = GetParam();
    const lp::AtomLayer layer = ringLayer(c.reachable);
    for (const lp::PlannerVariant variant :
         {lp::PlannerVariant::Finish, lp::PlannerVariant::Middle}) {
        // Starts at a wrong value on purpose: the call has to overwrite the count, not add to it,
        // or the rows expecting 0 to 4 would fail.
        std::uint64_t unmachinable = 99;
        const auto segments = lp::decomposeClosedContours(layer, unmachinable, variant);
        EXPECT_EQ(unmachinable, c.unmachinable);
        // Fatal, because the loop below indexes the expected list by the same position.
        ASSERT_EQ(segments.size(), c.segments.size());
        for (std::size_t i = 0; i < segments.size(); ++i) {
            EXPECT_EQ(segments[i].atoms, c.segments[i]);
            EXPECT_EQ(bool(segments[i].closed), c.closed);
            EXPECT_EQ(segments[i].layer, 2);
            EXPECT_FALSE(segments[i].mesh_proven || segments[i].size_judged);
        }
    }
}

// Short names let the rows below read as pictures of the ring: X is an unreachable atom, o a
// reachable one.
const bool X = false, o = true;
// In the second row atoms 0 and 3 are gaps, which leaves atom 4 alone between them. It gives no
// segment, yet the count stays 2, so a dropped atom is not counted as unmachinable. In the third
// row the only gap is atom 2, so the run begins at 3 and passes over the end to 0 and 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClosedContourWalk,
    ::testing::Values(WalkCase{"NoneReachable", {X, X, X, X}, {}, false, 4},
                      WalkCase{
                          "LoneAtomAfterTheLastGapIsDropped", {X, o, o, X, o}, {{1, 2}}, false, 2},
                      WalkCase{"RunWrapsOverTheStart", {o, o, X, o, o}, {{3, 4, 0, 1}}, false, 1},
                      WalkCase{"OneAtomLoopIsNoSegment", {o}, {}, false, 0},
                      WalkCase{"TwoAtomsCloseALoop", {o, o}, {{0, 1}}, true, 0},
                      WalkCase{"WholeRing", {o, o, o, o, o, o}, {{0, 1, 2, 3, 4, 5}}, true, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ClosedContourMds, ChosenRecordsHoldOneDirection)
{
    // Every atom's normal points along +X: the loop picks direction 0 everywhere.
    lp::AtomLayer layer = ringLayer({o, o, o});
    for (auto &a : layer.contours[0])
        a.normal = {1, 0, 0};
    const lp::MdsSegment s = lp::chooseLoopDirections(layer, 0, lp::PlannerVariant::Finish);
    // Direction 0 is bit 0 of the first mask word. The width is five degrees in radians, and the
    // start lies half a step before the direction's angle: 0 minus 2.5 degrees wraps to 357.5
    // degrees, or 6.23955. The record is thus an interval centred on the chosen direction.
    for (const auto &d : s.directions) {
        EXPECT_EQ(d.mask[0], 1u);
        EXPECT_EQ(d.mask[1], 0u);
        EXPECT_FLOAT_EQ(d.width, 0.08726647f);
        EXPECT_FLOAT_EQ(d.start_angle, 6.2395520f);
    }
}

// The cost the finish programme minimises, in double, for an assignment of directions.
double finishRunCost(const lp::AtomLayer &layer, const std::vector<std::int32_t> &run,
                     const std::vector<int> &choice, bool finish)
{
    // Unsigned angle between two headings, in 0 to pi. For 355 and 5 degrees the difference of 350
    // exceeds 180, becomes -10 and returns 10, so crossing zero costs no more than the same turn
    // elsewhere.
    const auto gap = [](double x, double y) {
        double d = std::fmod(x - y, 2 * M_PI);
        if (d < 0)
            d += 2 * M_PI;
        if (d > M_PI)
            d -= 2 * M_PI;
        return std::fabs(d);
    };
    const auto &c = layer.contours[0];
    const auto phi = [&](std::size_t k) {
        const auto &n = c[std::size_t(run[k])].normal;
        return std::atan2(double(n[1]), double(n[0]));
    };
    const auto angle = [](int j) { return j * 5.0 * M_PI / 180.0; };
    // The first atom has no predecessor, so it pays only a small penalty for leaning away from its
    // normal, the same in both variants.
    double cost = 0.01 * std::pow(gap(angle(choice[0]), phi(0)), 2);
    for (std::size_t k = 1; k < run.size(); ++k) {
        const auto &p = c[std::size_t(run[k])].offset_mid,
                   &q = c[std::size_t(run[k - 1])].offset_mid;
        // The floor keeps the division by distance finite when two atoms nearly coincide.
        const double dist =
            std::max(double(std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2])), 0.001);
        const double turn = std::pow(gap(angle(choice[k - 1]), angle(choice[k])), 2);
        const double normal = std::pow(gap(angle(choice[k]), phi(k)), 2);
        // Finish divides the squared turn by the spacing and scales the normal term with it;
        // middle ignores spacing. A squared turn of 0.0076 (five degrees) over 0.5 mm costs 0.0152
        // in finish and 0.0076 in middle.
        cost += finish ? turn / dist + dist * 0.05 * normal : turn + 0.002 * normal;
    }
    return cost;
}

// With at most eight reachable directions per atom the programme's pruning loses nothing, so
// its choice must cost what the cheapest of all assignments costs.
TEST(ClosedContourMds, RunProgrammeFindsTheCheapestAssignment)
{
    fouraxistest::Seeded rng(92);
    for (int trial = 0; trial < 40; ++trial) {
        // Even trials use the finish cost and odd ones the middle cost, twenty each.
        const bool finish = trial % 2 == 0;
        lp::AtomLayer layer;
        layer.contours.emplace_back();
        float x = 0;
        std::vector<std::vector<int>> allowed;
        for (int k = 0; k < 5; ++k) {
            lp::ContourAtom a;
            x += float(rng.uniform(0.0005, 3.0));
            a.offset_mid = {x, float(rng.uniform(-1, 1)), 0};
            const float na = float(rng.uniform(0, 6.2831853));
            a.normal = {std::cos(na), std::sin(na), 0};
            std::set<int> members;
            // Truncation gives 1 to 8 members, the limit the comparison rests on. The set ignores
            // repeated draws, so the loop runs until that many distinct directions are held.
            const int count = 1 + int(rng.uniform(0, 7.999));
            while (int(members.size()) < count)
                members.insert(int(rng.uniform(0, 71.999)));
            a.accessibility = directionsOf({members.begin(), members.end()});
            allowed.emplace_back(members.begin(), members.end());
            layer.contours[0].push_back(a);
        }
        const std::vector<std::int32_t> run{0, 1, 2, 3, 4};
        const auto variant = finish ? lp::PlannerVariant::Finish : lp::PlannerVariant::Middle;
        const lp::MdsSegment s = lp::chooseRunDirections(layer, 0, run, variant);
        std::vector<int> chosen;
        for (std::size_t k = 0; k < run.size(); ++k) {
            // Turns the one-direction mask back into its index by scanning up to the first set
            // bit.
            int j = 0;
            while (!lp::directionInMask(s.directions[k].mask, j))
                ++j;
            EXPECT_TRUE(std::count(allowed[k].begin(), allowed[k].end(), j));
            chosen.push_back(j);
        }
        double best = 1e300;
        std::vector<int> choice(run.size());
        // Depth-first over the allowed directions of all five atoms, at most 8 to the power 5, or
        // 32768, assignments. It is a std::function because the lambda calls itself by name.
        std::function<void(std::size_t)> walk = [&](std::size_t k) {
            if (k == run.size()) {
                best = std::min(best, finishRunCost(layer, run, choice, finish));
                return;
            }
            for (int j : allowed[k]) {
                choice[k] = j;
                walk(k + 1);
            }
        };
        walk(0);
        // Costs are compared, not the directions, since two assignments may tie. The tolerance is
        // about 1e-4 for small costs and grows in proportion for large ones.
        EXPECT_NEAR(finishRunCost(layer, run, chosen, finish), best, 1e-4 * (1 + best)) << trial;
    }
}

// On sections of real parts: segments of at least two consecutive atoms, one reachable
// direction each, never crossing an unreachable atom; closed only for a wholly reachable
// contour, and a converged loop is the best choice at each atom given its neighbours.
class ClosedContourMdsOnParts : public ::testing::TestWithParam<const char *>
{
};

TEST_P(ClosedContourMdsOnParts, SegmentsAreReachableChains)
{
    lp::SlicePlannerParams params;
    params.variant = lp::PlannerVariant::Finish;
    params.tool = tridexel::makeBallCutter(2.0, 30.0, 1);
    params.collision_tool = params.tool;
    params.tool_tip_radius_mm = 1.0f;
    params.tool_shank_radius_mm = 1.0f;
    params.tool_length_mm = 30.0f;
    params.accessibility_length_mm = 30.0f;
    params.layer_height_mm = 4.0f;
    params.atomic_spacing_mm = 0.8f;
    auto layers = fouraxistest::packagedPlanningLayers(GetParam(), params, 3);
    if (!layers)
        GTEST_SKIP() << GetParam() << " is not installed";
    std::size_t segmentsSeen = 0;
    for (lp::AtomLayer &layer : *layers) {
        // Must come before decomposition, which takes its gaps from the accessibility. Both
        // variants then work on the same result.
        lp::computeAtomAccessibility(layer, params);
        for (const lp::PlannerVariant variant :
             {lp::PlannerVariant::Finish, lp::PlannerVariant::Middle}) {
            std::uint64_t unmachinable = 0;
            const auto segments = lp::decomposeClosedContours(layer, unmachinable, variant);
            // Counted independently over every contour, so the reported number must cover atoms
            // that no segment mentions.
            std::uint64_t empty = 0;
            for (const auto &c : layer.contours)
                for (const auto &a : c)
                    empty += a.accessibility.empty();
            EXPECT_EQ(unmachinable, empty);
            // Holds contour and atom pairs for one layer and variant; a failed insert means that
            // an atom was given to two segments.
            std::set<std::pair<std::int32_t, std::int32_t>> used;
            for (const lp::MdsSegment &s : segments) {
                ++segmentsSeen;
                const auto &contour = layer.contours[std::size_t(s.contour)];
                ASSERT_GE(s.atoms.size(), 2u);
                ASSERT_TRUE(lp::segmentIsConsecutive(s, contour.size()));
                bool whole = s.atoms.size() == contour.size();
                // A wholly reachable contour has no gap to start after, so its loop is expected to
                // begin at atom 0.
                EXPECT_EQ(bool(s.closed), whole && s.atoms.front() == 0);
                for (std::size_t i = 0; i < s.atoms.size(); ++i) {
                    const lp::ContourAtom &atom = contour[std::size_t(s.atoms[i])];
                    ASSERT_FALSE(atom.accessibility.empty()) << "crosses an unreachable atom";
                    EXPECT_TRUE(used.insert({s.contour, s.atoms[i]}).second);
                    EXPECT_EQ(lp::directionMaskCount(s.directions[i].mask), 1);
                    // The chosen direction must lie in at least one of the atom's intervals; both
                    // mask words are compared.
                    bool inside = false;
                    for (const auto &d : atom.accessibility)
                        inside = inside || ((d.mask[0] & s.directions[i].mask[0]) |
                                            (d.mask[1] & s.directions[i].mask[1]));
                    EXPECT_TRUE(inside);
                }
                // The cost below is the finish one and assumes two neighbours, so open segments
                // and the middle variant stop here.
                if (!s.closed || variant != lp::PlannerVariant::Finish)
                    continue;
                // Gauss-Seidel has settled (or run out of sweeps): each atom's direction is
                // within rounding the cheapest given its two neighbours.
                const std::size_t n = contour.size();
                const auto dirOf = [&](std::size_t i) {
                    int j = 0;
                    while (!lp::directionInMask(s.directions[i].mask, j))
                        ++j;
                    return j;
                };
                std::size_t settled = 0;
                for (std::size_t i = 0; i < n; ++i) {
                    // Adding n before subtracting keeps the unsigned index from wrapping below
                    // zero: atom 0 of 10 gets neighbours 9 and 1.
                    const std::size_t prev = (i + n - 1) % n, next = (i + 1) % n;
                    const auto gap = [](const lp::Vec3f &a, const lp::Vec3f &b) {
                        return std::max(std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]), 0.001f);
                    };
                    const float dP = gap(contour[prev].offset_mid, contour[i].offset_mid);
                    const float dN = gap(contour[next].offset_mid, contour[i].offset_mid);
                    const float phi = std::atan2(contour[i].normal[1], contour[i].normal[0]);
                    // The part of the loop's cost that changes with this atom's direction: the
                    // turns to both neighbours, plus the normal term weighted by the mean spacing.
                    // With 0.8 on both sides that weight is 1.6 times 0.025, or 0.04, equal to 0.8
                    // times the 0.05 used for runs.
                    const auto h = [&](int l) {
                        const float a = lp::absAngleDelta(lp::directionAngle(dirOf(next)),
                                                          lp::directionAngle(l));
                        const float b = lp::absAngleDelta(lp::directionAngle(dirOf(prev)),
                                                          lp::directionAngle(l));
                        const float c = lp::absAngleDelta(phi, lp::directionAngle(l));
                        return a * a / dN + b * b / dP + (dN + dP) * 0.025f * c * c;
                    };
                    bool best = true;
                    for (const auto &d : contour[i].accessibility)
                        for (int l = 0; l < 72; ++l)
                            if (lp::directionInMask(d.mask, l) && h(l) < h(dirOf(i)) - 1e-4f)
                                best = false;
                    settled += best;
                }
                // Integer division sets the allowance: a loop under 50 atoms must settle
                // completely, while one of 120 may leave two atoms unsettled.
                EXPECT_GE(settled, n - n / 50) << "loop of " << n << " atoms";
            }
        }
    }
    // Without this, a part that yields no segments would pass with nothing checked.
    EXPECT_GT(segmentsSeen, 0u);
}

INSTANTIATE_TEST_SUITE_P(PackagedParts, ClosedContourMdsOnParts,
                         ::testing::Values("/usr/share/opencascade/data/stl/bearing.stl",
                                           "/usr/share/opencascade/data/stl/motor.stl",
                                           "/usr/share/opencascade/data/stl/head.stl"));

} // namespace closedcontourmds_cases
