#include "CombinedProgramChecks.h"
#include "FclReference.h"
#include "FourAxisFixtures.h"
#include "RoughStockSweep.h"

#include <fouraxis/collision/MeshCollisionGeometry.h>
#include <fouraxis/collision/ToolBody.h>
#include <fouraxis/internal/EndpointTour.h>
#include <fouraxis/research/internal/FinishingLayers.h>
#include <fouraxis/research/internal/FinishingMotions.h>
#include <fouraxis/radial/internal/FourAxisGcode.h>
#include <fouraxis/research/internal/LayerLinks.h>
#include <fouraxis/research/internal/LayerTours.h>
#include <fouraxis/radial/internal/RadialPoses.h>
#include <fouraxis/radial/internal/RadialRoughing.h>
#include <fouraxis/radial/internal/SegmentIndex.h>
#include <fouraxis/radial/internal/SliceLayers.h>

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>

namespace radialfinishing_cases {

using fouraxis::MeshTriangle;
using fouraxis::PlannerMesh;
using fouraxis::radial::AtomicSegment;
using fouraxis::radial::closeLayerPath;
using fouraxis::radial::ConnectionPath;
using fouraxis::radial::ConnectionStrategy;
using fouraxis::radial::DirectionRun;
using fouraxis::radial::Figure9Graph;
using fouraxis::radial::MotionKind;
using fouraxis::radial::PathKind;
using fouraxis::radial::PlannerParams;
using fouraxis::radial::PlannerResult;
using fouraxis::radial::SegmentRefs;
using fouraxis::radial::SliceLayer;
using fouraxis::radial::ToolPose;
namespace detail = fouraxis::detail;

constexpr float kPi = 3.1415927f;

// A closed cylinder about Z: radius r, from z = 0 to h, n facets.
PlannerMesh cylinder(float r, float h, int n)
{
    PlannerMesh m;
    for (int i = 0; i < n; ++i) {
        const float a0 = 2 * kPi * float(i) / float(n), a1 = 2 * kPi * float(i + 1) / float(n);
        const std::array<float, 3> b0{r * std::cos(a0), r * std::sin(a0), 0};
        const std::array<float, 3> b1{r * std::cos(a1), r * std::sin(a1), 0};
        const std::array<float, 3> t0{b0[0], b0[1], h}, t1{b1[0], b1[1], h};
        const std::array<float, 3> bc{0, 0, 0}, tc{0, 0, h};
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

// The full planner's record with the 0.4 mm ball as finishing tool.
PlannerParams finishingParams()
{
    PlannerParams p;
    p.finishing_tool = tridexel::CutterShape{tridexel::BallEnd, 1, 0.4, 0.4, 20, 20, 0};
    p.roughing_tool = tridexel::CutterShape{tridexel::FlatEnd, 1, 6, 6, 40, 20, 0};
    p.layer_height_mm = 2.0f;
    p.atomic_spacing_mm = 0.2f;
    p.tool_tip_radius_mm = 0.2f;
    p.tool_shank_radius_mm = 0.2f;
    p.roughing_tool_radius_mm = 3.0f;
    p.minimum_tool_length_mm = 0.001f;
    p.tool_length_mm = 20.0f;
    p.retract_distance_mm = 5.0f;
    p.geometry_tolerance_mm = 0.0001f;
    p.feed_rate_mm_per_min = 800.0f;
    p.roughing_enabled = false;
    p.roughing_safe_clearance_mm = 1.0f;
    p.SliceDirection = {0.0f, 0.0f, 1.0f};
    return fouraxis::radial::validateSliceDirection(p);
}

ToolPose poseAt(float radius, float angle, float z)
{
    ToolPose p;
    p.path_kind = PathKind::Finishing;
    p.dir = {std::cos(angle), std::sin(angle), 0.0f};
    p.cl = {radius * p.dir[0], radius * p.dir[1], z};
    p.cc = p.cl;
    p.angle = fouraxis::radial::wrapAngle(angle);
    p.angle_unwrapped = angle;
    return p;
}

const SliceLayer &cylinderSlice()
{
    static const std::vector<SliceLayer> slices =
        fouraxis::radial::buildOffsetSliceLayers(cylinder(10, 10, 96), finishingParams(), 0.0f);
    return slices[2];
}

// ---- links and closing

TEST(PoseLinks, DirectWhenClearElseOverTheRetractedEnds)
{
    const PlannerParams p = finishingParams();
    const SliceLayer &slice = cylinderSlice();
    const SegmentRefs all = fouraxis::radial::allSliceSegments(slice);
    const float z = slice.height;

    // 1 mm along the outside: a rapid-length step, so with the end excluded no pose at all.
    const ConnectionPath near =
        fouraxis::radial::linkPoses(poseAt(12, 0, z), poseAt(12, 0, z + 1), all, p);
    ASSERT_TRUE(near.found);
    EXPECT_EQ(near.kind, MotionKind::Transfer);
    EXPECT_NEAR(near.length, 1.0f, 1e-5f);
    EXPECT_TRUE(near.poses.empty());

    // A quarter turn round the part: the chord cuts through it, the lifted ends clear it.
    const ToolPose a = poseAt(10.21f, 0, z), b = poseAt(10.21f, kPi / 2, z);
    const ConnectionPath round = fouraxis::radial::linkPoses(a, b, all, p);
    ASSERT_TRUE(round.found);
    EXPECT_EQ(round.kind, MotionKind::Retract);
    const float lifted = 10.21f + p.retract_distance_mm;
    EXPECT_NEAR(round.length, lifted * std::sqrt(2.0f) + 2 * p.retract_distance_mm, 1e-3f);
    ASSERT_FALSE(round.poses.empty());
    EXPECT_EQ(round.poses.front().motion, MotionKind::Retract);
    EXPECT_EQ(round.poses.back().motion, MotionKind::Transfer);
    for (const ToolPose &q : round.poses)
        EXPECT_GE(std::hypot(q.cl[0], q.cl[1]), 10.2f);

    // Inside the part at both ends: nothing reaches.
    EXPECT_FALSE(fouraxis::radial::linkPoses(poseAt(5, 0, z), poseAt(5, kPi, z), all, p).found);
}

TEST(PoseLinks, ClosingEndsOnTheFirstCuttingPose)
{
    const PlannerParams p = finishingParams();
    const SliceLayer &slice = cylinderSlice();
    const float z = slice.height;
    const float r = 10.2f;

    // One cut pose: replaced by its closing duplicate.
    const std::vector<ToolPose> one = closeLayerPath({poseAt(r, 0, z)}, slice, p);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].closing_link, 1);
    EXPECT_EQ(one[0].motion, MotionKind::Cut);

    // Already back at the start: the last pose becomes the closing pose, no pose is added.
    std::vector<ToolPose> loop;
    for (int k = 0; k < 8; ++k)
        loop.push_back(poseAt(r, float(k) * 2 * kPi / 8, z));
    loop.push_back(loop.front());
    const std::vector<ToolPose> closed = closeLayerPath(loop, slice, p);
    ASSERT_EQ(closed.size(), loop.size());
    EXPECT_EQ(closed.back().closing_link, 1);

    // Starting with a transfer: a cutting duplicate follows it, and the path closes on that.
    std::vector<ToolPose> open{poseAt(r, 0, z), poseAt(r, 0.2f, z), poseAt(r, 0.4f, z)};
    open[0].motion = MotionKind::Transfer;
    const std::vector<ToolPose> fed = closeLayerPath(open, slice, p);
    ASSERT_GT(fed.size(), 4u);
    EXPECT_EQ(fed[1].motion, MotionKind::Cut);
    EXPECT_EQ(fed[1].cl, fed[0].cl);
    EXPECT_EQ(fed.back().cl, fed[1].cl);
    EXPECT_EQ(fed.back().closing_link, 1);

    // Half way round: the way back must not cut through the part.
    std::vector<ToolPose> half;
    for (int k = 0; k <= 10; ++k)
        half.push_back(poseAt(r, float(k) * kPi / 10, z));
    const std::vector<ToolPose> back = closeLayerPath(half, slice, p);
    EXPECT_EQ(back.back().cl, half.front().cl);
    for (const ToolPose &q : back)
        EXPECT_GE(std::hypot(q.cl[0], q.cl[1]), r - 1e-3f);
}

// ---- unsafe motions

TEST(UnsafeMotions, CandidatesByTurnAndRepairOrTransfer)
{
    AtomicSegment s;
    DirectionRun all;
    all.mask = {~std::uint64_t(0), (std::uint64_t(1) << 8) - 1};
    s.freeDirections = {all};
    const std::vector<int> order =
        fouraxis::radial::freeDirectionsByDistance(s, 12.0f * kPi / 180.0f);
    ASSERT_EQ(order.size(), 72u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 4), (std::vector<int>{2, 3, 1, 4}));
    EXPECT_TRUE(fouraxis::radial::freeDirectionsByDistance(AtomicSegment{}, 0).empty());

