/*
 * Builds the poses that lie between two given tool poses, tests whether a straight move between
 * them clears a layer's atoms, and gathers the atoms for such tests. Angles come in two forms: a
 * wrapped one that sets the direction, and an unwrapped one that runs on over whole turns and is
 * what gets interpolated, so a move turns the way and the amount its unwrapped ends say. The
 * clearance test samples the same interpolation that fills paths, in its transfer form, after a
 * box round the whole move has sorted out distant atoms. Atom lists hold pointers into the layer,
 * which must outlive them unchanged.
 */
#include "internal/PoseInterpolation.h"

#include "internal/AngleHelpers.h"
#include "internal/AtomToolTests.h"
#include "internal/MdsDecomposition.h"

#include "../collision/internal/SweepChecks.h"
#include "../internal/Numbers.h"
#include "../radial/internal/RadialPoses.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fouraxis::layerplanner {

namespace {

// Also keeps the later cast of the largest count to int within range.
constexpr double kMaxMoveSamples = 1e6;
using detail::kPi;

float poseTipDistance(const ToolPose &a, const ToolPose &b)
{
    const float x = b.cl[0] - a.cl[0], y = b.cl[1] - a.cl[1], z = b.cl[2] - a.cl[2];
    return std::sqrt(x * x + y * y + z * z);
}

Vec3f lerp3(const Vec3f &a, const Vec3f &b, float t)
{
    return {(1.0f - t) * a[0] + t * b[0], (1.0f - t) * a[1] + t * b[1],
            (1.0f - t) * a[2] + t * b[2]};
}

// ceil(value) as a sample count, or -1 when the value is not finite or asks for more samples
// than any real move needs.
double moveSampleCount(float value)
{
    // Written as a negated comparison so that NaN, which fails every comparison, takes the -1
    // branch along with infinity.
    if (!(double(value) <= kMaxMoveSamples))
        return -1.0;
    return std::ceil(double(value));
}

// The range of cos u and sin u over u between u0 and u1, a little wider than exact.
void directionRange(float u0, float u1, double lo[2], double hi[2])
{
    const double a = std::fmin(u0, u1), b = std::fmax(u0, u1);
    constexpr double pad = 1e-4;
    // A full turn reaches every direction. The negated form also sends NaN and infinite spans
    // here, so the quarter-turn loop below only runs over a short finite range.
    if (!(b - a < 2.0 * kPi)) {
        lo[0] = lo[1] = -1.0 - pad;
        hi[0] = hi[1] = 1.0 + pad;
        return;
    }
    lo[0] = std::fmin(std::cos(a), std::cos(b));
    hi[0] = std::fmax(std::cos(a), std::cos(b));
    lo[1] = std::fmin(std::sin(a), std::sin(b));
    hi[1] = std::fmax(std::sin(a), std::sin(b));
    // Each quarter turn inside the range is where one component peaks.
    for (double k = std::ceil(a / (0.5 * kPi)); k * 0.5 * kPi <= b; k += 1.0) {
        // Brings k to 0..3 for negative angles too: k = -1 gives fmod -1, plus 4 is 3, the quarter
        // where the sine is -1.
        const int q = int(std::fmod(std::fmod(k, 4.0) + 4.0, 4.0));
        if (q == 0)
            hi[0] = 1.0;
        else if (q == 1)
            hi[1] = 1.0;
        else if (q == 2)
            lo[0] = -1.0;
        else
            lo[1] = -1.0;
    }
    for (int i = 0; i < 2; ++i) {
        lo[i] -= pad;
        hi[i] += pad;
    }
}

// A box holding the tool box of every pose between a and b, tip and angle interpolated.
AxisBox straightMoveBox(const ToolPose &a, const ToolPose &b, float length,
                        const SlicePlannerParams &params)
{
    // The tip moves in a straight line, so the boxes at its two ends, taken with zero length,
    // together bound it all the way.
    const AxisBox tip = toolAxisBox(a, 0.0f, params), tipB = toolAxisBox(b, 0.0f, params);
    double lo[3], hi[3];
    directionRange(a.angle_unwrapped, b.angle_unwrapped, lo, hi);
    // The tool axis is taken to lie in the XY plane, so in z only the tip's extent and the pad
    // count.
    lo[2] = hi[2] = 0.0;
    const double l = std::fmax(double(length), 0.0);
    // Rounding of the samples' interpolation stays far below this.
    const double pad = 1e-3 + 1e-5 * l;
    AxisBox box;
    for (std::size_t i = 0; i < 3; ++i) {
        // The outer fmin and fmax keep the tip itself inside when the axis points away from that
        // side. With l = 50 and a turn from 0 to 90 degrees, x runs from about 0.0065 below the
        // tip's minimum to 50.0065 above its maximum.
        const double t0 = std::fmin(tip.min[i], tipB.min[i]),
                     t1 = std::fmax(tip.max[i], tipB.max[i]);
        box.min[i] = float(std::fmin(t0, t0 + l * lo[i]) - pad);
        box.max[i] = float(std::fmax(t1, t1 + l * hi[i]) + pad);
    }
    return box;
}

} // namespace

