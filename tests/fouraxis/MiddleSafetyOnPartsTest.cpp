/*
 * Runs a packaged part's plan through the middle tool's slice safety step and checks the result
 * against an independent geometric judge. The first two tests build one SliceReference per slice,
 * find it through a map from layer number to slice index, and ask it for a verdict on sampled
 * poses with the full tool. The third test carries the same plan on to segments and regions and
 * checks how the identifiers tie together. The OpenMP thread count is process-wide state, so tests
 * that change it put the old value back before their first later assertion.
 */
#include "FclRotation.h"
#include "FourAxisFixtures.h"
#include "MiddleToolPartFixtures.h"

#include <fouraxis/middletool/internal/FinishingGapBridges.h>
#include <fouraxis/middletool/internal/MiddleRegionPartition.h>
#include <fouraxis/middletool/internal/MiddleSliceSafety.h>
#include <fouraxis/middletool/internal/Stage3Segments.h>
#include <fouraxis/radial/internal/MiddleSlices.h>
#include <fouraxis/radial/internal/PlanningFrame.h>
#include <fouraxis/radial/internal/SliceLayers.h>

#include <gtest/gtest.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <fcl/fcl.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace middlesafetyonparts {

namespace mt = fouraxis::middletool;
namespace rd = fouraxis::radial;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;

// The slice test worked out again by other means: the tool's axis to its whole reach as an
// FCL capsule against the slice edges stood up as walls, the edges of the contact zone left
// out by CGAL's distance, the inside tests by CGAL's polygons (even-odd over the contours).
// Near a threshold (within 1e-3 mm) it says Borderline rather than guess.
enum class Verdict
{
    // No wall outside the contact zone is hit, and the three sampled axis points lie outside the
    // material.
    Clear,
    Blocked,
    // Neither agreement nor disagreement: the tests count these poses apart and do not hold them
    // against the checked code.
    Borderline,
};

// One index ties the parts together: edge k of m_edges owns flag k in the walls vector that judge
// builds, and its triangles in m_model. Adding edges or triangles in another order, or more
// triangles per edge, would make capsuleHits look up the wrong flag.
class SliceReference
{
public:
    explicit SliceReference(const rd::SliceLayer &slice)
    {
        for (const auto &contour : slice.contours) {
            std::vector<Kernel::Segment_2> list;
            for (const rd::AtomicSegment &e : contour) {
                m_edges.emplace_back(Kernel::Point_2(e.start[0], e.start[1]),
                                     Kernel::Point_2(e.end[0], e.end[1]));
                list.push_back(m_edges.back());
            }
            m_contours.push_back(std::move(list));
        }
        // Every edge as a wall of two triangles, 2k and 2k + 1.
        m_model = std::make_shared<fcl::BVHModel<fcl::OBBRSSd>>();
        // Triangles may be added only between beginModel and endModel; endModel builds the tree
        // that the collision query walks.
        m_model->beginModel();
        for (const auto &s : m_edges) {
            // The tool axis lies in the plane z = 0, inside the wall's span of -2 to 2, so the
            // wall point nearest to the axis is also at z = 0. The 3D hit test therefore gives the
            // same answer as the planar distance, whatever the tool radius.
            const fcl::Vector3d a0(s.source().x(), s.source().y(), -2);
            const fcl::Vector3d a1(s.source().x(), s.source().y(), 2);
            const fcl::Vector3d b0(s.target().x(), s.target().y(), -2);
            const fcl::Vector3d b1(s.target().x(), s.target().y(), 2);
            m_model->addTriangle(a0, b0, b1);
            m_model->addTriangle(a0, b1, a1);
        }
        m_model->endModel();
        m_walls = std::make_unique<fcl::CollisionObjectd>(m_model, fcl::Transform3d::Identity());
    }