    const PlannerParams p = finishingParams();
    const SliceLayer &slice = cylinderSlice();
    const float z = slice.height;
    EXPECT_TRUE(fouraxis::radial::replaceUnsafeCuttingMotions({}, slice, p).empty());
    // A cut straight across the part gets a transfer instead, which keeps off the part.
    const std::vector<ToolPose> across{poseAt(10.2f, 0, z), poseAt(10.2f, kPi, z)};
    const std::vector<ToolPose> out =
        fouraxis::radial::replaceUnsafeCuttingMotions(across, slice, p);
    ASSERT_GT(out.size(), 2u);
    EXPECT_EQ(out.back().motion, MotionKind::Transfer);
    EXPECT_EQ(out.back().cl, across.back().cl);
    for (const ToolPose &q : out)
        EXPECT_GE(std::hypot(q.cl[0], q.cl[1]), 10.2f - 1e-3f);
    // The same motion into a closing pose is never tested.
    std::vector<ToolPose> closing = across;
    closing[1].closing_link = 1;
    EXPECT_EQ(fouraxis::radial::replaceUnsafeCuttingMotions(closing, slice, p).size(), 2u);
}

// ---- the endpoint tour against brute force

struct Table
{
    std::size_t n = 0;
    std::vector<std::optional<float>> lengths;
    std::optional<float> operator()(std::size_t i, int o, std::size_t j, int q) const
    {
        return lengths[((2 * i + std::size_t(o)) * n + j) * 2 + std::size_t(q)];
    }
};

