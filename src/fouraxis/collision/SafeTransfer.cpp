/*
 * Plans a short move of the tool between two poses close to the part without touching it.
 * planSafeTransfer samples the motion, bulging it away from the part by growing lifts until the
 * samples are clear, then thin drops the poses that interpolation can restore.
 * validateTransferPath checks what is left once more, as rounded machine poses and the middles
 * between them. The first lift that passes is returned; if none does, the result is an empty
 * TransferPath.
 */
#include "internal/SafeTransfer.h"

#include "internal/SweepChecks.h"
#include "internal/ToolPoseQuery.h"
#include "internal/Numbers.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace fouraxis {

using detail::kPi;

namespace {

constexpr double kClearance = 0.0002;
// Ascending, so the first lift that works is also the smallest of these.
constexpr double kLifts[] = {0,   0.002, 0.005, 0.01, 0.02, 0.04, 0.08,
                             0.1, 0.15,  0.2,   0.3,  0.4,  0.5};

double axisAngle(const PlanningToolPose &p)
{
    return std::atan2(p.axis[1], p.axis[0]);
}

bool roundedClear(const MeshCollisionGeometry &g, const ToolBody &tool, const MachinePose &m)
{
    return !toolPoseCollides(g, tool, planningToolPoseFromMachine(m), kClearance,
                             kContactTolerance);
}

// The middle of a written linear move between two rounded poses.
MachinePose average(const MachinePose &a, const MachinePose &b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2, (a.a + b.a) / 2};
}

// The axis always lies in the XY plane; theta is measured from X, as axisAngle reads it back.
PlanningToolPose withAxisAngle(const double tip[3], double theta)
{
    PlanningToolPose p;
    std::copy(tip, tip + 3, p.tip);
    p.axis[0] = std::cos(theta);
    p.axis[1] = std::sin(theta);
    p.axis[2] = 0;
    return p;
}

double distance(const double a[3], const double b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// Keeps the samples that hold every other within 0.0005 mm of the interpolated motion and
// whose interpolated poses stay clear.
std::vector<PlanningToolPose> thin(const MeshCollisionGeometry &g, const ToolBody &tool,
                                   const std::vector<PlanningToolPose> &samples)
{
    // Needs at least one sample; planSafeTransfer passes three or more.
    const std::size_t n = samples.size() - 1;
    std::vector<bool> kept(samples.size(), false);
    kept[0] = kept[n] = true;
    // Index ranges still to be judged. A range that fails is split at a sample strictly inside it,
    // so the pieces shrink until their ends are neighbours and the loop ends.
    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, n}};
    while (!stack.empty()) {
        const auto [i0, i1] = stack.back();
        stack.pop_back();
        if (i1 <= i0 + 1)
            continue;
        double worst = -1;
        std::size_t split = i0 + 1;
        std::vector<PlanningToolPose> between;
        between.reserve(i1 - i0 - 1);
        for (std::size_t k = i0 + 1; k < i1; ++k) {
            PlanningToolPose p = samples[k];
            // Rebuilds the tip at this sample from the range's ends alone, using the sample's own
            // axis, to see what leaving it out would change.
            interpolateToolTip(tool, samples[i0].tip, samples[i0].axis, samples[i1].tip,
                               samples[i1].axis, samples[k].axis, double(k - i0) / double(i1 - i0),
                               p.tip);
            const double h = distance(p.tip, samples[k].tip);
            if (h > worst) {
                worst = h;
                split = k;
            }
            between.push_back(p);
        }
        bool thinEnough = worst <= 0.0005;
        if (thinEnough) {
            for (std::size_t k = i0 + 1; k < i1; ++k) {
                // Being close to the samples is not enough, as the small shift may use up the
                // clearance. The first colliding sample then becomes the split, in place of the
                // farthest one.
                if (toolPoseCollides(g, tool, between[k - i0 - 1], kClearance, kContactTolerance)) {
                    split = k;
                    thinEnough = false;
                    break;
                }
            }
        }
        if (thinEnough)
            continue;
        kept[split] = true;
        stack.emplace_back(i0, split);
        stack.emplace_back(split, i1);
    }
    std::vector<PlanningToolPose> out;
    for (std::size_t i = 0; i <= n; ++i) {
        if (kept[i])
            out.push_back(samples[i]);
    }
    return out;
}

} // namespace

void planarLiftDirection(const double d[3], const double fallback[3], double out[3])
{
    const double l = std::hypot(d[0], d[1]);
    // The Z part is dropped: (3, 4, 7) gives (0.6, 0.8, 0). A direction with almost no XY part
    // cannot be scaled, so the fallback is used, which must not be zero.
    if (l > 1e-10) {
        out[0] = d[0] / l;
        out[1] = d[1] / l;
        out[2] = 0;
        return;
    }
    const double f = std::sqrt(fallback[0] * fallback[0] + fallback[1] * fallback[1] +
                               fallback[2] * fallback[2]);
    for (int i = 0; i < 3; ++i)
        out[i] = fallback[i] / f;
}