    // Takes the tool centre, the axis angle in radians, the radius and the axis length. The steps
    // run from edge distances to capsule hits to inside tests, and the first that settles the
    // matter returns. Reach must be positive, because capsuleHits divides by the axis length.
    Verdict judge(double cx, double cy, double angle, double radius, double reach) const
    {
        const Kernel::Point_2 c(cx, cy);
        const Kernel::Point_2 e(cx + reach * std::cos(angle), cy + reach * std::sin(angle));
        // Edges nearer to the centre than this are ones the tool is allowed to touch. With radius
        // 3 it is about 4.243: an edge at 4.0 is ignored, one at 4.3 is a wall, and one at 4.2430
        // makes the whole pose Borderline.
        const double contact = 1.4142135 * radius;
        std::vector<bool> walls(m_edges.size(), false);
        for (std::size_t k = 0; k < m_edges.size(); ++k) {
            const double d = std::sqrt(CGAL::to_double(CGAL::squared_distance(c, m_edges[k])));
            if (std::fabs(d - contact) < 1e-3)
                return Verdict::Borderline;
            walls[k] = d > contact;
        }
        // The capsule is tried slightly thinner and slightly thicker than the limit. With radius 3
        // the limit is 2.998 and the trials are 2.997 and 2.999: a hit at 2.997 is Blocked, a hit
        // at 2.999 alone is Borderline.
        const double limit = radius - 0.002;
        const bool hitsInner = capsuleHits(c, e, limit - 1e-3, walls);
        const bool hitsOuter = capsuleHits(c, e, limit + 1e-3, walls);
        if (hitsInner)
            return Verdict::Blocked;
        if (hitsOuter)
            return Verdict::Borderline;
        // Wall hits alone would miss an axis that lies wholly within material, or one that enters
        // it through an ignored contact edge, so the centre, middle and far end are tested as
        // points.
        const Kernel::Point_2 mid(0.5 * (cx + e.x()), 0.5 * (cy + e.y()));
        for (const auto &p : {c, mid, e}) {
            const int inside = insideCount(p);
            if (inside < 0)
                return Verdict::Borderline;
            // Odd means material. A point within an outer contour and also within a hole in it
            // counts 2, so it is free.
            if (inside % 2)
                return Verdict::Blocked;
        }
        return Verdict::Clear;
    }

private:
    // Contours crossed by the ray from the point towards +x, by CGAL's exact orientation
    // predicate; -1 when the point lies on an edge (or within 1e-6 mm of one).
    int insideCount(const Kernel::Point_2 &p) const
    {
        int count = 0;
        for (const auto &contour : m_contours) {
            bool odd = false;
            for (const auto &s : contour) {
                if (CGAL::to_double(CGAL::squared_distance(p, s)) <= 1e-12)
                    return -1;
                const auto &a = s.source();
                const auto &b = s.target();
                // The half-open height range counts a vertex shared by two edges once. For the
                // point (0,1) and the edges (1,0)-(1,1) and (1,1)-(1,2), only the second counts.
                // Horizontal edges satisfy neither test.
                const bool up = a.y() <= p.y() && p.y() < b.y();
                const bool down = b.y() <= p.y() && p.y() < a.y();
                // The point is left of a rising edge, or right of a falling one, exactly when the
                // edge crosses its ray towards +x.
                if ((up && CGAL::orientation(a, b, p) == CGAL::LEFT_TURN) ||
                    (down && CGAL::orientation(a, b, p) == CGAL::RIGHT_TURN))
                    odd = !odd;
            }
            count += odd ? 1 : 0;
        }
        return count;
    }

    // Reports whether a capsule of this radius around the segment c-e touches an edge whose flag
    // in walls is set.
    bool capsuleHits(const Kernel::Point_2 &c, const Kernel::Point_2 &e, double radius,
                     const std::vector<bool> &walls) const
    {
        // A slice without edges has nothing to hit and no triangles to query; judge then finds no
        // contour around the points and returns Clear.
        if (m_edges.empty())
            return false;
        const fcl::Vector3d from(c.x(), c.y(), 0), to(e.x(), e.y(), 0);
        const double length = (to - from).norm();
        fcl::Transform3d placed = fcl::Transform3d::Identity();
        // FCL's capsule is centred on its origin with its axis along z, so it is turned to the
        // tool direction and moved to the midpoint of c and e. Its round ends reach one radius
        // beyond both points.
        placed.linear() = fouraxistest::rotationFromZ((to - from) / length);
        placed.translation() = 0.5 * (from + to);
        const fcl::CollisionObjectd tool(std::make_shared<fcl::Capsuled>(radius, length), placed);
        // A high contact limit is needed: with a low one the query could stop at edges of the
        // contact zone and never report a real wall.
        fcl::CollisionRequestd request(1 << 20, true);
        fcl::CollisionResultd result;
        fcl::collide(&tool, m_walls.get(), request, result);
        for (std::size_t i = 0; i < result.numContacts(); ++i) {
            const auto &contact = result.getContact(i);
            // FCL may list the two objects in either order, so the triangle number is read from
            // the side that holds the wall model.
            const int triangle =
                contact.o1 == m_walls->collisionGeometry().get() ? contact.b1 : contact.b2;
            // Halving undoes the two triangles per edge: triangles 14 and 15 both belong to edge
            // 7.
            if (walls[std::size_t(triangle / 2)])
                return true;
        }
        return false;
    }