Table randomTable(std::size_t n, std::mt19937 &rng, double missing)
{
    Table t;
    t.n = n;
    t.lengths.resize(4 * n * n);
    std::uniform_real_distribution<float> length(0.5f, 20.0f);
    std::uniform_real_distribution<double> chance(0, 1);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            for (int o = 0; o < 2; ++o)
                for (int q = 0; q < 2; ++q)
                    if ((i != j || n == 1) && chance(rng) >= missing)
                        t.lengths[((2 * i + std::size_t(o)) * n + j) * 2 + std::size_t(q)] =
                            length(rng);
    return t;
}

// Every cyclic order of the segments (segment 0 first, as every cycle can be turned) with every
// orientation: the cheapest complete tour, summed in tour order.
float bruteForceCost(const Table &t)
{
    std::vector<std::size_t> rest(t.n - 1);
    std::iota(rest.begin(), rest.end(), std::size_t(1));
    float best = INFINITY;
    do {
        std::vector<std::size_t> order{0};
        order.insert(order.end(), rest.begin(), rest.end());
        for (std::uint32_t flips = 0; flips < (1u << t.n); ++flips) {
            float cost = 0;
            bool complete = true;
            for (std::size_t m = 0; m < t.n && complete; ++m) {
                const std::size_t a = order[m], b = order[(m + 1) % t.n];
                const auto e = t(a, int((flips >> m) & 1u), b, int((flips >> ((m + 1) % t.n)) & 1u));
                complete = bool(e);
                if (e)
                    cost += *e;
            }
            if (complete)
                best = std::min(best, cost);
        }
    } while (std::next_permutation(rest.begin(), rest.end()));
    return best;
}

