#pragma once

#include "AtomCollisionBvh.h"

#include <array>
#include <vector>

namespace fouraxis::layerplanner {

// Which of the 72 layer-plane tool directions reach each atom of a layer. A direction must
// face out of the atom (dir . normal > 1e-4); the tool then stands at the atom's cutting pose
// (makeAtomPose: a finish tapered ball of the exact profile with its centre on offset_mid) and
// runs out along dir for the accessibility length.

struct ToolDirectionEntry
{
    float angle = 0;
    Vec3f dir{};   // (cos, sin, 0)
    Vec3f reach{}; // dir x the table's length
};
using ToolDirectionTable = std::array<ToolDirectionEntry, kDirectionCount>;

// The calling thread's table for the length; rebuilt only when the length changes.
const ToolDirectionTable &toolDirectionTable(float length);

// Runs of set flags around the circle, walked from the direction after the first unset one;
// one full interval for all set, none for none.
std::vector<DirectionInterval> intervalsFromMask(const std::array<bool, kDirectionCount> &flags);

// The leaf context of one atom and one direction against a material collision layer.
struct AccessibilityQuery
{
    const ContourAtom *atom = nullptr;
    const SlicePlannerParams *params = nullptr;
    float exclusion_radius_squared = 0;
    const TaperProfile *profile = nullptr; // finish tapered tools; may be absent
    ToolPose pose;
    const ToolAxisFrame *frame = nullptr; // present only with a profile
    AxisBox tool_box;
};

// True when the primitive does not touch the tool. On the atom's own slice the part of a
// primitive inside the exclusion sphere round the atom's contact is the contact itself and is
// ignored (the middle configuration ignores it on every slice).
bool isPrimitiveClear(const AccessibilityQuery &query, const CollisionPrimitive &primitive);
// The primitive's piece between parameters s0 and s1 (clear for s0 >= s1).
bool isSubSegmentClear(const AccessibilityQuery &query, const CollisionPrimitive &primitive,
                       float s0, float s1);

// Rewrites every atom's accessibility against the tree of a material collision layer and, in
// the finish configuration, the collision mesh unless skipped. The profile (finish tapered
// tools) prunes the tree and replaces the shape test; counters may be absent.
void computeCollisionAccessibility(AtomLayer &layer, const AtomCollisionBvh &bvh,
                                   const SlicePlannerParams &params,
                                   const TaperProfile *profile = nullptr,
                                   BvhCounters *counters = nullptr);

// computeCollisionAccessibility over a tree built from collisionLayer for this call, without
// profile and counters.
void accessibilityAgainstLayer(AtomLayer &layer, const AtomLayer &collisionLayer,
                               const SlicePlannerParams &params);

// Rewrites every atom's accessibility against the rest of its own layer: the other contours
// and its own contour beyond an exclusion arc of max(2.2 tip radius, 1.1 spacing) along the
// compensated contour with the whole tool, the atoms within the arc with the tool less 0.001 mm
// (they lie 0.002 mm off its end by construction, but its shank can reach them). Other layers
// are not consulted.
void computeAtomAccessibility(AtomLayer &layer, const SlicePlannerParams &params);

} // namespace fouraxis::layerplanner
