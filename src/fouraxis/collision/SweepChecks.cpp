/*
 * Decides whether a tool can travel between two poses without touching the mesh, by proof or, in
 * checkSweepSampled, mainly by samples. A move without rotation goes to checkTranslationSweep,
 * which sweeps the triangles past a still tool and settles the whole move at once. A move with
 * rotation is bisected: if the body at an interval's midpoint, grown by the interval's motion
 * bound, stays clear, the interval is proven, and otherwise it is halved until a pose budget or a
 * depth limit ends the search. The bisection takes its motion as a function of s from 0 to 1, so
 * machine and planning moves share it.
 */
#include "internal/SweepChecks.h"

#include "internal/ToolPoseQuery.h"
#include "internal/CertifySweep.h"
#include "internal/Numbers.h"
#include "internal/ToolSolid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace fouraxis {

namespace {
// An interval at depth 23 may still split, so the smallest one tested is at depth 24 and spans
// 2^-24 of the move.
constexpr int kMaxDepth = 23;
} // namespace

namespace detail {

// Bounds how far a body point strays from its place at the midpoint while s stays within [a, b],
// provided none lies farther than referenceRadius from the centre of rotation. Half the interval
// turns by |turn| (b - a) / 2, whose chord is the sine term; half the straight travel is added.
// Radius 50, turn pi and chord 8 over the whole move give 2 * 50 * sin(pi / 4) + 4 = 74.71.
double subintervalMotionBound(double referenceRadius, double chord, double turn, double a, double b)
{
    return 2 * referenceRadius * std::sin(std::fabs(turn) * (b - a) / 4) + chord * (b - a) / 2;
}

namespace {

// Proves [a, b] clear at c, or returns false with the reason in state: undecided is set when the
// budget or depth ran out and left alone when a midpoint touches. The first half goes first and a
// false ends the whole search, so the second half may never be tried.
bool certifyWithSolid(const MeshCollisionGeometry &geometry, const ToolSolid &solid,
                      const MotionModel &motion, double referenceRadius, double chord,
                      double turn, double c, CertifyState &state, double a, double b, int depth)
{
    if (state.count >= state.budget) {
        state.undecided = true;
        return false;
    }
    ++state.count;
    const double m = (a + b) / 2;
    const double bound = subintervalMotionBound(referenceRadius, chord, turn, a, b);
    const PoseCollisions hits =
        solidPoseCollidesTwice(geometry, solid, motion(m), c, c + bound, kContactTolerance);
    // Read inner before outer: the double walk returns at its first inner contact and may leave
    // outer false, which alone would look like a proof.
    if (hits.inner)
        return false;
    // No point strays farther than bound from its place at m, so a clear grown body covers every
    // pose of the interval, ends included.
    if (!hits.outer)
        return true;
    if (depth > kMaxDepth) {
        state.undecided = true;
        return false;
    }
    return certifyWithSolid(geometry, solid, motion, referenceRadius, chord, turn, c, state, a, m,
                            depth + 1) &&
           certifyWithSolid(geometry, solid, motion, referenceRadius, chord, turn, c, state, m, b,
                            depth + 1);
}

// Whether the bisection's tree fits the budget and the depth, judged by the grown tests
// alone: each of its midpoints whose grown body touches has two children, whatever the test
// at the clearance itself says. A proof walks this same tree when every midpoint is clear at
// the clearance, so a tree that does not fit is never proven clear, and one that fits is
// proven when none of its midpoints touches at the clearance. A grown test stops at its
// first contact, where the proof's also walks everything near the body for the other.
struct GrownTree
{
    std::uint64_t budget = 0;
    // Intervals split so far. A tree with n splits has 2n + 1 midpoints, so a budget of 5 allows
    // two splits and a third, needing 7, fails.
    std::uint64_t splits = 0;
    std::vector<double> midpoints;
    // The triangle of the last contact: the next midpoint is near, and likely touches it too.
    std::uint64_t witness = std::numeric_limits<std::uint64_t>::max();
};

// Uses the same midpoints, order and limits as certifyWithSolid, so the two must change together.
// After a false the list of midpoints is incomplete.
bool grownTreeFits(const MeshCollisionGeometry &geometry, const ToolSolid &solid,
                   const MotionModel &motion, double referenceRadius, double chord, double turn,
                   double c, GrownTree &tree, double a, double b, int depth)
{
    const double m = (a + b) / 2;
    const double bound = subintervalMotionBound(referenceRadius, chord, turn, a, b);
    tree.midpoints.push_back(m);
    if (!solidPoseCollidesWitnessed(geometry, solid, motion(m), c + bound, kContactTolerance,
                                    tree.witness))
        return true;
    if (depth > kMaxDepth)
        return false;
    // The tree holds every split's two children besides the root.
    if (2 * ++tree.splits + 1 > tree.budget)
        return false;
    return grownTreeFits(geometry, solid, motion, referenceRadius, chord, turn, c, tree, a, m,
                         depth + 1) &&
           grownTreeFits(geometry, solid, motion, referenceRadius, chord, turn, c, tree, m, b,
                         depth + 1);
}

// certifyWithSolid over the whole move with a fresh state, its answer only.
bool certifyMoveWithSolid(const MeshCollisionGeometry &geometry, const ToolSolid &solid,
                          const MotionModel &motion, double referenceRadius, double chord,
                          double turn, double c, std::uint64_t budget)
{
    GrownTree tree;
    tree.budget = budget;
    tree.midpoints.reserve(std::size_t(std::min<std::uint64_t>(budget, 64)));
    // A budget of 0 is refused here because a root that needs no split is never compared with the
    // budget.
    if (budget == 0 || !grownTreeFits(geometry, solid, motion, referenceRadius, chord, turn, c,
                                      tree, 0, 1, 0))
        return false;
    // certifyWithSolid returns false at a midpoint that touches at c, so the same midpoints are
    // tested again here to keep the two answers equal.
    for (const double m : tree.midpoints)
        if (solidPoseCollides(geometry, solid, motion(m), c, kContactTolerance))
            return false;
    return true;
}

} // namespace

bool certifySweepInterval(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                          const MotionModel &motion, double referenceRadius, double chord,
                          double turn, double c, CertifyState &state, double a, double b, int depth)
{
    return certifyWithSolid(geometry, makeToolSolid(tool), motion, referenceRadius, chord, turn, c,
                            state, a, b, depth);
}

bool certifyMove(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                 const MotionModel &motion, double referenceRadius, double chord, double turn,
                 double c, std::uint64_t budget)
{
    return certifyMoveWithSolid(geometry, makeToolSolid(tool), motion, referenceRadius, chord,
                                turn, c, budget);
}

} // namespace detail