TEST(EndpointTour, ExactEqualsBruteForceAndGreedyIsSeenToDiffer)
{
    std::mt19937 rng(7);
    int greedyWorse = 0;
    for (std::size_t n = 1; n <= 7; ++n)
        for (int trial = 0; trial < 12; ++trial) {
            const Table t = randomTable(n, rng, trial % 3 == 0 ? 0.4 : 0.0);
            const float brute = bruteForceCost(t);
            const auto tour = detail::solveEndpointTour(n, t);
            if (!std::isfinite(brute)) {
                EXPECT_FALSE(tour) << n << " segments, trial " << trial;
                continue;
            }
            ASSERT_TRUE(tour) << n << " segments, trial " << trial;
            EXPECT_EQ(tour->size(), n);
            EXPECT_NEAR(detail::endpointTourCost(n, t, *tour), brute, 1e-3f)
                << n << " segments, trial " << trial;
            // The comparison can tell a poorer tour: the greedy one often is.
            const auto greedy = detail::solveEndpointTourGreedy(n, t);
            if (greedy && detail::endpointTourCost(n, t, *greedy) > brute + 1e-3f)
                ++greedyWorse;
        }
    EXPECT_GT(greedyWorse, 0);
}

// The work is counted in edge reads: each exact step reads at most two per segment and the
// closing one, the greedy insertion four per candidate per placement from each of its two
// starts, and each tour's cost one per segment. A search past that bound is ended there.
TEST(EndpointTour, LargeLayersStayWithinBudget)
{
    struct TooMuchWork
    {
    };
    std::mt19937 rng(3);
    for (std::size_t n : {12u, 13u, 30u, 31u}) {
        const Table t = randomTable(n, rng, 0.0);
        const std::uint64_t exactReads = n <= detail::kExactTourMaxSegments
                                             ? (detail::kExactTourNodeBudget + 2) * (2 * n + 1)
                                             : 0;
        const std::uint64_t bound = exactReads + 8 * std::uint64_t(n) * n + 4 * n;
        std::uint64_t reads = 0;
        const auto counted = [&](std::size_t i, int o, std::size_t j, int q) {
            if (++reads > bound)
                throw TooMuchWork{};
            return t(i, o, j, q);
        };
        std::optional<detail::EndpointTour> tour;
        EXPECT_NO_THROW(tour = detail::solveEndpointTour(n, counted))
            << n << " segments: more than " << bound << " edge reads";
        ASSERT_TRUE(tour) << n;
        EXPECT_EQ(tour->size(), n);
        // Never worse than the greedy answer.
        EXPECT_LE(detail::endpointTourCost(n, t, *tour),
                  detail::endpointTourCost(n, t, *detail::solveEndpointTourGreedy(n, t)) + 1e-4f);
    }
}

// ---- the full form on a cylinder

bool samePoses(const std::vector<ToolPose> &a, const std::vector<ToolPose> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].cl != b[i].cl || a[i].dir != b[i].dir || a[i].motion != b[i].motion ||
            a[i].angle_unwrapped != b[i].angle_unwrapped || a[i].closing_link != b[i].closing_link ||
            a[i].layer != b[i].layer)
            return false;
    return true;
}

TEST(FinishingLayers, EveryLayerClosesAndThreadsAgree)
{
    for (ConnectionStrategy strategy :
         {ConnectionStrategy::Path4dClosedContours, ConnectionStrategy::Figure9EndpointTsp}) {
        PlannerParams p = finishingParams();
        p.connection_strategy = strategy;
        const int threads = omp_get_max_threads();
        omp_set_num_threads(1);
        const PlannerResult one = fouraxis::radial::planRadialWithFinishing(p, cylinder(10, 10, 96));
        omp_set_num_threads(4);
        const PlannerResult four =
            fouraxis::radial::planRadialWithFinishing(p, cylinder(10, 10, 96));
        omp_set_num_threads(threads);
        EXPECT_TRUE(samePoses(one.poses, four.poses));
        ASSERT_EQ(one.layer_stats.size(), one.slices.size());
        EXPECT_EQ(one.finishing_pose_count, one.poses.size());
        EXPECT_GT(one.finishing_pose_count, 100u);
        for (std::size_t i = 0; i < one.slices.size(); ++i) {
            EXPECT_EQ(one.layer_stats[i].layer, one.slices[i].index);
            EXPECT_GE(one.layer_stats[i].path_segments, 1u);
        }
        // Every pose keeps off the part by the tip radius less the tolerance.
        for (std::size_t k = 0; k < one.poses.size(); ++k) {
            const ToolPose &q = one.poses[k];
            ASSERT_GE(std::hypot(q.cl[0], q.cl[1]), 10.19f)
                << q.cl[0] << ", " << q.cl[1] << " motion " << int(q.motion) << " closing "
                << int(q.closing_link) << " layer " << q.layer;
        }
    }
    PlannerParams bad = finishingParams();
    bad.connection_strategy = ConnectionStrategy(2);
    EXPECT_THROW(fouraxis::radial::planRadialWithFinishing(bad, cylinder(10, 10, 96)),
                 std::runtime_error);
    EXPECT_NO_THROW(fouraxis::radial::planRadialRoughing(bad, cylinder(10, 10, 96)));
}

