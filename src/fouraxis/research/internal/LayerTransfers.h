#pragma once

#include "../../layer_planner/internal/AtomRecords.h"

#include <optional>
#include <vector>

namespace fouraxis::layerplanner {

enum class TransferKind : std::int32_t
{
    Direct = 1,  // a straight link between two runs of one layer
    Retract = 2, // lifted, or out to the safe cylinder and back
};

// A non-cutting motion between two poses; poses excludes both ends. When ok is false the other
// fields mean nothing.
struct TransferMotion
{
    Path4d poses;
    TransferKind kind = TransferKind::Retract;
    float length_mm = 0.0f; // tip path from the start through poses to the end
    bool ok = false;
};

// Lift along the tool at growing heights (retract distance up to three times it), shift and
// plunge; else out along the tool, radially onto a cylinder clear of every shared atom and the
// tool's whole length, round it in steps of at most 5 degrees, and back. An end whose own lift
// (or way out to the cylinder) is blocked is first turned about its tip, by the least multiple
// of 5 degrees up to a quarter turn that frees it. Moves
// from p are tested against startAtoms, moves into q against endAtoms, the rest against
// sharedAtoms. Never throws; not ok when nothing clear was found or the inputs are not finite.
TransferMotion planSafeTransfer(const ToolPose &p, const ToolPose &q,
                                const std::vector<const ContourAtom *> &startAtoms,
                                const std::vector<const ContourAtom *> &endAtoms,
                                const std::vector<const ContourAtom *> &sharedAtoms,
                                const SlicePlannerParams &params);

// The short link between two poses of one layer: the straight move when it is clear at the
// tool step (kind Direct), else a retract by the retract distance along both tools, a straight
// move between the retracted poses and a plunge (kind Retract); nothing when neither is clear.
std::optional<TransferMotion>
planEndpointTransfer(const ToolPose &from, const ToolPose &to,
                     const std::vector<const ContourAtom *> &atoms,
                     const SlicePlannerParams &params);

} // namespace fouraxis::layerplanner
