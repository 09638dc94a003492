/*
 * Plans the finishing cuts slice by slice and strings them into the planner's pose list. Slices
 * are planned in parallel, each from free directions through cover, split, connection and repair
 * to a closed path, which is dropped if it touches the mesh. The layers are then appended in
 * order, each with a checked transfer from the last pose so far, and the caller's previousSlice
 * carries the position from layer to layer. The pass that slows the entries to feed needs the
 * joined list, so it comes after appending. An adapter class offers these three steps to the
 * radial driver.
 */
#include "internal/FinishingLayers.h"

#include "internal/FinishingMotions.h"
#include "internal/FreeDirections.h"
#include "internal/LayerLinks.h"
#include "internal/LayerTours.h"
#include "internal/PathSegments.h"
#include "internal/SegmentPoses.h"

#include "../radial/internal/ComponentConnection.h"
#include "../radial/internal/PlannerTransfers.h"
#include "../radial/internal/RadialDriver.h"
#include "../radial/internal/RadialPoses.h"
#include "../radial/internal/SliceLayers.h"

#include "../collision/MeshCollisionGeometry.h"
#include "../collision/ToolBody.h"
#include "../collision/internal/ToolPoseQuery.h"
#include "../internal/ParallelItems.h"
#include "../internal/Log.h"

#include <platform/Job.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ostream>
#include <stdexcept>
#include <string>

