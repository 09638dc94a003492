/*
 * Turns a run of contour atoms into cutting poses, picking for each atom one of the free tool
 * directions on a five degree grid. Directions are first chosen for the whole segment so that they
 * change little from atom to atom, then smoothed, and at last snapped back to a free grid
 * direction that points out of the surface. Poses are built with wrapped angles, and the unwrapped
 * ones are filled in at the end, once the order of the poses is final.
 */
#include "internal/SegmentPoses.h"

#include "../radial/internal/RadialPoses.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace fouraxis::radial {

namespace {

// Goes the short way round: 350 and 10 degrees differ by 340 after wrapping, which becomes -20 and
// so gives 20.
float circularDistance(float a, float b)
{
    float d = wrapAngle(a - b);
    if (d > kPiF)
        d -= kTwoPi;
    return std::fabs(d);
}

// The mask is split into 64-bit words, so direction 70 is bit 6 of word 1. The caller must keep k
// within the grid.
bool isFree(const DirectionRun &run, int k)
{
    return (run.mask[std::size_t(k / 64)] >> (k % 64)) & 1u;
}

// The limit lies about 1e-5 below a full turn, so a span that lost a little to rounding still
// counts as a circle.
bool fullCircle(const DirectionRun &run)
{
    return run.span >= 6.2831755f;
}

// Returns -1 when no direction is both free and accepted by the extra test. Of two equally near
// directions the lower index wins.
int nearestFree(const DirectionRun &run, float target, bool (*extra)(int, const void *),
                const void *context)
{
    int best = -1;
    float bestDistance = INFINITY;
    for (int k = 0; k < kDirectionCount; ++k) {
        if (!isFree(run, k) || (extra && !extra(k, context)))
            continue;
        const float d = circularDistance(float(k) * kFiveDegrees, target);
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

} // namespace

// Adds the three unit vectors, so 350, 0 and 10 degrees average to 0 and not to 120. When they
// cancel out, as 0, 120 and 240 do, the sum has no direction and the middle angle is kept.
float meanAngleOfThree(float a, float b, float c)
{
    const float s = std::sin(a) + std::sin(b) + std::sin(c);
    const float co = std::cos(a) + std::cos(b) + std::cos(c);
    if (s * s + co * co < 1e-12f)
        return b;
    return wrapAngle(std::atan2(s, co));
}

// With preferred angles the path is treated as closed, and each atom starts from the free
// direction nearest its own preference; the list must be as long as runs. Without them the path is
// open, and dynamic programming finds the sequence with the least sum of squared turns. The result
// may lie off the grid after smoothing, so callers must snap it again.
std::vector<float> chooseSegmentDirections(const std::vector<DirectionRun> &runs, int iterations,
                                           const std::vector<float> *preferred)
{
    const std::size_t n = runs.size();
    std::vector<float> angles(n, 0.0f);
    const bool cyclic = preferred != nullptr;
    if (cyclic) {
        for (std::size_t i = 0; i < n; ++i) {
            const int k = nearestFree(runs[i], (*preferred)[i], nullptr, nullptr);
            angles[i] = k < 0 ? 0.0f : float(k) * kFiveDegrees;
        }
    } else if (n > 0) {
        constexpr float inf = std::numeric_limits<float>::infinity();
        std::vector<std::array<float, 72>> cost(n);
        std::vector<std::array<int, 72>> from(n);
        for (std::size_t j = 0; j < n; ++j) {
            cost[j].fill(inf);
            from[j].fill(-1);
        }
        // A weak pull towards the middle of the first run settles ties between equally smooth
        // sequences; the factor 0.001 keeps it small beside the cost of turning.
        const float target =
            fullCircle(runs[0]) ? 0.0f : wrapAngle(runs[0].startAngle + runs[0].span / 2.0f);
        for (int k = 0; k < kDirectionCount; ++k)
            if (isFree(runs[0], k)) {
                const float d = circularDistance(float(k) * kFiveDegrees, target);
                cost[0][std::size_t(k)] = 0.001f * d * d;
            }
        for (std::size_t j = 1; j < n; ++j)
            for (int l = 0; l < kDirectionCount; ++l) {
                if (!isFree(runs[j], l))
                    continue;
                for (int m = 0; m < kDirectionCount; ++m) {
                    const float prev = cost[j - 1][std::size_t(m)];
                    if (!std::isfinite(prev))
                        continue;
                    const float d = circularDistance(float(l) * kFiveDegrees, float(m) * kFiveDegrees);
                    // Squaring spreads a turn out: 20 degrees in one step costs 400, while two
                    // steps of 10 cost 200.
                    const float c = prev + d * d;
                    if (c < cost[j][std::size_t(l)]) {
                        cost[j][std::size_t(l)] = c;
                        from[j][std::size_t(l)] = m;
                    }
                }
            }
        int k = 0;
        for (int l = 1; l < kDirectionCount; ++l)
            if (cost[n - 1][std::size_t(l)] < cost[n - 1][std::size_t(k)])
                k = l;
        // Walks the predecessors back from the cheapest end. If some run has no free direction,
        // every cost from there on is infinite, the predecessor is -1 and all angles fall back to
        // 0.
        for (std::size_t j = n; j-- > 0;) {
            angles[j] = float(std::max(k, 0)) * kFiveDegrees;
            if (j > 0)
                k = k >= 0 ? from[j][std::size_t(k)] : -1;
        }
    }
    if (n >= 3) {
        for (int pass = 0; pass < iterations; ++pass) {
            std::vector<float> next = angles;
            float moved = 0.0f;
            // An open path keeps both ends fixed, while a closed one lets the first and last atoms
            // average across the seam.
            const std::size_t first = cyclic ? 0 : 1;
            const std::size_t last = cyclic ? n : n - 1;
            for (std::size_t i = first; i < last; ++i) {
                // Reads only the angles of the previous pass and writes to next, so the result
                // does not depend on the order of the atoms.
                const float candidate = meanAngleOfThree(angles[(i + n - 1) % n], angles[i],
                                                         angles[(i + 1) % n]);
                const DirectionRun &run = runs[i];
                // A mean outside the atom's angular interval is dropped and the old angle stays.
                // Only the interval is tested here, not the mask.
                if (fullCircle(run) || wrapAngle(candidate - run.startAngle) <= run.span + 1e-5f)
                    next[i] = candidate;
                moved += circularDistance(next[i], angles[i]);
            }
            angles = std::move(next);
            // Stops early once all atoms together moved by less than one degree.
            if (moved * kDegreesPerRadian < 1.0f)
                break;
        }
    }
    return angles;
}

// Each step takes the short way from the pose before, so 350 followed by 10 becomes 370. A
// reference puts the first pose on the turn nearest to it, and the rest follow.
void unwrapPoseAngles(std::vector<ToolPose> &poses, std::optional<float> reference)
{
    if (poses.empty())
        return;
    poses[0].angle_unwrapped =
        reference ? unwrapAngleNear(poses[0].angle, *reference) : poses[0].angle;
    for (std::size_t i = 1; i < poses.size(); ++i) {
        float d = wrapAngle(poses[i].angle - poses[i - 1].angle);
        if (d > kPiF)
            d -= kTwoPi;
        poses[i].angle_unwrapped = poses[i - 1].angle_unwrapped + d;
    }
}

std::vector<ToolPose> reversePosePath(const std::vector<ToolPose> &poses)
{
    const std::size_t n = poses.size();
    std::vector<ToolPose> out(poses.rbegin(), poses.rend());
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 0) {
            out[0].motion = MotionKind::Transfer;
            out[0].closing_link = 0;
        } else {
            // A label describes the move that arrives at its pose, so reversing shifts labels by
            // one. With four poses, out[1] is the old pose 2, now reached over the move that led
            // into pose 3, and takes its label from there.
            out[i].motion = poses[n - i].motion;
            out[i].closing_link = poses[n - i].closing_link;
        }
    }
    unwrapPoseAngles(out);
    return out;
}

