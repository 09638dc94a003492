/*
 * Turns the contact poses of a finishing plan into checked, linked layers. planFinishConnections
 * works through the layers in parallel: with mesh checks on, filterLayerContacts first moves,
 * drops or splits contacts that collide, then a safety radius is taken from what is left, and
 * assembleLayerLoop joins the pieces. Tests run on Tool6 poses in the planning frame, whose z is
 * the rotary axis; machineOf goes in and writeBack comes out. While the layers run, a thread may
 * change just its own layer and read only the shared frame data of the plan, and the totals are
 * summed afterwards.
 */
#include "internal/FinishConnections.h"

#include "internal/FinishMotion.h"
#include "internal/LayerLoop.h"
#include "internal/PlaneFrame.h"
#include "internal/SliceKernel.h"

#include "../collision/internal/SafeTransfer.h"
#include "../collision/internal/SweepChecks.h"
#include "../collision/internal/ToolPoseQuery.h"
#include "../internal/Numbers.h"
#include "../internal/ParallelItems.h"
#include "../internal/Log.h"

#include <platform/Job.h>
#include <tridexel/CutterShape.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace fouraxis {

namespace finishlinks {

using detail::kPi;

// Tool pose in the planning frame: p is the tip, and a points from the tip into the tool, so p + e
// * a is the point that pivotOffset measures to.
struct Tool6
{
    double p[3];
    double a[3]; // horizontal unit axis
};

// Distance from the tip up the axis to the point that stays put when the tool is tilted. For the
// one shape tested here it is the tip radius, so a tipDiameter of 6 gives 3; any other shape gives
// 0 and turns about its tip.
double pivotOffset(const ToolBody &cutter)
{
    return cutter.shape.kind == tridexel::TaperedBallEnd && cutter.shape.variant == 1
               ? cutter.shape.tipDiameter / 2
               : 0.0;
}

// Drops the axial part of the direction and rescales the rest to unit length. A direction parallel
// to the rotary axis has no horizontal part, so it becomes (1, 0) instead of dividing by zero.
Tool6 machineOf(const CombinedMds &mds, const MdsPose &pose)
{
    const Vec3 p = toPlanningFrame(mds, pose.position);
    const Vec3 d = rotateToPlanning(mds, pose.direction);
    Tool6 t{{p[0], p[1], p[2]}, {d[0], d[1], 0}};
    const double l = std::hypot(t.a[0], t.a[1]);
    if (l > 0) {
        t.a[0] /= l;
        t.a[1] /= l;
    } else {
        t.a[0] = 1;
        t.a[1] = 0;
    }
    return t;
}

PlanningToolPose planning(const Tool6 &t)
{
    PlanningToolPose p;
    for (int k = 0; k < 3; ++k) {
        p.tip[k] = t.p[k];
        p.axis[k] = t.a[k];
    }
    return p;
}

bool clearOfMesh(const MeshCollisionGeometry &g, const ToolBody &tool, const Tool6 &t)
{
    return !toolPoseCollides(g, tool, planning(t), 0.002, kContactTolerance);
}

// Swings the axis to an absolute angle about the point e up the axis, moving the tip to make up
// for it. With e = 3, tip (10, 0) and axis (1, 0), that point is (13, 0); turning to 90 degrees
// puts the tip at (13, -3).
Tool6 turned(const Tool6 &t, double e, double angle)
{
    Tool6 out = t;
    out.a[0] = std::cos(angle);
    out.a[1] = std::sin(angle);
    for (int k = 0; k < 2; ++k)
        out.p[k] = t.p[k] + e * t.a[k] - e * out.a[k];
    return out;
}

// Looks an axis angle up in the pose's mask of 72 bins, each 5 degrees wide and centred on a
// multiple of 5. The remainder keeps the sign, so negative angles need the wrap: -10 degrees gives
// bin -2, then 70, which is bit 6 of the second word.
bool binSet(const MdsPose &pose, double angle)
{
    long bin = std::lround(angle / (5 * kPi / 180)) % 72;
    if (bin < 0)
        bin += 72;
    return (pose.masks[std::size_t(bin / 64)] >> (bin % 64)) & 1u;
}

// Converts a planning pose to the model frame and keeps all other fields of source, such as its
// normal and masks. It always sets checkNeeded and repaired, so a caller that wants another value
// must set it after the call.
MdsPose writeBack(const CombinedMds &mds, const MdsPose &source, const Tool6 &t)
{
    MdsPose p = source;
    p.position = toModelFrame(mds, {float(t.p[0]), float(t.p[1]), float(t.p[2])});
    // M^T alone: a copy of the result would read the layers other threads rewrite.
    const std::array<float, 3> turned =
        rotateToModel(mds, {float(t.a[0]), float(t.a[1]), float(t.a[2])});
    p.direction = normalizeWithFallback(turned, source.direction, source.direction);
    p.checkNeeded = 1;
    p.repaired = 1;
    return p;
}

} // namespace finishlinks