namespace fouraxis::radial {

namespace {

using Clock = std::chrono::steady_clock;

float centreDistance(const ToolPose &a, const ToolPose &b)
{
    const float x = b.cl[0] - a.cl[0], y = b.cl[1] - a.cl[1], z = b.cl[2] - a.cl[2];
    return std::sqrt(x * x + y * y + z * z);
}

// Shortest distance from the Z axis to the chord as seen along Z. From (3, -4) to (3, 4), t is 32
// / 64 = 0.5, the nearest point is (3, 0) and the result is 3, though both ends lie 5 out. A chord
// without XY length uses its start point.
float axisDistanceOfChord(const Vec3f &a, const Vec3f &b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1];
    const float l2 = dx * dx + dy * dy;
    float t = l2 > 0.0f ? -(a[0] * dx + a[1] * dy) / l2 : 0.0f;
    t = std::min(1.0f, std::max(0.0f, t));
    return std::hypot(a[0] + t * dx, a[1] + t * dy);
}

// Every leg of the transfer that moves along the axis stays beyond the radius.
bool changesZOffEnvelope(const ToolPose &from, const std::vector<ToolPose> &poses,
                         const ToolPose &to, float radius)
{
    const ToolPose *previous = &from;
    // The lambda moves previous on at each call, so legs must be tested in path order, the one
    // onto the end pose last. A leg at constant Z passes at any radius.
    auto legOk = [&](const ToolPose &next) {
        const bool ok = std::fabs(next.cl[2] - previous->cl[2]) <= 1e-6f ||
                        axisDistanceOfChord(previous->cl, next.cl) >= radius;
        previous = &next;
        return ok;
    };
    for (const ToolPose &p : poses)
        if (!legOk(p))
            return false;
    return legOk(to);
}

// The pose moved out along its own tool axis until its tip lies on the circle of radius r.
ToolPose liftedAlongAxis(const ToolPose &pose, float r)
{
    const float pd = pose.cl[0] * pose.dir[0] + pose.cl[1] * pose.dir[1];
    const float pp = pose.cl[0] * pose.cl[0] + pose.cl[1] * pose.cl[1];
    const float t = -pd + std::sqrt(std::max(0.0f, pd * pd - pp + r * r));
    ToolPose out = pose;
    out.motion = MotionKind::Retract;
    out.closing_link = 0;
    out.cl = {pose.cl[0] + t * pose.dir[0], pose.cl[1] + t * pose.dir[1], pose.cl[2]};
    out.cc = out.cl;
    return out;
}

// Out along both tool axes beyond the envelope, where the tool turns to point away from the
// axis, round and along the axis out there, and in again along the end's tool axis: the ways
// out and in stay in their slice planes, where the segments see the part.
ConnectionPath transferAlongToolAxes(const ToolPose &from, const ToolPose &to,
                                     const SegmentIndex &index, float envelope,
                                     const PlannerParams &params)
{
    // The travel radius leaves room for the tool's length and shank outside the envelope: envelope
    // 20, length 30 and shank radius 3 give 20 + 30 + 3 + 5 = 58.
    const float rs = envelope + params.tool_length_mm + params.tool_shank_radius_mm + 5.0f;
    const ToolPose a = liftedAlongAxis(from, rs);
    const ToolPose b = liftedAlongAxis(to, rs);
    const ToolPose m = liftPoseToRadius(a, rs);
    const ToolPose n0 = liftPoseToRadius(b, rs);
    // The four straight legs out, in and between the two tool directions are tested before
    // anything is built. The legs round the axis aren't among them; their poses sit at radius rs.
    if (!isMotionClearInIndex(from, a, index, params) || !isMotionClearInIndex(b, to, index, params) ||
        !isMotionClearInIndex(a, m, index, params) || !isMotionClearInIndex(n0, b, index, params))
        return {};
    // The turn is taken as the equivalent nearest to the change in unwrapped angle between the two
    // ends. From 350 to 10 degrees it is 20 when the unwrapped angles differ by 20, but -340 when
    // they differ by -340.
    const float delta =
        unwrapAngleNear(wrapAngle(n0.angle - m.angle), b.angle_unwrapped - a.angle_unwrapped);
    ToolPose n = n0;
    n.angle_unwrapped = m.angle_unwrapped + delta;
    ToolPose bb = b;
    bb.angle_unwrapped = unwrapAngleNear(b.angle, n.angle_unwrapped);
    ConnectionPath path;
    appendLinearMotion(path.poses, from, a, MotionKind::Retract, params, true);
    appendLinearMotion(path.poses, a, m, MotionKind::Retract, params, true);
    // About one step per 5 degrees, so a quarter turn takes about 18. At least one step is made
    // even without a turn, because the same loop carries the change in Z.
    const int count = std::max(1, boundedStepCount(std::fabs(delta) / kFiveDegrees));
    ToolPose previous = m;
    for (int i = 1; i <= count; ++i) {
        const float f = float(i) / float(count);
        ToolPose p = m;
        p.layer = to.layer;
        p.angle_unwrapped = m.angle_unwrapped + delta * f;
        p.angle = wrapAngle(p.angle_unwrapped);
        p.dir = {std::cos(p.angle), std::sin(p.angle), 0.0f};
        // Z is blended with the same fraction as the angle, so the tip follows a helix around the
        // axis.
        p.cl = {rs * p.dir[0], rs * p.dir[1], (1 - f) * m.cl[2] + f * n.cl[2]};
        p.cc = p.cl;
        appendLinearMotion(path.poses, previous, p, MotionKind::Retract, params, true);
        previous = p;
    }
    appendLinearMotion(path.poses, previous, bb, MotionKind::Retract, params, true);
    ToolPose target = to;
    target.angle_unwrapped = unwrapAngleNear(to.angle, bb.angle_unwrapped);
    // This leg leads back in along the end's tool axis. The caller adds the layer, which starts
    // with the target pose, after these poses.
    appendLinearMotion(path.poses, bb, target, MotionKind::Transfer, params, false);
    path.kind = MotionKind::Retract;
    path.found = true;
    return path;
}

// A pose's motion tells how the tool arrives at it, so the counts come from comparing neighbours.
// A path with fewer than two poses leaves the motion figures at their defaults, while the contour
// and segment counts are still filled in.
LayerStats statsOf(const SliceLayer &slice, const std::vector<ToolPose> &path,
                   std::uint64_t unmachinable, std::uint64_t pathSegments)
{
    LayerStats row;
    row.layer = slice.index;
    row.contours = slice.contours.size();
    for (const auto &contour : slice.contours)
        row.atomic_segments += contour.size();
    row.unmachinable = unmachinable;
    row.path_segments = pathSegments;
    bool armed = false;
    Vec3f departure{};
    for (std::size_t k = 1; k < path.size(); ++k) {
        const ToolPose &a = path[k - 1];
        const ToolPose &b = path[k];
        // Leaving a cut counts one transfer and remembers the tool direction for the side test. An
        // approach before the first cut is therefore not armed and can't count as a side switch.
        if (b.motion != MotionKind::Cut && a.motion == MotionKind::Cut) {
            ++row.transfers;
            departure = a.dir;
            armed = true;
        }
        if (b.motion == MotionKind::Retract && a.motion != MotionKind::Retract)
            ++row.retracts;
        // Steps from cut to cut are left out; the step down onto a cut and the step off it both
        // count towards length and rotary travel.
        if (a.motion != MotionKind::Cut || b.motion != MotionKind::Cut) {
            row.transfer_length_mm += centreDistance(a, b);
            row.rotary_travel += std::fabs(b.angle_unwrapped - a.angle_unwrapped);
            if (b.motion == MotionKind::Cut && armed) {
                // A negative dot product means the tool comes back more than 90 degrees from where
                // it pointed on leaving: (1, 0, 0) against (-0.5, 0.87, 0) gives -0.5 and counts.
                const float d = b.dir[0] * departure[0] + b.dir[1] * departure[1] +
                                b.dir[2] * departure[2];
                if (d < 0.0f)
                    ++row.side_switches;
                armed = false;
            }
        }
    }
    return row;
}


bool poseTouches(const ToolPose &pose, const MeshCollisionGeometry &mesh, const ToolBody &tool)
{
    PlanningToolPose t;
    for (std::size_t i = 0; i < 3; ++i) {
        t.tip[i] = pose.cl[i];
        t.axis[i] = pose.dir[i];
    }
    return toolPoseCollides(mesh, tool, t, 0.0);
}

} // namespace

