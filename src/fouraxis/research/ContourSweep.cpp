/*
 * Tests whether the tool can cut from one pose to the next without hitting the layer's contour
 * atoms, and repairs paths where it can't. The basic test samples the move between two poses;
 * wrappers choose its obstacles by contour position. Segments can be split where the test fails
 * before a path is built. A finished path is repaired in two passes: poses are first turned to
 * other accessible directions, then the moves that still fail become transfers. Angles are kept
 * unwrapped along the path, so a changed pose also shifts the poses after it.
 */
#include "internal/ContourSweep.h"

#include "../layer_planner/internal/AngleHelpers.h"
#include "../layer_planner/internal/AtomToolTests.h"
#include "internal/LayerTransfers.h"
#include "../layer_planner/internal/PoseInterpolation.h"
#include "../layer_planner/internal/SegmentPoses.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace fouraxis::layerplanner {

namespace {

constexpr float kSweepTurnStep = 0.043633234f; // 2.5 degrees
// Bounds the work for one move and keeps the sample count within int.
constexpr double kMaxSweepSamples = 1e6;

float sweepTipDistance(const ToolPose &a, const ToolPose &b)
{
    const float x = b.cl[0] - a.cl[0], y = b.cl[1] - a.cl[1], z = b.cl[2] - a.cl[2];
    return std::sqrt(x * x + y * y + z * z);
}

// Cuts marked direct_link are excluded, so the repair passes leave them as they stand.
bool isPlainCut(const ToolPose &p)
{
    return p.motion == PoseMotion::Cut && !p.direct_link;
}

} // namespace

bool contourSweepIsClear(const ToolPose &a, const ToolPose &b,
                         const std::vector<const ContourAtom *> &obstacles,
                         const SlicePlannerParams &params)
{
    if (!poseIsFinite(a) || !poseIsFinite(b))
        return false;
    // The floor keeps the divisions below finite when the spacing is zero.
    const double s = std::max(double(params.atomic_spacing_mm), 0.001);
    const double d = sweepTipDistance(a, b);
    const double turn = std::fabs(double(b.angle_unwrapped) - double(a.angle_unwrapped));
    const double reach =
        double(params.tool_length_mm) + std::max(params.tool_tip_radius_mm, params.tool_shank_radius_mm);
    // The last term bounds the travel of the tool's far end, which a small turn can swing a long
    // way. With s = 0.5, d = 1, turn = 0.1 and reach = 40 the terms are 1, 2, 3 and 10, so 10
    // steps and 11 poses are tested.
    const double need = std::max({1.0, std::ceil(d / s), std::ceil(turn / kSweepTurnStep),
                                  std::ceil((d + turn * reach) / s)});
    if (!(need <= kMaxSweepSamples))
        return false;
    const int count = int(need);
    for (int i = 0; i <= count; ++i) {
        const ToolPose p = interpolatePose(a, b, float(i) / float(count), PoseMotion::Cut, params);
        if (!poseIsFinite(p))
            return false;
        for (const ContourAtom *atom : obstacles)
            if (atomHitsToolAtLength(*atom, p, params, params.tool_length_mm))
                return false;
    }
    return true;
}

bool checkContourSweep(const ToolPose &a, const ToolPose &b, const AtomLayer &layer,
                       std::int32_t contour, std::int32_t atomA, std::int32_t atomB,
                       const SlicePlannerParams &params)
{
    return contourSweepIsClear(
        a, b, collectAtomsOutsideArcWindow(layer, contour, atomA, atomB, params), params);
}

// Finds the atoms nearest both tips and refuses the move when they lie on different contours. The
// stored angle_unwrapped of b is ignored: a copy takes the equivalent of b.angle nearest to a, so
// the test sees the short turn.
bool canCutAlongContour(const ToolPose &a, const ToolPose &b, const AtomLayer &layer,
                        const SlicePlannerParams &params)
{
    const NearestAtomHit ha = findNearestAtom(layer, a.cl), hb = findNearestAtom(layer, b.cl);
    if (ha.contour < 0 || ha.contour != hb.contour)
        return false;
    ToolPose turned = b;
    turned.angle_unwrapped = unwrapAngleNear(b.angle, a.angle_unwrapped);
    return checkContourSweep(a, turned, layer, ha.contour, ha.atom, hb.atom, params);
}

