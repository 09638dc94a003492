/*
 * Finds, for each contour atom of a layer, the tool directions from which it can be cut without
 * the tool hitting the part, and stores them on the atom as angular intervals. Each direction of a
 * shared table that faces away from the wall becomes a pose; the pose is turned into a query on a
 * tree of atoms, and exact tests on the leaves decide. One path tests a layer against any
 * collision tree and, when finishing, against the mesh as well; the other tests a layer against
 * itself. Both collect one flag per direction and let intervalsFromMask join the flags into
 * intervals.
 */
#include "internal/AtomAccessibility.h"

#include "internal/AngleHelpers.h"

#include "../collision/internal/ToolPoseQuery.h"
#include "../radial/internal/RadialPoses.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fouraxis::layerplanner {

namespace {

// A direction must lean away from the wall by more than this cosine; one lying along the surface
// or pointing into it is never tested and stays closed.
constexpr float kAccessFacingLimit = 0.0001f;
// Below the 0.002 clearance of the grown contour and above the offset's arc tolerance.
constexpr float kNeighbourSlack = 0.001f;

float accessDot(const Vec3f &a, const Vec3f &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec3f accessLerp(const Vec3f &p0, const Vec3f &d, float s)
{
    return {p0[0] + s * d[0], p0[1] + s * d[1], p0[2] + s * d[2]};
}

// Radius of the capsule that encloses tip and shank, less the tolerated contact. The clamp keeps a
// tolerance larger than the tool from giving a negative radius, whose square would look like a
// real one.
float accessCapsuleRadius(const SlicePlannerParams &params)
{
    return std::fmax(std::fmax(params.tool_tip_radius_mm, params.tool_shank_radius_mm) -
                         params.contact_tolerance_mm,
                     0.0f);
}

float accessLength(const Vec3f &a, const Vec3f &b)
{
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return std::sqrt(x * x + y * y + z * z);
}

// Cuts the atom down to the part between fractions s0 and s1 of its contact segment. Only the
// contact points move; the normal and offset_mid remain those of the whole atom.
ContourAtom accessSubAtom(const ContourAtom &atom, float s0, float s1)
{
    ContourAtom copy = atom;
    const Vec3f d{atom.contact_end[0] - atom.contact_start[0],
                  atom.contact_end[1] - atom.contact_start[1],
                  atom.contact_end[2] - atom.contact_start[2]};
    copy.contact_start = accessLerp(atom.contact_start, d, s0);
    copy.contact_end = accessLerp(atom.contact_start, d, s1);
    for (int k = 0; k < 3; ++k)
        copy.contact_mid[k] = (copy.contact_start[k] + copy.contact_end[k]) / 2.0f;
    return copy;
}

// The pose of a direction at an atom: the cutting pose, whose axis start the tests use.
ToolPose accessCandidatePose(const ContourAtom &atom, const ToolDirectionEntry &entry,
                             std::int32_t sliceIndex, const SlicePlannerParams &params)
{
    // The table's direction and angle replace those makeAtomPose set, so the pose tested is
    // exactly the one its flag stands for.
    ToolPose pose = makeAtomPose(atom, entry.angle, sliceIndex, params);
    pose.dir = entry.dir;
    pose.angle = pose.angle_unwrapped = entry.angle;
    return pose;
}

} // namespace

// The reference points to a table owned by the thread, which a later call with another length
// overwrites in place; don't hold on to it across such a call.
const ToolDirectionTable &toolDirectionTable(float length)
{
    // NaN equals nothing, so the first call builds the table whatever the length.
    thread_local float builtFor = std::numeric_limits<float>::quiet_NaN();
    thread_local ToolDirectionTable table{};
    if (!(builtFor == length)) {
        for (int i = 0; i < kDirectionCount; ++i) {
            ToolDirectionEntry &e = table[std::size_t(i)];
            e.angle = float(i) * radial::kFiveDegrees;
            e.dir = {std::cos(e.angle), std::sin(e.angle), 0.0f};
            e.reach = {e.dir[0] * length, e.dir[1] * length, e.dir[2] * length};
        }
        builtFor = length;
    }
    return table;
}

// Joins neighbouring open directions into intervals, treating the flags as a ring. With no
// direction open the result is empty.
std::vector<DirectionInterval> intervalsFromMask(const std::array<bool, kDirectionCount> &flags)
{
    // Scanning starts just after a closed direction, so no run is split where the index wraps.
    // With only the last index, 0 and 1 open, first is 2 and the scan meets those three as one
    // run, starting half a step before the last index and three steps wide.
    int first = -1;
    for (int i = 0; i < kDirectionCount && first < 0; ++i)
        if (!flags[std::size_t(i)])
            first = i;
    // Without a closed direction there is no place to start the scan, so the full circle is
    // returned as one interval from zero.
    if (first < 0) {
        DirectionInterval all;
        for (int i = 0; i < kDirectionCount; ++i)
            addDirectionToMask(all.mask, i);
        all.start_angle = 0.0f;
        all.width = radial::kTwoPi;
        return {all};
    }
    std::vector<DirectionInterval> out;
    for (int j = 1; j <= kDirectionCount;) {
        const int pos = (first + j) % kDirectionCount;
        if (!flags[std::size_t(pos)]) {
            ++j;
            continue;
        }
        DirectionInterval run;
        int count = 0;
        // The scan ends on the closed direction it started after, so a run cannot go round and
        // count a direction twice.
        while (j <= kDirectionCount && flags[std::size_t((first + j) % kDirectionCount)]) {
            addDirectionToMask(run.mask, (first + j) % kDirectionCount);
            ++count;
            ++j;
        }
        run.start_angle = wrapAngle(float(pos) * radial::kFiveDegrees - radial::kHalfStepDegrees);
        run.width = float(count) * radial::kFiveDegrees;
        out.push_back(run);
    }
    return out;
}

bool isSubSegmentClear(const AccessibilityQuery &q, const CollisionPrimitive &primitive, float s0,
                       float s1)
{
    // An empty piece, as when the excluded stretch reaches the end of the atom, cannot be hit.
    if (s0 >= s1)
        return true;
    const ContourAtom copy = accessSubAtom(*primitive.atom, s0, s1);
    const SlicePlannerParams &params = *q.params;
    if (!params.isFinish()) {
        // The middle configuration keeps the whole capsule off the rest of the segment.
        const float L = params.accessibility_length_mm;
        const Vec3f end = accessLerp(q.pose.cl, q.pose.dir, L);
        const float R = accessCapsuleRadius(params);
        return segmentSegmentDistanceSquared(copy.contact_start, copy.contact_end, q.pose.cl,
                                             end) >= R * R;
    }
    if (q.profile && q.frame)
        return !atomHitsToolProfile(copy, *q.frame, atomBox(copy));
    return !atomHitsToolAtLength(copy, q.pose, params, params.accessibility_length_mm);
}

// Tells whether the pose misses one atom of the collision layer, leaving out what lies within the
// exclusion radius of the contact point: there the tool is meant to touch the part, and counting
// it would close directions that cut correctly.
bool isPrimitiveClear(const AccessibilityQuery &q, const CollisionPrimitive &primitive)
{
    const SlicePlannerParams &params = *q.params;
    const ContourAtom &p = *primitive.atom;
    const Vec3f &cm = q.atom->contact_mid;
    // When finishing, the exclusion holds only for atoms at the contact's own height, within a
    // hundredth of a layer. Material of other slices near the contact is tested in full.
    const float tol = std::fmax(0.01f * params.layer_height_mm, 0.00001f);
    const bool sameSlice = !params.isFinish() || std::fabs(p.contact_mid[2] - cm[2]) <= tol;
    if (sameSlice && segmentSegmentDistanceSquared(cm, cm, p.contact_start, p.contact_end) <=
                         q.exclusion_radius_squared) {
        const Vec3f d{p.contact_end[0] - p.contact_start[0], p.contact_end[1] - p.contact_start[1],
                      p.contact_end[2] - p.contact_start[2]};
        const float dd = accessDot(d, d);
        // The atom is practically a point and lies inside the excluded ball, so nothing of it is
        // left to test.
        if (dd <= 1e-12f)
            return true;
        const Vec3f w{p.contact_start[0] - cm[0], p.contact_start[1] - cm[1],
                      p.contact_start[2] - cm[2]};
        // Solves for where the atom's line enters and leaves the excluded ball and tests only the
        // pieces outside. For an atom from x = -3 to 3 with the contact at 0 and radius 1, dd is
        // 36, b is -18 and root is 6, so s0 is 1/3 and s1 is 2/3: the pieces from -3 to -1 and
        // from 1 to 3 are tested.
        const float b = accessDot(w, d);
        const float disc =
            std::fmax(b * b - (accessDot(w, w) - q.exclusion_radius_squared) * dd, 0.0f);
        const float root = std::sqrt(disc);
        const float s0 = (-b - root) / dd, s1 = (root - b) / dd;
        return isSubSegmentClear(q, primitive, 0.0f, std::clamp(s0, 0.0f, 1.0f)) &&
               isSubSegmentClear(q, primitive, std::clamp(s1, 0.0f, 1.0f), 1.0f);
    }
    const AxisBox box{primitive.box_min, primitive.box_max};
    if (params.isFinish() && q.profile && q.frame)
        return !atomHitsToolProfile(p, *q.frame, box);
    if (!boxesOverlap(box, q.tool_box))
        return true;
    return !atomHitsToolInBox(p, q.pose, params, params.accessibility_length_mm, box, q.tool_box);
}

// Overwrites the accessibility of every atom in the layer. The tree may come from another layer;
// its atoms must still exist, since the primitives point to them.
void computeCollisionAccessibility(AtomLayer &layer, const AtomCollisionBvh &bvh,
                                   const SlicePlannerParams &params, const TaperProfile *profile,
                                   BvhCounters *counters)
{
    const bool finish = params.isFinish();
    // The taper profile and the counters serve finishing only; dropping them here sends the middle
    // configuration through the capsule tests.
    if (!finish) {
        profile = nullptr;
        counters = nullptr;
    }
    const float L = params.accessibility_length_mm;
    const ToolDirectionTable &table = toolDirectionTable(L);
    const int collisionKind = params.testedTool().kind;
    const float spacingTerm = finish && (collisionKind == tridexel::TaperedBallEnd ||
                                         collisionKind == tridexel::TaperedFlatEnd)
                                  ? 0.01f
                                  : 1.5f * params.atomic_spacing_mm;
    // The exclusion radius covers the tip with a tenth to spare, and with a cylindrical-type tool
    // also one and a half atom spacings. Tip radius 0.2 and spacing 0.5 give 0.75, but 0.22 for a
    // tapered finishing tool.
    const float e = std::fmax(1.1f * params.tool_tip_radius_mm, spacingTerm);
    const MeshCollisionGeometry *mesh =
        finish && !params.skip_mesh_collision ? params.collision_mesh.get() : nullptr;
    const ToolBody meshTool(params.collision_tool);

    for (auto &contour : layer.contours)
        for (ContourAtom &atom : contour) {
            std::array<bool, kDirectionCount> result{};
            for (int i = 0; i < kDirectionCount; ++i) {
                const ToolDirectionEntry &entry = table[std::size_t(i)];
                if (accessDot(entry.dir, atom.normal) <= kAccessFacingLimit)
                    continue;
                AccessibilityQuery q;
                q.atom = &atom;
                q.params = &params;
                q.exclusion_radius_squared = e * e;
                q.profile = profile;
                q.pose = accessCandidatePose(atom, entry, layer.slice_index, params);
                // Declared outside the branch because the queries keep its address until this
                // direction is decided.
                ToolAxisFrame frame;
                if (profile) {
                    frame = makeToolAxisFrame(q.pose, params, *profile);
                    q.frame = &frame;
                }
                const BvhQuery bq = poseQuery(q.pose, params, L, q.frame);
                q.tool_box = bq.box;
                bool clear = queryAtomBvh(
                    bvh, bq, [&q](const CollisionPrimitive &p) { return !isPrimitiveClear(q, p); },
                    counters);
                // The mesh is asked only about poses the atoms left open, as a hit already found
                // settles the direction.
                if (clear && mesh) {
                    PlanningToolPose pose;
                    for (int k = 0; k < 3; ++k) {
                        pose.tip[k] = q.pose.cl[k];
                        pose.axis[k] = entry.dir[k];
                    }
                    clear = !toolPoseCollides(*mesh, meshTool, pose, 0.0, 0.0001);
                }
                result[std::size_t(i)] = clear;
            }
            atom.accessibility = intervalsFromMask(result);
        }
}

// Tests one layer's atoms against another layer's material, without a taper profile. The tree
// lives only for this call, so collisionLayer need not outlive it.
void accessibilityAgainstLayer(AtomLayer &layer, const AtomLayer &collisionLayer,
                               const SlicePlannerParams &params)
{
    const AtomCollisionBvh bvh = buildAtomCollisionBvh(collisionLayer);
    computeCollisionAccessibility(layer, bvh, params, nullptr, nullptr);
}

// Tests a layer against its own contours. The tree points into this same layer, which works
// because only the accessibility field is written and no atom moves.
void computeAtomAccessibility(AtomLayer &layer, const SlicePlannerParams &params)
{
    if (layer.contours.empty())
        return;
    const AtomCollisionBvh bvh = buildAtomCollisionBvh(layer);
    const float L = params.accessibility_length_mm;
    const ToolDirectionTable &table = toolDirectionTable(L);
    const float E = std::fmax(2.2f * params.tool_tip_radius_mm, 1.1f * params.atomic_spacing_mm);
    // The atom itself and its neighbours along the contour within the arc E lie the offset's
    // clearance off the tool's end by construction, so they must not count as hits where the
    // offset is only approximate; but a tool laid nearly along a concave wall reaches them with
    // its shank, which skipping them would let cut into the part. They are tested with the
    // tool less a slack that covers the offset's approximation.
    SlicePlannerParams slack = params;
    slack.contact_tolerance_mm += kNeighbourSlack;

    std::vector<float> arc;
    for (std::size_t c = 0; c < layer.contours.size(); ++c) {
        auto &contour = layer.contours[c];
        const std::size_t n = contour.size();
        // arc[k] is the length along the offset midpoints from atom 0 to atom k, and arc[n] closes
        // the loop, giving the perimeter.
        arc.assign(n + 1, 0.0f);
        for (std::size_t k = 0; k < n; ++k)
            arc[k + 1] =
                arc[k] + accessLength(contour[(k + 1) % n].offset_mid, contour[k].offset_mid);
        const float perimeter = arc[n];
        for (std::size_t k = 0; k < n; ++k) {
            ContourAtom &atom = contour[k];
            std::array<bool, kDirectionCount> result{};
            for (int j = 0; j < kDirectionCount; ++j) {
                const ToolDirectionEntry &entry = table[std::size_t(j)];
                if (accessDot(entry.dir, atom.normal) <= kAccessFacingLimit)
                    continue;
                const ToolPose pose = accessCandidatePose(atom, entry, layer.slice_index, params);
                // Box and capsule are those of the full tool, which encloses the slackened one, so
                // the tree's pruning is valid for neighbours too.
                const BvhQuery bq = poseQuery(pose, params, L, nullptr);
                const auto hits = [&](const CollisionPrimitive &p) {
                    bool neighbour = false;
                    if (p.contour == c) {
                        const float delta = std::fabs(arc[p.index] - arc[k]);
                        // The shorter way round counts: with four atoms 1 apart, atoms 0 and 3
                        // differ by 3 in arc but are 1 apart across the closing edge.
                        neighbour = E >= std::fmin(delta, perimeter - delta);
                    }
                    const AxisBox box{p.box_min, p.box_max};
                    if (!boxesOverlap(box, bq.box))
                        return false;
                    return atomHitsToolInBox(*p.atom, pose, neighbour ? slack : params, L, box,
                                             bq.box);
                };
                result[std::size_t(j)] = queryAtomBvh(bvh, bq, hits, nullptr);
            }
            atom.accessibility = intervalsFromMask(result);
        }
    }
}

} // namespace fouraxis::layerplanner