float wrapPi(float x)
{
    float r = std::fmod(x, radial::kTwoPi);
    if (r < 0.0f)
        r += radial::kTwoPi;
    if (r > radial::kPiF)
        r -= radial::kTwoPi;
    return r;
}

float unwrapAngleNear(float angle, float reference)
{
    return radial::unwrapAngleNear(angle, reference);
}

void unwrapPathAngles(Path4d &path, std::optional<float> reference)
{
    if (path.empty())
        return;
    path[0].angle_unwrapped =
        reference ? unwrapAngleNear(path[0].angle, *reference) : path[0].angle;
    for (std::size_t i = 1; i < path.size(); ++i)
        path[i].angle_unwrapped =
            path[i - 1].angle_unwrapped + wrapPi(path[i].angle - path[i - 1].angle);
}

Path4d reversePath4d(const Path4d &path)
{
    Path4d out(path.rbegin(), path.rend());
    if (out.empty())
        return out;
    const std::size_t n = path.size();
    // motion and direct_link describe the link arriving at a pose, so reversing moves them by one
    // pose. With three poses, out[1] is path[1] but takes the link data of path[2]. The new first
    // pose has no link before it and gets neutral values.
    out[0].motion = PoseMotion::Transfer;
    out[0].direct_link = false;
    for (std::size_t i = 1; i < n; ++i) {
        out[i].motion = path[n - i].motion;
        out[i].direct_link = path[n - i].direct_link;
    }
    // Starts again from the new first pose's wrapped angle; whole turns held by the input are not
    // carried over.
    unwrapPathAngles(out);
    return out;
}

ToolPose interpolatePose(const ToolPose &a, const ToolPose &b, float t, PoseMotion motion,
                         const SlicePlannerParams &params)
{
    ToolPose p;
    p.layer = b.layer;
    p.motion = motion;
    p.direct_link = false;
    p.cc = lerp3(a.cc, b.cc, t);
    p.cl = lerp3(a.cl, b.cl, t);
    // Interpolating wrapped angles would go the long way round at the seam: 350 to 10 degrees
    // would pass through 180, whereas 350 to 370 passes through 360. angle and dir are then
    // derived from this value so that all three agree.
    p.angle_unwrapped = (1.0f - t) * a.angle_unwrapped + t * b.angle_unwrapped;
    p.angle = wrapAngle(p.angle_unwrapped);
    p.dir = directionFromAngle(p.angle);
    if (motion == PoseMotion::Cut && params.isFinish()) {
        const ToolShape &tool = params.tool;
        // For this tool in a finishing cut the tip does not follow the straight line, so cl is
        // replaced while cc stays linear. Transfers keep the straight tip, which the box in
        // straightMoveBox depends on.
        if (tool.kind == tridexel::TaperedBallEnd && tool.variant == 1) {
            const double tip0[3] = {a.cl[0], a.cl[1], a.cl[2]};
            const double axis0[3] = {a.dir[0], a.dir[1], a.dir[2]};
            const double tip1[3] = {b.cl[0], b.cl[1], b.cl[2]};
            const double axis1[3] = {b.dir[0], b.dir[1], b.dir[2]};
            const double axis[3] = {p.dir[0], p.dir[1], p.dir[2]};
            double out[3];
            interpolateToolTip(ToolBody(tool), tip0, axis0, tip1, axis1, axis, double(t), out);
            p.cl = {float(out[0]), float(out[1]), float(out[2])};
        }
    }
    return p;
}

// Pose a is never appended. With u = 4 the poses lie at 0.25, 0.5 and 0.75, plus 1 when includeEnd
// is set; with u = 1 and no end, nothing is added. The end is an interpolated pose with the given
// motion, not a copy of b. Neither a nor b may refer into path, since push_back can move its
// storage.
void appendInterpolatedPoses(Path4d &path, const ToolPose &a, const ToolPose &b, PoseMotion motion,
                             const SlicePlannerParams &params, bool includeEnd)
{
    const float d = poseTipDistance(a, b);
    const float turn = std::fabs(b.angle_unwrapped - a.angle_unwrapped);
    const int u = std::max({1, radial::boundedStepCount(d / params.atomic_spacing_mm),
                            radial::boundedStepCount(turn / radial::kFiveDegrees)});
    const int last = includeEnd ? u : u - 1;
    for (int i = 1; i <= last; ++i)
        path.push_back(interpolatePose(a, b, float(i) / float(u), motion, params));
}