// Tells whether the tool can go from a to b. A turning move is always sampled, while a move
// without a turn is swept only if pureTranslation is set and otherwise passes untested. In the
// turning case the pose at a itself is not tested, only the poses after it.
bool checkPoseLink(const CombinedMds &mds, const MeshCollisionGeometry &geometry,
                   const ToolBody &cutter, const MdsPose &a, const MdsPose &b, bool pureTranslation)
{
    using namespace finishlinks;
    const Tool6 m0 = machineOf(mds, a), m1 = machineOf(mds, b);
    // Machine angle whose sine and cosine are the axis x and y, the form nominalMachineTarget
    // expects; an axis of (1, 0) gives 90 degrees.
    const double A1 = kPi / 2 - std::atan2(m0.a[1], m0.a[0]);
    const double A2 = kPi / 2 - std::atan2(m1.a[1], m1.a[0]);
    // The remainder picks the shorter way round, so 350 to 10 degrees is a turn of +20 and not
    // -340.
    const double dA = std::remainder(A2 - A1, 2 * kPi);
    if (std::fabs(dA) < 1e-6) {
        if (!pureTranslation)
            return true;
        return checkPlanningPoseSweep(geometry, cutter, planning(m0), planning(m1), false, 1);
    }
    const double rho = std::max(std::hypot(m0.p[0], m0.p[1]), std::hypot(m1.p[0], m1.p[1]));
    const double s = std::hypot(m1.p[0] - m0.p[0], m1.p[1] - m0.p[1]);
    const double ad = std::fabs(dA);
    // One step per 2 degrees at most, or more where the radius or the travel makes the path bend
    // further from a straight line. With rho = 50, dA = 0.1 and s = 0, the angle asks for 3 steps
    // and the deviation for ceil(sqrt(0.5 / 0.04)) = 4, so 4 are used.
    const int steps = int(std::max({1.0, std::ceil(ad / 0.03490658503988659),
                                    std::ceil(std::sqrt((rho * dA * dA + 2 * s * ad) / 0.04))}));
    MachinePose previous = nominalMachineTarget(cutter, m0.p, m1.p, A1, dA, A1, 0, false);
    for (int i = 1; i <= steps; ++i) {
        const MachinePose m =
            nominalMachineTarget(cutter, m0.p, m1.p, A1, dA, A1, double(i) / steps, false);
        // Averages the machine coordinates because the machine moves its axes linearly between two
        // programmed targets; this midpoint can lie off the nominal curve and needs its own test.
        // The angles can be averaged since both count on from A1 without wrapping.
        const MachinePose half{(previous.x + m.x) / 2, (previous.y + m.y) / 2,
                               (previous.z + m.z) / 2, (previous.a + m.a) / 2};
        if (toolPoseCollides(geometry, cutter, planningToolPoseFromMachine(m), 0.0002,
                             kContactTolerance) ||
            toolPoseCollides(geometry, cutter, planningToolPoseFromMachine(half), 0.0002,
                             kContactTolerance))
            return false;
        previous = m;
    }
    return true;
}

