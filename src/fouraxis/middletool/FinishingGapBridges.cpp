/*
 * Replaces short non-cut stretches between two finishing cuts of one layer with cut poses sampled
 * along the straight line between them. The pose list is read once from front to back while a
 * second list is built, which takes its place at the end. Each sample starts from the heading of
 * the last placed one and turns toward the far cut's heading until the slice check accepts it.
 * Samples that find no heading are recorded in the plan. The layers and segments lists must run in
 * parallel, because a layer's position in one picks the slice from the other.
 */
#include "internal/FinishingGapBridges.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fouraxis::middletool {

namespace {

using radial::MotionKind;
using radial::PathKind;

constexpr float kBridgePi = 3.1415927f;
constexpr float kBridgeTwoPi = 6.2831855f;
constexpr float kBridgeDegree = 0.017453292f;
constexpr float kSampleSpacing = 0.02f;
constexpr float kLongestGap = 1.0f;
constexpr float kSamePlane = 0.0001f;

bool isFinishingCut(const CuttingPose &p)
{
    return p.path_kind == PathKind::Finishing && p.motion == MotionKind::Cut;
}

float planarDistance(const CuttingPose &a, const CuttingPose &b)
{
    const float dx = a.cl[0] - b.cl[0];
    const float dy = a.cl[1] - b.cl[1];
    return std::sqrt(dx * dx + dy * dy);
}

radial::Vec3f lerp(const radial::Vec3f &a, const radial::Vec3f &b, float l)
{
    return {(1 - l) * a[0] + l * b[0], (1 - l) * a[1] + l * b[1], (1 - l) * a[2] + l * b[2]};
}

// Drops a pose with the same motion as the last one kept and a cl within 1e-6 of it (1e-12
// squared). Direction is not compared.
void appendUnlessRepeated(std::vector<CuttingPose> &out, const CuttingPose &p)
{
    if (!out.empty()) {
        const CuttingPose &last = out.back();
        float d = 0;
        for (int c = 0; c < 3; ++c)
            d += (last.cl[c] - p.cl[c]) * (last.cl[c] - p.cl[c]);
        if (last.motion == p.motion && d <= 1e-12f)
            return;
    }
    out.push_back(p);
}

} // namespace

void bridgeMiddleGaps(std::vector<CuttingPose> &poses, const std::vector<std::int32_t> &layers,
                      const std::vector<SliceSegments> &segments, MiddleToolPlan &plan,
                      float radius, float reach)
{
    const std::size_t n = poses.size();
    std::vector<CuttingPose> out;
    out.reserve(n);
    std::size_t c = 0;
    while (c < n) {
        // This reference stays good because poses is not changed until the loop is over; new poses
        // go to out.
        const CuttingPose &start = poses[c];
        appendUnlessRepeated(out, start);
        if (!isFinishingCut(start)) {
            ++c;
            continue;
        }
        // Stops at the first pose that is a cut, leaves the finishing kind or changes layer; only
        // a cut on the same layer can close the gap.
        std::size_t i = c + 1;
        while (i < n && poses[i].layer == start.layer &&
               poses[i].path_kind == PathKind::Finishing && poses[i].motion != MotionKind::Cut)
            ++i;
        // i equal to c + 1 means that no link pose follows, so there is nothing to bridge. A
        // refused gap advances by one pose, and its links are then copied unchanged.
        if (i <= c + 1 || i >= n || poses[i].layer != start.layer ||
            poses[i].path_kind != PathKind::Finishing ||
            std::fabs(start.cl[2] - poses[i].cl[2]) > kSamePlane ||
            planarDistance(start, poses[i]) > kLongestGap) {
            ++c;
            continue;
        }
        const CuttingPose &finish = poses[i];
        const float gap = planarDistance(start, finish);
        // A gap of 0.05 gives ceil(2.5) = 3 samples: two inner poses at one and two thirds, with
        // the finish as the third. Gaps of up to one spacing get no inner pose.
        const auto samples = std::int32_t(std::max(1.0f, std::ceil(gap / kSampleSpacing)));
        const auto slot = std::find(layers.begin(), layers.end(), start.layer);
        if (slot == layers.end())
            throw std::runtime_error("Missing slice for middle finishing bridge");
        const SliceSegments &slice = segments[std::size_t(slot - layers.begin())];

        const float target = std::atan2(finish.dir[1], finish.dir[0]);
        float heading = std::atan2(start.dir[1], start.dir[0]);
        bool complete = true;
        for (std::int32_t j = 1; j < samples; ++j) {
            const float l = float(j) / float(samples);
            CuttingPose sample = start;
            sample.cl = lerp(start.cl, finish.cl, l);
            sample.cc = lerp(start.cc, finish.cc, l);
            // Brings the turn into -pi to pi so the tool goes the short way: from 170 to -170
            // degrees the difference of -340 becomes 20.
            float turn = target - heading;
            while (turn > kBridgePi)
                turn -= kBridgeTwoPi;
            while (turn < -kBridgePi)
                turn += kBridgeTwoPi;
            const auto steps =
                std::int32_t(std::max(1.0f, std::ceil(std::fabs(turn) / kBridgeDegree)));
            const std::array<float, 2> centre{sample.cl[0], sample.cl[1]};
            bool placed = false;
            // k = 0 tries the present heading first, so the tool turns no further than the slice
            // demands. Steps are at most one degree, and the last one reaches the target heading.
            for (std::int32_t k = 0; k <= steps; ++k) {
                const float a = float(k) * turn / float(steps) + heading;
                const std::array<float, 2> dir{std::cos(a), std::sin(a)};
                if (!checkToolPoseInSlice(centre, dir, slice, radius, reach))
                    continue;
                sample.dir = {dir[0], dir[1], 0.0f};
                sample.angle = sample.angle_unwrapped = a;
                sample.motion = MotionKind::Cut;
                sample.closing_link = 1;
                out.push_back(sample);
                ++plan.bridgeSamples;
                heading = a;
                placed = true;
                break;
            }
            if (placed)
                continue;
            // The headings of both ends are tested again at this point so that the record holds
            // what each of them hits. Later samples are still tried, from the last heading that
            // was accepted.
            BridgeSafetyRecord failure;
            failure.gapIndex = c;
            failure.layer = start.layer;
            failure.sampleIndex = j;
            failure.sampleCount = samples;
            failure.cl = sample.cl;
            failure.ae = start.cl;
            failure.bs = finish.cl;
            failure.aeDir = start.dir;
            failure.bsDir = finish.dir;
            checkToolPoseInSlice(centre, {start.dir[0], start.dir[1]}, slice, radius, reach,
                                 &failure.aeHit);
            checkToolPoseInSlice(centre, {finish.dir[0], finish.dir[1]}, slice, radius, reach,
                                 &failure.bsHit);
            plan.bridgeFailures.push_back(failure);
            complete = false;
        }
        if (complete) {
            // The finish is added as a closing cut. When the loop resumes on the same pose,
            // appendUnlessRepeated finds equal motion and cl and drops the second copy.
            CuttingPose end = finish;
            end.motion = MotionKind::Cut;
            end.closing_link = 1;
            out.push_back(end);
            ++plan.bridges;
        }
        // Resuming on the finish leaves the link poses out of the result and lets this cut open
        // the next gap.
        c = i;
    }
    poses = std::move(out);
}

} // namespace fouraxis::middletool