    std::vector<Kernel::Segment_2> m_edges;
    // The same edges as m_edges, copied and grouped by contour, because even-odd parity is worked
    // out per contour.
    std::vector<std::vector<Kernel::Segment_2>> m_contours;
    std::shared_ptr<fcl::BVHModel<fcl::OBBRSSd>> m_model;
    std::unique_ptr<fcl::CollisionObjectd> m_walls;
};

using middlepartfixtures::kPart;
using middlepartfixtures::kRadius;
using middlepartfixtures::kReach;
using middlepartfixtures::middlePlan;

struct Audit
{
    int agreed = 0;
    int borderline = 0;
    std::vector<std::string> problems;
};

// The poses the safety step calls safe must be clear by the reference, and those it lists as
// unsafe must be blocked, each at the direction it ended with.
TEST(MiddleSafetyOnParts, SafeAndUnsafePosesAgreeWithFclAndCgal)
{
    const rd::PlannerResult *plan = middlePlan(kPart);
    ASSERT_TRUE(plan) << "missing packaged part " << kPart;
    // The same plan is computed with one thread and with at least four; the results must match
    // exactly, not within a tolerance.
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const mt::MiddleToolPlan one = mt::planMiddleSliceSafety(*plan, kRadius, kReach, true);
    omp_set_num_threads(std::max(threads, 4));
    const mt::MiddleToolPlan many = mt::planMiddleSliceSafety(*plan, kRadius, kReach, true);
    omp_set_num_threads(threads);
    ASSERT_GT(one.offsetPoses.size(), 1024u) << "too small to run the parallel validation";
    ASSERT_EQ(one.offsetPoses.size(), many.offsetPoses.size());
    for (std::size_t k = 0; k < one.offsetPoses.size(); ++k) {
        ASSERT_EQ(one.offsetPoses[k].dir, many.offsetPoses[k].dir) << k;
        ASSERT_EQ(one.offsetPoses[k].angle_unwrapped, many.offsetPoses[k].angle_unwrapped) << k;
    }
    EXPECT_EQ(one.repaired, many.repaired);
    EXPECT_EQ(one.safetyRecords.size(), many.safetyRecords.size());
    EXPECT_GT(one.checked, 0u);

    // Entry i of layers names the layer of entry i of slices. A pose whose layer is not in the map
    // makes at() throw, which fails the test.
    std::map<std::int32_t, std::size_t> sliceOf;
    for (std::size_t i = 0; i < one.layers.size(); ++i)
        sliceOf[one.layers[i]] = i;
    std::vector<SliceReference> references;
    for (const auto &slice : one.slices)
        references.emplace_back(slice);
    std::vector<bool> unsafe(one.offsetPoses.size(), false);
    for (const auto &r : one.safetyRecords)
        unsafe[r.index] = true;

    Audit audit;
    // Thins the poses to keep the run short: 6000 poses give a stride of 4 and 1500 samples, while
    // fewer than 3000 give a stride of 1 and are all visited.
    const std::size_t stride = std::max<std::size_t>(1, one.offsetPoses.size() / 1500);
    for (std::size_t k = 0; k < one.offsetPoses.size(); k += stride) {
        const mt::CuttingPose &p = one.offsetPoses[k];
        if (p.motion != rd::MotionKind::Cut)
            continue;
        const Verdict v = references[sliceOf.at(p.layer)].judge(
            p.cl[0], p.cl[1], std::atan2(p.dir[1], p.dir[0]), kRadius, kReach);
        if (v == Verdict::Borderline) {
            ++audit.borderline;
            continue;
        }
        // Catches both errors: a blocked pose missing from the records and a clear pose listed in
        // them.
        if ((v == Verdict::Blocked) != unsafe[k])
            audit.problems.push_back("pose " + std::to_string(k) + " layer " +
                                     std::to_string(p.layer));
        else
            ++audit.agreed;
    }
    EXPECT_TRUE(audit.problems.empty())
        << audit.problems.size() << " disagreements, first " << audit.problems.front();
    // Keeps the comparison from passing on too few poses or on mostly undecided ones: with 400
    // agreed, at most 19 may be borderline.
    EXPECT_GT(audit.agreed, 300);
    EXPECT_LT(audit.borderline, audit.agreed / 20);

    // The check can fail: a slice test that stopped at a quarter of the tool's length passes
    // poses the reference, with the whole tool, refuses.
    int shortSighted = 0;
    for (std::size_t k = 0; k < one.offsetPoses.size(); k += stride) {
        const mt::CuttingPose &p = one.offsetPoses[k];
        const std::size_t i = sliceOf.at(p.layer);
        const auto segments = mt::buildSliceSegments(one.slices[i]);
        // Eight steps of 45 degrees cover the full circle from the pose's own direction, so
        // directions the safety step did not choose are tried too.
        for (int turn = 0; turn < 8; ++turn) {
            const double a = std::atan2(p.dir[1], p.dir[0]) + turn * 0.785398;
            const bool quarter = mt::checkToolPoseInSlice({p.cl[0], p.cl[1]},
                                                          {float(std::cos(a)), float(std::sin(a))},
                                                          segments, kRadius, kReach / 4);
            if (quarter &&
                references[i].judge(p.cl[0], p.cl[1], a, kRadius, kReach) == Verdict::Blocked)
                ++shortSighted;
        }
    }
    EXPECT_GT(shortSighted, 0);
}

