#pragma once

#include "../../radial/PlannerRecords.h"
#include "../../radial/internal/SliceLayers.h"

#include <array>
#include <vector>

namespace fouraxis::radial {

class SegmentIndex;

// The circular runs of free directions among the 72, starting after the lowest blocked one;
// one full run when all are free, none when all are blocked.
std::vector<DirectionRun> directionRunsFromFlags(const std::array<bool, 72> &free);

// Every atomic segment's free finishing directions: pointing outwards and, standing on its
// tool-centre point, touching no segment of the slice beyond its own contact neighbourhood.
// With the model's index the tool beyond its tip is also tested against the other slices'
// segments, since it reaches its radius past its own slice plane.
void computeFreeDirections(SliceLayer &slice, const PlannerParams &params,
                           const SegmentIndex *model = nullptr);

} // namespace fouraxis::radial
