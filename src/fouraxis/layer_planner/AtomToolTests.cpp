/*
 * Decides whether contour atoms, straight contact segments, run into a tool, and holds the flat
 * geometry tests for corridors. Two models of the tool are used: finishing works with cone and
 * cylinder sections along the axis, other modes with a stack of capsules. The collision tests
 * first compare bounding boxes, and the section tests then split an atom into height along the
 * axis and offset from it, which leaves a quadratic to check. The contact tolerance is taken off
 * the tool radius throughout these tests, so an atom that merely touches the surface is no hit.
 */
#include "internal/AtomToolTests.h"

#include "internal/AngleHelpers.h"

#include "../internal/Numbers.h"
#include "../radial/internal/RadialPoses.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fouraxis::layerplanner {

namespace {

using detail::kPi;

double dot(const std::array<double, 3> &a, const std::array<double, 3> &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

float dotf(const Vec3f &a, const Vec3f &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec3f sub(const Vec3f &a, const Vec3f &b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vec3f axpy(const Vec3f &p, float s, const Vec3f &d)
{
    return {p[0] + s * d[0], p[1] + s * d[1], p[2] + s * d[2]};
}

float clamp01(float t)
{
    return std::fmin(std::fmax(t, 0.0f), 1.0f);
}

// Projects p onto the line through a and b and clamps the foot to the segment. With p = (3,4,0), a
// = (0,0,0), b = (2,0,0), t is 6/4, clamped to 1, so the nearest point is b and the result 1 + 16
// = 17.
float pointSegmentDistanceSquared(const Vec3f &p, const Vec3f &a, const Vec3f &b)
{
    const Vec3f s = sub(b, a);
    const float l2 = dotf(s, s);
    float t = 0.0f;
    // A segment of almost no length keeps t at 0 and is measured as the point a, which avoids
    // dividing by zero.
    if (l2 > 1e-16f)
        t = clamp01(dotf(sub(p, a), s) / l2);
    const Vec3f q = axpy(a, t, s);
    const Vec3f d = sub(p, q);
    return dotf(d, d);
}

// The tool's radius at height z above its tip, for the band profile.
double bandToolRadius(const ToolShape &tool, double z)
{
    const double r = tool.tipDiameter / 2.0;
    const double rs = tool.shankDiameter / 2.0;
    // Heights outside the tool have radius 0, so a caller must keep its band limits within
    // overallLength.
    if (z < 0.0 || z > tool.overallLength)
        return 0.0;
    // Rounding can push the value under the root slightly below zero near the tip, hence the max.
    const auto ball = [&] { return std::sqrt(std::max(r * r - (z - r) * (z - r), 0.0)); };
    switch (tool.kind) {
    case tridexel::FlatEnd:
        return r;
    case tridexel::BallEnd:
        return z < r ? ball() : r;
    default: {
        const bool isBall = tool.kind == tridexel::TaperedBallEnd;
        const double h = isBall ? tridexel::ballTaperTangentHeight(tool) : 0.0;
        const double rho = isBall ? tridexel::ballTaperTangentRadius(tool) : r;
        if (isBall && z < h)
            return ball();
        const double a = tool.taperHalfAngle * kPi / 180.0;
        // The cone widens from rho at height h and stops at the shank radius. A flat tip of radius
        // 1 with a 45 degree half angle and shank radius 3 gives 2.5 at z = 1.5 and 3 from z = 2
        // upwards.
        return std::min((z - h) * std::tan(a) + rho, rs);
    }
    }
}

} // namespace

// Boxes that share just a face or a corner count as overlapping, so borderline atoms still go on
// to the exact test.
bool boxesOverlap(const AxisBox &a, const AxisBox &b)
{
    for (int i = 0; i < 3; ++i)
        if (a.min[i] > b.max[i] || b.min[i] > a.max[i])
            return false;
    return true;
}

// The box holds the bare contact segment with no margin. The tool radius is added on the other
// side, in toolAxisBox.
AxisBox atomBox(const ContourAtom &atom)
{
    AxisBox box;
    for (int i = 0; i < 3; ++i) {
        box.min[i] = std::fmin(atom.contact_start[i], atom.contact_end[i]);
        box.max[i] = std::fmax(atom.contact_start[i], atom.contact_end[i]);
    }
    return box;
}

// Encloses the tool axis, grown by the larger radius less the tolerance. Rejecting by this box
// loses no hits as long as the two radii in params cover the shape that the exact test uses.
AxisBox toolAxisBox(const ToolPose &pose, float length, const SlicePlannerParams &params)
{
    const float grow = std::fmax(std::fmax(params.tool_tip_radius_mm, params.tool_shank_radius_mm) -
                                     params.contact_tolerance_mm,
                                 0.0f);
    // The direction is used as given, so length is measured in multiples of pose.dir and equals
    // millimetres when that is a unit vector.
    const Vec3f end = axpy(pose.cl, length, pose.dir);
    AxisBox box;
    for (int i = 0; i < 3; ++i) {
        box.min[i] = std::fmin(pose.cl[i], end[i]) - grow;
        box.max[i] = std::fmax(pose.cl[i], end[i]) + grow;
    }
    return box;
}

// Finds the closest points at p0 + s*d1 and q0 + t*d2. For (0,0,0)-(2,0,0) against
// (3,-1,0)-(3,1,0), s comes out as 24/16 and is clamped to 1, t is 0.5, and the squared distance
// is 1.
float segmentSegmentDistanceSquared(const Vec3f &p0, const Vec3f &p1, const Vec3f &q0,
                                    const Vec3f &q1)
{
    const Vec3f d1 = sub(p1, p0), d2 = sub(q1, q0), r = sub(p0, q0);
    const float a = dotf(d1, d1), e = dotf(d2, d2), f = dotf(d2, r);
    float s = 0.0f, t = 0.0f;
    if (a <= 1e-12f && e <= 1e-12f)
        return dotf(r, r);
    if (a <= 1e-12f) {
        t = clamp01(f / e);
    } else {
        const float c = dotf(d1, r);
        if (e <= 1e-12f) {
            s = clamp01(-c / a);
        } else {
            const float b = dotf(d1, d2);
            const float denom = a * e - b * b;
            // For parallel segments denom vanishes and any s is as good a start as another, so 0
            // is taken and t is worked out from it.
            s = denom > 1e-12f ? clamp01((b * f - c * e) / denom) : 0.0f;
            t = (b * s + f) / e;
            // Once t is clamped to an end of the second segment, the earlier s no longer belongs
            // to the nearest point and has to be solved again for that end.
            if (t < 0.0f) {
                t = 0.0f;
                s = clamp01(-c / a);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = clamp01((b - c) / a);
            }
        }
    }
    const Vec3f d = sub(axpy(p0, s, d1), axpy(q0, t, d2));
    return dotf(d, d);
}

// Splits the atom into height h0 + t*dh along the axis and offset p0 + t*dp across it, for t from
// 0 to 1. u must have unit length, otherwise the offset is not perpendicular. With u = (0,0,1) and
// base at the origin, an atom from (1,0,2) to (1,0,5) gives h0 = 2, dh = 3, p0 = (1,0,0) and dp =
// 0.
AxisRelation relateToAxis(const ContourAtom &atom, const Vec3f &base, const Vec3f &u)
{
    AxisRelation rel;
    std::array<double, 3> s{}, e{}, ud{};
    for (int i = 0; i < 3; ++i) {
        s[i] = double(atom.contact_start[i]) - base[i];
        e[i] = double(atom.contact_end[i]) - base[i];
        ud[i] = u[i];
    }
    rel.h0 = dot(s, ud);
    const double h1 = dot(e, ud);
    rel.dh = h1 - rel.h0;
    for (int i = 0; i < 3; ++i) {
        rel.p0[i] = s[i] - rel.h0 * ud[i];
        rel.dp[i] = (e[i] - h1 * ud[i]) - rel.p0[i];
    }
    return rel;
}

// Tells whether the atom gets inside the section between heights a and b whose radius runs from ra
// to rb, less tau. It looks for a t where the squared offset is below the squared radius. The atom
// above, against a cylinder of radius 3 from 0 to 10 with tau 0.1, gives 1 - 8.41, which is
// negative and thus a hit.
bool segmentHitsConeSection(const AxisRelation &rel, double tau, double a, double b, double ra,
                            double rb)
{
    if (b <= a + 1e-12)
        return false;
    double t0 = 0.0, t1 = 1.0;
    // An atom square to the axis stays at one height, so it is either wholly in the slab or out of
    // it, and dividing by dh must be avoided.
    if (std::fabs(rel.dh) < 1e-12) {
        if (rel.h0 < a || rel.h0 > b)
            return false;
    } else {
        // Cuts the range of t down to the part of the atom that lies between the heights a and b.
        const double ta = (a - rel.h0) / rel.dh, tb = (b - rel.h0) / rel.dh;
        t0 = std::max(0.0, std::min(ta, tb));
        t1 = std::min(1.0, std::max(ta, tb));
        if (t0 > t1)
            return false;
    }
    // k is the change of radius per unit of height, f the reduced radius at t = 0 and e its change
    // with t.
    const double k = (rb - ra) / (b - a);
    const double f = (rel.h0 - a) * k + ra - tau;
    const double e = k * rel.dh;
    const double B = dot(rel.dp, rel.dp) - e * e;
    const double r = 2.0 * (dot(rel.p0, rel.dp) - f * e);
    const double v = dot(rel.p0, rel.p0) - f * f;
    const auto D = [&](double t) { return B * t * t + r * t + v; };
    const auto rho = [&](double t) { return f + e * t; };
    // The radius must be checked for being positive too, because squaring hides its sign: a point
    // in the mirrored cone beyond the apex would otherwise pass as inside.
    if ((D(t0) < 0.0 && rho(t0) > 0.0) || (D(t1) < 0.0 && rho(t1) > 0.0))
        return true;
    // Without upward curvature D has its lowest value at an end of the range, and both ends have
    // just been checked.
    if (B <= 1e-12)
        return false;
    // D opens upwards here, so its lowest point, moved into the range if need be, is the last
    // place where the atom can be inside.
    const double ts = std::clamp(-r / (2.0 * B), t0, t1);
    return D(ts) < 0.0 && rho(ts) > 0.0;
}

// Tests one atom against params.collision_tool. The boxes come from the caller, so that they can
// be reused over many atoms, and tBox must belong to the same pose and length.
bool atomHitsToolShape(const ContourAtom &atom, const ToolPose &pose,
                       const SlicePlannerParams &params, float length, const AxisBox &aBox,
                       const AxisBox &tBox)
{
    if (!boxesOverlap(tBox, aBox))
        return false;
    const ToolShape &tool = params.collision_tool;
    const double rt = tool.tipDiameter / 2.0, rs = tool.shankDiameter / 2.0;
    const double tol = params.contact_tolerance_mm;
    // These tools are treated as one capsule around the axis with the larger of the two radii. If
    // the tolerance eats up the whole radius, rr is 0 and nothing can hit.
    if (tool.variant == 0 || tool.kind == tridexel::BallEnd) {
        const double rr = std::max(std::max(rs, rt) - tol, 0.0);
        const float d2 = segmentSegmentDistanceSquared(pose.cl, axpy(pose.cl, length, pose.dir),
                                                       atom.contact_start, atom.contact_end);
        return double(d2) < rr * rr;
    }
    const float dl2 = dotf(pose.dir, pose.dir);
    if (dl2 <= 1e-12f)
        return true; // a degenerate axis counts as a collision
    const float dl = std::sqrt(dl2);
    const Vec3f u{pose.dir[0] / dl, pose.dir[1] / dl, pose.dir[2] / dl};
    const AxisRelation rel = relateToAxis(atom, pose.cl, u);
    const double L = length;
    // A flat end is one cylinder of the tip radius over the whole length; the shank radius plays
    // no part in this branch.
    if (tool.kind == tridexel::FlatEnd)
        return segmentHitsConeSection(rel, tol, 0.0, L, rt, rt);
    const double theta = tool.taperHalfAngle * kPi / 180.0;
    double hb = 0.0, rb = rt;
    if (tool.kind == tridexel::TaperedBallEnd) {
        // The ball centre lies one tip radius above pose.cl, which means that cl is the tip of the
        // tool.
        const Vec3f c = axpy(pose.cl, float(rt), u);
        const double br = std::max(0.0, rt - tol);
        if (br * br > double(pointSegmentDistanceSquared(c, atom.contact_start, atom.contact_end)))
            return true;
        // Here the ball passes into the cone without a kink. With a half angle of 30 degrees and
        // rt = 2 the cone starts at height 1 with radius 1.732.
        hb = (1.0 - std::sin(theta)) * rt;
        rb = rt * std::cos(theta);
    }
    const double tanTheta = std::tan(theta);
    // A taper of 0 degrees never reaches the shank: one cylinder of rb to the end.
    const double hs =
        tanTheta > 0.0 ? (rs - rb) / tanTheta + hb : std::numeric_limits<double>::infinity();
    // Clipping to L also makes he finite. With a taper of 0 degrees hs is infinite, and infinity
    // times a zero tangent would turn the radius below into NaN.
    const double he = std::min(hs, L);
    const double re = std::min((he - hb) * tanTheta + rb, std::max(rs, rb));
    return segmentHitsConeSection(rel, tol, hb, he, rb, re) ||
           (hs < L && segmentHitsConeSection(rel, tol, hs, L, rs, rs));
}

// Works out once per length what atomHitsToolShape derives for each atom of a tapered tool. For a
// ball tip of radius 1, shank radius 3 and 45 degrees, tangent_height is 0.293, cone_start_radius
// 0.707 and cone_end_height 2.586.
TaperProfile makeTaperProfile(const SlicePlannerParams &params, float length)
{
    const ToolShape &tool = params.collision_tool;
    TaperProfile p;
    p.length = length;
    p.clearance = params.contact_tolerance_mm;
    p.ball = tool.kind == tridexel::TaperedBallEnd;
    p.tip_radius = 0.5 * tool.tipDiameter;
    p.shank_radius = 0.5 * tool.shankDiameter;
    const double theta = tool.taperHalfAngle * kPi / 180.0;
    p.sin_half_angle = std::sin(theta);
    p.cos_half_angle = std::cos(theta);
    p.tan_half_angle = std::tan(theta);
    p.tangent_height = p.ball ? (1.0 - p.sin_half_angle) * p.tip_radius : 0.0;
    p.cone_start_radius = p.ball ? p.tip_radius * p.cos_half_angle : p.tip_radius;
    // A taper of 0 degrees never reaches the shank.
    p.cone_end_height =
        p.tan_half_angle > 0.0
            ? (p.shank_radius - p.cone_start_radius) / p.tan_half_angle + p.tangent_height
            : std::numeric_limits<double>::infinity();
    // The clipped height is finite even when cone_end_height is not, so the product in the next
    // step stays a number.
    p.clipped_end_height = std::min(p.cone_end_height, double(length));
    p.clipped_end_radius =
        std::min((p.clipped_end_height - p.tangent_height) * p.tan_half_angle + p.cone_start_radius,
                 std::max(p.shank_radius, p.cone_start_radius));
    return p;
}

// Returns the largest radius found from the tip up to height x, not the radius at x itself: above
// its centre the ball keeps its full radius. Heights past the length are read at the length. With
// a ball of radius 2 and 30 degrees, x = 1 gives 1.732 from both the ball and the cone.
double taperProfileRadius(const TaperProfile &p, double x)
{
    if (x <= 0.0)
        return 0.0;
    const double h = std::min(double(p.length), x);
    double result = 0.0;
    if (p.ball) {
        result = p.tip_radius;
        const double b = std::min(2.0 * p.tip_radius, h);
        if (b < p.tip_radius)
            result = std::sqrt(std::max(
                p.tip_radius * p.tip_radius - (b - p.tip_radius) * (b - p.tip_radius), 0.0));
    }
    if (h >= p.tangent_height) {
        const double cone = std::min(
            p.shank_radius, (std::min(p.cone_end_height, h) - p.tangent_height) * p.tan_half_angle +
                                p.cone_start_radius);
        result = std::max(result, cone);
    }
    if (h >= p.cone_end_height)
        return std::max(p.shank_radius, result);
    return result;
}

ToolAxisFrame makeToolAxisFrame(const ToolPose &pose, const SlicePlannerParams &params,
                                const TaperProfile &profile)
{
    ToolAxisFrame f;
    // The frame keeps a pointer, not a copy, so the profile must outlive it.
    f.profile = &profile;
    f.base = pose.cl;
    f.end = axpy(pose.cl, profile.length, pose.dir);
    f.expansion_radius =
        std::fmax(std::fmax(params.tool_tip_radius_mm, params.tool_shank_radius_mm) -
                      params.contact_tolerance_mm,
                  0.0f);
    for (int i = 0; i < 3; ++i) {
        f.box.min[i] = std::fmin(f.base[i], f.end[i]) - f.expansion_radius;
        f.box.max[i] = std::fmax(f.base[i], f.end[i]) + f.expansion_radius;
    }
    const float l2 = dotf(pose.dir, pose.dir);
    // Without a usable direction, axis, ball_centre and valid are not set here, and
    // atomHitsToolProfile then relies on the box alone.
    if (l2 > 1e-12f) {
        const float l = std::sqrt(l2);
        f.axis = {pose.dir[0] / l, pose.dir[1] / l, pose.dir[2] / l};
        f.ball_centre = axpy(f.base, float(profile.tip_radius), f.axis);
        f.valid = true;
    }
    return f;
}

// The tapered case of atomHitsToolShape, run on precomputed values: ball, then cone, then shank,
// leaving at the first hit.
bool atomHitsToolProfile(const ContourAtom &atom, const ToolAxisFrame &f, const AxisBox &aBox)
{
    if (!boxesOverlap(f.box, aBox))
        return false;
    // With no axis to measure against, an atom whose box overlaps is taken as a collision.
    if (!f.valid)
        return true;
    const TaperProfile &p = *f.profile;
    const AxisRelation rel = relateToAxis(atom, f.base, f.axis);
    if (p.ball) {
        const double br = std::max(0.0, p.tip_radius - double(p.clearance));
        if (br * br > double(pointSegmentDistanceSquared(f.ball_centre, atom.contact_start,
                                                         atom.contact_end)))
            return true;
    }
    if (segmentHitsConeSection(rel, p.clearance, p.tangent_height, p.clipped_end_height,
                               p.cone_start_radius, p.clipped_end_radius))
        return true;
    // The shank cylinder exists just when the cone ends before the tool does; otherwise the
    // clipped cone has already covered the full length.
    if (p.cone_end_height < p.length)
        return segmentHitsConeSection(rel, p.clearance, p.cone_end_height, p.length, p.shank_radius,
                                      p.shank_radius);
    return false;
}

// Turns the tool into bands of constant radius stacked from tip to end. A ball end of radius 4 and
// length 50 gives 16 bands of height 0.25 and one from 4 to 50. The lowest has radius 1.392, its
// value at the upper edge.
std::vector<ToolProfileBand> buildToolCollisionProfile(const ToolShape &tool)
{
    tridexel::validateToolShape(tool);
    const double r = tool.tipDiameter / 2.0, R = tool.shankDiameter / 2.0;
    const double L = tool.overallLength;
    if (tool.variant == 0)
        return {{0.0, L, std::max(R, r)}};
    const double a = tool.taperHalfAngle * kPi / 180.0;
    double g = 0.0;
    if (tool.kind == tridexel::BallEnd) {
        g = r;
    } else if (tool.kind == tridexel::TaperedBallEnd || tool.kind == tridexel::TaperedFlatEnd) {
        double h0 = 0.0, rj = r;
        if (tool.kind == tridexel::TaperedBallEnd) {
            h0 = tool.variant == 2 ? r : r * (1.0 - std::sin(a));
            rj = tool.variant == 2 ? r : r * std::cos(a);
        }
        // g is the height up to which the radius changes: the point where the cone reaches the
        // shank, or h0 when there is no taper. It is then held within the cutting length.
        g = a > 0.0 ? h0 + (R - rj) / std::tan(a) : h0;
        g = std::clamp(g, 0.0, tool.cuttingLength);
    }
    std::vector<double> heights{0.0};
    // A flat end has g = 0, gets no fine steps, and ends up with a single band from 0 to L.
    if (g > 1e-12)
        for (int k = 1; k <= 16; ++k)
            heights.push_back(double(k) * g / 16.0);
    if (L > heights.back())
        heights.push_back(L);
    std::vector<ToolProfileBand> bands;
    for (std::size_t i = 0; i + 1 < heights.size(); ++i)
        bands.push_back(
            {heights[i], heights[i + 1],
             std::max(bandToolRadius(tool, heights[i]), bandToolRadius(tool, heights[i + 1]))});
    return bands;
}

bool atomHitsToolBands(const ContourAtom &atom, const ToolPose &pose,
                       const SlicePlannerParams &params, float length, const AxisBox &aBox,
                       const AxisBox &tBox)
{
    if (!boxesOverlap(tBox, aBox))
        return false;
    // Works on a copy of params.tool, not collision_tool, because its lengths are changed so that
    // the last band ends at the tested length.
    ToolShape tool = params.tool;
    tool.overallLength = length;
    tool.cuttingLength = std::min(double(length), tool.cuttingLength);
    const double tol = params.contact_tolerance_mm;
    for (const ToolProfileBand &band : buildToolCollisionProfile(tool)) {
        // Each band is tested as a capsule, so its rounded ends reach beyond the band's own
        // heights.
        const float d2 = segmentSegmentDistanceSquared(axpy(pose.cl, float(band.z0), pose.dir),
                                                       axpy(pose.cl, float(band.z1), pose.dir),
                                                       atom.contact_start, atom.contact_end);
        const double rr = std::max(band.radius - tol, 0.0);
        if (double(d2) < rr * rr)
            return true;
    }
    return false;
}

// Finishing uses the sections of collision_tool, other modes the bands of tool, so the two can
// answer differently for the same atom.
bool atomHitsToolInBox(const ContourAtom &atom, const ToolPose &pose,
                       const SlicePlannerParams &params, float length, const AxisBox &aBox,
                       const AxisBox &tBox)
{
    if (!boxesOverlap(tBox, aBox))
        return false;
    return params.isFinish() ? atomHitsToolShape(atom, pose, params, length, aBox, tBox)
                             : atomHitsToolBands(atom, pose, params, length, aBox, tBox);
}

bool atomHitsToolAtLength(const ContourAtom &atom, const ToolPose &pose,
                          const SlicePlannerParams &params, float length)
{
    return atomHitsToolInBox(atom, pose, params, length, atomBox(atom),
                             toolAxisBox(pose, length, params));
}

// Stops at the first hit. An empty list means the pose is clear, and the pointers must not be
// null. The tool box is built once because it does not depend on the atom.
bool poseClearOfAtoms(const ToolPose &pose, const std::vector<const ContourAtom *> &atoms,
                      const SlicePlannerParams &params)
{
    const AxisBox tBox = toolAxisBox(pose, params.tool_length_mm, params);
    for (const ContourAtom *atom : atoms)
        if (atomHitsToolInBox(*atom, pose, params, params.tool_length_mm, atomBox(*atom), tBox))
            return false;
    return true;
}

ToolPose makeAtomPose(const ContourAtom &atom, float angle, std::int32_t sliceIndex,
                      const SlicePlannerParams &params)
{
    ToolPose pose;
    pose.layer = sliceIndex;
    pose.motion = PoseMotion::Cut;
    pose.cc = atom.contact_mid;
    // This has to come before the shift of cl below, which reads pose.dir, and before the angle is
    // copied to angle_unwrapped.
    setPoseAngle(pose, angle);
    pose.angle_unwrapped = pose.angle;
    pose.cl = atom.offset_mid;
    const ToolShape &tool = params.tool;
    if (params.isFinish() && tool.kind == tridexel::TaperedBallEnd && tool.variant == 1) {
        // offset_mid already lies the ball radius (and clearance) off the part: it is where
        // the ball centre belongs. Moving it out by the radius again would leave the ball a
        // whole radius in the air.
        pose.cl = axpy(atom.offset_mid, -float(tool.tipDiameter / 2.0), pose.dir);
    }
    return pose;
}

// Entry i * kDirectionCount + j is the squared angle, in radians, of the shorter turn from
// direction i to j. It is filled on the first call and the reference stays valid afterwards.
const std::array<float, kDirectionCount * kDirectionCount> &directionChangeCostTable()
{
    static const auto table = [] {
        std::array<float, kDirectionCount * kDirectionCount> t{};
        for (int i = 0; i < kDirectionCount; ++i)
            for (int j = 0; j < kDirectionCount; ++j) {
                const float a = float(i) * radial::kFiveDegrees;
                const float b = float(j) * radial::kFiveDegrees;
                // fmod keeps the sign of its input, so the difference is first brought to 0 up to
                // a full turn and then to at most half a turn either way. A difference of 340
                // degrees becomes -20 and costs 0.122.
                float d = std::fmod(b - a, radial::kTwoPi);
                if (d < 0.0f)
                    d += radial::kTwoPi;
                if (d > radial::kPiF)
                    d -= radial::kTwoPi;
                t[std::size_t(i * kDirectionCount + j)] = d * d;
            }
        return t;
    }();
    return table;
}

// The point is outside when it lies left of one edge and right of another, so either winding
// works. For (0,0), (4,0), (0,4) the point (1,1) gives 4, 8, 4 and is inside; (5,1) gives 4 and -8
// and is out. Points on an edge count as inside.
bool pointInTriangle(const Point2 &p, const Point2 &a, const Point2 &b, const Point2 &c)
{
    const auto cr = [](const Point2 &o, const Point2 &x, const Point2 &y) {
        return (x[0] - o[0]) * (y[1] - o[1]) - (x[1] - o[1]) * (y[0] - o[0]);
    };
    const float d1 = cr(a, b, p), d2 = cr(b, c, p), d3 = cr(c, a, p);
    const bool neg = d1 < -1e-5f || d2 < -1e-5f || d3 < -1e-5f;
    const bool pos = d1 > 1e-5f || d2 > 1e-5f || d3 > 1e-5f;
    return !(neg && pos);
}

// Splits the quad along the diagonal c1 to c3. The corners must run around the outline, and that
// diagonal must lie within the quad.
bool pointInQuad(const Point2 &p, const Point2 &c0, const Point2 &c1, const Point2 &c2,
                 const Point2 &c3)
{
    return pointInTriangle(p, c0, c1, c3) || pointInTriangle(p, c1, c2, c3);
}

namespace {

// Returns 0 for points in line, 1 for a clockwise turn and 2 for a counterclockwise one, with y
// pointing up. From (0,0) over (1,0) to (1,1), v is -1 and the result 2.
int orientation(const Point2 &p, const Point2 &q, const Point2 &r)
{
    const float v = (q[1] - p[1]) * (r[0] - q[0]) - (q[0] - p[0]) * (r[1] - q[1]);
    if (std::fabs(v) <= 1e-6f)
        return 0;
    return v > 0.0f ? 1 : 2;
}

} // namespace

// Checks the bounding box alone, so it means "on the segment" just for points already known to be
// in line with it.
bool pointOnSegmentBox(const Point2 &p, const Point2 &a, const Point2 &b)
{
    return std::fmin(a[0], b[0]) <= p[0] + 1e-6f && p[0] <= std::fmax(a[0], b[0]) + 1e-6f &&
           std::fmin(a[1], b[1]) <= p[1] + 1e-6f && p[1] <= std::fmax(a[1], b[1]) + 1e-6f;
}

bool segmentsIntersect2d(const Point2 &p1, const Point2 &q1, const Point2 &p2, const Point2 &q2)
{
    const int o1 = orientation(p1, q1, p2), o2 = orientation(p1, q1, q2);
    const int o3 = orientation(p2, q2, p1), o4 = orientation(p2, q2, q1);
    if (o1 != o2 && o3 != o4)
        return true;
    // Segments on one line give four zeros above and need this check to find an overlap. Touching
    // counts as meeting.
    return (o1 == 0 && pointOnSegmentBox(p2, p1, q1)) ||
           (o2 == 0 && pointOnSegmentBox(q2, p1, q1)) ||
           (o3 == 0 && pointOnSegmentBox(p1, p2, q2)) || (o4 == 0 && pointOnSegmentBox(q1, p2, q2));
}

Corridor makeCorridor(const std::array<Point2, 4> &corners)
{
    Corridor c;
    c.corners = corners;
    c.box_min = corners[0];
    c.box_max = corners[0];
    for (const Point2 &p : corners)
        for (int k = 0; k < 2; ++k) {
            c.box_min[k] = std::fmin(c.box_min[k], p[k]);
            c.box_max[k] = std::fmax(c.box_max[k], p[k]);
        }
    return c;
}

// Rejects by the cached box, then looks for an end inside the quad, which also finds segments
// lying wholly within. What remains is a segment that passes through with both ends outside, and
// that one must cross an edge.
bool segmentTouchesQuad(const Point2 &a, const Point2 &b, const Corridor &q)
{
    if (std::fmax(a[0], b[0]) < q.box_min[0] || std::fmin(a[0], b[0]) > q.box_max[0] ||
        std::fmax(a[1], b[1]) < q.box_min[1] || std::fmin(a[1], b[1]) > q.box_max[1])
        return false;
    const auto &c = q.corners;
    if (pointInQuad(a, c[0], c[1], c[2], c[3]) || pointInQuad(b, c[0], c[1], c[2], c[3]))
        return true;
    for (std::size_t i = 0; i < 4; ++i)
        if (segmentsIntersect2d(a, b, c[i], c[(i + 1) % 4]))
            return true;
    return false;
}

// a and b are fractions of the atom's length. An empty range is clear, and so is a distance of
// exactly the shank radius.
bool atomPartClearOfShank(const ToolClearanceContext &context, const ContourAtom &obstacle, float a,
                          float b)
{
    if (a >= b)
        return true;
    const Vec3f d = sub(obstacle.contact_end, obstacle.contact_start);
    const float m = context.shank_radius;
    return segmentSegmentDistanceSquared(context.shank_start, context.shank_end,
                                         axpy(obstacle.contact_start, a, d),
                                         axpy(obstacle.contact_start, b, d)) >= m * m;
}

// Lets an atom touch the ball without calling it a collision. If the atom enters the ball, just
// the pieces outside it are checked against the shank; if it stays out, the whole tool is tested.
bool atomClearOfTool(const ToolClearanceContext &context, const ContourAtom &obstacle)
{
    const Vec3f &P = obstacle.contact_start;
    const Vec3f &S = context.ball_centre;
    if (pointSegmentDistanceSquared(S, P, obstacle.contact_end) <= context.ball_radius_squared) {
        const Vec3f D = sub(obstacle.contact_end, P);
        const float dd = dotf(D, D);
        if (dd <= 1e-12f)
            return true;
        const Vec3f ps = sub(P, S);
        const float b = dotf(ps, D);
        // Solves for where the atom enters and leaves the ball. With radius 2 around the origin
        // and an atom from x = -5 to 5, root is 20 and the fractions are 0.3 and 0.7. The max
        // covers a grazing atom whose value rounds below zero.
        const float disc =
            std::fmax(b * b - (dotf(ps, ps) - context.ball_radius_squared) * dd, 0.0f);
        const float root = std::sqrt(disc);
        const float u1 = clamp01((-b - root) / dd);
        const float u2 = clamp01((root - b) / dd);
        return atomPartClearOfShank(context, obstacle, 0.0f, u1) &&
               atomPartClearOfShank(context, obstacle, u2, 1.0f);
    }
    const AxisBox box = atomBox(obstacle);
    if (!boxesOverlap(box, context.query_box))
        return true;
    // Without params the exact test cannot run, so overlapping boxes are enough to report the atom
    // as not clear.
    if (!context.params)
        return false;
    return !atomHitsToolInBox(obstacle, context.pose, *context.params, context.length, box,
                              context.query_box);
}

} // namespace fouraxis::layerplanner