// Gaps opened in the finishing contour of the part are bridged; every bridge sample is clear
// of its slice by the reference, with the whole tool.
TEST(MiddleSafetyOnParts, BridgeSamplesClearTheSliceByFcl)
{
    const rd::PlannerResult *source = middlePlan(kPart);
    ASSERT_TRUE(source) << "missing packaged part " << kPart;
    // The fixture's plan is reached through a const pointer, so the gaps are cut into a copy.
    rd::PlannerResult plan = *source;
    std::size_t opened = 0;
    // These bounds keep k - 1 and k + 1 in range, and the step of 23 keeps the opened gaps apart.
    for (std::size_t k = 3; k + 3 < plan.poses.size(); k += 23) {
        if (plan.poses[k].path_kind != rd::PathKind::Finishing ||
            plan.poses[k + 1].layer != plan.poses[k].layer ||
            plan.poses[k - 1].layer != plan.poses[k].layer)
            continue;
        plan.poses[k].motion = rd::MotionKind::Retract;
        ++opened;
    }
    ASSERT_GT(opened, 50u);
    const mt::MiddleToolPlan safe = mt::planMiddleSliceSafety(plan, kRadius, kReach, false);
    EXPECT_GT(safe.bridges, opened / 2);
    // More samples than bridges means at least one bridge has several.
    EXPECT_GT(safe.bridgeSamples, safe.bridges);

    std::map<std::int32_t, std::size_t> sliceOf;
    for (std::size_t i = 0; i < safe.layers.size(); ++i)
        sliceOf[safe.layers[i]] = i;
    std::vector<SliceReference> references;
    for (const auto &slice : safe.slices)
        references.emplace_back(slice);
    int tested = 0, borderline = 0;
    std::vector<std::size_t> blocked;
    // In a run of linked poses 10, 11 and 12 followed by an unlinked one, 10 and 11 are judged and
    // 12 is skipped as the far end.
    for (std::size_t k = 0; k < safe.finishingPoses.size(); ++k) {
        const mt::CuttingPose &p = safe.finishingPoses[k];
        // A sample is followed by another or by the bridge's far end, which keeps its own
        // direction and is not a sample.
        if (!p.closing_link || k + 1 == safe.finishingPoses.size() ||
            !safe.finishingPoses[k + 1].closing_link)
            continue;
        const Verdict v = references[sliceOf.at(p.layer)].judge(
            p.cl[0], p.cl[1], std::atan2(p.dir[1], p.dir[0]), kRadius, kReach);
        ++tested;
        if (v == Verdict::Borderline)
            ++borderline;
        else if (v == Verdict::Blocked)
            blocked.push_back(k);
    }
    EXPECT_GT(tested, 0);
    // The message is evaluated only on failure, so blocked[0] is not read when the list is empty.
    EXPECT_TRUE(blocked.empty()) << blocked.size() << " samples blocked, first " << blocked[0];

    // The same check on the samples turned half a turn: the reference refuses some of them.
    int refused = 0;
    // Takes each pose with closing_link set, far ends included, and shows that the reference is
    // able to refuse poses at these positions.
    for (const mt::CuttingPose &p : safe.finishingPoses)
        if (p.closing_link && references[sliceOf.at(p.layer)].judge(
                                  p.cl[0], p.cl[1], std::atan2(p.dir[1], p.dir[0]) + 3.14159265,
                                  kRadius, kReach) == Verdict::Blocked)
            ++refused;
    EXPECT_GT(refused, 0);
}