// Tests only poses strictly between a and b; the end poses are not tested here. A move whose
// samples cannot be counted is reported as blocked.
bool isStraightMoveClear(const ToolPose &a, const ToolPose &b,
                         const std::vector<const ContourAtom *> &atoms,
                         const SlicePlannerParams &params, float step)
{
    const float s = std::fmax(step, 0.001f);
    const float d = poseTipDistance(a, b);
    const float turn = std::fabs(b.angle_unwrapped - a.angle_unwrapped);
    // No point of the tool is taken to be farther than this from the tip, so turn * reach bounds
    // what the turn adds to its travel. With d = 1, turn = 0.1, reach = 60 and s = 0.5, the sweep
    // asks for (1 + 6) / 0.5 = 14 steps.
    const float reach =
        params.tool_length_mm + std::fmax(params.tool_tip_radius_mm, params.tool_shank_radius_mm);
    const double lengthSteps = moveSampleCount(d / s);
    const double turnSteps = moveSampleCount(turn / radial::kHalfStepDegrees);
    const double sweepSteps = moveSampleCount((d + turn * reach) / s);
    if (lengthSteps < 0 || turnSteps < 0 || sweepSteps < 0)
        return false;
    // At least two steps, so the midpoint is tested even when a and b coincide.
    const int count = int(std::max({2.0, lengthSteps, turnSteps, sweepSteps}));
    // A sample can only hit an atom whose box meets its tool box, and every sample's tool box
    // lies in the move's: the atoms outside it are passed over once, not once a sample.
    const AxisBox moveBox = straightMoveBox(a, b, params.tool_length_mm, params);
    // Kept per thread to reuse its storage between calls; the pointers left in it mean nothing
    // after the call, hence the clear.
    thread_local std::vector<const ContourAtom *> near;
    near.clear();
    for (const ContourAtom *atom : atoms)
        if (boxesOverlap(moveBox, atomBox(*atom)))
            near.push_back(atom);
    for (int i = 1; i < count; ++i) {
        const ToolPose p =
            interpolatePose(a, b, float(i) / float(count), PoseMotion::Transfer, params);
        if (!poseIsFinite(p))
            return false;
        for (const ContourAtom *atom : near)
            if (atomHitsToolAtLength(*atom, p, params, params.tool_length_mm))
                return false;
    }
    return true;
}

// Looks at cl and dir only, and also refuses a zero direction, which gives no tool axis.
bool poseIsFinite(const ToolPose &pose)
{
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(pose.cl[std::size_t(i)]) || !std::isfinite(pose.dir[std::size_t(i)]))
            return false;
    return pose.dir[0] != 0.0f || pose.dir[1] != 0.0f || pose.dir[2] != 0.0f;
}

bool isStraightMoveClearAtToolStep(const ToolPose &a, const ToolPose &b,
                                   const std::vector<const ContourAtom *> &atoms,
                                   const SlicePlannerParams &params)
{
    // Half the smaller radius, so radii of 1 and 3 give steps of 0.5; the floor of 0.005 bounds
    // the sample count for a pointed tool.
    const float half = std::fmin(params.tool_tip_radius_mm, params.tool_shank_radius_mm) / 2.0f;
    return isStraightMoveClear(a, b, atoms, params, half > 0.005f ? half : 0.005f);
}

// Counts tip travel only, so turning on the spot adds nothing; without poses it is the straight
// distance from start to end.
float transferPathLength(const ToolPose &start, const ToolPose &end, const Path4d &poses)
{
    float length = 0.0f;
    const ToolPose *previous = &start;
    for (const ToolPose &p : poses) {
        length += poseTipDistance(*previous, p);
        previous = &p;
    }
    return length + poseTipDistance(*previous, end);
}

// Moves the tip along its own ray from the Z axis to the given radius at the same height, and
// points the tool along that ray. A tip at (3, 4) with radius 10 goes to (6, 8).
ToolPose radialRetractPose(float radius, const ToolPose &pose)
{
    ToolPose r = pose;
    r.motion = PoseMotion::Retract;
    float x = pose.cl[0], y = pose.cl[1];
    // Within 1e-5 of the Z axis the tip gives no usable ray, so the tool's direction serves
    // instead; its XY part must then not be zero, or the division below fails.
    if (x * x + y * y <= 1e-10f) {
        x = pose.dir[0];
        y = pose.dir[1];
    }
    const float l = std::sqrt(x * x + y * y);
    const float ux = x / l, uy = y / l;
    r.cl = {radius * ux, radius * uy, pose.cl[2]};
    r.cc = r.cl;
    r.angle = wrapAngle(std::atan2(uy, ux));
    r.angle_unwrapped = unwrapAngleNear(r.angle, pose.angle_unwrapped);
    r.dir = directionFromAngle(r.angle);
    return r;
}

