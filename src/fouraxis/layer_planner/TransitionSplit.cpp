/*
 * Cuts machining segments wherever the move between two neighbouring poses is not clear, and keeps
 * the pieces of two or more atoms. splitSegmentsByTransitions builds a segment's poses once and
 * asks transitionIsClear about each neighbouring pair. That function samples the move and hands
 * each sample to poseIsClear, which tests the collision mesh first and then the layer's atom tree.
 * With a mesh in use, a sweep check over the whole move has the last word; in fast mode the size
 * of the move alone decides.
 */
#include "internal/TransitionSplit.h"

#include "internal/PoseInterpolation.h"
#include "internal/SegmentPoses.h"

#include "../collision/internal/SweepChecks.h"
#include "../collision/internal/ToolPoseQuery.h"
#include "../radial/internal/RadialPoses.h"

#include <algorithm>
#include <cmath>

namespace fouraxis::layerplanner {

namespace {

constexpr double kTransitionMaxSamples = 1e6;
constexpr std::uint64_t kTransitionSweepBudget = 1024;

// The tip is cl, the axis point at the tool tip, not the contact point cc.
PlanningToolPose planningPoseOf(const ToolPose &p)
{
    PlanningToolPose out;
    for (int i = 0; i < 3; ++i) {
        out.tip[i] = double(p.cl[std::size_t(i)]);
        out.axis[i] = double(p.dir[std::size_t(i)]);
    }
    return out;
}

bool sameToolShape(const ToolShape &a, const ToolShape &b)
{
    // Exact float comparison is enough to recognise a tool copied unchanged; a changed kind alone
    // makes the shapes differ.
    return a.kind == b.kind && a.variant == b.variant && a.tipDiameter == b.tipDiameter &&
           a.shankDiameter == b.shankDiameter && a.overallLength == b.overallLength &&
           a.taperHalfAngle == b.taperHalfAngle;
}

bool singleDirections(const std::vector<DirectionInterval> &directions, std::size_t from,
                      std::size_t to)
{
    for (std::size_t i = from; i < to; ++i)
        if (directionMaskCount(directions[i].mask) != 1)
            return false;
    return true;
}

bool meshInUse(const SlicePlannerParams &params)
{
    return params.collision_mesh && !params.skip_mesh_collision;
}

// ceil(value) as a count, -1 when not finite or beyond any real move.
double transitionSampleCount(float value)
{
    // Written as a negated <= so that NaN is refused too. The cap also keeps an accepted count
    // within int range.
    if (!(double(value) <= kTransitionMaxSamples))
        return -1.0;
    return std::ceil(double(value));
}

float cutTransitionDistance(const ToolPose &a, const ToolPose &b)
{
    const float x = b.cl[0] - a.cl[0], y = b.cl[1] - a.cl[1], z = b.cl[2] - a.cl[2];
    return std::sqrt(x * x + y * y + z * z);
}

} // namespace

std::vector<MdsSegment>
splitSegmentsByTransitions(const AtomLayer &layer, const std::vector<MdsSegment> &segments,
                           const SlicePlannerParams &params, const AtomCollisionBvh &bvh,
                           const TaperProfile *profile, BvhCounters *counters)
{
    // The sweep runs with collision_tool, so its result speaks for the cutting tool only when both
    // shapes are equal.
    const bool proven = !params.skip_mesh_collision && params.collision_mesh &&
                        sameToolShape(params.tool, params.collision_tool);
    std::vector<MdsSegment> out;
    for (const MdsSegment &segment : segments) {
        if (segment.atoms.size() < 2)
            continue;
        const Path4d poses = buildSegmentPoses(layer, segment, false, params, false);
        // Copies the half-open range [from, to). Pose indices serve as indices into atoms and
        // directions, so the poses must match the atoms one to one. The mesh_proven and
        // size_judged marks need a single direction per atom.
        const auto emitPiece = [&](std::size_t from, std::size_t to, bool closed) {
            MdsSegment piece;
            piece.layer = segment.layer;
            piece.contour = segment.contour;
            piece.atoms.assign(segment.atoms.begin() + std::ptrdiff_t(from),
                               segment.atoms.begin() + std::ptrdiff_t(to));
            piece.directions.assign(segment.directions.begin() + std::ptrdiff_t(from),
                                    segment.directions.begin() + std::ptrdiff_t(to));
            const bool single = singleDirections(segment.directions, from, to);
            piece.closed = closed;
            piece.mesh_proven = proven && single;
            piece.size_judged = params.skip_mesh_collision && single;
            out.push_back(std::move(piece));
        };
        std::size_t d = 0;
        bool split = false;
        for (std::size_t i = 1; i < poses.size(); ++i) {
            if (transitionIsClear(poses[i - 1], poses[i], bvh, params, profile, counters))
                continue;
            // With five poses and a blocked move from 2 to 3, i = 3 emits atoms 0 to 2 and the
            // next piece starts at 3. A piece of one atom has no move to cut and is dropped.
            if (i - d >= 2)
                emitPiece(d, i, false);
            d = i;
            split = true;
        }
        if (poses.size() - d >= 2) {
            // A piece stays closed only if nothing was cut out of the loop and the move from the
            // last pose back to the first is clear as well; otherwise it is kept as an open piece.
            const bool closed =
                segment.closed && !split &&
                transitionIsClear(poses.back(), poses.front(), bvh, params, profile, counters);
            emitPiece(d, poses.size(), closed);
        }
    }
    return out;
}

bool transitionIsClear(const ToolPose &a, const ToolPose &b, const AtomCollisionBvh &bvh,
                       const SlicePlannerParams &params, const TaperProfile *profile,
                       BvhCounters *counters)
{
    const float d = cutTransitionDistance(a, b);
    // Unwrapped angles keep a small turn across 2 pi small: 6.27 to 6.30 counts as 0.03, not
    // almost a full circle.
    const float turn = std::fabs(b.angle_unwrapped - a.angle_unwrapped);
    // Fast mode looks at neither mesh nor tree. A spacing of 0.2 allows 0.5 mm, one of 0.3 allows
    // 0.6 mm; a NaN distance or turn fails the comparison and is refused.
    if (params.skip_mesh_collision)
        return d <= std::fmax(2.0f * params.atomic_spacing_mm, 0.5f) && turn <= 0.0874409974f;

    // The floor of 0.01 keeps a zero or tiny spacing from blowing up the divisions below.
    const float step = std::fmax(0.01f, params.atomic_spacing_mm);
    double count = std::max({2.0, transitionSampleCount(d / step),
                             transitionSampleCount(turn / radial::kHalfStepDegrees)});
    // The 2.0 inside std::max hides a refused count of -1, so both counts are checked again here.
    if (transitionSampleCount(d / step) < 0 ||
        transitionSampleCount(turn / radial::kHalfStepDegrees) < 0)
        return false;
    if (!params.collision_mesh) {
        // No proof follows: the samples alone must see every atom the tool's far end sweeps.
        const float reach = params.tool_length_mm +
                            std::fmax(params.tool_tip_radius_mm, params.tool_shank_radius_mm);
        // The arc of the far end is added to the tip's travel as an upper bound. With d = 0.2,
        // turn = 0.05, reach = 20.5 and step = 0.2 this is 1.225 / 0.2, so 7 steps.
        const double sweep = transitionSampleCount((d + turn * reach) / step);
        if (sweep < 0)
            return false;
        count = std::max(count, sweep);
    }
    const int n = int(count);
    // Both ends are tested, and n is at least 2, so at least one pose between them is as well.
    for (int i = 0; i <= n; ++i) {
        const ToolPose p = interpolatePose(a, b, float(i) / float(n), PoseMotion::Cut, params);
        if (!poseIsClear(p, a, b, bvh, params, profile, counters))
            return false;
    }
    if (!params.collision_mesh)
        return true;
    // Read from params.tool although collision_tool is swept: a tapered flat end tested as a ball
    // end still passes false.
    const bool ball = params.tool.kind == tridexel::TaperedBallEnd && params.tool.variant == 1 &&
                      params.tool.tipDiameter > 0;
    return checkPlanningPoseSweep(*params.collision_mesh, ToolBody(params.collision_tool),
                                  planningPoseOf(a), planningPoseOf(b), ball,
                                  kTransitionSweepBudget);
}

bool poseIsClear(const ToolPose &p, const ToolPose &a, const ToolPose &b,
                 const AtomCollisionBvh &bvh, const SlicePlannerParams &params,
                 const TaperProfile *profile, BvhCounters *counters)
{
    // Every comparison with a NaN fails, so a broken pose would pass every test below.
    if (!poseIsFinite(p))
        return false;
    if (meshInUse(params) &&
        toolPoseCollides(*params.collision_mesh, ToolBody(params.collision_tool), planningPoseOf(p),
                         0.0, kContactTolerance))
        return false;
    // An empty tree has root -1 and nothing left to hit.
    if (bvh.root < 0)
        return true;
    ToolAxisFrame frame;
    if (profile)
        frame = makeToolAxisFrame(p, params, *profile);
    // The query keeps a pointer to the local frame, so frame must live until queryAtomBvh returns.
    BvhQuery query = poseQuery(p, params, params.tool_length_mm, profile ? &frame : nullptr);
    // Replaces the radius set by poseQuery; the clamp stops a tolerance above the shank radius
    // from making it negative.
    query.capsule_radius =
        std::fmax(0.0f, params.tool_shank_radius_mm - params.contact_tolerance_mm);
    query.profile_pruning = params.profile_pruning && profile;

    const float tol = std::fmax(0.01f * params.layer_height_mm, 1e-5f);
    const float e = std::fmax(1.1f * params.tool_tip_radius_mm, 0.01f);
    const float e2 = e * e;
    const auto blocks = [&](const CollisionPrimitive &primitive) {
        const ContourAtom &atom = *primitive.atom;
        // Atoms at the height of a's contact and near either end's contact are the material being
        // cut there, so they do not block. With a tip radius of 0.5 the limit is 0.55 mm. Passing
        // the same point twice makes the call a point-to-segment distance.
        if (std::fabs(atom.contact_mid[2] - a.cc[2]) <= tol &&
            (segmentSegmentDistanceSquared(a.cc, a.cc, atom.contact_start, atom.contact_end) <=
                 e2 ||
             segmentSegmentDistanceSquared(b.cc, b.cc, atom.contact_start, atom.contact_end) <= e2))
            return false;
        const AxisBox box{primitive.box_min, primitive.box_max};
        if (profile)
            return atomHitsToolProfile(atom, frame, box);
        // The cheap box test spares the shape test for atoms away from the tool.
        return boxesOverlap(box, query.box) &&
               atomHitsToolShape(atom, p, params, params.tool_length_mm, box, query.box);
    };
    return queryAtomBvh(bvh, query, blocks, counters);
}

} // namespace fouraxis::layerplanner