// The optional outer poses let a caller test the legs that join a transfer to its neighbours,
// which the transfer's own poses don't cover. The chain holds pointers, so the path must stay
// unchanged while it is walked. An empty chain gives false.
bool pathTouchesModel(const std::vector<ToolPose> &path, const MeshCollisionGeometry &mesh,
                      const PlannerParams &params, const ToolPose *before, const ToolPose *after)
{
    const ToolBody tool(params.finishing_tool);
    std::vector<const ToolPose *> chain;
    if (before)
        chain.push_back(before);
    for (const ToolPose &p : path)
        chain.push_back(&p);
    if (after)
        chain.push_back(after);
    for (std::size_t k = 0; k < chain.size(); ++k) {
        if (poseTouches(*chain[k], mesh, tool))
            return true;
        if (k == 0)
            continue;
        const ToolPose &a = *chain[k - 1];
        const ToolPose &b = *chain[k];
        const float turn = std::fabs(b.angle_unwrapped - a.angle_unwrapped);
        // Samples lie about 0.05 of travel or half a degree of turn apart, whichever needs more. A
        // move of 2 with a turn of 5 degrees asks for about 40 and 10, so about 40 are used. The
        // inner loop leaves out both ends because they are tested as chain members.
        const int n = std::max({1, boundedStepCount(centreDistance(a, b) / 0.05f),
                                boundedStepCount(turn / 0.0087266f)});
        for (int i = 1; i < n; ++i)
            if (poseTouches(interpolatePoses(a, b, float(i) / float(n), b.motion), mesh, tool))
                return true;
    }
    return false;
}

