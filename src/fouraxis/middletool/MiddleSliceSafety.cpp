/*
 * Builds the middle tool's plan from the planner's poses and checks the tool against each slice.
 * Finishing poses are kept and indexed per slice in box trees; each roughing pose then takes its
 * direction from the nearest finishing segment of its slice, has its angle unwrapped along the
 * ring, and is checked and, where needed, turned until it passes. The order matters: projection
 * reads the finishing poses, unwrapping needs the projected directions, and validation may change
 * them again. Parallel steps write only to their own pose and status byte, and counts and records
 * are gathered afterwards in list order.
 */
#include "internal/MiddleSliceSafety.h"

#include "internal/FinishingGapBridges.h"

#include "internal/ParallelItems.h"
#include "internal/Log.h"

#include "../internal/Timing.h"

#include <platform/Job.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace fouraxis::middletool {

namespace {

using radial::MotionKind;
using radial::PathKind;

constexpr float kRepairPi = 3.1415927f;
constexpr float kRepairTwoPi = 6.2831855f;
constexpr float kRepairDegree = 0.017453292f;
constexpr std::size_t kBoxLeafSize = 12;
constexpr int kChunk = 256;
constexpr std::size_t kParallelValidation = 1024;

// Bits that combine in one byte per offset pose: 1 is checked and passed, 5 is checked and
// repaired, 3 is checked and still failing. 0 means the pose was not checked.
enum Status : std::uint8_t
{
    Checked = 1,
    Unsafe = 2,
    Repaired = 4,
    NoSegment = 8, // the projection found no finishing segment
};

// Builds the node for positions first..last-1 of tree.order, then splits that range in two and
// recurses. Only tree.order is rearranged, the segments stay in place. 13 segments give a root and
// two leaves of 6 and 7.
void buildNode(SegmentBoxTree &tree, std::uint64_t first, std::uint64_t last)
{
    SegmentBoxTree::Node node;
    const float big = std::numeric_limits<float>::max();
    node.minX = node.minY = big;
    node.maxX = node.maxY = -big;
    node.first = first;
    node.last = last;
    for (std::uint64_t i = first; i < last; ++i) {
        const auto &s = tree.segments[tree.order[i]];
        node.minX = std::min(node.minX, s.minX);
        node.minY = std::min(node.minY, s.minY);
        node.maxX = std::max(node.maxX, s.maxX);
        node.maxY = std::max(node.maxY, s.maxY);
    }
    // The node is remembered by index because the recursive calls append to the same vector, which
    // could invalidate a reference. The child indices are filled in once both subtrees exist.
    const auto at = std::int32_t(tree.nodes.size());
    tree.nodes.push_back(node);
    if (last - first <= kBoxLeafSize)
        return;
    // Splitting along the longer side keeps the child boxes compact, so a search can rule out more
    // of them.
    const bool alongY = node.maxY - node.minY > node.maxX - node.minX;
    const std::uint64_t mid = first + (last - first) / 2;
    const auto key = [&tree, alongY](std::uint64_t a, std::uint64_t b) {
        const auto &sa = tree.segments[a];
        const auto &sb = tree.segments[b];
        const float ka = alongY ? sa.centreY : sa.centreX;
        const float kb = alongY ? sb.centreY : sb.centreX;
        if (ka != kb)
            return ka < kb;
        // Segments with equal centres are ordered by pose, so the split does not depend on how
        // they were arranged before.
        return sa.pose < sb.pose;
    };
    // Only the two halves matter, not the order inside them, so a partial ordering around the
    // middle is enough and cheaper than a sort.
    std::nth_element(tree.order.begin() + std::ptrdiff_t(first),
                     tree.order.begin() + std::ptrdiff_t(mid),
                     tree.order.begin() + std::ptrdiff_t(last), key);
    const auto left = std::int32_t(tree.nodes.size());
    buildNode(tree, first, mid);
    const auto right = std::int32_t(tree.nodes.size());
    buildNode(tree, mid, last);
    tree.nodes[std::size_t(at)].left = left;
    tree.nodes[std::size_t(at)].right = right;
}

// Squared distance from a point to the box, 0 inside it. For a box of 0..10 by 0..5 and the point
// (13, 9), dx is 3, dy is 4 and the result is 25.
float boxDistance2(const SegmentBoxTree::Node &n, const std::array<float, 2> &p)
{
    const float dx = p[0] < n.minX ? n.minX - p[0] : (p[0] > n.maxX ? p[0] - n.maxX : 0.0f);
    const float dy = p[1] < n.minY ? n.minY - p[1] : (p[1] > n.maxY ? p[1] - n.maxY : 0.0f);
    return dx * dx + dy * dy;
}

void searchNode(const SegmentBoxTree &tree, std::int32_t at, const std::array<float, 2> &p,
                NearestFinishingSegment &best)
{
    const SegmentBoxTree::Node &node = tree.nodes[std::size_t(at)];
    // The test is strict: a box exactly as far away as the best hit may still hold a segment with
    // a lower pose index, which wins a tie.
    if (best.found && best.distance2 < boxDistance2(node, p))
        return;
    if (node.left >= 0) {
        const float dl = boxDistance2(tree.nodes[std::size_t(node.left)], p);
        const float dr = boxDistance2(tree.nodes[std::size_t(node.right)], p);
        // Visiting the nearer child first tends to shrink the best distance early, so the other
        // child is more often skipped by the test above.
        const bool leftFirst = dl <= dr;
        searchNode(tree, leftFirst ? node.left : node.right, p, best);
        searchNode(tree, leftFirst ? node.right : node.left, p, best);
        return;
    }
    const auto &poses = *tree.poses;
    for (std::uint64_t i = node.first; i < node.last; ++i) {
        const std::uint64_t k = tree.segments[tree.order[i]].pose;
        const auto &a = poses[k].cl;
        const auto &b = poses[k + 1].cl;
        const float ex = b[0] - a[0];
        const float ey = b[1] - a[1];
        const float len2 = ex * ex + ey * ey;
        // t is the foot of the perpendicular on the segment, held to 0..1 so that it never leaves
        // the ends. From (0,0) to (10,0) the point (4,3) gives t 0.4 and a squared distance of 9.
        // A segment of almost no length keeps t at 0, which avoids a division by zero.
        float t = 0;
        if (len2 > 1e-12f)
            t = std::min(1.0f, std::max(0.0f, ((p[0] - a[0]) * ex + (p[1] - a[1]) * ey) / len2));
        const float dx = a[0] + t * ex - p[0];
        const float dy = a[1] + t * ey - p[1];
        const float d = dx * dx + dy * dy;
        // Equal distances go to the lowest pose index, so the answer does not depend on the shape
        // of the tree or the order of the visit.
        if (!best.found || d < best.distance2 || (d == best.distance2 && k < best.pose)) {
            best.found = true;
            best.pose = k;
            best.t = t;
            best.distance2 = d;
        }
    }
}

using detail::secondsSince;

// index is a position in finishingPoses for level 0 and in offsetPoses for the levels above; the
// level tells a reader which list to use.
OffsetSafetyRecord recordOf(std::uint64_t index, const CuttingPose &p, std::int32_t level)
{
    OffsetSafetyRecord r;
    r.index = index;
    r.layer = p.layer;
    r.offsetLevel = level;
    r.cl = p.cl;
    r.dir = p.dir;
    r.endpointConnection = p.closing_link != 0;
    return r;
}

// The first of the 720 half-degree turns, alternately clockwise, that makes the pose safe.
bool repairDirection(CuttingPose &pose, const SliceSegments &slice, float radius, float reach)
{
    // The tool centre stays where it is and only the direction turns. When no angle passes, the
    // pose is left unchanged and the caller marks it as failing.
    const float a0 = std::atan2(pose.dir[1], pose.dir[0]);
    const std::array<float, 2> centre{pose.cl[0], pose.cl[1]};
    for (int k = 1; k <= 360; ++k) {
        for (const float s : {-1.0f, 1.0f}) {
            // Turns grow outwards from the present angle: -0.5, +0.5, -1, +1 degrees and so on up
            // to 180. The smallest turn that passes is therefore taken, and the negative one wins
            // between equals.
            const float a = a0 + s * 0.5f * float(k) * kRepairDegree;
            const std::array<float, 2> dir{std::cos(a), std::sin(a)};
            if (checkToolPoseInSlice(centre, dir, slice, radius, reach)) {
                pose.dir = {dir[0], dir[1], 0.0f};
                pose.angle = pose.angle_unwrapped = a;
                return true;
            }
        }
    }
    return false;
}

} // namespace

