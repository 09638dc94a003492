/*
 * Joins the separate pieces of one layer into a single closed tool path, layer.poseLoop.
 * assembleLayerLoop first drops short pieces that cannot be linked cleanly on either side, then
 * copies the remaining poses in order and asks linkPoses to bridge the gaps, the last one leading
 * back to the start. linkPoses tries local links before it falls back to a retract around a
 * cylinder about the rotary axis. LayerLinks holds a reference to the layer, so its methods write
 * straight into poseLoop and the counters, and the order of calls is the order of the path.
 * Checker, cutter and material are optional, and tests that need a missing one are skipped.
 */
#include "internal/LayerLoop.h"

#include "internal/FinishConnections.h"

#include "../collision/internal/SafeTransfer.h"
#include "../collision/internal/SweepChecks.h"
#include "../collision/internal/ToolPoseQuery.h"

#include <platform/Job.h>
#include <tridexel/CutterShape.h>

#include <algorithm>
#include <cmath>

namespace fouraxis {

namespace {

constexpr float kDegree = 3.14159265f / 180.0f;

float dot(const Vec3 &a, const Vec3 &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec3 sub(const Vec3 &a, const Vec3 &b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec3 add(const Vec3 &a, const Vec3 &b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vec3 scale(const Vec3 &a, float s)
{
    return {a[0] * s, a[1] * s, a[2] * s};
}
float length(const Vec3 &a)
{
    return std::sqrt(dot(a, a));
}
Vec3 lerp(const Vec3 &a, const Vec3 &b, float t)
{
    return add(a, scale(sub(b, a), t));
}

// Returns false and leaves v as it was when its length is 1e-6 or less, so callers can chain a
// fallback direction. The negated comparison also sends a NaN vector down that branch.
bool unit(Vec3 &v)
{
    const float sq = dot(v, v);
    if (!(sq > 1e-12f))
        return false;
    v = scale(v, 1.0f / std::sqrt(sq));
    return true;
}

// A zero vector stays zero through unit, which makes the dot product 0 and the result 90 degrees,
// so a missing direction counts as a large turn. The clamp keeps rounding just past 1 from turning
// acos into NaN.
float angleBetween(Vec3 a, Vec3 b)
{
    unit(a);
    unit(b);
    return std::acos(std::clamp(dot(a, b), -1.0f, 1.0f));
}

MdsPose movePose(const Vec3 &position, const Vec3 &direction, bool rapid)
{
    MdsPose p;
    p.position = position;
    p.direction = direction;
    p.rapid = rapid ? 1 : 0;
    p.checkNeeded = 1;
    return p;
}

} // namespace

// Positions and directions may each differ by up to 1e-6 in length. Flags such as rapid are not
// compared, so poses that differ only in flags count as the same.
bool samePose(const MdsPose &a, const MdsPose &b)
{
    const Vec3 dp = sub(a.position, b.position), dd = sub(a.direction, b.direction);
    return dot(dp, dp) <= 1e-12f && dot(dd, dd) <= 1e-12f;
}

// The link tolerance is the spacing held between 0.05 and 0.2: a spacing of 0.01 gives 0.05 and
// one of 3 gives 0.2. Rapid steps and the cylinder radius are at least 1, which keeps the later
// divisions by them valid.
LayerLinks::LayerLinks(MdsLayer &layer, const CombinedMds &program,
                       const LayerLoopSettings &settings)
    : m_layer(layer), m_program(program), m_settings(settings),
      m_linkTolerance(std::min(0.2f, std::max(0.05f, settings.spacing))),
      m_rapidStep(std::max(settings.spacing, 1.0f)), m_radius(std::max(1.0f, settings.safetyRadius))
{
    const Vec3 &u = settings.frame.u, &v = settings.frame.v;
    m_normal = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    unit(m_normal);
    m_axisDirection = program.sliceAxis;
    // Relies on m_normal being set already, since a zero slice axis takes the plane normal in its
    // place.
    if (!unit(m_axisDirection))
        m_axisDirection = m_normal;
    // The model point that lands on the planning origin, which lies on the rotary axis.
    m_axisPoint = toModelFrame(program, {0, 0, 0});
    // The loops are flattened with the same u and v that MaterialPolygons uses for its query
    // points, so both sides of each test share one coordinate system. Without material m_material
    // stays empty, and the methods check for that.
    if (settings.material) {
        std::vector<PlanePolygon> polygons;
        for (const SectionLoop &line : *settings.material) {
            if (line.size() < 3)
                continue;
            PlanePolygon poly;
            for (const SectionPoint &p : line)
                poly.push_back({dot(p, u), dot(p, v)});
            polygons.push_back(std::move(poly));
        }
        m_material.emplace(std::move(polygons), settings.frame, settings.toolLength);
    }
}

// A pose equal to the last one within samePose's tolerance is dropped, and the earlier pose keeps
// its flags. Callers can therefore emit the end of one move and the start of the next without
// creating zero-length steps.
void LayerLinks::append(const MdsPose &pose)
{
    if (!m_layer.poseLoop.empty() && samePose(m_layer.poseLoop.back(), pose))
        return;
    m_layer.poseLoop.push_back(pose);
}

// Checker and cutter are dereferenced here, so the caller must have made sure that both are set.
bool LayerLinks::collides(const MdsPose &pose) const
{
    return toolPoseCollides(*m_settings.checker, *m_settings.cutter,
                            toPlanningPose(m_program, pose), 0, kContactTolerance);
}

bool LayerLinks::sweepClear(const MdsPose &a, const MdsPose &b) const
{
    if (!m_settings.checker || !m_settings.cutter)
        return true;
    return checkPlanningPoseSweep(*m_settings.checker, *m_settings.cutter,
                                  toPlanningPose(m_program, a), toPlanningPose(m_program, b),
                                  !a.rapid && !b.rapid, m_settings.fast ? 64 : 1024);
}

// Judges the direct move from a to b without emitting anything. A problem comes from the tool
// checks or the shank, while crossesMaterial comes from the path of the tip.
LinkTest LayerLinks::testLink(const MdsPose &a, const MdsPose &b) const
{
    LinkTest r;
    if (m_settings.checker && m_settings.cutter) {
        const Vec3 d = sub(b.position, a.position);
        // With a tool to check, a turn above 5 degrees or a move longer than 2 units is refused
        // before the costlier sweep. A move of 3 units gives 9 > 4 and is a problem at once.
        if (angleBetween(a.direction, b.direction) > 0.08726646f || dot(d, d) > 4.0f) {
            r.problem = true;
            return r;
        }
    }
    if (!sweepClear(a, b))
        r.problem = true;
    if (!m_settings.linkChecks || !m_material)
        return r;
    const float len = length(sub(b.position, a.position));
    // Both ends are pulled in by one tolerance, because linkCrosses counts mere touching and a
    // pose resting on the boundary would otherwise fail. For a length of 1 and a tolerance of 0.2
    // the stretch from 0.2 to 0.8 is tested; at 0.4 or less nothing would remain.
    if (len > 2 * m_linkTolerance) {
        const float h = m_linkTolerance / len;
        r.crossesMaterial = m_material->linkCrosses(
            lerp(a.position, b.position, h), lerp(a.position, b.position, 1 - h), m_linkTolerance);
    }
    if (m_material->shankSweepCrosses(a, b))
        r.problem = true;
    return r;
}

// Emits poses after a up to and including b; a itself is expected to be in the loop already. A
// length of 2.5 with step 1 gives three poses, at 1/3, 2/3 and 1. The count depends on distance
// alone, so a pure turn becomes one pose. The last pose takes b's position and direction
// unchanged, which the exact comparison in assembleLayerLoop depends on.
void LayerLinks::emitSampledMove(const MdsPose &a, const MdsPose &b, float step, bool rapid)
{
    const int n =
        std::max(1, int(std::ceil(length(sub(b.position, a.position)) / std::max(step, 1e-4f))));
    for (int i = 1; i <= n; ++i) {
        const float t = float(i) / float(n);
        const Vec3 d = i == n ? b.direction : slerpDirection(a.direction, b.direction, t);
        Vec3 p = b.position;
        if (i < n) {
            // A rapid move, or one without a cutter, runs the tip along the straight line. A
            // cutting move lets interpolateToolTip place the tip from the cutter, both end poses
            // and the direction already chosen for this step.
            if (rapid || !m_settings.cutter) {
                p = lerp(a.position, b.position, t);
            } else {
                const double p0[3] = {a.position[0], a.position[1], a.position[2]};
                const double p1[3] = {b.position[0], b.position[1], b.position[2]};
                const double d0[3] = {a.direction[0], a.direction[1], a.direction[2]};
                const double d1[3] = {b.direction[0], b.direction[1], b.direction[2]};
                const double dm[3] = {d[0], d[1], d[2]};
                double out[3];
                interpolateToolTip(*m_settings.cutter, p0, d0, p1, d1, dm, t, out);
                p = {float(out[0]), float(out[1]), float(out[2])};
            }
        }
        append(movePose(p, d, rapid));
    }
}

// Turns the tool on the spot in steps of at most about 5 degrees, so 12 degrees takes three poses.
// Both directions must be unit vectors, as their dot product goes directly into acos.
void LayerLinks::emitToolAxisTurn(const Vec3 &position, const Vec3 &from, const Vec3 &to)
{
    const int n = std::max(
        1, int(std::ceil(std::acos(std::clamp(dot(from, to), -1.0f, 1.0f)) / (5 * kDegree))));
    for (int i = 1; i <= n; ++i)
        append(movePose(position, slerpDirection(from, to, float(i) / float(n)), true));
}

// Tests the move with the tool held in direction d, whatever directions the two poses carry. Shank
// samples start one step after a, so a pose in contact with the material does not rule out its own
// departure; b is included.
bool LayerLinks::straightMoveClear(const MdsPose &a, const MdsPose &b, const Vec3 &d) const
{
    const int n =
        std::max(1, int(std::ceil(length(sub(b.position, a.position)) / m_linkTolerance)));
    if (m_material)
        for (int i = 1; i <= n; ++i)
            if (m_material->shankCrosses(lerp(a.position, b.position, float(i) / float(n)), d))
                return false;
    if (m_settings.fast && m_settings.checker && m_settings.cutter) {
        MdsPose pa = a, pb = b;
        pa.direction = d;
        pb.direction = d;
        if (!checkPlanningPoseSweep(*m_settings.checker, *m_settings.cutter,
                                    toPlanningPose(m_program, pa), toPlanningPose(m_program, pb),
                                    false, 64))
            return false;
    }
    return true;
}

// x is the fraction of the way from each pose to its exit point on the cylinder. The path tested
// is up from one pose, across between the lifted points, and down to the other. The second leg is
// sampled from the target outwards, which leaves the contact pose out at that end too. m_material
// must be set.
bool LayerLinks::liftedShortcutClear(const MdsPose &from, const MdsPose &to, const Vec3 &startExit,
                                     const Vec3 &endExit, const Vec3 &d0, const Vec3 &d1,
                                     float x) const
{
    const MdsPose l0 = movePose(lerp(from.position, startExit, x), d0, true);
    const MdsPose l1 = movePose(lerp(to.position, endExit, x), d1, true);
    if (!straightMoveClear(from, l0, d0) || !straightMoveClear(to, l1, d1) ||
        m_material->shankSweepCrosses(l0, l1))
        return false;
    if (m_settings.checker && m_settings.cutter) {
        if (collides(l0) || collides(l1))
            return false;
        if (!sweepClear(from, l0) || !sweepClear(l0, l1) || !sweepClear(l1, to))
            return false;
    }
    return true;
}

// Looks for a small lift that clears, and emits nothing until one is found, so a false result
// leaves the loop untouched for the full retract. Without material polygons there is nothing to
// measure a lift against, and it returns false.
bool LayerLinks::tryLiftedShortcut(const MdsPose &from, const MdsPose &to, const Vec3 &startExit,
                                   const Vec3 &endExit, const Vec3 &d0, const Vec3 &d1)
{
    if (!m_material || m_material->polygons().empty())
        return false;
    float lo = 0;
    for (const float trial : {0.0625f, 0.125f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        if (!liftedShortcutClear(from, to, startExit, endExit, d0, d1, trial)) {
            lo = trial;
            continue;
        }
        // Five halvings narrow the gap between the last failed fraction and the first clear one.
        // If 0.125 fails and 0.25 passes, 0.1875 is tried next and the gap ends at 0.125 / 32. x
        // only moves to fractions that passed, so the height emitted below has been tested.
        float x = trial;
        for (int k = 0; k < 5; ++k) {
            const float mid = (lo + x) / 2;
            if (liftedShortcutClear(from, to, startExit, endExit, d0, d1, mid))
                x = mid;
            else
                lo = mid;
        }
        const MdsPose l0 = movePose(lerp(from.position, startExit, x), d0, true);
        const MdsPose l1 = movePose(lerp(to.position, endExit, x), d1, true);
        emitSampledMove(from, l0, m_rapidStep, true);
        emitSampledMove(l0, l1, m_rapidStep, true);
        emitSampledMove(l1, to, m_rapidStep, true);
        ++m_layer.counters.safetyRetracts;
        return true;
    }
    return false;
}

// Expects from to be at the end of the loop already and finishes at to. The first method that
// succeeds emits its poses and returns: an edge pivot or planned transfer in fast mode, a direct
// move, a small lift, and last the route round the safety cylinder.
void LayerLinks::linkPoses(const MdsPose &from, const MdsPose &to)
{
    if (samePose(from, to)) {
        append(to);
        return;
    }
    if (m_settings.fast && m_settings.checker && m_settings.cutter) {
        // Two pieces meeting on a convex edge: the tool rolls over it in contact.
        const std::vector<MdsPose> pivot =
            pivotAboutEdge(m_program, *m_settings.checker, *m_settings.cutter, from, to);
        if (!pivot.empty()) {
            for (const MdsPose &p : pivot)
                append(p);
            // The target is copied so that the flag marks the loop's entry without changing the
            // pose in the piece.
            MdsPose last = to;
            last.checkedLink = 1;
            append(last);
            ++m_layer.counters.directLocalLinks;
            return;
        }
        const PlanningToolPose p0 = toPlanningPose(m_program, from);
        const PlanningToolPose p1 = toPlanningPose(m_program, to);
        const Vec3 n0 = rotateToPlanning(m_program, from.normal);
        const Vec3 n1 = rotateToPlanning(m_program, to.normal);
        double a[3] = {n0[0], n0[1], n0[2]}, b[3] = {n1[0], n1[1], n1[2]};
        const TransferPath link =
            planSafeTransfer(*m_settings.checker, *m_settings.cutter, p0, p1, a, b, 0.5, 2.0, true);
        if (!link.poses.empty()) {
            // Index 0 is the start of the transfer, which the loop already holds.
            for (std::size_t i = 1; i < link.poses.size(); ++i) {
                MdsPose p;
                // The final pose is taken from to and not converted back from the planning frame.
                // The round trip would change its last digits, and appendPiece would no longer
                // find it exactly equal to the first pose of the next piece.
                if (i + 1 == link.poses.size()) {
                    p = to;
                } else {
                    const PlanningToolPose &q = link.poses[i];
                    p.position = toModelFrame(m_program,
                                              {float(q.tip[0]), float(q.tip[1]), float(q.tip[2])});
                    // Directions turn back by M^T alone; a copy of the program would read
                    // the layers other threads are assembling.
                    p.direction = rotateToModel(
                        m_program, {float(q.axis[0]), float(q.axis[1]), float(q.axis[2])});
                    unit(p.direction);
                }
                p.rapid = 0;
                p.checkNeeded = 1;
                p.checkedLink = 1;
                append(p);
            }
            if (link.lift > 0)
                ++m_layer.counters.liftedLinks;
            else
                ++m_layer.counters.directLocalLinks;
            return;
        }
    }
    if (!m_settings.skipDirectTest) {
        const LinkTest t = testLink(from, to);
        if (!t.crossesMaterial && !t.problem) {
            emitSampledMove(from, to, m_linkTolerance, false);
            return;
        }
    }
    // The start direction falls back to the target's direction and then to the plane normal, and
    // the end direction falls back to the start's. The exits and turns below thus do not begin
    // with a zero vector.
    Vec3 d0 = from.direction;
    if (!unit(d0)) {
        d0 = to.direction;
        if (!unit(d0))
            d0 = m_normal;
    }
    Vec3 d1 = to.direction;
    if (!unit(d1))
        d1 = d0;
    // The point on the rotary axis level with from. With the axis along y through the origin, from
    // at (3, 7, 4) gives (0, 7, 0). Both exits are measured from this one foot.
    const Vec3 foot = add(
        m_axisPoint, scale(m_axisDirection, dot(sub(from.position, m_axisPoint), m_axisDirection)));
    const Vec3 startExit =
        exitOnSafetyCylinder(from.position, d0, foot, m_settings.frame, m_radius);
    const Vec3 endExit = exitOnSafetyCylinder(to.position, d1, foot, m_settings.frame, m_radius);
    const Vec3 &u = m_settings.frame.u, &v = m_settings.frame.v;
    const Vec3 s0 = sub(startExit, foot), s1 = sub(endExit, foot);
    const float startAngle = std::atan2(dot(s0, v), dot(s0, u));
    const float endAngle = std::atan2(dot(s1, v), dot(s1, u));
    float sweep = endAngle - startAngle;
    // Wrapping into half a turn either way picks the shorter way round: from 170 to -170 degrees
    // the difference of -340 becomes +20.
    while (sweep > 3.1415927f)
        sweep -= 6.2831855f;
    while (sweep < -3.1415927f)
        sweep += 6.2831855f;
    if (!m_settings.fast && tryLiftedShortcut(from, to, startExit, endExit, d0, d1))
        return;
    emitSampledMove(from, movePose(startExit, d0, true), m_rapidStep, true);
    // Unit direction from the axis out to an exit point, within the slice plane. An offset with no
    // part in the plane has no such direction, so d0 stands in.
    auto radial = [&](const Vec3 &offset) {
        Vec3 r = add(scale(u, dot(offset, u)), scale(v, dot(offset, v)));
        if (!unit(r))
            r = d0;
        return r;
    };
    const Vec3 r0 = radial(s0), r1 = radial(s1);
    // The tool is turned to point radially outwards before it goes round, because the arc poses
    // below all point that way. At the far exit the matching turn goes from radial to d1 before
    // the descent.
    emitToolAxisTurn(startExit, d0, r0);
    // Arc length divided by the rapid step: 1.25 radians at radius 10 with step 1 gives 12.5,
    // hence 13 poses.
    const int n = std::max(1, int(std::ceil(std::fabs(sweep) * m_radius / m_rapidStep)));
    for (int i = 1; i <= n; ++i) {
        const float angle = startAngle + float(i) / float(n) * sweep;
        Vec3 dir = add(scale(u, std::cos(angle)), scale(v, std::sin(angle)));
        unit(dir);
        append(movePose(add(foot, scale(dir, m_radius)), dir, true));
    }
    emitToolAxisTurn(endExit, r1, d1);
    emitSampledMove(movePose(endExit, d1, true), to, m_rapidStep, true);
    ++m_layer.counters.safetyRetracts;
}

namespace {

// Adds up tip travel only; a single pose or a turn on the spot has length 0.
float pieceLength(const std::vector<MdsPose> &piece)
{
    float s = 0;
    for (std::size_t i = 1; i < piece.size(); ++i)
        s += length(sub(piece[i].position, piece[i - 1].position));
    return s;
}

// No tolerance here, unlike samePose, because an earlier sweep result holds only for the very
// poses it was computed for.
bool exactlyEqual(const MdsPose &a, const MdsPose &b)
{
    return a.position == b.position && a.direction == b.direction;
}

} // namespace

// Rebuilds poseLoop from the pieces, replacing what it held. The pieces serve as input throughout
// and are changed only at the end, where the dropped ones are emptied.
void assembleLayerLoop(MdsLayer &layer, const CombinedMds &program,
                       const LayerLoopSettings &settings)
{
    layer.poseLoop.clear();
    layer.counters.sweepsReused = 0;
    layer.counters.safetyRetracts = 0;
    if (layer.pieces.empty())
        return;
    LayerLinks links(layer, program, settings);
    // Holds original piece indices, since pieceFlags and pieceTags are indexed by those and not by
    // position among the non-empty pieces.
    std::vector<std::size_t> nonEmpty;
    for (std::size_t i = 0; i < layer.pieces.size(); ++i)
        if (!layer.pieces[i].empty())
            nonEmpty.push_back(i);
    if (nonEmpty.empty())
        return;
    auto flagOf = [&](std::size_t i) { return i < layer.pieceFlags.size() && layer.pieceFlags[i]; };

    std::vector<bool> removed(layer.pieces.size(), false);
    const std::size_t m = nonEmpty.size();
    // With fewer than three pieces the previous and next neighbours would be the same piece, so
    // nothing is dropped.
    if (settings.linkChecks && settings.material && m >= 3) {
        // A spacing of 0.5 allows pieces up to 2.5 long and runs up to 7.5; a spacing of 0.1 falls
        // back to 1 and 3.
        const float maxShort = std::max(5 * settings.spacing, 1.0f);
        const float maxRun = 3 * maxShort;
        std::vector<bool> flagged(m, false);
        std::vector<float> lengths(m);
        for (std::size_t i = 0; i < m; ++i) {
            const std::size_t k = nonEmpty[i];
            const auto &piece = layer.pieces[k];
            lengths[i] = pieceLength(piece);
            // A negative tag protects a piece from removal; a piece without a tag entry can be
            // removed.
            const bool removable = k >= layer.pieceTags.size() || layer.pieceTags[k] >= 0;
            if (!removable || lengths[i] > maxShort)
                continue;
            // The pieces form a cycle. Adding m before subtracting 1 keeps the unsigned index from
            // wrapping below zero at i = 0.
            const auto &prev = layer.pieces[nonEmpty[(i + m - 1) % m]];
            const auto &next = layer.pieces[nonEmpty[(i + 1) % m]];
            const LinkTest in = links.testLink(prev.back(), piece.front());
            const LinkTest out = links.testLink(piece.back(), next.front());
            // Both the link in and the link out must fail; one good link is enough to keep the
            // piece.
            flagged[i] = (in.crossesMaterial || in.problem) && (out.crossesMaterial || out.problem);
        }
        // Starting the walk after an unflagged piece keeps a run from being split where the index
        // wraps. With five pieces and 4 and 0 flagged, firstClear is 1 and the walk visits 2, 3,
        // 4, 0, 1, so 4 and 0 form one run. If all are flagged, none is removed.
        std::size_t firstClear = m;
        for (std::size_t i = 0; i < m; ++i)
            if (!flagged[i]) {
                firstClear = i;
                break;
            }
        if (firstClear < m) {
            // Walk once round the cycle from the position after the first unflagged one.
            std::size_t step = 0;
            while (step < m) {
                const std::size_t i = (firstClear + 1 + step) % m;
                if (!flagged[i]) {
                    ++step;
                    continue;
                }
                std::size_t run = 0;
                float runLength = 0;
                while (step + run < m && flagged[(firstClear + 1 + step + run) % m]) {
                    runLength += lengths[(firstClear + 1 + step + run) % m];
                    ++run;
                }
                // A run is dropped whole or kept whole, and only if at least two pieces remain
                // outside it. With a limit of 3, lengths 0.8 and 0.9 add up to 1.7 and both go.
                if (runLength <= maxRun && m >= run + 2)
                    for (std::size_t r = 0; r < run; ++r)
                        removed[nonEmpty[(firstClear + 1 + step + r) % m]] = true;
                step += run;
            }
        }
    }
    std::vector<std::size_t> kept;
    for (const std::size_t k : nonEmpty)
        if (!removed[k])
            kept.push_back(k);
    if (kept.empty())
        kept = nonEmpty;

    // first is 0 for the opening piece and 1 for the others, whose first pose was already emitted
    // by the link leading to them.
    auto appendPiece = [&](std::size_t k, std::size_t first) {
        const auto &piece = layer.pieces[k];
        const bool flag = flagOf(k);
        for (std::size_t a = first; a < piece.size(); ++a) {
            // A cancelled job leaves by exception, with poseLoop only partly built.
            if (settings.job)
                settings.job->throwIfCancelled();
            const MdsPose &p = piece[a];
            // Skips the sweep test for a step already marked as checked, by its piece's flag or by
            // the pose itself. This holds only if the loop really ends at the piece's previous
            // pose, hence the exact comparison; in fast mode a flagged piece's pose must also have
            // checkNeeded at 0.
            if (((flag && (!settings.fast || p.checkNeeded == 0)) || p.checkedLink) && a > 0 &&
                !layer.poseLoop.empty() && exactlyEqual(layer.poseLoop.back(), piece[a - 1])) {
                ++layer.counters.sweepsReused;
                links.append(p);
                continue;
            }
            if (layer.poseLoop.empty()) {
                links.append(p);
                continue;
            }
            const MdsPose last = layer.poseLoop.back();
            const bool turn = settings.checker && settings.cutter &&
                              angleBetween(p.direction, last.direction) > 5 * kDegree;
            if (settings.linkChecks && settings.material) {
                if (!turn && links.sweepClear(last, p)) {
                    // With checker and cutter set, a step that gets here turns by 5 degrees at
                    // most and is accepted. Without them sweepClear returns true, so a turn of 30
                    // degrees is left to testLink's material tests.
                    bool accept = angleBetween(p.direction, last.direction) <= 20 * kDegree;
                    if (!accept) {
                        const LinkTest t = links.testLink(last, p);
                        accept = !t.crossesMaterial && !t.problem;
                    }
                    if (accept) {
                        links.append(p);
                        continue;
                    }
                }
                links.linkPoses(last, p);
                continue;
            }
            links.append(p);
        }
    };
    appendPiece(kept.front(), 0);
    for (std::size_t i = 1; i < kept.size(); ++i) {
        links.linkPoses(layer.pieces[kept[i - 1]].back(), layer.pieces[kept[i]].front());
        appendPiece(kept[i], 1);
    }
    // Closes the loop by returning to the first kept pose; a single piece is linked to its own
    // start.
    links.linkPoses(layer.pieces[kept.back()].back(), layer.pieces[kept.front()].front());
    // Dropped pieces are emptied and not erased, so the indices stay in step with pieceTags and
    // pieceFlags.
    for (std::size_t k = 0; k < layer.pieces.size(); ++k)
        if (removed[k])
            layer.pieces[k].clear();
}

} // namespace fouraxis
