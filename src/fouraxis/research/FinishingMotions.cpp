/*
 * Checks cutting moves inside one slice against the slice's segments and repairs those that would
 * hit. Before a layer is connected, path segments are split wherever the move between two
 * neighbouring poses isn't clear. After connection, the remaining unsafe moves are first treated
 * by turning a tool pose to another free direction, and where that fails they are replaced by a
 * transfer. Both stages rest on the same sampled motion test, which depends on unwrapped angles
 * that run on without jumps.
 */
#include "internal/FinishingMotions.h"

#include "internal/LayerLinks.h"
#include "internal/SegmentPoses.h"

#include "../radial/internal/PlannerTransfers.h"
#include "../radial/internal/RadialPoses.h"
#include "../radial/internal/SegmentIndex.h"
#include "../radial/internal/SliceLayers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace fouraxis::radial {

namespace {

// Both ends included; samples close enough that neither end of the capsule skips a segment.
bool isCuttingMotionClear(const ToolPose &from, const ToolPose &to, const SegmentRefs &obstacles,
                          const PlannerParams &params)
{
    const float dx = to.cl[0] - from.cl[0], dy = to.cl[1] - from.cl[1], dz = to.cl[2] - from.cl[2];
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float turn = std::fabs(to.angle_unwrapped - from.angle_unwrapped);
    // The floor keeps the divisions below finite when the spacing is zero.
    const float step = std::max(params.atomic_spacing_mm, 0.001f);
    // The third term is the arc swept by the far end of the tool. With step 0.1, a move of 0.5 and
    // a turn of 0.1 rad at capsule length 20, travel asks for 5 samples and the swing for 20.
    const int n =
        std::max({1, boundedStepCount(length / step), boundedStepCount(turn / kHalfStepDegrees),
                  boundedStepCount(capsuleLengthOf(params) * turn / step)});
    for (int i = 0; i <= n; ++i) {
        const float t = float(i) / float(n);
        ToolPose p;
        p.layer = to.layer;
        p.radial_layer = -1;
        p.motion = MotionKind::Cut;
        p.path_kind = PathKind::Finishing;
        for (std::size_t k = 0; k < 3; ++k) {
            p.cc[k] = from.cc[k] + t * (to.cc[k] - from.cc[k]);
            p.cl[k] = from.cl[k] + t * (to.cl[k] - from.cl[k]);
        }
        // Blends the unwrapped angles, so the ends must already be on neighbouring turns. From 359
        // to 361 degrees this sweeps 2, but from 359 to 1 it would sweep 358 the other way.
        p.angle_unwrapped = from.angle_unwrapped + t * (to.angle_unwrapped - from.angle_unwrapped);
        p.angle = wrapAngle(p.angle_unwrapped);
        p.dir = {std::cos(p.angle), std::sin(p.angle), 0.0f};
        for (const AtomicSegment *s : obstacles)
            if (poseHitsSegment(*s, p, params))
                return false;
    }
    return true;
}

bool isCuttingMotionClearOnContour(const ToolPose &from, const ToolPose &to,
                                   const SliceLayer &slice, std::int32_t contour, std::int32_t a,
                                   std::int32_t b, const PlannerParams &params)
{
    return isCuttingMotionClear(from, to, obstaclesOutsideContact(slice, contour, a, b, params),
                                params);
}

// Each tip is matched to its nearest segment. Without a match, or with tips on different contours,
// the move counts as unsafe, so a cut can't cross from one contour to another.
bool isCuttingMotionSafe(const ToolPose &from, const ToolPose &to, const SliceLayer &slice,
                         const PlannerParams &params)
{
    const SegmentPosition p1 = nearestAtomicSegment(slice, from.cl);
    const SegmentPosition p2 = nearestAtomicSegment(slice, to.cl);
    if (p1.contour < 0 || p1.contour != p2.contour)
        return false;
    // The end is unwrapped near the start here, on a copy, so callers may pass poses whose turn
    // counts don't match.
    ToolPose t = to;
    t.angle_unwrapped = unwrapAngleNear(to.angle, from.angle_unwrapped);
    return isCuttingMotionClearOnContour(from, t, slice, p1.contour, p1.segment, p2.segment,
                                         params);
}

// Poses with a closing link mark are exempt from the test and from the repair, even though they
// are cuts.
bool isTested(const ToolPose &pose)
{
    return pose.motion == MotionKind::Cut && pose.closing_link == 0;
}

const AtomicSegment *segmentAt(const SliceLayer &slice, const SegmentPosition &at)
{
    if (at.contour < 0 || at.segment < 0)
        return nullptr;
    return &slice.contours[std::size_t(at.contour)][std::size_t(at.segment)];
}

// Direction k points at k times 5 degrees, so k = 9 gives 45. The tip stays in place and only the
// tool turns about it.
ToolPose turnedTo(const ToolPose &pose, int k, float reference)
{
    const float a = float(k) * kFiveDegrees;
    ToolPose n = pose;
    n.dir = {std::cos(a), std::sin(a), 0.0f};
    n.angle = a;
    n.angle_unwrapped = unwrapAngleNear(a, reference);
    return n;
}

// A turned pose may land on another turn count, so the cuts after it follow one by one. It stops
// at the first pose that isn't a cut.
void reunwrapFollowingCuts(std::vector<ToolPose> &path, std::size_t i)
{
    for (std::size_t a = i + 1; a < path.size() && path[a].motion == MotionKind::Cut; ++a)
        path[a].angle_unwrapped = unwrapAngleNear(path[a].angle, path[a - 1].angle_unwrapped);
}

} // namespace