bool validateTransferPath(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                          const std::vector<PlanningToolPose> &poses)
{
    for (std::size_t j = 1; j < poses.size(); ++j) {
        const PlanningToolPose &q0 = poses[j - 1];
        const PlanningToolPose &q1 = poses[j];
        const double theta = axisAngle(q0);
        const double turn = std::remainder(axisAngle(q1) - theta, 2 * kPi);
        const double rho =
            std::max(std::hypot(q0.tip[0], q0.tip[1]), std::hypot(q1.tip[0], q1.tip[1]));
        const double c = std::hypot(q1.tip[0] - q0.tip[0], q1.tip[1] - q0.tip[1]);
        const double dt = std::fabs(turn);
        // At most 2 degrees a step, and finer for tips far from the axis or long moves. With a
        // turn of 0.2, rho 50 and c 1, the angle asks for 6 steps and the root of 2.4 / 0.04 for
        // 8, so k is 8.
        const auto k =
            static_cast<int>(std::max({1.0, std::ceil(dt / (kPi / 90)),
                                       std::ceil(std::sqrt((rho * dt * dt + 2 * c * dt) / 0.04))}));
        // The path's first pose is not tested here; planSafeTransfer tests it beforehand unless
        // trustedEndpoints is set.
        MachinePose previous = roundedMachinePoseFromPlanning(q0.tip, theta);
        for (int l = 1; l <= k; ++l) {
            const double s = double(l) / double(k);
            const double angle = theta + s * turn;
            const double axis[3] = {std::cos(angle), std::sin(angle), 0};
            double tip[3];
            interpolateToolTip(tool, q0.tip, q0.axis, q1.tip, q1.axis, axis, s, tip);
            const MachinePose current = roundedMachinePoseFromPlanning(tip, angle);
            MachinePose mid = average(previous, current);
            // Brings the angle back to -180 to 180 degrees: 190 becomes -170.
            mid.a = std::remainder(mid.a, 360.0);
            if (!roundedClear(geometry, tool, current) || !roundedClear(geometry, tool, mid))
                return false;
            previous = current;
        }
    }
    return true;
}

// a and b are read as the wished lift directions at the two ends and overwritten with the unit
// directions used. The returns before that point leave them unchanged.
TransferPath planSafeTransfer(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                              const PlanningToolPose &p0, const PlanningToolPose &p1, double a[3],
                              double b[3], double maxLift, double maxDistance,
                              bool trustedEndpoints)
{
    const double d = distance(p0.tip, p1.tip);
    const double theta0 = axisAngle(p0);
    const double turn = std::remainder(axisAngle(p1) - theta0, 2 * kPi);
    // Refuses moves longer than maxDistance, turns over 120 degrees and a negative maxLift.
    if (maxDistance < d || std::fabs(turn) > 2.0943951023931953 || maxLift < 0)
        return {};
    if (!trustedEndpoints && (toolPoseCollides(geometry, tool, p0, kClearance, kContactTolerance) ||
                              toolPoseCollides(geometry, tool, p1, kClearance, kContactTolerance)))
        return {};
    const bool turns = std::fabs(turn) >= 1e-12;
    // Without a turn a single sweep settles the straight move, and no sampling is needed.
    if (!turns && checkPlanningPoseSweep(geometry, tool, p0, p1, false, 1))
        return {{p0, p1}, 0};
    double na[3], nb[3];
    planarLiftDirection(a, p0.axis, na);
    planarLiftDirection(b, p1.axis, nb);
    std::copy(na, na + 3, a);
    std::copy(nb, nb + 3, b);
    // One step per 0.1 of distance or per degree, whichever gives more, kept within 2 to 128: a
    // distance of 2.55 with a turn of 40.5 degrees gives 41.
    const auto n = static_cast<int>(std::min(
        128.0, std::max({2.0, std::ceil(d / 0.1), std::ceil(std::fabs(turn) / (kPi / 180))})));
    for (double lift : kLifts) {
        // Lift 0 without a turn is the straight move that has just failed above, so it is not
        // tried again.
        if (lift > maxLift + 1e-12 || (lift == 0 && !turns))
            continue;
        std::vector<PlanningToolPose> samples;
        samples.reserve(static_cast<std::size_t>(n) + 1);
        MachinePose previous{};
        bool clear = true;
        for (int i = 0; i <= n && clear; ++i) {
            const double s = double(i) / double(n);
            const double theta = theta0 + s * turn;
            const double axis[3] = {std::cos(theta), std::sin(theta), 0};
            double base[3];
            interpolateToolTip(tool, p0.tip, p0.axis, p1.tip, p1.axis, axis, s, base);
            double lx = (1 - s) * a[0] + s * b[0];
            double ly = (1 - s) * a[1] + s * b[1];
            const double ll = std::hypot(lx, ly);
            // Opposite directions cancel halfway, as (1, 0) and (-1, 0) do at s = 0.5; the tool
            // axis then gives the direction and avoids a division by zero.
            if (ll < 1e-10) {
                lx = axis[0];
                ly = axis[1];
            } else {
                lx /= ll;
                ly /= ll;
            }
            // A parabola that is 0 at both ends, so these stay in place, and the full lift
            // halfway: at s = 0.25 a lift of 0.04 gives 0.03.
            const double bump = 4 * s * (1 - s) * lift;
            const double tip[3] = {base[0] + bump * lx, base[1] + bump * ly, base[2]};
            const MachinePose rounded = roundedMachinePoseFromPlanning(tip, theta);
            const bool end = i == 0 || i == n;
            if (!(trustedEndpoints && end) && !roundedClear(geometry, tool, rounded))
                clear = false;
            // Tests the middle of the step too, because the machine moves in a line between
            // rounded poses and could touch the part between two clear ones.
            if (clear && i > 0 && !roundedClear(geometry, tool, average(previous, rounded)))
                clear = false;
            previous = rounded;
            samples.push_back(withAxisAngle(tip, theta));
        }
        if (!clear)
            continue;
        // Unlifted samples are plain interpolation between the ends, so the two end poses describe
        // them fully.
        std::vector<PlanningToolPose> candidate =
            lift == 0 ? std::vector<PlanningToolPose>{p0, p1} : thin(geometry, tool, samples);
        // Checked again because thinning changed the motion between the kept poses. A failure goes
        // on to the next lift.
        if (validateTransferPath(geometry, tool, candidate))
            return {std::move(candidate), lift};
    }
    return {};
}

} // namespace fouraxis
