/*
 * Runs the middle-slice planner and the nearest-contour-point search on packaged parts and checks
 * them against slower, independent geometry. A part is turned into the planning frame, sliced, and
 * given finishing poses, then cached with matching collision triangles. The planner's added poses
 * must be identical for one and several threads, and must keep the tool's axis away from the
 * triangles themselves. The nearest-point tree must return the same bits as a plain scan over the
 * edges, ties included.
 */
#include "FourAxisFixtures.h"

#include <fouraxis/collision/MeshCollisionGeometry.h>
#include <fouraxis/radial/internal/ClosedRoughingLoops.h>
#include <fouraxis/radial/internal/MeshSlicer.h>
#include <fouraxis/radial/internal/MiddleSlices.h>
#include <fouraxis/radial/internal/PlanningFrame.h>
#include <fouraxis/radial/internal/SliceLayers.h>

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace closedloopsonparts {

using fouraxis::LevelContours;
using fouraxis::MeshTriangle;
using fouraxis::PlannerMesh;
using fouraxis::SlicePolyline;
using namespace fouraxis::radial;

using D3 = std::array<double, 3>;

D3 sub(const D3 &a, const D3 &b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double dot(const D3 &a, const D3 &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
D3 cross(const D3 &a, const D3 &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
D3 lerp(const D3 &a, const D3 &b, double t)
{
    return {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
}

// Nearest points of two segments by sampling one and solving the other exactly; the distance
// along a segment to a fixed segment is convex, so a ternary search over the first finds it.
double segmentSegmentDistance(const D3 &p0, const D3 &p1, const D3 &q0, const D3 &q1)
{
    // Exact distance from a point to the second segment by clamped projection. A segment of zero
    // length takes t as 0 and is measured as a point, so collapsed triangle edges do no harm.
    auto toQ = [&](const D3 &x) {
        const D3 e = sub(q1, q0);
        const double l2 = dot(e, e);
        const double t = l2 > 0 ? std::clamp(dot(sub(x, q0), e) / l2, 0.0, 1.0) : 0.0;
        const D3 d = sub(x, lerp(q0, q1, t));
        return std::sqrt(dot(d, d));
    };
    double lo = 0, hi = 1;
    // Each round keeps two thirds of the interval, so after 80 rounds it has shrunk to about 1e-14
    // of the segment, near the limit of double precision.
    for (int k = 0; k < 80; ++k) {
        const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        if (toQ(lerp(p0, p1, m1)) < toQ(lerp(p0, p1, m2)))
            hi = m2;
        else
            lo = m1;
    }
    // The ends are measured as well because the minimum may lie exactly there, which the search
    // only approaches.
    return std::min({toQ(p0), toQ(p1), toQ(lerp(p0, p1, 0.5 * (lo + hi)))});
}

double pointTriangleDistance(const D3 &p, const double v[3][3])
{
    const D3 a{v[0][0], v[0][1], v[0][2]}, b{v[1][0], v[1][1], v[1][2]},
        c{v[2][0], v[2][1], v[2][2]};
    // The normal is left unnormalised. For corners (0,0,0), (2,0,0), (0,2,0) it is (0,0,4) and nn
    // is 16; a point at height 3 gives s = 12/16 = 0.75, and 0.75 times 4 returns the distance 3.
    const D3 n = cross(sub(b, a), sub(c, a));
    const double nn = dot(n, n);
    // A triangle without area has no usable normal and goes straight to the edge distances.
    if (nn > 0) {
        const double s = dot(sub(p, a), n) / nn;
        const D3 x = {p[0] - s * n[0], p[1] - s * n[1], p[2] - s * n[2]};
        // The foot of the perpendicular is inside when it lies on the inner side of all three
        // edges, judged against the triangle's own normal, so either winding works.
        const bool inside = dot(cross(sub(b, a), sub(x, a)), n) >= 0 &&
                            dot(cross(sub(c, b), sub(x, b)), n) >= 0 &&
                            dot(cross(sub(a, c), sub(x, c)), n) >= 0;
        if (inside)
            return std::fabs(s) * std::sqrt(nn);
    }
    // Outside the face the nearest point is on an edge. The point is passed as a segment with
    // equal ends, which reduces the search to its exact point-to-segment part.
    return std::min({segmentSegmentDistance(p, p, a, b), segmentSegmentDistance(p, p, b, c),
                     segmentSegmentDistance(p, p, c, a)});
}

// The distance from the tool's axis segment to a triangle, 0 when it pierces it.
double segmentTriangleDistance(const D3 &p0, const D3 &p1, const double v[3][3])
{
    const D3 a{v[0][0], v[0][1], v[0][2]}, b{v[1][0], v[1][1], v[1][2]},
        c{v[2][0], v[2][1], v[2][2]};
    const D3 n = cross(sub(b, a), sub(c, a));
    const double s0 = dot(sub(p0, a), n), s1 = dot(sub(p1, a), n);
    // The ends lie on opposite sides of the plane, or touch it. With offsets 3 and -1 the crossing
    // is at 3/(3+1) = 0.75 along the axis.
    if ((s0 <= 0 && s1 >= 0) || (s0 >= 0 && s1 <= 0)) {
        // Equal offsets can only both be zero here: the axis lies in the plane, or the triangle
        // has no area. There is no single crossing to compute, and the distances below cover the
        // case.
        if (s0 != s1) {
            const D3 x = lerp(p0, p1, s0 / (s0 - s1));
            if (dot(cross(sub(b, a), sub(x, a)), n) >= 0 && dot(cross(sub(c, b), sub(x, b)), n) >= 0 &&
                dot(cross(sub(a, c), sub(x, c)), n) >= 0)
                return 0.0;
        }
    }
    // When the axis does not pierce the face, the closest pair includes either an end of the axis
    // or an edge of the triangle, so these five distances are enough.
    return std::min({pointTriangleDistance(p0, v), pointTriangleDistance(p1, v),
                     segmentSegmentDistance(a, b, p0, p1), segmentSegmentDistance(b, c, p0, p1),
                     segmentSegmentDistance(c, a, p0, p1)});
}

PlannerMesh plannerMeshOf(const std::vector<MeshTriangle> &triangles)
{
    // Corners are appended triangle by triangle without merging, so the vertex list has three
    // entries per triangle and shared corners repeat.
    PlannerMesh mesh;
    mesh.triangles = triangles;
    for (const MeshTriangle &t : triangles)
        for (const auto &c : t.corners)
            mesh.vertices.push_back(c);
    return mesh;
}

// The middle stage's record for a ball rest tool of radius 1, 12 mm long.
PlannerParams middleParams()
{
    PlannerParams p;
    p.finishing_tool = tridexel::CutterShape{tridexel::BallEnd, 1, 2, 2, 12, 12, 0};
    p.roughing_tool = p.finishing_tool;
    p.layer_height_mm = 1.0f;
    p.atomic_spacing_mm = 0.4f;
    p.tool_tip_radius_mm = 1.0f;
    p.tool_shank_radius_mm = 1.0f;
    p.roughing_tool_radius_mm = 1.0f;
    p.tool_length_mm = 12.0f;
    p.retract_distance_mm = 35.0f;
    p.feed_rate_mm_per_min = 800.0f;
    p.roughing_strategy = RoughingStrategy::Rotary;
    p.roughing_stepover_mm = 0.5f;
    p.roughing_segment_spacing_mm = 0.3f;
    p.middle_tool_innermost_contour = true;
    return validateResearchSliceDirection(p);
}

// What one part needs for a planner run. The poses and slices in the result and the triangles in
// the geometry are in the same planning frame, so they can be measured against each other
// directly.
struct Prepared
{
    PlannerParams params;
    PlannerResult result;
    fouraxis::MeshCollisionGeometry geometry;
};

// The part turned about its X axis, sliced into tool-centre loops, each slice's outermost loop
// its finishing path: contact on the part, centre one tool radius out.
const Prepared *prepared(const std::string &file)
{
    // Kept for the life of the process, so a part is sliced once however many tests ask for it.
    // Map entries do not move when others are added, which keeps the returned pointers valid. A
    // missing part is not stored and gives null on each call.
    static std::map<std::string, Prepared> cache;
    auto found = cache.find(file);
    if (found != cache.end())
        return &found->second;
    const auto triangles = fouraxistest::packagedPart(file);
    if (!triangles)
        return nullptr;
    Prepared p;
    p.params = middleParams();
    PlannerResult &r = p.result;
    // Set before the mesh is transformed; the same rotation is later packed for the collision
    // geometry. Using another one there would place the triangles away from the poses.
    r.planning_rotation = rotationToAxis({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    const PlannerMesh planning = transformMeshToPlanningFrame(
        plannerMeshOf(*triangles), r.planning_rotation, r.planning_translation);
    r.slices = buildOffsetSliceLayers(planning, p.params, 0.0f);
    r.layer_stats.resize(r.slices.size());
    for (const SliceLayer &slice : r.slices) {
        // The loop with the most segments stands for the outermost one; with equal counts the
        // earlier loop is kept.
        std::size_t outer = 0;
        for (std::size_t c = 1; c < slice.contours.size(); ++c)
            if (slice.contours[c].size() > slice.contours[outer].size())
                outer = c;
        // Has to precede the indexing below, since a slice may hold no loop at all.
        if (slice.contours.empty())
            continue;
        for (const AtomicSegment &s : slice.contours[outer]) {
            ToolPose pose;
            pose.layer = slice.index;
            pose.path_kind = PathKind::Finishing;
            pose.cc = s.surfacePoint;
            pose.cl = s.centerPoint;
            pose.dir = s.normal;
            r.poses.push_back(pose);
        }
    }
    // Packed as nine rotation entries followed by three translation entries. The original
    // triangles go in with it, not the transformed mesh, so the transform is applied once.
    fouraxis::PlanningTransform t{};
    for (std::size_t i = 0; i < 9; ++i)
        t[i] = r.planning_rotation[i];
    for (std::size_t i = 0; i < 3; ++i)
        t[9 + i] = r.planning_translation[i];
    p.geometry = fouraxis::buildMeshCollisionGeometry(*triangles, t);
    return &cache.emplace(file, std::move(p)).first->second;
}

// Floats are compared exactly, without tolerance, because a change in thread count must not alter
// even rounding.
bool samePose(const ToolPose &a, const ToolPose &b)
{
    return a.layer == b.layer && a.radial_layer == b.radial_layer && a.motion == b.motion &&
           a.path_kind == b.path_kind && a.cc == b.cc && a.cl == b.cl && a.dir == b.dir &&
           a.angle == b.angle && a.angle_unwrapped == b.angle_unwrapped &&
           a.closing_link == b.closing_link;
}

class MiddleSlicesOnParts : public ::testing::TestWithParam<const char *>
{
};

TEST_P(MiddleSlicesOnParts, EveryPoseClearsThePartAndThreadsAgree)
{
    const Prepared *p = prepared(GetParam());
    if (!p) {
        ADD_FAILURE() << "missing packaged part " << GetParam();
        return;
    }
    const int threads = omp_get_max_threads();
    // One thread gives the reference. The second run asks for at least four even on a smaller
    // machine, so the parallel path is exercised. The former setting is restored before the first
    // fatal assertion, which would otherwise return early and leave it changed for later tests.
    omp_set_num_threads(1);
    const PlannerResult one = planMiddleSlices(p->params, p->result);
    omp_set_num_threads(std::max(threads, 4));
    const PlannerResult many = planMiddleSlices(p->params, p->result);
    omp_set_num_threads(threads);

    // Fatal, since the loop reads both lists at the same index.
    ASSERT_EQ(one.poses.size(), many.poses.size());
    for (std::size_t i = 0; i < one.poses.size(); ++i)
        ASSERT_TRUE(samePose(one.poses[i], many.poses[i])) << i;
    EXPECT_EQ(one.finishing_pose_count, p->result.poses.size());
    EXPECT_EQ(one.roughing_pose_count + one.finishing_pose_count, one.poses.size());
    // Guards the clearance check below, which would prove little if the planner added hardly any
    // poses.
    ASSERT_GT(one.roughing_pose_count, 20u) << "no hidden pocket met";

    // Against the triangles, not the planner's slices: the tool's axis from its tip to its
    // whole length is at least its radius from the part, less what the slices between them
    // cannot see (a sliver of the layer height's size).
    const double radius = p->params.tool_tip_radius_mm;
    const double length = p->params.finishing_tool.overallLength;
    // Half of the 1 mm layer height, so with a radius of 1 the axis must stay at least 0.5 mm from
    // the part.
    const double slack = 0.5 * p->params.layer_height_mm;
    // Thins the work to roughly 300 poses: 900 give a stride of 3, while fewer than 600 are all
    // tested.
    const std::size_t stride = std::max<std::size_t>(1, one.roughing_pose_count / 300);
    std::size_t tested = 0;
    // Relies on the roughing poses standing first in the list, ahead of the finishing ones.
    for (std::size_t k = 0; k < one.roughing_pose_count; k += stride) {
        const ToolPose &pose = one.poses[k];
        const D3 tip{pose.cl[0], pose.cl[1], pose.cl[2]};
        // The far end of the axis, 12 mm from the tip for this tool when the direction has unit
        // length.
        const D3 end{tip[0] + length * pose.dir[0], tip[1] + length * pose.dir[1],
                     tip[2] + length * pose.dir[2]};
        double nearest = INFINITY;
        for (const auto &t : p->geometry.triangles) {
            // Boxes apart by the radius cannot hold a closer pair.
            bool apart = false;
            // One separating axis is enough. If the tool spans 3 to 5 along an axis with radius 1,
            // a box starting beyond 6 or ending before 2 is skipped.
            for (std::size_t i = 0; i < 3; ++i)
                apart = apart || t.boxMin[i] > std::max(tip[i], end[i]) + radius ||
                        t.boxMax[i] < std::min(tip[i], end[i]) - radius;
            if (!apart)
                nearest = std::min(nearest, segmentTriangleDistance(tip, end, t.v));
        }
        ASSERT_GE(nearest, radius - slack)
            << "pose at " << pose.cl[0] << ", " << pose.cl[1] << ", " << pose.cl[2];
        ++tested;
    }
    EXPECT_GT(tested, 20u);
}

// The nearest contour point by a scan of every edge, the earlier edge winning a tie, as the
// offset layers were first built; ties counts the queries two edges were equally near.
Vec3f scanNearest(const Vec3f &x, const std::vector<SlicePolyline> &polylines, std::size_t &ties)
{
    // The query is the starting answer, so it comes back unchanged when there is no edge to
    // measure.
    Vec3f best = x;
    float bestD = INFINITY;
    bool tied = false;
    for (const SlicePolyline &line : polylines) {
        const std::size_t n = line.size();
        if (n < 2)
            continue;
        for (std::size_t i = 0; i < n; ++i) {
            const Vec3f &a = line[i];
            // The last point joins back to the first, so a polyline is searched as a closed loop.
            const Vec3f &b = line[(i + 1) % n];
            const Vec3f ab{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const float l2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
            Vec3f c = a;
            // An edge shorter than about 1e-8 is treated as its first point, which avoids dividing
            // by a vanishing length.
            if (l2 > 1e-16f) {
                float t =
                    ((x[0] - a[0]) * ab[0] + (x[1] - a[1]) * ab[1] + (x[2] - a[2]) * ab[2]) / l2;
                t = std::clamp(t, 0.0f, 1.0f);
                c = {a[0] + t * ab[0], a[1] + t * ab[1], a[2] + t * ab[2]};
            }
            const float dx = x[0] - c[0], dy = x[1] - c[1], dz = x[2] - c[2];
            const float d = dx * dx + dy * dy + dz * dz;
            // The strict comparison lets the earlier edge keep an equal distance. A nearer edge
            // clears the flag, so only a tie at the final minimum counts, and once per query. The
            // arithmetic stays in float throughout because the result is compared bit for bit.
            if (d < bestD) {
                bestD = d;
                best = c;
                tied = false;
            } else if (d == bestD) {
                tied = true;
            }
        }
    }
    ties += tied ? 1 : 0;
    return best;
}

// Stricter than comparing values: 0 and -0 count as different here.
bool sameBits(const Vec3f &a, const Vec3f &b)
{
    return std::memcmp(a.data(), b.data(), sizeof(Vec3f)) == 0;
}

class NearestContourPointOnParts : public ::testing::TestWithParam<const char *>
{
};

// The tree gives the scan's point to the bit on the part's own sections: at the tool-centre
// samples and their midpoints the layers ask about, and on the contour itself, where the two
// edges at a vertex tie.
TEST_P(NearestContourPointOnParts, TreeAndScanPickTheSamePoint)
{
    const auto triangles = fouraxistest::packagedPart(GetParam());
    if (!triangles) {
        ADD_FAILURE() << "missing packaged part " << GetParam();
        return;
    }
    const PlannerParams params = middleParams();
    Vec3f translation{};
    const PlannerMesh planning = transformMeshToPlanningFrame(
        plannerMeshOf(*triangles), rotationToAxis({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}),
        translation);
    // The lower limits keep a zero layer height or tolerance from reaching the slicer.
    const fouraxis::MeshSlicer slicer({0.0f, 0.0f, 1.0f}, std::max(0.0001f, params.layer_height_mm),
                                      std::max(0.0001f, params.geometry_tolerance_mm));
    const LevelContours levels = slicer.slice(planning.triangles);
    ASSERT_GT(levels.size(), 10u);
    std::size_t queries = 0, ties = 0;
    for (const auto &level : levels) {
        const std::int32_t index = level.first;
        const std::vector<SlicePolyline> &polylines = level.second;
        const ContourNearestPoints tree(polylines);
        // A fatal assertion inside a lambda leaves only the lambda. The loops therefore carry on
        // to the end of the level, where HasFatalFailure stops the test.
        auto check = [&](const Vec3f &x) {
            const Vec3f want = scanNearest(x, polylines, ties);
            ASSERT_TRUE(sameBits(tree.closestPoint(x), want))
                << "level " << index << " at " << x[0] << ", " << x[1] << ", " << x[2];
            ++queries;
        };
        const float z = polylines.front().empty() ? 0.0f : polylines.front().front()[2];
        // A stride keeps the scan's cost small while every level and loop is met.
        for (const auto &loop : offsetSliceContours(polylines, params, z, 0.0f))
            for (std::size_t i = 0; i < loop.size(); i += 5) {
                const Vec3f &p = loop[i];
                const Vec3f &q = loop[(i + 1) % loop.size()];
                check(p);
                check({(p[0] + q[0]) * 0.5f, (p[1] + q[1]) * 0.5f, (p[2] + q[2]) * 0.5f});
            }
        // Contour vertices belong to two edges and so bring out the ties that offset points seldom
        // give. They are what the tie count at the end depends on.
        for (const SlicePolyline &line : polylines)
            for (std::size_t i = 0; i < line.size(); i += 7)
                check(line[i]);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    EXPECT_GT(queries, 1000u);
    EXPECT_GT(ties, 100u) << "the tie rule went untested";
    // Nothing to search: the query itself, as the scan gives.
    const std::vector<SlicePolyline> none{{{1.0f, 2.0f, 3.0f}}};
    EXPECT_TRUE(sameBits(ContourNearestPoints(none).closestPoint({4, 5, 6}), Vec3f{4, 5, 6}));
}

INSTANTIATE_TEST_SUITE_P(PackagedParts, NearestContourPointOnParts,
                         ::testing::Values("/usr/share/opencascade/data/stl/sh1.stl",
                                           "/usr/share/opencascade/data/stl/sh2.stl"));

INSTANTIATE_TEST_SUITE_P(PackagedParts, MiddleSlicesOnParts,
                         ::testing::Values("/usr/share/opencascade/data/stl/sh1.stl"));

} // namespace closedloopsonparts
