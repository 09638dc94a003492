#pragma once

#include "AtomRecords.h"

#include <cstdint>
#include <vector>

namespace fouraxis::layerplanner {

// The closed-backbone decomposition: a contour every atom of which is reachable becomes one
// closed segment, smoothed around the loop; any other contour is cut at its unreachable atoms
// into open runs, each given its directions by a dynamic programme. Every atom of a segment
// gets one chosen direction (a one-direction interval), following the atom's normal while
// turning little between neighbours. The finish configuration weighs turns by the distance
// between the atoms, the middle one by the turn alone.

// The segments of the layer in contour order, walk order within a contour; runs of one atom
// are dropped. unmachinable counts the atoms with an empty accessibility.
std::vector<MdsSegment> decomposeClosedContours(const AtomLayer &layer, std::uint64_t &unmachinable,
                                                PlannerVariant variant);

// The run's segment with chooseRunDirections, appended when it holds at least two atoms.
void appendRunSegment(const AtomLayer &layer, std::int32_t contour,
                      const std::vector<std::int32_t> &run, std::vector<MdsSegment> &segments,
                      PlannerVariant variant);

// The open run's directions: least turning plus deviation from the normals, over the eight
// cheapest predecessors of each atom. The contour and run indices must lie in the layer.
MdsSegment chooseRunDirections(const AtomLayer &layer, std::int32_t contour,
                               const std::vector<std::int32_t> &run, PlannerVariant variant);

// The whole contour as a closed loop, smoothed in at most 80 sweeps; closed when it has at
// least two atoms (else zeroed records).
MdsSegment chooseLoopDirections(const AtomLayer &layer, std::int32_t contour,
                                PlannerVariant variant);

} // namespace fouraxis::layerplanner