// The rotary strategy's closed loops mill down from the stock to the finishing paths: every
// roughing pose keeps the flat tool's radius plus the allowance off the part.
TEST(FinishingLayers, RotaryRoughingRunsAheadOfTheFinishing)
{
    PlannerParams p = finishingParams();
    p.roughing_enabled = true;
    p.roughing_strategy = fouraxis::radial::RoughingStrategy::Rotary;
    p.cylinder_stock_radius_mm = 14.0f;
    p.roughing_stepover_mm = 1.5f;
    p.roughing_finish_allowance_mm = 0.3f;
    const PlannerResult r = fouraxis::radial::planRadialWithFinishing(
        fouraxis::radial::validateSliceDirection(p), cylinder(10, 10, 96));
    EXPECT_GT(r.roughing_pose_count, 100u);
    EXPECT_GT(r.finishing_pose_count, 100u);
    bool finishing = false;
    for (const ToolPose &q : r.poses) {
        if (q.path_kind == PathKind::Finishing)
            finishing = true;
        else
            ASSERT_FALSE(finishing) << "roughing after the finishing began";
        if (q.path_kind == PathKind::Roughing && q.motion == MotionKind::Cut)
            ASSERT_GE(std::hypot(q.cl[0], q.cl[1]), 10.0f + 0.3f - 1e-3f);
    }
}