SegmentBoxTree buildSegmentBoxTree(const std::vector<CuttingPose> &finishing)
{
    SegmentBoxTree tree;
    // The tree keeps a pointer and no copy, so the vector must outlive it and must not change
    // while the tree is searched.
    tree.poses = &finishing;
    for (std::size_t k = 0; k + 1 < finishing.size(); ++k) {
        const CuttingPose &a = finishing[k];
        const CuttingPose &b = finishing[k + 1];
        // A segment needs two cutting poses of one layer; the step between layers and moves that
        // do not cut are no place to take a direction from.
        if (a.layer != b.layer || a.motion != MotionKind::Cut || b.motion != MotionKind::Cut)
            continue;
        SegmentBoxTree::Segment s;
        s.pose = k;
        s.minX = std::min(a.cl[0], b.cl[0]);
        s.minY = std::min(a.cl[1], b.cl[1]);
        s.maxX = std::max(a.cl[0], b.cl[0]);
        s.maxY = std::max(a.cl[1], b.cl[1]);
        s.centreX = (a.cl[0] + b.cl[0]) * 0.5f;
        s.centreY = (a.cl[1] + b.cl[1]) * 0.5f;
        tree.segments.push_back(s);
    }
    tree.order.resize(tree.segments.size());
    for (std::size_t i = 0; i < tree.order.size(); ++i)
        tree.order[i] = i;
    // Without segments there are no nodes, and a search on such a tree returns with found still
    // false.
    if (tree.segments.empty())
        return tree;
    tree.nodes.reserve(2 * tree.segments.size());
    buildNode(tree, 0, tree.order.size());
    return tree;
}

