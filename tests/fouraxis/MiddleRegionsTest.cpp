/*
 * Tests the split of slice segments into passes and regions, from the bottom up. Pass geometry
 * comes first: the box tree, mean direction and distances, the latter checked against slow
 * searches written here. The partition tests then build stage-3 segments with run(), number them
 * with joined() and send them through partition(); expectPartitionInvariants checks what must hold
 * for any result, and single tests pin down which passes come together. The last test checks the
 * text and the file of the region table.
 */
#include <fouraxis/middletool/internal/MiddleRegionPartition.h>
#include <fouraxis/middletool/MiddleRegionsCsv.h>
#include <fouraxis/middletool/internal/PassGeometry.h>

#include <platform/Job.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace middleregionstest {

namespace mt = fouraxis::middletool;
using mt::Point3d;

constexpr double kPi = 3.141592653589793;

mt::PreparedSegment prepared(Point3d a, Point3d b)
{
    mt::PreparedSegment s;
    s.start = a;
    s.end = b;
    return s;
}

// Builds a pass from a point list, n points giving n - 1 segments. The test i + 1 < size keeps an
// empty list from wrapping round, which size - 1 would do.
mt::MiddleRegionPass passOf(const std::vector<Point3d> &points)
{
    mt::MiddleRegionPass pass;
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        pass.segments.push_back(prepared(points[i], points[i + 1]));
    mt::computePassGeometry(pass);
    mt::buildPassSegmentTree(pass);
    return pass;
}

std::vector<Point3d> line(Point3d from, Point3d step, int segments)
{
    std::vector<Point3d> out;
    for (int i = 0; i <= segments; ++i)
        out.push_back({from[0] + i * step[0], from[1] + i * step[1], from[2] + i * step[2]});
    return out;
}

// The distance of two segments by nested ternary searches: the distance is convex along
// each, so this finds the minimum without the closed form under test.
double bruteSegmentDistance(const mt::PreparedSegment &p, const mt::PreparedSegment &q, bool plane)
{
    const auto at = [plane](const mt::PreparedSegment &s, double t) {
        Point3d x{s.start[0] + t * (s.end[0] - s.start[0]),
                  s.start[1] + t * (s.end[1] - s.start[1]),
                  s.start[2] + t * (s.end[2] - s.start[2])};
        if (plane)
            x[2] = 0;
        return x;
    };
    const auto toQ = [&](const Point3d &x) {
        double lo = 0, hi = 1;
        const auto d = [&](double t) {
            const Point3d y = at(q, t);
            return std::hypot(x[0] - y[0], x[1] - y[1], x[2] - y[2]);
        };
        for (int k = 0; k < 60; ++k) {
            const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
            (d(m1) < d(m2) ? hi : lo) = d(m1) < d(m2) ? m2 : m1;
        }
        return std::min({d(0), d(1), d(0.5 * (lo + hi))});
    };
    double lo = 0, hi = 1;
    for (int k = 0; k < 60; ++k) {
        const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (toQ(at(p, m1)) < toQ(at(p, m2)))
            hi = m2;
        else
            lo = m1;
    }
    return std::min({toQ(at(p, 0)), toQ(at(p, 1)), toQ(at(p, 0.5 * (lo + hi)))});
}