std::vector<std::vector<ToolPose>> planFinishingLayers(std::vector<SliceLayer> &slices,
                                                       const PlannerParams &params,
                                                       std::vector<LayerStats> &stats,
                                                       const SegmentIndex *model, JobContext *job,
                                                       std::ostream *log,
                                                       const MeshCollisionGeometry *mesh)
{
    const std::size_t n = slices.size();
    // Both vectors get their full size before the workers start. Each worker then writes only its
    // own index, so the results keep slice order however the work is scheduled.
    std::vector<std::vector<ToolPose>> paths(n);
    stats.resize(n);
    detail::parallelItems(
        n, job, 1,
        [&](std::size_t i) {
            const auto start = Clock::now();
            SliceLayer &slice = slices[i];
            // The free directions must be in the slice before the steps below, because the later
            // repair of cutting motions chooses tool directions from them.
            computeFreeDirections(slice, params, model);
            SliceCover cover = coverSliceWithPathSegments(slice);
            const std::vector<PathSegment> segments =
                splitPathSegments(slice, cover.segments, params);
            std::vector<ToolPose> path = connectLayerSegments(slice, segments, params);
            // Repair comes before closing, as it may turn poses or insert transfers, and the
            // closing move must start from the final ones.
            path = replaceUnsafeCuttingMotions(std::move(path), slice, params);
            path = closeLayerPath(std::move(path), slice, params);
            if (mesh && pathTouchesModel(path, *mesh, params)) {
                qCInfo(lcFourAxisRadial).nospace()
                    << "Skipping finishing layer " << slice.index
                    << ": the path would touch the part beside the slice plane.";
                // The layer is dropped rather than failing the job. The empty path is passed over
                // when the layers are appended, and its stats row still reports contours and
                // segments but no transfers.
                path.clear();
            }
            // Stamped after the path is complete, so poses added by repair and closing carry the
            // mark too. The entry feed pass looks for this path kind.
            for (ToolPose &p : path) {
                p.path_kind = PathKind::Finishing;
                p.layer = slice.index;
            }
            LayerStats row = statsOf(slice, path, cover.unmachinable, segments.size());
            row.seconds = std::chrono::duration<double>(Clock::now() - start).count();
            paths[i] = std::move(path);
            stats[i] = row;
            if (log) {
                // Workers share the stream, so the lock keeps one layer's line from mixing with
                // another's.
                const std::lock_guard<std::mutex> lock(detail::workerLinesMutex());
                *log << "Layer " << (i + 1) << "/" << n << " (slice " << slice.index
                     << ") completed in " << std::fixed << std::setprecision(3) << row.seconds
                     << " s" << std::endl;
            }
        },
        detail::AfterFailure::SkipLater);
    return paths;
}