using namespace detail;

// A is blended before planningToolPoseFromMachine reduces it. Halfway from 170 to 190 degrees is
// 180; with 190 reduced to -170 first it would be 0, on the opposite side.
PlanningToolPose interpolateMachineMove(const MachinePose &p0, const MachinePose &p1, double s)
{
    const MachinePose p{(1 - s) * p0.x + s * p1.x, (1 - s) * p0.y + s * p1.y,
                        (1 - s) * p0.z + s * p1.z, (1 - s) * p0.a + s * p1.a};
    return planningToolPoseFromMachine(p);
}

// For a TaperedBallEnd of variant 1 the ball's centre follows the straight line; for other tools
// the tip does. With tipDiameter 6, tips (0,0,0) and (10,0,0) and axes (0,0,1) and (1,0,0), the
// centres are (0,0,3) and (13,0,0); at s = 0.5 with axis (1,0,1) the tip is about (4.38, 0,
// -0.62).
void interpolateToolTip(const ToolBody &tool, const double tip0[3], const double axis0[3],
                        const double tip1[3], const double axis1[3], const double axis[3], double s,
                        double out[3])
{
    if (s <= 0 || s >= 1) {
        const double *t = s <= 0 ? tip0 : tip1;
        std::copy(t, t + 3, out);
        return;
    }
    if (tool.shape.kind == tridexel::TaperedBallEnd && tool.shape.variant == 1) {
        const double r = tool.shape.tipDiameter / 2;
        const Vec3 c0 = vec(tip0) + (r / std::sqrt(dot(vec(axis0), vec(axis0)))) * vec(axis0);
        const Vec3 c1 = vec(tip1) + (r / std::sqrt(dot(vec(axis1), vec(axis1)))) * vec(axis1);
        const Vec3 t = (1 - s) * c0 + s * c1 - r * normalized(vec(axis));
        out[0] = t.x;
        out[1] = t.y;
        out[2] = t.z;
        return;
    }
    for (int i = 0; i < 3; ++i)
        out[i] = (1 - s) * tip0[i] + s * tip1[i];
}