// Cuts a segment before the atom whose incoming move fails, keeping order and losing no atom. With
// five atoms and a failing move from 2 to 3, the pieces are [0, 3) and [3, 5). A piece may hold a
// single atom.
std::vector<MdsSegment> splitSegmentsBySweep(const AtomLayer &layer,
                                             const std::vector<MdsSegment> &segments,
                                             const SlicePlannerParams &params)
{
    std::vector<MdsSegment> out;
    for (const MdsSegment &segment : segments) {
        if (segment.atoms.size() < 2) {
            out.push_back(segment);
            continue;
        }
        const Path4d poses = buildSegmentPoses(layer, segment, false, params, false);
        // The loop below uses one index for poses, atoms and directions, so their counts must
        // agree.
        const std::size_t count = poses.size();
        if (count != segment.atoms.size() || segment.directions.size() != count)
            throw std::runtime_error("Unexpected MDS pose count during sweep splitting");
        const auto piece = [&](std::size_t from, std::size_t to) {
            MdsSegment p;
            p.layer = segment.layer;
            p.contour = segment.contour;
            p.atoms.assign(segment.atoms.begin() + std::ptrdiff_t(from),
                           segment.atoms.begin() + std::ptrdiff_t(to));
            p.directions.assign(segment.directions.begin() + std::ptrdiff_t(from),
                                segment.directions.begin() + std::ptrdiff_t(to));
            out.push_back(std::move(p));
        };
        std::size_t start = 0;
        for (std::size_t k = 1; k < count; ++k)
            if (!checkContourSweep(poses[k - 1], poses[k], layer, segment.contour,
                                   segment.atoms[k - 1], segment.atoms[k], params)) {
                piece(start, k);
                start = k;
            }
        piece(start, count);
    }
    return out;
}

ToolPose turnPoseKeepingContact(const ToolPose &pose, float angle, float reference,
                                const SlicePlannerParams &params)
{
    ToolPose out = pose;
    setPoseAngle(out, angle);
    out.angle_unwrapped = unwrapAngleNear(out.angle, reference);
    const ToolShape &tool = params.tool;
    if (params.isFinish() && tool.kind == tridexel::TaperedBallEnd && tool.variant == 1) {
        // The ball stands on the contact; turning about its centre keeps it there.
        const float r = float(tool.tipDiameter / 2.0);
        // The ball centre is cl + r dir, and the new tip is set back from it along the new
        // direction. With r = 1, a tip at the origin and a turn from +X to +Y, the centre stays at
        // (1, 0, 0) and the tip moves to (1, -1, 0).
        for (std::size_t k = 0; k < 3; ++k)
            out.cl[k] = pose.cl[k] + r * pose.dir[k] - r * out.dir[k];
    }
    return out;
}

// Merges the atom's intervals so that overlapping ones give a direction once, then sorts by turn
// from the reference; ties keep the lower index first. An atom without intervals gives an empty
// list.
std::vector<int> candidateDirections(const ContourAtom &atom, float reference)
{
    std::array<std::uint64_t, 2> all{};
    for (const DirectionInterval &interval : atom.accessibility) {
        all[0] |= interval.mask[0];
        all[1] |= interval.mask[1];
    }
    std::vector<int> out;
    for (int j = 0; j < kDirectionCount; ++j)
        if (directionInMask(all, j))
            out.push_back(j);
    std::stable_sort(out.begin(), out.end(), [&](int x, int y) {
        return std::fabs(wrapPi(reference - directionAngle(x))) <
               std::fabs(wrapPi(reference - directionAngle(y)));
    });
    return out;
}

// Stops at the first pose that isn't a cut; later poses keep their turns. If path[i] stands at
// 6.4, a following cut at angle 0.2 becomes about 6.483.
void reunwrapFollowingCuts(Path4d &path, std::size_t i)
{
    for (std::size_t k = i + 1; k < path.size() && path[k].motion == PoseMotion::Cut; ++k)
        path[k].angle_unwrapped = unwrapAngleNear(path[k].angle, path[k - 1].angle_unwrapped);
}

// Turns path[i] to the accessible direction nearest the previous pose's angle for which the moves
// into and out of it both pass. The path is unchanged on failure.
bool reorientPose(Path4d &path, std::size_t i, const AtomLayer &layer,
                  const SlicePlannerParams &params)
{
    if (i < 1 || i + 1 >= path.size() || path[i + 1].motion != PoseMotion::Cut)
        return false;
    const NearestAtomHit hit = findNearestAtom(layer, path[i].cl);
    if (hit.contour < 0 || hit.atom < 0)
        return false;
    const ContourAtom &atom = layer.contours[std::size_t(hit.contour)][std::size_t(hit.atom)];
    for (int j : candidateDirections(atom, path[i - 1].angle)) {
        const ToolPose turned =
            turnPoseKeepingContact(path[i], directionAngle(j), path[i - 1].angle_unwrapped, params);
        ToolPose next = path[i + 1];
        next.angle_unwrapped = unwrapAngleNear(next.angle, turned.angle_unwrapped);
        if (canCutAlongContour(path[i - 1], turned, layer, params) &&
            canCutAlongContour(turned, next, layer, params)) {
            path[i] = turned;
            reunwrapFollowingCuts(path, i);
            return true;
        }
    }
    return false;
}