// Rebuilds the layer's pieces from contacts that clear the mesh. Each contact tries, in order, the
// axis of an earlier repair, its own axis, turns of up to 20 degrees, and small lifts along the
// normal; if all fail it is dropped and the piece is split there. Neighbours are then linked
// directly, by a detour, or not at all, which also splits the piece. Every resulting piece keeps
// the tag and flag of the piece it came from.
void filterLayerContacts(MdsLayer &layer, const CombinedMds &mds,
                         const MeshCollisionGeometry &geometry, const ToolBody &cutter,
                         const JobContext *job)
{
    using namespace finishlinks;
    const double e = pivotOffset(cutter);
    std::vector<std::vector<MdsPose>> pieces;
    std::vector<std::int32_t> tags;
    std::vector<bool> flags;
    for (std::size_t k = 0; k < layer.pieces.size(); ++k) {
        // The tag and flag lists may be shorter than the pieces; absent entries count as 0 and
        // false.
        const std::int32_t tag = k < layer.pieceTags.size() ? layer.pieceTags[k] : 0;
        const bool flag = k < layer.pieceFlags.size() && layer.pieceFlags[k];
        std::vector<MdsPose> run;
        // Axis angle held over from the last contact repaired by turning, so that its neighbours
        // follow it and the axis does not jump back and forth.
        bool haveStable = false;
        double stable = 0;
        // Ends the current run. A lone pose makes no path, so it is counted as dropped; an empty
        // run adds nothing. The clear makes the moved-from vector usable again, and the held angle
        // does not survive the break.
        auto closeRun = [&]() {
            if (run.size() >= 2) {
                pieces.push_back(std::move(run));
                tags.push_back(tag);
                flags.push_back(flag);
            } else {
                layer.counters.droppedContacts += run.size();
            }
            run.clear();
            haveStable = false;
        };
        for (const MdsPose &source : layer.pieces[k]) {
            if (job)
                job->throwIfCancelled();
            const Tool6 own = machineOf(mds, source);
            const double ownAngle = std::atan2(own.a[1], own.a[0]);
            bool taken = false, onStable = false;
            Tool6 pose = own;
            if (haveStable) {
                const double diff = std::fabs(std::remainder(stable - ownAngle, 2 * kPi));
                // The limit is 10.01 degrees, two mask bins with a little slack. The mask test
                // comes on top, as an angle may be near enough and still not be allowed for this
                // contact.
                if (diff <= 0.1747074581246324 && binSet(source, stable)) {
                    const Tool6 c = turned(own, e, stable);
                    if (clearOfMesh(geometry, cutter, c)) {
                        pose = c;
                        taken = onStable = true;
                    } else {
                        haveStable = false;
                    }
                } else {
                    haveStable = false;
                }
            }
            if (!taken && clearOfMesh(geometry, cutter, own)) {
                pose = own;
                taken = true;
            }
            bool repaired = false;
            for (int o = 1; !taken && o <= 8; ++o) {
                // Alternates outwards from the contact's own angle: o = 1, 2, 3, 4 gives +1, -1,
                // +2, -2 bins, up to -4 at o = 8. The smallest clear turn therefore wins, the
                // positive one first.
                const int offset = o % 2 ? (o + 1) / 2 : -o / 2;
                const double angle = ownAngle + offset * 5 * kPi / 180;
                if (!binSet(source, angle))
                    continue;
                const Tool6 c = turned(own, e, angle);
                if (clearOfMesh(geometry, cutter, c)) {
                    pose = c;
                    taken = repaired = true;
                    haveStable = true;
                    stable = angle;
                }
            }
            if (!taken) {
                Vec3 n = rotateToPlanning(mds, source.normal);
                double nx = n[0], ny = n[1], nz = n[2];
                double nl = std::sqrt(nx * nx + ny * ny + nz * nz);
                // Without a usable normal the lift goes along the tool axis, away from the tip; nl
                // is 1 because that axis is already a unit vector.
                if (nl < 1e-8) {
                    nx = own.a[0];
                    ny = own.a[1];
                    nz = 0;
                    nl = 1;
                }
                // Tried in rising order with the axis unchanged, so the contact leaves its surface
                // by the smallest listed step that clears. The held angle is not set here, since
                // nothing was turned.
                for (const double step : {0.002, 0.005, 0.01, 0.02, 0.04, 0.08, 0.1}) {
                    Tool6 c = own;
                    c.p[0] += step * nx / nl;
                    c.p[1] += step * ny / nl;
                    c.p[2] += step * nz / nl;
                    if (clearOfMesh(geometry, cutter, c)) {
                        pose = c;
                        taken = repaired = true;
                        break;
                    }
                }
            }
            if (!taken) {
                ++layer.counters.droppedContacts;
                closeRun();
                continue;
            }
            if (repaired)
                ++layer.counters.repairedContacts;
            MdsPose p = source;
            double change = 0;
            for (int c = 0; c < 3; ++c)
                change = std::max(
                    {change, std::fabs(pose.p[c] - own.p[c]), std::fabs(pose.a[c] - own.a[c])});
            // A contact that did not move keeps its source values exactly; a trip through the
            // frames would bring rounding into it and mark it as repaired.
            if (change > 1e-8) {
                p = writeBack(mds, source, pose);
                if (onStable)
                    ++layer.counters.stableAxisContacts;
            }
            if (run.empty()) {
                run.push_back(p);
                continue;
            }
            // This reference points into run, so it must not be used after the next push_back,
            // which may reallocate.
            const MdsPose &last = run.back();
            // A repair shifts a contact off its planned place, so even a link without a turn must
            // be swept if either end was touched.
            const bool nearRepair = p.repaired || last.repaired;
            if (checkPoseLink(mds, geometry, cutter, last, p, nearRepair)) {
                if (nearRepair) {
                    p.checkedLink = 1;
                    ++layer.counters.directLocalLinks;
                }
                run.push_back(p);
                continue;
            }
            const Vec3 n0 = rotateToPlanning(mds, last.normal),
                       n1 = rotateToPlanning(mds, p.normal);
            double la[3] = {n0[0], n0[1], n0[2]}, lb[3] = {n1[0], n1[1], n1[2]};
            const TransferPath detour =
                planSafeTransfer(geometry, cutter, planning(machineOf(mds, last)),
                                 planning(machineOf(mds, p)), la, lb, 0.5, 2.0, true);
            // No way round was found: the run ends here and p starts the next one, leaving the gap
            // to be joined when the layer loop is assembled.
            if (detour.poses.empty()) {
                ++layer.counters.bypassedCornerEdges;
                closeRun();
                run.push_back(p);
                continue;
            }
            // Pose 0 is skipped because run already ends with the start of the detour. p itself is
            // never pushed, so the last detour pose takes its place.
            for (std::size_t i = 1; i < detour.poses.size(); ++i) {
                const PlanningToolPose &q = detour.poses[i];
                Tool6 t{{q.tip[0], q.tip[1], q.tip[2]}, {q.axis[0], q.axis[1], q.axis[2]}};
                MdsPose d = writeBack(mds, p, t);
                // writeBack marks every pose as repaired; taking p's flag back stops the detour
                // alone from forcing a sweep of the next link.
                d.repaired = p.repaired;
                d.checkedLink = 1;
                run.push_back(d);
            }
            if (detour.lift > 0)
                ++layer.counters.liftedLinks;
            else
                ++layer.counters.directLocalLinks;
        }
        closeRun();
    }
    layer.pieces = std::move(pieces);
    layer.pieceTags = std::move(tags);
    layer.pieceFlags = std::move(flags);
}