// True when the tool, keeping the axis of p0, reaches tip1 clear at c. The tool is held at p0 and
// each triangle moves the other way, forming a prism: a tool move from x = 0 to x = 10 carries a
// triangle at x = 4 to x = -6.
bool checkTranslationSweep(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                           const PlanningToolPose &p0, const double tip1[3], double c)
{
    const ToolSolid solid = makeToolSolid(tool);
    const PoseFrame frame = makePoseFrame(p0);
    const Vec3 t1 = vec(tip1);
    const Vec3 s = frame.tip - t1;
    if (dot(s, s) < 1e-24)
        return !toolPoseCollides(geometry, tool, p0, c, kContactTolerance);
    const Vec3 corners[4] = {frame.tip, t1, frame.tip + solid.top * frame.w,
                             t1 + solid.top * frame.w};
    const double m = solid.inflation(c) + solid.widest + 1e-9;
    double qmin[3], qmax[3];
    for (int i = 0; i < 3; ++i) {
        auto comp = [i](Vec3 v) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); };
        qmin[i] = qmax[i] = comp(corners[0]);
        for (const Vec3 &p : corners) {
            qmin[i] = std::min(qmin[i], comp(p));
            qmax[i] = std::max(qmax[i], comp(p));
        }
        qmin[i] -= m;
        qmax[i] += m;
    }
    const Vec3 centre = 0.5 * (frame.tip + t1);
    // Any point of the body: with no face of the prism touching it, the connected body lies
    // wholly inside the prism or wholly outside. The middle of its axis is inside the body
    // whatever the cutting length.
    const Vec3 inner =
        frame.tip + (std::max(tool.shape.overallLength, solid.cutting) / 2) * frame.w;
    return !walkTree(geometry, solid, frame, qmin, qmax, centre, std::fabs(dot(s, frame.w)) / 2,
                     std::fabs(dot(s, frame.u)) / 2, std::fabs(dot(s, frame.v)) / 2, c,
                     [&](const CollisionTriangle &t) {
                         const Vec3 a[3] = {vec(t.v[0]), vec(t.v[1]), vec(t.v[2])};
                         const Vec3 b[3] = {a[0] + s, a[1] + s, a[2] + s};
                         Vec3 faces[8][3] = {{a[0], a[1], a[2]}, {b[0], b[1], b[2]}};
                         // The prism's six corners in the tool's frame, shared by its faces.
                         const Vec3 la[3] = {toPoseFrame(frame, a[0]), toPoseFrame(frame, a[1]),
                                             toPoseFrame(frame, a[2])};
                         const Vec3 lb[3] = {toPoseFrame(frame, b[0]), toPoseFrame(frame, b[1]),
                                             toPoseFrame(frame, b[2])};
                         Vec3 local[8][3] = {{la[0], la[1], la[2]}, {lb[0], lb[1], lb[2]}};
                         int n = 2;
                         // Each edge sweeps a parallelogram, cut from a[i] to b[j] into two
                         // triangles; with the two end caps that fills all 8 faces.
                         for (int i = 0; i < 3; ++i) {
                             const int j = (i + 1) % 3;
                             faces[n][0] = a[i];
                             faces[n][1] = a[j];
                             faces[n][2] = b[j];
                             local[n][0] = la[i];
                             local[n][1] = la[j];
                             local[n][2] = lb[j];
                             ++n;
                             faces[n][0] = a[i];
                             faces[n][1] = b[j];
                             faces[n][2] = b[i];
                             local[n][0] = la[i];
                             local[n][1] = lb[j];
                             local[n][2] = lb[i];
                             ++n;
                         }
                         const Vec3 corners[6] = {la[0], la[1], la[2], lb[0], lb[1], lb[2]};
                         if (localPointsMayTouchTool(solid, corners, 6, c, kContactTolerance)) {
                             for (const auto &f : local) {
                                 if (localTriangleTouchesTool(solid, f, c, kContactTolerance))
                                     return true;
                             }
                         }
                         // No face touches, so only a body enclosed by the prism is left to find.
                         // This is twice the prism's volume; a triangle sliding in its own plane,
                         // or one without area, encloses nothing.
                         if (std::fabs(dot(cross(a[1] - a[0], a[2] - a[0]), s)) <= 1e-14)
                             return false;
                         // The centroid lies inside the convex prism and so shows each face's
                         // inner side, whatever the winding of the triangle.
                         const Vec3 mid = (1.0 / 3.0) * (a[0] + a[1] + a[2]) + 0.5 * s;
                         for (const auto &f : faces) {
                             const Vec3 nrm = cross(f[1] - f[0], f[2] - f[0]);
                             if (dot(nrm, inner - f[0]) * dot(nrm, mid - f[0]) < 0)
                                 return false;
                         }
                         // The body sits wholly inside, so the triangle passed right across it
                         // during the move. A wide triangle at z = 60 does so when an upright tool
                         // 50 long moves from z = 0 to z = 100: it sweeps down to -40.
                         return true;
                     });
}

