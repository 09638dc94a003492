/*
 * Turns a closed contour of one slice into a run of cut poses whose tool directions lie in the
 * slice plane and point out of the loop. The winding gives the outward side, each point then takes
 * its normal or, when searching, a collision-tested direction on a five-degree grid. The finished
 * ring is rotated to a good start, closed, unwrapped and led in by a transfer pose, in that order,
 * since each step relies on the one before. An empty result means no usable ring.
 */
#include "internal/ClosedLoopOrientation.h"

#include "internal/PlannerTransfers.h"
#include "internal/RadialPoses.h"
#include "internal/RadialSurfaceField.h"
#include "internal/SegmentIndex.h"
#include "internal/SliceLayers.h"

#include <algorithm>
#include <cmath>

namespace fouraxis::radial {

namespace {


// The signed difference in (-pi, pi].
float wrapPi(float d)
{
    float w = wrapAngle(d);
    if (w > kPiF)
        w -= kTwoPi;
    return w;
}

// These are also the poses returned, not just probes; the unwrapped angle set here is provisional
// until the ring's order is known.
ToolPose poseUnderTest(const SliceLayer &slice, const Vec3f &point, float a)
{
    ToolPose p;
    p.layer = slice.index;
    p.radial_layer = -1;
    p.motion = MotionKind::Cut;
    p.path_kind = PathKind::Roughing;
    p.cc = point;
    p.cl = point;
    p.dir = {std::cos(a), std::sin(a), 0.0f};
    p.angle = wrapAngle(a);
    p.angle_unwrapped = p.angle;
    p.closing_link = 0;
    return p;
}

bool candidateClear(const SliceLayer &slice, const ToolPose &pose, const PlannerParams &params,
                    const SegmentIndex &index, bool nearContact)
{
    if (nearContact)
        return isPoseClearOfSegments(pose, obstaclesNearPose(slice, pose, params), params);
    // The box around the tool axis grows by the larger radius, so the index query covers tip and
    // shank; the exact test then decides per segment.
    const float grow = std::max(params.tool_tip_radius_mm, params.tool_shank_radius_mm);
    const float length = capsuleLengthOf(params);
    Vec3f lo, hi;
    for (std::size_t i = 0; i < 3; ++i) {
        const float e = pose.cl[i] + length * pose.dir[i];
        lo[i] = std::min(pose.cl[i], e) - grow;
        hi[i] = std::max(pose.cl[i], e) + grow;
    }
    for (const AtomicSegment *s : index.query(lo, hi))
        if (poseHitsSegment(*s, pose, params))
            return false;
    return true;
}

} // namespace

// Twice the signed area in x and y, positive when counter-clockwise: a unit square gives 2 or -2.
double loopWinding(const std::vector<Vec3f> &loop)
{
    const std::size_t n = loop.size();
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3f &a = loop[i];
        const Vec3f &b = loop[(i + 1) % n];
        sum += double(a[0]) * double(b[1]) - double(b[0]) * double(a[1]);
    }
    return sum;
}

std::vector<ToolPose> orientClosedLoop(const SliceLayer &slice, const std::vector<Vec3f> &loop,
                                       float referenceAngle, const PlannerParams &params,
                                       const SegmentIndex &index, bool nearContact, bool search)
{
    const std::size_t n = loop.size();
    if (n < 3)
        return {};
    const bool ccw = loopWinding(loop) >= 0.0;
    std::vector<ToolPose> poses;
    poses.reserve(n + 2);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3f &next = loop[(i + 1) % n];
        const Vec3f &prev = loop[(i + n - 1) % n];
        const float tx = next[0] - prev[0];
        const float ty = next[1] - prev[1];
        // A point whose neighbours coincide has no tangent and is dropped, so the ring can be
        // shorter than the loop.
        if (tx * tx + ty * ty <= 1e-12f)
            continue;
        // On a counter-clockwise loop a tangent of (1, 0) gives direction (0, -1), to its right
        // and so outward; clockwise takes the left.
        const float normal = wrapAngle(ccw ? std::atan2(-tx, ty) : std::atan2(tx, -ty));
        if (!search) {
            poses.push_back(poseUnderTest(slice, loop[i], normal));
            continue;
        }
        // The modulo brings a normal that rounds up to a full turn back to direction 0.
        const int preferred = int(roundHalfAway(normal / kFiveDegrees) % kDirectionCount);
        int best = -1;
        if (candidateClear(slice, poseUnderTest(slice, loop[i], float(preferred) * kFiveDegrees),
                           params, index, nearContact)) {
            best = preferred;
        } else {
            float bestDeviation = INFINITY;
            for (int k = 0; k < kDirectionCount; ++k) {
                const float a = float(k) * kFiveDegrees;
                if (!candidateClear(slice, poseUnderTest(slice, loop[i], a), params, index,
                                    nearContact))
                    continue;
                const float deviation = std::fabs(wrapPi(normal - a));
                // Strict comparison keeps the lower index on a tie.
                if (deviation < bestDeviation) {
                    bestDeviation = deviation;
                    best = k;
                }
            }
        }
        // One point without a clear direction gives up the whole loop.
        if (best < 0)
            return {};
        poses.push_back(poseUnderTest(slice, loop[i], float(best) * kFiveDegrees));
    }
    if (poses.size() < 3)
        return {};

    const float ref = wrapAngle(referenceAngle);
    std::size_t start = 0;
    float bestScore = -INFINITY;
    for (std::size_t i = 0; i < poses.size(); ++i) {
        const ToolPose &p = poses[i];
        const float rho2 = p.cl[0] * p.cl[0] + p.cl[1] * p.cl[1];
        const float alignment =
            rho2 > 1e-12f ? (p.cl[0] * p.dir[0] + p.cl[1] * p.dir[1]) / std::sqrt(rho2) : -1.0f;
        // Radial alignment dominates: 1.0 with 1.5 rad off the reference scores 8.5, beating 0.8
        // with none at 8.0.
        const float score = 10.0f * alignment - std::fabs(wrapPi(ref - p.angle));
        if (score > bestScore) {
            bestScore = score;
            start = i;
        }
    }
    std::rotate(poses.begin(), poses.begin() + std::ptrdiff_t(start), poses.end());
    poses.push_back(poses.front());
    poses[0].angle_unwrapped = unwrapAngleNear(poses[0].angle, referenceAngle);
    // Steps take the short way, so 355 to 5 degrees adds 10; the closing pose may end whole turns
    // from the first.
    for (std::size_t j = 1; j < poses.size(); ++j)
        poses[j].angle_unwrapped =
            poses[j - 1].angle_unwrapped + wrapPi(poses[j].angle - poses[j - 1].angle);
    ToolPose approach = poses.front();
    approach.motion = MotionKind::Transfer;
    poses.insert(poses.begin(), approach);
    return poses;
}

} // namespace fouraxis::radial