// Entry k of the paths must belong to slice k of the result. On entry, previousSlice must name the
// slice of the last pose whenever the result already has poses; it is left on the last layer
// appended.
void appendFinishingLayers(PlannerResult &result, std::vector<std::vector<ToolPose>> layerPaths,
                           const PlannerParams &params, const SegmentRefs &modelSegments,
                           const SegmentIndex &index, float envelopeRadius,
                           std::size_t &previousSlice, bool &appended,
                           const MeshCollisionGeometry *mesh)
{
    for (std::size_t k = 0; k < layerPaths.size(); ++k) {
        std::vector<ToolPose> &layer = layerPaths[k];
        // Neither the result nor previousSlice changes here, so the next transfer starts from the
        // last layer that has poses.
        if (layer.empty())
            continue;
        if (!result.poses.empty()) {
            const ToolPose last = result.poses.back();
            const std::size_t p = previousSlice;
            const SegmentRefs atStart = obstaclesNearPose(result.slices[p], last, params);
            // The segments lie in the slice planes only: a move between two slices would see
            // nothing of the part between them, so it changes Z only out beyond the envelope.
            auto transferCandidate = [&](const ToolPose &first) {
                const SegmentRefs atEnd = obstaclesNearPose(result.slices[k], first, params);
                // Without a change in Z the move stays in one slice plane, where the general
                // transfer may be used as it is.
                if (std::fabs(first.cl[2] - last.cl[2]) <= 1e-6f)
                    return buildSafeTransfer(last, first, atStart, atEnd, modelSegments, params,
                                             &index, envelopeRadius);
                // For a change in Z the cylinder transfer is tried first, then the route along the
                // tool axes. The general transfer comes last and is kept only if its Z moves stay
                // beyond the envelope plus the clearance radius.
                ConnectionPath t = buildCylinderTransfer(last, first, atStart, atEnd,
                                                         modelSegments, params, &index,
                                                         envelopeRadius);
                if (t.found)
                    return t;
                t = transferAlongToolAxes(last, first, index, envelopeRadius, params);
                if (t.found)
                    return t;
                t = buildSafeTransfer(last, first, atStart, atEnd, modelSegments, params, &index,
                                      envelopeRadius);
                if (t.found && !changesZOffEnvelope(last, t.poses, first,
                                                    envelopeRadius + clearanceRadiusOf(params)))
                    t = ConnectionPath{};
                return t;
            };
            auto transferTo = [&](const ToolPose &first) {
                ConnectionPath t = transferCandidate(first);
                // The mesh has the final word when one is given, and the legs from the last pose
                // and onto the first are tested as well.
                if (t.found && mesh && pathTouchesModel(t.poses, *mesh, params, &last, &first))
                    t = ConnectionPath{};
                return t;
            };
            // Works on a copy, so that the reversed attempt starts from the layer as planned and
            // not from shifted angles.
            std::vector<ToolPose> forward = layer;
            continueComponentAngles(last, forward);
            ConnectionPath transfer = transferTo(forward.front());
            if (transfer.found) {
                layer = std::move(forward);
            } else {
                // The second attempt enters the layer from its other end. The angles are unwrapped
                // along the reversed order first and then brought near the last pose. If this
                // fails too, planning stops with an error.
                std::vector<ToolPose> reversed = reversePosePath(layer);
                unwrapPoseAngles(reversed);
                continueComponentAngles(last, reversed);
                transfer = transferTo(reversed.front());
                if (!transfer.found)
                    throw std::runtime_error(
                        "Unable to generate a collision-free transfer between slice " +
                        std::to_string(result.slices[p].index) + " and slice " +
                        std::to_string(result.slices[k].index));
                layer = std::move(reversed);
            }
            for (ToolPose t : transfer.poses) {
                // Transfers need the finishing mark as well, because the walk back from a cut in
                // feedFinishingEntries stops at a pose of another path kind.
                t.path_kind = PathKind::Finishing;
                result.poses.push_back(t);
            }
        }
        result.poses.insert(result.poses.end(), layer.begin(), layer.end());
        previousSlice = k;
        appended = true;
    }
}