std::vector<int> freeDirectionsByDistance(const AtomicSegment &segment, float reference)
{
    // Merges the masks of the segment's runs: bit k % 64 of word k / 64, so direction 70 is bit 6
    // of word 1. A direction may be free on one run only, which is why callers still test the
    // motion.
    std::array<std::uint64_t, 2> mask{};
    for (const DirectionRun &run : segment.freeDirections) {
        mask[0] |= run.mask[0];
        mask[1] |= run.mask[1];
    }
    std::vector<int> candidates;
    for (int k = 0; k < kDirectionCount; ++k)
        if ((mask[std::size_t(k / 64)] >> (k % 64)) & 1u)
            candidates.push_back(k);
    // For a reference of 12 degrees the order starts 10, 15, 5, 20. The stable sort leaves equally
    // distant directions in index order.
    std::stable_sort(candidates.begin(), candidates.end(), [reference](int a, int b) {
        return angularDistance(float(a) * kFiveDegrees, reference) <
               angularDistance(float(b) * kFiveDegrees, reference);
    });
    return candidates;
}

bool reorientPose(std::vector<ToolPose> &path, std::size_t i, const SliceLayer &slice,
                  const PlannerParams &params)
{
    // The pose needs a neighbour on both sides and a cut after it, because a new direction changes
    // the moves on both sides.
    if (i == 0 || i + 1 >= path.size() || path[i + 1].motion != MotionKind::Cut)
        return false;
    const AtomicSegment *segment = segmentAt(slice, nearestAtomicSegment(slice, path[i].cl));
    if (!segment)
        return false;
    for (int k : freeDirectionsByDistance(*segment, path[i - 1].angle)) {
        const ToolPose n = turnedTo(path[i], k, path[i - 1].angle_unwrapped);
        ToolPose next = path[i + 1];
        next.angle_unwrapped = unwrapAngleNear(next.angle, n.angle_unwrapped);
        // Both adjoining moves must pass before anything is written, so the path is unchanged when
        // the result is false.
        if (isCuttingMotionSafe(path[i - 1], n, slice, params) &&
            isCuttingMotionSafe(n, next, slice, params)) {
            path[i] = n;
            reunwrapFollowingCuts(path, i);
            return true;
        }
    }
    return false;
}

// The counterpart that turns the pose before the unsafe move. It needs i to be at least 2, as the
// move into that earlier pose is tested as well, and it prefers directions near that of pose i.
bool reorientPreviousPose(std::vector<ToolPose> &path, std::size_t i, const SliceLayer &slice,
                          const PlannerParams &params)
{
    if (i < 2 || i >= path.size() || path[i - 1].motion != MotionKind::Cut)
        return false;
    const AtomicSegment *segment = segmentAt(slice, nearestAtomicSegment(slice, path[i - 1].cl));
    if (!segment)
        return false;
    for (int k : freeDirectionsByDistance(*segment, path[i].angle)) {
        const ToolPose n = turnedTo(path[i - 1], k, path[i - 2].angle_unwrapped);
        ToolPose next = path[i];
        next.angle_unwrapped = unwrapAngleNear(next.angle, n.angle_unwrapped);
        if (isCuttingMotionSafe(path[i - 2], n, slice, params) &&
            isCuttingMotionSafe(n, next, slice, params)) {
            path[i - 1] = n;
            path[i].angle_unwrapped = next.angle_unwrapped;
            reunwrapFollowingCuts(path, i);
            return true;
        }
    }
    return false;
}