// A layer is appended as planned when its first pose can be reached, reversed when only its
// last can, and refused naming both slices when neither can. The part's mesh here is a small
// block standing where the tool would sit at a blocked end; the transfers are planned round
// the cylinder's slices.
TEST(FinishingLayers, ALayerWhoseStartIsBlockedIsAppendedReversed)
{
    const PlannerParams p = finishingParams();
    const std::vector<SliceLayer> slices =
        fouraxis::radial::buildOffsetSliceLayers(cylinder(10, 10, 96), p, 0.0f);
    ASSERT_GE(slices.size(), 3u);
    fouraxis::radial::SegmentRefs model;
    float envelope = 0;
    for (const SliceLayer &slice : slices)
        for (const auto &contour : slice.contours)
            for (const AtomicSegment &a : contour) {
                model.push_back(&a);
                envelope = std::max(envelope, std::hypot(a.surfacePoint[0], a.surfacePoint[1]));
            }
    fouraxis::radial::SegmentIndex index;
    index.build(model);
    const float radius = 10.05f;
    // Slice 0 ends at a quarter turn; slice 2 runs from angle 0 to half a turn.
    std::vector<std::vector<ToolPose>> paths(slices.size());
    for (int k = 0; k <= 4; ++k)
        paths[0].push_back(poseAt(radius, 1.2f + 0.1f * float(k), slices[0].height));
    for (int k = 0; k <= 30; ++k)
        paths[2].push_back(poseAt(radius, 3.14159265f * float(k) / 30.0f, slices[2].height));
    for (auto &path : paths)
        for (std::size_t k = 0; k < path.size(); ++k)
            path[k].layer = std::int32_t(&path - &paths[0]);
    const auto blockAt = [&](const ToolPose &pose, std::vector<MeshTriangle> &out) {
        const double c[3] = {pose.cl[0] + 0.3 * pose.dir[0], pose.cl[1] + 0.3 * pose.dir[1],
                             pose.cl[2]};
        const double lo[3] = {c[0] - 0.05, c[1] - 0.05, c[2] - 0.05};
        const double hi[3] = {c[0] + 0.05, c[1] + 0.05, c[2] + 0.05};
        fouraxistest::addBox(out, lo, hi);
    };
    struct Case
    {
        bool blockStart, blockEnd;
        const char *outcome;
    };
    for (const Case &c : {Case{false, false, "forward"}, Case{true, false, "reversed"},
                          Case{true, true, "refused"}}) {
        SCOPED_TRACE(c.outcome);
        std::vector<MeshTriangle> blocks;
        // Something far off keeps the mesh from being empty.
        const double lo[3] = {40, 40, 40}, hi[3] = {41, 41, 41};
        fouraxistest::addBox(blocks, lo, hi);
        if (c.blockStart)
            blockAt(paths[2].front(), blocks);
        if (c.blockEnd)
            blockAt(paths[2].back(), blocks);
        const fouraxis::MeshCollisionGeometry mesh =
            fouraxis::buildMeshCollisionGeometry(blocks, fouraxis::identityPlanningTransform());
        PlannerResult result;
        result.slices = slices;
        std::size_t previous = 0;
        bool appended = false;
        if (std::string(c.outcome) == "refused") {
            try {
                fouraxis::radial::appendFinishingLayers(result, paths, p, model, index, envelope,
                                                        previous, appended, &mesh);
                ADD_FAILURE() << "a layer blocked at both ends was appended";
            } catch (const std::runtime_error &e) {
                EXPECT_EQ(std::string(e.what()),
                          "Unable to generate a collision-free transfer between slice " +
                              std::to_string(slices[0].index) + " and slice " +
                              std::to_string(slices[2].index));
            }
            continue;
        }
        fouraxis::radial::appendFinishingLayers(result, paths, p, model, index, envelope, previous,
                                                appended, &mesh);
        EXPECT_TRUE(appended);
        EXPECT_EQ(previous, 2u);
        // The layer's poses close the result, after the transfer.
        ASSERT_GT(result.poses.size(), paths[0].size() + paths[2].size());
        const std::size_t from = result.poses.size() - paths[2].size();
        const bool reversed = std::string(c.outcome) == "reversed";
        for (std::size_t k = 0; k < paths[2].size(); ++k) {
            const ToolPose &want = reversed ? paths[2][paths[2].size() - 1 - k] : paths[2][k];
            const ToolPose &got = result.poses[from + k];
            for (std::size_t i = 0; i < 3; ++i)
                ASSERT_NEAR(got.cl[i], want.cl[i], 1e-5f) << "pose " << k;
            // The angle runs on from the pose before it, without a jump of a turn.
            EXPECT_LT(std::fabs(got.angle_unwrapped - result.poses[from + k - 1].angle_unwrapped),
                      0.5f)
                << "pose " << k;
        }
        // Nothing of the way there comes near the block.
        EXPECT_FALSE(fouraxis::radial::pathTouchesModel(
            std::vector<ToolPose>(result.poses.begin() + std::ptrdiff_t(paths[0].size()),
                                  result.poses.begin() + std::ptrdiff_t(from + 1)),
            mesh, p));
    }
}

} // namespace radialfinishing_cases