// The counterpart that turns the start of the failing move, trying directions nearest path[i]
// first. The pose before it must exist, because the move into the turned pose is tested again.
bool reorientPreviousPose(Path4d &path, std::size_t i, const AtomLayer &layer,
                          const SlicePlannerParams &params)
{
    if (i < 2 || i >= path.size() || path[i - 1].motion != PoseMotion::Cut)
        return false;
    const NearestAtomHit hit = findNearestAtom(layer, path[i - 1].cl);
    if (hit.contour < 0 || hit.atom < 0)
        return false;
    const ContourAtom &atom = layer.contours[std::size_t(hit.contour)][std::size_t(hit.atom)];
    for (int j : candidateDirections(atom, path[i].angle)) {
        const ToolPose turned = turnPoseKeepingContact(path[i - 1], directionAngle(j),
                                                       path[i - 2].angle_unwrapped, params);
        ToolPose next = path[i];
        next.angle_unwrapped = unwrapAngleNear(next.angle, turned.angle_unwrapped);
        if (canCutAlongContour(path[i - 2], turned, layer, params) &&
            canCutAlongContour(turned, next, layer, params)) {
            path[i - 1] = turned;
            // The re-unwrapping starts at i + 1, so path[i] is set here.
            path[i].angle_unwrapped = next.angle_unwrapped;
            reunwrapFollowingCuts(path, i);
            return true;
        }
    }
    return false;
}

// On return, each plain cut has passed the sweep test from the pose before it or has been replaced
// by a transfer; if no transfer is found, it throws.
Path4d replaceUnsafeCutMotions(Path4d path, const AtomLayer &layer,
                               const SlicePlannerParams &params, float *skippedCut)
{
    if (path.size() < 2)
        return path;
    // Turning one pose can make a neighbouring move fail again, so attempts are capped to ensure
    // the loop ends. Moves left over go to the second pass.
    const std::size_t budget = 4 * path.size();
    std::size_t attempts = 0;
    for (std::size_t i = 1; i < path.size();) {
        if (!isPlainCut(path[i]) || canCutAlongContour(path[i - 1], path[i], layer, params)) {
            ++i;
            continue;
        }
        if (attempts >= budget)
            break;
        ++attempts;
        if (reorientPose(path, i, layer, params) || reorientPreviousPose(path, i, layer, params))
            i = std::max<std::size_t>(1, i - 1);
        else
            ++i;
    }

    const std::vector<const ContourAtom *> atoms = collectLayerAtoms(layer);
    Path4d out{path[0]};
    for (std::size_t k = 1; k < path.size(); ++k) {
        ToolPose c = path[k];
        if (isPlainCut(c) && !canCutAlongContour(out.back(), c, layer, params)) {
            c.angle_unwrapped = unwrapAngleNear(c.angle, out.back().angle_unwrapped);
            const TransferMotion m = planSafeTransfer(
                out.back(), c, collectObstacleAtoms(layer, out.back(), params),
                collectObstacleAtoms(layer, c, params), atoms, params);
            if (!m.ok)
                throw std::runtime_error(
                    "Unable to replace an unsafe continuous cutting motion in slice " +
                    std::to_string(layer.slice_index));
            // Adds the straight distance between the contact points to the caller's running total.
            // It must be measured before the transfer poses are appended, while out.back() is
            // still the last pose before the gap.
            if (skippedCut) {
                const float x = c.cc[0] - out.back().cc[0], y = c.cc[1] - out.back().cc[1],
                            z = c.cc[2] - out.back().cc[2];
                *skippedCut += std::sqrt(x * x + y * y + z * z);
            }
            out.insert(out.end(), m.poses.begin(), m.poses.end());
            c.motion = PoseMotion::Transfer;
            c.direct_link = false;
            // The cut poses after it continue the turn the transfer arrived with.
            const float shift = c.angle_unwrapped - path[k].angle_unwrapped;
            // If the tool stands at 6.3 and path[k] was stored as 0.1, c arrives at about 6.383;
            // the shift of 6.283 then takes a later 0.2 to 6.483, avoiding a full turn back.
            for (std::size_t f = k + 1; f < path.size(); ++f)
                path[f].angle_unwrapped += shift;
        }
        out.push_back(c);
    }
    return out;
}

} // namespace fouraxis::layerplanner