// Turns the last stretch of each straight entry, closer to the cut than depth, from rapid into
// feed. With depth 2 and approach poses standing 10, 6 and 1 out, the poses at 10 and 6 stay, one
// is inserted at 2 with the rapid motion, and the one at 1 becomes a cut.
void feedFinishingEntries(std::vector<ToolPose> &poses, float depth)
{
    // How far the pose stands out along the cut's axis, or -1 when it is off that axis.
    const auto outAlong = [](const ToolPose &p, const ToolPose &cut) {
        const float dx = p.cl[0] - cut.cl[0], dy = p.cl[1] - cut.cl[1], dz = p.cl[2] - cut.cl[2];
        // The offset is divided into a part along the tool axis and a rest. A rest longer than
        // 1e-4, a different tool direction or a pose below the cut gives -1.
        const float t = dx * cut.dir[0] + dy * cut.dir[1] + dz * cut.dir[2];
        const float ox = dx - t * cut.dir[0], oy = dy - t * cut.dir[1], oz = dz - t * cut.dir[2];
        const float same = p.dir[0] * cut.dir[0] + p.dir[1] * cut.dir[1] + p.dir[2] * cut.dir[2];
        if (ox * ox + oy * oy + oz * oz > 1e-8f || same < 1.0f - 1e-6f || t < -1e-5f)
            return -1.0f;
        return std::max(0.0f, t);
    };
    std::vector<ToolPose> out;
    out.reserve(poses.size() + poses.size() / 16);
    // Index of the first input pose not yet written to the output. Input before it is done with,
    // and the walk back never goes past it.
    std::size_t copied = 0;
    for (std::size_t k = 1; k < poses.size(); ++k) {
        const ToolPose &cut = poses[k];
        // Looks at the untouched input, so approach poses that become cuts in the output don't
        // hide a later entry.
        if (cut.motion != MotionKind::Cut || cut.path_kind != PathKind::Finishing ||
            poses[k - 1].motion == MotionKind::Cut)
            continue;
        // Back over the way in while it comes straight down the cut's axis.
        std::size_t first = k;
        float previous = 0.0f;
        while (first > copied && poses[first - 1].motion != MotionKind::Cut &&
               poses[first - 1].path_kind == PathKind::Finishing) {
            const float t = outAlong(poses[first - 1], cut);
            // Going backwards the distance must not shrink. The -1 for a pose off the axis also
            // ends the walk here, since previous is never below zero.
            if (t < previous - 1e-5f)
                break;
            previous = t;
            --first;
        }
        // No straight approach was found. Nothing is written yet; these poses go out with the next
        // block or with the final copy.
        if (first == k)
            continue;
        out.insert(out.end(), poses.begin() + std::ptrdiff_t(copied),
                   poses.begin() + std::ptrdiff_t(first + 1));
        for (std::size_t j = first + 1; j < k; ++j) {
            const float from = outAlong(poses[j - 1], cut), to = outAlong(poses[j], cut);
            // Both comparisons are strict, so a pose exactly at depth needs no split and keeps its
            // rapid motion.
            if (from > depth && to < depth) {
                // Rapid down to depth, then on at feed.
                ToolPose split = poses[j];
                split.cl = {cut.cl[0] + depth * cut.dir[0], cut.cl[1] + depth * cut.dir[1],
                            cut.cl[2] + depth * cut.dir[2]};
                split.cc = split.cl;
                out.push_back(split);
            }
            ToolPose p = poses[j];
            if (to < depth)
                p.motion = MotionKind::Cut;
            out.push_back(p);
        }
        // The cut itself follows from here on; the move onto it is a feed already.
        copied = k;
    }
    out.insert(out.end(), poses.begin() + std::ptrdiff_t(copied), poses.end());
    poses = std::move(out);
}

namespace {

// The finishing layers as the radial driver takes them.
class PlannedFinishingLayers : public RadialFinishingLayers
{
public:
    std::vector<std::vector<ToolPose>> plan(std::vector<SliceLayer> &slices,
                                            const PlannerParams &params,
                                            std::vector<LayerStats> &stats,
                                            const SegmentIndex &index, JobContext *job,
                                            std::ostream *log,
                                            const MeshCollisionGeometry &mesh) const override
    {
        // Passes the index and the mesh by address, so the contact test on the planned layers runs
        // whenever the driver plans through this class.
        return planFinishingLayers(slices, params, stats, &index, job, log, &mesh);
    }
    void append(PlannerResult &result, std::vector<std::vector<ToolPose>> layerPaths,
                const PlannerParams &params, const SegmentRefs &modelSegments,
                const SegmentIndex &index, float envelopeRadius, std::size_t &previousSlice,
                bool &appended, const MeshCollisionGeometry &mesh) const override
    {
        appendFinishingLayers(result, std::move(layerPaths), params, modelSegments, index,
                              envelopeRadius, previousSlice, appended, &mesh);
    }
    void feedEntries(std::vector<ToolPose> &poses, float depth) const override
    {
        feedFinishingEntries(poses, depth);
    }
};

} // namespace

PlannerResult planRadialWithFinishing(const PlannerParams &params, const PlannerMesh &mesh,
                                      JobContext *job, std::ostream *log)
{
    // The form stores only the address of this object, so it has to outlive the call to
    // planRadial.
    const PlannedFinishingLayers finishing;
    RadialDriverForm form;
    form.finishing = &finishing;
    return planRadial(params, mesh, form, job, log);
}

} // namespace fouraxis::radial