NearestFinishingSegment findNearestFinishingSegment(const SegmentBoxTree &tree,
                                                    const std::array<float, 2> &point)
{
    NearestFinishingSegment best;
    best.distance2 = std::numeric_limits<float>::infinity();
    if (!tree.nodes.empty())
        searchNode(tree, 0, point, best);
    return best;
}

MiddleToolPlan planMiddleSliceSafety(radial::PlannerResult plan, float radius, float reach,
                                     bool separateBase, JobContext *job)
{
    // A slice counts only if it has at least one finishing pose. Slices, statistics and poses of
    // other layers are dropped below, and result.layers keeps the order of plan.slices.
    std::unordered_set<std::int32_t> populated;
    for (const CuttingPose &p : plan.poses)
        if (p.path_kind == PathKind::Finishing)
            populated.insert(p.layer);

    MiddleToolPlan result;
    for (const MiddleSlice &s : plan.slices)
        if (populated.count(s.index))
            result.layers.push_back(s.index);
    if (result.layers.empty())
        throw std::runtime_error("Middle-tool rotary planning has no populated slices");

    result.planningRotation = plan.planning_rotation;
    result.planningTranslation = plan.planning_translation;
    result.rotationAxis = plan.selected_rotation_axis;
    result.roughingRadialLayerCount = plan.roughing_radial_layer_count;
    result.roughingAngleSampleCount = plan.roughing_angle_sample_count;
    result.roughingMinimumAngleSampleCount = plan.roughing_minimum_angle_sample_count;
    result.roughingAngularMillingSpacing = plan.roughing_angular_milling_spacing_mm;
    result.cylinderStockRadius = plan.cylinder_stock_radius_mm;
    result.cylinderStockCutterRadius = plan.cylinder_stock_cutter_radius_mm;
    result.separateBase = separateBase;
    const std::size_t sliceCount = result.layers.size();
    result.insideCounts.assign(sliceCount, 0);
    result.insideEndpointCounts.assign(sliceCount, 0);
    std::unordered_map<std::int32_t, std::size_t> indexOf;
    for (std::size_t i = 0; i < sliceCount; ++i)
        indexOf.emplace(result.layers[i], i);

    std::vector<SliceSegments> segments(sliceCount);
    for (MiddleSlice &s : plan.slices) {
        const auto found = indexOf.find(s.index);
        if (found == indexOf.end())
            continue;
        // The segments are built before the slice is moved into the result, since the moved-from
        // slice can no longer be relied on.
        segments[found->second] = buildSliceSegments(s);
        result.slices.push_back(std::move(s));
    }
    for (const radial::LayerStats &stats : plan.layer_stats)
        if (indexOf.count(stats.layer))
            result.layerStats.push_back(stats);

    std::vector<std::vector<CuttingPose>> finishingOf(sliceCount);
    for (const CuttingPose &p : plan.poses) {
        const auto found = indexOf.find(p.layer);
        if (found == indexOf.end() || p.path_kind != PathKind::Finishing)
            continue;
        const std::size_t i = found->second;
        // Counts cutting poses whose centre lies inside the slice, with closing links counted a
        // second time on their own. The pose is kept either way.
        if (!separateBase && p.motion == MotionKind::Cut &&
            isInsideSlice({p.cl[0], p.cl[1]}, segments[i])) {
            ++result.insideCounts[i];
            if (p.closing_link)
                ++result.insideEndpointCounts[i];
        }
        result.finishingPoses.push_back(p);
        // These per-slice copies are taken before the gaps are bridged, so the trees see the
        // finishing poses as planned, whatever bridging does to the result's list.
        finishingOf[i].push_back(p);
    }
    if (!separateBase)
        bridgeMiddleGaps(result.finishingPoses, result.layers, segments, result, radius, reach);
    // Taken after bridging, so it matches the list as it is handed on.
    result.finishingPoseCount = result.finishingPoses.size();

    for (const CuttingPose &p : plan.poses)
        if (p.path_kind == PathKind::Roughing && indexOf.count(p.layer))
            result.offsetPoses.push_back(p);

    const auto projectionStart = std::chrono::steady_clock::now();
    std::vector<SegmentBoxTree> trees(sliceCount);
    for (std::size_t i = 0; i < sliceCount; ++i)
        trees[i] = buildSegmentBoxTree(finishingOf[i]);
    // Both kinds of pose that are needed have been copied out, so the planner's list can give its
    // memory back before the long steps.
    plan.poses.clear();
    plan.poses.shrink_to_fit();

    std::vector<CuttingPose> &offsets = result.offsetPoses;
    std::vector<std::size_t> sliceOf(offsets.size());
    for (std::size_t k = 0; k < offsets.size(); ++k)
        sliceOf[k] = indexOf.at(offsets[k].layer);
    // One whole byte per pose lets threads write neighbouring entries without a lock; a
    // std::vector<bool> packs several into one byte and would not.
    std::vector<std::uint8_t> status(offsets.size(), 0);

    std::unique_ptr<JobPart> projectionJob;
    std::unique_ptr<JobPart> validationJob;
    if (job) {
        projectionJob = std::make_unique<JobPart>(*job, 0.0, 0.3);
        validationJob = std::make_unique<JobPart>(*job, 0.3, 1.0);
    }
    detail::parallelItems(offsets.size(), projectionJob.get(), kChunk, [&](std::size_t k) {
        CuttingPose &pose = offsets[k];
        const SegmentBoxTree &tree = trees[sliceOf[k]];
        const NearestFinishingSegment near =
            findNearestFinishingSegment(tree, {pose.cl[0], pose.cl[1]});
        if (!near.found) {
            // The miss is only noted here and raised after the loop, which keeps the reported
            // slice the same from run to run.
            status[k] = NoSegment;
            return;
        }
        const CuttingPose &a = (*tree.poses)[near.pose];
        const CuttingPose &b = (*tree.poses)[near.pose + 1];
        // Blends the directions at the two ends by the position t of the nearest point. With t
        // 0.25 between (1,0,0) and (0,1,0) the blend is (0.75, 0.25, 0), which normalises to about
        // (0.949, 0.316, 0).
        radial::Vec3f d{};
        for (int c = 0; c < 3; ++c)
            d[std::size_t(c)] =
                (1 - near.t) * a.dir[std::size_t(c)] + near.t * b.dir[std::size_t(c)];
        // Opposite directions can cancel near the middle of the segment; the start's direction is
        // then used so that the division below has a length to work with.
        if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] <= 1e-12f)
            d = a.dir;
        const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        pose.dir = {d[0] / l, d[1] / l, d[2] / l};
        pose.angle = std::atan2(pose.dir[1], pose.dir[0]);
    });
    // The failure of the first such pose in list order, whichever thread met one first.
    for (std::size_t k = 0; k < offsets.size(); ++k)
        if (status[k] == NoSegment)
            throw std::runtime_error("No middle-tool finishing segment for offset pose in slice " +
                                     std::to_string(offsets[k].layer));

    // Unwrapping needs the result of the pose before, so it runs in list order and outside the
    // parallel loop.
    bool previousCut = false;
    std::int32_t previousLayer = 0;
    std::int32_t previousRing = 0;
    float previousUnwrapped = 0;
    for (CuttingPose &pose : offsets) {
        float angle = std::atan2(pose.dir[1], pose.dir[0]);
        pose.angle = angle;
        const bool cut = pose.motion == MotionKind::Cut;
        // Angles continue only between two successive cuts of the same layer and ring. After any
        // break the raw atan2 angle starts a new sequence.
        if (previousCut && cut && pose.layer == previousLayer &&
            pose.radial_layer == previousRing) {
            // Full turns are added or taken off until the step from the previous pose is at most
            // half a turn. After 3.1 a raw angle of -3.1 becomes about 3.183, a small step forward
            // instead of a jump almost all the way round.
            while (angle - previousUnwrapped > kRepairPi)
                angle -= kRepairTwoPi;
            while (angle - previousUnwrapped < -kRepairPi)
                angle += kRepairTwoPi;
        }
        pose.angle_unwrapped = angle;
        previousCut = cut;
        previousLayer = pose.layer;
        previousRing = pose.radial_layer;
        previousUnwrapped = angle;
    }
    const double projectionSeconds = secondsSince(projectionStart);
    const auto validationStart = std::chrono::steady_clock::now();

    // offsetLevelOf measures a pose's ring against the largest ring of its slice, so the maxima
    // must be complete before any pose is validated.
    std::vector<std::int32_t> largestRing(sliceCount, -1);
    for (std::size_t k = 0; k < offsets.size(); ++k)
        largestRing[sliceOf[k]] = std::max(largestRing[sliceOf[k]], offsets[k].radial_layer);

    // Finishing poses are only checked and recorded here, never turned. With a separate base this
    // pass is left out.
    if (!separateBase) {
        for (std::size_t k = 0; k < result.finishingPoses.size(); ++k) {
            const CuttingPose &p = result.finishingPoses[k];
            const auto found = indexOf.find(p.layer);
            if (p.motion != MotionKind::Cut || found == indexOf.end())
                continue;
            ++result.checked;
            ++result.baseChecked;
            if (!checkToolPoseInSlice({p.cl[0], p.cl[1]}, {p.dir[0], p.dir[1]},
                                      segments[found->second], radius, reach)) {
                ++result.baseUnsafe;
                result.safetyRecords.push_back(recordOf(k, p, 0));
            }
        }
    }

    // Checks one cutting pose above level 0 and repairs it in place. Skipped poses keep status 0,
    // which leaves them out of the counts below. It writes only to entry k of offsets and status,
    // so calls for different k can run at the same time.
    const auto validate = [&](std::size_t k) {
        CuttingPose &pose = offsets[k];
        const std::size_t i = sliceOf[k];
        if (pose.motion != MotionKind::Cut ||
            offsetLevelOf(largestRing[i], pose.radial_layer, separateBase) <= 0)
            return;
        std::uint8_t s = Checked;
        if (!checkToolPoseInSlice({pose.cl[0], pose.cl[1]}, {pose.dir[0], pose.dir[1]}, segments[i],
                                  radius, reach))
            s |= repairDirection(pose, segments[i], radius, reach) ? Repaired : Unsafe;
        status[k] = s;
    };
    // Up to 1024 poses are handled on this thread, with cancellation tested before each one and
    // the progress completed by hand at the end.
    if (offsets.size() > kParallelValidation) {
        detail::parallelItems(offsets.size(), validationJob.get(), kChunk, validate);
    } else {
        for (std::size_t k = 0; k < offsets.size(); ++k) {
            if (job)
                job->throwIfCancelled();
            validate(k);
        }
        if (validationJob)
            validationJob->progress(1.0);
    }

    // Counting on one thread needs no locks and puts the safety records in list order, however the
    // validation was spread over threads.
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        if (!(status[k] & Checked))
            continue;
        const std::int32_t level =
            offsetLevelOf(largestRing[sliceOf[k]], offsets[k].radial_layer, separateBase);
        ++result.checked;
        if (level == 0)
            ++result.baseChecked;
        else
            ++result.offsetChecked;
        if (status[k] & Repaired)
            ++result.repaired;
        if (status[k] & Unsafe) {
            if (level == 0)
                ++result.baseUnsafe;
            else
                ++result.offsetUnsafe;
            // The record is made after the repair attempt; since a failed attempt changes nothing,
            // it shows the projected direction.
            result.safetyRecords.push_back(recordOf(k, offsets[k], level));
        }
    }

    std::ostringstream line;
    // The classic locale keeps the numbers in the log line free of local decimal signs and digit
    // grouping.
    line.imbue(std::locale::classic());
    line << "Middle slice safety timing: projection=" << projectionSeconds
         << "s, validation=" << secondsSince(validationStart) << "s, checked=" << result.checked
         << ", repaired=" << result.repaired << ", unsafe=" << result.offsetUnsafe;
    qCInfo(lcFourAxisMiddle, "%s", line.str().c_str());
    return result;
}

} // namespace fouraxis::middletool