// Builds a path that rolls the tool over a convex edge between two contacts at nearly the same
// height. The pivot point of the tool circles the edge while the axis turns along with it. Returns
// an empty list whenever the geometry does not fit or any pose or link collides, so a result is
// either complete or absent.
std::vector<MdsPose> pivotAboutEdge(const CombinedMds &mds, const MeshCollisionGeometry &geometry,
                                    const ToolBody &cutter, const MdsPose &from,
                                    const MdsPose &to)
{
    using namespace finishlinks;
    const double e = pivotOffset(cutter);
    const Tool6 t0 = machineOf(mds, from), t1 = machineOf(mds, to);
    const Vec3 m0 = rotateToPlanning(mds, from.normal), m1 = rotateToPlanning(mds, to.normal);
    const double l0 = std::hypot(m0[0], m0[1]), l1 = std::hypot(m1[0], m1[1]);
    // The normals need a horizontal part to be scaled to unit length. Written as negated
    // comparisons, the first two tests also refuse NaN.
    if (!(l0 > 1e-6) || !(l1 > 1e-6) || std::fabs(t1.p[2] - t0.p[2]) > 0.02)
        return {};
    const double n0[2] = {m0[0] / l0, m0[1] / l0}, n1[2] = {m1[0] / l1, m1[1] / l1};
    const double c0[2] = {t0.p[0] + e * t0.a[0], t0.p[1] + e * t0.a[1]};
    const double c1[2] = {t1.p[0] + e * t1.a[0], t1.p[1] + e * t1.a[1]};
    // Each contact, back from the centre along its surface normal.
    const double k0[2] = {c0[0] - e * n0[0], c0[1] - e * n0[1]};
    const double k1[2] = {c1[0] - e * n1[0], c1[1] - e * n1[1]};
    // The edge: where the two contacts' tangent lines meet, the contacts themselves when
    // they lie together.
    double edge[2] = {(k0[0] + k1[0]) / 2, (k0[1] + k1[1]) / 2};
    const double cross = n0[0] * n1[1] - n0[1] * n1[0];
    if (std::hypot(k1[0] - k0[0], k1[1] - k0[1]) > 0.02) {
        if (std::fabs(cross) < 0.0872) // under 5 degrees: a face, no edge
            return {};
        // k0 + s (-n0y, n0x) on the line of n1 through k1.
        const double s = ((k1[0] - k0[0]) * n1[0] + (k1[1] - k0[1]) * n1[1]) / cross;
        edge[0] = k0[0] - s * n0[1];
        edge[1] = k0[1] + s * n0[0];
    }
    const double reach = 2.5;
    const double d0 = std::hypot(edge[0] - k0[0], edge[1] - k0[1]);
    const double d1 = std::hypot(edge[0] - k1[0], edge[1] - k1[1]);
    if (d0 > reach || d1 > reach)
        return {};
    // Convex: each contact lies on the part side of the other's tangent line.
    if ((k1[0] - edge[0]) * n0[0] + (k1[1] - edge[1]) * n0[1] > 0.02 ||
        (k0[0] - edge[0]) * n1[0] + (k0[1] - edge[1]) * n1[1] > 0.02)
        return {};
    const double psi0 = std::atan2(n0[1], n0[0]);
    const double dPsi = std::remainder(std::atan2(n1[1], n1[0]) - psi0, 2 * kPi);
    const double phi0 = std::atan2(t0.a[1], t0.a[0]);
    const double dPhi = std::remainder(std::atan2(t1.a[1], t1.a[0]) - phi0, 2 * kPi);
    // A turn the other way round than the normal swings is no roll over the edge.
    if (dPsi * dPhi < 0 && std::fabs(dPsi) > 1e-3 && std::fabs(dPhi) > 1e-3)
        return {};
    // One step per degree of the larger turn, so 45.5 degrees gives 46 steps and 47 poses. Below
    // two steps there is nothing to roll round.
    const int steps = int(std::ceil(std::max(std::fabs(dPsi), std::fabs(dPhi)) / (kPi / 180)));
    if (steps < 2 || steps > 360)
        return {};
    // Onto the edge along the first face, round it, then off along the second.
    const double r0 = (c0[0] - edge[0]) * n0[0] + (c0[1] - edge[1]) * n0[1];
    const double r1 = (c1[0] - edge[0]) * n1[0] + (c1[1] - edge[1]) * n1[1];
    std::vector<Tool6> path;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        const double psi = psi0 + t * dPsi, phi = phi0 + t * dPhi;
        // A thousandth more than the contacts' own clearance: the check wants them apart.
        const double r = std::max(r0 + t * (r1 - r0), 0.0) + 0.001;
        Tool6 q = t0;
        q.a[0] = std::cos(phi);
        q.a[1] = std::sin(phi);
        q.a[2] = 0;
        // Places the pivot point at distance r from the edge in direction psi, then goes back e
        // along the axis to reach the tip.
        q.p[0] = edge[0] + r * std::cos(psi) - e * q.a[0];
        q.p[1] = edge[1] + r * std::sin(psi) - e * q.a[1];
        q.p[2] = t0.p[2] + t * (t1.p[2] - t0.p[2]);
        path.push_back(q);
    }
    std::vector<MdsPose> out;
    // Needed for correctness: before points into out, and this reserve covers every push_back, so
    // the elements never move.
    out.reserve(path.size());
    const MdsPose *before = &from;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const Tool6 &q = path[i];
        if (!clearOfMesh(geometry, cutter, q))
            return {};
        MdsPose p = writeBack(mds, to, q);
        // The moves along the faces keep their direction bit for bit: a turn of a rounding
        // error would make them turns, tested as such.
        if (i == 0)
            p.direction = from.direction;
        else if (i + 1 == path.size())
            p.direction = to.direction;
        p.rapid = 0;
        p.checkedLink = 1;
        if (!checkPoseLink(mds, geometry, cutter, *before, p, true))
            return {};
        out.push_back(p);
        before = &out.back();
    }
    if (!checkPoseLink(mds, geometry, cutter, out.back(), to, true))
        return {};
    return out;
}