TEST(PassGeometry, TreeOnlyFromNineSegmentsSplitAlongTheLongerSide)
{
    // Eight segments stay without a tree, nine get a root and two children. The range is cut at 9
    // / 2 = 4, giving 0 to 4 and 4 to 9 with the end left out. Both boxes touch at x = 4, hence
    // the check for less or equal.
    EXPECT_TRUE(passOf(line({0, 0, 0}, {1, 0, 0}, 8)).tree.nodes.empty());
    const mt::MiddleRegionPass nine = passOf(line({0, 0, 0}, {1, 0, 0}, 9));
    ASSERT_EQ(nine.tree.nodes.size(), 3u);
    EXPECT_EQ(nine.tree.nodes[1].first, 0u);
    EXPECT_EQ(nine.tree.nodes[1].end, 4u);
    EXPECT_EQ(nine.tree.nodes[2].first, 4u);
    EXPECT_EQ(nine.tree.nodes[2].end, 9u);
    EXPECT_LE(nine.tree.nodes[1].boxMax[0], nine.tree.nodes[2].boxMin[0]);
    // Twenty steps reach 0.2 in x and 20 in y, so the split has to go along y. The children are
    // looked up through left and right, as a larger tree need not keep them at 1 and 2.
    const mt::MiddleRegionPass alongY = passOf(line({0, 0, 0}, {0.01, 1, 0}, 20));
    const auto &root = alongY.tree.nodes[0];
    EXPECT_LE(alongY.tree.nodes[std::size_t(root.left)].boxMax[1],
              alongY.tree.nodes[std::size_t(root.right)].boxMin[1]);
    EXPECT_NEAR(alongY.length, 20 * std::hypot(0.01, 1.0), 1e-9);
}

TEST(PassGeometry, CancellingDirectionsGiveX)
{
    // The directions +Y and -Y add up to zero, which cannot be brought to unit length, so the
    // result has to be X and not NaN. They are set by hand before computePassGeometry runs, which
    // is why passOf is not used here.
    mt::MiddleRegionPass pass;
    pass.segments.push_back(prepared({0, 0, 0}, {1, 0, 0}));
    pass.segments.push_back(prepared({1, 0, 0}, {2, 0, 0}));
    pass.segments[0].direction = {0, 1, 0};
    pass.segments[1].direction = {0, -1, 0};
    mt::computePassGeometry(pass);
    EXPECT_EQ(pass.meanDirection, (Point3d{1, 0, 0}));
}

TEST(PassGeometry, SegmentDistancesAgreeWithAConvexSearch)
{
    EXPECT_EQ(mt::segmentPairDistanceSquared(prepared({0, -1, 0}, {0, 1, 0}),
                                             prepared({-1, 0, 0}, {1, 0, 0}), false),
              0);
    EXPECT_NEAR(mt::segmentPairDistanceSquared(prepared({0, 0, 0}, {4, 0, 0}),
                                               prepared({1, 1, 0}, {9, 1, 0}), false),
                1, 1e-12);
    EXPECT_EQ(mt::segmentPairDistanceSquared(prepared({0, 0, 0}, {4, 0, 0}),
                                             prepared({0, 0, 3}, {4, 0, 3}), true),
              0);
    // A fixed seed gives the same pairs on each run, so a failure can be repeated. Coordinates
    // fall between -3 and 3.
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24) * 6 - 3;
    };
    for (int i = 0; i < 80; ++i) {
        const auto p = prepared({next(), next(), next()}, {next(), next(), next()});
        auto q = prepared({next(), next(), next()}, {next(), next(), next()});
        // Every fifth pair gives q the vector of p with 1e-9 added in z. There the determinant of
        // a closed form is nearly zero, which is where it loses accuracy.
        if (i % 5 == 0) // nearly parallel
            q.end = {q.start[0] + p.end[0] - p.start[0], q.start[1] + p.end[1] - p.start[1],
                     q.start[2] + p.end[2] - p.start[2] + 1e-9};
        for (const bool plane : {false, true}) {
            const double ours = std::sqrt(mt::segmentPairDistanceSquared(p, q, plane));
            EXPECT_NEAR(ours, bruteSegmentDistance(p, q, plane), 1e-6) << i << plane;
        }
    }
}