SweepCheckResult checkSweepClearance(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                                     const MachinePose &p0, const MachinePose &p1,
                                     std::uint64_t budget, double c)
{
    return checkSweepClearanceFrom(geometry, tool, p0, p1, budget, c, false);
}

// startClear only skips the separate test of p0; the sweep still covers that pose. The second
// value returned is true only when an end pose collides, and the third counts the bisection's
// poses.
SweepCheckResult checkSweepClearanceFrom(const MeshCollisionGeometry &geometry,
                                         const ToolBody &tool, const MachinePose &p0,
                                         const MachinePose &p1, std::uint64_t budget, double c,
                                         bool startClear)
{
    if (!std::isfinite(c) || c < 0)
        throw std::invalid_argument("Invalid sweep clearance");
    const double turn = (p1.a - p0.a) * kPi / 180.0;
    const PlanningToolPose start = planningToolPoseFromMachine(p0);
    const PlanningToolPose end = planningToolPoseFromMachine(p1);
    if (std::fabs(turn) < 1e-12) {
        if ((!startClear && toolPoseCollides(geometry, tool, start, c, kContactTolerance)) ||
            toolPoseCollides(geometry, tool, end, c, kContactTolerance))
            return {SweepCollision, true, 0};
        return {checkTranslationSweep(geometry, tool, start, end.tip, c) ? SweepClear
                                                                         : SweepCollision,
                false, 0};
    }
    // Given up before any pose is tested, so A from 0 to 190 is undecided even where an end
    // collides. The turn is not reduced: 0 to 360 is a full rotation, not a standstill.
    if (std::fabs(turn) > kPi)
        return {SweepUndecided, false, 0};
    const ToolSolid solid = makeToolSolid(tool);
    // Upper bound of a body point's distance from the rotation axis: its farthest reach from the
    // tip plus the farther of the two end tips. No tip on the straight line between them lies
    // farther out: (y, z) of (3, 4) and (0, 10) give 5 and 10, so 10 counts.
    const double reference = std::hypot(c + solid.top, solid.inflation(c) + solid.widest) +
                             std::max(std::hypot(p0.y, p0.z), std::hypot(p1.y, p1.z));
    const double chord = std::sqrt((p1.x - p0.x) * (p1.x - p0.x) + (p1.y - p0.y) * (p1.y - p0.y) +
                                   (p1.z - p0.z) * (p1.z - p0.z));
    if ((!startClear && solidPoseCollides(geometry, solid, start, c, kContactTolerance)) ||
        solidPoseCollides(geometry, solid, end, c, kContactTolerance))
        return {SweepCollision, true, 0};
    CertifyState state;
    state.budget = budget;
    const MotionModel motion = [&p0, &p1](double s) { return interpolateMachineMove(p0, p1, s); };
    const bool proven =
        certifyWithSolid(geometry, solid, motion, reference, chord, turn, c, state, 0, 1, 0);
    // undecided is set only where the budget or depth ended the search, so a false without it
    // means a midpoint touches at c.
    const std::int32_t status =
        proven ? SweepClear : (state.undecided ? SweepUndecided : SweepCollision);
    return {status, false, static_cast<std::int64_t>(state.count)};
}

bool isSweepClear(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                  const MachinePose &p0, const MachinePose &p1, std::uint64_t budget)
{
    return checkSweepClearance(geometry, tool, p0, p1, budget, 0).status == SweepClear;
}