std::vector<ToolPose> replaceUnsafeCuttingMotions(std::vector<ToolPose> path,
                                                  const SliceLayer &slice,
                                                  const PlannerParams &params)
{
    if (path.size() < 2)
        return path;
    // Turning one pose can upset a move already passed, and stepping back could then go on without
    // end. The budget limits this: 50 poses allow 200 attempts, and what is still unsafe goes to
    // the second pass.
    const std::size_t budget = 4 * path.size();
    std::size_t attempts = 0;
    for (std::size_t i = 1; i < path.size();) {
        if (isTested(path[i]) && !isCuttingMotionSafe(path[i - 1], path[i], slice, params)) {
            if (attempts >= budget)
                break;
            ++attempts;
            if (reorientPose(path, i, slice, params) ||
                reorientPreviousPose(path, i, slice, params)) {
                // Steps back one move, as the turned pose may also belong to the move before.
                // Index 1 is the lowest that has a predecessor.
                i = std::max<std::size_t>(1, i - 1);
                continue;
            }
        }
        ++i;
    }
    std::vector<ToolPose> out;
    out.reserve(path.size());
    out.push_back(path[0]);
    SegmentRefs all;
    for (std::size_t k = 1; k < path.size(); ++k) {
        ToolPose c = path[k];
        const ToolPose last = out.back();
        if (isTested(c) && !isCuttingMotionSafe(last, c, slice, params)) {
            // Collected at the first unsafe move and reused for later ones, so a path without any
            // skips the work.
            if (all.empty())
                all = allSliceSegments(slice);
            const ConnectionPath t =
                buildSafeTransfer(last, c, obstaclesNearPose(slice, last, params),
                                  obstaclesNearPose(slice, c, params), all, params, nullptr, -1.0f);
            if (!t.found)
                throw std::runtime_error(
                    "Unable to replace an unsafe continuous cutting motion in slice " +
                    std::to_string(slice.index));
            out.insert(out.end(), t.poses.begin(), t.poses.end());
            // The pose is kept, but it is now reached by the inserted transfer instead of a cut.
            c.motion = MotionKind::Transfer;
            c.closing_link = 0;
        }
        out.push_back(c);
    }
    return out;
}

std::vector<PathSegment> splitPathSegments(const SliceLayer &slice,
                                           const std::vector<PathSegment> &segments,
                                           const PlannerParams &params)
{
    std::vector<PathSegment> out;
    for (const PathSegment &segment : segments) {
        const std::size_t n = segment.segments.size();
        // A segment with fewer than two entries has no inner move to test and passes through as it
        // is.
        if (n < 2) {
            out.push_back(segment);
            continue;
        }
        const std::vector<ToolPose> poses = buildSegmentPoses(slice, segment, false, params, false);
        // The loop below uses one index for both poses and atomic segments, so the counts must
        // agree.
        if (poses.size() != n)
            throw std::runtime_error("Unexpected MDS pose count during sweep splitting");
        auto emitPiece = [&](std::size_t a, std::size_t b) {
            PathSegment piece;
            piece.slice = segment.slice;
            piece.contour = segment.contour;
            piece.segments.assign(segment.segments.begin() + std::ptrdiff_t(a),
                                  segment.segments.begin() + std::ptrdiff_t(b));
            // Runs are carried over only when there is one per atomic segment; otherwise the piece
            // is left without them.
            if (segment.runs.size() == n)
                piece.runs.assign(segment.runs.begin() + std::ptrdiff_t(a),
                                  segment.runs.begin() + std::ptrdiff_t(b));
            out.push_back(std::move(piece));
        };
        std::size_t a = 0;
        for (std::size_t i = 1; i < n; ++i)
            if (!isCuttingMotionClearOnContour(poses[i - 1], poses[i], slice, segment.contour,
                                               segment.segments[i - 1], segment.segments[i],
                                               params)) {
                // The unsafe move falls between two pieces and is no longer cut. With 5 entries
                // and an unsafe move from 1 to 2, the pieces are entries 0 to 1 and 2 to 4.
                emitPiece(a, i);
                a = i;
            }
        // The start index is at most n - 1 here, so the last piece is never empty.
        emitPiece(a, n);
    }
    return out;
}

} // namespace fouraxis::radial