namespace radialfinishing_cases {


// ---- the full form on real parts, against FCL

PlannerMesh plannerMeshOf(const std::vector<MeshTriangle> &triangles)
{
    PlannerMesh mesh;
    mesh.triangles = triangles;
    for (const MeshTriangle &t : triangles)
        for (const auto &c : t.corners)
            mesh.vertices.push_back(c);
    return mesh;
}

fouraxis::PlanningTransform transformOf(const PlannerResult &result)
{
    fouraxis::PlanningTransform t{};
    for (std::size_t i = 0; i < 9; ++i)
        t[i] = result.planning_rotation[i];
    for (std::size_t i = 0; i < 3; ++i)
        t[9 + i] = result.planning_translation[i];
    return t;
}

// The finishing ball touches the part by design; the audit asks with the tool shrunk by this.
constexpr double kTouchMargin = 0.02;

struct FinishedPart
{
    PlannerParams params;
    PlannerResult result;
    std::string program;
};

const FinishedPart *finishedPart(const std::string &file)
{
    static std::map<std::string, FinishedPart> cache;
    const auto found = cache.find(file);
    if (found != cache.end())
        return &found->second;
    const auto triangles = fouraxistest::packagedPart(file);
    if (!triangles)
        return nullptr;
    FinishedPart f;
    PlannerParams p = finishingParams();
    p.SliceDirection = {1.0f, 0.0f, 0.0f};
    p.layer_height_mm = 6.0f;
    p.atomic_spacing_mm = 0.4f;
    f.params = fouraxis::radial::validateSliceDirection(p);
    f.result = fouraxis::radial::planRadialWithFinishing(f.params, plannerMeshOf(*triangles));
    f.program = fouraxis::radial::fourAxisGcodeText(f.result, f.params, "finish.nc",
                                                    PathKind::Finishing, true);
    return &cache.emplace(file, std::move(f)).first->second;
}

// Whether the move runs along the tool's axis (machine Z with X, Y and A held; float poses
// written to 0.00001 may wobble by a few of those).
bool alongToolAxis(const fouraxistest::MachineMove &a, const fouraxistest::MachineMove &b)
{
    return std::fabs(b.x - a.x) < 1e-3 && std::fabs(b.y - a.y) < 1e-3 &&
           std::fabs(b.a - a.a) < 1e-2;
}

// How many samples of the program's rapids bring the tool, grown by `grown`, into the part by
// FCL's answer: each G0 sampled every 0.05 mm and half a degree from the point before it, but
// for the lifts off a cut straight up the tool's axis.
int rapidContacts(const std::vector<fouraxistest::MachineMove> &moves,
                  const fouraxistest::FclReference &fcl, const fouraxis::ToolBody &tool,
                  double grown)
{
    fouraxistest::FclReference::ToolStack stack = fouraxistest::toolStackInside(tool, -grown);
    // The stack's first test bounds the tool as it is from its tip up, not as grown: off.
    stack.boundRadius = 0;
    int contacts = 0;
    for (std::size_t k = 1; k < moves.size(); ++k) {
        if (!moves[k].rapid)
            continue;
        const auto &a = moves[k - 1], &b = moves[k];
        // Straight up the tool's axis from a cut the tool sweeps only room its own body held.
        if (!a.rapid && alongToolAxis(a, b) && b.z > a.z)
            continue;
        const double chord = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                                       (b.z - a.z) * (b.z - a.z));
        const int n =
            std::max({1, int(std::ceil(chord / 0.05)), int(std::ceil(std::fabs(b.a - a.a) / 0.5))});
        for (int i = 0; i <= n; ++i) {
            const double s = double(i) / n;
            contacts += fcl.collidesStack(stack, fouraxistest::planningPoseOfMachine(
                                                     a.x + s * (b.x - a.x), a.y + s * (b.y - a.y),
                                                     a.z + s * (b.z - a.z), a.a + s * (b.a - a.a)))
                            ? 1
                            : 0;
        }
    }
    return contacts;
}