bool checkPlanningPoseSweep(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                            const PlanningToolPose &p0, const PlanningToolPose &p1, bool pivot,
                            std::uint64_t budget)
{
    const double theta0 = std::atan2(p0.axis[1], p0.axis[0]);
    // Takes the shorter way round: from 170 to -170 degrees the difference is -340 and the
    // remainder +20.
    const double turn = std::remainder(std::atan2(p1.axis[1], p1.axis[0]) - theta0, 2 * kPi);
    if (std::fabs(turn) < 1e-12)
        return checkTranslationSweep(geometry, tool, p0, p1.tip, 0);
    // With pivot on such a tool the ball's centre, e above the tip, moves in a straight line;
    // otherwise e is 0 and the tip does.
    const double e = pivot && tool.shape.kind == tridexel::TaperedBallEnd && tool.shape.variant == 1
                         ? tool.shape.tipDiameter / 2
                         : 0.0;
    const Vec3 q0 = vec(p0.tip) + e * vec(p0.axis);
    const Vec3 q1 = vec(p1.tip) + e * vec(p1.axis);
    const ToolSolid solid = makeToolSolid(tool);
    // Rotation here is about the moving point between q0 and q1, whose travel is in chord, so
    // unlike in checkSweepClearanceFrom the tip's distance from the origin plays no part.
    const double reference = std::hypot(e + solid.top, solid.widest);
    const Vec3 d = q1 - q0;
    const double chord = std::sqrt(dot(d, d));
    const MotionModel motion = [=](double s) {
        const double theta = theta0 + s * turn;
        const Vec3 axis{std::cos(theta), std::sin(theta), 0};
        const Vec3 tip = (1 - s) * q0 + s * q1 - e * axis;
        PlanningToolPose p;
        p.tip[0] = tip.x;
        p.tip[1] = tip.y;
        p.tip[2] = tip.z;
        p.axis[0] = axis.x;
        p.axis[1] = axis.y;
        p.axis[2] = 0;
        return p;
    };
    if (solidPoseCollides(geometry, solid, motion(0), 0, kContactTolerance) ||
        solidPoseCollides(geometry, solid, motion(1), 0, kContactTolerance))
        return false;
    return certifyMoveWithSolid(geometry, solid, motion, reference, chord, turn, 0, budget);
}

SweepCheckResult checkSweepSampled(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                                   const MachinePose &p0, const MachinePose &p1)
{
    const MachinePoseContext context{geometry, tool};
    if (machinePoseCollides(context, p0, 0) || machinePoseCollides(context, p1, 0))
        return {SweepCollision, true, 0};
    const double dx = p1.x - p0.x, dy = p1.y - p0.y, dz = p1.z - p0.z;
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double da = std::fabs(p1.a - p0.a);
    const double k = da > 1e-8 ? 2 : 1;
    // Steps of at most 0.5 mm and 1 degree until the cap of 128. d = 10 with da = 5 gives 20
    // steps; d = 100 asks for 200 and gets 128, about 0.78 mm each.
    const auto n =
        static_cast<std::int64_t>(std::min(128.0, std::max({k, std::ceil(2 * d), std::ceil(da)})));
    if (n <= 1)
        return {SweepSampledClear, false, n};
    const ToolSolid solid = makeToolSolid(tool);
    const double reach = solid.inflation(0.0002) + solid.widest + geometry.maxRadius + 1e-6;
    for (std::int64_t i = 1; i < n; ++i) {
        const double s = double(i) / double(n);
        const MachinePose p{(1 - s) * p0.x + s * p1.x, (1 - s) * p0.y + s * p1.y,
                            (1 - s) * p0.z + s * p1.z, (1 - s) * p0.a + s * p1.a};
        // Holds only for z >= 0: the body runs from the tip along machine +Z, so a tool 100 long
        // with its tip at z = -80 still reaches across the rotation axis.
        if (p.z >= 0 && std::hypot(p.y, p.z) > reach)
            continue;
        // Inner samples use a clearance of 0.0002 where the ends used 0, so a hit may be only a
        // near miss; the checks below retest the move at 0.
        if (!solidPoseCollides(geometry, solid, planningToolPoseFromMachine(p), 0.0002,
                               kContactTolerance))
            continue;
        if (da < 1e-12) {
            const PlanningToolPose start = planningToolPoseFromMachine(p0);
            const PlanningToolPose end = planningToolPoseFromMachine(p1);
            if (checkTranslationSweep(geometry, tool, start, end.tip, 0))
                return {SweepSampledClear, false, n};
        }
        // So short a move gets here only when A changes, since otherwise n is 1.
        if (da <= 0.001 && d <= 0.002 &&
            checkSweepClearance(geometry, tool, p0, p1, 64, 0).status == SweepClear)
            return {SweepSampledClear, false, n};
        return {SweepCollision, false, i};
    }
    // Speaks for the sampled poses, not for the stretches between them.
    return {SweepSampledClear, false, n};
}

} // namespace fouraxis