// Changes the direction only, leaving the tip in place; reference decides which whole turn the
// unwrapped angle lands on.
ToolPose poseWithDirectionBin(const ToolPose &pose, int bin, float reference)
{
    ToolPose r = pose;
    r.angle = directionAngle(bin);
    r.angle_unwrapped = unwrapAngleNear(r.angle, reference);
    r.dir = directionFromAngle(r.angle);
    return r;
}

std::vector<const ContourAtom *> collectLayerAtoms(const AtomLayer &layer)
{
    std::vector<const ContourAtom *> atoms;
    for (const auto &contour : layer.contours)
        for (const ContourAtom &a : contour)
            atoms.push_back(&a);
    return atoms;
}

NearestAtomHit findNearestAtom(const AtomLayer &layer, const Vec3f &point)
{
    NearestAtomHit hit;
    for (std::size_t c = 0; c < layer.contours.size(); ++c)
        for (std::size_t k = 0; k < layer.contours[c].size(); ++k) {
            const Vec3f &m = layer.contours[c][k].offset_mid;
            const float x = m[0] - point[0], y = m[1] - point[1], z = m[2] - point[2];
            const float d2 = x * x + y * y + z * z;
            // The strict comparison keeps the first of equally near atoms and never accepts a NaN
            // distance. In a layer without atoms the hit keeps its initial values.
            if (d2 < hit.distance_squared) {
                hit.contour = std::int32_t(c);
                hit.atom = std::int32_t(k);
                hit.distance_squared = d2;
            }
        }
    return hit;
}

std::vector<const ContourAtom *> collectAtomsOutsideArcWindow(const AtomLayer &layer,
                                                              std::int32_t contour, std::int32_t i1,
                                                              std::int32_t i2,
                                                              const SlicePlannerParams &params)
{
    // With a tip radius of 1 and a spacing of 0.5 this is 2.2; the spacing term takes over for
    // small tips, so the window still spans a little more than one spacing.
    const float window =
        std::fmax(2.2f * params.tool_tip_radius_mm, 1.1f * params.atomic_spacing_mm);
    std::vector<float> arc;
    if (contour >= 0 && std::size_t(contour) < layer.contours.size()) {
        const auto &atoms = layer.contours[std::size_t(contour)];
        const std::size_t n = atoms.size();
        // One entry more than there are atoms: the last includes the closing link back to atom 0
        // and is the ring's whole length, needed to measure the distance across the seam.
        arc.assign(n + 1, 0.0f);
        for (std::size_t k = 0; k < n; ++k) {
            const Vec3f &p = atoms[k].offset_mid, &q = atoms[(k + 1) % n].offset_mid;
            const float x = q[0] - p[0], y = q[1] - p[1], z = q[2] - p[2];
            arc[k + 1] = arc[k] + std::sqrt(x * x + y * y + z * z);
        }
    }
    const std::size_t n = arc.empty() ? 0 : arc.size() - 1;
    const auto near = [&](std::size_t k, std::int32_t i) {
        // An index outside the contour matches nothing, so with an unusable contour or indices
        // every atom of the layer is returned.
        if (i < 0 || std::size_t(i) >= n)
            return false;
        return ringDistance(arc[k], arc[std::size_t(i)], arc[n]) <= window;
    };
    std::vector<const ContourAtom *> out;
    for (std::size_t c = 0; c < layer.contours.size(); ++c)
        for (std::size_t k = 0; k < layer.contours[c].size(); ++k) {
            if (std::int32_t(c) == contour && (near(k, i1) || near(k, i2)))
                continue;
            out.push_back(&layer.contours[c][k]);
        }
    return out;
}

// Leaves out the stretch of contour round the atom nearest the tip, passing that atom as both
// window centres. Other contours stay in full, however near they are.
std::vector<const ContourAtom *> collectObstacleAtoms(const AtomLayer &layer, const ToolPose &pose,
                                                      const SlicePlannerParams &params)
{
    const NearestAtomHit hit = findNearestAtom(layer, pose.cl);
    if (hit.contour >= 0 && hit.atom >= 0)
        return collectAtomsOutsideArcWindow(layer, hit.contour, hit.atom, hit.atom, params);
    return collectLayerAtoms(layer);
}

// Usable as a sort order: equal lengths compare false both ways, and a segment with an invalid
// contour counts as zero length. Both segments are measured again on each call.
bool longerSegmentFirst(const AtomLayer &layer, const MdsSegment &s1, const MdsSegment &s2)
{
    const auto length = [&](const MdsSegment &s) {
        if (s.contour < 0 || std::size_t(s.contour) >= layer.contours.size())
            return 0.0f;
        return measureMdsSegment(s, layer.contours[std::size_t(s.contour)]).cut_length_mm;
    };
    return length(s1) > length(s2);
}

} // namespace fouraxis::layerplanner