// After roughing, the part carries the allowance: no rapid of the finishing program brings the
// ball, grown by the allowance (less a hundredth), into the part by FCL's answer; the ways down
// onto the cuts go at feed from the allowance and clearance above. Written back as rapids, as
// they were, those ways are caught. On the round bar and on sh1 turned about X.
TEST(FinishingLayers, AfterRoughingTheFinishEntersTheAllowanceAtFeed)
{
    const auto sh1 = fouraxistest::packagedPart("/usr/share/opencascade/data/stl/sh1.stl");
    ASSERT_TRUE(sh1) << "missing sh1.stl";
    struct Case
    {
        const char *name;
        PlannerMesh mesh;
        std::array<float, 3> axis;
        float layerHeight, atomicSpacing;
    };
    for (const Case &c : {Case{"bar", cylinder(10, 10, 96), {0, 0, 1}, 2.0f, 0.2f},
                          Case{"sh1", plannerMeshOf(*sh1), {1, 0, 0}, 6.0f, 0.4f}}) {
        SCOPED_TRACE(c.name);
        PlannerParams p = finishingParams();
        p.SliceDirection = c.axis;
        p.layer_height_mm = c.layerHeight;
        p.atomic_spacing_mm = c.atomicSpacing;
        p.roughing_enabled = true;
        p.roughing_strategy = fouraxis::radial::RoughingStrategy::Rotary;
        if (std::string(c.name) == "bar")
            p.cylinder_stock_radius_mm = 14.0f;
        p.roughing_stepover_mm = 1.5f;
        p.roughing_finish_allowance_mm = 0.3f;
        p = fouraxis::radial::validateSliceDirection(p);
        const PlannerResult r = fouraxis::radial::planRadialWithFinishing(p, c.mesh);
        const std::string program =
            fouraxis::radial::fourAxisGcodeText(r, p, "finish.nc", PathKind::Finishing, true);
        const fouraxis::MeshCollisionGeometry geometry =
            fouraxis::buildMeshCollisionGeometry(c.mesh.triangles, transformOf(r));
        const fouraxistest::FclReference fcl(geometry);
        const fouraxis::ToolBody tool(p.finishing_tool);
        std::vector<fouraxistest::MachineMove> moves = fouraxistest::readMachineMoves(program);
        EXPECT_EQ(rapidContacts(moves, fcl, tool, 0.29), 0);

        // The feed ways in: the runs of feeds straight down the tool's axis after a rapid.
        int entries = 0;
        bool entering = false;
        for (std::size_t k = 1; k < moves.size(); ++k) {
            fouraxistest::MachineMove &m = moves[k];
            if (!m.rapid && entering && alongToolAxis(moves[k - 1], m) && m.z < moves[k - 1].z) {
                entries += moves[k - 1].rapid ? 1 : 0;
                m.rapid = true;
            } else {
                entering = m.rapid;
            }
        }
        EXPECT_GE(entries, 4);
        EXPECT_GT(rapidContacts(moves, fcl, tool, 0.29), 0);
    }
}

class RadialFinishingOnParts : public ::testing::TestWithParam<const char *>
{
};

// Every move of the finishing program, sampled every 0.05 mm and 0.5 degrees, is clear of the
// part by FCL with the ball to its whole length; the same program with its feed moves 0.3 mm
// lower along the tool axis is not, so the audit can see a gouge.
TEST_P(RadialFinishingOnParts, TheFinishingProgramPassesTheFclAuditThatCanFail)
{
    const auto triangles = fouraxistest::packagedPart(GetParam());
    const FinishedPart *f = finishedPart(GetParam());
    ASSERT_TRUE(triangles && f) << "missing packaged part " << GetParam();
    EXPECT_GT(f->result.finishing_pose_count, 1000u);
    const fouraxis::MeshCollisionGeometry geometry =
        fouraxis::buildMeshCollisionGeometry(*triangles, transformOf(f->result));
    const fouraxistest::FclReference fcl(geometry);
    const std::map<std::int32_t, fouraxis::ToolBody> tools{
        {1, fouraxis::ToolBody(f->params.finishing_tool)}};
    const double safe = f->result.cylinder_stock_radius_mm;
    const fouraxistest::ProgramAudit audit =
        fouraxistest::auditProgramWithFcl(f->program, fcl, tools, safe, 1, kTouchMargin);
    EXPECT_GT(audit.samples, 10000);
    EXPECT_GT(audit.nearPart, 10000);
    EXPECT_EQ(audit.contacts, 0);

    std::istringstream in(f->program);
    std::string pushed;
    const std::regex zWord("Z(-?[0-9.]+)");
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (line.rfind("G1 ", 0) == 0 && std::regex_search(line, m, zWord))
            line = m.prefix().str() + "Z" + std::to_string(std::stod(m[1]) - 0.3) +
                   m.suffix().str();
        pushed += line + "\n";
    }
    EXPECT_TRUE(fouraxistest::programTouchesByFcl(pushed, fcl, tools, 1, kTouchMargin));
}

INSTANTIATE_TEST_SUITE_P(PackagedParts, RadialFinishingOnParts,
                         ::testing::Values("/usr/share/opencascade/data/stl/sh1.stl",
                                           "/usr/share/opencascade/data/stl/sh2.stl"));

} // namespace radialfinishing_cases