TEST(PassGeometry, PassDistanceThroughTheTreeIsTheClosestPair)
{
    // A wavy pass of 40 segments and short probes around it.
    std::vector<Point3d> wave;
    for (int i = 0; i <= 40; ++i)
        wave.push_back({0.25 * i, std::sin(0.4 * i), 0.1 * std::cos(0.3 * i)});
    const mt::MiddleRegionPass q = passOf(wave);
    // Without a tree the comparison below would say nothing about the search through it.
    ASSERT_FALSE(q.tree.nodes.empty());
    for (int k = 0; k < 60; ++k) {
        const double x = 0.17 * k, y = 1.2 - 0.04 * k;
        const mt::MiddleRegionPass p = passOf({{x, y, 0.3}, {x + 0.5, y + 0.1, 0.2}});
        for (const bool plane : {false, true}) {
            double brute = INFINITY;
            for (const auto &s : p.segments)
                for (const auto &t : q.segments)
                    brute = std::min(brute, std::sqrt(mt::segmentPairDistanceSquared(s, t, plane)));
            // The third argument is a limit: up to 1.0 the answer must equal the closest pair,
            // beyond it the answer need only be over the limit, which leaves room to skip far
            // boxes.
            const double ours = mt::passDistance(p, q, 1.0, plane);
            if (brute <= 1.0)
                EXPECT_NEAR(ours, brute, 1e-12) << k;
            else
                EXPECT_GT(ours, 1.0) << k;
        }
    }
    // Boxes 1.5 mm apart with a margin of 1: not measured at all.
    const mt::MiddleRegionPass far = passOf(line({0, 3.5, 0}, {1, 0, 0}, 3));
    const mt::MiddleRegionPass near = passOf(line({0, 0, 0}, {1, 0, 0}, 3));
    // Infinity still compares as over the limit, so a caller needs no special case for a skipped
    // pair.
    EXPECT_TRUE(std::isinf(mt::passDistance(far, near, 1.0, false)));
}

// Stage-3 segments of one pass: a straight run from `from` in n steps of `step`, all with
// the direction at `angleDeg` in the slice plane.
std::vector<mt::Stage3Segment> run(std::int32_t layer, std::int32_t polygon, std::int32_t level,
                                   Point3d from, Point3d step, int n, double angleDeg)
{
    std::vector<mt::Stage3Segment> out;
    // The direction is independent of the step, so a test can turn it without moving the path.
    // Segment ids are left for joined() to set.
    const double a = angleDeg * kPi / 180;
    for (int i = 0; i < n; ++i) {
        mt::Stage3Segment s;
        s.slice_layer = layer;
        s.polygon_id = polygon;
        s.offset_level = level;
        s.x0 = from[0] + i * step[0];
        s.y0 = from[1] + i * step[1];
        s.z0 = from[2] + i * step[2];
        s.x1 = s.x0 + step[0];
        s.y1 = s.y0 + step[1];
        s.z1 = s.z0 + step[2];
        s.dir0 = s.dir1 = {std::cos(a), std::sin(a), 0};
        out.push_back(s);
    }
    return out;
}

std::vector<mt::Stage3Segment> joined(std::vector<std::vector<mt::Stage3Segment>> parts)
{
    std::vector<mt::Stage3Segment> out;
    for (auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    // Ids start at 1000, so a row that carried its index in place of the segment's id would be
    // noticed.
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k].segment_id = 1000 + k;
    return out;
}

mt::MiddleRegionPlan partition(std::vector<mt::Stage3Segment> segments,
                               mt::MiddleRegionSettings settings = {})
{
    return mt::planMiddleRegions(std::move(segments), settings);
}