std::vector<ToolPose> buildSegmentPoses(const SliceLayer &slice, const PathSegment &segment,
                                        bool reversed, const PlannerParams &params,
                                        bool returnToStart)
{
    // Atoms and runs are matched by index, so both are copied and reversed together.
    std::vector<std::int32_t> indices = segment.segments;
    std::vector<DirectionRun> runs = segment.runs;
    if (reversed) {
        std::reverse(indices.begin(), indices.end());
        std::reverse(runs.begin(), runs.end());
    }
    const auto &contour = slice.contours.at(std::size_t(segment.contour));
    // A segment with as many atoms as its contour is taken as the closed loop, which switches to
    // the cyclic choice guided by the surface normals.
    const bool whole = indices.size() == contour.size();
    std::vector<float> preferred;
    if (whole)
        for (std::int32_t k : indices) {
            const AtomicSegment &a = contour.at(std::size_t(k));
            preferred.push_back(wrapAngle(std::atan2(a.normal[1], a.normal[0])));
        }
    const std::vector<float> angles = chooseSegmentDirections(
        runs, params.direction_smoothing_iterations, whole ? &preferred : nullptr);

    std::vector<ToolPose> poses;
    poses.reserve(indices.size() * 2);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const AtomicSegment &a = contour.at(std::size_t(indices[i]));
        auto outward = [](int k, const void *context) {
            const auto *s = static_cast<const AtomicSegment *>(context);
            const float t = float(k) * kFiveDegrees;
            return std::cos(t) * s->normal[0] + std::sin(t) * s->normal[1] > 1e-4f;
        };
        // Snaps the smoothed angle to a free direction with a positive component along the normal;
        // a tangent one does not pass. If none is left the segment fails.
        const int k = nearestFree(runs[i], angles[i], outward, &a);
        if (k < 0)
            throw std::runtime_error("Cutting direction points into the model");
        const float theta = float(k) * kFiveDegrees;
        ToolPose p;
        p.layer = slice.index;
        p.radial_layer = -1;
        p.motion = MotionKind::Cut;
        p.path_kind = PathKind::Finishing;
        p.cc = a.surfacePoint;
        p.cl = a.centerPoint;
        p.dir = {std::cos(theta), std::sin(theta), 0.0f};
        p.angle = wrapAngle(theta);
        p.closing_link = 0;
        poses.push_back(p);
    }
    if (returnToStart && whole && !poses.empty()) {
        const DirectionRun &f = runs.front();
        const DirectionRun &l = runs.back();
        // The loop is closed by repeating the first pose only if both end runs share a free
        // direction and the end angles are within about 10 degrees. Otherwise the path is
        // retraced: after poses 0 1 2 3 come 2 1 0.
        const bool shared = (f.mask[0] & l.mask[0]) != 0 || (f.mask[1] & l.mask[1]) != 0;
        if (shared && circularDistance(poses.front().angle, poses.back().angle) <= 0.17453294f) {
            poses.push_back(poses.front());
        } else if (poses.size() >= 2) {
            for (std::size_t i = poses.size() - 1; i-- > 0;)
                poses.push_back(poses[i]);
        }
    }
    // Has to follow the closing step: a repeated first pose may need an unwrapped angle a full
    // turn away from the original.
    unwrapPoseAngles(poses);
    return poses;
}

} // namespace fouraxis::radial
