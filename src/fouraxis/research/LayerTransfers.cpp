#include "internal/LayerTransfers.h"

#include "../layer_planner/internal/AngleHelpers.h"
#include "../layer_planner/internal/PoseInterpolation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fouraxis::layerplanner {

namespace {

constexpr float kFiveDegrees = 0.08726647f;
constexpr float kTwoPiF = 6.2831855f;
constexpr int kLeavingTurns = 18; // a quarter turn in steps of five degrees

ToolPose liftedPose(const ToolPose &x, float h)
{
    ToolPose out = x;
    out.motion = PoseMotion::Retract;
    for (std::size_t i = 0; i < 3; ++i)
        out.cl[i] = x.cl[i] + h * x.dir[i];
    out.cc = out.cl;
    return out;
}

float tipDistance(const ToolPose &a, const ToolPose &b)
{
    const float x = b.cl[0] - a.cl[0], y = b.cl[1] - a.cl[1], z = b.cl[2] - a.cl[2];
    return std::sqrt(x * x + y * y + z * z);
}

float positiveAngle(float a)
{
    float r = std::fmod(a, kTwoPiF);
    if (r < 0.0f)
        r += kTwoPiF;
    return r >= kTwoPiF ? 0.0f : r;
}

struct Leg
{
    const ToolPose *from;
    const ToolPose *to;
    PoseMotion motion;
    bool includeEnd;
};

// The legs' interpolated poses, or false when one is too long to emit: the caller reports no
// motion rather than an error.
bool emitLegs(Path4d &poses, const std::vector<Leg> &legs, const SlicePlannerParams &params)
{
    try {
        for (const Leg &leg : legs)
            appendInterpolatedPoses(poses, *leg.from, *leg.to, leg.motion, params, leg.includeEnd);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

float transferCheckStep(const SlicePlannerParams &params)
{
    return std::max(0.5f * std::min(params.tool_tip_radius_mm, params.tool_shank_radius_mm),
                    0.005f);
}

// From a lifted pose out to the safe cylinder, the poses after l up to the cylinder: straight
// out radially, turning on the way; else along the tool's own axis until the whole tool
// stands beyond clearRadius, turned about its tip there to point outward, and radially out.
// A pose off the axis whose tool points far from its radial direction turns through the part
// on the straight way out. Beyond clearRadius with the tool pointing away from the axis the
// turn stays outside, as the tool points away all through it. Empty when neither is clear.
Path4d legsToCylinder(const ToolPose &l, float radius, float clearRadius,
                      const std::vector<const ContourAtom *> &atoms,
                      const SlicePlannerParams &params, float step)
{
    const ToolPose s = radialRetractPose(radius, l);
    if (isStraightMoveClear(l, s, atoms, params, step))
        return {s};
    const float cx = l.cl[0], cy = l.cl[1];
    const float along = cx * l.dir[0] + cy * l.dir[1];
    const float disc = along * along - (cx * cx + cy * cy) + clearRadius * clearRadius;
    const float t = std::max(0.0f, -along + std::sqrt(std::max(disc, 0.0f)));
    Path4d out;
    const ToolPose *from = &l;
    if (t > 1e-4f) {
        out.push_back(liftedPose(l, t));
        if (!isStraightMoveClear(l, out.back(), atoms, params, step))
            return {};
        from = &out.back();
    }
    ToolPose turned = *from;
    turned.angle = wrapAngle(std::atan2(turned.cl[1], turned.cl[0]));
    turned.angle_unwrapped = unwrapAngleNear(turned.angle, l.angle_unwrapped);
    turned.dir = directionFromAngle(turned.angle);
    if (!isStraightMoveClear(*from, turned, atoms, params, step))
        return {};
    const ToolPose outside = radialRetractPose(radius, turned);
    if (!isStraightMoveClear(turned, outside, atoms, params, step))
        return {};
    out.push_back(turned);
    out.push_back(outside);
    return out;
}

// The pose itself when its lift by h along its own axis is clear and accept takes it (accept
// sees the pose and its lifted pose); only when that lift is blocked, the pose turned about its
// tip by the smallest multiple of five degrees either way, up to a quarter turn, whose lift is
// clear and which accept takes. A path's end may stand with its shank's far end just short of
// material the accessibility length did not reach, so the plain lift runs into it where a
// slight turn away leaves freely. The turn keeps the tip where it is and is tested against the
// same atoms as the lift. Ends whose lift is clear are not turned: the ways on from a turned
// lift cost a search most failing transfers would pay for nothing.
template <typename Accept>
std::optional<ToolPose> leavingPose(const ToolPose &x, float h,
                                    const std::vector<const ContourAtom *> &atoms,
                                    const SlicePlannerParams &params, float step, Accept &&accept)
{
    for (int k = 0; k <= kLeavingTurns; ++k)
        for (int side : {1, -1}) {
            if (k == 0 && side < 0)
                continue;
            ToolPose turned = x;
            if (k > 0) {
                turned.motion = PoseMotion::Retract;
                turned.angle_unwrapped = x.angle_unwrapped + float(side * k) * kFiveDegrees;
                setPoseAngle(turned, wrapAngle(turned.angle_unwrapped));
            }
            const ToolPose lifted = liftedPose(turned, h);
            if (!isStraightMoveClear(turned, lifted, atoms, params, step))
                continue;
            if (k == 0)
                return accept(turned, lifted) ? std::optional<ToolPose>(turned) : std::nullopt;
            if (isStraightMoveClear(x, turned, atoms, params, step) && accept(turned, lifted))
                return turned;
        }
    return std::nullopt;
}

bool anyWay(const ToolPose &, const ToolPose &)
{
    return true;
}

bool turnedAway(const ToolPose &from, const ToolPose &turned)
{
    return turned.angle_unwrapped != from.angle_unwrapped;
}

} // namespace

TransferMotion planSafeTransfer(const ToolPose &p, const ToolPose &q,
                                const std::vector<const ContourAtom *> &startAtoms,
                                const std::vector<const ContourAtom *> &endAtoms,
                                const std::vector<const ContourAtom *> &sharedAtoms,
                                const SlicePlannerParams &params)
{
    TransferMotion motion;
    motion.kind = TransferKind::Retract;
    const float retract = params.retract_distance_mm;
    if (!poseIsFinite(p) || !poseIsFinite(q) || !std::isfinite(retract) || !(retract > 0.0f))
        return motion;
    const float step = transferCheckStep(params);
    // The legs from p through the turned poses the tool leaves p and reaches q by (each only
    // when it differs from its end), the middle legs between, and the plunge into q.
    const auto emitVia = [&](const ToolPose &from, const ToolPose &to,
                             const std::vector<Leg> &middle) {
        std::vector<Leg> legs;
        if (turnedAway(p, from))
            legs.push_back({&p, &from, PoseMotion::Retract, true});
        legs.insert(legs.end(), middle.begin(), middle.end());
        if (turnedAway(q, to)) {
            legs.push_back({legs.back().to, &to, PoseMotion::Transfer, true});
            legs.push_back({&to, &q, PoseMotion::Transfer, false});
        } else {
            legs.push_back({legs.back().to, &q, PoseMotion::Transfer, false});
        }
        if (!emitLegs(motion.poses, legs, params))
            return false;
        motion.length_mm = transferPathLength(p, q, motion.poses);
        motion.ok = true;
        return true;
    };

    // Phase 1: lift, shift, plunge; from the ends as they stand, then turned where their own
    // lift is blocked.
    const auto liftAndShift = [&](const ToolPose &from, const ToolPose &to) {
        for (float h = retract; h <= 3.0f * retract + 1e-5f;
             h += std::max(0.25f * retract, 5.0f)) {
            const ToolPose l1 = liftedPose(from, h), l2 = liftedPose(to, h);
            if (!isStraightMoveClear(from, l1, startAtoms, params, step) ||
                !isStraightMoveClear(l1, l2, sharedAtoms, params, step) ||
                !isStraightMoveClear(l2, to, endAtoms, params, step))
                continue;
            return emitVia(from, to,
                           {{&from, &l1, PoseMotion::Retract, true},
                            {&l1, &l2, PoseMotion::Retract, true}})
                       ? 1
                       : -1;
        }
        return 0;
    };
    if (const int done = liftAndShift(p, q))
        return done > 0 ? motion : TransferMotion{};
    // An end no turn lets the tool lift from has no way round the cylinder either, which
    // leaves by the same lifts.
    const std::optional<ToolPose> pLeave =
        leavingPose(p, retract, startAtoms, params, step, anyWay);
    if (!pLeave)
        return motion;
    const std::optional<ToolPose> qLeave = leavingPose(q, retract, endAtoms, params, step, anyWay);
    if (!qLeave)
        return motion;
    if (turnedAway(p, *pLeave) || turnedAway(q, *qLeave))
        if (const int done = liftAndShift(*pLeave, *qLeave))
            return done > 0 ? motion : TransferMotion{};

    // Phase 2: round the safe cylinder, beyond every shared atom by the tool's whole length.
    float reach = 0.0f;
    for (const ContourAtom *atom : sharedAtoms)
        reach = std::max(reach, std::hypot(atom->contact_mid[0], atom->contact_mid[1]));
    const float radius = reach + params.tool_length_mm + params.tool_shank_radius_mm + 5.0f;
    if (!std::isfinite(radius))
        return motion;
    const float clearRadius =
        reach + std::max(params.tool_tip_radius_mm, params.tool_shank_radius_mm) + 1.0f;
    // Each end is left by its lift and the legs out to the cylinder, turned first where either
    // is blocked. The way in is a way out from q's lifted pose, run backwards. It keeps q's own
    // unwrapped angle and the arc takes up whatever turn is left, even the long way round:
    // going the short way round left whole turns for the plunge into q, which spun the tool
    // through the part there.
    Path4d out, in;
    const std::optional<ToolPose> from =
        leavingPose(p, retract, startAtoms, params, step, [&](const ToolPose &, const ToolPose &l) {
            out = legsToCylinder(l, radius, clearRadius, sharedAtoms, params, step);
            return !out.empty();
        });
    if (!from)
        return motion;
    const std::optional<ToolPose> to =
        leavingPose(q, retract, endAtoms, params, step, [&](const ToolPose &, const ToolPose &l) {
            in = legsToCylinder(l, radius, clearRadius, sharedAtoms, params, step);
            return !in.empty();
        });
    if (!to)
        return motion;
    const ToolPose l1 = liftedPose(*from, retract), l2 = liftedPose(*to, retract);
    std::reverse(in.begin(), in.end());
    const ToolPose &s1 = out.back(), &s2 = in.front();
    const float turn = s2.angle_unwrapped - s1.angle_unwrapped;
    const int n = std::max(1, int(std::ceil(std::fabs(turn) / kFiveDegrees)));
    Path4d arc{s1};
    for (int i = 1; i <= n; ++i) {
        const float t = float(i) / float(n);
        const float u = s1.angle_unwrapped + turn * t;
        const float a = positiveAngle(u);
        ToolPose pose = s1;
        pose.layer = q.layer;
        pose.cl = {radius * std::cos(a), radius * std::sin(a),
                   (1.0f - t) * s1.cl[2] + t * s2.cl[2]};
        pose.cc = pose.cl;
        pose.dir = directionFromAngle(a);
        pose.angle = a;
        pose.angle_unwrapped = u;
        if (!isStraightMoveClear(arc.back(), pose, sharedAtoms, params, step))
            return motion;
        arc.push_back(pose);
    }
    // The arc's last pose is s2 but for rounding; the way in starts from it.
    in.front() = arc.back();
    std::vector<Leg> legs;
    const ToolPose *last = &*from;
    const auto leg = [&](const ToolPose &next) {
        legs.push_back({last, &next, PoseMotion::Retract, true});
        last = &next;
    };
    leg(l1);
    for (const ToolPose &x : out)
        leg(x);
    for (std::size_t i = 1; i < arc.size(); ++i)
        leg(arc[i]);
    for (std::size_t i = 1; i < in.size(); ++i)
        leg(in[i]);
    leg(l2);
    if (!emitVia(*from, *to, legs))
        return TransferMotion{};
    return motion;
}

std::optional<TransferMotion>
planEndpointTransfer(const ToolPose &from, const ToolPose &to,
                     const std::vector<const ContourAtom *> &atoms,
                     const SlicePlannerParams &params)
{
    if (!poseIsFinite(from) || !poseIsFinite(to))
        return std::nullopt;
    ToolPose target = to;
    target.angle_unwrapped = unwrapAngleNear(to.angle, from.angle_unwrapped);
    const float step = transferCheckStep(params);

    if (isStraightMoveClear(from, target, atoms, params, step)) {
        TransferMotion direct;
        direct.kind = TransferKind::Direct;
        if (!emitLegs(direct.poses, {{&from, &target, PoseMotion::Transfer, false}}, params))
            return std::nullopt;
        direct.length_mm = tipDistance(from, target);
        direct.ok = true;
        return direct;
    }

    const float r = params.retract_distance_mm;
    if (!std::isfinite(r))
        return std::nullopt;
    const ToolPose up = liftedPose(from, r), down = liftedPose(target, r);
    if (!isStraightMoveClear(from, up, atoms, params, step) ||
        !isStraightMoveClear(up, down, atoms, params, step) ||
        !isStraightMoveClear(down, target, atoms, params, step))
        return std::nullopt;
    TransferMotion retract;
    retract.kind = TransferKind::Retract;
    if (!emitLegs(retract.poses,
                  {{&from, &up, PoseMotion::Retract, true},
                   {&up, &down, PoseMotion::Retract, true},
                   {&down, &target, PoseMotion::Transfer, false}},
                  params))
        return std::nullopt;
    retract.length_mm = tipDistance(up, down) + 2.0f * r;
    retract.ok = true;
    return retract;
}

} // namespace fouraxis::layerplanner