// The part through slice safety, stage 3 and stage 4: every cutting segment lands in exactly
// one labelled row, in its place, and every pass in one machining region of one spatial
// region; the same at 1 and 4 threads.
TEST(MiddleSafetyOnParts, StageThreeSegmentsLandInOneRowEach)
{
    const rd::PlannerResult *plan = middlePlan(kPart);
    ASSERT_TRUE(plan) << "missing packaged part " << kPart;
    const int threads = omp_get_max_threads();
    std::vector<mt::Stage3Result> runs;
    // runs[0] is the single-threaded result and runs[1] the one with four or more threads.
    for (const int t : {1, std::max(threads, 4)}) {
        omp_set_num_threads(t);
        runs.push_back(
            mt::planMiddleIntersections(mt::planMiddleSliceSafety(*plan, kRadius, kReach, true)));
    }
    omp_set_num_threads(threads);
    const std::vector<mt::Stage3Segment> &segments = runs[0].segments;
    ASSERT_GT(segments.size(), 50u) << "no rest met";
    ASSERT_EQ(segments.size(), runs[1].segments.size());
    for (std::size_t k = 0; k < segments.size(); ++k)
        ASSERT_EQ(segments[k].x0, runs[1].segments[k].x0) << k;

    const mt::MiddleRegionPlan regions = mt::planMiddleRegions(segments, {});
    ASSERT_EQ(regions.rows.size(), segments.size());
    std::map<std::int32_t, std::int32_t> regionOfPass, spatialOfRegion;
    std::set<std::pair<std::int32_t, std::uint64_t>> seen;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const mt::MiddleRegionSegment &r = regions.rows[k];
        EXPECT_EQ(r.source_segment, segments[k].segment_id);
        EXPECT_EQ(r.slice_layer, segments[k].slice_layer);
        EXPECT_EQ(r.x0_mm, segments[k].x0);
        // The insertion reports false when the pair of layer and segment was seen before, which
        // exposes a segment placed in two rows.
        EXPECT_TRUE(seen.insert({r.slice_layer, r.source_segment}).second) << k;
        EXPECT_GE(r.machining_region_id, 0);
        // emplace keeps the first value stored for a key and returns it. If pass 7 was first seen
        // in region 2 and comes again with region 3, the stored 2 is compared with 3 and the check
        // fails.
        EXPECT_EQ(regionOfPass.emplace(r.pass_id, r.machining_region_id).first->second,
                  r.machining_region_id);
        EXPECT_EQ(spatialOfRegion.emplace(r.machining_region_id, r.spatial_region_id).first->second,
                  r.spatial_region_id);
    }
    // The maps hold one entry per distinct id met in the rows, so a region or pass that was
    // counted but has no row would show up here.
    EXPECT_EQ(regions.machiningRegionCount, spatialOfRegion.size());
    EXPECT_EQ(regions.passCount, regionOfPass.size());
}

} // namespace middlesafetyonparts