// Takes the layers out of source and counts their poses again. Afterwards source has no layers,
// and its completed flag is changed too: both objects count as completed only if at least one pose
// is left.
CombinedMds recountMdsPoses(CombinedMds &source)
{
    CombinedMds out = source;
    out.layers = std::move(source.layers);
    source.layers.clear();
    out.totalPoseCount = 0;
    for (const MdsLayer &l : out.layers)
        for (const auto &piece : l.pieces)
            out.totalPoseCount += piece.size();
    out.completed = source.completed = out.totalPoseCount != 0;
    return out;
}

// Works on a copy and returns it; a plan that is not completed comes back unchanged.
CombinedMds planFinishConnections(const CombinedMds &mds, const LayerContourMap &sliceContours,
                                  const std::array<float, 3> &axis,
                                  const FinishConnectionParams &params, JobContext *job)
{
    CombinedMds result = mds;
    if (!result.completed)
        return result;
    const PlaneFrame frame = planeFrameFromAxis(axis);
    const Vec3 c = toModelFrame(result, {0, 0, 0});
    // Distance from the rotary axis, measured in the plane of frame.u and frame.v from the
    // model-frame image of the planning origin.
    auto planeDistance = [&](const Vec3 &p) {
        const Vec3 d{p[0] - c[0], p[1] - c[1], p[2] - c[2]};
        return std::hypot(frame.u[0] * d[0] + frame.u[1] * d[1] + frame.u[2] * d[2],
                          frame.v[0] * d[0] + frame.v[1] * d[1] + frame.v[2] * d[2]);
    };
    const bool meshChecks = params.fastChecks && params.geometry && params.cutter;
    const float clearance = std::max(0.1f, params.safetyClearance);
    float l = 0;
    if (params.dynamicSafetyRadius) {
        for (const auto &[k, loops] : sliceContours)
            for (const SectionLoop &loop : loops)
                for (const SectionPoint &p : loop)
                    l = std::max(l, planeDistance(p));
        for (const MdsLayer &layer : result.layers)
            for (const auto &piece : layer.pieces)
                for (const MdsPose &p : piece)
                    l = std::max(l, planeDistance(p.position));
    }
    if (meshChecks)
        l = std::max(l, float(shankRadius(params.cutter->shape) + params.geometry->maxRadius));
    // Fallback radius for the whole job, taken before any contact is filtered. A layer uses it
    // when it offers nothing to measure.
    const float R = l > 0 ? l + clearance : std::max(1.0f, params.manualSafetyRadius);
    result.totalPoseCount = 0;

    std::atomic<std::size_t> done{0};
    const std::size_t n = result.layers.size();
    detail::parallelItems(n, job, 1, [&](std::size_t li) {
        MdsLayer &layer = result.layers[li];
        // Must come before the radius is measured and the loop assembled, as both read the poses
        // this call moves, adds or removes.
        if (meshChecks)
            filterLayerContacts(layer, result, *params.geometry, *params.cutter, job);
        const auto contour = sliceContours.find(layer.layerIndex);
        float r;
        if (params.dynamicSafetyRadius) {
            float u = 0;
            if (contour != sliceContours.end())
                for (const SectionLoop &loop : contour->second)
                    for (const SectionPoint &p : loop)
                        u = std::max(u, planeDistance(p));
            for (const auto &piece : layer.pieces)
                for (const MdsPose &p : piece)
                    u = std::max(u, planeDistance(p.position));
            // Here u covers just this layer's contour and remaining poses, so a slim layer gets a
            // smaller retract radius than the whole part would need.
            r = u > 0 ? u + clearance : R;
        } else {
            r = std::max(1.0f, params.manualSafetyRadius);
        }
        if (meshChecks) {
            const std::vector<MdsPose> *first = nullptr;
            for (const auto &piece : layer.pieces)
                if (!piece.empty()) {
                    first = &piece;
                    break;
                }
            if (first) {
                const double z = toPlanningFrame(result, first->front().position)[2];
                const double D = 2 * shankRadius(params.cutter->shape);
                // Replaces the radius chosen above with one from the mesh near the layer, in a
                // band as wide as the shank. With a shank radius of 4, a mesh radius of 20 there
                // and a clearance of 1, r is 20 + 4 + 1 = 25; a pose at radius 27 then raises it
                // to 28. The band is centred on the first pose alone.
                r = float(maxRadiusInAxialRange(*params.geometry, z - (D / 2 + 0.001),
                                                z + (D / 2 + 0.001)) +
                          D / 2 + clearance);
                for (const auto &piece : layer.pieces)
                    for (const MdsPose &p : piece) {
                        const Vec3 q = toPlanningFrame(result, p.position);
                        r = std::max(r, std::hypot(q[0], q[1]) + clearance);
                    }
            } else {
                r = R;
            }
        }
        LayerLoopSettings settings;
        // Points into sliceContours, which outlives the loop; null tells that the layer has no
        // contour.
        settings.material = contour != sliceContours.end() ? &contour->second : nullptr;
        settings.frame = frame;
        settings.spacing = params.atomicSpacing;
        settings.toolLength = params.cutter ? float(params.cutter->shape.overallLength) : 0;
        settings.safetyRadius = r;
        settings.linkChecks = true;
        settings.skipDirectTest = params.tapered;
        settings.checker = params.geometry;
        settings.cutter = params.cutter;
        settings.fast = params.fastChecks;
        settings.job = job;
        assembleLayerLoop(layer, result, settings);
        // The incremented value is unique to one thread, so the closing message for finished == n
        // appears once.
        const std::size_t finished = ++done;
        if (finished % 50 == 0 || finished == n) {
            qCInfo(lcFourAxisFinish, "Finish connections: %zu/%zu layers", finished, n);
        }
    });
    // Summed after the parallel part, so the layer counters need no locking. The pose total is
    // taken here as well and thus covers what the assembly left in the pieces.
    MdsLayerCounters sum;
    for (const MdsLayer &layer : result.layers) {
        const MdsLayerCounters &k = layer.counters;
        sum.sweepsReused += k.sweepsReused;
        sum.droppedContacts += k.droppedContacts;
        sum.repairedContacts += k.repairedContacts;
        sum.stableAxisContacts += k.stableAxisContacts;
        sum.bypassedCornerEdges += k.bypassedCornerEdges;
        sum.directLocalLinks += k.directLocalLinks;
        sum.liftedLinks += k.liftedLinks;
        sum.safetyRetracts += k.safetyRetracts;
        for (const auto &piece : layer.pieces)
            result.totalPoseCount += piece.size();
    }
    qCInfo(lcFourAxisFinish, "Finish planning sweeps reused: %llu chain edges",
           static_cast<unsigned long long>(sum.sweepsReused));
    if (params.fastChecks) {
        qCInfo(lcFourAxisFinish,
               "Finish FAST selected-contact filter: dropped %llu contacts; repaired %llu; "
               "stable-axis contacts %llu; bypassed %llu corner edges",
               static_cast<unsigned long long>(sum.droppedContacts),
               static_cast<unsigned long long>(sum.repairedContacts),
               static_cast<unsigned long long>(sum.stableAxisContacts),
               static_cast<unsigned long long>(sum.bypassedCornerEdges));
        qCInfo(lcFourAxisFinish,
               "Finish FAST local links: direct %llu; lifted %llu; safety retracts %llu",
               static_cast<unsigned long long>(sum.directLocalLinks),
               static_cast<unsigned long long>(sum.liftedLinks),
               static_cast<unsigned long long>(sum.safetyRetracts));
    }
    return result;
}

} // namespace fouraxis