// What must hold of any partition: one row per input in input order, passes as consecutive
// runs, each pass in one machining region, regions inside one spatial region and never two
// passes of one layer and offset level, ids dense.
void expectPartitionInvariants(const std::vector<mt::Stage3Segment> &input,
                               const mt::MiddleRegionPlan &plan)
{
    ASSERT_EQ(plan.rows.size(), input.size());
    std::map<std::int32_t, std::int32_t> regionOfPass, spatialOfRegion, branchOfRegion;
    std::map<std::int32_t, std::set<std::pair<std::int32_t, std::int32_t>>> layersOfRegion;
    std::map<std::int32_t, std::set<std::int32_t>> passesOfRegion;
    std::int32_t lastPass = -1;
    for (std::size_t k = 0; k < input.size(); ++k) {
        const mt::MiddleRegionSegment &r = plan.rows[k];
        const mt::Stage3Segment &s = input[k];
        EXPECT_EQ(r.source_segment, s.segment_id);
        EXPECT_EQ(r.slice_layer, s.slice_layer);
        EXPECT_EQ(r.x1_mm, s.x1);
        // Each row stays in the current pass or opens the next: 0, 0, 1 is accepted, 0, 2 and 1, 0
        // are not.
        ASSERT_GE(r.pass_id, lastPass);
        ASSERT_LE(r.pass_id, lastPass + 1);
        lastPass = r.pass_id;
        // emplace keeps what is already stored. The first row of a pass thus fixes its region, and
        // each later row is compared with that; the spatial region below is checked the same way.
        const auto region = regionOfPass.emplace(r.pass_id, r.machining_region_id);
        EXPECT_EQ(region.first->second, r.machining_region_id);
        const auto spatial = spatialOfRegion.emplace(r.machining_region_id, r.spatial_region_id);
        EXPECT_EQ(spatial.first->second, r.spatial_region_id) << "region spans spatial regions";
        branchOfRegion.emplace(r.machining_region_id, r.exit_branch_id);
        // Only the first row of a pass enters its layer and level. A second row of the same pass
        // would otherwise look like a second pass.
        if (passesOfRegion[r.machining_region_id].insert(r.pass_id).second)
            EXPECT_TRUE(layersOfRegion[r.machining_region_id]
                            .insert({r.slice_layer, r.offset_level})
                            .second)
                << "two passes of one layer and offset level in region " << r.machining_region_id;
    }
    EXPECT_EQ(plan.passCount, std::uint64_t(lastPass + 1));
    EXPECT_EQ(plan.machiningRegionCount, spatialOfRegion.size());
    // With ids from 0 up, the highest plus one equals the count only when no number is left out:
    // 0, 1, 3 gives 4 against 3. An empty plan has no last element to read.
    if (!spatialOfRegion.empty())
        EXPECT_EQ(spatialOfRegion.rbegin()->first + 1, std::int32_t(spatialOfRegion.size()));
    std::map<std::int32_t, std::set<std::int32_t>> branches;
    for (const auto &[region, branch] : branchOfRegion)
        branches[spatialOfRegion[region]].insert(branch);
    for (const auto &[spatial, set] : branches)
        EXPECT_EQ(*set.rbegin() + 1, std::int32_t(set.size())) << "branch ids of " << spatial;
    EXPECT_EQ(plan.spatialRegionCount, branches.size());
}

TEST(MiddleRegionPartition, SettingsOutOfRangeAreRefused)
{
    struct Case
    {
        double local, turn, distance;
        const char *message; // nullptr: accepted
    };
    const char *local = "阶段4局部朝向容差必须在 1 到 180 度之间";
    const char *turn = "阶段4最大连续转向必须不小于优先容差且不超过 180 度";
    const char *distance = "阶段4区域邻接距离必须为正数";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The limits themselves are accepted: 1 and 180 degrees, and a turn equal to the local
    // tolerance. NaN is refused in each field, so the checks must not let a false comparison pass.
    for (const Case c :
         {Case{1, 30, 1, nullptr}, Case{180, 180, 1, nullptr}, Case{15, 15, 1, nullptr},
          Case{0.999, 30, 1, local}, Case{nan, 30, 1, local}, Case{15, 14.9, 1, turn},
          Case{15, 180.1, 1, turn}, Case{15, nan, 1, turn}, Case{15, 30, 0, distance},
          Case{15, 30, -1, distance}, Case{15, 30, nan, distance}}) {
        mt::MiddleRegionSettings s;
        s.localOrientationTolerance = c.local;
        s.maxContinuousTurn = c.turn;
        s.adjacencyDistance = c.distance;
        if (!c.message) {
            EXPECT_NO_THROW(partition({}, s));
            continue;
        }
        try {
            partition(run(0, 0, 0, {0, 0, 0}, {1, 0, 0}, 2, 0), s);
            ADD_FAILURE() << c.local << " " << c.turn << " " << c.distance;
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(MiddleRegionPartition, NoSegmentsNoPasses)
{
    const mt::MiddleRegionPlan plan = partition({});
    EXPECT_TRUE(plan.rows.empty());
    EXPECT_EQ(plan.passCount, 0u);
    EXPECT_EQ(plan.spatialRegionCount, 0u);
}

TEST(MiddleRegionPartition, ChainsOnlyTouchingNeighbours)
{
    // The first run ends at x = 3. A gap of 0.00005 mm is bridged, one of 0.0002 mm starts a new
    // pass.
    auto a = run(0, 0, 1, {0, 0, 0}, {1, 0, 0}, 3, 0);
    auto b = run(0, 0, 1, {3.00005, 0, 0}, {1, 0, 0}, 2, 0);
    EXPECT_EQ(partition(joined({a, b})).passCount, 1u);
    auto c = run(0, 0, 1, {3.0002, 0, 0}, {1, 0, 0}, 2, 0);
    EXPECT_EQ(partition(joined({a, c})).passCount, 2u);
    // Touching, but another polygon's segment between them: two passes of one group.
    auto other = run(0, 1, 1, {50, 0, 0}, {1, 0, 0}, 1, 0);
    const auto interleaved = joined({a, other, b});
    const mt::MiddleRegionPlan plan = partition(interleaved);
    EXPECT_EQ(plan.passCount, 3u);
    EXPECT_EQ(plan.rows.front().spatial_region_id, plan.rows.back().spatial_region_id);
    expectPartitionInvariants(interleaved, plan);
}

TEST(MiddleRegionPartition, SpatialRegionsFollowNeighbouringLayers)
{
    // Layers 3, 4 and 5 stacked; a far polygon on layer 4.
    const auto input = joined(
        {run(3, 0, 1, {0, 0, 0}, {1, 0, 0}, 4, 0), run(4, 0, 1, {0, 0.5, 1}, {1, 0, 0}, 4, 0),
         run(4, 1, 1, {0, 30, 1}, {1, 0, 0}, 4, 0), run(5, 0, 1, {0, 0.2, 2}, {1, 0, 0}, 4, 0)});
    const mt::MiddleRegionPlan plan = partition(input);
    EXPECT_EQ(plan.spatialRegionCount, 2u);
    // Each run has four rows: 0 to 3 are layer 3, 4 to 7 and 8 to 11 the two polygons of layer 4,
    // 12 to 15 layer 5. Layers 3 and 5 are together only by way of layer 4.
    EXPECT_EQ(plan.rows[0].spatial_region_id, plan.rows[15].spatial_region_id);
    EXPECT_NE(plan.rows[0].spatial_region_id, plan.rows[8].spatial_region_id);
    expectPartitionInvariants(input, plan);

    // Without layer 4, layers 3 and 5 stay apart.
    const auto gap = joined(
        {run(3, 0, 1, {0, 0, 0}, {1, 0, 0}, 4, 0), run(5, 0, 1, {0, 0.2, 2}, {1, 0, 0}, 4, 0)});
    EXPECT_EQ(partition(gap).spatialRegionCount, 2u);

    // Without linking every (layer, polygon) is its own region, numbered as met.
    mt::MiddleRegionSettings off;
    off.linkAdjacentLayers = false;
    const mt::MiddleRegionPlan apart = partition(input, off);
    EXPECT_EQ(apart.spatialRegionCount, 4u);
    EXPECT_EQ(apart.crossLayerLinkCount, 0u);
    EXPECT_EQ(apart.rows[12].spatial_region_id, 3);
    EXPECT_EQ(apart.machiningRegionCount, 4u);
    expectPartitionInvariants(input, apart);
}

TEST(MiddleRegionPartition, GroupLinksToTheNearerOfTwoAbove)
{
    // In y the polygons above lie 0.8 and 0.3 mm away. The nearer one is listed second, so taking
    // the first match would fail.
    const auto input = joined({run(0, 0, 1, {0, 0, 0}, {1, 0, 0}, 4, 0),
                               run(1, 0, 1, {0, 0.8, 1}, {1, 0, 0}, 4, 0),
                               run(1, 1, 1, {0, -0.3, 1}, {1, 0, 0}, 4, 0)});
    const mt::MiddleRegionPlan plan = partition(input);
    EXPECT_EQ(plan.rows[0].spatial_region_id, plan.rows[8].spatial_region_id);
    EXPECT_NE(plan.rows[0].spatial_region_id, plan.rows[4].spatial_region_id);
}

TEST(MiddleRegionPartition, OffsetLevelsRelateOnlyNextToEachOther)
{
    struct Case
    {
        int levelB;
        double angleB;
        bool oneRegion;
    };
    // Row 4 is the first of the second run. One level on and 10 degrees is close enough; two
    // levels on fails even with equal directions, and 20 degrees fails even at the next level.
    for (const Case c : {Case{2, 10, true}, Case{3, 0, false}, Case{2, 20, false}}) {
        // Two levels of one polygon, 0.5 mm apart. Same layer and offset level never share a
        // region, so the pair is only together when related.
        const auto input = joined({run(0, 0, 1, {0, 0, 0}, {1, 0, 0}, 4, 0),
                                   run(0, 0, c.levelB, {0, 0.5, 0}, {1, 0, 0}, 3, c.angleB)});
        const mt::MiddleRegionPlan plan = partition(input);
        EXPECT_EQ(plan.rows[0].machining_region_id == plan.rows[4].machining_region_id, c.oneRegion)
            << c.levelB << " " << c.angleB;
        expectPartitionInvariants(input, plan);
    }
}

TEST(MiddleRegionPartition, LongestPassSeedsAndCrossLayerLinksAreMutual)
{
    // Layer 0 and layer 1, 20 degrees apart: only a candidate, linked as mutual best choice.
    const auto input = joined(
        {run(0, 0, 1, {0, 0, 0}, {1, 0, 0}, 3, 0), run(1, 0, 1, {0, 0.3, 1}, {1, 0, 0}, 6, 20)});
    // Rows 0 to 2 are layer 0, rows 3 to 8 layer 1. Unlike two levels of one layer, two layers may
    // still join at 20 degrees, and such a join is counted as a link.
    const mt::MiddleRegionPlan plan = partition(input);
    EXPECT_EQ(plan.crossLayerLinkCount, 1u);
    EXPECT_EQ(plan.rows[3].machining_region_id, 0); // the longer pass seeds region 0
    EXPECT_EQ(plan.rows[0].machining_region_id, 0);
    EXPECT_EQ(plan.rows[0].exit_branch_id, 0);
    expectPartitionInvariants(input, plan);

    // 10 degrees apart they join a direction group: related directly, no link counted.
    const mt::MiddleRegionPlan direct = partition(joined(
        {run(0, 0, 1, {0, 0, 0}, {1, 0, 0}, 3, 0), run(1, 0, 1, {0, 0.3, 1}, {1, 0, 0}, 6, 10)}));
    EXPECT_EQ(direct.crossLayerLinkCount, 0u);
    EXPECT_EQ(direct.machiningRegionCount, 1u);

    // 40 degrees apart: beyond the continuous turn, two regions of one spatial region.
    const mt::MiddleRegionPlan turned = partition(joined(
        {run(0, 0, 1, {0, 0, 0}, {1, 0, 0}, 3, 0), run(1, 0, 1, {0, 0.3, 1}, {1, 0, 0}, 6, 40)}));
    EXPECT_EQ(turned.machiningRegionCount, 2u);
    // The longer pass gets branch 0 though it comes second in the input; the shorter one opens
    // branch 1 of the same spatial region.
    EXPECT_EQ(turned.rows[0].exit_branch_id, 1);
    EXPECT_EQ(turned.rows[3].exit_branch_id, 0);
}

// Many passes over a stack of layers and polygons, directions drifting: the invariants hold.
TEST(MiddleRegionPartition, InvariantsOnAStackOfRings)
{
    std::vector<std::vector<mt::Stage3Segment>> parts;
    // Twelve layers, three polygons and four levels give 144 runs of 3 to 13 segments. Directions
    // differ by 7 degrees from layer to layer and 11 from level to level, so single steps are
    // small but add up over the stack. Polygons start 10 mm apart and even 13 segments cover only
    // 3.9 mm in x, so they do not meet.
    for (int layer = 0; layer < 12; ++layer)
        for (int polygon = 0; polygon < 3; ++polygon)
            for (int level = 1; level <= 4; ++level) {
                const double angle = 7.0 * layer + 11.0 * level + 40.0 * polygon;
                const Point3d from{10.0 * polygon + 0.1 * layer, 0.6 * level, double(layer)};
                parts.push_back(run(layer, polygon, level, from, {0.3, 0.02 * level, 0},
                                    3 + (layer * 7 + level * 3 + polygon) % 11, angle));
            }
    const auto input = joined(parts);
    const mt::MiddleRegionPlan plan = partition(input);
    // The two bounds rule out the trivial answers: all merged into a few regions, or each pass
    // left alone.
    EXPECT_GT(plan.machiningRegionCount, 3u);
    EXPECT_LT(plan.machiningRegionCount, plan.passCount);
    expectPartitionInvariants(input, plan);
    // The invariant check bites: a row moved to another pass's region is seen.
    mt::MiddleRegionPlan broken = plan;
    // Row 1 is the second segment of the first pass, so that pass now spans two regions.
    broken.rows[1].machining_region_id = broken.rows.back().machining_region_id + 1;
    ::testing::TestPartResultArray seen;
    {
        // The reporter collects failures only while it lives. The inner block ends it before the
        // last check, whose own failure would otherwise be collected too and go unseen.
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &seen);
        expectPartitionInvariants(input, broken);
    }
    EXPECT_GT(seen.size(), 0);
}

TEST(MiddleRegionPartition, StopsWhenTheJobIsCancelled)
{
    InlineJobContext job;
    // The request stands before the work begins, so planning must look at it even for three
    // segments and leave by the exception.
    job.cancelRequested = true;
    EXPECT_THROW(mt::planMiddleRegions(run(0, 0, 0, {0, 0, 0}, {1, 0, 0}, 3, 0), {}, &job),
                 JobCancelled);
}

std::string readAll(const QString &path)
{
    std::ifstream in(path.toStdString());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(MiddleRegionsCsv, RowsWrittenWholeWithSixDecimals)
{
    mt::MiddleRegionSegment row;
    row.spatial_region_id = -2;
    row.exit_branch_id = 0;
    row.machining_region_id = 3;
    row.pass_id = 4;
    row.slice_layer = -7;
    // The largest 64-bit unsigned value: passing it through a signed integer would print -1, and
    // passing it through a double would change its last digits.
    row.source_segment = 18446744073709551615ull;
    row.x0_mm = -0.5;
    row.y0_mm = 1.0000004;
    row.dir_x = 0.6;
    row.dir_y = 0.8;
    const std::string text = mt::middleRegionsCsvText({row});
    EXPECT_EQ(text, std::string(mt::kMiddleRegionsCsvHeader) +
                        "\n-2,0,3,4,-7,0,0,18446744073709551615,-0.500000,1.000000,0.000000,"
                        "0.000000,0.000000,0.000000,0.600000,0.800000,0.000000\n");
    QTemporaryDir dir;
    const QString path = dir.filePath("regions.csv");
    mt::writeMiddleRegionsCsv(path.toStdString(), {row});
    EXPECT_EQ(readAll(path), text);
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_THROW(mt::writeMiddleRegionsCsv(dir.filePath("missing/regions.csv").toStdString(), {}),
                 std::runtime_error);
    EXPECT_EQ(readAll(path), text);
}

} // namespace middleregionstest
